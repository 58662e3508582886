// Stored formula text to program text: prefix removal, placeholder formulas
// restored, and the file prefixes of a cell formula recorded.
#include "io/xlsx/formula_text.h"

#include <map>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "formula/ast.h"
#include "formula/lexer.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "functions/catalog.h"
#include "io/xlsx/write/array_formula.h"

namespace tabloom::io::xlsx {

namespace {

using formula::Expr;
using formula::FunctionNode;

constexpr std::size_t kMaxHiddenFormulaBytes = 8192;
constexpr std::size_t kMaxExaminedFormulaBytes = 8192;
constexpr std::string_view kPlaceholderFunction = "__xludf.DUMMYFUNCTION";
constexpr std::string_view kStoredParameterPrefix = "_xlpm.";
// Gnumeric stores some standard functions (BITAND, GAMMA, ISOWEEKNUM, ...)
// behind a prefix of its own; the bare name is the function it means.
constexpr std::string_view kGnumericFunctionPrefix = "_xlfngnumeric.";

bool contains_ascii_ci(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (core::starts_with_ascii_ci(text.substr(i), needle)) return true;
  }
  return false;
}

std::string_view without_leading_equals(std::string_view text) {
  if (text.starts_with('=')) text.remove_prefix(1);
  return text;
}

const FunctionNode* call_named(const Expr& node, std::string_view name, std::size_t arg_count) {
  const auto* call = node.get_if<FunctionNode>();
  if (!call || call->args.size() != arg_count || !core::equals_ascii_ci(call->name, name)) return nullptr;
  return call;
}

const formula::TextNode* text_arg(const FunctionNode& call, std::size_t index) {
  return index < call.args.size() ? call.args[index].get_if<formula::TextNode>() : nullptr;
}

// Whether the program may evaluate every call of a hidden formula.
bool hidden_calls_supported(const Expr& tree, IsLocalFunction is_supported) {
  bool ok = true;
  tree.walk([&](const Expr& node) {
    const auto* call = node.get_if<FunctionNode>();
    if (!ok || !call) return;
    const std::string_view name = call->name;
    if (core::equals_ascii_ci(name, "FILTER") && call->args.size() > 2) {
      ok = false;
    } else if (core::equals_ascii_ci(name, "SORT") && call->args.size() > 4) {
      ok = false;
    } else if (core::equals_ascii_ci(name, "REGEXEXTRACT")) {
      const auto* pattern = text_arg(*call, 1);
      ok = pattern && pattern->view().find('(') == std::string_view::npos;
    } else if (core::equals_ascii_ci(name, "REGEXREPLACE")) {
      const auto* pattern = text_arg(*call, 1);
      const auto* replacement = text_arg(*call, 2);
      ok = pattern && pattern->view().find('(') == std::string_view::npos && replacement &&
           replacement->view().find_first_of("$\\") == std::string_view::npos;
    }
    if (ok) ok = is_supported(name);
  });
  return ok;
}

// The formula a placeholder call hides, when the program can evaluate it.
std::optional<Expr> hidden_formula_of(const Expr& node, IsLocalFunction is_supported) {
  const FunctionNode* fallback = call_named(node, "IFERROR", 2);
  if (!fallback) return std::nullopt;
  const FunctionNode* placeholder = call_named(fallback->args[0], kPlaceholderFunction, 1);
  if (!placeholder) return std::nullopt;
  const auto* hidden = text_arg(*placeholder, 0);
  if (!hidden) return std::nullopt;
  const std::string_view text = hidden->view();
  if (core::equals_ascii_ci(text, "COMPUTED_VALUE") || text.size() > kMaxHiddenFormulaBytes) return std::nullopt;
  auto parsed = formula::parse_formula(text);
  if (!parsed.ok() || !hidden_calls_supported(*parsed, is_supported)) return std::nullopt;
  return std::move(parsed).value();
}

bool needs_parentheses(const Expr& node) {
  switch (node.kind()) {
    case Expr::Kind::Unary:
    case Expr::Kind::Binary:
    case Expr::Kind::Invoke:
    case Expr::Kind::Missing:
      return true;
    default:
      return false;
  }
}

Expr restore_hidden_formulas(Expr tree, IsLocalFunction is_supported) {
  bool any = false;
  tree.walk([&](const Expr& node) {
    if (const auto* call = node.get_if<FunctionNode>()) any = any || core::equals_ascii_ci(call->name, kPlaceholderFunction);
  });
  if (!any) return tree;
  if (auto whole = hidden_formula_of(tree, is_supported)) return std::move(*whole);
  Expr kept = tree.clone_tree();
  Expr rebuilt = Expr::rewrite(std::move(tree), [&](Expr node) -> Expr {
    auto hidden = hidden_formula_of(node, is_supported);
    if (!hidden) return node;
    return needs_parentheses(*hidden) ? Expr::paren(std::move(*hidden)) : std::move(*hidden);
  });
  if (!formula::parse_formula(formula::print_formula(rebuilt)).ok()) return kept;
  return rebuilt;
}

void strip_prefix(std::string& name, std::string_view prefix) {
  if (name.size() > prefix.size() && core::starts_with_ascii_ci(name, prefix)) name.erase(0, prefix.size());
}

// Whether a parameter's name without "_xlpm." still reads as that name: t1 or
// AB12 would read back as a reference, so such a parameter keeps its prefix
// (at its binding, its uses and its calls alike).
bool bare_parameter_reads_back(std::string_view bare) {
  if (bare.empty()) return false;
  auto parsed = formula::parse_formula(bare);
  if (!parsed.ok()) return false;
  const auto* name = parsed->get_if<formula::NameNode>();
  return name != nullptr && name->name == bare;
}

void strip_parameter_prefix(std::string& name) {
  if (name.size() <= kStoredParameterPrefix.size() || !core::starts_with_ascii_ci(name, kStoredParameterPrefix)) {
    return;
  }
  if (bare_parameter_reads_back(std::string_view(name).substr(kStoredParameterPrefix.size()))) {
    name.erase(0, kStoredParameterPrefix.size());
  }
}

// One pass over the tree for the stored prefixes that only the file spells:
// LAMBDA parameters behind "_xlpm." and Gnumeric's own function prefix.
Expr strip_stored_prefixes(Expr tree, bool parameters, bool gnumeric) {
  return Expr::rewrite(std::move(tree), [parameters, gnumeric](Expr node) -> Expr {
    if (auto* name = node.get_if<formula::NameNode>(); name && parameters) strip_parameter_prefix(name->name);
    if (auto* call = node.get_if<FunctionNode>()) {
      if (parameters) strip_parameter_prefix(call->name);
      if (gnumeric) strip_prefix(call->name, kGnumericFunctionPrefix);
    }
    return node;
  });
}

// The converted tree, or none when the text does not parse.
std::optional<Expr> converted_tree(std::string_view text, IsLocalFunction is_supported) {
  auto parsed = formula::parse_formula(text);
  if (!parsed.ok()) return std::nullopt;
  Expr tree = std::move(parsed).value();
  if (is_supported) tree = restore_hidden_formulas(std::move(tree), is_supported);
  // Only a name spelled with the prefix can change; most formulas skip the rebuild.
  const bool parameters = contains_ascii_ci(text, kStoredParameterPrefix);
  const bool gnumeric = contains_ascii_ci(text, kGnumericFunctionPrefix);
  if (parameters || gnumeric) tree = strip_stored_prefixes(std::move(tree), parameters, gnumeric);
  return tree;
}

std::optional<model::FileFunctionPrefix> stored_prefix(std::string_view token) {
  if (core::starts_with_ascii_ci(token, "_xlfn._xlws.")) return model::FileFunctionPrefix::XlfnXlws;
  if (core::starts_with_ascii_ci(token, "_xlfn.")) return model::FileFunctionPrefix::Xlfn;
  return std::nullopt;
}

bool is_operator_function(std::string_view key) {
  return key == "SINGLE" || key == "ANCHORARRAY" || key == "TRIMRANGE" || key == "_TRO_ALL" ||
         key == "_TRO_LEADING" || key == "_TRO_TRAILING";
}

// The prefixes of the functions that the file spelled otherwise than the
// writer would; empty when the text cannot be tokenised.
model::FileFunctions differing_file_functions(std::string_view stored) {
  auto tokens = formula::tokenize_formula(stored);
  if (!tokens.ok()) return {};
  model::FileFunctions lists;
  std::vector<std::string> differing;
  for (const formula::SpannedToken& spanned : *tokens) {
    if (!spanned.token.is(formula::TokenKind::FunctionName)) continue;
    const std::string_view text = spanned.token.text;
    std::string key = normalize_function_token(text);
    if (is_operator_function(key)) continue;
    std::optional<model::FileFunctionPrefix> entry = stored_prefix(text);
    if (entry) {
      const auto default_name = file_function_name(key);
      const bool is_default =
          (default_name && core::equals_ascii_ci(*default_name, model::prefixed_name(*entry, key))) ||
          ((key == "NETWORKDAYS.INTL" || key == "WORKDAY.INTL") && *entry == model::FileFunctionPrefix::Xlfn);
      if (is_default) {
        entry.reset();
      } else {
        differing.push_back(key);
      }
    }
    lists[key].push_back(entry);
  }
  model::FileFunctions kept;
  for (const std::string& key : differing) {
    auto found = lists.find(key);
    if (found != lists.end()) kept.insert(lists.extract(found));
  }
  return kept;
}

}  // namespace

