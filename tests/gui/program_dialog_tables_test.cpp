// Tables and boxes of the real program's dialogs at 100 % and at 200 %
// under Xvfb: table cells keep their padding at the interface size, the
// Name Manager's columns hold their texts (a long one ends in an ellipsis
// inside its column) and Insert Chart's preview box has the program's
// corners. Screenshots go to dialog-tables/ beside the test binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "image_fixtures.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// A text drawn in a table cell: the cell's left, top and right, and the
// text's line in it (where it starts and where it ends across).
struct InCell {
  std::string text;
  double cell_left = 0, cell_top = 0, cell_right = 0;
  double text_left = 0, text_top = 0, text_right = 0;
  double pad_x() const { return text_left - cell_left; }
  double pad_y() const { return text_top - cell_top; }
};

class ProgramDialogTables : public test::ProgramFixture {
 protected:
  ProgramDialogTables() : ProgramFixture("tables-") {}

  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  JsonValue execute(std::string_view command, std::string_view params) {
    return call("command", R"({"command":")" + std::string(command) + R"(","params":)" + std::string(params) + "}");
  }
  void set_scale(int percent) {
    execute("view.interfaceScale", R"({"percent":)" + std::to_string(percent) + "}");
    (void)test::wait_glyphs_arrived(client());
  }
  // Opens the dialog `name` with `params` and waits until it is drawn in place.
  void open(std::string_view name, std::string_view params) {
    JsonValue p = core::json::parse(params).value();
    p.set("name", std::string(name));
    ASSERT_TRUE(client().call("ui.dialog", p).ok());
    for (int i = 0; i < 3; ++i) (void)settled();
    const JsonValue report = settled();
    const JsonValue* d = report.find("dialog");
    ASSERT_TRUE(d != nullptr && d->is_object() && d->find("name")->as_string() == name) << "no " << name << " dialog";
  }
  void close() {
    (void)call("ui.dialog.cancel");
    (void)settled();
  }
  // The texts the open dialog `name` drew in table cells over three frames.
  std::vector<InCell> texts_in_cells(std::string_view name) {
    (void)call("ui.drawnTexts", R"({"record":true})");
    test::wait_frames(client(), 3);
    const JsonValue drawn = call("ui.drawnTexts");
    (void)call("ui.drawnTexts", R"({"record":false})");
    std::vector<InCell> out;
    const JsonValue* texts = drawn.find("texts");
    if (texts == nullptr) return out;
    for (const JsonValue& t : texts->items()) {
      const JsonValue* cell = t.find("cell");
      if (t.find("screen")->as_string() != "Dialog: " + std::string(name) || cell == nullptr) continue;
      const auto n = [&](const char* k) { return cell->find(k)->as_number().as_f64(); };
      out.push_back(InCell{t.find("text")->as_string(), n("x"), n("y"), n("x") + n("w"), n("textX"), n("textY"),
                           n("textRight")});
    }
    return out;
  }
  std::optional<InCell> in_cell(std::string_view name, std::string_view text) {
    for (const InCell& c : texts_in_cells(name)) {
      if (c.text == text) return c;
    }
    return std::nullopt;
  }
  // The box of the open dialog's control noted as `caption`.
  std::optional<test::CellBox> control(std::string_view caption) {
    JsonValue p = JsonValue::object();
    p.set("caption", std::string(caption));
    const core::Result<JsonValue> r = client().call("ui.button.rect", std::move(p));
    if (!r.ok()) return std::nullopt;
    const auto num = [&](std::string_view k) { return static_cast<float>(r.value().find(k)->as_number().as_f64()); };
    return test::CellBox{num("x"), num("y"), num("width"), num("height"), true};
  }
};

// Two dialogs' tables, each with a text drawn in one of its cells: the
// Name Manager's Refers To (a column after a line between columns) and
// the Solver options' first column.
struct PaddedCell {
  const char* dialog;
  const char* params;
  const char* text;
};

