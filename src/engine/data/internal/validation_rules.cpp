// Rule anchors, carving ranges out of validation rules, and the stored form
// of a rule's first formula.
#include "engine/data/internal/validation_rules.h"

#include "core/unicode.h"
#include "engine/clipboard/internal/paste_apply.h"
#include "engine/edit/internal/clear_cells.h"
#include "formula/ast.h"
#include "formula/lexer.h"
#include "formula/parser.h"
#include "model/features.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;

std::optional<CellRef> ranges_anchor(std::span<const RangeRef> ranges) {
  std::optional<CellRef> best;
  for (const RangeRef& r : ranges) {
    if (!best || model::CellOrder{}(r.start, *best)) best = r.start;
  }
  return best;
}

// Relative formulas are written from the rule's anchor. If a rule on A1:A10 with formula B1 loses
// A1:A3, its anchor moves to A4 and the formula becomes B4.
void remove_validation_ranges(std::vector<model::Validation>& rules, std::span<const RangeRef> removed) {
  for (model::Validation& rule : rules) {
    // Must be read before the cuts below replace the ranges.
    const std::optional<CellRef> old_anchor = ranges_anchor(rule.ranges);
    for (const RangeRef& cut : removed) {
      std::vector<RangeRef> kept;
      // Each cut works on the pieces the previous cut left, so overlapping cuts do no harm.
      for (const RangeRef& piece : rule.ranges) subtract_range(piece, cut, kept);
      rule.ranges = std::move(kept);
    }
    const std::optional<CellRef> new_anchor = ranges_anchor(rule.ranges);
    // A rule with nothing left has no new anchor. Its formulas stay untouched and it is erased
    // below.
    if (old_anchor && new_anchor && *old_anchor != *new_anchor) {
      rule.f1 = translate_formula_text(rule.f1, *old_anchor, *new_anchor);
      if (rule.f2) rule.f2 = translate_formula_text(*rule.f2, *old_anchor, *new_anchor);
    }
  }
  std::erase_if(rules, [](const model::Validation& rule) { return rule.ranges.empty(); });
}

std::string validation_formula1(std::string_view typed, model::ValidationKind kind, const model::Workbook& workbook,
                                std::uint64_t sheet) {
  const std::string_view text = core::trim_white_space(typed);
  std::string_view bare = text;
  while (!bare.empty() && bare.front() == '=') bare.remove_prefix(1);
  // Only lists can hold literal text. A list that already starts with a quote is stored as typed,
  // apart from the trimming.
  if (kind != model::ValidationKind::List || text.empty() || text.front() == '"') return std::string(bare);
  const formula::ParseResult<formula::Expr> parsed = formula::parse_formula(bare);
  bool literal = !parsed.ok();
  // A leading "=" marks the text as a formula, so an undefined name typed with it is not turned
  // into a literal.
  if (!literal && text.front() != '=') {
    const formula::NameNode* name = parsed.value().get_if<formula::NameNode>();
    literal = name != nullptr && workbook.defined_name(name->name, sheet) == nullptr;
  }
  if (!literal) return std::string(bare);
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    // Inner quotes are doubled so the literal stays one string: a"b is stored as "a""b".
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  return quoted;
}

}  // namespace tabloom::engine
