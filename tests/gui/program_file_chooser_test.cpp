// The real program under Xvfb on a desktop with no file dialog of its own
// (no zenity or kdialog on the PATH, no session bus): Ctrl+S on a new book,
// Save As over the saved file and File > Open > Browse... all go through
// the program's own chooser, typed into and clicked as a person would, and
// the files written and read back are checked. Screenshots are kept in the
// build folder (file-chooser-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>
#include <thread>

#include "core/json.h"
#include "dialog_fit.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "fake_portal.h"
#include "image_fixtures.h"
#include "io/builtin_codecs.h"
#include "model/drawing.h"
#include "model/workbook.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

JsonValue fc_call(mcp::ControlClient& client, std::string_view method, std::string_view params = "{}") {
  core::Result<JsonValue> r = client.call(method, core::json::parse(params).value());
  EXPECT_TRUE(r.ok()) << method << " " << params << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : JsonValue();
}

JsonValue chooser_settled(mcp::ControlClient& client) {
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  return fc_call(client, "ui.inspect");
}

void fc_key(mcp::ControlClient& client, std::string_view key, bool ctrl = false) {
  JsonValue p = JsonValue::object();
  p.set("key", std::string(key));
  if (ctrl) p.set("ctrl", true);
  (void)fc_call(client, "ui.key", core::json::to_string(p));
  chooser_settled(client);
}

void fc_type(mcp::ControlClient& client, const std::string& text) {
  JsonValue p = JsonValue::object();
  p.set("text", text);
  (void)fc_call(client, "ui.text", core::json::to_string(p));
  chooser_settled(client);
}

// Clicks the centre of the open dialog's control with this caption.
void chooser_press(mcp::ControlClient& client, std::string_view caption) {
  JsonValue p = JsonValue::object();
  p.set("caption", std::string(caption));
  const JsonValue r = fc_call(client, "ui.button.rect", core::json::to_string(p));
  ASSERT_TRUE(r.is_object() && r.find("x") != nullptr) << caption;
  const double x = r.find("x")->as_number().as_f64() + r.find("width")->as_number().as_f64() / 2;
  const double y = r.find("y")->as_number().as_f64() + r.find("height")->as_number().as_f64() / 2;
  (void)fc_call(client, "ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
  chooser_settled(client);
}

// The open dialog's kind ("" when none) and one of its values as text.
std::string fc_dialog(const JsonValue& report) {
  const JsonValue* d = report.find("dialog");
  return d != nullptr && d->is_object() ? d->find("name")->as_string() : std::string();
}
std::string fc_value(const JsonValue& report, std::string_view key) {
  const JsonValue* d = report.find("dialog");
  const JsonValue* values = d != nullptr && d->is_object() ? d->find("values") : nullptr;
  const JsonValue* v = values != nullptr ? values->find(key) : nullptr;
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

// The texts drawn in the next frames, with whether each was drawn as a file name.
std::map<std::string, std::string> fc_drawn(mcp::ControlClient& client) {
  (void)fc_call(client, "ui.drawnTexts", R"({"record":true})");
  test::wait_frames(client, 3);
  const JsonValue r = fc_call(client, "ui.drawnTexts");
  (void)fc_call(client, "ui.drawnTexts", R"({"record":false})");
  std::map<std::string, std::string> out;
  const JsonValue* texts = r.find("texts");
  if (texts == nullptr || !texts->is_array()) return out;
  for (const JsonValue& t : texts->items()) {
    const JsonValue* as_is = t.find("asIs");
    out[t.find("text")->as_string()] = as_is != nullptr && as_is->is_string() ? as_is->as_string() : "tr";
  }
  return out;
}

void fc_screenshot(mcp::ControlClient& client, const std::string& name) {
  JsonValue p = JsonValue::object();
  p.set("path", (std::filesystem::path(YXO_BINARY_DIR) / name).string());
  EXPECT_TRUE(client.call("ui.screenshot", std::move(p)).ok()) << name;
}

// A1 of the first sheet of a saved workbook, read by the engine.
std::string fc_saved_a1(const std::string& path) {
  io::install_builtin_codecs();
  engine::Engine e;
  JsonValue p = JsonValue::object();
  p.set("path", path);
  core::Result<JsonValue> opened = engine::execute(e, "file.open", p);
  if (!opened.ok()) return "(not opened: " + opened.error() + ")";
  core::Result<JsonValue> cell = engine::execute(e, "cell.get", core::json::parse(R"({"cell":"A1"})").value());
  if (!cell.ok()) return "(no A1: " + cell.error() + ")";
  const JsonValue* t = cell.value().find("text");
  return t != nullptr && t->is_string() ? t->as_string() : core::json::to_string(cell.value());
}

TEST(ProgramFileChooser, ANewBookIsSavedReplacedAndOpenedThroughTheProgramsOwnChooser) {
  const test::ScratchDir dir("file-chooser");
  const std::filesystem::path docs = dir.path() / "docs";
  std::filesystem::create_directories(docs / "Old");
  std::ofstream(docs / "picture.png") << "not a workbook";
  const std::string bin = test::path_without_dialog_helpers(dir);
  ASSERT_FALSE(std::filesystem::exists(std::filesystem::path(bin) / "zenity"));
  test::LaunchedProgram program(dir, {}, {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "PATH=" + bin});
  std::optional<int> ended;
  std::unique_ptr<mcp::ControlClient> client = program.connect(ended);
  if (test::ended_without_graphics(ended, program.log())) GTEST_SKIP() << "no X server or OpenGL";
  ASSERT_NE(client, nullptr) << program.log();
  (void)test::inspect_when_drawn(*client);

  (void)fc_call(*client, "ui.cell.click", R"({"cell":"A1"})");
  chooser_settled(*client);
  fc_type(*client, "42");
  fc_key(*client, "Enter");

  // Ctrl+S on a book never saved opens the chooser with the name field holding the proposal.
  fc_key(*client, "S", true);
  JsonValue report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "fileChooser") << core::json::to_string(report.find("dialog") ? *report.find("dialog") : JsonValue());
  EXPECT_EQ(report.find("dialog")->find("title")->as_string(), "Save As");
  EXPECT_EQ(fc_value(report, "name"), "Book1.xlsx");
  std::map<std::string, std::string> drawn = fc_drawn(*client);
  for (const char* label : {"Folder:", "File name:", "Save as type:", "Workbook (.xlsx)"}) {
    EXPECT_TRUE(drawn.count(label)) << label;
  }
  // The body fits its window: nothing cut off at the left or right.
  EXPECT_FALSE(chooser_settled(*client).find("dialog")->find("contentTooWide")->as_bool());
  fc_screenshot(*client, "file-chooser-save.png");

  // The name field has the keyboard: the folder typed there is gone into, then the name saves.
  fc_key(*client, "A", true);
  fc_type(*client, docs.string());
  fc_key(*client, "Enter");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(fc_value(report, "folder"), docs.string());
  EXPECT_EQ(fc_value(report, "name"), "");
  fc_type(*client, "Sales");
  fc_key(*client, "Enter");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "");
  ASSERT_TRUE(std::filesystem::exists(docs / "Sales.xlsx"));
  EXPECT_EQ(fc_saved_a1((docs / "Sales.xlsx").string()), "42");
  EXPECT_EQ(report.find("documents")->items()[0].find("title")->as_string(), "Sales.xlsx");

  // Save As over the same file asks first; No keeps the file, Replace writes it.
  (void)fc_call(*client, "ui.cell.click", R"({"cell":"A1"})");
  chooser_settled(*client);
  fc_type(*client, "43");
  fc_key(*client, "Enter");
  fc_key(*client, "F12");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(fc_value(report, "folder"), docs.string());
  EXPECT_EQ(fc_value(report, "name"), "Sales.xlsx");
  fc_key(*client, "Enter");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_value(report, "replace"), (docs / "Sales.xlsx").string());
  drawn = fc_drawn(*client);
  EXPECT_TRUE(drawn.count("\u201cSales.xlsx\u201d already exists. Do you want to replace it?"));
  fc_screenshot(*client, "file-chooser-replace.png");
  EXPECT_EQ(fc_saved_a1((docs / "Sales.xlsx").string()), "42");
  chooser_press(*client, "Replace");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "");
  EXPECT_EQ(fc_saved_a1((docs / "Sales.xlsx").string()), "43");

  // File > Open > Browse... on a new book: the folder shows its subfolder and
  // workbooks, not the picture; a click on the file and Enter open it.
  fc_key(*client, "N", true);
  (void)fc_call(*client, "command", R"({"command":"ui.backstage","params":{"page":"open"}})");
  report = chooser_settled(*client);
  ASSERT_EQ(report.find("backstage")->as_string(), "open");
  const JsonValue* items = report.find("fileView")->find("items");
  const JsonValue* browse = nullptr;
  for (const JsonValue& i : items->items()) {
    if (i.find("id")->as_string() == "tile:browse") browse = &i;
  }
  ASSERT_NE(browse, nullptr);
  const auto& r = browse->find("rect")->items();
  const double bx = r[0].as_number().as_f64() + r[2].as_number().as_f64() / 2;
  const double by = r[1].as_number().as_f64() + r[3].as_number().as_f64() / 2;
  (void)fc_call(*client, "ui.click", R"({"x":)" + std::to_string(bx) + R"(,"y":)" + std::to_string(by) + "}");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(report.find("dialog")->find("title")->as_string(), "Open");
  fc_type(*client, docs.string());
  fc_key(*client, "Enter");
  drawn = fc_drawn(*client);
  EXPECT_EQ(drawn["Sales.xlsx"], "fileName");
  EXPECT_TRUE(drawn.count("Old/"));
  EXPECT_FALSE(drawn.count("picture.png"));
  EXPECT_FALSE(chooser_settled(*client).find("dialog")->find("contentTooWide")->as_bool());
  fc_screenshot(*client, "file-chooser-open.png");
  chooser_press(*client, "Sales.xlsx");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_value(report, "name"), "Sales.xlsx");
  fc_key(*client, "Enter");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "");
  EXPECT_TRUE(report.find("backstage")->is_null());
  const JsonValue cell = fc_call(*client, "cell.get", R"({"cell":"A1"})");
  EXPECT_EQ(cell.find("text") != nullptr ? cell.find("text")->as_string() : "", "43");
  bool opened = false;
  for (const JsonValue& d : report.find("documents")->items()) opened = opened || d.find("title")->as_string() == "Sales.xlsx";
  EXPECT_TRUE(opened);
}

