// The limited VBA subset read at plan time: statement cursors and literals,
// bounded numeric arithmetic, scalar values and locals, If conditions,
// worksheet targets and property statements, counted loops and the planner
// that turns one parameterless Sub into a plan of literal cell operations.
// Nothing here runs VBA or touches a workbook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "core/result.h"

namespace tabloom::engine {

// Plan-time values of the procedure's locals, by ASCII-lowercased name.
using VbaLocals = std::map<std::string, core::json::JsonValue, std::less<>>;
// Declared or constant names, ASCII-lowercased.
using VbaNameSet = std::set<std::string, std::less<>>;

inline constexpr std::uint64_t kVbaCellLimit = 4096;
inline constexpr std::size_t kVbaStringLimit = 16384;

// ---- statement text ----
bool is_vba_space(char c);
bool is_vba_word_byte(char c);
std::string_view vba_trim(std::string_view text);

struct StatementCursor {
  std::string_view text;
  std::size_t position = 0;
  const VbaLocals* locals = nullptr;
};

void skip_spaces(StatementCursor& cursor);
core::Status expect_char(StatementCursor& cursor, char c);
core::Status expect_keyword(StatementCursor& cursor, std::string_view keyword);
core::Result<std::string> parse_string_literal(StatementCursor& cursor);
core::Result<core::json::JsonValue> parse_scalar_literal(StatementCursor& cursor);

// Calls `on_byte(i)` for each byte outside double-quoted strings (a doubled
// quote inside a string is an escaped quote); true when the text ends
// inside a string.
template <class F>
bool for_each_byte_outside_strings(std::string_view text, F on_byte) {
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      if (in_string && i + 1 < text.size() && text[i + 1] == '"') {
        ++i;
      } else {
        in_string = !in_string;
      }
      continue;
    }
    if (!in_string) on_byte(i);
  }
  return in_string;
}

// Lines split at LF, a CR before the LF dropped; a final terminator starts no line.
std::vector<std::string_view> split_vba_lines(std::string_view source);
// The line without its comment (an apostrophe outside strings, or a Rem line).
std::string_view strip_vba_comment(std::string_view line);
// The position of a line-continuation `_`, or none.
std::optional<std::size_t> ends_with_line_continuation(std::string_view text);
// Pieces between `:` outside strings, untrimmed.
std::vector<std::string_view> split_vba_statements(std::string_view text);
// (identifier, rest) after leading whitespace, or none.
std::optional<std::pair<std::string_view, std::string_view>> split_leading_identifier(std::string_view text);

// ---- numeric expressions ----
inline constexpr std::uint32_t kVbaNumericTokenLimit = 128;
core::Result<double> eval_numeric_expression(std::string_view text, const VbaLocals* locals);
core::Result<double> require_finite(double value);
core::Result<std::int32_t> mod_operand(double value);
core::Result<std::uint32_t> parse_cells_index_argument(StatementCursor& cursor, std::string_view axis,
                                                       std::uint32_t limit);
core::Result<std::int32_t> parse_i32_argument(StatementCursor& cursor, std::string_view name);

// ---- scalar values and local statements ----
// `constants`: the constant-name set in Const mode, none in local mode.
core::Result<core::json::JsonValue> eval_scalar_value(std::string_view text, const VbaLocals& locals,
                                                      const VbaNameSet* constants);
// True when the statement was a Dim, Const or local assignment (and was applied).
core::Result<bool> apply_local_statement(std::string_view statement, VbaLocals& locals, VbaNameSet& declared,
                                         VbaNameSet& constants);

// ---- If conditions ----
struct InlineIf {
  bool condition = false;
  std::string_view then_statement;
  std::optional<std::string_view> else_statement;
};
core::Result<std::optional<bool>> parse_block_if_header(std::string_view line, const VbaLocals& locals);
core::Result<std::optional<bool>> parse_elseif_header(std::string_view line, const VbaLocals& locals);
core::Result<std::optional<bool>> parse_if_condition(std::string_view text, const VbaLocals& locals);
core::Result<std::optional<InlineIf>> parse_inline_if(std::string_view line, const VbaLocals& locals);
core::Result<std::string> parse_if_string_literal(std::string_view token);
bool statement_assigns_local(std::string_view statement, std::string_view name);

// ---- plan records ----
enum class VbaOperationKind : std::uint8_t {
  SetCellValue, FillValue, SetValueArray, CopyCellValue, FillCopiedValue, SetCellFormula, FillFormula,
  FillFormulaR1C1, Clear, ClearContents, ClearComments, ClearHyperlinks, ClearFormats, FontBold, FontItalic,
  FontStrikethrough, FontSuperscript, FontSubscript, FontStyle, FontSize, FontName, FontColor, NumberFormat,
  WrapText, ShrinkToFit, HorizontalAlignment, VerticalAlignment, Orientation, InteriorColor, FontUnderline,
  Hidden, RowHeight, ColumnWidth
};
std::string_view vba_operation_kind_name(VbaOperationKind kind);

// One literal operation on one rectangle of the active sheet. The payload is
// an object with the variant's members: value, rows, source, formula, on,
// bold, italic, size, name, rgb, code, alignment, angle, style, hidden,
// height, width.
struct VbaOperation {
  std::string target;
  VbaOperationKind kind = VbaOperationKind::SetCellValue;
  core::json::JsonValue payload = core::json::JsonValue::object();
};
using VbaPlan = std::vector<VbaOperation>;

// ---- worksheet statements ----
core::Result<std::uint32_t> parse_color_value(StatementCursor& cursor, std::string_view property);
core::Result<std::uint32_t> parse_rgb_call(StatementCursor& cursor);
core::Result<core::json::JsonValue> parse_array_literal(StatementCursor& cursor, int level);
core::Status validate_vba_formula(std::string_view formula);
core::Result<std::string> convert_r1c1_formula(std::string_view text, std::uint32_t row, std::uint32_t col);
core::Result<std::string> parse_value_copy_source(std::string_view text, const VbaLocals& locals);
core::Result<VbaOperation> parse_property_assignment(std::string_view statement, const VbaLocals& locals);

// ---- procedures ----
// The selected Sub with its counted loops unrolled; none without For lines.
core::Result<std::optional<std::string>> expand_counted_loops(std::string_view source, std::string_view procedure);
core::Result<VbaPlan> run_vba_procedure(std::string_view source, std::string_view procedure);

}  // namespace tabloom::engine