std::string normalize_function_token(std::string_view token) {
  if (core::starts_with_ascii_ci(token, "_xlfn._xlws.")) {
    token.remove_prefix(12);
  } else if (core::starts_with_ascii_ci(token, "_xlfn.")) {
    token.remove_prefix(6);
  }
  if (token.starts_with(kStoredParameterPrefix)) token.remove_prefix(kStoredParameterPrefix.size());
  return core::to_ascii_upper(token);
}

std::string formula_from_ooxml(std::string_view stored) { return formula_from_ooxml_with(stored, nullptr); }

std::string formula_from_ooxml_with(std::string_view stored, IsLocalFunction is_supported) {
  const std::string_view text = without_leading_equals(stored);
  auto tree = converted_tree(text, is_supported);
  if (!tree) return std::string(text);
  return formula::print_formula(*tree);
}

model::SavedFormula cell_formula_from_ooxml(std::string_view stored, IsLocalFunction is_supported) {
  const std::string_view text = without_leading_equals(stored);
  auto tree = converted_tree(text, is_supported);
  // The converted tree is stored as it prints, so the printed text is not
  // parsed a second time.
  if (!tree) return model::SavedFormula::from_text(text);
  model::SavedFormula formula = model::SavedFormula::from_expr(std::move(*tree));
  if (stored.size() > kMaxExaminedFormulaBytes || !contains_ascii_ci(text, "_xlfn.")) return formula;
  formula = formula.with_file_functions(differing_file_functions(text));
  return formula;
}

