// The accessibility bridge over ATK and its AT-SPI adaptor. The program's
// nodes become ATK objects under one application object and one window
// object; the adaptor exports them on the accessibility bus and turns ATK's
// signals into AT-SPI events.
//
// Threads: everything ATK, GLib and D-Bus runs on the bridge's own thread,
// which iterates GLib's default main context (nothing else in the program
// uses it). The frame thread only hands a frame over under a mutex and wakes
// that context, so a slow or vanished bus never holds up a frame.
#include <atk-bridge.h>
#include <atk/atk.h>
#include <dbus/dbus.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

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
};

// The bridge thread's state. Only that thread touches it, except the
// fields under `mutex`.
struct BridgeCore {
  std::string application_name;
  AtkObject* application = nullptr;
  AtkObject* window = nullptr;
  AccessibleFrame current;
  std::unordered_map<std::string, std::unique_ptr<Record>> records;
  std::vector<Record*> top;  // the window's children

  std::mutex mutex;
  std::condition_variable ended_cv;
  std::optional<AccessibleFrame> pending;
  bool scheduled = false;
  bool stopping = false;
  bool ended = false;
  std::string status = "starting";
  GMainLoop* loop = nullptr;

  std::atomic<bool> usable{true};
  std::atomic<std::uint64_t> frames{0};
  std::atomic<std::uint64_t> events{0};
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
  }
  return ATK_ROLE_UNKNOWN;
}

bool interactive(AccessRole r) {
  return r == AccessRole::Button || r == AccessRole::ToggleButton || r == AccessRole::CheckBox ||
         r == AccessRole::PageTab || r == AccessRole::MenuItem || r == AccessRole::CheckMenuItem ||
         r == AccessRole::ListItem || r == AccessRole::Text;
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

AtkObject* new_object(BridgeCore* core, ObjectKind kind, AtkRole role, const std::string& name, AtkObject* parent) {
  auto* o = static_cast<TabloomAccessible*>(g_object_new(tabloom_accessible_get_type(), nullptr));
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
  for (const AccessibleNode& n : core.current.nodes) {
    auto it = core.records.find(n.id);
    Record* parent = n.parent.empty() ? nullptr : core.records.at(n.parent).get();
    if (it == core.records.end()) {
      auto r = std::make_unique<Record>();
      r->data = n;
      r->parent = parent;
      r->object = new_object(&core, ObjectKind::Node, atk_role_of(n.role), n.name,
                             parent != nullptr ? parent->object : core.window);
      TABLOOM_ACCESSIBLE(r->object)->record = r.get();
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
  // The surviving records take the new frame's data (rectangles, states).
  for (const AccessibleNode& n : core.current.nodes) core.records.at(n.id)->data = n;
  for (const AccessChange& c : changes) {
    if (c.kind == AccessChange::Kind::Renamed) {
      Record& r = *core.records.at(c.id);
      atk_object_set_name(r.object, r.data.name.c_str());
      core.events.fetch_add(1);
    } else if (c.kind == AccessChange::Kind::Moved) {
      Record& r = *core.records.at(c.id);
      AtkRectangle rect{static_cast<gint>(r.data.x + core.current.window_x),
                        static_cast<gint>(r.data.y + core.current.window_y), static_cast<gint>(r.data.w),
                        static_cast<gint>(r.data.h)};
      g_signal_emit_by_name(r.object, "bounds-changed", &rect);
      core.events.fetch_add(1);
    } else if (c.kind == AccessChange::Kind::State) {
      atk_object_notify_state_change(core.records.at(c.id)->object, atk_state_of(c.state), c.value ? TRUE : FALSE);
      core.events.fetch_add(1);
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

gboolean take_pending(gpointer data) {
  auto* core = static_cast<BridgeCore*>(data);
  std::optional<AccessibleFrame> next;
  {
    std::lock_guard<std::mutex> lock(core->mutex);
    next.swap(core->pending);
    core->scheduled = false;
  }
  if (next) apply_frame(*core, std::move(*next));
  return G_SOURCE_REMOVE;
}

gboolean stop_loop(gpointer data) {
  auto* core = static_cast<BridgeCore*>(data);
  g_main_loop_quit(core->loop);
  return G_SOURCE_REMOVE;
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
  core.application = new_object(&core, ObjectKind::Application, ATK_ROLE_APPLICATION, core.application_name, nullptr);
  core.window = new_object(&core, ObjectKind::Window, ATK_ROLE_FRAME, core.application_name, core.application);
  core.loop = g_main_loop_new(nullptr, FALSE);
  const int failed = atk_bridge_adaptor_init(nullptr, nullptr);
  bool run = false;
  {
    std::lock_guard<std::mutex> lock(core.mutex);
    if (failed != 0) {
      core.status = "unavailable: the accessibility bus could not be reached";
      core.usable = false;
    } else if (!core.stopping) {
      core.status = "connected";
      run = true;
      if (core.pending && !core.scheduled) {
        core.scheduled = true;
        g_idle_add(take_pending, &core);
      }
    }
  }
  if (run) g_main_loop_run(core.loop);
  if (failed == 0) atk_bridge_adaptor_cleanup();
  std::lock_guard<std::mutex> lock(core.mutex);
  core.ended = true;
  core.usable = false;
  core.ended_cv.notify_all();
}

class AtkAccessibilityBridge final : public AccessibilityBridge {
 public:
  explicit AtkAccessibilityBridge(std::string name) : core_(std::make_shared<BridgeCore>()) {
    core_->application_name = std::move(name);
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
  std::string status() const override {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->status;
  }
  std::uint64_t frames_applied() const override { return core_->frames.load(); }
  std::uint64_t events_sent() const override { return core_->events.load(); }

 private:
  std::shared_ptr<BridgeCore> core_;
  std::thread thread_;
  std::optional<AccessibleFrame> last_;  // the frame thread's own
};

}  // namespace

std::unique_ptr<AccessibilityBridge> start_accessibility_bridge(const std::string& application_name) {
  if (!accessibility_bus_named()) return nullptr;
  // One bridge per process: ATK's utility class has one root.
  static std::atomic<bool> started{false};
  if (started.exchange(true)) return nullptr;
  return std::make_unique<AtkAccessibilityBridge>(application_name);
}

}  // namespace tabloom::platform
