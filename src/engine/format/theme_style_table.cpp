// The command table of the themes, Draw Border and named cell styles.
#include <string_view>
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/format/internal/style_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Builds the descriptors that tie the Themes, Draw Border and cell style command ids to their
// menus, parameters and handlers. The handlers for colours, fonts and Draw Border do not change
// the workbook themselves: they rebuild the parameters and dispatch pageLayout.theme or
// home.borders, so a parameter added here must also be one the target command accepts. The effects
// handler returns null and dispatches nothing. Every entry carries both the Recordable and
// Undoable flags.
std::vector<CommandDescriptor> theme_style_commands() {
  using enum CommandFlags;
  // These paths are shared by several entries below, so an edit here moves the whole group. The
  // views point at string literals, which live as long as the program, so the text outlasts this
  // function.
  const std::vector<std::string_view> themes{"Page Layout", "Themes"};
  const std::vector<std::string_view> styles{"Home", "Styles"};
  // Parameter names must match the keys the handlers look up: theme_fonts reads "major" and
  // "minor" and passes them on as "majorFont" and "minorFont". For Draw Border, the four sides go
  // through as presets of the same name, while "grid" becomes the preset "all". The handler
  // removes "edge" before dispatching, and the other parameters travel on unchanged.
  return built_commands({
      {.id = "pageLayout.themeColors",
       .label = "Colors",
       .menu = themes,
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true, .description = "theme name | colors: [12 hex]", .handler_checks = true},
                       {.name = "colors", .type = ParamType::Array, .description = "12 hex colours, instead of a theme name", .handler_checks = true}},
       .handler = theme_colors,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.themeFonts",
       .label = "Fonts",
       .menu = themes,
       .param_specs = {{.name = "major", .type = ParamType::Text, .required = true, .handler_checks = true},
                       {.name = "minor", .type = ParamType::Text, .required = true, .handler_checks = true}},
       .handler = theme_fonts,
       .flags = Recordable | Undoable},
      {.id = "pageLayout.themeEffects",
       .label = "Effects",
       .menu = themes,
       .notes = "(chart effects preset; stored with the theme name)",
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true, .handler_checks = true}},
       .handler = theme_effects,
       .flags = Recordable | Undoable},
      {.id = "home.drawBorder",
       .label = "Draw Border",
       .menu = {"Home", "Font"},
       .param_specs = {{.name = "range", .type = ParamType::Range, .required = true, .handler_checks = true},
                       sheet_param(),
                       {.name = "edge", .type = ParamType::Choice, .required = true, .choices = {"top", "bottom", "left", "right", "grid"}, .description = "the edge of the range drawn, or every line of it", .handler_checks = true},
                       {.name = "style", .type = ParamType::Text, .handler_checks = true},
                       {.name = "color", .type = ParamType::Text, .handler_checks = true}},
       .handler = draw_border,
       .flags = Recordable | Undoable},
      {.id = "home.newCellStyle",
       .label = "New Cell Style\u2026",
       .menu = styles,
       .param_specs = {{.name = "name", .type = ParamType::Text, .required = true, .description = "the new style's name", .handler_checks = true},
                       {.name = "fromCell", .type = ParamType::Cell, .description = "e.g. \"A1\" (default: active cell)"}},
       .handler = new_cell_style,
       .flags = Recordable | Undoable},
      {.id = "home.mergeStyles",
       .label = "Merge Styles\u2026",
       .menu = styles,
       .notes = "(merge named cell styles from another open workbook)",
       .param_specs = {{.name = "from", .type = ParamType::Text, .required = true, .description = "open workbook title or id:<uid>"},
                       {.name = "sameNames", .type = ParamType::Choice, .choices = {"replace", "keep"}, .description = "what happens to a style of the same name", .handler_checks = true}},
       .handler = merge_styles,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
