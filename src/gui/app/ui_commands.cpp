// The interface's own commands, one row each: they change the interface state,
// never a workbook, and never reach the engine.
#include <cmath>

#include "core/unicode.h"
#include "engine/command_error.h"
#include "gui/app/internal/app.h"
#include "gui/app/internal/control_methods.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/internal/interface_commands.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/chrome/fonts/internal/font_candidates.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/dialogs/handoffs/handoffs.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/internal/params.h"
#include "gui/internal/ui_helpers.h"
#include "gui/page_layout/internal/header_editor.h"
#include "gui/views/internal/view_registry.h"
#include "platform/files.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// A command of the Page Layout view's header and footer editor, handed the
// grid's parts of the application.
template <core::Result<JsonValue> (*Command)(const grid::GridParts&, const JsonValue&)>
core::Result<JsonValue> with_grid_parts(GuiApp& app, const JsonValue& params) {
  // The wrapped command is a template argument, so each instantiation is a plain function of the
  // shape the table below stores. The grid's parts are gathered anew on each call.
  return Command(grid_parts_of(app), params);
}

// Answers with the state after the change, so a caller who asked for a flip without naming a side
// learns which way it went.
core::Result<JsonValue> on_result(bool on) {
  JsonValue r = JsonValue::object();
  r.set("on", on);
  return r;
}

// Builds a reply with one key. Both arguments are taken by value and moved in, so callers can pass
// temporaries.
core::Result<JsonValue> single(std::string key, JsonValue value) {
  JsonValue r = JsonValue::object();
  r.set(std::move(key), std::move(value));
  return r;
}

// A number, rounded (halves away from zero) and clamped; "auto"-like texts
// and anything else are the caller's.
std::optional<double> finite_number(const JsonValue& params, std::string_view key) {
  // Parameters that are not an object count as a missing number, as does a member of another type.
  const JsonValue* m = params.is_object() ? params.find(key) : nullptr;
  if (m == nullptr || !m->is_number()) return std::nullopt;
  const double x = m->as_number().as_f64();
  // Infinities and NaN must stop here. A NaN would pass both comparisons of the clamp in
  // set_percent and reach a cast to an integer, which has no defined result.
  if (!std::isfinite(x)) return std::nullopt;
  return std::round(x);
}

// Shared by the two scale commands. A text is tried first and must equal the default word, in
// either ASCII case; any other text is an error, even one that spells a number. A number is
// rounded, then clamped: with the limits 75 and 200, 74.6 becomes 75 and 250 becomes 200. The slot
// stays as it was on an error.
core::Result<JsonValue> set_percent(const JsonValue& params, std::string_view default_word, double low,
                                    double high, std::uint16_t fallback, std::uint16_t& slot,
                                    std::string_view error) {
  if (std::optional<std::string> word = text_param(params, "percent")) {
    if (!core::equals_ascii_ci(*word, default_word)) return core::make_error(std::string(error));
    slot = fallback;
  } else if (std::optional<double> x = finite_number(params, "percent")) {
    // The clamp comes before the narrowing, so the cast sees a value between `low` and `high`,
    // which has to fit in 16 bits.
    slot = static_cast<std::uint16_t>(*x < low ? low : (*x > high ? high : *x));
  } else {
    return core::make_error(std::string(error));
  }
  // Reports the value stored, which can differ from the one asked for after rounding and clamping.
  return single("percent", static_cast<unsigned>(slot));
}

JsonValue text_list(const std::vector<std::string>& texts) {
  JsonValue list = JsonValue::array();
  for (const std::string& t : texts) list.push_back(t);
  return list;
}

// The script fallback families in loading order, each with the file it
// loads (null when none is installed or an earlier script's file covers it).
JsonValue script_fonts_json(const GuiApp& app) {
  JsonValue list = JsonValue::array();
  // Only whether the language is Japanese is passed on, so a change between two other languages,
  // say "en" and "cs", asks for the same list.
  for (const LoadedFallback& f : loaded_script_fallbacks(app.ui_state.language == "ja")) {
    JsonValue entry = JsonValue::object();
    entry.set("family", std::string(f.family));
    if (f.file) {
      entry.set("file", f.file->path);
      entry.set("face", static_cast<double>(f.file->face));
    } else {
      // A family without a file gets an explicit null and no "face" key, so readers must look at
      // "file" first.
      entry.set("file", JsonValue());
    }
    list.push_back(std::move(entry));
  }
  return list;
}

