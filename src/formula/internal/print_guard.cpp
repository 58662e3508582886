// Internal to the printer: finds the nodes that must print in their function
// form for the canonical text to read back as the same tree. Each check looks
// only at the two edges of an operator (the words the lexer and the parser
// would see on either side), so it costs nothing on ordinary formulas.
#include "formula/internal/print_guard.h"
#include "core/ascii.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/addr.h"
#include "core/unicode.h"
#include "formula/lexer.h"
#include "formula/printer.h"

namespace tabloom::formula::detail {

namespace {

using core::is_ascii_digit;
using core::is_ascii_letter;

bool is_reference_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '$'; }

const Expr* child_expr(const std::unique_ptr<Expr>& p) { return p.get(); }

std::string_view strip_dollars(std::string_view w) {
  while (!w.empty() && w.front() == '$') w.remove_prefix(1);
  return w;
}

bool is_whole_cell(std::string_view w) {
  auto prefix = core::parse_a1_cell_prefix(w);
  return prefix && prefix->rest.empty();
}

bool is_column_word(std::string_view w) { return core::parse_column_letters(strip_dollars(w)).has_value(); }

bool is_row_word(std::string_view w) {
  std::string_view digits = strip_dollars(w);
  if (digits.empty() || digits.size() > 7) return false;
  std::uint32_t n = 0;
  for (char c : digits) {
    if (!is_ascii_digit(c)) return false;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return n >= 1 && n <= core::kMaxRows;
}

// As the lexer decides whether a word before ".:" ends a reference.
bool looks_like_reference_part(std::string_view s) {
  s = strip_dollars(s);
  std::size_t letters = 0;
  while (letters < s.size() && is_ascii_letter(s[letters])) ++letters;
  if (letters >= 4) return false;
  std::string_view tail = s.substr(letters);
  std::string_view numbers = strip_dollars(tail);
  if (!numbers.empty()) return std::all_of(numbers.begin(), numbers.end(), is_ascii_digit<char>);
  return letters > 0 && tail.empty();
}

// Whether a name without a sheet reads back as the same name wherever it stands.
bool bare_name_reads_back(std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t pos = 0; pos < name.size();) {
    if (!is_word_char(core::decode_utf8(name, pos))) return false;
  }
  if (is_ascii_digit(name[0])) return false;
  if (name[0] == '.' && name.size() > 1 && is_ascii_digit(name[1])) return false;
  if (core::equals_ascii_ci(name, "TRUE") || core::equals_ascii_ci(name, "FALSE")) return false;
  if (is_whole_cell(name)) return false;
  return !core::starts_with_ascii_ci(name, "_xleta.");
}

bool ascii_upper_invariant(std::string_view name) {
  return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}


// A union outside parentheses and calls: the mark of an operand that was
// read where unions are allowed, so it cannot stand as a call argument.
bool has_bare_union(const Expr& root) {
  std::vector<const Expr*> stack{&root};
  while (!stack.empty()) {
    const Expr* node = stack.back();
    stack.pop_back();
    if (const auto* b = node->get_if<BinaryNode>()) {
      if (b->op == BinaryOp::Union) return true;
      if (b->left) stack.push_back(b->left.get());
      if (b->right) stack.push_back(b->right.get());
    } else if (const auto* u = node->get_if<UnaryNode>()) {
      if (u->operand) stack.push_back(u->operand.get());
    }
  }
  return false;
}

std::string target_start_word(const RefTarget& target) {
  std::string out;
  if (const auto* c = std::get_if<RefCoord>(&target)) {
    write_coord(out, *c);
  } else if (const auto* r = std::get_if<RangeTarget>(&target)) {
    write_coord(out, r->start);
  } else if (const auto* rows = std::get_if<RowsTarget>(&target)) {
    write_row(out, rows->first, rows->first_absolute);
  } else {
    const auto& cols = std::get<ColumnsTarget>(target);
    write_column(out, cols.first, cols.first_absolute);
  }
  return out;
}

}  // namespace

