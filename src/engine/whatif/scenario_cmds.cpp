// The scenario commands: data.scenarioAdd, data.scenarioManager,
// data.scenarioShow, data.scenarioDelete, data.scenarioMerge (another
// sheet's scenarios, of this or another open workbook) and the summary
// report data.scenarioSummary.
#include <algorithm>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/structure/internal/sheet_edits.h"
#include "engine/trial/trial_context.h"
#include "engine/whatif/internal/static_value.h"
#include "engine/whatif/internal/trials.h"
#include "engine/whatif/resolve.h"
#include "engine/whatif/scenario_store.h"
#include "engine/whatif/whatif_handlers.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// The command names repeat the ids registered in whatif_commands() and go into every argument
// error, so a renamed command has to change in both places.
constexpr std::string_view kAdd = "data.scenarioAdd";
constexpr std::string_view kShow = "data.scenarioShow";
constexpr std::string_view kDelete = "data.scenarioDelete";
constexpr std::string_view kSummary = "data.scenarioSummary";
// Answered by add, delete and merge when the active workbook's list is damaged, since saving would
// overwrite text that could not be read. The name quoted here is kScenarioStoreName written out,
// so the two must change together.
constexpr std::string_view kDamaged =
    "The stored scenario list is damaged and cannot be read; it was left as it is. Remove the hidden name "
    "_zq_scenarios to start a new list.";
// Counted in characters, not bytes; the error text in scenario_add spells the number out again.
constexpr std::size_t kMaxNameChars = 255;
// The description of `resultCells` in whatif_table.cpp states this limit as well.
constexpr std::size_t kMaxSummaryResultCells = 255;

// Counts UTF-8 characters by skipping continuation bytes, which have the form 10xxxxxx. "é" is
// stored as C3 A9: C3 counts, A9 does not, so the result is 1.
std::size_t scalar_count(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Gives an empty name when the workbook has no sheet at the active index.
std::string active_sheet_name(const model::Workbook& wb) {
  const model::Sheet* s = wb.sheet(active_sheet_index(wb));
  return s ? s->name : std::string();
}

// Writes the cells one by one in A1 form, so the cells B2, B3 and D7 become "B2,B3,D7". The order
// matters: the values of a scenario are matched to this list by position.
std::string joined_a1(const std::vector<core::CellRef>& cells) {
  std::string out;
  for (const core::CellRef& c : cells) {
    if (!out.empty()) out += ',';
    out += c.to_a1();
  }
  return out;
}

// Stores the list in one edit; a list that cannot be stored fails the command.
EditResult store_scenarios_edit(Engine& engine, const std::vector<Scenario>& list) {
  // save_scenarios makes all its checks before it touches the names, so a list refused inside the
  // edit leaves the stored one as it was. Success carries no data, hence the null value; callers
  // build their own answers.
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    if (core::Status s = save_scenarios(ctx.workbook, list); !s.ok()) return CommandError::failed(s.error());
    return JsonValue();
  });
}

// Carries the whole loaded list along with the position, so that scenario_delete can erase the
// entry and store the rest without loading again. The index holds only until the list is changed.
struct Found {
  ScenarioList list;
  std::size_t index = 0;
};

// Looks up the scenario named by `name`, ignoring ASCII case. A damaged list loads as empty and
// ends here as "no scenario named", so a caller that must tell the two apart checks `damaged`
// first.
CommandResult<Found> find_scenario(const model::Workbook& wb, const JsonValue& params, std::string_view command) {
  const std::optional<std::string> name = arg_str(params, "name");
  if (!name) return CommandError::invalid_params(command, "missing `name`");
  Found found{load_scenarios(wb), 0};
  const std::vector<Scenario>& all = found.list.scenarios;
  const std::string active = active_sheet_name(wb);
  auto it = std::find_if(all.begin(), all.end(), [&](const Scenario& s) {
    return core::equals_ascii_ci(s.name, *name) && core::equals_ascii_ci(s.sheet, active);
  });
  // The active sheet wins; only when it has no such scenario does the first match in stored order
  // count, whatever its sheet. With "Best" on Sheet1 and then Sheet2, an active Sheet2 gets its
  // own, and an active Sheet3 gets the one of Sheet1.
  if (it == all.end()) {
    it = std::find_if(all.begin(), all.end(), [&](const Scenario& s) { return core::equals_ascii_ci(s.name, *name); });
  }
  if (it == all.end()) return CommandError::invalid_params(command, "no scenario named `" + *name + "`");
  found.index = static_cast<std::size_t>(it - all.begin());
  return found;
}

}  // namespace

