// Format Cells' Number, Border and Fill tabs without a window: the sample
// through the edited code, the selection's edges (read, toggled, preset)
// sent as edges of the range so an outline stays an outline, the preview's
// hit test, gradient stops; F4 on a picked reference; Save Changes for a
// CSV file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app_harness.h"
#include "dialog_frames.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/dialogs/format_cells/internal/borders.h"
#include "gui/dialogs/format_cells/internal/gradient.h"
#include "gui/dialogs/format_cells/internal/state.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/dialogs/host/internal/pick.h"
#include "gui/ribbon/internal/number_format_box.h"
#include "gui/dialogs/small/internal/state.h"
#include "gui/i18n/shown_text.h"
#include "gui/i18n/translate.h"
#include "gui/shell/internal/toolkit_input.h"
#include "io/builtin_codecs.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

void run_tab_command(Harness& h, std::string_view command, std::string_view json) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, command, object_of(json));
  ASSERT_TRUE(r.ok()) << command << ": " << r.error();
}

const model::Borders& borders_at(Harness& h, std::string_view a1) {
  const model::Workbook& wb = *h.app.engine.active_document()->workbook;
  const core::CellRef c = core::CellRef::parse_a1(a1).value();
  return wb.styles.get(wb.active()->style_at(c.row, c.col)).borders;
}

// "tblr" of the sides with a line.
std::string sides_at(Harness& h, std::string_view a1) {
  const model::Borders& b = borders_at(h, a1);
  std::string out;
  if (!b.top.is_none()) out += 't';
  if (!b.bottom.is_none()) out += 'b';
  if (!b.left.is_none()) out += 'l';
  if (!b.right.is_none()) out += 'r';
  return out;
}

TEST(FormatCellsNumber, TheSampleIsTheActiveCellThroughTheEditedCode) {
  Harness h;
  EXPECT_EQ(number_sample(h.app.engine, "#,##0.00"), "");  // an empty cell shows no sample
  run_tab_command(h, "range.setValues", R"({"range":"A1:A2","values":[[1234.5],["text"]]})");
  run_tab_command(h, "selection.set", R"({"range":"A1"})");
  const std::pair<const char*, const char*> cases[] = {
      {"#,##0.00", "1,234.50"}, {"#,##0", "1,235"}, {"0.00E+00", "1.23E+03"}, {"0%", "123450%"}, {"General", "1234.5"}};
  for (const auto& [code, sample] : cases) EXPECT_EQ(number_sample(h.app.engine, code), sample) << code;
  run_tab_command(h, "selection.set", R"({"range":"A2"})");
  EXPECT_EQ(number_sample(h.app.engine, "0.00;-0.00;0;\"<\"@\">\""), "<text>");
}

// The dialog's controls as one frame of it drew them.
std::vector<DialogControl> fc_drawn_format_cells(Harness& h) {
  HeadlessToolkit toolkit(900, 800);
  std::vector<DialogControl> out;
  for (int i = 0; i < 2; ++i) {
    toolkit.frame({}, [&h] {
      begin_dialog_controls();
      (void)test::draw_dialog_body_in_place(h.app);
      end_dialog_controls();
    });
  }
  return last_dialog_controls();
}

std::vector<std::string> fc_selected_rows(const std::vector<DialogControl>& controls) {
  std::vector<std::string> out;
  for (const DialogControl& c : controls)
    if (c.kind == DialogControl::Kind::Row && c.on) out.push_back(c.caption);
  return out;
}

