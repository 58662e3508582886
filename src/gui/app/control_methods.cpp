// The control method table: each method acts on the interface as a user
// would, or hands a command to the router.
#include "gui/app/internal/control_methods.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <array>
#include <cstdint>
#include <deque>

#include "core/unicode.h"
#include "engine/automation.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "gui/app/internal/app.h"
#include "gui/state/internal/open_job.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/chrome/internal/bottom_strip.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/editor/internal/formula_editor.h"
#include "gui/sheet/internal/grid_inspect.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/i18n/pseudo_script.h"
#include "gui/i18n/shown_text.h"
#include "gui/icons/internal/icons.h"
#include "gui/app/internal/accessibility_tree.h"
#include "gui/control/control_protocol.h"
#include "gui/internal/drawn_labels.h"
#include "gui/internal/params.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "gui/quick_analysis/internal/quick_analysis.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/views/internal/view_registry.h"
#include "gui/views/invalid_draft/internal/invalid_draft.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Reads an optional number without ever failing: params that are no object, an absent key and a
// value of another type all give the fallback. The text "12" is such a value, so it is not parsed.
// Callers therefore cannot tell a bad value from a missing one. Nothing is clamped here, so a
// range has to be checked by the caller, as the wheel's zoom is.
float number_param(const JsonValue& params, std::string_view key, float fallback) {
  const JsonValue* m = params.is_object() ? params.find(key) : nullptr;
  if (m == nullptr || !m->is_number()) return fallback;
  return static_cast<float>(m->as_number().as_f64());
}

// Counts above this would only flood the input queue.
constexpr std::uint64_t kMaxCount = 100;

// Reads a count that must be whole and not negative, then caps it at kMaxCount. So 3 and 3.0 give
// 3, 250 gives 100, while -1, 2.5 and a text give the fallback. The fallback is returned as
// passed, without the cap, so callers should pass one within range themselves.
std::uint64_t count_param(const JsonValue& params, std::string_view key, std::uint64_t fallback) {
  const JsonValue* m = params.is_object() ? params.find(key) : nullptr;
  if (m == nullptr || !m->is_number()) return fallback;
  const core::json::Number& n = m->as_number();
  std::uint64_t v = fallback;
  // The parsed number keeps the form it was stored in, so each kind needs its own test. The F64
  // branch compares with the cap before it casts, because casting a double too large for the
  // integer type is undefined. An infinite value thus becomes 100, and a NaN fails the first
  // comparison and falls back.
  if (n.kind == core::json::Number::Kind::U64)
    v = n.u;
  else if (n.kind == core::json::Number::Kind::I64 && n.i >= 0)
    v = static_cast<std::uint64_t>(n.i);
  else if (n.kind == core::json::Number::Kind::F64 && n.f >= 0 && std::floor(n.f) == n.f)
    v = n.f > static_cast<double>(kMaxCount) ? kMaxCount : static_cast<std::uint64_t>(n.f);  // 3.0 is 3
  else
    return fallback;
  return v > kMaxCount ? kMaxCount : v;
}

// Each key left out counts as not held. Holding `ctrl` also reports `command`, while `cmd` alone
// leaves `ctrl` unset: {"ctrl": true} sets both flags and {"cmd": true} just one. The command line
// reads m.ctrl, so it has to stay below the line that fills it.
Modifiers parse_modifiers(const JsonValue& params) {
  Modifiers m;
  m.alt = flag_param(params, "alt").value_or(false);
  m.ctrl = flag_param(params, "ctrl").value_or(false);
  m.shift = flag_param(params, "shift").value_or(false);
  m.command = flag_param(params, "cmd").value_or(false) || m.ctrl;
  return m;
}

// A missing button and an unknown name both mean the primary one, so a misspelt "rigth" clicks
// with the primary button instead of failing. An empty optional compares unequal to both names,
// which is why no presence test is needed.
PointerButton parse_pointer_button(const JsonValue& params) {
  const std::optional<std::string> b = text_param(params, "button");
  if (b == "middle") return PointerButton::Middle;
  if (b == "right") return PointerButton::Secondary;
  return PointerButton::Primary;
}

// Queues a click as two batches: the pointer's move first, then all presses and releases together.
// Keeping the presses in one batch stops a double click from being spread over several frames.
// With count 2 the second batch holds down, up, down, up; count 0 is treated as 1.
void inject_click(std::deque<InputBatch>& injected, float x, float y, PointerButton button, std::uint64_t count, Modifiers m) {
  // The move gets a batch to itself so that the interface sees the pointer over the target before
  // the button goes down there.
  injected.push_back({InputEvent::moved(x, y)});
  InputBatch presses;
  for (std::uint64_t i = 0; i < (count == 0 ? 1 : count); ++i) {
    presses.push_back(InputEvent::button_event(x, y, button, true, m));
    presses.push_back(InputEvent::button_event(x, y, button, false, m));
  }
  injected.push_back(std::move(presses));
}

// Queues a drag as a move to the start, the press, s moves and the release, each in its own batch:
// 8 steps make 11 batches, or 10 when held. Steps of 0 count as 1, which also keeps the division
// below from dividing by zero.
void inject_drag(std::deque<InputBatch>& injected, float x, float y, float tx, float ty, std::uint64_t steps, PointerButton button,
                 Modifiers m, bool hold = false) {
  const std::uint64_t s = steps == 0 ? 1 : steps;
  injected.push_back({InputEvent::moved(x, y)});
  injected.push_back({InputEvent::button_event(x, y, button, true, m)});
  // Counting from 1 skips the start, where the press already happened, and makes the last fraction
  // exactly 1, so the final move lands on the target. From x 0 to 80 in 8 steps the moves are at
  // 10, 20 and so on up to 80.
  for (std::uint64_t i = 1; i <= s; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(s);
    // InputEvent::moved takes just a position, so the modifiers are put on afterwards. The same m
    // goes on the press and the release.
    InputEvent step = InputEvent::moved(x + (tx - x) * f, y + (ty - y) * f);
    step.modifiers = m;  // the keys stay held along the drag
    injected.push_back({std::move(step)});
  }
  // Held: the button stays down until a `ui.release`, so a drag's preview can be looked at.
  if (!hold) injected.push_back({InputEvent::button_event(tx, ty, button, false, m)});
}

// Wraps a reply that is ready at once. An outcome built this way leaves the screenshot members at
// their defaults; serve_ui_screenshot is the one method here that fills those instead of a reply.
ControlOutcome now(JsonValue reply) {
  ControlOutcome o;
  o.reply = std::move(reply);
  return o;
}
// Without an argument the result is a JSON null, which is what methods answer when they have
// nothing to tell beyond success.
ControlOutcome ok(JsonValue result = JsonValue()) { return now(control_ok_reply(std::move(result))); }
ControlOutcome fail(std::string_view text) { return now(control_error_reply(text)); }

// The values with every member under a password key replaced by null, at
// every depth: an agent reading the interface never sees a typed secret.
JsonValue redact_secrets(const JsonValue& value) {
  // The caller's value stays untouched because the walk edits this copy. The stack keeps pointers
  // into it, and they stay valid since members and items are only overwritten, never added or
  // removed. Using a stack instead of recursion means deep nesting does not use up the call stack.
  JsonValue out = value;
  std::vector<JsonValue*> stack{&out};
  while (!stack.empty()) {
    JsonValue* v = stack.back();
    stack.pop_back();
    if (v->is_object()) {
      for (JsonValue::Member& m : v->members()) {
        // The test looks at the key alone, so whatever lies under it goes, a whole object or list
        // included, and that part is not walked any further. The key itself stays with a null, so
        // a reader still learns that the member exists but not whether anything was typed.
        if (engine::is_password_key(m.first)) {
          m.second = JsonValue();
        } else {
          stack.push_back(&m.second);
        }
      }
    } else if (v->is_array()) {
      for (JsonValue& item : v->items()) stack.push_back(&item);
    }
  }
  return out;
}

// Joins the engine's commands with the interface's own into one list and filters it by `search`.
// Engine entries come first and each group keeps its order. An absent or empty search keeps
// everything; otherwise a text matches when it contains the needle in its id, its label or one of
// its menu items.
JsonValue command_list(const engine::Engine& engine, const std::optional<std::string>& search) {
  std::vector<JsonValue> entries;
  for (const engine::CommandInfo& info : engine::list_command_infos(engine))
    entries.push_back(info.to_json());
  // Rows not marked as listed are left out of the answer. The others are always given as enabled
  // and carry `ui`, which is how a reader can tell them from the entries the engine described
  // itself.
  for (const InterfaceCommand& row : interface_commands()) {
    if (!row.listed) continue;
    JsonValue e = JsonValue::object();
    e.set("enabled", true);
    e.set("id", std::string(row.id));
    e.set("label", std::string(row.label));
    e.set("params", std::string(row.params));
    e.set("ui", true);
    entries.push_back(std::move(e));
  }
  JsonValue out = JsonValue::array();
  // The needle is lowered once here and each candidate text inside `contains`, so case does not
  // matter on either side: "COPY" finds a label such as "Copy".
  const std::string needle = search ? core::to_lower_full(*search) : std::string();
  auto contains = [&needle](const JsonValue* v) {
    return v != nullptr && v->is_string() &&
           core::to_lower_full(v->as_string()).find(needle) != std::string::npos;
  };
  for (JsonValue& e : entries) {
    // The tests run from cheap to costly: the menu items are looked at only when neither id nor
    // label matched. The entry is moved into the answer after all of them, since the tests still
    // read from it.
    bool keep = needle.empty() || contains(e.find("id")) || contains(e.find("label"));
    if (!keep) {
      if (const JsonValue* menu = e.find("menu"); menu != nullptr && menu->is_array()) {
        for (const JsonValue& m : menu->items()) keep = keep || contains(&m);
      }
    }
    if (keep) out.push_back(std::move(e));
  }
  return out;
}

