// Formula translation: the name walk over trees (function names, boolean
// words, function names standing as LAMBDA arguments) and the token rewrite
// that puts the local separators, decimal mark and error literals into
// printed text.
#include "formula/translate.h"

#include <utility>

#include "core/unicode.h"
#include "formula/parser.h"
#include "formula/printer.h"

namespace tabloom::formula {
namespace {

constexpr std::size_t kMaxDepth = kMaxNestingDepth;
constexpr std::string_view kTooDeep = "formula is nested too deeply";

ParseError failure(std::string message) { return ParseError{std::move(message), 0}; }

// Success, or the error that ends the walk.
using Step = std::optional<ParseError>;

constexpr auto kNoWorkbookNames = [](std::string_view) { return false; };

// One translation call: the language, the direction, the caller's workbook
// test and the names bound by the enclosing LET and LAMBDA nodes.
class NameWalk {
 public:
  NameWalk(FormulaLanguage lang, bool to_local, WorkbookNameTest is_workbook_name)
      : lang_(lang), to_local_(to_local), is_workbook_name_(is_workbook_name) {}

  // Changes the node in place. Recurses once per nesting level, which the
  // depth limit bounds; left-nested operator chains are walked in a loop.
  Step walk(Expr& node, std::size_t depth) {
    if (depth > kMaxDepth) return failure(std::string(kTooDeep));
    switch (node.kind()) {
      case Expr::Kind::Bool: {
        if (!to_local_) return std::nullopt;
        const std::string_view word = boolean_word(lang_, node.get_if<BoolNode>()->value);
        if (!is_local_value(word)) node = Expr::name(std::string(word));
        return std::nullopt;
      }
      case Expr::Kind::Array: {
        if (!to_local_) return std::nullopt;
        for (auto& row : node.get_if<ArrayNode>()->rows) {
          for (Expr& element : row) {
            if (Step s = walk(element, depth + 1)) return s;
          }
        }
        return std::nullopt;
      }
      case Expr::Kind::Name: {
        const std::string& name = node.get_if<NameNode>()->name;
        if (is_local_value(name) || is_kept_name(node)) return std::nullopt;
        const std::optional<bool> value = parse_boolean_word(name, lang_);
        if (!value) return std::nullopt;
        // A name no one defines that spells a boolean word of the language
        // would read back there as the boolean.
        if (to_local_) return reads_as_another(name, boolean_word(FormulaLanguage::English, *value));
        node = Expr::boolean(*value);
        return std::nullopt;
      }
      case Expr::Kind::Unary:
        return walk(*node.get_if<UnaryNode>()->operand, depth + 1);
      case Expr::Kind::Paren:
        return walk(*node.get_if<ParenNode>()->inner, depth + 1);
      case Expr::Kind::Binary: {
        // A name printed beside the blank of an intersection stays a name,
        // bare or as the end of a range there ("A1 B1:name"): a boolean
        // there would not read back.
        Expr* current = &node;
        while (BinaryNode* binary = current->get_if<BinaryNode>()) {
          if (binary->op == BinaryOp::Intersect) {
            keep_name_at_blank(*binary->left, true);
            keep_name_at_blank(*binary->right, false);
          }
          if (Step s = walk(*binary->right, depth + 1)) return s;
          current = binary->left.get();
        }
        return walk(*current, depth);
      }
      case Expr::Kind::Invoke: {
        InvokeNode& invoke = *node.get_if<InvokeNode>();
        if (Step s = walk(*invoke.callee, depth + 1)) return s;
        return walk_all(invoke.args, depth + 1);
      }
      case Expr::Kind::Function:
        return walk_function(*node.get_if<FunctionNode>(), depth);
      default:
        return std::nullopt;
    }
  }

 private:
  // The name an intersection's operand prints next to the blank, through the
  // range and intersection operators that print without parentheses: the
  // rightmost of the left operand, the leftmost of the right one.
  void keep_name_at_blank(const Expr& operand, bool rightmost) {
    const Expr* edge = &operand;
    while (const BinaryNode* binary = edge->get_if<BinaryNode>()) {
      if (binary->op != BinaryOp::Range && binary->op != BinaryOp::Intersect) return;
      edge = rightmost ? binary->right.get() : binary->left.get();
    }
    if (edge->is(Expr::Kind::Name)) kept_names_.push_back(edge);
  }
  bool is_kept_name(const Expr& node) const {
    for (const Expr* kept : kept_names_) {
      if (kept == &node) return true;
    }
    return false;
  }

  bool is_local_value(std::string_view name) const {
    for (const std::string& bound : scope_) {
      if (names_equal_ignore_case(bound, name)) return true;
    }
    return is_workbook_name_(name);
  }

  Step walk_all(std::vector<Expr>& args, std::size_t depth) {
    for (Expr& arg : args) {
      if (Step s = walk(arg, depth)) return s;
    }
    return std::nullopt;
  }

