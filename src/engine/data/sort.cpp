// Sorting a block's rows or columns on a working copy: entries built once
// per line and key, a stable sort of line numbers, then one move of every
// cell with its formula re-pointed, of row records and of anchored objects.
#include "engine/data/sort.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

#include "core/general_number.h"
#include "core/unicode.h"
#include "core/value.h"
#include "engine/document.h"
#include "engine/edit/edit_upkeep.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "formula/adjust.h"
#include "formula/lexer.h"
#include "model/chart.h"
#include "model/sheet.h"
#include "model/style.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::CellRef;
using core::Ordering;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;

// Reorders the lines of a block, a line being a row or a column by orientation. run_sort checks
// the request, drops the header line, has sort_permutation work out the new order and lets
// move_lines apply it inside one edit. The two share a permutation of line numbers counted from
// the body's start, where perm[i] is the old line that ends up at position i. The inverse, which
// gives an old line's new position, is used for anchored objects. Nothing is moved or marked as
// changed when the order comes out as it was.
constexpr std::uint32_t kNoRank = std::numeric_limits<std::uint32_t>::max();

// The entry of one line and key, built once before the lines are ordered.
struct SortEntry {
  Value value;
  // The collation key of an ASCII text, computed once: its first sixteen
  // bytes in lower case, big-endian, zero-padded. Texts with different keys
  // order as their keys do; equal keys of texts that fit whole are equal texts.
  std::uint64_t key_hi = 0;
  std::uint64_t key_lo = 0;
  // Stays false for values that are not text and for texts with a non-ASCII or NUL byte; the key
  // words then mean nothing and must not be compared.
  bool has_text_key = false;
  // True when the text has at most sixteen bytes, so the key lost nothing but letter case.
  bool key_whole = false;
  std::uint32_t color = 0;       // 0x00RRGGBB, kNoRank for automatic
  std::uint32_t list = kNoRank;  // position in the custom list, kNoRank when unlisted
};

constexpr std::size_t kTextKeyBytes = 16;

// Shifts the bytes in from the right, eight to a word, so comparing the words as numbers compares
// the texts byte by byte. "Ab" gives key_hi 0x6162000000000000 and key_lo 0. The entry is written
// after the loop, so an early return leaves it without a key.
void set_text_key(SortEntry& e) {
  const std::optional<std::string_view> text = e.value.as_text();
  if (!text) return;
  std::uint64_t words[2] = {0, 0};
  for (std::size_t i = 0; i < kTextKeyBytes; ++i) {
    const unsigned char c = i < text->size() ? static_cast<unsigned char>((*text)[i]) : 0;
    // A NUL inside the text would look like padding: "a" and "a" followed by NUL would share one
    // key.
    if (c >= 0x80 || (c == 0 && i < text->size())) return;  // non-ASCII or NUL: the full order decides
    std::uint64_t& word = words[i / 8];
    word = (word << 8) | static_cast<unsigned char>(core::ascii_lower(static_cast<char>(c)));
  }
  e.key_hi = words[0];
  e.key_lo = words[1];
  e.has_text_key = true;
  e.key_whole = text->size() <= kTextKeyBytes;
}

std::uint32_t line_count(const RangeRef& body, SortOrientation orientation) {
  return orientation == SortOrientation::Rows ? body.row_count() : body.col_count();
}

// The line counts from the body's start, but the index is an absolute column (or row, when columns
// are sorted) of the sheet.
CellRef key_cell(const RangeRef& body, SortOrientation orientation, std::uint32_t line, std::uint32_t index) {
  return orientation == SortOrientation::Rows ? CellRef{body.start.row + line, index}
                                              : CellRef{index, body.start.col + line};
}

std::uint32_t color_rank(const model::Workbook& workbook, const model::Sheet& sheet, CellRef at,
                         std::string_view by) {
  const bool fill = by == "cellColor";
  // A key that is not by colour gets 0 without a style lookup; key_order reads the colour just for
  // keys that are not by values.
  if (!fill && by != "fontColor") return 0;
  const model::Style& style = workbook.styles.get(sheet.style_at(at.row, at.col));
  const std::optional<model::RgbTriple> rgb =
      (fill ? style.fill.fg : style.font.color).resolve(workbook.theme);
  if (!rgb) return kNoRank;
  // Red 255, green 128, blue 0 packs to 0xFF8000. No packed colour exceeds 0xFFFFFF, so kNoRank
  // stays apart from them and ranks after them.
  return (std::uint32_t{rgb->r} << 16) | (std::uint32_t{rgb->g} << 8) | rgb->b;
}

