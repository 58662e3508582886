// The command table of the Arrange group.
#include <string_view>
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/objects/internal/arrange_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Ties each Arrange command's id to its handler, its menu place and the parameters it declares.
// The parameter lists must agree with what the handlers read: `sheet` appears only on the two
// show-or-hide commands, because their handlers resolve a named sheet while the others work on the
// active one. `arrange.setHidden` takes no `kind`, since its handler searches all the object lists
// for the id, whereas the ordering commands need `kind` to pick the list to search.
std::vector<CommandDescriptor> arrange_commands() {
  using enum CommandFlags;
  // One menu path serves all eight entries, which keeps the group together; a command meant for
  // another place needs a path of its own.
  const std::vector<std::string_view> arrange{"Page Layout", "Arrange"};
  // The entries whose handlers edit the sheet carry both Recordable and Undoable;
  // `arrange.selectionPane` only reads and sets no flags. A new editing command should follow the
  // same split. The `kind` choices differ on purpose of each entry: ordering offers four kinds,
  // align and group three, and rotate only shapes, because its handler edits the shape list alone.
  // Bring forward and send backward both declare `toFront` and `toBack`, as their shared handler
  // takes either key to mean the far end in the command's own direction.
  return built_commands({
      {.id = "arrange.bringForward",
       .label = "Bring Forward",
       .menu = arrange,
       .param_specs = {{.name = "kind", .type = ParamType::Choice, .required = true, .choices = {"chart", "image", "shape", "slicer"}, .handler_checks = true},
                       {.name = "id", .type = ParamType::Integer, .required = true, .min = 0, .handler_checks = true},
                       {.name = "toFront", .type = ParamType::Boolean},
                       {.name = "toBack", .type = ParamType::Boolean, .description = "either: to the top"}},
       .handler = bring_forward_command,
       .flags = Recordable | Undoable},
      {.id = "arrange.sendBackward",
       .label = "Send Backward",
       .menu = arrange,
       .param_specs = {{.name = "kind", .type = ParamType::Choice, .required = true, .choices = {"chart", "image", "shape", "slicer"}, .handler_checks = true},
                       {.name = "id", .type = ParamType::Integer, .required = true, .min = 0, .handler_checks = true},
                       {.name = "toBack", .type = ParamType::Boolean},
                       {.name = "toFront", .type = ParamType::Boolean, .description = "either: to the bottom"}},
       .handler = send_backward_command,
       .flags = Recordable | Undoable},
      {.id = "arrange.selectionPane",
       .label = "Selection Pane",
       .menu = arrange,
       .notes = "\xE2\x86\x92 objects on the sheet in stacking order",
       .handler = list_sheet_objects},
      {.id = "arrange.setHidden",
       .label = "Show or Hide Object",
       .menu = arrange,
       .notes = "\xE2\x86\x92 {hidden, id} (any kind of object; hidden ones are not shown, hit or printed)",
       .param_specs = {sheet_param(),
                       {.name = "id", .type = ParamType::Integer, .required = true, .min = 0},
                       {.name = "hidden", .type = ParamType::Boolean, .required = true}},
       .handler = set_object_hidden,
       .flags = Recordable | Undoable},
      {.id = "arrange.setAllHidden",
       .label = "Show or Hide All Objects",
       .menu = arrange,
       .notes = "\xE2\x86\x92 {changed, hidden} (every object of the sheet, one step)",
       .param_specs = {sheet_param(),
                       {.name = "hidden", .type = ParamType::Boolean, .required = true}},
       .handler = set_all_objects_hidden,
       .flags = Recordable | Undoable},
      {.id = "arrange.align",
       .label = "Align",
       .menu = arrange,
       .param_specs = {{.name = "kind", .type = ParamType::Choice, .required = true, .choices = {"chart", "image", "shape"}, .handler_checks = true},
                       {.name = "ids", .type = ParamType::Array, .required = true, .handler_checks = true},
                       {.name = "align", .type = ParamType::Choice, .required = true, .choices = {"left", "center", "right", "top", "middle", "bottom"}, .handler_checks = true}},
       .handler = align_objects,
       .flags = Recordable | Undoable},
      {.id = "arrange.group",
       .label = "Group",
       .menu = arrange,
       .notes = "(moves objects together: aligns their anchors to the first)",
       .param_specs = {{.name = "kind", .type = ParamType::Choice, .required = true, .choices = {"chart", "image", "shape"}, .handler_checks = true},
                       {.name = "ids", .type = ParamType::Array, .required = true}},
       .handler = group_objects_command,
       .flags = Recordable | Undoable},
      {.id = "arrange.rotate",
       .label = "Rotate",
       .menu = arrange,
       .notes = "(swaps width/height for 90\xC2\xB0 turns)",
       .param_specs = {{.name = "kind", .type = ParamType::Choice, .required = true, .choices = {"shape"}},
                       {.name = "id", .type = ParamType::Integer, .min = 0},
                       {.name = "flip", .type = ParamType::Choice, .choices = {"horizontal", "vertical"}}},
       .handler = arrange_rotate,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
