// edit.find (list every match, or move to the next one after the active
// cell) and edit.replace (rewrite matching cells and enter the new text as
// typed input, as one edit).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/cell_input.h"
#include "engine/edit/internal/edit.h"
#include "engine/edit/internal/edit_handlers.h"
#include "engine/engine.h"
#include "engine/find/find_match.h"
#include "engine/find/internal/find_search.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::json::JsonValue;

namespace {

constexpr std::string_view kFind = "edit.find";
constexpr std::string_view kReplace = "edit.replace";

// ---- edit.find ----

JsonValue find_result_entry(const model::Workbook& workbook, FindMatch&& m) {
  JsonValue entry = JsonValue::object();
  entry.members().reserve(3);
  entry.set_ordered("cell", m.cell.to_a1());
  entry.set_ordered("sheet", workbook.sheet(m.sheet)->name);
  entry.set_ordered("value", std::move(m.text));
  return entry;
}

struct MatchKey {
  std::uint64_t sheet;
  std::uint32_t major;
  std::uint32_t minor;
  auto operator<=>(const MatchKey&) const = default;
};

MatchKey key_of(std::uint64_t sheet, CellRef cell, bool by_columns) {
  return by_columns ? MatchKey{sheet, cell.col, cell.row} : MatchKey{sheet, cell.row, cell.col};
}

// The first match after the current position in list order, else the first.
const FindMatch& next_match(const std::vector<FindMatch>& matches, MatchKey current, bool by_columns) {
  for (const FindMatch& m : matches) {
    if (key_of(m.sheet, m.cell, by_columns) > current) return m;
  }
  return matches.front();
}

}  // namespace