// ---- Shared helpers ------------------------------------------------------

namespace {

// The column's letters into `buf` (at least 8 bytes), without a string of
// their own; their count.
std::size_t column_letters_into(char* buf, std::uint32_t col) {
  char reversed[8];
  std::size_t count = 0;
  for (std::uint64_t n = std::uint64_t{col} + 1; n > 0 && count < sizeof reversed; n = (n - 1) / 26) {
    reversed[count++] = static_cast<char>('A' + (n - 1) % 26);
  }
  for (std::size_t i = 0; i < count; ++i) buf[i] = reversed[count - 1 - i];
  return count;
}

}  // namespace

void write_coord(std::string& out, const RefCoord& c) {
  char buf[24];
  std::size_t n = 0;
  if (c.col_absolute) buf[n++] = '$';
  n += column_letters_into(buf + n, c.col);
  if (c.row_absolute) buf[n++] = '$';
  const auto [end, ec] = std::to_chars(buf + n, buf + sizeof buf, std::uint64_t{c.row} + 1);
  out.append(buf, static_cast<std::size_t>(end - buf));
}

void write_row(std::string& out, std::uint32_t row, bool absolute) {
  if (absolute) out.push_back('$');
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::uint64_t{row} + 1);
  out.append(buf, static_cast<std::size_t>(end - buf));
}

void write_column(std::string& out, std::uint32_t col, bool absolute) {
  if (absolute) out.push_back('$');
  char buf[8];
  out.append(buf, column_letters_into(buf, col));
}

bool function_name_needs_prefix(std::string_view name) {
  std::string upper = core::to_ascii_upper(name.substr(0, 6));
  if (upper == "_XLFN." || upper == "_XLWS.") return true;
  // Read without a prefix, "_XLUDF." becomes "_xludf.".
  if (name.starts_with("_XLUDF.")) return true;
  if (name.empty() || is_ascii_digit(name[0])) return true;
  return name[0] == '.' && name.size() > 1 && is_ascii_digit(name[1]);
}

bool is_range_ref(const Expr& e) {
  const auto* ref = e.get_if<RefExpr>();
  return ref && !std::holds_alternative<RefCoord>(ref->target);
}

bool is_range_binary(const Expr& e) {
  const auto* b = e.get_if<BinaryNode>();
  return b && b->op == BinaryOp::Range && b->left && b->right;
}

int binding_power(BinaryOp op) {
  switch (op) {
    case BinaryOp::Eq: case BinaryOp::Ne: case BinaryOp::Lt: case BinaryOp::Gt: case BinaryOp::Le:
    case BinaryOp::Ge: return 10;
    case BinaryOp::Concat: return 20;
    case BinaryOp::Add: case BinaryOp::Sub: return 30;
    case BinaryOp::Mul: case BinaryOp::Div: return 40;
    case BinaryOp::Pow: return 50;
    case BinaryOp::Union: return 80;
    case BinaryOp::Intersect: return 85;
    case BinaryOp::Range: return 90;
  }
  return 0;
}

// ---- Forms ---------------------------------------------------------------

struct PrintGuard::Edge {
  std::string word;  // also the start of a function name, which is no word
  bool has_word = false;
  bool is_number = false;
  bool starts_with_dot = false;
  const Expr* fixable_name = nullptr;
  const Expr* number = nullptr;
  std::vector<const Expr*> wrappers;  // outermost first
};

struct PrintGuard::Start {
  bool reference_char = false;
  bool dot = false;
};

bool PrintGuard::is_explicit(const Expr* e) const { return !explicit_.empty() && explicit_.contains(e); }

void PrintGuard::mark(const Expr* e) { explicit_.insert(e); }

bool PrintGuard::name_has_prefix(const Expr& e, std::string_view name) const {
  return (is_explicit(&e) || !bare_name_reads_back(name)) && ascii_upper_invariant(name);
}

std::string PrintGuard::printed_name(const Expr& e, std::string_view name) const {
  if (name_has_prefix(e, name)) return "_xleta." + std::string(name);
  return std::string(name);
}