// Builds the complete scenario first, then places it in a loaded copy of the list and stores that
// copy in one edit. Every failure before the store therefore leaves the workbook untouched.
CommandResult<JsonValue> scenario_add(Engine& engine, const JsonValue& params) {
  // Trimmed before both checks, so a name of blanks counts as missing and outer blanks do not use
  // up the length limit.
  const std::string name(core::trim_white_space(arg_str(params, "name").value_or("")));
  if (name.empty()) return CommandError::invalid_params(kAdd, "missing `name`");
  if (scalar_count(name) > kMaxNameChars) {
    return CommandError::invalid_params(kAdd, "the name is too long (255 characters max)");
  }
  const std::optional<std::string> changing = arg_str(params, "changing");
  if (!changing) return CommandError::invalid_params(kAdd, "missing `changing`");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  YXO_CMD_ASSIGN_OR_RETURN(const CellList cells, parse_cell_list(wb, *changing, kAdd, kMaxScenarioCells));
  if (cells.cells.empty()) return CommandError::invalid_params(kAdd, "no changing cells");
  const model::Sheet* sheet = wb.sheet(cells.sheet);
  if (sheet == nullptr) return CommandError::failed("no such sheet");
  // The sheet is stored by name, not by index, and the cells are stored as a written-out list, so
  // later lookups go through the sheet's current name.
  Scenario scenario{name, sheet->name, joined_a1(cells.cells), {}, arg_str(params, "comment").value_or("")};
  if (const JsonValue* values = param_member(params, "values"); values != nullptr && values->is_array()) {
    // Values pair with cells by position, so the counts must agree: two values for B2:B4 fail with
    // "2 values for 3 changing cells".
    if (values->items().size() != cells.cells.size()) {
      return CommandError::invalid_params(kAdd, std::to_string(values->items().size()) + " values for " +
                                                    std::to_string(cells.cells.size()) + " changing cells");
    }
    scenario.values = values->items();
  } else {
    // Without an array in `values` the scenario captures what the cells hold now. The conversion
    // keeps the type, so the text "5" and the number 5 stay distinct when the scenario is shown.
    for (const core::CellRef& c : cells.cells) scenario.values.push_back(scenario_value_of(sheet->value_at(c.row, c.col)));
  }
  const bool replace = arg_bool(params, "replace").value_or(false);
  ScenarioList list = load_scenarios(wb);
  // A damaged list looks empty, and storing it with one new entry would replace the unreadable
  // text for good.
  if (list.damaged) return CommandError::failed(std::string(kDamaged));
  // Name and sheet together identify a scenario, both without regard to ASCII case, so the same
  // name may be used once on each sheet.
  const auto named = [&](std::string_view wanted, std::string_view on_sheet) {
    return std::find_if(list.scenarios.begin(), list.scenarios.end(), [&](const Scenario& s) {
      return core::equals_ascii_ci(s.name, wanted) && core::equals_ascii_ci(s.sheet, on_sheet);
    });
  };
  // Found before the branches because each needs it: an edit to detect a clash, a plain add to
  // choose between replacing and appending. The iterator stays valid because nothing is inserted
  // until the last branch.
  auto it = named(name, scenario.sheet);
  if (const std::optional<std::string> original = arg_str(params, "original")) {
    // An edit: the scenario it started from is replaced in its place, under
    // the new name when the name changed, as one step.
    const auto from = named(core::trim_white_space(*original), active_sheet_name(wb));
    // The scenario being edited is looked up on the active sheet only, without the fallback to
    // other sheets that find_scenario has.
    if (from == list.scenarios.end()) {
      return CommandError::invalid_params(kAdd, "no scenario named `" + *original + "` on this sheet");
    }
    // A match on the edited scenario itself is no clash, so "best" can become "Best" or keep its
    // name. A match on another one fails, and `replace` is not consulted here.
    if (it != list.scenarios.end() && it != from) {
      return CommandError::failed("A scenario named '" + name + "' already exists on this sheet.");
    }
    *from = scenario;
  } else if (it != list.scenarios.end()) {
    // Without `replace` an existing scenario is never overwritten silently; with it, the new one
    // takes the old one's position in the list.
    if (!replace) return CommandError::failed("A scenario named '" + name + "' already exists on this sheet.");
    *it = scenario;
  } else {
    // The limit matters only where the list grows; replacing still works at exactly kMaxScenarios
    // entries.
    if (list.scenarios.size() >= kMaxScenarios) return CommandError::invalid_params(kAdd, "too many scenarios");
    list.scenarios.push_back(scenario);
  }
  YXO_CMD_TRY(store_scenarios_edit(engine, list.scenarios));
  return scenario_to_json(scenario);
}

