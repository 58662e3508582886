// FormulaSharer: one shared formula body per relative form while a sheet is
// read, found by a key made from the text without parsing it.
#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "formula/printer.h"
#include "model/cell.h"

namespace tabloom::model {

// What the scan of a formula text found besides its key.
struct FormulaSharerScan {
  // [begin, end) of every word of the text that reads as a cell address.
  std::vector<std::pair<std::size_t, std::size_t>> cells;
  // No byte of the text is one of the key's own markers (1 and 2), so the
  // key splits back into the text's other parts and its cell addresses in
  // exactly one way.
  bool plain = true;
};

// A word of formula text read as an A1 cell address: uppercase letters and
// digits, each part optionally "$"-flagged, as the printer writes one.
struct SharerCell {
  std::uint32_t col = 0;  // 0-based
  std::uint32_t row = 0;  // 0-based
  bool col_abs = false;
  bool row_abs = false;
};

namespace {

constexpr bool sharer_is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool sharer_is_digit(char c) { return c >= '0' && c <= '9'; }
// The bytes a word of formula text is made of, by table: the scan meets
// every byte of every formula read.
constexpr std::array<bool, 256> kSharerWordBytes = [] {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    table[static_cast<std::size_t>(b)] = sharer_is_upper(c) || sharer_is_digit(c) || (c >= 'a' && c <= 'z') ||
                                         c == '_' || c == '.' || c == '$' || c == '\\' || b >= 0x80;
  }
  return table;
}();
inline bool sharer_is_word_char(char c) { return kSharerWordBytes[static_cast<unsigned char>(c)]; }

void sharer_append_number(std::string& out, std::int64_t n) {
  char digits[24];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, r.ptr);
}

inline std::optional<SharerCell> sharer_parse_cell(std::string_view word) {
  SharerCell cell;
  std::size_t i = 0;
  cell.col_abs = i < word.size() && word[i] == '$';
  if (cell.col_abs) ++i;
  std::uint32_t col = 0;
  std::size_t letters = 0;
  for (; i < word.size() && sharer_is_upper(word[i]); ++i, ++letters)
    col = col * 26 + static_cast<std::uint32_t>(word[i] - 'A' + 1);
  if (letters == 0 || letters > 3 || col > core::kMaxCols) return std::nullopt;
  cell.row_abs = i < word.size() && word[i] == '$';
  if (cell.row_abs) ++i;
  std::uint64_t row = 0;
  std::size_t digits = 0;
  for (; i < word.size() && sharer_is_digit(word[i]); ++i, ++digits) row = row * 10 + static_cast<unsigned>(word[i] - '0');
  // A row written with a leading zero is not how a reference prints, so it
  // never counts as one.
  if (digits == 0 || digits > 7 || i != word.size() || row == 0 || row > core::kMaxRows) return std::nullopt;
  if (word[i - digits] == '0') return std::nullopt;
  cell.col = col - 1;
  cell.row = static_cast<std::uint32_t>(row - 1);
  return cell;
}

// Appends the relative form of `word` when it reads as an A1 cell address;
// false when it does not.
bool sharer_append_cell(std::string& out, std::string_view word, core::CellRef at) {
  const std::optional<SharerCell> cell = sharer_parse_cell(word);
  if (!cell) return false;
  out += '\x01';
  out += cell->col_abs ? 'C' : 'c';
  sharer_append_number(out, cell->col_abs ? std::int64_t{cell->col} : std::int64_t{cell->col} - at.col);
  out += cell->row_abs ? 'R' : 'r';
  sharer_append_number(out, cell->row_abs ? std::int64_t{cell->row} : std::int64_t{cell->row} - at.row);
  out += '\x02';
  return true;
}

