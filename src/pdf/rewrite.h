// Paper placement written back into a print-ready PDF as an incremental
// update: pages turned, or scaled and centred between two new content
// streams on a new media box, and collated copies laid out in a new page
// tree when the printer cannot make them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "pdf/print_ready.h"

namespace tabloom::pdf {

// In the page's unrotated coordinates; the matrix is always [s 0 0 s tx ty].
struct PagePlacement {
  double clip_x = 0, clip_y = 0, clip_width = 0, clip_height = 0;
  double media_width = 0, media_height = 0;
  std::array<double, 6> matrix{1, 0, 0, 1, 0, 0};
};

struct PageFit {
  std::optional<PagePlacement> placement;
  std::size_t page_index = 0;
  std::uint32_t rotate = 0;
};

struct CopyLayout {
  std::uint32_t copies = 1;
  bool two_sided = false;
};

inline constexpr std::uint64_t kCopyLayoutBudget = 67'108'864;

// Fixed-point with at most four decimals, trailing zeros dropped; "0" for
// non-finite values and for what rounds to zero.
std::string format_pdf_real(double x);
// A name with every byte outside 33..126, the delimiters and '#' escaped as #XX.
void write_pdf_name(std::string& out, std::string_view bytes);
void write_pdf_object(std::string& out, const PdfObject& object);
void write_pdf_dict(std::string& out, const PdfDict& dict);

// The updated file; none (without an error) when a copy layout was declined.
core::Result<std::optional<std::string>> rewrite_print_pdf(const PrintReadyPdf& pdf, const std::vector<PageFit>& fits,
                                                           std::optional<CopyLayout> layout);
core::Result<std::string> rewrite_for_paper(const PrintReadyPdf& pdf, const std::vector<PageFit>& fits);
core::Result<std::optional<std::string>> rewrite_with_copies(const PrintReadyPdf& pdf, const std::vector<PageFit>& fits,
                                                             CopyLayout layout);

}  // namespace tabloom::pdf