// A workbook whose A1 holds `a1`, written by the engine.
void fc_write_book(const std::filesystem::path& path, std::string_view a1) {
  io::install_builtin_codecs();
  engine::Engine e;
  ASSERT_TRUE(engine::execute(e, "file.new", JsonValue::object()).ok());
  JsonValue set = JsonValue::object();
  set.set("cell", "A1");
  set.set("input", std::string(a1));
  ASSERT_TRUE(engine::execute(e, "cell.set", set).ok());
  JsonValue save = JsonValue::object();
  save.set("path", path.string());
  ASSERT_TRUE(engine::execute(e, "file.save", save).ok()) << path;
}

// Opens the program's own chooser for opening a workbook, in `folder`
// (typed into its name box, as a person would).
void fc_open_chooser_in(mcp::ControlClient& client, const std::filesystem::path& folder) {
  (void)fc_call(client, "ui.dialog", R"({"name":"fileChooser","purpose":"open"})");
  ASSERT_EQ(fc_dialog(chooser_settled(client)), "fileChooser");
  fc_type(client, folder.string());
  fc_key(client, "Enter");
  ASSERT_EQ(fc_value(chooser_settled(client), "folder"), folder.string());
}

// The list is walked with the keyboard once a row of it was clicked: the
// arrows, Home and End move the current row (a file's row fills the name),
// typed letters go to the row they begin, Tab gives the name box the
// keyboard, and Enter opens the folder or the file of the current row.
TEST(ProgramFileChooser, TheListIsWalkedWithTheKeyboard) {
  const test::ScratchDir dir("file-chooser-keys");
  const std::filesystem::path docs = dir.path() / "docs";
  std::filesystem::create_directories(docs / "Archive");
  fc_write_book(docs / "April.xlsx", "4");
  fc_write_book(docs / "Budget.xlsx", "11");
  fc_write_book(docs / "Cash.xlsx", "12");
  fc_write_book(docs / "Archive" / "Old.xlsx", "1");
  test::LaunchedProgram program(
      dir, {}, {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "PATH=" + test::path_without_dialog_helpers(dir)});
  std::optional<int> ended;
  std::unique_ptr<mcp::ControlClient> client = program.connect(ended);
  if (test::ended_without_graphics(ended, program.log())) GTEST_SKIP() << "no X server or OpenGL";
  ASSERT_NE(client, nullptr) << program.log();
  (void)test::inspect_when_drawn(*client);
  fc_open_chooser_in(*client, docs);

  // The folder comes first, then the files by name.
  chooser_press(*client, "Budget.xlsx");
  struct Step {
    std::string key;   // a key's name, or text typed when it starts with "="
    std::string current, name;
  };
  const std::vector<Step> steps = {
      {"Up", "April.xlsx", "April.xlsx"},  {"Up", "Archive", "April.xlsx"},
      {"Up", "Archive", "April.xlsx"},     {"End", "Cash.xlsx", "Cash.xlsx"},
      {"Down", "Cash.xlsx", "Cash.xlsx"},  {"Home", "Archive", "Cash.xlsx"},
      {"PageDown", "Cash.xlsx", "Cash.xlsx"}, {"PageUp", "Archive", "Cash.xlsx"},
      {"=b", "Budget.xlsx", "Budget.xlsx"}, {"=u", "Budget.xlsx", "Budget.xlsx"},
      {"Home", "Archive", "Budget.xlsx"},   {"=ap", "April.xlsx", "April.xlsx"},
  };
  for (const Step& step : steps) {
    if (step.key.starts_with("=")) fc_type(*client, step.key.substr(1));
    else fc_key(*client, step.key);
    const JsonValue report = chooser_settled(*client);
    EXPECT_EQ(fc_value(report, "current"), step.current) << step.key;
    EXPECT_EQ(fc_value(report, "name"), step.name) << step.key;
  }
  fc_screenshot(*client, "file-chooser-keys.png");

  // Tab hands the keyboard to the name box, its text selected: what is typed next is the name.
  fc_key(*client, "Tab");
  fc_type(*client, "Cash");
  EXPECT_EQ(fc_value(chooser_settled(*client), "name"), "Cash");

  // Back in the list, Enter on the folder goes into it, and on a file opens it.
  chooser_press(*client, "April.xlsx");
  fc_key(*client, "Home");
  fc_key(*client, "Enter");
  JsonValue report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(fc_value(report, "folder"), (docs / "Archive").string());
  chooser_press(*client, "Old.xlsx");
  fc_key(*client, "Up");
  fc_key(*client, "Enter");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "");
  const JsonValue cell = fc_call(*client, "cell.get", R"({"cell":"A1"})");
  EXPECT_EQ(cell.find("text") != nullptr ? cell.find("text")->as_string() : "", "1");
  (void)fc_call(*client, "app.quit");
}