// The cell a member names: "missing `key`" when it is absent or not a text,
// "`key` is not a cell reference: …" when it names no cell.
core::Result<core::CellRef> cell_param(const JsonValue& params, std::string_view key) {
  // Two different failures are kept apart on purpose: no usable text under the key, and a text
  // that does not parse as a cell. The second message repeats the given text so the sender sees
  // what was refused.
  const std::optional<std::string> t = text_param(params, key);
  if (!t) return core::make_error("missing `" + std::string(key) + "`");
  if (const std::optional<core::CellRef> cell = core::CellRef::parse_a1(*t)) return *cell;
  return core::make_error("`" + std::string(key) + "` is not a cell reference: " + *t);
}

// Opens a workbook for the control channel and turns everything the window would have shown into
// the reply. The steps depend on their order: run the command, serve the host requests, take away
// the message box, and only then decide between failure and success. Returning earlier on failure
// would leave a box standing in the window.
ControlOutcome serve_app_open(GuiApp& app, std::string_view, const JsonValue& params) {
  const std::optional<std::string> path = text_param(params, "path");
  if (!path) return fail("missing `path`");
  JsonValue p = JsonValue::object();
  // The password member is always present, as null when none was given.
  p.set("password",
        text_param(params, "password") ? JsonValue(*text_param(params, "password")) : JsonValue());
  p.set("path", *path);
  engine::CommandResult<JsonValue> opened = app.run_action("file.open", std::move(p));
  // Only a workbook that did open enters the recent list, and this happens before the failure
  // return below, so the test is needed here as well.
  if (opened.ok()) app.ui_state.note_recent(*path);
  // The requests are served before the message box is taken, so a box that one of them puts up is
  // picked up by the next lines too.
  app.drain_host_requests();
  // Moving out of an optional leaves it engaged with an emptied value, so without the reset on the
  // next line a blank message box would stay on screen.
  std::optional<MessageBox> box = std::move(app.messages.message_box);
  app.messages.message_box.reset();
  if (!opened.ok()) return fail(user_error_text(opened.error()));
  // The workbook is open: what the reading had to say comes with the success.
  JsonValue warnings = JsonValue::array();
  // The command's own list of warnings has priority. The box's text stands in as a single warning
  // only when the result carries no such list. With neither, `warnings` is an empty array, so the
  // reader can always loop over it.
  if (const JsonValue* listed = opened.value().is_object() ? opened.value().find("warnings") : nullptr;
      listed != nullptr && listed->is_array()) {
    warnings = *listed;
  } else if (box) {
    warnings.push_back(box->text);
  }
  JsonValue r = JsonValue::object();
  const engine::Document* doc = app.engine.active_document();
  // The name is read from the document after the open, not from the path, and is null if no
  // document is active.
  r.set("title", doc != nullptr ? JsonValue(doc->display_name()) : JsonValue());
  r.set("warnings", std::move(warnings));
  return ok(std::move(r));
}

// p50, p95 and the most of each measured time.
JsonValue frame_time_percentiles(const FrameTimes& times) {
  // Sorts a separate copy of each measured column and picks samples by position, without
  // interpolating. The index is q * (n - 1) cut down to a whole number: with 10 samples p50 is
  // index 4, p95 is index 8 (from 8.55) and max is index 9. With no samples all three are 0.
  JsonValue out = JsonValue::object();
  out.set("frames", static_cast<std::uint64_t>(times.samples.size()));
  // The pointer to member chooses which time is read, so one lambda serves all three. Since every
  // column is sorted alone, the p95 of gridMs and the p95 of frameMs may come from different
  // frames.
  auto percentiles = [&](const char* name, double FrameTimes::Sample::*field) {
    std::vector<double> v;
    for (const FrameTimes::Sample& s : times.samples) v.push_back(s.*field);
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
      return v.empty() ? 0.0 : v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
    };
    JsonValue o = JsonValue::object();
    o.set("p50", at(0.5));
    o.set("p95", at(0.95));
    o.set("max", v.empty() ? 0.0 : v.back());
    out.set(name, std::move(o));
  };
  percentiles("gridMs", &FrameTimes::Sample::grid_ms);
  percentiles("buildMs", &FrameTimes::Sample::build_ms);
  percentiles("frameMs", &FrameTimes::Sample::frame_ms);
  return out;
}

// A box as {x, y, w, h}.
JsonValue drawn_box_json(const i18n::DrawnBox& b) {
  // Boxes are kept as edges but reported as a corner and a size, so left 10 and right 30 give x 10
  // and w 20.
  JsonValue box = JsonValue::object();
  box.set("h", static_cast<double>(b.bottom - b.top));
  box.set("w", static_cast<double>(b.right - b.left));
  box.set("x", static_cast<double>(b.left));
  box.set("y", static_cast<double>(b.top));
  return box;
}

// {"record": true} starts recording the texts the frames draw (false stops
// it); without it, the distinct texts drawn since then, each with its
// screen and either the English key it was translated from or why it is
// shown as it is (with the table cell it was drawn in, when it was), and
// the record starts again.
ControlOutcome serve_drawn_texts(const JsonValue& params) {
  // The presence of `record` decides between the two uses, not its value. Both true and false
  // answer with the new state alone and hand over no texts, so a caller should collect what was
  // drawn before sending false.
  if (const std::optional<bool> record = flag_param(params, "record")) {
    i18n::record_drawn_texts(*record);
    // The icons drawn are recorded beside the texts, each with its square.
    IconDrawObserver icons;
    // With false the observer stays as constructed, without callbacks, and installing it below
    // replaces the recording one. The texts' recording and the icons' observer must be switched
    // together, or one list would go on without the other.
    if (*record) {
      // The icon's square comes as corner and size, while a DrawnBox wants edges, so right is x +
      // w and bottom is y + h. The square is noted before the picture begins, and the `after`
      // callback closes what this one opened, so the two must be installed as a pair.
      icons.before = [](Icon icon, IconRect rect) {
        i18n::note_drawn_icon(static_cast<int>(icon), i18n::DrawnBox{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h});
        i18n::begin_icon_picture();
      };
      icons.after = [] { i18n::end_icon_picture(); };
    }
    observe_icons(icons);
    JsonValue r = JsonValue::object();
    r.set("recording", *record);
    return ok(std::move(r));
  }
  // Reading without a running record is an error instead of an empty list, so that a caller who
  // forgot to start it does not conclude that nothing was drawn.
  if (!i18n::recording_drawn_texts())
    return fail("texts are not being recorded; start with {\"record\": true}");
  JsonValue texts = JsonValue::array();
  for (const i18n::DrawnText& d : i18n::take_drawn_texts()) {
    JsonValue t = JsonValue::object();
    // Exactly one of `asIs` and `key` is non-null for each text: the reason it was left
    // untranslated, or the key it came from.
    t.set("asIs", d.as_is ? JsonValue(std::string(i18n::as_is_name(*d.as_is))) : JsonValue());
    t.set("key", d.as_is ? JsonValue() : JsonValue(d.key));
    t.set("screen", d.screen);
    t.set("text", d.text);
    t.set("pixels", static_cast<double>(d.pixels));
    t.set("font", d.font);
    // The members from here on are left out when they do not apply, instead of being null, so a
    // reader has to test for their presence. `overrun` appears only when it is above zero.
    if (d.overrun > 0) t.set("overrun", static_cast<double>(d.overrun));
    if (d.box) {
      JsonValue box = JsonValue::object();
      box.set("h", static_cast<double>(d.box->bottom - d.box->top));
      box.set("w", static_cast<double>(d.box->right - d.box->left));
      box.set("x", static_cast<double>(d.box->left));
      box.set("y", static_cast<double>(d.box->top));
      t.set("box", std::move(box));
    }
    // The line's box is a substitute: it is given only for a text that has no box of its own, so
    // `box` and `line` never appear together.
    if (!d.box && d.line) t.set("line", drawn_box_json(*d.line));
    if (d.in_icon) t.set("inIcon", true);
    if (d.in_cell) {
      // The table cell's top and sides, and where the text starts in it.
      JsonValue cell = JsonValue::object();
      cell.set("textRight", static_cast<double>(d.in_cell->text.right));
      cell.set("textX", static_cast<double>(d.in_cell->text.left));
      cell.set("textY", static_cast<double>(d.in_cell->text.top));
      cell.set("w", static_cast<double>(d.in_cell->cell.right - d.in_cell->cell.left));
      cell.set("x", static_cast<double>(d.in_cell->cell.left));
      cell.set("y", static_cast<double>(d.in_cell->cell.top));
      t.set("cell", std::move(cell));
    }
    texts.push_back(std::move(t));
  }
  // The icons drawn with them, each square once, and the hover tips shown.
  JsonValue icons = JsonValue::array();
  for (const i18n::DrawnIcon& d : i18n::take_drawn_icons()) {
    JsonValue icon = drawn_box_json(d.box);
    icon.set("icon", static_cast<double>(d.icon));
    icon.set("screen", d.screen);
    icons.push_back(std::move(icon));
  }
  JsonValue tips = JsonValue::array();
  for (const i18n::ShownTip& d : i18n::take_shown_tips()) {
    JsonValue tip = drawn_box_json(d.box);
    tip.set("text", d.text);
    JsonValue lines = JsonValue::array();
    for (const i18n::DrawnBox& l : d.lines) lines.push_back(drawn_box_json(l));
    tip.set("lines", std::move(lines));
    tips.push_back(std::move(tip));
  }
  // The combo boxes: the room each shows its choice in, and its open list's rows.
  JsonValue combos = JsonValue::array();
  for (const i18n::DrawnCombo& d : i18n::take_drawn_combos()) {
    JsonValue combo = drawn_box_json(d.room);
    combo.set("id", d.id);
    combo.set("screen", d.screen);
    combo.set("shown", static_cast<double>(d.shown));
    combo.set("open", d.open);
    // The width figures come as a group, and an empty widest text means there are none to report.
    // Otherwise a combo would show zeros that look like real measurements.
    if (!d.widest_text.empty()) {
      combo.set("widestItem", static_cast<double>(d.widest_item));
      combo.set("widestText", d.widest_text);
      combo.set("tightestText", d.tightest_text);
      combo.set("tightestRoom", static_cast<double>(d.least_row_room));
      combo.set("leastSpare", static_cast<double>(d.least_spare));
    }
    combos.push_back(std::move(combo));
  }
  JsonValue r = JsonValue::object();
  r.set("combos", std::move(combos));
  r.set("icons", std::move(icons));
  r.set("language", std::string(i18n::code(i18n::frame_language())));
  r.set("texts", std::move(texts));
  r.set("tips", std::move(tips));
  return ok(std::move(r));
}

