// Sheet protection, workbook structure protection and allow-edit ranges.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/review/internal/protection.h"
#include "engine/review/internal/review_handlers.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Sets and lifts sheet and workbook-structure protection and manages the edit ranges of a sheet,
// which may have passwords. Handlers read the arguments, check passwords and hash new ones first,
// and only then change the workbook through run_edit, so a refused request leaves it as it was.
// Which ranges are unlocked is kept apart, in the document's unlocked_edit_ranges, and written
// directly, outside run_edit. Entries there are matched by sheet name and title, so renaming or
// deleting a range, changing its password or protecting the sheet again must update that list too.
constexpr std::string_view kWrongPassword = "The password you supplied is not correct.";
constexpr std::string_view kRangesId = "review.allowEditRanges";

// A password counts only as a non-empty JSON string, used unchanged.
std::optional<std::string> given_password(const JsonValue& params) {
  std::optional<std::string> password = arg_str(params, "password");
  if (password && password->empty()) return std::nullopt;
  return password;
}

// Keeps two failures apart: a check that could not be carried out reports its own error, a
// completed check that said no reports the wrong-password text.
CommandStatus check_password(const core::Result<bool>& verdict) {
  if (!verdict.ok()) return CommandError::failed(verdict.error());
  if (!verdict.value()) return CommandError::failed(std::string(kWrongPassword));
  return CommandOk{};
}

JsonValue edit_range_list(const Document& doc, std::uint64_t sheet_index) {
  JsonValue out = JsonValue::array();
  const model::Sheet* sheet = doc.workbook->sheet(sheet_index);
  // An unknown sheet gives an empty list rather than an error.
  if (sheet == nullptr) return out;
  for (const model::EditRange& range : sheet->edit_ranges) {
    std::string cells;
    for (const core::RangeRef& r : range.ranges) {
      if (!cells.empty()) cells += ',';
      cells += r.to_a1();
    }
    JsonValue entry = JsonValue::object();
    entry.set_ordered("password", range.password.has_value());
    entry.set_ordered("range", std::move(cells));
    entry.set_ordered("title", range.title);
    // A range without a password counts as unlocked; the document's list is consulted only for the
    // others.
    entry.set_ordered(
        "unlocked", !range.password || is_unlocked_edit_range(doc.unlocked_edit_ranges, sheet->name, range));
    out.push_back(std::move(entry));
  }
  return out;
}

// Blank text counts as missing: adding with a title of spaces gets a generated title, and a blank
// `newTitle` leaves the old one.
std::optional<std::string> trimmed_arg(const JsonValue& params, std::string_view key) {
  const std::optional<std::string> text = arg_str(params, key);
  if (!text) return std::nullopt;
  const std::string_view trimmed = core::trim_white_space(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// The index returned is into the list as it stood before the edit, and callers use it again inside
// replace_ranges, so nothing may change the list in between.
CommandResult<std::size_t> find_range(const model::Sheet& sheet, const std::optional<std::string>& title) {
  if (!title) return CommandError::invalid_params(kRangesId, "missing `title`");
  for (std::size_t i = 0; i < sheet.edit_ranges.size(); ++i) {
    if (sheet.edit_ranges[i].title == *title) return i;
  }
  return CommandError::invalid_params(kRangesId, "no range titled `" + *title + "`");
}

// `except` is the range's own index, so modify can keep its title; with nullopt the comparison is
// true for each index and no range is passed over.
bool title_taken(const model::Sheet& sheet, std::string_view title, std::optional<std::size_t> except) {
  for (std::size_t i = 0; i < sheet.edit_ranges.size(); ++i) {
    if (i != except && sheet.edit_ranges[i].title == title) return true;
  }
  return false;
}

// Looks the sheet up again by index inside the edit, because callers hold a const sheet from the
// snapshot taken before it.
CommandResult<JsonValue> replace_ranges(Engine& engine, std::uint64_t sheet_index,
                                        formula::FunctionRef<void(std::vector<model::EditRange>&)> change) {
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    change(sheet->edit_ranges);
    return JsonValue();
  });
}

