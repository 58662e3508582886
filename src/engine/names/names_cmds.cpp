// The defined-name commands: define (create, replace, edit, rename), delete,
// the Name Manager listing and names created from row and column labels.
// Names are one name whatever their letter case, and the hidden names that
// hold the workbook's own stores are out of reach of all four.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calc/once.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/formulas/internal/formulas_handlers.h"
#include "engine/inspect.h"
#include "engine/internal/args.h"
#include "engine/names/internal/names.h"
#include "formula/adjust.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Carries out the commands that define, delete and list names or create them from labels. Each
// command that changes names first checks its arguments against the active document and returns an
// error before any edit starts; the change itself then runs inside `run_edit`. Names are stored in
// one list in the workbook, where a definition is identified by its name and scope together.
// Formulas with relative references are stored as seen from the first cell, which is also where
// the listing evaluates them.
constexpr std::string_view kDefineId = "formulas.defineName";
constexpr std::string_view kDeleteId = "formulas.deleteName";
constexpr std::string_view kReservedName =
    "That name is kept by the workbook for its own data and cannot be changed.";

// Takes zero-based positions, so row 4 is printed as "$5".
std::string absolute_a1(std::uint32_t row, std::uint32_t col) {
  return "$" + core::column_letters(col) + "$" + std::to_string(row + 1);
}

std::string absolute_range(const core::RangeRef& range) {
  std::string out = absolute_a1(range.start.row, range.start.col);
  if (!range.is_single_cell()) out += ":" + absolute_a1(range.end.row, range.end.col);
  return out;
}

// Tells whether one of the workbook's own hidden definitions occupies this name and scope. Callers
// must ask before an edit, because the edits pass over hidden entries and would add a second
// definition beside them.
bool is_hidden_match(const model::Workbook& wb, std::string_view name, std::optional<std::uint64_t> scope) {
  return std::any_of(wb.names.begin(), wb.names.end(),
                     [&](const model::DefinedName& d) { return d.hidden && defines(d, name, scope); });
}

bool visible_match(const model::Workbook& wb, std::string_view name, std::optional<std::uint64_t> scope) {
  return std::any_of(wb.names.begin(), wb.names.end(),
                     [&](const model::DefinedName& d) { return !d.hidden && defines(d, name, scope); });
}

// Gives the text to store, without a leading "=". A given formula is used if there is one;
// otherwise the primary selection on the active sheet becomes an absolute reference. Text that
// doesn't parse is returned as it is, and `define_name` then reports it.
CommandResult<std::string> refers_to_text(const Document& doc, const JsonValue& params) {
  if (std::optional<std::string> given = arg_str(params, "refersTo")) {
    // Removes every leading "=", so "==A1" gives "A1". Text made only of "=" finds no other
    // character, and the `min` turns that into the full length, leaving an empty string instead of
    // an out-of-range start.
    std::string text = given->substr(std::min(given->find_first_not_of('='), given->size()));
    formula::ParseResult<formula::Expr> parsed = formula::parse_formula(text);
    if (parsed.ok() && formula::formula_has_relative_refs(parsed.value())) {
      // Relative references are typed as seen from the active cell but stored as seen from row 0,
      // column 0. With C5 active the shifts are -4 and -2, so D6, one down and one right of it, is
      // stored as B2.
      const core::CellRef active = doc.selection.active;
      formula::Expr moved = formula::rebase_relative_refs(
          std::move(parsed).value(), -std::int64_t{active.row}, -std::int64_t{active.col});
      return formula::print_formula(moved);
    }
    return text;
  }
  const model::Sheet* sheet = doc.workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  return formula::quote_sheet_name(sheet->name) + "!" + absolute_range(doc.selection.primary_range());
}

