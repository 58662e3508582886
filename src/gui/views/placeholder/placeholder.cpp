// The rows of the dialogs still to be built, by id.
#include "gui/views/placeholder/placeholder.h"

#include <array>

#include "gui/app/internal/app.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

namespace {

// None is left: every dialog has a body of its own now. The rows stay
// the way a dialog is registered before its form is built.
constexpr std::array<std::string_view, 0> kPlaceholderIds{};

// The window shows the id as its title until the dialog has its own; the
// opener's parameters become its values, but for the id it was asked by.
core::Status open_placeholder(GuiApp& app, const ViewRow& row, const core::json::JsonValue& params) {
  DialogState d = DialogState::custom(row.id, row.title, core::json::JsonValue::object());
  if (params.is_object()) {
    for (const core::json::JsonValue::Member& m : params.members()) {
      if (m.first != "name") d.values.set(m.first, m.second);
    }
  }
  app.dialog = std::move(d);
  return core::ok_status();
}

}  // namespace

std::vector<ViewRow> placeholder_dialog_views() {
  std::vector<ViewRow> rows;
  rows.reserve(std::size(kPlaceholderIds));
  for (std::string_view id : kPlaceholderIds) {
    rows.push_back(ViewRow{.id = id,
                           .kind = ViewKind::Dialog,
                           .title = id,
                           .open = open_placeholder,
                           .body = draw_placeholder_dialog,
                           .placeholder = true});
  }
  return rows;
}

}  // namespace tabloom::gui