// Whether "@" followed by the operand's text reads back as exactly the
// operand. A prefix minus or plus counts as tight: it reads as far as it did
// in the source unless an operator binding at 60 or more follows, which
// mark_absorbed_at handles.
bool PrintGuard::tight_for_at(const Expr& operand) const {
  if (operand.is(Expr::Kind::Binary)) return false;
  if (const auto* u = operand.get_if<UnaryNode>()) {
    if (u->op == UnaryOp::Percent) return false;
    if (u->op == UnaryOp::Trim) return !trim_prints_operator(operand, *u);
  }
  return true;
}

bool PrintGuard::at_is_explicit(const Expr& e, const UnaryNode& u) const {
  return is_explicit(&e) || (u.operand && !tight_for_at(*u.operand));
}

bool PrintGuard::trim_prints_operator(const Expr& e, const UnaryNode& u) const {
  return !is_explicit(&e) && u.operand && is_range_binary(*u.operand);
}

// ---- Edges ---------------------------------------------------------------

PrintGuard::Edge PrintGuard::right_edge(const Expr* node) const {
  Edge edge;
  while (node) {
    if (const auto* b = node->get_if<BinaryNode>()) {
      node = child_expr(b->right);
      continue;
    }
    if (const auto* u = node->get_if<UnaryNode>()) {
      if (u->op == UnaryOp::Neg || u->op == UnaryOp::Plus) {
        node = child_expr(u->operand);
        continue;
      }
      if (u->op == UnaryOp::ImplicitIntersection && !at_is_explicit(*node, *u)) {
        edge.wrappers.push_back(node);
        node = child_expr(u->operand);
        continue;
      }
      if (u->op == UnaryOp::Trim && trim_prints_operator(*node, *u)) {
        edge.wrappers.push_back(node);
        node = child_expr(u->operand->get_if<BinaryNode>()->right);
        continue;
      }
      return edge;
    }
    switch (node->kind()) {
      case Expr::Kind::Ref:
        if (const auto* c = std::get_if<RefCoord>(&node->get_if<RefExpr>()->target)) {
          write_coord(edge.word, *c);
          edge.has_word = true;
        }
        break;
      case Expr::Kind::Name: {
        const std::string& name = node->get_if<NameNode>()->name;
        std::size_t bang = name.rfind('!');
        if (bang != std::string::npos) {
          edge.word = name.substr(bang + 1);
        } else {
          edge.word = printed_name(*node, name);
          if (ascii_upper_invariant(name) && !name_has_prefix(*node, name)) edge.fixable_name = node;
        }
        edge.has_word = true;
        break;
      }
      case Expr::Kind::Number: {
        double value = node->get_if<NumberNode>()->value;
        edge.word = formula_number_text(value);
        edge.has_word = true;
        edge.is_number = true;
        edge.number = node;
        break;
      }
      default: break;
    }
    return edge;
  }
  return edge;
}

