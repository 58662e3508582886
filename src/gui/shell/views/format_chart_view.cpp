// The Format Chart pane's body while a chart is selected: its title, type
// and legend, data labels, gridlines and axis titles, error bars, the
// series' fills, colours and quick layouts, and its size. Every change is
// one command; typed texts go when the field is left, the size fields when
// the drag or the typing ends, never one a frame.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/document.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/pane_host.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/internal/app_commands.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/panes/internal/task_panes.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/side_panes.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/shell/internal/widgets.h"
#include "gui/views/format_chart/format_chart.h"
#include "gui/views/internal/dialog_context.h"
#include "model/chart.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

// A section's header, named for the control channel by its title; `key` is
// the catalogue's text for it where the title alone names something else too.
bool section_header(PaneHost& panes, const char* title, const char* key = nullptr) {
  // The control's name is built from the bare title even when `key` supplies the shown text, so
  // "Format Chart|Series" changes what the header reads and leaves the name
  // "formatChart.section.Series".
  const bool open = ui::collapsing_header(ui::tr(key != nullptr ? key : title));
  note_pane_control(panes, std::string("formatChart.section.") + title, title);
  return open;
}

// The chart's series as resolved, from the objects layer's cache of this snapshot.
std::shared_ptr<const chart::ResolvedChart> resolved_chart(const PaneParts& parts, const engine::Document& doc,
                                                           const model::Chart& chart) {
  // The cache is asked with the active sheet's index, so `chart` must be one of that sheet's
  // charts. Callers also check the result for null.
  return objects::object_layer(parts.objects).charts.resolved(doc.workbook, doc.workbook->active_sheet, chart);
}

// The small text style of the series' values.
constexpr float kSeriesValuePoints = 11.5f;
// The bounds of a chart's width and height in the Size fields.
constexpr float kChartSideMin = 40.0f;
constexpr float kChartSideMax = 4000.0f;

// Starts the parameters of each command sent from this pane. The chart goes by id, and the caller
// adds just the fields it wants changed.
core::json::JsonValue chart_params(std::uint32_t id) {
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("chart", id);
  return p;
}

// The Size section: "Width" and "Height" over one draft of the pair, kept
// while either field is dragged or typed into. Letting go of a field or
// leaving it sends both numbers, changed or not; Escape sends nothing and
// the fields show the chart's size again.
void chart_size_section(const PaneParts& parts, const model::Chart& chart) {
  // The chart's id is part of the key, so a half-typed size is not shown for another chart when
  // the selection moves.
  const std::string key = "formatChart.size:" + std::to_string(chart.id);
  float size[2] = {chart.anchor.width, chart.anchor.height};
  // A draft is two numbers with a space between, as "480.000000 320.500000". The first strtof
  // stops at the space and leaves `end` there; the second skips the space and reads the height.
  if (const auto it = parts.panes.pane_drafts.find(key); it != parts.panes.pane_drafts.end()) {
    char* end = nullptr;
    size[0] = std::strtof(it->second.c_str(), &end);
    size[1] = std::strtof(end, nullptr);
  }
  // Both flags gather over the two fields and are acted on after the loop, because the pair shares
  // one draft and goes out as one command.
  bool ended = false, editing = false;
  const char* const labels[] = {"Width", "Height"};
  const char* const fields[] = {"width", "height"};
  const float column = label_column_width({ui::tr(labels[0]), ui::tr(labels[1])}, 90);
  for (int i = 0; i < 2; ++i) {
    ui::field_label(ui::tr(labels[i]));
    ImGui::SameLine(column);
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x, 40.0f));
    // AlwaysClamp holds typed numbers to the bounds as well; without it the toolkit limits
    // dragging alone.
    ImGui::DragFloat((std::string("##") + fields[i]).c_str(), &size[i], 1.0f, kChartSideMin, kChartSideMax, "%g",
                     ImGuiSliderFlags_AlwaysClamp);
    // These two queries concern the item submitted last, so they must stay behind the DragFloat
    // with no other widget in between.
    ended = ended || ImGui::IsItemDeactivated();
    editing = editing || ImGui::IsItemActive();
    note_pane_control(parts.panes, std::string("formatChart.") + fields[i], labels[i]);
  }
  // The end of an edit is tested first: when the keyboard moves straight from one field to the
  // other, one may end as the other becomes active, and the finished pair must still be sent.
  if (ended) {
    // Dropped before the command runs, so Escape and a refusal both end with the fields showing
    // the chart's own size on the next frame.
    parts.panes.pane_drafts.erase(key);
    if (key_pressed(Key::Escape)) return;
    core::json::JsonValue p = chart_params(chart.id);
    // Clamped again because the number that was not edited comes straight from the anchor. A chart
    // 30 wide whose height is dragged to 200 is sent as width 40, height 200.
    p.set("height", static_cast<double>(std::clamp(size[1], kChartSideMin, kChartSideMax)));
    p.set("width", static_cast<double>(std::clamp(size[0], kChartSideMin, kChartSideMax)));
    (void)run_pane_command(parts.panes, parts.ctx.commands, "chart.set", std::move(p));
  } else if (editing) {
    // The locals are filled anew from the chart on each frame, so an unfinished edit survives to
    // the next frame through this draft alone.
    parts.panes.pane_drafts[key] = std::to_string(size[0]) + " " + std::to_string(size[1]);
  } else {
    parts.panes.pane_drafts.erase(key);
  }
}

