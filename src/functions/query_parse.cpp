// The QUERY parser: the clauses in their fixed order, items, operands and
// the where condition, then the checks on the whole plan. Nesting of the
// where clause is bounded by its depth count (deeper gives #NUM!), so the
// descent never goes further than that bound.
#include <re2/re2.h>

#include <algorithm>
#include <cmath>

#include "core/unicode.h"
#include "functions/internal/query_format.h"
#include "functions/internal/query_plan.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

// Turns the token list into a QueryPlan in one forward walk: pos_ moves ahead as tokens are
// accepted and is not set back. Each clause method fills its part of the plan, and labels are
// checked against the select list, so select has to be read first. The where clause becomes a tree
// stored in flat lists, whose nodes refer to each other by index. check_plan runs last, when the
// whole plan is known, and sets the grouped flag that decides how the query is run. Too much
// nesting or too many items gives #NUM!, a token that does not fit #VALUE!.
constexpr int kMaxDepth = 32;
// Counts entries into parse_predicate, so not and an opening parenthesis use up the budget too:
// not (A = 1) counts as 3.
constexpr std::size_t kMaxPredicates = 128;
constexpr std::size_t kMaxQueryPatternBytes = 4'096;
// RE2 gives two thirds of its memory budget to the compiled program: this
// makes a 1 MiB limit on the compiled size.
constexpr std::int64_t kQueryRegexMemory = 3 * 512 * 1024;
// A double because it is compared with a token's number before that is converted to an integer.
constexpr double kMaxLimit = 1'000'000.0;
// The item caps are tested in check_plan, after the lists have been built.
constexpr std::size_t kMaxSelectItems = 1'024;
constexpr std::size_t kMaxGroupItems = 32;
constexpr std::size_t kMaxPivotItems = 8;
constexpr std::size_t kMaxOrderItems = 32;

// Expects a name already in lower case, as function_named below does; the callers convert the
// token first.
std::optional<QueryAggregate> aggregate_named(std::string_view lower) {
  static constexpr QueryAggregate kAll[] = {QueryAggregate::Sum, QueryAggregate::Avg, QueryAggregate::Count,
                                            QueryAggregate::Min, QueryAggregate::Max};
  for (QueryAggregate a : kAll) {
    if (query_aggregate_name(a) == lower) return a;
  }
  return std::nullopt;
}

std::optional<QueryFunction> function_named(std::string_view lower) {
  // The loop ends at Millisecond, so that must stay the last enum value: a function added after it
  // would not be found by name.
  for (int i = 0; i <= static_cast<int>(QueryFunction::Millisecond); ++i) {
    const auto f = static_cast<QueryFunction>(i);
    if (query_function_name(f) == lower) return f;
  }
  return std::nullopt;
}

// The expression a where-clause text operator stands for.
std::string pattern_for(std::string_view op, std::string_view s) {
  const std::string quoted = RE2::QuoteMeta(re2::StringPiece(s.data(), s.size()));
  // contains gets no anchors, so it can match anywhere in the text, while the other operators fix
  // one end or both. Quoting makes a dot in the text stand for a dot.
  if (op == "contains") return quoted;
  if (op == "starts") return "^" + quoted;
  if (op == "ends") return quoted + "$";
  // The group keeps an alternation between both anchors: a|b becomes ^(?:a|b)$, where ^a|b$ would
  // also accept text that just begins with a.
  if (op == "matches") return "^(?:" + std::string(s) + ")$";
  // like: % and _ as any run and any character, line breaks included.
  std::string out = "^";
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t start = pos;
    // decode_utf8 moves pos past one character, so the bytes from start to pos are quoted together
    // and a multi-byte character is not split. The pattern 50%_ becomes ^50(?s:.*)(?s:.)$.
    const char32_t c = core::decode_utf8(s, pos);
    if (c == '%') {
      out += "(?s:.*)";
    } else if (c == '_') {
      out += "(?s:.)";
    } else {
      const std::string_view one = s.substr(start, pos - start);
      out += RE2::QuoteMeta(re2::StringPiece(one.data(), one.size()));
    }
  }
  out += "$";
  return out;
}

