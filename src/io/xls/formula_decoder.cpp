// The BIFF8 parsed-formula decoder: tokens, operand stack, constants,
// references, function calls and the link-table tokens.
#include "io/xls/formula_decoder.h"

#include <bit>
#include <cmath>
#include <utility>

#include "io/xls/records.h"
#include "package/biff/biff_helpers.h"

namespace tabloom::io::xls {

namespace {

using formula::Expr;

// Rebuilds an expression tree from the postfix tokens of a BIFF8 formula. Decoder walks the token
// bytes once: operand tokens push an expression on a stack, operators and functions pop theirs and
// push the combined one, and exactly one must be left at the end. Array constants keep their
// values in a second stream of extra bytes, which is read in step with the tokens. Names and
// sheets are looked up in the caller's FormulaLinks. The first problem stops decoding, and its
// message becomes the result.
constexpr std::size_t kMaxTokenBytes = 16'384;
constexpr std::size_t kMaxStack = 16'384;
// Limits the height of the tree, counted by push, which also bounds the recursion of code that
// later walks it.
constexpr std::uint32_t kMaxDepth = 256;
// Three header bytes can announce 256 columns by 65,536 rows, over 16 million elements, so the
// product is checked before any is read.
constexpr std::uint64_t kMaxArrayElements = 65'536;

constexpr std::string_view kTruncated = "truncated formula";

// A forward-only reader over token or extra bytes.
class FormulaReader {
 public:
  explicit FormulaReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool at_end() const { return pos_ >= bytes_.size(); }

