// Calculated fields of a PivotTable: formulas over field names, rewritten
// to placeholder names, parsed by the worksheet parser and checked; and
// their evaluation for one report cell as a LET call binding every
// placeholder to the field's total there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/value.h"
#include "formula/ast.h"

namespace tabloom::model {
struct Workbook;
struct PivotTable;
}  // namespace tabloom::model

namespace tabloom::pivot {

// At most this many calculated fields of a PivotTable are compiled.
inline constexpr std::size_t kMaxCalcFields = 256;
// Longest formula text, in bytes, after trimming and the "=".
inline constexpr std::size_t kMaxCalcFormulaBytes = 8192;
// A field reached through more nested calculated fields than this is #REF!.
inline constexpr std::uint32_t kMaxCalcFieldDepth = 64;
// Placeholder i is this prefix followed by i.
inline constexpr std::string_view kCalcPlaceholderPrefix = "__pcf";

struct CalcFormula {
  formula::Expr expr;               // the rewritten, parsed formula
  std::vector<std::string> fields;  // field names as stored, bound to placeholders in order
};

// Maps an identifier of a formula to a field's stored name, or none.
using CalcFieldLookup = formula::FunctionRef<std::optional<std::string>(std::string_view)>;
// The value a source field stands for at one report cell.
using CalcFieldTotal = formula::FunctionRef<core::Value(std::string_view)>;

// A CalcFormula, or the error text shown to the user.
std::variant<CalcFormula, std::string> parse_calc_field_formula(std::string_view text,
                                                                CalcFieldLookup lookup);

class CalcFieldSet {
 public:
  std::vector<std::string> names;
  std::vector<std::variant<CalcFormula, std::string>> formulas;

  // The first calculated field whose name equals the trimmed name, ASCII case ignored.
  std::optional<std::size_t> find(std::string_view name) const;
  // The error text of a field whose formula did not compile.
  std::optional<std::string> error(std::size_t index) const;
  bool refers_to_itself(std::size_t index) const;
  // The non-calculated field names the field needs, directly or through
  // other calculated fields, in order of first meeting.
  std::vector<std::string> base_fields(std::size_t index) const;
  // The field's value at one report cell: #REF! for a cycle or a chain
  // deeper than the limit, #NAME? for a formula that did not compile.
  core::Value evaluate(std::size_t index, const model::Workbook& workbook, CalcFieldTotal total) const;

 private:
  const CalcFormula* formula_at(std::size_t index) const;
};

CalcFieldSet compile_calc_fields(const model::PivotTable& pivot,
                                 std::span<const std::string> source_field_names);

// The compiled formula evaluated with the values of its fields, at A1 of
// the first sheet: an array gives its first element, Empty gives 0.
core::Value evaluate_calc_formula(const model::Workbook& workbook, const CalcFormula& formula,
                                  std::span<const core::Value> values);

}  // namespace tabloom::pivot