// Evaluates the definition at the first cell, matching how relative references are stored. A
// workbook-level name has no sheet of its own, so the active one is used.
JsonValue name_value(const model::Workbook& wb, const model::DefinedName& d) {
  const std::uint64_t sheet = d.scope.value_or(wb.active_sheet);
  return value_to_json(calc::evaluate_formula_text(wb, sheet, 0, 0, d.formula));
}

struct Candidate {
  std::string name;
  std::string formula;
};

// Walks along one line of labels, a row when `label_is_row` and a column otherwise, and pairs each
// usable label with the data line beside it. Bounds are zero-based and inclusive: with label row 0
// and data rows 1 to 5, the label in column B yields "$B$2:$B$6" behind the sheet name. Cells
// whose text gives no name are passed over.
void label_candidates(const model::Sheet& sheet, std::uint32_t label, bool label_is_row, std::uint32_t first,
                      std::uint32_t last, std::uint32_t data_first, std::uint32_t data_last,
                      std::vector<Candidate>& out) {
  const std::string prefix = formula::quote_sheet_name(sheet.name) + "!";
  for (std::uint32_t i = first; i <= last; ++i) {
    const core::Value label_value = label_is_row ? sheet.value_at(label, i) : sheet.value_at(i, label);
    std::optional<std::string> name = name_from_label(label_value.to_text());
    if (!name) continue;
    const std::string refers = label_is_row
                                   ? prefix + absolute_a1(data_first, i) + ":" + absolute_a1(data_last, i)
                                   : prefix + absolute_a1(i, data_first) + ":" + absolute_a1(i, data_last);
    out.push_back(Candidate{std::move(*name), refers});
  }
}

}  // namespace

// Creates a name, replaces one, or edits and renames the one given by `oldName` and `oldScope`.
// Without a `name` it only asks the host to open the dialog and returns null. The result holds the
// name and its formula with "=" in front.
CommandResult<JsonValue> define_name(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> name = arg_str(params, "name");
  if (!name) {
    engine.push_host_request(HostRequest::open_dialog("defineName", JsonValue::object()));
    return ok_null();
  }
  if (!is_valid_defined_name(*name)) return CommandError::failed("The name that you entered is not valid.");
  // Everything up to the edit only reads the document, so a failed check leaves the names as they
  // were.
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<std::uint64_t> scope,
                           parse_scope_arg(wb, params.find("scope"), kDefineId));
  YXO_CMD_ASSIGN_OR_RETURN(const std::string text, refers_to_text(*doc, params));
  if (!formula::parse_formula(text).ok()) return CommandError::failed("There's a problem with this formula.");
  const std::string comment = arg_str(params, "comment").value_or("");

  const std::optional<std::string> old_name = arg_str(params, "oldName");
  std::optional<std::uint64_t> old_scope;
  if (old_name) {
    YXO_CMD_ASSIGN_OR_RETURN(old_scope, parse_scope_arg(wb, params.find("oldScope"), kDefineId));
    if (is_hidden_match(wb, *old_name, old_scope)) return CommandError::failed(std::string(kReservedName));
    if (!visible_match(wb, *old_name, old_scope))
      return CommandError::invalid_params(kDefineId, "no such name to edit");
    // A change of letter case alone within one scope is still the same name, so it must not be
    // turned down as a duplicate of itself.
    const bool same = old_scope == scope && same_defined_name(*old_name, *name);
    // Only an edit can fail on an existing visible name. A plain definition without `oldName`
    // replaces the one it meets.
    if (!same && visible_match(wb, *name, scope)) {
      return CommandError::failed("The name entered already exists. Enter a unique name.");
    }
  }
  // Needed besides the check on the old name, because an edit may move a visible name onto a
  // hidden one.
  if (is_hidden_match(wb, *name, scope)) return CommandError::failed(std::string(kReservedName));

  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    std::vector<model::DefinedName>& names = ctx.workbook.names;
    // The old definition goes first, so the rename pass doesn't spend work on a formula that is
    // about to be dropped.
    if (old_name) {
      std::erase_if(
          names, [&](const model::DefinedName& d) { return !d.hidden && defines(d, *old_name, old_scope); });
      // This comparison is by exact spelling, unlike the matching elsewhere: going from "rate" to
      // "Rate" also updates the spelling in formulas. A change of scope or formula alone rewrites
      // no references.
      if (*old_name != *name) rename_name_references(ctx.workbook, *old_name, old_scope, *name);
    }
    // Clears the visible definition being replaced, so that name and scope stay unique after the
    // new one is added.
    std::erase_if(names, [&](const model::DefinedName& d) { return !d.hidden && defines(d, *name, scope); });
    model::DefinedName definition;
    definition.name = *name;
    definition.scope = scope;
    definition.formula = text;
    definition.comment = model::SharedText(comment);
    names.push_back(std::move(definition));
    ctx.structure_changed = true;
    return JsonValue();
  }));
  JsonValue out = JsonValue::object();
  out.set_ordered("name", *name);
  out.set_ordered("refersTo", "=" + text);
  return out;
}

