// The search behind find and replace.
#include "engine/find/internal/find_search.h"

#include <algorithm>

#include "core/json.h"
#include "engine/internal/args.h"
#include "model/display.h"
#include "engine/find/find_match.h"
#include "engine/selection.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "numfmt/number_format.h"

namespace tabloom::engine {

using core::CellRef;
using core::json::JsonValue;

namespace {

// The text find searches in the stored cells of one workbook, for cells
// that hold a value or formula. A text value under a format without a text
// section shows as it is, which the hot path hands out without formatting
// or copying.
class SearchedTexts {
 public:
  // One instance serves one search: the style cache and the text buffer live as long as it does
  // and are reused from cell to cell.
  explicit SearchedTexts(const model::Workbook& workbook) : workbook_(workbook) {}

  // Valid until the next call.
  std::string_view text(const model::Sheet& sheet, const model::CellEntry& entry, bool look_in_values) {
    // A formula cell goes through the shared buffer, so a caller that keeps the text has to copy
    // it. Stored text under an as-is style skips the buffer, and the view then points at the text
    // of the cell's own value.
    const model::CellView& cell = entry.cell;
    const CellRef pos = entry.pos;
    if (cell.has_formula()) {
      // A formula that protection hides is searched by its shown text even when formulas are asked
      // for, so a match can't reveal the formula. Clearing the buffer and appending to it builds
      // "=" plus the formula text in place.
      if (!look_in_values && !formula_hidden(workbook_, sheet, pos.row, pos.col)) {
        buffer_.clear();
        buffer_.push_back('=');
        cell.formula()->append_text(buffer_);
        return buffer_;
      }
      buffer_ = display_text_with_formulas(workbook_, sheet, pos.row, pos.col);
      return buffer_;
    }
    // A stored value shows through the format of the cell's own style.
    if (cell.value().is_text() && shows_text_as_is(cell.style())) return cell.value().text_value();
    buffer_ = format_cell_value(workbook_, cell.value(), workbook_.styles.get(cell.style()).num_fmt.code());
    return buffer_;
  }

 private:
  // The answer depends on the style's number format alone, so it is worked out once per style id
  // and kept for later cells.
  bool shows_text_as_is(model::StyleId style) {
    // Ids may arrive in any order. Meeting style 7 first grows the table to eight entries, and the
    // seven others stay unknown until asked for.
    if (style >= as_is_.size()) as_is_.resize(style + 1, kUnknown);
    if (as_is_[style] == kUnknown) {
      const std::string_view code = workbook_.styles.get(style).num_fmt.code();
      // The length test comes first, so an overlong code counts as as-is without being parsed.
      const bool as_is =
          code.size() > model::kMaxDisplayCodeBytes || numfmt::NumberFormat::cached(code).text_section() == nullptr;
      as_is_[style] = as_is ? kYes : kNo;
    }
    return as_is_[style] == kYes;
  }

  static constexpr std::int8_t kUnknown = -1, kNo = 0, kYes = 1;
  const model::Workbook& workbook_;
  std::vector<std::int8_t> as_is_;  // by style id
  std::string buffer_;
};

}  // namespace

FindOptions read_find_options(const JsonValue& params, bool all_default) {
  FindOptions o;
  // Missing switches fall back to false. Any `lookIn` other than "values" searches formulas, and
  // an unknown `within` keeps the default, the active sheet.
  o.what = arg_str(params, "what").value_or("");
  o.match_case = arg_bool(params, "matchCase").value_or(false);
  o.whole_cell = arg_bool(params, "wholeCell").value_or(false);
  o.look_in_values = arg_str(params, "lookIn") == "values";
  o.by_columns = arg_bool(params, "byColumns").value_or(false);
  o.all = arg_bool(params, "all").value_or(all_default);
  const std::optional<std::string> within = arg_str(params, "within");
  if (within == "workbook") {
    o.within = FindWithin::Workbook;
  } else if (within == "selection") {
    o.within = FindWithin::Selection;
  }
  return o;
}

std::vector<std::uint64_t> searched_sheets(const model::Workbook& workbook, FindWithin within) {
  std::vector<std::uint64_t> sheets;
  // Selection takes the same branch as Sheet, since a selection lies on the active sheet. Without
  // an active sheet the list is empty and the search finds nothing.
  if (within == FindWithin::Workbook) {
    for (std::uint64_t i = 0; i < workbook.sheet_count(); ++i) sheets.push_back(i);
  } else if (workbook.active() != nullptr) {
    sheets.push_back(workbook.active_sheet);
  }
  return sheets;
}

std::string searched_text(const model::Workbook& workbook, std::uint64_t sheet, CellRef cell, bool look_in_values) {
  const model::Sheet* s = workbook.sheet(sheet);
  if (s == nullptr) return {};
  const std::optional<model::CellView> view = s->cell(cell);
  // A cell that is missing or only styled takes its shown text directly, because SearchedTexts
  // handles filled cells only.
  if (!view || !view->is_filled()) return display_text_with_formulas(workbook, *s, cell.row, cell.col);
  SearchedTexts texts(workbook);
  // The copy is needed because the view may point into the buffer of `texts`, which ends with this
  // function.
  return std::string(texts.text(*s, model::CellEntry{cell, *view}, look_in_values));
}

std::vector<FindMatch> find_matches(const model::Workbook& workbook, const Selection& selection,
                                    const FindOptions& options) {
  std::vector<FindMatch> matches;
  TextMatcher matcher(options.what, options.match_case, options.whole_cell);
  SearchedTexts texts(workbook);
  const bool in_selection = options.within == FindWithin::Selection;
  // Returning here keeps bounding_range() from being asked of a selection with no ranges.
  if (in_selection && selection.ranges.empty()) return matches;
  for (const std::uint64_t index : searched_sheets(workbook, options.within)) {
    const model::Sheet& sheet = *workbook.sheet(index);
    // Marks where this sheet's matches begin, so that the column sort below reorders them alone
    // and the sheet order stays.
    const std::size_t first = matches.size();
    const model::CellRange cells =
        in_selection ? sheet.cells.iter_range(selection.bounding_range()) : sheet.cells.iter();
    for (const model::CellEntry entry : cells) {
      // A style alone is no content to find.
      if (!entry.cell.is_filled()) continue;
      // The bounding range can cover cells between separate areas: with A1 and C3 selected it
      // spans A1:C3, and this test drops B2.
      if (in_selection && !selection.contains(entry.pos.row, entry.pos.col)) continue;
      const std::string_view text = texts.text(sheet, entry, options.look_in_values);
      if (matcher.matches(text)) matches.push_back(FindMatch{index, entry.pos, std::string(text)});
    }
    if (options.by_columns) {
      // Matches at A1, B1 and A2 become A1, A2, B1: column first, then row.
      std::stable_sort(matches.begin() + static_cast<std::ptrdiff_t>(first), matches.end(),
                       [](const FindMatch& a, const FindMatch& b) {
                         return a.cell.col != b.cell.col ? a.cell.col < b.cell.col : a.cell.row < b.cell.row;
                       });
    }
  }
  return matches;
}

}  // namespace tabloom::engine
