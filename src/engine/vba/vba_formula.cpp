// Formulas the limited VBA runner may write: the allow-list check (pure,
// deterministic, same-sheet, at most 4,096 referenced cells) and the
// conversion of FormulaR1C1 texts to A1 texts at a cell.
#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/unicode.h"
#include "engine/vba/internal/vba_subset.h"
#include "formula/parser.h"

namespace tabloom::engine {

namespace {

// Checks formulas against an allow-list and rewrites R1C1 references as A1 text; the two entry
// points share no state and do not call each other. The check parses the text, then walks the tree
// and refuses whatever is not expressly accepted, adding up referenced cells as it goes. The
// conversion never parses: it scans the text once, copies string literals and other text through,
// and hands each candidate token to a reader that splits it into a row part and a column part. Its
// result is not checked against the allow-list here, so a converted formula needs the check as a
// separate step.
constexpr std::array<std::string_view, 160> kVbaFormulaFunctions = {
    "SUM", "AVERAGE", "MIN", "MAX", "COUNT", "COUNTA", "SUMIF", "SUMIFS", "COUNTIF", "COUNTIFS", "AVERAGEIF",
    "AVERAGEIFS", "MAXIFS", "MINIFS", "SUMPRODUCT", "AVERAGEA", "MEDIAN", "MODE.SNGL", "STDEV.S", "STDEV.P",
    "VAR.S", "VAR.P", "MINA", "MAXA", "LARGE", "SMALL", "RANK.EQ", "COUNTBLANK", "INDEX", "MATCH", "VLOOKUP",
    "HLOOKUP", "XLOOKUP", "DATE", "TIME", "YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "WEEKDAY", "WEEKNUM",
    "ISOWEEKNUM", "EDATE", "EOMONTH", "DAYS", "DAYS360", "DATEDIF", "ISBLANK", "ISNUMBER", "ISTEXT", "ISLOGICAL",
    "ISERROR", "ISNA", "N", "NA", "TYPE", "ERROR.TYPE", "TEXT", "VALUE", "CONCAT", "TEXTJOIN", "EXACT", "FIND",
    "SEARCH", "SUBSTITUTE", "REPLACE", "REPT", "CHAR", "CODE", "CLEAN", "UNICHAR", "UNICODE", "T", "NUMBERVALUE",
    "ABS", "ROUND", "MROUND", "ROUNDUP", "ROUNDDOWN", "CEILING.PRECISE", "FLOOR.PRECISE", "SQRTPI", "PERMUTATIONA",
    "MULTINOMIAL", "CEILING", "CEILING.MATH", "ISO.CEILING", "FLOOR", "FLOOR.MATH", "TRUNC", "QUOTIENT", "SIGN",
    "EVEN", "ODD", "GCD", "LCM", "FACTDOUBLE", "COMBIN", "PERMUT", "EXP", "LN", "LOG", "LOG10", "PI", "FACT",
    "COMBINA", "SIN", "COS", "TAN", "ASIN", "ACOS", "ATAN", "ATAN2", "SINH", "COSH", "TANH", "ASINH", "ACOSH",
    "ATANH", "COT", "COTH", "CSC", "CSCH", "SEC", "SECH", "DEGREES", "RADIANS", "BASE", "DECIMAL", "BITAND", "BITOR",
    "BITXOR", "PROPER", "ROMAN", "ARABIC", "XOR", "TRUE", "FALSE", "CHOOSE", "INT", "MOD", "PRODUCT", "POWER",
    "SQRT", "IF", "IFERROR", "IFNA", "AND", "OR", "NOT", "CONCATENATE", "LEN", "LEFT", "RIGHT", "MID", "UPPER",
    "LOWER", "TRIM"};

// Functions whose direct arguments may be ranges, in whichever position. A name has an effect here
// only if it is also in the list above, because that list is tested first. AND is only in the list
// above, so AND(A1,B1) passes and AND(A1:A3) is refused.
constexpr std::array<std::string_view, 36> kVbaRangeFunctions = {
    "SUM", "AVERAGE", "MIN", "MAX", "COUNT", "COUNTA", "PRODUCT", "SUMIF", "SUMIFS", "COUNTIF", "COUNTIFS",
    "AVERAGEIF", "AVERAGEIFS", "MAXIFS", "MINIFS", "SUMPRODUCT", "AVERAGEA", "MEDIAN", "MODE.SNGL", "STDEV.S",
    "STDEV.P", "VAR.S", "VAR.P", "MINA", "MAXA", "LARGE", "SMALL", "RANK.EQ", "COUNTBLANK", "INDEX", "MATCH",
    "VLOOKUP", "HLOOKUP", "XLOOKUP", "CONCAT", "TEXTJOIN"};

// The comparison is exact and case-sensitive, so a name has to arrive in upper case to match.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// False for a single cell too, which does no harm: the walk accepts single cells whether or not
// ranges may stand there.
bool is_plain_range_ref(const formula::Expr& e) {
  const formula::RefExpr* ref = e.get_if<formula::RefExpr>();
  return ref != nullptr && ref->sheet.is_none() && std::holds_alternative<formula::RangeTarget>(ref->target);
}

// The walk over the tree with an explicit stack; each entry says whether a
// range may stand there. A saturating counter adds up every referenced cell.
bool vba_formula_allowed(const formula::Expr& root) {
  // Counts references, not distinct cells: A1+A1 adds 2.
  std::uint64_t cells = 0;
  // The root starts with false, so a formula that is nothing but a range is refused.
  std::vector<std::pair<const formula::Expr*, bool>> pending{{&root, false}};
  while (!pending.empty()) {
    // `auto` copies the pair, so node and flag stay valid after the pop and after later pushes
    // that may reallocate the stack.
    const auto [node, ranges] = pending.back();
    pending.pop_back();
    switch (node->kind()) {
      case formula::Expr::Kind::Number:
      case formula::Expr::Kind::Text:
      case formula::Expr::Kind::Bool:
        break;
      case formula::Expr::Kind::Ref: {
        const formula::RefExpr& ref = *node->get_if<formula::RefExpr>();
        if (!ref.sheet.is_none()) return false;
        std::uint64_t add = 0;
        if (std::holds_alternative<formula::RefCoord>(ref.target)) {
          add = 1;
        } else if (std::holds_alternative<formula::RangeTarget>(ref.target)) {
          if (!ranges) return false;
          add = ref.to_range().cell_count();
        } else {
          return false;
        }
        // The total is at most 4096 before each addition, and saturating keeps a huge range from
        // wrapping round to a small sum. For SUM(A1:A4096)+B1 the total reaches 4096, which still
        // passes, then 4097, which is refused.
        cells = add > std::numeric_limits<std::uint64_t>::max() - cells ? std::numeric_limits<std::uint64_t>::max()
                                                                        : cells + add;
        if (cells > kVbaCellLimit) return false;
        break;
      }
      case formula::Expr::Kind::Unary: {
        const formula::UnaryNode& u = *node->get_if<formula::UnaryNode>();
        // An operand never inherits permission for a range, so SUM(-A1:A3) is refused although
        // SUM(A1:A3) passes.
        if (u.op != formula::UnaryOp::Neg && u.op != formula::UnaryOp::Plus && u.op != formula::UnaryOp::Percent)
          return false;
        pending.emplace_back(u.operand.get(), false);
        break;
      }
      case formula::Expr::Kind::Binary: {
        const formula::BinaryNode& b = *node->get_if<formula::BinaryNode>();
        // These operators build a reference out of other expressions, so its extent cannot be read
        // from a single node and counted.
        if (b.op == formula::BinaryOp::Range || b.op == formula::BinaryOp::Union ||
            b.op == formula::BinaryOp::Intersect)
          return false;
        pending.emplace_back(b.right.get(), false);
        pending.emplace_back(b.left.get(), false);
        break;
      }
      case formula::Expr::Kind::Paren:
        // Parentheses drop the permission as well: SUM((A1:A3)) is refused.
        pending.emplace_back(node->get_if<formula::ParenNode>()->inner.get(), false);
        break;
      case formula::Expr::Kind::Function: {
        const formula::FunctionNode& f = *node->get_if<formula::FunctionNode>();
        if (!listed(kVbaFormulaFunctions, f.name)) return false;
        const bool takes_ranges = listed(kVbaRangeFunctions, f.name);
        // Permission is decided per argument and reaches one level only. In SUM(A1:A3,B1*2) the
        // first argument may be a range, while the operands of the product may not. Pushing in
        // reverse makes the first argument the next one popped.
        for (auto it = f.args.rbegin(); it != f.args.rend(); ++it)
          pending.emplace_back(&*it, takes_ranges && is_plain_range_ref(*it));
        break;
      }
      // Refusing by default means a node kind added to the parser stays refused until it gets a
      // case here.
      default:
        return false;
    }
  }
  return true;
}

// One R1C1 part: empty (the base), [signed offset] or a 1-based number.
struct R1C1PartRead {
  // Starts false, so each early return of an unfinished part reports text that is not a valid
  // part.
  bool ok = false;
  // Set only for a plain number; it becomes the `$` in the A1 text.
  bool absolute = false;
  std::int64_t value = 0;  // 0-based index when ok
};

// `base` is the 0-based row or column of the cell that holds the formula. With base 4, empty text
// gives 4, `[-2]` gives 2, and `3` gives 2 with `absolute` set. The value may lie outside the
// sheet; the caller checks that.
R1C1PartRead read_r1c1_part(std::string_view text, std::uint32_t base) {
  R1C1PartRead part;
  if (text.empty()) {
    part.ok = true;
    part.value = base;
    return part;
  }
  auto read_int = [](std::string_view digits, std::int64_t& out) {
    if (digits.empty()) return false;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
      negative = digits.front() == '-';
      digits.remove_prefix(1);
    }
    if (digits.empty()) return false;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
    }
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Numbers too large to parse are clamped to 2^40 instead of rejected. That is beyond any
    // 32-bit index, so the caller reports them as outside the sheet, and adding the base cannot
    // overflow.
    if (ec != std::errc() || n > (std::uint64_t{1} << 40)) n = std::uint64_t{1} << 40;
    out = negative ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n);
    return true;
  };
  if (text.front() == '[') {
    // The minimum of three characters rejects `[]`, and a missing closing bracket is rejected too.
    if (text.size() < 3 || text.back() != ']') return part;
    std::int64_t offset = 0;
    if (!read_int(text.substr(1, text.size() - 2), offset)) return part;
    part.ok = true;
    part.value = static_cast<std::int64_t>(base) + offset;
    return part;
  }
  // A sign is valid only inside brackets; without this test `read_int` would accept R-1C1.
  if (text.front() == '+' || text.front() == '-') return part;
  std::int64_t n = 0;
  if (!read_int(text, n)) return part;
  part.ok = true;
  part.absolute = true;
  // R0 becomes -1 here and so fails the caller's range check.
  part.value = n - 1;
  return part;
}

