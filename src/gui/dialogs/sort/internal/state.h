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

namespace tabloom::gui {

class GuiApp;
struct DialogFrame;
struct DialogState;
struct ViewRow;

core::Status open_sort_dialog(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params);
core::Result<core::json::JsonValue> confirm_sort_dialog(GuiApp& app);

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
// The columns of the range the sort will work on, left to right, as the
// engine resolves it (the dialog's `range`, the table or the region around
// the active cell, the selection within the used range); none without a
// sheet or for more than `kMaxSortColumnsListed` columns.
inline constexpr std::size_t kMaxSortColumnsListed = 256;
std::vector<SortColumn> sort_columns(const GuiApp& app, const DialogState& dialog);

// The levels as the dialog holds them (a missing or non-array value: none).
std::vector<core::json::JsonValue> sort_levels(const DialogState& dialog);
void set_sort_levels(DialogState& dialog, std::vector<core::json::JsonValue> levels);
// A level as the dialog writes it: `column` in ASCII upper case ("A" when
// missing), `by` one of the three bases, `customList` only while it names a
// saved list and the basis is the values, `order` "asc" or "desc".
void normalise_sort_level(core::json::JsonValue& level, std::size_t custom_list_count);
// "+ Add Level": {column "B", order "asc"}.
void add_sort_level(DialogState& dialog);
// Removes the level at `index`; the last level stays.
bool delete_sort_level(DialogState& dialog, std::size_t index);

// OK: `data.sort` with {header, keys} (and the range the engine asked the
// dialog for). The dialog closes only when the sort worked.
core::Result<core::json::JsonValue> sort_ok(GuiApp& app, DialogState& dialog);

}  // namespace tabloom::gui
