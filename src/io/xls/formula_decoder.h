// The BIFF8 parsed-formula decoder: a token array in reverse Polish order
// (with its extra data) into a formula syntax tree, with the link tables
// that names, external names and 3-D references resolve through, and the
// table of built-in functions by number.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "formula/ast.h"

namespace tabloom::io::xls {

// Cell and Shared decode alike; Name lets 3-D references take the base
// offset and lets a name refer to a skipped name.
enum class FormulaContext : std::uint8_t { Cell = 0, Shared = 1, Name = 2 };

// One supporting book (SUPBOOK) with the external names that followed it.
struct WorkbookLink {
  std::vector<std::string> external_names;
  bool is_self = false;
  bool is_addin = false;
};

// One EXTERNSHEET entry.
struct SheetLink {
  std::uint16_t book = 0;
  std::uint16_t first_sheet = 0;
  std::uint16_t last_sheet = 0;
};

// The link tables of one workbook, filled by the globals reader.
struct FormulaLinks {
  std::vector<std::string> sheet_names;  // BOUNDSHEET order
  std::vector<std::string> defined_names;  // NAME order
  // Parallel to defined_names: 0 for a workbook-level name, n for a name of
  // the n-th BOUNDSHEET entry.
  std::vector<std::uint16_t> defined_name_sheets;
  std::vector<bool> skipped;  // parallel to defined_names
  std::vector<WorkbookLink> workbooks;
  std::vector<SheetLink> sheet_links;
};

// One row of the built-in function table; arg_count 255 means variable.
struct BiffFunction {
  std::uint16_t id;
  std::string_view name;
  std::uint8_t arg_count;
};

// The row with that id, or none.
std::optional<BiffFunction> biff_function(std::uint16_t id);

// The tree of a parsed formula, or one of the decoder's fixed messages.
using DecodeResult = core::Outcome<formula::Expr, std::string_view>;

DecodeResult decode_biff_formula(std::span<const std::uint8_t> tokens, std::span<const std::uint8_t> extra,
                                 std::uint32_t base_row, std::uint32_t base_col, FormulaContext context,
                                 const FormulaLinks& links);

// A sheet name by index; none for 0x8000 and above and past the list.
std::optional<std::string_view> sheet_name_at(const FormulaLinks& links, std::uint16_t index);

}  // namespace tabloom::io::xls
