// Sheet properties, default sizes, merges, print options, margins, page
// setup, headers and footers, and page breaks of a worksheet part.
#include "io/xlsx/internal/sheet_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/unicode.h"
#include "io/xlsx/internal/colors.h"
#include "io/xlsx/internal/ooxml_units.h"

namespace tabloom::io::xlsx {

namespace {

constexpr std::size_t kMaxCodeNameChars = 31;
constexpr std::size_t kMaxHeaderFooterChars = 255;
constexpr std::uint32_t kMaxFitPages = 32767;
constexpr double kMaxMarginInches = 50;

// A digit or other number character is refused only in first place, so "Sheet1" passes while
// "1Sheet" fails.
bool is_code_name_char(char32_t c, bool first) {
  if (c == U'_' || core::is_alphabetic(c)) return true;
  return !first && core::is_number_category(c);
}

}  // namespace

bool is_valid_code_name(std::string_view name) {
  std::size_t pos = 0;
  std::size_t count = 0;
  while (pos < name.size()) {
    const char32_t c = core::decode_utf8(name, pos);
    // The order of these tests matters. While the first character is checked, count is still 0,
    // and only an accepted character raises it. The 31st character brings count to 31 and passes;
    // the 32nd makes it 32 and the name is refused.
    if (!is_code_name_char(c, count == 0) || ++count > kMaxCodeNameChars) return false;
  }
  return count > 0;
}

// The returned flag matches the fit_to_page argument of read_page_setup, which stores page counts
// only when it is true. A bad code name costs a warning, not the read: sheet.code_name stays as it
// was and the remaining children are still handled.
bool read_sheet_properties(WorkbookReadContext& context, std::string_view sheet_name, const XmlElement& sheet_pr,
                           model::Sheet& sheet) {
  if (const auto code_name = sheet_pr.attr("codeName")) {
    if (is_valid_code_name(*code_name)) {
      sheet.code_name = std::string(*code_name);
    } else {
      context.warnings.push(sheet_warning(sheet_name, "has an invalid VBA codeName; it was skipped"));
    }
  }
  if (const XmlElement* tab = sheet_pr.child("tabColor")) sheet.tab_color = read_color(*tab, context.indexed_colors);
  // Inside a present outlinePr a missing attribute counts as true; without the element both fields
  // keep what the sheet already holds.
  if (const XmlElement* outline = sheet_pr.child("outlinePr")) {
    sheet.summary_below = outline->attr_bool_or("summaryBelow", true);
    sheet.summary_right = outline->attr_bool_or("summaryRight", true);
  }
  const XmlElement* page = sheet_pr.child("pageSetUpPr");
  return page && page->attr_bool_or("fitToPage", false);
}

void read_sheet_format(const XmlElement& sheet_format, model::Sheet& sheet) {
  if (const auto points = sheet_format.attr_f64("defaultRowHeight")) {
    const float pixels = row_height_to_pixels(*points);
    if (pixels > 0) sheet.default_row_height = pixels;
  }
  const std::optional<double> base = sheet_format.attr_f64("baseColWidth");
  // The finite test has to come first, because std::clamp hands a NaN back unchanged. A base of
  // 300 is stored as 255.
  if (base && std::isfinite(*base)) sheet.file_base_col_width = std::clamp(*base, 0.0, 255.0);
  // The base width is a fallback for a missing defaultColWidth only. If that attribute is present
  // but converts to zero pixels or less, the sheet keeps its earlier default and the base is not
  // tried.
  if (const auto characters = sheet_format.attr_f64("defaultColWidth")) {
    const float pixels = column_width_to_pixels(*characters);
    if (pixels > 0) sheet.default_col_width = pixels;
  } else if (base) {
    sheet.default_col_width = base_column_width_to_pixels(*base);
  }
}

void read_merge_cells(const XmlElement& merge_cells, model::Sheet& sheet) {
  for (const XmlElement& merge : merge_cells.children_named("mergeCell")) {
    const auto ref = merge.attr("ref");
    if (!ref) continue;
    const auto range = core::RangeRef::parse_a1(*ref);
    // A reference that does not parse, or that covers one cell and so joins nothing, is dropped
    // without a warning.
    if (range && !range->is_single_cell()) sheet.merges.push_back(*range);
  }
}

void read_print_options(const XmlElement& print_options, model::PrintSettings& print) {
  print.gridlines = print_options.attr_bool_or("gridLines", false);
  print.headings = print_options.attr_bool_or("headings", false);
  print.center_h = print_options.attr_bool_or("horizontalCentered", false);
  print.center_v = print_options.attr_bool_or("verticalCentered", false);
}

void read_page_margins(const XmlElement& page_margins, model::PrintSettings& print) {
  // The position of a name here is its index in print.margins, so the list must keep the model's
  // slot order: "left" fills slot 0 and "header" slot 4.
  static constexpr std::array<std::string_view, 6> kNames = {"left", "right", "top", "bottom", "header", "footer"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (const auto inches = page_margins.attr_f64(kNames[i])) {
      // A margin of -1 becomes 0 and one of 75 becomes 50; a missing attribute leaves its slot
      // untouched.
      print.margins[i] = static_cast<float>(std::clamp(*inches, 0.0, kMaxMarginInches));
    }
  }
}

void read_page_setup(const XmlElement& page_setup, bool fit_to_page, model::PrintSettings& print) {
  if (const auto order = model::parse_page_order(page_setup.attr("pageOrder").value_or(""))) print.page_order = *order;
  // Any value other than "landscape", or none, leaves the orientation as print already had it.
  if (page_setup.attr("orientation") == "landscape") print.orientation = model::Orientation::Landscape;
  if (const auto code = page_setup.attr_u32("paperSize")) {
    if (const auto name = paper_size_name(*code)) print.paper = std::string(*name);
  }
  if (const auto scale = page_setup.attr_u32("scale")) {
    // A scale of 5 is stored as 10 and one of 1000 as 400, so the narrowing to 16 bits loses
    // nothing.
    print.scale = static_cast<std::uint16_t>(std::clamp<std::uint32_t>(*scale, 10, 400));
  }
  // Unlike paper and scale above, this field is assigned even when the attribute is missing, which
  // clears an earlier number.
  print.first_page_number = page_setup.attr_u32("firstPageNumber");
  print.use_first_page_number = page_setup.attr_bool_or("useFirstPageNumber", false);
  if (fit_to_page) {
    const auto pages = [&](std::string_view name) {
      // A missing count means one page, while an explicit 0 is kept as 0. The cap comes before the
      // cast, so 40000 becomes 32767 instead of wrapping.
      return static_cast<std::uint16_t>(std::min(page_setup.attr_u32(name).value_or(1), kMaxFitPages));
    };
    print.fit_to = std::make_pair(pages("fitToWidth"), pages("fitToHeight"));
  }
}

void read_header_footer(const XmlElement& header_footer, model::PrintSettings& print) {
  // A missing child gives an empty string, so each call replaces all six texts and none survives
  // from before.
  const auto text = [&](std::string_view name) {
    const XmlElement* child = header_footer.child(name);
    return child ? std::string(core::utf8_prefix(child->text, kMaxHeaderFooterChars)) : std::string();
  };
  print.header = text("oddHeader");
  print.footer = text("oddFooter");
  print.even_header = text("evenHeader");
  print.even_footer = text("evenFooter");
  print.first_header = text("firstHeader");
  print.first_footer = text("firstFooter");
  print.different_first = header_footer.attr_bool_or("differentFirst", false);
  print.different_odd_even = header_footer.attr_bool_or("differentOddEven", false);
  print.hf_scale_with_doc = header_footer.attr_bool_or("scaleWithDoc", true);
  print.hf_align_with_margins = header_footer.attr_bool_or("alignWithMargins", true);
}

std::vector<std::uint32_t> read_breaks(const XmlElement& breaks, std::uint32_t last) {
  std::vector<std::uint32_t> ids;
  for (const XmlElement& brk : breaks.children_named("brk")) {
    // With last at 100, ids 0, 5 and 101 leave only 5. Repeated ids are kept and nothing is
    // sorted.
    const auto id = brk.attr_u32("id");
    if (id && *id >= 1 && *id <= last) ids.push_back(*id);
  }
  return ids;
}

}  // namespace tabloom::io::xlsx