// Gives the position of the first list entry equal to the text, ignoring ASCII case; other bytes
// must match exactly. A value that is not text, such as a number, is unlisted even if an entry
// spells it the same way.
std::uint32_t list_rank(const Value& value, const std::vector<std::string>& list) {
  const std::optional<std::string_view> text = value.as_text();
  if (!text) return kNoRank;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Equal sizes are also what keeps list[i][k] within the entry in the loop below.
    if (list[i].size() != text->size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < text->size() && same; ++k) {
      same = core::ascii_lower((*text)[k]) == core::ascii_lower(list[i][k]);
    }
    // The cap keeps a found position from ever reading as kNoRank.
    if (same) return static_cast<std::uint32_t>(std::min<std::size_t>(i, kNoRank - 1));
  }
  return kNoRank;
}

bool is_lower_ascii(char c) { return c >= 'a' && c <= 'z'; }

// Texts equal but for case: the one with a lower-case letter at the first
// differing position goes first.
Ordering case_order(const Value& a, const Value& b) {
  const std::optional<std::string_view> s = a.as_text();
  const std::optional<std::string_view> t = b.as_text();
  if (!s || !t) return Ordering::Equal;
  const std::size_t n = std::min(s->size(), t->size());
  for (std::size_t i = 0; i < n; ++i) {
    if ((*s)[i] == (*t)[i]) continue;
    const bool ls = is_lower_ascii((*s)[i]);
    const bool lt = is_lower_ascii((*t)[i]);
    // Two lower-case letters, or two bytes that are not lower case, give case no say, and the
    // search stops at this first difference. For "apple" and "Apple" it stops at position 0, and
    // "apple" goes first.
    if (ls == lt) return Ordering::Equal;
    return ls ? Ordering::Less : Ordering::Greater;
  }
  return Ordering::Equal;
}

Ordering value_order(const SortEntry& ea, const SortEntry& eb, bool match_case) {
  const Value& a = ea.value;
  const Value& b = eb.value;
  Ordering order;
  // Different keys settle the order without reading the texts, and case plays no part in them
  // because the keys are in lower case.
  if (ea.has_text_key && eb.has_text_key) {
    if (ea.key_hi != eb.key_hi) return ea.key_hi < eb.key_hi ? Ordering::Less : Ordering::Greater;
    if (ea.key_lo != eb.key_lo) return ea.key_lo < eb.key_lo ? Ordering::Less : Ordering::Greater;
    // Both texts must be whole: a 16-byte text and a 17-byte text that begins with it have equal
    // keys but are not equal.
    order = ea.key_whole && eb.key_whole ? Ordering::Equal : Value::sort_compare(a, b);
  } else {
    order = Value::sort_compare(a, b);
  }
  // Case breaks ties between otherwise equal values; it never overrides an order already found.
  if (order != Ordering::Equal || !match_case) return order;
  return case_order(a, b);
}

Ordering reversed(Ordering o) {
  if (o == Ordering::Less) return Ordering::Greater;
  if (o == Ordering::Greater) return Ordering::Less;
  return o;
}

Ordering key_order(const SortKey& key, bool by_values, const SortEntry& a, const SortEntry& b,
                   bool match_case) {
  const bool ea = a.value.is_empty();
  const bool eb = b.value.is_empty();
  // Returned before the direction is applied, so a line with an empty key value goes after a
  // filled one in descending order as well as ascending. This holds for colour keys too.
  if (ea != eb) return ea ? Ordering::Greater : Ordering::Less;
  Ordering order;
  if (!by_values) {
    order = a.color < b.color ? Ordering::Less : (b.color < a.color ? Ordering::Greater : Ordering::Equal);
  } else if (!key.custom_list || (a.list == kNoRank && b.list == kNoRank)) {
    // In a descending list sort two unlisted values tie, so later keys or their old positions
    // order them. In an ascending one they fall through to the ordinary value order.
    if (key.custom_list && key.descending) return Ordering::Equal;
    order = value_order(a, b, match_case);
  } else {
    // At least one value is listed here. kNoRank is the largest rank, so ascending order puts
    // unlisted values after listed ones.
    order = a.list < b.list ? Ordering::Less : (b.list < a.list ? Ordering::Greater : Ordering::Equal);
  }
  return key.descending && !ea ? reversed(order) : order;
}