CommandStatus add_range(Engine& engine, const JsonValue& params, const model::Sheet& sheet,
                        std::uint64_t sheet_index, std::optional<std::string> title) {
  if (!title) {
    // Takes the lowest free number: with Range1 and Range3 present the new title is Range2. The
    // loop ends because a sheet has finitely many titles.
    for (std::uint64_t n = 1;; ++n) {
      std::string candidate = "Range" + std::to_string(n);
      if (!title_taken(sheet, candidate, std::nullopt)) {
        title = std::move(candidate);
        break;
      }
    }
  }
  if (title_taken(sheet, *title, std::nullopt)) {
    return CommandError::invalid_params(kRangesId, "a range titled `" + *title + "` already exists");
  }
  // Cells and hash are obtained before the edit, so a failure in either adds no range.
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<core::RangeRef> cells, resolve_selection(engine, params));
  model::EditRange record;
  record.title = *title;
  record.ranges = std::move(cells);
  if (const std::optional<std::string> password = given_password(params)) {
    YXO_CMD_ASSIGN_OR_RETURN(record.password, hash_protection_password(*password));
  }
  YXO_CMD_TRY(replace_ranges(engine, sheet_index,
                             [&](std::vector<model::EditRange>& list) { list.push_back(record); }));
  return CommandOk{};
}

// Changes a copy and writes it back in one edit. An argument that is not given leaves its field as
// it was.
CommandStatus modify_range(Engine& engine, const JsonValue& params, const model::Sheet& sheet,
                           std::uint64_t sheet_index, std::size_t index) {
  model::EditRange copy = sheet.edit_ranges[index];
  // Needed after the rename, since the unlock entries still carry the old title.
  const std::string old_title = copy.title;
  if (const std::optional<std::string> new_title = trimmed_arg(params, "newTitle")) {
    if (title_taken(sheet, *new_title, index)) {
      return CommandError::invalid_params(kRangesId, "a range titled `" + *new_title + "` already exists");
    }
    copy.title = *new_title;
  }
  // Read directly, not through given_password, because an empty string has a meaning here: absent
  // keeps the password, "" removes it, and other text replaces it.
  const std::optional<std::string> password = arg_str(params, "password");
  if (password) {
    copy.password.reset();
    if (!password->empty()) {
      YXO_CMD_ASSIGN_OR_RETURN(copy.password, hash_protection_password(*password));
    }
  }
  // Without this test a call that only renames would have its cells resolved anew instead of
  // keeping them.
  if (params.find("range") != nullptr) {
    YXO_CMD_ASSIGN_OR_RETURN(copy.ranges, resolve_selection(engine, params));
  }
  YXO_CMD_TRY(
      replace_ranges(engine, sheet_index, [&](std::vector<model::EditRange>& list) { list[index] = copy; }));
  // The unlock follows the record through a rename and ends with its password.
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  // The rename must come before the erase, which looks for the new title. Going from "Costs" to
  // "Budget" with a new password, the entry first becomes "Budget" and is then dropped.
  for (UnlockedEditRange& u : doc->unlocked_edit_ranges) {
    if (u.sheet == sheet.name && u.title == old_title) u.title = copy.title;
  }
  if (password) {
    std::erase_if(doc->unlocked_edit_ranges,
                  [&](const UnlockedEditRange& u) { return u.sheet == sheet.name && u.title == copy.title; });
  }
  return CommandOk{};
}

CommandStatus unlock_range(Engine& engine, const JsonValue& params, const model::Sheet& sheet,
                           const model::EditRange& record) {
  // Nothing to unlock, and no entry is added.
  if (!record.password) return CommandOk{};
  // A missing password is tried as the empty string and so goes through the normal check.
  YXO_CMD_TRY(check_password(record.password->verify(arg_str(params, "password").value_or(""))));
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  // Unlocking twice adds no second entry.
  if (!is_unlocked_edit_range(doc->unlocked_edit_ranges, sheet.name, record)) {
    doc->unlocked_edit_ranges.push_back(UnlockedEditRange{sheet.name, record.title, *record.password});
  }
  return CommandOk{};
}

}  // namespace

ReviewResult protect_sheet(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->sheet(sheet_index);
  if (sheet == nullptr) return CommandError::failed("no such sheet");
  // Either form of password blocks a new protection until the old one has been lifted. A
  // protection without a password is overwritten as a whole.
  if (sheet->protection && (sheet->protection->password || sheet->protection->password_hash)) {
    return CommandError::failed(
        "The sheet is protected with a password. Unprotect it first (Review \xE2\x80\xBA Unprotect Sheet).");
  }
  // Copied because the name is used after the edit, and nothing here holds on to the workbook that
  // `sheet` points into.
  const std::string sheet_name = sheet->name;
  // A permission left out is denied, even if an earlier protection without a password had granted
  // it.
  const auto flag = [&](std::string_view key) { return arg_bool(params, key).value_or(false); };
  model::SheetProtection record;
  record.select_locked = true;
  record.select_unlocked = true;
  record.format_cells = flag("formatCells");
  record.format_columns = flag("formatColumns");
  record.format_rows = flag("formatRows");
  record.insert_columns = flag("insertColumns");
  record.insert_rows = flag("insertRows");
  record.delete_columns = flag("deleteColumns");
  record.delete_rows = flag("deleteRows");
  record.sort = flag("sort");
  record.autofilter = flag("autofilter");
  if (const std::optional<std::string> password = given_password(params)) {
    YXO_CMD_ASSIGN_OR_RETURN(record.password, hash_protection_password(*password));
  }
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, sheet_index));
    target->protection = record;
    return JsonValue();
  }));
  // Protecting again locks every edit range unlocked before.
  YXO_CMD_ASSIGN_OR_RETURN(Document * changed, engine.active_document_mut_or_err());
  forget_unlocked_edit_ranges(changed->unlocked_edit_ranges, sheet_name);
  return ok_null();
}

