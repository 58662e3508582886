// Pagination of sheets under their page setup.
#include "engine/print/pages.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "model/chart.h"
#include "model/drawing.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/cell_display.h"
#include "view/cell_layout.h"
#include "view/cell_overflow.h"
#include "view/cell_visual.h"
#include "view/text_measure.h"

namespace tabloom::engine::print {
namespace {

// Keeps the scale above zero, since paginate divides by units_to_points(), which is 0.75 times the
// scale. fit_to_pages stops shrinking once it gets down to this value.
constexpr float kMinFitScale = 0.000001f;

// Names must be stored in lower case without blanks, hyphens or underscores, because paper_size
// reduces the name it is given to that form before comparing. A paper with a single spelling
// leaves the second slot null.
struct PaperRow {
  const char* names[2];
  // In points, 72 to the inch: letter is 8.5 by 11 inches, hence 612 by 792.
  float width;
  float height;
};

constexpr PaperRow kPapers[] = {
    {{"letter", "usletter"}, 612, 792},  {{"legal", "uslegal"}, 612, 1008},   {{"a4", nullptr}, 595.28f, 841.89f},
    {{"a3", nullptr}, 841.89f, 1190.55f}, {{"a5", nullptr}, 419.53f, 595.28f}, {{"tabloid", "11x17"}, 792, 1224},
    {{"ledger", nullptr}, 1224, 792},    {{"executive", nullptr}, 522, 756},  {{"b5", nullptr}, 498.9f, 708.66f},
    {{"b4", nullptr}, 708.66f, 1000.63f},
};

// One direction of a layout: the lines' sizes and what segmenting needs.
struct Axis {
  // A hidden line reports 0, so it stays inside a segment without using any room.
  std::function<float(std::uint32_t)> size;
  std::function<float(std::uint32_t, std::uint32_t)> sum;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  // Taken off the room of each segment, because the headings are repeated on every page.
  float heading = 0;
  std::optional<LineSpan> titles;
  // Borrowed from the layout's settings, so the layout must outlive the axis. Each entry is the
  // index of a line that starts a new segment; the list may be unsorted and hold duplicates.
  const std::vector<std::uint32_t>* breaks = nullptr;
};

// Size of the title lines that lie before line s.
float title_size_before(const Axis& axis, std::uint32_t s) {
  if (!axis.titles || axis.titles->first >= s) return 0;
  return axis.sum(axis.titles->first, std::min(axis.titles->second, s - 1));
}

// Segments past kMaxSegments are not kept, only counted in `*more`, so that
// the pages they would have made can be reported as left out.
std::vector<LineSpan> split_into_segments(const Axis& axis, float available, bool manual_breaks, std::size_t* more,
                                          std::size_t max_segments = kMaxSegments) {
  // A copy is sorted, so the page setup keeps its own order. It stays empty when manual breaks are
  // off, and then size alone decides the cuts.
  std::vector<std::uint32_t> breaks;
  if (manual_breaks && axis.breaks) {
    breaks = *axis.breaks;
    std::sort(breaks.begin(), breaks.end());
  }
  std::vector<LineSpan> segments;
  // The lines s to i - 1 form the open segment and `used` is their size. The axis must have first
  // <= last, since the loop ends only when i meets last.
  std::uint32_t s = axis.first;
  float used = 0;
  auto limit = [&](std::uint32_t start) {
    // At least one unit remains even when headings and titles fill the page, so the walk still
    // advances with about one line per segment.
    return std::max(available - axis.heading - title_size_before(axis, start), 1.0f);
  };
  float room = limit(s);
  // Moves only forward along the sorted breaks. Entries below the current line are dropped, which
  // passes over duplicates and breaks lying before the first line.
  auto next_break = breaks.begin();
  for (std::uint32_t i = axis.first;; ++i) {
    const float x = axis.size(i);
    while (next_break != breaks.end() && *next_break < i) ++next_break;
    const bool is_break = next_break != breaks.end() && *next_break == i;
    // Requiring s < i gives each segment at least one line: a line larger than the page gets a
    // segment of its own, and a break on the very first line makes no empty one. The 0.01 absorbs
    // float rounding. With room for 100 and lines of 40, the third line would reach 120, so the
    // segment closes after two.
    if (s < i && (is_break || x + used > room + 0.01f)) {
      if (segments.size() < max_segments) {
        segments.emplace_back(s, i - 1);
      } else {
        ++*more;
      }
      s = i;
      used = 0;
      // The room can shrink from one segment to the next, as more title lines come to lie before
      // the start.
      room = limit(s);
    }
    used += x;
    // Tested after the line is added because `last` is inclusive.
    if (i == axis.last) break;
  }
  // The loop ends with one segment still open; it is closed here under the same limit.
  if (segments.size() < max_segments) {
    segments.emplace_back(s, axis.last);
  } else {
    ++*more;
  }
  return segments;
}

// Works out page k directly from its position. For 2 row and 3 column segments, page 4 is row 1,
// column 1 when going over then down, and row 0, column 2 when going down then over.
std::vector<PrintPage> order_pages(std::size_t rows, std::size_t cols, model::PageOrder order) {
  std::vector<PrintPage> pages;
  // The limit keeps the first pages in printing order. If either count is 0 the total is 0 as
  // well, so the divisions below never see a zero divisor.
  const std::size_t total = std::min(rows * cols, kMaxPrintPages);
  pages.reserve(total);
  for (std::size_t k = 0; k < total; ++k) {
    if (order == model::PageOrder::OverThenDown) {
      pages.push_back({static_cast<std::uint32_t>(k / cols), static_cast<std::uint32_t>(k % cols)});
    } else {
      pages.push_back({static_cast<std::uint32_t>(k % rows), static_cast<std::uint32_t>(k / rows)});
    }
  }
  return pages;
}

std::optional<LineSpan> clip_titles(std::optional<std::pair<std::uint32_t, std::uint32_t>> titles,
                                    std::uint32_t line_count) {
  if (!titles) return std::nullopt;
  // The pair may come in either order. Titles that begin beyond the sheet are dropped, and long
  // ones are cut to kMaxTitleLines: 0 to 999 becomes 0 to 499.
  const std::uint32_t first = std::min(titles->first, titles->second);
  const std::uint32_t larger = std::max(titles->first, titles->second);
  if (first >= line_count) return std::nullopt;
  return LineSpan{first, std::min({larger, line_count - 1, first + kMaxTitleLines - 1})};
}

// Zero counts as one digit.
int decimal_digits(std::uint64_t n) {
  int digits = 1;
  while (n >= 10) n /= 10, ++digits;
  return digits;
}

// Segments and pages at the layout's current scale.
void paginate(SheetPages& layout, const Axis& rows, const Axis& cols, bool manual_breaks) {
  const auto [width, height] = layout.printable_size();
  // Dividing the printable points by this gives the room in sheet units: 540 points hold 720 units
  // at scale 1 and 1440 at scale 0.5.
  const float per_unit = layout.units_to_points();
  std::size_t more_rows = 0;
  std::size_t more_cols = 0;
  layout.row_segments = split_into_segments(rows, height / per_unit, manual_breaks, &more_rows);
  layout.col_segments = split_into_segments(cols, width / per_unit, manual_breaks, &more_cols);
  // Includes the segments that were counted but not kept, so pages_left_out covers both limits.
  // With 2100 row segments and one column segment, 2000 pages are kept and 100 reported.
  const std::size_t all = (layout.row_segments.size() + more_rows) * (layout.col_segments.size() + more_cols);
  layout.pages = order_pages(layout.row_segments.size(), layout.col_segments.size(), layout.settings.page_order);
  layout.pages_left_out = all - layout.pages.size();
}

// Estimates a scale from the total sizes, then paginates and shrinks until the counts fit. The
// estimate alone may be too large, because lines are not split and each page can end with unused
// room. A `w` or `h` of 0 leaves that direction unlimited.
void fit_to_pages(SheetPages& layout, const Axis& rows, const Axis& cols, std::uint16_t w, std::uint16_t h) {
  auto needed = [](const Axis& axis) {
    float total = axis.sum(axis.first, axis.last) + axis.heading;
    // Titles lying before the range take room as well. They are added once here, though later
    // segments repeat them, which is another reason the estimate can fall short.
    if (axis.titles && axis.titles->first < axis.first) {
      total += axis.sum(axis.titles->first, std::min(axis.titles->second, axis.first - 1));
    }
    return total;
  };
  const auto [width, height] = layout.printable_size();
  // Infinity drops out of the minimum below, so an unlimited direction has no say in the scale.
  const float inf = std::numeric_limits<float>::infinity();
  // One page 540 points wide for columns totalling 1440 units gives 540 / (0.75 * 1440) = 0.5.
  const float sx = w == 0 ? inf : width * w / std::max(0.75f * needed(cols), 1.0f);
  const float sy = h == 0 ? inf : height * h / std::max(0.75f * needed(rows), 1.0f);
  // Fitting only shrinks; a small sheet stays at scale 1.
  layout.scale = std::clamp(std::min({sx, sy, 1.0f}), kMinFitScale, 1.0f);
  // Manual breaks could force more pages than asked for. The flag is stored so that
  // segments_to_extent cuts the same way.
  layout.use_manual_breaks = false;
  for (int attempt = 1;; ++attempt) {
    paginate(layout, rows, cols, false);
    const bool fits = (w == 0 || layout.col_segments.size() <= w) && (h == 0 || layout.row_segments.size() <= h);
    // After the last attempt the scale stays the one these segments were made at.
    if (fits || layout.scale <= kMinFitScale || attempt == kMaxFitAttempts) return;
    // The last attempt comes after at most 39 such steps, at roughly 30% of the estimate, so the
    // result may still exceed the requested counts.
    layout.scale = std::max(layout.scale * 0.97f, kMinFitScale);
  }
}

// The two directions of a layout over its print range.
std::pair<Axis, Axis> layout_axes(const model::Sheet& sheet, const SheetPages& layout) {
  // The lambdas hold this pointer, so the sheet must outlive the returned axes.
  const model::Sheet* sp = &sheet;
  // Values are listed in the order of Axis's fields. Rows take the heading height and columns the
  // heading width.
  Axis rows{[sp](std::uint32_t r) { return sp->row_hidden(r) ? 0.0f : sp->row_height(r); },
            [sp](std::uint32_t a, std::uint32_t b) { return sum_row_sizes(*sp, a, b); },
            layout.print_range.start.row,
            layout.print_range.end.row,
            layout.heading_height,
            layout.title_rows,
            &layout.settings.row_breaks};
  Axis cols{[sp](std::uint32_t c) { return sp->col_hidden(c) ? 0.0f : sp->col_width(c); },
            [sp](std::uint32_t a, std::uint32_t b) { return sum_col_sizes(*sp, a, b); },
            layout.print_range.start.col,
            layout.print_range.end.col,
            layout.heading_width,
            layout.title_cols,
            &layout.settings.col_breaks};
  return {std::move(rows), std::move(cols)};
}

}  // namespace

std::pair<std::vector<LineSpan>, std::vector<LineSpan>> segments_to_extent(const model::Sheet& sheet,
                                                                           const SheetPages& layout,
                                                                           std::uint32_t last_row,
                                                                           std::uint32_t last_col, std::size_t limit) {
  // Works on a copy, so the caller's range is untouched, and the axes' break pointers refer to
  // this local, which lives until the segments are made.
  SheetPages wide = layout;
  wide.print_range = core::RangeRef::make(0, 0, std::min(std::max(last_row, layout.print_range.end.row), core::kLastRow),
                                          std::min(std::max(last_col, layout.print_range.end.col), core::kLastCol));
  const auto [rows, cols] = layout_axes(sheet, wide);
  const auto [width, height] = wide.printable_size();
  const float per_unit = wide.units_to_points();
  // Required by split_into_segments; the count of dropped segments is not passed on.
  std::size_t more = 0;
  return {split_into_segments(rows, height / per_unit, wide.use_manual_breaks, &more, limit),
          split_into_segments(cols, width / per_unit, wide.use_manual_breaks, &more, limit)};
}

std::pair<float, float> SheetPages::printable_size() const {
  // Only the left, right, top and bottom margins reduce the area; the header and footer entries do
  // not.
  return {std::max(page_width - margins[0] - margins[1], 36.0f), std::max(page_height - margins[2] - margins[3], 36.0f)};
}

// "US-Letter" is reduced to "usletter" and matches letter. Only ASCII capitals are folded,
// independent of the locale, and an unknown name gives none.
std::optional<std::pair<float, float>> paper_size(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_' || c == '\t' || c == '\n' || c == '\r') continue;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (const PaperRow& row : kPapers) {
    for (const char* n : row.names) {
      if (n != nullptr && key == n) return std::pair{row.width, row.height};
    }
  }
  return std::nullopt;
}

