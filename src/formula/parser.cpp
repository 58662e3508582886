// The formula parser: blank filtering, a binding-power loop for operators and
// an operand reader that decides what each word is. Recursion happens only per
// nesting level, which the depth limit bounds; operator chains are built in
// the loop.
#include "formula/parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/addr.h"
#include "core/unicode.h"
#include "formula/internal/table_ref.h"

namespace tabloom::formula {

namespace {

// A subtree with its height under the nesting rule of the formula
// translation: a Binary's left operand sits at the Binary's own depth, every
// other child one level deeper.
struct Parsed {
  // Height 0 is a leaf such as a number or a cell reference. The height is carried beside the tree
  // so that the nesting limit can be tested in constant time, without walking the subtree again.
  Expr expr;
  std::uint32_t height = 0;
};

// Token kinds after which a blank can mean intersection. Only the last token of the left operand
// is looked at, so a closing parenthesis counts whatever it closes.
bool can_end_reference(TokenKind k) {
  return k == TokenKind::Error || k == TokenKind::Word || k == TokenKind::StructuredRef ||
         k == TokenKind::RParen;
}

// Token kinds that can start the right operand of an intersection. A function name is here but not
// in can_end_reference, because a call ends with its closing parenthesis.
bool can_begin_reference(TokenKind k) {
  return k == TokenKind::Error || k == TokenKind::Word || k == TokenKind::SheetPrefix ||
         k == TokenKind::FunctionName || k == TokenKind::LParen;
}

// Keeps a blank only where it is the intersection operator; filters in place.
void filter_spaces(std::vector<SpannedToken>& tokens) {
  // `kept` is the length of the filtered prefix, so tokens[kept - 1] is the last surviving token
  // and never a dropped blank.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].token.kind == TokenKind::Space) {
      // The blank in `A1 B1` stands between two words and stays. The ones in `1 + 2` go, since
      // neither a number nor an operator can end a reference. Blanks at the start or end of the
      // formula fail the bounds tests and go too.
      bool keep = kept > 0 && can_end_reference(tokens[kept - 1].token.kind) && i + 1 < tokens.size() &&
                  can_begin_reference(tokens[i + 1].token.kind);
      if (!keep) continue;
    }
    // The test avoids moving a token onto itself while nothing has been dropped yet.
    if (kept != i) tokens[kept] = std::move(tokens[i]);
    ++kept;
  }
  tokens.resize(kept);
}

// A word that starts with a digit, or with a point and a digit (a word only
// in languages with a decimal comma), reads as a number in canonical text,
// so it can be no name and no table name.
bool starts_like_number(std::string_view w) {
  const auto digit = [&](std::size_t i) { return i < w.size() && w[i] >= '0' && w[i] <= '9'; };
  return digit(0) || (!w.empty() && w[0] == '.' && digit(1));
}

// The whole word must be a cell: text left over after the cell part makes it some other word,
// which callers then try as a table name, a column, a row or a defined name.
std::optional<core::CellPrefix> parse_cell_word(std::string_view w) {
  auto prefix = core::parse_a1_cell_prefix(w);
  if (!prefix || !prefix->rest.empty()) return std::nullopt;
  return prefix;
}

// One end of a whole-column or whole-row range: a zero-based index, and whether a `$` stood before
// it.
struct LineWord {
  std::uint32_t index = 0;
  bool absolute = false;
};

// Reads a column word such as `$C`. Leading `$` signs are cut off first because the letter parser
// gets letters alone; one or more of them make the column absolute.
std::optional<LineWord> parse_column_word(std::string_view w) {
  std::size_t dollars = 0;
  while (dollars < w.size() && w[dollars] == '$') ++dollars;
  auto col = core::parse_column_letters(w.substr(dollars));
  if (!col) return std::nullopt;
  return LineWord{*col, dollars > 0};
}

// Reads a row word and turns its one-based number into a zero-based index: `$5` gives index 4,
// absolute. Row 0, numbers above kMaxRows and words with anything after the digits give nothing.
std::optional<LineWord> parse_row_word(std::string_view w) {
  std::size_t dollars = 0;
  while (dollars < w.size() && w[dollars] == '$') ++dollars;
  std::string_view digits = w.substr(dollars);
  if (digits.empty()) return std::nullopt;
  std::uint32_t n = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // A number too big for 32 bits sets `ec`, and a stray character leaves `ptr` short of the end,
  // so both are refused here before the range test.
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
  if (n < 1 || n > core::kMaxRows) return std::nullopt;
  return LineWord{n - 1, dollars > 0};
}

