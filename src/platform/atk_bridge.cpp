// The accessibility bridge over ATK and its AT-SPI adaptor. The program's
// nodes become ATK objects under one application object and one window
// object; the adaptor exports them on the accessibility bus and turns ATK's
// signals into AT-SPI events.
//
// Threads: everything ATK, GLib and D-Bus runs on the bridge's own thread,
// which iterates GLib's default main context (nothing else in the program
// uses it). The frame thread only hands a frame over under a mutex and wakes
// that context, so a slow or vanished bus never holds up a frame. What a
// reader asks a node to do is queued for the frame thread, which acts on it
// as on its own input; nothing here touches the program's state.
//
// A bus that goes away is looked for again every second and, once it is
// back, the program registers there afresh. Rectangles that change while
// the sheet scrolls are told once the movement pauses (or every quarter of
// a second while it goes on), not at every frame.
#include <atk-bridge.h>
#include <atk/atk.h>
#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/accessibility.h"

namespace tabloom::platform {

namespace {

struct Record;
struct BridgeCore;

// The GObject behind every node: the application, the window, or a node
// (`record` set while the node is in the frame; a removed node's object may
// outlive it in a client's hands, and then answers as defunct).
enum class ObjectKind : int { Application, Window, Node };
struct TabloomAccessible {
  AtkObject parent_instance;
  BridgeCore* core;
  ObjectKind kind;
  Record* record;
};
struct TabloomAccessibleClass {
  AtkObjectClass parent_class;
};

struct Record {
  AccessibleNode data;
  AtkObject* object = nullptr;
  Record* parent = nullptr;  // none: the window's child
  std::vector<Record*> children;
  // A table's cells and headers by (row, column), -1 for a header's other index.
  std::unordered_map<std::uint64_t, Record*> positions;
};

std::uint64_t position_key(std::int32_t row, std::int32_t column) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) | static_cast<std::uint32_t>(column);
}

// The bridge thread's state. Only that thread touches it, except the
// fields under `mutex`.
struct BridgeCore {
  std::string application_name;
  AtkObject* application = nullptr;
  AtkObject* window = nullptr;
  AccessibleFrame current;
  std::unordered_map<std::string, std::unique_ptr<Record>> records;
  std::vector<Record*> top;  // the window's children
  // Cells a reader asked a table for that have no node in the frame, by
  // position, and the table's source they came from (a new source drops them).
  std::unordered_map<std::uint64_t, std::unique_ptr<Record>> asked;
  const AccessCellSource* asked_from = nullptr;

  std::mutex mutex;
  std::condition_variable ended_cv;
  std::optional<AccessibleFrame> pending;
  bool scheduled = false;
  bool stopping = false;
  bool ended = false;
  std::string status = "starting";
  GMainLoop* loop = nullptr;
  std::vector<AccessRequest> requests;
  std::function<void()> wake;

  // The bus connection the adaptor exports on, watched for going away.
  DBusConnection* bus = nullptr;
  int reconnect_wait = 1;  // seconds until the next try
  int tries = 0;
  // Nodes whose rectangles changed and are not told yet, since when.
  std::unordered_set<std::string> moved;
  std::chrono::steady_clock::time_point first_move, last_move;
  std::chrono::steady_clock::time_point last_told;  // when moves were last told
  bool moves_scheduled = false;

  std::atomic<bool> usable{true};
  std::atomic<std::uint64_t> frames{0};
  std::atomic<std::uint64_t> events{0};
  std::atomic<std::uint64_t> bounds_told{0};
  std::atomic<std::uint64_t> connections{0};
};

BridgeCore* g_core = nullptr;  // for the utility class's root (one bridge per process)

GType tabloom_accessible_get_type();
#define TABLOOM_ACCESSIBLE(o) (reinterpret_cast<TabloomAccessible*>(o))

const std::vector<Record*>* children_of(TabloomAccessible* self) {
  if (self->core == nullptr) return nullptr;
  if (self->kind == ObjectKind::Window) return &self->core->top;
  if (self->kind == ObjectKind::Node && self->record != nullptr) return &self->record->children;
  return nullptr;
}

gint tabloom_get_n_children(AtkObject* o) {
  TabloomAccessible* self = TABLOOM_ACCESSIBLE(o);
  if (self->kind == ObjectKind::Application) return self->core != nullptr && self->core->window != nullptr ? 1 : 0;
  const std::vector<Record*>* c = children_of(self);
  return c != nullptr ? static_cast<gint>(c->size()) : 0;
}

AtkObject* tabloom_ref_child(AtkObject* o, gint i) {
  TabloomAccessible* self = TABLOOM_ACCESSIBLE(o);
  if (self->kind == ObjectKind::Application) {
    if (i != 0 || self->core == nullptr || self->core->window == nullptr) return nullptr;
    return ATK_OBJECT(g_object_ref(self->core->window));
  }
  const std::vector<Record*>* c = children_of(self);
  if (c == nullptr || i < 0 || static_cast<std::size_t>(i) >= c->size()) return nullptr;
  return ATK_OBJECT(g_object_ref((*c)[static_cast<std::size_t>(i)]->object));
}

gint tabloom_get_index_in_parent(AtkObject* o) {
  TabloomAccessible* self = TABLOOM_ACCESSIBLE(o);
  if (self->kind == ObjectKind::Application) return -1;
  if (self->kind == ObjectKind::Window) return 0;
  if (self->record == nullptr || self->core == nullptr) return -1;
  const std::vector<Record*>& siblings =
      self->record->parent != nullptr ? self->record->parent->children : self->core->top;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i] == self->record) return static_cast<gint>(i);
  return -1;
}

AtkRole atk_role_of(AccessRole r) {
  switch (r) {
    case AccessRole::Panel: return ATK_ROLE_PANEL;
    case AccessRole::Label: return ATK_ROLE_LABEL;
    case AccessRole::Button: return ATK_ROLE_PUSH_BUTTON;
    case AccessRole::ToggleButton: return ATK_ROLE_TOGGLE_BUTTON;
    case AccessRole::CheckBox: return ATK_ROLE_CHECK_BOX;
    case AccessRole::PageTabList: return ATK_ROLE_PAGE_TAB_LIST;
    case AccessRole::PageTab: return ATK_ROLE_PAGE_TAB;
    case AccessRole::Menu: return ATK_ROLE_MENU;
    case AccessRole::MenuItem: return ATK_ROLE_MENU_ITEM;
    case AccessRole::CheckMenuItem: return ATK_ROLE_CHECK_MENU_ITEM;
    case AccessRole::List: return ATK_ROLE_LIST;
    case AccessRole::ListItem: return ATK_ROLE_LIST_ITEM;
    case AccessRole::ToolTip: return ATK_ROLE_TOOL_TIP;
    case AccessRole::Text: return ATK_ROLE_ENTRY;
    case AccessRole::Dialog: return ATK_ROLE_DIALOG;
    case AccessRole::Table: return ATK_ROLE_TABLE;
    case AccessRole::RadioButton: return ATK_ROLE_RADIO_BUTTON;
    case AccessRole::SpinButton: return ATK_ROLE_SPIN_BUTTON;
    case AccessRole::Slider: return ATK_ROLE_SLIDER;
  }
  return ATK_ROLE_UNKNOWN;
}