// Tab walks every control of the chooser in order, and Shift+Tab back:
// the folder box, Up, the places, the list, the name box, the type box,
// Cancel and Open. The control that has the keyboard wears the focus mark
// and takes its keys: Enter on Up goes up, Down on the type box chooses the
// next type, Enter on Cancel closes the chooser.
TEST(ProgramFileChooser, TabWalksEveryControlInOrder) {
  const test::ScratchDir dir("file-chooser-tab");
  const std::filesystem::path docs = dir.path() / "docs";
  std::filesystem::create_directories(docs / "Inner");
  fc_write_book(docs / "Inner" / "Book.xlsx", "1");
  test::LaunchedProgram program(
      dir, {}, {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "PATH=" + test::path_without_dialog_helpers(dir)});
  std::optional<int> ended;
  std::unique_ptr<mcp::ControlClient> client = program.connect(ended);
  if (test::ended_without_graphics(ended, program.log())) GTEST_SKIP() << "no X server or OpenGL";
  ASSERT_NE(client, nullptr) << program.log();
  (void)test::inspect_when_drawn(*client);
  fc_open_chooser_in(*client, docs / "Inner");

  const auto tab = [&](bool back) {
    JsonValue p = JsonValue::object();
    p.set("key", "Tab");
    if (back) p.set("shift", true);
    (void)fc_call(*client, "ui.key", core::json::to_string(p));
    return fc_value(chooser_settled(*client), "focus");
  };
  EXPECT_EQ(tab(false), "type");
  EXPECT_EQ(tab(false), "cancel");
  EXPECT_EQ(tab(false), "ok");
  fc_screenshot(*client, "file-chooser-tab-ok.png");
  EXPECT_EQ(tab(false), "folder");
  EXPECT_EQ(tab(false), "up");
  fc_key(*client, "Enter");
  JsonValue report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(fc_value(report, "folder"), docs.string());
  EXPECT_EQ(tab(false), "places");
  EXPECT_EQ(tab(false), "list");
  fc_key(*client, "Down");
  EXPECT_EQ(fc_value(chooser_settled(*client), "current"), "Inner");
  EXPECT_EQ(tab(false), "name");
  fc_type(*client, "typed");
  EXPECT_EQ(fc_value(chooser_settled(*client), "name"), "typed");
  EXPECT_EQ(tab(true), "list");
  EXPECT_EQ(tab(true), "places");
  EXPECT_EQ(tab(true), "up");
  // The type box takes Down while it has the keyboard.
  EXPECT_EQ(tab(true), "folder");
  EXPECT_EQ(tab(true), "ok");
  EXPECT_EQ(tab(true), "cancel");
  EXPECT_EQ(tab(true), "type");
  const double before = chooser_settled(*client).find("dialog")->find("values")->find("filter")->as_number().as_f64();
  fc_key(*client, "Down");
  const double after = chooser_settled(*client).find("dialog")->find("values")->find("filter")->as_number().as_f64();
  EXPECT_EQ(after, before + 1);
  EXPECT_EQ(tab(false), "cancel");
  fc_key(*client, "Enter");
  EXPECT_EQ(fc_dialog(chooser_settled(*client)), "");
  EXPECT_EQ(chooser_settled(*client).find("documents")->items().size(), 1u);
  (void)fc_call(*client, "app.quit");
}

// The pictures the chooser's list shows, from the top down (by where each row lies).
std::vector<std::string> fc_listed(mcp::ControlClient& client) {
  std::vector<std::pair<double, std::string>> rows;
  for (const char* name : {"a-large.png", "b-small.png"}) {
    JsonValue p = JsonValue::object();
    p.set("caption", std::string(name));
    core::Result<JsonValue> r = client.call("ui.button.rect", p);
    if (r.ok() && r.value().find("y") != nullptr) rows.emplace_back(r.value().find("y")->as_number().as_f64(), name);
  }
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> out;
  for (const auto& [y, name] : rows) out.push_back(name);
  return out;
}

void fc_click_item(mcp::ControlClient& client, const JsonValue& report, std::string_view id) {
  const JsonValue* items = report.find("fileView")->find("items");
  for (const JsonValue& i : items->items()) {
    if (i.find("id")->as_string() != id) continue;
    const auto& r = i.find("rect")->items();
    const double x = r[0].as_number().as_f64() + r[2].as_number().as_f64() / 2;
    const double y = r[1].as_number().as_f64() + r[3].as_number().as_f64() / 2;
    (void)fc_call(client, "ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
    chooser_settled(client);
    return;
  }
  ADD_FAILURE() << "no item " << id;
}

// Opens the dialog with these parameters and presses its Browse...: whether
// the program's own chooser came up, in `folder`.
bool fc_browse_from(mcp::ControlClient& client, const std::string& kind, const std::string& params,
                    const std::string& folder) {
  (void)fc_call(client, "ui.dialog", R"({"name":")" + kind + "\"" + (params.empty() ? "" : "," + params) + "}");
  JsonValue report = chooser_settled(client);
  EXPECT_EQ(fc_dialog(report), kind);
  if (fc_dialog(report) != kind) return false;
  chooser_press(client, "Browse\u2026");
  report = chooser_settled(client);
  EXPECT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(fc_value(report, "folder"), folder);
  return fc_dialog(report) == "fileChooser";
}

// With neither the desktop portal nor a dialog helper, every file a person
// picks goes through the program's own chooser: File > Export > CSV, Insert
// Picture's Browse... and Save a Copy's Browse.... It starts in the
// documents folder, then where it was last used; it lists the places, each
// file's size and date, and sorts by the column clicked.
TEST(ProgramFileChooser, ExportPicturesAndCopiesGoThroughTheProgramsOwnChooser) {
  const test::ScratchDir dir("file-chooser-everywhere");
  const std::filesystem::path home = dir.path() / "home";
  const std::filesystem::path docs = home / "Documents";
  std::filesystem::create_directories(docs);
  std::filesystem::create_directories(home / "Desktop");
  const std::vector<std::uint8_t> small = io::testing::make_png(4, 4, 90);
  // Noise does not compress: the large picture is many times the small one.
  std::vector<std::uint8_t> noise(200 * 200 * 4);
  std::uint32_t seed = 12345;
  for (std::uint8_t& b : noise) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  const std::vector<std::uint8_t> large = io::testing::make_rgba_png(noise, 200, 200, false);
  std::ofstream(docs / "a-large.png", std::ios::binary).write(reinterpret_cast<const char*>(large.data()),
                                                               static_cast<std::streamsize>(large.size()));
  std::ofstream(docs / "b-small.png", std::ios::binary).write(reinterpret_cast<const char*>(small.data()),
                                                               static_cast<std::streamsize>(small.size()));
  const std::string bin = test::path_without_dialog_helpers(dir);
  test::LaunchedProgram program(dir, {}, {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "PATH=" + bin, "HOME=" + home.string()});
  std::optional<int> ended;
  std::unique_ptr<mcp::ControlClient> client = program.connect(ended);
  if (test::ended_without_graphics(ended, program.log())) GTEST_SKIP() << "no X server or OpenGL";
  ASSERT_NE(client, nullptr) << program.log();
  (void)test::inspect_when_drawn(*client);
  (void)fc_call(*client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"42"}})");

  // File > Export > CSV: no refusal, the chooser in the documents folder.
  (void)fc_call(*client, "command", R"({"command":"ui.backstage","params":{"page":"export"}})");
  JsonValue report = chooser_settled(*client);
  fc_click_item(*client, report, "export:csv");
  report = chooser_settled(*client);
  EXPECT_TRUE(report.find("message")->is_null()) << core::json::to_string(*report.find("message"));
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(report.find("dialog")->find("title")->as_string(), "Export");
  EXPECT_EQ(fc_value(report, "folder"), docs.string());
  EXPECT_EQ(fc_value(report, "name"), "Book1.csv");
  std::map<std::string, std::string> drawn = fc_drawn(*client);
  for (const char* label : {"Home folder", "Documents", "Desktop"}) EXPECT_EQ(drawn[label], "tr") << label;
  fc_screenshot(*client, "file-chooser-export.png");
  fc_key(*client, "Enter");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "");
  EXPECT_NE(test::read_all((docs / "Book1.csv").string()).find("42"), std::string::npos);

  // Insert Picture > Browse...: the pictures of the folder last used, with
  // their sizes and dates; a click on Size sorts the small one first.
  ASSERT_TRUE(fc_browse_from(*client, "insertPicture", R"("placement":"overCells")", docs.string()));
  EXPECT_EQ(fc_listed(*client), (std::vector<std::string>{"a-large.png", "b-small.png"}));
  drawn = fc_drawn(*client);
  for (const char* label : {"File Name", "Size", "Modified"}) EXPECT_EQ(drawn[label], "tr") << label;
  EXPECT_TRUE(drawn.count("1 KB"));
  bool dated = false;
  for (const auto& [text, how] : drawn) dated = dated || (text.size() == 16 && text[4] == '-' && text[13] == ':');
  EXPECT_TRUE(dated);
  chooser_press(*client, "Size");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_value(report, "sort"), "size");
  EXPECT_EQ(core::json::to_string(*report.find("dialog")->find("values")->find("descending")), "false");
  EXPECT_EQ(fc_listed(*client), (std::vector<std::string>{"b-small.png", "a-large.png"}));
  fc_screenshot(*client, "file-chooser-pictures.png");
  chooser_press(*client, "a-large.png");
  fc_key(*client, "Enter");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "insertPicture");
  EXPECT_EQ(fc_value(report, "path"), (docs / "a-large.png").string());
  EXPECT_EQ(fc_value(report, "alt"), "a-large.png");
  ASSERT_TRUE(test::press_dialog_control(*client, "   OK   "));
  report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "");
  const JsonValue objects = fc_call(*client, "engine.execute", R"({"command":"arrange.selectionPane","params":{}})");
  EXPECT_NE(core::json::to_string(objects).find("\"image\""), std::string::npos) << core::json::to_string(objects);

  // Save a Copy > Browse...: a name typed in the chooser comes back as the
  // copy's path, and Save writes it.
  ASSERT_TRUE(fc_browse_from(*client, "saveCopy", R"("format":"xlsx")", docs.string()));
  fc_key(*client, "A", true);
  fc_type(*client, "Kept");
  fc_key(*client, "Enter");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "saveCopy");
  EXPECT_EQ(fc_value(report, "path"), (docs / "Kept.xlsx").string());
  ASSERT_TRUE(test::press_dialog_control(*client, "   Save   "));
  report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "");
  EXPECT_EQ(fc_saved_a1((docs / "Kept.xlsx").string()), "42");
}