ArgResult<std::shared_ptr<const re2::RE2>> compile_pattern(const std::string& pattern) {
  RE2::Options options;
  // A faulty expression is ordinary user input and is reported as #VALUE!, so RE2 does not log it
  // as well. A program beyond the memory budget also leaves ok() false.
  options.set_log_errors(false);
  options.set_case_sensitive(true);
  options.set_max_mem(kQueryRegexMemory);
  auto re = std::make_shared<const re2::RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
  if (!re->ok()) return CellError::Value;
  return std::shared_ptr<const re2::RE2>(std::move(re));
}

// The sample a format pattern is tried on while parsing.
Value format_sample(std::string_view pattern) {
  // A colon without a semicolon is tried with a boolean, a pattern with a semicolon with 0, and
  // anything else with a number that has decimals.
  const bool colon = pattern.find(':') != std::string_view::npos;
  const bool semicolon = pattern.find(';') != std::string_view::npos;
  if (colon && !semicolon) return Value::boolean(true);
  if (semicolon) return Value::number(0.0);
  return Value::number(1.234567);
}

// A limit or offset: a number token holding a whole number 0 to 1,000,000.
ArgResult<std::int64_t> count_token(const QueryToken* token) {
  if (token == nullptr || token->kind != QueryTokenKind::Number) return CellError::Value;
  const double x = token->number;
  // Writing the first test as a negation also refuses NaN, for which x >= 0.0 is false. 2.5 fails
  // the trunc test.
  if (!(x >= 0.0) || x > kMaxLimit || std::trunc(x) != x) return CellError::Value;
  return static_cast<std::int64_t>(x);
}

// Works for a single run: the position moves on and the condition is moved into the plan. It holds
// the tokens and the input by reference, so both must outlive it.
class Parser {
 public:
  Parser(const std::vector<QueryToken>& tokens, const QueryParseInput& input)
      : tokens_(tokens), input_(input) {}

  ArgResult<QueryPlan> run();

 private:
  // Gives null at the end of the tokens, as take does, so callers test the pointer before they
  // read the kind.
  const QueryToken* peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
  const QueryToken* take() { return pos_ < tokens_.size() ? &tokens_[pos_++] : nullptr; }
  // Matches Word tokens in any ASCII letter case. A quoted name has another kind, so a quoted
  // column name is not mistaken for a keyword.
  bool next_is_word(std::string_view keyword) const {
    const QueryToken* t = peek();
    return t != nullptr && t->kind == QueryTokenKind::Word && core::equals_ascii_ci(t->text, keyword);
  }
  bool next_is_symbol(std::string_view symbol) const {
    const QueryToken* t = peek();
    return t != nullptr && t->kind == QueryTokenKind::Symbol && t->text == symbol;
  }
  // Moves on just when the keyword matches, so callers can try an optional word and lose nothing
  // when it is absent.
  bool accept_word(std::string_view keyword) {
    if (!next_is_word(keyword)) return false;
    ++pos_;
    return true;
  }
  bool accept_symbol(std::string_view symbol) {
    if (!next_is_symbol(symbol)) return false;
    ++pos_;
    return true;
  }
  ArgResult<std::uint32_t> column(std::string_view name) const {
    return resolve_column_name(name, input_.columns, input_.first_column);
  }

  ArgResult<QueryItem> parse_select_item(int depth);
  ArgResult<std::vector<QueryItem>> parse_item_list();
  ArgResult<QueryOperand> parse_operand(int depth);
  ArgResult<std::uint32_t> parse_condition(int depth);
  ArgResult<std::uint32_t> parse_conjunction(int depth);
  ArgResult<std::uint32_t> parse_predicate(int depth);
  ArgResult<std::uint32_t> match_predicate(std::string_view op, QueryOperand left);
  // Returns an index instead of a pointer, because the list may move its storage as it grows.
  // Children are added before their parent and so have lower indexes.
  std::uint32_t add_node(QueryConditionNode node) {
    condition_.nodes.push_back(std::move(node));
    return static_cast<std::uint32_t>(condition_.nodes.size() - 1);
  }
  // Operands have a list of their own. In a Compare, Match or IsNull node, left is an index into
  // this list; in And, Or and Not it is an index into the nodes.
  std::uint32_t add_operand(QueryOperand operand) {
    condition_.operands.push_back(std::move(operand));
    return static_cast<std::uint32_t>(condition_.operands.size() - 1);
  }

