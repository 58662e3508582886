// Table name rules and table renames in formula trees.
#include "engine/tables/internal/table_names.h"

#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/unicode.h"
#include "formula/language.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "model/workbook.h"

namespace tabloom::engine {

// Checks and picks table names, and rewrites formulas when a table gets a new name. The text
// version parses, hands the tree to the tree walker and prints the result, so both follow the same
// renaming rules. The walker edits a clone and carries with each pending node whether a local
// hides the old or the new name there. Validity is judged on decoded code points, so the limit of
// 255 counts characters, not bytes, and "AB12" is refused because it reads as a cell address.
bool is_valid_table_name(std::string_view name) {
  if (name.empty()) return false;
  std::size_t pos = 0, count = 0;
  while (pos < name.size()) {
    const char32_t cp = core::decode_utf8(name, pos);
    const bool first = count == 0;
    ++count;
    if (cp == U'_' || core::is_alphabetic(cp)) continue;
    if (cp == U'\\' && first) continue;
    if (!first && (cp == U'.' || core::is_numeric(cp))) continue;
    return false;
  }
  if (count > 255) return false;
  return !core::CellRef::parse_a1(name).has_value();
}

std::string unused_table_name(const model::Workbook& workbook) {
  for (std::uint64_t n = 1;; ++n) {
    std::string name = "Table" + std::to_string(n);
    if (!workbook.table_by_name(name)) return name;
  }
}

namespace {

// Copied by value into each stack entry, so a local noted inside one LET or LAMBDA has no effect
// on sibling expressions.
struct TableNameMarks {
  bool old_hidden = false;
  bool new_hidden = false;
};

// An argument that is not a plain name binds nothing and is passed over. Marks only go from false
// to true, because an inner scope cannot uncover what an outer one hides.
void note_local(TableNameMarks& m, const formula::Expr& name_arg, std::string_view old_name,
                std::string_view new_name) {
  const auto* n = name_arg.get_if<formula::NameNode>();
  if (n == nullptr) return;
  if (formula::names_equal_ignore_case(n->name, old_name)) m.old_hidden = true;
  if (formula::names_equal_ignore_case(n->name, new_name)) m.new_hidden = true;
}

}  // namespace

std::optional<formula::Expr> rename_table_in_tree(const formula::Expr& tree, std::string_view old_name,
                                                  std::string_view new_name, bool old_shadowed,
                                                  bool structured_only) {
  formula::Expr out = tree.clone_tree();
  bool changed = false;
  // Starting with old_hidden set keeps bare names untouched in the whole tree, while structured
  // references ignore the marks. The pointers lead into `out`, so the argument vectors must not be
  // resized during the walk.
  std::vector<std::pair<formula::Expr*, TableNameMarks>> stack{
      {&out, TableNameMarks{old_shadowed || structured_only, false}}};
  while (!stack.empty()) {
    auto [e, marks] = stack.back();
    stack.pop_back();
    if (auto* name = e->get_if<formula::NameNode>()) {
      if (!marks.old_hidden && formula::names_equal_ignore_case(name->name, old_name)) {
        // Renaming Old to Sales in LET(Sales, 1, Old) by text alone would make the last argument
        // read the local, so the node becomes a structured reference to the table instead.
        if (marks.new_hidden) {
          formula::StructuredRef ref;
          ref.table = std::string(new_name);
          *e = formula::Expr(formula::Expr::Node(std::move(ref)));
        } else {
          name->name = std::string(new_name);
        }
        changed = true;
      }
    } else if (auto* ref = e->get_if<formula::StructuredRef>()) {
      if (core::equals_ascii_ci(ref->table, old_name)) {
        ref->table = std::string(new_name);
        changed = true;
      }
    } else if (auto* fn = e->get_if<formula::FunctionNode>()) {
      std::vector<formula::Expr>& args = fn->args;
      if (core::equals_ascii_ci(fn->name, "LET") && args.size() > 2 && args.size() % 2 == 1) {
        TableNameMarks m = marks;
        for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
          // The value is queued before its own name is noted, since a LET value does not see the
          // name it defines: in LET(Old, Old, Old) only the middle argument is renamed.
          stack.emplace_back(&args[i + 1], m);
          if (!structured_only) note_local(m, args[i], old_name, new_name);
        }
        stack.emplace_back(&args.back(), m);
      } else if (core::equals_ascii_ci(fn->name, "LAMBDA") && !args.empty()) {
        TableNameMarks m = marks;
        for (std::size_t i = 0; i + 1 < args.size(); ++i) {
          if (!structured_only) note_local(m, args[i], old_name, new_name);
        }
        // Only the body is walked, after all parameters are noted; the parameters themselves are
        // binding names and stay as written.
        stack.emplace_back(&args.back(), m);
      } else {
        for (formula::Expr& a : args) stack.emplace_back(&a, marks);
      }
    } else if (auto* inv = e->get_if<formula::InvokeNode>()) {
      stack.emplace_back(inv->callee.get(), marks);
      for (formula::Expr& a : inv->args) stack.emplace_back(&a, marks);
    } else if (auto* un = e->get_if<formula::UnaryNode>()) {
      stack.emplace_back(un->operand.get(), marks);
    } else if (auto* bin = e->get_if<formula::BinaryNode>()) {
      stack.emplace_back(bin->left.get(), marks);
      stack.emplace_back(bin->right.get(), marks);
    } else if (auto* paren = e->get_if<formula::ParenNode>()) {
      stack.emplace_back(paren->inner.get(), marks);
    } else if (auto* arr = e->get_if<formula::ArrayNode>()) {
      for (auto& row : arr->rows) {
        for (formula::Expr& item : row) stack.emplace_back(&item, marks);
      }
    }
  }
  if (!changed) return std::nullopt;
  return out;
}

std::optional<std::string> rename_table_in_formula(std::string_view text, std::string_view old_name,
                                                   std::string_view new_name, bool old_shadowed) {
  formula::ParseResult<formula::Expr> tree = formula::parse_formula(text);
  if (!tree.ok()) return std::nullopt;
  std::optional<formula::Expr> out = rename_table_in_tree(tree.value(), old_name, new_name, old_shadowed);
  if (!out) return std::nullopt;
  return formula::print_formula(*out);
}

}  // namespace tabloom::engine
