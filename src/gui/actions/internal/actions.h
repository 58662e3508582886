// The interface's action table: one row of data per action the user can
// take (a command with its parameters, a dialog or pane, a ribbon tab or
// picker, a grid action of the keyboard), with what every surface needs to
// offer it: the label (also the translation key), icon and tooltip, the
// keytip sequences, the keyboard shortcuts with their scope, and the
// enabled and checked queries. The keytip table and the shortcut map are
// views of it, and the ribbon, menus, command search and status bar read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/icons/internal/icons.h"
#include "gui/internal/events.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

struct UiState;

// What an action runs. Command, Dialog, CatalogCommand, Picker and Tab
// targets mean what the keytip kinds of the same names mean; Grid actions
// are the shortcut map's own moves over the grid and the cell editor;
// Unavailable ones are shown, greyed, for a command the program does not
// offer, and run nothing.
enum class ActionKind : std::uint8_t { Command, Dialog, CatalogCommand, Picker, Tab, Grid, Unavailable };

// The shortcut map's actions: a command or dialog with its parameters, or
// one of the grid's own moves.
struct KeyAction {
  enum class Kind : std::uint8_t {
    Command,
    Dialog,
    InsertDate,
    InsertTime,
    CopyTextFromAbove,
    CopyValueFromAbove,
    ExtendToSheetStart,
    ExtendToLastCell,
    ExtendToRowStart,
    PageRight,
    PageLeft,
    EditActiveCell,
    OpenContextMenu,
    OpenDropDown,
    Zoom,
    // By what the selection holds: whole rows, whole columns, or cells
    // (then the dialog); inserting rows or columns needs one range.
    DeleteBySelection,
    InsertBySelection,
  };
  Kind kind = Kind::Command;
  std::string_view id{};    // command id or dialog kind
  std::string_view args{};  // JSON object text ("{}" when empty)
  std::int32_t delta = 0;   // Zoom: percentage points
  bool operator==(const KeyAction&) const = default;
};

// Where a shortcut applies. The worksheet's map acts while no editor,
// dialog or text entry holds the keyboard; the ribbon's map takes a press
// with the command modifier that nothing before it took (the ribbon's
// buttons' own shortcuts).
enum class ShortcutScope : std::uint8_t { Worksheet, Ribbon };

// Modifier classes of a shortcut; shift and the layout are tested apart.
// "Cmd" is the primary modifier (Command on the Mac layout, Ctrl elsewhere).
enum class ShortcutMods : std::uint8_t {
  Cmd,             // command, no alt
  Ctrl,            // ctrl, no alt
  Alt,             // alt alone
  CtrlAlt,         // alt with ctrl or command
  Plain,           // no ctrl, command or alt
  CmdOrCtrl,       // command or ctrl, no alt
  CtrlWithoutCmd,  // ctrl, neither command nor alt
  CmdWithoutCtrl,  // command, neither ctrl nor alt
  CtrlAndCmd,      // ctrl and command, no alt
};
enum class Tri : std::uint8_t { Any, Yes, No };

// One key chord class. No two shortcuts of one scope hold for the same
// press on the same layout, so the map needs no row order.
struct Shortcut {
  Key key = Key::None;
  ShortcutMods mods = ShortcutMods::Plain;
  Tri shift = Tri::Any;
  Tri mac = Tri::Any;
  ShortcutScope scope = ShortcutScope::Worksheet;

  bool holds(Key pressed, const Modifiers& modifiers, bool mac_layout) const;
};

// What the actions' enabled and checked queries read: the workbooks, the
// interface's settings, whether it is drawn dark now, the sheet whose
// header or footer the Page Layout view's editor edits (none while it is
// closed), and the number of engine commands run so far, which
// ActionStates keeps its states for.
struct ActionScene {
  const engine::Engine& engine;
  const UiState& ui;
  bool dark = false;
  std::optional<std::string_view> header_sheet{};
  std::uint64_t commands_run = 0;
};

// A cheap query of the interface's state, asked at most once per workbook
// snapshot and selection (see ActionStates).
using ActionQuery = bool (*)(const ActionScene& scene);

// What a command run from the ribbon acts on besides its own parameters.
enum class ActsOn : std::uint8_t {
  Selection,       // the cell selection, as every command
  SelectedChart,   // the selected chart, named as `chart` when the control names none
  SelectedObject,  // the selected picture, shape or chart, named by `kind` and `id`
};

