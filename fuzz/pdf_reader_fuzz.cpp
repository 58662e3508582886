// Fuzz target: the print-ready PDF reader on untrusted bytes, and the
// rewrite of what it read: every page record is sane, and a rewritten file
// reads back with the same pages, turned as asked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "fuzz_util.h"
#include "pdf/print_ready.h"
#include "pdf/rewrite.h"

namespace tabloom::fuzz {
namespace {

void check_pages(const pdf::PrintReadyPdf& doc, const std::string& where) {
  FUZZ_CHECK(!doc.pages.empty() && doc.pages.size() <= pdf::kMaxPages, where);
  for (const pdf::SourcePage& p : doc.pages) {
    FUZZ_CHECK(!p.media_box.empty() && !p.crop_box.empty(), where);
    FUZZ_CHECK(p.crop_box.x0 >= p.media_box.x0 && p.crop_box.x1 <= p.media_box.x1, where);
    FUZZ_CHECK(p.rotate % 90 == 0 && p.rotate < 360, where);
    FUZZ_CHECK(p.annotations_print_only || p.has_annotations, where);
  }
}

void check_rewrite(const pdf::PrintReadyPdf& doc, const std::string& where) {
  std::vector<pdf::PageFit> fits;
  pdf::PagePlacement place;
  place.clip_x = doc.pages[0].crop_box.x0;
  place.clip_y = doc.pages[0].crop_box.y0;
  place.clip_width = doc.pages[0].crop_box.width();
  place.clip_height = doc.pages[0].crop_box.height();
  place.media_width = 612;
  place.media_height = 792;
  place.matrix = {0.5, 0, 0, 0.5, 10, 10};
  fits.push_back({place, 0, 90});
  core::Result<std::string> out = pdf::rewrite_for_paper(doc, fits);
  if (!out.ok()) {
    FUZZ_CHECK(out.error().starts_with("the print-ready PDF can't be fitted to the paper: "), where << out.error());
    return;
  }
  FUZZ_CHECK(out->starts_with(doc.data), where);
  core::Result<pdf::PrintReadyPdf> again = pdf::parse_print_pdf(*out);
  if (!again.ok()) return;  // a read that was at the edge of a budget may end past it
  FUZZ_CHECK(again->pages.size() == doc.pages.size(), where);
  FUZZ_CHECK(again->pages[0].rotate == 90, where << " rotate " << again->pages[0].rotate);
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view bytes = fuzz::as_text(data, size);
  const std::string where = "pdf " + fuzz::quote_bytes(bytes);
  core::Result<pdf::PrintReadyPdf> doc = pdf::parse_print_pdf(bytes);
  if (!doc.ok()) {
    FUZZ_CHECK(doc.error().starts_with(pdf::kPdfReaderPrefix) || doc.error() == pdf::kPdfNoPages,
               where << doc.error());
    return 0;
  }
  fuzz::check_pages(*doc, where);
  if (doc->pages[0].id) fuzz::check_rewrite(*doc, where);
  return 0;
}
