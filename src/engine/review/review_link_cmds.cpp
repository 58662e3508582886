// Notes, comment threads, hyperlinks and symbols: review.newNote,
// review.newComment, review.replyComment, review.resolveComment,
// review.deleteComment, review.showNote, insert.link, link.open and
// insert.symbol. Notes and comments are not changed on a protected sheet,
// nor links on its locked cells.
#include <string>
#include <vector>

#include "engine/cmd/internal/insert_handlers.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/edit/internal/edit_handlers.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/internal/script_trust.h"
#include "engine/internal/args.h"
#include "engine/links/link_target.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;

namespace {

constexpr const char kReviewProtected[] =
    "The cell or chart you're trying to change is on a protected sheet.";

struct CellTarget {
  std::uint64_t sheet = 0;
  CellRef cell;
};

// The sheet is resolved first because the cell is looked up against it. Without a cell the active
// cell's address is used on whichever sheet was resolved: with C3 active and parameters giving
// sheet 2, the target is C3 on sheet 2.
CommandResult<CellTarget> target_cell(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> cell, resolve_cell(engine, params, "cell", sheet));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  return CellTarget{sheet, cell ? *cell : doc->selection.active};
}

// An index without a sheet passes this check; callers look it up again through sheet_mut_checked
// inside the edit, whose error ends the command. Cell locking plays no part here, unlike in
// insert_link_command.
CommandStatus check_comments_changeable(const Engine& engine, std::uint64_t sheet) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* s = doc->workbook->sheet(sheet);
  if (s != nullptr && s->is_protected()) return CommandError::failed(kReviewProtected);
  return CommandOk{};
}

// Runs `change` on the comment stored at the cell, if any.
template <class Change>
CommandResult<JsonValue> change_comment(Engine& engine, const JsonValue& params, Change&& change) {
  // The target and the protection are settled before the edit starts, so a refusal here leaves
  // run_edit uncalled.
  YXO_CMD_ASSIGN_OR_RETURN(const CellTarget at, target_cell(engine, params));
  YXO_CMD_TRY(check_comments_changeable(engine, at.sheet));
  // The callback runs even when the cell has no comment and then gets a null pointer, so each
  // command chooses its own answer: a reply fails, while resolving and showing succeed without a
  // change.
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.sheet));
    // Only a comment that is there is written (and its map unshared).
    if (!sheet->comments.contains(at.cell)) return change(nullptr);
    // The pointer leads into the sheet's own comment map, so the callback must use it at once and
    // not keep it.
    return change(&sheet->comments.mut().at(at.cell));
  });
}

// An author given in the parameters wins over the user name from the preferences.
std::string author_of(const Engine& engine, const JsonValue& params) {
  return arg_str(params, "author").value_or(engine.prefs.user_name);
}

// A cell holds one entry, either a note or a thread. Writing a new one replaces what was there, so
// a new note on a cell with a thread drops the thread along with its replies.
CommandResult<JsonValue> new_note_or_comment(Engine& engine, const JsonValue& params, bool threaded) {
  YXO_CMD_ASSIGN_OR_RETURN(const CellTarget at, target_cell(engine, params));
  YXO_CMD_TRY(check_comments_changeable(engine, at.sheet));
  const std::string author = author_of(engine, params);
  const std::string text = arg_str(params, "text").value_or("");
  // A failed edit returns from here, so the cell is reported only after the entry has been stored.
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.sheet));
    sheet->comments.insert_or_assign(
        at.cell, threaded ? model::Comment::thread(author, text) : model::Comment::note(author, text));
    return ok_null();
  }));
  JsonValue out = JsonValue::object();
  out.set_ordered("cell", at.cell.to_a1());
  return out;
}

}  // namespace

CommandResult<JsonValue> new_note_command(Engine& engine, const JsonValue& params) {
  return new_note_or_comment(engine, params, false);
}

CommandResult<JsonValue> new_comment_command(Engine& engine, const JsonValue& params) {
  return new_note_or_comment(engine, params, true);
}