// The shortest decimal form of a whole number of at least 1.
std::optional<std::string> whole_number_text(double x) {
  // Written as !(x >= 1.0) so that NaN fails as well. Infinity equals its own floor and therefore
  // needs the separate finite test.
  if (!(x >= 1.0) || x != std::floor(x) || !std::isfinite(x)) return std::nullopt;
  char buf[64];
  // Below 2^53 every whole double converts exactly to an integer and prints as plain digits.
  // Larger values print as doubles and may get an exponent.
  auto [end, ec] = x < 9007199254740992.0
                       ? std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(x))
                       : std::to_chars(buf, buf + sizeof buf, x);
  if (ec != std::errc()) return std::nullopt;
  return std::string(buf, end);
}

// Brings a function name to the form the tree stores: upper case, without its storage prefix.
// `_xlfn._xlws.sort` becomes `SORT`.
std::string strip_function_prefix(std::string_view n) {
  std::string name = core::to_ascii_upper(n);
  // The combined prefix must be tried first. With `_XLFN.` ahead of it, `_XLFN._XLWS.SORT` would
  // keep its `_XLWS.` part, because only one prefix is removed.
  for (std::string_view prefix : {"_XLFN._XLWS.", "_XLFN.", "_XLWS."}) {
    if (name.starts_with(prefix)) return name.substr(prefix.size());
  }
  // Upper-casing also changed this prefix, which stays part of the name, so it is put back in
  // lower case: `_xludf.myfn` ends as `_xludf.MYFN`.
  if (name.starts_with("_XLUDF.")) name.replace(0, 7, "_xludf.");
  return name;
}

// Gives the binary operator a token stands for, or nothing, which ends the operator loop. Blanks
// must have been filtered before, as each one left is read as an intersection.
std::optional<BinaryOp> binary_op_from_token(const Token& t, bool union_allowed) {
  switch (t.kind) {
    case TokenKind::Colon:
      return BinaryOp::Range;
    case TokenKind::Space:
      return BinaryOp::Intersect;
    case TokenKind::Comma:
      // A comma is a union only directly inside parentheses. In an argument list it has to end the
      // argument, so there it yields no operator.
      if (union_allowed) return BinaryOp::Union;
      return std::nullopt;
    case TokenKind::Operator:
      break;
    default:
      return std::nullopt;
  }
  static constexpr std::pair<std::string_view, BinaryOp> kOps[] = {
      {"+", BinaryOp::Add}, {"-", BinaryOp::Sub},    {"*", BinaryOp::Mul}, {"/", BinaryOp::Div},
      {"^", BinaryOp::Pow}, {"&", BinaryOp::Concat}, {"=", BinaryOp::Eq},  {"<>", BinaryOp::Ne},
      {"<", BinaryOp::Lt},  {">", BinaryOp::Gt},     {"<=", BinaryOp::Le}, {">=", BinaryOp::Ge}};
  for (const auto& [text, op] : kOps) {
    if (t.op == text) return op;
  }
  // Operators with no binary meaning, such as `%`, `#` and `@`, come out here.
  return std::nullopt;
}

// A higher number binds tighter. The values share one scale with the prefix powers in
// parse_primary (60 and 95) and with kPercentPower, so changing one means checking it against the
// others.
int binary_op_binding_power(BinaryOp op) {
  switch (op) {
    case BinaryOp::Eq:
    case BinaryOp::Ne:
    case BinaryOp::Lt:
    case BinaryOp::Gt:
    case BinaryOp::Le:
    case BinaryOp::Ge:
      return 10;
    case BinaryOp::Concat:
      return 20;
    case BinaryOp::Add:
    case BinaryOp::Sub:
      return 30;
    case BinaryOp::Mul:
    case BinaryOp::Div:
      return 40;
    case BinaryOp::Pow:
      return 50;
    case BinaryOp::Union:
      return 80;
    case BinaryOp::Intersect:
      return 85;
    case BinaryOp::Range:
      return 90;
  }
  return 0;
}

// Above the 60 of a prefix minus, so `-5%` is read as -(5%), and above every arithmetic operator,
// so in `2^5%` the percent belongs to the 5.
constexpr int kPercentPower = 70;
// Must equal the power binary_op_binding_power gives to Range, so that trimmed and plain ranges
// chain alike.
constexpr int kRangePower = 90;

