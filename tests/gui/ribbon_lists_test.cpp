// The ribbon's lists drawn in a headless toolkit frame: the number-format
// box (the category it shows, its rows with the active cell's value in
// each format, what a pick or a typed text sends), the Cell Styles gallery
// (every built-in style in its category, the workbook's own styles, the
// two dialogs), the View tab's interface lists and the Developer tab's
// groups with their unavailable commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "app_harness.h"
#include "engine/executor.h"
#include "gui/editor/internal/formula_language.h"
#include "gui/i18n/shown_text.h"
#include "gui/ribbon/internal/number_format_box.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/ribbon/internal/ribbon_parts.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "gui/shell/internal/ribbon_draw.h"
#include "gui/shell/internal/toolkit_input.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

void rl_run(Harness& h, std::string_view id, std::string_view params) {
  const core::Result<JsonValue> r = engine::execute(h.app.engine, id, core::json::parse(params).value());
  ASSERT_TRUE(r.ok()) << id << " " << params << ": " << (r.ok() ? "" : r.error());
}

std::string rl_last_command(const Harness& h) {
  if (h.app.engine.journal.empty()) return "";
  const auto& e = h.app.engine.journal.back();
  return e.id + " " + core::json::to_string(e.args);
}

// Frames of the title bar and ribbon over the program's frame, with the
// toolkit given `events`.
class RibbonFrames {
 public:
  RibbonFrames() : toolkit_(1440, 900, false) {}
  void frame(Harness& h, const InputBatch& events = {}) {
    toolkit_.frame(events, [&h] {
      h.now += 20;
      h.app.window = WindowRequests{};
      InputBatch none;
      h.app.begin_frame(h.now);
      h.app.handle_input(none);
      const float top = show_title_bar(ribbon_parts_of(h.app), 1440);
      (void)show_ribbon(ribbon_parts_of(h.app), top, 1440);
      h.app.end_frame(h.now, {});
    });
  }
  // Asks for the drop-down of `action` and draws the frame that measures it
  // and the first that shows it, which reports its entries.
  void open(Harness& h, std::string_view action) {
    h.app.chrome.ribbon.open_request = std::string(action);
    frame(h);
    frame(h);
  }
  // A press and release at a point, in two frames, and a frame after.
  void click(Harness& h, float x, float y) {
    frame(h, {InputEvent::moved(x, y)});
    frame(h, {InputEvent::button_event(x, y, PointerButton::Primary, true, {})});
    frame(h, {InputEvent::button_event(x, y, PointerButton::Primary, false, {})});
    frame(h);
  }
  void hover(Harness& h, float x, float y) {
    for (int i = 0; i < 40; ++i) frame(h, {InputEvent::moved(x, y)});  // past the tip's delay
  }

 private:
  HeadlessToolkit toolkit_;
};

void rl_ready(Harness& h, std::string_view tab) {
  h.app.fonts.ready = true;
  h.app.display.window_size = {1440, 900};
  h.app.ui_state.ribbon_tab = std::string(tab);
}

const DrawnControl* rl_control(const Harness& h, std::string_view action) {
  for (const DrawnControl& c : h.app.chrome.ribbon.controls) {
    if (c.action == action) return &c;
  }
  return nullptr;
}

std::vector<std::string> rl_texts_while(RibbonFrames& frames, Harness& h, int n = 2) {
  i18n::record_drawn_texts(true);
  for (int i = 0; i < n; ++i) frames.frame(h);
  std::vector<std::string> out;
  for (const i18n::DrawnText& t : i18n::take_drawn_texts()) out.push_back(t.text);
  i18n::record_drawn_texts(false);
  return out;
}