  std::optional<CellError> parse_clauses(QueryPlan& plan);
  std::optional<CellError> parse_select(QueryPlan& plan);
  std::optional<CellError> parse_order(QueryPlan& plan);
  std::optional<CellError> parse_labels(QueryPlan& plan);
  std::optional<CellError> parse_formats(QueryPlan& plan);
  std::optional<CellError> check_plan(QueryPlan& plan) const;

  const std::vector<QueryToken>& tokens_;
  const QueryParseInput& input_;
  std::size_t pos_ = 0;
  std::size_t predicates_ = 0;
  QueryCondition condition_;
};

// A function item is parsed as a loop over its nested functions; each one
// opened must be closed after the innermost item.
ArgResult<QueryItem> Parser::parse_select_item(int depth) {
  QueryItem item;
  for (int d = depth;; ++d) {
    // Callers start at 0 and the column or aggregate itself takes one round, so 32 nested
    // functions pass and a 33rd gives #NUM!.
    if (d > kMaxDepth) return CellError::Num;
    const QueryToken* t = take();
    if (t == nullptr) return CellError::Value;
    if (t->kind == QueryTokenKind::QuotedName) {
      ArgResult<std::uint32_t> c = column(t->text);
      if (!c.ok()) return c.error();
      item.column = c.value();
      break;
    }
    if (t->kind != QueryTokenKind::Word) return CellError::Value;
    const std::string lower = core::to_ascii_lower(t->text);
    // The name counts as a function just when an opening parenthesis follows. Without one, DAY
    // goes on to be read as column letters.
    if (const std::optional<QueryFunction> f = function_named(lower); f && next_is_symbol("(")) {
      ++pos_;
      item.functions.push_back(*f);
      continue;
    }
    if (const std::optional<QueryAggregate> a = aggregate_named(lower); a && next_is_symbol("(")) {
      ++pos_;
      const QueryToken* name = take();
      if (name == nullptr ||
          (name->kind != QueryTokenKind::Word && name->kind != QueryTokenKind::QuotedName)) {
        return CellError::Value;
      }
      // An aggregate takes a column name directly, so sum(year(A)) fails here. The other way
      // round, year(max(A)) works, because the loop has already stored year.
      ArgResult<std::uint32_t> c = column(name->text);
      if (!c.ok()) return c.error();
      if (!accept_symbol(")")) return CellError::Value;
      item.is_aggregate_base = true;
      item.aggregate = *a;
      item.column = c.value();
      break;
    }
    ArgResult<std::uint32_t> c = column(t->text);
    if (!c.ok()) return c.error();
    item.column = c.value();
    break;
  }
  // An aggregate has consumed its own closing parenthesis above, so this closes the functions
  // around it, one for each.
  for (std::size_t i = 0; i < item.functions.size(); ++i) {
    if (!accept_symbol(")")) return CellError::Value;
  }
  return item;
}

ArgResult<std::vector<QueryItem>> Parser::parse_item_list() {
  std::vector<QueryItem> items;
  do {
    ArgResult<QueryItem> item = parse_select_item(0);
    if (!item.ok()) return item.error();
    // Group by and pivot items decide which rows belong together, so an aggregate, which needs the
    // finished groups, is refused.
    if (item.value().contains_aggregate()) return CellError::Value;
    items.push_back(std::move(item.value()));
  } while (accept_symbol(","));
  return items;
}

