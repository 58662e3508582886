// CELL's helpers: the short format codes derived from a number-format code,
// the section splitting and normalising behind them, and the readers of a
// cell's style, column width and file name with their defaults for a
// missing sheet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "model/alignment.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::calc {

// "G", "F2", ",0", "C2", "P0", "P2-", "S2", "D1" ... "D11" for a code.
std::string cell_format_code(std::string_view code);
// The sections of a code split at ";" outside quotes and brackets, escapes
// and quoted text kept; at least one section.
std::vector<std::string> split_format_sections(std::string_view code);
// The section without quoted literals, brackets and escape marks.
std::string normalize_format_section(std::string_view section);
// The count of "0" right after the first "."; 0 without one.
std::uint32_t format_decimals(std::string_view text);

// Readers of the style in force at a cell; a null sheet gives the defaults
// (locked false, General alignment, the empty code, no parentheses, 8).
bool cell_is_locked(const model::Sheet* sheet, const model::Workbook& wb, core::CellRef cell);
model::HAlign cell_halign(const model::Sheet* sheet, const model::Workbook& wb, core::CellRef cell);
std::string cell_number_format(const model::Sheet* sheet, const model::Workbook& wb, core::CellRef cell);
bool cell_format_has_parentheses(const model::Sheet* sheet, const model::Workbook& wb, core::CellRef cell);
// The column width in characters, rounded half away from zero.
double cell_column_width(const model::Sheet* sheet, const model::Workbook& wb, core::CellRef cell);

// "dir\[file]sheet" for a saved workbook, "" without a file name.
std::string cell_info_filename(const std::optional<std::string>& file_name,
                               const std::optional<std::string>& sheet_name);

}  // namespace tabloom::calc
