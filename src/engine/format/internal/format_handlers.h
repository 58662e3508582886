// The handlers of the formatting commands of the Home tab, named in the rows
// of format/format_table.cpp: fonts and colours (format_font_cmds.cpp),
// alignment and Format Cells (format_align_cmds.cpp), number formats and cell
// styles (format_number_cmds.cpp), borders (format_border_cmds.cpp), merging
// (format_merge_cmds.cpp), and row and column sizes and visibility
// (format_line_cmds.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/value.h"
#include "engine/command_error.h"
#include "model/style.h"

namespace tabloom::model {
struct Theme;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;
struct EditContext;
struct RestyleTarget;
using FormatHandlerResult = CommandResult<core::json::JsonValue>;

#define YXO_FORMAT_HANDLER(name) FormatHandlerResult name(Engine& engine, const core::json::JsonValue& params)
// ---- fonts and colours ----
YXO_FORMAT_HANDLER(bold_command);
YXO_FORMAT_HANDLER(italic_command);
YXO_FORMAT_HANDLER(underline_command);
YXO_FORMAT_HANDLER(double_underline_command);
YXO_FORMAT_HANDLER(strikethrough_command);
YXO_FORMAT_HANDLER(superscript_command);
YXO_FORMAT_HANDLER(subscript_command);
YXO_FORMAT_HANDLER(font_name_command);
YXO_FORMAT_HANDLER(font_size_command);
YXO_FORMAT_HANDLER(increase_font_size_command);
YXO_FORMAT_HANDLER(decrease_font_size_command);
YXO_FORMAT_HANDLER(font_color_command);
YXO_FORMAT_HANDLER(fill_color_command);
// ---- alignment, protection flag and Format Cells ----
YXO_FORMAT_HANDLER(align_left_command);
YXO_FORMAT_HANDLER(align_center_command);
YXO_FORMAT_HANDLER(align_right_command);
YXO_FORMAT_HANDLER(justify_command);
YXO_FORMAT_HANDLER(align_top_command);
YXO_FORMAT_HANDLER(align_middle_command);
YXO_FORMAT_HANDLER(align_bottom_command);
YXO_FORMAT_HANDLER(wrap_text_command);
YXO_FORMAT_HANDLER(shrink_to_fit_command);
YXO_FORMAT_HANDLER(lock_cell_command);
YXO_FORMAT_HANDLER(increase_indent_command);
YXO_FORMAT_HANDLER(decrease_indent_command);
YXO_FORMAT_HANDLER(orientation_command);
YXO_FORMAT_HANDLER(format_cells_command);
// ---- number formats and cell styles ----
YXO_FORMAT_HANDLER(number_format_command);
YXO_FORMAT_HANDLER(accounting_command);
YXO_FORMAT_HANDLER(percent_command);
YXO_FORMAT_HANDLER(comma_command);
YXO_FORMAT_HANDLER(increase_decimal_command);
YXO_FORMAT_HANDLER(decrease_decimal_command);
YXO_FORMAT_HANDLER(cell_style_command);
// ---- borders and merges ----
YXO_FORMAT_HANDLER(borders_command);
YXO_FORMAT_HANDLER(merge_center_command);
YXO_FORMAT_HANDLER(merge_across_command);
YXO_FORMAT_HANDLER(merge_cells_command);
YXO_FORMAT_HANDLER(unmerge_cells_command);
// ---- row and column sizes and visibility ----
YXO_FORMAT_HANDLER(row_height_command);
YXO_FORMAT_HANDLER(column_width_command);
YXO_FORMAT_HANDLER(autofit_row_height_command);
YXO_FORMAT_HANDLER(autofit_column_width_command);
YXO_FORMAT_HANDLER(default_width_command);
YXO_FORMAT_HANDLER(hide_rows_command);
YXO_FORMAT_HANDLER(hide_columns_command);
YXO_FORMAT_HANDLER(unhide_rows_command);
YXO_FORMAT_HANDLER(unhide_columns_command);
#undef YXO_FORMAT_HANDLER

// ---- shared with the ribbon and dialogs ----
// The code of a ribbon number-format name; any other text is itself.
std::string number_format_preset(std::string_view name);
// The ribbon's number-format names.
std::vector<std::string_view> number_format_preset_list();
// The code one decimal place longer (+1) or shorter (-1).
std::string adjust_decimals(std::string_view code, const core::Value& value, int step);
// A built-in cell style by its exact name.
std::optional<model::Style> builtin_cell_style(std::string_view name, const model::Theme& theme);

// The lines Format Cells draws on each range as a whole: the outer edges, the
// lines between its rows and columns, and the diagonals of every cell. An
// edge left out keeps what the cells have; a line of style None clears it.
struct BorderEdges {
  std::optional<model::BorderLine> top, bottom, left, right, inside_horizontal, inside_vertical, diagonal_down,
      diagonal_up;
};
// Reads `edges` ({top?, bottom?, left?, right?, insideHorizontal?,
// insideVertical?, diagonalDown?, diagonalUp?}, each null, "none", a line
// style name or {style, color?}); every member is checked before anything is
// drawn, and an unknown key, style or colour is refused.
CommandResult<BorderEdges> parse_border_edges(const core::json::JsonValue& edges);
// Draws the edges on the target inside an edit; clearing an outer edge also
// clears the facing edge of the neighbour that draws the same line.
CommandStatus draw_border_edges(EditContext& ctx, const RestyleTarget& target, const BorderEdges& edges);

}  // namespace tabloom::engine