// Row records follow their rows; each row keeps its own hidden flag.
void move_row_records(model::Sheet& sheet, const RangeRef& body, const std::vector<std::uint32_t>& perm) {
  // The records are copied out first because the loop below overwrites rows that later positions
  // still have to read from.
  std::vector<std::optional<model::LineInfo>> before(perm.size());
  for (std::uint32_t i = 0; i < perm.size(); ++i) {
    if (auto it = sheet.rows.find(body.start.row + i); it != sheet.rows.end()) before[i] = it->second;
  }
  for (std::uint32_t i = 0; i < perm.size(); ++i) {
    const std::uint32_t row = body.start.row + i;
    const std::optional<model::LineInfo>& source = before[perm[i]];
    // Hidden is read from the record at the destination, not the source: if row 5 is hidden and
    // its data moves to row 2, row 5 stays hidden and row 2 keeps its own state.
    const bool hidden = before[i] ? before[i]->hidden : false;
    if (source) {
      model::LineInfo info = *source;
      info.hidden = hidden;
      sheet.rows[row] = info;
    } else if (sheet.rows.contains(row)) {
      // The arriving row had no record, so the size left by the previous one is dropped; the rest
      // of the record, its hidden flag included, stays.
      sheet.rows[row].size.reset();
    }
  }
}

// Where an object's far corner lies: the cell and the distances inside it.
struct EndCorner {
  CellRef cell;
  double inner_x = 0.0;
  double inner_y = 0.0;
};

// Adds the anchor's offset and size to the cell's position, then finds the cell at that point.
// Negative sizes count as zero, so the corner is never before the object's start.
EndCorner end_corner(const model::Sheet& sheet, const model::Anchor& anchor) {
  const double x = sheet.col_offset(anchor.cell.col) + anchor.dx + std::max(anchor.width, 0.0f);
  const double y = sheet.row_offset(anchor.cell.row) + anchor.dy + std::max(anchor.height, 0.0f);
  const CellRef cell{sheet.row_at_offset(y), sheet.col_at_offset(x)};
  return EndCorner{cell, x - sheet.col_offset(cell.col), y - sheet.row_offset(cell.row)};
}

// Objects anchored in the body move with their line; one that is moved and
// sized with cells and ends inside the body's lines also takes the size its
// moved corners give. Absolute objects stay.
class AnchorMover {
 public:
  // Call measure for all collections before the sheet changes, then move for the same collections
  // in the same order, with no objects added or removed in between. The corners are matched to
  // objects by position alone.
  AnchorMover(const RangeRef& body, SortOrientation orientation) : body_(body), orientation_(orientation) {}

  // Before anything moves: the far corners on the unsorted sheet.
  template <class Objects>
  void measure(const model::Sheet& sheet, const Objects& objects) {
    for (const auto& object : objects) ends_.push_back(end_corner(sheet, object.anchor));
  }

  // After cells and row records moved; objects in the order measured.
  template <class Objects>
  void move(const model::Sheet& sheet, Objects& objects, const std::vector<std::uint32_t>& inverse) {
    for (auto& object : objects) {
      // Taken before the skip below, so objects that stay put still use up their corner and the
      // following ones remain matched.
      const EndCorner end = ends_[next_++];
      model::Anchor& anchor = object.anchor;
      if (anchor.mode == model::AnchorMode::Absolute || !body_.contains(anchor.cell)) continue;
      model::Anchor moved = anchor;
      moved.cell = moved_line(anchor.cell, inverse);
      // Tests just the sorted direction; in a row sort the object may reach past the body's side
      // columns and still be resized.
      const bool end_inside = rows() ? end.cell.row >= body_.start.row && end.cell.row <= body_.end.row
                                     : end.cell.col >= body_.start.col && end.cell.col <= body_.end.col;
      if (anchor.mode == model::AnchorMode::MoveAndSize && end_inside) {
        const CellRef far = moved_line(end.cell, inverse);
        // The offsets come from the sheet after the move, so they reflect the new row heights.
        const double width =
            sheet.col_offset(far.col) + end.inner_x - (sheet.col_offset(moved.cell.col) + moved.dx);
        const double height =
            sheet.row_offset(far.row) + end.inner_y - (sheet.row_offset(moved.cell.row) + moved.dy);
        moved.width = static_cast<float>(std::max(width, 0.0));
        // The end line may land above the start line, which makes the distance negative; the
        // object then gets zero height.
        moved.height = static_cast<float>(std::max(height, 0.0));
      }
      if (!(moved == anchor)) anchor = moved;
    }
  }