bool interactive(AccessRole r) {
  return r == AccessRole::Button || r == AccessRole::ToggleButton || r == AccessRole::CheckBox ||
         r == AccessRole::PageTab || r == AccessRole::MenuItem || r == AccessRole::CheckMenuItem ||
         r == AccessRole::ListItem || r == AccessRole::Text || r == AccessRole::RadioButton ||
         r == AccessRole::SpinButton || r == AccessRole::Slider;
}

AtkStateSet* tabloom_ref_state_set(AtkObject* o) {
  TabloomAccessible* self = TABLOOM_ACCESSIBLE(o);
  AtkStateSet* set = atk_state_set_new();
  if (self->kind == ObjectKind::Node && self->record == nullptr) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  atk_state_set_add_state(set, ATK_STATE_VISIBLE);
  if (self->kind != ObjectKind::Node) {
    atk_state_set_add_state(set, ATK_STATE_SHOWING);
    atk_state_set_add_state(set, ATK_STATE_ENABLED);
    atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    if (self->kind == ObjectKind::Window) {
      atk_state_set_add_state(set, ATK_STATE_RESIZABLE);
      if (self->core != nullptr && self->core->current.window_active) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
    }
    return set;
  }
  const AccessibleNode& n = self->record->data;
  if (n.w > 0 && n.h > 0) atk_state_set_add_state(set, ATK_STATE_SHOWING);
  if (n.states.enabled) {
    atk_state_set_add_state(set, ATK_STATE_ENABLED);
    atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
  }
  if (interactive(n.role) || n.role == AccessRole::Label) {
    atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
    atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
  }
  if (n.states.selected) atk_state_set_add_state(set, ATK_STATE_SELECTED);
  if (n.states.focused) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  if (n.states.checkable) atk_state_set_add_state(set, ATK_STATE_CHECKABLE);
  if (n.states.checkable && n.states.checked) atk_state_set_add_state(set, ATK_STATE_CHECKED);
  if (n.states.expandable) atk_state_set_add_state(set, ATK_STATE_EXPANDABLE);
  if (n.states.expandable && n.states.expanded) atk_state_set_add_state(set, ATK_STATE_EXPANDED);
  return set;
}

// The node's rectangle in the asked coordinates.
void tabloom_get_extents(AtkComponent* c, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
  TabloomAccessible* self = TABLOOM_ACCESSIBLE(c);
  float fx = 0, fy = 0, fw = 0, fh = 0;
  const BridgeCore* core = self->core;
  if (self->kind == ObjectKind::Window && core != nullptr) {
    // The window's own size is the union of what it shows; its corner is the origin.
    for (const Record* r : core->top) {
      fw = std::max(fw, r->data.x + r->data.w);
      fh = std::max(fh, r->data.y + r->data.h);
    }
  } else if (self->kind == ObjectKind::Node && self->record != nullptr) {
    const AccessibleNode& n = self->record->data;
    fx = n.x, fy = n.y, fw = n.w, fh = n.h;
    if (coords == ATK_XY_PARENT && self->record->parent != nullptr) {
      fx -= self->record->parent->data.x;
      fy -= self->record->parent->data.y;
    }
  }
  if (coords == ATK_XY_SCREEN && core != nullptr && self->kind != ObjectKind::Application) {
    fx += core->current.window_x;
    fy += core->current.window_y;
  }
  if (x != nullptr) *x = static_cast<gint>(fx);
  if (y != nullptr) *y = static_cast<gint>(fy);
  if (w != nullptr) *w = static_cast<gint>(fw);
  if (h != nullptr) *h = static_cast<gint>(fh);
}

void tabloom_component_init(gpointer iface, gpointer) {
  auto* c = static_cast<AtkComponentIface*>(iface);
  c->get_extents = tabloom_get_extents;
}

const AccessibleNode* node_of(gpointer o) {
  TabloomAccessible* self = TABLOOM_ACCESSIBLE(o);
  return self->kind == ObjectKind::Node && self->record != nullptr ? &self->record->data : nullptr;
}

// ---- Action: the request goes to the frame thread ----

gboolean queue_request(BridgeCore* core, AccessRequest request);

gboolean tabloom_do_action(AtkAction* a, gint i) {
  const AccessibleNode* n = node_of(a);
  if (n == nullptr || i != 0 || n->action.empty()) return FALSE;
  return queue_request(TABLOOM_ACCESSIBLE(a)->core, AccessRequest{n->id, n->action});
}
gint tabloom_get_n_actions(AtkAction* a) {
  const AccessibleNode* n = node_of(a);
  return n != nullptr && !n->action.empty() ? 1 : 0;
}
const gchar* tabloom_action_name(AtkAction* a, gint i) {
  const AccessibleNode* n = node_of(a);
  return n != nullptr && i == 0 && !n->action.empty() ? n->action.c_str() : nullptr;
}
const gchar* tabloom_action_nothing(AtkAction* a, gint i) {
  const AccessibleNode* n = node_of(a);
  return n != nullptr && i == 0 && !n->action.empty() ? "" : nullptr;
}

void tabloom_action_init(gpointer iface, gpointer) {
  auto* c = static_cast<AtkActionIface*>(iface);
  c->do_action = tabloom_do_action;
  c->get_n_actions = tabloom_get_n_actions;
  c->get_name = tabloom_action_name;
  c->get_localized_name = tabloom_action_name;
  c->get_description = tabloom_action_nothing;
  c->get_keybinding = tabloom_action_nothing;
}

// ---- Text: read only, offsets in characters ----

