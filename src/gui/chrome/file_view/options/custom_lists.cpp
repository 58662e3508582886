// The custom-list editor of the Options page.
#include "gui/chrome/file_view/options/internal/options.h"

#include "engine/engine.h"
#include "gui/internal/app_commands.h"

namespace tabloom::gui {

namespace {

// Keeps the editor's text, one item per line, in step with the custom lists held in the engine's
// preferences. Choosing a list copies it into the view state, where it is edited as plain text;
// adding or replacing splits that text into a JSON array and sends it as a command. The lists are
// changed only through commands, and success is judged by comparing their number before and after.
// The selected index counts from 0 here but from 1 in the commands.
const std::vector<std::vector<std::string>>& stored_lists(const engine::Engine& engine) {
  return engine.prefs.custom_lists;
}

core::json::JsonValue items_json(std::string_view text) {
  core::json::JsonValue a = core::json::JsonValue::array();
  for (std::string& item : split_custom_list(text)) a.push_back(std::move(item));
  return a;
}

void load_list(const engine::Engine& engine, FileViewState& state, std::size_t index) {
  const auto& lists = stored_lists(engine);
  state.custom_list_index = index;
  // An index past the end empties the editor, which is how deleting the last remaining list clears
  // it.
  state.custom_list_text = index < lists.size() ? join_custom_list(lists[index]) : std::string();
  state.custom_list_loaded = true;
}

}  // namespace

std::string join_custom_list(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += '\n';
    out += items[i];
  }
  return out;
}

std::vector<std::string> split_custom_list(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Empty lines in the middle are kept as empty items, but a final break adds none: "a\n\nb\n"
  // gives "a", "" and "b".
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    const bool last = nl == std::string_view::npos;
    if (last) nl = text.size();
    std::string_view line = text.substr(start, nl - start);
    // Only a carriage return directly before a line feed belongs to the break; one at the very end
    // of the text stays in the item.
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.emplace_back(line);
    start = nl + 1;
  }
  return out;
}

void custom_lists_frame(const engine::Engine& engine, FileViewState& state) {
  const auto& lists = stored_lists(engine);
  if (state.custom_list_index >= lists.size()) state.custom_list_index = lists.empty() ? 0 : lists.size() - 1;
  // The loaded flag keeps later frames from overwriting what the user is typing.
  if (!lists.empty() && !state.custom_list_loaded) load_list(engine, state, state.custom_list_index);
}

void choose_custom_list(const engine::Engine& engine, FileViewState& state, std::size_t index) {
  if (index < stored_lists(engine).size()) load_list(engine, state, index);
}

void add_custom_list(AppCommands& commands, const engine::Engine& engine, FileViewState& state) {
  const std::size_t before = stored_lists(engine).size();
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("items", items_json(state.custom_list_text));
  commands.execute_and_report("options.addCustomList", std::move(p));
  // A refused command leaves the count unchanged, so the typed text and the selection stay for
  // another try.
  if (stored_lists(engine).size() > before) {
    state.custom_list_index = stored_lists(engine).size() - 1;
    state.custom_list_loaded = false;  // the next frame shows the list as stored
  }
}

void replace_custom_list(AppCommands& commands, const engine::Engine& engine, FileViewState& state) {
  if (stored_lists(engine).empty()) return;
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("index", std::uint64_t{state.custom_list_index + 1});
  p.set("items", items_json(state.custom_list_text));
  commands.execute_and_report("options.replaceCustomList", std::move(p));
}

void delete_custom_list(AppCommands& commands, const engine::Engine& engine, FileViewState& state) {
  if (stored_lists(engine).empty()) return;
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("index", std::uint64_t{state.custom_list_index + 1});
  commands.execute_and_report("options.deleteCustomList", std::move(p));
  const std::size_t n = stored_lists(engine).size();
  // The index stays, so the following list moves into view; after the last of three is deleted,
  // min(2, 1) selects the new last one.
  load_list(engine, state, n == 0 ? 0 : std::min(state.custom_list_index, n - 1));
}

void import_custom_list(AppCommands& commands, const engine::Engine& engine, FileViewState& state) {
  if (engine.active_document() == nullptr) return;
  const std::size_t before = stored_lists(engine).size();
  commands.execute_and_report("options.importCustomList", core::json::JsonValue::object());
  if (stored_lists(engine).size() > before) load_list(engine, state, stored_lists(engine).size() - 1);
}

}  // namespace tabloom::gui
