// The File view without a window: its pages and their keys, the recent
// list's ages, names and scan, the templates' pictures, the number fields'
// parsers, the custom-list editor's lines, the print preview's request and
// sizes, and what Save, Close, Save As, the Info fields and the calculation
// drafts do, including where the File view stays open after a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "engine/file/program_codecs.h"
#include "gui/chrome/file_view/export/internal/export.h"
#include "gui/chrome/file_view/home/internal/home.h"
#include "gui/chrome/file_view/info/internal/info.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/chrome/file_view/open/internal/recent.h"
#include "gui/chrome/file_view/options/internal/options.h"
#include "gui/chrome/file_view/print/internal/print_page.h"
#include "gui/chrome/file_view/save_as/internal/save_as.h"
#include "model/workbook.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

void run_ok(Harness& h, std::string_view id, std::string_view params) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

TEST(FileViewPages, KeysAreExactAndAnOpenViewKeepsItsState) {
  for (std::size_t i = 0; i < kBackstagePageCount; ++i) {
    const auto page = static_cast<BackstagePage>(i);
    EXPECT_EQ(page_from_key(page_key(page)), page);
  }
  EXPECT_FALSE(page_from_key("Info"));
  EXPECT_FALSE(page_from_key(""));
  Harness h;
  h.app.open_backstage("saveAs");
  h.app.file_host.file_view.save_as_type = "pdf";
  h.app.open_backstage("print");  // open: only the page changes
  EXPECT_EQ(h.app.file_host.file_view.save_as_type, "pdf");
  h.app.file_host.backstage.reset();
  h.app.open_backstage("saveAs");  // a new opening starts afresh
  EXPECT_EQ(h.app.file_host.file_view.save_as_type, "xlsx");
  const JsonValue refused = h.call("ui.backstage", object_of(R"({"page":"Info"})"));
  EXPECT_FALSE(test::reply_ok(refused));
}

TEST(FileViewKeys, FocusMovesThroughTheColumnAndThePageAndEnterActivates) {
  FileViewState s;
  for (const char* id : {"nav:back", "nav:home", "nav:new", "nav:open", "nav:info", "nav:close", "nav:options",
                         "tile:blank", "field:title", "recent:0", "combo:theme", "recent:1"}) {
    s.items.push_back(FileViewItem{id, id, Rect{}, std::string_view(id) == "nav:open"});
  }
  const struct {
    std::optional<std::string> from;
    Key key;
    bool shift;
    std::optional<std::string> to;
  } cases[] = {
      {std::nullopt, Key::Tab, false, "nav:back"},         // Tab starts at the first item
      {std::nullopt, Key::Tab, true, "recent:1"},          // Shift+Tab at the last
      {std::nullopt, Key::ArrowDown, false, "nav:open"},   // an arrow starts at the current page's entry
      {"nav:options", Key::Tab, false, "tile:blank"},      // from the column into the page
      {"tile:blank", Key::Tab, false, "recent:0"},         // text fields are passed over
      {"recent:0", Key::Tab, false, "combo:theme"},        // a combo box takes the focus
      {"recent:1", Key::Tab, false, "nav:back"},           // round again
      {"nav:back", Key::Tab, true, "recent:1"},
      {"nav:info", Key::ArrowDown, false, "nav:close"},    // arrows stay in their group
      {"nav:options", Key::ArrowDown, false, "nav:options"},
      {"tile:blank", Key::ArrowUp, false, "tile:blank"},
      {"recent:0", Key::ArrowDown, false, "combo:theme"},
      {"combo:theme", Key::ArrowDown, false, "recent:1"},
      {"nav:home", Key::ArrowRight, false, "tile:blank"},  // Right enters the page
      {"recent:0", Key::ArrowLeft, false, "nav:open"},     // Left returns to the current entry
      {"nav:home", Key::ArrowLeft, false, "nav:home"},
      {"gone", Key::ArrowDown, false, "nav:open"},         // an item no longer drawn starts afresh
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.value_or("none") + " " + std::to_string(static_cast<int>(c.key)));
    s.focused = c.from;
    EXPECT_TRUE(file_view_key(s, c.key, c.shift));
    EXPECT_EQ(s.focused, c.to);
    EXPECT_FALSE(s.activated);
  }
  // Enter and Space activate the focused item; without one they do nothing.
  s.focused = "tile:blank";
  EXPECT_TRUE(file_view_key(s, Key::Enter, false));
  EXPECT_EQ(s.activated, std::optional<std::string>("tile:blank"));
  s.activated.reset();
  EXPECT_TRUE(file_view_key(s, Key::Space, false));
  EXPECT_EQ(s.activated, std::optional<std::string>("tile:blank"));
  s.activated.reset();
  s.focused = "combo:theme";  // which opens its list
  EXPECT_TRUE(file_view_key(s, Key::Space, false));
  EXPECT_EQ(s.activated, std::optional<std::string>("combo:theme"));
  s.activated.reset();
  s.focused.reset();
  EXPECT_FALSE(file_view_key(s, Key::Enter, false));
  EXPECT_FALSE(s.activated);
  // Other keys are not the File view's.
  EXPECT_FALSE(file_view_key(s, Key::Delete, false));
  EXPECT_FALSE(file_view_focusable("property:title"));
  EXPECT_TRUE(file_view_focusable("switch:autoSave"));
  EXPECT_TRUE(file_view_focusable("combo:printer"));
}