// A Range of two cell references whose right one has no sheet part becomes one
// reference; everything else a Binary node. The result replaces `left`.
void make_binary(BinaryOp op, Parsed& left, Parsed right) {
  if (op == BinaryOp::Range) {
    auto* l = left.expr.get_if<RefExpr>();
    auto* r = right.expr.get_if<RefExpr>();
    if (l && r && r->sheet.is_none()) {
      auto* lc = std::get_if<RefCoord>(&l->target);
      auto* rc = std::get_if<RefCoord>(&r->target);
      if (lc && rc) {
        // Only the target changes, so the sheet part of the left reference now covers both
        // corners. That is why a right side with its own sheet part is not merged. The merged
        // reference is a leaf again, with height 0.
        l->target = RangeTarget{*lc, *rc};
        left.height = 0;
        return;
      }
    }
  }
  // The left operand adds no level, the right one adds one. `1+2+3` has height 1 after the first
  // plus and max(1, 0 + 1) = 1 after the second, so a long chain stays flat under the nesting
  // limit.
  left.height = std::max(left.height, right.height + 1);
  left.expr = Expr::binary(op, std::move(left.expr), std::move(right.expr));
}

// Whether a trim can be applied to this node directly: a reference to more than a single cell, or
// a Range node. A parenthesized range is a Paren node and does not count.
bool is_range_like(const Expr& e) {
  if (const auto* ref = e.get_if<RefExpr>()) return !std::holds_alternative<RefCoord>(ref->target);
  if (const auto* b = e.get_if<BinaryNode>()) return b->op == BinaryOp::Range;
  return false;
}

// Single-use recursive parser over a filtered token list. Methods that return bool give false once
// an error is stored in error_, and callers must then return at once: neither the position nor the
// depth is restored after a failure.
class Parser {
 public:
  // `text` must be the text the tokens were read from, because their offsets index into it, and it
  // must outlive the parser, which keeps only a view.
  Parser(std::vector<SpannedToken> tokens, std::string_view text, FormulaLanguage lang)
      : tokens_(std::move(tokens)),
        text_(text),
        lang_(lang),
        localized_booleans_(lang == FormulaLanguage::Spanish || lang == FormulaLanguage::German) {}

  ParseResult<Expr> parse() {
    Parsed result;
    if (!parse_expr_bp(0, false, result)) return std::move(error_);
    // The expression loop stops at the first token it cannot use, so leftovers are caught here. In
    // `1 2` the blank is dropped, the loop ends after the 1, and the 2 is reported.
    if (peek().kind != TokenKind::End) return error_here("unexpected " + describe_current());
    return std::move(result.expr);
  }

