// Program formula text turned into the spelling workbook files store: LET and
// LAMBDA parameters prefixed, newer functions and operators as prefixed calls,
// table references in file form, legacy implicit intersections made explicit,
// and the prefixes a read file used restored.
#include "io/xlsx/write/internal/formula_out.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "formula/ast.h"
#include "formula/lexer.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "io/xlsx/formula_text.h"
#include "model/table.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

using formula::BinaryNode;
using formula::BinaryOp;
using formula::Expr;
using formula::FunctionNode;
using formula::NameNode;
using formula::UnaryNode;
using formula::UnaryOp;

constexpr std::string_view kParameterPrefix = "_xlpm.";

using Scope = std::shared_ptr<const std::vector<std::string>>;

bool in_scope(const Scope& scope, std::string_view name) {
  if (!scope) return false;
  for (const std::string& entry : *scope) {
    if (core::equals_ascii_ci(entry, name)) return true;
  }
  return false;
}

Scope scope_with(const Scope& scope, const std::vector<std::string>& added) {
  if (added.empty()) return scope;
  auto grown = std::make_shared<std::vector<std::string>>(scope ? *scope : std::vector<std::string>{});
  grown->insert(grown->end(), added.begin(), added.end());
  return grown;
}

// A parameter read from a file with its prefix kept (one whose bare name
// would read as a reference) is written as it stands.
std::string prefixed_parameter(std::string_view name) {
  if (core::starts_with_ascii_ci(name, kParameterPrefix)) return std::string(name);
  return std::string(kParameterPrefix) + std::string(name);
}

// The arguments of a LET or LAMBDA call: parameter names prefixed, and each
// other argument queued with the scope in force where it stands.
void prefix_binding_call(FunctionNode& call, const Scope& scope, std::vector<std::pair<Expr*, Scope>>& stack) {
  const bool is_let = call.name == "LET";
  const std::size_t n = call.args.size();
  std::vector<std::string> added;
  std::vector<std::string> pending;  // LET names waiting for their value
  for (std::size_t i = 0; i < n; ++i) {
    Expr& arg = call.args[i];
    const bool parameter = i + 1 < n && (!is_let || i % 2 == 0);
    NameNode* name = arg.get_if<NameNode>();
    if (parameter && name) {
      (is_let ? pending : added).push_back(name->name);
      name->name = prefixed_parameter(name->name);
      continue;
    }
    stack.emplace_back(&arg, scope_with(scope, added));
    if (is_let && !parameter) {
      added.insert(added.end(), pending.begin(), pending.end());
      pending.clear();
    }
  }
}

// Bare names and calls bound by an enclosing LET or LAMBDA get "_xlpm.".
void prefix_lambda_parameters(Expr& tree) {
  if (!model::contains_let_or_lambda(tree)) return;
  std::vector<std::pair<Expr*, Scope>> stack{{&tree, nullptr}};
  while (!stack.empty()) {
    auto [node, scope] = std::move(stack.back());
    stack.pop_back();
    if (auto* name = node->get_if<NameNode>()) {
      if (in_scope(scope, name->name)) name->name = prefixed_parameter(name->name);
    } else if (auto* call = node->get_if<FunctionNode>()) {
      if (call->name == "LET" || call->name == "LAMBDA") {
        prefix_binding_call(*call, scope, stack);
        continue;
      }
      if (in_scope(scope, call->name)) call->name = prefixed_parameter(call->name);
      for (Expr& arg : call->args) stack.emplace_back(&arg, scope);
    } else if (auto* unary = node->get_if<UnaryNode>()) {
      stack.emplace_back(unary->operand.get(), scope);
    } else if (auto* binary = node->get_if<BinaryNode>()) {
      stack.emplace_back(binary->left.get(), scope);
      stack.emplace_back(binary->right.get(), scope);
    } else if (auto* invoke = node->get_if<formula::InvokeNode>()) {
      stack.emplace_back(invoke->callee.get(), scope);
      for (Expr& arg : invoke->args) stack.emplace_back(&arg, scope);
    } else if (auto* paren = node->get_if<formula::ParenNode>()) {
      stack.emplace_back(paren->inner.get(), scope);
    }
  }
}

// A table a bare name refers to in a cell formula, as its stored name.
std::optional<std::string> table_name_reference(std::string_view name, const model::Workbook& workbook,
                                                std::size_t sheet_index) {
  if (name.find('!') != std::string_view::npos || core::starts_with_ascii_ci(name, kParameterPrefix)) {
    return std::nullopt;
  }
  if (workbook.defined_name(name, sheet_index) != nullptr) return std::nullopt;
  const auto found = workbook.table_by_name(name);
  if (!found) return std::nullopt;
  const model::Sheet* sheet = workbook.sheet(found->first);
  if (sheet == nullptr || found->second >= sheet->tables.size()) return std::nullopt;
  const model::Table& table = sheet->tables[found->second];
  if (!table.data_range()) return std::nullopt;
  return table.name;
}