TEST_F(ProgramDialogTables, TableCellPaddingInTwoDialogsDoublesAtTwoHundredPercent) {
  if (!started()) return;
  execute("range.setValues", R"({"range":"A1:B4","values":[["Item","Amount"],["Rent",900],["Food",300],["Rent",50]]})");
  execute("formulas.defineName", R"({"name":"Amounts","refersTo":"=Sheet1!$B$2:$B$4"})");
  (void)call("ui.resize", R"({"width":1280,"height":900})");
  const std::vector<PaddedCell> cases = {
      {"nameManager", "{}", "=Sheet1!$B$2:$B$4"},
      {"solver", R"({"optionsView":true})", "Max Evaluations:"},
  };
  for (const PaddedCell& c : cases) {
    SCOPED_TRACE(c.dialog);
    std::optional<InCell> at[2];
    for (int i = 0; i < 2; ++i) {
      set_scale(i == 0 ? 100 : 200);
      open(c.dialog, c.params);
      at[i] = in_cell(c.dialog, c.text);
      (void)test::save_screenshot(client(), "dialog-tables",
                                  std::string(c.dialog) + (i == 0 ? "-100" : "-200") + ".png");
      close();
      ASSERT_TRUE(at[i].has_value()) << c.text << " is not drawn in a table cell";
    }
    // Across from the cell's side to the text, and down from its top.
    EXPECT_GE(at[0]->pad_x(), 2.0);
    EXPECT_GE(at[0]->pad_y(), 2.0);
    EXPECT_NEAR(at[1]->pad_x(), 2 * at[0]->pad_x(), 1.0) << "at 100 %: " << at[0]->pad_x();
    EXPECT_NEAR(at[1]->pad_y(), 2 * at[0]->pad_y(), 1.0) << "at 100 %: " << at[0]->pad_y();
  }
}

// At 200 % the Name Manager's columns are as wide as their texts need:
// a short reference shows whole, a long name, value and reference end in
// an ellipsis, and every text ends inside its own column with a gap
// before the next one; the columns keep their order.
TEST_F(ProgramDialogTables, NameManagerColumnsHoldTheirTextsAtTwoHundredPercent) {
  if (!started()) return;
  execute("range.setValues", R"({"range":"A1:B4","values":[["Item","Amount"],["Rent",900],["Food",300],["Rent",50]]})");
  execute("formulas.defineName", R"({"name":"Amounts","refersTo":"=Sheet1!$B$2:$B$4"})");
  const std::string long_name = "Quarterly_Revenue_Forecast_Adjusted_For_Seasonality_And_Currency";
  const std::string long_refers =
      "=Sheet1!$B$2+Sheet1!$B$3+Sheet1!$B$4+Sheet1!$B$2*Sheet1!$B$3+Sheet1!$B$4*Sheet1!$B$2+Sheet1!$B$3";
  execute("formulas.defineName", R"({"name":")" + long_name + R"(","refersTo":")" + long_refers + R"("})");
  (void)call("ui.resize", R"({"width":1280,"height":900})");
  set_scale(200);
  open("nameManager", "{}");
  const std::vector<InCell> cells = texts_in_cells("nameManager");
  (void)test::save_screenshot(client(), "dialog-tables", "nameManager-columns-200.png");
  const auto find = [&](const auto& match) -> std::optional<InCell> {
    const auto it = std::find_if(cells.begin(), cells.end(), match);
    return it != cells.end() ? std::optional<InCell>(*it) : std::nullopt;
  };
  const auto whole = [&](std::string_view t) { return find([&](const InCell& c) { return c.text == t; }); };
  const auto cut_start_of = [&](std::string_view t) {
    return find([&](const InCell& c) {
      return c.text.size() > 3 && c.text.ends_with("\u2026") && t.starts_with(c.text.substr(0, c.text.size() - 3));
    });
  };
  const std::optional<InCell> name = whole("Amounts"), value = whole("{900;300;50}"),
                              refers = whole("=Sheet1!$B$2:$B$4"), scope = whole("Workbook");
  ASSERT_TRUE(name && value && refers && scope) << "a short text is not drawn whole";
  const std::optional<InCell> long_name_cut = cut_start_of(long_name), long_refers_cut = cut_start_of(long_refers);
  ASSERT_TRUE(long_name_cut) << "the long name does not end in an ellipsis";
  ASSERT_TRUE(long_refers_cut) << "the long reference does not end in an ellipsis";
  // Name, Value, Refers To, Scope from left to right.
  EXPECT_LT(name->cell_right, value->cell_right);
  EXPECT_LT(value->cell_right, refers->cell_right);
  EXPECT_LT(refers->cell_right, scope->cell_right);
  EXPECT_NEAR(long_name_cut->cell_left, name->cell_left, 0.5);
  EXPECT_NEAR(long_refers_cut->cell_left, refers->cell_left, 0.5);
  for (const InCell& c : cells) {
    SCOPED_TRACE(c.text);
    EXPECT_GE(c.text_left, c.cell_left);
    EXPECT_GE(c.cell_right - c.text_right, 4.0) << "the text runs up to the next column";
  }
}

