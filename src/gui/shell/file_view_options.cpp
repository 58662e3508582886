// The File view's Options page: theme, language and region, the switches,
// the calculation options of the active workbook and the custom lists.
#include <imgui.h>

#include <algorithm>
#include <string>

#include "core/region.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/file_view_host.h"
#include "gui/state/internal/workbook_session.h"
#include "gui/chrome/file_view/options/internal/options.h"
#include "gui/i18n/language.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_helpers.h"
#include "gui/internal/ui_state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/file_view_pages.h"
#include "gui/shell/internal/widgets.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

using core::json::JsonValue;

// Runs a command that takes a single text argument, packed as a one-key object. The value always
// goes out as a JSON string, so a switch that needs a real boolean builds its own object instead.
void send(AppCommands& commands, std::string_view id, std::string_view key, std::string value) {
  JsonValue p = JsonValue::object();
  p.set(std::string(key), std::move(value));
  commands.execute_and_report(id, std::move(p));
}

// Draws the one row whose kind matches and passes a change on as a command or session setting; the
// checkbox itself only edits a local copy.
void option_switch(FileViewFrame& f, WorkbookSession& session, OptionSwitch which) {
  for (const OptionSwitchRow& row : option_switch_rows()) {
    if (row.which != which) continue;
    const std::optional<bool> value = option_switch_value(f.context.engine, f.ui, session, which);
    // A switch without a value at the moment draws nothing and takes no space on the page.
    if (!value) return;
    bool on = *value;
    if (ui::checkbox(ui::tr(row.label), &on)) set_option_switch(f.context.commands, session, which, on);
    // A row without a command is recorded as "switch:autoSave". Both ways of pressing ask for the
    // same result: with a stored value of false, the checkbox turns its copy to true, and the
    // branch below sends !false, also true.
    if (note_item(f, "switch:" + std::string(row.command.empty() ? "autoSave" : row.command),
                  std::string(ui::tr(row.label).shown()), on)) {
      set_option_switch(f.context.commands, session, which, !*value);
    }
  }
}

// The width a switch's checkbox takes: its box, the gap, its label.
float option_switch_width(OptionSwitch which) {
  for (const OptionSwitchRow& row : option_switch_rows()) {
    if (row.which == which) {
      // The box is as wide as a framed widget is high. The label is measured in its translated
      // form, so the row breaks at different places in different languages.
      return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ui::text_width(ui::tr(row.label));
    }
  }
  return 0;
}

// The workbook's display switches side by side in one row that goes on to
// a further line when the next one does not fit the page.
void show_display_options(FileViewFrame& f, WorkbookSession& session) {
  // The right edge is taken before the first switch is drawn, while the cursor still stands at the
  // left of the page.
  const float right = ImGui::GetCursorScreenPos().x + f.page_width;
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  bool first = true;
  for (const OptionSwitch which : {OptionSwitch::HorizontalScroll, OptionSwitch::VerticalScroll, OptionSwitch::SheetTabs}) {
    // The toolkit has already moved to a new line after the last item; SameLine takes that back.
    // With the edge at 700, a gap of 8 and the last item ending at 500, a switch 180 wide ends at
    // 688 and stays, while one 200 wide would end at 708 and goes to the next line.
    if (!first && ImGui::GetItemRectMax().x + gap + option_switch_width(which) <= right) ImGui::SameLine();
    option_switch(f, session, which);
    first = false;
  }
}

// A choice of an open drop-down list, where it was drawn, for the page's
// reader and the control channel; the list's own selectable takes its press.
void note_choice(FileViewFrame& f, std::string id, const ui::ShownText& label, bool selected) {
  // Reads the rectangle of the item drawn last, so this must be called straight after the list's
  // row and before anything else is drawn.
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  // Only a choice a click would reach: its centre inside the list's shown part.
  const ImVec2 centre((a.x + b.x) / 2, (a.y + b.y) / 2);
  // Tests a single pixel at the centre against the clip area. A row from 100 to 120 in a list cut
  // off at 105 is left out, although its top still shows.
  if (!ImGui::IsRectVisible(centre, ImVec2(centre.x + 1, centre.y + 1))) return;
  f.context.file_host.file_view.items.push_back(FileViewItem{std::move(id), std::string(label.shown()),
                                                             Rect{a.x, a.y, b.x - a.x, b.y - a.y}, selected});
}

// Starts a table row, writes the label and leaves the cursor in the second column, so the widget
// the caller draws next becomes the row's value.
void label_cell(std::string_view english) {
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  // Lowers the plain text to the height of text inside a framed widget, so that it lines up with
  // the drop-down beside it.
  ImGui::AlignTextToFramePadding();
  ui::label(ui::tr(english));
  ImGui::TableSetColumnIndex(1);
}

