// The Sort dialog without the toolkit: its levels, the choices each level
// offers, and OK's sort.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::engine {
class Engine;
}

namespace tabloom::gui {

struct DialogContext;
struct DialogFrame;
struct DialogState;
struct ViewRow;

core::Status open_sort_dialog(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);
core::Result<core::json::JsonValue> confirm_sort_dialog(const DialogContext& ctx);

// A closed choice: the value written, the text shown.
struct SortChoice {
  std::string value;
  std::string label;
  bool operator==(const SortChoice&) const = default;
};
// "Cell Values", "Cell Color", "Font Color".
const std::vector<SortChoice>& sort_by_choices();
// The label the closed "by" box shows for a level's basis.
std::string_view sort_by_label(std::string_view by);
// The order-list box: "Cell Values", then "Custom List {n}" per saved list,
// each with its entries joined by ", " as its hover text.
struct CustomListChoice {
  std::optional<std::size_t> list;  // 1-based; none: the cells' values
  std::string label;
  std::string hover;
};
std::vector<CustomListChoice> custom_list_choices(const std::vector<std::vector<std::string>>& lists);

// A column of the range the sort works on: its letters, and what the
// "Sort by" box shows for it while the list has headers (the header
// cell's text; empty when that cell is empty).
struct SortColumn {
  std::string letters;
  std::string header;
  bool operator==(const SortColumn&) const = default;
};
inline constexpr std::size_t kMaxSortColumnsListed = 256;

// One level: the column's letters, the basis ("values", "cellColor",
// "fontColor"), the saved list (1-based) that orders the values, and the
// order ("asc", "desc"). As JSON, the members `data.sort`'s keys take.
struct SortLevel {
  std::string column = "A";
  std::string by = "values";
  std::optional<std::size_t> custom_list;
  std::string order = "asc";
  bool operator==(const SortLevel&) const = default;
};
core::json::JsonValue to_json(const SortLevel& level);
// Reads what an opener or the control channel gives leniently (a missing
// member keeps its default, a custom list that is no whole number is none);
// false for anything but an object. `normalise_sort_level` does the rest.
bool from_json(const core::json::JsonValue& json, SortLevel& level);

// The Sort dialog's state.
struct SortDialog final : DialogModelOf<SortDialog> {
  bool header = true;
  std::vector<SortLevel> levels = {SortLevel{}};
  std::optional<std::string> range;  // the range the engine asked the dialog to sort
  template <typename V>
  void visit(V&& v) {
    v("header", header);
    v("levels", levels);
    v("range", range);
  }
};

// The columns of the range the sort will work on, left to right, as the
// engine resolves it (the dialog's `range`, the table or the region around
// the active cell, the selection within the used range); none without a
// sheet or for more than `kMaxSortColumnsListed` columns.
std::vector<SortColumn> sort_columns(const engine::Engine& engine, const SortDialog& dialog);

// A level as the dialog writes it: `column` in ASCII upper case ("A" when
// empty), `by` one of the three bases, a custom list only while it names a
// saved list and the basis is the values, `order` "asc" or "desc".
void normalise_sort_level(SortLevel& level, std::size_t custom_list_count);
// "+ Add Level": {column "B", order "asc"}.
void add_sort_level(SortDialog& dialog);
// Removes the level at `index`; the last level stays.
bool delete_sort_level(SortDialog& dialog, std::size_t index);

// OK: `data.sort` with {header, keys} (and the range the engine asked the
// dialog for). The dialog closes only when the sort worked.
core::Result<core::json::JsonValue> sort_ok(const DialogContext& ctx, DialogState& dialog);
// The Sort dialog's state when `dialog` is the Sort dialog.
SortDialog* sort_dialog_of(DialogState& dialog);

}  // namespace tabloom::gui
