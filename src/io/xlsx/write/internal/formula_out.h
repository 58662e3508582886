// Formula text as OOXML stores it: no leading "=", newer functions and
// parameters with their file prefixes, placeholder forms where a program
// reading the file needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formula/ast.h"

#include "model/cell.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

// The stored form of a formula given as program text, for formulas outside
// cells (names, validations, conditional formats, tables, chart series).
std::string formula_to_ooxml(std::string_view program_text);

// Appends the stored form of a cell's formula to `out`; the workbook and
// sheet let bare table names be recognised.
void cell_formula_to_ooxml(const model::SavedFormula& formula, const model::Workbook& workbook,
                           std::size_t sheet_index, std::string& out);

// The stored, XML-escaped text of filled formulas, printed and escaped once
// per shared body: each cell's text is the body's with the coordinates of
// its references moved by the cell's offset, which is what printing the
// moved tree gives. One per sheet written.
class FilledFormulaTexts {
 public:
  FilledFormulaTexts(const model::Workbook& workbook, std::size_t sheet_index)
      : workbook_(workbook), sheet_index_(sheet_index) {}

  // Appends the escaped stored text of a formula filled from its body's
  // tree (one with an offset); false, with nothing appended, for any other
  // formula and for bodies whose text changes in more than coordinates
  // (relative whole rows or columns, rewrites for the file, table names,
  // recorded file prefixes).
  bool append_escaped(const model::SavedFormula& formula, std::string& out);

  static constexpr std::size_t kMaxBodies = 65536;

 private:
  struct Body {
    model::ExprRef tree;  // held, so that no other tree takes its address
    bool usable = false;
    std::string text;  // the escaped text at the body's anchor
    // Where each coordinate stands in `text`, with what it is.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::vector<formula::RefCoord> coords;
  };
  const Body* body_of(const model::SavedFormula& formula);

  const model::Workbook& workbook_;
  std::size_t sheet_index_;
  std::unordered_map<const void*, Body> bodies_;
};

}  // namespace tabloom::io::xlsx
