// The formula printer: syntax trees back to canonical formula text (no
// leading "=", English names, "," between arguments, A1 references), the
// quoting of sheet names and the text of table references.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/ast.h"

namespace tabloom::formula {

// The canonical text of a tree. Never recurses per node, so trees of any
// depth print.
std::string print_formula(const Expr& tree);
// A number as formula text: its General text (at most 15 significant digits)
// when that reads back as the same number, otherwise the shortest text that
// does, so a literal written with more digits keeps its value through a print
// and a parse (5.44999999999999999983 prints 5.45, 0.1234567890123456789
// prints 0.12345678901234568).
std::string formula_number_text(double x);
// Appends the canonical text of the tree to `out`.
void write_formula(const Expr& tree, std::string& out);
void write_expr(std::string& out, const Expr& tree);
// Appends the canonical text the tree would have with the relative parts of
// its references moved by (rows, cols), without building that tree. Parts
// that would leave the sheet wrap around it.
void write_formula_moved(const Expr& tree, std::int64_t rows, std::int64_t cols, std::string& out);

// Where print_formula_noting_coords wrote the coordinates of the references:
// the only parts of the text that write_formula_moved changes, besides whole
// rows and columns with a relative part.
struct PrintedCoords {
  // [begin, end) byte offsets of every cell coordinate written for a
  // reference (a cell, or a corner of a range), in text order.
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  // The coordinate written at each span, in the same order.
  std::vector<RefCoord> written;
  // A whole-row (whole-column) reference with a relative part was written:
  // its text changes when the formula moves by rows (columns).
  bool relative_rows = false;
  bool relative_cols = false;
};
// print_formula, noting where the references' coordinates stand.
std::string print_formula_noting_coords(const Expr& tree, PrintedCoords& coords);
// Appends a coordinate as write_formula_moved prints it in a reference moved
// by (rows, cols): its relative parts moved, wrapping around the sheet. With
// the noted coordinates of a tree's text, splicing these in at the spans
// gives write_formula_moved's text when neither relative_rows nor
// relative_cols is set.
void write_coord_moved(const RefCoord& coord, std::int64_t rows, std::int64_t cols, std::string& out);
// The name as it must stand before "!" in a formula: unchanged when no quotes
// are needed, else in apostrophes with every apostrophe doubled.
std::string quote_sheet_name(std::string_view name);
bool sheet_name_needs_quotes(std::string_view name);

// The text of a table reference; with the this-row shorthand on, a this-row
// reference to one column prints as Table1[@Col].
std::string print_structured_ref(const StructuredRef& ref, bool this_row_shorthand);

}  // namespace tabloom::formula
