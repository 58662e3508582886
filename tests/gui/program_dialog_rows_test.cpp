// Rows and previews of dialog bodies of their own at a large interface scale,
// in the real program under Xvfb: Insert Chart's preview grows with the
// interface where the window has room for it, and its choices' icons stand
// on their labels' line; Name Manager's columns set a row's texts on one
// line. Screenshots go to dialog-gallery/ beside the test binary.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using RowsBox = std::array<double, 4>;  // x, y, width, height

double rows_mid_y(const RowsBox& b) { return b[1] + b[3] / 2; }

class ProgramDialogRows : public test::ProgramFixture {
 protected:
  ProgramDialogRows() : ProgramFixture("dialog-rows-") {}
  JsonValue call(std::string_view method, std::string_view params = "{}") {
    return test::control_call(client(), method, params);
  }
  void run(std::string_view command, std::string_view params) {
    (void)call("engine.execute", R"({"command":")" + std::string(command) + R"(","params":)" + std::string(params) + "}");
  }
  void scale(int percent) {
    (void)call("command", R"({"command":"view.interfaceScale","params":{"percent":)" + std::to_string(percent) + "}}");
    test::wait_frames(client(), 3);
  }
  // The dialog opened with `params` once drawn and settled.
  JsonValue open(std::string_view params) {
    const JsonValue p = core::json::parse(params).value();
    const std::string kind = p.find("name")->as_string();
    (void)call("ui.dialog", params);
    (void)test::inspect_until(client(), [&](const JsonValue& r) { return dialog_name(r) == kind; });
    // A body that gives way to a short window takes a few frames to.
    for (int i = 0; i < 3; ++i) (void)settled();
    return settled();
  }
  static std::string dialog_name(const JsonValue& report) {
    const JsonValue* d = report.find("dialog");
    return d != nullptr && d->is_object() ? d->find("name")->as_string() : std::string();
  }
  // The open dialog's nodes of `role` as assistive tools read them: name and box.
  static std::vector<std::pair<std::string, RowsBox>> nodes(const JsonValue& report, std::string_view role) {
    std::vector<std::pair<std::string, RowsBox>> out;
    const std::string parent = "dialog:" + dialog_name(report);
    for (const JsonValue& n : report.find("accessibility")->find("nodes")->items()) {
      if (n.find("parent")->as_string() != parent || n.find("role")->as_string() != role) continue;
      const auto& r = n.find("rect")->items();
      out.emplace_back(n.find("name")->as_string(), RowsBox{r[0].as_number().as_f64(), r[1].as_number().as_f64(),
                                                      r[2].as_number().as_f64(), r[3].as_number().as_f64()});
    }
    return out;
  }
  // Where the dialog's last frame drew the control with this caption.
  std::optional<RowsBox> control(const std::string& caption) {
    JsonValue p = JsonValue::object();
    p.set("caption", caption);
    const core::Result<JsonValue> r = client().call("ui.button.rect", p);
    if (!r.ok()) return std::nullopt;
    const JsonValue& v = r.value();
    return RowsBox{v.find("x")->as_number().as_f64(), v.find("y")->as_number().as_f64(),
               v.find("width")->as_number().as_f64(), v.find("height")->as_number().as_f64()};
  }
  // Each chart choice's icon drawn in sight, with the row of the list it
  // stands in (the row whose line its middle is on, right of it).
  std::vector<std::pair<RowsBox, RowsBox>> icons_and_rows(const JsonValue& report) {
    std::vector<std::pair<RowsBox, RowsBox>> out;
    const std::vector<std::pair<std::string, RowsBox>> rows = nodes(report, "listItem");
    for (int i = 0; i < 40; ++i) {
      const std::optional<RowsBox> icon = control("###chart_icon." + std::to_string(i));
      if (!icon) continue;
      for (const auto& [name, row] : rows) {
        if (row[0] + 0.5 >= (*icon)[0] + (*icon)[2] && rows_mid_y(*icon) >= row[1] && rows_mid_y(*icon) <= row[1] + row[3]) {
          out.emplace_back(*icon, row);
          break;
        }
      }
    }
    return out;
  }
};

