// The formula printer. Text is appended to one string by a loop over an
// explicit stack of pending pieces (nodes and fixed texts), so no tree depth
// or chain length makes it recurse.
//
// The canonical text must read back as the same tree. Where the plain form of
// a node would not (a reference joined with its neighbour into one range, a
// trim operator that the lexer would not see, a name that reads as a cell),
// the node is written in the function form that files use for it
// (_xlfn.SINGLE, _xlfn.ANCHORARRAY, _xlfn._TRO_*, _xleta.), which the parser
// turns back into the same node.
#include "formula/printer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "core/addr.h"
#include "core/ascii.h"
#include "core/general_number.h"
#include "core/unicode.h"
#include "formula/adjust.h"
#include "formula/internal/print_guard.h"
#include "formula/lexer.h"
#include "formula/parser.h"

namespace tabloom::formula {

namespace {

using core::is_ascii_digit;
using core::is_ascii_letter;

using detail::PrintGuard;

// Only the inner characters are handled here; the surrounding quotes are the caller's. With an
// apostrophe as the quote, it's becomes it''s.
std::string doubled(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    out.push_back(c);
    if (c == quote) out.push_back(quote);
  }
  return out;
}

// The text includes the opening parenthesis, so the caller adds the operand and then ")". Both
// leaves the switch and shares the final return.
std::string_view trim_function_name(TrimOp op) {
  switch (op) {
    case TrimOp::Leading:
      return "_xlfn._TRO_LEADING(";
    case TrimOp::Trailing:
      return "_xlfn._TRO_TRAILING(";
    case TrimOp::Both:
      break;
  }
  return "_xlfn._TRO_ALL(";
}

std::string_view trim_code_text(TrimOp op) {
  // The table is static because a pending piece keeps a view of the text, not a copy.
  // trimrange_code must give an index from 0 to 3, since it is not checked here.
  static constexpr std::array<std::string_view, 4> kCodes = {"0", "1", "2", "3"};
  return kCodes[static_cast<std::size_t>(trimrange_code(op))];
}

// A null child passes through as nullptr, and add() then leaves it out.
const Expr* child(const std::unique_ptr<Expr>& p) { return p.get(); }

// These powers are handed down with an operand. Only the choice of a trim operator consults the
// power; no visit adds grouping parentheses because of it, as those come from Paren nodes.
constexpr int kPrefixPower = 60;
constexpr int kAtPower = 95;
// Serves the right side of a trim operator as binding_power(op) + 1 serves the right side of an
// ordinary operator in visit_binary.
constexpr int kRangeRightPower = 91;

class Printer {
 public:
  // Zero rows and cols write the references as they stand, and a null coords means nothing is
  // noted. Text is appended after whatever out already holds.
  explicit Printer(std::string& out, std::int64_t rows = 0, std::int64_t cols = 0,
                   PrintedCoords* coords = nullptr)
      : out_(out), rows_(rows), cols_(cols), coords_(coords) {}

  void print(const Expr& root) {
    stack_.push_back(Piece{&root, {}, 0});
    while (!stack_.empty()) {
      // The piece is copied before the pop because visit() pushes onto the same stack, which may
      // reallocate it.
      Piece piece = stack_.back();
      stack_.pop_back();
      if (piece.node) {
        visit(*piece.node, piece.power);
      } else {
        out_.append(piece.text);
      }
    }
  }

 private:
  // A node still to print, with the weakest operator power its place lets
  // the parser apply inside it; or (node == nullptr) a fixed text.
  struct Piece {
    // Borrowed from the tree, which must stay alive and unmoved until print() returns.
    const Expr* node;
    // A view that is read only when the piece is popped, long after the visit that added it. A
    // temporary string must not be passed to add().
    std::string_view text;
    int power;
  };

  // Pieces added between begin() and commit() are printed in the order added.
  void begin() { sequence_.clear(); }
  void add(const Expr* node, int power) {
    if (node) sequence_.push_back(Piece{node, {}, power});
  }
  void add(std::string_view text) { sequence_.push_back(Piece{nullptr, text, 0}); }
  // sequence_ is shared, so one begin/commit pair must end before the next starts. That holds
  // because children are visited from the loop in print(), not from inside their parent's visit.
  void commit() {
    // The stack prints its top first, so the pieces go on in reverse: "(", x, ")" is pushed as
    // ")", x, "(".
    for (auto it = sequence_.rbegin(); it != sequence_.rend(); ++it) stack_.push_back(*it);
  }

  // A sheet name right after ":" is always quoted: bare, it could join the
  // word before the colon into a 3-D reference or start a trim operator.
  bool after_colon() const { return !out_.empty() && out_.back() == ':'; }