// Clicks the ribbon control (or open menu's entry) of this action at its
// centre; false when none is drawn.
bool fc_click_ribbon(mcp::ControlClient& client, std::string_view action) {
  const JsonValue report = chooser_settled(client);
  const JsonValue* ribbon = report.find("ribbon");
  const JsonValue* controls = ribbon != nullptr ? ribbon->find("controls") : nullptr;
  if (controls == nullptr || !controls->is_array()) return false;
  for (const JsonValue& c : controls->items()) {
    if (c.find("action")->as_string() != action) continue;
    const auto& r = c.find("rect")->items();
    const double x = r[0].as_number().as_f64() + r[2].as_number().as_f64() / 2;
    const double y = r[1].as_number().as_f64() + r[3].as_number().as_f64() / 2;
    (void)fc_call(client, "ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
    chooser_settled(client);
    return true;
  }
  return false;
}

// Clicks a file's row in the chooser and Enter: the dialog behind it takes the file.
void fc_pick(mcp::ControlClient& client, std::string_view file) {
  chooser_press(client, file);
  EXPECT_EQ(fc_value(chooser_settled(client), "name"), file);
  fc_key(client, "Enter");
}

// The descriptions of the pictures over the first sheet's cells in a saved
// workbook, as the engine reads them back, and of the picture in `cell`.
std::vector<std::string> fc_saved_descriptions(const std::string& path, std::string_view cell) {
  io::install_builtin_codecs();
  engine::Engine e;
  JsonValue p = JsonValue::object();
  p.set("path", path);
  core::Result<JsonValue> opened = engine::execute(e, "file.open", p);
  if (!opened.ok()) return {"(not opened: " + opened.error() + ")"};
  std::vector<std::string> out;
  for (const model::Image& image : e.active_document()->workbook->sheets[0]->images) out.push_back(image.alt);
  JsonValue at = JsonValue::object();
  at.set("cell", std::string(cell));
  core::Result<JsonValue> got = engine::execute(e, "cell.get", at);
  const JsonValue* picture = got.ok() ? got.value().find("picture") : nullptr;
  out.push_back(picture != nullptr && picture->is_object() ? picture->find("alt")->as_string() : "(no picture)");
  return out;
}

// The rest of what a person picks, still with neither portal nor dialog
// helper: Create PDF and Web Page on the Export page, a picture placed in
// a cell, a brush texture, and Share's Export as PDF and Save a Copy, each
// from the program's own chooser, which starts where it was last used. A
// second picture gets its own description, and a type chosen in Save As
// changes the typed extension.
TEST(ProgramFileChooser, PdfWebPageCellPictureAndTextureGoThroughTheProgramsOwnChooser) {
  const test::ScratchDir dir("file-chooser-rest");
  const std::filesystem::path home = dir.path() / "home";
  const std::filesystem::path docs = home / "Documents";
  const std::filesystem::path out = docs / "Out";
  std::filesystem::create_directories(out);
  for (const auto& [name, shade] : {std::pair<const char*, int>{"first.png", 40}, {"second.png", 200}}) {
    const std::vector<std::uint8_t> png = io::testing::make_png(4, 4, static_cast<std::uint8_t>(shade));
    std::ofstream(docs / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                       static_cast<std::streamsize>(png.size()));
  }
  const std::string bin = test::path_without_dialog_helpers(dir);
  test::LaunchedProgram program(dir, {}, {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "PATH=" + bin, "HOME=" + home.string()});
  std::optional<int> ended;
  std::unique_ptr<mcp::ControlClient> client = program.connect(ended);
  if (test::ended_without_graphics(ended, program.log())) GTEST_SKIP() << "no X server or OpenGL";
  ASSERT_NE(client, nullptr) << program.log();
  (void)test::inspect_when_drawn(*client);
  (void)fc_call(*client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Ledger"}})");

  // Create PDF into a folder typed in the chooser, then Web Page: its
  // chooser starts in that folder, the one last used.
  struct Export {
    const char* id;
    const char* start;  // the folder the chooser opens in
    const char* into;   // the folder typed, "" for where it opened
    const char* name;
    const char* begins;  // the file's first bytes
  };
  const std::string docs_s = docs.string(), out_s = out.string();
  const std::vector<Export> exports = {
      {"export:pdf", docs_s.c_str(), out_s.c_str(), "Book1.pdf", "%PDF"},
      {"export:html", out_s.c_str(), "", "Book1.html", "<!doctype html>"},
  };
  for (const Export& e : exports) {
    SCOPED_TRACE(e.id);
    (void)fc_call(*client, "command", R"({"command":"ui.backstage","params":{"page":"export"}})");
    fc_click_item(*client, chooser_settled(*client), e.id);
    JsonValue report = chooser_settled(*client);
    EXPECT_TRUE(report.find("message")->is_null()) << core::json::to_string(*report.find("message"));
    ASSERT_EQ(fc_dialog(report), "fileChooser");
    EXPECT_EQ(report.find("dialog")->find("title")->as_string(), "Export");
    EXPECT_EQ(fc_value(report, "folder"), e.start);
    EXPECT_EQ(fc_value(report, "name"), e.name);
    fc_screenshot(*client, std::string("file-chooser-") + (e.id + 7) + ".png");
    std::filesystem::path folder = e.start;
    if (*e.into != 0) {
      folder = e.into;
      fc_key(*client, "A", true);
      fc_type(*client, e.into);
      fc_key(*client, "Enter");
      EXPECT_EQ(fc_value(chooser_settled(*client), "folder"), e.into);
      fc_type(*client, e.name);
    }
    fc_key(*client, "Enter");
    EXPECT_EQ(fc_dialog(chooser_settled(*client)), "");
    const std::string written = test::read_all((folder / e.name).string());
    EXPECT_TRUE(written.starts_with(e.begins)) << (folder / e.name) << ": " << written.substr(0, 40);
  }
  const std::string page = test::read_all((out / "Book1.html").string());
  EXPECT_NE(page.find("Ledger"), std::string::npos);

  // Save As: the chooser starts where the last export went, and the type
  // chosen from the type box changes the typed name's extension.
  fc_key(*client, "F12");
  JsonValue report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(fc_value(report, "folder"), out_s);
  EXPECT_EQ(fc_value(report, "name"), "Book1.xlsx");
  chooser_press(*client, "Workbook (.xlsx)");
  chooser_press(*client, "CSV UTF-8 (.csv)");
  EXPECT_EQ(fc_value(chooser_settled(*client), "name"), "Book1.csv");
  fc_screenshot(*client, "file-chooser-type-changed.png");
  fc_key(*client, "Enter");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "");
  EXPECT_NE(test::read_all((out / "Book1.csv").string()).find("Ledger"), std::string::npos);
  // What a CSV file keeps is said once; Enter closes the word.
  EXPECT_TRUE(report.find("message")->is_object() &&
              report.find("message")->find("text")->as_string().starts_with("Book1.csv keeps only the active sheet's values."))
      << core::json::to_string(*report.find("message"));
  fc_key(*client, "Enter");

  // Place over Cells: two pictures chosen one after the other, each named
  // after its own file; then Place in Cell opens on a fresh description.
  ASSERT_TRUE(fc_browse_from(*client, "insertPicture", R"("placement":"overCells")", out_s));
  fc_key(*client, "A", true);
  fc_type(*client, docs_s);
  fc_key(*client, "Enter");
  fc_pick(*client, "first.png");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "insertPicture");
  EXPECT_EQ(fc_value(report, "alt"), "first.png");
  chooser_press(*client, "Browse\u2026");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(fc_value(report, "folder"), docs_s);
  fc_pick(*client, "second.png");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "insertPicture");
  EXPECT_EQ(fc_value(report, "path"), (docs / "second.png").string());
  EXPECT_EQ(fc_value(report, "alt"), "second.png");
  ASSERT_TRUE(test::press_dialog_control(*client, "   OK   "));
  EXPECT_EQ(fc_dialog(chooser_settled(*client)), "");

  // Insert > Pictures > Place in Cell, as a person clicks it.
  (void)fc_call(*client, "ui.cell.click", R"({"cell":"F8"})");
  (void)fc_call(*client, "ui.ribbon", R"({"tab":"Insert"})");
  chooser_settled(*client);
  (void)fc_call(*client, "ui.ribbon", R"({"click":"picker:insert.pictures"})");
  ASSERT_TRUE(fc_click_ribbon(*client, "insert.picture:cell")) << "no Place in Cell in the Pictures menu";
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "insertPicture");
  EXPECT_EQ(report.find("dialog")->find("title")->as_string(), "Place Picture in Cell");
  EXPECT_EQ(fc_value(report, "alt"), "") << "a new picture's description starts empty";
  chooser_press(*client, "Browse\u2026");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(fc_value(report, "folder"), docs_s);
  fc_pick(*client, "first.png");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "insertPicture");
  EXPECT_EQ(fc_value(report, "alt"), "first.png");
  fc_screenshot(*client, "file-chooser-picture-in-cell.png");
  ASSERT_TRUE(test::press_dialog_control(*client, "   OK   "));
  EXPECT_EQ(fc_dialog(chooser_settled(*client)), "");
  // Each keeps its own description in the workbook written.
  const std::string kept = (dir.path() / "pictures.xlsx").string();
  (void)fc_call(*client, "engine.execute", R"({"command":"file.saveAs","params":{"path":")" + kept + R"("}})");
  EXPECT_EQ(fc_saved_descriptions(kept, "F8"), (std::vector<std::string>{"second.png", "first.png"}));
  fc_screenshot(*client, "file-chooser-pictures-placed.png");

  // Draw > Import texture...: its Browse... reaches the same chooser, and
  // the brush is named after the file.
  (void)fc_call(*client, "ui.ribbon", R"({"tab":"Draw"})");
  chooser_settled(*client);
  ASSERT_TRUE(fc_click_ribbon(*client, "pens.textureImport"));
  ASSERT_EQ(fc_dialog(chooser_settled(*client)), "drawTextureImport");
  chooser_press(*client, "Browse\u2026");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(fc_value(report, "folder"), docs_s);
  fc_pick(*client, "second.png");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "drawTextureImport");
  EXPECT_EQ(fc_value(report, "name"), "second");
  const std::size_t journal = fc_call(*client, "engine.journal").items().size();
  ASSERT_TRUE(test::press_dialog_control(*client, "   OK   "));
  EXPECT_EQ(fc_dialog(chooser_settled(*client)), "");
  const JsonValue sent = fc_call(*client, "engine.journal");
  ASSERT_GT(sent.items().size(), journal);
  EXPECT_EQ(sent.items()[journal].find("command")->as_string(), "draw.textureImport");
  EXPECT_EQ(sent.items()[journal].find("params")->find("name")->as_string(), "second");

  // Share > Export as PDF... in the title bar: the same chooser, where it was last used.
  ASSERT_TRUE(fc_click_ribbon(*client, "title.share"));
  ASSERT_TRUE(fc_click_ribbon(*client, "title.share/pdf")) << "no Export as PDF in the Share menu";
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "fileChooser") << "Export as PDF did nothing";
  EXPECT_EQ(fc_value(report, "folder"), docs_s);
  EXPECT_EQ(fc_value(report, "name"), "pictures.pdf");
  fc_key(*client, "Enter");
  EXPECT_EQ(fc_dialog(chooser_settled(*client)), "");
  EXPECT_TRUE(test::read_all((docs / "pictures.pdf").string()).starts_with("%PDF"));
  // Share > Save a Copy as Workbook...: its dialog's Browse... reaches the chooser too.
  ASSERT_TRUE(fc_click_ribbon(*client, "title.share"));
  ASSERT_TRUE(fc_click_ribbon(*client, "title.share/xlsx"));
  ASSERT_EQ(fc_dialog(chooser_settled(*client)), "saveCopy");
  chooser_press(*client, "Browse\u2026");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(fc_value(report, "folder"), docs_s);
  fc_key(*client, "A", true);
  fc_type(*client, "Copy");
  fc_key(*client, "Enter");
  report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "saveCopy");
  EXPECT_EQ(fc_value(report, "path"), (docs / "Copy.xlsx").string());
  ASSERT_TRUE(test::press_dialog_control(*client, "   Save   "));
  EXPECT_EQ(fc_dialog(chooser_settled(*client)), "");
  EXPECT_EQ(fc_saved_a1((docs / "Copy.xlsx").string()), "Ledger");
}