const std::string* text_of(gpointer o) {
  const AccessibleNode* n = node_of(o);
  if (n == nullptr) return nullptr;
  return n->text ? &*n->text : &n->name;
}
gint char_count(const std::string& t) { return static_cast<gint>(g_utf8_strlen(t.c_str(), static_cast<gssize>(t.size()))); }
// Characters [start, end) of the text, end -1 meaning its end.
gchar* text_slice(const std::string& t, gint start, gint end) {
  const gint count = char_count(t);
  if (end < 0 || end > count) end = count;
  start = std::clamp(start, 0, end);
  const gchar* a = g_utf8_offset_to_pointer(t.c_str(), start);
  const gchar* b = g_utf8_offset_to_pointer(t.c_str(), end);
  return g_strndup(a, static_cast<gsize>(b - a));
}
gchar* tabloom_get_text(AtkText* o, gint start, gint end) {
  const std::string* t = text_of(o);
  return t != nullptr ? text_slice(*t, start, end) : g_strdup("");
}
gint tabloom_get_character_count(AtkText* o) {
  const std::string* t = text_of(o);
  return t != nullptr ? char_count(*t) : 0;
}
gunichar tabloom_get_character_at_offset(AtkText* o, gint offset) {
  const std::string* t = text_of(o);
  if (t == nullptr || offset < 0 || offset >= char_count(*t)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(t->c_str(), offset));
}
gint tabloom_get_caret_offset(AtkText*) { return 0; }
// The piece of text holding the offset: one character, a word (the run of
// characters between spaces), or the whole text as its one line.
gchar* text_piece(AtkText* o, gint offset, bool by_char, bool by_word, gint* start, gint* end) {
  const std::string* t = text_of(o);
  const gint count = t != nullptr ? char_count(*t) : 0;
  gint a = 0, b = count;
  if (t != nullptr && by_char) {
    a = std::clamp(offset, 0, count);
    b = std::min(a + 1, count);
  } else if (t != nullptr && by_word) {
    auto space = [&](gint i) { return g_unichar_isspace(g_utf8_get_char(g_utf8_offset_to_pointer(t->c_str(), i))); };
    a = std::clamp(offset, 0, count);
    while (a > 0 && !space(a - 1)) --a;
    b = a;
    while (b < count && !space(b)) ++b;
    while (b < count && space(b)) ++b;  // a word takes the spaces after it
  }
  if (start != nullptr) *start = a;
  if (end != nullptr) *end = b;
  return t != nullptr ? text_slice(*t, a, b) : g_strdup("");
}
gchar* tabloom_get_string_at_offset(AtkText* o, gint offset, AtkTextGranularity g, gint* start, gint* end) {
  return text_piece(o, offset, g == ATK_TEXT_GRANULARITY_CHAR, g == ATK_TEXT_GRANULARITY_WORD, start, end);
}
gchar* tabloom_get_text_at_offset(AtkText* o, gint offset, AtkTextBoundary b, gint* start, gint* end) {
  return text_piece(o, offset, b == ATK_TEXT_BOUNDARY_CHAR,
                    b == ATK_TEXT_BOUNDARY_WORD_START || b == ATK_TEXT_BOUNDARY_WORD_END, start, end);
}
AtkAttributeSet* tabloom_get_run_attributes(AtkText* o, gint, gint* start, gint* end) {
  if (start != nullptr) *start = 0;
  if (end != nullptr) *end = tabloom_get_character_count(o);
  return nullptr;
}
// Characters are told the node's rectangle split evenly along its width.
void tabloom_get_character_extents(AtkText* o, gint offset, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
  gint nx = 0, ny = 0, nw = 0, nh = 0;
  atk_component_get_extents(ATK_COMPONENT(o), &nx, &ny, &nw, &nh, coords);
  const gint count = std::max(tabloom_get_character_count(o), 1);
  const gint step = nw / count;
  if (x != nullptr) *x = nx + step * std::clamp(offset, 0, count - 1);
  if (y != nullptr) *y = ny;
  if (w != nullptr) *w = step;
  if (h != nullptr) *h = nh;
}
gint tabloom_get_n_selections(AtkText*) { return 0; }
gint tabloom_get_offset_at_point(AtkText*, gint, gint, AtkCoordType) { return -1; }

void tabloom_text_init(gpointer iface, gpointer) {
  auto* c = static_cast<AtkTextIface*>(iface);
  c->get_text = tabloom_get_text;
  c->get_character_count = tabloom_get_character_count;
  c->get_character_at_offset = tabloom_get_character_at_offset;
  c->get_caret_offset = tabloom_get_caret_offset;
  c->get_string_at_offset = tabloom_get_string_at_offset;
  c->get_text_at_offset = tabloom_get_text_at_offset;
  c->get_run_attributes = tabloom_get_run_attributes;
  c->get_character_extents = tabloom_get_character_extents;
  c->get_n_selections = tabloom_get_n_selections;
  c->get_offset_at_point = tabloom_get_offset_at_point;
}

// ---- Table: the nodes of the visible cells and headers, by position ----

Record* table_record(gpointer o) {
  TabloomAccessible* self = TABLOOM_ACCESSIBLE(o);
  return self->kind == ObjectKind::Node ? self->record : nullptr;
}
Record* at_position(Record* table, std::int32_t row, std::int32_t column) {
  if (table == nullptr) return nullptr;
  const auto it = table->positions.find(position_key(row, column));
  if (it != table->positions.end()) return it->second;
  if (row < 0 || column < 0) return nullptr;
  // Inside a merged cell: the cell that covers it.
  for (Record* c : table->children) {
    const AccessibleNode& n = c->data;
    if (n.row >= 0 && n.column >= 0 && (n.row_span > 1 || n.column_span > 1) && row >= n.row &&
        row < n.row + n.row_span && column >= n.column && column < n.column + n.column_span)
      return c;
  }
  return nullptr;
}
AtkObject* new_object(BridgeCore* core, ObjectKind kind, AtkRole role, const std::string& name, AtkObject* parent,
                      std::uint8_t interfaces);
AtkRole atk_role_of(AccessRole r);

// Cells made for a reader's questions leave the tree's children alone; a
// reader still holding one is told it is gone.
void drop_asked_record(BridgeCore& core, Record& r) {
  TABLOOM_ACCESSIBLE(r.object)->record = nullptr;
  atk_object_notify_state_change(r.object, ATK_STATE_DEFUNCT, TRUE);
  core.events.fetch_add(1);
  g_object_unref(r.object);
}
void drop_asked(BridgeCore& core) {
  for (auto& [key, r] : core.asked) drop_asked_record(core, *r);
  core.asked.clear();
}

// The cell at a place of the table: its node in the frame, else (inside the
// table) the one its source tells of, made once and kept until the source
// changes. A merged cell answers for every place it covers.
Record* cell_for_reader(Record* table, std::int32_t row, std::int32_t column) {
  Record* known = at_position(table, row, column);
  if (known != nullptr || table == nullptr || row < 0 || column < 0 || row >= table->data.table_rows ||
      column >= table->data.table_columns || !table->data.cells) {
    return known;
  }
  BridgeCore* core = TABLOOM_ACCESSIBLE(table->object)->core;
  if (core == nullptr) return nullptr;
  if (core->asked_from != table->data.cells.get()) {
    drop_asked(*core);
    core->asked_from = table->data.cells.get();
  }
  std::optional<AccessibleNode> told = table->data.cells->cell_at(row, column);
  if (!told || told->row < 0 || told->column < 0) return nullptr;
  if (Record* shown = at_position(table, told->row, told->column)) return shown;  // a merge whose corner shows
  const std::uint64_t key = position_key(told->row, told->column);
  if (const auto it = core->asked.find(key); it != core->asked.end()) return it->second.get();
  // At most a few thousand at a time: a reader walking far keeps the latest.
  if (core->asked.size() >= 4096) drop_asked(*core);
  auto r = std::make_unique<Record>();
  r->data = std::move(*told);
  r->data.parent = table->data.id;
  r->parent = table;
  r->object = new_object(core, ObjectKind::Node, atk_role_of(r->data.role), r->data.name, table->object,
                         interfaces_of(r->data));
  TABLOOM_ACCESSIBLE(r->object)->record = r.get();
  return core->asked.emplace(key, std::move(r)).first->second.get();
}