// The method name is passed on because apply_ui_command picks its action by it. Its answer is
// dereferenced without a test, so this function may only be put in the table for names which that
// call does answer.
ControlOutcome serve_ui_dialog(GuiApp& app, std::string_view method, const JsonValue& params) {
  return now(control_reply_from_result(*apply_ui_command(app, method, params)));
}

// Sets one value of the open dialog and answers with all of them, so the caller can see what else
// changed through it. Password members are blanked in that answer, even the one just set.
ControlOutcome serve_ui_dialog_set(GuiApp& app, std::string_view, const JsonValue& params) {
  if (!app.dialog) return fail("no dialog is open");
  const std::optional<std::string> field = text_param(params, "field");
  if (!field) return fail("missing `field`");
  const JsonValue* value = params.find("value");
  bool is_field = false;
  // A real field wins over the two special names. In a dialog that has a field keyed "search",
  // setting "search" fills that field; only without one does it go to the dialog's search text.
  for (const DialogField& f : app.dialog->fields) is_field = is_field || f.key == *field;
  if (!is_field && (*field == "tab" || *field == "search")) {
    // For tab and search a missing value or one that is not a text becomes an empty string. An
    // ordinary field gets a null for a missing value instead, and set_dialog_value decides whether
    // to accept it.
    const std::string t = value != nullptr && value->is_string() ? value->as_string() : std::string();
    if (*field == "tab") app.dialog->tab = t;
    if (*field == "search") app.dialog->search = t;
  } else if (core::Status set = set_dialog_value(*app.dialog, *field, value != nullptr ? *value : JsonValue());
             !set.ok()) {
    return fail(set.error());
  }
  // Reached only when the value was taken, since a refused one has already returned above.
  note_dialog_values_set();
  return ok(redact_secrets(dialog_values(*app.dialog)));
}

// The open dialog is tested here so that the caller gets a plain message. Whatever the confirmed
// command answers, result or error, becomes the reply unchanged.
ControlOutcome serve_ui_dialog_confirm(GuiApp& app, std::string_view, const JsonValue&) {
  if (!app.dialog) return fail("no dialog is open");
  return now(control_reply_from_result(confirm_open_dialog(dialog_context_of(app))));
}

// The choice is checked for presence only; which texts count is left to
// answer_invalid_draft_prompt. This is how the prompt raised by serve_app_quit can be answered
// through the channel, after that method replied with `pending`.
ControlOutcome serve_ui_draftClose_resolve(GuiApp& app, std::string_view, const JsonValue& params) {
  const std::optional<std::string> choice = text_param(params, "choice");
  if (!choice) return fail("missing `choice` (`edit` or `exitAnyway`)");
  if (!app.dialog) return fail("no dialog is open");
  return now(control_reply_from_result(answer_invalid_draft_prompt(dialog_context_of(app), *choice)));
}

// Unlike its neighbours this does not look at app.dialog itself: cancel_open_dialog reports
// through its status whether there was something to cancel.
ControlOutcome serve_ui_dialog_cancel(GuiApp& app, std::string_view, const JsonValue&) {
  if (core::Status cancelled = cancel_open_dialog(dialog_context_of(app)); !cancelled.ok())
    return fail(cancelled.error());
  return ok();
}

// An absent `text` is handed on as an empty optional, which keeps it distinct from an empty text.
ControlOutcome serve_ui_edit_begin(GuiApp& app, std::string_view, const JsonValue& params) {
  app.begin_cell_edit(text_param(params, "text"), false);
  return ok();
}

// Replaces the whole draft at once, without any input events, and puts the cursor at its end. A
// missing `text` empties the draft.
ControlOutcome serve_ui_edit_text(GuiApp& app, std::string_view, const JsonValue& params) {
  if (!app.editing.cell_editor) return fail("not editing");
  app.editing.cell_editor->text = text_param(params, "text").value_or("");
  // The cursor counts characters while the text is stored as UTF-8 bytes, so the length cannot be
  // used. Each decode moves pos past one character: "é1" takes 3 bytes but leaves the cursor at 2.
  std::size_t pos = 0, n = 0;
  while (pos < app.editing.cell_editor->text.size()) {
    core::decode_utf8(app.editing.cell_editor->text, pos);
    ++n;
  }
  app.editing.cell_editor->cursor = n;
  return ok();
}

// Translates `move` into the step the selection takes after the commit, as rows and columns: down
// is (1, 0), right (0, 1), up (-1, 0), left (0, -1) and none (0, 0). An unknown word keeps the
// starting values and so moves down, like a missing one.
ControlOutcome serve_ui_edit_commit(GuiApp& app, std::string_view, const JsonValue& params) {
  const std::string move = text_param(params, "move").value_or("down");
  int dr = 1, dc = 0;
  if (move == "right")
    dr = 0, dc = 1;
  else if (move == "up")
    dr = -1;
  else if (move == "left")
    dr = 0, dc = -1;
  else if (move == "none")
    dr = 0;
  if (app.commit_cell_edit(dr, dc, false, false)) return ok();
  // The reason for a refused commit was put in a message box for the user. It is moved into the
  // reply and cleared from the window, so that no box is left waiting for a click; the general
  // text serves when there was none.
  std::optional<MessageBox> box = std::move(app.messages.message_box);
  app.messages.message_box.reset();
  return fail(box ? box->text : "could not commit");
}

ControlOutcome serve_ui_edit_cancel(GuiApp& app, std::string_view, const JsonValue&) {
  app.cancel_cell_edit();
  return ok();
}

// Queues a key press as input events, so it takes the same way as a real keyboard's. With `text`
// "a" and `repeat` 3 it makes 5 batches: the first press, three repeats and the release, with "a"
// typed four times.
ControlOutcome serve_ui_key(GuiApp& app, std::string_view, const JsonValue& params) {
  const Modifiers mods = parse_modifiers(params);

    const std::optional<std::string> name = text_param(params, "key");
    // A missing name and one that parse_key_name does not know both end as Key::None, so a single
    // test refuses both before anything is queued.
    const Key key = name ? parse_key_name(*name) : Key::None;
    if (key == Key::None) return fail("unknown or missing `key`");
    // `text`: what each press types, right after it, as a keyboard sends it.
    const std::optional<std::string> typed = text_param(params, "text");
    auto press = [&](bool repeat) {
      // The repeat flag is set through back(), which is the key event only as long as the typed
      // text has not been appended. Swapping the two steps would mark the text event instead.
      InputBatch batch{InputEvent::key_event(key, true, mods)};
      batch.back().repeat = repeat;
      if (typed && !typed->empty()) batch.push_back(InputEvent::text_event(*typed));
      return batch;
    };
    // A held key: its press, `repeat` presses of the keyboard's auto-repeat
    // and the release, each in a frame of its own (at most 100 repeats).
    const std::uint64_t repeats = count_param(params, "repeat", 0);
    // A plain tap puts press, text and release in one batch, so it is over within one frame. Only
    // a held key is spread over several.
    if (repeats == 0) {
      InputBatch batch = press(false);
      batch.push_back(InputEvent::key_event(key, false, mods));
      app.control.injected_input.push_back(std::move(batch));
      return ok();
    }
    app.control.injected_input.push_back(press(false));
    for (std::uint64_t i = 0; i < repeats; ++i) app.control.injected_input.push_back(press(true));
    app.control.injected_input.push_back({InputEvent::key_event(key, false, mods)});
    return ok();
}