 private:
  bool rows() const { return orientation_ == SortOrientation::Rows; }
  // Changes the coordinate in the sorted direction and returns cells outside the body's lines as
  // they are. That range test also keeps the index into inverse valid.
  CellRef moved_line(CellRef cell, const std::vector<std::uint32_t>& inverse) const {
    if (rows() && cell.row >= body_.start.row && cell.row <= body_.end.row) {
      cell.row = body_.start.row + inverse[cell.row - body_.start.row];
    } else if (!rows() && cell.col >= body_.start.col && cell.col <= body_.end.col) {
      cell.col = body_.start.col + inverse[cell.col - body_.start.col];
    }
    return cell;
  }

  RangeRef body_;
  SortOrientation orientation_;
  std::vector<EndCorner> ends_;
  // Runs on across the move calls, so charts continue where images ended.
  std::size_t next_ = 0;
};

// Reads the whole block into a buffer, then writes it, since a cell being written may be the
// source of another line. perm must hold each line of the body exactly once.
void move_lines(model::Sheet& sheet, const RangeRef& body, SortOrientation orientation,
                const std::vector<std::uint32_t>& perm) {
  const bool by_rows = orientation == SortOrientation::Rows;
  const std::uint32_t others = by_rows ? body.col_count() : body.row_count();
  auto at = [&](std::uint32_t line, std::uint32_t other) {
    return by_rows ? CellRef{body.start.row + line, body.start.col + other}
                   : CellRef{body.start.row + other, body.start.col + line};
  };
  struct Moved {
    CellRef to;
    std::optional<model::Cell> cell;
    std::optional<model::CellPicture> picture;
  };
  // Far corners depend on row heights, which move_row_records changes, so they are measured before
  // anything is written.
  AnchorMover anchors(body, orientation);
  anchors.measure(sheet, sheet.images);
  anchors.measure(sheet, sheet.charts);
  anchors.measure(sheet, sheet.shapes);
  std::vector<Moved> moves;
  // The cast makes the product a size_t, so it is not cut to 32 bits.
  moves.reserve(static_cast<std::size_t>(perm.size()) * others);
  for (std::uint32_t i = 0; i < perm.size(); ++i) {
    for (std::uint32_t p = 0; p < others; ++p) {
      const CellRef from = at(perm[i], p);
      const CellRef to = at(i, p);
      Moved m{to, std::nullopt, std::nullopt};
      // A source without a cell leaves this empty, and the write pass then removes whatever cell
      // the destination held.
      if (const std::optional<model::CellView> view = sheet.cell(from))
        m.cell = cell_moved_to(view->to_cell(), from, to);
      if (auto pic = sheet.cell_pictures.find(from); pic != sheet.cell_pictures.end())
        m.picture = pic->second;
      moves.push_back(std::move(m));
    }
  }
  for (Moved& m : moves) {
    if (m.cell) {
      sheet.set_cell(m.to.row, m.to.col, std::move(*m.cell));
    } else {
      sheet.remove_cell(m.to.row, m.to.col);
    }
    // Clears the picture of the line that was here; otherwise it would stay behind when the
    // arriving line has none.
    sheet.cell_pictures.erase(m.to);
  }
  for (Moved& m : moves) {
    if (m.picture) sheet.cell_pictures.insert_or_assign(m.to, std::move(*m.picture));
  }
  // Must come before the anchors move, because their new heights are computed from row offsets. A
  // column sort moves no line records, so column widths stay in place.
  if (by_rows) move_row_records(sheet, body, perm);
  std::vector<std::uint32_t> inverse(perm.size());
  for (std::uint32_t i = 0; i < perm.size(); ++i) inverse[perm[i]] = i;
  // Same order of collections as the measure calls above.
  anchors.move(sheet, sheet.images, inverse);
  anchors.move(sheet, sheet.charts, inverse);
  anchors.move(sheet, sheet.shapes, inverse);
}

}  // namespace

