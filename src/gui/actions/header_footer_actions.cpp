// The Header & Footer tab's action rows.
#include "gui/actions/internal/header_footer_actions.h"

#include "engine/document.h"
#include "engine/engine.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

// The tick of the Different First Page row. It reads the sheet that header_footer_sheet picks, so
// while the header editor is open the tick belongs to the edited sheet. No sheet means no tick.
bool different_first(const ActionScene& scene) {
  const model::Sheet* s = header_footer_sheet(scene.engine, scene.header_sheet);
  return s != nullptr && s->print.different_first;
}

bool different_odd_even(const ActionScene& scene) {
  const model::Sheet* s = header_footer_sheet(scene.engine, scene.header_sheet);
  return s != nullptr && s->print.different_odd_even;
}

// The default enabled query of row(). Because it is set, ActionStates::refresh takes its answer
// and does not look the target up, neither among the interface commands nor in the engine's
// registry.
bool always(const ActionScene&) { return true; }

// The text arguments are stored as views, not copied, so callers pass string literals. An empty
// label would make action_label fall back to the label of the target command, or to the id.
UiAction row(std::string_view id, std::string_view target, std::string_view args, std::string_view label,
             std::string_view tooltip, std::optional<Icon> icon = std::nullopt, ActionQuery enabled = always,
             ActionQuery checked = nullptr) {
  return UiAction{.id = id, .kind = ActionKind::Command, .target = target, .args = args, .label = label, .icon = icon,
                  .tooltip = tooltip, .enabled = enabled, .checked = checked};
}

}  // namespace

const model::Sheet* header_footer_sheet(const engine::Engine& engine, std::optional<std::string_view> edited) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return nullptr;
  // A name that no sheet carries falls through to the active sheet instead of giving null, so the
  // option ticks still have a sheet to read when the edited name is out of date.
  if (edited) {
    if (const std::optional<std::size_t> at = doc->workbook->sheet_index_by_name(*edited))
      return doc->workbook->sheet(*at);
  }
  return doc->workbook->active();
}

std::vector<UiAction> header_footer_action_rows() {
  // Many rows share these two targets and differ in their args alone: the id has to be unique, the
  // target does not.
  constexpr std::string_view kInsert = "ui.headerFooter.insert";
  constexpr std::string_view kPreset = "ui.headerFooter.preset";
  // The preset rows come in two runs: indexes 0 to 6 carry the same labels for both bands, and the
  // footer rows add "footer":true. Index 5, for example, is "Sheet Name, Page 1" in either band,
  // so a change to one run needs the same change in the other. The two picker rows set no enabled
  // query and stay enabled in ActionStates::refresh. The option rows send "toggle", not a value,
  // and take their tick from the queries above.
  return {
      {.id = "picker:headerFooter.header", .kind = ActionKind::Picker, .target = "headerFooter.headerPresets",
       .label = "Header", .icon = Icon::GoToHeader},
      {.id = "picker:headerFooter.footer", .kind = ActionKind::Picker, .target = "headerFooter.footerPresets",
       .label = "Footer", .icon = Icon::GoToFooter},
      row("headerFooter.header:0", kPreset, R"({"index":0})", "(none)", ""),
      row("headerFooter.header:1", kPreset, R"({"index":1})", "Page 1", ""),
      row("headerFooter.header:2", kPreset, R"({"index":2})", "Page 1 of ?", ""),
      row("headerFooter.header:3", kPreset, R"({"index":3})", "Sheet Name", ""),
      row("headerFooter.header:4", kPreset, R"({"index":4})", "File Name", ""),
      row("headerFooter.header:5", kPreset, R"({"index":5})", "Sheet Name, Page 1", ""),
      row("headerFooter.header:6", kPreset, R"({"index":6})", "File Name, Page 1", ""),
      row("headerFooter.footer:0", kPreset, R"({"index":0,"footer":true})", "(none)", ""),
      row("headerFooter.footer:1", kPreset, R"({"index":1,"footer":true})", "Page 1", ""),
      row("headerFooter.footer:2", kPreset, R"({"index":2,"footer":true})", "Page 1 of ?", ""),
      row("headerFooter.footer:3", kPreset, R"({"index":3,"footer":true})", "Sheet Name", ""),
      row("headerFooter.footer:4", kPreset, R"({"index":4,"footer":true})", "File Name", ""),
      row("headerFooter.footer:5", kPreset, R"({"index":5,"footer":true})", "Sheet Name, Page 1", ""),
      row("headerFooter.footer:6", kPreset, R"({"index":6,"footer":true})", "File Name, Page 1", ""),
      row("headerFooter.pageNumber", kInsert, R"({"tag":"&[Page]"})", "Page\nNumber", "Page Number", Icon::PageNumber),
      row("headerFooter.numberOfPages", kInsert, R"({"tag":"&[Pages]"})", "Number\nof Pages", "Number of Pages", Icon::NumberOfPages),
      row("headerFooter.currentDate", kInsert, R"({"tag":"&[Date]"})", "Current\nDate", "Current Date", Icon::CurrentDate),
      row("headerFooter.currentTime", kInsert, R"({"tag":"&[Time]"})", "Current\nTime", "Current Time", Icon::CurrentTime),
      row("headerFooter.filePath", kInsert, R"({"tag":"&[Path]&[File]"})", "File\nPath", "File Path", Icon::Folder),
      row("headerFooter.fileName", kInsert, R"({"tag":"&[File]"})", "File\nName", "File Name", Icon::FileName),
      row("headerFooter.sheetName", kInsert, R"({"tag":"&[Tab]"})", "Sheet\nName", "Sheet Name", Icon::Sheet),
      row("headerFooter.goToHeader", "ui.headerFooter.goTo", R"({"footer":false})", "Go to\nHeader", "Go to Header",
          Icon::GoToHeader),
      row("headerFooter.goToFooter", "ui.headerFooter.goTo", R"({"footer":true})", "Go to\nFooter", "Go to Footer",
          Icon::GoToFooter),
      row("headerFooter.differentFirst", "ui.headerFooter.option", R"({"differentFirst":"toggle"})",
          "Different First Page", "", std::nullopt, always, different_first),
      row("headerFooter.differentOddEven", "ui.headerFooter.option", R"({"differentOddEven":"toggle"})",
          "Different Odd & Even Pages", "", std::nullopt, always, different_odd_even),
      row("insert.headerFooter", "ui.headerFooter.edit", "{}", "Header\n& Footer", "Header & Footer", Icon::HeaderFooter),
  };
}

}  // namespace tabloom::gui