// Sends text without any key event, and a missing `text` is sent as an empty one.
ControlOutcome serve_ui_text(GuiApp& app, std::string_view, const JsonValue& params) {
  app.control.injected_input.push_back({InputEvent::text_event(text_param(params, "text").value_or(""))});
  return ok();
}

ControlOutcome serve_ui_ime(GuiApp& app, std::string_view, const JsonValue& params) {
  // {"preedit": text} while composing (empty ends it), {"commit": text} when done.
  if (std::optional<std::string> commit = text_param(params, "commit")) {
    // A finished composition arrives as ordinary text, the same event that typing sends. When both
    // members are given, `commit` wins and `preedit` is ignored.
    app.control.injected_input.push_back({InputEvent::text_event(*commit)});
  } else {
    // "highlight": [first, end) characters of the composition the input method marks.
    InputEvent e = InputEvent::preedit_event(text_param(params, "preedit").value_or(""));
    // A highlight of the wrong shape is dropped without an error, and the composition is still
    // sent, just without a marked range.
    const JsonValue* marked = params.find("highlight");
    if (marked != nullptr && marked->is_array() && marked->items().size() == 2 &&
        marked->items()[0].is_number() && marked->items()[1].is_number()) {
      const double first = marked->items()[0].as_number().as_f64(),
                   end = marked->items()[1].as_number().as_f64();
      // The bounds are tested before the casts, because a negative or huge double has no defined
      // value as a size. A NaN fails these comparisons too. An empty range, with first equal to
      // end, is allowed.
      if (first >= 0 && end >= first && end < 1e9)
        e.ime_range = std::make_pair(static_cast<std::size_t>(first), static_cast<std::size_t>(end));
    }
    app.control.injected_input.push_back({std::move(e)});
  }
  return ok();
}

// Scroll and zoom travel in the same event, and a zoom of 1 means none. A factor of 0 or below is
// replaced by 1, since it cannot scale anything sensibly.
ControlOutcome serve_ui_wheel(GuiApp& app, std::string_view, const JsonValue& params) {
  const Modifiers mods = parse_modifiers(params);

  // {"x", "y", "dx", "dy"} in points (dy > 0 scrolls up), or a pinch's {"zoom": factor}.
  const float factor = number_param(params, "zoom", 1);
  app.control.injected_input.push_back({InputEvent::wheel_event(
      number_param(params, "x", 0), number_param(params, "y", 0), number_param(params, "dx", 0),
      number_param(params, "dy", 0), mods, factor > 0 ? factor : 1.0f)});
  return ok();
}

// With `phase` one event is queued and the caller builds the gesture call by call; without it the
// whole gesture is queued here. The whole gesture takes steps + 2 batches, so 10 with the default
// of 8.
ControlOutcome serve_ui_touch(GuiApp& app, std::string_view, const JsonValue& params) {
  // A finger's {"phase": "down" | "move" | "up", "x", "y", "finger"?}; or a
  // whole gesture: fingers from (x, y) to (toX, toY), and a second one from
  // (x2, y2) to (toX2, toY2) for a pinch, in `steps` moves, then lifted.
  const float x = number_param(params, "x", 0), y = number_param(params, "y", 0);
  using Phase = InputEvent::TouchPhase;
  if (std::optional<std::string> phase = text_param(params, "phase")) {
    // Any unknown word ends up as Move in this expression, so the test on the next line must stay
    // before the event is queued.
    const Phase ph = *phase == "down" ? Phase::Down : *phase == "up" ? Phase::Up : Phase::Move;
    if (*phase != "down" && *phase != "up" && *phase != "move") return fail("`phase` is down, move or up");
    app.control.injected_input.push_back(
        {InputEvent::touch_event(ph, static_cast<std::int64_t>(count_param(params, "finger", 0)), x, y)});
    return ok();
  }
  // The presence of `x2` alone turns the gesture into a two-finger one; giving only `y2` has no
  // effect.
  const bool two = params.find("x2") != nullptr;
  // A missing target defaults to the finger's own start, so a finger without one stays put. That
  // allows a pinch in which only the second finger moves.
  const float tx = number_param(params, "toX", x), ty = number_param(params, "toY", y);
  const float x2 = number_param(params, "x2", 0), y2 = number_param(params, "y2", 0);
  const float tx2 = number_param(params, "toX2", x2), ty2 = number_param(params, "toY2", y2);
  const std::uint64_t steps = std::max<std::uint64_t>(count_param(params, "steps", 8), 1);
  InputBatch down{InputEvent::touch_event(Phase::Down, 0, x, y)};
  if (two) down.push_back(InputEvent::touch_event(Phase::Down, 1, x2, y2));
  app.control.injected_input.push_back(std::move(down));
  // Both fingers move by the same fraction in the same batch, so the distance between them changes
  // evenly. From x 100 to 200 in 4 steps a finger goes to 125, 150, 175 and 200.
  for (std::uint64_t i = 1; i <= steps; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(steps);
    InputBatch moved{InputEvent::touch_event(Phase::Move, 0, x + (tx - x) * f, y + (ty - y) * f)};
    if (two)
      moved.push_back(InputEvent::touch_event(Phase::Move, 1, x2 + (tx2 - x2) * f, y2 + (ty2 - y2) * f));
    app.control.injected_input.push_back(std::move(moved));
  }
  // The fingers keep the ids 0 and 1 from down to up, and both lift in one batch. Without this a
  // finger would stay on the surface for the input that follows.
  InputBatch up{InputEvent::touch_event(Phase::Up, 0, tx, ty)};
  if (two) up.push_back(InputEvent::touch_event(Phase::Up, 1, tx2, ty2));
  app.control.injected_input.push_back(std::move(up));
  return ok();
}

ControlOutcome serve_ui_move(GuiApp& app, std::string_view, const JsonValue& params) {
  app.control.injected_input.push_back(
      {InputEvent::moved(number_param(params, "x", 0), number_param(params, "y", 0))});
  return ok();
}

// Replies as soon as the click is queued, not when it has taken effect. The same holds for the
// other methods that add to injected_input. A caller who needs the result can watch `pendingInput`
// in `ui.inspect` fall to 0.
ControlOutcome serve_ui_click(GuiApp& app, std::string_view, const JsonValue& params) {
  const Modifiers mods = parse_modifiers(params);

  inject_click(app.control.injected_input, number_param(params, "x", 0), number_param(params, "y", 0), parse_pointer_button(params),
               count_param(params, "count", 1), mods);
  return ok();
}

// Missing targets are 0 here, the window's corner, unlike in `ui.touch`, where they default to the
// start. With `hold` the button stays down, and the caller has to send `ui.release` to finish.
ControlOutcome serve_ui_drag(GuiApp& app, std::string_view, const JsonValue& params) {
  const Modifiers mods = parse_modifiers(params);

  inject_drag(app.control.injected_input, number_param(params, "x", 0), number_param(params, "y", 0), number_param(params, "toX", 0),
              number_param(params, "toY", 0), count_param(params, "steps", 8), parse_pointer_button(params),
              mods, flag_param(params, "hold").value_or(false));
  return ok();
}

// Ends a drag begun with `hold`. The button defaults to the primary one, so a drag held with
// another button must name it here again.
ControlOutcome serve_ui_release(GuiApp& app, std::string_view, const JsonValue& params) {
  const Modifiers mods = parse_modifiers(params);

  app.control.injected_input.push_back(
      {InputEvent::button_event(number_param(params, "x", 0), number_param(params, "y", 0),
                                parse_pointer_button(params), false, mods)});
  return ok();
}

// Clicks the middle of a cell, found from where the grid currently shows it. The reply carries the
// point that was used, so that the caller can go on with `ui.move` or `ui.drag` from there.
ControlOutcome serve_ui_cell_click(GuiApp& app, std::string_view, const JsonValue& params) {
  const Modifiers mods = parse_modifiers(params);

  const core::Result<core::CellRef> cell = cell_param(params, "cell");
  if (!cell.ok()) return fail(cell.error());
  const auto centre = app.cell_screen_center(cell->row, cell->col);
  if (!centre) return fail("no grid yet");
  inject_click(app.control.injected_input, centre->first, centre->second, parse_pointer_button(params),
               count_param(params, "count", 1), mods);
  JsonValue r = JsonValue::object();
  r.set("x", static_cast<double>(centre->first));
  r.set("y", static_cast<double>(centre->second));
  return ok(std::move(r));
}

// Both ends are parsed and placed before anything is queued, so a bad `to` does not leave half a
// drag behind. The drag always takes 8 steps and always releases the button.
ControlOutcome serve_ui_cell_drag(GuiApp& app, std::string_view, const JsonValue& params) {
  const Modifiers mods = parse_modifiers(params);
  const core::Result<core::CellRef> from = cell_param(params, "from");
  if (!from.ok()) return fail(from.error());
  const core::Result<core::CellRef> to = cell_param(params, "to");
  if (!to.ok()) return fail(to.error());
  const auto a = app.cell_screen_center(from->row, from->col);
  const auto b = app.cell_screen_center(to->row, to->col);
  if (!a || !b) return fail("no grid yet");
  inject_drag(app.control.injected_input, a->first, a->second, b->first, b->second, 8, parse_pointer_button(params), mods);
  return ok();
}