 private:
  const Token& peek() const { return peek_at(0); }
  const Token& peek_at(std::size_t n) const {
    // Static, because a reference to it is returned. Looking or stepping past the list thus always
    // gives an End token.
    static const Token kEnd = Token::make(TokenKind::End);
    return index_ + n < tokens_.size() ? tokens_[index_ + n].token : kEnd;
  }
  // Takes the current token; past the list nothing changes.
  const Token& advance() {
    const Token& t = peek();
    if (index_ < tokens_.size()) {
      // Remembered so that an error found after taking a token can still quote that token's source
      // text.
      previous_ = index_;
      ++index_;
    }
    return t;
  }
  std::size_t position() const { return index_ < tokens_.size() ? tokens_[index_].start : 0; }
  // The source text of a token for messages, or nothing when its offsets do not fit the text.
  // describe_token then uses its fall-back text.
  std::optional<std::string_view> source_of(std::optional<std::size_t> i) const {
    if (!i || *i >= tokens_.size()) return std::nullopt;
    const auto& t = tokens_[*i];
    if (t.start > t.end || t.end > text_.size()) return std::nullopt;
    auto on_boundary = [this](std::size_t p) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character. A cut in front of one would put
      // half a character into the message.
      return p == text_.size() || (static_cast<unsigned char>(text_[p]) & 0xC0) != 0x80;
    };
    if (!on_boundary(t.start) || !on_boundary(t.end)) return std::nullopt;
    return text_.substr(t.start, t.end - t.start);
  }
  std::string describe_current() const {
    return describe_token(peek(), index_ < tokens_.size() ? source_of(index_) : std::nullopt);
  }
  std::string describe_previous(const Token& t) const { return describe_token(t, source_of(previous_)); }

  ParseError error_here(std::string message) const { return ParseError{std::move(message), position()}; }
  // Records the failure of the parse; always false.
  bool fail(ParseError error) {
    error_ = std::move(error);
    return false;
  }
  bool fail_here(std::string message) { return fail(error_here(std::move(message))); }
  bool nested_too_deeply(std::size_t at) { return fail(ParseError{std::string(kNestedTooDeeply), at}); }

  // Whether a node of this height, built at the current depth, stays within
  // the nesting limit.
  bool fits(std::uint32_t height) const { return (depth_ - 1) + height <= kMaxNestingDepth; }

  bool range_operator_follows() const {
    return peek().kind == TokenKind::Colon || peek().kind == TokenKind::TrimRange;
  }

  // Parses an operand and then every suffix and operator that binds at least as tightly as
  // min_power. Weaker ones are left for the caller's loop. `union_allowed` is handed on to right
  // operands, so a comma keeps one meaning up to the next parenthesis or argument list.
  bool parse_expr_bp(int min_power, bool union_allowed, Parsed& left) {
    ++depth_;
    if (depth_ > kMaxNestingDepth) return nested_too_deeply(position());
    if (!parse_primary(union_allowed, left)) return false;
    // Counts percent signs and invocations at this level; each wraps the tree once more. At depth
    // 1 a number may carry 255 percent signs (1 + 255 = 256), and the next one fails.
    std::size_t suffixes = 0;
    while (true) {
      const Token& t = peek();
      if (t.is_operator("%")) {
        if (min_power > kPercentPower) break;
        ++suffixes;
        // Taken before advancing, so that the error points at the suffix itself and not at what
        // follows it.
        std::size_t at = position();
        if (depth_ + suffixes > kMaxNestingDepth || !fits(left.height + 1)) return nested_too_deeply(at);
        advance();
        left.expr = Expr::unary(UnaryOp::Percent, std::move(left.expr));
        ++left.height;
        continue;
      }
      if (t.kind == TokenKind::LParen) {
        // A parenthesis after one of these nodes calls its value, as in `LAMBDA(x,x+1)(2)`. There
        // is no power test, so a call binds tighter than any operator. After other nodes, such as
        // a number, the parenthesis is left over and becomes an error.
        Expr::Kind k = left.expr.kind();
        if (k != Expr::Kind::Name && k != Expr::Kind::Function && k != Expr::Kind::Invoke &&
            k != Expr::Kind::Paren) {
          break;
        }
        ++suffixes;
        std::size_t at = position();
        if (depth_ + suffixes > kMaxNestingDepth || !fits(left.height + 1)) return nested_too_deeply(at);
        advance();
        std::uint32_t args_height = 0;
        std::vector<Expr> args;
        if (!parse_args(args, args_height)) return false;
        std::uint32_t height = std::max(left.height, args_height) + 1;
        if (!fits(height)) return nested_too_deeply(at);
        left.expr = Expr::invoke(std::move(left.expr), std::move(args));
        left.height = height;
        continue;
      }
      if (t.kind == TokenKind::TrimRange) {
        if (kRangePower < min_power) break;
        TrimOp trim = t.trim;
        std::size_t at = position();
        advance();
        Parsed right;
        // One more than the range power makes the right side stop at the next range operator, so
        // chains group to the left.
        if (!parse_expr_bp(kRangePower + 1, union_allowed, right)) return false;
        make_binary(BinaryOp::Range, left, std::move(right));
        // The parser must not build a tree that the translation's depth
        // check would refuse: each trim link nests the chain one level deeper.
        if (!fits(left.height + 1)) return nested_too_deeply(at);
        left.expr = Expr::trim(trim, std::move(left.expr));
        ++left.height;
        continue;
      }
      auto op = binary_op_from_token(t, union_allowed);
      if (!op) break;
      int power = binary_op_binding_power(*op);
      if (power < min_power) break;
      advance();
      Parsed right;
      // power + 1 makes every operator left-associative. In `2^3^2` the right side is parsed with
      // 51, stops at the second `^` (50), and the result is (2^3)^2.
      if (!parse_expr_bp(power + 1, union_allowed, right)) return false;
      make_binary(*op, left, std::move(right));
    }
    --depth_;
    return true;
  }

  // Takes the token kinds that are constants by themselves; for others it returns false and leaves
  // `out` alone. Shared by operands and array elements, so both accept the same constants.
  static bool literal(const Token& t, Parsed& out) {
    switch (t.kind) {
      case TokenKind::Number:
        out = Parsed{Expr::number(t.number)};
        return true;
      case TokenKind::Text:
        out = Parsed{Expr::text(t.text)};
        return true;
      case TokenKind::Bool:
        out = Parsed{Expr::boolean(t.boolean)};
        return true;
      case TokenKind::Error:
        out = Parsed{Expr::error(t.error)};
        return true;
      default:
        return false;
    }
  }

  // Takes one token and decides from it which operand follows. `out` gets both the tree and its
  // height, since the caller's limit tests build on that height.
  bool parse_primary(bool union_allowed, Parsed& out) {
    const Token& t = advance();
    if (literal(t, out)) return true;
    switch (t.kind) {
      case TokenKind::Word: {
        // A word directly before a bracket is a table name, unless it reads as a cell. Then it
        // becomes a plain reference and the bracket is left over as an error.
        if (peek().kind == TokenKind::StructuredRef && !parse_cell_word(t.text)) {
          if (starts_like_number(t.text)) return fail_here("unexpected `" + t.text + "`");
          std::size_t at = position();
          const Token& bracket = advance();
          auto ref = parse_structured_ref(t.text, bracket.text);
          if (!ref) return fail(ParseError{ref.error(), at});
          out = Parsed{Expr::structured(std::move(ref).value())};
          return true;
        }
        return resolve_word(RefSheet::none(), t.text, out);
      }
      case TokenKind::SheetPrefix: {
        RefSheet sheet = t.has_last ? RefSheet::span(t.text, t.last) : RefSheet::single(t.text);
        const Token& next = advance();
        // With `#REF!` after a sheet name the sheet part is dropped and the plain error value
        // remains.
        if (next.kind == TokenKind::Error && next.error == core::CellError::Ref) {
          out = Parsed{Expr::error(core::CellError::Ref)};
          return true;
        }
        if (next.kind == TokenKind::Word) return resolve_word(std::move(sheet), next.text, out);
        return fail_here("expected a reference after the sheet name, found " + describe_previous(next));
      }
      case TokenKind::FunctionName:
        return parse_function(strip_function_prefix(t.text), out);
      case TokenKind::StructuredRef: {
        // No word stood before the bracket, so the table name is passed as empty.
        auto ref = parse_structured_ref("", t.text);
        if (!ref) return fail_here(ref.error());
        out = Parsed{Expr::structured(std::move(ref).value())};
        return true;
      }
      case TokenKind::Operator: {
        UnaryOp op;
        int power;
        if (t.op == "-") {
          op = UnaryOp::Neg;
          // Above the 50 of `^`, so the sign binds first: `-2^2` is (-2)^2. Only percent,
          // reference operators and calls get into the operand.
          power = 60;
        } else if (t.op == "+") {
          op = UnaryOp::Plus;
          power = 60;
        } else if (t.op == "@") {
          op = UnaryOp::ImplicitIntersection;
          // Above even the range operator, so in `@A1:INDEX(B:B,2)` the `@` takes A1 alone.
          // `@A1:B2` still covers both cells, because resolve_word joins two plain cells into one
          // operand.
          power = 95;
        } else {
          break;
        }
        if (!parse_expr_bp(power, union_allowed, out)) return false;
        out.expr = Expr::unary(op, std::move(out.expr));
        ++out.height;
        return true;
      }
      case TokenKind::LParen: {
        // Parentheses start again at power 0 and allow unions, even within an argument:
        // `SUM((A1,B1))` has one argument, `SUM(A1,B1)` has two.
        if (!parse_expr_bp(0, true, out)) return false;
        if (peek().kind != TokenKind::RParen) return fail_here("expected `)`, found " + describe_current());
        advance();
        out.expr = Expr::paren(std::move(out.expr));
        ++out.height;
        return true;
      }
      case TokenKind::LBrace:
        return parse_array_constant(out);
      default:
        break;
    }
    return fail_here("unexpected " + describe_previous(t));
  }

  // Reads the arguments and builds the call, turning the function spellings of operators into
  // operator nodes. Those apply only with exactly one argument; with any other count the name
  // stays an ordinary call.
  bool parse_function(std::string name, Parsed& out) {
    std::uint32_t args_height = 0;
    std::vector<Expr> args;
    if (!parse_args(args, args_height)) return false;
    out.height = args.empty() ? 0 : args_height + 1;
    if (args.size() == 1) {
      Expr& arg = args[0];
      if (name == "ANCHORARRAY") {
        // Only a single cell can carry the spill operator, so `ANCHORARRAY(A1)` becomes `A1#`,
        // while any other argument keeps the call.
        if (const auto* ref = arg.get_if<RefExpr>(); ref && std::holds_alternative<RefCoord>(ref->target)) {
          out.expr = Expr::unary(UnaryOp::SpillRef, std::move(arg));
          return true;
        }
      } else if (name == "SINGLE") {
        out.expr = Expr::unary(UnaryOp::ImplicitIntersection, std::move(arg));
        return true;
      } else if (name == "_TRO_LEADING" || name == "_TRO_TRAILING" || name == "_TRO_ALL") {
        TrimOp op = name == "_TRO_LEADING"    ? TrimOp::Leading
                    : name == "_TRO_TRAILING" ? TrimOp::Trailing
                                              : TrimOp::Both;
        if (is_range_like(arg)) {
          out.expr = Expr::trim(op, std::move(arg));
          return true;
        }
        // A trim of anything but a range is the TRIMRANGE call the printer
        // writes for it, so that the tree reads back as itself.
        double code = trimrange_code(op);
        // The code fills both the second and the third argument: `_TRO_ALL(A1)` becomes
        // `TRIMRANGE(A1,3,3)`. `arg` must not be used after this, as growing the vector can move
        // its elements.
        args.push_back(Expr::number(code));
        args.push_back(Expr::number(code));
        name = "TRIMRANGE";
      }
    }
    out.expr = Expr::function(std::move(name), std::move(args));
    return true;
  }

  // Reads arguments up to and including the closing parenthesis. The opening one must already be
  // taken: a function-name token includes it, and the invocation branch steps over it.
  // `max_height` is the height of the tallest argument.
  bool parse_args(std::vector<Expr>& args, std::uint32_t& max_height) {
    max_height = 0;
    // `F()` has no arguments at all. Without this case the loop would record one missing argument.
    if (peek().kind == TokenKind::RParen) {
      advance();
      return true;
    }
    while (true) {
      // An empty place counts as an argument: `F(1,)` has two and `F(,)` has two missing ones. The
      // separator is not taken here but by the advance below, which also decides whether the list
      // ends.
      if (peek().kind == TokenKind::RParen || peek().kind == TokenKind::Comma) {
        args.push_back(Expr::missing());
      } else {
        Parsed arg;
        if (!parse_expr_bp(0, false, arg)) return false;
        max_height = std::max(max_height, arg.height);
        args.push_back(std::move(arg.expr));
      }
      const Token& t = advance();
      if (t.kind == TokenKind::RParen) {
        if (args.size() > kMaxArguments) return fail_here("too many arguments");
        return true;
      }
      if (t.kind != TokenKind::Comma) return fail_here("expected `,` or `)`, found " + describe_previous(t));
    }
  }

  // Reads rows of constants up to the closing brace, which the loop takes. Each turn needs an
  // element first, so `{}` and `{1,}` are errors.
  bool parse_array_constant(Parsed& out) {
    std::vector<std::vector<Expr>> rows(1);
    while (true) {
      const Token& t = advance();
      Parsed element;
      if (!literal(t, element)) {
        if (t.kind == TokenKind::Word) {
          // In Spanish and German a truth value may reach the parser as a plain word, so it is
          // tried against the words of the language. In the other languages every word is refused.
          std::optional<bool> word = localized_booleans_ ? parse_boolean_word(t.text, lang_) : std::nullopt;
          if (!word)
            return fail_here("array constants may only contain constants, found " + describe_previous(t));
          element.expr = Expr::boolean(*word);
        } else if (t.is_operator("-") || t.is_operator("+")) {
          bool negative = t.op == "-";
          // A sign is allowed only directly before a number and is folded into it, so `{-1}` holds
          // the constant -1 and no operator node. `{--1}` fails.
          const Token& u = advance();
          if (u.kind != TokenKind::Number)
            return fail_here("expected a number in array, found " + describe_previous(u));
          element.expr = Expr::number(negative ? -u.number : u.number);
        } else {
          return fail_here("array constants may only contain constants, found " + describe_previous(t));
        }
      }
      rows.back().push_back(std::move(element.expr));
      const Token& sep = advance();
      if (sep.kind == TokenKind::RBrace) break;
      if (sep.kind == TokenKind::Semicolon) {
        rows.emplace_back();
      } else if (sep.kind != TokenKind::Comma) {
        return fail_here("expected `,`, `;` or `}`, found " + describe_previous(sep));
      }
    }
    for (const auto& row : rows) {
      // Compared after the closing brace, so `{1,2;3}` is refused as a whole.
      if (row.size() != rows.front().size()) return fail_here("array rows must have the same length");
    }
    // Height 1, because the elements sit one level below the array node.
    out = Parsed{Expr::array(std::move(rows)), 1};
    return true;
  }

  // A reference, wrapped in a Trim when the range operator just taken was one.
  static void wrap_trim(RefExpr ref, std::optional<TrimOp> trim, Parsed& out) {
    out.expr = Expr::ref(std::move(ref));
    out.height = 0;
    if (trim) {
      out.expr = Expr::trim(*trim, std::move(out.expr));
      out.height = 1;
    }
  }

  // Takes the range operator and tells which trim it asks for; none for a plain colon. Call it
  // only after range_operator_follows() has returned true.
  std::optional<TrimOp> take_range_operator() {
    const Token& op = advance();
    return op.kind == TokenKind::TrimRange ? std::optional<TrimOp>(op.trim) : std::nullopt;
  }

  // Decides what a word means, in a fixed order: cell or cell range, whole columns, whole rows,
  // then a name. A word that reads as a cell can therefore never be a name. `sheet` is the part
  // already read before the word, or none.
  bool resolve_word(RefSheet sheet, const std::string& w, Parsed& out) {
    if (auto cell = parse_cell_word(w)) {
      RefCoord c{cell->row, cell->col, cell->row_absolute, cell->col_absolute};
      if (range_operator_follows() && peek_at(1).kind == TokenKind::Word) {
        // Nothing is taken until both ends are known to be cells. In `A1:INDEX(B:B,2)` the colon
        // stays where it is, and the operator loop builds a Range node from it.
        if (auto end = parse_cell_word(peek_at(1).text)) {
          auto trim = take_range_operator();
          advance();
          RefCoord d{end->row, end->col, end->row_absolute, end->col_absolute};
          wrap_trim(RefExpr{std::move(sheet), RangeTarget{c, d}}, trim, out);
          return true;
        }
      }
      out = Parsed{Expr::ref(RefExpr{std::move(sheet), c})};
      // The spill mark belongs to a single cell. After a cell range the branch above has already
      // returned, so a `#` there is left over.
      if (peek().is_operator("#")) {
        advance();
        out.expr = Expr::unary(UnaryOp::SpillRef, std::move(out.expr));
        out.height = 1;
      }
      return true;
    }
    if (range_operator_follows()) {
      const Token& next = peek_at(1);
      std::optional<std::string> other;
      if (next.kind == TokenKind::Word) {
        other = next.text;
      } else if (next.kind == TokenKind::Number) {
        // The second row of a range can arrive as a number token, so it is turned back into digits
        // for parse_row_word. For `$1:3` the ends become index 0, absolute, and index 2, relative.
        // A fraction such as 1.5 gives no text, and no row range is formed.
        other = whole_number_text(next.number);
      }
      if (other) {
        auto col_a = parse_column_word(w);
        // Both ends must be columns, or both rows. A mixed pair such as `A:3` takes nothing here
        // and goes on to be read as a name.
        auto col_b = col_a ? parse_column_word(*other) : std::nullopt;
        if (col_a && col_b) {
          auto trim = take_range_operator();
          advance();
          wrap_trim(RefExpr{std::move(sheet),
                            ColumnsTarget{col_a->index, col_a->absolute, col_b->index, col_b->absolute}},
                    trim, out);
          return true;
        }
        auto row_a = parse_row_word(w);
        auto row_b = row_a ? parse_row_word(*other) : std::nullopt;
        if (row_a && row_b) {
          auto trim = take_range_operator();
          advance();
          wrap_trim(RefExpr{std::move(sheet),
                            RowsTarget{row_a->index, row_a->absolute, row_b->index, row_b->absolute}},
                    trim, out);
          return true;
        }
      }
    }
    // A span of sheets can stand before cells, columns and rows only; what is left at this point
    // could only be a name.
    if (sheet.is_span()) return fail_here("invalid 3-D reference");
    // A word that starts with a digit is no name, with a sheet part or
    // without: Sheet1!1 would print as a sheet name and a number.
    if (starts_like_number(w)) return fail_here("unexpected `" + w + "`");
    if (sheet.is_single()) {
      // A name with a sheet part is kept as one string, sheet and name joined by `!`.
      out = Parsed{Expr::name(sheet.first + "!" + w)};
    } else if (core::starts_with_ascii_ci(w, "_xleta.")) {
      // A function name used as a value: the seven characters of the prefix are cut and the rest
      // is upper-cased, so `_xleta.sum` becomes the name `SUM`. Other names keep their case.
      out = Parsed{Expr::name(core::to_ascii_upper(std::string_view(w).substr(7)))};
    } else {
      out = Parsed{Expr::name(w)};
    }
    return true;
  }

  // Not changed after construction. The methods hold references to tokens while they advance, and
  // these stay valid only because of that.
  std::vector<SpannedToken> tokens_;
  std::string_view text_;
  std::size_t index_ = 0;
  std::optional<std::size_t> previous_;
  // The number of parse_expr_bp calls now running; the outermost one runs at 1.
  std::size_t depth_ = 0;
  FormulaLanguage lang_;
  bool localized_booleans_;
  ParseError error_;
};

}  // namespace