// The names the font pickers offer, the installed families the system scan
// found (none while it runs), and whether it is still running.
core::Result<JsonValue> font_choices_json() {
  // A null pointer means that the scan still runs, an empty list that it ended with nothing found.
  // Both give an empty "installed", and "scanning" tells them apart.
  const std::vector<FontFamily>* installed = installed_font_families();
  JsonValue r = JsonValue::object();
  r.set("families", text_list(font_name_choices()));
  r.set("installed",
        text_list(installed != nullptr ? installed_family_names(*installed) : std::vector<std::string>()));
  r.set("scanning", installed == nullptr);
  return r;
}

// The caller's flag is written in place. An `on` in the parameters sets it, which can be repeated
// without effect; without one each call flips it.
core::Result<JsonValue> toggle(bool& flag, const JsonValue& params) {
  const std::optional<bool> on = flag_param(params, "on");
  flag = on ? *on : !flag;
  return on_result(flag);
}

// Success with a null value, which callers can tell from an error.
core::Result<JsonValue> nothing() { return core::Result<JsonValue>(JsonValue()); }

// ---- the commands, one function each ----

core::Result<JsonValue> ribbon_tab(GuiApp& app, const JsonValue& params) {
  // A command without a `tab` text goes to Home instead of failing.
  app.ui_state.ribbon_tab = text_param(params, "tab").value_or("Home");
  return nothing();
}

core::Result<JsonValue> collapse_ribbon(GuiApp& app, const JsonValue&) {
  app.ui_state.ribbon_collapsed = !app.ui_state.ribbon_collapsed;
  return nothing();
}

core::Result<JsonValue> dark_mode(GuiApp& app, const JsonValue& params) {
  const std::optional<bool> on = flag_param(params, "on");
  // The flip starts from effective_dark, not from the stored flag, and has to ask it before the
  // next line clears system_theme: while the desktop's theme is followed, the stored flag need not
  // be the mode in force.
  app.ui_state.dark = on ? *on : !effective_dark(app);
  app.ui_state.system_theme = false;
  return on_result(app.ui_state.dark);
}

core::Result<JsonValue> display_theme(GuiApp& app, const JsonValue& params) {
  UiState& ui = app.ui_state;
  // A missing mode becomes the empty text, which matches no branch below and so ends in the error.
  const std::string mode = text_param(params, "mode").value_or("");
  if (mode == "system") {
    // The stored dark flag keeps its value here; only an explicit "light" or "dark" overwrites it.
    ui.system_theme = true;
  } else if (mode == "light" || mode == "dark") {
    ui.dark = mode == "dark";
    ui.system_theme = false;
  } else {
    return core::Result<JsonValue>(core::make_error("theme mode must be system, light, or dark"));
  }
  return single("mode", std::string(theme_mode_name(ui)));
}

core::Result<JsonValue> animations(GuiApp& app, const JsonValue& params) {
  return toggle(app.ui_state.animations, params);
}
core::Result<JsonValue> auto_complete(GuiApp& app, const JsonValue& params) {
  return toggle(app.ui_state.autocomplete, params);
}
core::Result<JsonValue> csv_as_text(GuiApp& app, const JsonValue& params) {
  return toggle(app.ui_state.csv_as_text, params);
}
core::Result<JsonValue> expand_formula_bar(GuiApp& app, const JsonValue& params) {
  return toggle(app.ui_state.formula_bar_expanded, params);
}

core::Result<JsonValue> interface_scale(GuiApp& app, const JsonValue& params) {
  // "auto" stores 100, exactly as an explicit 100 does, so the setting does not remember which of
  // the two was given.
  return set_percent(params, "auto", 75, 200, 100, app.ui_state.interface_scale,
                     "missing `percent` (75\u2013200, or \"auto\")");
}

