// The printing elements of a worksheet: print options, margins, page setup,
// headers and footers, and manual page breaks.
#include <array>
#include <string_view>

#include "io/xlsx/internal/ooxml_units.h"
#include "io/xlsx/write/internal/worksheet_elements.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// Appends the printing markup of one worksheet to a string the caller owns. write_page_elements
// runs the margins, page setup, header/footer and break writers in that fixed order, while
// write_print_options stands apart so that its element can go ahead of them, as the worksheet
// schema wants. Values equal to the format's defaults are mostly left out, and several elements
// vanish when nothing in them is set. No helper keeps state or reports failure: a value that
// cannot be written is simply omitted.
constexpr std::uint16_t kMinScale = 10;
constexpr std::uint16_t kMaxScale = 400;
// The schema's default for paperSize, so a sheet with this code needs no attribute.
constexpr std::uint32_t kLetterPaperCode = 1;

void push_flag(std::string& out, std::string_view name, bool value) {
  out += ' ';
  out += name;
  out += value ? "=\"1\"" : "=\"0\"";
}

// margins is read by index in step with kNames, so its order must stay left, right, top, bottom,
// header, footer. All six are written because the schema requires each of them.
void write_page_margins(std::string& out, const model::PageMargins& margins) {
  static constexpr std::array<std::string_view, 6> kNames = {"left",   "right",  "top",
                                                             "bottom", "header", "footer"};
  out += "<pageMargins";
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    out += ' ';
    out += kNames[i];
    out += "=\"";
    package::format_xml_float_into(out, margins[i]);
    out += '"';
  }
  out += "/>";
}

void write_page_setup(std::string& out, const model::PrintSettings& print,
                      const std::optional<std::string>& printer_settings_id) {
  out += "<pageSetup";
  if (const auto code = paper_size_code(print.paper); code && *code != kLetterPaperCode) {
    push_attr_u64(out, "paperSize", *code);
  }
  // A scale outside 10 to 400 is dropped rather than clamped: 500 writes no attribute, and a
  // reader then takes the default of 100.
  if (print.scale != 100 && print.scale >= kMinScale && print.scale <= kMaxScale) {
    push_attr_u64(out, "scale", print.scale);
  }
  if (print.first_page_number) push_attr_u64(out, "firstPageNumber", *print.first_page_number);
  if (print.use_first_page_number) out += " useFirstPageNumber=\"1\"";
  if (print.page_order == model::PageOrder::OverThenDown) out += " pageOrder=\"overThenDown\"";
  if (print.fit_to) {
    push_attr_u64(out, "fitToWidth", print.fit_to->first);
    push_attr_u64(out, "fitToHeight", print.fit_to->second);
  }
  out += print.orientation == model::Orientation::Landscape ? " orientation=\"landscape\""
                                                            : " orientation=\"portrait\"";
  // The r prefix is not declared here, so the worksheet's root element has to bind it.
  if (printer_settings_id) {
    out += " r:id=\"";
    package::push_xml_escaped_attr(out, *printer_settings_id);
    out += '"';
  }
  out += "/>";
}

void write_header_footer(std::string& out, const model::PrintSettings& print) {
  if (!print.has_header_footer() && !print.different_first && !print.different_odd_even &&
      print.hf_scale_with_doc && print.hf_align_with_margins) {
    return;
  }
  out += "<headerFooter";
  if (print.different_odd_even) push_flag(out, "differentOddEven", true);
  if (print.different_first) push_flag(out, "differentFirst", true);
  // Both of these flags default to true in the format, so only false has to be said.
  if (!print.hf_scale_with_doc) push_flag(out, "scaleWithDoc", false);
  if (!print.hf_align_with_margins) push_flag(out, "alignWithMargins", false);
  out += '>';
  // The schema fixes this order of children: odd, even, first, with the header before the footer
  // in each pair.
  const std::array<std::pair<std::string_view, const std::string*>, 6> children = {{
      {"oddHeader", &print.header},
      {"oddFooter", &print.footer},
      {"evenHeader", &print.even_header},
      {"evenFooter", &print.even_footer},
      {"firstHeader", &print.first_header},
      {"firstFooter", &print.first_footer},
  }};
  for (const auto& [name, text] : children) {
    if (text->empty()) continue;
    out += '<';
    out += name;
    out += '>';
    push_xml_text_keeping_cr(out, *text);
    out += "</";
    out += name;
    out += '>';
  }
  out += "</headerFooter>";
}

// Index 0 marks no break and is skipped, while order and duplicates are kept. For {0, 5, 12} kept
// is 2 and the ids written are 5 and 12. The count needs its own pass because it is an attribute
// of the opening tag; a list of zeros alone writes no element.
void write_breaks(std::string& out, std::string_view element, const std::vector<std::uint32_t>& breaks,
                  std::uint32_t max) {
  std::size_t kept = 0;
  for (std::uint32_t index : breaks) kept += index != 0 ? 1 : 0;
  if (kept == 0) return;
  out += '<';
  out += element;
  push_attr_u64(out, "count", kept);
  push_attr_u64(out, "manualBreakCount", kept);
  out += '>';
  for (std::uint32_t index : breaks) {
    if (index == 0) continue;
    out += "<brk";
    push_attr_u64(out, "id", index);
    push_attr_u64(out, "max", max);
    out += " man=\"1\"/>";
  }
  out += "</";
  out += element;
  out += '>';
}

}  // namespace

void write_print_options(std::string& out, const model::PrintSettings& print) {
  if (!print.center_h && !print.center_v && !print.headings && !print.gridlines) return;
  out += "<printOptions";
  if (print.center_h) out += " horizontalCentered=\"1\"";
  if (print.center_v) out += " verticalCentered=\"1\"";
  if (print.headings) out += " headings=\"1\"";
  if (print.gridlines) out += " gridLines=\"1\"";
  out += "/>";
}

// The calls follow the schema's sequence for worksheet children, so reordering them would make the
// sheet invalid.
void write_page_elements(std::string& out, const model::PrintSettings& print,
                         const std::optional<std::string>& printer_settings_id) {
  write_page_margins(out, print.margins);
  write_page_setup(out, print, printer_settings_id);
  write_header_footer(out, print);
  // A row break runs across columns, so its max is the last column; a column break takes the last
  // row.
  write_breaks(out, "rowBreaks", print.row_breaks, core::kLastCol);
  write_breaks(out, "colBreaks", print.col_breaks, core::kLastRow);
}

}  // namespace tabloom::io::xlsx
