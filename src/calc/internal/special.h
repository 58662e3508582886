// The modules of evaluator-handled functions: each gives its rows of the
// dispatch table, and the few services one module offers another.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "calc/dispatch.h"
#include "calc/eval.h"
#include "core/addr.h"
#include "core/value.h"
#include "formula/ast.h"

namespace tabloom::calc {

// ---- rows of the dispatch table, one list per module ----
// IF, IFS, IFERROR, IFNA, CHOOSE, SWITCH, ROW, COLUMN, ROWS, COLUMNS, AREAS,
// ISREF, ISFORMULA, FORMULATEXT, SHEET, SHEETS, ARRAYFORMULA, SPARKLINE,
// TEXT, GROUPBY, PIVOTBY and the external-provider functions.
std::span<const SpecialFunction> basic_special_functions();
// VLOOKUP, HLOOKUP, LOOKUP, XLOOKUP, SUBTOTAL, AGGREGATE.
std::span<const SpecialFunction> lookup_special_functions();
// OFFSET, INDIRECT, INDEX.
std::span<const SpecialFunction> reference_special_functions();
// TRIMRANGE.
std::span<const SpecialFunction> trim_special_functions();
// LET, LAMBDA, ISOMITTED, MAP, REDUCE, SCAN, BYROW, BYCOL, MAKEARRAY.
std::span<const SpecialFunction> lambda_special_functions();
// TO_TEXT, ISDATE.
std::span<const SpecialFunction> elementwise_special_functions();
// CELL.
std::span<const SpecialFunction> cell_special_functions();
// GETPIVOTDATA.
std::span<const SpecialFunction> pivot_special_functions();

// ---- services between the modules ----

// IF with an array condition, element by element (fn_elementwise.cpp).
EvalResult evaluate_array_if(Evaluator& evaluator, const core::Value& condition,
                             std::span<const formula::Expr> args);

// A range spanning whole columns or whole rows cut to the sheet's used
// range; any other range unchanged (fn_reference.cpp).
core::RangeRef clip_whole_lines(Evaluator& evaluator, const SheetRange& area);

// The upper-cased name of a registered function written as a bare name
// argument (not bound, not a defined name), as GROUPBY(..., SUM) takes it
// (fn_lambda.cpp).
std::optional<std::string> resolve_function_name_arg(Evaluator& evaluator, const formula::Expr& arg);

}  // namespace tabloom::calc