TEST(FileViewRecent, AgesInWords) {
  const struct {
    double age;
    std::string_view text;
    std::optional<std::uint64_t> n;
  } cases[] = {
      {59.9, "Just now", std::nullopt},     {60, "{n} min ago", 1},          {3599, "{n} min ago", 59},
      {86400, "Yesterday", std::nullopt},   {172800, "{n} days ago", 2},     {1209600, "{n} weeks ago", 2},
      {5270400, "{n} months ago", 2},       {63158400, "{n} years ago", 2},  {-5, "Just now", std::nullopt},
      {std::nan(""), "Just now", std::nullopt}, {7200, "{n} h ago", 2},
  };
  for (const auto& c : cases) {
    const AgeText t = relative_age_text(c.age);
    EXPECT_EQ(t.text, c.text) << c.age;
    EXPECT_EQ(t.n, c.n) << c.age;
  }
}

TEST(FileViewRecent, PathsSplitIntoNameAndFolder) {
  const struct {
    std::string_view path, name, folder;
  } cases[] = {{"/home/a/Budget.xlsx", "Budget.xlsx", "/home/a"},
               {"Budget.xlsx", "Budget.xlsx", ""},
               {"/Budget.xlsx", "Budget.xlsx", "/"},
               {"/home/a/", "/home/a/", ""}};
  for (const auto& c : cases) {
    const auto [name, folder] = split_recent_path(c.path);
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(folder, c.folder) << c.path;
  }
}

