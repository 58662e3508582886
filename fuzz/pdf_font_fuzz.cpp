// Fuzz target: the bytes of a font file embedded into a PDF page as a
// subset, as the page writer does with the fonts text is drawn in. Whatever
// the file holds, the document is written whole and reads back with its one
// page, and every font it names has a PDF name of regular characters.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_util.h"
#include "pdf/document.h"
#include "pdf/font_program.h"
#include "pdf/print_ready.h"

namespace tabloom::fuzz {
namespace {

// A character that may stand in a PDF name without escaping.
bool regular_name_character(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7F) return false;
  return std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos;
}

void check_font_names(const std::string& file, const std::string& where) {
  static constexpr std::string_view kKey = "/BaseFont /";
  for (std::size_t at = file.find(kKey); at != std::string::npos; at = file.find(kKey, at + 1)) {
    std::size_t end = at + kKey.size();
    while (end < file.size() && regular_name_character(file[end])) ++end;
    FUZZ_CHECK(end > at + kKey.size(), where << " an empty font name");
    FUZZ_CHECK(end < file.size() && (file[end] == ' ' || file[end] == '\n'),
               where << " font name " << quote_bytes(std::string_view(file).substr(at, end + 1 - at)));
  }
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view bytes = fuzz::as_text(data, size);
  const std::string where = "font of " + std::to_string(size) + " bytes";

  auto program = std::make_shared<pdf::FontProgram>();
  program->bytes = std::make_shared<const std::string>(bytes);
  // Glyphs the file may or may not have, each with the text it stands for:
  // none, one letter, a ligature's two, a character past the first plane.
  pdf::PdfGlyphRun run;
  run.font = program;
  const std::uint32_t picked = size > 0 ? data[size / 2] : 0;
  const std::vector<std::pair<std::uint32_t, std::string>> glyphs = {
      {0, ""}, {1, "A"}, {2, "fi"}, {3, "\xF0\x9F\x98\x80"}, {picked, "("}, {0xFFFF, ")"}, {1, "A"}};
  float x = 0;
  for (const auto& [id, text] : glyphs) {
    pdf::PdfGlyph& g = run.glyphs.emplace_back();
    g.id = id;
    g.x = x;
    g.text = text;
    x += 7;
  }

  pdf::PdfDocument doc;
  pdf::PdfPage& page = doc.add_page(612, 792);
  const bool drawn = page.glyph_text(72, 72, 11, pdf::PdfColor{}, 0.25f, std::span<const pdf::PdfGlyphRun>(&run, 1));
  const bool has_font_text = page.content().find("/E1 ") != std::string::npos;
  FUZZ_CHECK(drawn == has_font_text, where << " drawn " << drawn);
  const std::string file = std::move(doc).finish();

  FUZZ_CHECK(file.starts_with("%PDF-"), where);
  FUZZ_CHECK(file.find("/Subtype /Type0") != std::string::npos || !drawn, where << " a drawn font not written");
  fuzz::check_font_names(file, where);
  core::Result<pdf::PrintReadyPdf> read = pdf::parse_print_pdf(file);
  FUZZ_CHECK(read.ok(), where << " the written file does not read: " << read.error());
  FUZZ_CHECK(read->pages.size() == 1, where << " pages " << read->pages.size());
  return 0;
}