// Serves three rows of the table, and the command's id may come as `command` or as `id`, the first
// winning. The command runs through run_action, like the commands named directly as a method.
ControlOutcome serve_engine_execute(GuiApp& app, std::string_view, const JsonValue& params) {
  std::optional<std::string> id = text_param(params, "command");
  if (!id) id = text_param(params, "id");
  if (!id) return fail("missing `command`");
  const JsonValue* p = params.find("params");
  // Missing and null parameters both become an empty object, so commands see one form of "no
  // parameters". Hooks such as paste_from_clipboard depend on that when they test for an empty
  // member list.
  JsonValue args = p == nullptr || p->is_null() ? JsonValue::object() : *p;
  return now(control_reply_from_result(app.run_action(*id, std::move(args))));
}

ControlOutcome serve_engine_commands(GuiApp& app, std::string_view, const JsonValue& params) {
  return ok(command_list(app.engine, text_param(params, "search")));
}

ControlOutcome serve_engine_journal(GuiApp& app, std::string_view, const JsonValue&) {
  JsonValue list = JsonValue::array();
  for (const engine::JournalEntry& e : app.engine.journal) {
    JsonValue entry = JsonValue::object();
    entry.set("command", e.id);
    entry.set("params", e.args);
    list.push_back(std::move(entry));
  }
  return ok(std::move(list));
}

// The method's name is itself the engine command to run, which is why one function serves four
// rows. It goes through run_engine_command, not run_action as most other commands here do.
ControlOutcome serve_document_inspect(GuiApp& app, std::string_view method, const JsonValue& params) {
  return now(control_reply_from_result(app.run_engine_command(method, params)));
}

ControlOutcome serve_ui_inspect(GuiApp& app, std::string_view, const JsonValue& params) {
  JsonValue r = inspect_ui(app);
  std::optional<core::RangeRef> range;
  if (const std::optional<std::string> text = text_param(params, "range")) {
    // The range stays empty when none was asked for, and the grid is then reported without one. A
    // text that does not parse is refused, so the caller is not given a report on other cells than
    // it meant.
    range = core::RangeRef::parse_a1(*text);
    if (!range) return fail("`range` is not a range: " + *text);
  }
  r.set("sheetView", grid::grid_inspection(sheet_view_parts_of(app), range));
  return ok(std::move(r));
}

ControlOutcome serve_ui_drawnTexts(GuiApp&, std::string_view, const JsonValue& params) {
  return serve_drawn_texts(params);
}

ControlOutcome serve_ui_perf(GuiApp& app, std::string_view, const JsonValue& params) {
  // {"measure": true} starts measuring frames afresh, false stops; the
  // reply has the percentiles of what was measured.
  if (const std::optional<bool> measure = flag_param(params, "measure")) {
    app.clock.frame_times = FrameTimes{};
    app.clock.frame_times.measuring = *measure;
  }
  return ok(frame_time_percentiles(app.clock.frame_times));
}

// Looks a control up by its caption among those of the dialog's last frame, so a dialog must have
// been drawn first. `nth` counts from 0 and tells apart controls that share a caption.
ControlOutcome serve_ui_button_rect(GuiApp&, std::string_view, const JsonValue& params) {
  const JsonValue* caption = params.find("caption");
  if (caption == nullptr || !caption->is_string()) return fail("missing `caption`");
  const std::optional<DialogControl> c =
      find_dialog_control(caption->as_string(), static_cast<std::size_t>(count_param(params, "nth", 0)));
  if (!c) return fail("no control \u201c" + caption->as_string() + "\u201d in the dialog's last frame");
  JsonValue r = JsonValue::object();
  r.set("height", static_cast<double>(c->height));
  r.set("width", static_cast<double>(c->width));
  r.set("x", static_cast<double>(c->x));
  r.set("y", static_cast<double>(c->y));
  return ok(std::move(r));
}

// Unlike `ui.cell.click` this queues nothing, so it can be used to find a cell's place without
// disturbing the selection or an open edit.
ControlOutcome serve_ui_cell_rect(GuiApp& app, std::string_view, const JsonValue& params) {
  const core::Result<core::CellRef> cell = cell_param(params, "cell");
  if (!cell.ok()) return fail(cell.error());
  std::optional<JsonValue> rect = grid::cell_rect_json(sheet_view_parts_of(app), cell.value());
  if (!rect) return fail("no grid yet");
  return ok(std::move(*rect));
}

ControlOutcome serve_ui_ribbon(GuiApp& app, std::string_view, const JsonValue& params) {
  // {"click": action id} clicks a control or menu entry; otherwise {"tab"}
  // chooses a tab. The body never scrolls (its groups narrow to fit), so
  // any other parameter is refused by name.
  if (params.is_object()) {
    // All names are checked before anything is done, so a call with one unknown member changes
    // nothing.
    for (const JsonValue::Member& m : params.members()) {
      if (m.first != "click" && m.first != "tab")
        return fail("unknown parameter `" + m.first + "`; `ui.ribbon` takes click, tab");
    }
  }
  // `click` looks for the control on the tab now chosen. When both members are sent, `tab` is not
  // applied, so a control on another tab needs two calls: first the tab, then the click.
  if (const std::optional<std::string> click = text_param(params, "click")) {
    core::Result<JsonValue> r = click_ribbon_control(app, app.ui_state.ribbon_tab, *click);
    if (!r.ok()) return fail(r.error());
    return ok(std::move(r).value());
  }
  // An empty call goes to Home. The name is stored as given, without a check against the tabs
  // there are, and choosing a tab also opens a collapsed ribbon.
  app.ui_state.ribbon_tab = text_param(params, "tab").value_or("Home");
  app.ui_state.ribbon_collapsed = false;
  return ok();
}

// Applies each member that is present, in the order below, and leaves the rest alone. The reply is
// the whole state afterwards, so an empty call simply reads it.
ControlOutcome serve_ui_set(GuiApp& app, std::string_view, const JsonValue& params) {
  if (const auto dark = flag_param(params, "dark")) {
    app.ui_state.dark = *dark;
    // An explicit choice has to end following the system's theme, otherwise the system's setting
    // could override it again.
    app.ui_state.system_theme = false;
  }
  // The formula bar is a preference of the engine, so it is changed by running its command instead
  // of writing to ui_state. For the same reason its value is added to the reply by hand at the
  // end.
  if (const auto bar = flag_param(params, "formulaBar")) {
    JsonValue p = JsonValue::object();
    p.set("on", *bar);
    (void)app.run_action("view.formulaBar", std::move(p));
  }
  if (const auto c = flag_param(params, "ribbonCollapsed")) app.ui_state.ribbon_collapsed = *c;
  if (const auto a = flag_param(params, "animations")) app.ui_state.animations = *a;
  if (const auto name = text_param(params, "pseudoTexts")) {
    const std::optional<i18n::PseudoScript> script = i18n::pseudo_script_named(*name);
    // The refusal comes last, so members named above in the same call have taken effect by then.
    if (!script) return fail("`pseudoTexts` is arabic, hebrew or none");
    i18n::set_pseudo_script(*script);
    // This switch is not part of ui_state, so the window is asked for a new frame to show the
    // changed texts.
    app.window.repaint = true;
  }
  JsonValue state = app.ui_state.to_json_value();
  state.set("formulaBar", app.engine.prefs.formula_bar);
  return ok(std::move(state));
}

ControlOutcome serve_ui_message_dismiss(GuiApp& app, std::string_view, const JsonValue&) {
  app.messages.message_box.reset();
  app.messages.toast.reset();
  return ok();
}

// Beyond this side a window's frame buffers alone take gigabytes, whatever
// the renderer would accept.
constexpr double kMaxWindowSide = 16384;

// {"width", "height"} in window units; sizes below 400 by 300 are raised to
// it. A size the renderer cannot draw is refused, not handed to the window.
ControlOutcome serve_ui_resize(GuiApp& app, std::string_view, const JsonValue& params) {
  // The limit is the smaller of the fixed one and the renderer's, if the renderer's is known: with
  // 8192 reported the limit is 8192, with nothing reported it is 16384.
  const double largest = std::min<double>(kMaxWindowSide, app.display.largest_window_side.value_or(kMaxWindowSide));
  double side[2] = {0, 0};
  const char* keys[2] = {"width", "height"};
  for (int i = 0; i < 2; ++i) {
    const JsonValue* m = params.is_object() ? params.find(keys[i]) : nullptr;
    // A side that is left out stays 0 and is raised to its minimum at the end, so {"width": 800}
    // asks for 800 by 300, not for the current height.
    if (m == nullptr || !m->is_number()) continue;  // of another type: absent
    side[i] = m->as_number().as_f64();
    if (!std::isfinite(side[i]) || side[i] > largest) {
      char given[64];
      // Whole numbers below 1e15 are printed through an integer so that the message reads "20000"
      // and not an exponent form. Larger and fractional values are printed as doubles, because a
      // big enough double would not fit the integer.
      const std::to_chars_result end = side[i] < 1e15 && side[i] == std::floor(side[i])
                                           ? std::to_chars(given, given + sizeof given, static_cast<std::int64_t>(side[i]))
                                           : std::to_chars(given, given + sizeof given, side[i]);
      return fail(std::string("`") + keys[i] + "` " + std::string(given, end.ptr) + " is larger than the " +
                  std::to_string(static_cast<std::int64_t>(largest)) + " the renderer can draw");
    }
  }
  // Set only after both sides passed, so a refused size leaves the window as it was. Small and
  // negative sides are not errors: 1000 by 200 becomes 1000 by 300.
  app.window.resize = std::make_pair(static_cast<float>(std::max(side[0], 400.0)),
                                     static_cast<float>(std::max(side[1], 300.0)));
  return ok();
}