// Every named format the ribbon's box gives a cell is that cell's category
// in the Number tab: both read the engine's one table.
TEST(FormatCellsNumber, EachNamedFormatOfTheRibbonIsTheCategoryShown) {
  Harness h;
  run_tab_command(h, "range.setValues", R"({"range":"A1","values":[[45000.25]]})");
  ASSERT_EQ(number_format_presets().size(), 11u);
  for (const NumberFormatPreset& preset : number_format_presets()) {
    SCOPED_TRACE(std::string(preset.name));
    JsonValue p = JsonValue::object();
    p.set("range", "A1");
    p.set("format", std::string(preset.name));
    ASSERT_TRUE(engine::execute(h.app.engine, "home.numberFormat", p).ok());
    run_tab_command(h, "selection.set", R"({"range":"A1"})");
    h.app.run_command("formatCells", object_of(R"({"tab":"Number"})"));
    ASSERT_TRUE(h.app.dialog.has_value());
    // The tab strip's "Number", then the category.
    EXPECT_EQ(fc_selected_rows(fc_drawn_format_cells(h)), (std::vector<std::string>{"Number", std::string(preset.name)}));
    h.app.dialog.reset();
  }
  // A code of none of them selects no category.
  run_tab_command(h, "home.numberFormat", R"({"range":"A1","code":"0.0%"})");
  h.app.run_command("formatCells", object_of(R"({"tab":"Number"})"));
  EXPECT_EQ(fc_selected_rows(fc_drawn_format_cells(h)), (std::vector<std::string>{"Number"}));
}

// The Font tab picks from the font list, not a text box.
TEST(FormatCellsFont, TheFontIsAListOfTheFontNames) {
  Harness h;
  run_tab_command(h, "home.formatCells", R"({"range":"A1","style":{"font":{"name":"Courier New"}}})");
  run_tab_command(h, "selection.set", R"({"range":"A1"})");
  h.app.run_command("formatCells", object_of(R"({"tab":"Font"})"));
  const std::vector<DialogControl> controls = fc_drawn_format_cells(h);
  const auto combo = std::find_if(controls.begin(), controls.end(), [](const DialogControl& c) {
    return c.kind == DialogControl::Kind::ComboBox && c.caption == "Courier New";
  });
  EXPECT_NE(combo, controls.end()) << "no font list showing the cell's font";
}

// Over cells of one style OK sends the whole working style, edited or not,
// and the edit is one undo step; over cells of several styles only what
// changed, so each keeps the rest of its own.
TEST(FormatCellsOk, OneStyleSendsTheWholeStyleAndSeveralOnlyTheChange) {
  Harness h;
  run_tab_command(h, "home.formatCells",
                  R"({"range":"B2:C3","style":{"font":{"bold":true},"num_fmt":"0.00%","align":{"wrap":true}}})");
  run_tab_command(h, "selection.set", R"({"range":"B2:C3","active":"B2"})");
  h.app.run_command("formatCells", object_of(R"({"tab":"Number"})"));
  (void)fc_drawn_format_cells(h);
  FormatCellsDialog* fc = format_cells_of(*h.app.dialog);
  ASSERT_NE(fc, nullptr);
  JsonValue params = format_cells_params(*fc);
  ASSERT_TRUE(params.is_object());
  const JsonValue* style = params.find("style");
  ASSERT_NE(style, nullptr);
  for (const char* member : {"font", "fill", "borders", "align", "num_fmt", "protection"})
    EXPECT_NE(style->find(member), nullptr) << member;
  EXPECT_EQ(*style, JsonValue(dialog_value(*h.app.dialog, "style")));
  EXPECT_TRUE(fc->style.font.bold);
  fc->style.font.italic = true;
  const std::size_t undo = h.app.engine.active_document()->undo.size();
  ASSERT_TRUE(confirm_format_cells(h.ctx()).ok());
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo + 1);
  // (Each edit replaces the workbook: it is looked up anew.)
  const auto style_of = [&](std::uint32_t row, std::uint32_t col) {
    const model::Workbook& wb = *h.app.engine.active_document()->workbook;
    return wb.styles.get(wb.active()->style_at(row, col));
  };
  for (std::uint32_t r = 1; r <= 2; ++r) {
    for (std::uint32_t c = 1; c <= 2; ++c) {
      const model::Style st = style_of(r, c);
      EXPECT_TRUE(st.font.bold && st.font.italic && st.align.wrap) << r << "," << c;
      EXPECT_EQ(st.num_fmt.code(), "0.00%");
    }
  }
  ASSERT_TRUE(engine::execute(h.app.engine, "edit.undo", JsonValue::object()).ok());
  EXPECT_FALSE(style_of(1, 1).font.italic);
  EXPECT_TRUE(style_of(1, 1).font.bold);

  // D2 is another style: a size set over B2:D2 leaves D2's format and B2's bold.
  run_tab_command(h, "home.numberFormat", R"({"range":"D2","code":"#,##0"})");
  run_tab_command(h, "selection.set", R"({"range":"B2:D2","active":"B2"})");
  h.app.run_command("formatCells", object_of(R"({"tab":"Font"})"));
  (void)fc_drawn_format_cells(h);
  fc = format_cells_of(*h.app.dialog);
  ASSERT_NE(fc, nullptr);
  EXPECT_TRUE(format_cells_params(*fc).is_null()) << "several styles left as they were send nothing";
  fc->style.font.size = 20;
  EXPECT_EQ(core::json::to_string(*format_cells_params(*fc).find("style")), R"({"font":{"size":20.0}})");
  ASSERT_TRUE(confirm_format_cells(h.ctx()).ok());
  EXPECT_EQ(style_of(1, 3).num_fmt.code(), "#,##0");
  EXPECT_FALSE(style_of(1, 3).font.bold);
  EXPECT_EQ(style_of(1, 3).font.size, 20.0f);
  EXPECT_TRUE(style_of(1, 1).font.bold);
  EXPECT_EQ(style_of(1, 1).font.size, 20.0f);
}