AtkObject* tabloom_ref_at(AtkTable* t, gint row, gint column) {
  Record* r = cell_for_reader(table_record(t), row, column);
  return r != nullptr ? ATK_OBJECT(g_object_ref(r->object)) : nullptr;
}
gint tabloom_get_n_rows(AtkTable* t) {
  const Record* r = table_record(t);
  return r != nullptr ? r->data.table_rows : 0;
}
gint tabloom_get_n_columns(AtkTable* t) {
  const Record* r = table_record(t);
  return r != nullptr ? r->data.table_columns : 0;
}
// Cell indexes run row by row; a table too large for them has none.
gint tabloom_get_index_at(AtkTable* t, gint row, gint column) {
  const Record* r = table_record(t);
  if (r == nullptr || row < 0 || column < 0 || row >= r->data.table_rows || column >= r->data.table_columns) return -1;
  const std::int64_t index = static_cast<std::int64_t>(row) * r->data.table_columns + column;
  return index <= G_MAXINT ? static_cast<gint>(index) : -1;
}
gint tabloom_get_row_at_index(AtkTable* t, gint index) {
  const Record* r = table_record(t);
  return r != nullptr && index >= 0 && r->data.table_columns > 0 ? index / r->data.table_columns : -1;
}
gint tabloom_get_column_at_index(AtkTable* t, gint index) {
  const Record* r = table_record(t);
  return r != nullptr && index >= 0 && r->data.table_columns > 0 ? index % r->data.table_columns : -1;
}
gint tabloom_get_row_extent_at(AtkTable* t, gint row, gint column) {
  const Record* c = cell_for_reader(table_record(t), row, column);
  return c != nullptr ? c->data.row_span : 1;
}
gint tabloom_get_column_extent_at(AtkTable* t, gint row, gint column) {
  const Record* c = cell_for_reader(table_record(t), row, column);
  return c != nullptr ? c->data.column_span : 1;
}
AtkObject* tabloom_get_column_header(AtkTable* t, gint column) {
  const Record* h = at_position(table_record(t), -1, column);
  return h != nullptr ? h->object : nullptr;
}
AtkObject* tabloom_get_row_header(AtkTable* t, gint row) {
  const Record* h = at_position(table_record(t), row, -1);
  return h != nullptr ? h->object : nullptr;
}
const gchar* tabloom_get_column_description(AtkTable* t, gint column) {
  const Record* h = at_position(table_record(t), -1, column);
  return h != nullptr ? h->data.name.c_str() : nullptr;
}
const gchar* tabloom_get_row_description(AtkTable* t, gint row) {
  const Record* h = at_position(table_record(t), row, -1);
  return h != nullptr ? h->data.name.c_str() : nullptr;
}
gboolean tabloom_is_selected(AtkTable* t, gint row, gint column) {
  const Record* r = table_record(t);
  return r != nullptr && access_cell_selected(r->data, row, column) ? TRUE : FALSE;
}
gboolean tabloom_is_row_selected(AtkTable* t, gint row) {
  const Record* r = table_record(t);
  return r != nullptr && access_row_selected(r->data, row) ? TRUE : FALSE;
}
gboolean tabloom_is_column_selected(AtkTable* t, gint column) {
  const Record* r = table_record(t);
  return r != nullptr && access_column_selected(r->data, column) ? TRUE : FALSE;
}
// Whole lines selected, at most 65,536 of them (the sheet's every row when
// all is selected would be a message of megabytes).
constexpr std::size_t kMostSelectedLines = 65'536;
gint selected_lines(AtkTable* t, gint** selected, bool rows) {
  const Record* r = table_record(t);
  const std::vector<std::int32_t> lines = r == nullptr ? std::vector<std::int32_t>{}
                                          : rows ? access_selected_rows(r->data, kMostSelectedLines)
                                                 : access_selected_columns(r->data, kMostSelectedLines);
  if (selected != nullptr) {
    *selected = lines.empty() ? nullptr : g_new(gint, lines.size());
    if (!lines.empty()) std::copy(lines.begin(), lines.end(), *selected);
  }
  return static_cast<gint>(lines.size());
}
gint tabloom_get_selected_rows(AtkTable* t, gint** selected) { return selected_lines(t, selected, true); }
gint tabloom_get_selected_columns(AtkTable* t, gint** selected) { return selected_lines(t, selected, false); }
// What a reader asks (an action, a selection) goes to the frame thread as a request.
gboolean queue_request(BridgeCore* core, AccessRequest request) {
  if (core == nullptr) return FALSE;
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(core->mutex);
    core->requests.push_back(std::move(request));
    wake = core->wake;
  }
  if (wake) wake();
  return TRUE;
}
gboolean ask_selection(AtkTable* t, const char* action, gint index) {
  const Record* r = table_record(t);
  const gint extent = r == nullptr ? 0 : std::string_view(action).find("row") != std::string_view::npos
                                             ? r->data.table_rows
                                             : r->data.table_columns;
  if (r == nullptr || index < 0 || index >= extent) return FALSE;
  return queue_request(TABLOOM_ACCESSIBLE(t)->core, AccessRequest{r->data.id, action, index});
}
gboolean tabloom_add_row_selection(AtkTable* t, gint row) { return ask_selection(t, "add-row-selection", row); }
gboolean tabloom_remove_row_selection(AtkTable* t, gint row) { return ask_selection(t, "remove-row-selection", row); }
gboolean tabloom_add_column_selection(AtkTable* t, gint column) {
  return ask_selection(t, "add-column-selection", column);
}
gboolean tabloom_remove_column_selection(AtkTable* t, gint column) {
  return ask_selection(t, "remove-column-selection", column);
}

void tabloom_table_init(gpointer iface, gpointer) {
  auto* c = static_cast<AtkTableIface*>(iface);
  c->ref_at = tabloom_ref_at;
  c->get_index_at = tabloom_get_index_at;
  c->get_row_at_index = tabloom_get_row_at_index;
  c->get_column_at_index = tabloom_get_column_at_index;
  c->get_n_rows = tabloom_get_n_rows;
  c->get_n_columns = tabloom_get_n_columns;
  c->get_row_extent_at = tabloom_get_row_extent_at;
  c->get_column_extent_at = tabloom_get_column_extent_at;
  c->get_column_header = tabloom_get_column_header;
  c->get_row_header = tabloom_get_row_header;
  c->get_column_description = tabloom_get_column_description;
  c->get_row_description = tabloom_get_row_description;
  c->is_selected = tabloom_is_selected;
  c->get_selected_rows = tabloom_get_selected_rows;
  c->get_selected_columns = tabloom_get_selected_columns;
  c->is_row_selected = tabloom_is_row_selected;
  c->is_column_selected = tabloom_is_column_selected;
  c->add_row_selection = tabloom_add_row_selection;
  c->remove_row_selection = tabloom_remove_row_selection;
  c->add_column_selection = tabloom_add_column_selection;
  c->remove_column_selection = tabloom_remove_column_selection;
}

// ---- Selection: the table's cells and headers in the frame ----

// The table's children that its selection holds, in their order.
std::vector<Record*> selected_children(const Record* table) {
  std::vector<Record*> out;
  if (table == nullptr) return out;
  for (Record* c : table->children)
    if (access_child_selected(table->data, c->data)) out.push_back(c);
  return out;
}
Record* child_at(Record* table, gint i) {
  return table != nullptr && i >= 0 && static_cast<std::size_t>(i) < table->children.size()
             ? table->children[static_cast<std::size_t>(i)]
             : nullptr;
}
// Adds the child (or the i-th selected child, taken out) as one request.
gboolean ask_for_child(AtkSelection* s, const Record* child, bool add) {
  const Record* t = table_record(s);
  if (t == nullptr || child == nullptr) return FALSE;
  std::optional<AccessRequest> request = access_selection_request(t->data, child->data, add);
  return request ? queue_request(TABLOOM_ACCESSIBLE(s)->core, std::move(*request)) : FALSE;
}
gboolean tabloom_add_selection(AtkSelection* s, gint i) { return ask_for_child(s, child_at(table_record(s), i), true); }
gboolean tabloom_remove_selection(AtkSelection* s, gint i) {
  const std::vector<Record*> selected = selected_children(table_record(s));
  if (i < 0 || static_cast<std::size_t>(i) >= selected.size()) return FALSE;
  return ask_for_child(s, selected[static_cast<std::size_t>(i)], false);
}
gboolean ask_table(AtkSelection* s, const char* action) {
  const Record* t = table_record(s);
  return t != nullptr ? queue_request(TABLOOM_ACCESSIBLE(s)->core, AccessRequest{t->data.id, action}) : FALSE;
}
gboolean tabloom_clear_selection(AtkSelection* s) { return ask_table(s, "clear-selection"); }
gboolean tabloom_select_all_selection(AtkSelection* s) { return ask_table(s, "select-all"); }
AtkObject* tabloom_ref_selection(AtkSelection* s, gint i) {
  const std::vector<Record*> selected = selected_children(table_record(s));
  if (i < 0 || static_cast<std::size_t>(i) >= selected.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(selected[static_cast<std::size_t>(i)]->object));
}
gint tabloom_get_selection_count(AtkSelection* s) {
  return static_cast<gint>(selected_children(table_record(s)).size());
}
gboolean tabloom_is_child_selected(AtkSelection* s, gint i) {
  const Record* t = table_record(s);
  const Record* c = child_at(table_record(s), i);
  return t != nullptr && c != nullptr && access_child_selected(t->data, c->data) ? TRUE : FALSE;
}