TEST(FileViewRecent, AScanStuckOnAHungFileStopsHoldingBackTheNextAfterItsDeadline) {
  // The first scan's reader hangs (a dead network mount) until released.
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto hung = [released](const std::string&) -> FileTime {
    released.wait();
    return std::nullopt;
  };
  auto quick = [](const std::string& path) -> FileTime { return path == "/b.xlsx" ? FileTime(100.0) : std::nullopt; };
  RecentTimes first;
  bool scanning = false;
  (void)recent_times_snapshot(first, {"/a.xlsx"}, 1000, scanning, hung);
  EXPECT_TRUE(scanning);
  // Within the deadline a changed list waits for the running scan.
  RecentTimes second;
  (void)recent_times_snapshot(second, {"/b.xlsx"}, 1000 + kRecentScanDeadlineMs - 1, scanning, quick);
  EXPECT_TRUE(second.requested.empty());
  // Past it, the next scan runs and fills its times.
  std::map<std::string, FileTime> times;
  for (int i = 0; i < 200 && !times.count("/b.xlsx"); ++i) {
    times = recent_times_snapshot(second, {"/b.xlsx"}, 1000 + kRecentScanDeadlineMs + 1, scanning, quick);
    if (!times.count("/b.xlsx")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(times.count("/b.xlsx"));
  EXPECT_EQ(times["/b.xlsx"], FileTime(100.0));
  // The hung scan ending late does not clear the newer one's place.
  release->set_value();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  (void)recent_times_snapshot(second, {"/b.xlsx"}, 1000 + kRecentScanDeadlineMs + 2, scanning, quick);
  EXPECT_FALSE(scanning);
}

TEST(FileViewRecent, TheScanRunsOnAThreadNamedForTheSystemsTools) {
  auto named = std::make_shared<std::promise<std::string>>();
  std::future<std::string> name = named->get_future();
  auto reader = [named](const std::string&) -> FileTime {
    std::ifstream comm("/proc/thread-self/comm");
    std::string line;
    std::getline(comm, line);
    named->set_value(line);
    return std::nullopt;
  };
  RecentTimes times;
  bool scanning = false;
  // Far past any earlier scan's deadline, so this one starts at once.
  (void)recent_times_snapshot(times, {"/named.xlsx"}, 1e15, scanning, reader);
  ASSERT_EQ(name.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // The system keeps the first 15 bytes of the name.
  EXPECT_EQ(name.get(), std::string(kRecentScanThreadName).substr(0, 15));
}

TEST(FileViewHome, SampleBarsFollowTheirIndex) {
  const std::array<std::array<float, 6>, 3> expected{{{0.4f, 0.8f, 0.2f, 0.6f, 0.0f, 0.4f},
                                                      {0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f},
                                                      {0.4f, 0.2f, 0.0f, 0.8f, 0.6f, 0.4f}}};
  for (std::uint32_t i = 0; i < 3; ++i) {
    const std::array<float, 6> f = template_bar_fractions(i);
    for (std::size_t r = 0; r < 6; ++r) EXPECT_FLOAT_EQ(f[r], expected[i][r]) << i << " row " << r + 1;
  }
}

TEST(FileViewHome, ATemplateMakesAWorkbookAndClosesTheView) {
  Harness h;
  h.app.open_backstage("new");
  const std::size_t before = h.app.engine.documents().size();
  FileViewNav nav;
  choose_template(h.app, 1, nav);
  EXPECT_TRUE(nav.close);
  EXPECT_EQ(h.app.engine.documents().size(), before + 1);
}

TEST(FileViewOptions, MaximumIterationsAndChangeParse) {
  const struct {
    std::string_view text;
    std::optional<std::uint32_t> v;
  } iterations[] = {{"500", 500},       {" 7 ", 7},           {"007", 7},           {"+12", 12},
                    {"0", std::nullopt}, {"32768", std::nullopt}, {"-1", std::nullopt}, {"2.5", std::nullopt},
                    {"1e3", std::nullopt}, {"1,000", std::nullopt}, {"", std::nullopt}, {"32767", 32767}};
  for (const auto& c : iterations) EXPECT_EQ(parse_max_iterations(c.text), c.v) << c.text;
  const struct {
    std::string_view text;
    std::optional<double> v;
  } changes[] = {{"0,5", 0.5},          {"0.5", 0.5},           {"1,000", 1.0},        {"1.000,5", std::nullopt},
                 {"1,000.5", std::nullopt}, {"-0.1", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
                 {"abc", std::nullopt}, {"1e-4", 1e-4},         {"0", 0.0},            {"", std::nullopt}};
  for (const auto& c : changes) EXPECT_EQ(parse_max_change(c.text), c.v) << c.text;
  EXPECT_EQ(format_max_change(0.001), "0.001");
  EXPECT_EQ(format_max_change(1), "1");
  EXPECT_EQ(format_max_change(0.0001), "0.0001");
  EXPECT_EQ(decimal_mark_for_language(i18n::Language::de), ',');
  EXPECT_EQ(decimal_mark_for_language(i18n::Language::ja), '.');
}

TEST(FileViewOptions, CustomListLines) {
  const struct {
    std::string_view text;
    std::vector<std::string> items;
  } cases[] = {{"a\nb", {"a", "b"}},   {"a\r\nb\n", {"a", "b"}}, {"a\n\nb", {"a", "", "b"}},
               {"", {}},               {" a \nb", {" a ", "b"}}, {"a\rb", {"a\rb"}}};
  for (const auto& c : cases) EXPECT_EQ(split_custom_list(c.text), c.items) << c.text;
  EXPECT_EQ(join_custom_list({"North", "South"}), "North\nSouth");
}

TEST(FileViewOptions, CustomListsAddDeleteAndReloadTheEditor) {
  Harness h;
  h.app.engine.prefs.custom_lists.clear();
  h.app.open_backstage("options");
  FileViewState& s = h.app.file_host.file_view;
  s.custom_list_text = " North \nSouth\n";
  add_custom_list(h.app, h.app.engine, s);
  ASSERT_EQ(h.app.engine.prefs.custom_lists.size(), 1u);
  custom_lists_frame(h.app.engine, s);  // the next frame shows the stored, trimmed list
  EXPECT_EQ(s.custom_list_text, "North\nSouth");
  // An empty line is refused by the engine: nothing added, the text stays.
  s.custom_list_text = "a\n\nb";
  add_custom_list(h.app, h.app.engine, s);
  EXPECT_EQ(h.app.engine.prefs.custom_lists.size(), 1u);
  EXPECT_EQ(s.custom_list_text, "a\n\nb");
  h.app.messages.message_box.reset();
  delete_custom_list(h.app, h.app.engine, s);
  EXPECT_TRUE(h.app.engine.prefs.custom_lists.empty());
  EXPECT_EQ(s.custom_list_text, "");
}

// The calculation drafts belong to the workbook they were typed for.
TEST(FileViewOptions, CalculationDraftsBelongToTheirWorkbook) {
  Harness h;
  const std::uint64_t first = h.app.engine.active_document()->id;
  calculation_drafts_for_typing(h.app.file_host.calculation_drafts, first).max_iterations = "250";
  run_ok(h, "file.new", "{}");
  const std::uint64_t second = h.app.engine.active_document()->id;
  ASSERT_NE(first, second);
  // The second workbook sees no draft, and committing its own leaves the first's.
  EXPECT_EQ(calculation_drafts_of(h.app.file_host.calculation_drafts, second), nullptr);
  run_ok(h, "formulas.calculationOptions", R"({"iterative":true})");
  FileViewContext context = h.file_view_context();
  EXPECT_FALSE(commit_max_iterations(context, "300"));
  EXPECT_EQ(h.app.engine.active_document()->workbook->calc.max_iterations, 300u);
  ASSERT_NE(calculation_drafts_of(h.app.file_host.calculation_drafts, first), nullptr);
  EXPECT_EQ(calculation_drafts_of(h.app.file_host.calculation_drafts, first)->max_iterations,
            std::optional<std::string>("250"));
  // A refused text shows the message and sends nothing.
  EXPECT_TRUE(commit_max_change(context, "-1"));
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text, kMaxChangeRefused);
}

TEST(FileViewPrint, PreviewArgumentsSizesAndTheCacheKey) {
  FileViewState s;
  EXPECT_EQ(core::json::to_string(print_preview_args(s)), R"({"sheets":"active"})");
  set_print_scope(s, true);
  set_print_fit(s, true);
  const JsonValue both = print_preview_args(s);
  EXPECT_EQ(both.find("sheets")->as_string(), "all");
  EXPECT_TRUE(both.find("fitToPage")->as_bool());
  const PreviewSize landscape = preview_size(object_of(R"({"width":792,"height":612})"));
  EXPECT_FLOAT_EQ(landscape.width, 440);
  EXPECT_FLOAT_EQ(landscape.height, 340);
  const PreviewSize fallback = preview_size(object_of(R"({"width":"x"})"));
  EXPECT_NEAR(fallback.width, 401.8, 0.1);
  EXPECT_FLOAT_EQ(fallback.height, 520);
  // In pixels at the interface size, kept to the room beside the settings
  // with the page's proportions, but never below a tenth of its size.
  struct Room {
    float points, width, height, expect_width, expect_height;
  };
  for (const Room& r : std::vector<Room>{{2, 1e6f, 1e6f, 880, 680},
                                         {1.5f, 1e6f, 1e6f, 660, 510},
                                         {2, 330, 1e6f, 330, 255},
                                         {2, 1e6f, 340, 440, 340},
                                         {2, 10, 10, 88, 68}}) {
    const PreviewSize sized = preview_size(object_of(R"({"width":792,"height":612})"), r.points, r.width, r.height);
    EXPECT_FLOAT_EQ(sized.width, r.expect_width) << r.points << " " << r.width << " " << r.height;
    EXPECT_FLOAT_EQ(sized.height, r.expect_height) << r.points << " " << r.width << " " << r.height;
    EXPECT_FLOAT_EQ(sized.page_width, 792);
  }
  EXPECT_EQ(preview_caption(object_of(R"({"sheet":"Sheet1","range":"A1:F40"})")), "Sheet1 \xC2\xB7 A1:F40");

  Harness h;
  run_ok(h, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
  h.app.open_backstage("print");
  FileViewState& state = h.app.file_host.file_view;
  state.preview_page = 7;
  const std::size_t journal = h.app.engine.journal.size();
  // The first frame starts the worker and shows nothing yet; the list comes in a later frame.
  EXPECT_TRUE(print_page_list(h.app.engine, h.app.window, state).empty());
  EXPECT_TRUE(print_preview_busy(state));
  wait_for_print_preview(state);
  const std::vector<JsonValue> pages = print_page_list(h.app.engine, h.app.window, state);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_FALSE(print_preview_busy(state));
  EXPECT_EQ(state.preview_page, 0u);  // clamped to the list
  const JsonValue* asked = &state.preview_cache->result;
  (void)print_page_list(h.app.engine, h.app.window, state);
  EXPECT_EQ(&state.preview_cache->result, asked);  // the same answer while nothing changed
  EXPECT_FALSE(print_preview_busy(state));
  run_ok(h, "cell.set", R"({"cell":"A50","value":3})");
  (void)print_page_list(h.app.engine, h.app.window, state);
  wait_for_print_preview(state);
  (void)print_page_list(h.app.engine, h.app.window, state);
  EXPECT_EQ(state.preview_cache->key.revision, h.app.engine.active_document()->revision);
  EXPECT_EQ(h.app.engine.journal.size(), journal + 1);  // only the edit
}

// A slow layout never holds a frame: frames go on with the last list while
// the worker lays out the next, an answer for a key that changed meanwhile
// is dropped, and the list for the current key arrives.
TEST(FileViewPrint, ThePageListIsLaidOutOnAWorkerWhileFramesGoOn) {
  Harness h;
  run_ok(h, "range.setValues", R"({"range":"A1:A2","values":[[1],[2]]})");
  h.app.open_backstage("print");
  FileViewState& state = h.app.file_host.file_view;
  struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = true;
    int layouts = 0;
  };
  auto gate = std::make_shared<Gate>();
  // One page per sheet asked for, named by the key it was laid out for.
  state.preview_layout = [gate](const model::Workbook&, const PreviewKey& key) {
    std::unique_lock<std::mutex> g(gate->lock);
    gate->opened.wait(g, [&gate] { return gate->open; });
    ++gate->layouts;
    JsonValue entry = JsonValue::object();
    entry.set("sheet", std::string(key.entire_workbook ? "all" : "active"));
    entry.set("range", "r" + std::to_string(key.revision));
    JsonValue list = JsonValue::array();
    list.push_back(std::move(entry));
    JsonValue out = JsonValue::object();
    out.set("pageList", std::move(list));
    return out;
  };
  auto shown = [&] {
    const std::vector<JsonValue> pages = print_page_list(h.app.engine, h.app.window, state);
    return pages.empty() ? std::string() : preview_caption(pages.front());
  };
  (void)shown();
  wait_for_print_preview(state);
  const std::string first = shown();
  EXPECT_NE(first.find("active"), std::string::npos) << first;
  // The next layouts wait at the gate: every frame still returns at once, with the last list.
  {
    std::lock_guard<std::mutex> g(gate->lock);
    gate->open = false;
  }
  set_print_scope(state, true);
  for (int frame = 0; frame < 50; ++frame) EXPECT_EQ(shown(), first) << frame;
  EXPECT_TRUE(print_preview_busy(state));
  run_ok(h, "cell.set", R"({"cell":"A3","value":3})");  // the key changes again while the worker waits
  EXPECT_EQ(shown(), first);
  {
    std::lock_guard<std::mutex> g(gate->lock);
    gate->open = true;
  }
  gate->opened.notify_all();
  wait_for_print_preview(state);
  const std::string now = shown();
  EXPECT_EQ(now, "all \xC2\xB7 r" + std::to_string(h.app.engine.active_document()->revision));
  EXPECT_FALSE(print_preview_busy(state));
}

TEST(FileViewNavigation, CloseAsksToSaveUnsavedChanges) {
  Harness h;
  h.app.open_backstage("info");
  run_ok(h, "cell.set", R"({"cell":"A1","value":5})");
  ASSERT_TRUE(h.app.engine.active_document()->is_dirty());
  const std::size_t documents = h.app.engine.documents().size();
  FileViewNav nav;
  FileViewContext context = h.file_view_context();
  close_from_file_view(context, nav);
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "saveChanges");
  EXPECT_FALSE(nav.close);
  EXPECT_EQ(h.app.engine.documents().size(), documents);
  // Cancel keeps the workbook and the view.
  h.app.dialog.reset();
  finish_file_view_frame(h.app.file_host, h.app.engine, h.app.dialog.has_value(), nav);
  EXPECT_TRUE(h.app.file_host.backstage.has_value());
}

TEST(FileViewNavigation, EscapeBelongsToAFocusedFieldOrAnOpenListBeforeTheView) {
  struct Case {
    const char* name;
    ToolkitKeyboard keyboard;
    Modifiers modifiers;
    bool closes;
  };
  Modifiers ctrl;
  ctrl.ctrl = true;
  const Case cases[] = {
      {"nothing holds the keyboard", {}, {}, true},
      {"a property field is being typed in", {false, true}, {}, false},
      {"a drop-down list is open", {true, false}, {}, false},
      {"a modifier is held", {}, ctrl, false},
  };
  for (const Case& c : cases) {
    Harness h;
    h.app.open_backstage("info");
    h.app.file_host.file_view.property_drafts[0] = "Half typ";
    h.app.file_host.file_view.focused_property = 0;
    h.app.display.toolkit_keyboard = c.keyboard;
    h.app.control.injected_input.push_back({InputEvent::key_event(Key::Escape, true, c.modifiers)});
    h.frame();
    EXPECT_EQ(!h.app.file_host.backstage.has_value(), c.closes) << c.name;
    if (!c.closes) {
      EXPECT_EQ(h.app.file_host.file_view.property_drafts[0], "Half typ") << c.name;
    }
  }
}

TEST(FileViewNavigation, SaveClosesTheViewOnlyWhenTheSaveSucceeded) {
  engine::install_program_codecs();
  test::ScratchDir dir("file-view-save");
  Harness h;
  const std::string path = dir.str("kept/Budget.xlsx");
  std::filesystem::create_directories(dir.path() / "kept");
  run_ok(h, "file.save", std::string(R"({"path":")") + path + "\"}");
  run_ok(h, "cell.set", R"({"cell":"A1","value":5})");
  h.app.open_backstage("home");
  // The folder is gone: the save fails, the message shows, the view stays.
  std::filesystem::remove_all(dir.path() / "kept");
  FileViewNav nav;
  FileViewContext context = h.file_view_context();
  save_from_file_view(context, nav);
  EXPECT_FALSE(nav.close);
  EXPECT_TRUE(h.app.messages.message_box.has_value());
  h.app.messages.message_box.reset();
  std::filesystem::create_directories(dir.path() / "kept");
  save_from_file_view(context, nav);
  EXPECT_TRUE(nav.close);
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  // A workbook never saved goes to Save As.
  run_ok(h, "file.new", "{}");
  FileViewNav unsaved;
  save_from_file_view(context, unsaved);
  EXPECT_EQ(unsaved.go_to, BackstagePage::SaveAs);
  EXPECT_FALSE(unsaved.close);
}

TEST(FileViewSaveAs, CsvSavesCsvWhateverTheDialogsPathEndsIn) {
  engine::install_program_codecs();
  test::ScratchDir dir("file-view-csv");
  Harness h;
  run_ok(h, "range.setValues", R"({"range":"A1:B1","values":[["x",2]]})");
  std::string suggested;
  h.app.host.pick_save_path = [&](const std::string& name) -> std::optional<std::string> {
    suggested = name;
    return dir.str("Out.xlsx");
  };
  h.app.open_backstage("saveAs");
  FileViewNav nav;
  FileViewContext context = h.file_view_context();
  save_as_from_file_view(context, "csv", nav);
  EXPECT_TRUE(nav.close);
  EXPECT_EQ(std::filesystem::path(suggested).extension(), ".csv");
  ASSERT_TRUE(std::filesystem::exists(dir.str("Out.csv")));
  EXPECT_FALSE(std::filesystem::exists(dir.str("Out.xlsx")));
  EXPECT_EQ(test::read_all(dir.str("Out.csv")).substr(0, 3), "x,2");
  // The registry's route keeps the format too.
  h.app.host.pick_save_path = [&](const std::string&) -> std::optional<std::string> { return dir.str("Again"); };
  h.app.run_command("saveAs", object_of(R"({"format":"csv"})"));
  EXPECT_TRUE(std::filesystem::exists(dir.str("Again.csv")));
  // A cancelled dialog keeps the page open.
  h.app.host.pick_save_path = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
  FileViewNav cancelled;
  save_as_from_file_view(context, "xlsx", cancelled);
  EXPECT_FALSE(cancelled.close);
}

// A native dialog that finds no chooser to show (a desktop portal with no
// file chooser behind it, and no dialog helper) hands open and save to the
// program's own chooser, then and from then on; a person's cancel does not.
TEST(FileViewSaveAs, WhenNoDesktopChooserCanBeShownTheProgramsOwnIsUsed) {
  Harness h;
  int asked = 0;
  bool finds_none = false;
  const std::shared_ptr<bool> missing = h.app.host.native_chooser_missing;
  const auto native = [&asked, &finds_none, missing]() -> std::optional<std::string> {
    ++asked;
    if (finds_none) *missing = true;
    return std::nullopt;
  };
  h.app.host.pick_save_path = [native](const std::string&) { return native(); };
  h.app.host.pick_workbook_file = native;
  EXPECT_FALSE(h.app.save_as(""));
  EXPECT_FALSE(h.app.dialog.has_value());  // cancelled by the person
  finds_none = true;
  EXPECT_FALSE(h.app.save_as(""));
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "fileChooser");
  EXPECT_EQ(asked, 2);
  h.app.dialog.reset();
  h.app.run_command("open", JsonValue::object());
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "fileChooser");
  EXPECT_EQ(asked, 2);  // the native dialogs are not tried again
}