  // Text written straight to out_ appears at once, while committed pieces appear after the visit
  // returns. A visit that mixes both must therefore write its direct text first, as the Function
  // case does with its name.
  void visit(const Expr& e, int power) {
    switch (e.kind()) {
      case Expr::Kind::Number: {
        out_.append(formula_number_text(e.get_if<NumberNode>()->value));
        break;
      }
      case Expr::Kind::Text:
        out_.push_back('"');
        out_.append(doubled(e.get_if<TextNode>()->view(), '"'));
        out_.push_back('"');
        break;
      case Expr::Kind::Bool:
        out_.append(e.get_if<BoolNode>()->value ? "TRUE" : "FALSE");
        break;
      case Expr::Kind::Error:
        out_.append(core::as_str(e.get_if<ErrorNode>()->error));
        break;
      case Expr::Kind::Array: {
        const auto& rows = e.get_if<ArrayNode>()->rows;
        begin();
        add("{");
        for (std::size_t r = 0; r < rows.size(); ++r) {
          if (r > 0) add(";");
          for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c > 0) add(",");
            // Separators close off an element on both sides, so no outside operator reaches into
            // it and its power is 0.
            add(&rows[r][c], 0);
          }
        }
        add("}");
        commit();
        break;
      }
      case Expr::Kind::Ref:
        write_ref(*e.get_if<RefExpr>(), ":");
        break;
      case Expr::Kind::Name:
        write_name(e, e.get_if<NameNode>()->name);
        break;
      case Expr::Kind::Structured:
        out_.append(print_structured_ref(*e.get_if<StructuredRef>(), true));
        break;
      case Expr::Kind::Unary:
        visit_unary(e, *e.get_if<UnaryNode>(), power);
        break;
      case Expr::Kind::Binary:
        visit_binary(e, power);
        break;
      case Expr::Kind::Function: {
        const auto& fn = *e.get_if<FunctionNode>();
        // The parser strips one such prefix again.
        if (detail::function_name_needs_prefix(fn.name)) out_.append("_xlws.");
        out_.append(fn.name);
        out_.push_back('(');
        begin();
        add_arguments(fn.args);
        commit();
        break;
      }
      case Expr::Kind::Invoke: {
        const auto& inv = *e.get_if<InvokeNode>();
        begin();
        // The callee opens the printed text of the call, so it inherits the power of the whole
        // node.
        add(child(inv.callee), power);
        add("(");
        add_arguments(inv.args);
        commit();
        break;
      }
      case Expr::Kind::Missing:
        // A left-out argument prints nothing; the commas around it keep its place, as in F(1,,2).
        break;
      case Expr::Kind::Paren:
        begin();
        add("(");
        add(child(e.get_if<ParenNode>()->inner), 0);
        add(")");
        commit();
        break;
    }
  }

  // Adds the closing parenthesis but not the opening one, which the caller must already have
  // written or added. An empty list gives "F()".
  void add_arguments(const std::vector<Expr>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (i > 0) add(",");
      add(&args[i], 0);
    }
    add(")");
  }

  void visit_unary(const Expr& e, const UnaryNode& u, int power) {
    const Expr* operand = child(u.operand);
    begin();
    switch (u.op) {
      case UnaryOp::Neg:
        add("-");
        add(operand, kPrefixPower);
        break;
      case UnaryOp::Plus:
        add("+");
        add(operand, kPrefixPower);
        break;
      case UnaryOp::Percent:
        if (operand) guard_.before_percent(*operand);
        // The operand of a postfix sign still touches whatever stands to its left, so it keeps the
        // outer power instead of getting one of its own.
        add(operand, power);
        add("%");
        break;
      case UnaryOp::ImplicitIntersection:
        // In the function form the parentheses enclose the operand, so its power falls to 0; after
        // a bare "@" it is kAtPower.
        if (guard_.at_is_explicit(e, u)) {
          add("_xlfn.SINGLE(");
          add(operand, 0);
          add(")");
        } else {
          add("@");
          add(operand, kAtPower);
        }
        break;
      case UnaryOp::SpillRef:
        if (operand && operand->is(Expr::Kind::Error)) {
          // A reference destroyed into #REF! prints as #REF!, not #REF!#.
          add(operand, power);
        } else if (guard_.is_explicit(&e)) {
          add("_xlfn.ANCHORARRAY(");
          add(operand, 0);
          add(")");
        } else {
          add(operand, power);
          add("#");
        }
        break;
      case UnaryOp::Trim:
        add_trim(e, u.trim, operand, power);
        break;
    }
    commit();
  }

  // Runs between the begin() and commit() of visit_unary. A range reference or a range operator
  // can carry the trim in place of its colon; any other operand goes into a TRIMRANGE call.
  void add_trim(const Expr& e, TrimOp op, const Expr* operand, int power) {
    if (operand && detail::is_range_ref(*operand)) {
      if (guard_.is_explicit(&e)) {
        add(trim_function_name(op));
        add(operand, 0);
        add(")");
      } else {
        // Written directly, with the trim operator as the separator between the corners. This
        // keeps its place because no piece has been added yet, so the commit() that follows pushes
        // nothing.
        write_ref(*operand->get_if<RefExpr>(), trim_op_text(op));
      }
      return;
    }
    if (operand && detail::is_range_binary(*operand)) {
      const auto& range = *operand->get_if<BinaryNode>();
      if (guard_.trim_as_operator(e, op, range, power)) {
        add(range.left.get(), power);
        add(trim_op_text(op));
        add(range.right.get(), kRangeRightPower);
      } else {
        add(trim_function_name(op));
        add(operand, 0);
        add(")");
      }
      return;
    }
    add("TRIMRANGE(");
    add(operand, 0);
    add(",");
    // The code is given twice, once for rows and once for columns, as one trim operator covers
    // both: code 3 gives TRIMRANGE(x,3,3).
    add(trim_code_text(op));
    add(",");
    add(trim_code_text(op));
    add(")");
  }

  // A left-nested chain is collected into a list and printed link by link.
  void visit_binary(const Expr& e, int power) {
    // For a-b+c the tree is (a-b)+c. The walk down the left side collects "+" and then "-", and
    // stops with node at a. The list is then read backwards, giving a, then "-" and b, then "+"
    // and c.
    links_.clear();
    const Expr* node = &e;
    while (const auto* b = node->get_if<BinaryNode>()) {
      links_.push_back(b);
      // Without a left operand the walk stops on the Binary node itself, which the kind test below
      // then keeps out of the pieces. Adding it would visit the same node again without end.
      if (!b->left) break;
      node = b->left.get();
    }
    texts_.clear();
    // texts_[i] belongs to links_[i], so both lists must keep the same order. The guard sees the
    // links from the outermost inwards, before any operand of the chain is printed.
    for (const BinaryNode* b : links_) texts_.push_back(guard_.before_link(*b));
    begin();
    if (!node->is(Expr::Kind::Binary)) add(node, power);
    for (std::size_t i = links_.size(); i-- > 0;) {
      auto it = links_.begin() + static_cast<std::ptrdiff_t>(i);
      add(texts_[i]);
      // One above the operator's own power, because operators of equal power group to the left: an
      // equal one after this operand belongs to the chain, not inside the operand.
      add(child((*it)->right), detail::binding_power((*it)->op) + 1);
    }
    commit();
  }

  void write_sheet_name(std::string_view name, bool quote) {
    if (quote) {
      out_.push_back('\'');
      out_.append(doubled(name, '\''));
      out_.push_back('\'');
    } else {
      out_.append(name);
    }
  }

  void write_sheet(const RefSheet& sheet) {
    switch (sheet.kind) {
      case RefSheet::Kind::None:
        return;
      case RefSheet::Kind::Single:
        write_sheet_name(sheet.first, after_colon() || sheet_name_needs_quotes(sheet.first));
        break;
      case RefSheet::Kind::Span:
        // One pair of apostrophes encloses both names, so a single name that needs quotes is
        // enough to quote the span: 'Jan 1:March'!A1.
        if (after_colon() || sheet_name_needs_quotes(sheet.first) || sheet_name_needs_quotes(sheet.last)) {
          out_.push_back('\'');
          out_.append(doubled(sheet.first, '\''));
          out_.push_back(':');
          out_.append(doubled(sheet.last, '\''));
          out_.push_back('\'');
        } else {
          out_.append(sheet.first);
          out_.push_back(':');
          out_.append(sheet.last);
        }
        break;
    }
    out_.push_back('!');
  }

  // The separator stands between the two ends of a range and is unused for a single cell. A move
  // changes the target but leaves the sheet as it is.
  void write_ref(const RefExpr& ref, std::string_view separator) {
    if (rows_ != 0 || cols_ != 0) {
      write_target(ref.sheet, offset_relative_target(ref.target, rows_, cols_), separator);
      return;
    }
    write_target(ref.sheet, ref.target, separator);
  }

  void write_target(const RefSheet& sheet, const RefTarget& target, std::string_view separator) {
    write_sheet(sheet);
    if (const auto* c = std::get_if<RefCoord>(&target)) {
      write_noted_coord(*c);
    } else if (const auto* r = std::get_if<RangeTarget>(&target)) {
      write_noted_coord(r->start);
      out_.append(separator);
      write_noted_coord(r->end);
    } else if (const auto* rows = std::get_if<RowsTarget>(&target)) {
      // Whole rows get a flag instead of a span, and one relative end is enough to set it, as in
      // $1:3.
      if (coords_ && (!rows->first_absolute || !rows->last_absolute)) coords_->relative_rows = true;
      detail::write_row(out_, rows->first, rows->first_absolute);
      out_.append(separator);
      detail::write_row(out_, rows->last, rows->last_absolute);
    } else {
      const auto& cols = std::get<ColumnsTarget>(target);
      if (coords_ && (!cols.first_absolute || !cols.last_absolute)) coords_->relative_cols = true;
      detail::write_column(out_, cols.first, cols.first_absolute);
      out_.append(separator);
      detail::write_column(out_, cols.last, cols.last_absolute);
    }
  }

  void write_noted_coord(const RefCoord& c) {
    // Taken after the sheet prefix is written, so the span covers the coordinate alone.
    const std::size_t begin = out_.size();
    detail::write_coord(out_, c);
    if (coords_) {
      coords_->spans.emplace_back(begin, out_.size());
      coords_->written.push_back(c);
    }
  }

  void write_name(const Expr& e, const std::string& name) {
    // The last "!" is the split, so an earlier one stays part of the sheet name. My Sheet!Rate
    // prints as 'My Sheet'!Rate.
    std::size_t bang = name.rfind('!');
    if (bang == std::string::npos) {
      if (guard_.name_has_prefix(e, name)) out_.append("_xleta.");
      out_.append(name);
      return;
    }
    std::string_view sheet(name.data(), bang);
    write_sheet_name(sheet, after_colon() || sheet_name_needs_quotes(sheet));
    // Copies from the "!" onwards, so the mark comes from the name itself and is not added
    // separately.
    out_.append(name, bang, std::string::npos);
  }

  std::string& out_;
  std::int64_t rows_;
  std::int64_t cols_;
  PrintedCoords* coords_;
  std::vector<Piece> stack_;
  std::vector<Piece> sequence_;
  // links_ and texts_ are scratch lists for one visit_binary call. They can be refilled by the
  // next one because the pieces hold copies of the pointers and views.
  std::vector<const BinaryNode*> links_;
  std::vector<std::string_view> texts_;
  PrintGuard guard_;
};

