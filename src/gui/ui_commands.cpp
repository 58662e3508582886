// The interface's own command ids: they change the interface state, never a
// workbook, and never reach the engine.
#include <array>
#include <cmath>

#include "core/unicode.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/internal/app.h"
#include "gui/internal/control_methods.h"
#include "gui/internal/desktop_theme_watch.h"
#include "gui/internal/font_registry.h"
#include "gui/internal/params.h"
#include "gui/internal/ui_helpers.h"
#include "gui/views/handoffs/handoffs.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Runs the interface's commands by comparing the id with one name after another; the first match
// acts and returns. Most branches change UiState or GuiApp directly and answer with a small JSON
// object holding the resulting value, or with null when there is nothing to tell. An id that
// matches nothing yields nullopt, which differs from a matched command that failed with an error.
// Commands that open a view go through run_command, and the File pages through open_backstage;
// both first commit an edit in progress and stop if that fails.
core::Result<JsonValue> on_result(bool on) {
  JsonValue r = JsonValue::object();
  r.set("on", on);
  return r;
}

core::Result<JsonValue> single(std::string key, JsonValue value) {
  JsonValue r = JsonValue::object();
  r.set(std::move(key), std::move(value));
  return r;
}

// A number, rounded (halves away from zero) and clamped; "auto"-like texts
// and anything else are the caller's.
std::optional<double> finite_number(const JsonValue& params, std::string_view key) {
  // Params that are not an object count as having no such key, so the caller sees the same nullopt
  // as for a missing number.
  const JsonValue* m = params.is_object() ? params.find(key) : nullptr;
  if (m == nullptr || !m->is_number()) return std::nullopt;
  const double x = m->as_number().as_f64();
  if (!std::isfinite(x)) return std::nullopt;
  return std::round(x);
}

// Sets slot from `percent`, which is either the default word in any letter case, giving the
// fallback, or a number. On an error slot keeps its old value.
core::Result<JsonValue> set_percent(const JsonValue& params, std::string_view default_word, double low,
                                    double high, std::uint16_t fallback, std::uint16_t& slot,
                                    std::string_view error) {
  if (std::optional<std::string> word = text_param(params, "percent")) {
    if (!core::equals_ascii_ci(*word, default_word)) return core::make_error(std::string(error));
    slot = fallback;
  } else if (std::optional<double> x = finite_number(params, "percent")) {
    // The number is already rounded, so with limits 75 and 200, 74.5 becomes 75 and 210.4 becomes
    // 210 and then 200. Clamping before the cast matters, because converting a double outside the
    // range of uint16_t is undefined.
    slot = static_cast<std::uint16_t>(*x < low ? low : (*x > high ? high : *x));
  } else {
    return core::make_error(std::string(error));
  }
  return single("percent", static_cast<unsigned>(slot));
}

JsonValue text_list(const std::vector<std::string>& texts) {
  JsonValue list = JsonValue::array();
  for (const std::string& t : texts) list.push_back(t);
  return list;
}

// The names the font pickers offer, the installed families the system scan
// found (none while it runs), and whether it is still running.
core::Result<JsonValue> font_choices_json() {
  const std::vector<FontFamily>* installed = installed_font_families();
  JsonValue r = JsonValue::object();
  r.set("families", text_list(font_name_choices()));
  // A null list means the scan is still running; it is sent as an empty array, and `scanning` lets
  // the reader tell that from a system with no families found.
  r.set("installed", text_list(installed != nullptr ? installed_family_names(*installed) : std::vector<std::string>()));
  r.set("scanning", installed == nullptr);
  return r;
}

}  // namespace