// Shifts the relative references by the distance moved, so =A5*$B$1 in row 5 moved to row 2
// becomes =A2*$B$1. A formula that does not parse travels with its text unchanged.
model::Cell cell_moved_to(model::Cell cell, CellRef from, CellRef to) {
  if (!cell.formula || from == to) return cell;
  formula::ParseResult<formula::Expr> tree = cell.formula->expr();
  if (!tree.ok()) return cell;
  // Widened to signed 64 bits before subtracting: from row 5 to row 2 must give -3, where unsigned
  // 32-bit arithmetic would wrap.
  const std::int64_t dr = std::int64_t{to.row} - from.row;
  const std::int64_t dc = std::int64_t{to.col} - from.col;
  // Builds a new formula object, as the old one is shared and the unmoved cell may still refer to
  // it.
  cell.formula = std::make_shared<const model::SavedFormula>(model::SavedFormula::with_expr(
      *cell.formula, formula::offset_relative_refs(std::move(tree).value(), dr, dc)));
  return cell;
}

RangeRef sort_body(const RangeRef& target, bool header, SortOrientation orientation) {
  // A single-line target is kept whole even with a header, because skipping that line would leave
  // the start past the end. With a header, A1:C10 becomes A2:C10.
  if (!header || line_count(target, orientation) < 2) return target;
  RangeRef body = target;
  if (orientation == SortOrientation::Rows) {
    ++body.start.row;
  } else {
    ++body.start.col;
  }
  return body;
}

std::vector<std::uint32_t> sort_permutation(const model::Workbook& workbook, const model::Sheet& sheet,
                                            const RangeRef& body, const std::vector<SortKey>& keys,
                                            SortOrientation orientation, bool match_case) {
  const std::uint32_t n = line_count(body, orientation);
  const std::size_t k = keys.size();
  // Entries line-major, so one comparison reads neighbouring memory.
  std::vector<SortEntry> entries(static_cast<std::size_t>(n) * k);
  for (std::uint32_t line = 0; line < n; ++line) {
    for (std::size_t j = 0; j < k; ++j) {
      const SortKey& key = keys[j];
      const CellRef cell = key_cell(body, orientation, line, key.index);
      // Line * k + j is the layout the comparison below relies on when it goes back to the
      // entries.
      SortEntry& e = entries[static_cast<std::size_t>(line) * k + j];
      e.value = sheet.value_at(cell.row, cell.col);
      e.color = color_rank(workbook, sheet, cell, key.by);
      if (key.custom_list) e.list = list_rank(e.value, *key.custom_list);
      set_text_key(e);
    }
  }
  // Without keys the lines keep their order, and run_sort then leaves the sheet alone.
  if (k == 0) {
    std::vector<std::uint32_t> perm(n);
    std::iota(perm.begin(), perm.end(), 0u);
    return perm;
  }
  // The lines are sorted as small items that carry, for their first two
  // keys, what most comparisons need (a number, or a text's collation key)
  // as plain bytes, so items move without touching the values' reference
  // counts and compare without reading the entries; any other comparison
  // goes to the entries themselves.
  constexpr std::size_t kInline = 2;
  std::vector<bool> by_values(k);
  std::vector<bool> plain_key(k);
  for (std::size_t j = 0; j < k; ++j) {
    by_values[j] = keys[j].by == "values";
    // The inline data holds neither list ranks nor letter case, so a key that needs either must go
    // through key_order.
    plain_key[j] = by_values[j] && !keys[j].custom_list && !match_case;
  }
  // None covers what the inline bytes cannot settle, such as blanks, non-ASCII texts and texts
  // longer than sixteen bytes.
  enum class Quick : std::uint8_t { None, Number, WholeText };
  struct QuickKey {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    double number = 0;
    Quick kind = Quick::None;
  };
  struct Item {
    QuickKey quick[kInline];
    std::uint32_t line;
  };
  std::vector<Item> items(n);
  for (std::uint32_t line = 0; line < n; ++line) {
    // The line number leads back to the entries once items have changed places, and it becomes the
    // result.
    items[line].line = line;
    for (std::size_t j = 0; j < std::min(k, kInline); ++j) {
      const SortEntry& e = entries[static_cast<std::size_t>(line) * k + j];
      QuickKey& q = items[line].quick[j];
      if (e.value.is_number()) {
        q.kind = Quick::Number;
        q.number = e.value.number_value();
      } else if (e.has_text_key && e.key_whole) {
        q.kind = Quick::WholeText;
        q.hi = e.key_hi;
        q.lo = e.key_lo;
      }
    }
  }
  // The quick branches must agree with key_order for the same pair. If they differed, the
  // comparison would contradict itself between pairs and std::stable_sort would have no valid
  // order to work from.
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    for (std::size_t j = 0; j < k; ++j) {
      Ordering o = Ordering::Equal;
      // Both sides must be of the same kind; a number against a text, or a third key, takes the
      // full comparison.
      const bool quick = j < kInline && plain_key[j] && a.quick[j].kind != Quick::None &&
                         a.quick[j].kind == b.quick[j].kind;
      if (quick && a.quick[j].kind == Quick::Number) {
        o = core::compare_numbers(a.quick[j].number, b.quick[j].number);
        if (keys[j].descending) o = reversed(o);
      } else if (quick) {
        // Whole ASCII texts: equal collation keys are equal texts.
        const QuickKey& qa = a.quick[j];
        const QuickKey& qb = b.quick[j];
        if (qa.hi != qb.hi) {
          o = qa.hi < qb.hi ? Ordering::Less : Ordering::Greater;
        } else if (qa.lo != qb.lo) {
          o = qa.lo < qb.lo ? Ordering::Less : Ordering::Greater;
        }
        if (keys[j].descending) o = reversed(o);
      } else {
        o = key_order(keys[j], by_values[j], entries[static_cast<std::size_t>(a.line) * k + j],
                      entries[static_cast<std::size_t>(b.line) * k + j], match_case);
      }
      // The first key that tells the lines apart decides, so later keys matter just for ties.
      if (o != Ordering::Equal) return o == Ordering::Less;
    }
    // Lines equal on all keys compare as not less either way, and the stable sort leaves them in
    // their old order.
    return false;
  });
  std::vector<std::uint32_t> perm(n);
  for (std::uint32_t i = 0; i < n; ++i) perm[i] = items[i].line;
  return perm;
}