core::Result<JsonValue> grid_scale(GuiApp& app, const JsonValue& params) {
  return set_percent(params, "default", 50, 300, 100, app.ui_state.grid_scale,
                     "missing `percent` (50\u2013300, or \"default\")");
}

core::Result<JsonValue> open_dialog_command(GuiApp& app, const JsonValue& params) {
  const std::string name = text_param(params, "name").value_or("");
  // An unknown name is refused before run_command can commit a text box edit. An empty name
  // passes: run_command then commits such an edit and opens nothing.
  if (!name.empty() && find_view(name) == nullptr) {
    return core::Result<JsonValue>(core::make_error(unknown_view_text(name)));
  }
  // The last argument marks a request by name, which skips run_command's check for an empty
  // clipboard, so "pasteSpecial" goes on to open_view even with nothing to paste.
  app.run_command(name, params, true);
  // run_command returns nothing and puts its failures in the message box, so the reply is read
  // from the state: the kind of whichever dialog is open now, or null.
  return single("dialog", app.dialog ? JsonValue(app.dialog->kind) : JsonValue());
}

// The fonts in force: the interface families that found a file and the
// workbook's families loaded for cells, and the atlas's East Asian glyphs.
JsonValue fonts_in_use_json() {
  const AtlasFontStatus status = atlas_font_status();
  // Interface families come first, then those loaded for cells. Nothing removes duplicates, so a
  // family on both lists appears twice.
  JsonValue in_use = text_list(status.interface_families);
  for (const std::string& family : loaded_font_families()) in_use.push_back(family);
  return in_use;
}
JsonValue glyphs_json() {
  // One status is read for the whole report, so its counts belong together.
  const AtlasFontStatus status = atlas_font_status();
  JsonValue g = JsonValue::object();
  g.set("pending", status.pending);
  g.set("language", status.language);
  g.set("pictures", static_cast<double>(status.pictures));
  g.set("wanted", static_cast<double>(status.wanted));
  g.set("cellPictures", static_cast<double>(status.cell_pictures));
  g.set("cellPictureBuilds", static_cast<double>(status.cell_picture_builds));
  g.set("interfacePicturesAdded", static_cast<double>(status.interface_pictures_added));
  g.set("cellPicturesAdded", static_cast<double>(status.cell_pictures_added));
  g.set("cellPictureStandIns", static_cast<double>(status.cell_picture_stand_ins));
  JsonValue texture = JsonValue::object();
  texture.set("w", static_cast<double>(status.texture_width));
  texture.set("h", static_cast<double>(status.texture_height));
  g.set("texture", std::move(texture));
  // What texts drew as the missing glyph since the last report.
  JsonValue missing = JsonValue::array();
  for (const char32_t c : take_missing_glyphs_drawn()) {
    // Each code point becomes a UTF-8 text of its own, so a reader of the list need not split
    // characters.
    std::string one;
    core::append_utf8(one, c);
    missing.push_back(std::move(one));
  }
  g.set("missingDrawn", std::move(missing));
  return g;
}

core::Result<JsonValue> fonts(GuiApp& app, const JsonValue&) {
  core::Result<JsonValue> r = font_choices_json();
  // The reply starts as the one for the font pickers and is extended in place. An error has no
  // value to extend and is returned unchanged.
  if (r.ok()) {
    r.value().set("scripts", script_fonts_json(app));
    r.value().set("inUse", fonts_in_use_json());
    r.value().set("glyphs", glyphs_json());
    JsonValue files = JsonValue::object();
    for (const auto& [family, file] : atlas_font_status().family_files) files.set(family, file);
    r.value().set("familyFiles", std::move(files));
  }
  return r;
}

