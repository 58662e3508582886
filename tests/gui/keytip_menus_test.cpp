// Keytips and the ribbon drawn together in a headless toolkit frame: every
// sequence of the action table runs its action, switches its tab, opens
// its dialog or opens its drop-down; typing the keys that lead to a
// drop-down opens it, its entries' keytips then run them, and the
// drop-down closes when its sequence ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app_harness.h"
#include "dialog_frames.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "engine/sheet_background.h"
#include "gui/actions/internal/actions.h"
#include "gui/internal/host.h"
#include "gui/print/internal/print_jobs.h"
#include "gui/dialogs/picture/internal/state.h"
#include "gui/i18n/translate.h"
#include "gui/keytips/internal/keytips.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/ribbon/internal/ribbon_parts.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/shell/internal/ribbon_draw.h"
#include "gui/shell/internal/toolkit_input.h"
#include "image_fixtures.h"
#include "languages_with_tables.h"
#include "model/workbook.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

using test::Harness;

InputEvent km_key(Key k, bool down, Modifiers m = {}) { return InputEvent::key_event(k, down, m); }

InputBatch km_alt_tap() {
  Modifiers alt;
  alt.alt = true;
  return {km_key(Key::AltLeft, true, alt), km_key(Key::AltLeft, false)};
}

// One key of a sequence as a keyboard sends it: press, its text, release.
InputBatch km_type(char c) {
  const Key k = c >= '0' && c <= '9' ? static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'))
                                     : static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
  const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return {km_key(k, true), InputEvent::text_event(std::string(1, lower)), km_key(k, false)};
}

// The program's frame, headless: input, then the title bar and ribbon drawn.
class KeytipFrames {
 public:
  KeytipFrames() : toolkit_(1440, 900, false) {}

  void frame(Harness& h, InputBatch batch = {}) {
    if (!batch.empty()) h.app.control.injected_input.push_back(std::move(batch));
    toolkit_.frame({}, [&h] {
      h.now += 20;
      h.app.window = WindowRequests{};
      InputBatch events;
      h.app.inject_queued_input(events);
      h.app.begin_frame(h.now);
      h.app.handle_input(events);
      const float top = show_title_bar(ribbon_parts_of(h.app), 1440);
      (void)show_ribbon(ribbon_parts_of(h.app), top, 1440);
      h.app.end_frame(h.now, {});
    });
  }

  // A frame that draws the open dialog's body, as the window's host does.
  void dialog_frame(Harness& h) {
    toolkit_.frame({}, [&h] { (void)test::draw_dialog_body_in_place(h.app); });
  }

  // Alt, then each key of `keys` in a frame of its own, and a frame after.
  void type(Harness& h, std::string_view keys) {
    frame(h, km_alt_tap());
    for (const char c : keys) frame(h, km_type(c));
    frame(h);
  }

 private:
  HeadlessToolkit toolkit_;
};

void km_ready(Harness& h) {
  h.app.fonts.ready = true;
  h.app.display.window_size = {1440, 900};
}

std::string km_open_menu(const Harness& h) { return h.app.chrome.ribbon.open_menu.value_or(""); }

// What an action may leave behind, to tell that it ran.
struct Trace {
  std::uint64_t commands = 0;
  std::string ui;
  std::string dialog;
  std::string pane;
  std::string page;
  bool message = false;
  bool toast = false;
  std::optional<std::string> clipboard;
  int files_asked = 0;  // file choosers asked for a path
  bool operator==(const Trace&) const = default;
};

// `files_asked`: how often the program asked for a file so far.
Trace km_trace(const Harness& h, const std::optional<std::string>& clipboard, int files_asked) {
  Trace t;
  t.commands = h.app.clock.engine_commands_run;
  // The interface's settings, the tab the keys showed aside.
  UiState ui = h.app.ui_state;
  ui.ribbon_tab.clear();
  ui.ribbon_collapsed = false;
  t.ui = core::json::to_string(ui.to_json_value());
  t.files_asked = files_asked;
  t.dialog = h.app.dialog ? h.app.dialog->kind : "";
  t.pane = h.app.panes.open_pane.value_or("");
  t.page = h.app.file_host.backstage.value_or("");
  t.message = h.app.messages.message_box.has_value();
  t.toast = h.app.messages.toast.has_value();
  t.clipboard = clipboard;
  return t;
}