ControlOutcome serve_ui_focus(GuiApp& app, std::string_view, const JsonValue&) {
  app.window.focus = true;
  return ok();
}

ControlOutcome serve_ui_loseFocus(GuiApp& app, std::string_view, const JsonValue&) {
  app.window.lose_focus = true;
  return ok();
}

// The picture is not taken here: the outcome only says that one is wanted, and the reply stays
// unset for whoever completes it. The path is optional and is passed on as it came.
ControlOutcome serve_ui_screenshot(GuiApp& app, std::string_view, const JsonValue& params) {
  const std::optional<std::string> path = text_param(params, "path");
  // A path is a file the program writes: the session's write root decides.
  if (path && app.control.policy) {
    // The check runs before the request is made, so a refused path never gets as far as a picture.
    // The policy's answer holds the reason, which becomes the reply.
    if (auto refused = app.control.policy->check_path(*path, engine::AccessMode::Write)) {
      return fail(*refused);
    }
  }
  ControlOutcome o;
  o.deferred_screenshot = true;
  o.screenshot_path = path;
  return o;
}

// A missing path is passed as null, not left out. The id used is the one with a Guard row in the
// command hooks, where the scroll positions are stored before a save.
ControlOutcome serve_app_save(GuiApp& app, std::string_view, const JsonValue& params) {
  JsonValue p = JsonValue::object();
  const std::optional<std::string> path = text_param(params, "path");
  p.set("path", path ? JsonValue(*path) : JsonValue());
  return now(control_reply_from_result(app.run_action("file.save", std::move(p))));
}

// An open cell edit is committed first, without moving the selection. If the draft cannot be
// committed, the program stays open behind a prompt and the reply is a success with `pending`, so
// a caller must look at the result before taking the program as gone.
ControlOutcome serve_app_quit(GuiApp& app, std::string_view, const JsonValue&) {
  if (app.editing.cell_editor && !app.commit_cell_edit(0, 0, false, false)) {
    open_invalid_draft_prompt(dialog_context_of(app), "quit");
    JsonValue r = JsonValue::object();
    r.set("pending", true);
    return ok(std::move(r));
  }
  app.quit_without_asking();
  return ok();
}

// The control channel's methods, one row each.
struct ControlMethod {
  std::string_view method;
  // The method's name is passed along so that one function can serve several rows; most of the
  // functions ignore it.
  ControlOutcome (*serve)(GuiApp& app, std::string_view method, const JsonValue& params);
};
// Searched from top to bottom by exact name, and before the engine's commands. A row whose name
// equals an engine command's id would therefore hide that command from direct calls.
constexpr ControlMethod kControlMethods[] = {
    {"ui.dialog", serve_ui_dialog},
    {"ui.dialog.set", serve_ui_dialog_set},
    {"ui.dialog.confirm", serve_ui_dialog_confirm},
    {"ui.draftClose.resolve", serve_ui_draftClose_resolve},
    {"ui.dialog.cancel", serve_ui_dialog_cancel},
    {"ui.edit.begin", serve_ui_edit_begin},
    {"ui.edit.text", serve_ui_edit_text},
    {"ui.edit.commit", serve_ui_edit_commit},
    {"ui.edit.cancel", serve_ui_edit_cancel},
    {"ui.key", serve_ui_key},
    {"ui.text", serve_ui_text},
    {"ui.ime", serve_ui_ime},
    {"ui.wheel", serve_ui_wheel},
    {"ui.touch", serve_ui_touch},
    {"ui.move", serve_ui_move},
    {"ui.click", serve_ui_click},
    {"ui.drag", serve_ui_drag},
    {"ui.release", serve_ui_release},
    {"ui.cell.click", serve_ui_cell_click},
    {"ui.cell.drag", serve_ui_cell_drag},
    {"engine.execute", serve_engine_execute},
    {"command", serve_engine_execute},
    {"ui.menu.invoke", serve_engine_execute},
    {"engine.commands", serve_engine_commands},
    {"engine.journal", serve_engine_journal},
    {"document.inspect", serve_document_inspect},
    {"sheet.read", serve_document_inspect},
    {"cell.get", serve_document_inspect},
    {"selection.stats", serve_document_inspect},
    {"ui.inspect", serve_ui_inspect},
    {"ui.drawnTexts", serve_ui_drawnTexts},
    {"ui.perf", serve_ui_perf},
    {"ui.button.rect", serve_ui_button_rect},
    {"ui.cell.rect", serve_ui_cell_rect},
    {"ui.ribbon", serve_ui_ribbon},
    {"ui.set", serve_ui_set},
    {"ui.message.dismiss", serve_ui_message_dismiss},
    {"ui.resize", serve_ui_resize},
    {"ui.focus", serve_ui_focus},
    {"ui.loseFocus", serve_ui_loseFocus},
    {"ui.screenshot", serve_ui_screenshot},
    {"app.open", serve_app_open},
    {"app.save", serve_app_save},
    {"app.quit", serve_app_quit},
};

}  // namespace

// This overload and the next differ only in the error type: a core error is already a text, while
// a command's error has to be turned into one with text().
JsonValue control_reply_from_result(const core::Result<JsonValue>& result) {
  if (result.ok()) return control_ok_reply(result.value());
  return control_error_reply(result.error());
}

JsonValue control_reply_from_result(const engine::CommandResult<JsonValue>& result) {
  if (result.ok()) return control_ok_reply(result.value());
  return control_error_reply(result.error().text());
}

// Resolves a method in two steps: the table first, then the engine's commands, so that any command
// id works as a method with its parameters passed straight on. A name found in neither place is
// refused by name.
ControlOutcome dispatch_control_method(GuiApp& app, std::string_view method, const JsonValue& params) {
  // Paths are checked before any method sees them, for all methods alike. A NUL inside a path
  // would end it early for system calls that take C strings, so the file opened could differ from
  // the one named.
  if (const core::Status paths = engine::check_no_nul_in_paths(params); !paths.ok()) return fail(paths.error());
  for (const ControlMethod& m : kControlMethods) {
    if (m.method == method) return m.serve(app, method, params);
  }
  if (engine::find_command(method) != nullptr) {
    return now(control_reply_from_result(app.run_action(method, params)));
  }
  return fail("unknown method `" + std::string(method) + "`");
}