CommandResult<JsonValue> run_sort(Engine& engine, const SortRequest& request) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // A protected sheet refuses the sort unless its protection allows sorting. An absent sheet
  // passes here and makes the edit below do nothing.
  if (const model::Sheet* s = doc->workbook->sheet(request.sheet);
      s != nullptr && s->protection && !s->protection->sort) {
    return CommandError::failed("The cell or chart you're trying to change is on a protected sheet.");
  }
  const RangeRef body = sort_body(request.target, request.header, request.orientation);
  // Counted after the header line is taken off, so the limit applies to the cells that could move.
  if (body.cell_count() > kMaxSortCells) return CommandError::invalid_params("data.sort", "range too large");
  JsonValue result = JsonValue::object();
  // Set before the edit, so the caller gets the body's range even when the lines were already in
  // order.
  result.set("sorted", body.to_a1());
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    // Looked up again because the edit works on the context's workbook, not on the document read
    // above.
    model::Sheet* sheet = ctx.workbook.sheet_mut(request.sheet);
    if (sheet == nullptr) return JsonValue();
    for (const RangeRef& merge : sheet->merges) {
      // A merge that touches the body even partly stops the sort before any line is moved, as
      // moving lines would tear it apart.
      if (!merge.is_single_cell() && merge.intersects(body)) {
        return CommandError::failed("To do this, all the merged cells need to be the same size.");
      }
    }
    const std::vector<std::uint32_t> perm =
        sort_permutation(ctx.workbook, *sheet, body, request.keys, request.orientation, request.match_case);
    bool moved = false;
    // Stops at the first displaced line; if there is none, the edit ends without noting a cell or
    // asking for a recalculation.
    for (std::uint32_t i = 0; i < perm.size() && !moved; ++i) moved = perm[i] != i;
    if (!moved) return JsonValue();
    move_lines(*sheet, body, request.orientation, perm);
    // Notes the whole body, including lines that kept their place.
    for (const CellRef pos : body.cells()) ctx.note_changed_cell(request.sheet, pos.row, pos.col);
    ctx.full_recalc = true;
    // Rows a filter hid stay hidden in place while their data moves, so a
    // filtered block is filtered again over its new order.
    if (sheet->autofilter && sheet->autofilter->range.intersects(body))
      refresh_autofilter(ctx.workbook, request.sheet);
    return JsonValue();
  }));
  return result;
}

}  // namespace tabloom::engine