// The Chart Title section: the typed title is kept while the field has the
// keyboard and after a refusal; leaving the field sends it, also unchanged
// or empty; Escape drops it.
void chart_title_section(const PaneParts& parts, const model::Chart& chart, float width) {
  const std::string key = "formatChart.title:" + std::to_string(chart.id);
  // Seeds the draft from the stored title on the first frame and after each erase. A chart without
  // a title is edited as an empty text.
  if (!parts.panes.pane_drafts.contains(key)) parts.panes.pane_drafts[key] = chart.title.value_or("");
  // A reference into the map, edited in place by the field. It must not be used once the entry has
  // been erased.
  std::string& draft = parts.panes.pane_drafts[key];
  edit_text("##title", draft, width);
  note_pane_control(parts.panes, "formatChart.chartTitle", "Chart Title");
  if (ImGui::IsItemDeactivated()) {
    if (key_pressed(Key::Escape)) {
      parts.panes.pane_drafts.erase(key);
      return;
    }
    core::json::JsonValue p = chart_params(chart.id);
    p.set("title", draft);
    // The draft goes when the command succeeds. After a refusal it stays, and while `pane_error`
    // is set the branch below leaves it alone although it differs from the stored title.
    if (run_pane_command(parts.panes, parts.ctx.commands, "chart.set", std::move(p)))
      parts.panes.pane_drafts.erase(key);
  } else if (!ImGui::IsItemActive() && draft != chart.title.value_or("") && !parts.panes.pane_error) {
    // Changed elsewhere (undo, another view): show the stored title.
    parts.panes.pane_drafts.erase(key);
  }
}

// One chart type choice: its label, the type and subtype chart.set takes,
// and the kind that highlights it.
struct ChartTypeChoice {
  // The catalogue's key for the shown text, also passed on untranslated when the control is noted.
  const char* label;
  const char* type;
  // Empty for a type's plain form; it is still sent, as an empty text.
  const char* subtype;
  // Compared with the chart's kind for the highlight and not sent. A chart of a kind outside the
  // table below has no choice highlighted.
  model::ChartKind kind;
};
constexpr ChartTypeChoice kChartTypes[] = {
    {"Column", "column", "", model::ChartKind::ColumnClustered},
    {"Stacked Column", "column", "stacked", model::ChartKind::ColumnStacked},
    {"100% Stacked Column", "column", "stacked100", model::ChartKind::ColumnStacked100},
    {"Bar", "bar", "", model::ChartKind::BarClustered},
    {"Stacked Bar", "bar", "stacked", model::ChartKind::BarStacked},
    {"100% Stacked Bar", "bar", "stacked100", model::ChartKind::BarStacked100},
    {"Line", "line", "markers", model::ChartKind::LineMarkers},
    {"Stacked Line", "line", "stacked", model::ChartKind::LineStacked},
    {"Area", "area", "", model::ChartKind::Area},
    {"Stacked Area", "area", "stacked", model::ChartKind::AreaStacked},
    {"100% Stacked Area", "area", "stacked100", model::ChartKind::AreaStacked100},
    {"Pie", "pie", "", model::ChartKind::Pie},
    {"Doughnut", "doughnut", "", model::ChartKind::Doughnut},
    {"Scatter", "scatter", "", model::ChartKind::Scatter},
    {"Radar", "radar", "", model::ChartKind::Radar},
};

