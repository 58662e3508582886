// The Chart Design commands: finding a chart by its id, quick layouts,
// series colour palettes, reselecting a chart's data and changing its type;
// the colour of one series and the shape edits of the Format tab.
#include <algorithm>
#include <string>
#include <vector>

#include "core/addr.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/objects/internal/chart_build.h"
#include "engine/objects/internal/chart_design_handlers.h"
#include "engine/objects/internal/object_edit.h"
#include "engine/objects/internal/object_handlers.h"
#include "formula/printer.h"
#include "model/chart.h"
#include "model/color.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Shared by `split_on_sheet` and `select_data_command`, so that their errors carry the same
// command id.
constexpr char kSelectData[] = "chart.selectData";

// A theme accent with a tint stepping per series, kept inside -0.8..0.8.
model::Color stepped_accent(std::uint8_t slot, int step, int start, std::size_t i) {
  // The index is capped at 100 before multiplying, which keeps the product small for any number of
  // series. With step 200 and start -400 the series get -400, -200, 0, 200 and so on, reaching 800
  // at index 6 and staying there.
  const long tint = std::clamp(
      static_cast<long>(step) * static_cast<long>(std::min<std::size_t>(i, 100)) + start, -800L, 800L);
  return model::Color::theme(slot, static_cast<std::int16_t>(tint));
}

// "accent3" -> 3; an unreadable or missing number is accent 1, and the
// number is kept to the six accents.
std::uint8_t accent_number(std::string_view rest) {
  // One leading plus sign is accepted, so "accent+3" reads as 3.
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  // Allowing at most three digits, and digits only, means the `stoi` below cannot throw.
  if (rest.empty() || rest.size() > 3 ||
      !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 1;
  const int n = std::stoi(std::string(rest));
  // Numbers from 256 to 999 fall back to accent 1, while 7 to 255 are pulled down to 6 and 0 is
  // raised to 1.
  if (n > 255) return 1;
  return static_cast<std::uint8_t>(std::clamp(n, 1, 6));
}

// Gives the colour of series `i`. A palette name that is not matched here, "colorful" among them,
// yields none, and the caller stores that as no colour of the series' own.
std::optional<model::Color> palette_color(std::string_view palette, std::size_t i) {
  if (palette == "monochrome") return stepped_accent(4, 200, -400, i);
  // Adding 3 turns accent 1 to 6 into theme slots 4 to 9, so "accent1" uses the same slot as
  // "monochrome" but with wider steps from a darker start. "accent2" gives slot 5 with tints -500,
  // -250, 0 and on up to 800.
  if (palette.starts_with("accent"))
    return stepped_accent(static_cast<std::uint8_t>(accent_number(palette.substr(6)) + 3), 250, -500, i);
  return std::nullopt;
}

// The sheet a "Sheet!A1:B2" text names (the active sheet without a prefix)
// and the text after the prefix, with leading "=" removed.
struct SheetText {
  std::uint64_t sheet = 0;
  std::string rest;
};
CommandResult<SheetText> split_on_sheet(const model::Workbook& wb, std::string_view text) {
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  // The text after the prefix is not checked here; each caller parses it as a range and words its
  // own error.
  auto [prefix, rest] = split_sheet_prefix(text);
  SheetText out{wb.active_sheet, std::move(rest)};
  if (prefix) {
    const std::optional<std::size_t> index = wb.sheet_index_by_name(*prefix);
    // An unknown sheet name is an error and does not fall back to the active sheet, which would
    // quietly chart the wrong cells.
    if (!index) return CommandError::invalid_params(kSelectData, "no such sheet");
    out.sheet = *index;
  }
  return out;
}

// Rows count from 0 in the model and from 1 in the text, so row 4 in column B becomes $B$5. The
// row is widened to 64 bits first so that adding 1 cannot wrap.
std::string absolute_cell(const core::CellRef& cell) {
  return "$" + core::column_letters(cell.col) + "$" +
         std::to_string(static_cast<std::uint64_t>(cell.row) + 1);
}

// Entries of a JSON array that are non-negative whole numbers, ascending and distinct.
std::vector<std::size_t> series_positions(const JsonValue& params) {
  std::vector<std::size_t> out;
  const JsonValue* list = params.is_object() ? params.find("removeSeries") : nullptr;
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& v : list->items()) {
    if (v.is_number() && v.as_number().kind == core::json::Number::Kind::U64)
      out.push_back(static_cast<std::size_t>(v.as_number().u));
  }
  // The caller erases by position from the back, which needs ascending order. Repeats must go, or
  // the second erase would hit a different series: 3, 1, 3 becomes 1, 3.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

// Checks for an open document first so that its absence keeps its own error; any later failure to
// find the chart is reported with the single message below.
CommandResult<ChartTarget> resolve_chart_arg(const Engine& engine, const JsonValue& params) {
  YXO_CMD_TRY(engine.active_document_or_err());
  CommandResult<ChartTarget> found = resolve_target_chart(engine, params);
  if (!found.ok()) return CommandError::invalid_params("chart", "no chart on this sheet");
  return found;
}

// The common frame of the chart edits in these commands: find the chart, refuse a protected sheet,
// run `step` on the chart inside one edit, and return the chart's id. An error from `step` becomes
// the command's error.
CommandResult<JsonValue> run_chart_edit(Engine& engine, const JsonValue& params,
                                        const std::function<CommandStatus(model::Chart&)>& step) {
  YXO_CMD_ASSIGN_OR_RETURN(const ChartTarget target, resolve_chart_arg(engine, params));
  YXO_CMD_TRY(check_objects_unprotected(engine, target.sheet));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, target.sheet));
    if (target.position >= sheet->charts.size())
      return CommandError::invalid_params("chart", "no such chart");
    // `step` receives a reference into the sheet's chart list, so it must not add or remove charts
    // there.
    model::Chart& chart = sheet->charts[target.position];
    YXO_CMD_TRY(step(chart));
    JsonValue out = JsonValue::object();
    out.set_ordered("chart", static_cast<std::uint64_t>(chart.id));
    return out;
  });
}

