// The command table of native scripts and the VBA source inspector: the
// recorder, the script store, checks, trust and the runs.
#include <string_view>
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/registry.h"
#include "engine/scripts/internal/script_checks.h"
#include "engine/scripts/internal/script_handlers.h"
#include "engine/scripts/internal/script_runner.h"
#include "engine/scripts/internal/script_store.h"
#include "engine/scripts/vba_review.h"
#include "engine/vba/internal/vba_runner.h"

namespace tabloom::engine {

// Builds the descriptors that tie each automate command id to its handler, parameters and flags;
// nothing runs while the table is made. Control later passes from a descriptor to its handler,
// which still does its own checks: the handlers that save, read and delete a script each test for
// the name again. Undoable stands on the two commands that rewrite the script stores, newScript
// and deleteScript, whose handlers work through run_edit. Listing, reading, validating and VBA
// source inspection carry no flags, and the remaining commands are Recordable without being
// Undoable.
std::vector<CommandDescriptor> script_commands() {
  using enum CommandFlags;
  // One menu value shared by the entries that set it. Source inspection, Read Script, Run Script
  // and Delete Script leave it out and keep the field's default. The views refer to string
  // literals, which live as long as the program, so the text stays valid after this function
  // returns; a view of a local string would not.
  const std::vector<std::string_view> scripting{"Automate", "Scripting Tools"};
  // Designated initialisers must follow the order in which the fields are declared, so a new entry
  // has to keep the sequence id, label, menu, notes, param_specs, handler, flags; fields left out
  // take their defaults. Optional parameters rely on the handler to fill the gap: newScript saves
  // an empty step list when commands is absent, and trustScripts takes a missing trusted as true.
  // In the notes, the space after the last hex escape matters, because such an escape swallows all
  // hex digits that follow it.
  return built_commands({
      {.id = "automate.vbaSource",
       .label = "Inspect VBA Source",
       .notes = "\xE2\x86\x92 {codePage, executed:false, modules:[{name,stream,kind,readOnly,private}], source?, review?}. Read-only source inspection with heuristic identifier review; no macros execute.",
       .param_specs = {{.name = "module", .type = ParamType::Text}},
       .handler = vba_source},
      {.id = "automate.recordActions",
       .label = "Record Actions",
       .menu = scripting,
       .param_specs = {{.name = "stop", .type = ParamType::Boolean},
                       {.name = "name", .type = ParamType::Text},
                       {.name = "description", .type = ParamType::Text},
                       {.name = "shortcut", .type = ParamType::Text, .description = "Ctrl+Shift+letter"}},
       .handler = record_actions,
       .flags = Recordable},
      {.id = "automate.newScript",
       .label = "New Script",
       .menu = scripting,
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true},
                       {.name = "commands", .type = ParamType::Array, .description = "[{command, params}]"},
                       {.name = "description", .type = ParamType::Text},
                       {.name = "shortcut", .type = ParamType::Text, .description = "Ctrl+Shift+letter"}},
       .handler = new_script,
       .flags = Recordable | Undoable},
      {.id = "automate.allScripts",
       .label = "All Scripts",
       .menu = scripting,
       .notes = "\xE2\x86\x92 saved scripts",
       .handler = list_scripts},
      {.id = "automate.getScript",
       .label = "Read Script",
       .notes = "\xE2\x86\x92 native command script",
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true}},
       .handler = get_script},
      {.id = "automate.validateScript",
       .label = "Validate Script",
       .menu = scripting,
       .notes = "\xE2\x86\x92 dry-runs saved commands on a disposable session copy; file commands and interactive dialogs are reported as blockers",
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true},
                       {.name = "inputs", .type = ParamType::Any}},
       .handler = validate_script},
      {.id = "automate.trustScripts",
       .label = "Trust Scripts",
       .menu = scripting,
       .notes = "\xE2\x86\x92 {trusted}: allows stored scripts in this workbook to run for this session",
       .param_specs = {{.name = "trusted", .type = ParamType::Boolean, .description = "default true"}},
       .handler = trust_scripts,
       .flags = Recordable},
      {.id = "automate.runScript",
       .label = "Run Script",
       .notes = "(step runs one saved command atomically; untilBreakpoint runs from fromStep up to but not including the next marked step; atomic scripts restore session state on failure; atomic:false keeps earlier edits after a failure. Scripts cannot access files or open external links in either mode)",
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true},
                       {.name = "atomic", .type = ParamType::Boolean, .default_json = "true"},
                       {.name = "step", .type = ParamType::Integer, .min = 1, .description = "run only this 1-based command", .handler_checks = true},
                       {.name = "fromStep", .type = ParamType::Integer, .min = 1, .description = "the 1-based command to start from", .handler_checks = true},
                       {.name = "untilBreakpoint", .type = ParamType::Boolean},
                       {.name = "inputs", .type = ParamType::Any},
                       {.name = "trusted", .type = ParamType::Boolean},
                       {.name = "debug", .type = ParamType::Boolean},
                       {.name = "debugAction", .type = ParamType::Choice, .choices = {"continue", "step", "runToHere", "updateBreakpoints", "stopKeep", "stopUndo"}},
                       {.name = "breakpoints", .type = ParamType::Array, .description = "[bool]"},
                       {.name = "watches", .type = ParamType::Array, .description = "[cell]"}},
       .handler = run_script,
       .flags = Recordable},
      {.id = "automate.runVba",
       .label = "Run Limited VBA Procedure",
       .menu = scripting,
       .notes = "\xE2\x86\x92 explicit, atomic execution of a limited literal-cell-assignment subset; all other VBA statements are rejected",
       .param_specs = {{.name = "enabled", .type = ParamType::Boolean, .required = true, .description = "true: the explicit opt-in to run VBA", .handler_checks = true},
                       {.name = "module", .type = ParamType::Text, .required = true},
                       {.name = "procedure", .type = ParamType::Text, .required = true}},
       .handler = run_limited_vba,
       .flags = Recordable},
      {.id = "automate.deleteScript",
       .label = "Delete Script",
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true}},
       .handler = delete_script,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