PrintGuard::Edge PrintGuard::left_edge(const Expr* node) const {
  Edge edge;
  while (node) {
    if (const auto* b = node->get_if<BinaryNode>()) {
      node = child_expr(b->left);
      continue;
    }
    if (const auto* inv = node->get_if<InvokeNode>()) {
      node = child_expr(inv->callee);
      continue;
    }
    if (const auto* u = node->get_if<UnaryNode>()) {
      if (u->op == UnaryOp::Percent) {
        node = child_expr(u->operand);
        continue;
      }
      if (u->op == UnaryOp::SpillRef && !is_explicit(node) && u->operand && !u->operand->is(Expr::Kind::Error)) {
        edge.wrappers.push_back(node);
        node = child_expr(u->operand);
        continue;
      }
      if (u->op == UnaryOp::Trim && !is_explicit(node) && u->operand && is_range_ref(*u->operand)) {
        edge.wrappers.push_back(node);
        node = u->operand.get();
        continue;
      }
      if (u->op == UnaryOp::Trim && trim_prints_operator(*node, *u)) {
        edge.wrappers.push_back(node);
        node = child_expr(u->operand->get_if<BinaryNode>()->left);
        continue;
      }
      return edge;
    }
    switch (node->kind()) {
      case Expr::Kind::Ref: {
        const auto& ref = *node->get_if<RefExpr>();
        if (ref.sheet.is_none()) {
          edge.word = target_start_word(ref.target);
          edge.has_word = true;
        }
        break;
      }
      case Expr::Kind::Name: {
        const std::string& name = node->get_if<NameNode>()->name;
        if (name.find('!') == std::string::npos) {
          edge.word = printed_name(*node, name);
          edge.has_word = true;
          edge.starts_with_dot = !edge.word.empty() && edge.word[0] == '.';
          if (ascii_upper_invariant(name) && !name_has_prefix(*node, name)) edge.fixable_name = node;
        }
        break;
      }
      case Expr::Kind::Number: {
        double value = node->get_if<NumberNode>()->value;
        edge.word = formula_number_text(value);
        edge.has_word = true;
        edge.is_number = true;
        edge.number = node;
        break;
      }
      case Expr::Kind::Function: {
        // Not a word to join with, but its first characters still count.
        const std::string& name = node->get_if<FunctionNode>()->name;
        edge.word = function_name_needs_prefix(name) ? "_xlws." + name : name;
        edge.starts_with_dot = !name.empty() && name[0] == '.';
        break;
      }
      case Expr::Kind::Structured: {
        // The parser looks at a table name before its bracket as a word.
        const std::string& table = node->get_if<StructuredRef>()->table;
        edge.word = table;
        edge.has_word = !table.empty();
        edge.starts_with_dot = edge.has_word && table[0] == '.';
        break;
      }
      default: break;
    }
    return edge;
  }
  return edge;
}

// ---- Checks around operators --------------------------------------------

// Around ":" or a trim operator: the words on the two sides must not be read
// as one reference (A1 and B1 as A1:B1, A and C as A:C). Returns which sides
// of a ":" need a blank, which the parser drops again: before it when a
// number would otherwise become a row number (1000:1 as rows) or a word
// ending in "." could lose it to a trim operator (X.:B1); after it when the
// text after it starts with "." (":.X" is a trim).
PrintGuard::Blanks PrintGuard::avoid_join(const Expr& left, const Expr& right) {
  // A trim operator binds no tighter than ":", so a trim written as an
  // operator right of one would take the whole left side as its range.
  if (const auto* u = right.get_if<UnaryNode>(); u && u->op == UnaryOp::Trim && trim_prints_operator(right, *u)) {
    mark(&right);
  }
  Edge r = left_edge(&right);
  Edge l = right_edge(&left);
  Blanks blanks;
  blanks.after = r.starts_with_dot;
  if (l.has_word && !l.is_number && !l.word.empty() && l.word.back() == '.') blanks.before = true;
  if (l.is_number) {
    std::string_view after = r.word;
    if (!after.empty() && after.front() == '$') after.remove_prefix(1);
    blanks.before = blanks.before || (!after.empty() && is_ascii_digit(after.front()));
    return blanks;
  }
  if (!l.has_word || !r.has_word) return blanks;
  bool words = !r.is_number;
  bool joins = (words && is_whole_cell(l.word) && is_whole_cell(r.word)) ||
               (words && is_column_word(l.word) && is_column_word(r.word)) ||
               (is_row_word(l.word) && is_row_word(r.word));
  if (!joins) return blanks;
  if (l.fixable_name) {
    mark(l.fixable_name);
  } else if (r.fixable_name) {
    mark(r.fixable_name);
  } else if (!l.wrappers.empty()) {
    mark(l.wrappers.back());
  } else if (!r.wrappers.empty()) {
    mark(r.wrappers.back());
  }
  return blanks;
}