CommandResult<JsonValue> quick_layout_command(Engine& engine, const JsonValue& params) {
  // A missing layout counts as 1, and so does any number outside 2 to 6, through the index chosen
  // below.
  const std::uint32_t layout = arg_u32(params, "layout").value_or(1);
  return run_chart_edit(engine, params, [layout](model::Chart& chart) -> CommandStatus {
    using model::LegendPos;
    struct Row {
      LegendPos legend;
      bool labels;
      bool axis_titles;
    };
    static constexpr Row rows[] = {{LegendPos::Right, false, false},  {LegendPos::Top, true, false},
                                   {LegendPos::Bottom, false, false}, {LegendPos::Bottom, true, false},
                                   {LegendPos::None, false, true},    {LegendPos::Right, false, true}};
    // Layouts 2 to 6 select rows 1 to 5. Layout 4, for example, reads row 3: legend at the bottom,
    // data labels on, no axis titles.
    const Row& row = rows[(layout >= 2 && layout <= 6) ? layout - 1 : 0];
    chart.legend = row.legend;
    chart.data_labels = row.labels;
    // Gridlines are the opposite of data labels in each layout, so the table needs no column for
    // them.
    chart.gridlines = !row.labels;
    if (row.axis_titles) {
      // Titles already set are kept and the placeholder fills only the missing ones. The layouts
      // without axis titles clear both, so switching to one of those and back loses the user's
      // text.
      if (!chart.x_title) chart.x_title = "Axis Title";
      if (!chart.y_title) chart.y_title = "Axis Title";
    } else {
      chart.x_title.reset();
      chart.y_title.reset();
    }
    return CommandOk{};
  });
}

// An explicit list of colours takes precedence over the palette. Entries that are not readable hex
// colours are dropped, and if none remain the palette decides as though no list had been given.
CommandResult<JsonValue> change_colors_command(Engine& engine, const JsonValue& params) {
  std::vector<model::Color> colors;
  if (const JsonValue* list = params.is_object() ? params.find("colors") : nullptr;
      list != nullptr && list->is_array()) {
    for (const JsonValue& v : list->items())
      if (v.is_string())
        if (const std::optional<model::Color> c = model::parse_hex_color(v.as_string())) colors.push_back(*c);
  }
  const std::string palette = arg_str(params, "palette").value_or("colorful");
  return run_chart_edit(engine, params, [&](model::Chart& chart) -> CommandStatus {
    // Colours repeat when there are more series than colours: with two colours, series 2 takes the
    // first again. The remainder is computed only when the list is not empty, which avoids
    // dividing by zero.
    for (std::size_t i = 0; i < chart.series.size(); ++i)
      chart.series[i].color =
          colors.empty() ? palette_color(palette, i) : std::optional(colors[i % colors.size()]);
    return CommandOk{};
  });
}