struct UiAction {
  std::string_view id{};
  ActionKind kind = ActionKind::Command;
  // Command or catalog command id, dialog or pane id, picker id, tab caption;
  // empty for Grid actions.
  std::string_view target{};
  std::string_view args = "{}";                     // JSON object text handed to the command or dialog
  KeyAction::Kind grid = KeyAction::Kind::Command;  // Grid actions: which move
  std::int32_t delta = 0;                           // Grid zoom: percentage points
  // The English label, which is also its translation key; empty: the
  // label of the command it runs (or the title of its dialog).
  std::string_view label{};
  std::optional<Icon> icon{};
  std::string_view tooltip{};
  std::vector<std::string_view> keytips{};  // complete keytip sequences
  std::vector<Shortcut> shortcuts{};
  ActionQuery enabled = nullptr;  // none: the command's own availability
  ActionQuery checked = nullptr;  // none: never shown checked
  // The action a ribbon control shows and runs instead while `checked`
  // holds (Protect Sheet on a protected sheet is Unprotect Sheet).
  std::string_view when_checked{};
  // The action a double click on its ribbon control runs instead (Format
  // Painter kept on); empty: a double click is two clicks.
  std::string_view double_click{};
  // Its controls read to assistive tools as a check box with the state of
  // `checked` (Dark Mode: whether the visuals are dark), not a toggle button.
  bool reads_as_check_box = false;
  ActsOn acts_on = ActsOn::Selection;
  // A preset of the Borders drop-down, drawn as a row with its miniature;
  // the preset is the `preset` of `args`.
  bool border_preset = false;
};

// Every action; ids are unique.
std::span<const UiAction> ui_actions();
// The ribbon's own rows (openers, menu entries, controls no keytip
// reaches), joined to the keytip rows by ui_actions().
std::vector<UiAction> ribbon_action_rows();
const UiAction* find_ui_action(std::string_view id);
// The sequences that only lead to longer ones (the ribbon's drop-down
// openers); they run nothing, so no action holds them.
std::span<const std::string_view> keytip_prefix_steps();

// The label shown for an action: its own, else its command's label or its
// dialog's title; the id when neither is known.
std::string action_label(const UiAction& action);
// A shortcut as this platform writes it: the modifiers ("Ctrl", "Alt",
// "Shift"; on the Mac "Cmd" for the command key and "Control" for Ctrl)
// and the key's name as the control channel's keys take it, joined by "+";
// empty for a key without a written name.
std::string shortcut_text(const Shortcut& shortcut, bool mac);
// The shortcut shown beside an action: of those that hold on this layout
// (in either map), the one with the fewest modifiers, the first of equals;
// none without.
const Shortcut* shown_shortcut(const UiAction& action, bool mac);
// The action as the shortcut map carries it out.
KeyAction key_action_of(const UiAction& action);

// Enabled and checked for every action, computed together for one
// workbook snapshot, revision and selection and kept until they change, an
// engine command runs or an interface setting the queries read changes, so
// surfaces that draw every frame ask nothing of the engine on an idle frame.
struct ActionState {
  bool enabled = false;
  bool checked = false;
};
class ActionStates {
 public:
  ActionState state(const ActionScene& scene, std::size_t action_index);
  ActionState state(const ActionScene& scene, std::string_view action_id);
  // Times the states were computed (for tests of the cache).
  std::uint64_t refreshes() const { return refreshes_; }

 private:
  // What the states depend on: the snapshot, the selection, the engine's
  // state beside them (clipboard, undo, comments shown), which only an
  // engine command changes, and what the queries read of the interface and
  // the engine's settings, which interface commands, the control channel
  // and the desktop's theme change without one. A query that reads more
  // adds it here.
  struct Key {
    std::uint64_t document = 0;
    std::uint64_t revision = 0;
    const void* workbook = nullptr;
    std::uint64_t selection = 0;
    std::uint64_t commands_run = 0;
    bool painter_armed = false;  // a click on the armed Format Painter disarms it without a command
    bool dark = false;           // drawn dark now (the setting or the desktop's theme)
    bool ui_dark = false;
    bool system_theme = false;
    bool animations = false;
    std::uint16_t interface_scale = 0;
    std::uint16_t grid_scale = 0;
    std::string language;
    bool formula_bar = false;
    bool ruler_hidden = false;
    bool comments_shown = false;
    // The sheet whose header or footer is being edited; empty while none is.
    std::string header_sheet;
    bool operator==(const Key&) const = default;
  };
  static void key_of(const ActionScene& scene, Key& key);
  void refresh(const ActionScene& scene, const Key& key);
  std::optional<Key> key_;
  std::vector<ActionState> states_{};
  std::uint64_t refreshes_ = 0;
};

}  // namespace tabloom::gui