// The blank of an intersection survives only between a text that ends with
// a word, an error, a table reference or ")" and one that starts with a
// word, an error, a sheet name, a function name or "(".
void PrintGuard::keep_intersection(const Expr& left, const Expr& right) {
  std::vector<const Expr*> candidates;
  bool ok = false;
  const Expr* node = &left;
  while (node) {
    if (const auto* b = node->get_if<BinaryNode>()) {
      node = child_expr(b->right);
      continue;
    }
    if (const auto* u = node->get_if<UnaryNode>()) {
      if (u->op == UnaryOp::Neg || u->op == UnaryOp::Plus) {
        node = child_expr(u->operand);
        continue;
      }
      if (u->op == UnaryOp::ImplicitIntersection && !at_is_explicit(*node, *u)) {
        candidates.push_back(node);
        node = child_expr(u->operand);
        continue;
      }
      if (u->op == UnaryOp::SpillRef && !is_explicit(node)) {
        if (u->operand && u->operand->is(Expr::Kind::Error)) {
          node = child_expr(u->operand);
          continue;
        }
        candidates.push_back(node);
        break;
      }
      if (u->op == UnaryOp::Trim && !is_explicit(node) && u->operand && is_range_ref(*u->operand)) {
        candidates.push_back(node);
        node = u->operand.get();
        continue;
      }
      if (u->op == UnaryOp::Trim && trim_prints_operator(*node, *u)) {
        candidates.push_back(node);
        node = child_expr(u->operand->get_if<BinaryNode>()->right);
        continue;
      }
      ok = u->op != UnaryOp::Percent;
      break;
    }
    switch (node->kind()) {
      case Expr::Kind::Ref: {
        // A row number at the end is a number token, which ends no reference.
        const auto* rows = std::get_if<RowsTarget>(&node->get_if<RefExpr>()->target);
        ok = !rows || rows->last_absolute;
        break;
      }
      case Expr::Kind::Number:
      case Expr::Kind::Text:
      case Expr::Kind::Bool:
      case Expr::Kind::Array:
      case Expr::Kind::Missing: ok = false; break;
      default: ok = true; break;
    }
    break;
  }
  if (!ok && !candidates.empty()) mark(candidates.back());

  candidates.clear();
  ok = false;
  node = &right;
  while (node) {
    if (const auto* b = node->get_if<BinaryNode>()) {
      node = child_expr(b->left);
      continue;
    }
    if (const auto* inv = node->get_if<InvokeNode>()) {
      node = child_expr(inv->callee);
      continue;
    }
    if (const auto* u = node->get_if<UnaryNode>()) {
      if (u->op == UnaryOp::Percent || (u->op == UnaryOp::SpillRef && !is_explicit(node))) {
        node = child_expr(u->operand);
        continue;
      }
      if (u->op == UnaryOp::ImplicitIntersection && !at_is_explicit(*node, *u)) {
        candidates.push_back(node);
        break;
      }
      if (u->op == UnaryOp::Trim && !is_explicit(node) && u->operand &&
          (is_range_ref(*u->operand) || is_range_binary(*u->operand))) {
        candidates.push_back(node);
        node = is_range_ref(*u->operand) ? u->operand.get() : child_expr(u->operand->get_if<BinaryNode>()->left);
        continue;
      }
      ok = u->op != UnaryOp::Neg && u->op != UnaryOp::Plus;
      break;
    }
    switch (node->kind()) {
      case Expr::Kind::Number:
      case Expr::Kind::Text:
      case Expr::Kind::Bool:
      case Expr::Kind::Array:
      case Expr::Kind::Missing: ok = false; break;
      case Expr::Kind::Structured: ok = !node->get_if<StructuredRef>()->table.empty(); break;
      default: ok = true; break;
    }
    break;
  }
  if (!ok && !candidates.empty()) mark(candidates.back());
}