  Step walk_function(FunctionNode& fn, std::size_t depth) {
    std::vector<Expr>& args = fn.args;
    if (fn.name == "LET" && args.size() >= 3 && args.size() % 2 == 1) {
      const std::size_t mark = scope_.size();
      for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (Step s = walk(args[i + 1], depth + 1)) return s;
        if (const NameNode* name = args[i].get_if<NameNode>()) scope_.push_back(name->name);
      }
      Step s = walk(args.back(), depth + 1);
      scope_.resize(mark);
      return s;
    }
    if (fn.name == "LAMBDA") {
      const std::size_t mark = scope_.size();
      Step s;
      if (!args.empty()) {
        for (std::size_t i = 0; i + 1 < args.size(); ++i) {
          if (const NameNode* name = args[i].get_if<NameNode>()) scope_.push_back(name->name);
        }
        s = walk(args.back(), depth + 1);
      }
      scope_.resize(mark);
      return s;
    }
    if (!is_local_value(fn.name)) {
      auto translated = translate_function_name(fn.name);
      if (!translated) return std::move(translated).take_error();
      fn.name = std::move(translated).value();
    }
    const std::string canonical(canonical_function_name(lang_, fn.name));
    for (std::size_t position : lambda_argument_positions(canonical, args.size())) {
      if (Step s = translate_name_argument(args[position])) return s;
    }
    return walk_all(args, depth + 1);
  }

  ParseResult<std::string> translate_function_name(std::string_view name) const {
    if (!to_local_) return std::string(canonical_function_name(lang_, name));
    const std::string_view local = localize_function_name(lang_, name);
    if (!is_local_value(local)) {
      // A name without a row of its own that is the local name of another
      // function (SI, unknown in the canonical form) would read back as that one.
      const std::string_view back = canonical_function_name(lang_, local);
      if (!names_equal_ignore_case(back, name)) return reads_as_another(name, back);
      return std::string(local);
    }
    // The local name is taken by a user's name: the canonical name can stand
    // instead only when it reads back as the same function.
    if (names_equal_ignore_case(canonical_function_name(lang_, name), name)) return std::string(name);
    std::string message(name);
    message.append(" cannot be shown in the selected formula language while ");
    message.append(local);
    message.append(" names a local value");
    return failure(std::move(message));
  }

  // A bare function name standing where a LAMBDA may stand.
  Step translate_name_argument(Expr& arg) {
    NameNode* node = arg.get_if<NameNode>();
    if (node == nullptr) return std::nullopt;
    const std::string& name = node->name;
    if (is_local_value(name) || parse_boolean_word(name, lang_)) return std::nullopt;
    const std::string_view canonical = canonical_function_name(lang_, name);
    const std::string_view candidate = to_local_ ? localize_function_name(lang_, name) : canonical;
    // Shown unchanged, a name that the language reads as another function
    // goes on to translate_function_name, which refuses it.
    if (names_equal_ignore_case(candidate, name) && (!to_local_ || names_equal_ignore_case(canonical, name)))
      return std::nullopt;
    auto translated = translate_function_name(name);
    if (!translated) return std::move(translated).take_error();
    node->name = std::move(translated).value();
    return std::nullopt;
  }

  // The refusal of a name that, shown as written, the language would read
  // as `other`.
  static ParseError reads_as_another(std::string_view name, std::string_view other) {
    std::string message(name);
    message.append(" cannot be shown in the selected formula language, where it reads as ");
    message.append(other);
    return failure(std::move(message));
  }

  FormulaLanguage lang_;
  bool to_local_;
  WorkbookNameTest is_workbook_name_;
  std::vector<std::string> scope_;
  // Names beside an intersection's blank, which stay names.
  std::vector<const Expr*> kept_names_;
};

// Visits every node with an explicit stack; fails when one lies deeper than
// the limit (Binary left operands at their parent's depth, every other child
// one level deeper).
Step check_depth(const Expr& tree) {
  std::vector<std::pair<const Expr*, std::size_t>> stack;
  stack.emplace_back(&tree, 0);
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxDepth) return failure(std::string(kTooDeep));
    switch (node->kind()) {
      case Expr::Kind::Array:
        for (const auto& row : node->get_if<ArrayNode>()->rows) {
          for (const Expr& element : row) stack.emplace_back(&element, depth + 1);
        }
        break;
      case Expr::Kind::Unary:
        stack.emplace_back(node->get_if<UnaryNode>()->operand.get(), depth + 1);
        break;
      case Expr::Kind::Paren:
        stack.emplace_back(node->get_if<ParenNode>()->inner.get(), depth + 1);
        break;
      case Expr::Kind::Binary: {
        const BinaryNode& binary = *node->get_if<BinaryNode>();
        stack.emplace_back(binary.right.get(), depth + 1);
        stack.emplace_back(binary.left.get(), depth);
        break;
      }
      case Expr::Kind::Function:
        for (const Expr& arg : node->get_if<FunctionNode>()->args) stack.emplace_back(&arg, depth + 1);
        break;
      case Expr::Kind::Invoke: {
        const InvokeNode& invoke = *node->get_if<InvokeNode>();
        stack.emplace_back(invoke.callee.get(), depth + 1);
        for (const Expr& arg : invoke.args) stack.emplace_back(&arg, depth + 1);
        break;
      }
      default:
        break;
    }
  }
  return std::nullopt;
}