std::pair<float, float> paper_size_or_letter(std::string_view name) {
  return paper_size(name).value_or(std::pair{612.0f, 792.0f});
}

// Cuts whole rows or columns back to the used range so that the empty rest of the grid makes no
// pages: with data ending at E40, columns A to C become A1:C40. The start is kept. When nothing
// used lies at or beyond the start, only the start cell remains. A bounded range passes through
// unchanged, even over empty cells.
core::RangeRef clip_print_range(const model::Sheet& sheet, const core::RangeRef& range) {
  if (!range.is_whole_rows() && !range.is_whole_columns()) return range;
  const std::optional<core::RangeRef> used = sheet.used_range();
  const core::RangeRef single = core::RangeRef::from_cell(range.start);
  if (!used) return single;
  const std::uint32_t end_row = std::min(range.end.row, used->end.row);
  const std::uint32_t end_col = std::min(range.end.col, used->end.col);
  if (range.start.row > end_row || range.start.col > end_col) return single;
  return core::RangeRef{range.start, core::CellRef{end_row, end_col}};
}

std::optional<core::RangeRef> sheet_print_range(const model::Sheet& sheet) {
  if (sheet.print.print_area) return clip_print_range(sheet, *sheet.print.print_area);
  std::optional<core::RangeRef> range = sheet.used_range();
  // Charts, pictures and shapes print too: each from its anchor cell to the
  // cell under its bottom-right corner. Hidden ones do not print.
  auto widen = [&](const model::Anchor& a, bool hidden) {
    if (hidden) return;
    // The bottom and right edges are turned back into a row and column through sheet offsets. A
    // negative size counts as 0, and the minimum and maximum below handle an offset that points
    // before the anchor cell.
    const std::uint32_t row = sheet.row_at_offset(sheet.row_offset(a.cell.row) + a.dy + std::max(a.height, 0.0f));
    const std::uint32_t col = sheet.col_at_offset(sheet.col_offset(a.cell.col) + a.dx + std::max(a.width, 0.0f));
    const core::RangeRef extent = core::RangeRef::make(std::min(a.cell.row, row), std::min(a.cell.col, col),
                                                       std::max(a.cell.row, row), std::max(a.cell.col, col));
    // Without used cells, the first visible drawing sets the range.
    if (!range) {
      range = extent;
      return;
    }
    range = core::RangeRef::make(std::min(range->start.row, extent.start.row), std::min(range->start.col, extent.start.col),
                                 std::max(range->end.row, extent.end.row), std::max(range->end.col, extent.end.col));
  };
  for (const model::Chart& c : sheet.charts) widen(c.anchor, c.hidden);
  for (const model::Image& i : sheet.images) widen(i.anchor, i.hidden);
  for (const model::Shape& s : sheet.shapes) widen(s.anchor, s.hidden);
  return range;
}