// An empty text has no edge and gives false, so a caller that must treat empty columns apart tests
// for them itself.
bool has_white_space_edge(std::string_view text) {
  return core::trim_white_space(text).size() != text.size();
}

// An apostrophe goes before each of the characters ' [ ] and #, so a[1] becomes a'[1']. An "@" is
// escaped at the front but left alone elsewhere.
std::string escape_column(std::string_view column) {
  std::string out;
  out.reserve(column.size() + 4);
  // A leading "@" would read as the this-row form.
  if (!column.empty() && column.front() == '@') out.push_back('\'');
  for (char c : column) {
    if (c == '\'' || c == '[' || c == ']' || c == '#') out.push_back('\'');
    out.push_back(c);
  }
  return out;
}

// Takes the unescaped column name. Qty can stand as [@Qty], while Unit Price has a space and needs
// [@[Unit Price]].
bool needs_inner_brackets_after_at(std::string_view column) {
  if (has_white_space_edge(column)) return true;
  return column.find_first_of(" #',:[]") != std::string_view::npos;
}

}  // namespace

void write_expr(std::string& out, const Expr& tree) { Printer(out).print(tree); }

void write_formula(const Expr& tree, std::string& out) { write_expr(out, tree); }

void write_formula_moved(const Expr& tree, std::int64_t rows, std::int64_t cols, std::string& out) {
  Printer(out, rows, cols).print(tree);
}