Expr single_arg_call(std::string name, Expr arg) {
  std::vector<Expr> args;
  args.push_back(std::move(arg));
  return Expr::function(std::move(name), std::move(args));
}

Expr rewrite_node_for_ooxml(Expr node, const model::Workbook* workbook, std::size_t sheet_index) {
  if (const auto* name = node.get_if<NameNode>()) {
    if (workbook == nullptr) return node;
    if (auto table = table_name_reference(name->name, *workbook, sheet_index)) return Expr::name(*table + "[]");
    return node;
  }
  if (const auto* ref = node.get_if<formula::StructuredRef>()) {
    return Expr::name(formula::print_structured_ref(*ref, false));
  }
  if (auto* unary = node.get_if<UnaryNode>()) {
    switch (unary->op) {
      case UnaryOp::ImplicitIntersection: return single_arg_call("_xlfn.SINGLE", std::move(*unary->operand));
      case UnaryOp::SpillRef:
        if (unary->operand->is(Expr::Kind::Error)) return std::move(*unary->operand);
        return single_arg_call("_xlfn.ANCHORARRAY", std::move(*unary->operand));
      case UnaryOp::Trim: {
        const double mode = formula::trimrange_code(unary->trim);
        std::vector<Expr> args;
        args.push_back(std::move(*unary->operand));
        args.push_back(Expr::number(mode));
        args.push_back(Expr::number(mode));
        return Expr::function("_xlfn.TRIMRANGE", std::move(args));
      }
      default: return node;
    }
  }
  if (auto* call = node.get_if<FunctionNode>()) {
    if (auto stored = file_function_name(call->name)) call->name = std::move(*stored);
  }
  return node;
}

bool needs_ooxml_rewrite(const Expr& tree) {
  bool needed = false;
  tree.walk([&](const Expr& node) {
    if (needed) return;
    if (node.is(Expr::Kind::Structured)) {
      needed = true;
    } else if (const auto* unary = node.get_if<UnaryNode>()) {
      needed = unary->op == UnaryOp::ImplicitIntersection || unary->op == UnaryOp::SpillRef ||
               unary->op == UnaryOp::Trim;
    } else if (const auto* call = node.get_if<FunctionNode>()) {
      needed = call->name == "LET" || call->name == "LAMBDA" || file_function_name(call->name).has_value();
    }
  });
  return needed;
}

bool has_table_name_reference(const Expr& tree, const model::Workbook& workbook, std::size_t sheet_index) {
  bool found = false;
  tree.walk([&](const Expr& node) {
    if (found) return;
    if (const auto* name = node.get_if<NameNode>()) {
      found = table_name_reference(name->name, workbook, sheet_index).has_value();
    }
  });
  return found;
}

// ---- prefixes recorded when the file was read ----