// The pictures of the first sheet of a saved workbook as the engine reads
// them back: each as its description and anchor cell ("Logo@B2").
std::vector<std::string> fc_saved_pictures(const std::string& path) {
  io::install_builtin_codecs();
  engine::Engine e;
  JsonValue p = JsonValue::object();
  p.set("path", path);
  core::Result<JsonValue> opened = engine::execute(e, "file.open", p);
  if (!opened.ok()) return {"(not opened: " + opened.error() + ")"};
  std::vector<std::string> out;
  for (const model::Image& image : e.active_document()->workbook->sheets[0]->images)
    out.push_back(image.alt + "@" + image.anchor.cell.to_a1());
  return out;
}

// Saves the program's workbook to `path` and reads its pictures back.
std::vector<std::string> fc_pictures_now(mcp::ControlClient& client, const std::filesystem::path& path) {
  JsonValue save = JsonValue::object();
  save.set("command", "file.saveAs");
  JsonValue params = JsonValue::object();
  params.set("path", path.string());
  save.set("params", std::move(params));
  (void)fc_call(client, "engine.execute", core::json::to_string(save));
  return fc_saved_pictures(path.string());
}

// The key tips Alt, P, G, B of Page Layout > Background.
void fc_background_keys(mcp::ControlClient& client) {
  for (const char* key : {"AltLeft", "P", "G", "B"}) {
    JsonValue p = JsonValue::object();
    p.set("key", std::string(key));
    (void)fc_call(client, "ui.key", core::json::to_string(p));
  }
  chooser_settled(client);
}

