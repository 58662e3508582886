// Readers of the sheet-level settings a worksheet part holds beside its
// cells: sheet properties, default sizes, merged ranges and the page setup.
#pragma once

#include <optional>

#include "io/xlsx/read_context.h"
#include "model/sheet.h"

namespace tabloom::io::xlsx {

// Non-empty, at most 31 characters, a letter or "_" first, then letters,
// digits and "_" (in the Unicode sense).
bool is_valid_code_name(std::string_view name);
// Code name, tab colour and outline settings; gives the `fitToPage` flag.
bool read_sheet_properties(WorkbookReadContext& context, std::string_view sheet_name, const XmlElement& sheet_pr,
                           model::Sheet& sheet);
void read_sheet_format(const XmlElement& sheet_format, model::Sheet& sheet);
void read_merge_cells(const XmlElement& merge_cells, model::Sheet& sheet);
void read_print_options(const XmlElement& print_options, model::PrintSettings& print);
void read_page_margins(const XmlElement& page_margins, model::PrintSettings& print);
void read_page_setup(const XmlElement& page_setup, bool fit_to_page, model::PrintSettings& print);
void read_header_footer(const XmlElement& header_footer, model::PrintSettings& print);
// The ids of the `brk` children in 1..last, in document order.
std::vector<std::uint32_t> read_breaks(const XmlElement& breaks, std::uint32_t last);

}  // namespace tabloom::io::xlsx