// A fresh program with a little to act on: values in A1:C4, B2 selected.
struct KmProgram {
  Harness h;
  std::optional<std::string> clipboard;
  int files_asked = 0;
  KmProgram() {
    km_ready(h);
    h.app.host.read_clipboard_plain = [this] { return clipboard; };
    h.app.host.set_clipboard_plain = [this](const std::string& t) { clipboard = t; };
    // File choosers answer Cancel; nothing is printed or opened.
    h.app.host.pick_workbook_file = [this] { return ++files_asked, std::optional<std::string>(); };
    h.app.host.pick_picture_file = [this] { return ++files_asked, std::optional<std::string>(); };
    h.app.host.pick_background_file = [this] { return ++files_asked, std::optional<std::string>(); };
    h.app.host.pick_save_path = [this](const std::string&) { return ++files_asked, std::optional<std::string>(); };
    h.app.host.print_pdf_handler = [](const std::string&) {};
    h.app.host.open_link = [](const std::string&) {};
    h.app.host.download_file = [](const std::string&, const std::string&) {};
    for (const char* cell : {"A1", "B1", "A2", "B2", "C3"}) {
      core::json::JsonValue p = core::json::JsonValue::object();
      p.set("cell", std::string(cell));
      p.set("input", std::string("7"));
      (void)engine::execute(h.app.engine, "cell.set", std::move(p));
    }
  }
};

// Typing the keys that lead to a drop-down opens it; a tab's own key, a
// step that several drop-downs share and a complete sequence open none.
TEST(KeytipMenus, TheKeysThatLeadToADropDownOpenIt) {
  struct Case {
    const char* keys;
    const char* tab;   // the tab shown after them
    const char* menu;  // the drop-down open after them; "" none
  };
  const Case cases[] = {
      {"HV", "Home", "ribbon_menu_paste"},
      {"E", "Home", "ribbon_menu_paste"},
      {"HO", "Home", "ribbon_menu_home.format"},
      {"OC", "Home", "ribbon_menu_home.format"},
      {"HB", "Home", "ribbon_menu_borders"},
      {"HL", "Home", "ribbon_menu_home.conditionalFormatting"},
      {"HM", "Home", "ribbon_menu_merge"},
      {"HU", "Home", "ribbon_menu_autoSum"},
      {"HI", "Home", "ribbon_menu_home.insert"},
      {"HD", "Home", "ribbon_menu_home.delete"},
      {"HE", "Home", "ribbon_menu_home.clear"},
      {"HS", "Home", "ribbon_menu_home.sortFilter"},
      {"HFI", "Home", "ribbon_menu_home.fill"},
      {"HFD", "Home", "ribbon_menu_home.findSelect"},
      {"HJ", "Home", "ribbon_gallery_cellStyles"},
      {"HT", "Home", "ribbon_gallery_formatAsTable"},
      {"WF", "View", "ribbon_menu_view.freezePanesMenu"},
      {"AW", "Data", "ribbon_menu_data.whatIf"},
      {"AV", "Data", "ribbon_menu_data.validationMenu"},
      {"PM", "Page Layout", "ribbon_menu_pageLayout.marginsMenu"},
      {"MX", "Formulas", "ribbon_menu_formulas.calculationOptionsMenu"},
      {"H", "Home", ""},
      {"HF", "Home", ""},
      {"HA", "Home", ""},
      {"O", "Home", ""},
  };
  KeytipFrames frames;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Harness h;
    km_ready(h);
    frames.frame(h);
    frames.type(h, c.keys);
    EXPECT_EQ(h.app.ui_state.ribbon_tab, c.tab);
    EXPECT_EQ(km_open_menu(h), c.menu);
    EXPECT_TRUE(h.app.chrome.keytip_mode.active);  // the entries' keys are still to come
  }
}

