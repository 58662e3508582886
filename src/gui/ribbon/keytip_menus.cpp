// Keytips of the ribbon's drop-downs: the keytip ids a control's badge
// stands for, and the drop-down that a typed sequence opens.
#include <algorithm>

#include "gui/keytips/internal/keytips.h"
#include "gui/ribbon/internal/ribbon_layout.h"

namespace tabloom::gui {

namespace {

// What the custom drop-downs offer besides their menu's entries (or in
// place of one): keytip ids their badge leads to as well.
struct DropDownExtras {
  std::string_view menu;
  std::vector<std::string_view> ids;
};

const std::vector<DropDownExtras>& drop_down_extras() {
  static const std::vector<DropDownExtras> rows = {
      {"borders", {"home.borderLineColor"}},
      {"cellStyles", {"dialog:newCellStyle", "dialog:mergeStyles"}},
      {"tableStyles", {"table.style"}},
      // The what-if menu's dialogs, which the keytip rows name by their commands.
      {"whatIf", {"data.scenarioManager", "data.dataTable"}},
  };
  return rows;
}

// Drop-downs drawn by a custom control, which the row's kind does not tell.
constexpr std::string_view kCustomDropDowns[] = {"borders", "cellStyles", "tableStyles", "themes"};

// Sequences that reach a drop-down by the classic menu keys, whose first
// key is a tab's own: Edit (E) leads to Paste.
struct KeytipMenuPath {
  std::string_view keys;
  std::string_view action;
};
constexpr KeytipMenuPath kMenuPaths[] = {{"E", "edit.paste"}};

bool extends(std::string_view s, std::string_view t) { return s.size() > t.size() && s.starts_with(t); }

}  // namespace

std::string keytip_id_of(const UiAction& action) {
  // An entry with parameters and keys of its own (a border preset) is
  // badged by its own keys, not by every key of the command it runs.
  if (action.args != "{}" && !action.args.empty() && !action.keytips.empty()) return std::string(action.id);
  if (action.kind == ActionKind::Dialog) return "dialog:" + std::string(action.target);
  return std::string(action.target);
}

bool ribbon_row_has_drop_down(const RibbonRow& row) {
  if (row.kind == RibbonKind::Split || row.kind == RibbonKind::Menu) return true;
  return std::find(std::begin(kCustomDropDowns), std::end(kCustomDropDowns), row.menu) != std::end(kCustomDropDowns);
}

std::vector<std::string> ribbon_badge_ids(const RibbonRow& row) {
  std::vector<std::string> ids;
  auto add = [&ids](std::string id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
  };
  if (const UiAction* a = find_ui_action(row.action)) add(keytip_id_of(*a));
  if (!ribbon_row_has_drop_down(row)) return ids;
  for (const DropDownExtras& e : drop_down_extras()) {
    if (e.menu != row.menu) continue;
    for (std::string_view id : e.ids) add(std::string(id));
  }
  for (std::string_view entry : menu_actions(row.menu)) {
    if (const UiAction* a = find_ui_action(entry)) add(keytip_id_of(*a));
  }
  return ids;
}

std::optional<std::string> ribbon_badge_keys(const RibbonRow& row, std::string_view typed) {
  if (typed.empty()) return std::nullopt;
  const std::vector<std::string> owned = ribbon_badge_ids(row);
  const std::vector<std::string_view> ids(owned.begin(), owned.end());
  const std::optional<std::string_view> keys =
      ids.size() == 1 ? keytip_badge_for_command(typed, ids.front()) : keytip_badge_for_commands(typed, ids);
  return keys ? std::optional<std::string>(*keys) : std::nullopt;
}

const RibbonRow* keytip_drop_down(std::string_view tab, std::string_view typed) {
  if (typed.empty()) return nullptr;
  const std::vector<RibbonGroup>& groups = ribbon_groups(tab);
  auto row_of = [&groups](std::string_view action) -> const RibbonRow* {
    for (const RibbonGroup& g : groups) {
      for (const RibbonColumn& c : g.columns) {
        for (const auto& controls : c.rows) {
          for (const RibbonRow* r : controls) {
            if (r->action == action) return r;
          }
        }
      }
    }
    return nullptr;
  };
  for (const KeytipMenuPath& path : kMenuPaths) {
    if (path.keys == typed) return row_of(path.action);
  }
  if (!keytip_in_tab_scope(typed) || !is_keytip_prefix(typed)) return nullptr;
  // The rows the typed keys lead on to; the drop-down that most of them
  // belong to opens, when it holds more than half of them.
  std::vector<const Keytip*> ahead;
  for (const Keytip& k : keytip_table()) {
    if (extends(k.keys, typed) && k.kind != KeytipKind::Prefix) ahead.push_back(&k);
  }
  const RibbonRow* best = nullptr;
  std::size_t best_count = 0;
  for (const RibbonGroup& g : groups) {
    for (const RibbonColumn& c : g.columns) {
      for (const auto& controls : c.rows) {
        for (const RibbonRow* r : controls) {
          if (!ribbon_row_has_drop_down(*r)) continue;
          const std::vector<std::string> ids = ribbon_badge_ids(*r);
          const auto count = static_cast<std::size_t>(std::count_if(ahead.begin(), ahead.end(), [&ids](const Keytip* k) {
            return std::any_of(ids.begin(), ids.end(), [k](const std::string& id) { return k->matches_command(id); });
          }));
          if (count > best_count) {
            best = r;
            best_count = count;
          }
        }
      }
    }
  }
  return best_count * 2 > ahead.size() ? best : nullptr;
}

}  // namespace tabloom::gui
