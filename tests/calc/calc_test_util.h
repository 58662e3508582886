// Helpers of the calculation tests: workbooks built from A1 texts, a small
// registry of test-only worksheet functions, value builders and printing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "calc/context.h"
#include "calc/eval.h"
#include "calc/once.h"
#include "core/addr.h"
#include "core/general_number.h"
#include "core/value.h"
#include "formula/parser.h"
#include "functions/args.h"
#include "functions/criteria.h"
#include "functions/registry.h"
#include "model/workbook.h"
#include "support/values.h"

namespace tabloom::calc::testing {

using core::CellError;
using core::Value;
using functions::ArgList;
using functions::EvalContext;
using functions::FunctionArg;

using test_support::arr;
using test_support::boolean;
using test_support::err;
using test_support::num;
using test_support::txt;
using test_support::show;

// The text must be a well-formed A1 address, because the parse result is dereferenced directly.
inline core::CellRef cell(std::string_view a1) { return *core::CellRef::parse_a1(a1); }

// Sets a cell from typed-style text: "=..." a formula (its value left Empty
// unless given), otherwise the value.
inline void put(model::Workbook& wb, std::size_t sheet, std::string_view a1, Value value) {
  // The sheet argument is a zero-based index, so 0 is the first sheet of the workbook. The value
  // goes in as given through from_value; formulas have their own helper, put_formula.
  const core::CellRef c = cell(a1);
  wb.sheet_mut(sheet)->set_cell(c.row, c.col, model::Cell::from_value(std::move(value)));
}
// Stores the formula beside a result chosen by the caller; nothing is evaluated here. For example,
// "=1+1" with num(2) gives a formula cell that already shows 2, and a wrong cached value would be
// kept just as readily.
inline void put_formula(model::Workbook& wb, std::size_t sheet, std::string_view a1, std::string_view formula,
                        Value cached = Value()) {
  const core::CellRef c = cell(a1);
  model::Cell cl = model::Cell::with_formula(model::SavedFormula::from_text(formula));
  cl.value = std::move(cached);
  wb.sheet_mut(sheet)->set_cell(c.row, c.col, std::move(cl));
}

// Without a scope the name belongs to the whole workbook; with one it is local to the sheet of
// that zero-based index, so scope 1 means the second sheet. The formula text is neither parsed nor
// checked, which lets a test define a broken name such as "=1+". A repeated name is appended, not
// replaced.
inline void define(model::Workbook& wb, std::string name, std::optional<std::uint64_t> scope, std::string formula) {
  model::DefinedName n;
  n.name = std::move(name);
  n.scope = scope;
  n.formula = std::move(formula);
  wb.names.push_back(std::move(n));
}

// Starts from a workbook without sheets so that indexes follow the list: with {"Sheet1", "Jan"},
// Jan is sheet 1.
inline model::Workbook workbook_with_sheets(std::initializer_list<std::string_view> names) {
  model::Workbook wb = model::Workbook::without_sheets();
  for (std::string_view n : names) wb.push_sheet(model::Sheet::new_named(n));
  return wb;
}

// ---- test-only worksheet functions ----
namespace fns {

// An error from collecting the numbers becomes the result before anything is added. When no
// numbers are collected the total is 0.
inline Value sum(ArgList args, EvalContext&) {
  auto numbers = functions::collect_numbers(args);
  if (!numbers.ok()) return err(numbers.error());
  double s = 0;
  for (double x : numbers.value()) s += x;
  return functions::finish_function_result(functions::number_result(s));
}

// Errors are skipped, not returned. Inside an array only true numbers count; a single logical or
// numeric text counts only when it was passed directly. So COUNT(1, "5", TRUE) gives 3, while a
// reference to one cell holding "5" adds nothing.
inline Value count(ArgList args, EvalContext&) {
  double n = 0;
  for (const FunctionArg& a : args) {
    if (a.value.is_array()) {
      for (const Value& e : a.value.array_value().values()) n += e.is_number() ? 1 : 0;
    } else if (a.value.is_number()) {
      n += 1;
    } else if (!a.from_reference && (a.value.is_bool() || (a.value.is_text() && a.value.to_number().ok()))) {
      n += 1;
    }
  }
  return num(n);
}

// Length is in UTF-16 code units, so a character outside the basic plane, such as most emoji,
// counts as 2.
inline Value len(ArgList args, EvalContext&) {
  auto t = functions::text_arg(args, 0);
  if (!t.ok()) return err(t.error());
  return num(static_cast<double>(functions::utf16_units(t.value())));
}

// The arguments are converted from left to right, so when both fail the error of the first is the
// result.
inline Value add2(ArgList args, EvalContext&) {
  auto a = functions::number_arg(args, 0);
  if (!a.ok()) return err(a.error());
  auto b = functions::number_arg(args, 1);
  if (!b.ok()) return err(b.error());
  return functions::finish_function_result(functions::number_result(a.value() + b.value()));
}

inline Value pi(ArgList, EvalContext&) { return num(3.141592653589793); }
inline Value now(ArgList, EvalContext& ctx) { return num(ctx.now_serial()); }
inline Value rand(ArgList, EvalContext& ctx) { return num(ctx.next_random()); }
inline Value echo(ArgList args, EvalContext&) { return args.empty() ? Value() : args[0].value; }
inline Value isref(ArgList args, EvalContext&) { return boolean(!args.empty() && args[0].from_reference); }
inline Value nargs(ArgList args, EvalContext&) { return num(static_cast<double>(args.size())); }

// Copies one rectangular window out of the array; TAKE and DROP differ only in the flag passed to
// the window calculation. Row and column ends are exclusive: taking 2 rows of a 3 x 3 array gives
// rows 0 to 2 and columns 0 to 3, hence 6 values.
inline Value take_drop(ArgList args, bool is_take) {
  const functions::ArrayArg a = functions::value_as_array(args[0]);
  auto w = functions::take_drop_window(a->rows(), a->cols(), args, is_take);
  if (!w.ok()) return err(w.error());
  std::vector<Value> out;
  for (std::size_t r = w.value().row_start; r < w.value().row_end; ++r) {
    // Values are gathered row by row, and their number must equal the height times the width
    // passed to array_result below.
    for (std::size_t c = w.value().col_start; c < w.value().col_end; ++c) out.push_back(*a->get(r, c));
  }
  return functions::finish_function_result(functions::array_result(
      w.value().row_end - w.value().row_start, w.value().col_end - w.value().col_start, std::move(out)));
}
inline Value take(ArgList args, EvalContext&) { return take_drop(args, true); }
inline Value drop(ArgList args, EvalContext&) { return take_drop(args, false); }

inline Value countblank(ArgList args, EvalContext&) {
  double n = 0;
  for (const Value& v : functions::flatten_arg_values(args)) {
    // An empty text counts as blank just like a cell with no value, but a text holding a space
    // does not.
    if (v.is_empty() || (v.is_text() && v.text_value().empty())) ++n;
  }
  return num(n);
}

inline Value countif(ArgList args, EvalContext& ctx) {
  // The criterion is built first, so its error is returned before the range is looked at.
  auto criterion = functions::Criterion::from_argument(functions::arg_scalar(args[1]), ctx.date_system());
  if (!criterion.ok()) return err(criterion.error());
  double n = 0;
  const functions::ArrayArg range = functions::value_as_array(args[0]);
  for (const Value& v : range->values()) n += criterion.value().matches(v) ? 1 : 0;
  return num(n);
}

inline Value sumif(ArgList args, EvalContext& ctx) {
  auto criterion = functions::Criterion::from_argument(functions::arg_scalar(args[1]), ctx.date_system());
  if (!criterion.ok()) return err(criterion.error());
  const functions::ArrayArg range = functions::value_as_array(args[0]);
  // Without a third argument the tested range is also the one summed.
  const functions::ArrayArg sums = functions::value_as_array(args.size() > 2 ? args[2] : args[0]);
  double s = 0;
  for (std::size_t i = 0; i < range->values().size(); ++i) {
    if (!criterion.value().matches(range->values()[i])) continue;
    // Turns the flat index into a row and column of the tested range: with 3 columns, index 5 is
    // row 1, column 2. Matching by position rather than by flat index keeps the pairing right when
    // the sum range has another width.
    const Value* v = sums->get(i / range->cols(), i % range->cols());
    // A position outside the sum range gives null and adds nothing; texts, logicals and errors
    // there are skipped too.
    if (v != nullptr && v->is_number()) s += v->number_value();
  }
  return num(s);
}

// DCRIT(database, field, criteria): the hint column when the database has
// one row, else the number of records whose computed criterion at (1, 0) holds.
inline Value dcrit(ArgList args, EvalContext& ctx) {
  const functions::ArrayArg db = functions::value_as_array(args[0]);
  if (db->rows() == 1) return num(ctx.hint_column());
  double n = 0;
  // Row 0 holds the headers, so records start at 1.
  for (std::size_t rec = 1; rec < db->rows(); ++rec) {
    std::optional<bool> hit = ctx.evaluate_formula_criterion(1, 0, *db, rec);
    // No yes-or-no answer for a single record ends the whole count with #N/A.
    if (!hit) return err(CellError::NA);
    n += *hit ? 1 : 0;
  }
  return num(n);
}

inline Value query(ArgList, EvalContext& ctx) { return num(ctx.hint_column()); }

}  // namespace fns

// With the defaults a function takes any number of arguments, including none, as NARGS does.
inline functions::FunctionSpec spec(std::string_view name, functions::FunctionImpl impl, std::uint64_t min_args = 0,
                                    std::uint64_t max_args = functions::kUnboundedArgs,
                                    std::vector<functions::ArgKind> kinds = {},
                                    functions::FunctionCategory category = functions::FunctionCategory::MathTrig) {
  functions::FunctionSpec s;
  s.name = name;
  s.arg_kinds = std::move(kinds);
  s.signature = name;
  s.description = "test function";
  s.min_args = min_args;
  s.max_args = max_args;
  s.implementation = impl;
  s.category = category;
  return s;
}

inline const functions::FunctionRegistry& test_registry() {
  using functions::ArgKind;
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid for overrides and for registries that copy its specs.
  static const functions::FunctionRegistry registry([] {
    std::vector<functions::FunctionSpec> rows;
    rows.push_back(spec("SUM", fns::sum, 1));
    rows.push_back(spec("COUNT", fns::count, 1));
    // AVERAGE shares the implementation of SUM, so AVERAGE(2, 4) gives 6 here.
    rows.push_back(spec("AVERAGE", fns::sum, 1));
    rows.push_back(spec("LEN", fns::len, 1, 1, {ArgKind::Scalar}));
    rows.push_back(spec("ADD2", fns::add2, 2, 2, {ArgKind::Scalar}));
    rows.push_back(spec("PI", fns::pi, 0, 0));
    rows.push_back(spec("NOW", fns::now, 0, 0));
    rows.push_back(spec("RAND", fns::rand, 0, 0));
    rows.push_back(spec("ECHO", fns::echo, 0, 1));
    rows.push_back(spec("ISREFARG", fns::isref, 1, 1));
    rows.push_back(spec("NARGS", fns::nargs));
    rows.push_back(spec("TAKE", fns::take, 2, 3));
    rows.push_back(spec("DROP", fns::drop, 2, 3));
    rows.push_back(spec("COUNTBLANK", fns::countblank, 1, 1));
    rows.push_back(spec("COUNTIF", fns::countif, 2, 2, {ArgKind::Array, ArgKind::Scalar}));
    rows.push_back(spec("SUMIF", fns::sumif, 2, 3, {ArgKind::Array, ArgKind::Scalar, ArgKind::Array}));
    rows.push_back(spec("DCRIT", fns::dcrit, 3, 3, {}, functions::FunctionCategory::Database));
    rows.push_back(spec("QUERY", fns::query, 1));
    return rows;
  }());
  return registry;
}

// Installs the test registry for the fixture's lifetime.
class CalcTest : public ::testing::Test {
 protected:
  // GoogleTest creates a new fixture object for each test, so the override is set up and removed
  // around every one.
  functions::ScopedRegistryOverride registry_override_{test_registry()};
};

// Evaluates a formula text at a cell of a sheet; implicit intersection as asked.
inline Value eval_at(const model::Workbook& wb, std::string_view formula, std::string_view at = "Z100",
                     std::uint64_t sheet = 0, bool intersect = false) {
  const core::CellRef c = cell(at);
  if (!intersect) return evaluate_formula_text(wb, sheet, c.row, c.col, formula);
  auto parsed = formula::parse_formula(formula);
  // In this branch a text that does not parse gives #NAME?.
  if (!parsed.ok()) return err(CellError::Name);
  // The state is a fresh local for each call, so every evaluation starts its random sequence from
  // the same point.
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  Evaluator ev(context, sheet, c.row, c.col);
  // Has to be set before evaluate_value runs, since the mode belongs to the evaluator and not to
  // the parsed formula.
  ev.intersect_mode = true;
  return ev.evaluate_value(parsed.value());
}

// A full result as text: a reference as "A1:B2" (areas off the first sheet
// as "n!A1", several areas joined by ","), a lambda as "<lambda>", any value
// as `show` writes it.
inline std::string describe_result(const EvalResult& r) {
  // Lambda and value are ruled out first; what remains is read as a reference.
  if (r.is_lambda()) return "<lambda>";
  if (r.is_value()) return show(r.value());
  std::string out;
  for (const SheetRange& a : r.reference()) {
    if (!out.empty()) out += ",";
    // The prefix is the zero-based sheet index, not its name: A1:B2 on the second sheet is written
    // "1!A1:B2".
    if (a.sheet != 0) out += std::to_string(a.sheet) + "!";
    out += a.range.to_a1();
  }
  return out;
}

// Evaluates a formula text at a cell without turning a reference result into
// a value, at the fixed date-time serial 45000; "<no parse>" when the text
// does not parse.
inline std::string evaluate_described(const model::Workbook& wb, std::string_view formula, std::string_view at,
                                      std::uint64_t sheet = 0) {
  auto parsed = formula::parse_formula(formula);
  if (!parsed.ok()) return "<no parse>";
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  const core::CellRef c = cell(at);
  Evaluator ev(context, sheet, c.row, c.col);
  // Calls evaluate, where eval_at uses evaluate_value, so a reference keeps its areas.
  return describe_result(ev.evaluate(parsed.value()));
}

}  // namespace tabloom::calc::testing