core::Result<JsonValue> file_view(GuiApp& app, const JsonValue& params) {
  const std::optional<std::string> given = text_param(params, "page");
  // A missing page and an empty one differ: without `page` the view opens at home, while an empty
  // or all-blank text trims to nothing and closes it.
  const std::string page(given ? core::trim_white_space(*given) : std::string_view("home"));
  if (page == "close" || page == "none" || page.empty()) {
    app.file_host.backstage.reset();
  } else {
    // The name is checked here because open_backstage takes the page as it comes. An unknown name
    // leaves an open view on its page.
    if (!is_file_view_page(page)) {
      return core::Result<JsonValue>(
          core::make_error("unknown File page " + page +
                           " (use home, new, open, info, saveAs, print, export, options or close)"));
    }
    app.open_backstage(page);
  }
  // Read back from the state, since open_backstage can decline: it does nothing when the view is
  // disabled or when a cell edit cannot be committed. The reply then gives the page still open, or
  // null.
  return single("page", app.file_host.backstage ? JsonValue(*app.file_host.backstage) : JsonValue());
}

core::Result<JsonValue> print_settings(GuiApp& app, const JsonValue& params) {
  return apply_print_settings_json(app.printing.print_panel, params, app.host);
}

core::Result<JsonValue> print_submit(GuiApp& app, const JsonValue& params) {
  return app.print_to_worker(params);
}

core::Result<JsonValue> set_language(GuiApp& app, const JsonValue& params) {
  std::optional<std::string> code = text_param(params, "language");
  // `code` is an alternative name for the same parameter, read only when `language` gives no text.
  if (!code) code = text_param(params, "code");
  const std::string language = code ? language_from_code(core::trim_white_space(*code)) : std::string();
  // A missing parameter and an unknown code both arrive here as an empty text and share the error,
  // which quotes the code as it was given.
  if (language.empty()) {
    return core::Result<JsonValue>(
        core::make_error("unknown language " + code.value_or("") +
                         " (use \"en\", \"es\", \"zh\", \"ja\", \"ko\", \"ru\", \"pt\" or \"cs\")"));
  }
  // Only the language of the interface changes. The region for formats is a separate setting with
  // its own command, set_region.
  app.ui_state.language = language;
  return single("language", language);
}

core::Result<JsonValue> english(GuiApp& app, const JsonValue&) {
  app.ui_state.language = "en";
  return single("language", app.ui_state.language);
}

core::Result<JsonValue> japanese(GuiApp& app, const JsonValue&) {
  app.ui_state.language = "ja";
  return single("language", app.ui_state.language);
}

core::Result<JsonValue> get_region(GuiApp& app, const JsonValue&) {
  return single("region", std::string(core::tag(app.ui_state.format_region)));
}

core::Result<JsonValue> set_region(GuiApp& app, const JsonValue& params) {
  std::optional<std::string> tag = text_param(params, "region");
  if (!tag) tag = text_param(params, "tag");
  const std::optional<core::Region> region = tag ? core::region_from_tag(*tag) : std::nullopt;
  if (!region) return core::Result<JsonValue>(core::make_error("unknown region " + tag.value_or("")));
  // The region is held twice, by the interface and by the engine, and both must change together:
  // get_region answers from the interface's copy and does not ask the engine.
  app.ui_state.format_region = *region;
  app.engine.set_format_region(*region);
  return single("region", std::string(core::tag(*region)));
}

core::Result<JsonValue> dismiss_message(GuiApp& app, const JsonValue&) {
  app.messages.message_box.reset();
  return nothing();
}

core::Result<JsonValue> notice(GuiApp& app, const JsonValue&) {
  // No notice gives null instead of an object with empty fields.
  if (!app.messages.notice) return nothing();
  JsonValue r = JsonValue::object();
  if (app.messages.notice->action) {
    // The action is a pair and travels as an array of two, first member first. A notice without
    // one still has the key, set to null.
    JsonValue action = JsonValue::array();
    action.push_back(app.messages.notice->action->first);
    action.push_back(app.messages.notice->action->second);
    r.set("action", std::move(action));
  } else {
    r.set("action", JsonValue());
  }
  r.set("kind", app.messages.notice->warning ? "warning" : "info");
  r.set("text", app.messages.notice->text);
  return core::Result<JsonValue>(std::move(r));
}

core::Result<JsonValue> dismiss_notice(GuiApp& app, const JsonValue&) {
  app.messages.notice.reset();
  return nothing();
}