std::string print_formula_noting_coords(const Expr& tree, PrintedCoords& coords) {
  // Drops notes from an earlier call, whose offsets would belong to another text.
  coords = PrintedCoords{};
  std::string out;
  Printer(out, 0, 0, &coords).print(tree);
  return out;
}

void write_coord_moved(const RefCoord& coord, std::int64_t rows, std::int64_t cols, std::string& out) {
  // Only the position moves; the absolute flags are carried over from the original coordinate.
  const core::CellRef moved = offset_relative_cell(coord, rows, cols);
  detail::write_coord(out, RefCoord{moved.row, moved.col, coord.row_absolute, coord.col_absolute});
}

namespace {

bool reads_back_as(std::string_view text, double x) {
  double read = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
  // The whole text must be consumed, so a number followed by other characters fails, as does one
  // out of range for a double.
  return ec == std::errc() && end == text.data() + text.size() && read == x;
}

}  // namespace

std::string formula_number_text(double x) {
  std::string general = core::format_general_number(x);
  // A NaN is unequal even to itself and could not pass the read-back test, so non-finite values
  // leave here with their General text.
  if (!std::isfinite(x) || reads_back_as(general, x)) return general;
  // For 0.1 + 0.2 the General text 0.3 reads back as a different double, so the result is
  // 0.30000000000000004.
  if (general.find('E') == std::string::npos) return core::shortest_plain_decimal(x);
  std::string longer = core::format_exponent(x, 16);
  // The last form needs no test, since 17 significant digits identify any finite double.
  return reads_back_as(longer, x) ? longer : core::format_exponent(x, 17);
}