namespace {

// The columns text may run over beyond its cell, as the sheet painter lets it.
constexpr std::uint32_t kOverflowReach = 20;

// How far a cell's text reaches beyond its own column when it runs over
// empty cells, as the sheet painter lays it out: the first and last column
// it covers (both the cell's own for a text that fits, a number, a wrapped,
// shrunk, turned or merged cell). Left-aligned text runs to the right,
// right-aligned text (General text that reads right to left, too) to the
// left and centred text both ways, at most 20 columns; column A has nothing
// to its left, so text passing its left edge is cut there.
std::pair<std::uint32_t, std::uint32_t> overflow_columns(const model::Workbook& workbook, const model::Sheet& sheet,
                                                         std::uint32_t row, std::uint32_t col,
                                                         const model::CellView& cell) {
  // The answer for text that stays in its cell.
  const std::pair<std::uint32_t, std::uint32_t> own{col, col};
  const core::Value& value = cell.value();
  if (!value.is_text() || sheet.show_formulas || sheet.merge_at(row, col)) return own;
  const view::CellVisual visual = view::cell_visual(workbook, sheet, row, col, nullptr, cell.style());
  const model::Alignment& align = visual.style.align;
  if (align.wrap || align.shrink || align.rotation != 0) return own;
  view::DisplayOptions options;
  options.date_system = workbook.date_system;
  // The number format can change what is shown, so the tests and the measuring below use the
  // displayed text, not the stored value.
  const view::CellDisplay display =
      view::cell_display_text(value, visual.style.num_fmt.code(), nullptr, options, 0.0f, 1.0f);
  if (display.text.empty() || display.numeric || display.repeat_char || display.text.find('\n') != std::string::npos)
    return own;
  // The alignment as the layout places the text (a right-to-left sheet is
  // laid out left to right with Left and Right swapped, then mirrored).
  model::HAlign h = align.h;
  if (h == model::HAlign::General) {
    h = view::text_is_right_to_left(align.reading_order, sheet.right_to_left, display.text) ? model::HAlign::Right
                                                                                           : model::HAlign::Left;
  } else if (sheet.right_to_left && h == model::HAlign::Left) {
    h = model::HAlign::Right;
  } else if (sheet.right_to_left && h == model::HAlign::Right) {
    h = model::HAlign::Left;
  }
  // Any other alignment keeps the text in its own column.
  if (h != model::HAlign::Left && h != model::HAlign::Right && h != model::HAlign::Center) return own;
  const double width = view::shared_shaping_text().advance(display.text, view::cell_font(visual.style.font, 1.0f));
  const double left = sheet.col_offset(col);
  const double right = sheet.col_offset(col + 1);
  // Written as a negation so that a width that is not a number also counts as fitting.
  if (!(width > right - left - 2.0 * view::kCellTextPadding)) return own;
  const double indent = static_cast<double>(align.indent) * 9.0;
  double reach_left = left;
  double reach_right = right;
  if (h == model::HAlign::Left) {
    reach_right = left + view::kCellTextPadding + indent + width;
  } else if (h == model::HAlign::Right) {
    reach_left = right - view::kCellTextPadding - indent - width;
  } else {
    // A text 100 wide centred in a column from 100 to 160 spans 80 to 180.
    reach_left = (left + right - width) / 2.0;
    reach_right = (left + right + width) / 2.0;
  }
  const std::span<const core::RangeRef> merges(sheet.merges.ranges());
  // Takes in the next column while that column's left edge lies before the text's end and its cell
  // is free. With columns 100 wide, text from 0 to 250 covers its own and two more. An occupied
  // cell stops it however long the text is.
  std::uint32_t last = col;
  const std::uint32_t last_limit = std::min(col + kOverflowReach, core::kLastCol);
  while (last < last_limit && sheet.col_offset(last + 1) < reach_right &&
         view::cell_free_for_overflow(sheet, row, last + 1, merges))
    ++last;
  std::uint32_t first = col;
  // Guards the unsigned subtraction, which would wrap near column A.
  const std::uint32_t first_limit = col > kOverflowReach ? col - kOverflowReach : 0;
  while (first > first_limit && sheet.col_offset(first) > reach_left &&
         view::cell_free_for_overflow(sheet, row, first - 1, merges))
    --first;
  return {first, last};
}

}  // namespace