// Everything is parsed and the new series are built before the edit opens, so an invalid range,
// sheet or category text leaves the chart unchanged.
CommandResult<JsonValue> select_data_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;

  // What a new `range` replaces in the chart; it is held here until the edit runs.
  struct NewData {
    std::vector<model::Series> series;
    std::string source;
    bool by_rows = false;
  };
  std::optional<NewData> data;
  if (const std::optional<std::string> range = arg_str(params, "range")) {
    YXO_CMD_ASSIGN_OR_RETURN(const SheetText where, split_on_sheet(wb, *range));
    const std::optional<core::RangeRef> block = core::RangeRef::parse_a1(where.rest);
    if (!block) return CommandError::invalid_params(kSelectData, "not a range");
    // Checked before building, so an oversized range is turned away before its series are made.
    if (block->cell_count() > kMaxChartCells)
      return CommandError::invalid_params(kSelectData, "range too large for a chart");
    const model::Sheet* source = wb.sheet(where.sheet);
    if (source == nullptr) return CommandError::invalid_params(kSelectData, "no such sheet");
    NewData made;
    // An explicit `byRows` wins; otherwise the direction is worked out from the range itself.
    made.by_rows = arg_bool(params, "byRows").value_or(series_in_rows(*block));
    made.series = build_chart_series(wb, *source, ChartBlock::of(*block), made.by_rows);
    // The sheet name is always written into the source, even when the text had no prefix, so the
    // chart does not depend on which sheet is active later.
    made.source = formula::quote_sheet_name(source->name) + "!" + block->to_a1();
    data = std::move(made);
  }

  // Outer: given or not; inner: the text, none clearing every series'.
  std::optional<std::optional<std::string>> categories;
  if (const std::optional<std::string> given = arg_str(params, "categories")) {
    std::string_view text = core::trim_white_space(*given);
    while (!text.empty() && text.front() == '=') text.remove_prefix(1);
    // Empty text, or just an equals sign, asks for the categories to be cleared.
    if (text.empty()) {
      // Sets the outer optional with nothing inside. Assigning `std::nullopt` would instead empty
      // the outer one, which means "not given", and the clearing would be lost.
      categories.emplace(std::nullopt);
    } else {
      YXO_CMD_ASSIGN_OR_RETURN(const SheetText where, split_on_sheet(wb, text));
      const std::optional<core::RangeRef> block = core::RangeRef::parse_a1(where.rest);
      if (!block) return CommandError::invalid_params(kSelectData, "`categories` is not a range");
      const model::Sheet* source = wb.sheet(where.sheet);
      if (source == nullptr) return CommandError::invalid_params(kSelectData, "no such sheet");
      // With a sheet named Data active, "=B2:B5" is stored as Data!$B$2:$B$5.
      categories.emplace(formula::quote_sheet_name(source->name) + "!" + absolute_cell(block->start) + ":" +
                         absolute_cell(block->end));
    }
  }

  const std::vector<std::size_t> remove = series_positions(params);
  const std::optional<bool> show_hidden = arg_bool(params, "showHiddenData");
  // `showHiddenData` on its own is enough to go ahead. An empty `removeSeries`, or one without a
  // usable number, counts as not given.
  if (!data && !categories && remove.empty() && !show_hidden)
    return CommandError::invalid_params(kSelectData, "missing `range`, `categories` or `removeSeries`");

  // The order matters: a new range replaces the series first, so `removeSeries` positions refer to
  // the new ones, and categories come after that so they reach each series that is left.
  return run_chart_edit(engine, params, [&](model::Chart& chart) -> CommandStatus {
    if (data) {
      chart.series = data->series;
      promote_scatter_x_values(chart.kind, chart.series);
      chart.source = data->source;
      chart.by_rows = data->by_rows;
    }
    // Goes from the highest position down so that an erase does not shift the ones still to come.
    // The last series is never removed: with two series and positions 0 and 1, series 1 goes and
    // series 0 stays.
    for (auto it = remove.rbegin(); it != remove.rend(); ++it)
      if (*it < chart.series.size() && chart.series.size() > 1)
        chart.series.erase(chart.series.begin() + static_cast<std::ptrdiff_t>(*it));
    if (categories)
      for (model::Series& s : chart.series) s.categories = *categories;
    if (show_hidden) chart.show_hidden_data = *show_hidden;
    return CommandOk{};
  });
}