bool rl_has(const std::vector<std::string>& texts, std::string_view t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

TEST(NumberFormatBox, ACodesCategoryIsWhatTheBoxShows) {
  const std::pair<const char*, const char*> cases[] = {
      {"General", "General"},       {"0.00", "Number"},         {"\"$\"#,##0.00", "Currency"},
      {"m/d/yyyy", "Date"},         {"[$-F800]dddd, mmmm dd, yyyy", "Date"},
      {"h:mm:ss", "Time"},          {"0%", "Percentage"},       {"# ?/?", "Fraction"},
      {"0.00E+00", "Scientific"},   {"@", "Text"},              {"00000", "Special"},
      {"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", "Accounting"},
  };
  for (const auto& [code, category] : cases) EXPECT_EQ(number_format_category(code), category) << code;
  // The preset names are the ones the list offers, each with its own category.
  EXPECT_EQ(number_format_presets().size(), 11u);
  for (const NumberFormatPreset& p : number_format_presets()) {
    const std::string_view c = number_format_category(p.code);
    if (p.name == "Short Date" || p.name == "Long Date") {
      EXPECT_EQ(c, "Date");
    } else {
      EXPECT_EQ(c, p.name);
    }
  }
}

TEST(NumberFormatBox, RowsPreviewTheActiveCellInEachFormat) {
  Harness h;
  rl_run(h, "cell.set", R"({"cell":"B2","input":"1234.5"})");
  rl_run(h, "selection.set", R"({"range":"B2"})");
  const std::vector<NumberFormatRow> rows = number_format_rows(h.app.engine, i18n::Language::en);
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[2].value, "Currency");
  EXPECT_EQ(rows[2].label, "Currency       $1,234.50");
  EXPECT_EQ(rows[7].label, "Percentage     123450.00%");
  EXPECT_EQ(rows[10].label, "Text           1234.5");
  EXPECT_EQ(rows.back().value, kMoreNumberFormats);
  EXPECT_EQ(rows.back().label, "More Number Formats\u2026");  // longer than 12: no padding
  // In German the names are translated and padded by characters ("Währung").
  const std::vector<NumberFormatRow> de = number_format_rows(h.app.engine, i18n::Language::de);
  EXPECT_EQ(de[2].label, "W\u00e4hrung        $1,234.50");
  EXPECT_EQ(de[2].value, "Currency");
  // An empty cell: the padded name and three spaces only.
  rl_run(h, "selection.set", R"({"range":"D9"})");
  EXPECT_EQ(number_format_rows(h.app.engine, i18n::Language::en)[2].label, "Currency       ");
}

TEST(NumberFormatBox, APickSendsTheFormatsNameAndATypedNameIsMatched) {
  struct Case {
    const char* chosen;
    const char* language;
    const char* sent;  // "" nothing
  };
  const Case cases[] = {
      {"Short Date", "en", R"(home.numberFormat {"format":"Short Date"})"},
      {"percentage", "en", R"(home.numberFormat {"format":"Percentage"})"},
      {"  long date ", "en", R"(home.numberFormat {"format":"Long Date"})"},
      {"Prozent", "de", R"(home.numberFormat {"format":"Percentage"})"},
      {"0.00%", "en", ""},
      {"Date", "en", ""},
      {"", "en", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    Harness h;
    h.app.ui_state.language = c.language;
    rl_run(h, "selection.set", R"({"range":"C3"})");
    const std::size_t journal = h.app.engine.journal.size();
    choose_number_format(h.app, h.app.ui_state, h.app.sheet_view, c.chosen);
    if (*c.sent == '\0') {
      EXPECT_EQ(h.app.engine.journal.size(), journal);
      EXPECT_FALSE(h.app.messages.message_box.has_value());
    } else {
      EXPECT_EQ(rl_last_command(h), c.sent);
    }
  }
  // The last row opens Format Cells on its Number tab.
  Harness h;
  choose_number_format(h.app, h.app.ui_state, h.app.sheet_view, kMoreNumberFormats);
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "formatCells");
}

