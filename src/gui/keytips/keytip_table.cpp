// The keytip table as a view of the action table: every keytip sequence
// of every action, then the intermediate steps that only lead on.
#include <vector>

#include "gui/actions/internal/actions.h"
#include "gui/keytips/internal/keytips.h"

namespace tabloom::gui {

namespace {

KeytipKind keytip_kind_of(ActionKind kind) {
  switch (kind) {
    case ActionKind::Dialog:
      return KeytipKind::Dialog;
    case ActionKind::CatalogCommand:
      return KeytipKind::CatalogCommand;
    case ActionKind::Picker:
      return KeytipKind::Picker;
    case ActionKind::Tab:
      return KeytipKind::Tab;
    case ActionKind::Command:
    case ActionKind::Grid:
    case ActionKind::Unavailable:  // holds no keytip
      return KeytipKind::Command;
  }
  return KeytipKind::Command;
}

std::vector<Keytip> build_keytip_table() {
  std::vector<Keytip> rows;
  for (const UiAction& action : ui_actions()) {
    // An action with parameters of its own is what its keys run.
    const std::string_view own = action.args != "{}" && !action.args.empty() ? action.id : std::string_view();
    for (std::string_view keys : action.keytips)
      rows.push_back({keys, keytip_kind_of(action.kind), action.target, own});
  }
  for (std::string_view keys : keytip_prefix_steps()) rows.push_back({keys, KeytipKind::Prefix, {}});
  return rows;
}

}  // namespace

std::span<const Keytip> keytip_table() {
  static const std::vector<Keytip> rows = build_keytip_table();
  return rows;
}

}  // namespace tabloom::gui