// Reads one side of a predicate: a literal, a column, or scalar functions around either. Aggregate
// names are not looked up, since the filter works on single rows before grouping.
ArgResult<QueryOperand> Parser::parse_operand(int depth) {
  QueryOperand operand;
  for (int d = depth;; ++d) {
    if (d > kMaxDepth) return CellError::Num;
    const QueryToken* t = take();
    if (t == nullptr) return CellError::Value;
    if (t->kind == QueryTokenKind::Text) {
      operand.literal = Value::text(t->text);
      break;
    }
    if (t->kind == QueryTokenKind::Number) {
      operand.literal = Value::number(t->number);
      break;
    }
    // Refuses any symbol here, an opening parenthesis included: parentheses group conditions, not
    // single operands.
    if (t->kind == QueryTokenKind::Symbol) return CellError::Value;
    if (t->kind == QueryTokenKind::QuotedName) {
      ArgResult<std::uint32_t> c = column(t->text);
      if (!c.ok()) return c.error();
      operand.is_column = true;
      operand.column = c.value();
      break;
    }
    const std::string lower = core::to_ascii_lower(t->text);
    if (const std::optional<QueryFunction> f = function_named(lower); f && next_is_symbol("(")) {
      ++pos_;
      operand.functions.push_back(*f);
      continue;
    }
    // Tested before column names and in any letter case, so an unquoted DATE is a keyword in a
    // where clause although a select list reads it as column letters. The next token must be the
    // literal's text.
    if (lower == "date" || lower == "datetime" || lower == "timestamp" || lower == "timeofday") {
      const QueryToken* text = take();
      if (text == nullptr || text->kind != QueryTokenKind::Text) return CellError::Value;
      ArgResult<double> serial = parse_date_literal(lower, text->text, input_.date_1904);
      if (!serial.ok()) return serial.error();
      operand.literal = Value::number(serial.value());
      break;
    }
    if (lower == "true" || lower == "false") {
      operand.literal = Value::boolean(lower == "true");
      break;
    }
    ArgResult<std::uint32_t> c = column(t->text);
    if (!c.ok()) return c.error();
    operand.is_column = true;
    operand.column = c.value();
    break;
  }
  for (std::size_t i = 0; i < operand.functions.size(); ++i) {
    if (!accept_symbol(")")) return CellError::Value;
  }
  return operand;
}

// Handles or, the loosest operator, by joining whole conjunctions: a or b and c becomes Or(a,
// And(b, c)). Chains lean left, so a or b or c becomes Or(Or(a, b), c).
ArgResult<std::uint32_t> Parser::parse_condition(int depth) {
  if (depth > kMaxDepth) return CellError::Num;
  ArgResult<std::uint32_t> left = parse_conjunction(depth + 1);
  if (!left.ok()) return left.error();
  std::uint32_t joined = left.value();
  while (accept_word("or")) {
    ArgResult<std::uint32_t> right = parse_conjunction(depth + 1);
    if (!right.ok()) return right.error();
    QueryConditionNode node;
    node.kind = QueryConditionNode::Kind::Or;
    node.left = joined;
    node.right = right.value();
    joined = add_node(std::move(node));
  }
  return joined;
}

// Makes no depth test of its own, because parse_predicate tests the deeper value at once.
ArgResult<std::uint32_t> Parser::parse_conjunction(int depth) {
  ArgResult<std::uint32_t> left = parse_predicate(depth + 1);
  if (!left.ok()) return left.error();
  std::uint32_t joined = left.value();
  while (accept_word("and")) {
    ArgResult<std::uint32_t> right = parse_predicate(depth + 1);
    if (!right.ok()) return right.error();
    QueryConditionNode node;
    node.kind = QueryConditionNode::Kind::And;
    node.left = joined;
    node.right = right.value();
    joined = add_node(std::move(node));
  }
  return joined;
}