CommandResult<JsonValue> find_cells(Engine& engine, const JsonValue& params) {
  const FindOptions options = read_find_options(params, false);
  if (options.what.empty()) return CommandError::invalid_params(kFind, "missing `what`");
  engine.last_find_params = params;
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  const WorkbookRef workbook = doc->workbook;
  std::vector<FindMatch> matches = find_matches(*workbook, doc->selection, options);
  if (matches.empty())
    return CommandError::failed("We couldn't find what you were looking for: " + options.what);

  if (options.all) {
    JsonValue results = JsonValue::array();
    results.items().reserve(matches.size());
    for (FindMatch& m : matches) results.push_back(find_result_entry(*workbook, std::move(m)));
    JsonValue out = JsonValue::object();
    out.set_ordered("count", static_cast<std::uint64_t>(matches.size()));
    out.set_ordered("results", std::move(results));
    return out;
  }

  const MatchKey current = key_of(workbook->active_sheet, doc->selection.active, options.by_columns);
  const FindMatch& chosen = next_match(matches, current, options.by_columns);
  doc->activate_sheet(chosen.sheet);
  if (options.within == FindWithin::Selection) {
    doc->selection.active = chosen.cell;
  } else {
    doc->selection = Selection::at_cell(chosen.cell.row, chosen.cell.col);
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("cell", chosen.cell.to_a1());
  out.set_ordered("count", static_cast<std::uint64_t>(matches.size()));
  out.set_ordered("sheet", chosen.sheet);
  out.set_ordered("value", chosen.text);
  return out;
}

namespace {

// ---- edit.replace ----

struct Rewrite {
  CellRef cell;
  std::string text;
};

// The input text of a stored cell without copying a text value; empty at an
// in-cell picture.
std::string_view input_text_of(const model::Sheet& sheet, const model::CellEntry& entry,
                               std::string& buffer) {
  if (!sheet.cell_pictures.empty() && sheet.cell_pictures.contains(entry.pos)) return {};
  if (!entry.cell.has_formula() && entry.cell.value().is_text()) return entry.cell.value().text_value();
  buffer = entry.cell.input_text();
  return buffer;
}

std::string replaced_text(std::string_view input, const FindOptions& options, std::string_view with) {
  if (options.whole_cell) return std::string(with);
  if (options.match_case) return replace_exact(input, options.what, with);
  return replace_ignore_case(input, options.what, with);
}

// The rewrites of one sheet, in cell-store order. A cell whose new text
// equals its input text is left alone: entering it again could change it
// (text "00123" would become a number).
std::vector<Rewrite> sheet_rewrites(const model::Sheet& sheet, const FindOptions& options,
                                    std::string_view with, const Selection& selection, TextMatcher& matcher) {
  std::vector<Rewrite> rewrites;
  const auto consider = [&](const model::CellEntry& entry, std::string& buffer) {
    if (!entry.cell.is_filled()) return;
    if (options.within == FindWithin::Selection && !selection.contains(entry.pos.row, entry.pos.col)) return;
    const std::string_view input = input_text_of(sheet, entry, buffer);
    if (!matcher.matches(input)) return;
    std::string text = replaced_text(input, options, with);
    if (text != input) rewrites.push_back(Rewrite{entry.pos, std::move(text)});
  };
  std::string buffer;
  if (!options.all) {
    const CellRef at = selection.active;
    if (const std::optional<model::CellView> cell = sheet.cell(at))
      consider(model::CellEntry{at, *cell}, buffer);
    return rewrites;
  }
  const model::CellRange cells = options.within == FindWithin::Selection && !selection.ranges.empty()
                                     ? sheet.cells.iter_range(selection.bounding_range())
                                     : sheet.cells.iter();
  for (const model::CellEntry entry : cells) consider(entry, buffer);
  return rewrites;
}

struct SheetRewrites {
  std::uint64_t sheet;
  std::vector<Rewrite> rewrites;
};

// The rewrites of every searched sheet that has any.
std::vector<SheetRewrites> all_rewrites(const model::Workbook& workbook, const FindOptions& options,
                                        std::string_view with, const Selection& selection) {
  std::vector<SheetRewrites> out;
  TextMatcher matcher(options.what, options.match_case, options.whole_cell);
  // Without `all` only the active cell is rewritten, and it lies on the active sheet.
  const FindWithin within = options.all ? options.within : FindWithin::Sheet;
  for (const std::uint64_t sheet : searched_sheets(workbook, within)) {
    std::vector<Rewrite> rewrites = sheet_rewrites(*workbook.sheet(sheet), options, with, selection, matcher);
    if (!rewrites.empty()) out.push_back(SheetRewrites{sheet, std::move(rewrites)});
  }
  return out;
}

JsonValue replaced_result(std::uint64_t count) {
  JsonValue out = JsonValue::object();
  out.set_ordered("replaced", count);
  return out;
}

EditResult replace_edit(EditContext& ctx, const std::vector<SheetRewrites>& all) {
  std::uint64_t replaced = 0;
  for (const SheetRewrites& s : all) {
    YXO_CMD_TRY(sheet_mut_checked(ctx.workbook, s.sheet));
    for (const Rewrite& r : s.rewrites) {
      CommandResult<std::optional<model::Cell>> entered =
          enter_cell_input(r.text, s.sheet, r.cell.row, r.cell.col, ctx);
      // Text that typed input refuses (a formula that does not parse) stays as text.
      std::optional<model::Cell> cell =
          entered.ok()
              ? std::move(entered).value()
              : std::optional<model::Cell>(literal_cell_input(r.text, s.sheet, r.cell.row, r.cell.col, ctx));
      store_entered_cell(ctx, s.sheet, r.cell, std::move(cell));
      ++replaced;
    }
  }
  return replaced_result(replaced);
}

}  // namespace

CommandResult<JsonValue> replace_cells(Engine& engine, const JsonValue& params) {
  const FindOptions options = read_find_options(params, true);
  if (options.what.empty()) return CommandError::invalid_params(kReplace, "missing `what`");
  const std::string with = arg_str(params, "with").value_or("");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // The edit starts from a copy of this very workbook, so the rewrites found
  // here are the rewrites there; without any, nothing is edited at all.
  const std::vector<SheetRewrites> rewrites = all_rewrites(*doc->workbook, options, with, doc->selection);
  if (rewrites.empty()) return replaced_result(0);
  return run_edit(engine, [&](EditContext& ctx) -> EditResult { return replace_edit(ctx, rewrites); });
}

}  // namespace tabloom::engine