std::string restore_file_prefixes(std::string text, const model::FileFunctions& file_functions) {
  if (file_functions.empty()) return text;
  auto tokens = formula::tokenize_formula(text);
  if (!tokens.ok()) return text;
  std::string out;
  out.reserve(text.size());
  std::unordered_map<std::string, std::size_t> counts;
  std::size_t copied = 0;
  for (const formula::SpannedToken& spanned : tokens.value()) {
    const formula::Token& token = spanned.token;
    if (token.kind != formula::TokenKind::FunctionName) continue;
    std::string key = normalize_function_token(token.text);
    const auto entry = file_functions.find(key);
    if (entry == file_functions.end()) continue;
    const std::size_t occurrence = counts[key]++;
    if (occurrence >= entry->second.size()) continue;
    const auto& prefix = entry->second[occurrence];
    std::string replacement;
    if (!prefix) {
      replacement = core::starts_with_ascii_ci(token.text, kParameterPrefix) ? token.text : key;
    } else {
      replacement = model::prefixed_name(*prefix, key);
    }
    if (core::equals_ascii_ci(replacement, token.text)) continue;
    const std::size_t start = spanned.start;
    const std::size_t end = start + token.text.size();
    if (start < copied || end > text.size() || std::string_view(text).substr(start, token.text.size()) != token.text) {
      return text;
    }
    out.append(text, copied, start - copied);
    out += replacement;
    copied = end;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

// The program's printer guards a function name that begins with a file
// prefix with "_xlws." so that its own parser keeps the name; in the file
// the prefixed names are meant, so the guard goes.
std::string without_printer_guards(std::string printed) {
  constexpr std::string_view kGuarded = "_xlws._xlfn.";
  if (printed.find(kGuarded) == std::string::npos) return printed;
  auto tokens = formula::tokenize_formula(printed);
  if (!tokens.ok()) return printed;
  std::string out;
  out.reserve(printed.size());
  std::size_t copied = 0;
  for (const formula::SpannedToken& spanned : tokens.value()) {
    if (spanned.token.kind != formula::TokenKind::FunctionName || !spanned.token.text.starts_with(kGuarded)) continue;
    if (spanned.start < copied || printed.compare(spanned.start, kGuarded.size(), kGuarded) != 0) continue;
    out.append(printed, copied, spanned.start - copied);
    copied = spanned.start + 6;  // past "_xlws."
  }
  out.append(printed, copied, std::string::npos);
  return out;
}

std::string expr_to_ooxml(Expr tree, const model::Workbook* workbook, std::size_t sheet_index) {
  prefix_lambda_parameters(tree);
  Expr rewritten = Expr::rewrite(std::move(tree), [&](Expr node) {
    return rewrite_node_for_ooxml(std::move(node), workbook, sheet_index);
  });
  return without_printer_guards(formula::print_formula(rewritten));
}

}  // namespace

std::string formula_to_ooxml(std::string_view program_text) {
  if (program_text.starts_with('=')) program_text.remove_prefix(1);
  auto parsed = formula::parse_formula(program_text);
  if (!parsed.ok()) return std::string(program_text);
  return expr_to_ooxml(std::move(parsed).value(), nullptr, 0);
}

void cell_formula_to_ooxml(const model::SavedFormula& formula, const model::Workbook& workbook,
                           std::size_t sheet_index, std::string& out) {
  // A formula filled from its body's tree prints from that tree with its
  // offset, without building a moved copy first: what needs rewriting for
  // the file hangs on names and node kinds, never on where references point.
  if (const model::ExprRef& shared = formula.cached_expr(); shared && formula.file_functions().empty() &&
      !needs_ooxml_rewrite(*shared) && !has_table_name_reference(*shared, workbook, sheet_index)) {
    formula::write_formula_moved(*shared, formula.row_offset(), formula.col_offset(), out);
    return;
  }
  const model::ExprRef tree = formula.expr_view();
  if (!tree) {
    formula.append_text(out);
    return;
  }
  // A legacy formula (one read from a file written before dynamic arrays)
  // is stored as it was, without dynamic-array metadata: readers then give it
  // implicit intersection again.
  if (formula.file_functions().empty() && !needs_ooxml_rewrite(*tree) &&
      !has_table_name_reference(*tree, workbook, sheet_index)) {
    formula::write_expr(out, *tree);
    return;
  }
  out += restore_file_prefixes(expr_to_ooxml(tree->clone_tree(), &workbook, sheet_index), formula.file_functions());
}

const FilledFormulaTexts::Body* FilledFormulaTexts::body_of(const model::SavedFormula& formula) {
  const model::ExprRef& shared = formula.cached_expr();
  if (!shared) return nullptr;
  if (const auto known = bodies_.find(shared.get()); known != bodies_.end()) return &known->second;
  if (bodies_.size() >= kMaxBodies) return nullptr;
  Body body;
  body.tree = shared;
  formula::PrintedCoords coords;
  const std::string printed = formula::print_formula_noting_coords(*shared, coords);
  body.usable = !coords.relative_rows && !coords.relative_cols && !needs_ooxml_rewrite(*shared) &&
                !has_table_name_reference(*shared, workbook_, sheet_index_);
  if (body.usable) {
    // Coordinates are letters, digits and "$", which escaping keeps: the
    // pieces between them are escaped alone and the spans stay exact.
    std::size_t copied = 0;
    body.spans.reserve(coords.spans.size());
    for (const auto& [begin, end] : coords.spans) {
      package::push_xml_text_keeping_cr(body.text, std::string_view(printed).substr(copied, begin - copied));
      const std::size_t at = body.text.size();
      body.text.append(printed, begin, end - begin);
      body.spans.emplace_back(at, body.text.size());
      copied = end;
    }
    package::push_xml_text_keeping_cr(body.text, std::string_view(printed).substr(copied));
    body.coords = std::move(coords.written);
  }
  return &bodies_.emplace(shared.get(), std::move(body)).first->second;
}

bool FilledFormulaTexts::append_escaped(const model::SavedFormula& formula, std::string& out) {
  if (formula.row_offset() == 0 && formula.col_offset() == 0) return false;
  if (!formula.file_functions().empty()) return false;
  const Body* body = body_of(formula);
  if (body == nullptr || !body->usable) return false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < body->spans.size(); ++i) {
    out.append(body->text, copied, body->spans[i].first - copied);
    formula::write_coord_moved(body->coords[i], formula.row_offset(), formula.col_offset(), out);
    copied = body->spans[i].second;
  }
  out.append(body->text, copied, std::string::npos);
  return true;
}

}  // namespace tabloom::io::xlsx