std::string describe_token(const Token& token, std::optional<std::string_view> source) {
  auto quoted = [](std::string_view s) { return "`" + std::string(s) + "`"; };
  // Kinds whose spelling can vary are quoted from the source if there is one. Operators and
  // punctuation below ignore the source and use their fixed text.
  auto from = [&](std::string_view fallback) { return quoted(source ? *source : fallback); };
  switch (token.kind) {
    case TokenKind::Number:
      return from(std::isfinite(token.number) ? "number" : "non-finite number");
    case TokenKind::Text:
      return from("text");
    case TokenKind::Bool:
      return from(token.boolean ? "TRUE" : "FALSE");
    case TokenKind::Error:
      return from(core::as_str(token.error));
    case TokenKind::Word:
      return from(token.text);
    case TokenKind::SheetPrefix:
      return from("sheet reference");
    case TokenKind::FunctionName:
      return from(token.text);
    case TokenKind::StructuredRef:
      return from("structured reference");
    case TokenKind::Operator:
      return quoted(token.op);
    case TokenKind::TrimRange:
      return from("trim-range operator");
    case TokenKind::LParen:
      return "`(`";
    case TokenKind::RParen:
      return "`)`";
    case TokenKind::LBrace:
      return "`{`";
    case TokenKind::RBrace:
      return "`}`";
    case TokenKind::Comma:
      return "`,`";
    case TokenKind::Semicolon:
      return "`;`";
    case TokenKind::Colon:
      return "`:`";
    case TokenKind::Space:
      return "space";
    case TokenKind::End:
      break;
  }
  return "end of formula";
}

