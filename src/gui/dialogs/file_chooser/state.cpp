// The program's own file chooser: listing a folder, resolving the typed
// name, and OK's open or save.
#include "gui/dialogs/file_chooser/internal/state.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/engine.h"
#include "gui/app/internal/app.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/internal/desktop_services.h"
#include "gui/internal/params.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

JsonValue filters_json(const platform::FileDialogRequest& request) {
  JsonValue list = JsonValue::array();
  for (const platform::FileDialogFilter& f : request.filters) {
    JsonValue row = JsonValue::object();
    row.set("label", f.label);
    JsonValue exts = JsonValue::array();
    for (const std::string& e : f.extensions) exts.push_back(e);
    row.set("extensions", std::move(exts));
    list.push_back(std::move(row));
  }
  return list;
}

const JsonValue* chosen_filter(const DialogState& d) {
  const JsonValue* list = d.values.find("filters");
  if (list == nullptr || !list->is_array() || list->items().empty()) return nullptr;
  const JsonValue* index = d.values.find("filter");
  std::size_t i = 0;
  if (index != nullptr && index->is_number() && index->as_number().as_f64() >= 0) {
    i = static_cast<std::size_t>(index->as_number().as_f64());
  }
  return &list->items()[std::min(i, list->items().size() - 1)];
}

std::string start_folder(const GuiApp& app) {
  std::error_code ec;
  const engine::Document* doc = app.engine.active_document();
  if (doc != nullptr && doc->path) {
    const std::filesystem::path parent = std::filesystem::absolute(*doc->path, ec).parent_path();
    if (!ec && std::filesystem::is_directory(parent, ec)) return parent.string();
  }
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) here = "/";
  return here.string();
}

}  // namespace

std::string chooser_folder(const DialogState& d) { return tool_text(d, "folder"); }

bool chooser_saves(const DialogState& d) { return tool_text(d, "purpose") == "save"; }

std::vector<std::string> chooser_filter_labels(const DialogState& d) {
  std::vector<std::string> labels;
  const JsonValue* list = d.values.find("filters");
  if (list == nullptr || !list->is_array()) return labels;
  for (const JsonValue& f : list->items()) {
    const JsonValue* l = f.find("label");
    labels.push_back(l != nullptr && l->is_string() ? l->as_string() : std::string());
  }
  return labels;
}

std::vector<std::string> chooser_filter_extensions(const DialogState& d) {
  std::vector<std::string> exts;
  const JsonValue* f = chosen_filter(d);
  const JsonValue* list = f != nullptr ? f->find("extensions") : nullptr;
  if (list == nullptr || !list->is_array()) return exts;
  for (const JsonValue& e : list->items()) {
    if (e.is_string()) exts.push_back(e.as_string());
  }
  return exts;
}

void chooser_enter_folder(DialogState& d, const std::string& folder) {
  std::filesystem::path next{folder};
  if (!next.is_absolute()) next = std::filesystem::path(chooser_folder(d)) / next;
  next = next.lexically_normal();
  std::string text = next.string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  std::error_code ec;
  if (!std::filesystem::is_directory(text, ec)) {
    d.values.set("error", "The folder \u201c" + folder + "\u201d cannot be opened.");
    return;
  }
  d.values.set("folder", text);
  d.values.set("error", "");
  erase_tool_value(d, "replace");
}

void open_file_chooser(GuiApp& app, std::string_view purpose, std::string_view format) {
  const bool save = purpose == "save";
  const engine::Document* doc = app.engine.active_document();
  std::filesystem::path suggested(doc != nullptr ? doc->display_name() : std::string("Book1"));
  const std::string fmt = format.empty() ? std::string("xlsx") : std::string(format);
  if (save) suggested.replace_extension(fmt);
  const platform::FileDialogRequest request = save ? save_dialog_for(suggested.string()) : workbook_open_dialog();
  JsonValue values = JsonValue::object();
  values.set("purpose", save ? "save" : "open");
  values.set("format", fmt);
  values.set("folder", start_folder(app));
  values.set("name", save ? request.initial_name : std::string());
  values.set("filters", filters_json(request));
  values.set("filter", 0.0);
  values.set("error", "");
  app.dialog = DialogState::custom("fileChooser", save ? "Save As" : "Open", values);
}

core::Status open_file_chooser_dialog(GuiApp& app, const ViewRow&, const JsonValue& params) {
  open_file_chooser(app, text_param(params, "purpose").value_or("open"), text_param(params, "format").value_or("xlsx"));
  return core::ok_status();
}

core::Result<JsonValue> file_chooser_ok(GuiApp& app, DialogState& d) {
  const std::string folder = chooser_folder(d);
  const std::string typed = tool_text(d, "name");
  std::error_code ec;
  // A name that is a folder goes into it.
  if (!typed.empty()) {
    const std::filesystem::path as_typed{typed};
    const std::filesystem::path whole = as_typed.is_absolute() ? as_typed : std::filesystem::path(folder) / as_typed;
    if (std::filesystem::is_directory(whole, ec)) {
      chooser_enter_folder(d, whole.string());
      d.values.set("name", "");
      d.values.set("focusName", true);  // the name box keeps the keyboard there
      return core::make_error("went into the folder");
    }
  }
  const bool save = chooser_saves(d);
  const std::vector<std::string> exts = chooser_filter_extensions(d);
  const std::string format = tool_text(d, "format");
  core::Result<std::string> target =
      chooser_target(folder, typed, save ? (exts.empty() ? std::string_view(format) : std::string_view(exts.front())) : "");
  if (!target.ok()) {
    d.values.set("error", target.error());
    return core::make_error(target.error());
  }
  const std::string& path = target.value();
  if (!save) {
    if (!std::filesystem::is_regular_file(path, ec)) {
      d.values.set("error", "There is no file \u201c" + std::filesystem::path(path).filename().string() + "\u201d here.");
      return core::make_error(tool_text(d, "error"));
    }
    app.open_workbook_payload(path);
    JsonValue r = JsonValue::object();
    r.set("path", path);
    return r;
  }
  if (std::filesystem::exists(path, ec) && tool_text(d, "replace") != path) {
    if (std::filesystem::is_directory(path, ec)) {
      d.values.set("error", "\u201c" + path + "\u201d is a folder.");
      return core::make_error(tool_text(d, "error"));
    }
    d.values.set("replace", path);
    return core::make_error("asks before replacing the file");
  }
  if (!app.save_to_chosen_path(path, format)) {
    erase_tool_value(d, "replace");
    return core::make_error("the workbook was not saved");
  }
  app.file_host.backstage.reset();
  JsonValue r = JsonValue::object();
  r.set("path", path);
  return r;
}

core::Result<JsonValue> confirm_file_chooser_dialog(GuiApp& app) { return confirm_tool_dialog(app, file_chooser_ok); }

}  // namespace tabloom::gui