// The control channel sees the typed state under the names it always used:
// the pen and the preview's place only once there is one, and a value of the
// wrong kind or an unknown name is refused without touching the state.
TEST(FormatCellsState, TheChannelReadsAndSetsTheMembersByName) {
  Harness h;
  run_tab_command(h, "home.formatCells", R"({"range":"A1","style":{"font":{"bold":true}}})");
  run_tab_command(h, "selection.set", R"({"range":"A1"})");
  h.app.run_command("formatCells", object_of(R"({"tab":"Border"})"));
  FormatCellsDialog* fc = format_cells_of(*h.app.dialog);
  ASSERT_NE(fc, nullptr);
  JsonValue shown = dialog_values(*h.app.dialog);
  std::vector<std::string> keys;
  for (const JsonValue::Member& m : shown.members()) keys.push_back(m.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"edgesAtOpen", "edges", "styleAtOpen", "oneStyle", "style"}));
  EXPECT_EQ(shown.find("edges")->find("top")->find("style")->as_string(), "None");
  EXPECT_TRUE(shown.find("oneStyle")->as_bool());
  EXPECT_EQ(border_pen(*fc).style, model::BorderStyle::Thin);

  ASSERT_TRUE(set_dialog_value(*h.app.dialog, "pen", object_of(R"({"style":"Thick","color":"Auto"})")).ok());
  EXPECT_EQ(border_pen(*fc).style, model::BorderStyle::Thick);
  JsonValue style = *shown.find("style");
  JsonValue font = *style.find("font");
  font.set("italic", true);
  style.set("font", font);
  ASSERT_TRUE(set_dialog_value(*h.app.dialog, "style", style).ok());
  EXPECT_TRUE(fc->style.font.bold && fc->style.font.italic);
  EXPECT_EQ(JsonValue(dialog_value(*h.app.dialog, "style")), style);
  const struct {
    const char* key;
    JsonValue value;
  } refused[] = {{"edges", JsonValue(3.0)}, {"oneStyle", JsonValue("yes")}, {"style", JsonValue("bold")},
                 {"tint", JsonValue(true)}};
  for (const auto& [key, value] : refused) EXPECT_FALSE(set_dialog_value(*h.app.dialog, key, value).ok()) << key;
  EXPECT_TRUE(fc->one_style);
  EXPECT_TRUE(fc->style.font.italic);
  HeadlessToolkit toolkit(900, 700);
  for (int i = 0; i < 3; ++i) toolkit.frame({}, [&h] { (void)test::draw_dialog_body_in_place(h.app); });
  shown = dialog_values(*h.app.dialog);
  const JsonValue* area = shown.find("previewArea");
  ASSERT_TRUE(area != nullptr && area->is_array());
  EXPECT_EQ(area->items().size(), 4u);
}