// Removes the visible definitions of a name. Unlike in `define_name`, an absent or null `scope`
// here means every scope; to remove only the workbook-level name the caller must pass "Workbook".
CommandResult<JsonValue> delete_name(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> name = arg_str(params, "name");
  if (!name) return CommandError::invalid_params(kDeleteId, "missing `name`");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  bool any_scope = true;
  std::optional<std::uint64_t> scope;
  if (const JsonValue* given = params.find("scope"); given != nullptr && !given->is_null()) {
    YXO_CMD_ASSIGN_OR_RETURN(scope, parse_scope_arg(*doc->workbook, given, kDeleteId));
    any_scope = false;
  }
  // The same test serves the check beforehand and the removal itself, so the edit starts only when
  // there is something to remove.
  const auto matches = [&](const model::DefinedName& d) {
    return !d.hidden && (any_scope ? same_defined_name(d.name, *name) : defines(d, *name, scope));
  };
  const std::vector<model::DefinedName>& names = doc->workbook->names;
  if (std::none_of(names.begin(), names.end(), matches)) {
    // Reached only when no visible definition matches. Hidden ones are looked for in any scope, so
    // a reserved name gets its own message rather than "no such name".
    const bool reserved = std::any_of(names.begin(), names.end(), [&](const model::DefinedName& d) {
      return d.hidden && same_defined_name(d.name, *name);
    });
    if (reserved) return CommandError::failed(std::string(kReservedName));
    return CommandError::invalid_params(kDeleteId, "no such name");
  }
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    std::erase_if(ctx.workbook.names, matches);
    ctx.structure_changed = true;
    return JsonValue();
  }));
  return ok_null();
}

// Lists the visible names in the order they are stored, without changing the document. Each value
// is computed anew on every call.
CommandResult<JsonValue> name_manager(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  JsonValue out = JsonValue::array();
  for (const model::DefinedName& d : wb.names) {
    if (d.hidden) continue;
    const model::Sheet* scope_sheet = d.scope ? wb.sheet(*d.scope) : nullptr;
    JsonValue entry = JsonValue::object();
    entry.set_ordered("comment", std::string(d.comment.view()));
    entry.set_ordered("name", d.name);
    std::string_view formula = d.formula;
    // Stored text may or may not begin with "=", so one is removed before one is added and the
    // listing shows exactly one.
    if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
    entry.set_ordered("refersTo", "=" + std::string(formula));
    entry.set_ordered("scope", scope_sheet != nullptr ? scope_sheet->name : std::string("Workbook"));
    // Stays null for a workbook-level name and becomes {"sheet": name} for a sheet-level one. Both
    // forms are accepted by `parse_scope_arg`, and they tell a sheet called "Workbook" apart from
    // the workbook scope, which the plain `scope` text can't.
    JsonValue identity;
    if (scope_sheet != nullptr) {
      identity = JsonValue::object();
      identity.set_ordered("sheet", scope_sheet->name);
    }
    entry.set_ordered("scopeIdentity", std::move(identity));
    entry.set_ordered("value", name_value(wb, d));
    out.push_back(std::move(entry));
  }
  return out;
}