// Runs the chart-properties handler itself rather than the dispatcher, so
// the change is journaled and undone once, under this command; it hands on
// only the members this command takes.
CommandResult<JsonValue> change_chart_type_command(Engine& engine, const JsonValue& params) {
  // The properties handler would apply other members too, so only these three are copied across;
  // anything else in `params` is dropped without an error.
  JsonValue taken = JsonValue::object();
  for (const JsonValue::Member& member : params.members()) {
    if (member.first == "chart" || member.first == "type" || member.first == "subtype") taken.set(member.first, member.second);
  }
  return chart_set_command(engine, taken);
}

// Sets the fill colour of one series, the first by default. Colour text that is missing or cannot
// be read removes the series' own colour.
CommandResult<JsonValue> format_selection_command(Engine& engine, const JsonValue& params) {
  const std::size_t series = arg_u32(params, "series").value_or(0);
  const std::optional<std::string> text = arg_str(params, "color");
  const std::optional<model::Color> color = text ? model::parse_hex_color(*text) : std::nullopt;
  return run_chart_edit(engine, params, [&](model::Chart& chart) -> CommandStatus {
    // A series number past the end changes nothing and still succeeds, unlike
    // `set_series_outline`, which reports it.
    if (series < chart.series.size()) chart.series[series].color = color;
    return CommandOk{};
  });
}

// Runs `edit` on one shape of the active sheet inside one edit. `edit` returns nothing, so
// whatever might fail has to be checked by the caller beforehand.
CommandResult<JsonValue> edit_shape_by_id(Engine& engine, const JsonValue& params,
                                          const std::function<void(model::Shape&)>& edit) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const std::uint64_t sheet_index = doc->workbook->active_sheet;
  const std::optional<std::uint32_t> id = arg_u32(params, "id");
  YXO_CMD_TRY(check_objects_unprotected(engine, sheet_index));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    model::Shape* shape = nullptr;
    if (!id) {
      // Without an id the last shape in the list is taken, the one at the front of its kind.
      if (!sheet->shapes.empty()) shape = &sheet->shapes.back();
    } else {
      for (model::Shape& s : sheet->shapes)
        if (s.id == *id) {
          shape = &s;
          break;
        }
    }
    // Reached when the id matches no shape, and also when no id was given and the sheet has no
    // shapes.
    if (shape == nullptr) return CommandError::invalid_params("shape", "no such shape");
    edit(*shape);
    return JsonValue();
  });
}

namespace {

std::optional<model::LineDash> line_dash_named(std::string_view name) {
  using D = model::LineDash;
  // Compares with the model's own variant names, so the spelling and case must match exactly. A
  // dash style has to be in this list to be selectable by name.
  for (D dash : {D::Solid, D::Dot, D::Dash, D::LgDash, D::DashDot, D::LgDashDot, D::LgDashDotDot, D::SysDash,
                 D::SysDot, D::SysDashDot, D::SysDashDotDot})
    if (model::variant_name(dash) == name) return dash;
  return std::nullopt;
}

// The outline of series `series` of the target chart: its colour (none
// gives back the chart's own), and its width and dash when given.
CommandResult<JsonValue> set_series_outline(Engine& engine, const JsonValue& params, std::size_t series,
                                            std::optional<model::Color> color) {
  const std::optional<double> width = arg_f64(params, "width");
  const std::optional<std::string> dash_text = arg_str(params, "dash");
  const std::optional<model::LineDash> dash = dash_text ? line_dash_named(*dash_text) : std::nullopt;
  // An unknown dash is refused before the edit, so that a misspelt name does not leave the outline
  // half changed.
  if (dash_text && !dash) return CommandError::invalid_params("chart.shapeOutline", "unknown `dash` \"" + *dash_text + "\"");
  return run_chart_edit(engine, params, [&](model::Chart& chart) -> CommandStatus {
    if (series >= chart.series.size()) {
      return CommandError::invalid_params("chart.shapeOutline", "the chart has no series " + std::to_string(series) +
                                                                    " (it has " + std::to_string(chart.series.size()) +
                                                                    ")");
    }
    model::Series& target = chart.series[series];
    // The colour is written on each call, even when it is none, while width and dash keep their
    // old values unless given. Changing only the width therefore also resets the outline colour.
    target.outline_color = color;
    if (width) target.outline_width = static_cast<float>(*width);
    if (dash) target.outline_dash = dash;
    return CommandOk{};
  });
}

}  // namespace