core::RangeRef widen_for_overflow(const model::Workbook& workbook, const model::Sheet& sheet, core::RangeRef range) {
  // Results are gathered apart from `range`, so both passes scan the original columns.
  std::uint32_t first = range.start.col;
  std::uint32_t end = range.end.col;
  // The rightmost value of each row is the one whose text may pass the
  // last column, the leftmost the one whose text may pass the first.
  const auto widen = [&](core::RangeRef part, bool rightmost) {
    std::optional<core::CellRef> kept;
    std::optional<model::CellView> kept_cell;
    // Measures the cell kept for the row just finished. It runs at each change of row and once
    // after the loop, for the last row.
    const auto settle = [&] {
      if (!kept || !kept_cell) return;
      const auto [from, to] = overflow_columns(workbook, sheet, kept->row, kept->col, *kept_cell);
      if (rightmost) {
        end = std::max(end, to);
      } else {
        first = std::min(first, from);
      }
    };
    // Relies on cells arriving row by row, and from left to right within a row.
    for (auto [pos, cell] : sheet.cells.iter_range(part)) {
      if (cell.value().is_empty()) continue;
      if (kept && kept->row != pos.row) {
        settle();
        kept.reset();
      }
      // The rightmost pass overwrites until the row ends; the other keeps the first value found.
      if (!kept || rightmost) {
        kept = pos;
        kept_cell = cell;
      }
    }
    settle();
  };
  // Text reaches at most kOverflowReach columns, so cells farther from the edge cannot pass it and
  // need no measuring.
  const std::uint32_t from = range.end.col > kOverflowReach ? range.end.col - kOverflowReach : 0;
  widen(core::RangeRef::make(range.start.row, std::max(from, range.start.col), range.end.row, range.end.col), true);
  const std::uint32_t to = std::min(range.start.col + kOverflowReach, range.end.col);
  widen(core::RangeRef::make(range.start.row, range.start.col, range.end.row, to), false);
  range.start.col = first;
  range.end.col = end;
  return range;
}