// Each interface command's step, by the id of its row (internal/interface_commands.h).
constexpr InterfaceCommandRun kInterfaceCommandRuns[] = {
    {"ui.ribbonTab", ribbon_tab},
    {"view.collapseRibbon", collapse_ribbon},
    {"view.darkMode", dark_mode},
    {"view.theme", display_theme},
    {"view.animations", animations},
    {"options.autoComplete", auto_complete},
    {"options.csvAsText", csv_as_text},
    {"view.interfaceScale", interface_scale},
    {"view.gridScale", grid_scale},
    {"ui.dialog", open_dialog_command},
    {"ui.fonts", fonts},
    {"ui.backstage", file_view},
    {"ui.printSettings", print_settings},
    {"ui.printSubmit", print_submit},
    {"app.language.set", set_language},
    {"app.language.english", english},
    {"app.language.japanese", japanese},
    {"app.region.get", get_region},
    {"app.region.set", set_region},
    {"ui.headerFooter.edit", with_grid_parts<page_layout::header_footer_edit_command>},
    {"ui.headerFooter.insert", with_grid_parts<page_layout::header_footer_insert_command>},
    {"ui.headerFooter.preset", with_grid_parts<page_layout::header_footer_preset_command>},
    {"ui.headerFooter.goTo", with_grid_parts<page_layout::header_footer_go_to_command>},
    {"ui.headerFooter.option", with_grid_parts<page_layout::header_footer_option_command>},
    {"ui.headerFooter.close", with_grid_parts<page_layout::header_footer_close_command>},
    {"view.expandFormulaBar", expand_formula_bar},
    {"ui.message.dismiss", dismiss_message},
    {"ui.notice", notice},
    {"ui.notice.dismiss", dismiss_notice},
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run and
// callers need not copy it.
std::span<const InterfaceCommandRun> interface_command_runs() { return kInterfaceCommandRuns; }

// An empty optional means that the id is not an interface command and the caller may try
// elsewhere. Any result, an error included, means that the command was dealt with here.
std::optional<core::Result<JsonValue>> apply_ui_command(GuiApp& app, std::string_view id,
                                                        const JsonValue& params) {
  if (!is_interface_command(id)) return std::nullopt;
  for (const InterfaceCommandRun& c : kInterfaceCommandRuns) {
    if (c.id == id) return c.run(app, params);
  }
  // Reached when is_interface_command knows the id but the table has no row for it. It is an error
  // and not an empty optional, so the gap is not mistaken for another kind of command.
  return core::Result<JsonValue>(core::make_error("the interface command " + std::string(id) + " has no step"));
}

void GuiApp::run_command(std::string_view id, const JsonValue& params, bool asked_by_name) {
  // An open text box edit is stored before anything opens, and also when the id is empty. If it
  // cannot be stored, its error is shown and the requested view stays closed.
  if (std::optional<std::string> error = commit_text_box_edit(*this, engine, editing)) {
    messages.message_box = MessageBox{kTextBoxTitle, user_error_text(*error)};
    return;
  }
  if (id.empty()) return;
  // Paste Special with nothing copied here or on the system clipboard
  // opens nothing: the window says so in passing, as Paste does.
  if (!asked_by_name && id == "pasteSpecial" && !engine.has_clipboard() && !read_clipboard_text()) {
    report_command_error(engine::CommandError::unavailable("edit.pasteSpecial", "the clipboard is empty"));
    return;
  }
  // Any other id is taken as a view's name; a refusal is shown in the message box, as this method
  // has no return value to carry it.
  core::Status opened = open_view(dialog_context_of(*this), id, params);
  if (!opened.ok()) messages.message_box = MessageBox{"YXO Sheets", opened.error()};
}

void GuiApp::open_backstage(std::string page) {
  if (!file_host.backstage_enabled) return;
  // An edit in a cell has to be stored before the File view opens. When it cannot be, the view is
  // not opened and an open one keeps its page.
  if (editing.cell_editor && !commit_cell_edit(0, 0, false, false)) return;
  // A fresh opening starts from the initial values; an open view only changes its page.
  if (!file_host.backstage) file_host.file_view = FileViewState{};
  // This must follow the test above, which tells a fresh opening by the still empty page. Setting
  // the page first would leave the state of the last visit in place.
  file_host.backstage = std::move(page);
}

}  // namespace tabloom::gui