TEST(NumberFormatBox, TheBoxIs180WideAndShowsTheCategoryItsListThePreviews) {
  Harness h;
  rl_ready(h, "Home");
  rl_run(h, "cell.set", R"({"cell":"B2","input":"45000"})");
  rl_run(h, "home.numberFormat", R"({"range":"B2","code":"m/d/yyyy"})");
  rl_run(h, "selection.set", R"({"range":"B2"})");
  RibbonFrames frames;
  frames.frame(h);
  const DrawnControl* box = rl_control(h, "picker:home.numberFormat");
  ASSERT_NE(box, nullptr);
  EXPECT_FLOAT_EQ(box->rect.w, 180);
  std::vector<std::string> texts = rl_texts_while(frames, h);
  EXPECT_TRUE(rl_has(texts, "Date"));
  EXPECT_FALSE(rl_has(texts, "m/d/yyyy"));
  h.app.chrome.ribbon.open_request = "home.numberFormat";
  frames.frame(h);
  EXPECT_EQ(h.app.chrome.ribbon.open_menu.value_or(""), "ribbon_combo_numberFormat");
  texts = rl_texts_while(frames, h);
  EXPECT_TRUE(rl_has(texts, "Short Date     3/15/2023"));
  EXPECT_TRUE(rl_has(texts, "Scientific     4.50E+04"));
  EXPECT_TRUE(rl_has(texts, "More Number Formats\u2026"));
}

// The number formats' rows of the drawn list, under a category of the German interface.
TEST(NumberFormatBox, TheCategoryIsTranslated) {
  Harness h;
  rl_ready(h, "Home");
  h.app.ui_state.language = "de";
  i18n::set_frame_language(i18n::Language::de);
  rl_run(h, "home.numberFormat", R"({"range":"A1","code":"0%"})");
  RibbonFrames frames;
  frames.frame(h);
  const bool shown = rl_has(rl_texts_while(frames, h), "Prozent");
  i18n::set_frame_language(i18n::Language::en);
  EXPECT_TRUE(shown);
}

TEST(CellStylesGallery, EveryBuiltInStyleInItsCategorySixARowThenTheDialogs) {
  Harness h;
  rl_ready(h, "Home");
  RibbonFrames frames;
  frames.frame(h);
  h.app.chrome.ribbon.open_request = "home.cellStyles";
  frames.frame(h);
  ASSERT_EQ(h.app.chrome.ribbon.open_menu.value_or(""), "ribbon_gallery_cellStyles");
  const std::vector<std::string> texts = rl_texts_while(frames, h);
  for (const char* heading :
       {"Good, Bad and Neutral", "Data and Model", "Titles and Headings", "Themed Cell Styles", "Number Format"}) {
    EXPECT_TRUE(rl_has(texts, heading)) << heading;
  }
  EXPECT_FALSE(rl_has(texts, "Custom"));  // the workbook has no styles of its own
  EXPECT_TRUE(rl_has(texts, "New Cell Style\u2026"));
  EXPECT_TRUE(rl_has(texts, "Merge Styles\u2026"));
  std::vector<const DrawnControl*> tiles;
  for (const DrawnControl& c : h.app.chrome.ribbon.controls) {
    if (c.kind == "galleryTile") tiles.push_back(&c);
  }
  ASSERT_EQ(tiles.size(), 47u);
  std::map<float, int> per_row;
  for (const DrawnControl* t : tiles) {
    EXPECT_FLOAT_EQ(t->rect.w, 82);
    EXPECT_FLOAT_EQ(t->rect.h, 24);
    ++per_row[t->rect.y];
  }
  // Four of Good, Bad and Neutral; 6 + 2 of Data and Model; six Titles and
  // Headings; four full rows of Themed Cell Styles; five Number Formats.
  std::vector<int> counts;
  for (const auto& [y, n] : per_row) counts.push_back(n);
  EXPECT_EQ(counts, (std::vector<int>{4, 6, 2, 6, 6, 6, 6, 6, 5}));
  EXPECT_EQ(tiles[4]->action, "Calculation");
  EXPECT_EQ(tiles[18]->action, "20% - Accent1");
  EXPECT_EQ(tiles[41]->action, "Accent6");
  // The popup is 520 points wide inside.
  ASSERT_FALSE(h.app.chrome.ribbon.popups.empty());
  EXPECT_NEAR(h.app.chrome.ribbon.popups.back().w, 520 + 2 * 8, 1);
  // A tile's click gives the selection its style.
  const DrawnControl* accent = nullptr;
  for (const DrawnControl* t : tiles) {
    if (t->action == "40% - Accent2") accent = t;
  }
  ASSERT_NE(accent, nullptr);
  const Rect r = accent->rect;
  frames.click(h, r.x + r.w / 2, r.y + r.h / 2);
  EXPECT_EQ(rl_last_command(h), R"(home.cellStyle {"name":"40% - Accent2"})");
  EXPECT_EQ(h.app.chrome.ribbon.open_menu.value_or(""), "");
}