TEST(FileViewExport, TheDialogsPathTakesTheFormatsExtensionAndACancelKeepsThePage) {
  engine::install_program_codecs();
  test::ScratchDir dir("file-view-export");
  Harness h;
  run_ok(h, "range.setValues", R"({"range":"A1:B1","values":[["Sales",12]]})");
  EXPECT_EQ(export_default_file_name(h.app.engine, "csv"), "Book1.csv");
  std::vector<std::string> asked;
  std::optional<std::string> answer = dir.str("report.txt");
  h.app.host.pick_save_path = [&](const std::string& name) {
    asked.push_back(name);
    return answer;
  };
  FileViewContext context = h.file_view_context();
  EXPECT_TRUE(export_workbook_as(context, "pdf"));
  EXPECT_EQ(asked.back(), "Book1.pdf");
  ASSERT_TRUE(std::filesystem::exists(dir.str("report.pdf")));
  EXPECT_EQ(test::read_all(dir.str("report.pdf")).substr(0, 5), "%PDF-");
  EXPECT_FALSE(std::filesystem::exists(dir.str("report.txt")));
  answer = dir.str("page");
  EXPECT_TRUE(export_workbook_as(context, "html"));
  EXPECT_TRUE(std::filesystem::exists(dir.str("page.html")));
  // Cancelled: nothing written, no message; an unknown key does nothing.
  answer.reset();
  EXPECT_FALSE(export_workbook_as(context, "csv"));
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  EXPECT_FALSE(export_workbook_as(context, "docx"));
  // Without a picker the bytes go to the download, under the engine's name.
  h.app.host.pick_save_path = nullptr;
  std::vector<std::pair<std::string, std::string>> downloads;
  h.app.host.download_file = [&](const std::string& name, const std::string& bytes) { downloads.emplace_back(name, bytes); };
  EXPECT_TRUE(export_workbook_as(context, "csv"));
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].second.substr(0, 8), "Sales,12");
  // With neither, the message says why.
  h.app.host.download_file = nullptr;
  EXPECT_FALSE(export_workbook_as(context, "pdf"));
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text,
            "Exporting needs a file picker, which this window doesn't have.");
}