// A drop-down opened by its keys: its entries show their keys, typing one
// runs the entry and closes the drop-down; Escape steps back out of it and
// closes it; a second Alt leaves the mode and closes it.
TEST(KeytipMenus, TheOpenDropDownsEntriesRunByTheirKeysAndItClosesWhenTheSequenceEnds) {
  KeytipFrames frames;
  {
    KmProgram p;
    p.clipboard = "copied";  // Paste Special opens only with something to paste
    frames.frame(p.h);
    frames.type(p.h, "HV");
    ASSERT_EQ(km_open_menu(p.h), "ribbon_menu_paste");
    std::set<std::string> badges;
    for (const DrawnBadge& b : p.h.app.chrome.ribbon.badges) badges.insert(b.text);
    EXPECT_EQ(badges, (std::set<std::string>{"P", "V", "F", "R", "T", "N", "S"}));  // every entry's
    frames.frame(p.h, km_type('S'));
    frames.frame(p.h);
    ASSERT_TRUE(p.h.app.dialog.has_value());
    EXPECT_EQ(p.h.app.dialog->kind, "pasteSpecial");
    EXPECT_EQ(km_open_menu(p.h), "");
    EXPECT_FALSE(p.h.app.chrome.keytip_mode.active);
  }
  {
    KmProgram p;
    frames.frame(p.h);
    frames.type(p.h, "OC");
    ASSERT_EQ(km_open_menu(p.h), "ribbon_menu_home.format");
    const std::uint64_t before = p.h.app.clock.engine_commands_run;
    frames.frame(p.h, km_type('A'));  // AutoFit Column Width
    frames.frame(p.h);
    EXPECT_EQ(p.h.app.clock.engine_commands_run, before + 1);
    ASSERT_FALSE(p.h.app.engine.journal.empty());
    EXPECT_EQ(p.h.app.engine.journal.back().id, "home.autofitColumnWidth");
    EXPECT_EQ(km_open_menu(p.h), "");
  }
  {
    KmProgram p;
    frames.frame(p.h);
    frames.type(p.h, "HB");
    ASSERT_EQ(km_open_menu(p.h), "ribbon_menu_borders");
    frames.frame(p.h, {km_key(Key::Escape, true), km_key(Key::Escape, false)});
    frames.frame(p.h);
    EXPECT_EQ(p.h.app.chrome.keytip_mode.typed, "H");
    EXPECT_EQ(km_open_menu(p.h), "");
    frames.frame(p.h, km_type('L'));
    frames.frame(p.h);
    ASSERT_EQ(km_open_menu(p.h), "ribbon_menu_home.conditionalFormatting");
    frames.frame(p.h, km_alt_tap());
    frames.frame(p.h);
    EXPECT_FALSE(p.h.app.chrome.keytip_mode.active);
    EXPECT_EQ(km_open_menu(p.h), "");
  }
}

// The badges drawn inside the rect of one recorded drop-down entry.
std::vector<std::string> km_entry_badges(const Harness& h, std::string_view entry) {
  std::vector<std::string> out;
  for (const DrawnControl& c : h.app.chrome.ribbon.controls) {
    if (c.action != entry || c.kind != "menuEntry") continue;
    for (const DrawnBadge& b : h.app.chrome.ribbon.badges) {
      if (c.rect.contains(b.x, b.y)) out.push_back(b.text);
    }
  }
  return out;
}

std::string km_member(const core::json::JsonValue& o, std::string_view member) {
  const core::json::JsonValue* v = o.is_object() ? o.find(member) : nullptr;
  if (v == nullptr) return "(none)";
  return v->is_string() ? v->as_string() : core::json::to_string(*v);
}