// Page Layout > Background asks for the picture as Insert Picture's
// Browse... does: with neither portal nor dialog helper, in the program's
// own chooser, titled for what it is for and showing only pictures; a
// cancel leaves the sheet as it was, a picked PNG becomes the sheet's
// background, one picture at A1.
TEST(ProgramFileChooser, PageLayoutBackgroundAsksForItsPictureInTheProgramsOwnChooser) {
  const test::ScratchDir dir("file-chooser-background");
  const std::filesystem::path home = dir.path() / "home";
  const std::filesystem::path docs = home / "Documents";
  const std::filesystem::path saved = dir.path() / "saved";
  std::filesystem::create_directories(docs);
  std::filesystem::create_directories(saved);
  const std::vector<std::uint8_t> png = io::testing::make_png(4, 4, 150);
  std::ofstream(docs / "paper.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                          static_cast<std::streamsize>(png.size()));
  std::ofstream(docs / "notes.txt") << "not a picture\n";
  const std::string bin = test::path_without_dialog_helpers(dir);
  test::LaunchedProgram program(dir, {}, {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "PATH=" + bin, "HOME=" + home.string()});
  std::optional<int> ended;
  std::unique_ptr<mcp::ControlClient> client = program.connect(ended);
  if (test::ended_without_graphics(ended, program.log())) GTEST_SKIP() << "no X server or OpenGL";
  ASSERT_NE(client, nullptr) << program.log();
  (void)test::inspect_when_drawn(*client);

  // Cancel: the chooser goes, nothing was set, no error was shown.
  fc_background_keys(*client);
  JsonValue report = chooser_settled(*client);
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(report.find("dialog")->find("title")->as_string(), "Sheet Background");
  EXPECT_EQ(fc_value(report, "folder"), docs.string());
  const std::map<std::string, std::string> drawn = fc_drawn(*client);
  EXPECT_TRUE(drawn.count("paper.png"));
  EXPECT_FALSE(drawn.count("notes.txt")) << "the chooser lists more than pictures";
  fc_screenshot(*client, "file-chooser-background.png");
  fc_key(*client, "Escape");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "");
  EXPECT_TRUE(report.find("message")->is_null()) << core::json::to_string(*report.find("message"));
  EXPECT_EQ(fc_pictures_now(*client, saved / "cancelled.xlsx"), std::vector<std::string>{});

  // Pick: the one picture at A1, marked as the background.
  fc_background_keys(*client);
  ASSERT_EQ(fc_dialog(chooser_settled(*client)), "fileChooser");
  fc_pick(*client, "paper.png");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "");
  EXPECT_TRUE(report.find("message")->is_null()) << core::json::to_string(*report.find("message"));
  EXPECT_EQ(fc_pictures_now(*client, saved / "picked.xlsx"), std::vector<std::string>{"Sheet background@A1"});
  (void)fc_call(*client, "app.quit");
}

// Where a dialog helper is on the PATH (zenity here, a stand-in that
// answers from a list and notes what it was asked) every pick goes through
// it and never through the program's own chooser: Save As, Create PDF,
// CSV, Share's Export as PDF, a picture over cells and in a cell, a brush
// texture, Save a Copy and the sheet's background picture.
TEST(ProgramFileChooser, WithADialogHelperEveryPickGoesThroughIt) {
  const test::ScratchDir dir("file-chooser-helper");
  const std::filesystem::path docs = dir.path() / "docs";
  std::filesystem::create_directories(docs);
  const std::vector<std::uint8_t> png = io::testing::make_png(4, 4, 120);
  std::ofstream(docs / "logo.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                         static_cast<std::streamsize>(png.size()));
  const std::string bin = test::path_without_dialog_helpers(dir);
  const std::filesystem::path answers = dir.path() / "answers", asked = dir.path() / "asked";
  {
    std::ofstream script(std::filesystem::path(bin) / "zenity");
    script << "#!/bin/sh\necho \"$*\" >> '" << asked.string() << "'\nhead -n 1 '" << answers.string()
           << "'\nsed -i 1d '" << answers.string() << "'\n";
  }
  std::filesystem::permissions(std::filesystem::path(bin) / "zenity", std::filesystem::perms::owner_all);
  const auto answer = [&](const std::filesystem::path& path) { std::ofstream(answers, std::ios::app) << path.string() << "\n"; };
  const auto questions = [&] {
    std::vector<std::string> lines;
    std::ifstream in(asked);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  test::LaunchedProgram program(dir, {}, {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "PATH=" + bin});
  std::optional<int> ended;
  std::unique_ptr<mcp::ControlClient> client = program.connect(ended);
  if (test::ended_without_graphics(ended, program.log())) GTEST_SKIP() << "no X server or OpenGL";
  ASSERT_NE(client, nullptr) << program.log();
  (void)test::inspect_when_drawn(*client);
  (void)fc_call(*client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Ledger"}})");

  // Ctrl+S, then Create PDF and CSV from the Export page: each written where the helper said.
  answer(docs / "Saved.xlsx");
  fc_key(*client, "S", true);
  EXPECT_EQ(fc_dialog(chooser_settled(*client)), "");
  EXPECT_EQ(fc_saved_a1((docs / "Saved.xlsx").string()), "Ledger");
  for (const char* kind : {"pdf", "csv"}) {
    SCOPED_TRACE(kind);
    const std::filesystem::path target = docs / (std::string("Exported.") + kind);
    answer(target);
    (void)fc_call(*client, "command", R"({"command":"ui.backstage","params":{"page":"export"}})");
    fc_click_item(*client, chooser_settled(*client), std::string("export:") + kind);
    const JsonValue report = chooser_settled(*client);
    EXPECT_EQ(fc_dialog(report), "");
    EXPECT_TRUE(report.find("message")->is_null()) << core::json::to_string(*report.find("message"));
    EXPECT_TRUE(std::filesystem::exists(target)) << target;
  }
  EXPECT_TRUE(test::read_all((docs / "Exported.pdf").string()).starts_with("%PDF"));
  EXPECT_NE(test::read_all((docs / "Exported.csv").string()).find("Ledger"), std::string::npos);
  // Share > Export as PDF... in the title bar too.
  answer(docs / "Shared.pdf");
  ASSERT_TRUE(fc_click_ribbon(*client, "title.share"));
  ASSERT_TRUE(fc_click_ribbon(*client, "title.share/pdf"));
  EXPECT_EQ(fc_dialog(chooser_settled(*client)), "");
  EXPECT_TRUE(test::read_all((docs / "Shared.pdf").string()).starts_with("%PDF"));

  // Browse... in the picture, texture and copy dialogs: the helper's answer is the dialog's file.
  struct Pick {
    std::string kind, params;
    std::filesystem::path answer;
    std::string field, named;  // the field the file names, and what it says
  };
  const std::vector<Pick> picks = {
      {"insertPicture", R"("placement":"overCells")", docs / "logo.png", "alt", "logo.png"},
      {"insertPicture", R"("placement":"cell")", docs / "logo.png", "alt", "logo.png"},
      {"drawTextureImport", "", docs / "logo.png", "name", "logo"},
      {"saveCopy", R"("format":"xlsx")", docs / "Copy.xlsx", "path", (docs / "Copy.xlsx").string()},
  };
  for (const Pick& pick : picks) {
    SCOPED_TRACE(pick.kind + " " + pick.params);
    answer(pick.answer);
    (void)fc_call(*client, "ui.dialog",
                  R"({"name":")" + pick.kind + "\"" + (pick.params.empty() ? "" : "," + pick.params) + "}");
    ASSERT_EQ(fc_dialog(chooser_settled(*client)), pick.kind);
    chooser_press(*client, "Browse\u2026");
    const JsonValue report = chooser_settled(*client);
    ASSERT_EQ(fc_dialog(report), pick.kind) << "the program's own chooser came up instead";
    EXPECT_EQ(fc_value(report, pick.field), pick.named);
    if (pick.kind != "saveCopy") {
      EXPECT_EQ(fc_value(report, "path"), pick.answer.string());
    }
    fc_key(*client, "Escape");
    EXPECT_EQ(fc_dialog(chooser_settled(*client)), "");
  }
  // Page Layout > Background (Alt, P, G, B): cancelled in the helper it
  // sets nothing; the helper's picture is then set at A1.
  const std::filesystem::path kept = dir.path() / "kept";
  std::filesystem::create_directories(kept);
  answer("");
  fc_background_keys(*client);
  EXPECT_EQ(fc_dialog(chooser_settled(*client)), "") << "the program's own chooser came up instead";
  EXPECT_EQ(fc_pictures_now(*client, kept / "cancelled.xlsx"), std::vector<std::string>{});
  answer(docs / "logo.png");
  fc_background_keys(*client);
  const JsonValue after = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(after), "") << "the program's own chooser came up instead";
  EXPECT_TRUE(after.find("message")->is_null()) << core::json::to_string(*after.find("message"));
  EXPECT_EQ(fc_pictures_now(*client, kept / "picked.xlsx"), std::vector<std::string>{"Sheet background@A1"});
  // Each pick asked the helper once: to save five times, to open a picture five.
  const std::vector<std::string> lines = questions();
  ASSERT_EQ(lines.size(), 10u) << ::testing::PrintToString(lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool save = i < 4 || i == 7;
    EXPECT_EQ(lines[i].find("--save") != std::string::npos, save) << lines[i];
  }
  for (std::size_t i : {8u, 9u}) EXPECT_NE(lines[i].find("--title=Sheet Background"), std::string::npos) << lines[i];
  EXPECT_NE(lines[0].find("--filename=Book1.xlsx"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("--filename=Saved.pdf"), std::string::npos) << lines[1];
  (void)fc_call(*client, "app.quit");
}

// On a desktop with the portal on its session bus (a bus and a portal of the
// test's own) the picks go through the portal's chooser: Ctrl+S saves where
// the portal said and the sheet's background is the picture it gave, while
// neither the dialog helper on the PATH nor the program's own chooser is
// ever shown.
TEST(ProgramFileChooser, WithADesktopPortalThePicksGoThroughIt) {
  test::PrivateSessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
  test::FakePortal portal(bus.address());
  ASSERT_TRUE(portal.serving()) << "the portal's name could not be had on " << bus.address();
  const test::ScratchDir dir("file-chooser-portal");
  const std::filesystem::path docs = dir.path() / "docs";
  std::filesystem::create_directories(docs);
  const std::vector<std::uint8_t> png = io::testing::make_png(4, 4, 60);
  std::ofstream(docs / "paper.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                          static_cast<std::streamsize>(png.size()));
  const std::string bin = test::path_without_dialog_helpers(dir);
  const std::filesystem::path helper_asked = dir.path() / "helper-asked";
  for (const char* helper : {"zenity", "kdialog"}) {
    const std::filesystem::path script = std::filesystem::path(bin) / helper;
    std::ofstream(script) << "#!/bin/sh\necho \"$0 $*\" >> '" << helper_asked.string() << "'\nexit 1\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  test::LaunchedProgram program(dir, {}, {"env", "DBUS_SESSION_BUS_ADDRESS=" + bus.address(), "PATH=" + bin});
  std::optional<int> ended;
  std::unique_ptr<mcp::ControlClient> client = program.connect(ended);
  if (test::ended_without_graphics(ended, program.log())) GTEST_SKIP() << "no X server or OpenGL";
  ASSERT_NE(client, nullptr) << program.log();
  (void)test::inspect_when_drawn(*client);
  (void)fc_call(*client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"Ledger"}})");

  portal.answer(docs / "Saved.xlsx");
  fc_key(*client, "S", true);
  JsonValue report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "");
  EXPECT_TRUE(report.find("message")->is_null()) << core::json::to_string(*report.find("message"));
  EXPECT_EQ(fc_saved_a1((docs / "Saved.xlsx").string()), "Ledger");

  portal.answer(docs / "paper.png");
  fc_background_keys(*client);
  report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "");
  EXPECT_TRUE(report.find("message")->is_null()) << core::json::to_string(*report.find("message"));
  EXPECT_EQ(fc_pictures_now(*client, dir.path() / "with-background.xlsx"),
            std::vector<std::string>{"Sheet background@A1"});

  const std::vector<test::FakePortal::Call> calls = portal.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "SaveFile");
  EXPECT_EQ(calls[0].title, "Save As");
  EXPECT_EQ(calls[1].method, "OpenFile");
  EXPECT_EQ(calls[1].title, "Sheet Background");
  EXPECT_FALSE(std::filesystem::exists(helper_asked)) << test::read_all(helper_asked.string());
  (void)fc_call(*client, "app.quit");
}