// Unlike resolving or showing, replying to a cell without a comment is an error, because there is
// nothing to attach the text to. A missing text is stored as an empty reply.
CommandResult<JsonValue> reply_comment_command(Engine& engine, const JsonValue& params) {
  const std::string author = author_of(engine, params);
  const std::string text = arg_str(params, "text").value_or("");
  return change_comment(engine, params, [&](model::Comment* c) -> EditResult {
    if (c == nullptr) return CommandError::failed("There's no comment in this cell.");
    c->replies.emplace_back(author, text);
    return ok_null();
  });
}

// Leaving out "resolved" marks the thread resolved, and passing false reopens it. The value is set
// rather than flipped, so repeating the command is harmless.
CommandResult<JsonValue> resolve_comment_command(Engine& engine, const JsonValue& params) {
  const bool resolved = arg_bool(params, "resolved").value_or(true);
  return change_comment(engine, params, [&](model::Comment* c) -> EditResult {
    if (c != nullptr) c->resolved = resolved;
    return ok_null();
  });
}

// This flips the flag on each call, so running it twice restores the first state.
CommandResult<JsonValue> show_note_command(Engine& engine, const JsonValue& params) {
  return change_comment(engine, params, [&](model::Comment* c) -> EditResult {
    if (c != nullptr) c->visible = !c->visible;
    return ok_null();
  });
}

// Takes the whole selection rather than one cell, which is why it does not go through
// change_comment. It succeeds even when the ranges contain no comment.
CommandResult<JsonValue> delete_comment_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<RangeRef> ranges, resolve_selection(engine, params));
  YXO_CMD_TRY(check_comments_changeable(engine, sheet_index));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    // The test runs once per stored comment, not per selected cell, so a large selection costs
    // little and overlapping ranges do no harm: with A1:B2 and B2:C3, a comment at B2 matches the
    // first range and is erased once.
    sheet->comments.erase_if([&](const auto& entry) {
      for (const RangeRef& r : ranges) {
        if (r.contains(entry.first)) return true;
      }
      return false;
    });
    return ok_null();
  });
}

CommandResult<JsonValue> insert_link_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const CellTarget at, target_cell(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  // Both conditions are needed to refuse: an unlocked cell on a protected sheet still takes a
  // link. Removing a link and opening the dialog come after this test, so they are refused on a
  // locked cell too.
  if (const model::Sheet* s = wb.sheet(at.sheet);
      s != nullptr && s->is_protected() &&
      wb.styles.get(s->style_at(at.cell.row, at.cell.col)).protection.locked) {
    return CommandError::failed(kReviewProtected);
  }
  if (arg_bool(params, "remove").value_or(false)) {
    return run_edit(engine, [&](EditContext& ctx) -> EditResult {
      YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.sheet));
      // Only the link entry goes; the cell keeps its text and the colour and underline it was
      // given on insertion.
      sheet->hyperlinks.erase(at.cell);
      return ok_null();
    });
  }
  const std::optional<std::string> target = arg_str(params, "target");
  // Without a target nothing is edited: the host is asked to show the dialog, and the command
  // succeeds with a null result.
  if (!target) {
    engine.push_host_request(HostRequest::open_dialog("insertLink", JsonValue::object()));
    return ok_null();
  }
  const std::optional<std::string> text = arg_str(params, "text");
  const std::optional<std::string> tooltip = arg_str(params, "tooltip");
  // Worked out against the workbook as it stands before the edit, then stored with the link.
  const bool external = link_target_is_external(wb, at.sheet, *target);
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.sheet));
    const std::optional<model::CellView> cell = sheet->cell(at.cell);
    // Starting from a copy of the cell's present style keeps its other formatting, and changing
    // the copy leaves other cells that share the style alone. A cell that does not exist yet
    // starts from style 0.
    model::Style look = ctx.workbook.styles.get(cell ? cell->style() : 0);
    look.font.color = model::Color::theme(10, 0);
    look.font.underline = model::Underline::Single;
    const model::StyleId style = ctx.workbook.styles.intern(look);
    std::optional<std::string> shown = text;
    // Given text always replaces the cell's content. Without it, an empty cell shows the target
    // itself, while a cell holding 42 keeps 42 and only has its style changed.
    if (!shown && (!cell || cell->value().is_empty())) shown = *target;
    if (shown) {
      sheet->set_cell(at.cell.row, at.cell.col, model::Cell{core::Value::text(*shown), nullptr, style});
    } else {
      sheet->set_style_at(at.cell.row, at.cell.col, style);
    }
    sheet->hyperlinks.insert_or_assign(at.cell, model::Hyperlink{*target, tooltip, external});
    ctx.note_changed_cell(at.sheet, at.cell.row, at.cell.col);
    return ok_null();
  });
}

