// Named cell styles: New Cell Style takes the formatting in force at a cell
// under a name; Merge Styles copies the named styles of another open
// workbook into the active one. Names compare ignoring ASCII case.
#include <map>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/format/internal/style_handlers.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

using NamedStyles = std::vector<std::pair<std::string, model::Style>>;

// Both commands change the workbook's cell_styles, an ordered list of name and style pairs, and do
// so inside run_edit after their arguments have been checked. new_cell_style replaces or adds a
// single entry. merge_styles first lets merged_styles compute the complete new list and its counts
// without touching either workbook, and opens an edit only if that list differs from the present
// one.
CommandError merge_styles_error(std::string message) {
  return CommandError::invalid_params("home.mergeStyles", std::move(message));
}

// Styles that are already identical in both workbooks are counted in none of the three fields, so
// the sum can be less than the number of source styles.
struct MergeCounts {
  std::uint64_t added = 0;
  std::uint64_t replaced = 0;
  std::uint64_t kept = 0;
};

// The target's styles with the source's merged in; the first source name of
// each spelling-insensitive name wins.
NamedStyles merged_styles(const NamedStyles& source, const NamedStyles& target, bool keep_same_names,
                          MergeCounts& counts) {
  NamedStyles merged = target;
  std::map<std::string, std::size_t> index;
  // If the target itself holds two spellings of one name, the later entry takes the index slot and
  // is the one a merge compares and replaces.
  for (std::size_t i = 0; i < merged.size(); ++i) index[core::to_ascii_lower(merged[i].first)] = i;
  std::map<std::string, bool> seen;
  for (const auto& entry : source) {
    std::string key = core::to_ascii_lower(entry.first);
    // With Good in the target and good, GOOD and New in the source, good is compared with Good,
    // GOOD is skipped and New is appended.
    if (!seen.emplace(key, true).second) continue;
    if (const auto it = index.find(key); it != index.end()) {
      model::Style& existing = merged[it->second].second;
      if (existing == entry.second) continue;
      if (keep_same_names) {
        ++counts.kept;
      } else {
        // Only the style is overwritten; the entry keeps the target's spelling and its position in
        // the list.
        existing = entry.second;
        ++counts.replaced;
      }
      continue;
    }
    index.emplace(std::move(key), merged.size());
    merged.push_back(entry);
    ++counts.added;
  }
  return merged;
}

}  // namespace

CommandResult<JsonValue> new_cell_style(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> given = arg_str(params, "name");
  if (!given) return CommandError::invalid_params("home.newCellStyle", "missing `name`");
  // Trimming comes before the blank test, so a name of nothing but white space is refused and
  // surrounding spaces are never stored.
  const std::string name(core::trim_white_space(*given));
  if (name.empty()) return CommandError::invalid_params("home.newCellStyle", "style name cannot be blank");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<core::CellRef> from,
                           resolve_cell_on_active_sheet(engine, params, "fromCell"));
  const core::CellRef cell = from.value_or(doc->selection.active);
  // The style is copied out before the edit starts, so the lambda does not depend on the style
  // table while the workbook is being changed.
  const model::Style style = doc->workbook->styles.get(sheet->style_at(cell.row, cell.col));
  YXO_CMD_TRY(run_edit(engine, [&name, &style](EditContext& ctx) -> EditResult {
    // Erasing before appending keeps one entry per name when a style is redefined. The new entry
    // goes to the end of the list with the spelling just given.
    std::erase_if(ctx.workbook.cell_styles,
                  [&name](const auto& entry) { return core::equals_ascii_ci(entry.first, name); });
    ctx.workbook.cell_styles.emplace_back(name, style);
    return JsonValue();
  }));
  JsonValue result = JsonValue::object();
  result.set("name", name);
  return result;
}

CommandResult<JsonValue> merge_styles(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> from = arg_str(params, "from");
  if (!from || core::trim_white_space(*from).empty()) return merge_styles_error("missing `from` workbook");
  const std::string same_names = arg_str(params, "sameNames").value_or("replace");
  if (same_names != "replace" && same_names != "keep") {
    return merge_styles_error("`sameNames` must be `replace` or `keep`");
  }
  YXO_CMD_ASSIGN_OR_RETURN(const Document* target, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const Document* source, find_open_workbook(engine, *from, "home.mergeStyles"));
  // The lookup can fail with its own error, which is passed on, or succeed with null, which is
  // reported here as a workbook that is not open.
  if (source == nullptr) return merge_styles_error("workbook `" + *from + "` is not open");
  if (source->id == target->id) return merge_styles_error("choose another open workbook");

  MergeCounts counts;
  NamedStyles merged = merged_styles(source->workbook->cell_styles, target->workbook->cell_styles,
                                     same_names == "keep", counts);
  const std::string source_name = source->display_name();
  // Merging the same source a second time finds nothing to change and so makes no edit. The counts
  // are still returned, and kept may be above zero.
  if (merged != target->workbook->cell_styles) {
    YXO_CMD_TRY(run_edit(engine, [&merged](EditContext& ctx) -> EditResult {
      // The merged list is moved away here and must not be read afterwards; the result below uses
      // the counts and the name copied earlier.
      ctx.workbook.cell_styles = std::move(merged);
      return JsonValue();
    }));
  }
  JsonValue result = JsonValue::object();
  result.set("added", counts.added);
  result.set("from", source_name);
  result.set("kept", counts.kept);
  result.set("replaced", counts.replaced);
  return result;
}

}  // namespace tabloom::engine
