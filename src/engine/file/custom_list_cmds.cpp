// The application's Custom Lists (kept in the preferences, not in a
// workbook): list, add, replace, delete, and import from one row or column
// of text cells. Every check runs before a list changes.
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/cmd/internal/module_tables.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/file/internal/custom_lists.h"
#include "engine/internal/args.h"
#include "engine/registry.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;
using core::json::Number;

// Keeps the application's lists within fixed limits while commands read and change them in
// engine.prefs. Adding, replacing and importing all go the same way: items are trimmed and
// measured, the capacity check weighs them against the lists already kept, and only then is the
// vector changed, so a refused command leaves the lists as they were. Callers count lists from 1,
// the code from 0. Byte totals are added with this saturating sum, which sticks at SIZE_MAX so
// that an overflow can't wrap to a small number and slip under a limit.
std::size_t add_list_bytes(std::size_t a, std::size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }

std::string trimmed_item(std::string_view text) { return std::string(core::trim_white_space(text)); }

// Called after the push, when the new size equals the 1-based index of the list just appended: a
// third list reports 3.
JsonValue index_result(std::size_t count) {
  JsonValue out = JsonValue::object();
  out.set_ordered("index", static_cast<std::uint64_t>(count));
  return out;
}

}  // namespace

// Turns the caller's 1-based index into a 0-based position, so 1 gives 0. The result holds only
// until the lists next change.
CommandResult<std::size_t> parse_list_index(const Engine& engine, const JsonValue& params,
                                            std::string_view id) {
  const JsonValue* index = params.find("index");
  // Zero is refused before the subtraction below, which would otherwise wrap to the largest
  // unsigned value. The kind test also turns away negative and fractional numbers.
  if (index == nullptr || !index->is_number() || index->as_number().kind != Number::Kind::U64 ||
      index->as_number().u == 0) {
    return CommandError::invalid_params(id, "`index` must be a 1-based list index");
  }
  const std::uint64_t position = index->as_number().u - 1;
  // With no lists kept, every index ends here.
  if (position >= engine.prefs.custom_lists.size()) {
    return CommandError::invalid_params(id, "no Custom List at that index");
  }
  return static_cast<std::size_t>(position);
}

// Returns trimmed copies in the given order, and the first bad item fails the whole call.
// Duplicates are kept.
CommandResult<std::vector<std::string>> parse_list_items(const JsonValue& params, std::string_view id) {
  const JsonValue* items = params.find("items");
  if (items == nullptr || !items->is_array())
    return CommandError::invalid_params(id, "missing `items` array");
  if (items->items().empty() || items->items().size() > kMaxCustomListItems)
    return CommandError::invalid_params(id, "a list must contain 1 to 10000 items");
  std::vector<std::string> out;
  std::size_t total = 0;
  for (const JsonValue& item : items->items()) {
    if (!item.is_string()) return CommandError::invalid_params(id, "list items must be text");
    const std::string& text = item.as_string();
    // Tested on the untrimmed text, so a line break at either end is an error too and isn't
    // quietly trimmed away.
    if (text.find_first_of("\r\n") != std::string::npos)
      return CommandError::invalid_params(id, "list items may not contain line breaks");
    std::string kept = trimmed_item(text);
    // Measured after trimming: an item of spaces alone is refused as empty, and surrounding blanks
    // don't count towards the size. The size is in bytes, so a character that takes three bytes in
    // UTF-8 counts as three.
    if (kept.empty() || kept.size() > kMaxCustomListItemBytes)
      return CommandError::invalid_params(id, "items must contain 1 to 4096 bytes");
    total = add_list_bytes(total, kept.size());
    if (total > kMaxCustomListBytes) return CommandError::invalid_params(id, "the list is too large");
    out.push_back(std::move(kept));
  }
  return out;
}

// Checks the state the lists would have after the change, without making it. `replaced` is the
// 0-based position being overwritten, or nothing when a list is added; the number of lists matters
// only in the second case.
CommandStatus check_list_capacity(const Engine& engine, std::optional<std::size_t> replaced,
                                  const std::vector<std::string>& items, std::string_view id) {
  const std::vector<std::vector<std::string>>& lists = engine.prefs.custom_lists;
  if (!replaced && lists.size() >= kMaxCustomLists)
    return CommandError::invalid_params(id, "at most 255 Custom Lists are supported");
  std::size_t total = 0;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    // The list about to be overwritten gives its bytes back. With lists of 500,000 and 400,000
    // bytes, adding 200,000 exceeds 1 MiB, but replacing the first with 200,000 comes to 600,000
    // and passes. An empty optional equals no index, so adding counts every list.
    if (replaced == i) continue;
    for (const std::string& item : lists[i]) total = add_list_bytes(total, item.size());
  }
  for (const std::string& item : items) total = add_list_bytes(total, item.size());
  if (total > kMaxCustomListBytes)
    return CommandError::invalid_params(id, "saved Custom Lists may use at most 1 MiB of text");
  return CommandOk{};
}

// The outer array follows the stored order, so its first entry is the one that index 1 refers to
// in the replace and delete commands.
CommandResult<JsonValue> custom_lists_command(Engine& engine, const JsonValue& /*params*/) {
  JsonValue out = JsonValue::array();
  for (const std::vector<std::string>& list : engine.prefs.custom_lists) {
    JsonValue items = JsonValue::array();
    for (const std::string& item : list) items.push_back(JsonValue(item));
    out.push_back(std::move(items));
  }
  return out;
}