// The first source found wins: "url", then "target", then the link stored at the cell. The cell is
// resolved only when both parameters are missing.
CommandResult<JsonValue> open_link_command(Engine& engine, const JsonValue& params) {
  std::optional<std::string> link = arg_str(params, "url");
  if (!link) link = arg_str(params, "target");
  if (!link) {
    YXO_CMD_ASSIGN_OR_RETURN(const CellTarget at, target_cell(engine, params));
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    const model::Sheet* sheet = doc->workbook->sheet(at.sheet);
    if (sheet == nullptr) return CommandError::failed("no such sheet");
    auto it = sheet->hyperlinks.find(at.cell);
    if (it == sheet->hyperlinks.end()) return CommandError::failed("There's no hyperlink in this cell.");
    link = it->second.target;
  }
  // Links from all three sources pass through this check, stored ones included, since
  // insert_link_command keeps the target string as given.
  const LinkTarget target = validate_link_target(*link);
  switch (target.kind) {
    case LinkTarget::Kind::Refused:
      return CommandError::failed(target.text);
    // A place inside the workbook is handed to go_to and never reaches the browser steps below.
    // Leading '#' signs are dropped first, so "#Sheet2!A1" is sent as "Sheet2!A1".
    case LinkTarget::Kind::Reference: {
      std::string_view place = target.text;
      while (place.starts_with('#')) place.remove_prefix(1);
      JsonValue go = JsonValue::object();
      go.set_ordered("reference", std::string(place));
      return go_to(engine, go);
    }
    case LinkTarget::Kind::Url:
      break;
  }
  // Only the person at the window starts a browser: a program driving the
  // engine has them asked in the Open Hyperlink dialog, and with nobody to
  // ask nothing is opened.
  JsonValue out = JsonValue::object();
  // This test must precede the automation test, which would otherwise queue a dialog that nobody
  // can answer.
  if (!engine.person_at_window) {
    out.set_ordered("opened", false);
    out.set_ordered("reason", "No window is open to ask whether to open the link, so it was not opened.");
    return out;
  }
  if (under_automation(engine)) {
    JsonValue ask = JsonValue::object();
    ask.set_ordered("url", target.text);
    engine.push_host_request(HostRequest::open_dialog("openLink", std::move(ask)));
    out.set_ordered("opened", false);
    out.set_ordered("reason", "The person at the window is asked whether to open the link.");
    return out;
  }
  engine.push_host_request(HostRequest::open_link(target.text));
  // "opened" holds the address on this path but false on the two above, so a caller has to accept
  // both types. It means that the request was queued, not that a page has loaded.
  out.set_ordered("opened", target.text);
  return out;
}

// Appends to the end of the cell's input text, not its displayed value, and sends the whole
// through cell.set as if typed: input "12" with "°" becomes "12°". An empty "char" sends the input
// back unchanged.
CommandResult<JsonValue> insert_symbol_command(Engine& engine, const JsonValue& params) {
  const std::string symbol = arg_str(params, "char").value_or("");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const CellRef active = doc->selection.active;
  std::string input;
  if (const model::Sheet* sheet = doc->workbook->active())
    input = sheet->input_text_at(active.row, active.col);
  JsonValue set = JsonValue::object();
  set.set_ordered("cell", active.to_a1());
  set.set_ordered("input", input + symbol);
  return dispatch_command(engine, "cell.set", std::move(set));
}

}  // namespace tabloom::engine