std::string print_formula(const Expr& tree) {
  std::string out;
  write_expr(out, tree);
  return out;
}

bool sheet_name_needs_quotes(std::string_view name) {
  // Must come first, as the next tests read name[0].
  if (name.empty()) return true;
  if (is_ascii_digit(name[0])) return true;
  // ".5a" bare would start with the number .5.
  if (name[0] == '.' && name.size() > 1 && is_ascii_digit(name[1])) return true;
  // decode_utf8 moves pos past the character it reads, which is why the loop has no step of its
  // own. Letters of any script pass; a space or a hyphen forces quotes.
  for (std::size_t pos = 0; pos < name.size();) {
    char32_t c = core::decode_utf8(name, pos);
    if (!(core::is_alphabetic(c) || core::is_numeric(c) || c == U'_' || c == U'.')) return true;
  }
  // A name such as AB12 passes the character test but would read as a cell.
  if (core::CellRef::parse_a1(name)) return true;
  return core::equals_ascii_ci(name, "TRUE") || core::equals_ascii_ci(name, "FALSE");
}

std::string quote_sheet_name(std::string_view name) {
  if (!sheet_name_needs_quotes(name)) return std::string(name);
  return "'" + doubled(name, '\'') + "'";
}

std::string print_structured_ref(const StructuredRef& ref, bool this_row_shorthand) {
  std::string out = ref.table;
  // The shorthand stands for the this-row item alone; with other items it
  // would lose them.
  bool only_this_row = ref.items.size() == 1 && ref.items[0] == StructuredItem::ThisRow;
  bool short_form = this_row_shorthand && only_this_row;
  // One column or none may take a short form and return early. Column ranges, several items, and
  // an item with a column that the shorthand cannot express fall through to the bracketed list at
  // the end.
  if (ref.first_column && !ref.last_column) {
    const std::string& col = *ref.first_column;
    if (ref.items.empty()) {
      // An empty column needs the second pair of brackets because a plain [] is what a reference
      // without any column prints.
      if (col.empty() || has_white_space_edge(col)) {
        out += "[[" + escape_column(col) + "]]";
      } else {
        out += "[" + escape_column(col) + "]";
      }
      return out;
    }
    // An empty column cannot be written in the shorthand: [@[]] reads as [@].
    if (short_form && !col.empty()) {
      if (needs_inner_brackets_after_at(col)) {
        out += "[@[" + escape_column(col) + "]]";
      } else {
        out += "[@" + escape_column(col) + "]";
      }
      return out;
    }
  } else if (!ref.first_column && !ref.last_column) {
    if (ref.items.empty()) return out + "[]";
    if (short_form) return out + "[@]";
    if (ref.items.size() == 1) return out + "[" + std::string(structured_item_text(ref.items[0])) + "]";
  }
  // Every part has its own brackets inside an outer pair. Items are joined by commas and a column
  // range by a colon, so two items with columns A to C give Table1[[item],[item],[A]:[C]].
  std::string inner;
  for (StructuredItem item : ref.items) {
    if (!inner.empty()) inner += ",";
    inner += "[" + std::string(structured_item_text(item)) + "]";
  }
  if (ref.first_column) {
    // With no items the list starts at the column, so no comma is written: Table1[[A]:[C]].
    if (!inner.empty()) inner += ",";
    inner += "[" + escape_column(*ref.first_column) + "]";
    if (ref.last_column) inner += ":[" + escape_column(*ref.last_column) + "]";
  }
  return out + "[" + inner + "]";
}

}  // namespace tabloom::formula