// The text with every word that reads as a cell address replaced by its
// place relative to `at`. Texts of formulas that are the same in relative
// form give the same key; the key alone is only a guess (see Shapes).
void sharer_relative_key(std::string_view text, core::CellRef at, std::string& out, FormulaSharerScan& scan) {
  out.clear();
  scan.cells.clear();
  scan.plain = text.find_first_of(std::string_view("\x01\x02", 2)) == std::string_view::npos;
  // Text that is not a cell address is copied in runs: [run, i) is pending.
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // A quoted text or sheet name, its doubled quotes included.
      std::size_t j = i + 1;
      while (j < text.size()) {
        if (text[j] == c) {
          if (j + 1 < text.size() && text[j + 1] == c) {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      i = j;
    } else if (sharer_is_word_char(c)) {
      std::size_t j = i;
      while (j < text.size() && sharer_is_word_char(text[j])) ++j;
      // A word before "(" names a function (LOG10), never a cell.
      const bool call = j < text.size() && text[j] == '(';
      if (!call && !sharer_is_digit(c)) {
        const std::size_t kept = out.size();
        out.append(text, run, i - run);
        if (sharer_append_cell(out, text.substr(i, j - i), at)) {
          scan.cells.emplace_back(i, j);
          run = j;
        } else {
          out.resize(kept);
        }
      }
      i = j;
    } else {
      ++i;
    }
  }
  out.append(text, run, text.size() - run);
}

}  // namespace

// Finding a formula's shape: the key of its text (above) picks the earlier
// body it may share, and the body is taken only when printing it at the new
// cell gives back exactly the text read.
//
// That printing is skipped where its answer is known without it. The printer
// changes nothing but the coordinates of references when it prints a tree
// moved (whole rows and columns aside), so when a body's own text is its
// printed tree and its cell addresses (as the key's scan finds them) are
// exactly the coordinates the printer wrote, the body moved to the new cell
// prints as the body's text with each address moved. A text with the same
// key, its addresses written as the printer writes them (the scan takes no
// other spelling for an address) and no marker bytes of its own, is then
// that text: equal keys give equal other parts and addresses at the same
// relative places.
//
// A sheet's formulas mostly repeat the shape of the one above them, so each
// column remembers the entry its last formula took. An entry that moves by
// its coordinates keeps its text's addresses (read once from its own text),
// and a new text is first matched against that entry directly: the same
// other parts and, at each address, the address moved. Such a text has the
// entry's key and meets every other condition above, so the answer is the
// one the key would give, without the key built or looked up.
struct FormulaSharer::Shapes {
  enum class Moves : std::uint8_t { Unknown, ByCoordinates, ByPrinting };
  // An address of the entry's text: where it stands and what it says.
  struct Address {
    std::size_t begin = 0;
    std::size_t end = 0;
    SharerCell cell;
  };
  struct Entry {
    Entry(SavedFormula b, core::CellRef a) : base(std::move(b)), at(a) {}
    SavedFormula base;
    core::CellRef at;
    // Decided at the first text that finds this entry.
    Moves moves = Moves::Unknown;
    bool rows_fixed = false;  // a whole-row reference moves with the rows
    bool cols_fixed = false;  // a whole-column reference moves with the columns
    // With ByCoordinates: the addresses of the text, in order.
    std::vector<Address> addresses;
  };
  std::unordered_map<std::string, Entry> by_key;
  // The text of an entry with its addresses moved by (rows, cols), kept
  // for the last move a column asked for: the next row down changes only
  // the digits of the addresses whose row moves.
  struct MovedText {
    std::string text;
    std::int64_t rows = 0;
    std::int64_t cols = 0;
    bool built = false;  // `text` is the move by (rows, cols), or `valid` is false
    bool valid = false;  // every moved address is on the sheet
    // [begin, end) in `text` of the row digits of each address whose row moves.
    std::vector<std::pair<std::size_t, std::size_t>> row_digits;
    std::int64_t last_row = -1;  // the largest moved row among those (0-based)
  };
  struct Column {
    Entry* entry = nullptr;  // the entry its last formula found or made
    MovedText moved;         // of that entry
  };
  std::vector<Column> last_in_col;
  std::string key;
  FormulaSharerScan scan;
  std::string printed;
  std::size_t bodies = 0;
  bool by_printing = false;

  void scan_text(std::string_view text, core::CellRef at) { sharer_relative_key(text, at, key, scan); }