// Only reads. The filter defaults to the active sheet and "*" passes every scenario, including
// those whose sheet is gone, since the sheet name is compared as text. A damaged list gives an
// empty array, not an error.
CommandResult<JsonValue> scenario_manager(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const std::string filter = arg_str(params, "sheet").value_or(active_sheet_name(*doc->workbook));
  JsonValue array = JsonValue::array();
  for (const Scenario& s : load_scenarios(*doc->workbook).scenarios) {
    if (filter == "*" || core::equals_ascii_ci(s.sheet, filter)) array.push_back(scenario_to_json(s));
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("scenarios", std::move(array));
  return out;
}

// Writes the stored values into the scenario's own sheet, which need not be the active one because
// find_scenario may fall back to another sheet. All lookups and parsing come before the edit
// starts.
CommandResult<JsonValue> scenario_show(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  YXO_CMD_ASSIGN_OR_RETURN(const Found found, find_scenario(wb, params, kShow));
  const Scenario& scenario = found.list.scenarios[found.index];
  // The sheet was stored by name, so it may have been deleted or renamed since; the lookup has to
  // succeed before any cell is written.
  const std::optional<std::size_t> sheet = wb.sheet_index_by_name(scenario.sheet);
  if (!sheet) {
    return CommandError::invalid_params(kShow, "the scenario's sheet `" + scenario.sheet + "` no longer exists");
  }
  YXO_CMD_ASSIGN_OR_RETURN(const CellList cells, parse_cell_list(wb, scenario.changing, kShow, kMaxScenarioCells));
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, *sheet));
    // Loading does not compare the number of values with the number of cells, so the shorter of
    // the two bounds the loop. Three cells with two stored values change only the first two cells.
    const std::size_t n = std::min(cells.cells.size(), scenario.values.size());
    for (std::size_t i = 0; i < n; ++i) {
      // The value goes in as the type it was stored with: a stored text
      // stays text even when it looks like a number or a formula.
      const core::CellRef c = cells.cells[i];
      write_static_value(*target, c.row, c.col, scenario_cell_value(scenario.values[i]));
      // Each written cell is reported to the edit, under the index of the sheet that was written
      // and not that of the active sheet.
      ctx.note_changed_cell(*sheet, c.row, c.col);
    }
    return JsonValue();
  }));
  return scenario_to_json(scenario);
}

CommandResult<JsonValue> scenario_delete(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // Has to come before the lookup, which would see an empty list and blame the name instead of the
  // damage.
  if (load_scenarios(*doc->workbook).damaged) return CommandError::failed(std::string(kDamaged));
  YXO_CMD_ASSIGN_OR_RETURN(Found found, find_scenario(*doc->workbook, params, kDelete));
  // Copied out because the erase below destroys or overwrites the entry, and the answer still
  // needs the name.
  const std::string removed = found.list.scenarios[found.index].name;
  found.list.scenarios.erase(found.list.scenarios.begin() + static_cast<std::ptrdiff_t>(found.index));
  // Deleting the last scenario passes an empty list, for which save_scenarios removes the hidden
  // name altogether.
  YXO_CMD_TRY(store_scenarios_edit(engine, found.list.scenarios));
  JsonValue out = JsonValue::object();
  out.set_ordered("deleted", removed);
  return out;
}