TEST(FileViewInfo, ADraftIsCommittedBeforeTheFieldsAreRefreshed) {
  Harness h;
  h.app.open_backstage("info");
  FileViewState& s = h.app.file_host.file_view;
  property_drafts_frame(h.app, h.app.engine, s, std::nullopt);
  // Typing into Title, then a click elsewhere: the field no longer has the keyboard.
  property_drafts_frame(h.app, h.app.engine, s, 0);
  s.property_drafts[0] = "Quarterly plan";
  property_drafts_frame(h.app, h.app.engine, s, std::nullopt);
  EXPECT_EQ(h.app.engine.active_document()->workbook->props.title, "Quarterly plan");
  EXPECT_EQ(s.property_drafts[0], "Quarterly plan");
  // Moving from one field to the next commits the first; an unchanged one sends nothing.
  const std::size_t journal = h.app.engine.journal.size();
  property_drafts_frame(h.app, h.app.engine, s, 1);
  s.property_drafts[1] = "Plans";
  property_drafts_frame(h.app, h.app.engine, s, 2);
  property_drafts_frame(h.app, h.app.engine, s, std::nullopt);
  EXPECT_EQ(h.app.engine.active_document()->workbook->props.subject, "Plans");
  EXPECT_EQ(h.app.engine.journal.size(), journal + 1);
  // An outside change (undo) shows in fields nobody types into.
  run_ok(h, "edit.undo", "{}");
  property_drafts_frame(h.app, h.app.engine, s, std::nullopt);
  EXPECT_EQ(s.property_drafts[1], "");
}