float sum_row_sizes(const model::Sheet& sheet, std::uint32_t first, std::uint32_t last) {
  // A reversed span counts as empty. Otherwise the size is the offset just past the last row less
  // that of the first, so rows 2 to 4 give offset 5 minus offset 2.
  if (last < first) return 0;
  return static_cast<float>(sheet.row_offset(last + 1) - sheet.row_offset(first));
}

float sum_col_sizes(const model::Sheet& sheet, std::uint32_t first, std::uint32_t last) {
  if (last < first) return 0;
  return static_cast<float>(sheet.col_offset(last + 1) - sheet.col_offset(first));
}

// The order matters: the heading width depends on the print range, and the axes copy the titles
// and heading sizes, so pagination comes last. None is returned when the sheet does not exist.
std::optional<SheetPages> layout_sheet_pages(const model::Workbook& workbook, std::size_t sheet_index,
                                             const PrintRequest& request, std::optional<core::RangeRef> range) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return std::nullopt;
  SheetPages layout;
  layout.sheet = sheet_index;
  layout.settings = sheet->print;
  const model::PrintSettings& s = layout.settings;
  auto [pw, ph] = paper_size_or_letter(s.paper);
  if (s.orientation == model::Orientation::Landscape) std::swap(pw, ph);
  layout.page_width = pw;
  layout.page_height = ph;
  for (std::size_t i = 0; i < 6; ++i) {
    // Inches to points, kept within 0 to 20 inches; a value that is not finite becomes half an
    // inch.
    const float inches = std::isfinite(s.margins[i]) ? s.margins[i] : 0.5f;
    layout.margins[i] = std::clamp(inches, 0.0f, 20.0f) * 72.0f;
  }
  // Scales an opposite pair of margins down in proportion so that 72 points remain. On a width of
  // 612 with margins of 300 each, the factor is 540 / 600 = 0.9, leaving 270 each.
  auto shrink = [](float dimension, float& a, float& b) {
    if (dimension - (a + b) >= 72) return;
    const float factor = std::max(dimension - 72, 0.0f) / std::max(a + b, 1.0f);
    a *= factor;
    b *= factor;
  };
  shrink(pw, layout.margins[0], layout.margins[1]);
  shrink(ph, layout.margins[2], layout.margins[3]);

  if (range) {
    layout.print_range = clip_print_range(*sheet, *range);
  } else {
    // A blank sheet is laid out as cell A1 alone.
    layout.print_range = sheet_print_range(*sheet).value_or(core::RangeRef::from_cell({0, 0}));
    // Only a range derived from the content is widened; a set print area or a requested range is
    // used as chosen.
    if (!s.print_area) layout.print_range = widen_for_overflow(workbook, *sheet, layout.print_range);
  }
  layout.title_rows = clip_titles(s.title_rows, core::kMaxRows);
  layout.title_cols = clip_titles(s.title_cols, core::kMaxCols);
  if (s.headings) {
    // Sized for the largest 1-based row number in the range: an end row of 999 shows as 1000, so
    // four digits give 38 units on every page.
    layout.heading_width = 7.0f * decimal_digits(std::uint64_t{layout.print_range.end.row} + 1) + 10.0f;
    layout.heading_height = std::clamp(sheet->default_row_height, 10.0f, 60.0f);
  }

  // The request wins over the sheet: true forces one page by one, false turns fitting off, and
  // unset uses the sheet's own fit unless both its counts are 0.
  std::optional<std::pair<std::uint16_t, std::uint16_t>> fit;
  if (!request.fit_to_page) {
    if (s.fit_to && (s.fit_to->first != 0 || s.fit_to->second != 0)) fit = s.fit_to;
  } else if (*request.fit_to_page) {
    fit = std::pair<std::uint16_t, std::uint16_t>{1, 1};
  }

  // The scale is not part of the axes, so fit_to_pages can change it and paginate again with the
  // same ones.
  const auto [rows, cols] = layout_axes(*sheet, layout);
  if (fit) {
    fit_to_pages(layout, rows, cols, fit->first, fit->second);
  } else {
    // The sheet's scale is a percentage, limited to 10 to 400.
    layout.scale = std::clamp<float>(s.scale, 10, 400) / 100.0f;
    layout.use_manual_breaks = true;
    paginate(layout, rows, cols, true);
  }
  return layout;
}

