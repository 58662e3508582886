// The evaluator's side of the row-set cache of criteria pairs: recognises a
// conditional aggregation whose ranges are written references, evaluates
// its criteria as the ordinary call would and asks the per-run caches.
#pragma once

#include <optional>
#include <span>

#include "calc/agg_cache.h"
#include "calc/eval.h"
#include "formula/ast.h"

namespace tabloom::functions {
struct FunctionSpec;
}  // namespace tabloom::functions

namespace tabloom::calc {

// SUMIFS, COUNTIFS, AVERAGEIFS, MINIFS, MAXIFS, and COUNTIF, SUMIF and
// AVERAGEIF with any simple criterion, answered from the per-run caches.
// None when the call must take the ordinary path; the answer is then the
// same as that path's, bit for bit.
std::optional<EvalResult> cached_criteria_pairs_call(Evaluator& evaluator, const functions::FunctionSpec& spec,
                                                     std::span<const formula::Expr> args);

// The rows at the end of every area (one-column areas of one height) that
// lie below the used range of the area's sheet, so hold only blanks: the
// caches need not hold them. At most the areas' height less one.
std::uint32_t blank_tail_rows(Evaluator& evaluator, std::span<const AggArea> areas);

}  // namespace tabloom::calc