TEST(CellStylesGallery, TheWorkbooksOwnStylesComeFirstThreeARow) {
  Harness h;
  rl_ready(h, "Home");
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"}) {
    rl_run(h, "home.newCellStyle", std::string(R"({"name":")") + name + "\"}");
  }
  RibbonFrames frames;
  frames.frame(h);
  h.app.chrome.ribbon.open_request = "home.cellStyles";
  frames.frame(h);
  EXPECT_TRUE(rl_has(rl_texts_while(frames, h), "Custom"));
  std::vector<const DrawnControl*> own;
  for (const DrawnControl& c : h.app.chrome.ribbon.controls) {
    if (c.action.starts_with("customStyle:")) own.push_back(&c);
  }
  ASSERT_EQ(own.size(), 4u);
  EXPECT_FLOAT_EQ(own[0]->rect.y, own[2]->rect.y);  // three fill the first row
  EXPECT_GT(own[3]->rect.y, own[2]->rect.y);         // the fourth starts the next
  const DrawnControl* first_builtin = rl_control(h, "Normal");
  ASSERT_NE(first_builtin, nullptr);
  EXPECT_GT(first_builtin->rect.y, own[3]->rect.y);
  const Rect r = own[1]->rect;
  frames.click(h, r.x + r.w / 2, r.y + r.h / 2);
  EXPECT_EQ(rl_last_command(h), R"(home.cellStyle {"name":"Beta"})");
  // New Cell Style… opens its dialog.
  frames.open(h, "home.cellStyles");
  const DrawnControl* entry = rl_control(h, "dialog:newCellStyle");
  ASSERT_NE(entry, nullptr);
  const Rect e = entry->rect;
  frames.click(h, e.x + 20, e.y + e.h / 2);
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "newCellStyle");
}

TEST(ViewTab, InterfaceListsStartWithAutoAndNameTheLanguagesAndWindowsAreGone) {
  Harness h;
  rl_ready(h, "View");
  RibbonFrames frames;
  frames.frame(h);
  for (const char* gone : {"view.newWindow", "view.arrangeAll", "view.split", "view.macros"}) {
    EXPECT_EQ(rl_control(h, gone), nullptr) << gone;
  }
  ASSERT_NE(rl_control(h, "picker:view.freezePanes"), nullptr);
  frames.open(h, "view.interfaceScaleMenu");
  std::vector<std::string> sizes;
  for (const DrawnControl& c : h.app.chrome.ribbon.controls) {
    if (c.kind == "menuEntry") sizes.push_back(c.action);
  }
  EXPECT_EQ(sizes, (std::vector<std::string>{"view.interfaceScale:100", "view.interfaceScale:75", "view.interfaceScale:90",
                                             "view.interfaceScale:110", "view.interfaceScale:125",
                                             "view.interfaceScale:150", "view.interfaceScale:175",
                                             "view.interfaceScale:200"}));
  EXPECT_TRUE(rl_has(rl_texts_while(frames, h), "Auto"));
  frames.open(h, "app.languageMenu");
  frames.frame(h);  // the size list, drawn before in the frame the other opened, is closed now
  std::vector<std::string> languages;
  for (const DrawnControl& c : h.app.chrome.ribbon.controls) {
    if (c.kind != "menuEntry") continue;
    const UiAction* a = find_ui_action(c.action);
    ASSERT_NE(a, nullptr);
    languages.push_back(action_label(*a));
  }
  const std::vector<std::string> listed = {"English", "Español", "简体中文", "日本語", "한국어", "Русский",
                                           "Português (Brasil)", "Deutsch", "Čeština", "Français", "Srpski",
                                           "Українська"};
  EXPECT_EQ(languages, listed);
  const std::vector<std::string> texts = rl_texts_while(frames, h);
  for (const std::string& name : listed) EXPECT_TRUE(rl_has(texts, name)) << name;
}