CommandResult<JsonValue> shape_outline_command(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> text = arg_str(params, "color");
  const std::optional<model::Color> parsed = text ? model::parse_hex_color(*text) : std::nullopt;
  // Exactly "shape" outlines a drawing shape; any other kind, or none, a chart series.
  if (arg_str(params, "kind") == std::optional<std::string>("shape")) {
    // A shape's line always holds a colour, so missing or unreadable text becomes the automatic
    // one; a series outline below can hold none at all.
    const model::Color color = parsed.value_or(model::Color::automatic());
    return edit_shape_by_id(engine, params, [&](model::Shape& shape) { shape.line = color; });
  }
  return set_series_outline(engine, params, arg_u32(params, "series").value_or(0), parsed);
}

// Settles the destination sheet, then the cell on it, then checks protection, and only then edits.
// The cell has to wait for the sheet because `at` is resolved against the destination.
CommandResult<JsonValue> chart_move(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const ChartTarget target, resolve_chart_arg(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  std::uint64_t destination = target.sheet;
  // A value that is neither null nor text is left to the general sheet lookup, while text is
  // matched as a sheet name below. Without either, the chart stays on its sheet.
  if (const JsonValue* given = params.find("sheet"); given != nullptr && !given->is_null() && !given->is_string()) {
    YXO_CMD_ASSIGN_OR_RETURN(destination, resolve_sheet(engine, params));
  } else if (const std::optional<std::string> name = arg_str(params, "sheet")) {
    const std::optional<std::size_t> found = doc->workbook->sheet_index_by_name(*name);
    if (!found) return CommandError::invalid_params("chart.move", "no such sheet");
    destination = *found;
  }
  std::optional<core::CellRef> at;
  if (const JsonValue* given = params.find("at"); given != nullptr && !given->is_null()) {
    YXO_CMD_ASSIGN_OR_RETURN(at, resolve_cell(engine, params, "at", destination));
  }
  YXO_CMD_TRY(check_objects_unprotected(engine, target.sheet));
  // Moving takes a chart from one sheet and adds it to another, so both must be unprotected; the
  // second check is skipped when they are the same sheet.
  if (destination != target.sheet) YXO_CMD_TRY(check_objects_unprotected(engine, destination));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    CommandResult<model::Sheet*> source = sheet_mut_checked(ctx.workbook, target.sheet);
    if (!source.ok() || target.position >= source.value()->charts.size())
      return CommandError::invalid_params("chart.move", "no such sheet");
    // Moved out before the erase destroys its slot. Even on the same sheet the chart is taken out
    // and appended again, so it ends up last in the list, in front of the other charts.
    model::Chart chart = std::move(source.value()->charts[target.position]);
    source.value()->charts.erase(source.value()->charts.begin() + static_cast<std::ptrdiff_t>(target.position));
    CommandResult<model::Sheet*> sheet = sheet_mut_checked(ctx.workbook, destination);
    if (!sheet.ok()) return CommandError::invalid_params("chart.move", "no such sheet");
    // Only the anchor cell changes; the offset inside the cell and the size come along, and
    // without `at` the chart keeps the same cell address on the new sheet.
    if (at) chart.anchor.cell = *at;
    sheet.value()->charts.push_back(std::move(chart));
    return JsonValue();
  });
}

// Only the exact kind "shape" fills a drawing shape; anything else, or no kind, colours a chart
// series through `format_selection_command`.
CommandResult<JsonValue> chart_shape_fill(Engine& engine, const JsonValue& params) {
  if (arg_str(params, "kind") != std::optional<std::string>("shape")) return format_selection_command(engine, params);
  const std::optional<std::string> text = arg_str(params, "color");
  // Missing and unreadable colour text both end as the automatic colour, so the command does not
  // fail over the colour.
  const model::Color color = (text ? model::parse_hex_color(*text) : std::nullopt).value_or(model::Color::automatic());
  return edit_shape_by_id(engine, params, [&color](model::Shape& shape) { shape.fill = color; });
}

}  // namespace tabloom::engine
