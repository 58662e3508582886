// Function-call dispatch: the table of evaluator-handled functions, the
// name predicates of the formula commands, and the general call path
// through the function registry with its aggregation shortcuts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "calc/eval.h"
#include "core/value.h"
#include "formula/ast.h"

namespace tabloom::calc {

// A function the evaluator computes itself, from the unevaluated argument
// expressions. `name` is the call's upper-case name.
using SpecialHandler = EvalResult (*)(Evaluator& evaluator, std::string_view name,
                                      std::span<const formula::Expr> args);

struct SpecialFunction {
  std::string_view name;  // upper case, as the syntax tree stores it
  SpecialHandler handler;
};

// The evaluator-handled functions, one handler per name (special_table.cpp).
std::span<const SpecialFunction> special_function_table();
// The handler of a name in the table, or null.
SpecialHandler find_special_function(std::string_view name);

// Evaluates a call: an evaluator-handled name through its handler, any
// other name through call_registered_function.
EvalResult evaluate_call(Evaluator& evaluator, std::string_view name, std::span<const formula::Expr> args);

// A name the function catalog marks evaluator-handled, compared byte for
// byte.
bool is_evaluator_special(std::string_view name);
// Evaluator-special or registered, after upper-casing.
bool is_known_function(std::string_view name);
// A name the function catalog routes to the external provider, ignoring
// ASCII case.
bool is_external_function(std::string_view name);

// NOW, TODAY, RAND, RANDBETWEEN and RANDARRAY: the context is told of the
// volatile call, then the registry computes it.
EvalResult evaluate_volatile_call(Evaluator& evaluator, std::string_view name, std::span<const formula::Expr> args);

// ---- the general call path ----

// A call through the registry; an unregistered name is resolved as a name
// and called when it names a lambda.
EvalResult call_registered_function(Evaluator& evaluator, std::string_view name,
                                    std::span<const formula::Expr> args);

enum class AccumulateKind : std::uint8_t { Sum = 0, Count = 1, Average = 2 };

struct Accumulator {
  double sum = 0.0;
  std::uint64_t count = 0;  // additions saturate
};

// Adds one value through the registered SUM and COUNT; an early result ends
// the accumulation's answer (the first one counts).
std::optional<core::Value> accumulate_value(Evaluator& evaluator, AccumulateKind kind, const core::Value& value,
                                            bool from_reference, Accumulator& acc);
std::optional<core::Value> accumulate_area(Evaluator& evaluator, AccumulateKind kind, const SheetRange& area,
                                           Accumulator& acc);
// COUNTIF(whole column or row, ""): the blank cells counted from the stored ones.
core::Value count_blank_line(Evaluator& evaluator, const SheetRange& area);
// COUNTBLANK of an area over 16,000,000 cells; none when it cannot be counted.
std::optional<std::uint64_t> count_blank_large(Evaluator& evaluator, const SheetRange& area);
// The sheet exists and holds at most 16,000,000 stored cells in the range.
bool stored_cells_within_limit(const model::Workbook& workbook, std::uint64_t sheet, const core::RangeRef& range);
// The range's top-left cell stretched to rows x cols, kept on the sheet.
core::RangeRef resize_from_corner(const core::RangeRef& range, std::uint64_t rows, std::uint64_t cols);
// A plain reference written in the formula that names exactly one area.
std::optional<SheetRange> literal_single_area(Evaluator& evaluator, const formula::Expr& arg);

}  // namespace tabloom::calc