// Ukrainian has no translation table of its own: choosing it keeps every
// text in English and writes formulas in the Ukrainian formula language.
TEST(ViewTab, UkrainianShowsTheEnglishTextsAndItsOwnFormulaLanguage) {
  Harness h;
  rl_ready(h, "View");
  RibbonFrames frames;
  frames.frame(h);
  frames.open(h, "app.languageMenu");
  const DrawnControl* entry = rl_control(h, "app.language:uk");
  ASSERT_NE(entry, nullptr);
  frames.click(h, entry->rect.x + entry->rect.w / 2, entry->rect.y + entry->rect.h / 2);
  frames.frame(h);
  EXPECT_EQ(h.app.ui_state.language, "uk");
  const std::vector<std::string> texts = rl_texts_while(frames, h);
  for (const char* english : {"Home", "Insert", "Formulas", "Review"}) EXPECT_TRUE(rl_has(texts, english)) << english;
  EXPECT_EQ(formula_language_for(h.app.ui_state.language), formula::FormulaLanguage::Ukrainian);
}

TEST(ViewTab, AnimationsSaysWhatItDoesOnHover) {
  Harness h;
  rl_ready(h, "View");
  RibbonFrames frames;
  frames.frame(h);
  const DrawnControl* animations = rl_control(h, "view.animations");
  ASSERT_NE(animations, nullptr);
  const Rect r = animations->rect;
  frames.hover(h, r.x + r.w / 2, r.y + r.h / 2);
  EXPECT_TRUE(rl_has(rl_texts_while(frames, h), "Glide the selection outline to the cell you move to instead of jumping there"));
}

TEST(DeveloperTab, TheClassicGroupsWithOnlyTheProgramsOwnCommandsEnabled) {
  Harness h;
  rl_ready(h, "Developer");
  RibbonFrames frames;
  frames.frame(h);
  std::vector<std::string> groups;
  for (const auto& [name, rect] : h.app.chrome.ribbon.groups) groups.push_back(name);
  EXPECT_EQ(groups, (std::vector<std::string>{"Code", "Add-ins", "Controls", "XML"}));
  const std::vector<std::string> texts = rl_texts_while(frames, h);
  for (const char* caption : {"Visual Basic", "Macros", "Record Macro", "Use Relative References", "Macro Security",
                              "Add-ins", "Workbook Add-ins", "COM Add-ins", "Design Mode", "Properties", "View Code",
                              "Run Dialog", "Source", "Map Properties", "Expansion Packs", "Refresh Data", "Import",
                              "Export"}) {
    EXPECT_TRUE(rl_has(texts, caption)) << caption;
  }
  std::set<std::string> enabled;
  std::size_t disabled = 0;
  for (const DrawnControl& c : h.app.chrome.ribbon.controls) {
    if (c.action.starts_with("developer.")) {
      EXPECT_FALSE(c.enabled) << c.action;
      ++disabled;
    } else if (c.enabled && c.kind == "button") {
      enabled.insert(c.action);
    }
  }
  EXPECT_EQ(disabled, 16u);
  EXPECT_TRUE(enabled.contains("dialog:macros"));
  // A disabled command says why on hover and does nothing when clicked.
  const DrawnControl* design = rl_control(h, "developer.designMode");
  ASSERT_NE(design, nullptr);
  const Rect r = design->rect;
  frames.hover(h, r.x + r.w / 2, r.y + r.h / 2);
  EXPECT_TRUE(rl_has(rl_texts_while(frames, h), "This Developer command is not available yet."));
  const std::uint64_t commands = h.app.clock.engine_commands_run;
  frames.click(h, r.x + r.w / 2, r.y + r.h / 2);
  EXPECT_EQ(h.app.clock.engine_commands_run, commands);
  EXPECT_FALSE(h.app.dialog.has_value());
  EXPECT_FALSE(h.app.messages.message_box.has_value());
  // Macros opens the Macros dialog.
  const DrawnControl* macros = rl_control(h, "dialog:macros");
  ASSERT_NE(macros, nullptr);
  const Rect m = macros->rect;
  frames.click(h, m.x + m.w / 2, m.y + m.h / 2);
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(h.app.dialog->kind, "macros");
}