void show_general_options(FileViewFrame& f) {
  AppCommands& commands = f.context.commands;
  // EndTable may be called only when BeginTable returned true, hence the return here without it.
  if (!ImGui::BeginTable("backstage_options_general", 2, 0)) return;
  // The label column fits the longest label in the interface language.
  float label_w = 0;
  // These must be the same texts the label_cell calls below use; a label missing here would not
  // widen the fixed column.
  for (std::string_view l : {"Display theme", "Interface language", "Regional format"}) {
    label_w = std::max(label_w, ui::text_width(ui::tr(l)));
  }
  ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, label_w + pts(16));
  ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch);
  label_cell("Display theme");
  const std::string_view mode = theme_mode_name(f.ui);
  ImGui::SetNextItemWidth(pts(160));
  {
    // Stays empty when the current mode matches none of the choices, so the list opens with no row
    // chosen.
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < std::size(kThemeChoices); ++i) {
      if (kThemeChoices[i].id == mode) chosen = i;
    }
    PageCombo list(f, "backstage_theme", "combo:theme", ui::tr(theme_choice_label(mode)), std::size(kThemeChoices),
                   chosen);
    // The rows are drawn only while the list tests as open. The surrounding braces end the list
    // object's life before the next table row starts.
    for (std::size_t i = 0; list && i < std::size(kThemeChoices); ++i) {
      const ThemeChoice& c = kThemeChoices[i];
      // A pick only sends the command; the mode shown was read before the list, so the caption and
      // the chosen mark stay as they were for this frame.
      if (list.row(i, ui::tr(c.label))) send(commands, "view.theme", "mode", std::string(c.id));
      note_choice(f, "theme:" + std::string(c.id), ui::tr(c.label), c.id == mode);
    }
  }
  label_cell("Interface language");
  const i18n::Language language = i18n::language_or_english(f.ui.language);
  ImGui::SetNextItemWidth(pts(160));
  {
    const auto& all = i18n::kAllLanguages;
    const auto at = std::find(all.begin(), all.end(), language);
    // Language names are shown as they are, not translated. The position becomes an index only
    // when the language was found; the end iterator would give an index one past the last row.
    PageCombo list(f, "backstage_language", "combo:language", ui::as_is(i18n::display_name(language), ui::AsIs::Name),
                   all.size(), at != all.end() ? std::optional<std::size_t>(at - all.begin()) : std::nullopt);
    for (std::size_t i = 0; list && i < all.size(); ++i) {
      const i18n::Language l = all[i];
      if (list.row(i, ui::as_is(i18n::display_name(l), ui::AsIs::Name)))
        send(commands, "app.language.set", "language", std::string(i18n::code(l)));
      note_choice(f, "language:" + std::string(i18n::code(l)), ui::as_is(i18n::display_name(l), ui::AsIs::Name),
                  l == language);
    }
  }
  label_cell("Regional format");
  const std::string_view region = core::tag(f.ui.format_region);
  ImGui::SetNextItemWidth(pts(160));
  {
    const auto& all = core::all_regions();
    const auto at = std::find(all.begin(), all.end(), f.ui.format_region);
    PageCombo list(f, "backstage_format_region", "combo:region", ui::as_is(region, ui::AsIs::Code), all.size(),
                   at != all.end() ? std::optional<std::size_t>(at - all.begin()) : std::nullopt);
    for (std::size_t i = 0; list && i < all.size(); ++i) {
      const core::Region r = all[i];
      if (list.row(i, ui::as_is(core::tag(r), ui::AsIs::Code))) send(commands, "app.region.set", "region", std::string(core::tag(r)));
      note_choice(f, "region:" + std::string(core::tag(r)), ui::as_is(core::tag(r), ui::AsIs::Code),
                  r == f.ui.format_region);
    }
  }
  // A row without a label: the hint goes in the second column, under the values it explains.
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(1);
  hint(f, ui::tr("Controls numeric and date entry/display independently of the interface language."));
  ImGui::EndTable();
}

// Takes this frame's press of Enter out of the toolkit's input, when there is one.
void consume_enter_press() {
  if (!key_pressed(Key::Enter)) return;
  ImGuiIO& io = ImGui::GetIO();
  const int enter = static_cast<int>(Key::Enter);
  // All three entries are reset together, so the key reads as neither held nor newly pressed for
  // the rest of the frame. A negative duration is the toolkit's mark for a key that is not down.
  io.KeysDown[enter] = false;
  io.KeysDownDuration[enter] = -1.0f;
  io.KeysDownDurationPrev[enter] = -1.0f;
}