CommandResult<JsonValue> add_custom_list_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view id = "options.addCustomList";
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<std::string> items, parse_list_items(params, id));
  // Must run before the push, since the check adds the new items to the stored lists itself and
  // would count them twice afterwards.
  YXO_CMD_TRY(check_list_capacity(engine, std::nullopt, items, id));
  engine.prefs.custom_lists.push_back(std::move(items));
  return index_result(engine.prefs.custom_lists.size());
}

CommandResult<JsonValue> replace_custom_list_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view id = "options.replaceCustomList";
  YXO_CMD_ASSIGN_OR_RETURN(std::size_t position, parse_list_index(engine, params, id));
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<std::string> items, parse_list_items(params, id));
  YXO_CMD_TRY(check_list_capacity(engine, position, items, id));
  // The position is still valid because nothing since parse_list_index has changed the lists.
  engine.prefs.custom_lists[position] = std::move(items);
  return JsonValue();
}

CommandResult<JsonValue> delete_custom_list_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(std::size_t position,
                           parse_list_index(engine, params, "options.deleteCustomList"));
  auto& lists = engine.prefs.custom_lists;
  // Later lists move down by one: after index 2 is deleted, the former 3 answers to 2.
  lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(position));
  return JsonValue();
}

CommandResult<JsonValue> import_custom_list_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view id = "options.importCustomList";
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<core::RangeRef> areas, resolve_selection(engine, params));
  // A single cell passes, being both one row and one column. Several areas are refused even if
  // they lie in the same column.
  if (areas.size() != 1 || (areas[0].row_count() != 1 && areas[0].col_count() != 1))
    return CommandError::invalid_params(id, "select one row or column");
  const core::RangeRef area = areas[0];
  // Checked before the loops so that selecting a whole column can't start a long scan. Blank cells
  // count towards this limit although they add no item.
  if (area.cell_count() > kMaxCustomListItems)
    return CommandError::invalid_params(id, "the selection may contain at most 10000 cells");
  YXO_CMD_ASSIGN_OR_RETURN(std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->sheet(sheet_index);
  if (sheet == nullptr) return CommandError::invalid_params(id, "no such sheet");

  std::vector<std::string> items;
  std::size_t total = 0;
  for (std::uint32_t row = area.start.row; row <= area.end.row; ++row) {
    for (std::uint32_t col = area.start.col; col <= area.end.col; ++col) {
      const core::Value value = sheet->value_at(row, col);
      // Blank cells are skipped, so gaps in the selection just close up. A cell holding only
      // spaces isn't blank: it trims to nothing below and fails the import.
      if (value.is_empty()) continue;
      // Numbers, booleans and other non-text values stop the import; they aren't converted to
      // text.
      if (!value.is_text())
        return CommandError::invalid_params(id, "selected cells must contain text or be blank");
      std::string text = trimmed_item(*value.as_text());
      if (text.empty() || text.size() > kMaxCustomListItemBytes)
        return CommandError::invalid_params(id, "the selected cells contain empty or oversized text");
      total = add_list_bytes(total, text.size());
      if (total > kMaxCustomListBytes)
        return CommandError::invalid_params(id, "the selected list is too large");
      items.push_back(std::move(text));
    }
  }
  // Reached with no items when all the selected cells were blank; this keeps an empty list from
  // being saved.
  if (items.empty()) return CommandError::invalid_params(id, "the selection contains no text items");
  // The loop above measured this list alone; this call adds the lists already kept and checks
  // their number.
  YXO_CMD_TRY(check_list_capacity(engine, std::nullopt, items, id));
  engine.prefs.custom_lists.push_back(std::move(items));
  return index_result(engine.prefs.custom_lists.size());
}

// The four commands that change the lists are marked Recordable; the one that only reads them
// isn't.
std::vector<CommandDescriptor> custom_list_commands() {
  using enum CommandFlags;
  const std::vector<std::string_view> options{"File", "Options"};
  return built_commands({
      {.id = "options.customLists",
       .label = "Custom Lists",
       .menu = options,
       .notes = "\xE2\x86\x92 application Custom Lists",
       .enabled = enabled_always,
       .handler = custom_lists_command},
      {.id = "options.addCustomList",
       .label = "Add Custom List",
       .param_specs = {{.name = "items", .type = ParamType::Array, .required = true, .description = "[text, ...]", .handler_checks = true}},
       .enabled = enabled_always,
       .handler = add_custom_list_command,
       .flags = Recordable},
      {.id = "options.replaceCustomList",
       .label = "Replace Custom List",
       .param_specs = {{.name = "index", .type = ParamType::Integer, .required = true, .min = 1, .handler_checks = true},
                       {.name = "items", .type = ParamType::Array, .required = true, .description = "[text, ...]"}},
       .enabled = enabled_always,
       .handler = replace_custom_list_command,
       .flags = Recordable},
      {.id = "options.deleteCustomList",
       .label = "Delete Custom List",
       .param_specs = {{.name = "index", .type = ParamType::Integer, .required = true, .min = 1, .handler_checks = true}},
       .enabled = enabled_always,
       .handler = delete_custom_list_command,
       .flags = Recordable},
      {.id = "options.importCustomList",
       .label = "Import Custom List",
       .param_specs = {{.name = "range", .type = ParamType::Range, .description = "one row or column of text cells"},
                       sheet_param()},
       .handler = import_custom_list_command,
       .flags = Recordable},
  });
}

}  // namespace tabloom::engine