std::optional<core::Result<JsonValue>> apply_ui_command(GuiApp& app, std::string_view id,
                                                        const JsonValue& params) {
  UiState& ui = app.ui_state;
  // An `on` flag sets the value outright, so repeating the command changes nothing; without it
  // each call flips the value. The answer carries the state after the change.
  auto toggle = [&params](bool& flag) {
    const std::optional<bool> on = flag_param(params, "on");
    flag = on ? *on : !flag;
    return on_result(flag);
  };
  if (id == "ui.printSettings") return apply_print_settings_json(app.print_panel, params, app.host);
  if (id == "ui.printSubmit") return print_to_worker(app, params);
  if (id == "ui.ribbonTab") {
    // The tab name is stored as given, without a check against known tabs.
    ui.ribbon_tab = text_param(params, "tab").value_or("Home");
    return core::Result<JsonValue>(JsonValue());
  }
  if (id == "view.collapseRibbon") {
    ui.ribbon_collapsed = !ui.ribbon_collapsed;
    return core::Result<JsonValue>(JsonValue());
  }
  if (id == "view.expandFormulaBar") return toggle(ui.formula_bar_expanded);
  if (id == "view.darkMode") {
    const std::optional<bool> on = flag_param(params, "on");
    // Flips what is on screen and not the stored flag: while the theme follows a dark desktop,
    // ui.dark may be false, yet the toggle must lead to light.
    ui.dark = on ? *on : !effective_dark(app);
    // An explicit choice ends following the desktop, which would otherwise go on deciding the
    // theme.
    ui.system_theme = false;
    return on_result(ui.dark);
  }
  if (id == "view.theme") {
    const std::string mode = text_param(params, "mode").value_or("");
    if (mode == "system") {
      // ui.dark is left alone here, so the last explicit choice stays stored while the desktop
      // decides.
      ui.system_theme = true;
    } else if (mode == "light" || mode == "dark") {
      ui.dark = mode == "dark";
      ui.system_theme = false;
    } else {
      return core::Result<JsonValue>(core::make_error("theme mode must be system, light, or dark"));
    }
    return single("mode", std::string(theme_mode_name(ui)));
  }
  if (id == "view.animations") return toggle(ui.animations);
  if (id == "options.autoComplete") return toggle(ui.autocomplete);
  if (id == "options.csvAsText") return toggle(ui.csv_as_text);
  if (id == "view.interfaceScale") {
    return set_percent(params, "auto", 75, 200, 100, ui.interface_scale,
                       "missing `percent` (75\u2013200, or \"auto\")");
  }
  if (id == "view.gridScale") {
    return set_percent(params, "default", 50, 300, 100, ui.grid_scale,
                       "missing `percent` (50\u2013300, or \"default\")");
  }
  if (id == "app.language.set") {
    std::optional<std::string> code = text_param(params, "language");
    // `language` wins when both keys are given; `code` is only the fallback.
    if (!code) code = text_param(params, "code");
    const std::string language = code ? language_from_code(core::trim_white_space(*code)) : std::string();
    // Covers a missing parameter as well as an unknown code, and returns before ui.language is
    // touched.
    if (language.empty()) {
      return core::Result<JsonValue>(
          core::make_error("unknown language " + code.value_or("") +
                           " (use \"en\", \"es\", \"zh\", \"ja\", \"ko\", \"ru\", \"pt\" or \"cs\")"));
    }
    ui.language = language;
    return single("language", language);
  }
  if (id == "app.region.set") {
    std::optional<std::string> tag = text_param(params, "region");
    if (!tag) tag = text_param(params, "tag");
    const std::optional<core::Region> region = tag ? core::region_from_tag(*tag) : std::nullopt;
    if (!region) return core::Result<JsonValue>(core::make_error("unknown region " + tag.value_or("")));
    ui.format_region = *region;
    // The engine keeps its own format region, so both are set together; otherwise the interface
    // and the engine could format the same value differently.
    app.engine.set_format_region(*region);
    return single("region", std::string(core::tag(*region)));
  }
  if (id == "app.region.get") return single("region", std::string(core::tag(ui.format_region)));
  if (id == "app.language.english" || id == "app.language.japanese") {
    ui.language = id == "app.language.english" ? "en" : "ja";
    return single("language", ui.language);
  }
  if (id == "ui.fonts") return font_choices_json();
  if (id == "ui.backstage") {
    const std::optional<std::string> given = text_param(params, "page");
    // No `page` at all means home, whereas a page given as blank text trims to empty and closes
    // the File view below.
    const std::string page(given ? core::trim_white_space(*given) : std::string_view("home"));
    if (page == "close" || page == "none" || page.empty()) {
      app.backstage.reset();
    } else {
      if (!is_file_view_page(page)) {
        return core::Result<JsonValue>(
            core::make_error("unknown File page " + page +
                             " (use home, new, open, info, saveAs, print, export, options or close)"));
      }
      app.open_backstage(page);
    }
    // Answers with the page that is really open, because open_backstage may decline. After a
    // refusal this is the earlier page, or null if none was open.
    return single("page", app.backstage ? JsonValue(*app.backstage) : JsonValue());
  }
  if (id == "ui.dialog") {
    const std::string name = text_param(params, "name").value_or("");
    // An empty name passes this check; run_command then only commits the text box edit and opens
    // nothing.
    if (!name.empty() && find_view(name) == nullptr) return core::Result<JsonValue>(core::make_error(unknown_view_text(name)));
    app.run_command(name, params);
    // The reply names whichever dialog is open afterwards, or null. A view that failed to open is
    // reported through the message box, not as an error here.
    return single("dialog", app.dialog ? JsonValue(app.dialog->kind) : JsonValue());
  }
  if (id == "ui.message.dismiss") {
    app.message_box.reset();
    return core::Result<JsonValue>(JsonValue());
  }
  if (id == "ui.notice") {
    if (!app.notice) return core::Result<JsonValue>(JsonValue());
    JsonValue r = JsonValue::object();
    if (app.notice->action) {
      // The action is sent as an array of two, in the order of the pair; a notice without one
      // still carries the key, set to null.
      JsonValue action = JsonValue::array();
      action.push_back(app.notice->action->first);
      action.push_back(app.notice->action->second);
      r.set("action", std::move(action));
    } else {
      r.set("action", JsonValue());
    }
    r.set("kind", app.notice->warning ? "warning" : "info");
    r.set("text", app.notice->text);
    return core::Result<JsonValue>(std::move(r));
  }
  if (id == "ui.notice.dismiss") {
    app.notice.reset();
    return core::Result<JsonValue>(JsonValue());
  }
  return std::nullopt;
}

// Opens the view with this id once any text box edit is stored. If the edit cannot be committed,
// its error is shown and the command is dropped, so the typed text is not left behind by a new
// view.
void GuiApp::run_command(std::string_view id, const JsonValue& params) {
  if (std::optional<std::string> error = commit_text_box_edit(*this)) {
    message_box = MessageBox{kTextBoxTitle, user_error_text(*error)};
    return;
  }
  if (id.empty()) return;
  core::Status opened = open_view(*this, id, params);
  if (!opened.ok()) message_box = MessageBox{"YXO Sheets", opened.error()};
}

void GuiApp::open_backstage(std::string page) {
  if (!backstage_enabled) return;
  // A cell edit that cannot be committed keeps the user in the cell, and the backstage stays as it
  // was.
  if (cell_editor && !commit_cell_edit(0, 0, false, false)) return;
  backstage = std::move(page);
}

}  // namespace tabloom::gui
