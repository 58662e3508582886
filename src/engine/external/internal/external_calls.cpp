// Finding external calls and decoding provider results.
#include "engine/external/internal/external_calls.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "calc/dispatch.h"
#include "core/unicode.h"
#include "formula/ast.h"
#include "formula/printer.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Supplies the external data commands with the calls found in formulas and with provider results
// decoded into cell values. Calls are collected from one parsed formula, and the workbook scan
// repeats that for each formula cell. Decoding handles a single value directly, or checks the
// shape of a two-dimensional array and sends each item through the same scalar decoder. Decoding
// faults are reported as invalid parameters of the command that sets a result.
constexpr std::string_view kSetResultId = "formulas.externalData.setResult";

CommandError value_error(std::string message) { return CommandError::invalid_params(kSetResultId, std::move(message)); }

CommandResult<core::Value> scalar_from_json(const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::Null:
      return core::Value();
    case JsonValue::Kind::Bool:
      return core::Value::boolean(value.as_bool());
    case JsonValue::Kind::Number:
      return core::Value::number(value.as_number().as_f64());
    case JsonValue::Kind::String:
      // Measured in bytes and applied to each text, so every item of an array has the full
      // allowance.
      if (value.as_string().size() > kMaxExternalTextBytes) return value_error("text result is larger than 256 KiB");
      return core::Value::text(value.as_string());
    case JsonValue::Kind::Object: {
      // An object stands for a cell error, named by its `error` text. Other members are ignored.
      const JsonValue* error = value.find("error");
      if (error == nullptr || !error->is_string()) return value_error("objects must have an `error` field");
      const std::optional<core::CellError> parsed = core::parse_cell_error(error->as_string());
      if (!parsed) return value_error("unknown cell error `" + error->as_string() + "`");
      return core::Value::error(*parsed);
    }
    // Both callers sort out arrays before calling, so this covers kinds not listed above.
    default:
      return value_error("array result must be two-dimensional");
  }
}

}  // namespace

std::vector<std::string> external_calls_of(const formula::Expr& tree) {
  std::vector<std::string> calls;
  tree.walk([&](const formula::Expr& node) {
    if (const auto* f = node.get_if<formula::FunctionNode>(); f && calc::is_external_function(f->name)) {
      calls.push_back(formula::print_formula(node));
    }
  });
  // Sorting has to come first, since std::unique drops just neighbouring duplicates.
  std::sort(calls.begin(), calls.end());
  calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
  return calls;
}

bool is_refused_external_call(std::string_view call_text) {
  // Expects text that begins with the function name, without an equals sign. Without a parenthesis
  // the whole text is the name. The full name must match: "call(1)" is refused, "CALLER(1)" is
  // not.
  const std::size_t paren = call_text.find('(');
  const std::string_view name = call_text.substr(0, paren);
  return core::equals_ascii_ci(name, "CALL") || core::equals_ascii_ci(name, "REGISTER.ID");
}

std::vector<ExternalCallItem> scan_external_calls(const model::Workbook& workbook) {
  std::vector<ExternalCallItem> items;
  for (std::uint64_t s = 0; s < workbook.sheet_count(); ++s) {
    for (const model::CellEntry& e : workbook.sheet(s)->cells.iter()) {
      if (!e.cell.has_formula()) continue;
      const model::ExprRef tree = e.cell.formula()->expr_view();
      // A formula with no parsed tree is passed over, so one bad cell does not stop the scan.
      if (!tree) continue;
      for (std::string& call : external_calls_of(*tree)) items.push_back(ExternalCallItem{std::move(call), s, e.pos});
    }
  }
  // One cell never lists the same call twice, so no two items compare equal and the order is fully
  // determined.
  std::sort(items.begin(), items.end(), [](const ExternalCallItem& a, const ExternalCallItem& b) {
    return std::tie(a.call, a.sheet, a.cell.row, a.cell.col) < std::tie(b.call, b.sheet, b.cell.row, b.cell.col);
  });
  return items;
}

CommandResult<core::Value> external_value_from_json(const JsonValue& value) {
  if (!value.is_array()) return scalar_from_json(value);
  const std::vector<JsonValue>& rows = value.items();
  if (rows.empty()) return value_error("array result cannot be empty");
  if (!rows.front().is_array()) return value_error("array result must be two-dimensional");
  // The first row sets the width that the loop below demands of the others.
  const std::uint64_t cols = rows.front().items().size();
  // Checked before memory is reserved. With 100 columns, 1000 rows pass and 1001 rows, making
  // 100100 cells, are refused.
  if (cols == 0 || rows.size() * cols > kMaxExternalArrayCells) {
    return value_error("array result must contain 1 to 100000 cells");
  }
  std::vector<core::Value> cells;
  cells.reserve(rows.size() * cols);
  for (const JsonValue& row : rows) {
    if (!row.is_array()) return value_error("array result must be two-dimensional");
    if (row.items().size() != cols) return value_error("array result rows must have equal length");
    for (const JsonValue& item : row.items()) {
      if (item.is_array()) return value_error("array result must be two-dimensional");
      YXO_CMD_ASSIGN_OR_RETURN(core::Value cell, scalar_from_json(item));
      cells.push_back(std::move(cell));
    }
  }
  // The loop has made sure that each row has `cols` items, so the cells, stored row by row, number
  // exactly rows times columns. Keep those checks if this call stays.
  return core::Value::from_array(core::Array::unchecked(rows.size(), cols, std::move(cells)));
}

}  // namespace tabloom::engine