// The left operand of an operator that binds at 60 or more: an "@" over a
// prefix minus or plus at its end would take that operator into its operand
// ("@-A1%"), so it prints as a call instead, unless its operand holds a bare
// union (then it was read as written, and no such operator follows it).
void PrintGuard::mark_absorbed_at(const Expr& left) {
  const Expr* node = &left;
  while (node) {
    if (const auto* b = node->get_if<BinaryNode>()) {
      node = child_expr(b->right);
      continue;
    }
    const auto* u = node->get_if<UnaryNode>();
    if (!u || u->op != UnaryOp::ImplicitIntersection || at_is_explicit(*node, *u) || !u->operand) return;
    const auto* inner = u->operand->get_if<UnaryNode>();
    if (inner && (inner->op == UnaryOp::Neg || inner->op == UnaryOp::Plus)) {
      if (!has_bare_union(*u->operand)) mark(node);
      return;
    }
    node = u->operand.get();
  }
}

// Whether the text ends in a prefix minus or plus, whose operand would take
// in an operator that follows.
bool PrintGuard::ends_in_prefix(const Expr* node) const {
  while (node) {
    if (const auto* b = node->get_if<BinaryNode>()) {
      node = child_expr(b->right);
      continue;
    }
    const auto* u = node->get_if<UnaryNode>();
    if (!u) return false;
    if (u->op == UnaryOp::Neg || u->op == UnaryOp::Plus) return true;
    if (u->op == UnaryOp::ImplicitIntersection && !at_is_explicit(*node, *u)) {
      node = child_expr(u->operand);
      continue;
    }
    if (u->op == UnaryOp::Trim && trim_prints_operator(*node, *u)) {
      node = child_expr(u->operand->get_if<BinaryNode>()->right);
      continue;
    }
    return false;
  }
  return false;
}

// The weakest operator the parser must apply while reading the text left to
// right at one level: the operators along the left spine.
int PrintGuard::chain_power(const Expr* node) const {
  constexpr int kNone = std::numeric_limits<int>::max();
  // The spine is walked once; the result for every trim on it is kept, so
  // that a chain of trims costs linear time over all of its links.
  std::vector<std::pair<const Expr*, int>> path;
  int below = kNone;
  while (node) {
    if (const auto* b = node->get_if<BinaryNode>()) {
      path.emplace_back(node, binding_power(b->op));
      node = child_expr(b->left);
      continue;
    }
    if (const auto* inv = node->get_if<InvokeNode>()) {
      node = child_expr(inv->callee);
      continue;
    }
    const auto* u = node->get_if<UnaryNode>();
    if (u && u->op == UnaryOp::Percent) {
      path.emplace_back(node, 70);
      node = child_expr(u->operand);
      continue;
    }
    if (u && u->op == UnaryOp::Trim && trim_prints_operator(*node, *u)) {
      if (auto it = chain_cache_.find(node); it != chain_cache_.end()) {
        below = it->second;
        break;
      }
      path.emplace_back(node, 90);
      node = child_expr(u->operand->get_if<BinaryNode>()->left);
      continue;
    }
    break;
  }
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    below = std::min(below, it->second);
    if (it->first->is(Expr::Kind::Unary)) chain_cache_[it->first] = below;
  }
  return below;
}

PrintGuard::EndClass PrintGuard::end_class(const Expr* node) const {
  while (node) {
    if (const auto* b = node->get_if<BinaryNode>()) {
      node = child_expr(b->right);
      continue;
    }
    if (const auto* u = node->get_if<UnaryNode>()) {
      if (u->op == UnaryOp::Neg || u->op == UnaryOp::Plus) {
        node = child_expr(u->operand);
        continue;
      }
      if (u->op == UnaryOp::ImplicitIntersection && !at_is_explicit(*node, *u)) {
        node = child_expr(u->operand);
        continue;
      }
      if (u->op == UnaryOp::Trim && !is_explicit(node) && u->operand && is_range_ref(*u->operand)) {
        node = u->operand.get();
        continue;
      }
      if (u->op == UnaryOp::Trim && trim_prints_operator(*node, *u)) {
        node = child_expr(u->operand->get_if<BinaryNode>()->right);
        continue;
      }
      return EndClass::Symbol;
    }
    switch (node->kind()) {
      case Expr::Kind::Ref: {
        const auto* rows = std::get_if<RowsTarget>(&node->get_if<RefExpr>()->target);
        return !rows || rows->last_absolute ? EndClass::ReferencePart : EndClass::Digits;
      }
      case Expr::Kind::Name: {
        const std::string& name = node->get_if<NameNode>()->name;
        std::size_t bang = name.rfind('!');
        std::string word = bang != std::string::npos ? name.substr(bang + 1) : printed_name(*node, name);
        if (!word.empty() && word.back() == '.') return EndClass::Dot;
        return looks_like_reference_part(word) ? EndClass::ReferencePart : EndClass::OtherWord;
      }
      case Expr::Kind::Bool: return EndClass::OtherWord;
      case Expr::Kind::Number: return EndClass::Digits;
      default: return EndClass::Symbol;
    }
  }
  return EndClass::Symbol;
}