// Each entry of the Borders and Paste drop-downs shows its own key, and
// typing it runs that entry with its own parameters: the preset, the paste
// option, the dialog's tab.
TEST(KeytipMenus, EachBorderAndPasteEntryHasItsOwnKeyWhichRunsItsPreset) {
  struct Case {
    const char* prefix;
    const char* entry;
    const char* key;
    const char* command;  // the journal's last command; "" a dialog opens
    const char* member;   // of its parameters (or the dialog's values), with the value below
    const char* value;
  };
  const Case cases[] = {
      {"HB", "home.borders:bottom", "O", "home.borders", "preset", "bottom"},
      {"HB", "home.borders:top", "P", "home.borders", "preset", "top"},
      {"HB", "home.borders:left", "L", "home.borders", "preset", "left"},
      {"HB", "home.borders:right", "R", "home.borders", "preset", "right"},
      {"HB", "home.borders:none", "N", "home.borders", "preset", "none"},
      {"HB", "home.borders:all", "A", "home.borders", "preset", "all"},
      {"HB", "home.borders:outside", "S", "home.borders", "preset", "outside"},
      {"HB", "home.borders:thickOutside", "T", "home.borders", "preset", "thickOutside"},
      {"HB", "home.borders:doubleBottom", "B", "home.borders", "preset", "doubleBottom"},
      {"HB", "home.borders:thickBottom", "H", "home.borders", "preset", "thickBottom"},
      {"HB", "home.borders:topBottom", "D", "home.borders", "preset", "topBottom"},
      {"HB", "home.borders:topThickBottom", "C", "home.borders", "preset", "topThickBottom"},
      {"HB", "home.borders:topDoubleBottom", "U", "home.borders", "preset", "topDoubleBottom"},
      {"HB", "home.borders:inside", "E", "home.borders", "preset", "inside"},
      {"HB", "dialog:formatCells:border", "M", "", "tab", "Border"},
      {"HV", "edit.paste", "P", "edit.paste", "", ""},
      {"HV", "edit.pasteSpecial:values", "V", "edit.pasteSpecial", "what", "values"},
      {"HV", "edit.pasteSpecial:formulas", "F", "edit.pasteSpecial", "what", "formulas"},
      {"HV", "edit.pasteSpecial:formats", "R", "edit.pasteSpecial", "what", "formats"},
      {"HV", "edit.pasteSpecial:transpose", "T", "edit.pasteSpecial", "transpose", "true"},
      {"HV", "edit.pasteSpecial:link", "N", "edit.pasteSpecial", "link", "true"},
      {"HV", "dialog:pasteSpecial", "S", "", "", ""},
  };
  KeytipFrames frames;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    KmProgram p;
    p.clipboard = "copied";  // Paste Special opens only with something to paste
    ASSERT_TRUE(engine::execute(p.h.app.engine, "edit.copy", core::json::parse(R"({"range":"A1:B2"})").value()).ok());
    ASSERT_TRUE(
        engine::execute(p.h.app.engine, "selection.set", core::json::parse(R"({"range":"E6"})").value()).ok());
    frames.frame(p.h);
    frames.type(p.h, c.prefix);
    ASSERT_FALSE(km_open_menu(p.h).empty());
    EXPECT_EQ(km_entry_badges(p.h, c.entry), std::vector<std::string>{c.key});
    const std::size_t journal = p.h.app.engine.journal.size();
    frames.frame(p.h, km_type(c.key[0]));
    frames.frame(p.h);
    frames.frame(p.h);
    EXPECT_EQ(km_open_menu(p.h), "");
    if (std::string_view(c.command).empty()) {
      ASSERT_TRUE(p.h.app.dialog.has_value());
      const std::string_view kind = std::string_view(c.entry).substr(7);
      EXPECT_EQ(p.h.app.dialog->kind, kind.substr(0, kind.find(':')));
      if (*c.member != '\0') {
        // Format Cells keeps its tab apart from its values.
        const std::string got =
            std::string_view(c.member) == "tab" ? p.h.app.dialog->tab : km_member(p.h.app.dialog->values, c.member);
        EXPECT_EQ(got, c.value);
      }
      continue;
    }
    ASSERT_EQ(p.h.app.engine.journal.size(), journal + 1);
    const engine::JournalEntry& ran = p.h.app.engine.journal.back();
    EXPECT_EQ(ran.id, c.command);
    if (*c.member != '\0') {
      EXPECT_EQ(km_member(ran.args, c.member), c.value) << core::json::to_string(ran.args);
    }
  }
}