  bool take(std::size_t n, std::span<const std::uint8_t>& out) {
    // pos_ never passes the end, so the subtraction cannot wrap. Comparing with what is left,
    // rather than adding n to pos_, also keeps a huge n from overflowing.
    if (n > bytes_.size() - pos_) return false;
    out = bytes_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  bool skip(std::size_t n) {
    std::span<const std::uint8_t> ignored;
    return take(n, ignored);
  }
  bool read_u8(std::uint8_t& v) {
    if (pos_ >= bytes_.size()) return false;
    v = bytes_[pos_++];
    return true;
  }
  bool read_u16(std::uint16_t& v) {
    if (bytes_.size() - pos_ < 2) return false;
    // Low byte first, whatever the host's byte order: bytes 34 12 give 0x1234.
    v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool read_u32(std::uint32_t& v) {
    std::uint16_t lo = 0;
    std::uint16_t hi = 0;
    if (!read_u16(lo) || !read_u16(hi)) return false;
    v = static_cast<std::uint32_t>(lo) | (static_cast<std::uint32_t>(hi) << 16);
    return true;
  }
  bool read_f64(double& v) {
    std::span<const std::uint8_t> b;
    if (!take(8, b)) return false;
    std::uint64_t bits = 0;
    // Starts at the last byte because it is the most significant; each step shifts the earlier
    // ones up. The finished 64 bits are then reinterpreted as a double, not converted.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[static_cast<std::size_t>(i)];
    v = std::bit_cast<double>(bits);
    return true;
  }
  // A count (8 or 16 bits), a flags byte (bit 0: 16-bit characters) and the
  // characters.
  bool read_counted_chars(bool count16, std::string& out) {
    std::uint16_t count = 0;
    std::uint8_t flags = 0;
    if (count16) {
      if (!read_u16(count)) return false;
    } else {
      std::uint8_t c8 = 0;
      if (!read_u8(c8)) return false;
      count = c8;
    }
    return read_u8(flags) && read_chars(count, (flags & 1) != 0, out);
  }
  // `count` is in characters, not bytes: 3 wide characters take 6 bytes. A narrow byte becomes the
  // UTF-16 unit of the same value, so both forms go through one conversion to UTF-8.
  bool read_chars(std::size_t count, bool wide, std::string& out) {
    std::span<const std::uint8_t> b;
    if (!take(wide ? count * 2 : count, b)) return false;
    std::vector<std::uint16_t> units;
    units.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
      units.push_back(wide ? static_cast<std::uint16_t>(b[2 * i] | (b[2 * i + 1] << 8)) : b[i]);
    out = utf16_units_to_utf8(units);
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// Binding powers as the formula language parses them: a tree whose shape
// the operator order alone would not give back gets the parentheses that
// keep it, whether or not the file stored a parenthesis token.
constexpr int kPrefixPower = 60;
constexpr int kPercentPower = 70;
// Higher than any operator, so literals, references, calls and expressions already in parentheses
// are never wrapped because of their power.
constexpr int kAtomPower = 1000;

// Only the order of these numbers matters. The three reference operators lie above prefix and
// percent, the arithmetic ones below, so -2^2 reads as (-2)^2.
int binding_power(formula::BinaryOp op) {
  using O = formula::BinaryOp;
  switch (op) {
    case O::Eq: case O::Ne: case O::Lt: case O::Gt: case O::Le: case O::Ge: return 10;
    case O::Concat: return 20;
    case O::Add: case O::Sub: return 30;
    case O::Mul: case O::Div: return 40;
    case O::Pow: return 50;
    case O::Union: return 80;
    case O::Intersect: return 85;
    case O::Range: return 90;
  }
  return 0;
}

int power_of(const Expr& e) {
  if (const auto* b = e.get_if<formula::BinaryNode>()) return binding_power(b->op);
  if (const auto* u = e.get_if<formula::UnaryNode>())
    return u->op == formula::UnaryOp::Percent ? kPercentPower : kPrefixPower;
  return kAtomPower;
}

// Needs its own test: a union's power of 80 is above the arithmetic operators, so comparing powers
// alone would leave it bare, where its comma could be read as an argument separator.
bool is_union(const Expr& e) {
  const auto* b = e.get_if<formula::BinaryNode>();
  return b && b->op == formula::BinaryOp::Union;
}

Expr parenthesized_if(Expr e, bool wrap) { return wrap ? Expr::paren(std::move(e)) : std::move(e); }

// A union stands alone only inside parentheses or as the left side of
// another union.
Expr argument(Expr e) {
  // Tested before the move, in a statement of its own: the order in which function arguments are
  // evaluated is not fixed, and a moved-from expression can no longer be inspected.
  const bool wrap = is_union(e);
  return parenthesized_if(std::move(e), wrap);
}

// `depth` is the height of the tree under `expr`, kept here so that push need not walk the tree to
// find it.
struct Operand {
  Expr expr;
  std::uint32_t depth = 1;
};

// One cell corner as stored: row, column field.
formula::RefCoord decode_cell_ref(std::uint16_t row, std::uint16_t col_field, bool offset, std::uint32_t base_row,
                                  std::uint32_t base_col) {
  // A set bit means relative, while RefCoord stores absolute flags, hence the negation at the end.
  const bool row_rel = (col_field & 0x8000) != 0;
  const bool col_rel = (col_field & 0x4000) != 0;
  std::uint32_t r = row;
  std::uint32_t c = col_field & 0xFF;
  // With `offset`, relative parts are distances from the base cell and wrap at the BIFF8 sheet
  // size of 65,536 rows by 256 columns. Row 65,535 from base row 5 is 65,540 % 65,536 = 4, which
  // is how a distance of -1 is stored. Absolute parts are left alone.
  if (offset && row_rel) r = (r + base_row) % 65'536;
  if (offset && col_rel) c = (c + base_col) % 256;
  return formula::RefCoord{r, c, !row_rel, !col_rel};
}

formula::RefTarget decode_area_ref(std::uint16_t r1, std::uint16_t r2, std::uint16_t c1, std::uint16_t c2,
                                   bool offset, std::uint32_t base_row, std::uint32_t base_col) {
  const formula::RefCoord a = decode_cell_ref(r1, c1, offset, base_row, base_col);
  const formula::RefCoord b = decode_cell_ref(r2, c2, offset, base_row, base_col);
  // An area over every row becomes a column reference, and one over every column a row reference.
  // Rows are tested first, so the whole sheet comes out as columns 0 to 255.
  if (a.row == 0 && b.row == 65'535)
    return formula::ColumnsTarget{a.col, a.col_absolute, b.col, b.col_absolute};
  if (a.col == 0 && b.col == 255) return formula::RowsTarget{a.row, a.row_absolute, b.row, b.row_absolute};
  return formula::RangeTarget{a, b};
}

// One object decodes one formula. The two readers advance independently, and `links_` is held by
// reference, so the tables must outlive the run.
class Decoder {
 public:
  Decoder(std::span<const std::uint8_t> tokens, std::span<const std::uint8_t> extra, std::uint32_t base_row,
          std::uint32_t base_col, FormulaContext context, const FormulaLinks& links)
      : tokens_(tokens), extra_(extra), base_row_(base_row), base_col_(base_col), context_(context), links_(links) {}

  DecodeResult run() {
    while (!tokens_.at_end()) {
      std::uint8_t id = 0;
      tokens_.read_u8(id);
      // Operand tokens come in three classes, at 0x20, 0x40 and 0x60, that differ only in the kind
      // of value wanted. Folding them into the first lets one case serve all: 0x44 and 0x64 both
      // become 0x24.
      if (id & 0x60) id = static_cast<std::uint8_t>((id & 0x1F) | 0x20);
      // Must be cleared for each token, or the depth of earlier operands would count against this
      // one.
      step_depth_ = 0;
      if (std::string_view failure = token(id); !failure.empty()) return failure;
      if (stack_.size() > kMaxStack) return std::string_view("formula too complex");
    }
    if (stack_.empty()) return std::string_view("malformed formula (operand missing)");
    if (stack_.size() > 1) return std::string_view("malformed formula (unused operands)");
    // A union at the top level gets its parentheses here, since no enclosing call or operator has
    // added them.
    return argument(std::move(stack_.back().expr));
  }

 private:
  // Each handler gives an empty text on success, else the failure message.
  using Status = std::string_view;
  // Messages are views that run hands out after the decoder is gone, so a handler may return only
  // text with static lifetime, such as a literal.
  static constexpr Status kOk{};

  // Also raises step_depth_ to the depth of the operand taken, so the following push knows the
  // deepest child.
  bool pop(Expr& out) {
    if (stack_.empty()) return false;
    step_depth_ = std::max(step_depth_, stack_.back().depth);
    out = std::move(stack_.back().expr);
    stack_.pop_back();
    return true;
  }

  // Takes the top n operands from the lowest up, which keeps the arguments in written order;
  // popping one by one would reverse them. Asking for none succeeds and leaves the stack alone.
  Status pop_arguments(std::size_t n, std::vector<Expr>& args) {
    if (stack_.size() < n) return "malformed formula (argument missing)";
    args.reserve(n);
    for (std::size_t i = stack_.size() - n; i < stack_.size(); ++i) {
      step_depth_ = std::max(step_depth_, stack_[i].depth);
      args.push_back(argument(std::move(stack_[i].expr)));
    }
    stack_.resize(stack_.size() - n);
    return kOk;
  }

  // The new node is one deeper than its deepest child. A leaf pops nothing, so step_depth_ is 0
  // and it gets depth 1.
  Status push(Expr e) {
    const std::uint32_t depth = step_depth_ + 1;
    if (depth > kMaxDepth) return "formula nested too deeply";
    stack_.push_back(Operand{std::move(e), depth});
    return kOk;
  }

  Status unary(formula::UnaryOp op) {
    Expr operand;
    if (!pop(operand)) return "malformed formula (operand missing)";
    const int need = op == formula::UnaryOp::Percent ? kPercentPower : kPrefixPower;
    // Negating 2^2 compares 50 with 60 and gives -(2^2), as without parentheses the sign would
    // bind first. A percent on -5 compares 60 with 70 and gives (-5)%.
    const bool wrap = power_of(operand) < need || is_union(operand);
    return push(Expr::unary(op, parenthesized_if(std::move(operand), wrap)));
  }

  Status binary(formula::BinaryOp op) {
    Expr right;
    Expr left;
    // The right operand was pushed last, so it comes off first.
    if (!pop(right) || !pop(left)) return "malformed formula (operand missing)";
    const int bp = binding_power(op);
    const bool union_op = op == formula::BinaryOp::Union;
    // Operators of equal power group to the left, so an equal left side stays bare while an equal
    // right side is wrapped. For 8, 3, 2 with two subtractions, (8-3)-2 prints as 8-3-2, but
    // 8-(3-2) keeps its parentheses. A union may stay bare only on the left of another union.
    const bool wrap_left = power_of(left) < bp || (!union_op && is_union(left));
    const bool wrap_right = power_of(right) <= bp || is_union(right);
    return push(Expr::binary(op, parenthesized_if(std::move(left), wrap_left),
                             parenthesized_if(std::move(right), wrap_right)));
  }

  Status token(std::uint8_t id) {
    static constexpr formula::BinaryOp kBinary[] = {
        formula::BinaryOp::Add, formula::BinaryOp::Sub, formula::BinaryOp::Mul,    formula::BinaryOp::Div,
        formula::BinaryOp::Pow, formula::BinaryOp::Concat, formula::BinaryOp::Lt,  formula::BinaryOp::Le,
        formula::BinaryOp::Eq,  formula::BinaryOp::Ge,  formula::BinaryOp::Gt,     formula::BinaryOp::Ne,
        formula::BinaryOp::Intersect, formula::BinaryOp::Union, formula::BinaryOp::Range};
    // Token 0x03 reads entry 0, addition, and 0x11 reads entry 14, the range operator, so the
    // table must keep the order of the token numbers.
    if (id >= 0x03 && id <= 0x11) return binary(kBinary[id - 0x03]);
    switch (id) {
      case 0x01: return "nested shared or array formula reference";
      case 0x02: return "what-if data tables";
      case 0x12: return unary(formula::UnaryOp::Plus);
      case 0x13: return unary(formula::UnaryOp::Neg);
      case 0x14: return unary(formula::UnaryOp::Percent);
      case 0x15: {
        Expr inner;
        if (!pop(inner)) return "malformed formula (operand missing)";
        // Stored parentheses become a node of their own. That node has atom power, so the
        // enclosing operator does not add a second pair.
        return push(Expr::paren(std::move(inner)));
      }
      // An argument left out, as in IF(A1,,2), still takes a stack slot so that the argument count
      // works out.
      case 0x16: return push(Expr::missing());
      case 0x17: {
        std::string text;
        if (!tokens_.read_counted_chars(false, text)) return kTruncated;
        return push(Expr::text(text));
      }
      case 0x18: return "natural-language formulas";
      case 0x19: return attribute();
      case 0x1C: {
        std::uint8_t code = 0;
        if (!tokens_.read_u8(code)) return kTruncated;
        const auto error = package::biff_cell_error(code);
        if (!error) return "unknown error constant";
        return push(Expr::error(*error));
      }
      case 0x1D: {
        std::uint8_t v = 0;
        if (!tokens_.read_u8(v)) return kTruncated;
        return push(Expr::boolean(v != 0));
      }
      case 0x1E: {
        std::uint16_t v = 0;
        if (!tokens_.read_u16(v)) return kTruncated;
        return push(Expr::number(v));
      }
      case 0x1F: {
        double v = 0;
        if (!tokens_.read_f64(v)) return kTruncated;
        // Any eight bytes read as a double, including infinities and NaN, which a formula cannot
        // write as a number.
        if (!std::isfinite(v)) return "invalid number constant";
        return push(Expr::number(v));
      }
      case 0x20: {
        // The token holds only seven unused bytes; size and values of the array are in the extra
        // stream.
        if (!tokens_.skip(7)) return kTruncated;
        return array_constant();
      }
      case 0x21: return function_fixed();
      case 0x22: return function_var();
      case 0x23: return name();
      case 0x24:
      case 0x2C: return cell_ref(id == 0x2C);
      case 0x25:
      case 0x2D: return area_ref(id == 0x2D);
      case 0x26: {
        std::uint16_t count = 0;
        // Pushes nothing, as the expression it describes has tokens of its own. The cached
        // rectangles, 8 bytes each, must still be skipped in the extra stream, or the next array
        // constant would start reading in the middle of them.
        if (!tokens_.skip(6) || !extra_.read_u16(count) || !extra_.skip(static_cast<std::size_t>(count) * 8))
          return kTruncated;
        return kOk;
      }
      case 0x27:
      case 0x28: return tokens_.skip(6) ? kOk : kTruncated;
      case 0x29: return tokens_.skip(2) ? kOk : kTruncated;
      // References to deleted cells keep their old size. The dead coordinates are skipped and the
      // operand becomes #REF!, here and in the three other deleted-reference cases.
      case 0x2A: return tokens_.skip(4) ? push(Expr::error(core::CellError::Ref)) : kTruncated;
      case 0x2B: return tokens_.skip(8) ? push(Expr::error(core::CellError::Ref)) : kTruncated;
      case 0x39: return external_name();
      case 0x3A: return ref_3d(false);
      case 0x3B: return ref_3d(true);
      case 0x3C: return tokens_.skip(6) ? push(Expr::error(core::CellError::Ref)) : kTruncated;
      case 0x3D: return tokens_.skip(10) ? push(Expr::error(core::CellError::Ref)) : kTruncated;
      default: return "unknown formula token";
    }
  }

  // Most attributes are hints for evaluation or layout and leave the stack as it is. Two need
  // work: the one with a jump table and the one that stands for a SUM call.
  Status attribute() {
    std::uint8_t flags = 0;
    std::uint16_t data = 0;
    if (!tokens_.read_u8(flags) || !tokens_.read_u16(data)) return kTruncated;
    if (flags & 0x04) {
      // The jump table has one more 2-byte entry than `data` says: 3 means 4 entries, or 8 bytes.
      // Left unskipped, they would be read as tokens.
      if (!tokens_.skip((static_cast<std::size_t>(data) + 1) * 2)) return kTruncated;
    }
    // A SUM with a single argument is stored as this attribute instead of a function token, so the
    // call is rebuilt here.
    if (flags & 0x10) {
      Expr operand;
      if (!pop(operand)) return "malformed formula (operand missing)";
      std::vector<Expr> args;
      args.push_back(argument(std::move(operand)));
      return push(Expr::function("SUM", std::move(args)));
    }
    return kOk;
  }

  Status array_constant() {
    std::uint8_t cols_m1 = 0;
    std::uint16_t rows_m1 = 0;
    if (!extra_.read_u8(cols_m1) || !extra_.read_u16(rows_m1)) return kTruncated;
    // Both sizes are stored less one, so 0 means a single column or row and an array is never
    // empty. The 64-bit type keeps the product exact.
    const std::uint64_t cols = cols_m1 + 1u;
    const std::uint64_t rows = rows_m1 + 1u;
    if (cols * rows > kMaxArrayElements) return "array constant too large";
    std::vector<std::vector<Expr>> out;
    for (std::uint64_t r = 0; r < rows; ++r) {
      std::vector<Expr> row;
      for (std::uint64_t c = 0; c < cols; ++c) {
        Expr element;
        if (Status s = array_element(element); !s.empty()) return s;
        row.push_back(std::move(element));
      }
      out.push_back(std::move(row));
    }
    return push(Expr::array(std::move(out)));
  }

  // Except for text, each value takes eight bytes after its type byte. Shorter ones, such as a
  // boolean, skip the other seven so that the next element starts in the right place.
  Status array_element(Expr& out) {
    std::uint8_t type = 0;
    if (!extra_.read_u8(type)) return kTruncated;
    switch (type) {
      case 0x00:
        if (!extra_.skip(8)) return kTruncated;
        out = Expr::missing();
        return kOk;
      case 0x01: {
        double v = 0;
        if (!extra_.read_f64(v)) return kTruncated;
        if (!std::isfinite(v)) return "invalid number constant";
        out = Expr::number(v);
        return kOk;
      }
      case 0x02: {
        std::string text;
        if (!extra_.read_counted_chars(true, text)) return kTruncated;
        out = Expr::text(text);
        return kOk;
      }
      case 0x04: {
        std::uint8_t v = 0;
        if (!extra_.read_u8(v) || !extra_.skip(7)) return kTruncated;
        out = Expr::boolean(v != 0);
        return kOk;
      }
      case 0x10: {
        std::uint8_t code = 0;
        if (!extra_.read_u8(code) || !extra_.skip(7)) return kTruncated;
        const auto error = package::biff_cell_error(code);
        if (!error) return "unknown error constant";
        out = Expr::error(*error);
        return kOk;
      }
      default: return "unknown array constant value";
    }
  }

  Status function_fixed() {
    std::uint16_t id = 0;
    if (!tokens_.read_u16(id)) return kTruncated;
    const std::optional<BiffFunction> fn = biff_function(id);
    if (!fn) return "unknown function";
    // 128 and above do not stand for a real argument count, so such a function cannot be read from
    // a token that carries no count.
    if (fn->arg_count >= 128) return "unknown function argument count";
    std::vector<Expr> args;
    if (Status s = pop_arguments(fn->arg_count, args); !s.empty()) return s;
    return push(Expr::function(std::string(fn->name), std::move(args)));
  }

  // The token gives its own argument count, which is used as it stands and not compared with the
  // function table.
  Status function_var() {
    std::uint8_t count = 0;
    std::uint16_t field = 0;
    if (!tokens_.read_u8(count) || !tokens_.read_u16(field)) return kTruncated;
    if (field & 0x8000) return "macro sheet commands";
    std::vector<Expr> args;
    if (Status s = pop_arguments(count, args); !s.empty()) return s;
    const std::uint16_t id = field & 0x7FFF;
    // Function 255 calls by name: its first argument is the callee and the rest are the real ones.
    // A count of 3 thus gives a call with two arguments. The name is copied out before the erase
    // destroys the node it belongs to.
    if (id == 255) {
      if (args.empty()) return "malformed function call";
      const formula::NameNode* callee = args.front().get_if<formula::NameNode>();
      if (!callee) return "function call through an expression";
      std::string fn_name(package::strip_future_function_prefix(callee->name));
      args.erase(args.begin());
      return push(Expr::function(std::move(fn_name), std::move(args)));
    }
    const std::optional<BiffFunction> fn = biff_function(id);
    if (!fn) return "unknown function";
    return push(Expr::function(std::string(fn->name), std::move(args)));
  }

  Status name() {
    std::uint32_t index = 0;
    if (!tokens_.read_u32(index)) return kTruncated;
    const auto pos = package::biff_name_position(index);
    if (!pos || *pos >= links_.defined_names.size() || links_.defined_names[*pos].empty())
      return "reference to a missing defined name";
    // A skipped name makes a cell formula fail, but formulas of other defined names may still
    // mention it. A `skipped` list shorter than the names counts as not skipped.
    if (context_ != FormulaContext::Name && *pos < links_.skipped.size() && links_.skipped[*pos])
      return "defined names YXO Sheets skipped";
    return push(Expr::name(links_.defined_names[*pos]));
  }

  // A name of this workbook reached through its own SUPBOOK: the index
  // counts NAME records, so the defined names answer (a sheet-level name is
  // qualified by its sheet, which is how other sheets refer to it).
  Status own_defined_name(std::uint32_t index) {
    const auto pos = package::biff_name_position(index);
    if (!pos || *pos >= links_.defined_names.size() || links_.defined_names[*pos].empty())
      return "reference to a missing name";
    if (context_ != FormulaContext::Name && *pos < links_.skipped.size() && links_.skipped[*pos])
      return "defined names YXO Sheets skipped";
    const std::string& text = links_.defined_names[*pos];
    // Sheet numbers count from 1 here, and 0 means the whole workbook; a name without an entry
    // counts as workbook-wide. If the sheet cannot be found, the name is used without a qualifier.
    const std::uint16_t sheet = *pos < links_.defined_name_sheets.size() ? links_.defined_name_sheets[*pos] : 0;
    if (sheet > 0) {
      if (auto sheet_name = sheet_name_at(links_, static_cast<std::uint16_t>(sheet - 1)))
        return push(Expr::name(std::string(*sheet_name) + "!" + text));
    }
    return push(Expr::name(text));
  }

  Status external_name() {
    std::uint16_t link = 0;
    std::uint32_t index = 0;
    if (!tokens_.read_u16(link) || !tokens_.read_u32(index)) return kTruncated;
    if (link >= links_.sheet_links.size()) return "reference to a missing name link";
    const std::uint16_t book = links_.sheet_links[link].book;
    if (book >= links_.workbooks.size()) return "reference to a missing workbook link";
    const WorkbookLink& wb = links_.workbooks[book];
    if (!wb.is_self && !wb.is_addin) return "names in other workbooks (external links)";
    // Has to come before the subtraction further down, where an unsigned 0 - 1 would wrap to a
    // huge index.
    if (index == 0) return "invalid name index";
    // Names of this workbook come from its defined names; only add-in names are taken from the
    // link's own list, where index 1 is entry 0.
    if (wb.is_self) return own_defined_name(index);
    if (index - 1 >= wb.external_names.size()) return "reference to a missing name";
    return push(Expr::name(wb.external_names[index - 1]));
  }

  Status cell_ref(bool offset) {
    std::uint16_t row = 0;
    std::uint16_t col = 0;
    if (!tokens_.read_u16(row) || !tokens_.read_u16(col)) return kTruncated;
    return push(Expr::ref(formula::RefExpr{formula::RefSheet::none(),
                                           decode_cell_ref(row, col, offset, base_row_, base_col_)}));
  }

  Status area_ref(bool offset) {
    std::uint16_t r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    if (!tokens_.read_u16(r1) || !tokens_.read_u16(r2) || !tokens_.read_u16(c1) || !tokens_.read_u16(c2))
      return kTruncated;
    return push(Expr::ref(formula::RefExpr{formula::RefSheet::none(),
                                           decode_area_ref(r1, r2, c1, c2, offset, base_row_, base_col_)}));
  }

  Status ref_3d(bool area) {
    std::uint16_t link = 0, r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    // The two rows are stored before the two columns, so a single cell and an area differ in the
    // middle of the layout, not just at its end.
    if (!tokens_.read_u16(link) || !tokens_.read_u16(r1)) return kTruncated;
    if (area && !tokens_.read_u16(r2)) return kTruncated;
    if (!tokens_.read_u16(c1)) return kTruncated;
    if (area && !tokens_.read_u16(c2)) return kTruncated;
    // No separate token marks relative sheet references, so the context decides: in a defined name
    // they are distances from the base cell, elsewhere plain positions.
    const bool offset = context_ == FormulaContext::Name;
    formula::RefTarget target = area ? decode_area_ref(r1, r2, c1, c2, offset, base_row_, base_col_)
                                     : formula::RefTarget{decode_cell_ref(r1, c1, offset, base_row_, base_col_)};
    if (link >= links_.sheet_links.size()) return "reference to a missing sheet link";
    const SheetLink& sl = links_.sheet_links[link];
    if (sl.book >= links_.workbooks.size()) return "reference to a missing workbook link";
    if (!links_.workbooks[sl.book].is_self) return "references to other workbooks (external links)";
    const auto first = sheet_name_at(links_, sl.first_sheet);
    const auto last = sheet_name_at(links_, sl.last_sheet);
    // A sheet that no longer resolves makes the reference #REF! instead of failing the whole
    // formula; a bad link index, in contrast, does fail it.
    if (!first || !last) return push(Expr::error(core::CellError::Ref));
    // Equal first and last sheets give a plain sheet reference, otherwise a span over several
    // sheets.
    formula::RefSheet sheet = sl.first_sheet == sl.last_sheet
                                  ? formula::RefSheet::single(std::string(*first))
                                  : formula::RefSheet::span(std::string(*first), std::string(*last));
    return push(Expr::ref(formula::RefExpr{std::move(sheet), std::move(target)}));
  }

  FormulaReader tokens_;
  FormulaReader extra_;
  std::uint32_t base_row_;
  std::uint32_t base_col_;
  FormulaContext context_;
  const FormulaLinks& links_;
  std::vector<Operand> stack_;
  std::uint32_t step_depth_ = 0;
};

}  // namespace

std::optional<std::string_view> sheet_name_at(const FormulaLinks& links, std::uint16_t index) {
  // Values from 0x8000 up are markers rather than sheet positions, so they give no name however
  // long the list is.
  if (index >= 0x8000 || index >= links.sheet_names.size()) return std::nullopt;
  return links.sheet_names[index];
}

DecodeResult decode_biff_formula(std::span<const std::uint8_t> tokens, std::span<const std::uint8_t> extra,
                                 std::uint32_t base_row, std::uint32_t base_col, FormulaContext context,
                                 const FormulaLinks& links) {
  // Checked before any work, so the number of tokens is bounded too, as each takes at least one
  // byte. The extra bytes have no such limit of their own.
  if (tokens.size() > kMaxTokenBytes) return std::string_view("formula too long");
  return Decoder(tokens, extra, base_row, base_col, context, links).run();
}

}  // namespace tabloom::io::xls