  // Whether the entry's text moves by its coordinates alone (see above).
  static void decide_moves(Entry& e) {
    const SavedFormula::Body& body = e.base.body();
    formula::PrintedCoords coords;
    const std::string printed = formula::print_formula_noting_coords(*body.tree, coords);
    std::string key;
    FormulaSharerScan scan;
    sharer_relative_key(body.text, e.at, key, scan);
    const bool direct = scan.plain && printed == body.text && coords.spans == scan.cells;
    e.moves = direct ? Moves::ByCoordinates : Moves::ByPrinting;
    e.rows_fixed = coords.relative_rows;
    e.cols_fixed = coords.relative_cols;
    if (!direct) return;
    e.addresses.reserve(scan.cells.size());
    for (const auto& [begin, end] : scan.cells) {
      const std::string_view word = std::string_view(body.text).substr(begin, end - begin);
      e.addresses.push_back(Address{begin, end, *sharer_parse_cell(word)});
    }
  }

  // Whether the formula moved by (rows, cols) from the entry can stand as
  // the entry's body with that offset, without printing it.
  static bool moves_by_offset(const Entry& e, std::int64_t rows, std::int64_t cols) {
    return e.moves == Moves::ByCoordinates && !(e.rows_fixed && rows != 0) && !(e.cols_fixed && cols != 0);
  }

  static bool same_fields(const Entry& e, const SavedFormula::Body* want) {
    if (want == nullptr) return true;
    const SavedFormula::Body& have = e.base.body();
    return have.legacy_implicit == want->legacy_implicit && have.file_functions == want->file_functions;
  }

  // Makes `m` the entry's text with each address moved by (rows, cols),
  // spelled as the printer spells it; not valid when an address leaves the
  // sheet.
  static void build_moved_text(const Entry& e, std::int64_t rows, std::int64_t cols, MovedText& m) {
    const std::string& base = e.base.body().text;
    m.text.clear();
    m.row_digits.clear();
    m.rows = rows;
    m.cols = cols;
    m.built = true;
    m.valid = false;
    m.last_row = -1;
    std::size_t from = 0;
    for (const Address& a : e.addresses) {
      m.text.append(base, from, a.begin - from);
      const std::int64_t col = a.cell.col_abs ? a.cell.col : std::int64_t{a.cell.col} + cols;
      const std::int64_t row = a.cell.row_abs ? a.cell.row : std::int64_t{a.cell.row} + rows;
      if (col < 0 || col >= std::int64_t{core::kMaxCols} || row < 0 || row >= std::int64_t{core::kMaxRows}) return;
      if (a.cell.col_abs) m.text += '$';
      m.text += core::column_letters(static_cast<std::uint32_t>(col));
      if (a.cell.row_abs) m.text += '$';
      const std::size_t digits = m.text.size();
      sharer_append_number(m.text, row + 1);
      if (!a.cell.row_abs) {
        m.row_digits.emplace_back(digits, m.text.size());
        m.last_row = std::max(m.last_row, row);
      }
      from = a.end;
    }
    m.text.append(base, from, base.size() - from);
    m.valid = true;
  }

  // The move of `m` one row further down, in place: each moving row's
  // digits counted up by one. False (nothing changed) when a row would
  // gain a digit or leave the sheet.
  static bool step_moved_text(MovedText& m) {
    if (!m.built || !m.valid || m.last_row + 1 >= std::int64_t{core::kMaxRows}) return false;
    for (const auto& [begin, end] : m.row_digits) {
      if (m.text.find_first_not_of('9', begin) >= end) return false;
    }
    for (const auto& [begin, end] : m.row_digits) {
      std::size_t i = end;
      while (m.text[--i] == '9') m.text[i] = '0';
      ++m.text[i];
    }
    ++m.rows;
    ++m.last_row;
    return true;
  }

  // Whether `text` is the entry's text with each address moved by
  // (rows, cols), the move kept in `m` for the next row. An address reads
  // the same as its cell only when it is spelled as the printer spells it,
  // and the moved text spells every address so.
  static bool is_moved_text(const Entry& e, std::string_view text, std::int64_t rows, std::int64_t cols,
                            MovedText& m) {
    const bool kept = m.built && m.rows == rows && m.cols == cols;
    if (!kept && !(m.built && m.cols == cols && m.rows + 1 == rows && step_moved_text(m))) {
      build_moved_text(e, rows, cols, m);
    }
    return m.valid && text == m.text;
  }

