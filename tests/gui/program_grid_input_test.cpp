// The real program under Xvfb driven by injected pointer and key events
// and by real X keys: selecting with Shift, Ctrl, the headers and the
// corner; the grid's key table; fill, move and column-move drags read back
// from the workbook, with no engine command before the release; the drag
// previews and the menus as drawn; a validation list in the grid's
// drop-down whose chosen item lands in the cell. Screenshots are kept in
// the build folder (grid-input-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <thread>

#include "core/json.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "program_launcher.h"
#include "program_x_keys.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

JsonValue gi_ask(mcp::ControlClient& client, std::string_view method, std::string_view params = "{}") {
  core::Result<JsonValue> r = client.call(method, core::json::parse(params).value());
  EXPECT_TRUE(r.ok()) << method << " " << params << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : JsonValue();
}

void gi_command(mcp::ControlClient& client, std::string_view id, std::string_view params) {
  gi_ask(client, "command", R"({"command":")" + std::string(id) + R"(","params":)" + std::string(params) + "}");
}

// Waits until every injected event has been handled.
JsonValue gi_settled(mcp::ControlClient& client) {
  JsonValue r;
  for (int i = 0; i < 300; ++i) {
    r = gi_ask(client, "ui.inspect");
    const JsonValue* pending = r.find("pendingInput");
    if (pending != nullptr && pending->as_number().as_f64() == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A few more frames: the last batch is handled after the frame that took it.
  for (int i = 0; i < 3; ++i) r = gi_ask(client, "ui.inspect");
  return r;
}

std::string gi_selection(mcp::ControlClient& client) {
  gi_settled(client);
  const JsonValue r = gi_ask(client, "document.inspect");
  const JsonValue* s = r.find("selection");
  return s != nullptr && s->is_string() ? s->as_string() : core::json::to_string(r);
}

std::string gi_cell(mcp::ControlClient& client, std::string_view a1) {
  const JsonValue r = gi_ask(client, "cell.get", R"({"cell":")" + std::string(a1) + R"("})");
  const JsonValue* t = r.find("text");
  return t != nullptr && t->is_string() ? t->as_string() : core::json::to_string(r);
}

// The selection once it is `want`, or as it stands after the wait (real
// keys reach the program in their own time).
std::string gi_selection_becomes(mcp::ControlClient& c, std::string_view want) {
  std::string selected = gi_selection(c);
  for (int waited = 0; waited < test::kProgramWaitMs && selected != want; waited += 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    selected = gi_selection(c);
  }
  return selected;
}

test::CellBox gi_box(mcp::ControlClient& client, std::string_view cell) {
  const std::optional<test::CellBox> b = test::cell_box(client, cell);
  EXPECT_TRUE(b.has_value()) << cell;
  return b.value_or(test::CellBox{});
}

std::string gi_point(float x, float y) {
  return R"("x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y);
}

void gi_click(mcp::ControlClient& client, float x, float y, std::string_view extra = "") {
  gi_ask(client, "ui.click", "{" + gi_point(x, y) + std::string(extra) + "}");
  gi_settled(client);
}

double gi_engine_commands(const JsonValue& inspect) {
  return inspect.find("perf")->find("engineCommands")->as_number().as_f64();
}

io::testing::DecodedImage gi_shot(mcp::ControlClient& client, const std::string& name) {
  const std::string path = (std::filesystem::path(YXO_BINARY_DIR) / name).string();
  JsonValue p = JsonValue::object();
  p.set("path", path);
  EXPECT_TRUE(client.call("ui.screenshot", std::move(p)).ok());
  const std::string png = test::read_all(path);
  std::optional<io::testing::DecodedImage> image = io::testing::decode_png_rgba(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  EXPECT_TRUE(image.has_value());
  return image.value_or(io::testing::DecodedImage{});
}

int gi_count_near(const io::testing::DecodedImage& image, float x, float y, float w, float h, int r, int g, int b) {
  int n = 0;
  for (auto py = static_cast<std::uint32_t>(std::max(y, 0.0f)); py < std::min<std::uint32_t>(image.height, y + h); ++py)
    for (auto px = static_cast<std::uint32_t>(std::max(x, 0.0f)); px < std::min<std::uint32_t>(image.width, x + w); ++px) {
      const auto p = image.pixel(px, py);
      n += std::abs(p[0] - r) <= 16 && std::abs(p[1] - g) <= 16 && std::abs(p[2] - b) <= 16;
    }
  return n;
}

// The labels of the open popup's rows and the row with a label.
const JsonValue* gi_popup_row(const JsonValue& inspect, std::string_view label) {
  const JsonValue* open = inspect.find("popup")->find("open");
  if (open == nullptr || open->is_null()) return nullptr;
  for (const JsonValue& row : open->find("rows")->items()) {
    if (row.find("label")->is_string() && row.find("label")->as_string() == label) return &row;
  }
  return nullptr;
}
float gi_num(const JsonValue& o, std::string_view k) { return static_cast<float>(o.find(k)->as_number().as_f64()); }

class ProgramGridInput : public test::ProgramFixture {
 protected:
  ProgramGridInput() : ProgramFixture("program-grid-input-") {}

};

TEST_F(ProgramGridInput, ShiftCtrlHeaderAndCornerClicksSelect) {
  mcp::ControlClient& c = client();
  const test::CellBox b2 = gi_box(c, "B2"), d4 = gi_box(c, "D4"), f6 = gi_box(c, "F6"), a1 = gi_box(c, "A1");
  gi_click(c, b2.x + b2.w / 2, b2.y + b2.h / 2);
  gi_click(c, d4.x + d4.w / 2, d4.y + d4.h / 2, R"(,"shift":true)");
  EXPECT_EQ(gi_selection(c), "B2:D4");
  gi_click(c, f6.x + f6.w / 2, f6.y + f6.h / 2, R"(,"ctrl":true)");
  EXPECT_EQ(gi_selection(c), "B2:D4,F6");
  const float header_y = a1.y - 8;
  gi_click(c, gi_box(c, "C1").x + 10, header_y);
  EXPECT_EQ(gi_selection(c), "C:C");
  gi_click(c, gi_box(c, "E1").x + 10, header_y, R"(,"shift":true)");
  EXPECT_EQ(gi_selection(c), "C:E");
  gi_click(c, a1.x - 10, gi_box(c, "A4").y + 6);
  EXPECT_EQ(gi_selection(c), "4:4");
  gi_click(c, a1.x - 10, header_y);
  EXPECT_EQ(gi_selection(c), "A1:XFD1048576");
}

TEST_F(ProgramGridInput, TheKeyTableThroughInjectedAndRealKeys) {
  mcp::ControlClient& c = client();
  gi_command(c, "cell.set", R"({"cell":"B2","input":"x"})");
  gi_command(c, "cell.set", R"({"cell":"E9","input":"last"})");
  gi_command(c, "selection.set", R"({"cell":"B2"})");
  gi_ask(c, "ui.key", R"({"key":"Down","shift":true})");
  gi_ask(c, "ui.key", R"({"key":"Right","shift":true})");
  EXPECT_EQ(gi_selection(c), "B2:C3");
  gi_ask(c, "ui.key", R"({"key":"Delete"})");
  gi_settled(c);
  EXPECT_EQ(gi_cell(c, "B2"), "");
  gi_ask(c, "ui.key", R"({"key":"End","ctrl":true})");
  EXPECT_EQ(gi_selection(c), "E9");
  gi_ask(c, "ui.key", R"({"key":"Home","ctrl":true})");
  EXPECT_EQ(gi_selection(c), "A1");
  gi_ask(c, "ui.key", R"({"key":"PageDown"})");
  const std::string paged = gi_selection(c);
  EXPECT_NE(paged, "A1");
  EXPECT_EQ(paged.front(), 'A');
  // Real X keys through SDL's translation.
  if (!test::xdotool_installed()) GTEST_SKIP() << "xdotool is not installed";
  const std::string env = test::x_client_environment(started_.program->xauthority(), dir_);
  ASSERT_FALSE(env.empty());
  gi_command(c, "selection.set", R"({"cell":"B2"})");
  ASSERT_EQ(std::system((env + " xdotool key --delay 40 shift+Down shift+Down shift+Right").c_str()), 0);
  EXPECT_EQ(gi_selection_becomes(c, "B2:C4"), "B2:C4");
  ASSERT_EQ(std::system((env + " xdotool key --delay 40 ctrl+End").c_str()), 0);
  EXPECT_EQ(gi_selection_becomes(c, "E9"), "E9");
}

TEST_F(ProgramGridInput, FillMoveAndColumnDragsEndInOneCommandAtTheRelease) {
  mcp::ControlClient& c = client();
  gi_command(c, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
  gi_command(c, "selection.set", R"({"range":"A1:A2"})");
  const test::CellBox a2 = gi_box(c, "A2"), a5 = gi_box(c, "A5");
  // The frames after a change may run their cached queries; then all is still.
  gi_settled(c);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double before = gi_engine_commands(gi_settled(c));
  // Held: the preview of the fill with its tip, and nothing sent yet.
  gi_ask(c, "ui.drag", "{" + gi_point(a2.x + a2.w, a2.y + a2.h) + R"(,"toX":)" + std::to_string(a5.x + a5.w / 2) +
                           R"(,"toY":)" + std::to_string(a5.y + a5.h / 2) + R"(,"steps":6,"hold":true})");
  const JsonValue mid = gi_settled(c);
  EXPECT_EQ(gi_engine_commands(mid), before);
  (void)gi_shot(c, "grid-input-fill-preview.png");
  // Drawn: the dashed grey target down A1:A5's left edge past A2, and the tip.
  const test::CellBox a4 = gi_box(c, "A4");
  int dashes_beside_a4 = 0;
  bool tip = false;
  const JsonValue drawn = gi_ask(c, "ui.inspect", R"({"range":"A1:C8"})");
  const JsonValue* view = drawn.find("sheetView");
  const JsonValue* list = view != nullptr ? view->find("displayList") : nullptr;
  ASSERT_TRUE(list != nullptr && list->is_array()) << core::json::to_string(drawn).substr(0, 400);
  for (const JsonValue& shape : list->items()) {
    const JsonValue* text = shape.find("text");
    tip = tip || (text != nullptr && text->is_string() && text->as_string() == "Preview: 5");
    if (shape.find("kind")->as_string() != "line") continue;
    // [x, y, w, h] of the line's bounding box.
    const std::vector<JsonValue>& rect = shape.find("rect")->items();
    auto at = [&rect](std::size_t i) { return static_cast<float>(rect[i].as_number().as_f64()); };
    const bool grey = core::json::to_string(*shape.find("color")) == "[90,90,90,255]";
    if (grey && rect.size() == 4 && std::abs(at(0) - a4.x) < 1.5f && at(2) < 1.5f && at(1) >= a4.y && at(1) < a4.y + a4.h) {
      ++dashes_beside_a4;
    }
  }
  EXPECT_GT(dashes_beside_a4, 1);
  EXPECT_TRUE(tip);
  gi_ask(c, "ui.release", "{" + gi_point(a5.x + a5.w / 2, a5.y + a5.h / 2) + "}");
  gi_settled(c);
  EXPECT_EQ(gi_cell(c, "A5"), "5");
  // Cells moved by their border, the clipboard left alone.
  gi_command(c, "edit.copy", R"({"range":"A1"})");
  gi_command(c, "selection.set", R"({"range":"A1:A2"})");
  const test::CellBox a1 = gi_box(c, "A1"), c3 = gi_box(c, "C3");
  gi_ask(c, "ui.drag", "{" + gi_point(a1.x + a1.w / 2, a1.y + 1) + R"(,"toX":)" + std::to_string(c3.x + c3.w / 2) +
                           R"(,"toY":)" + std::to_string(c3.y + 1) + R"(,"steps":6,"hold":true})");
  gi_settled(c);
  (void)gi_shot(c, "grid-input-move-target.png");
  gi_ask(c, "ui.release", "{" + gi_point(c3.x + c3.w / 2, c3.y + 1) + "}");
  gi_settled(c);
  EXPECT_EQ(gi_cell(c, "C3"), "1");
  EXPECT_EQ(gi_cell(c, "C4"), "2");
  EXPECT_EQ(gi_cell(c, "A1"), "");
  // Columns B:C dragged by their header before F.
  gi_command(c, "cell.set", R"({"cell":"B1","input":"bee"})");
  gi_command(c, "selection.set", R"({"range":"B:C"})");
  const test::CellBox b1 = gi_box(c, "B1"), f1 = gi_box(c, "F1");
  gi_ask(c, "ui.drag", "{" + gi_point(b1.x + b1.w / 2, b1.y - 8) + R"(,"toX":)" + std::to_string(f1.x + 4) +
                           R"(,"toY":)" + std::to_string(f1.y - 8) + R"(,"steps":6,"hold":true})");
  gi_settled(c);
  const io::testing::DecodedImage insertion = gi_shot(c, "grid-input-column-insert.png");
  EXPECT_GT(gi_count_near(insertion, f1.x - 2, f1.y + 4, 4, f1.h * 3, 16, 124, 65), 10);
  gi_ask(c, "ui.release", "{" + gi_point(f1.x + 4, f1.y - 8) + "}");
  gi_settled(c);
  EXPECT_EQ(gi_cell(c, "D1"), "bee");
  // A marquee of a selection being dragged: the name box gives its size.
  const test::CellBox b2 = gi_box(c, "B2"), d4 = gi_box(c, "D4");
  gi_ask(c, "ui.drag", "{" + gi_point(b2.x + b2.w / 2, b2.y + b2.h / 2) + R"(,"toX":)" + std::to_string(d4.x + d4.w / 2) +
                           R"(,"toY":)" + std::to_string(d4.y + d4.h / 2) + R"(,"steps":6,"hold":true})");
  const JsonValue marquee = gi_settled(c);
  EXPECT_EQ(marquee.find("nameBox")->as_string(), "3R x 3C");
  (void)gi_shot(c, "grid-input-marquee.png");
  gi_ask(c, "ui.release", "{" + gi_point(d4.x + d4.w / 2, d4.y + d4.h / 2) + "}");
  EXPECT_EQ(gi_selection(c), "B2:D4");
}

TEST_F(ProgramGridInput, ValidationListInTheGridsDropDownSetsTheCell) {
  mcp::ControlClient& c = client();
  gi_command(c, "data.validation",
             R"({"range":"C4","type":"list","formula1":"Red,Green,Blue","inputTitle":"Colour","inputMessage":"Choose one of three"})");
  gi_command(c, "selection.set", R"({"cell":"C4"})");
  JsonValue r = gi_settled(c);
  const JsonValue* button = r.find("popup")->find("listButton");
  ASSERT_TRUE(button != nullptr && button->is_object());
  EXPECT_EQ(r.find("popup")->find("inputMessage")->find("title")->as_string(), "Colour");
  (void)gi_shot(c, "grid-input-input-message.png");
  gi_click(c, gi_num(*button, "x") + gi_num(*button, "w") / 2, gi_num(*button, "y") + gi_num(*button, "h") / 2);
  r = gi_settled(c);
  const JsonValue* green = gi_popup_row(r, "Green");
  ASSERT_NE(green, nullptr) << core::json::to_string(*r.find("popup"));
  const io::testing::DecodedImage list = gi_shot(c, "grid-input-validation-list.png");
  // The list's frame is drawn under the cell: its light fill where the rows are.
  EXPECT_GT(gi_count_near(list, gi_num(*green, "x") + 40, gi_num(*green, "y") + 2, 30, 14, 250, 250, 250) +
                gi_count_near(list, gi_num(*green, "x") + 40, gi_num(*green, "y") + 2, 30, 14, 220, 235, 226),
            100);
  gi_click(c, gi_num(*green, "x") + 20, gi_num(*green, "y") + gi_num(*green, "h") / 2);
  EXPECT_EQ(gi_cell(c, "C4"), "Green");
  EXPECT_TRUE(gi_settled(c).find("popup")->find("open")->is_null());
}

TEST_F(ProgramGridInput, MenusOpenByRightClickAndRunTheirEntries) {
  mcp::ControlClient& c = client();
  gi_command(c, "cell.set", R"({"cell":"B3","input":"gone"})");
  const test::CellBox b3 = gi_box(c, "B3");
  gi_click(c, b3.x + b3.w / 2, b3.y + b3.h / 2, R"(,"button":"right")");
  JsonValue r = gi_settled(c);
  ASSERT_FALSE(r.find("popup")->find("open")->is_null());
  EXPECT_EQ(r.find("popup")->find("open")->find("count")->as_number().as_f64(), 21);
  (void)gi_shot(c, "grid-input-cell-menu.png");
  const JsonValue* clear = gi_popup_row(r, "Clear Contents");
  ASSERT_NE(clear, nullptr);
  gi_click(c, gi_num(*clear, "x") + 20, gi_num(*clear, "y") + 8);
  EXPECT_EQ(gi_cell(c, "B3"), "");
  const test::CellBox d1 = gi_box(c, "D1");
  gi_click(c, d1.x + d1.w / 2, d1.y - 8, R"(,"button":"right")");
  r = gi_settled(c);
  EXPECT_EQ(r.find("popup")->find("open")->find("count")->as_number().as_f64(), 14);
  (void)gi_shot(c, "grid-input-column-menu.png");
  const JsonValue* width = gi_popup_row(r, "Column Width\u2026");
  ASSERT_NE(width, nullptr);
  gi_click(c, gi_num(*width, "x") + 20, gi_num(*width, "y") + 8);
  r = gi_settled(c);
  ASSERT_TRUE(r.find("dialog")->is_object());
  EXPECT_EQ(r.find("dialog")->find("name")->as_string(), "columnWidth");
}

TEST_F(ProgramGridInput, FilterDropDownListsTheColumnAndAppliesTheChoice) {
  mcp::ControlClient& c = client();
  gi_command(c, "range.setValues", R"({"range":"A1:A4","values":[["Fruit"],["apple"],["banana"],["cherry"]]})");
  // Dates beside the texts: the list holds both.
  gi_command(c, "cell.set", R"({"cell":"A5","input":"3/5/2024"})");
  gi_command(c, "cell.set", R"({"cell":"A6","input":"11/20/2024"})");
  gi_command(c, "cell.set", R"({"cell":"A7","input":"1/2/2025"})");
  gi_command(c, "data.filter", R"({"range":"A1:A7"})");
  const test::CellBox a1 = gi_box(c, "A1");
  // The filter button sits inside A1's right edge.
  gi_click(c, a1.x + a1.w - 8, a1.y + a1.h / 2);
  JsonValue r = gi_settled(c);
  const JsonValue* open = r.find("popup")->find("open");
  ASSERT_TRUE(open != nullptr && open->is_object()) << core::json::to_string(*r.find("popup"));
  EXPECT_EQ(open->find("kind")->as_string(), "filterMenu");
  ASSERT_NE(gi_popup_row(r, "banana"), nullptr);
  // The dates come as a tree, their years first.
  EXPECT_NE(gi_popup_row(r, "2024"), nullptr);
  EXPECT_NE(gi_popup_row(r, "2025"), nullptr);
  (void)gi_shot(c, "grid-input-filter-menu.png");
  // Nothing chosen, then the search for "an" and banana chosen.
  const JsonValue* all = gi_popup_row(r, "(Select All)");
  ASSERT_NE(all, nullptr);
  gi_click(c, gi_num(*all, "x") + 30, gi_num(*all, "y") + 8);
  gi_ask(c, "ui.text", R"({"text":"an"})");
  r = gi_settled(c);
  EXPECT_EQ(gi_popup_row(r, "cherry"), nullptr);
  const JsonValue* banana = gi_popup_row(r, "banana");
  ASSERT_NE(banana, nullptr);
  EXPECT_FALSE(banana->find("checked")->as_bool());
  gi_click(c, gi_num(*banana, "x") + 30, gi_num(*banana, "y") + 8);
  (void)gi_shot(c, "grid-input-filter-search.png");
  r = gi_settled(c);
  const JsonValue* apply = gi_popup_row(r, "Apply");
  ASSERT_NE(apply, nullptr);
  gi_click(c, gi_num(*apply, "x") + 30, gi_num(*apply, "y") + 8);
  r = gi_settled(c);
  EXPECT_TRUE(r.find("popup")->find("open")->is_null());
  // Every data row but banana's is hidden now.
  EXPECT_LT(gi_box(c, "A2").h, 1.0f);
  EXPECT_GT(gi_box(c, "A3").h, 1.0f);
  EXPECT_LT(gi_box(c, "A4").h, 1.0f);
}

TEST_F(ProgramGridInput, FilterDropDownShowsItsDatesAsATreeWithMixedNodes) {
  mcp::ControlClient& c = client();
  gi_command(c, "cell.set", R"({"cell":"B1","input":"When"})");
  const char* dates[] = {"3/5/2024", "3/20/2024", "11/20/2024", "1/2/2025"};
  for (int i = 0; i < 4; ++i) {
    gi_command(c, "cell.set", R"({"cell":"B)" + std::to_string(i + 2) + R"(","input":")" + dates[i] + R"("})");
  }
  gi_command(c, "data.filter", R"({"range":"B1:B5"})");
  const test::CellBox b1 = gi_box(c, "B1");
  gi_click(c, b1.x + b1.w - 8, b1.y + b1.h / 2);
  JsonValue r = gi_settled(c);
  const JsonValue* year = gi_popup_row(r, "2024");
  ASSERT_NE(year, nullptr) << core::json::to_string(*r.find("popup"));
  EXPECT_FALSE(year->find("expanded")->as_bool());
  EXPECT_EQ(year->find("spoken")->as_string(), "Year 2024");
  EXPECT_EQ(year->find("expandSpoken")->as_string(), "Expand 2024");
  // Its button opens it; then March's.
  const JsonValue* button = year->find("expandButton");
  gi_click(c, gi_num(*button, "x") + gi_num(*button, "w") / 2, gi_num(*button, "y") + gi_num(*button, "h") / 2);
  r = gi_settled(c);
  const JsonValue* march = gi_popup_row(r, "March (03)");
  ASSERT_NE(march, nullptr) << core::json::to_string(*r.find("popup"));
  EXPECT_EQ(gi_num(*march, "x"), gi_num(*gi_popup_row(r, "2024"), "x"));
  EXPECT_EQ(march->find("depth")->as_number().as_f64(), 1);
  button = march->find("expandButton");
  gi_click(c, gi_num(*button, "x") + gi_num(*button, "w") / 2, gi_num(*button, "y") + gi_num(*button, "h") / 2);
  r = gi_settled(c);
  // One day cleared: March and 2024 are mixed, and say so.
  const JsonValue* day = gi_popup_row(r, "05");
  ASSERT_NE(day, nullptr) << core::json::to_string(*r.find("popup"));
  gi_click(c, gi_num(*day, "x") + 60, gi_num(*day, "y") + gi_num(*day, "h") / 2);
  r = gi_settled(c);
  year = gi_popup_row(r, "2024");
  ASSERT_NE(year, nullptr);
  EXPECT_TRUE(year->find("mixed") != nullptr && year->find("mixed")->as_bool());
  EXPECT_EQ(year->find("spoken")->as_string(), "Year 2024, partially selected");
  EXPECT_FALSE(gi_popup_row(r, "05")->find("checked")->as_bool());
  const io::testing::DecodedImage shot = gi_shot(c, "grid-input-filter-date-tree.png");
  // Drawn: a mixed box's green bar across its middle (a tick only crosses
  // it), in the year's and the month's rows; the cleared day's box is empty.
  auto box_middle = [&](const JsonValue& row) {
    const JsonValue* depth = row.find("depth");
    const float box = gi_num(row, "x") + 26 + 14 * static_cast<float>(depth != nullptr ? depth->as_number().as_f64() : 0);
    const float mid = gi_num(row, "y") + gi_num(row, "h") / 2;
    return gi_count_near(shot, box + 3, mid - 1, 6, 2, 16, 124, 65);
  };
  EXPECT_GE(box_middle(*year), 9);
  EXPECT_GE(box_middle(*gi_popup_row(r, "March (03)")), 9);
  const JsonValue* november = gi_popup_row(r, "November (11)");
  ASSERT_NE(november, nullptr);
  EXPECT_TRUE(november->find("checked")->as_bool());
  EXPECT_LE(box_middle(*november), 6);
  EXPECT_EQ(box_middle(*gi_popup_row(r, "05")), 0);
  // One click on the mixed year chooses all of its dates; then 2025 off and Apply.
  gi_click(c, gi_num(*year, "x") + 60, gi_num(*year, "y") + gi_num(*year, "h") / 2);
  r = gi_settled(c);
  EXPECT_TRUE(gi_popup_row(r, "05")->find("checked")->as_bool());
  const JsonValue* next_year = gi_popup_row(r, "2025");
  ASSERT_NE(next_year, nullptr);
  gi_click(c, gi_num(*next_year, "x") + 60, gi_num(*next_year, "y") + gi_num(*next_year, "h") / 2);
  r = gi_settled(c);
  const JsonValue* apply = gi_popup_row(r, "Apply");
  ASSERT_NE(apply, nullptr);
  gi_click(c, gi_num(*apply, "x") + 30, gi_num(*apply, "y") + 8);
  gi_settled(c);
  EXPECT_GT(gi_box(c, "B4").h, 1.0f);
  EXPECT_LT(gi_box(c, "B5").h, 1.0f);
}

bool gi_bold(mcp::ControlClient& client, std::string_view a1) {
  const JsonValue r = gi_ask(client, "cell.get", R"({"cell":")" + std::string(a1) + R"("})");
  const JsonValue* style = r.find("style");
  const JsonValue* font = style != nullptr ? style->find("font") : nullptr;
  const JsonValue* bold = font != nullptr ? font->find("bold") : nullptr;
  return bold != nullptr && bold->is_bool() && bold->as_bool();
}

TEST_F(ProgramGridInput, AFillDragsOptionsButtonRefillsAndArrowsPaintFormats) {
  mcp::ControlClient& c = client();
  gi_command(c, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
  gi_command(c, "home.bold", R"({"range":"A1","on":true})");
  gi_command(c, "selection.set", R"({"range":"A1:A2"})");
  const test::CellBox a2 = gi_box(c, "A2"), a6 = gi_box(c, "A6");
  gi_ask(c, "ui.drag", "{" + gi_point(a2.x + a2.w, a2.y + a2.h) + R"(,"toX":)" + std::to_string(a6.x + a6.w / 2) +
                           R"(,"toY":)" + std::to_string(a6.y + a6.h / 2) + R"(,"steps":6})");
  JsonValue r = gi_settled(c);
  ASSERT_NE(r.find("popup"), nullptr) << core::json::to_string(r);
  ASSERT_EQ(gi_cell(c, "A6"), "6");
  const JsonValue* fill = r.find("popup")->find("autoFill");
  ASSERT_TRUE(fill != nullptr && fill->is_object()) << core::json::to_string(*r.find("popup"));
  EXPECT_EQ(fill->find("target")->as_string(), "A1:A6");
  ASSERT_TRUE(fill->find("button")->is_object());
  const JsonValue button_rect = *fill->find("button");  // kept: `r` is read again below
  const JsonValue* button = &button_rect;
  EXPECT_NEAR(gi_num(*button, "x"), a6.x + a6.w + 2, 1.0f);
  EXPECT_NEAR(gi_num(*button, "y"), a6.y + a6.h + 2, 1.0f);
  gi_click(c, gi_num(*button, "x") + 12, gi_num(*button, "y") + 11);
  r = gi_settled(c);
  ASSERT_NE(r.find("popup"), nullptr) << core::json::to_string(r);
  fill = r.find("popup")->find("autoFill");
  ASSERT_TRUE(fill != nullptr && fill->is_object()) << core::json::to_string(*r.find("popup"));
  ASSERT_TRUE(fill->find("menuOpen")->as_bool());
  const io::testing::DecodedImage shot = gi_shot(c, "grid-input-auto-fill-menu.png");
  // Drawn: the button's green cells and the menu's light frame under it.
  EXPECT_GE(gi_count_near(shot, gi_num(*button, "x") + 3, gi_num(*button, "y") + 4, 12, 14, 16, 124, 65), 12);
  const JsonValue* menu = fill->find("menu");
  EXPECT_GT(gi_count_near(shot, gi_num(*menu, "x") + 150, gi_num(*menu, "y") + 4, 40, gi_num(*menu, "h") - 8, 250, 250, 250) +
                gi_count_near(shot, gi_num(*menu, "x") + 150, gi_num(*menu, "y") + 4, 40, gi_num(*menu, "h") - 8, 220, 235, 226),
            1000);
  const JsonValue* formats = nullptr;
  for (const JsonValue& row : fill->find("rows")->items()) {
    if (row.find("label")->as_string() == "Fill Formatting Only") formats = &row;
  }
  ASSERT_NE(formats, nullptr);
  gi_click(c, gi_num(*formats, "x") + 30, gi_num(*formats, "y") + gi_num(*formats, "h") / 2);
  r = gi_settled(c);
  EXPECT_TRUE(r.find("popup")->find("autoFill")->is_null());
  // The series is gone and only A1:A2's formats repeat down to A6.
  EXPECT_EQ(gi_cell(c, "A3"), "");
  EXPECT_EQ(gi_cell(c, "A6"), "");
  EXPECT_TRUE(gi_bold(c, "A5"));
  EXPECT_FALSE(gi_bold(c, "A6"));
  // The Format Painter armed on bold A1; Down paints A2... then B2 by Right.
  gi_command(c, "cell.set", R"({"cell":"C1","input":"x"})");
  gi_command(c, "home.bold", R"({"range":"C1","on":true})");
  gi_command(c, "selection.set", R"({"cell":"C1"})");
  gi_command(c, "edit.formatPainter", R"({"sticky":true})");
  gi_ask(c, "ui.key", R"({"key":"Down"})");
  gi_ask(c, "ui.key", R"({"key":"Right"})");
  EXPECT_EQ(gi_selection(c), "D2");
  EXPECT_TRUE(gi_bold(c, "C2"));
  EXPECT_TRUE(gi_bold(c, "D2"));
  EXPECT_FALSE(gi_bold(c, "D1"));
}

TEST_F(ProgramGridInput, FingersPanThePinchZoomsOnceAndATapSelects) {
  mcp::ControlClient& c = client();
  JsonValue r = gi_settled(c);
  EXPECT_EQ(r.find("sheetView")->find("viewport")->find("visible")->as_string().substr(0, 3), "A1:");
  const test::CellBox b2 = gi_box(c, "B2"), d7 = gi_box(c, "D7");
  // D7's corner dragged to B2's: two columns and five rows scroll by.
  gi_ask(c, "ui.touch", "{" + gi_point(d7.x + 2, d7.y + 2) + R"(,"toX":)" + std::to_string(b2.x + 2) + R"(,"toY":)" +
                            std::to_string(b2.y + 2) + R"(,"steps":6})");
  r = gi_settled(c);
  EXPECT_EQ(r.find("sheetView")->find("viewport")->find("visible")->as_string().substr(0, 3), "C6:");
  (void)gi_shot(c, "grid-input-touch-pan.png");
  // Two fingers spread apart: the zoom moves up the ladder once they are lifted.
  const float zoom_before = gi_num(*r.find("sheetView")->find("viewport"), "zoom");
  const float cx = b2.x + 200, cy = b2.y + 150;
  gi_ask(c, "ui.touch", "{" + gi_point(cx - 20, cy) + R"(,"toX":)" + std::to_string(cx - 40) + R"(,"toY":)" +
                            std::to_string(cy) + R"(,"x2":)" + std::to_string(cx + 20) + R"(,"y2":)" + std::to_string(cy) +
                            R"(,"toX2":)" + std::to_string(cx + 40) + R"(,"toY2":)" + std::to_string(cy) + R"(,"steps":6})");
  // Until the view's zoom animation has come to rest.
  float last_zoom = zoom_before;
  for (int i = 0; i < 100; ++i) {
    r = gi_settled(c);
    const float now_zoom = gi_num(*r.find("sheetView")->find("viewport"), "zoom");
    if (now_zoom > zoom_before && now_zoom == last_zoom) break;
    last_zoom = now_zoom;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_GT(gi_num(*r.find("sheetView")->find("viewport"), "zoom"), zoom_before * 1.5f);
  // A tap selects the cell under the finger.
  const test::CellBox e9 = gi_box(c, "E9");
  gi_ask(c, "ui.touch", "{" + gi_point(e9.x + 5, e9.y + 5) + R"(,"steps":1})");
  EXPECT_EQ(gi_selection(c), "E9");
  // Off the sheet a finger is the pointer: a tap on the status bar's Zoom In.
  r = gi_settled(c);
  const JsonValue* status = r.find("bottom")->find("statusBar");
  const auto zoom_was = status->find("zoom")->as_number().as_f64();
  // [x, y, w, h]
  const std::vector<JsonValue> zoom_in = status->find("zoomIn")->items();
  ASSERT_EQ(zoom_in.size(), 4u);
  auto at = [&zoom_in](std::size_t i) { return static_cast<float>(zoom_in[i].as_number().as_f64()); };
  gi_ask(c, "ui.touch", "{" + gi_point(at(0) + at(2) / 2, at(1) + at(3) / 2) + R"(,"steps":1})");
  r = gi_settled(c);
  EXPECT_GT(r.find("bottom")->find("statusBar")->find("zoom")->as_number().as_f64(), zoom_was);
}

TEST_F(ProgramGridInput, HeadersPointIntoAFormulaAndTheStatusBarCountsADragBeforeItsRelease) {
  mcp::ControlClient& c = client();
  gi_command(c, "range.setValues", R"({"range":"B2:B4","values":[[1],[2],[4]]})");
  gi_command(c, "selection.set", R"({"cell":"A1"})");
  const test::CellBox b2 = gi_box(c, "B2"), b4 = gi_box(c, "B4");
  gi_settled(c);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const double before = gi_engine_commands(gi_settled(c));
  gi_ask(c, "ui.drag", "{" + gi_point(b2.x + 10, b2.y + b2.h / 2) + R"(,"toX":)" + std::to_string(b4.x + 10) + R"(,"toY":)" +
                           std::to_string(b4.y + b4.h / 2) + R"(,"steps":4,"hold":true})");
  JsonValue r = gi_settled(c);
  std::vector<std::string> shown;
  for (const JsonValue& s : r.find("bottom")->find("statusBar")->find("stats")->items()) shown.push_back(s.find("text")->as_string());
  EXPECT_EQ(shown, (std::vector<std::string>{"Average: 2.3333333333", "Count: 3", "Sum: 7"}));
  EXPECT_EQ(gi_engine_commands(r), before);
  (void)gi_shot(c, "grid-input-drag-status.png");
  gi_ask(c, "ui.release", "{" + gi_point(b4.x + 10, b4.y + b4.h / 2) + "}");
  EXPECT_EQ(gi_selection(c), "B2:B4");
  // A formula waiting for a reference: a column header, then a drag across to D.
  gi_command(c, "selection.set", R"({"cell":"F2"})");
  gi_ask(c, "ui.text", R"({"text":"=SUM("})");
  gi_settled(c);
  const test::CellBox b1 = gi_box(c, "B1"), d1 = gi_box(c, "D1"), a3 = gi_box(c, "A3"), a5 = gi_box(c, "A5");
  gi_ask(c, "ui.drag", "{" + gi_point(b1.x + 10, b1.y - 8) + R"(,"toX":)" + std::to_string(d1.x + 10) + R"(,"toY":)" +
                           std::to_string(d1.y - 8) + R"(,"steps":4})");
  r = gi_settled(c);
  ASSERT_TRUE(r.find("editor")->is_object()) << core::json::to_string(r.find("editor") ? *r.find("editor") : JsonValue());
  EXPECT_EQ(r.find("editor")->find("text")->as_string(), "=SUM(B:D");
  (void)gi_shot(c, "grid-input-header-pointing.png");
  gi_click(c, a3.x - 10, a3.y + 5);
  gi_click(c, a5.x - 10, a5.y + 5, R"(,"shift":true)");
  r = gi_settled(c);
  EXPECT_EQ(r.find("editor")->find("text")->as_string(), "=SUM(3:5");
  gi_ask(c, "ui.text", R"j({"text":")"})j");
  gi_ask(c, "ui.key", R"({"key":"Enter"})");
  gi_settled(c);
  const JsonValue f2 = gi_ask(c, "cell.get", R"({"cell":"F2"})");
  EXPECT_EQ(f2.find("formula")->as_string(), "=SUM(3:5)");
}

TEST_F(ProgramGridInput, AMirroredSheetsMenuOpensLeftOfThePoint) {
  mcp::ControlClient& c = client();
  gi_command(c, "view.rightToLeft", R"({"on":true})");
  const test::CellBox d5 = gi_box(c, "D5");
  const float x = d5.x + d5.w / 2, y = d5.y + d5.h / 2;
  gi_click(c, x, y, R"(,"button":"right")");
  const JsonValue r = gi_settled(c);
  const JsonValue* open = r.find("popup")->find("open");
  ASSERT_TRUE(open != nullptr && open->is_object()) << core::json::to_string(*r.find("popup"));
  const JsonValue& frame = *open->find("frame");
  EXPECT_NEAR(gi_num(frame, "x") + gi_num(frame, "w"), x, 1.0f);
  EXPECT_GE(gi_num(frame, "x"), 0.0f);
  const io::testing::DecodedImage shot = gi_shot(c, "grid-input-mirrored-menu.png");
  // The menu's light fill lies left of the point, the sheet's white right of it.
  EXPECT_GT(gi_count_near(shot, x - 120, y + 30, 60, 60, 250, 250, 250) + gi_count_near(shot, x - 120, y + 30, 60, 60, 220, 235, 226),
            3000);
}

// The accessible node with a name, as the last frame reported it.
const JsonValue* gi_node(const JsonValue& inspect, std::string_view name) {
  for (const JsonValue& n : inspect.find("accessibility")->find("nodes")->items()) {
    if (n.find("name")->is_string() && n.find("name")->as_string() == name) return &n;
  }
  return nullptr;
}

TEST_F(ProgramGridInput, ARangePointedOnAnotherSheetCarriesItsNameIntoTheFormula) {
  mcp::ControlClient& c = client();
  gi_command(c, "home.insertSheet", R"({"name":"Q1 Data"})");
  gi_command(c, "sheet.activate", R"({"sheet":0})");
  gi_command(c, "selection.set", R"({"cell":"F2"})");
  gi_ask(c, "ui.text", R"({"text":"=SUM("})");
  JsonValue r = gi_settled(c);
  // The other sheet's tab, clicked while the formula waits for a reference.
  const JsonValue* tab = gi_node(r, "Sheet Q1 Data");
  ASSERT_NE(tab, nullptr);
  const std::vector<JsonValue>& rect = tab->find("rect")->items();  // x, y, w, h
  ASSERT_EQ(rect.size(), 4u);
  auto at = [&rect](std::size_t i) { return static_cast<float>(rect[i].as_number().as_f64()); };
  gi_click(c, at(0) + at(2) / 2, at(1) + at(3) / 2);
  r = gi_settled(c);
  ASSERT_TRUE(r.find("editor")->is_object());
  EXPECT_EQ(gi_ask(c, "document.inspect").find("activeSheet")->as_number().as_f64(), 1.0);
  const test::CellBox b2 = gi_box(c, "B2"), c4 = gi_box(c, "C4");
  gi_ask(c, "ui.drag", "{" + gi_point(b2.x + 10, b2.y + b2.h / 2) + R"(,"toX":)" + std::to_string(c4.x + 10) + R"(,"toY":)" +
                           std::to_string(c4.y + c4.h / 2) + R"(,"steps":4})");
  r = gi_settled(c);
  EXPECT_EQ(r.find("editor")->find("text")->as_string(), "=SUM('Q1 Data'!B2:C4");
  (void)gi_shot(c, "grid-input-pointing-other-sheet.png");
  gi_ask(c, "ui.text", R"j({"text":")"})j");
  gi_ask(c, "ui.key", R"({"key":"Enter"})");
  gi_settled(c);
  // Stored in the cell where the edit began, whose sheet shows again.
  EXPECT_EQ(gi_ask(c, "document.inspect").find("activeSheet")->as_number().as_f64(), 0.0);
  const JsonValue f2 = gi_ask(c, "cell.get", R"({"cell":"F2"})");
  EXPECT_EQ(f2.find("formula")->as_string(), "=SUM('Q1 Data'!B2:C4)");
}

TEST_F(ProgramGridInput, ALongFilterListScrollsUnderTheWheelAndKeepsApplyInView) {
  mcp::ControlClient& c = client();
  std::string values = R"([["Code"])";
  for (int i = 0; i < 100; ++i) {
    const std::string n = std::to_string(i);
    values += R"(,["v)" + std::string(3 - n.size(), '0') + n + R"("])";
  }
  gi_command(c, "range.setValues", R"({"range":"A1:A101","values":)" + values + "]}");
  gi_command(c, "data.filter", R"({"range":"A1:A101"})");
  const test::CellBox a1 = gi_box(c, "A1");
  gi_click(c, a1.x + a1.w - 7, a1.y + a1.h - 7);  // the filter button in the header cell's corner
  JsonValue r = gi_settled(c);
  const JsonValue* open = r.find("popup")->find("open");
  ASSERT_TRUE(open != nullptr && open->is_object()) << core::json::to_string(*r.find("popup"));
  const JsonValue& frame = *open->find("frame");
  const JsonValue& region = *open->find("region");
  ASSERT_TRUE(region.is_object());
  EXPECT_LE(gi_num(region, "h"), 220.0f);
  const JsonValue* apply = gi_popup_row(r, "Apply");
  ASSERT_NE(apply, nullptr);
  EXPECT_LE(gi_num(*apply, "y") + gi_num(*apply, "h"), gi_num(frame, "y") + gi_num(frame, "h"));
  EXPECT_GE(gi_num(*apply, "y"), gi_num(region, "y") + gi_num(region, "h"));
  EXPECT_NE(gi_popup_row(r, "v000"), nullptr);
  EXPECT_EQ(gi_popup_row(r, "v099"), nullptr);
  const double sheet_y = r.find("scroll")->items()[1].as_number().as_f64();
  // Three notches down over the list: its rows move, the sheet stays.
  const float wx = gi_num(region, "x") + gi_num(region, "w") / 2, wy = gi_num(region, "y") + gi_num(region, "h") / 2;
  for (int i = 0; i < 3; ++i) gi_ask(c, "ui.wheel", "{" + gi_point(wx, wy) + R"(,"dy":-48})");
  r = gi_settled(c);
  open = r.find("popup")->find("open");
  EXPECT_FLOAT_EQ(gi_num(*open, "scroll"), 144.0f);
  EXPECT_EQ(r.find("scroll")->items()[1].as_number().as_f64(), sheet_y);
  EXPECT_EQ(gi_popup_row(r, "v000"), nullptr);
  const JsonValue* v010 = gi_popup_row(r, "v010");
  ASSERT_NE(v010, nullptr);
  const io::testing::DecodedImage shot = gi_shot(c, "grid-input-filter-scrolled.png");
  // The foot's Apply is drawn: dark text on the menu's light fill in its row,
  // where the sheet behind shows no ink.
  apply = gi_popup_row(r, "Apply");
  ASSERT_NE(apply, nullptr);
  auto dark_pixels = [&shot](float x, float y, float w, float h) {
    int n = 0;
    for (auto py = static_cast<std::uint32_t>(y); py < std::min<std::uint32_t>(shot.height, y + h); ++py)
      for (auto px = static_cast<std::uint32_t>(x); px < std::min<std::uint32_t>(shot.width, x + w); ++px) {
        const auto p = shot.pixel(px, py);
        n += p[0] < 120 && p[1] < 120 && p[2] < 120;
      }
    return n;
  };
  EXPECT_GT(dark_pixels(gi_num(*apply, "x") + 6, gi_num(*apply, "y") + 2, 50, gi_num(*apply, "h") - 4), 20);
  EXPECT_GT(gi_count_near(shot, gi_num(*apply, "x") + 60, gi_num(*apply, "y") + 2, 100, gi_num(*apply, "h") - 4, 250, 250, 250),
            500);
  // A click on a scrolled-in value and on Apply filters it out.
  gi_click(c, gi_num(*v010, "x") + 40, gi_num(*v010, "y") + gi_num(*v010, "h") / 2);
  r = gi_settled(c);
  apply = gi_popup_row(r, "Apply");
  ASSERT_NE(apply, nullptr);
  gi_click(c, gi_num(*apply, "x") + 40, gi_num(*apply, "y") + gi_num(*apply, "h") / 2);
  r = gi_settled(c);
  EXPECT_TRUE(r.find("popup")->find("open")->is_null());
  EXPECT_FALSE(gi_box(c, "A12").visible);  // v010's row is hidden
  EXPECT_TRUE(gi_box(c, "A11").visible);
}

}  // namespace
}  // namespace tabloom::gui

namespace tabloom::gui {
namespace {

// The input method composes over the grid: before anything is typed its
// cursor stands at the active cell's left edge; the first composition opens
// the cell's editor with the composition shown, and the commit leaves the
// converted character in the draft and, after Enter, in the cell.
TEST_F(ProgramGridInput, ACompositionOverTheGridEditsTheActiveCell) {
  mcp::ControlClient& c = client();
  gi_command(c, "cell.set", R"({"cell":"C3","input":"old"})");
  gi_command(c, "selection.set", R"({"cell":"C3"})");
  const test::CellBox c3 = gi_box(c, "C3");
  gi_settled(c);
  test::wait_frames(c);  // the caret goes to the window with a frame that draws
  const JsonValue before = gi_ask(c, "ui.inspect");
  const JsonValue* caret = before.find("inputMethodCaret");
  ASSERT_TRUE(caret != nullptr && caret->is_array()) << core::json::to_string(before);
  ASSERT_EQ(caret->items().size(), 4u);
  EXPECT_NEAR(caret->items()[0].as_number().as_f64(), c3.x, 1.0);
  EXPECT_NEAR(caret->items()[1].as_number().as_f64(), c3.y, 1.0);
  EXPECT_NEAR(caret->items()[2].as_number().as_f64(), 1.0, 0.01);
  EXPECT_NEAR(caret->items()[3].as_number().as_f64(), c3.h, 1.0);

  gi_ask(c, "ui.ime", R"({"preedit":"\u304b"})");  // か, composing
  const JsonValue composing = gi_settled(c);
  const JsonValue* editor = composing.find("editor");
  ASSERT_TRUE(editor != nullptr && editor->is_object()) << core::json::to_string(composing);
  EXPECT_EQ(editor->find("cell")->as_string(), "C3");
  EXPECT_EQ(editor->find("text")->as_string(), "");
  ASSERT_TRUE(editor->find("composition")->is_string());
  EXPECT_EQ(editor->find("composition")->as_string(), "\xE3\x81\x8B");
  EXPECT_EQ(gi_cell(c, "C3"), "old");  // nothing stored while composing

  gi_ask(c, "ui.ime", R"({"commit":"\u66f8"})");  // 書, accepted
  const JsonValue committed = gi_settled(c);
  editor = committed.find("editor");
  ASSERT_TRUE(editor != nullptr && editor->is_object()) << core::json::to_string(committed);
  EXPECT_EQ(editor->find("text")->as_string(), "\xE6\x9B\xB8");
  EXPECT_TRUE(editor->find("composition")->is_null());
  (void)gi_shot(c, "grid-input-ime-committed.png");
  gi_ask(c, "ui.key", R"({"key":"Enter"})");
  gi_settled(c);
  EXPECT_EQ(gi_cell(c, "C3"), "\xE6\x9B\xB8");
  EXPECT_EQ(gi_selection(c), "C4");
}


double gi_active_sheet(mcp::ControlClient& client) {
  gi_settled(client);
  const JsonValue r = gi_ask(client, "document.inspect");
  const JsonValue* n = r.find("activeSheet");
  return n != nullptr && n->is_number() ? n->as_number().as_f64() : -1;
}

void gi_click_cell(mcp::ControlClient& c, std::string_view a1, float across = 0.5f) {
  const test::CellBox b = gi_box(c, a1);
  gi_click(c, b.x + b.w * across, b.y + b.h / 2);
}

// Clicks as a user makes them: on the left of a link cell they follow it,
// on its right fifth they only select; a checkbox cell toggles; on a
// right-to-left sheet the cell drawn under the pointer is the one selected.
TEST_F(ProgramGridInput, ClicksFollowLinksToggleCheckboxesAndHitMirroredCells) {
  mcp::ControlClient& c = client();
  gi_command(c, "insert.link", R"({"cell":"B2","target":"#D9"})");
  gi_command(c, "insert.checkbox", R"({"range":"C4"})");
  gi_click_cell(c, "B2", 0.9f);
  EXPECT_EQ(gi_selection(c), "B2");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // not a double click
  gi_click_cell(c, "B2", 0.2f);
  EXPECT_EQ(gi_selection(c), "D9");
  gi_click_cell(c, "C4");
  EXPECT_EQ(gi_cell(c, "C4"), "TRUE");
  gi_command(c, "view.rightToLeft", R"({"on":true})");
  gi_settled(c);
  const JsonValue r = gi_ask(c, "ui.inspect");
  const std::vector<JsonValue>& area = r.find("sheetArea")->items();
  const float middle = static_cast<float>(area[0].as_number().as_f64() + area[2].as_number().as_f64() / 2);
  const test::CellBox f3 = gi_box(c, "F3");
  EXPECT_GT(f3.x, middle);  // column F stands right of the middle, mirrored
  gi_click(c, f3.x + f3.w / 2, f3.y + f3.h / 2);
  EXPECT_EQ(gi_selection(c), "F3");
  (void)gi_shot(c, "grid-input-mirrored-click.png");
}

// Two clicks on one cell a short time apart edit it; the same two clicks
// more than the double-click time apart are two single clicks.
TEST_F(ProgramGridInput, TwoClicksEditACellOnlyWithinTheDoubleClickTime) {
  mcp::ControlClient& c = client();
  gi_command(c, "cell.set", R"({"cell":"C3","input":"kept"})");
  const test::CellBox b = gi_box(c, "C3");
  const std::string at = "{" + gi_point(b.x + b.w / 2, b.y + b.h / 2) + "}";
  for (const int gap_ms : {100, 700}) {
    SCOPED_TRACE(gap_ms);
    // Nothing is asked between the two clicks: on a busy machine waiting
    // for drawn frames there would stretch the gap past the double-click time.
    gi_ask(c, "ui.click", at);
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
    gi_ask(c, "ui.click", at);
    const JsonValue r = gi_settled(c);
    const JsonValue* editor = r.find("editor");
    EXPECT_EQ(editor != nullptr && editor->is_object(), gap_ms < 450) << core::json::to_string(r).substr(0, 300);
    if (editor != nullptr && editor->is_object()) {
      EXPECT_EQ(editor->find("text")->as_string(), "kept");
    }
    gi_ask(c, "ui.key", R"({"key":"Escape"})");
    gi_settled(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
}

// Ctrl+arrows jump to the data's edges and Ctrl+PageDown/PageUp change
// sheets, injected and as real X keys; Shift+Space typed on the keyboard
// selects the row and types no space into the cell.
TEST_F(ProgramGridInput, CtrlArrowsCtrlPageDownAndShiftSpaceThroughTheKeyboard) {
  mcp::ControlClient& c = client();
  gi_command(c, "range.setValues", R"({"range":"A1:D5","values":[[1,2,3,4],[1,2,3,4],[1,2,3,4],[1,2,3,4],[1,2,3,4]]})");
  gi_command(c, "home.insertSheet", "{}");
  gi_command(c, "sheet.activate", R"({"sheet":0})");
  gi_command(c, "selection.set", R"({"cell":"A1"})");
  gi_ask(c, "ui.key", R"({"key":"Down","ctrl":true})");
  EXPECT_EQ(gi_selection(c), "A5");
  gi_ask(c, "ui.key", R"({"key":"Right","ctrl":true})");
  EXPECT_EQ(gi_selection(c), "D5");
  gi_ask(c, "ui.key", R"({"key":"PageDown","ctrl":true})");
  EXPECT_EQ(gi_active_sheet(c), 1);
  gi_ask(c, "ui.key", R"({"key":"PageUp","ctrl":true})");
  EXPECT_EQ(gi_active_sheet(c), 0);
  if (!test::xdotool_installed()) GTEST_SKIP() << "xdotool is not installed";
  const std::string env = test::x_client_environment(started_.program->xauthority(), dir_);
  ASSERT_FALSE(env.empty());
  gi_command(c, "selection.set", R"({"cell":"A1"})");
  ASSERT_EQ(std::system((env + " xdotool key --delay 40 ctrl+Down ctrl+Right").c_str()), 0);
  EXPECT_EQ(gi_selection_becomes(c, "D5"), "D5");
  ASSERT_EQ(std::system((env + " xdotool key --delay 40 shift+space").c_str()), 0);
  EXPECT_EQ(gi_selection_becomes(c, "5:5"), "5:5");
  const JsonValue r = gi_settled(c);
  EXPECT_TRUE(r.find("editor")->is_null()) << core::json::to_string(*r.find("editor"));
  EXPECT_EQ(gi_cell(c, "D5"), "4");
  ASSERT_EQ(std::system((env + " xdotool key --delay 40 ctrl+Next").c_str()), 0);
  double sheet = 0;
  for (int i = 0; i < 100 && sheet != 1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sheet = gi_active_sheet(c);
  }
  EXPECT_EQ(sheet, 1);
}

// A right click on a row's header opens the row menu of thirteen rows;
// Delete there removes the row.
TEST_F(ProgramGridInput, TheRowHeadersMenuDeletesTheRow) {
  mcp::ControlClient& c = client();
  gi_command(c, "cell.set", R"({"cell":"A3","input":"three"})");
  gi_command(c, "cell.set", R"({"cell":"A4","input":"four"})");
  const test::CellBox a3 = gi_box(c, "A3");
  gi_click(c, a3.x - 10, a3.y + a3.h / 2, R"(,"button":"right")");
  const JsonValue r = gi_settled(c);
  ASSERT_FALSE(r.find("popup")->find("open")->is_null());
  EXPECT_EQ(r.find("popup")->find("open")->find("count")->as_number().as_f64(), 13);
  EXPECT_EQ(gi_selection(c), "3:3");
  EXPECT_NE(gi_popup_row(r, "Row Height\u2026"), nullptr);
  (void)gi_shot(c, "grid-input-row-menu.png");
  const JsonValue* del = gi_popup_row(r, "Delete");
  ASSERT_NE(del, nullptr);
  gi_click(c, gi_num(*del, "x") + 20, gi_num(*del, "y") + 8);
  EXPECT_EQ(gi_cell(c, "A3"), "four");
}

// Another window taking the keyboard mid-drag (a focus-lost event through
// the window's queue, as Alt+Tab sends): the drag ends then as its release
// would, and a later release or move changes nothing; an open menu closes.
TEST_F(ProgramGridInput, LosingTheFocusEndsADragAsItsReleaseAndClosesTheMenu) {
  mcp::ControlClient& c = client();
  gi_command(c, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
  struct Held {
    const char* name;
    const char* select;  // before the drag
    const char* from;
    bool fill_handle;
    const char* to;
    const char* selection;  // after the focus went
  };
  for (const Held& k : {Held{"selecting", "C1", "B3", false, "D6", "B3:D6"}, Held{"filling", "A1:A2", "A2", true, "A5", "A1:A5"}}) {
    SCOPED_TRACE(k.name);
    gi_command(c, "selection.set", std::string(R"({"range":")") + k.select + R"("})");
    const test::CellBox from = gi_box(c, k.from), to = gi_box(c, k.to);
    const float fx = k.fill_handle ? from.x + from.w : from.x + from.w / 2;
    const float fy = k.fill_handle ? from.y + from.h : from.y + from.h / 2;
    gi_ask(c, "ui.drag", "{" + gi_point(fx, fy) + R"(,"toX":)" + std::to_string(to.x + to.w / 2) + R"(,"toY":)" +
                             std::to_string(to.y + to.h / 2) + R"(,"steps":6,"hold":true})");
    const double held = gi_ask(c, "engine.journal").items().size();
    gi_settled(c);
    gi_ask(c, "ui.loseFocus");
    // The event comes back through the window's queue on a later frame.
    std::string selected = gi_selection(c);
    for (int i = 0; i < 100 && selected != k.selection; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      selected = gi_selection(c);
    }
    EXPECT_EQ(selected, k.selection);
    const JsonValue after = gi_settled(c);
    EXPECT_EQ(after.find("nameBox")->as_string(), std::string(k.selection).substr(0, 2));
    const std::size_t sent = gi_ask(c, "engine.journal").items().size();
    EXPECT_EQ(static_cast<double>(sent), held + 1);
    // The button comes up over the other window's place later: nothing more.
    gi_ask(c, "ui.move", "{" + gi_point(to.x + 3 * to.w, to.y + 4 * to.h) + "}");
    gi_ask(c, "ui.release", "{" + gi_point(to.x + 3 * to.w, to.y + 4 * to.h) + "}");
    gi_settled(c);
    EXPECT_EQ(gi_ask(c, "engine.journal").items().size(), sent);
    EXPECT_EQ(gi_selection(c), k.selection);
  }
  EXPECT_EQ(gi_cell(c, "A5"), "5");
  const test::CellBox e8 = gi_box(c, "E8");
  gi_click(c, e8.x + e8.w / 2, e8.y + e8.h / 2, R"(,"button":"right")");
  ASSERT_FALSE(gi_settled(c).find("popup")->find("open")->is_null());
  gi_ask(c, "ui.loseFocus");
  bool closed = false;
  for (int i = 0; i < 100 && !closed; ++i) {
    closed = gi_settled(c).find("popup")->find("open")->is_null();
    if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(closed);
}

// The pixel rows or columns whose centres lie in a 2-point strip beside an
// edge, from `lo` to `lo` + 2: those strictly inside must be painted; one
// on the strip's end may or may not be (the rasteriser's tie rule differs
// by axis), but no more than two are.
struct GiStrip {
  std::vector<int> inside;
  std::vector<int> on_ends;
};
GiStrip gi_strip_pixels(float lo) {
  GiStrip out;
  for (int k = static_cast<int>(std::floor(lo)) - 3; k <= static_cast<int>(std::floor(lo)) + 5; ++k) {
    const float centre = static_cast<float>(k) + 0.5f;
    if (centre > lo && centre < lo + 2.0f) out.inside.push_back(k);
    if (centre == lo || centre == lo + 2.0f) out.on_ends.push_back(k);
  }
  return out;
}
bool gi_strip_holds(const GiStrip& strip, const std::vector<int>& seen) {
  if (seen.size() != 2) return false;
  for (int k : strip.inside)
    if (std::find(seen.begin(), seen.end(), k) == seen.end()) return false;
  for (int k : seen)
    if (std::find(strip.inside.begin(), strip.inside.end(), k) == strip.inside.end() &&
        std::find(strip.on_ends.begin(), strip.on_ends.end(), k) == strip.on_ends.end())
      return false;
  return true;
}

// The selection's frame as drawn: along each side of the selected range, at
// its middle, exactly the pixels of a 2-point strip centred half a point
// outside the edge (1.5 points outside, 0.5 inside) show the frame's green.
// At 115 % the edges fall between pixels, so the drawing tells that strip
// from one centred on the edge itself.
TEST_F(ProgramGridInput, TheSelectionFrameIsDrawnHalfAPointOutsideTheRange) {
  mcp::ControlClient& c = client();
  gi_command(c, "view.zoom", R"({"percent":115})");
  int told_apart = 0;  // sides where a frame centred on the edge would fail
  for (const char* range : {"B3:E8", "C4:F11"}) {
    SCOPED_TRACE(range);
    gi_command(c, "selection.set", std::string(R"({"range":")") + range + R"("})");
    const std::string_view text(range);
    const std::string first(text.substr(0, text.find(':'))), last(text.substr(text.find(':') + 1));
    const test::CellBox a = gi_box(c, first), b = gi_box(c, last);
    gi_settled(c);
    const io::testing::DecodedImage shot = gi_shot(c, "grid-input-selection-frame-" + first + ".png");
    const float mid_x = (a.x + b.x + b.w) / 2, mid_y = (a.y + b.y + b.h) / 2;
    auto green = [&](int x, int y) {
      const auto p = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      return std::abs(p[0] - 16) <= 8 && std::abs(p[1] - 124) <= 8 && std::abs(p[2] - 65) <= 8;
    };
    struct Side {
      const char* name;
      float edge;
      bool before;    // the cells lie past the edge (left and top sides)
      bool vertical;  // a left or right side: pixels counted along x
    };
    for (const Side& side : {Side{"left", a.x, true, true}, Side{"right", b.x + b.w, false, true},
                             Side{"top", a.y, true, false}, Side{"bottom", b.y + b.h, false, false}}) {
      SCOPED_TRACE(side.name);
      std::vector<int> seen;
      for (int k = static_cast<int>(std::floor(side.edge)) - 5; k <= static_cast<int>(std::floor(side.edge)) + 5; ++k) {
        if (side.vertical ? green(k, static_cast<int>(mid_y)) : green(static_cast<int>(mid_x), k)) seen.push_back(k);
      }
      const GiStrip strip = gi_strip_pixels(side.before ? side.edge - 1.5f : side.edge - 0.5f);
      EXPECT_TRUE(gi_strip_holds(strip, seen)) << "edge at " << side.edge << ", seen " << testing::PrintToString(seen);
      told_apart += !gi_strip_holds(gi_strip_pixels(side.edge - 1.0f), seen);
    }
  }
  EXPECT_GT(told_apart, 0);
  gi_command(c, "view.zoom", R"({"percent":100})");
}

}  // namespace
}  // namespace tabloom::gui