// Does not apply request.pages, so the layouts cover the whole request.
std::vector<SheetPages> build_print_pages(const model::Workbook& workbook, const PrintRequest& request) {
  std::vector<SheetPages> out;
  if (workbook.sheet_count() == 0) return out;
  const std::size_t active = std::min<std::size_t>(workbook.active_sheet, workbook.sheet_count() - 1);
  std::vector<std::size_t> candidates;
  if (request.all_sheets) {
    for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
      if (workbook.sheet(i)->visibility == model::Visibility::Visible) candidates.push_back(i);
    }
  } else {
    // The active sheet is taken here whatever its visibility.
    candidates.push_back(active);
  }
  std::size_t so_far = 0;
  std::size_t left_out = 0;
  for (std::size_t index : candidates) {
    // A requested range belongs to the active sheet; the others keep their own.
    const std::optional<core::RangeRef> range = index == active ? request.range : std::nullopt;
    // Blank sheets are skipped when printing all, while a blank active sheet printed alone still
    // gives a page.
    if (request.all_sheets && !range && !sheet_print_range(*workbook.sheet(index))) continue;
    if (so_far >= kMaxPrintPages) {
      // Counted for the warning: the sheet is not laid out page by page.
      if (std::optional<SheetPages> rest = layout_sheet_pages(workbook, index, request, range)) {
        left_out += rest->pages.size() + rest->pages_left_out;
      }
      continue;
    }
    std::optional<SheetPages> layout = layout_sheet_pages(workbook, index, request, range);
    if (!layout) continue;
    // At least 1 here. With 1900 pages so far and a sheet of 300, 100 are kept and 200 are added
    // to its pages_left_out.
    const std::size_t room = kMaxPrintPages - so_far;
    if (layout->pages.size() > room) {
      layout->pages_left_out += layout->pages.size() - room;
      layout->pages.resize(room);
    }
    so_far += layout->pages.size();
    out.push_back(std::move(*layout));
  }
  // When every visible sheet is blank, the active one stands in so that the result is not empty.
  if (out.empty() && request.all_sheets) {
    if (std::optional<SheetPages> layout = layout_sheet_pages(workbook, active, request, std::nullopt)) {
      out.push_back(std::move(*layout));
    }
  }
  // Sheets past the limit have no entry of their own, so their pages are reported on the last
  // layout kept.
  if (!out.empty()) out.back().pages_left_out += left_out;
  return out;
}

}  // namespace tabloom::engine::print
