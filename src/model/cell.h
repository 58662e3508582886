// Worksheet cells and stored formulas: Cell (value, shared formula, style),
// SavedFormula with its cached syntax tree, the file prefixes of newer
// function names, and the formula helpers that belong to stored formulas.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/result.h"
#include "core/value.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::formula {
class Expr;
template <class T>
class ParseResult;
}  // namespace tabloom::formula

namespace tabloom::model {

// Position of a style in the workbook's style table; 0 is the default style.
using StyleId = std::uint32_t;

// The prefix a workbook file stores in front of a newer function's name.
enum class FileFunctionPrefix : std::uint8_t { Xlfn = 0, XlfnXlws = 1 };

// "Xlfn" or "XlfnXlws" (the JSON form).
std::string_view variant_name(FileFunctionPrefix prefix);
// "_xlfn." or "_xlfn._xlws.".
std::string_view prefix_text(FileFunctionPrefix prefix);
// The prefix followed by the name, as the workbook file writer spells a call.
std::string prefixed_name(FileFunctionPrefix prefix, std::string_view name);

// One slot per call of a function, in order of occurrence: the prefix the
// call carried in its file, or none.
using FileFunctionSlots = std::vector<std::optional<FileFunctionPrefix>>;
// Keyed by the function name as written in the tree; ascending byte order.
using FileFunctions = std::map<std::string, FileFunctionSlots, std::less<>>;

using ExprRef = std::shared_ptr<const formula::Expr>;

// A stored formula. Built once and then shared read-only between cells,
// snapshots and copies; every change builds a new one.
class SavedFormula {
 public:
  // The formula text without the leading "=".
  std::string text;
  FileFunctions file_functions;
  // The range of a legacy array formula.
  std::optional<core::RangeRef> array;
  bool legacy_implicit = false;

  SavedFormula() = default;
  // The persisted fields as a file reader found them, without a tree.
  SavedFormula(std::string text, FileFunctions file_functions, std::optional<core::RangeRef> array,
               bool legacy_implicit);

  // Typed text: one leading "=" removed; text that parses is stored in the
  // printed canonical form with its tree, other text as it stands. Never fails.
  static SavedFormula from_text(std::string_view text);
  // The printed form of the tree, with the tree cached.
  static SavedFormula from_expr(formula::Expr tree);
  static SavedFormula from_expr(ExprRef tree);
  // from_expr of the new tree, keeping the old file-prefix entries whose
  // function the new tree still calls exactly as often. array and
  // legacy_implicit are not carried over.
  static SavedFormula with_expr(const SavedFormula& old, formula::Expr tree);
  // The formula stored when a cell with `old` is re-entered with `tree`.
  static SavedFormula from_edit(const SavedFormula& old, formula::Expr tree);

  // A copy of the cached tree, or a fresh parse of the text (whose error is
  // passed on).
  formula::ParseResult<formula::Expr> expr() const;
  // The cached tree shared, or a freshly parsed tree; null when the text
  // does not parse.
  ExprRef expr_view() const;
  // The cached tree, or null when there is none.
  const ExprRef& cached_expr() const { return tree_; }
  // The same persisted fields with the text parsed into the cached tree when
  // it parses (what a file reader stores).
  SavedFormula with_parsed_tree() && ;

  // Equal texts, prefix maps, arrays and flags, and both trees absent or
  // structurally equal.
  bool operator==(const SavedFormula& other) const;

  void write_json(core::json::Writer& w) const;
  // The persisted fields; the text is parsed into the cached tree.
  static core::Result<SavedFormula> read_json(core::json::Source& src);

 private:
  ExprRef tree_;
};

using FormulaRef = std::shared_ptr<const SavedFormula>;

// The shared empty formula reference, for views of cells without formula.
inline const FormulaRef& no_formula() {
  static const FormulaRef none;
  return none;
}

// Two formula references hold equal formulas (both none, the same block, or
// equal records).
bool same_formula(const FormulaRef& a, const FormulaRef& b);

// One worksheet cell. A blank cell (Empty value, no formula, style 0) is
// never stored.
struct Cell {
  core::Value value;
  FormulaRef formula;  // shared; never changed in place
  StyleId style = 0;

  // A cell holding the value, no formula, style 0.
  static Cell from_value(core::Value value);
  // A cell with an Empty value and the formula in a new shared block, style 0.
  static Cell with_formula(SavedFormula formula);

  bool is_blank() const { return value.is_empty() && !formula && style == 0; }
  // A value other than Empty, or a formula (a style alone does not count).
  bool is_filled() const { return !value.is_empty() || formula != nullptr; }
  // "=" and the formula text; a Text value itself; else the value's text.
  std::string input_text() const;

  bool operator==(const Cell& other) const;

  // {"value": ..., "formula": ... or null, "style": n}.
  void write_json(core::json::Writer& w) const;
  static core::Result<Cell> read_json(core::json::Source& src);
};

// The helpers behind Cell, shared with the store's columnar cell views.
std::string input_text_of(const core::Value& value, const FormulaRef& formula);
void write_cell_json(core::json::Writer& w, const core::Value& value, const FormulaRef& formula, StyleId style);

// The structural fingerprint of a tree: one token per node in pre-order.
// Only compared for equality.
std::vector<std::string> formula_shape(const formula::Expr& tree);
// True when any node calls a function named exactly LET or LAMBDA.
bool contains_let_or_lambda(const formula::Expr& tree);
// True when the text, after leading "=" and then white space, starts with
// "LAMBDA(" ignoring ASCII case.
bool is_lambda_definition(std::string_view text);
// Rebuilds the tree giving every call whose name equals one of `names`
// ignoring ASCII case that entry's spelling (the first match in list order).
formula::Expr normalize_function_names(formula::Expr tree, const std::vector<std::string>& names);

}  // namespace tabloom::model