// Every interface text of every tab (the gradient editor's too) has its
// German: the dialog shows no English in German. (OK and Cancel are the
// host's row, which every dialog shares.)
TEST(FormatCellsGerman, EveryTabsTextsAreTranslated) {
  Harness h;
  const std::vector<std::string_view> held = i18n::translated_keys(i18n::Language::de);
  const std::set<std::string_view> german(held.begin(), held.end());
  run_tab_command(h, "selection.set", R"({"range":"A1"})");
  h.app.run_command("formatCells", object_of(R"({"tab":"Number"})"));
  i18n::record_drawn_texts(true);
  i18n::set_frame_language(i18n::Language::de);
  std::set<std::string> untranslated;
  std::size_t keys = 0;
  for (const char* tab : {"Number", "Alignment", "Font", "Border", "Fill", "Protection", "Fill"}) {
    h.app.dialog->tab = tab;
    (void)fc_drawn_format_cells(h);
    for (const i18n::DrawnText& t : i18n::take_drawn_texts()) {
      if (t.as_is || t.key.empty() || t.key == "OK" || t.key == "Cancel") continue;
      ++keys;
      if (!german.contains(t.key)) untranslated.insert(t.key);
    }
    // The second Fill shows the gradient editor.
    format_cells_of(*h.app.dialog)->style.fill = model::Fill::with_gradient(model::LinearGradient::default_gradient());
  }
  i18n::set_frame_language(i18n::Language::en);
  i18n::record_drawn_texts(false);
  EXPECT_GT(keys, 60u);
  EXPECT_EQ(untranslated, std::set<std::string>{});
}

TEST(FormatCellsBorder, EdgesOfTheSelectionAreReadWithMixedOnesMarked) {
  Harness h;
  run_tab_command(h, "home.borders", R"({"range":"B2:D2","preset":"top","style":"thick"})");
  run_tab_command(h, "home.borders", R"({"range":"B4","preset":"bottom"})");
  // The cell above draws D5's top edge with its own bottom.
  run_tab_command(h, "home.borders", R"({"range":"E3","preset":"left","style":"double"})");
  const model::Workbook& wb = *h.app.engine.active_document()->workbook;
  const SelectionEdges e = read_selection_edges(wb, *wb.active(), core::RangeRef::parse_a1("B2:D4").value());
  EXPECT_EQ(e.at(BorderEdge::Top).line.style, model::BorderStyle::Thick);
  EXPECT_FALSE(e.at(BorderEdge::Top).mixed);
  EXPECT_TRUE(e.at(BorderEdge::Bottom).mixed);  // B4 only
  EXPECT_TRUE(e.at(BorderEdge::Right).mixed);   // E3's left draws D3's right only
  EXPECT_FALSE(e.at(BorderEdge::Left).mixed);
  EXPECT_TRUE(e.at(BorderEdge::Left).line.is_none());
  EXPECT_TRUE(e.inside_rows && e.inside_columns);
  const SelectionEdges one = read_selection_edges(wb, *wb.active(), core::RangeRef::parse_a1("E3").value());
  EXPECT_EQ(one.at(BorderEdge::Left).line.style, model::BorderStyle::Double);
  EXPECT_FALSE(one.inside_rows || one.inside_columns);
  // A range too large to read shows every edge mixed, and nothing is sent for it.
  const SelectionEdges big = read_selection_edges(wb, *wb.active(), core::RangeRef::parse_a1("A:B").value());
  EXPECT_TRUE(big.at(BorderEdge::Top).mixed && big.at(BorderEdge::DiagonalUp).mixed);
  EXPECT_TRUE(changed_edges_param(big, big).is_null());
}

