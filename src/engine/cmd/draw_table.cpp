// The draw module's command table, in registry order: brush textures, custom
// pens, the ink effect, the ink tools, strokes and ink to shape. A row
// without a handler is a command not built yet and stays out of the registry.
#include <vector>

#include "engine/cmd/internal/draw_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Builds the descriptor rows of the draw module and returns them through built_commands. Each row
// joins a command id to a label, a synopsis of its parameters and a handler declared in
// draw_handlers.h; no drawing happens here. The pen preset rows and draw.effectSelect set
// enabled_always, while the others leave that member at its default. Import and removal of
// textures, strokes and ink to shape are flagged Undoable; selecting a texture, pen, effect or
// tool is only Recordable, and the two list rows carry no flags.
std::vector<CommandDescriptor> draw_commands() {
  using enum CommandFlags;
  using M = std::vector<std::string_view>;
  // Menu path shared by the texture, custom pen and effect rows. The elements are views of string
  // literals, which live as long as the program, so the text stays valid after these locals are
  // gone.
  const M brush{"Draw", "Brush"};
  // Path of the three tool rows: pen, eraser and lasso. draw.stroke names no menu, so its path
  // stays empty.
  const M tools{"Draw", "Tools"};
  // Used by draw.inkToShape alone.
  const M convert{"Draw", "Convert"};
  // The order of the rows is the registry order, so moving a row changes where the command is
  // listed. Designated initializers must follow the order in which CommandDescriptor declares its
  // members; a field added out of order, such as flags before handler, does not compile. These
  // rows give no param_specs, so the params text is their one description of the parameters: when
  // a handler's accepted names or ranges change, for example textureScale with 0.1..10, the text
  // has to be changed by hand in each row that repeats it.
  return built_commands({
      {.id = "draw.textureImport",
       .label = "Import Brush Texture",
       .menu = brush,
       .params = "{name?, mime?, path?|base64?} (PNG/JPEG, \u22644 MiB)",
       .handler = draw_texture_import_command,
       .flags = Recordable | Undoable},
      {.id = "draw.textureList",
       .label = "List Brush Textures",
       .menu = brush,
       .params = "{} \u2192 bounded texture metadata",
       .handler = draw_texture_list_command},
      {.id = "draw.textureSelect",
       .label = "Select Brush Texture",
       .menu = brush,
       .params = "{id?: content hash, scale?: 0.1..10} (omit id to clear)",
       .handler = draw_texture_select_command,
       .flags = Recordable},
      {.id = "draw.textureRemove",
       .label = "Remove Brush Texture",
       .menu = brush,
       .params = "{id} (also clears references from existing strokes)",
       .handler = draw_texture_remove_command,
       .flags = Recordable | Undoable},
      {.id = "draw.penList",
       .label = "List Custom Pens",
       .menu = brush,
       .params = "{} \u2192 application custom pen presets",
       .enabled = enabled_always,
       .handler = draw_pen_list_command},
      {.id = "draw.penAdd",
       .label = "Add Custom Pen",
       .menu = brush,
       .params = "{name?, tool?, color?, width?, effect?, texture?, textureScale?} (max 32 saved presets)",
       .enabled = enabled_always,
       .handler = draw_pen_add_command,
       .flags = Recordable},
      {.id = "draw.penUpdate",
       .label = "Update Custom Pen",
       .menu = brush,
       .params = "{id, name?, tool?, color?, width?, effect?, texture?, textureScale?}",
       .enabled = enabled_always,
       .handler = draw_pen_update_command,
       .flags = Recordable},
      {.id = "draw.penSelect",
       .label = "Select Custom Pen",
       .menu = brush,
       .params = "{id}",
       .enabled = enabled_always,
       .handler = draw_pen_select_command,
       .flags = Recordable},
      {.id = "draw.penDeselect",
       .label = "Use Built-in Brush",
       .menu = brush,
       .params = "{}",
       .enabled = enabled_always,
       .handler = draw_pen_deselect_command,
       .flags = Recordable},
      {.id = "draw.penDelete",
       .label = "Delete Custom Pen",
       .menu = brush,
       .params = "{id}",
       .enabled = enabled_always,
       .handler = draw_pen_delete_command,
       .flags = Recordable},
      {.id = "draw.effectSelect",
       .label = "Select Ink Effect",
       .menu = brush,
       .params = "{effect?: rainbow|galaxy|lava|ocean|roseGold|gold|silver|bronze|null}",
       .enabled = enabled_always,
       .handler = draw_effect_select_command,
       .flags = Recordable},
      {.id = "draw.pen",
       .label = "Pen",
       .menu = tools,
       .params = "{on?: bool, color?: #RRGGBB, width?: 0.5..40, tool?: "
                 "pen|pencil|highlighter|fountainPen|brushPen}",
       .handler = draw_pen_command,
       .flags = Recordable},
      {.id = "draw.eraser",
       .label = "Eraser",
       .menu = tools,
       .params = "{on?: bool}",
       .handler = draw_eraser_command,
       .flags = Recordable},
      {.id = "draw.lasso",
       .label = "Lasso Select",
       .menu = tools,
       .params = "{} (selects ink by dragging; same as Select Objects)",
       .handler = draw_lasso_command,
       .flags = Recordable},
      {.id = "draw.stroke",
       .label = "Ink Stroke",
       .params = "{points: [[x,y],\u2026] in sheet points, color?: hex, width?: 2, tool?: "
                 "pen|pencil|highlighter|fountainPen|brushPen, effect?, texture?: content hash|null, "
                 "textureScale?: "
                 "0.1..10, pressure?: [0..32767,\u2026]}",
       .handler = draw_stroke_command,
       .flags = Recordable | Undoable},
      {.id = "draw.inkToShape",
       .label = "Ink to Shape",
       .menu = convert,
       .params =
           "{id?} converts an ink stroke (default: the last) into a rectangle, ellipse, triangle or line",
       .handler = draw_ink_to_shape_command,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