// Opened by its keys, a drop-down starts below its opener's badges: none of
// them covers the drop-down's top edge.
TEST(KeytipMenus, TheOpenersBadgeStaysAboveItsDropDown) {
  KeytipFrames frames;
  for (const char* prefix : {"HV", "HB", "HO"}) {
    SCOPED_TRACE(prefix);
    KmProgram p;
    frames.frame(p.h);
    frames.type(p.h, prefix);
    ASSERT_FALSE(km_open_menu(p.h).empty());
    ASSERT_FALSE(p.h.app.chrome.ribbon.popups.empty());
    const Rect menu = p.h.app.chrome.ribbon.popups.front();
    std::size_t above = 0;
    for (const DrawnBadge& b : p.h.app.chrome.ribbon.badges) {
      if (menu.contains(b.x, b.y)) continue;  // an entry's
      if (b.x < menu.x || b.x > menu.x + menu.w) continue;
      ++above;
      // A badge is 14 points of text and 5 of margin tall, centred on (x, y).
      EXPECT_LE(b.y + (14.0f + 5.0f) / 2, menu.y) << b.text;
    }
    EXPECT_GE(above, 1u);
  }
}

// Every prefix of every sequence: where it opens a drop-down, each badge
// drawn on the drop-down's entries, typed, runs something and closes the
// drop-down; where it opens none, it runs nothing.
TEST(KeytipMenus, EveryPrefixOpensItsDropDownOrNothingAndTheDropDownsBadgesRun) {
  std::set<std::string> prefixes;
  for (const Keytip& k : keytip_table()) {
    for (std::size_t n = 1; n < k.keys.size(); ++n) prefixes.insert(std::string(k.keys.substr(0, n)));
    if (k.kind == KeytipKind::Prefix) prefixes.insert(std::string(k.keys));
  }
  KeytipFrames frames;
  std::size_t opened = 0, entries = 0;
  for (const std::string& prefix : prefixes) {
    const std::optional<KeytipTarget> row = keytip_target(prefix);
    if (row && row->kind != KeytipKind::Prefix) continue;  // a complete sequence: the walk below
    SCOPED_TRACE(prefix);
    KmProgram p;
    frames.frame(p.h);
    const Trace before = km_trace(p.h, p.clipboard, p.files_asked);
    frames.type(p.h, prefix);
    const std::string menu = km_open_menu(p.h);
    Trace after = km_trace(p.h, p.clipboard, p.files_asked);
    after.ui = before.ui;  // the tab the keys switched to
    EXPECT_EQ(after, before) << "the prefix ran something";
    if (menu.empty()) continue;
    ++opened;
    // The badges drawn on the entries of the open drop-downs (not the
    // opener's, on the drop-down's top edge).
    std::set<std::string> inside;
    for (const DrawnBadge& b : p.h.app.chrome.ribbon.badges) {
      for (const Rect& r : p.h.app.chrome.ribbon.popups) {
        if (r.contains(b.x, b.y) && b.y > r.y + 4) inside.insert(b.text);
      }
    }
    for (const std::string& badge : inside) {
      SCOPED_TRACE(badge);
      KmProgram q;
      frames.frame(q.h);
      frames.type(q.h, prefix);
      ASSERT_EQ(km_open_menu(q.h), menu);
      const Trace ready = km_trace(q.h, q.clipboard, q.files_asked);
      for (const char c : badge) frames.frame(q.h, km_type(c));
      frames.frame(q.h);
      frames.frame(q.h);
      EXPECT_FALSE(km_trace(q.h, q.clipboard, q.files_asked) == ready) << "typing the entry's keys ran nothing";
      EXPECT_FALSE(q.h.app.chrome.keytip_mode.active);
      // Its drop-down closed, unless the entry opened a drop-down of its own.
      const std::optional<KeytipTarget> t = keytip_target(prefix + badge);
      if (!t || t->kind != KeytipKind::Picker) {
        EXPECT_NE(km_open_menu(q.h), menu);
      }
      ++entries;
    }
  }
  EXPECT_GE(opened, 20u);
  EXPECT_GE(entries, 40u);
}