void tabloom_selection_init(gpointer iface, gpointer) {
  auto* c = static_cast<AtkSelectionIface*>(iface);
  c->add_selection = tabloom_add_selection;
  c->clear_selection = tabloom_clear_selection;
  c->ref_selection = tabloom_ref_selection;
  c->get_selection_count = tabloom_get_selection_count;
  c->is_child_selected = tabloom_is_child_selected;
  c->remove_selection = tabloom_remove_selection;
  c->select_all_selection = tabloom_select_all_selection;
}

// ---- TableCell ----

Record* table_of(gpointer o) {
  TabloomAccessible* self = TABLOOM_ACCESSIBLE(o);
  if (self->kind != ObjectKind::Node || self->record == nullptr) return nullptr;
  for (Record* p = self->record->parent; p != nullptr; p = p->parent)
    if ((interfaces_of(p->data) & kAccessTable) != 0) return p;
  return nullptr;
}
gboolean tabloom_cell_get_position(AtkTableCell* c, gint* row, gint* column) {
  const AccessibleNode* n = node_of(c);
  if (n == nullptr) return FALSE;
  if (row != nullptr) *row = n->row;
  if (column != nullptr) *column = n->column;
  return TRUE;
}
gint tabloom_cell_row_span(AtkTableCell* c) {
  const AccessibleNode* n = node_of(c);
  return n != nullptr ? n->row_span : 1;
}
gint tabloom_cell_column_span(AtkTableCell* c) {
  const AccessibleNode* n = node_of(c);
  return n != nullptr ? n->column_span : 1;
}
gboolean tabloom_cell_row_column_span(AtkTableCell* c, gint* row, gint* column, gint* row_span, gint* column_span) {
  const AccessibleNode* n = node_of(c);
  if (n == nullptr) return FALSE;
  if (row != nullptr) *row = n->row;
  if (column != nullptr) *column = n->column;
  if (row_span != nullptr) *row_span = n->row_span;
  if (column_span != nullptr) *column_span = n->column_span;
  return TRUE;
}
AtkObject* tabloom_cell_get_table(AtkTableCell* c) {
  Record* t = table_of(c);
  return t != nullptr ? ATK_OBJECT(g_object_ref(t->object)) : nullptr;
}
// The header of each column (or row) the cell covers that is on screen.
GPtrArray* header_cells(AtkTableCell* c, bool columns) {
  GPtrArray* out = g_ptr_array_new_with_free_func(g_object_unref);
  const AccessibleNode* n = node_of(c);
  Record* t = table_of(c);
  if (n == nullptr || t == nullptr) return out;
  const std::int32_t first = columns ? n->column : n->row;
  const std::int32_t span = columns ? n->column_span : n->row_span;
  for (std::int32_t i = first; i < first + std::max(span, 1); ++i) {
    const Record* h = columns ? at_position(t, -1, i) : at_position(t, i, -1);
    if (h != nullptr) g_ptr_array_add(out, g_object_ref(h->object));
  }
  return out;
}
GPtrArray* tabloom_cell_column_headers(AtkTableCell* c) { return header_cells(c, true); }
GPtrArray* tabloom_cell_row_headers(AtkTableCell* c) { return header_cells(c, false); }

void tabloom_table_cell_init(gpointer iface, gpointer) {
  auto* c = static_cast<AtkTableCellIface*>(iface);
  c->get_position = tabloom_cell_get_position;
  c->get_row_span = tabloom_cell_row_span;
  c->get_column_span = tabloom_cell_column_span;
  c->get_row_column_span = tabloom_cell_row_column_span;
  c->get_table = tabloom_cell_get_table;
  c->get_column_header_cells = tabloom_cell_column_headers;
  c->get_row_header_cells = tabloom_cell_row_headers;
}

void tabloom_window_init(gpointer, gpointer) {}

void tabloom_class_init(gpointer klass, gpointer) {
  auto* k = static_cast<AtkObjectClass*>(klass);
  k->get_n_children = tabloom_get_n_children;
  k->ref_child = tabloom_ref_child;
  k->get_index_in_parent = tabloom_get_index_in_parent;
  k->ref_state_set = tabloom_ref_state_set;
}

void tabloom_instance_init(GTypeInstance* instance, gpointer) {
  TabloomAccessible* self = reinterpret_cast<TabloomAccessible*>(instance);
  self->core = nullptr;
  self->kind = ObjectKind::Node;
  self->record = nullptr;
}