namespace {

constexpr std::string_view kMerge = "data.scenarioMerge";

// The first of "name (2)", "name (3)" and so on that no scenario of `sheet`
// holds; the base is shortened so that the name stays within 255 characters.
std::string free_scenario_name(const std::vector<Scenario>& list, const std::string& name, const std::string& sheet) {
  // Ends because the list is finite: each taken candidate belongs to some scenario in it, so a
  // free number is reached.
  for (std::uint64_t k = 2;; ++k) {
    const std::string suffix = " (" + std::to_string(k) + ")";
    // Starts again from the full name for each number, as the suffix grows from four characters at
    // " (9)" to five at " (10)".
    std::string base = name;
    // The suffix is plain ASCII, so its byte size is also its character count. A name of 255 ASCII
    // characters is cut to 251 to make room for " (2)".
    while (!base.empty() && scalar_count(base) + suffix.size() > kMaxNameChars) {
      base.pop_back();
      while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80) base.pop_back();
      if (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0xC0) base.pop_back();
    }
    const std::string candidate = base + suffix;
    const bool taken = std::any_of(list.begin(), list.end(), [&](const Scenario& s) {
      return core::equals_ascii_ci(s.name, candidate) && core::equals_ascii_ci(s.sheet, sheet);
    });
    if (!taken) return candidate;
  }
}

}  // namespace

// Copies the scenarios of one sheet into a loaded copy of the active workbook's list and stores
// the result once at the end. The source workbook is only read, and a failure halfway leaves the
// target as it was.
CommandResult<JsonValue> scenario_merge(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> from = arg_str(params, "from");
  if (!from || core::trim_white_space(*from).empty()) return CommandError::invalid_params(kMerge, "missing `from` workbook");
  const std::string same_names = arg_str(params, "sameNames").value_or("rename");
  // Checked before any lookup, because the loop below treats whatever is neither "keep" nor
  // "replace" as "rename".
  if (same_names != "rename" && same_names != "replace" && same_names != "keep") {
    return CommandError::invalid_params(kMerge, "`sameNames` must be `rename`, `replace` or `keep`");
  }
  YXO_CMD_ASSIGN_OR_RETURN(const Document* target, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const Document* source, find_open_workbook(engine, *from, kMerge));
  if (source == nullptr) return CommandError::invalid_params(kMerge, "workbook `" + *from + "` is not open");
  const model::Workbook& source_book = *source->workbook;
  // The default is the active sheet of the source workbook, not of the one that receives the
  // scenarios.
  const std::string source_sheet = arg_str(params, "sheet").value_or(active_sheet_name(source_book));
  const std::optional<std::size_t> source_index = source_book.sheet_index_by_name(source_sheet);
  if (!source_index) {
    return CommandError::invalid_params(kMerge, "no sheet `" + source_sheet + "` in `" + source->display_name() + "`");
  }
  const model::Workbook& wb = *target->workbook;
  const std::string target_sheet = active_sheet_name(wb);
  // Both parts are needed: two workbooks may each have a "Sheet1", and one workbook may merge from
  // another of its own sheets. Only the very same sheet is refused.
  if (source->id == target->id && core::equals_ascii_ci(source_book.sheet(*source_index)->name, target_sheet)) {
    return CommandError::invalid_params(kMerge, "choose another sheet than the active one");
  }
  // Damage is checked on both sides. An unreadable source would pass for a sheet without
  // scenarios, and an unreadable target would be overwritten by the store.
  const ScenarioList incoming = load_scenarios(source_book);
  if (incoming.damaged) {
    return CommandError::failed("The stored scenario list of '" + source->display_name() +
                                "' is damaged and cannot be read.");
  }
  ScenarioList list = load_scenarios(wb);
  if (list.damaged) return CommandError::failed(std::string(kDamaged));

  std::uint64_t added = 0, renamed = 0, replaced = 0, kept = 0;
  bool any = false;
  // Each incoming scenario raises exactly one counter. With three incoming, one of them already
  // present and `sameNames` "rename", the answer is added 2, renamed 1; with "keep" it is added 2,
  // kept 1.
  for (const Scenario& s : incoming.scenarios) {
    if (!core::equals_ascii_ci(s.sheet, source_sheet)) continue;
    // Noted before the name is compared, so a merge in which every scenario was kept still counts
    // as having found some.
    any = true;
    Scenario merged = s;
    // Only the sheet changes. The changing cells keep their addresses, so a scenario for B2 of the
    // source sheet now sets B2 of the active sheet.
    merged.sheet = target_sheet;
    // Searches the growing list, so an incoming scenario can also clash with one merged earlier in
    // this loop.
    auto same = std::find_if(list.scenarios.begin(), list.scenarios.end(), [&](const Scenario& t) {
      return core::equals_ascii_ci(t.name, merged.name) && core::equals_ascii_ci(t.sheet, target_sheet);
    });
    if (same != list.scenarios.end() && same_names == "keep") {
      ++kept;
      continue;
    }
    if (same != list.scenarios.end() && same_names == "replace") {
      *same = std::move(merged);
      ++replaced;
      continue;
    }
    if (same != list.scenarios.end()) {
      // The free name is sought in the list as it stands now, so two renamed scenarios cannot
      // receive the same name.
      merged.name = free_scenario_name(list.scenarios, merged.name, target_sheet);
      ++renamed;
    } else {
      ++added;
    }
    // Reaching the limit fails the whole merge; the entries already pushed exist only in the local
    // copy.
    if (list.scenarios.size() >= kMaxScenarios) return CommandError::invalid_params(kMerge, "too many scenarios");
    list.scenarios.push_back(std::move(merged));
  }
  if (!any) return CommandError::failed("There are no scenarios on that sheet.");
  // When everything was kept there is nothing new to store, so no edit is run and the command
  // still succeeds.
  if (added + renamed + replaced > 0) YXO_CMD_TRY(store_scenarios_edit(engine, list.scenarios));
  JsonValue out = JsonValue::object();
  out.set_ordered("added", added);
  out.set_ordered("from", source->display_name());
  out.set_ordered("kept", kept);
  out.set_ordered("renamed", renamed);
  out.set_ordered("replaced", replaced);
  out.set_ordered("sheet", source_book.sheet(*source_index)->name);
  return out;
}