// The folders the chooser was used in are kept across runs: a second run of
// the program starts the chooser in the folder the first one saved into and
// lists it under Recent folders, while a folder removed in between is gone.
TEST(ProgramFileChooser, RecentFoldersAreKeptForTheNextRun) {
  const test::ScratchDir dir("file-chooser-next-run");
  const std::filesystem::path home = dir.path() / "home";
  const std::filesystem::path docs = home / "Documents";
  const std::filesystem::path gone = dir.path() / "gone-soon";
  const std::filesystem::path projects = dir.path() / "projects";
  for (const auto& f : {docs, gone, projects}) std::filesystem::create_directories(f);
  const std::string bin = test::path_without_dialog_helpers(dir);
  const std::vector<std::string> env = {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "PATH=" + bin,
                                        "HOME=" + home.string()};
  // Exports the book as CSV through the chooser into `folder`; the chooser's report.
  const auto export_into = [](mcp::ControlClient& client, const std::filesystem::path& folder) {
    (void)fc_call(client, "command", R"({"command":"ui.backstage","params":{"page":"export"}})");
    fc_click_item(client, chooser_settled(client), "export:csv");
    JsonValue report = chooser_settled(client);
    EXPECT_EQ(fc_dialog(report), "fileChooser");
    const JsonValue opened = report;
    fc_key(client, "A", true);
    fc_type(client, folder.string());
    fc_key(client, "Enter");
    EXPECT_EQ(fc_value(chooser_settled(client), "folder"), folder.string());
    fc_type(client, "Book1.csv");
    fc_key(client, "Enter");
    EXPECT_EQ(fc_dialog(chooser_settled(client)), "");
    EXPECT_TRUE(std::filesystem::exists(folder / "Book1.csv")) << folder;
    return opened;
  };
  for (int run = 0; run < 2; ++run) {
    // Between the runs one of the folders goes away.
    if (run == 1) std::filesystem::remove_all(gone);
    test::LaunchedProgram program(dir, {}, env);
    std::optional<int> ended;
    std::unique_ptr<mcp::ControlClient> client = program.connect(ended);
    if (test::ended_without_graphics(ended, program.log())) GTEST_SKIP() << "no X server or OpenGL";
    ASSERT_NE(client, nullptr) << program.log();
    (void)test::inspect_when_drawn(*client);
    if (run == 0) {
      (void)fc_call(*client, "engine.execute", R"({"command":"cell.set","params":{"cell":"A1","input":"7"}})");
      // A first run's chooser starts in the documents folder.
      EXPECT_EQ(fc_value(export_into(*client, gone), "folder"), docs.string());
      EXPECT_EQ(fc_value(export_into(*client, projects), "folder"), gone.string());
    } else {
      (void)fc_call(*client, "command", R"({"command":"ui.backstage","params":{"page":"export"}})");
      fc_click_item(*client, chooser_settled(*client), "export:csv");
      const JsonValue report = chooser_settled(*client);
      ASSERT_EQ(fc_dialog(report), "fileChooser");
      EXPECT_EQ(fc_value(report, "folder"), projects.string());
      std::map<std::string, std::string> drawn = fc_drawn(*client);
      EXPECT_EQ(drawn["Recent folders"], "tr");
      EXPECT_EQ(drawn["projects"], "fileName");
      EXPECT_FALSE(drawn.count("gone-soon"));
      fc_screenshot(*client, "file-chooser-next-run.png");
      fc_key(*client, "Escape");
    }
    (void)client->call("app.quit", JsonValue::object());
    EXPECT_EQ(program.wait_exit(10000), std::optional<int>(0)) << program.log();
  }
  // The file keeps the folders still there, the latest first.
  const std::string ui = test::read_all((dir.path() / "config" / "YXOSheets" / "ui.json").string());
  EXPECT_NE(ui.find(projects.string()), std::string::npos) << ui;
  EXPECT_EQ(ui.find(gone.string()), std::string::npos) << ui;
}