// One legend position: `value` is what chart.set takes and also ends the control's name, while
// `pos` is compared with the chart's legend for the highlight.
struct LegendChoice {
  const char* label;
  const char* value;
  model::LegendPos pos;
};
constexpr LegendChoice kLegends[] = {{"None", "none", model::LegendPos::None},
                                     {"Bottom", "bottom", model::LegendPos::Bottom},
                                     {"Top", "top", model::LegendPos::Top},
                                     {"Left", "left", model::LegendPos::Left},
                                     {"Right", "right", model::LegendPos::Right}};

// These names are sent to chart.changeColors as they stand and shown untranslated, so changing one
// changes the command too.
constexpr const char* kPalettes[] = {"colorful", "monochrome", "accent1", "accent2",
                                     "accent3",  "accent4",    "accent5", "accent6"};

// Selectable labels in a row that wraps onto further lines at the pane's width.
bool wrapped_choice(const i18n::ShownText& text, bool on, const std::string& id, float& used, float width) {
  const float w = ui::text_width(text) + ImGui::GetStyle().FramePadding.x * 2 + 4;
  // `used` is the width taken on the current line, carried between calls by the caller and
  // starting at 0. With a width of 200, a spacing of 8 and labels 90 wide, the second fits (98 +
  // 90 = 188), and the third (196 + 90) starts a new line. A label wider than the pane still gets
  // a line, since the first on a line is not tested.
  if (used > 0 && used + w <= width) {
    ImGui::SameLine();
  } else {
    used = 0;
  }
  used += w + ImGui::GetStyle().ItemSpacing.x;
  return ui::selectable(text, on, id, 0, w);
}

void chart_type_section(const PaneParts& parts, const model::Chart& chart, float width) {
  float used = 0;
  for (const ChartTypeChoice& c : kChartTypes) {
    // Type and subtype together tell the choices apart: "formatChart.type.column.stacked". An
    // empty subtype leaves the dot at the end, as in "formatChart.type.pie.".
    const std::string id = std::string("formatChart.type.") + c.type + "." + c.subtype;
    if (wrapped_choice(ui::tr(c.label), chart.kind == c.kind, id, used, width)) {
      core::json::JsonValue p = chart_params(chart.id);
      p.set("type", c.type);
      p.set("subtype", c.subtype);
      (void)run_pane_command(parts.panes, parts.ctx.commands, "chart.set", std::move(p));
    }
    note_pane_control(parts.panes, id, c.label);
  }
}

void chart_legend_section(const PaneParts& parts, const model::Chart& chart, float width) {
  float used = 0;
  for (const LegendChoice& c : kLegends) {
    const std::string id = std::string("formatChart.legend.") + c.value;
    // The highlight is read from the chart and not kept here, so it follows undo and changes made
    // in other views.
    if (wrapped_choice(ui::tr(c.label), chart.legend == c.pos, id, used, width)) {
      core::json::JsonValue p = chart_params(chart.id);
      p.set("legend", c.value);
      (void)run_pane_command(parts.panes, parts.ctx.commands, "chart.set", std::move(p));
    }
    note_pane_control(parts.panes, id, c.label);
  }
}