TEST(FormatCellsBorder, PresetsAndClicksToggleEdgesAndOkDrawsAnOutlineNotBoxes) {
  Harness h;
  run_tab_command(h, "home.borders", R"({"range":"C3","preset":"all","style":"dashed"})");
  run_tab_command(h, "selection.set", R"({"range":"B2:D4","active":"B2"})");
  h.app.run_command("formatCells", object_of(R"({"tab":"Border"})"));
  ASSERT_TRUE(h.app.dialog.has_value());
  HeadlessToolkit toolkit(900, 700);
  for (int i = 0; i < 3; ++i) toolkit.frame({}, [&h] { (void)test::draw_dialog_body_in_place(h.app); });
  // Drawing the tab alone changes nothing and would send nothing.
  FormatCellsDialog* fc = format_cells_of(*h.app.dialog);
  ASSERT_NE(fc, nullptr);
  EXPECT_TRUE(format_cells_params(*fc).is_null());
  SelectionEdges edges = fc->edges;
  EXPECT_TRUE(edges.at(BorderEdge::InsideHorizontal).mixed);  // C3's dashes, not the others'
  model::BorderLine pen{model::BorderStyle::Medium, model::Color::rgb(0xC0, 0, 0)};
  border_preset_outline(edges, pen);
  // A click on an edge that has the pen's line takes it away again.
  toggle_border_edge(edges, BorderEdge::Left, pen);
  EXPECT_TRUE(edges.at(BorderEdge::Left).line.is_none());
  toggle_border_edge(edges, BorderEdge::Left, pen);
  EXPECT_EQ(edges.at(BorderEdge::Left).line, pen);
  toggle_border_edge(edges, BorderEdge::DiagonalDown, pen);
  fc->edges = edges;
  const JsonValue params = format_cells_params(*fc);
  EXPECT_EQ(core::json::to_string(*params.find("edges")),
            R"({"top":{"style":"medium","color":"#C00000"},"bottom":{"style":"medium","color":"#C00000"},)"
            R"("left":{"style":"medium","color":"#C00000"},"right":{"style":"medium","color":"#C00000"},)"
            R"("diagonalDown":{"style":"medium","color":"#C00000"}})");
  EXPECT_EQ(params.find("style"), nullptr);
  const std::size_t undo = h.app.engine.active_document()->undo.size();
  ASSERT_TRUE(confirm_format_cells(h.ctx()).ok());
  EXPECT_FALSE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.engine.active_document()->undo.size(), undo + 1);
  const std::pair<const char*, const char*> cells[] = {{"B2", "tl"}, {"C2", "t"}, {"D2", "tr"}, {"C3", "tblr"},
                                                       {"B3", "l"},  {"D4", "br"}, {"C4", "b"}, {"E3", ""}};
  for (const auto& [cell, sides] : cells) EXPECT_EQ(sides_at(h, cell), sides) << cell;
  // C3 kept its dashes (the inside lines were left alone); the outline is the pen's.
  EXPECT_EQ(borders_at(h, "C3").top.style, model::BorderStyle::Dashed);
  EXPECT_EQ(borders_at(h, "C2").top.style, model::BorderStyle::Medium);
  EXPECT_EQ(borders_at(h, "C2").top.color, model::Color::rgb(0xC0, 0, 0));
  EXPECT_EQ(borders_at(h, "C3").diag_down.style, model::BorderStyle::Medium);

  // None, then OK: every line of the range and its outline's neighbours is gone.
  h.app.run_command("formatCells", object_of(R"({"tab":"Border"})"));
  fc = format_cells_of(*h.app.dialog);
  ASSERT_NE(fc, nullptr);
  border_preset_none(fc->edges);
  ASSERT_TRUE(confirm_format_cells(h.ctx()).ok());
  for (const char* cell : {"B2", "C3", "D4", "C1"}) EXPECT_EQ(sides_at(h, cell), "") << cell;
}