// Makes workbook-level names from the labels on the chosen edges of a range; with no edges given,
// only the top row is used. Names already taken are reported as skipped unless `replace` is set.
CommandResult<JsonValue> create_names_from_selection(Engine& engine, const JsonValue& params) {
  const bool top = arg_bool(params, "top").value_or(true);
  const bool left = arg_bool(params, "left").value_or(false);
  const bool bottom = arg_bool(params, "bottom").value_or(false);
  const bool right = arg_bool(params, "right").value_or(false);
  const bool replace = arg_bool(params, "replace").value_or(false);
  YXO_CMD_ASSIGN_OR_RETURN(const core::RangeRef range, resolve_range(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.active();
  if (sheet == nullptr) return CommandError::no_workbook();

  // Signed 64-bit values let `r1 - 1` reach -1 for row 0 before it is clamped, where an unsigned
  // one would wrap to a huge row.
  const std::int64_t r0 = range.start.row, r1 = range.end.row, c0 = range.start.col, c1 = range.end.col;
  // Each chosen edge is taken out of the data area, so labels don't end up inside the named
  // ranges. For rows 0 to 5 and columns 0 to 3 with top and left, the data is rows 1 to 5 and
  // columns 1 to 3, and the corner cell names nothing.
  const std::int64_t first_row = top ? r0 + 1 : r0;
  const std::int64_t last_row = bottom ? std::max<std::int64_t>(r1 - 1, 0) : r1;
  const std::int64_t first_col = left ? c0 + 1 : c0;
  const std::int64_t last_col = right ? std::max<std::int64_t>(c1 - 1, 0) : c1;
  std::vector<Candidate> candidates;
  // A range with no data beside its labels gives no candidates: a single row 0 with top has first
  // row 1 after last row 0.
  if (first_row <= last_row && first_col <= last_col) {
    const auto u = [](std::int64_t v) { return static_cast<std::uint32_t>(v); };
    if (top)
      label_candidates(*sheet, u(r0), true, u(first_col), u(last_col), u(first_row), u(last_row), candidates);
    if (bottom)
      label_candidates(*sheet, u(r1), true, u(first_col), u(last_col), u(first_row), u(last_row), candidates);
    if (left)
      label_candidates(*sheet, u(c0), false, u(first_row), u(last_row), u(first_col), u(last_col),
                       candidates);
    if (right)
      label_candidates(*sheet, u(c1), false, u(first_row), u(last_row), u(first_col), u(last_col),
                       candidates);
  }
  std::vector<Candidate> kept;
  JsonValue skipped = JsonValue::array();
  for (Candidate& c : candidates) {
    // A hidden store of the same name is never replaced.
    const bool reserved = is_hidden_match(wb, c.name, std::nullopt);
    if (!reserved && (replace || !visible_match(wb, c.name, std::nullopt))) {
      kept.push_back(std::move(c));
    } else {
      skipped.push_back(c.name);
    }
  }
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    for (const Candidate& c : kept) {
      // Drops the visible name being replaced, and also one added earlier in this loop when two
      // labels give the same name, so the later label wins.
      std::erase_if(ctx.workbook.names, [&](const model::DefinedName& d) {
        return !d.hidden && defines(d, c.name, std::nullopt);
      });
      model::DefinedName definition;
      definition.name = c.name;
      definition.formula = c.formula;
      ctx.workbook.names.push_back(std::move(definition));
    }
    ctx.structure_changed = true;
    return JsonValue();
  }));
  JsonValue out = JsonValue::object();
  out.set_ordered("created", static_cast<std::uint64_t>(kept.size()));
  out.set_ordered("skipped", std::move(skipped));
  return out;
}

}  // namespace tabloom::engine