// An axis title row: the text as typed goes on leaving the field; an empty
// one takes the title away.
void axis_title_field(const PaneParts& parts, const model::Chart& chart, bool x_axis, float width) {
  const char* label = x_axis ? "Horizontal axis title:" : "Vertical axis title:";
  // Serves both as the command's field and as the end of the control's name.
  const char* key = x_axis ? "xTitle" : "yTitle";
  ui::label(ui::tr(label));
  const std::optional<std::string>& stored = x_axis ? chart.x_title : chart.y_title;
  // With the chart's id in it, text being typed for one chart is not taken over by the next one
  // selected.
  const std::string id = std::string(x_axis ? "tabloom.chart_x_title" : "tabloom.chart_y_title") + "." + std::to_string(chart.id);
  const std::optional<std::string> committed = draft_text_field(id.c_str(), stored.value_or(""), width);
  note_pane_control(parts.panes, std::string("formatChart.") + key, label);
  // No value means there is nothing to send this frame. An empty text is a value and goes on, to
  // take the title away.
  if (!committed) return;
  core::json::JsonValue p = chart_params(chart.id);
  // An emptied field is sent as a default JsonValue and not as an empty text, unlike the chart
  // title, which sends its text as it is.
  p.set(key, committed->empty() ? core::json::JsonValue() : core::json::JsonValue(*committed));
  (void)run_pane_command(parts.panes, parts.ctx.commands, "chart.set", std::move(p));
}

// One series' name with its four error bar buttons. `series` is the zero-based index in the
// chart's list, used in both the control names and the command.
void error_bar_row(const PaneParts& parts, const model::Chart& chart, std::string_view name, std::size_t series) {
  ui::label(ui::as_is(name, ui::AsIs::Name));
  struct Bar {
    const char* label;
    // Null marks the button that removes the bars.
    const char* type;
    // 0 means that no value is sent with the type.
    double value;
  };
  const Bar bars[] = {{"Standard Error", "standardError", 0}, {"5%", "percentage", 5.0}, {"Fixed 1", "fixed", 1.0}, {"Remove", nullptr, 0}};
  for (const Bar& b : bars) {
    ImGui::SameLine();
    const std::string id = "formatChart.errorBars." + std::to_string(series) + "." + b.label;
    // "5%" is a number, shown as written in every language.
    const bool pressed = ui::small_button(b.value == 5.0 ? ui::as_is(b.label, ui::AsIs::Name) : ui::tr(b.label), id);
    note_pane_control(parts.panes, id, b.label);
    // Tested after the button has been noted, so that buttons not pressed are noted too.
    if (!pressed) continue;
    core::json::JsonValue p = chart_params(chart.id);
    p.set("element", "errorBars");
    p.set("series", static_cast<std::uint64_t>(series));
    if (b.type == nullptr) {
      // Removing sends "on" as false with neither a type nor a value.
      p.set("on", false);
    } else {
      p.set("type", b.type);
      // "Fixed 1" on the second series sends series 1, type "fixed" and value 1; "Standard Error"
      // sends its type alone.
      if (b.value != 0) p.set("value", b.value);
    }
    (void)run_pane_command(parts.panes, parts.ctx.commands, "chart.addElement", std::move(p));
  }
}

