// The insert module's command table, in registry order: tables, charts,
// sparklines, pictures, shapes, icons, text boxes, object edits, links,
// notes and comments, symbols and conditional formatting. A row without a
// handler is a command not built yet and stays out of the registry.
#include <vector>

#include "engine/cmd/insert_handlers.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Lists the insert module's commands as descriptors and returns what built_commands() makes of
// them. The menu paths come first as shared constants, then the rows, each joining an id to its
// label, path, shortcut, parameter text and flags, and to a handler where it names one. The
// function does no inserting itself and keeps no state. Ids are grouped by the object they act on,
// not by menu, so home, table, chart, object, link and review commands sit side by side here.
std::vector<CommandDescriptor> insert_commands() {
  using enum CommandFlags;
  using M = std::vector<std::string_view>;
  // Menu path, outer level first. It serves insert.table, whose handler is also used by
  // home.formatAsTable under another path, so a change to insert_table_command reaches both
  // commands.
  const M tables{"Insert", "Tables"};
  // Used by two unrelated rows, home.formatAsTable and home.conditionalFormat; changing it moves
  // both.
  const M styles{"Home", "Styles"};
  // Shared by the seven on/off rows, from table.totalRow to table.lastColumn. Each of them has its
  // own handler, and all take the same two optional parameters, table and on.
  const M table_options{"Table", "Table Style Options"};
  // Holds table.style alone, whose style parameter is required, unlike the one of insert.table.
  const M table_styles{"Table", "Table Styles"};
  // Holds table.rename, where table picks the table and name is the new name.
  const M table_properties{"Table", "Properties"};
  // Holds table.convertToRange. The totals function row that follows it has no path, since it
  // needs a column and a function as parameters.
  const M table_tools{"Table", "Tools"};
  // Shared by insert.chart and insert.recommendedCharts. insert.chartRecommendations has no path
  // because it returns a ranked list of chart types.
  const M charts{"Insert", "Charts"};
  // A path of a single level, so code that reads menu paths can't count on a second element being
  // there. chart.set uses it.
  const M chart_design{"Chart Design"};
  // Repeats the text of chart_design as its first level; renaming that level means editing both
  // constants.
  const M chart_data{"Chart Design", "Data"};
  // Differs from charts only in the second level, which gives insert.sparkline a group of its own.
  const M sparklines{"Insert", "Sparklines"};
  // Shared by the picture, shape and icon rows.
  const M illustrations{"Insert", "Illustrations"};
  // Places insert.textBox away from insert.shape, although the shape row also accepts textBox as a
  // kind.
  const M text{"Insert", "Text"};
  // Used by insert.link; link.open has no path.
  const M links{"Insert", "Links"};
  // Shared by review.newNote and review.showNote. Notes and comments have separate paths even
  // though their ids share the review prefix.
  const M notes{"Review", "Notes"};
  // Shared by the rows for a new comment and for deleting one. Replying to and resolving a thread
  // have no path.
  const M comments{"Review", "Comments"};
  // Holds insert.symbol alone.
  const M symbols{"Insert", "Symbols"};
  // Extends the levels of styles by a third, which repeats the label of home.conditionalFormat.
  // Clear Rules and Manage Rules use it, so a change to that label should be made here too, or the
  // two texts no longer agree.
  const M conditional{"Home", "Styles", "Conditional Formatting"};
  // Row order matters, as it is the registry order. Long parameter texts are split into literals
  // that join with nothing between them: "funnel|" and "treemap" give "funnel|treemap", whereas a
  // break after a comma needs a trailing space. Every row sets Recordable and Undoable except
  // insert.chartRecommendations, which answers a question about the data. A value after a colon is
  // a default, an example or a list of choices: header?: true is a default, at?: "H2" an example
  // cell. The text of insert.recommendedCharts mentions insert.chartRecommendations by id, so a
  // rename must reach that string as well.
  return built_commands({
      {.id = "insert.table",
       .label = "Table",
       .menu = tables,
       .shortcut = "Cmd+T",
       .params = "{range?, sheet?, header?: true, style?: \"TableStyleMedium2\", name?}",
       .handler = insert_table_command,
       .flags = Recordable | Undoable},
      {.id = "home.formatAsTable",
       .label = "Format as Table",
       .menu = styles,
       .params = "{range?, sheet?, style: \"TableStyleMedium2\", header?, name?}",
       .handler = insert_table_command,
       .flags = Recordable | Undoable},
      {.id = "table.totalRow",
       .label = "Total Row",
       .menu = table_options,
       .params = "{table?, on?: bool}",
       .handler = table_total_row_command,
       .flags = Recordable | Undoable},
      {.id = "table.bandedRows",
       .label = "Banded Rows",
       .menu = table_options,
       .params = "{table?, on?}",
       .handler = table_banded_rows_command,
       .flags = Recordable | Undoable},
      {.id = "table.bandedColumns",
       .label = "Banded Columns",
       .menu = table_options,
       .params = "{table?, on?}",
       .handler = table_banded_columns_command,
       .flags = Recordable | Undoable},
      {.id = "table.headerRow",
       .label = "Header Row",
       .menu = table_options,
       .params = "{table?, on?}",
       .handler = table_header_row_command,
       .flags = Recordable | Undoable},
      {.id = "table.filterButton",
       .label = "Filter Button",
       .menu = table_options,
       .params = "{table?, on?}",
       .handler = table_filter_button_command,
       .flags = Recordable | Undoable},
      {.id = "table.firstColumn",
       .label = "First Column",
       .menu = table_options,
       .params = "{table?, on?}",
       .handler = table_first_column_command,
       .flags = Recordable | Undoable},
      {.id = "table.lastColumn",
       .label = "Last Column",
       .menu = table_options,
       .params = "{table?, on?}",
       .handler = table_last_column_command,
       .flags = Recordable | Undoable},
      {.id = "table.style",
       .label = "Table Styles",
       .menu = table_styles,
       .params = "{table?, style}",
       .handler = table_style_command,
       .flags = Recordable | Undoable},
      {.id = "table.rename",
       .label = "Table Name",
       .menu = table_properties,
       .params = "{table?, name}",
       .handler = table_rename_command,
       .flags = Recordable | Undoable},
      {.id = "table.convertToRange",
       .label = "Convert to Range",
       .menu = table_tools,
       .params = "{table?}",
       .handler = table_convert_command,
       .flags = Recordable | Undoable},
      {.id = "table.totalFunction",
       .label = "Totals Function",
       .params = "{table?, column: \"Sales\", function: sum|average|count|countNums|max|min|stdDev|var|none}",
       .handler = table_total_function_command,
       .flags = Recordable | Undoable},
      {.id = "insert.chart",
       .label = "Insert Chart",
       .menu = charts,
       .params = "{range?, type?: "
                 "column|bar|line|pie|doughnut|area|scatter|bubble|radar|combo|histogram|waterfall|funnel|"
                 "treemap|sunburst|boxWhisker|stock, subtype?: clustered|stacked|stacked100|markers, title?, "
                 "at?: \"H2\", width?, height?}",
       .flags = Recordable | Undoable},
      {.id = "insert.recommendedCharts",
       .label = "Recommended Charts",
       .menu = charts,
       .params = "{range?, type?, subtype?} (no type: the first of insert.chartRecommendations; the ribbon "
                 "button opens the dialog)",
       .flags = Recordable | Undoable},
      {.id = "insert.chartRecommendations",
       .label = "Chart Recommendations",
       .params =
           "{range?} \u2192 [{type, subtype, label}] chart types that suit the data's shape, best first"},
      {.id = "chart.set",
       .label = "Chart Properties",
       .menu = chart_design,
       .params = "{chart?: id, type?, title?, legend?: none|bottom|top|left|right, dataLabels?, dataTable?, "
                 "dataTableKeys?, dataTableHorizontalBorder?, dataTableVerticalBorder?, dataTableOutline?, "
                 "gridlines?, showHiddenData?, style?, xTitle?, yTitle?, at?, width?, height?, dx?, dy?}",
       .flags = Recordable | Undoable},
      {.id = "chart.switchRowColumn",
       .label = "Switch Row/Column",
       .menu = chart_data,
       .params = "{chart?}",
       .flags = Recordable | Undoable},
      {.id = "chart.delete", .label = "Delete Chart", .params = "{chart?}", .flags = Recordable | Undoable},
      {.id = "insert.sparkline",
       .label = "Sparklines",
       .menu = sparklines,
       .params = "{range: \"B2:M2\", location: \"N2\", type?: line|column|winLoss, markers?}",
       .flags = Recordable | Undoable},
      {.id = "insert.picture",
       .label = "Picture",
       .menu = illustrations,
       .params = "{path? | base64?: \"...\", mime?, at?: \"B2\", width?, height?, alt?, mode?: "
                 "moveOnly|moveAndSize|absolute, placement?: cell|overCells}",
       .flags = Recordable | Undoable},
      {.id = "insert.shape",
       .label = "Shapes",
       .menu = illustrations,
       .params = "{kind: rectangle|roundedRectangle|ellipse|triangle|line|arrow|textBox, at?, width?, "
                 "height?, text?, fill?, line?}",
       .flags = Recordable | Undoable},
      {.id = "insert.icons",
       .label = "Icons",
       .menu = illustrations,
       .params = "{name: chart|table|sum|filter|lock|comment|picture|book|folder|search|calc|check|\u2026 , "
                 "at?, size?: 48, color?: hex}",
       .flags = Recordable | Undoable},
      {.id = "insert.textBox",
       .label = "Text Box",
       .menu = text,
       .params = "{at?, width?, height?, text?}",
       .flags = Recordable | Undoable},
      {.id = "shape.setText",
       .label = "Edit Text Box",
       .params = "{id: textBox id, text: string}",
       .flags = Recordable | Undoable},
      {.id = "object.delete",
       .label = "Delete Object",
       .params = "{kind: chart|image|shape, id}",
       .flags = Recordable | Undoable},
      {.id = "object.move",
       .label = "Move Object",
       .params = "{kind: chart|image|shape, id, at?: \"C3\", dx?, dy?, width?, height?}",
       .flags = Recordable | Undoable},
      {.id = "object.setAnchorMode",
       .label = "Object Properties",
       .params = "{kind: chart|image|shape, id, mode: moveAndSize|moveOnly|absolute}",
       .flags = Recordable | Undoable},
      {.id = "insert.link",
       .label = "Link",
       .menu = links,
       .shortcut = "Cmd+K",
       .params = "{cell?, target: \"https://\u2026\" | \"Book.xlsx\" | \"Sheet2!A1\" | \"mailto:\u2026\", "
                 "text?, tooltip?, remove?: bool}",
       .flags = Recordable | Undoable},
      {.id = "link.open",
       .label = "Open Hyperlink",
       .params = "{url?: \"https://\u2026\" | \"mailto:\u2026\" | \"Sheet2!A1\", cell?} (default: the cell's "
                 "link); only http, https and mailto are opened, any other scheme is an error; the UI asks "
                 "before opening",
       .flags = Recordable | Undoable},
      {.id = "review.newNote",
       .label = "New Note",
       .menu = notes,
       .shortcut = "Shift+F2",
       .params = "{cell?, text, author?}",
       .flags = Recordable | Undoable},
      {.id = "review.newComment",
       .label = "New Comment",
       .menu = comments,
       .shortcut = "Cmd+Shift+F2",
       .params = "{cell?, text, author?}",
       .flags = Recordable | Undoable},
      {.id = "review.replyComment",
       .label = "Reply",
       .params = "{cell?, text, author?}",
       .flags = Recordable | Undoable},
      {.id = "review.resolveComment",
       .label = "Resolve Thread",
       .params = "{cell?, resolved?: true}",
       .flags = Recordable | Undoable},
      {.id = "review.deleteComment",
       .label = "Delete Comment",
       .menu = comments,
       .params = "{cell?}",
       .flags = Recordable | Undoable},
      {.id = "review.showNote",
       .label = "Show/Hide Note",
       .menu = notes,
       .params = "{cell?}",
       .flags = Recordable | Undoable},
      {.id = "insert.symbol",
       .label = "Symbol",
       .menu = symbols,
       .params = "{char: \"\u20AC\"} (inserted at the end of the active cell's text)",
       .flags = Recordable | Undoable},
      {.id = "home.conditionalFormat",
       .label = "Conditional Formatting",
       .menu = styles,
       .params = "{range?, rule: {type: "
                 "cellIs|expression|containsText|beginsWith|endsWith|blanks|noBlanks|errors|noErrors|"
                 "duplicate|unique|top10|aboveAverage|timePeriod|colorScale|dataBar|iconSet, operator?, "
                 "value?, value2?, formula?, text?, rank?, bottom?, percent?, below?, period?, colors?: "
                 "[..], color?, set?, style?: {font..fill..}|preset: "
                 "lightRedFill|redText|yellowFill|greenFill|redBorder|lightRedFillDarkRedText\u2026}}",
       .flags = Recordable | Undoable},
      {.id = "home.clearRules",
       .label = "Clear Rules",
       .menu = conditional,
       .params = "{range?|sheet: true}",
       .flags = Recordable | Undoable},
      {.id = "home.manageRules",
       .label = "Manage Rules\u2026",
       .menu = conditional,
       .params = "{delete?: index, moveUp?: index, moveDown?: index}",
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