// Insert Chart over a small table: at 100 % the preview is 360 by 216; at
// 200 % in a window with room (1280 by 800 has it) it is twice that, and
// in a shorter window it keeps its width and gives up height (no less than
// its 100 % size) so the window does not scroll and OK stays in sight. At
// every size each choice's icon is centred on its label's line, and at
// 200 % it is twice as tall as at 100 %.
TEST_F(ProgramDialogRows, InsertChartsPreviewGrowsWithTheInterfaceAndItsIconsStandOnTheirLabelsLine) {
  if (!started()) return;
  run("range.setValues", R"({"range":"A1:B4","values":[["Fruit","Qty"],["apple",4],["pear",2],["fig",3]]})");
  run("selection.set", R"({"range":"A1:B4"})");
  (void)call("ui.resize", R"({"width":1600,"height":1000})");
  const std::string chart = R"({"name":"recommendedCharts","tab":"All Charts"})";
  struct Case {
    int percent, width, height;
    double preview_w, preview_h_least, preview_h_most;
  };
  const Case cases[] = {{100, 1600, 1000, 360, 216, 216},
                        {200, 1600, 1000, 720, 432, 432},
                        {200, 1280, 800, 720, 432, 432},
                        {200, 1280, 640, 720, 216, 400}};
  std::optional<double> icon_at_100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.percent) + " % in " + std::to_string(c.width) + " by " + std::to_string(c.height));
    (void)call("ui.resize", R"({"width":)" + std::to_string(c.width) + R"(,"height":)" + std::to_string(c.height) + "}");
    scale(c.percent);
    const JsonValue report = open(chart);
    ASSERT_EQ(dialog_name(report), "recommendedCharts");
    EXPECT_FALSE(report.find("dialog")->find("contentTooTall")->as_bool()) << "the window scrolls";
    const std::optional<RowsBox> preview = control("chart_preview");
    ASSERT_TRUE(preview.has_value()) << "the preview is not drawn";
    EXPECT_NEAR((*preview)[2], c.preview_w, 0.5);
    EXPECT_GE((*preview)[3], c.preview_h_least - 0.5);
    EXPECT_LE((*preview)[3], c.preview_h_most + 0.5);
    const std::optional<RowsBox> ok = control("OK");
    ASSERT_TRUE(ok.has_value());
    EXPECT_LE((*ok)[1] + (*ok)[3], c.height) << "OK is out of sight";
    const std::vector<std::pair<RowsBox, RowsBox>> icons = icons_and_rows(report);
    ASSERT_GE(icons.size(), 5u) << "the choices' icons are not beside their rows";
    for (const auto& [icon, row] : icons) {
      EXPECT_NEAR(rows_mid_y(icon), rows_mid_y(row), 1.0) << "an icon stands off its label's line at y " << row[1];
    }
    if (c.percent == 100) {
      icon_at_100 = icons.front().first[3];
    } else if (icon_at_100) {
      EXPECT_NEAR(icons.front().first[3], 2 * *icon_at_100, 1.0) << "the icon did not grow";
    }
    (void)test::save_screenshot(client(), "dialog-gallery",
                                "recommendedCharts-rows-" + std::to_string(c.percent) + "-" + std::to_string(c.height) + ".png");
    (void)call("ui.dialog.cancel");
  }
}

// Name Manager with two names, at 100 % and at 200 %: in each row the
// name (a row one selects) and the value, reference and scope beside it
// stand on one line.
TEST_F(ProgramDialogRows, NameManagersRowsSetTheirTextsOnOneLine) {
  if (!started()) return;
  run("range.setValues", R"({"range":"B2:B4","values":[[4],[2],[3]]})");
  run("formulas.defineName", R"({"name":"SalesTotal","refersTo":"=Sheet1!$B$2:$B$4"})");
  run("formulas.defineName", R"({"name":"Rate","refersTo":"=0.25"})");
  for (const int percent : {100, 200}) {
    SCOPED_TRACE(std::to_string(percent) + " %");
    scale(percent);
    const JsonValue report = open(R"({"name":"nameManager"})");
    ASSERT_EQ(dialog_name(report), "nameManager");
    const std::vector<std::pair<std::string, RowsBox>> rows = nodes(report, "listItem");
    const std::vector<std::pair<std::string, RowsBox>> texts = nodes(report, "label");
    int checked_rows = 0;
    for (const auto& [name, row] : rows) {
      if (name != "SalesTotal" && name != "Rate") continue;
      SCOPED_TRACE(name);
      ++checked_rows;
      int beside = 0;
      for (const auto& [text, box] : texts) {
        if (box[0] < row[0] + 20 || rows_mid_y(box) < row[1] || rows_mid_y(box) > row[1] + row[3]) continue;
        ++beside;
        EXPECT_NEAR(rows_mid_y(box), rows_mid_y(row), 1.0) << "\u201c" << text << "\u201d stands off the name's line";
      }
      EXPECT_GE(beside, 2) << "the row's other columns are not drawn beside the name";
    }
    EXPECT_EQ(checked_rows, 2);
    (void)test::save_screenshot(client(), "dialog-gallery", "nameManager-rows-" + std::to_string(percent) + ".png");
    (void)call("ui.dialog.cancel");
  }
}

}  // namespace
}  // namespace tabloom::gui