// Every complete sequence of the action table does what its row says: a
// tab shows, a command runs (or is refused with a message), a dialog or
// pane opens, a picker's drop-down opens or its control runs; a catalog
// command runs only where the engine knows it.
TEST(KeytipMenus, EverySequenceOfTheActionTableRunsItsActionOrOpensItsMenu) {
  KeytipFrames frames;
  std::size_t walked = 0;
  for (const Keytip& k : keytip_table()) {
    if (k.kind == KeytipKind::Prefix) continue;
    SCOPED_TRACE(std::string(k.keys) + " " + std::string(k.target));
    KmProgram p;
    frames.frame(p.h);
    const Trace before = km_trace(p.h, p.clipboard, p.files_asked);
    frames.frame(p.h, km_alt_tap());
    for (const char c : k.keys) frames.frame(p.h, km_type(c));
    frames.frame(p.h);
    frames.frame(p.h);
    ++walked;
    const Trace after = km_trace(p.h, p.clipboard, p.files_asked);
    switch (k.kind) {
      case KeytipKind::Tab:
        EXPECT_EQ(p.h.app.ui_state.ribbon_tab, k.target);
        break;
      case KeytipKind::Dialog:
        // The dialog, pane or page opens (or the desktop's file chooser is
        // asked), or the user is told why it cannot.
        EXPECT_TRUE(after.dialog == k.target || !after.pane.empty() || !after.page.empty() || after.toast ||
                    after.message || after.files_asked > before.files_asked)
            << "dialog " << after.dialog << ", pane " << after.pane;
        break;
      case KeytipKind::Picker:
        EXPECT_TRUE(!km_open_menu(p.h).empty() || after.commands > before.commands || after.ui != before.ui)
            << "nothing opened";
        break;
      case KeytipKind::CatalogCommand:
        // Only a command the engine lists runs.
        if (engine::find_command(k.target) == nullptr) {
          EXPECT_TRUE(after == before) << "an unknown command ran";
          break;
        }
        EXPECT_FALSE(after == before) << "nothing ran";
        break;
      case KeytipKind::Command:
        EXPECT_FALSE(after == before) << "nothing ran";
        break;
      case KeytipKind::Prefix:
        break;
    }
    if (k.kind != KeytipKind::Tab) {
      EXPECT_FALSE(p.h.app.chrome.keytip_mode.active);
    }
  }
  EXPECT_GT(walked, 370u);
}