// NotReference leaves the token to be copied unchanged, Converted means the A1 text is already
// appended, and OutOfSheet makes the whole conversion fail.
enum class TokenReading { NotReference, Converted, OutOfSheet };

// An R1C1 cell token (ASCII case ignored) as A1 text seen from (row, col).
TokenReading read_r1c1_token(std::string_view token, std::uint32_t row, std::uint32_t col, std::string& out) {
  const std::string upper = [&] {
    std::string s(token);
    for (char& c : s) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
  }();
  // Both parts are required, R first, so whole-row and whole-column forms such as R5 or C5 are not
  // treated as references.
  if (upper.size() < 2 || upper.front() != 'R') return TokenReading::NotReference;
  // The C that ends the row part: the first one outside brackets.
  std::size_t c_at = std::string::npos;
  bool in_bracket = false;
  for (std::size_t i = 1; i < upper.size(); ++i) {
    if (upper[i] == '[') in_bracket = true;
    if (upper[i] == ']') in_bracket = false;
    if (upper[i] == 'C' && !in_bracket) {
      c_at = i;
      break;
    }
  }
  if (c_at == std::string::npos) return TokenReading::NotReference;
  const R1C1PartRead r = read_r1c1_part(std::string_view(upper).substr(1, c_at - 1), row);
  const R1C1PartRead c = read_r1c1_part(std::string_view(upper).substr(c_at + 1), col);
  if (!r.ok || !c.ok) return TokenReading::NotReference;
  // Tested before anything is appended, so `out` is untouched unless the token converts. It also
  // keeps the narrowing cast of the column in range.
  if (r.value < 0 || r.value >= core::kMaxRows || c.value < 0 || c.value >= core::kMaxCols)
    return TokenReading::OutOfSheet;
  // Column and row are fixed independently. R[-1]C2 read from row 4, column 0 gives row 3 relative
  // and column 1 absolute, written as $B4.
  if (c.absolute) out.push_back('$');
  out += core::column_letters(static_cast<std::uint32_t>(c.value));
  if (r.absolute) out.push_back('$');
  out += std::to_string(r.value + 1);
  return TokenReading::Converted;
}