TEST(FileViewInfo, ProtectionTileUnlocksAtOnceWithoutAPassword) {
  Harness h;
  run_ok(h, "review.protectWorkbook", R"({"on":true})");
  ASSERT_EQ(workbook_protection_state(h.app.engine), std::make_pair(true, false));
  toggle_workbook_protection(h.app, h.app.engine);
  EXPECT_EQ(workbook_protection_state(h.app.engine), std::make_pair(false, false));
  EXPECT_FALSE(h.app.dialog.has_value());
  toggle_workbook_protection(h.app, h.app.engine);  // unlocked: the dialog asks how
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "protectWorkbook");
}

TEST(FileViewNavigation, KeytipKeysWaitWhileTheFileViewIsOpen) {
  // An Alt tap, then W as keytips read it (the View tab).
  Modifiers alt;
  alt.alt = true;
  const InputBatch alt_then_w = {InputEvent::key_event(Key::AltLeft, true, alt),
                                 InputEvent::key_event(Key::AltLeft, false, Modifiers{}),
                                 InputEvent::key_event(Key::W, true, Modifiers{}), InputEvent::text_event("w"),
                                 InputEvent::key_event(Key::W, false, Modifiers{})};
  Harness h;
  h.app.ui_state.ribbon_tab = "Home";
  h.app.open_backstage("info");
  const std::size_t journal = h.app.engine.journal.size();
  h.app.handle_input(alt_then_w);
  EXPECT_FALSE(h.app.chrome.keytip_mode.active);
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Home");
  EXPECT_EQ(h.app.file_host.backstage, std::optional<std::string>("info"));
  EXPECT_EQ(h.app.engine.journal.size(), journal);
  // Closed, the same keys switch the tab.
  h.app.file_host.backstage.reset();
  h.app.handle_input(alt_then_w);
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "View");
}

}  // namespace
}  // namespace tabloom::gui