GType tabloom_accessible_get_type() {
  static GType type = 0;
  if (type == 0) {
    GTypeInfo info{};
    info.class_size = sizeof(TabloomAccessibleClass);
    info.class_init = tabloom_class_init;
    info.instance_size = sizeof(TabloomAccessible);
    info.instance_init = tabloom_instance_init;
    type = g_type_register_static(ATK_TYPE_OBJECT, "TabloomAccessible", &info, static_cast<GTypeFlags>(0));
    const GInterfaceInfo component{tabloom_component_init, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
    // The window object answers as a window, so tools follow its activation.
    const GInterfaceInfo window{tabloom_window_init, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_WINDOW, &window);
  }
  return type;
}

// The type of nodes answering a set of interfaces (`interfaces_of`): the
// adaptor tells readers an object's interfaces by its type.
GType type_with(std::uint8_t interfaces) {
  static GType types[32] = {};
  interfaces &= 31;
  if (interfaces == 0) return tabloom_accessible_get_type();
  if (types[interfaces] == 0) {
    GTypeInfo info{};
    info.class_size = sizeof(TabloomAccessibleClass);
    info.instance_size = sizeof(TabloomAccessible);
    const std::string name = "TabloomAccessible" + std::to_string(interfaces);
    const GType type =
        g_type_register_static(tabloom_accessible_get_type(), name.c_str(), &info, static_cast<GTypeFlags>(0));
    auto add = [&](std::uint8_t bit, GType iface, GInterfaceInitFunc init) {
      if ((interfaces & bit) == 0) return;
      const GInterfaceInfo i{init, nullptr, nullptr};
      g_type_add_interface_static(type, iface, &i);
    };
    add(kAccessAction, ATK_TYPE_ACTION, tabloom_action_init);
    add(kAccessText, ATK_TYPE_TEXT, tabloom_text_init);
    add(kAccessTable, ATK_TYPE_TABLE, tabloom_table_init);
    add(kAccessTableCell, ATK_TYPE_TABLE_CELL, tabloom_table_cell_init);
    add(kAccessSelection, ATK_TYPE_SELECTION, tabloom_selection_init);
    types[interfaces] = type;
  }
  return types[interfaces];
}

AtkObject* new_object(BridgeCore* core, ObjectKind kind, AtkRole role, const std::string& name, AtkObject* parent,
                      std::uint8_t interfaces) {
  auto* o = static_cast<TabloomAccessible*>(g_object_new(type_with(interfaces), nullptr));
  o->core = core;
  o->kind = kind;
  AtkObject* a = ATK_OBJECT(o);
  atk_object_initialize(a, nullptr);
  atk_object_set_role(a, role);
  atk_object_set_name(a, name.c_str());
  if (parent != nullptr) atk_object_set_parent(a, parent);
  return a;
}

// ---- the utility class: the adaptor asks it for the root ----

AtkObject* util_get_root() { return g_core != nullptr ? g_core->application : nullptr; }
const gchar* util_toolkit_name() { return "YXO Sheets"; }
const gchar* util_toolkit_version() { return "1.0"; }

// ---- frames ----

AtkStateType atk_state_of(AccessState s) {
  switch (s) {
    case AccessState::Selected: return ATK_STATE_SELECTED;
    case AccessState::Focused: return ATK_STATE_FOCUSED;
    case AccessState::Checked: return ATK_STATE_CHECKED;
    case AccessState::Enabled: return ATK_STATE_ENABLED;
    case AccessState::Expanded: return ATK_STATE_EXPANDED;
  }
  return ATK_STATE_INVALID;
}

AtkObject* parent_object(BridgeCore& core, const Record& r) {
  return r.parent != nullptr ? r.parent->object : core.window;
}
std::vector<Record*>& siblings_of(BridgeCore& core, const Record& r) {
  return r.parent != nullptr ? r.parent->children : core.top;
}

void emit_children_changed(BridgeCore& core, AtkObject* parent, bool add, std::size_t index, AtkObject* child) {
  g_signal_emit_by_name(parent, add ? "children-changed::add" : "children-changed::remove", static_cast<guint>(index),
                        child);
  core.events.fetch_add(1);
}

void remove_record(BridgeCore& core, const std::string& id) {
  const auto it = core.records.find(id);
  if (it == core.records.end()) return;
  Record* r = it->second.get();
  std::vector<Record*>& siblings = siblings_of(core, *r);
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i] != r) continue;
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(i));
    emit_children_changed(core, parent_object(core, *r), false, i, r->object);
    break;
  }
  // A removed parent's children were removed before it (they come later in
  // the old frame, and a removed parent's children cannot stay), except
  // when they move to another parent, which is a removal too.
  TABLOOM_ACCESSIBLE(r->object)->record = nullptr;
  atk_object_notify_state_change(r->object, ATK_STATE_DEFUNCT, TRUE);
  g_object_unref(r->object);
  core.records.erase(it);
}

// What a reader is told of a change of one node it may hold: a new name, a
// new text (removed, then inserted), a state, a table's new selection.
// `was` is the text it read before.
void tell_change(BridgeCore& core, Record& r, const AccessChange& c, const std::string& was) {
  if (c.kind == AccessChange::Kind::Renamed) {
    atk_object_set_name(r.object, r.data.name.c_str());
    core.events.fetch_add(1);
  } else if (c.kind == AccessChange::Kind::Retexted) {
    const std::string& is = r.data.text.value_or(r.data.name);
    if (!was.empty()) g_signal_emit_by_name(r.object, "text-remove", 0, char_count(was), was.c_str());
    if (!is.empty()) g_signal_emit_by_name(r.object, "text-insert", 0, char_count(is), is.c_str());
    core.events.fetch_add(2);
  } else if (c.kind == AccessChange::Kind::State) {
    atk_object_notify_state_change(r.object, atk_state_of(c.state), c.value ? TRUE : FALSE);
    core.events.fetch_add(1);
  } else if (c.kind == AccessChange::Kind::Selection) {
    g_signal_emit_by_name(r.object, "selection-changed");
    core.events.fetch_add(1);
  }
}

// A record takes a node's new data, and a reader holding it is told what
// changed (but not its rectangle: that is the frame's own business).
void update_record(BridgeCore& core, Record& r, AccessibleNode now) {
  std::vector<AccessChange> changes;
  diff_accessible_node(r.data, now, changes);
  const std::string was = r.data.text.value_or(r.data.name);
  r.data = std::move(now);
  for (const AccessChange& c : changes) tell_change(core, r, c, was);
}

// The cells made for a reader's questions, once the table's source of them
// is new: each is asked again and told what changed, or told it is gone
// (outside the table now, or shown by a node of the frame).
void refresh_asked(BridgeCore& core, Record& table) {
  const AccessCellSource* source = table.data.cells.get();
  core.asked_from = source;
  for (auto it = core.asked.begin(); it != core.asked.end();) {
    Record& r = *it->second;
    std::optional<AccessibleNode> told =
        source != nullptr ? source->cell_at(r.data.row, r.data.column) : std::optional<AccessibleNode>();
    if (!told || told->id != r.data.id || at_position(&table, r.data.row, r.data.column) != nullptr) {
      drop_asked_record(core, r);
      it = core.asked.erase(it);
      continue;
    }
    told->parent = table.data.id;
    update_record(core, r, std::move(*told));
    ++it;
  }
}

// A cell a reader asked for that the frame now shows: its object becomes
// the frame's node, so what the reader holds stays alive.
std::unique_ptr<Record> adopt_asked(BridgeCore& core, const AccessibleNode& n) {
  if (n.row < 0 || n.column < 0) return nullptr;
  const auto it = core.asked.find(position_key(n.row, n.column));
  if (it == core.asked.end() || it->second->data.id != n.id) return nullptr;
  std::unique_ptr<Record> r = std::move(it->second);
  core.asked.erase(it);
  return r;
}