bool is_r1c1_token_byte(char c) { return is_vba_word_byte(c) || c == '-' || c == '[' || c == ']'; }

}  // namespace

// Syntax errors carry the parser's own text, while every refusal by the walk shares one message
// that does not say which part failed.
core::Status validate_vba_formula(std::string_view formula_text) {
  formula::ParseResult<formula::Expr> parsed = formula::parse_formula(formula_text);
  if (!parsed.ok())
    return core::make_error("Range.Formula contains invalid formula syntax: " + parsed.error().to_string());
  if (!vba_formula_allowed(parsed.value()))
    return core::make_error(
        "Range.Formula supports pure arithmetic/comparison/concatenation, bounded aggregates and lookups, "
        "deterministic date/time, math/rounding, logic, text/Unicode, and information/error functions over "
        "same-sheet references capped at 4096 cells; other calls, names, arrays, and cross-sheet/external "
        "references are refused");
  return {};
}

// `row` and `col` are 0-based. At row 4, column 1, =SUM(R1C1:R[-1]C) becomes =SUM($A$1:B4).
core::Result<std::string> convert_r1c1_formula(std::string_view text, std::uint32_t row, std::uint32_t col) {
  if (text.empty() || text.front() != '=') return core::make_error("FormulaR1C1 requires a leading `=`");
  std::string out = "=";
  bool in_string = false;
  std::size_t i = 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      // A doubled quote inside a string is data: both quotes are copied and the string stays open.
      // Toggling on them singly would also end up inside the string, but this keeps the pair
      // together.
      if (in_string && i + 1 < text.size() && text[i + 1] == '"') {
        out += "\"\"";
        i += 2;
        continue;
      }
      in_string = !in_string;
      out.push_back(c);
      ++i;
      continue;
    }
    // The preceding byte must not belong to a word, otherwise the tail of a longer name such as
    // VAR1C1 would be converted. Text inside strings is never converted.
    const bool starts_token = !in_string && (c == 'R' || c == 'r' || c == 'C' || c == 'c') &&
                              (i == 0 || !is_vba_word_byte(text[i - 1]));
    if (!starts_token) {
      out.push_back(c);
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_r1c1_token_byte(text[end])) ++end;
    const std::string_view token = text.substr(i, end - i);
    switch (read_r1c1_token(token, row, col, out)) {
      case TokenReading::NotReference:
        // Function names such as ROUND or COUNT come this way and are copied whole.
        out.append(token);
        break;
      case TokenReading::OutOfSheet:
        // The text built so far is dropped; no partly converted formula is returned.
        return core::make_error("FormulaR1C1 reference is outside the worksheet: Ref");
      case TokenReading::Converted:
        break;
    }
    i = end;
  }
  return out;
}

}  // namespace tabloom::engine