TEST(FormatCellsBorder, ThePreviewHitTestFindsTheNearestEdge) {
  SelectionEdges two_by_two;
  two_by_two.inside_rows = two_by_two.inside_columns = true;
  const SelectionEdges single;
  // The 248 × 104 preview box: cells on its inner box, from (30, 20) to (218, 84).
  struct Case {
    const SelectionEdges* edges;
    float x, y;
    std::optional<BorderEdge> hit;
  } cases[] = {
      {&two_by_two, 60, 21, BorderEdge::Top},
      {&two_by_two, 60, 80, BorderEdge::Bottom},
      {&two_by_two, 26, 40, BorderEdge::Left},
      {&two_by_two, 222, 40, BorderEdge::Right},
      {&two_by_two, 60, 53, BorderEdge::InsideHorizontal},
      {&two_by_two, 125, 30, BorderEdge::InsideVertical},
      {&single, 60, 53, std::nullopt},  // no inside line on one cell, and off its diagonals
      {&single, 124, 52, BorderEdge::DiagonalDown},
      {&two_by_two, 53.5f, 28, BorderEdge::DiagonalDown},  // in the top-left cell
      {&two_by_two, 100.5f, 28, BorderEdge::DiagonalUp},
      {&two_by_two, 100, 200, std::nullopt},
      {&two_by_two, 2, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(border_preview_hit(*c.edges, 248, 104, c.x, c.y), c.hit) << c.x << "," << c.y;
  }
  // A click on an inside edge the range lacks changes nothing.
  SelectionEdges e = single;
  toggle_border_edge(e, BorderEdge::InsideHorizontal, model::BorderLine{model::BorderStyle::Thin, {}});
  EXPECT_EQ(e, single);
}

TEST(FormatCellsFill, GradientStopsKindsAndRebuild) {
  using model::GradientStop;
  const auto positions = [](const std::vector<GradientStop>& stops) {
    std::vector<std::uint32_t> out;
    for (const GradientStop& s : stops) out.push_back(s.position);
    return out;
  };
  std::vector<GradientStop> stops = {{0, model::Color::rgb(255, 255, 255)},
                                     {100000, model::Color::rgb(0, 0, 255)},
                                     {20000, model::Color::rgb(255, 0, 0)}};
  stops = with_added_stop(stops);
  EXPECT_EQ(positions(stops), (std::vector<std::uint32_t>{0, 20000, 100000, 60000}));
  EXPECT_EQ(stops.back().color, model::Color::rgb(0x80, 0x80, 0x80));
  // Equal gaps: the last one is split.
  EXPECT_EQ(positions(with_added_stop({{0, {}}, {50000, {}}, {100000, {}}})).back(), 75000u);
  for (int i = 0; i < 10; ++i) stops = with_added_stop(stops);
  EXPECT_EQ(stops.size(), model::kMaxGradientStops);

  model::Fill fill = fill_with_kind(model::Fill::solid(model::Color::rgb(1, 2, 3)), FillKind::Linear);
  ASSERT_TRUE(fill.gradient.has_value());
  EXPECT_EQ(fill.gradient->used_stops().size(), 2u);
  fill.gradient->angle = 90 * 60000;
  model::Fill path = fill_with_kind(fill, FillKind::Path);
  EXPECT_EQ(path.gradient->kind, model::GradientKind::Path);
  EXPECT_EQ(path.gradient->left, 50000u);
  EXPECT_EQ(path.gradient->bottom, 50000u);
  // Linear again from Path: the stops stay, the angle is 0.
  const model::Fill linear = fill_with_kind(path, FillKind::Linear);
  EXPECT_EQ(linear.gradient->angle, 0u);
  EXPECT_EQ(linear.gradient->used_stops().size(), 2u);
  EXPECT_EQ(fill_kind(fill_with_kind(path, FillKind::None)), FillKind::None);
  // Solid: an unfilled cell takes the accent blue, a gradient its first stop's colour.
  EXPECT_EQ(fill_with_kind(model::Fill::default_fill(), FillKind::Solid).fg, model::Color::rgb(0x44, 0x72, 0xC4));
  EXPECT_EQ(fill_with_kind(path, FillKind::Solid).fg, path.gradient->used_stops().front().color);

  // The model refuses a gradient whose stops share one position: the fill stays.
  model::LinearGradient edited = *fill.gradient;
  EXPECT_FALSE(rebuilt_gradient(edited, {{30000, model::Color::rgb(1, 1, 1)}, {30000, model::Color::rgb(2, 2, 2)}}));
  const std::optional<model::LinearGradient> rebuilt =
      rebuilt_gradient(edited, {{0, model::Color::rgb(1, 1, 1)}, {40000, model::Color::rgb(2, 2, 2)},
                                {100000, model::Color::rgb(3, 3, 3)}});
  ASSERT_TRUE(rebuilt.has_value());
  EXPECT_EQ(rebuilt->angle, 90u * 60000u);
  EXPECT_EQ(rebuilt->used_stops().size(), 3u);
}

TEST(PickedReferenceF4, CyclesTheReferenceUnderTheCursor) {
  struct Case {
    const char* text;
    std::size_t cursor;
    const char* expected;  // nullptr: nothing changes
    std::size_t cursor_after;
  } cases[] = {
      {"A1", 2, "$A$1", 4},
      {"$A$1", 4, "A$1", 3},
      {"A$1", 0, "$A1", 3},
      {"$A1", 3, "A1", 2},
      {"B2:C9", 5, "$B$2:$C$9", 9},
      {"Sheet2!A1", 9, "Sheet2!$A$1", 11},
      {"'Q1 Data'!B2:B9", 15, "'Q1 Data'!$B$2:$B$9", 19},
      {"A1,C3:D4", 1, "$A$1,C3:D4", 4},
      {"A1,C3:D4", 8, "A1,$C$3:$D$4", 12},
      {"hello", 3, nullptr, 0},
      {"", 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    const auto out = cycle_reference_text(c.text, c.cursor);
    if (c.expected == nullptr) {
      EXPECT_FALSE(out.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(out.has_value()) << c.text;
    EXPECT_EQ(out->first, c.expected) << c.text;
    EXPECT_EQ(out->second, c.cursor_after) << c.text;
  }
}

TEST(PickedReferenceF4, ThePickedFieldCyclesFromTheEndOfTheGridPick) {
  Harness h;
  DialogState d = DialogState::custom("goalSeek", "Goal Seek", JsonValue::object());
  EXPECT_FALSE(cycle_picked_reference(d));  // no field waits for a pick
  ASSERT_TRUE(begin_reference_edit(h.app.engine, d, "setCell"));
  d.pick.collapsed = "setCell";  // the collapsed bar
  run_tab_command(h, "selection.set", R"({"range":"C4:D6"})");
  offer_grid_selection(h.app.engine, d);
  EXPECT_EQ(d.pick.cursor, 5u);
  const char* steps[] = {"$C$4:$D$6", "C$4:D$6", "$C4:$D6", "C4:D6", "$C$4:$D$6"};
  for (const char* step : steps) {
    ASSERT_TRUE(cycle_picked_reference(d));
    EXPECT_EQ(*d.values.find("setCell"), JsonValue(step));
    EXPECT_EQ(d.pick.cursor, std::string_view(step).size());
  }
  // The cursor outside any reference (after a typed comma and space) changes nothing.
  d.values.set("setCell", "C4, ");
  d.pick.cursor = 4;
  EXPECT_FALSE(cycle_picked_reference(d));
  EXPECT_EQ(*d.values.find("setCell"), JsonValue("C4, "));
}

TEST(SaveChangesDialog, ACsvFileIsNoticedAndSavedBeforeClosing) {
  io::install_builtin_codecs();
  Harness h;
  EXPECT_FALSE(active_document_is_text_file(h.ctx()));  // a new workbook has no file yet
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("yxo-save-changes-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "book.csv").string();
  run_tab_command(h, "cell.set", R"({"cell":"A1","value":"first"})");
  JsonValue save = JsonValue::object();
  save.set("path", path);
  ASSERT_TRUE(engine::execute(h.app.engine, "file.saveAs", save).ok());
  EXPECT_TRUE(active_document_is_text_file(h.ctx()));
  run_tab_command(h, "cell.set", R"({"cell":"A1","value":"second"})");
  h.app.run_command("saveChanges", object_of(R"({"title":"book.csv"})"));
  ASSERT_TRUE(h.app.dialog.has_value());
  const std::size_t documents = h.app.engine.documents().size();
  EXPECT_TRUE(save_changes_choice(h.ctx(), *h.app.dialog, SaveChangesChoice::Save));
  EXPECT_EQ(h.app.engine.documents().size(), documents - 1);
  std::ifstream in(path);
  std::string first_line;
  std::getline(in, first_line);
  EXPECT_EQ(first_line.substr(0, 6), "second");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tabloom::gui