// A name's value shows its first 30 characters where its column has room
// for more, and a number shows as the sheet writes it.
TEST_F(ProgramDialogTables, NameManagerShowsAValuesFirstThirtyCharacters) {
  if (!started()) return;
  std::string greeting;
  for (int i = 0; i < 15; ++i) greeting += "abc";
  execute("formulas.defineName", R"json({"name":"Greeting","refersTo":"=REPT(\"abc\",15)"})json");
  execute("formulas.defineName", R"({"name":"Total","refersTo":"=300+600"})");
  (void)call("ui.resize", R"({"width":1280,"height":900})");
  open("nameManager", "{}");
  const std::vector<InCell> cells = texts_in_cells("nameManager");
  (void)test::save_screenshot(client(), "dialog-tables", "nameManager-values-100.png");
  const auto drawn = [&](std::string_view t) {
    return std::any_of(cells.begin(), cells.end(), [&](const InCell& c) { return c.text == t; });
  };
  EXPECT_TRUE(drawn(greeting.substr(0, 30))) << "the value is not cut to its first 30 characters";
  EXPECT_FALSE(drawn(greeting));
  EXPECT_TRUE(drawn("900")) << "a number value is not shown as the sheet writes it";
}

// How far in from its left side the top edge of a box drawn at `box` stops
// being rounded: the first pixel of the edge's row, going right from the
// corner, as dark as the edge's middle (within a tenth of the way to the
// inside).
double corner_of(const io::testing::DecodedImage& shot, const test::CellBox& box) {
  const auto y = static_cast<std::uint32_t>(std::floor(box.y));
  const auto ink = [&](double x) {
    const std::span<const std::uint8_t> p = shot.pixel(static_cast<std::uint32_t>(x), y);
    return 765 - (p[0] + p[1] + p[2]);
  };
  const auto inside = [&](double x) {
    const std::span<const std::uint8_t> p = shot.pixel(static_cast<std::uint32_t>(x), y + 10);
    return 765 - (p[0] + p[1] + p[2]);
  };
  const double middle = box.x + box.w / 2;
  const int edge = ink(middle), in = inside(middle);
  for (double x = std::floor(box.x); x < middle; ++x) {
    if (std::abs(ink(x) - edge) * 10 <= std::abs(edge - in)) return x - std::floor(box.x);
  }
  return box.w / 2;
}

// The preview box's corners are rounded 2 points, as the program's other
// boxes are: 2 pixels at 100 % and 4 at 200 %.
TEST_F(ProgramDialogTables, InsertChartPreviewCornersAreTwoPointsAtTheInterfaceSize) {
  if (!started()) return;
  execute("range.setValues", R"({"range":"A1:B4","values":[["Item","Amount"],["Rent",900],["Food",300],["Rent",50]]})");
  execute("selection.set", R"({"range":"A1:B4"})");
  (void)call("ui.resize", R"({"width":1280,"height":900})");
  double corners[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const int percent = i == 0 ? 100 : 200;
    SCOPED_TRACE(percent);
    set_scale(percent);
    open("recommendedCharts", "{}");
    const std::optional<test::CellBox> box = control("chart_preview");
    ASSERT_TRUE(box.has_value()) << "no preview drawn";
    const io::testing::DecodedImage shot =
        test::kept_screenshot(client(), "dialog-tables/insertChart-" + std::to_string(percent) + ".png");
    ASSERT_GT(shot.width, 0u);
    corners[i] = corner_of(shot, *box);
    close();
  }
  EXPECT_NEAR(corners[0], 2.0, 0.5);
  EXPECT_NEAR(corners[1], 4.0, 0.5);
}

}  // namespace
}  // namespace tabloom::gui