// The first character the right operand of a trim operator prints, as far as
// it matters: a reference character (which ":." and ".:." need after them)
// or a "." (which turns ".:" into ".:.").
PrintGuard::Start PrintGuard::start_of(const Expr* node, EndClass before) const {
  auto first_char = [](std::string_view text) {
    Start s;
    if (!text.empty()) {
      s.reference_char = is_reference_char(text[0]);
      s.dot = text[0] == '.';
    }
    return s;
  };
  // A bare sheet name after ":." reads as one only when no word stands before
  // the operator; a quoted one never does.
  auto sheet_start = [before](std::string_view sheet, bool quoted) {
    Start s;
    s.reference_char = !quoted && before == EndClass::Symbol && !sheet.empty() && is_ascii_letter(sheet[0]);
    return s;
  };
  while (node) {
    if (const auto* b = node->get_if<BinaryNode>()) {
      node = child_expr(b->left);
      continue;
    }
    if (const auto* inv = node->get_if<InvokeNode>()) {
      node = child_expr(inv->callee);
      continue;
    }
    if (const auto* u = node->get_if<UnaryNode>()) {
      if (u->op == UnaryOp::Percent ||
          (u->op == UnaryOp::SpillRef && !is_explicit(node) && u->operand && !u->operand->is(Expr::Kind::Error))) {
        node = child_expr(u->operand);
        continue;
      }
      if (u->op == UnaryOp::Trim && !is_explicit(node) && u->operand) {
        if (is_range_ref(*u->operand)) {
          node = u->operand.get();
          continue;
        }
        if (is_range_binary(*u->operand)) {
          node = child_expr(u->operand->get_if<BinaryNode>()->left);
          continue;
        }
        return first_char("TRIMRANGE(");
      }
      return Start{};
    }
    switch (node->kind()) {
      case Expr::Kind::Ref: {
        const auto& ref = *node->get_if<RefExpr>();
        switch (ref.sheet.kind) {
          case RefSheet::Kind::None: return first_char(target_start_word(ref.target));
          case RefSheet::Kind::Single: return sheet_start(ref.sheet.first, sheet_name_needs_quotes(ref.sheet.first));
          case RefSheet::Kind::Span:
            return sheet_start(ref.sheet.first,
                               sheet_name_needs_quotes(ref.sheet.first) || sheet_name_needs_quotes(ref.sheet.last));
        }
        return Start{};
      }
      case Expr::Kind::Name: {
        const std::string& name = node->get_if<NameNode>()->name;
        std::size_t bang = name.rfind('!');
        if (bang != std::string::npos) {
          std::string_view sheet(name.data(), bang);
          return sheet_start(sheet, sheet_name_needs_quotes(sheet));
        }
        return first_char(printed_name(*node, name));
      }
      case Expr::Kind::Number:
      case Expr::Kind::Bool: return Start{true, false};
      case Expr::Kind::Function: {
        const std::string& name = node->get_if<FunctionNode>()->name;
        if (function_name_needs_prefix(name)) return Start{};
        return first_char(name);
      }
      case Expr::Kind::Structured: return first_char(node->get_if<StructuredRef>()->table);
      default: return Start{};
    }
  }
  return Start{};
}