ArgResult<std::uint32_t> Parser::parse_predicate(int depth) {
  if (++predicates_ > kMaxPredicates) return CellError::Num;
  if (depth > kMaxDepth) return CellError::Num;
  // Takes just the next predicate, so not binds tighter than and: not A = 1 and B = 2 becomes
  // And(Not(A = 1), B = 2).
  if (accept_word("not")) {
    ArgResult<std::uint32_t> inner = parse_predicate(depth + 1);
    if (!inner.ok()) return inner.error();
    QueryConditionNode node;
    node.kind = QueryConditionNode::Kind::Not;
    node.left = inner.value();
    return add_node(std::move(node));
  }
  if (accept_symbol("(")) {
    // A pair of parentheses adds three levels. The outermost predicate is at depth 2, so ten
    // nested pairs reach 32 and pass, while an eleventh starts a condition at 33 and gives #NUM!.
    ArgResult<std::uint32_t> inner = parse_condition(depth + 1);
    if (!inner.ok()) return inner.error();
    if (!accept_symbol(")")) return CellError::Value;
    return inner.value();
  }
  // The depth starts again at 0 because nested functions are read in a loop and use no call stack.
  ArgResult<QueryOperand> left = parse_operand(0);
  if (!left.ok()) return left.error();
  // Has to come before the operator is taken, since is null has no right operand.
  if (accept_word("is")) {
    const bool negated = accept_word("not");
    if (!accept_word("null")) return CellError::Value;
    QueryConditionNode node;
    node.kind = QueryConditionNode::Kind::IsNull;
    node.negated = negated;
    node.left = add_operand(std::move(left.value()));
    return add_node(std::move(node));
  }
  const QueryToken* t = take();
  if (t == nullptr || (t->kind != QueryTokenKind::Word && t->kind != QueryTokenKind::Symbol))
    return CellError::Value;
  const std::string op = core::to_ascii_lower(t->text);
  static constexpr std::pair<std::string_view, QueryCompare> kComparisons[] = {
      {"=", QueryCompare::Eq}, {"!=", QueryCompare::Ne}, {"<>", QueryCompare::Ne}, {"<", QueryCompare::Lt},
      {">", QueryCompare::Gt}, {"<=", QueryCompare::Le}, {">=", QueryCompare::Ge}};
  if (t->kind == QueryTokenKind::Symbol) {
    // Both spellings of not equal lead to Ne. A symbol that is not in the table, such as a stray
    // comma, falls through to #VALUE!.
    for (const auto& [text, compare] : kComparisons) {
      if (op != text) continue;
      ArgResult<QueryOperand> right = parse_operand(0);
      if (!right.ok()) return right.error();
      QueryConditionNode node;
      node.kind = QueryConditionNode::Kind::Compare;
      node.compare = compare;
      node.left = add_operand(std::move(left.value()));
      node.right = add_operand(std::move(right.value()));
      return add_node(std::move(node));
    }
    return CellError::Value;
  }
  // These two operators are two words long; with is consumed here, so match_predicate finds the
  // pattern as the next token.
  if (op == "starts" || op == "ends") {
    if (!accept_word("with")) return CellError::Value;
  } else if (op != "contains" && op != "matches" && op != "like") {
    return CellError::Value;
  }
  return match_predicate(op, std::move(left.value()));
}

// The right side must be a text literal, not a column, which lets the expression be compiled once
// while parsing instead of once per row.
ArgResult<std::uint32_t> Parser::match_predicate(std::string_view op, QueryOperand left) {
  const QueryToken* text = take();
  if (text == nullptr || text->kind != QueryTokenKind::Text) return CellError::Value;
  // Measures the text as written in the query, before quoting lengthens it, and stops before RE2
  // sees it.
  if (text->text.size() > kMaxQueryPatternBytes) return CellError::Num;
  ArgResult<std::shared_ptr<const re2::RE2>> regex = compile_pattern(pattern_for(op, text->text));
  if (!regex.ok()) return regex.error();
  QueryConditionNode node;
  node.kind = QueryConditionNode::Kind::Match;
  node.regex = std::move(regex.value());
  node.left = add_operand(std::move(left));
  return add_node(std::move(node));
}