// The program's surroundings with neither a dialog helper nor a session bus.
std::vector<std::string> without_dialogs(const test::ScratchDir& dir) {
  return {"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "PATH=" + test::path_without_dialog_helpers(dir)};
}

// The program once drawn, its interface switched to German, for each test
// in a scratch folder of its own; skipped where the machine has no graphics.
class ProgramFileChooserInGerman : public ::testing::Test {
 protected:
  void SetUp() override {
    std::optional<int> ended;
    client_ = program.connect(ended);
    if (test::ended_without_graphics(ended, program.log())) GTEST_SKIP() << "no X server or OpenGL";
    ASSERT_NE(client_, nullptr) << program.log();
    (void)test::inspect_when_drawn(*client_);
    (void)fc_call(*client_, "command", R"({"command":"app.language.set","params":{"language":"de"}})");
    client = client_.get();
  }

  test::ScratchDir dir{"file-chooser-de"};
  test::LaunchedProgram program{dir, {}, without_dialogs(dir)};
  mcp::ControlClient* client = nullptr;

 private:
  std::unique_ptr<mcp::ControlClient> client_;
};

// In German the chooser's file types are German, in the save, open and
// picture lists alike: the list opened from the type box draws each type's
// German name and none of the English ones.
TEST_F(ProgramFileChooserInGerman, TheFileTypesAreShownInTheInterfaceLanguage) {
  struct Case {
    std::string purpose;
    std::vector<std::string> german, english;  // the list's rows in order
  };
  const std::vector<Case> cases = {
      {"save",
       {"Arbeitsmappe (.xlsx)", "CSV UTF-8 (durch Trennzeichen getrennt) (.csv)", "Webseite (.html)",
        "PDF-Dokument (.pdf)"},
       {"Workbook (.xlsx)", "CSV UTF-8 (.csv)", "Web Page (.html)", "PDF (.pdf)"}},
      {"open",
       {"Tabellenkalkulationsdateien", "Arbeitsmappe", "Arbeitsmappe 97-2003 (Import)", "Binäre Arbeitsmappe (Datenimport)",
        "OpenDocument-Tabelle (Datenimport)", "CSV (durch Trennzeichen getrennt)"},
       {"Spreadsheets", "Workbook", "97-2003 Workbook (import)", "Binary Workbook (data import)",
        "OpenDocument Spreadsheet (data import)", "CSV"}},
      {"pick", {"Bilder (PNG, JPEG)"}, {"Pictures (PNG, JPEG)"}},
  };
  for (const Case& c : cases) {
    (void)fc_call(*client, "ui.dialog", R"({"name":"fileChooser","purpose":")" + c.purpose + "\"}");
    ASSERT_EQ(fc_dialog(chooser_settled(*client)), "fileChooser") << c.purpose;
    // The type box shows the first type; a click opens the list of them all.
    chooser_press(*client, c.german.front());
    const std::map<std::string, std::string> drawn = fc_drawn(*client);
    for (const std::string& german : c.german) EXPECT_TRUE(drawn.count(german)) << c.purpose << ": " << german;
    for (const std::string& english : c.english) EXPECT_FALSE(drawn.count(english)) << c.purpose << ": " << english;
    fc_screenshot(*client, "file-chooser-types-" + c.purpose + "-de.png");
    fc_key(*client, "Escape");  // the list
    fc_key(*client, "Escape");  // the chooser
    EXPECT_EQ(fc_dialog(chooser_settled(*client)), "") << c.purpose;
  }
  // What the chooser says under its fields is German too.
  (void)fc_call(*client, "ui.dialog", R"({"name":"fileChooser","purpose":"open"})");
  ASSERT_EQ(fc_dialog(chooser_settled(*client)), "fileChooser");
  fc_type(*client, "fehlt.xlsx");
  fc_key(*client, "Enter");
  const std::map<std::string, std::string> drawn = fc_drawn(*client);
  EXPECT_TRUE(drawn.count("Hier gibt es keine Datei \u201efehlt.xlsx\u201c.")) << fc_value(chooser_settled(*client), "error");
  EXPECT_FALSE(drawn.count("There is no file \u201cfehlt.xlsx\u201d here."));
  (void)fc_call(*client, "app.quit");
}

// The sizes in the list are written in German too: their unit and decimal mark.
TEST_F(ProgramFileChooserInGerman, TheSizesAreWrittenInTheInterfaceLanguage) {
  const std::filesystem::path folder = dir.path() / "listen";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "klein.csv") << std::string(3000, 'a');
  std::ofstream(folder / "gross.csv") << std::string(5'400'000, 'a');
  (void)fc_call(*client, "ui.dialog", R"({"name":"fileChooser","purpose":"open"})");
  ASSERT_EQ(fc_dialog(chooser_settled(*client)), "fileChooser");
  fc_type(*client, folder.string());
  fc_key(*client, "Enter");
  const std::map<std::string, std::string> drawn = fc_drawn(*client);
  EXPECT_TRUE(drawn.count("3\u00A0kB"));
  EXPECT_TRUE(drawn.count("5,1\u00A0MB"));
  EXPECT_FALSE(drawn.count("3 KB"));
  EXPECT_FALSE(drawn.count("5.1 MB"));
  fc_screenshot(*client, "file-chooser-sizes-de.png");
  (void)fc_call(*client, "app.quit");
}

// The message of a message box shown now, "" when none is.
std::string fc_message(const JsonValue& report) {
  const JsonValue* m = report.find("message");
  const JsonValue* t = m != nullptr && m->is_object() ? m->find("text") : nullptr;
  return t != nullptr && t->is_string() ? t->as_string() : std::string();
}

// A save the system refuses keeps the chooser open so that the person can
// pick another place: the message box stands in front of it and takes all
// input (typing and clicks on the chooser reach nothing); once it is
// closed the name box has the keyboard again and the next name saves.
TEST_F(ProgramFileChooserInGerman, ASaveTheSystemRefusesKeepsTheChooserForAnotherPlace) {
  (void)fc_call(*client, "ui.cell.click", R"({"cell":"A1"})");
  fc_type(*client, "7");
  fc_key(*client, "Enter");

  fc_key(*client, "S", true);
  ASSERT_EQ(fc_dialog(chooser_settled(*client)), "fileChooser");
  const std::string refused = (dir.path() / "Kein Ordner" / "Mappe.xlsx").string();
  fc_key(*client, "A", true);
  fc_type(*client, refused);
  fc_key(*client, "Enter");
  JsonValue report = chooser_settled(*client);
  EXPECT_EQ(fc_message(report), refused + ": No such file or directory");
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(fc_value(report, "name"), refused);
  std::map<std::string, std::string> drawn = fc_drawn(*client);
  EXPECT_TRUE(drawn.count(refused + ": Datei oder Verzeichnis nicht gefunden"));
  fc_screenshot(*client, "file-chooser-refused-de.png");

  // The box is modal: typing and a click on the chooser's Cancel reach nothing.
  fc_type(*client, "zzz");
  chooser_press(*client, "Abbrechen");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_EQ(fc_value(report, "name"), refused);
  EXPECT_FALSE(fc_message(report).empty());

  // Enter closes the box only; the chooser stays with the name box taking the keyboard.
  fc_key(*client, "Enter");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_message(report), "");
  ASSERT_EQ(fc_dialog(report), "fileChooser");
  EXPECT_FALSE(std::filesystem::exists(refused));
  fc_screenshot(*client, "file-chooser-refused-closed-de.png");
  const std::string fine = (dir.path() / "Mappe.xlsx").string();
  fc_key(*client, "A", true);
  fc_type(*client, fine);
  EXPECT_EQ(fc_value(chooser_settled(*client), "name"), fine);
  fc_key(*client, "Enter");
  report = chooser_settled(*client);
  EXPECT_EQ(fc_dialog(report), "");
  EXPECT_EQ(fc_message(report), "");
  ASSERT_TRUE(std::filesystem::exists(fine));
  EXPECT_EQ(fc_saved_a1(fine), "7");
  (void)fc_call(*client, "app.quit");
}

// Page Layout > Background in German: the program's own chooser bears the
// German title, not the English one.
TEST_F(ProgramFileChooserInGerman, TheBackgroundChoosersTitleIsGerman) {
  fc_background_keys(*client);
  ASSERT_EQ(fc_dialog(chooser_settled(*client)), "fileChooser");
  const std::map<std::string, std::string> drawn = fc_drawn(*client);
  EXPECT_TRUE(drawn.count("Blatthintergrund"));
  EXPECT_FALSE(drawn.count("Sheet Background"));
  fc_screenshot(*client, "file-chooser-background-de.png");
  fc_key(*client, "Escape");
  EXPECT_EQ(fc_dialog(chooser_settled(*client)), "");
}

}  // namespace
}  // namespace tabloom::gui
