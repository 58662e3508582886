// Stored formulas built from text and trees: the cached tree, carrying file
// prefixes across rewrites and edits, the structural shape of a formula and
// the renaming of calls to LAMBDA-defining names.
#include <memory>
#include <string>
#include <unordered_map>

#include "core/unicode.h"
#include "formula/adjust.h"
#include "formula/ast.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "model/cell.h"

namespace tabloom::model {

using formula::Expr;

namespace {

// Builds stored formulas from text or trees, derives changed copies of them, and compares trees by
// shape. New formulas start with offset zero, and moved_by gives the same body another offset, so
// text and tree at a shifted place are produced on demand. Every change goes into a new body,
// which leaves other holders of the old one untouched. Edits carry file prefixes over only where
// call counts, and for LET or LAMBDA also the shapes, still agree.
bool is_let_or_lambda(std::string_view name) { return name == "LET" || name == "LAMBDA"; }

// Calls per function name as written, over the whole tree.
std::unordered_map<std::string_view, std::size_t> count_calls(const Expr& tree) {
  // The keys are views of the names inside the tree, so the counts may be used only while that
  // tree lives.
  std::unordered_map<std::string_view, std::size_t> counts;
  tree.walk([&counts](const Expr& e) {
    if (const auto* f = e.get_if<formula::FunctionNode>()) ++counts[f->name];
  });
  return counts;
}

ExprRef parse_shared(std::string_view text) {
  auto parsed = formula::parse_formula(text);
  if (!parsed.ok()) return nullptr;
  return std::make_shared<const Expr>(std::move(parsed).value());
}

}  // namespace

SavedFormula SavedFormula::from_text(std::string_view text) {
  // Only one sign goes: "==A1" is parsed as "=A1".
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  auto parsed = formula::parse_formula(text);
  if (!parsed.ok()) return SavedFormula(std::string(text), {}, std::nullopt, false);
  return from_expr(std::move(parsed).value());
}

SavedFormula SavedFormula::from_expr(Expr tree) { return from_expr(std::make_shared<const Expr>(std::move(tree))); }

SavedFormula SavedFormula::from_expr(ExprRef tree) {
  if (!tree) return SavedFormula();
  // Printed before the tree is moved into the body, so text and tree belong together.
  std::string text = formula::print_formula(*tree);
  return SavedFormula(std::make_shared<const Body>(Body{std::move(text), {}, std::nullopt, false, std::move(tree)}));
}

SavedFormula SavedFormula::with_expr(const SavedFormula& old, Expr tree) {
  SavedFormula f = from_expr(std::move(tree));
  if (old.file_functions().empty()) return f;
  const auto counts = count_calls(*f.cached_expr());
  FileFunctions kept;
  for (const auto& [name, slots] : old.file_functions()) {
    const auto it = counts.find(name);
    // Slots go by order of occurrence, so they fit only an equal number of calls. Two slots stay
    // when the new tree calls the function twice, and are dropped when it calls it once or three
    // times.
    if (it != counts.end() && it->second == slots.size()) kept.emplace(name, slots);
  }
  if (kept.empty()) return f;
  return f.with_file_functions(std::move(kept));
}

SavedFormula SavedFormula::from_edit(const SavedFormula& old, Expr tree) {
  if (old.file_functions().empty()) return from_expr(std::move(tree));
  // The tree at the body's anchor will do even for a shifted formula, because names and shape do
  // not depend on the offset; this saves a moved copy.
  const ExprRef old_tree = old.cached_expr() ? old.cached_expr() : old.expr_view();
  if (!old_tree) return from_expr(std::move(tree));
  // With LET or LAMBDA in either tree, any change of shape drops all prefixes. Turning LET(x,1,x)
  // into LET(y,1,y) is such a change, since the bound names are part of the shape.
  if ((contains_let_or_lambda(*old_tree) || contains_let_or_lambda(tree)) &&
      formula_shape(*old_tree) != formula_shape(tree))
    return from_expr(std::move(tree));
  return with_expr(old, std::move(tree));
}

std::string SavedFormula::text() const {
  if (!shifted()) return body().text;
  std::string out;
  append_text(out);
  return out;
}

void SavedFormula::append_text(std::string& out) const {
  const Body& b = body();
  if (!shifted() || !b.tree) {
    out += b.text;
    return;
  }
  formula::write_formula_moved(*b.tree, row_offset_, col_offset_, out);
}

std::size_t SavedFormula::text_size() const { return shifted() ? text().size() : body().text.size(); }

SavedFormula SavedFormula::with_text(std::string text) const {
  const Body& b = body();
  // The old tree belongs to the old text, so the new body starts without one, at offset zero.
  return SavedFormula(std::make_shared<const Body>(
      Body{std::move(text), b.file_functions, b.array, b.legacy_implicit, nullptr}));
}

SavedFormula::Body SavedFormula::own_body() const {
  const Body& b = body();
  // The offset is worked into both text and tree, because the body made from this result has
  // offset zero. Taking the anchor's tree for a shifted formula would leave the two in
  // disagreement.
  return Body{text(), b.file_functions, b.array, b.legacy_implicit, shifted() ? expr_view() : b.tree};
}

SavedFormula SavedFormula::with_file_functions(FileFunctions file_functions) const {
  Body own = own_body();
  own.file_functions = std::move(file_functions);
  return SavedFormula(std::make_shared<const Body>(std::move(own)));
}

SavedFormula SavedFormula::with_array(std::optional<core::RangeRef> array) const {
  Body own = own_body();
  own.array = array;
  return SavedFormula(std::make_shared<const Body>(std::move(own)));
}

SavedFormula SavedFormula::with_flags(std::optional<core::RangeRef> array, bool legacy_implicit) const {
  Body own = own_body();
  own.array = array;
  own.legacy_implicit = legacy_implicit;
  return SavedFormula(std::make_shared<const Body>(std::move(own)));
}

SavedFormula SavedFormula::with_legacy_implicit(bool legacy_implicit) const {
  Body own = own_body();
  own.legacy_implicit = legacy_implicit;
  return SavedFormula(std::make_shared<const Body>(std::move(own)));
}

formula::ParseResult<Expr> SavedFormula::expr() const {
  const Body& b = body();
  if (!b.tree) return formula::parse_formula(b.text);
  // The caller gets a copy it may change; the shared tree stays as it is.
  if (!shifted()) return Expr(*b.tree);
  return formula::offset_relative_refs(Expr(*b.tree), row_offset_, col_offset_);
}

ExprRef SavedFormula::expr_view() const {
  const Body& b = body();
  if (!b.tree) return parse_shared(b.text);
  if (!shifted()) return b.tree;
  return std::make_shared<const Expr>(formula::offset_relative_refs(Expr(*b.tree), row_offset_, col_offset_));
}

SavedFormula SavedFormula::with_parsed_tree() && {
  // No body, or a tree already there: nothing to parse.
  if (!body_ || body_->tree) return std::move(*this);
  ExprRef tree = parse_shared(body_->text);
  if (!tree) return std::move(*this);
  // Only the tree is added. The text stays as read and is not replaced by the printed form, as
  // from_text would do.
  Body own = *body_;
  own.tree = std::move(tree);
  return SavedFormula(std::make_shared<const Body>(std::move(own)));
}

std::optional<SavedFormula> SavedFormula::moved_by(std::int64_t rows, std::int64_t cols) const {
  const Body& b = body();
  // Without a tree there are no references to move, and a formula with an array range is never
  // shifted.
  if (!b.tree || b.array) return std::nullopt;
  // Offsets count from the body's anchor, not from this formula: one at row offset 3 moved by 2
  // more gets offset 5 on the same body.
  const std::int64_t r = rows + row_offset_;
  const std::int64_t c = cols + col_offset_;
  // Tested in 64 bits before the narrowing casts below, and before the walk over the references.
  if (r <= -std::int64_t{core::kMaxRows} || r >= std::int64_t{core::kMaxRows} ||
      c <= -std::int64_t{core::kMaxCols} || c >= std::int64_t{core::kMaxCols})
    return std::nullopt;
  if (!formula::relative_refs_stay_on_sheet(*b.tree, r, c)) return std::nullopt;
  return SavedFormula(body_, static_cast<std::int32_t>(r), static_cast<std::int32_t>(c));
}

std::vector<std::string> formula_shape(const Expr& tree) {
  std::vector<std::string> tokens;
  tree.walk([&tokens](const Expr& e) {
    // A kind letter, then the node's distinguishing numbers and names.
    std::string t;
    auto add_number = [&t](std::size_t n) { t += std::to_string(n); };
    switch (e.kind()) {
      case Expr::Kind::Array:
        t += 'A';
        add_number(e.get_if<formula::ArrayNode>()->rows.size());
        break;
      case Expr::Kind::Unary: {
        const auto* u = e.get_if<formula::UnaryNode>();
        t += 'U';
        add_number(static_cast<std::size_t>(u->op));
        // The trim kind is added for Trim alone, after a dot that keeps the two numbers apart.
        if (u->op == formula::UnaryOp::Trim) {
          t += '.';
          add_number(static_cast<std::size_t>(u->trim));
        }
        break;
      }
      case Expr::Kind::Binary:
        t += 'B';
        add_number(static_cast<std::size_t>(e.get_if<formula::BinaryNode>()->op));
        break;
      case Expr::Kind::Function: {
        const auto* f = e.get_if<formula::FunctionNode>();
        t += 'F';
        t += f->name;
        // The separator keeps name and count apart: without it, LOG10 with 1 argument and LOG with
        // 101 would both give "FLOG101".
        t += '\x1f';
        add_number(f->args.size());
        if (is_let_or_lambda(f->name) && !f->args.empty()) {
          const bool let = f->name == "LET";
          // The last argument is the body and is left out. LET alternates names and values, so
          // LET(x,1,y,2,x+y) visits arguments 0 and 2; LAMBDA(a,b,a+b) visits 0 and 1.
          for (std::size_t i = 0; i + 1 < f->args.size(); i += let ? 2 : 1) {
            t += '\x1f';
            const auto* n = f->args[i].get_if<formula::NameNode>();
            // An argument that is not a plain name still leaves a mark, so the positions of the
            // others hold.
            t += n ? std::string_view(n->name) : std::string_view("?");
          }
        }
        break;
      }
      case Expr::Kind::Invoke:
        t += 'I';
        add_number(e.get_if<formula::InvokeNode>()->args.size());
        break;
      default:
        // The remaining kinds share one token, so their content does not count: one plain name in
        // place of another leaves this token equal.
        t += '.';
        break;
    }
    tokens.push_back(std::move(t));
  });
  return tokens;
}

bool contains_let_or_lambda(const Expr& tree) {
  bool found = false;
  tree.walk([&found](const Expr& e) {
    if (const auto* f = e.get_if<formula::FunctionNode>(); f && is_let_or_lambda(f->name)) found = true;
  });
  return found;
}

Expr normalize_function_names(Expr tree, const std::vector<std::string>& names) {
  if (names.empty()) return tree;
  // The tree is owned here and rewritten node by node, so no shared formula changes.
  return Expr::rewrite(std::move(tree), [&names](Expr node) {
    if (auto* f = node.get_if<formula::FunctionNode>()) {
      for (const std::string& name : names) {
        // With "MyFn" in the list, a call to MYFN becomes MyFn. The break lets the earliest entry
        // win when several differ only in case.
        if (core::equals_ascii_ci(f->name, name)) {
          f->name = name;
          break;
        }
      }
    }
    return node;
  });
}

}  // namespace tabloom::model