std::optional<CellError> Parser::parse_select(QueryPlan& plan) {
  // Without select nothing is consumed and the query gets the same column list as select *.
  const bool listed = accept_word("select") && !accept_symbol("*");
  if (listed) {
    do {
      ArgResult<QueryItem> item = parse_select_item(0);
      if (!item.ok()) return item.error();
      plan.select.push_back(std::move(item.value()));
    } while (accept_symbol(","));
    return std::nullopt;
  }
  for (std::size_t c = 0; c < input_.columns; ++c) {
    QueryItem item;
    item.column = static_cast<std::uint32_t>(c);
    plan.select.push_back(std::move(item));
  }
  return std::nullopt;
}

std::optional<CellError> Parser::parse_order(QueryPlan& plan) {
  do {
    ArgResult<QueryItem> item = parse_select_item(0);
    if (!item.ok()) return item.error();
    QueryOrderItem entry;
    entry.item = std::move(item.value());
    if (accept_word("desc")) {
      entry.descending = true;
    } else {
      // The result is ignored because asc is optional and the order is ascending without it.
      accept_word("asc");
    }
    plan.order.push_back(std::move(entry));
  } while (accept_symbol(","));
  return std::nullopt;
}

std::optional<CellError> Parser::parse_labels(QueryPlan& plan) {
  do {
    ArgResult<QueryItem> item = parse_select_item(0);
    if (!item.ok()) return item.error();
    const QueryToken* text = take();
    if (text == nullptr || text->kind != QueryTokenKind::Text) return CellError::Value;
    // The label's item must equal a selected one in full: with select sum(B), a label for B alone
    // is refused.
    if (std::find(plan.select.begin(), plan.select.end(), item.value()) == plan.select.end())
      return CellError::Value;
    auto existing = std::find_if(plan.labels.begin(), plan.labels.end(),
                                 [&](const auto& entry) { return entry.first == item.value(); });
    // A repeated label for the same item replaces the earlier text, so labels holds one entry per
    // item.
    if (existing != plan.labels.end()) {
      existing->second = text->text;
    } else {
      plan.labels.emplace_back(std::move(item.value()), text->text);
    }
  } while (accept_symbol(","));
  return std::nullopt;
}

std::optional<CellError> Parser::parse_formats(QueryPlan& plan) {
  do {
    ArgResult<QueryItem> item = parse_select_item(0);
    if (!item.ok()) return item.error();
    if (!item.value().is_column_item()) return CellError::Value;
    const QueryToken* text = take();
    if (text == nullptr || text->kind != QueryTokenKind::Text) return CellError::Value;
    // Trying the pattern here reports a bad one even when the query returns no rows, or when
    // no_format later switches formats off.
    const FunctionResult trial = format_query_value(text->text, format_sample(text->text), input_.date_1904);
    if (!trial.ok()) return trial.error();
    plan.formats.push_back(QueryFormat{std::move(item.value()), text->text});
  } while (accept_symbol(","));
  return std::nullopt;
}

// The clauses are optional but have one order. One that comes too late is left unread: in limit 5
// where A = 1 the walk ends at where, and check_plan answers #VALUE!.
std::optional<CellError> Parser::parse_clauses(QueryPlan& plan) {
  if (std::optional<CellError> e = parse_select(plan)) return e;
  if (accept_word("where")) {
    ArgResult<std::uint32_t> root = parse_condition(0);
    if (!root.ok()) return root.error();
    // The root is known once the whole tree is read, because parents are added after their
    // children. It must be set before the move hands the condition to the plan.
    condition_.root = root.value();
    plan.where = std::move(condition_);
  }
  if (accept_word("group")) {
    if (!accept_word("by")) return CellError::Value;
    ArgResult<std::vector<QueryItem>> items = parse_item_list();
    if (!items.ok()) return items.error();
    plan.group_by = std::move(items.value());
  }
  if (accept_word("pivot")) {
    ArgResult<std::vector<QueryItem>> items = parse_item_list();
    if (!items.ok()) return items.error();
    plan.pivot = std::move(items.value());
  }
  if (accept_word("order")) {
    if (!accept_word("by")) return CellError::Value;
    if (std::optional<CellError> e = parse_order(plan)) return e;
  }
  if (accept_word("limit")) {
    ArgResult<std::int64_t> n = count_token(take());
    if (!n.ok()) return n.error();
    plan.limit = n.value();
  }
  if (accept_word("offset")) {
    ArgResult<std::int64_t> n = count_token(take());
    if (!n.ok()) return n.error();
    plan.offset = n.value();
  }
  if (accept_word("label")) {
    if (std::optional<CellError> e = parse_labels(plan)) return e;
  }
  if (accept_word("format")) {
    if (std::optional<CellError> e = parse_formats(plan)) return e;
  }
  if (accept_word("options")) {
    if (!accept_word("no_format")) return CellError::Value;
    plan.no_format = true;
  }
  return std::nullopt;
}