// Draws one series of the Series section. `series` must be a valid index into the chart's own
// list, as its values are read from there; the name and colour come resolved from the caller.
void series_row(const PaneParts& parts, const model::Chart& chart, const model::Theme& theme, std::string_view name,
                view::Rgba colour, std::size_t series) {
  // The swatch, the name, the values and Fill… centred on one row as high as the button.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float row = ImGui::GetFrameHeight();
  // Centres the 14-pixel swatch: in a row 20 high it starts 3 below the row's top.
  const float top = at.y + (row - 14) / 2;
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x, top), ImVec2(at.x + 14, top + 14),
                                            IM_COL32(colour.r, colour.g, colour.b, 255), 2.0f);
  // Drawing on the draw list takes no room in the layout, so an empty item of the same width holds
  // the swatch's place and gives SameLine something to follow.
  ImGui::Dummy(ImVec2(14, row));
  ImGui::SameLine();
  // Lowers the name's text to the line of the button's text; otherwise it would sit at the top of
  // the row.
  ImGui::AlignTextToFramePadding();
  ui::label(ui::as_is(name, ui::AsIs::Name));
  ImGui::SameLine();
  // The series' values in the small text style, grey.
  const ui::ShownText values = ui::as_is(chart.series[series].values, ui::AsIs::Name);
  const UiFont small = ui_font(kSeriesValuePoints, values.shown());
  // A huge maximum width and a wrap width of 0 measure the values as one unbroken line, however
  // long the range text is.
  const ImVec2 extent = small.font->CalcTextSizeA(small.pixels, 1e9f, 0, chart.series[series].values.c_str());
  // Read before the Dummy below, which moves the cursor on past the place where the text is to be
  // drawn.
  const ImVec2 place = ImGui::GetCursorScreenPos();
  const float line = ImGui::GetFrameHeight();
  ImGui::Dummy(ImVec2(extent.x, line));
  ui::text_at(ImGui::GetWindowDrawList(), small.font, small.pixels, place.x, place.y + (line - extent.y) / 2,
              im_colour(Palette::of(effective_dark(parts.ctx.ui_state, parts.display)).text_secondary), values);
  ImGui::SameLine();
  const std::string id = "formatChart.fill." + std::to_string(series);
  // Each series has its own popup name; with a shared one, the menu opened from one row would be
  // drawn by the other rows as well.
  const std::string popup = id + ".menu";
  if (ui::small_button(ui::tr("Fill\u2026"), id)) ImGui::OpenPopup(popup.c_str());
  note_pane_control(parts.panes, id, "Fill\u2026");
  if (ImGui::BeginPopup(popup.c_str())) {
    if (const std::optional<std::string> chosen = color_palette_menu(theme, ui::tr("Automatic"))) {
      core::json::JsonValue p = chart_params(chart.id);
      p.set("series", static_cast<std::uint64_t>(series));
      // The choice "none" is sent as a default JsonValue in place of a colour text.
      p.set("color", *chosen == "none" ? core::json::JsonValue() : core::json::JsonValue(*chosen));
      (void)run_pane_command(parts.panes, parts.ctx.commands, "chart.formatSelection", std::move(p));
      ImGui::CloseCurrentPopup();
    }
    // Belongs inside the branch: the toolkit wants EndPopup just when BeginPopup returned true.
    ImGui::EndPopup();
  }
}

void colors_and_layout_section(const PaneParts& parts, const model::Chart& chart, float width) {
  float used = 0;
  for (const char* palette : kPalettes) {
    const std::string id = std::string("formatChart.palette.") + palette;
    // No palette is shown as chosen: these work as buttons that send a command, and the chart's
    // present palette is not looked up.
    if (wrapped_choice(ui::as_is(palette, ui::AsIs::Name), false, id, used, width)) {
      core::json::JsonValue p = chart_params(chart.id);
      p.set("palette", palette);
      (void)run_pane_command(parts.panes, parts.ctx.commands, "chart.changeColors", std::move(p));
    }
    note_pane_control(parts.panes, id, palette);
  }
  for (int n = 1; n <= 6; ++n) {
    // The first button starts a line of its own under the palettes; the other five follow on that
    // line without wrapping.
    if (n > 1) ImGui::SameLine();
    const std::string id = "formatChart.layout." + std::to_string(n);
    const std::string text = "Layout " + std::to_string(n);
    if (ui::small_button(ui::as_is(text, ui::AsIs::Name), id)) {
      core::json::JsonValue p = chart_params(chart.id);
      // Layouts are sent counting from 1, while series indices in the other commands count from 0.
      p.set("layout", static_cast<std::uint64_t>(n));
      (void)run_pane_command(parts.panes, parts.ctx.commands, "chart.quickLayout", std::move(p));
    }
    note_pane_control(parts.panes, id, text);
  }
}

}  // namespace