// One number row: the field shows the draft while it has the keyboard,
// else the stored value; leaving it with another text commits that text.
void number_row(FileViewFrame& f, std::string_view english, const char* id, bool enabled, const std::string& current,
                std::optional<std::string> CalculationDrafts::*draft, bool iterations, const ui::ShownText& hint_text) {
  FileViewContext& c = f.context;
  const engine::Document* doc = c.engine.active_document();
  // Drafts are kept by document id, so text typed for one workbook does not appear in another's
  // field. 0 stands for no active document.
  const std::uint64_t document = doc != nullptr ? doc->id : 0;
  ImGui::AlignTextToFramePadding();
  ui::label(ui::tr(english));
  // Both labels are measured whichever row is being drawn, so the two fields start at the same
  // place.
  const float label_w =
      std::max(ui::text_width(ui::tr("Maximum Iterations")), ui::text_width(ui::tr("Maximum Change")));
  ImGui::SameLine(ImGui::GetCursorStartPos().x + label_w + 12);
  // Which field held the keyboard at the end of the last frame (the UI thread's alone).
  static std::string active_field;
  // The text has to be chosen before the field is drawn, so the focus known here is the last
  // frame's. In the frame the field is left this is still true, which keeps the draft in the text
  // for the commit below.
  const bool focused = enabled && active_field == id;
  const CalculationDrafts* drafts = calculation_drafts_of(c.file_host.calculation_drafts, document);
  std::string text = focused && drafts != nullptr && drafts->*draft ? *(drafts->*draft) : current;
  ImGui::BeginDisabled(!enabled);
  if (edit_text(id, text, pts(120), false, false, &hint_text) && enabled) {
    calculation_drafts_for_typing(c.file_host.calculation_drafts, document).*draft = text;
  }
  // Refers to the field just drawn, so it is read before note_item or any other call can put
  // another item in its place.
  const bool left = ImGui::IsItemDeactivated();
  if (ImGui::IsItemActive()) {
    active_field = id;
  } else if (active_field == id) {
    active_field.clear();
  }
  ImGui::EndDisabled();
  note_item(f, std::string("field:") + (iterations ? "maxIterations" : "maxChange"), std::string(ui::tr(english).shown()));
  // Leaving the field with the stored text sends nothing: with 100 stored, 250 is committed, while
  // 100 typed again is not.
  if (left && enabled && text != current) {
    const bool refused = iterations ? commit_max_iterations(c, text) : commit_max_change(c, text);
    // The Enter that ended a refused entry does not reach what is drawn
    // after it; other keys stay, and an entry left by a click takes nothing.
    if (refused) consume_enter_press();
  }
}

void show_calculation_options(FileViewFrame& f, const model::CalcSettings& calc) {
  FileViewContext& c = f.context;
  const engine::Document* doc = c.engine.active_document();
  section_heading(f, "Formulas");
  ui::label(ui::tr("Workbook calculation"));
  const std::size_t mode = calc_mode_index(calc);
  for (std::size_t i = 0; i < kCalcModeChoices.size(); ++i) {
    // The button comes first in the condition so that it is drawn for every mode. Pressing the
    // mode already in force sends no command.
    if (ui::radio_button(ui::tr(kCalcModeChoices[i].label), mode == i) && mode != i) {
      send(c.commands, "formulas.calculationOptions", "mode", std::string(kCalcModeChoices[i].id));
    }
    // The order matters here too: with the mode test first, the current mode's button would never
    // be recorded.
    if (note_item(f, "radio:" + std::string(kCalcModeChoices[i].id),
                  std::string(ui::tr(kCalcModeChoices[i].label).shown()), mode == i) &&
        mode != i) {
      send(c.commands, "formulas.calculationOptions", "mode", std::string(kCalcModeChoices[i].id));
    }
  }
  ImGui::Dummy(ImVec2(0, pts(4)));
  bool iterative = calc.iterative;
  if (ui::checkbox(ui::tr("Enable iterative calculation"), &iterative)) {
    // Built by hand because the value is a boolean, which send would not carry as one.
    JsonValue p = JsonValue::object();
    p.set("iterative", iterative);
    c.commands.execute_and_report("formulas.calculationOptions", std::move(p));
  }
  // Uses the checkbox's local copy, so switching iteration off drops this document's drafts and
  // disables both number rows in the same frame.
  if (!iterative && doc != nullptr) drop_calculation_drafts(c.file_host.calculation_drafts, doc->id);
  const i18n::Language language = i18n::language_or_english(f.ui.language);
  number_row(f, "Maximum Iterations", "##options_max_iterations", iterative, std::to_string(calc.max_iterations),
             &CalculationDrafts::max_iterations, true, ui::tr("Maximum Iterations"));
  // The sample number follows the interface language, not the regional format: 0,001 where the
  // decimal mark is a comma, else 0.001.
  number_row(f, "Maximum Change", "##options_max_change", iterative, format_max_change(calc.max_change),
             &CalculationDrafts::max_change, false,
             ui::as_is(decimal_mark_for_language(language) == ',' ? "0,001" : "0.001", ui::AsIs::Number));
  ImGui::Dummy(ImVec2(0, pts(6)));
  hint(f, ui::tr("Calculation settings are saved with the workbook."));
}