bool intersection_may_change(const formula::Expr& tree) {
  using formula::Expr;
  // Each node with whether it stands where a function takes a reference
  // whole (a range given to SUM is summed whole in either reading).
  std::vector<std::pair<const Expr*, bool>> stack{{&tree, false}};
  while (!stack.empty()) {
    const auto [node, whole] = stack.back();
    stack.pop_back();
    switch (node->kind()) {
      case Expr::Kind::Ref: {
        const auto* ref = node->get_if<formula::RefExpr>();
        if (!whole && (!ref->to_range().is_single_cell() || ref->sheet.is_span())) return true;
        break;
      }
      case Expr::Kind::Name:
      case Expr::Kind::Structured:
        if (!whole) return true;
        break;
      case Expr::Kind::Array:
      case Expr::Kind::Invoke: return true;
      case Expr::Kind::Unary: {
        const auto* unary = node->get_if<formula::UnaryNode>();
        if (unary->op == formula::UnaryOp::SpillRef || unary->op == formula::UnaryOp::Trim) return true;
        stack.emplace_back(unary->operand.get(), false);
        break;
      }
      case Expr::Kind::Binary: {
        const auto* binary = node->get_if<formula::BinaryNode>();
        if (binary->op == formula::BinaryOp::Range || binary->op == formula::BinaryOp::Union ||
            binary->op == formula::BinaryOp::Intersect) {
          if (!whole) return true;
          break;
        }
        stack.emplace_back(binary->left.get(), false);
        stack.emplace_back(binary->right.get(), false);
        break;
      }
      case Expr::Kind::Paren: stack.emplace_back(node->get_if<formula::ParenNode>()->inner.get(), whole); break;
      case Expr::Kind::Function: {
        const auto* call = node->get_if<formula::FunctionNode>();
        const functions::CatalogRow* row = functions::find_catalog_row(call->name);
        // Unknown names, the newer functions (which may give arrays from
        // single values) and the calls that build references from values.
        if (row == nullptr || row->facts.file_prefix != functions::FilePrefix::None || call->name == "OFFSET" ||
            call->name == "INDIRECT" || call->name == "INDEX") {
          return true;
        }
        for (std::size_t i = 0; i < call->args.size(); ++i) {
          const bool takes_whole = !row->arg_kinds.empty() && functions::takes_argument_whole(*row, i);
          stack.emplace_back(&call->args[i], takes_whole);
        }
        break;
      }
      default: break;
    }
  }
  return false;
}

model::SavedFormula legacy_cell_formula(model::SavedFormula formula) {
  const model::ExprRef tree = formula.expr_view();
  if (!tree) return formula;
  // The writer's analysis adds the calls that give arrays from whole ranges
  // (TRANSPOSE, LINEST and their kin), which the intersection then cuts to
  // their first value.
  thread_local const model::Workbook kNoNames;
  ArrayNameCache cache;
  if (!intersection_may_change(*tree) && !is_dynamic_array_formula(kNoNames, 0, 0, 0, formula, cache)) return formula;
  return formula.with_legacy_implicit(true);
}

}  // namespace tabloom::io::xlsx