// Finds the selected chart anew on each frame and hands it to the sections that are open. They
// read the chart directly and change it through commands, keeping nothing but unfinished text and
// sizes in the pane's drafts.
void draw_format_chart_pane(const PaneParts& parts) {
  if (!parts.ctx.sheet_view.selected_chart) {
    pane_label(ui::tr(kPaneNoChart));
    return;
  }
  const engine::Document* doc = parts.ctx.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const model::Chart* chart = nullptr;
  if (sheet != nullptr) {
    for (const model::Chart& c : sheet->charts)
      if (c.id == *parts.ctx.sheet_view.selected_chart) chart = &c;
  }
  // Reached with no document, with no active sheet, and when the selected id is not among the
  // active sheet's charts, as after a deletion.
  if (chart == nullptr) {
    ui::label(ui::tr(kPaneChartGone));
    return;
  }
  pane_error_line(parts.panes, effective_dark(parts.ctx.ui_state, parts.display));
  // Measured once, before the first header, and shared by the sections that wrap labels or size a
  // text field.
  const float width = ImGui::GetContentRegionAvail().x;
  // Every section starts closed; the toolkit remembers which the user opened.
  if (section_header(parts.panes, "Chart Title")) chart_title_section(parts, *chart, width);
  if (section_header(parts.panes, "Chart Type")) chart_type_section(parts, *chart, width);
  if (section_header(parts.panes, "Legend")) chart_legend_section(parts, *chart, width);
  if (section_header(parts.panes, "Elements")) {
    // A copy for the checkbox to flip. The chart itself changes through the command, so after a
    // refusal the next frame shows the stored state again.
    bool labels = chart->data_labels;
    if (ui::checkbox(ui::tr("Data Labels"), &labels)) {
      core::json::JsonValue p = chart_params(chart->id);
      p.set("dataLabels", labels);
      (void)run_pane_command(parts.panes, parts.ctx.commands, "chart.set", std::move(p));
    }
    note_pane_control(parts.panes, "formatChart.dataLabels", "Data Labels");
    bool gridlines = chart->gridlines;
    if (ui::checkbox(ui::tr("Gridlines"), &gridlines)) {
      core::json::JsonValue p = chart_params(chart->id);
      p.set("gridlines", gridlines);
      (void)run_pane_command(parts.panes, parts.ctx.commands, "chart.set", std::move(p));
    }
    note_pane_control(parts.panes, "formatChart.gridlines", "Gridlines");
    axis_title_field(parts, *chart, true, width);
    axis_title_field(parts, *chart, false, width);
  }
  const bool error_bars = section_header(parts.panes, "Error Bars");
  if (error_bars) {
    // Asked for inside the open section, so a closed one costs no resolving.
    const std::shared_ptr<const chart::ResolvedChart> resolved = resolved_chart(parts, *doc, *chart);
    for (std::size_t i = 0; i < chart->series.size(); ++i) {
      // The resolved chart may be absent or hold fewer series than the model. The rows follow the
      // model's list, so each series keeps its buttons, under the plain name "Series" if need be.
      const bool named = resolved && i < resolved->series.size();
      error_bar_row(parts, *chart, named ? std::string_view(resolved->series[i].name) : std::string_view("Series"), i);
    }
  }
  // "Series" alone is the Fill Series dialog's title.
  if (section_header(parts.panes, "Series", "Format Chart|Series")) {
    const std::shared_ptr<const chart::ResolvedChart> resolved = resolved_chart(parts, *doc, *chart);
    for (std::size_t i = 0; i < chart->series.size(); ++i) {
      const bool known = resolved && i < resolved->series.size();
      // Without a resolved name the row is numbered from 1, so index 1 reads "Series 2". The index
      // passed on to series_row stays zero-based.
      const std::string name = known ? resolved->series[i].name : "Series " + std::to_string(i + 1);
      const view::Rgba colour = known ? view::Rgba{resolved->series[i].color.r, resolved->series[i].color.g,
                                                   resolved->series[i].color.b, 255}
                                      : fixed_colours::kUnknownSeries;
      series_row(parts, *chart, doc->workbook->theme, name, colour, i);
    }
  }
  if (section_header(parts.panes, "Colors & Layout")) colors_and_layout_section(parts, *chart, width);
  if (section_header(parts.panes, "Size")) chart_size_section(parts, *chart);
}

}  // namespace tabloom::gui