ReviewResult unprotect_sheet(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->sheet(sheet_index);
  // A sheet that is not protected needs no password and still goes through the edit.
  if (sheet != nullptr && sheet->protection) {
    YXO_CMD_TRY(
        check_password(sheet->protection->accepts_password(arg_str(params, "password").value_or(""))));
  }
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, sheet_index));
    target->protection.reset();
    return JsonValue();
  }));
  return ok_null();
}

ReviewResult protect_workbook(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const bool current = doc->workbook->protected_structure;
  // Without `on` the command toggles the present state.
  const bool on = arg_bool(params, "on").value_or(!current);
  JsonValue out = JsonValue::object();
  out.set_ordered("on", on);
  // No change of state means no edit and no password check; asking for protection that is already
  // on does not replace its password, whatever `password` says.
  if (on == current) return out;
  // Stays empty when protection is switched off, so the edit below clears the stored password
  // along with the flag.
  std::optional<model::PasswordHash> password;
  if (on) {
    if (const std::optional<std::string> given = given_password(params)) {
      YXO_CMD_ASSIGN_OR_RETURN(password, hash_protection_password(*given));
    }
  } else if (doc->workbook->structure_password) {
    YXO_CMD_TRY(
        check_password(doc->workbook->structure_password->verify(arg_str(params, "password").value_or(""))));
  }
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    ctx.workbook.protected_structure = on;
    ctx.workbook.structure_password = password;
    return JsonValue();
  }));
  return out;
}

ReviewResult allow_edit_ranges(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  const std::string action = arg_str(params, "action").value_or("list");
  const std::optional<std::string> title = trimmed_arg(params, "title");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // The sheet as it stands before the action; the workbook snapshot keeps it alive.
  const WorkbookRef before = doc->workbook;
  const model::Sheet* sheet = before->sheet(sheet_index);
  if (sheet == nullptr) return CommandError::failed("no such sheet");
  // `unlock` and `list` are left out, so they also work on a protected sheet, where unlocking a
  // range is of use.
  const bool changes = action == "add" || action == "modify" || action == "delete";
  if (changes && sheet->is_protected())
    return CommandError::failed("Unprotect the sheet to change its edit ranges.");

  if (action == "add") {
    YXO_CMD_TRY(add_range(engine, params, *sheet, sheet_index, title));
  } else if (action == "modify") {
    YXO_CMD_ASSIGN_OR_RETURN(const std::size_t index, find_range(*sheet, title));
    YXO_CMD_TRY(modify_range(engine, params, *sheet, sheet_index, index));
  } else if (action == "delete") {
    YXO_CMD_ASSIGN_OR_RETURN(const std::size_t index, find_range(*sheet, title));
    const std::string removed = sheet->edit_ranges[index].title;
    YXO_CMD_TRY(replace_ranges(engine, sheet_index, [&](std::vector<model::EditRange>& list) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    }));
    YXO_CMD_ASSIGN_OR_RETURN(Document * changed, engine.active_document_mut_or_err());
    std::erase_if(changed->unlocked_edit_ranges,
                  [&](const UnlockedEditRange& u) { return u.sheet == sheet->name && u.title == removed; });
  } else if (action == "unlock") {
    YXO_CMD_ASSIGN_OR_RETURN(const std::size_t index, find_range(*sheet, title));
    YXO_CMD_TRY(unlock_range(engine, params, *sheet, sheet->edit_ranges[index]));
  } else if (action != "list") {
    return CommandError::invalid_params(kRangesId, "unknown action `" + action + "`");
  }
  // Fetched again so that the answer shows the list after the action; `before` still holds the old
  // one.
  YXO_CMD_ASSIGN_OR_RETURN(const Document* after, engine.active_document_or_err());
  return edit_range_list(*after, sheet_index);
}

}  // namespace tabloom::engine