// A column item (or a function of one) must be grouped; aggregates may
// stand anywhere.
bool valid_in_grouping(const QueryItem& item, const std::vector<QueryItem>& group_by) {
  if (item.is_aggregate_base) return true;
  QueryItem inner = item;
  // Strips the outermost function until a grouped item is found. Group by A allows year(A), as a
  // group has a single A, but group by year(A) does not allow A.
  while (true) {
    if (std::find(group_by.begin(), group_by.end(), inner) != group_by.end()) return true;
    if (inner.functions.empty()) return false;
    inner.functions.erase(inner.functions.begin());
  }
}

std::optional<CellError> Parser::check_plan(QueryPlan& plan) const {
  // Tokens left over mean a misplaced clause or stray text after the query.
  if (pos_ != tokens_.size()) return CellError::Value;
  if (plan.select.size() > kMaxSelectItems || plan.group_by.size() > kMaxGroupItems ||
      plan.pivot.size() > kMaxPivotItems || plan.order.size() > kMaxOrderItems) {
    return CellError::Num;
  }
  const auto has_aggregate = [](const QueryItem& item) { return item.contains_aggregate(); };
  // A pivot or a single aggregate, even one in order by, is enough to make the query grouped, and
  // then plain columns must appear in group by.
  plan.grouped = !plan.group_by.empty() || !plan.pivot.empty() ||
                 std::any_of(plan.select.begin(), plan.select.end(), has_aggregate) ||
                 std::any_of(plan.order.begin(), plan.order.end(),
                             [&](const QueryOrderItem& o) { return has_aggregate(o.item); });
  if (plan.grouped) {
    for (const QueryItem& item : plan.select) {
      if (!valid_in_grouping(item, plan.group_by)) return CellError::Value;
    }
    for (const QueryOrderItem& o : plan.order) {
      if (!valid_in_grouping(o.item, plan.group_by)) return CellError::Value;
    }
  }
  // An item cannot both form the rows and spread over the columns.
  for (const QueryItem& item : plan.group_by) {
    if (std::find(plan.pivot.begin(), plan.pivot.end(), item) != plan.pivot.end()) return CellError::Value;
  }
  return std::nullopt;
}

// check_plan needs the final token position and the finished lists, so it has to follow
// parse_clauses.
ArgResult<QueryPlan> Parser::run() {
  QueryPlan plan;
  if (std::optional<CellError> e = parse_clauses(plan)) return *e;
  if (std::optional<CellError> e = check_plan(plan)) return *e;
  return plan;
}

}  // namespace

// The pointer leads into the plan's own labels and is valid while they stay unchanged; null means
// that the caller should build the default text.
const std::string* QueryPlan::label_of(const QueryItem& item) const {
  for (const auto& [labelled, text] : labels) {
    if (labelled == item) return &text;
  }
  return nullptr;
}

ArgResult<QueryPlan> parse_query(const std::vector<QueryToken>& tokens, const QueryParseInput& input) {
  Parser parser(tokens, input);
  return parser.run();
}

}  // namespace tabloom::functions