TEST(DeveloperTab, EachGroupIsAGridOfCellsTwoARowAtLeast236Wide) {
  Harness h;
  rl_ready(h, "Developer");
  RibbonFrames frames;
  frames.frame(h);
  const std::map<std::string, std::vector<std::string>> items = {
      {"Code", {"automate.vbaSource", "dialog:macros", "developer.recordMacro", "developer.useRelativeReferences",
                "developer.macroSecurity"}},
      {"Add-ins", {"developer.addIns", "developer.workbookAddIns", "developer.comAddIns"}},
      {"Controls", {"insert.checkbox", "developer.designMode", "developer.properties", "developer.viewCode",
                    "developer.runDialog"}},
      {"XML", {"developer.xmlSource", "developer.mapProperties", "developer.expansionPacks", "developer.refreshData",
               "developer.import", "developer.export"}}};
  for (const auto& [name, group] : h.app.chrome.ribbon.groups) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(items.contains(name));
    EXPECT_GE(group.w, 236.0f);
    std::vector<Rect> cells;
    for (const std::string& action : items.at(name)) {
      const DrawnControl* c = rl_control(h, action);
      ASSERT_NE(c, nullptr) << action;
      cells.push_back(c->rect);
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
      SCOPED_TRACE(items.at(name)[i]);
      const Rect& r = cells[i];
      EXPECT_GE(r.w, 114.0f);
      // At most 22 high, three rows sharing the height above the caption:
      // the last row never reaches the caption's 16 points at the bottom.
      EXPECT_LE(r.h, 22.0f);
      EXPECT_GE(r.h, 16.0f);
      EXPECT_GE(r.y, group.y);
      EXPECT_LE(r.y + r.h, group.y + group.h - 16.0f + 0.5f);
      EXPECT_GE(r.x, group.x);
      EXPECT_LE(r.x + r.w, group.x + group.w + 0.5f);
      if (i % 2 == 1) {
        // Beside its row's first cell, 4 points after it.
        EXPECT_FLOAT_EQ(r.y, cells[i - 1].y);
        EXPECT_FLOAT_EQ(r.x, cells[i - 1].x + cells[i - 1].w + 4.0f);
      }
      if (i >= 2) {
        // Under the cell of the row above, 2 points below it, as wide.
        EXPECT_FLOAT_EQ(r.x, cells[i - 2].x);
        EXPECT_FLOAT_EQ(r.w, cells[i - 2].w);
        EXPECT_NEAR(r.y, cells[i - 2].y + (group.h - 16.0f) / 3.0f, 0.01f);
      }
    }
  }
  EXPECT_EQ(h.app.chrome.ribbon.groups.size(), 4u);
  // Add-ins' second row holds COM Add-ins and an empty cell: nothing of the
  // tab is drawn beside it.
  const Rect com = rl_control(h, "developer.comAddIns")->rect;
  for (const DrawnControl& c : h.app.chrome.ribbon.controls) {
    if (c.action == "developer.comAddIns") continue;
    const bool same_row = c.rect.y < com.y + com.h && c.rect.y + c.rect.h > com.y;
    EXPECT_FALSE(same_row && c.rect.x >= com.x + com.w && c.rect.x < com.x + com.w + 118.0f) << c.action;
  }
}

}  // namespace
}  // namespace tabloom::gui