void apply_frame(BridgeCore& core, AccessibleFrame next) {
  make_accessible_tree(next);
  const std::vector<AccessChange> changes = diff_accessible_frames(core.current, next);
  // Removals, children first (the old frame lists parents before children).
  std::vector<std::string> removed;
  for (const AccessChange& c : changes)
    if (c.kind == AccessChange::Kind::Removed) removed.push_back(c.id);
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) remove_record(core, *it);
  // A reordered parent's children are told again in their new order.
  for (const AccessChange& c : changes) {
    if (c.kind != AccessChange::Kind::Reordered) continue;
    std::vector<Record*>& list = c.id.empty() ? core.top : core.records.at(c.id)->children;
    AtkObject* parent = c.id.empty() ? core.window : core.records.at(c.id)->object;
    for (std::size_t i = list.size(); i-- > 0;) emit_children_changed(core, parent, false, i, list[i]->object);
    list.clear();
  }
  const AccessibleFrame before = std::move(core.current);
  core.current = std::move(next);
  // The children lists in the new order, new objects for added nodes.
  for (auto& [id, r] : core.records) r->children.clear();
  core.top.clear();
  std::vector<Record*> added;
  std::vector<std::pair<Record*, const AccessibleNode*>> adopted;
  for (const AccessibleNode& n : core.current.nodes) {
    auto it = core.records.find(n.id);
    Record* parent = n.parent.empty() ? nullptr : core.records.at(n.parent).get();
    if (it == core.records.end()) {
      std::unique_ptr<Record> r = adopt_asked(core, n);
      if (r != nullptr && (r->parent != parent || interfaces_of(r->data) != interfaces_of(n))) {
        drop_asked_record(core, *r);
        r = nullptr;
      }
      if (r != nullptr) {
        adopted.emplace_back(r.get(), &n);
      } else {
        r = std::make_unique<Record>();
        r->data = n;
        r->parent = parent;
        r->object = new_object(&core, ObjectKind::Node, atk_role_of(n.role), n.name,
                               parent != nullptr ? parent->object : core.window, interfaces_of(n));
        TABLOOM_ACCESSIBLE(r->object)->record = r.get();
      }
      added.push_back(r.get());
      it = core.records.emplace(n.id, std::move(r)).first;
    }
    Record* r = it->second.get();
    siblings_of(core, *r).push_back(r);
  }
  // Whose children were told removed as a whole (reordered) are told again.
  std::unordered_map<const Record*, bool> retold;
  for (const AccessChange& c : changes) {
    if (c.kind != AccessChange::Kind::Reordered) continue;
    const std::vector<Record*>& list = c.id.empty() ? core.top : core.records.at(c.id)->children;
    for (Record* r : list) retold[r] = true;
  }
  for (const AccessChange& c : changes) {
    if (c.kind != AccessChange::Kind::Reordered) continue;
    const std::vector<Record*>& list = c.id.empty() ? core.top : core.records.at(c.id)->children;
    AtkObject* parent = c.id.empty() ? core.window : core.records.at(c.id)->object;
    for (std::size_t i = 0; i < list.size(); ++i) emit_children_changed(core, parent, true, i, list[i]->object);
  }
  for (Record* r : added) {
    if (retold.count(r) != 0) continue;
    const std::vector<Record*>& siblings = siblings_of(core, *r);
    std::size_t index = 0;
    while (index < siblings.size() && siblings[index] != r) ++index;
    emit_children_changed(core, parent_object(core, *r), true, index, r->object);
  }
  // What the retexted nodes read before.
  std::unordered_map<std::string, std::string> old_texts;
  for (const AccessChange& c : changes) {
    if (c.kind != AccessChange::Kind::Retexted) continue;
    const AccessibleNode& was = core.records.at(c.id)->data;
    old_texts[c.id] = was.text.value_or(was.name);
  }
  // A cell the reader held as an answer is told how it differs as a node.
  for (const auto& [r, n] : adopted) update_record(core, *r, *n);
  // The surviving records take the new frame's data (rectangles, states).
  for (const AccessibleNode& n : core.current.nodes) core.records.at(n.id)->data = n;
  // Tables find their cells and headers by position; the cells made for a
  // reader's questions are asked again when the table's source changes.
  for (auto& [id, r] : core.records) {
    r->positions.clear();
    if ((interfaces_of(r->data) & kAccessTable) == 0) continue;
    for (Record* c : r->children) {
      if (c->data.row >= 0 || c->data.column >= 0) r->positions.emplace(position_key(c->data.row, c->data.column), c);
    }
    if (core.asked_from != r->data.cells.get()) refresh_asked(core, *r);
  }
  const auto now = std::chrono::steady_clock::now();
  for (const AccessChange& c : changes) {
    if (c.kind == AccessChange::Kind::Renamed || c.kind == AccessChange::Kind::Retexted ||
        c.kind == AccessChange::Kind::State || c.kind == AccessChange::Kind::Selection) {
      tell_change(core, *core.records.at(c.id), c, old_texts[c.id]);
    } else if (c.kind == AccessChange::Kind::Moved) {
      // Told once the movement pauses (below), not every frame of a scroll.
      if (core.moved.empty()) core.first_move = now;
      core.moved.insert(c.id);
      core.last_move = now;
    } else if (c.kind == AccessChange::Kind::Window) {
      if (before.window_name != core.current.window_name) {
        atk_object_set_name(core.window, core.current.window_name.c_str());
        core.events.fetch_add(1);
      }
      if (before.window_active != core.current.window_active) {
        atk_object_notify_state_change(core.window, ATK_STATE_ACTIVE, core.current.window_active ? TRUE : FALSE);
        g_signal_emit_by_name(core.window, core.current.window_active ? "activate" : "deactivate");
        core.events.fetch_add(2);
      }
    }
  }
  // A node that has just been added focused is told as focused too.
  for (Record* r : added) {
    if (!r->data.states.focused) continue;
    atk_object_notify_state_change(r->object, ATK_STATE_FOCUSED, TRUE);
    core.events.fetch_add(1);
  }
  static const bool has_announcement = g_signal_lookup("announcement", ATK_TYPE_OBJECT) != 0;
  for (const std::string& text : core.current.announcements) {
    if (has_announcement) {
      g_signal_emit_by_name(core.window, "announcement", text.c_str());
    } else {
      // An older toolkit: the window's description carries the last one.
      atk_object_set_description(core.window, text.c_str());
    }
    core.events.fetch_add(1);
  }
  core.current.announcements.clear();
  core.frames.fetch_add(1);
}

// The rectangles that changed are told once no frame moved them for 100 ms,
// or a quarter of a second after the first of them moved, and never sooner
// than a quarter of a second after the last were told: a node is told at
// most four times a second however fast the sheet scrolls, and however
// slowly its frames come (frames more than 100 ms apart would otherwise
// each be told).
constexpr auto kMovesSettle = std::chrono::milliseconds(100);
constexpr auto kMovesAtMost = std::chrono::milliseconds(250);

void tell_moves(BridgeCore& core) {
  for (const std::string& id : core.moved) {
    const auto it = core.records.find(id);
    if (it == core.records.end()) continue;
    const Record& r = *it->second;
    AtkRectangle rect{static_cast<gint>(r.data.x + core.current.window_x),
                      static_cast<gint>(r.data.y + core.current.window_y), static_cast<gint>(r.data.w),
                      static_cast<gint>(r.data.h)};
    g_signal_emit_by_name(r.object, "bounds-changed", &rect);
    core.events.fetch_add(1);
    core.bounds_told.fetch_add(1);
  }
  if (!core.moved.empty()) core.last_told = std::chrono::steady_clock::now();
  core.moved.clear();
}

gboolean check_moves(gpointer data) {
  auto* core = static_cast<BridgeCore*>(data);
  const auto now = std::chrono::steady_clock::now();
  const bool settled = now - core->last_move >= kMovesSettle || now - core->first_move >= kMovesAtMost;
  if (!core->moved.empty() && (!settled || now - core->last_told < kMovesAtMost)) return G_SOURCE_CONTINUE;
  tell_moves(*core);
  core->moves_scheduled = false;
  return G_SOURCE_REMOVE;
}

void schedule_moves(BridgeCore& core) {
  if (core.moved.empty() || core.moves_scheduled) return;
  core.moves_scheduled = true;
  g_timeout_add(25, check_moves, &core);
}

gboolean take_pending(gpointer data) {
  auto* core = static_cast<BridgeCore*>(data);
  std::optional<AccessibleFrame> next;
  {
    std::lock_guard<std::mutex> lock(core->mutex);
    next.swap(core->pending);
    core->scheduled = false;
  }
  if (next) apply_frame(*core, std::move(*next));
  schedule_moves(*core);
  return G_SOURCE_REMOVE;
}

gboolean stop_loop(gpointer data) {
  auto* core = static_cast<BridgeCore*>(data);
  g_main_loop_quit(core->loop);
  return G_SOURCE_REMOVE;
}

