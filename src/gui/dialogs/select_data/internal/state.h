// Select Data: a chart's data range, the series it keeps, its category
// labels and whether hidden cells are drawn. The values at opening are kept
// beside the edited ones, so OK sends only what the user changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::gui {

struct DialogContext;
struct ViewRow;
struct DialogFrame;

// The dialog's state: the chart's id, the texts and the flag as edited and
// as they were at opening ("range0", ...), the series' names as the legend
// shows them, and the series marked for removal (their indexes).
struct SelectDataDialog final : DialogModelOf<SelectDataDialog> {
  std::uint64_t chart = 0;
  std::string range;
  std::string range0;
  std::string categories;
  std::string categories0;
  std::vector<std::string> names;
  std::vector<std::size_t> remove;
  bool show_hidden_data = false;
  bool show_hidden_data0 = false;
  template <typename V>
  void visit(V&& v) {
    v("chart", chart);
    v("range", range);
    v("range0", range0);
    v("categories", categories);
    v("categories0", categories0);
    v("names", names);
    v("remove", remove);
    v("showHiddenData", show_hidden_data);
    v("showHiddenData0", show_hidden_data0);
  }
};

core::Status open_select_data(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);
// The `chart.selectData` parameters for what changed; none when only the
// chart would be sent.
std::optional<core::json::JsonValue> select_data_changes(const SelectDataDialog& dialog);
// "Series2" for the unnamed second series.
std::string series_caption(const SelectDataDialog& dialog, std::size_t index);

}  // namespace tabloom::gui