// The custom list editor shows six items at a time.
constexpr int kCustomListRows = 6;

void show_custom_lists(FileViewFrame& f) {
  FileViewContext& c = f.context;
  FileViewState& state = c.file_host.file_view;
  ImGui::Dummy(ImVec2(0, pts(18)));
  section_heading(f, "Custom Lists");
  custom_lists_frame(c.engine, state);
  // A copy, so choosing, adding or deleting a list below cannot change what is being looped over.
  // The buttons' enabled state also rests on it: after the first list is added, Replace and Delete
  // become available in the next frame.
  const std::vector<std::vector<std::string>> lists = c.engine.prefs.custom_lists;
  if (!lists.empty()) {
    // The index counts from zero and the caption from one, so index 0 reads as list 1.
    PageCombo list(f, "backstage_custom_list", "combo:customList",
                   ui::tr_args("Custom List {n}", {{"n", std::to_string(state.custom_list_index + 1)}}), lists.size(),
                   state.custom_list_index);
    for (std::size_t i = 0; list && i < lists.size(); ++i) {
      // A list goes by its first item, so one holding Mon and Tue shows as Mon; an empty list has
      // no such item and falls back to its number.
      const ui::ShownText label = lists[i].empty() ? ui::tr_args("Custom List {n}", {{"n", std::to_string(i + 1)}})
                                                   : ui::as_is(lists[i].front(), ui::AsIs::CellContent);
      // The name built from the index tells apart two lists that begin with the same item.
      if (list.row(i, label, "custom_list_" + std::to_string(i))) {
        choose_custom_list(c.engine, state, i);
      }
    }
  }
  ui::label(ui::tr("Enter one item per line:"));
  (void)edit_text("##custom_list_editor", state.custom_list_text, pts(420), true, false, nullptr, kCustomListRows);
  note_item(f, "field:customList", std::string(ui::tr("Enter one item per line:").shown()));
  if (ui::button(ui::tr("Custom Lists|Add"), "custom_list_add")) add_custom_list(c.commands, c.engine, state);
  ImGui::SameLine();
  // Replace and Delete act on an existing list, so they are disabled while there is none.
  ImGui::BeginDisabled(lists.empty());
  if (ui::button(ui::tr("Replace"), "custom_list_replace")) replace_custom_list(c.commands, c.engine, state);
  ImGui::SameLine();
  if (ui::button(ui::tr("Delete"), "custom_list_delete")) delete_custom_list(c.commands, c.engine, state);
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(c.engine.active_document() == nullptr);
  if (ui::button(ui::tr("Import Selection"), "custom_list_import")) import_custom_list(c.commands, c.engine, state);
  ImGui::EndDisabled();
}

}  // namespace

void show_options_page(FileViewFrame& f, WorkbookSession& session) {
  FileViewContext& c = f.context;
  section_heading(f, "Options|General");
  show_general_options(f);
  ImGui::Dummy(ImVec2(0, pts(6)));
  option_switch(f, session, OptionSwitch::FormulaBar);
  ImGui::Dummy(ImVec2(0, pts(18)));
  section_heading(f, "Options|Editing");
  option_switch(f, session, OptionSwitch::AutoComplete);
  ImGui::Dummy(ImVec2(0, pts(18)));
  section_heading(f, "Options|Import");
  option_switch(f, session, OptionSwitch::CsvAsText);
  hint(f, ui::tr("Preserves leading zeros and prevents date, number, boolean, and formula conversion."));
  ImGui::Dummy(ImVec2(0, pts(18)));
  section_heading(f, "Options|Save");
  option_switch(f, session, OptionSwitch::AutoSave);
  const engine::Document* doc = c.engine.active_document();
  // All sections from here on are drawn only with a workbook open, the custom lists included;
  // without one the page ends after the AutoSave switch.
  if (doc == nullptr) return;
  // Taken by value, so a command sent halfway through the section does not change the settings its
  // remaining rows are drawn from.
  const model::CalcSettings calc = doc->workbook->calc;
  // Every section stands the same space below the one before it.
  ImGui::Dummy(ImVec2(0, pts(18)));
  show_calculation_options(f, calc);
  ImGui::Dummy(ImVec2(0, pts(18)));
  section_heading(f, "Display options for this workbook");
  show_display_options(f, session);
  show_custom_lists(f);
}

}  // namespace tabloom::gui