// ---- Entry points ----------------------------------------------------------

std::string_view PrintGuard::before_link(const BinaryNode& link) {
  std::string_view text = binary_op_text(link.op);
  if (!link.left || !link.right) return text;
  switch (link.op) {
    case BinaryOp::Range: {
      Blanks blanks = avoid_join(*link.left, *link.right);
      if (blanks.before) text = blanks.after ? " : " : " :";
      else if (blanks.after) text = ": ";
      break;
    }
    case BinaryOp::Intersect: keep_intersection(*link.left, *link.right); break;
    case BinaryOp::Union: break;
    default: return text;
  }
  mark_absorbed_at(*link.left);
  return text;
}

void PrintGuard::before_percent(const Expr& operand) { mark_absorbed_at(operand); }

void PrintGuard::settle_edges(const Expr& left, const Expr& right) {
  auto settle = [this](const BinaryNode& b) {
    if (!b.left || !b.right) return;
    if (b.op == BinaryOp::Range) avoid_join(*b.left, *b.right);
    if (b.op == BinaryOp::Intersect) keep_intersection(*b.left, *b.right);
  };
  const Expr* node = &left;
  while (node) {
    if (const auto* b = node->get_if<BinaryNode>()) {
      settle(*b);
      node = child_expr(b->right);
      continue;
    }
    const auto* u = node->get_if<UnaryNode>();
    if (!u) break;
    if (u->op == UnaryOp::Trim && trim_prints_operator(*node, *u)) {
      settle(*u->operand->get_if<BinaryNode>());
      node = child_expr(u->operand->get_if<BinaryNode>()->right);
    } else if (u->op == UnaryOp::Neg || u->op == UnaryOp::Plus ||
               (u->op == UnaryOp::ImplicitIntersection && !at_is_explicit(*node, *u))) {
      node = child_expr(u->operand);
    } else {
      break;
    }
  }
  node = &right;
  while (node) {
    if (const auto* b = node->get_if<BinaryNode>()) {
      settle(*b);
      node = child_expr(b->left);
      continue;
    }
    if (const auto* inv = node->get_if<InvokeNode>()) {
      node = child_expr(inv->callee);
      continue;
    }
    const auto* u = node->get_if<UnaryNode>();
    if (!u) break;
    if (u->op == UnaryOp::Trim && trim_prints_operator(*node, *u)) {
      settle(*u->operand->get_if<BinaryNode>());
      node = child_expr(u->operand->get_if<BinaryNode>()->left);
    } else if (u->op == UnaryOp::Percent || u->op == UnaryOp::SpillRef) {
      node = child_expr(u->operand);
    } else {
      break;
    }
  }
}

bool PrintGuard::trim_as_operator(const Expr& trim, TrimOp op, const BinaryNode& range, int context_power) {
  if (is_explicit(&trim)) return false;
  const Expr& left = *range.left;
  const Expr& right = *range.right;
  // Marks made here only ever make the text safer, so they stand even when
  // the function form is chosen after all. A blank needed around the
  // operator is taken care of by the checks below, which refuse those cases.
  // The operators along the two edges are checked first: what they mark
  // changes how the operands end and start.
  settle_edges(left, right);
  avoid_join(left, right);
  mark_absorbed_at(left);
  bool reads_back = context_power <= 90 && chain_power(&left) >= context_power && chain_power(&right) > 90 &&
                    !ends_in_prefix(&right);
  if (reads_back) {
    EndClass before = end_class(&left);
    Start after = start_of(&right, before);
    bool left_ok = before == EndClass::Symbol || before == EndClass::ReferencePart;
    switch (op) {
      case TrimOp::Leading: reads_back = left_ok && !after.dot; break;
      case TrimOp::Trailing:
        reads_back = before != EndClass::Digits && before != EndClass::Dot && after.reference_char;
        break;
      case TrimOp::Both: reads_back = left_ok && after.reference_char; break;
    }
  }
  if (!reads_back) mark(&trim);
  return reads_back;
}

}  // namespace tabloom::formula::detail