  // The formula of the column's last entry moved to `at`, when `text` is
  // that entry's text moved there.
  std::optional<SavedFormula> column_match(std::string_view text, core::CellRef at, const SavedFormula::Body* want) {
    if (by_printing || at.col >= last_in_col.size() || last_in_col[at.col].entry == nullptr) return std::nullopt;
    Column& column = last_in_col[at.col];
    Entry& e = *column.entry;
    if (!same_fields(e, want)) return std::nullopt;
    if (e.moves == Moves::Unknown) decide_moves(e);
    const std::int64_t rows = std::int64_t{at.row} - e.at.row;
    const std::int64_t cols = std::int64_t{at.col} - e.at.col;
    if (!moves_by_offset(e, rows, cols) || !is_moved_text(e, text, rows, cols, column.moved)) return std::nullopt;
    return SavedFormula(e.base.body_, static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols));
  }

  void note_column(core::CellRef at, Entry& e) {
    if (at.col >= last_in_col.size()) last_in_col.resize(std::size_t{at.col} + 1);
    Column& column = last_in_col[at.col];
    if (column.entry != &e) column.moved.built = false;
    column.entry = &e;
  }

  // The formula of the entry for the current key moved to `at`, when its
  // text there is `text` and (with `want`) its other fields are want's.
  std::optional<SavedFormula> moved_match(std::string_view text, core::CellRef at, const SavedFormula::Body* want) {
    const auto it = by_key.find(key);
    if (it == by_key.end()) return std::nullopt;
    Entry& e = it->second;
    if (!same_fields(e, want)) return std::nullopt;
    const std::int64_t rows = std::int64_t{at.row} - e.at.row;
    const std::int64_t cols = std::int64_t{at.col} - e.at.col;
    if (e.moves == Moves::Unknown && !by_printing) decide_moves(e);
    // Every moved coordinate is then an address of the text, so on the
    // sheet: the base (never itself moved) needs no walk to show it.
    if (moves_by_offset(e, rows, cols) && scan.plain) {
      note_column(at, e);
      return SavedFormula(e.base.body_, static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols));
    }
    std::optional<SavedFormula> moved = e.base.moved_by(rows, cols);
    if (!moved) return std::nullopt;
    printed.clear();
    moved->append_text(printed);
    if (printed != text) return std::nullopt;
    note_column(at, e);
    return moved;
  }

  // The earlier body `text` at `at` shares, if any: first the column's.
  std::optional<SavedFormula> find(std::string_view text, core::CellRef at, const SavedFormula::Body* want) {
    if (std::optional<SavedFormula> same = column_match(text, at, want)) return same;
    scan_text(text, at);
    return moved_match(text, at, want);
  }

  void remember(const SavedFormula& parsed, core::CellRef at) {
    ++bodies;
    if (!parsed.cached_expr()) return;
    const auto [it, made] = by_key.try_emplace(key, parsed, at);
    if (made) note_column(at, it->second);
  }
};

FormulaSharer::FormulaSharer(Confirm confirm) : shapes_(std::make_unique<Shapes>()) {
  shapes_->by_printing = confirm == Confirm::Printing;
}
FormulaSharer::~FormulaSharer() = default;

SavedFormula FormulaSharer::share(SavedFormula fields, core::CellRef at) {
  if (!fields.body_ || fields.body_->array || fields.shifted()) return std::move(fields).with_parsed_tree();
  if (auto moved = shapes_->find(fields.body_->text, at, fields.body_.get())) return std::move(*moved);
  SavedFormula parsed = std::move(fields).with_parsed_tree();
  shapes_->remember(parsed, at);
  return parsed;
}

SavedFormula FormulaSharer::share_tree(SavedFormula parsed, core::CellRef at) {
  if (!parsed.body_ || parsed.body_->array || parsed.shifted()) return parsed;
  if (auto moved = shapes_->find(parsed.body_->text, at, parsed.body_.get())) return std::move(*moved);
  shapes_->remember(parsed, at);
  return parsed;
}

std::optional<SavedFormula> FormulaSharer::find_text(std::string_view text, core::CellRef at) {
  return shapes_->find(text, at, nullptr);
}

std::size_t FormulaSharer::body_count() const { return shapes_->bodies; }

}  // namespace tabloom::model