// The slice of `text` a span covers, or empty when it does not lie on
// character boundaries inside the text.
std::string_view span_text(std::string_view text, std::size_t start, std::size_t end) {
  auto boundary = [&](std::size_t at) {
    return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
  };
  if (start > end || end > text.size() || !boundary(start) || !boundary(end)) return {};
  return text.substr(start, end - start);
}

// Re-reads canonical text and writes it with the language's separators,
// decimal mark and error literals.
ParseResult<std::string> localize_tokens(const std::string& canonical, FormulaLanguage lang) {
  auto tokens = tokenize_formula(canonical);
  if (!tokens) return std::move(tokens).take_error();
  std::string out;
  out.reserve(canonical.size() + canonical.size() / 8);
  std::size_t braces = 0;
  for (const SpannedToken& spanned : tokens.value()) {
    const Token& token = spanned.token;
    const std::string_view source = span_text(canonical, spanned.start, spanned.end);
    switch (token.kind) {
      case TokenKind::Number:
        for (char c : source) out.push_back(c == '.' ? decimal_separator_for(lang) : c);
        break;
      case TokenKind::Error:
        out.append(error_text_in(lang, token.error));
        break;
      case TokenKind::LBrace:
        ++braces;
        out.append(source);
        break;
      case TokenKind::RBrace:
        if (braces > 0) --braces;
        out.append(source);
        break;
      case TokenKind::Comma:
        out.push_back(braces > 0 ? array_column_separator(lang) : argument_separator(lang));
        break;
      default:
        out.append(source);
        break;
    }
  }
  return out;
}

}  // namespace

std::vector<std::size_t> lambda_argument_positions(std::string_view canonical_name, std::size_t arg_count) {
  struct Row {
    std::string_view name;
    std::size_t min_args;
    std::size_t position;  // kLast for the last argument
  };
  constexpr std::size_t kLast = static_cast<std::size_t>(-1);
  static constexpr Row kRows[] = {
      {"MAP", 1, kLast}, {"REDUCE", 3, 2},    {"SCAN", 3, 2},    {"BYROW", 2, 1},
      {"BYCOL", 2, 1},   {"MAKEARRAY", 3, 2}, {"GROUPBY", 3, 2}, {"PIVOTBY", 4, 3},
  };
  const std::string upper = core::to_ascii_upper(canonical_name);
  for (const Row& row : kRows) {
    if (row.name != upper) continue;
    if (arg_count < row.min_args) return {};
    return {row.position == kLast ? arg_count - 1 : row.position};
  }
  return {};
}

ParseResult<Expr> parse_local_formula(std::string_view text, FormulaLanguage lang,
                                      WorkbookNameTest is_workbook_name) {
  auto parsed = parse_formula_in(text, lang);
  if (!parsed) return parsed;
  if (lang != FormulaLanguage::Spanish && lang != FormulaLanguage::German) return parsed;
  Expr tree = std::move(parsed).value();
  NameWalk walk(lang, false, is_workbook_name);
  if (Step s = walk.walk(tree, 0)) return std::move(*s);
  return tree;
}

ParseResult<Expr> parse_local_formula(std::string_view text, FormulaLanguage lang) {
  return parse_local_formula(text, lang, kNoWorkbookNames);
}

ParseResult<std::string> print_local_formula(const Expr& tree, FormulaLanguage lang,
                                             WorkbookNameTest is_workbook_name) {
  if (Step s = check_depth(tree)) return std::move(*s);
  if (lang == FormulaLanguage::English) return print_formula(tree);
  std::string canonical;
  if (lang == FormulaLanguage::Spanish || lang == FormulaLanguage::German) {
    Expr copy = tree.clone_tree();
    NameWalk walk(lang, true, is_workbook_name);
    if (Step s = walk.walk(copy, 0)) return std::move(*s);
    canonical = print_formula(copy);
  } else {
    canonical = print_formula(tree);
  }
  return localize_tokens(canonical, lang);
}

ParseResult<std::string> print_local_formula(const Expr& tree, FormulaLanguage lang) {
  return print_local_formula(tree, lang, kNoWorkbookNames);
}

}  // namespace tabloom::formula