// Gathers a snapshot of the interface without changing it. Every top-level key is set on each
// call, with null where there is nothing to show, so a reader can tell "no dialog" from an unknown
// key. Members of the nested objects are often left out instead.
JsonValue inspect_ui(const GuiApp& app) {
  JsonValue r = JsonValue::object();
  JsonValue docs = JsonValue::array();
  for (const engine::Document& d : app.engine.documents()) {
    JsonValue one = JsonValue::object();
    one.set("dirty", d.is_dirty());
    one.set("title", d.display_name());
    docs.push_back(std::move(one));
  }
  r.set("accessibility", accessibility_report(app.accessibility.get(), accessible_scene_of(app)));
  r.set("activeDocument", static_cast<std::uint64_t>(app.engine.active_document_index()));
  r.set("backstage", app.file_host.backstage ? JsonValue(*app.file_host.backstage) : JsonValue());
  r.set("fileView", file_view_report(app.file_host));
  if (app.dialog) {
    JsonValue d = JsonValue::object();
    d.set("name", app.dialog->kind);
    d.set("tab", app.dialog->tab);
    d.set("title", app.dialog->title);
    // The values pass through the same blanking as in `ui.dialog.set`, so both ways of reading a
    // dialog treat password members alike.
    d.set("values", redact_secrets(dialog_values(*app.dialog)));
    // The fields as the form shows them, so an agent knows what to set.
    static constexpr const char* kKinds[] = {"text",   "reference", "password", "number",
                                             "choice", "sheetList", "check",    "note"};
    JsonValue fields = JsonValue::array();
    for (const DialogField& f : app.dialog->fields) {
      JsonValue one = JsonValue::object();
      // The kind's number is the index into kKinds, so the names there must keep the order of the
      // enumeration, and a new kind needs a name as well, or this reads past the end of the array.
      one.set("kind", kKinds[static_cast<std::size_t>(f.kind)]);
      // Fields without a key, which `ui.dialog.set` has no way to name, are still listed with
      // their kind and label.
      if (!f.key.empty()) one.set("key", f.key);
      one.set("label", f.label);
      if (!f.options.empty()) {
        JsonValue options = JsonValue::array();
        // The options are listed by value, not by the text the user sees for them.
        for (const ChoiceOption& o : f.options) options.push_back(o.value);
        one.set("options", std::move(options));
      }
      fields.push_back(std::move(one));
    }
    d.set("fields", std::move(fields));
    if (app.dialog->pick.field) d.set("pendingPick", *app.dialog->pick.field);
    if (app.dialog->pick.collapsed) d.set("collapsedOn", *app.dialog->pick.collapsed);
    // Where the window was last drawn, and whether its body fitted inside it.
    if (const std::optional<std::array<float, 4>>& area = app.dialog->window_area) {
      JsonValue rect = JsonValue::object();
      rect.set("x", static_cast<double>((*area)[0]));
      rect.set("y", static_cast<double>((*area)[1]));
      rect.set("width", static_cast<double>((*area)[2]));
      rect.set("height", static_cast<double>((*area)[3]));
      d.set("window", std::move(rect));
    }
    d.set("contentTooWide", app.dialog->last_frame.too_wide);
    d.set("contentTooTall", app.dialog->last_frame.too_tall);
    // Whether the window is still coming to rest: not drawn yet, or in its
    // first frame, it has not taken the size of its body; after that it may
    // be giving way to a body too tall for it, where each tighter layout of
    // its fields has three frames to fit before the next is tried, and until
    // the last one has had its three, what the window shows is not where it
    // comes to rest.
    d.set("fitting", !app.dialog->window_area || app.dialog->last_frame.appearing ||
                         (app.dialog->last_frame.too_tall &&
                          (app.dialog->fields_fit.step < 2 || app.dialog->fields_fit.frames_at_step <= 2)));
    if (const std::optional<DialogState::BodyScroll>& scroll = app.dialog->body_scroll) {
      JsonValue b = JsonValue::object();
      b.set("y", static_cast<double>(scroll->y));
      b.set("max", static_cast<double>(scroll->max));
      JsonValue area = JsonValue::array();
      for (const float v : scroll->area) area.push_back(static_cast<double>(v));
      b.set("rect", std::move(area));
      d.set("bodyScroll", std::move(b));
    }
    JsonValue lists = JsonValue::array();
    for (const DialogList& l : last_dialog_lists()) {
      JsonValue b = JsonValue::object();
      b.set("y", static_cast<double>(l.scroll));
      b.set("max", static_cast<double>(l.most));
      JsonValue area = JsonValue::array();
      for (const float v : {l.x, l.y, l.width, l.height}) area.push_back(static_cast<double>(v));
      b.set("rect", std::move(area));
      lists.push_back(std::move(b));
    }
    d.set("scrollingLists", std::move(lists));
    r.set("dialog", std::move(d));
  } else {
    r.set("dialog", JsonValue());
  }
  r.set("documents", std::move(docs));
  if (app.editing.cell_editor) {
    JsonValue e = JsonValue::object();
    e.set("cell", core::CellRef{app.editing.cell_editor->row, app.editing.cell_editor->col}.to_a1());
    e.set("formulaBar", app.editing.cell_editor->formula_bar);
    e.set("label", app.editing.cell_editor->formula_bar ? "Formula bar" : "Cell editor");
    e.set("point", can_insert_reference(*app.editing.cell_editor));
    e.set("text", app.editing.cell_editor->text);
    // The cursor counts characters, while the `lines` further down count bytes. For a draft with
    // letters outside ASCII the two must not be compared directly.
    e.set("cursor", static_cast<double>(app.editing.cell_editor->cursor));
    e.set("composition", app.editing.cell_editor->composition
                             ? JsonValue(*app.editing.cell_editor->composition)
                             : JsonValue());
    // Where the draft was last drawn: the caret place before each character
    // (then after the last), and whether it reads as a right-to-left paragraph.
    const std::optional<EditorLayout>& drawn =
        app.editing.cell_editor->formula_bar ? app.editing.bar_editor_layout : app.editing.cell_editor_layout;
    // Taken from the surface being typed in, the formula bar or the cell. It is an empty array
    // while that surface has not been drawn, so its length can be compared with the draft only
    // after a frame.
    JsonValue carets = JsonValue::array();
    if (drawn) {
      for (const auto& [x, y] : drawn->carets) {
        JsonValue at = JsonValue::array();
        at.push_back(static_cast<double>(x));
        at.push_back(static_cast<double>(y));
        carets.push_back(std::move(at));
      }
    }
    e.set("carets", std::move(carets));
    e.set("rightToLeft", drawn && drawn->right_to_left);
    // Each surface's lines as drawn (bytes of the draft), the width they
    // break at and the face the draft is drawn in; the box over the cell.
    const auto drawn_lines = [](const std::optional<EditorLayout>& layout) {
      // A surface that was not drawn gives null instead of an object with empty lists.
      if (!layout) return JsonValue();
      JsonValue out = JsonValue::object();
      JsonValue lines = JsonValue::array();
      for (const auto& [begin, end] : layout->lines) {
        JsonValue line = JsonValue::array();
        line.push_back(static_cast<std::uint64_t>(begin));
        line.push_back(static_cast<std::uint64_t>(end));
        lines.push_back(std::move(line));
      }
      out.set("lines", std::move(lines));
      out.set("wrapWidth", static_cast<double>(layout->wrap_width));
      out.set("faceFamily", layout->face_family);
      out.set("faceSize", static_cast<double>(layout->face_size));
      JsonValue area = JsonValue::array();
      for (const float f : {layout->area.x, layout->area.y, layout->area.w, layout->area.h})
        area.push_back(static_cast<double>(f));
      out.set("area", std::move(area));
      return out;
    };
    // Both surfaces are reported whichever one is being typed in, unlike `carets` and
    // `caretWidth`, which follow the active one.
    e.set("cellLayout", drawn_lines(app.editing.cell_editor_layout));
    e.set("barLayout", drawn_lines(app.editing.bar_editor_layout));
    e.set("caretWidth", drawn ? JsonValue(static_cast<double>(drawn->caret_width)) : JsonValue());
    r.set("editor", std::move(e));
  } else {
    r.set("editor", JsonValue());
  }
  // Where the input method shows its candidates: the last cursor the window was given.
  if (app.display.input_method_caret) {
    JsonValue a = JsonValue::array();
    for (const float n : {app.display.input_method_caret->x, app.display.input_method_caret->y,
                          app.display.input_method_caret->w, app.display.input_method_caret->h})
      a.push_back(static_cast<double>(n));
    r.set("inputMethodCaret", std::move(a));
  } else {
    r.set("inputMethodCaret", JsonValue());
  }
  // `sheetArea` comes from grid_area and `grid` below from grid_rect. They are two separate
  // rectangles, and either can be null without the other.
  if (app.sheet_view.grid_area) {
    JsonValue a = JsonValue::array();
    a.push_back(static_cast<double>(app.sheet_view.grid_area->x));
    a.push_back(static_cast<double>(app.sheet_view.grid_area->y));
    a.push_back(static_cast<double>(app.sheet_view.grid_area->w));
    a.push_back(static_cast<double>(app.sheet_view.grid_area->h));
    r.set("sheetArea", std::move(a));
  } else {
    r.set("sheetArea", JsonValue());
  }
  if (app.sheet_view.grid_rect) {
    JsonValue g = JsonValue::array();
    g.push_back(static_cast<double>(app.sheet_view.grid_rect->x));
    g.push_back(static_cast<double>(app.sheet_view.grid_rect->y));
    g.push_back(static_cast<double>(app.sheet_view.grid_rect->w));
    g.push_back(static_cast<double>(app.sheet_view.grid_rect->h));
    r.set("grid", std::move(g));
  } else {
    r.set("grid", JsonValue());
  }
  if (app.messages.message_box) {
    // Boxes that `app.open` and `ui.edit.commit` took into their replies no longer show up here.
    JsonValue m = JsonValue::object();
    m.set("text", app.messages.message_box->text);
    m.set("title", app.messages.message_box->title);
    r.set("message", std::move(m));
  } else {
    r.set("message", JsonValue());
  }
  // A toast is a pair of its text and the frame time it was raised at; only the text is reported.
  r.set("toast", app.messages.toast ? JsonValue(app.messages.toast->first) : JsonValue());
  r.set("mode", std::string(edit_mode_name(app.editing.edit_mode)));
  // The side panes' named controls (their labels are what assistive tools read).
  JsonValue panes = JsonValue::array();
  for (const GuiApp::PaneControl& c : app.panes.pane_controls) {
    JsonValue e = JsonValue::object();
    e.set("name", c.name);
    e.set("paneLabel", c.label);
    e.set("x", static_cast<double>(c.rect.x));
    e.set("y", static_cast<double>(c.rect.y));
    e.set("w", static_cast<double>(c.rect.w));
    e.set("h", static_cast<double>(c.rect.h));
    panes.push_back(std::move(e));
  }
  r.set("paneControls", std::move(panes));
  // The pane that shows: the one opened, else Comments while comments are shown.
  r.set("pane", app.panes.open_pane        ? JsonValue(*app.panes.open_pane)
                : app.engine.show_comments ? JsonValue(std::string("comments"))
                                           : JsonValue());
  r.set("paneError", app.panes.pane_error ? JsonValue(*app.panes.pane_error) : JsonValue());
  r.set("longRun", long_run_report(app.workers));
  r.set("opening", open_job_report(app.workers));
  r.set("quickAnalysis",
        quick_analysis::quick_analysis_report(app.chrome.quick_analysis, sheet_view_parts_of(app)));
  r.set("pageLayout", page_layout::page_layout_report(app.engine, app.page_layout.get()));
  // Both are tested because the tip is stored apart from the editor: a tip still held after the
  // edit has ended must not be reported.
  if (app.editing.argument_tip && app.editing.cell_editor) {
    JsonValue tip = JsonValue::object();
    tip.set("signature", app.editing.argument_tip->first);
    tip.set("bold", app.editing.argument_tip->second);
    r.set("argumentTip", std::move(tip));
  } else {
    r.set("argumentTip", JsonValue());
  }
  r.set("bottom", bottom_strip_report(app.chrome.sheet_tabs, app.chrome.status_bar, app.engine, app.display));
  // Counts the batches still waiting, plus one while a batch is in a frame, so the number does not
  // reach 0 while the last one is still being worked on.
  r.set("pendingInput", static_cast<std::uint64_t>(app.control.injected_input.size() +
                                                   (app.control.injected_batch_in_frame ? 1 : 0)));
  r.set("ribbon", ribbon_report(app.chrome.ribbon, app.ui_state,
                                contextual_scene_of(app.engine, app.sheet_view, app.page_layout.get())));
  r.set("nameBox", app.name_box_text());
  // Where the formula bar's field and the name box were drawn (absent while the bar is hidden).
  auto area_json = [](const std::optional<Rect>& area) {
    // A rectangle that does not exist becomes null. The others are [x, y, w, h] arrays, not the
    // objects that drawn_box_json makes for `ui.drawnTexts`.
    if (!area) return JsonValue();
    JsonValue box = JsonValue::array();
    for (float f : {area->x, area->y, area->w, area->h}) box.push_back(static_cast<double>(f));
    return box;
  };
  r.set("formulaBarArea", area_json(app.formula_bar.area));
  r.set("nameBoxArea", area_json(app.formula_bar.name_box_area));
  // The rest of the row: the whole panel, the name box's arrow and its
  // list while open, and each button by its tooltip.
  JsonValue row = JsonValue::object();
  row.set("panel", area_json(app.formula_bar.panel));
  row.set("nameBoxArrow", area_json(app.name_box_arrow()));
  // The list's rectangle is asked for only while the list is open, so null here means closed.
  row.set("nameBoxList", app.formula_bar.name_box_list_open ? area_json(app.name_box_list_rect()) : JsonValue());
  for (const auto& [button, rect] : app.formula_bar_buttons()) {
    // The last branch catches everything that is not named before it, so a new kind of button
    // needs a branch of its own, or it would be reported as insertFunction.
    const char* name = button == FormulaBarButton::Cancel   ? "cancel"
                       : button == FormulaBarButton::Enter  ? "enter"
                       : button == FormulaBarButton::Expand ? "expand"
                                                            : "insertFunction";
    row.set(name, area_json(rect));
  }
  // What the frame drew in the row: the box's text outside an edit, line
  // by line, and each button's icon by its widest line and its letters.
  JsonValue shown = JsonValue::array();
  for (const FormulaBarState::ShownLine& line : app.formula_bar.shown_lines) {
    JsonValue l = JsonValue::object();
    l.set("text", line.text);
    l.set("box", area_json(line.box));
    shown.push_back(std::move(l));
  }
  row.set("shownLines", std::move(shown));
  JsonValue icons = JsonValue::array();
  for (const FormulaBarState::DrawnIcon& icon : app.formula_bar.icons) {
    JsonValue i = JsonValue::object();
    i.set("stroke", static_cast<double>(icon.stroke));
    i.set("textSize", static_cast<double>(icon.text_size));
    icons.push_back(std::move(i));
  }
  row.set("icons", std::move(icons));
  r.set("formulaBarRow", std::move(row));
  r.set("formulaPopup", area_json(app.editing.popup_area));
  JsonValue shadowed = JsonValue::array();
  for (const Rect& p : app.display.shadowed_popups) shadowed.push_back(area_json(p));
  r.set("shadowedPopups", std::move(shadowed));
  JsonValue labels = JsonValue::array();
  JsonValue toolkit_labels = JsonValue::array();
  for (const DrawnLabel& l : drawn_labels()) {
    JsonValue label = JsonValue::object();
    label.set("text", l.text);
    JsonValue glyphs = JsonValue::array();
    for (const auto& g : l.glyphs) {
      JsonValue box = JsonValue::array();
      for (float f : g) box.push_back(static_cast<double>(f));
      glyphs.push_back(std::move(box));
    }
    label.set("glyphs", std::move(glyphs));
    // Labels go into one of two lists. Those not drawn by the toolkit are complete at this point
    // and skip the rest of the loop; the toolkit's ones also get their ink, as nested lists of
    // left and right ends.
    if (!l.toolkit) {
      labels.push_back(std::move(label));
      continue;
    }
    JsonValue ink = JsonValue::array();
    for (const auto& rows : l.ink) {
      JsonValue spans = JsonValue::array();
      for (const auto& [left, right] : rows) {
        JsonValue span = JsonValue::array();
        span.push_back(static_cast<double>(left));
        span.push_back(static_cast<double>(right));
        spans.push_back(std::move(span));
      }
      ink.push_back(std::move(spans));
    }
    label.set("ink", std::move(ink));
    toolkit_labels.push_back(std::move(label));
  }
  r.set("shapedLabels", std::move(labels));
  // Section headings the toolkit drew from its font, with their glyphs' ink.
  r.set("toolkitLabels", std::move(toolkit_labels));
  // The runs drawn in the faces of their printed page, with those faces.
  JsonValue face_runs = JsonValue::array();
  for (const DrawnFaceRun& f : frame_face_runs()) {
    JsonValue run = JsonValue::object();
    run.set("surface", f.surface);
    run.set("family", f.family);
    run.set("path", f.path);
    run.set("index", static_cast<double>(f.index));
    run.set("text", f.text);
    run.set("line", f.line);
    run.set("missingGlyph", f.missing_glyph);
    JsonValue pens = JsonValue::array();
    // Each pair holds the pen's place before and after, kept together so that a reader can work
    // out the advance by subtracting.
    for (const auto& [before, after] : f.pens) {
      JsonValue pen = JsonValue::array();
      pen.push_back(static_cast<double>(before));
      pen.push_back(static_cast<double>(after));
      pens.push_back(std::move(pen));
    }
    run.set("pens", std::move(pens));
    face_runs.push_back(std::move(run));
  }
  r.set("faceRuns", std::move(face_runs));
  r.set("popup", grid::popups::popup_report(popup_scene_of(app)));
  JsonValue perf = JsonValue::object();
  // These are the clock's own running figures, available at any time. The percentiles of `ui.perf`
  // come from the separate samples in frame_times.
  perf.set("engineCommands", app.clock.engine_commands_run);
  perf.set("fps", app.clock.frames_per_second);
  perf.set("frameMs", app.clock.frame_build_ms);
  perf.set("gridMs", app.clock.sheet_view_ms);
  perf.set("framesDrawn", app.clock.frames_drawn);
  perf.set("idleFramesSkipped", app.clock.idle_frames_skipped);
  perf.set("opaqueRuns", app.clock.opaque_runs);
  perf.set("keptMoves", app.clock.kept_moves);
  perf.set("redrawnPixels", app.clock.kept_redrawn_pixels);
  perf.set("sheetAreaFrames", app.clock.sheet_area_frames);
  r.set("perf", std::move(perf));
  JsonValue scroll = JsonValue::array();
  const auto [scroll_x, scroll_y] = app.active_sheet_scroll();
  scroll.push_back(static_cast<double>(scroll_x));
  scroll.push_back(static_cast<double>(scroll_y));
  r.set("scroll", std::move(scroll));
  // Null when no chart is selected. The command hooks clear this selection too, for example after
  // `edit.goTo`, so it can vanish without a click on the sheet.
  r.set("selectedChart", app.sheet_view.selected_chart
                             ? JsonValue(static_cast<std::uint64_t>(*app.sheet_view.selected_chart))
                             : JsonValue());
  if (app.editing.text_box_edit) {
    JsonValue t = JsonValue::object();
    t.set("shape", static_cast<std::uint64_t>(app.editing.text_box_edit->shape_id));
    t.set("text", app.editing.text_box_edit->text);
    // Left out while the editor has no rectangle, whereas `editorPieces` below is always an array,
    // possibly an empty one.
    if (const std::optional<Rect>& e = app.editing.text_box_edit->editor_rect) {
      JsonValue box = JsonValue::array();
      for (float f : {e->x, e->y, e->w, e->h}) box.push_back(static_cast<double>(f));
      t.set("editor", std::move(box));
    }
    JsonValue pieces = JsonValue::array();
    for (const Rect& e : app.editing.text_box_edit->editor_pieces) {
      JsonValue box = JsonValue::array();
      for (float f : {e.x, e.y, e.w, e.h}) box.push_back(static_cast<double>(f));
      pieces.push_back(std::move(box));
    }
    t.set("editorPieces", std::move(pieces));
    t.set("scroll", static_cast<double>(app.editing.text_box_edit->scroll));
    r.set("textBox", std::move(t));
  } else {
    r.set("textBox", JsonValue());
  }
  r.set("ui", app.ui_state.to_json_value());
  JsonValue win = JsonValue::array();
  win.push_back(static_cast<double>(app.display.window_size.first));
  win.push_back(static_cast<double>(app.display.window_size.second));
  r.set("window", std::move(win));
  r.set("windowMaximized", app.display.window_maximized);
  return r;
}

}  // namespace tabloom::gui