namespace {

// Tries "Scenario Summary", then "Scenario Summary 2", "Scenario Summary 3" and so on until the
// workbook has no sheet of that name.
std::string summary_sheet_name(const model::Workbook& wb) {
  std::string name = "Scenario Summary";
  for (std::uint64_t k = 2; wb.sheet_index_by_name(name).has_value(); ++k) name = "Scenario Summary " + std::to_string(k);
  return name;
}

// Rows are counted from zero in CellRef and from one in the text, so the cell B2, with row 1,
// becomes "$B$2".
std::string absolute_a1(core::CellRef c) { return "$" + core::column_letters(c.col) + "$" + std::to_string(c.row + 1); }

// One line of the report. The entry at position s in `per_scenario` belongs to scenario s and is
// written to column 3 + s.
struct SummaryRow {
  core::CellRef cell;
  core::Value current;
  std::vector<core::Value> per_scenario;
};

}  // namespace

// Works in three stages: collect the active sheet's scenarios and the union of their cells,
// compute the result cells for each scenario in a trial context, then write everything as values
// to a new sheet in one edit. The cells of the scenarios' sheet are not written.
CommandResult<JsonValue> scenario_summary(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const std::uint64_t active = active_sheet_index(wb);
  const std::string active_name = active_sheet_name(wb);
  std::vector<Scenario> scenarios;
  // The loaded list is a temporary that lives as long as the loop, so the matching scenarios can
  // be moved out of it.
  for (Scenario& s : load_scenarios(wb).scenarios) {
    if (core::equals_ascii_ci(s.sheet, active_name)) scenarios.push_back(std::move(s));
  }
  if (scenarios.empty()) return CommandError::failed("There are no scenarios on this sheet.");
  std::vector<core::CellRef> result_cells;
  if (std::optional<std::string> text = arg_str(params, "resultCells");
      text && !core::trim_white_space(*text).empty()) {
    YXO_CMD_ASSIGN_OR_RETURN(const CellList list, parse_cell_list(wb, *text, kSummary, kMaxSummaryResultCells));
    // Results are read and labelled with the active sheet's index and no sheet name, so cells of
    // another sheet cannot be taken.
    if (list.sheet != active && !list.cells.empty()) {
      return CommandError::invalid_params(kSummary, "result cells must be on the scenarios' sheet");
    }
    result_cells = list.cells;
  }
  // Tested ahead of the trials, so a protected workbook fails before anything is evaluated.
  if (wb.protected_structure) return CommandError::failed("The workbook is protected and cannot be changed.");
  const model::Sheet* sheet = wb.sheet(active);
  if (sheet == nullptr) return CommandError::failed("no such sheet");

  // Each scenario's cells with its values, and the union of changing cells.
  std::vector<std::vector<std::pair<core::CellRef, core::Value>>> settings;
  std::vector<core::CellRef> changing;
  for (const Scenario& s : scenarios) {
    YXO_CMD_ASSIGN_OR_RETURN(const CellList list, parse_cell_list(wb, s.changing, kSummary, kMaxScenarioCells));
    std::vector<std::pair<core::CellRef, core::Value>> pairs;
    // Stops at the shorter of cells and values, as scenario_show does, so a cell without a stored
    // value is not treated as set.
    for (std::size_t i = 0; i < list.cells.size() && i < s.values.size(); ++i) {
      pairs.emplace_back(list.cells[i], scenario_cell_value(s.values[i]));
      // Keeps the order of first appearance without repeats: "B2,B3" followed by "B3,D7" gives the
      // rows B2, B3, D7.
      if (std::find(changing.begin(), changing.end(), list.cells[i]) == changing.end()) {
        changing.push_back(list.cells[i]);
      }
    }
    settings.push_back(std::move(pairs));
  }

  std::vector<SummaryRow> changing_rows;
  for (const core::CellRef& c : changing) {
    SummaryRow row{c, sheet->value_at(c.row, c.col), {}};
    for (const auto& pairs : settings) {
      auto it = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == c; });
      // A cell that this scenario does not set shows its current value, and the same value is fed
      // to the trial below.
      row.per_scenario.push_back(it != pairs.end() ? it->second : row.current);
    }
    changing_rows.push_back(std::move(row));
  }
  std::vector<SummaryRow> result_rows;
  for (const core::CellRef& c : result_cells) result_rows.push_back(SummaryRow{c, sheet->value_at(c.row, c.col), {}});
  if (!result_rows.empty()) {
    // Every scenario's results come from one trial context over the union
    // of the changing cells; cells a scenario does not set keep their
    // current values.
    std::vector<TrialCell> inputs;
    // Inputs follow the order of `changing`, as do the changing rows, because the trial values are
    // matched to the inputs by position.
    for (const core::CellRef& c : changing) inputs.push_back(TrialCell{active, c.row, c.col});
    std::vector<TrialCell> outputs;
    for (const core::CellRef& c : result_cells) outputs.push_back(TrialCell{active, c.row, c.col});
    TrialContext context(*doc, inputs);
    run_trials(engine, context, [&] {
      std::vector<core::Value> values;
      std::vector<core::Value> read;
      for (std::size_t s = 0; s < settings.size(); ++s) {
        // Both vectors are reused between scenarios, so the values of the previous one must be
        // cleared first.
        values.clear();
        for (const SummaryRow& row : changing_rows) values.push_back(row.per_scenario[s]);
        context.evaluate_into(values, outputs, read);
        // Results come back in the order of `outputs`, which is that of the result rows. One entry
        // is added per scenario, so position s stays in step with the headings.
        for (std::size_t k = 0; k < result_rows.size(); ++k) result_rows[k].per_scenario.push_back(read[k]);
      }
    });
  }
  const std::string name = summary_sheet_name(wb);
  // Returns the format by value, so it does not depend on the style table staying unchanged while
  // new styles are interned below.
  const auto number_format_of = [&](core::CellRef c) { return wb.styles.get(sheet->style_at(c.row, c.col)).num_fmt; };

  std::uint64_t placed = 0;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    model::Workbook& w = ctx.workbook;
    model::Style bold_style = w.styles.get(0);
    bold_style.font.bold = true;
    const model::StyleId bold = w.styles.intern(bold_style);
    model::Sheet report = model::Sheet::new_named(name);
    const auto put = [&](std::uint32_t row, std::uint32_t col, core::Value v, model::StyleId style) {
      // An empty value in the default style would add nothing and is left out; an empty value with
      // another style is still stored, so its format is kept.
      if (!v.is_empty() || style != 0) report.set_cell(row, col, model::Cell{std::move(v), nullptr, style});
    };
    put(1, 1, core::Value::text("Scenario Summary"), bold);
    put(2, 2, core::Value::text("Current Values:"), bold);
    for (std::size_t s = 0; s < scenarios.size(); ++s) {
      // Rows and columns count from zero: the title is in B2, "Current Values:" in C3, and the
      // scenario names run from D3 to the right.
      put(2, static_cast<std::uint32_t>(3 + s), core::Value::text(scenarios[s].name), bold);
    }
    put(3, 1, core::Value::text("Changing Cells:"), bold);
    std::uint32_t row = 4;
    // Shared by both blocks and advances `row` by one for each entry. Each value takes the number
    // format of its source cell, while the rest of the style stays the default.
    const auto write_rows = [&](const std::vector<SummaryRow>& rows) {
      for (const SummaryRow& r : rows) {
        model::Style value_style = w.styles.get(0);
        value_style.num_fmt = number_format_of(r.cell);
        const model::StyleId vs = w.styles.intern(value_style);
        put(row, 1, core::Value::text(absolute_a1(r.cell)), 0);
        put(row, 2, r.current, vs);
        for (std::size_t s = 0; s < r.per_scenario.size(); ++s) {
          put(row, static_cast<std::uint32_t>(3 + s), r.per_scenario[s], vs);
        }
        ++row;
      }
    };
    write_rows(changing_rows);
    if (!result_rows.empty()) {
      // With two changing cells in B5 and B6, this heading lands in B7 and the first result in B8.
      // After one result `row` is 8, so the note goes to B10 and leaves one line blank.
      put(row++, 1, core::Value::text("Result Cells:"), bold);
      write_rows(result_rows);
    }
    put(row + 1, 1,
        core::Value::text("Notes: Current Values column represents values of changing cells at time Scenario Summary "
                          "Report was created."),
        0);
    report.cols[1].size = 110;
    report.cols[2].size = 100;
    // The sheet is inserted after the last one under the chosen name, and its contents are then
    // swapped for the finished report. The returned index is kept for the activation after the
    // edit.
    placed = insert_sheet_edit(ctx, w.sheet_count(), name);
    w.sheets[placed] = model::make_sheet_block(std::move(report));
    // The report arrives as a whole block, with no cell noted as changed, so a full recalculation
    // is requested instead.
    ctx.full_recalc = true;
    return JsonValue();
  }));
  Document* d = engine.active_document_mut();
  // The selections are kept by sheet index, so the new sheet needs an entry at its own position.
  // The index is capped at the list's length, since inserting beyond the end is undefined.
  const std::size_t at = std::min<std::size_t>(placed, d->sheet_selections.size());
  d->sheet_selections.insert(d->sheet_selections.begin() + static_cast<std::ptrdiff_t>(at), Selection::at_cell(0, 0));
  d->activate_sheet(placed);
  JsonValue out = JsonValue::object();
  out.set_ordered("changingCells", std::uint64_t{changing.size()});
  out.set_ordered("resultCells", std::uint64_t{result_cells.size()});
  out.set_ordered("scenarios", std::uint64_t{scenarios.size()});
  out.set_ordered("sheet", name);
  return out;
}

}  // namespace tabloom::engine