// Registers the program on the accessibility bus; true when it is there.
// The bus connection the adaptor took is kept, to see it go away.
bool connect_bus(BridgeCore& core, const char* failure) {
  const bool failed = atk_bridge_adaptor_init(nullptr, nullptr) != 0;
  DBusConnection* bus = failed ? nullptr : atspi_get_a11y_bus();
  if (!failed && (bus == nullptr || !dbus_connection_get_is_connected(bus))) {
    atk_bridge_adaptor_cleanup();
    bus = nullptr;
  }
  std::lock_guard<std::mutex> lock(core.mutex);
  if (bus == nullptr) {
    core.status = failure;
    return false;
  }
  core.bus = dbus_connection_ref(bus);
  core.status = "connected";
  core.connections.fetch_add(1);
  if (core.pending && !core.scheduled) {
    core.scheduled = true;
    g_idle_add(take_pending, &core);
  }
  return true;
}

// The adaptor keeps each object's place on the bus (its path's number) on
// the object itself, and starts numbering again on the next bus: an object
// still holding the old number would be exported under another object's
// path there (the window's place handed to a cell, and a reader walking
// from the application into that cell). Each object the bridge keeps
// forgets its place once the old bus is let go.
void forget_bus_places(BridgeCore& core) {
  const auto forget = [](AtkObject* o) {
    if (o != nullptr) g_object_set_data(G_OBJECT(o), "spi-dbus-id", nullptr);
  };
  forget(core.application);
  forget(core.window);
  for (const auto& [id, r] : core.records) forget(r->object);
  for (const auto& [position, r] : core.asked) forget(r->object);
}

// Every second: a bus that went away is let go, and one that is not there
// is tried again (every second for the first ten tries, then every five).
gboolean watch_bus(gpointer data) {
  auto* core = static_cast<BridgeCore*>(data);
  if (core->bus != nullptr) {
    if (dbus_connection_get_is_connected(core->bus)) return G_SOURCE_CONTINUE;
    atk_bridge_adaptor_cleanup();
    forget_bus_places(*core);
    dbus_connection_unref(core->bus);
    core->bus = nullptr;
    core->tries = 0;
    core->reconnect_wait = 1;
    std::lock_guard<std::mutex> lock(core->mutex);
    core->status = "unavailable: the accessibility bus went away";
    return G_SOURCE_CONTINUE;
  }
  if (--core->reconnect_wait > 0) return G_SOURCE_CONTINUE;
  std::string failure;
  {
    std::lock_guard<std::mutex> lock(core->mutex);
    failure = core->status;
  }
  if (!connect_bus(*core, failure.c_str())) core->reconnect_wait = ++core->tries < 10 ? 1 : 5;
  return G_SOURCE_CONTINUE;
}

void run_bridge(const std::shared_ptr<BridgeCore>& shared) {
  BridgeCore& core = *shared;
  g_core = &core;
  // The session bus connection is shared by everything in the process that
  // asks for it; by default losing it would end the program.
  const char* session_address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (session_address != nullptr && *session_address != '\0') {
    if (DBusConnection* session = dbus_bus_get(DBUS_BUS_SESSION, nullptr)) {
      dbus_connection_set_exit_on_disconnect(session, FALSE);
      dbus_connection_unref(session);
    }
  }
  auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = util_get_root;
  util->get_toolkit_name = util_toolkit_name;
  util->get_toolkit_version = util_toolkit_version;
  core.application = new_object(&core, ObjectKind::Application, ATK_ROLE_APPLICATION, core.application_name, nullptr, 0);
  core.window = new_object(&core, ObjectKind::Window, ATK_ROLE_FRAME, core.application_name, core.application, 0);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  {
    std::lock_guard<std::mutex> lock(core.mutex);
    core.loop = loop;
  }
  connect_bus(core, "unavailable: the accessibility bus could not be reached");
  bool run = false;
  {
    std::lock_guard<std::mutex> lock(core.mutex);
    run = !core.stopping;
  }
  if (run) {
    g_timeout_add_seconds(1, watch_bus, &core);
    g_main_loop_run(core.loop);
  }
  if (core.bus != nullptr) {
    atk_bridge_adaptor_cleanup();
    dbus_connection_unref(core.bus);
    core.bus = nullptr;
  }
  std::lock_guard<std::mutex> lock(core.mutex);
  core.loop = nullptr;
  g_main_loop_unref(loop);
  core.ended = true;
  core.usable = false;
  core.ended_cv.notify_all();
}

class AtkAccessibilityBridge final : public AccessibilityBridge {
 public:
  AtkAccessibilityBridge(std::string name, std::function<void()> wake) : core_(std::make_shared<BridgeCore>()) {
    core_->application_name = std::move(name);
    core_->wake = std::move(wake);
    std::shared_ptr<BridgeCore> shared = core_;
    thread_ = std::thread([shared] { run_bridge(shared); });
  }
  ~AtkAccessibilityBridge() override {
    {
      std::unique_lock<std::mutex> lock(core_->mutex);
      core_->stopping = true;
      if (core_->loop != nullptr && !core_->ended) {
        GSource* s = g_idle_source_new();
        g_source_set_callback(s, stop_loop, core_.get(), nullptr);
        g_source_attach(s, nullptr);
        g_source_unref(s);
      }
      // A bus that does not answer must not keep the program from ending.
      core_->ended_cv.wait_for(lock, std::chrono::milliseconds(1500), [&] { return core_->ended; });
    }
    if (core_->ended) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }

  void publish(AccessibleFrame frame) override {
    if (!core_->usable) return;
    if (frame.announcements.empty() && last_ && frame.nodes == last_->nodes &&
        frame.window_name == last_->window_name && frame.window_active == last_->window_active &&
        frame.window_x == last_->window_x && frame.window_y == last_->window_y) {
      return;
    }
    last_ = frame;
    last_->announcements.clear();
    std::lock_guard<std::mutex> lock(core_->mutex);
    if (core_->pending) {
      // Announcements of a frame that never reached the bus are still said.
      std::vector<std::string> said = std::move(core_->pending->announcements);
      said.insert(said.end(), frame.announcements.begin(), frame.announcements.end());
      frame.announcements = std::move(said);
    }
    core_->pending = std::move(frame);
    if (!core_->scheduled && core_->status == "connected") {
      core_->scheduled = true;
      g_idle_add(take_pending, core_.get());
    }
  }
  std::vector<AccessRequest> take_requests() override {
    std::lock_guard<std::mutex> lock(core_->mutex);
    std::vector<AccessRequest> out;
    out.swap(core_->requests);
    return out;
  }
  std::string status() const override {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->status;
  }
  std::uint64_t frames_applied() const override { return core_->frames.load(); }
  std::uint64_t events_sent() const override { return core_->events.load(); }
  std::uint64_t bounds_told() const override { return core_->bounds_told.load(); }
  std::uint64_t connections() const override { return core_->connections.load(); }

 private:
  std::shared_ptr<BridgeCore> core_;
  std::thread thread_;
  std::optional<AccessibleFrame> last_;  // the frame thread's own
};

}  // namespace

std::unique_ptr<AccessibilityBridge> start_accessibility_bridge(const std::string& application_name,
                                                                std::function<void()> wake) {
  if (!accessibility_bus_named()) return nullptr;
  // One bridge per process: ATK's utility class has one root.
  static std::atomic<bool> started{false};
  if (started.exchange(true)) return nullptr;
  return std::make_unique<AtkAccessibilityBridge>(application_name, std::move(wake));
}

}  // namespace tabloom::platform