// The background's keys set a picture as the sheet's background through the
// chooser; on a sheet that has one the same keys delete it, asking for no
// file, and Undo brings it back. The entry is "Delete Background" then, in
// every language.
TEST(KeytipMenus, TheBackgroundKeysDeleteTheBackgroundOfASheetThatHasOne) {
  const test::ScratchDir dir("keytip-background");
  const std::filesystem::path png = dir.path() / "paper.png";
  const std::vector<std::uint8_t> bytes = io::testing::make_png(4, 4, 90);
  std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
  KeytipFrames frames;
  KmProgram p;
  p.h.app.host.pick_background_file = [&p, &png] { return ++p.files_asked, std::optional<std::string>(png.string()); };
  const auto backgrounds = [&p] {
    const model::Sheet* sheet = p.h.app.engine.active_document()->workbook->active();
    return std::count_if(sheet->images.begin(), sheet->images.end(),
                         [](const model::Image& i) { return i.alt == engine::kSheetBackgroundAlt; });
  };
  const UiAction* background = find_ui_action("pageLayout.background");
  ASSERT_NE(background, nullptr);
  const auto shown_now = [&p, background] {
    return std::string(ribbon_action_now(ribbon_scene(ribbon_parts_of(p.h.app)), *background).id);
  };
  frames.frame(p.h);
  EXPECT_EQ(shown_now(), "pageLayout.background");
  frames.type(p.h, "PGB");
  EXPECT_EQ(p.files_asked, 1);
  EXPECT_EQ(backgrounds(), 1);
  const UiAction* now = find_ui_action(shown_now());
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(action_label(*now), "Delete Background");
  for (const i18n::Language language : test::languages_with_tables()) {
    EXPECT_NE(i18n::translate(language, action_label(*now)), "Delete Background") << i18n::code(language);
  }
  frames.type(p.h, "PGB");
  EXPECT_EQ(p.files_asked, 1) << "deleting the background asked for a picture";
  EXPECT_EQ(backgrounds(), 0);
  EXPECT_FALSE(p.h.app.messages.message_box.has_value());
  EXPECT_EQ(shown_now(), "pageLayout.background");
  ASSERT_TRUE(engine::execute(p.h.app.engine, "edit.undo", core::json::JsonValue::object()).ok());
  EXPECT_EQ(backgrounds(), 1);
  EXPECT_EQ(shown_now(), "pageLayout.background:clear");
}

// Where the chooser delivers a picture's bytes instead of a path, the
// background's keys open a dialog that asks for the picture and sets it as
// the sheet's background as soon as it arrives; a picture over the size
// limit is refused and sets nothing.
TEST(KeytipMenus, TheBackgroundKeysTakeAPictureDeliveredAsBytes) {
  const std::vector<std::uint8_t> png = io::testing::make_png(4, 4, 90);
  struct Case {
    std::string bytes;
    int set;  // backgrounds afterwards
  };
  const Case cases[] = {{std::string(png.begin(), png.end()), 1}, {std::string(kPictureFileLimit + 1, 'x'), 0}};
  KeytipFrames frames;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    KmProgram p;
    std::shared_ptr<PickedFileChannel> asked;
    p.h.app.host.pick_background_file = nullptr;  // no paths on this host
    p.h.app.host.pick_picture_file = nullptr;
    p.h.app.host.pick_picture_bytes = [&asked](std::shared_ptr<PickedFileChannel> channel) { asked = channel; };
    frames.frame(p.h);
    frames.type(p.h, "PGB");
    ASSERT_TRUE(p.h.app.dialog.has_value()) << "the keys did nothing";
    EXPECT_EQ(p.h.app.dialog->kind, "sheetBackgroundPicture");
    EXPECT_EQ(p.h.app.dialog->title, "Sheet Background");
    ASSERT_TRUE(asked) << "no picture was asked for";
    frames.dialog_frame(p.h);
    EXPECT_TRUE(p.h.app.dialog.has_value()) << "the dialog closed before the picture came";
    asked->send(PickedFile{"paper.png", c.bytes});
    frames.dialog_frame(p.h);
    frames.dialog_frame(p.h);
    const model::Sheet* sheet = p.h.app.engine.active_document()->workbook->active();
    EXPECT_EQ(std::count_if(sheet->images.begin(), sheet->images.end(),
                            [](const model::Image& i) { return i.alt == engine::kSheetBackgroundAlt; }),
              c.set);
    EXPECT_EQ(p.h.app.messages.message_box.has_value(), c.set == 0);
    if (c.set == 1) {
      EXPECT_FALSE(p.h.app.dialog.has_value());
    }
  }
}

}  // namespace
}  // namespace tabloom::gui