// The numbers go into the tree as arguments of TRIMRANGE, so they must stay the modes that
// function takes: 1 leading, 2 trailing, 3 both.
int trimrange_code(TrimOp op) {
  switch (op) {
    case TrimOp::Leading:
      return 1;
    case TrimOp::Trailing:
      return 2;
    case TrimOp::Both:
      break;
  }
  return 3;
}

ParseResult<Expr> parse_formula(std::string_view text) {
  return parse_formula_in(text, FormulaLanguage::English);
}

// Parses the whole formula as English and looks only at the error. Too many arguments does not
// count as a limit here and gives none.
std::optional<std::string> formula_limit_error(std::string_view text) {
  ParseResult<Expr> parsed = parse_formula(text);
  if (parsed.ok()) return std::nullopt;
  const std::string& message = parsed.error().message;
  // The two limits are recognized by their message text, so the wording in parse_formula_in must
  // keep this beginning.
  if (message != kNestedTooDeeply && !message.starts_with("formula is longer than ")) return std::nullopt;
  return message;
}

ParseResult<Expr> parse_formula_in(std::string_view text, FormulaLanguage lang) {
  // Only one `=` is removed; a second one is an operator with no left side and fails. Positions in
  // errors count from after the removed sign.
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  // A character takes at least one byte, so a text within the limit in bytes needs no count. 5000
  // two-byte characters are 10000 bytes, get counted, and pass.
  if (text.size() > kMaxFormulaChars) {
    std::size_t chars = 0;
    // Counting stops one past the limit, so a huge text is not decoded to its end only to be
    // refused.
    for (std::size_t pos = 0; pos < text.size() && chars <= kMaxFormulaChars; ++chars)
      core::decode_utf8(text, pos);
    if (chars > kMaxFormulaChars) {
      return ParseError{"formula is longer than " + std::to_string(kMaxFormulaChars) + " characters", 0};
    }
  }
  auto tokens = lex_formula(text, lang);
  if (!tokens) return std::move(tokens).take_error();
  std::vector<SpannedToken> list = std::move(tokens).value();
  // Must run before parsing: the parser takes every blank it meets for an intersection and would
  // fail on those around ordinary operators.
  filter_spaces(list);
  Parser parser(std::move(list), text, lang);
  return parser.parse();
}

}  // namespace tabloom::formula
