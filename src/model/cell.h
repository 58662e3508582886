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

class FormulaSharer;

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
//
// Formulas that are the same in relative form (filled or copied formulas)
// share one immutable body: its text and parsed tree as they stand at the
// body's own anchor. Each formula holds the body and its offset from that
// anchor; the text and tree at the formula's own place are the body's with
// every relative part of every reference moved by the offset. A formula made
// from text or a tree has offset zero, so nothing about it depends on where
// it is stored.
class SavedFormula {
 public:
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

  // The formula text without the leading "=", as it stands at this formula's
  // place (printed from the shared tree when the offset is not zero).
  std::string text() const;
  // Appends text() to `out`.
  void append_text(std::string& out) const;
  // The length of text() (printed when the offset is not zero).
  std::size_t text_size() const;
  const FileFunctions& file_functions() const;
  // The range of a legacy array formula.
  const std::optional<core::RangeRef>& array() const;
  bool legacy_implicit() const;

  // The same formula with one persisted field replaced (the tree is kept
  // when the text stays).
  SavedFormula with_text(std::string text) const;
  SavedFormula with_file_functions(FileFunctions file_functions) const;
  SavedFormula with_array(std::optional<core::RangeRef> array) const;
  SavedFormula with_legacy_implicit(bool legacy_implicit) const;
  SavedFormula with_flags(std::optional<core::RangeRef> array, bool legacy_implicit) const;

  // A copy of the tree at this formula's place, or a fresh parse of the
  // text (whose error is passed on).
  formula::ParseResult<formula::Expr> expr() const;
  // The tree at this formula's place: the cached tree shared when the offset
  // is zero, else a moved copy; a fresh parse when there is no cached tree;
  // null when the text does not parse.
  ExprRef expr_view() const;
  // The shared tree as it stands at the body's anchor (its references are
  // off by the offset), or null when there is none. Good for everything that
  // does not read reference coordinates (function names, literals, shape).
  const ExprRef& cached_expr() const;
  // The same persisted fields with the text parsed into the cached tree when
  // it parses (what a file reader stores).
  SavedFormula with_parsed_tree() && ;

  // The rows and columns by which this formula's references stand from the
  // shared tree's.
  std::int32_t row_offset() const { return row_offset_; }
  std::int32_t col_offset() const { return col_offset_; }
  // Identifies the shared body: formulas with the same body are the same in
  // relative form.
  const void* body_id() const { return body_.get(); }
  // This formula's body moved by (rows, cols) more, when every relative part
  // of every reference stays on the sheet; nothing otherwise. The result's
  // text is what copying this formula that far would give.
  std::optional<SavedFormula> moved_by(std::int64_t rows, std::int64_t cols) const;

  // Equal texts, prefix maps, arrays and flags, and both trees absent or
  // structurally equal.
  bool operator==(const SavedFormula& other) const;

  void write_json(core::json::Writer& w) const;
  // The persisted fields; the text is parsed into the cached tree.
  static core::Result<SavedFormula> read_json(core::json::Source& src);
  // The persisted fields without a tree (for FormulaSharer).
  static core::Result<SavedFormula> read_json_fields(core::json::Source& src);

  struct Body;

 private:
  friend class FormulaSharer;
  explicit SavedFormula(std::shared_ptr<const Body> body, std::int32_t rows = 0, std::int32_t cols = 0)
      : body_(std::move(body)), row_offset_(rows), col_offset_(cols) {}
  const Body& body() const;
  static const Body& empty_body();
  // The body as it stands at this formula's place, to be changed and stored
  // unshared.
  Body own_body() const;
  bool shifted() const { return row_offset_ != 0 || col_offset_ != 0; }

  std::shared_ptr<const Body> body_;
  std::int32_t row_offset_ = 0;
  std::int32_t col_offset_ = 0;
};

// What SavedFormula shares: the persisted fields at the body's anchor and
// the parsed tree. Immutable once shared.
struct SavedFormula::Body {
  std::string text;
  FileFunctions file_functions;
  std::optional<core::RangeRef> array;
  bool legacy_implicit = false;
  ExprRef tree;
};

// Asked for every formula of every recalculation: kept inline.
inline const SavedFormula::Body& SavedFormula::body() const { return body_ ? *body_ : empty_body(); }
inline const std::optional<core::RangeRef>& SavedFormula::array() const { return body().array; }
inline bool SavedFormula::legacy_implicit() const { return body().legacy_implicit; }
inline const ExprRef& SavedFormula::cached_expr() const { return body().tree; }

// Gives formulas read from a file one shared body per relative form: a
// formula whose text is an earlier formula's moved to its own cell takes
// that formula's body instead of a parse of its own. One per sheet read.
class FormulaSharer {
 public:
  // How a body found by its key is confirmed: by the shortcut where it
  // gives the answer without printing, or always by printing (the plain
  // reading that the shortcut is tested against).
  enum class Confirm : std::uint8_t { Shortcut, Printing };

  explicit FormulaSharer(Confirm confirm = Confirm::Shortcut);
  ~FormulaSharer();
  FormulaSharer(const FormulaSharer&) = delete;
  FormulaSharer& operator=(const FormulaSharer&) = delete;

  // `fields` (as SavedFormula's persisted-fields constructor makes them) for
  // the cell at `at`: an earlier body moved to `at` when its text there is
  // exactly the text read, else the fields with their text parsed.
  SavedFormula share(SavedFormula fields, core::CellRef at);
  // A formula whose tree the reader already has, shared in the same way when
  // an earlier body moved to `at` prints the same text.
  SavedFormula share_tree(SavedFormula parsed, core::CellRef at);
  // An earlier body moved to `at` when its text there is exactly `text`, for
  // a reader whose other fields follow from the text alone. The caller that
  // finds nothing parses the text and passes the result to share_tree.
  std::optional<SavedFormula> find_text(std::string_view text, core::CellRef at);
  // Distinct bodies made so far.
  std::size_t body_count() const;

 private:
  struct Shapes;
  std::unique_ptr<Shapes> shapes_;
};

using FormulaRef = std::shared_ptr<const SavedFormula>;

// The formula in a new shared block, carved with its neighbours out of a
// larger block: what readers and fills that make many formulas use.
FormulaRef make_formula_ref(SavedFormula formula);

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
  // The same for the cell at `at`, its formula shared through `sharer`.
  static core::Result<Cell> read_json(core::json::Source& src, core::CellRef at, FormulaSharer& sharer);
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
