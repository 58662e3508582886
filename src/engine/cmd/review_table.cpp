// The review module's command table: sheet and workbook protection,
// allow-edit ranges, workbook statistics, the accessibility and performance
// checks, and stepping through comments with the notes switches.
#include <vector>

#include "engine/registry.h"
#include "engine/review/internal/review_handlers.h"

namespace tabloom::engine {

// Builds the descriptors for the review commands, each tying an id, label and menu path to a
// handler, and passes them through built_commands. The flags follow what a row does: protecting,
// unprotecting and converting notes are Recordable and Undoable, allow-edit ranges are Undoable
// alone, stepping through comments is Recordable alone, and the statistics, checks and show
// switches carry neither. A row's params text and its param_specs describe the same arguments
// separately, so a changed argument has to be changed in both. The two stepping rows also set an
// enabled test, comments_available.
std::vector<CommandDescriptor> review_commands() {
  using enum CommandFlags;
  using M = std::vector<std::string_view>;
  // The path elements are string_views over literals, which live as long as the program, so
  // descriptors built from them stay valid after this function returns. A path built from local
  // std::string values would leave dangling views. Four rows share this one: protecting and
  // unprotecting a sheet, protecting the workbook, and the allow-edit ranges.
  const M protect{"Review", "Protect"};
  // Shared by the previous, next and show rows, so the three stay in one menu group. Changing the
  // text here moves them all together.
  const M comments{"Review", "Comments"};
  // Kept apart from the comments path because notes have their own group. Converting notes to
  // comments sits here, with the notes it starts from, and not with the comments it produces.
  const M notes{"Review", "Notes"};
  // Designated initializers must follow the order in which the descriptor's fields are declared,
  // so a field placed out of order in a row does not compile; fields may be left out, as the rows
  // without flags or param_specs do. Choice defaults are JSON text, which is why list is written
  // with its own inner quotes. The performance check's limit has a lower bound of 0 in its spec,
  // while the default of 500 and the maximum of 5000 appear as description text.
  return built_commands({
      {.id = "review.protectSheet",
       .label = "Protect Sheet\u2026",
       .menu = protect,
       .params =
           "{sheet?, password?, formatCells?, formatColumns?, formatRows?, insertRows?, insertColumns?, "
           "deleteRows?, deleteColumns?, sort?, autofilter?}",
       .param_specs = {sheet_param(),
                       {.name = "password", .type = ParamType::Text},
                       {.name = "formatCells", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "formatColumns", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "formatRows", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "insertRows", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "insertColumns", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "deleteRows", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "deleteColumns", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "sort", .type = ParamType::Boolean, .handler_checks = true},
                       {.name = "autofilter", .type = ParamType::Boolean, .handler_checks = true}},
       .handler = protect_sheet,
       .flags = Recordable | Undoable},
      {.id = "review.unprotectSheet",
       .label = "Unprotect Sheet",
       .menu = protect,
       .params = "{sheet?, password?}",
       .param_specs = {sheet_param(),
                       {.name = "password", .type = ParamType::Text}},
       .handler = unprotect_sheet,
       .flags = Recordable | Undoable},
      {.id = "review.protectWorkbook",
       .label = "Protect Workbook",
       .menu = protect,
       .params =
           "{on?: bool (default: toggle), password?} (structure protection; unprotecting needs the password "
           "when one was set)",
       .param_specs = {{.name = "on", .type = ParamType::Boolean, .description = "default: toggle"},
                       {.name = "password", .type = ParamType::Text}},
       .handler = protect_workbook,
       .flags = Recordable | Undoable},
      {.id = "review.workbookStatistics",
       .label = "Workbook Statistics",
       .menu = {"Review", "Proofing"},
       .params = "{}",
       .handler = workbook_statistics},
      {.id = "review.allowEditRanges",
       .label = "Allow Edit Ranges\u2026",
       .menu = protect,
       .params =
           "{action?: list (default) | add | modify | delete | unlock, title?, range?, cell?, password?, "
           "newTitle?, sheet?} \u2192 ranges",
       .param_specs = {{.name = "action", .type = ParamType::Choice, .choices = {"list", "add", "modify", "delete", "unlock"}, .default_json = "\"list\"", .handler_checks = true},
                       {.name = "title", .type = ParamType::Text},
                       range_param(),
                       cell_param(),
                       {.name = "password", .type = ParamType::Text},
                       {.name = "newTitle", .type = ParamType::Text},
                       sheet_param()},
       .handler = allow_edit_ranges,
       .flags = Undoable},
      {.id = "review.checkAccessibility",
       .label = "Check Accessibility",
       .menu = {"Review", "Accessibility"},
       .params = "{} \u2192 issues",
       .handler = check_accessibility},
      {.id = "review.checkPerformance",
       .label = "Check Performance",
       .menu = {"Review", "Accessibility"},
       .params =
           "{limit?: number (default 500, max 5000)} \u2192 stored-cell performance candidates; read-only",
       .param_specs = {{.name = "limit", .type = ParamType::Integer, .min = 0, .description = "number (default 500, max 5000)"}},
       .handler = check_performance},
      {.id = "review.previousComment",
       .label = "Previous Comment",
       .menu = comments,
       .params = "{} \u2192 {sheet, cell}",
       .enabled = comments_available,
       .handler = previous_comment,
       .flags = Recordable},
      {.id = "review.nextComment",
       .label = "Next Comment",
       .menu = comments,
       .params = "{} \u2192 {sheet, cell}",
       .enabled = comments_available,
       .handler = next_comment,
       .flags = Recordable},
      {.id = "review.showComments",
       .label = "Show Comments",
       .menu = comments,
       .params = "{on?: bool} (toggles the Comments pane)",
       .param_specs = {{.name = "on", .type = ParamType::Boolean}},
       .handler = show_comments},
      {.id = "review.showAllNotes",
       .label = "Show All Notes",
       .menu = notes,
       .params = "{on?: bool}",
       .param_specs = {{.name = "on", .type = ParamType::Boolean}},
       .handler = show_all_notes},
      {.id = "review.convertToComments",
       .label = "Convert to Comments",
       .menu = notes,
       .params = "{} (every note in the workbook) \u2192 {converted}",
       .handler = convert_notes_to_comments,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
