// The header and footer editor: sections, caret, keys, store, and the
// commands of the Header & Footer tab.
#include "gui/page_layout/internal/header_editor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/print/header_footer_codes.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/events.h"
#include "gui/internal/params.h"
#include "gui/internal/ui_state.h"
#include "gui/page_layout/internal/header_text.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui::page_layout {

using core::json::JsonValue;

namespace {

constexpr std::string_view kTab = "Header & Footer";

// The editor keeps the sheet's name rather than a pointer, so the sheet is looked up again at each
// use. Null means there is no active document or no sheet has that name now.
const model::Sheet* edited_sheet(const engine::Engine& engine, const HeaderEditor& ed) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return nullptr;
  const std::optional<std::size_t> at = doc->workbook->sheet_index_by_name(ed.sheet);
  return at ? doc->workbook->sheet(*at) : nullptr;
}

// The page kind of a page: its printed number decides (page 1 is the first).
model::HeaderFooterPage kind_of_page(const PageLayoutState* pages, const model::Sheet& sheet, std::size_t page_row,
                                     std::size_t page_column) {
  // Without a drawn frame to ask, only the page at row 0, column 0 counts as page 1; any other
  // page is given number 2.
  std::uint64_t number = page_row == 0 && page_column == 0 ? 1 : 2;
  if (pages != nullptr && pages->frame) {
    if (const auto n = pages->frame->geometry().page_number(page_row, page_column)) number = n->first;
  }
  return sheet.print.page_kind(number == 1, number);
}

// Resetting the state destroys the HeaderEditor, so a reference into it must not be used after
// this call. The saved tab is put back only while the ribbon still shows the header tab; a tab
// chosen in the meantime stays in front. With no editor open nothing changes.
void close_editor(const grid::GridParts& parts) {
  PageLayoutState& s = page_layout_state(parts.pages);
  if (!s.header_editor) return;
  if (parts.ui.ribbon_tab == kTab) parts.ui.ribbon_tab = s.header_editor->restore_tab;
  s.header_editor.reset();
  parts.window.repaint_soon = true;
}

// A copy of the editor's place, taken before a store closes the editor, so that it can be opened
// again on the same page, band and section.
struct Reopen {
  bool footer;
  int section;
  std::size_t page_row, page_column;
};

Reopen where_open(const HeaderEditor& ed) { return Reopen{ed.footer, ed.section, ed.page_row, ed.page_column}; }

}  // namespace

JsonValue header_editor_report(const PageLayoutState* pages) {
  JsonValue r = JsonValue::object();
  if (!header_editor_open(pages)) {
    r.set("open", false);
    return r;
  }
  const HeaderEditor& ed = *pages->header_editor;
  r.set("open", true);
  r.set("key", std::string(header_footer_key(ed.kind, ed.footer)));
  r.set("section", static_cast<std::uint64_t>(ed.section));
  r.set("caret", static_cast<std::uint64_t>(ed.caret));
  // What each section shows (codes hidden, fields as tags), and its text with its codes.
  JsonValue texts = JsonValue::array(), codes = JsonValue::array();
  for (const std::string& t : ed.text) {
    texts.push_back(header_shown_text(t));
    codes.push_back(t);
  }
  r.set("texts", std::move(texts));
  r.set("codes", std::move(codes));
  // The three boxes as the last frame drew them [left, top, right, bottom].
  JsonValue boxes = JsonValue::array();
  for (const view::RectF& b : ed.boxes) {
    JsonValue box = JsonValue::array();
    for (const float v : {b.left, b.top, b.right, b.bottom}) box.push_back(static_cast<double>(v));
    boxes.push_back(std::move(box));
  }
  r.set("boxes", std::move(boxes));
  return r;
}

namespace {
JsonValue editor_json(const grid::GridParts& parts) { return header_editor_report(parts.pages.get()); }
}  // namespace

// Splits a stored text into left, centre and right. Text ahead of the first section code belongs
// to the centre, so "Page &P" gives {"", "Page &P", ""} and "&LA&RB" gives {"A", "", "B"}. The
// section codes themselves are dropped.
std::array<std::string, 3> split_header_sections(std::string_view stored) {
  std::array<std::string, 3> out;
  int at = 1;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '&' && i + 1 < stored.size()) {
      const char c = stored[i + 1];
      // An escaped ampersand is copied as a pair and skipped whole. Otherwise the second "&" of
      // "A&&L" would be read with the "L" as a switch to the left section.
      if (c == '&') {
        out[static_cast<std::size_t>(at)] += "&&";
        ++i;
        continue;
      }
      // A section code met again appends to what its section already holds: "&LA&CB&LC" gives "AC"
      // on the left.
      if (c == 'L' || c == 'C' || c == 'R' || c == 'l' || c == 'c' || c == 'r') {
        at = (c == 'L' || c == 'l') ? 0 : (c == 'C' || c == 'c') ? 1 : 2;
        ++i;
        continue;
      }
    }
    // Other codes pass through unchanged, the "&" now and its letter on the next turn. A lone "&"
    // at the very end is kept too.
    out[static_cast<std::size_t>(at)] += stored[i];
  }
  return out;
}

// Puts the sections together in the fixed order left, centre, right, each behind its code. The
// result need not match the stored spelling: a text stored without a section code comes back with
// "&C" in front.
std::string join_header_sections(const std::array<std::string, 3>& display) {
  static constexpr const char* kCodes[] = {"&L", "&C", "&R"};
  std::string out;
  for (std::size_t i = 0; i < 3; ++i) {
    // Codes alone print nothing: a section cleared of its text is stored empty.
    if (!header_shows_something(display[i])) continue;
    out += kCodes[i];
    out += engine::print::header_footer_display_to_codes(display[i]);
  }
  return out;
}

// These names serve both as the parameter keys of pageLayout.headerFooter and as the "key" in the
// editor's report, so the two must stay in step.
std::string_view header_footer_key(model::HeaderFooterPage kind, bool footer) {
  switch (kind) {
    case model::HeaderFooterPage::Even:
      return footer ? "evenFooter" : "evenHeader";
    case model::HeaderFooterPage::First:
      return footer ? "firstFooter" : "firstHeader";
    default:
      return footer ? "footer" : "header";
  }
}

// Works in two passes, first the line nearest in y, then the stop nearest in x on that line only.
// With lines at y 10 and 24, a point at y 16 takes the first (6 against 8), even if a stop on the
// other line is closer in x. An empty list gives the fallback.
std::size_t nearest_stop(const std::vector<CaretStop>& stops, float x, float y, std::size_t fallback) {
  float line = std::numeric_limits<float>::infinity();
  float line_distance = std::numeric_limits<float>::infinity();
  for (const CaretStop& s : stops) {
    if (std::abs(s.y - y) < line_distance) {
      line_distance = std::abs(s.y - y);
      line = s.y;
    }
  }
  std::size_t best = fallback;
  float distance = std::numeric_limits<float>::infinity();
  for (const CaretStop& s : stops) {
    // The exact comparison of floats works because line was copied from one of these stops; stops
    // of one line must therefore carry the same y. On equal distance the earlier stop wins.
    if (s.y != line || std::abs(s.x - x) >= distance) continue;
    distance = std::abs(s.x - x);
    best = s.at;
  }
  return best;
}

// Moves the caret a line up or down, keeping its x as closely as the stops allow. The caret stays
// put when it has no stop of its own or no line lies in that direction.
std::size_t caret_on_next_line(const std::vector<CaretStop>& stops, std::size_t caret, bool up) {
  const auto here = std::find_if(stops.begin(), stops.end(), [caret](const CaretStop& s) { return s.at == caret; });
  if (here == stops.end()) return caret;
  // The nearest line above or below, by where the last frame drew it.
  std::optional<float> line;
  for (const CaretStop& s : stops) {
    // Y grows downwards. With lines at 10, 24 and 38 and the caret on 38, going up passes over 10
    // and settles on 24, the smaller distance.
    const bool beyond = up ? s.y < here->y : s.y > here->y;
    if (beyond && (!line || std::abs(s.y - here->y) < std::abs(*line - here->y))) line = s.y;
  }
  return line ? nearest_stop(stops, here->x, *line, caret) : caret;
}

bool header_editor_open(const PageLayoutState* pages) { return pages != nullptr && pages->header_editor.has_value(); }

// Returns false, with no new editor, when an earlier header edit cannot be stored, a cell edit
// cannot be committed or there is no active sheet. The two edits are ended before the active sheet
// is read.
bool open_header_editor(const grid::GridParts& parts, bool footer, int section, std::size_t page_row,
                        std::size_t page_column) {
  // This must come first: the assignment further down replaces the editor, and text not yet stored
  // would go with it.
  if (!store_header_editor(parts)) return false;
  if (parts.editing.cell_editor && !parts.commands.commit_cell_edit(0, 0, false, false)) return false;
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return false;
  HeaderEditor editor;
  editor.footer = footer;
  // The section indexes arrays of three, so a value out of range is pulled in: -1 becomes 0 and 7
  // becomes 2.
  editor.section = std::clamp(section, 0, 2);
  editor.page_row = page_row;
  editor.page_column = page_column;
  editor.sheet = sheet->name;
  editor.kind = kind_of_page(parts.pages.get(), *sheet, page_row, page_column);
  const std::array<std::string, 3> stored = split_header_sections(sheet->print.header_footer_text(editor.kind, footer));
  for (std::size_t i = 0; i < 3; ++i) editor.text[i] = engine::print::header_footer_codes_to_display(stored[i]);
  // The untouched copy lets store_header_editor tell whether anything was typed.
  editor.opened = editor.text;
  editor.caret = editor.text[static_cast<std::size_t>(editor.section)].size();
  // Read before the ribbon is switched on the next line. If the header tab is already in front,
  // Home is noted instead, since going back to the header tab would leave it showing after the
  // editor closes.
  editor.restore_tab = parts.ui.ribbon_tab == kTab ? std::string("Home") : parts.ui.ribbon_tab;
  parts.ui.ribbon_tab = std::string(kTab);
  parts.ui.ribbon_collapsed = false;
  page_layout_state(parts.pages).header_editor = std::move(editor);
  parts.window.repaint_soon = true;
  return true;
}

// True means that the editor is closed and nothing is left to store; false means that it is still
// open with its text. Callers must check this before they open another editor or change the
// sheet's options.
bool store_header_editor(const grid::GridParts& parts) {
  if (!header_editor_open(parts.pages.get())) return true;
  HeaderEditor& ed = *parts.pages->header_editor;
  // The comparison is with the text as opened, not with the stored string: joining may spell an
  // unedited text differently, and merely opening and closing the editor must not change the
  // sheet.
  if (ed.text == ed.opened) {
    close_editor(parts);
    return true;
  }
  const model::Sheet* sheet = edited_sheet(parts.engine, ed);
  const std::string stored = join_header_sections(ed.text);
  // An edit that comes out as the sheet's present text needs no command. If the sheet is no longer
  // found, this test is skipped and the command is sent with the remembered name.
  if (sheet != nullptr && stored == sheet->print.header_footer_text(ed.kind, ed.footer)) {
    close_editor(parts);
    return true;
  }
  JsonValue params = JsonValue::object();
  // The sheet is named explicitly because the active sheet may no longer be the one being edited.
  params.set("sheet", ed.sheet);
  params.set(std::string(header_footer_key(ed.kind, ed.footer)), stored);
  core::Result<JsonValue> done =
      parts.commands.run_engine_command("pageLayout.headerFooter", std::move(params));
  if (!done.ok()) {
    // The typed text stays for another try.
    parts.messages.notice =
        Notice{"The header or footer could not be stored: " + done.error(), true, std::nullopt};
    return false;
  }
  close_editor(parts);
  return true;
}

// Drops the typed text without sending a command. It may be called with no editor open.
void discard_header_editor(const grid::GridParts& parts) { close_editor(parts); }

void insert_header_element(const grid::GridParts& parts, std::string_view tag) {
  if (!header_editor_open(parts.pages.get())) return;
  HeaderEditor& ed = *parts.pages->header_editor;
  std::string& text = ed.text[static_cast<std::size_t>(ed.section)];
  ed.caret = header_insert_tag(text, ed.caret, tag);
  parts.window.repaint_soon = true;
}

void switch_header_band(const grid::GridParts& parts, bool footer) {
  if (!header_editor_open(parts.pages.get()) || parts.pages->header_editor->footer == footer) return;
  // Storing closes the editor, so its place and the tab to return to are copied first. If the
  // store fails, the old band stays open.
  const Reopen at = where_open(*parts.pages->header_editor);
  const std::string restore = parts.pages->header_editor->restore_tab;
  if (!store_header_editor(parts)) return;
  // Opening notes whichever tab is in front at that moment, so the tab from the first opening is
  // put back over it.
  if (open_header_editor(parts, footer, at.section, at.page_row, at.page_column))
    parts.pages->header_editor->restore_tab = restore;
}

// Returns true when the event is used up here. A margin drag gets Escape ahead of the editor, so
// the first Escape ends the drag and leaves the typed text alone.
bool header_editor_input(const grid::GridParts& parts, const InputEvent& e) {
  if (!parts.pages) return false;
  PageLayoutState& s = *parts.pages;
  if (s.drag && e.kind == InputEvent::Kind::Key && e.key == Key::Escape) {
    // Escape cancels a margin drag: the pages stay as they were and nothing is sent.
    if (e.pressed) {
      s.drag.reset();
      parts.window.repaint_soon = true;
    }
    return true;
  }
  if (!s.header_editor) return false;
  HeaderEditor& ed = *s.header_editor;
  std::string& text = ed.text[static_cast<std::size_t>(ed.section)];
  // The caret is brought to a valid stop before any key acts on it, as the text holds codes that
  // are not shown.
  ed.caret = header_caret_stop(text, ed.caret);
  if (e.kind == InputEvent::Kind::Text) {
    ed.caret = header_type(text, ed.caret, e.text);
    parts.window.repaint_soon = true;
    return true;
  }
  if (e.kind != InputEvent::Kind::Key) return false;
  // Key releases are used up as well, so they do not reach whatever handles input after the
  // editor.
  if (!e.pressed) return true;
  switch (e.key) {
    case Key::Escape:
      // This destroys the editor that ed and text refer to, so the case returns at once instead of
      // breaking to the shared end.
      discard_header_editor(parts);
      return true;
    case Key::Enter:
      // A line break in the section: headers and footers print several lines.
      ed.caret = header_type(text, ed.caret, "\n");
      break;
    case Key::Tab: {
      // Adding 2 modulo 3 steps back without going negative: Shift+Tab from section 0 gives 2, and
      // from 2 gives 1. The caret then goes to the end of the new section; text still refers to
      // the old one.
      ed.section = (ed.section + (e.modifiers.shift ? 2 : 1)) % 3;
      ed.caret = ed.text[static_cast<std::size_t>(ed.section)].size();
      break;
    }
    case Key::ArrowLeft:
    case Key::ArrowRight:
      ed.caret = header_caret_step(text, ed.caret, e.key == Key::ArrowRight);
      break;
    case Key::ArrowUp:
    case Key::ArrowDown:
      // The stops come from the last drawn frame, so a caret position that frame did not have
      // stays where it is.
      ed.caret = caret_on_next_line(ed.stops[static_cast<std::size_t>(ed.section)], ed.caret, e.key == Key::ArrowUp);
      break;
    case Key::Home:
      // Home asks for the first stop rather than taking offset 0, because a section may begin with
      // hidden codes.
      ed.caret = header_caret_stop(text, 0);
      break;
    case Key::End:
      ed.caret = text.size();
      break;
    case Key::Backspace:
    case Key::Delete:
      ed.caret = header_erase(text, ed.caret, e.key == Key::Delete);
      break;
    // Other keys are swallowed too; their characters arrive separately as Text events.
    default:
      break;
  }
  parts.window.repaint_soon = true;
  return true;
}

std::span<const HeaderPreset> header_presets() {
  // The second column is in stored form, with section codes, and goes to the engine as it stands.
  // Commands pick a preset by its place, so reordering the rows changes what an index means. The
  // empty code clears the band.
  static constexpr HeaderPreset kPresets[] = {
      {"(none)", ""},
      {"Page 1", "&CPage &P"},
      {"Page 1 of ?", "&CPage &P of &N"},
      {"Sheet Name", "&C&A"},
      {"File Name", "&C&F"},
      {"Sheet Name, Page 1", "&C&A, Page &P"},
      {"File Name, Page 1", "&C&F, Page &P"},
  };
  return kPresets;
}

// Only leaves a request, so the report returned here can still say that the editor is closed. The
// page layout view is switched on first, because its frame is what answers the request.
core::Result<JsonValue> header_footer_edit_command(const grid::GridParts& parts, const JsonValue& params) {
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return core::make_error("no sheet to edit the header of");
  if (sheet->view != model::SheetViewMode::PageLayout) {
    core::Result<JsonValue> shown = parts.commands.run_engine_command("view.pageLayout", JsonValue::object());
    if (!shown.ok()) return core::make_error(shown.error());
  }
  // The next frame of the view opens the editor on the first printed page.
  PageLayoutState& s = page_layout_state(parts.pages);
  s.open_request = true;
  s.open_request_footer = flag_param(params, "footer").value_or(false);
  parts.window.repaint_soon = true;
  return editor_json(parts);
}

core::Result<JsonValue> header_footer_insert_command(const grid::GridParts& parts, const JsonValue& params) {
  const std::optional<std::string> tag = text_param(params, "tag");
  if (!tag) return core::make_error("missing `tag`");
  if (!header_editor_open(parts.pages.get())) return core::make_error("no header or footer is being edited");
  insert_header_element(parts, *tag);
  return editor_json(parts);
}

core::Result<JsonValue> header_footer_preset_command(const grid::GridParts& parts, const JsonValue& params) {
  const JsonValue* index = params.is_object() ? params.find("index") : nullptr;
  const std::span<const HeaderPreset> presets = header_presets();
  // Written as a negated ">= 0" so that NaN is refused too. Both bounds are checked before the
  // cast to an index; with seven presets 6.9 is cut to 6, while 7 is refused.
  if (index == nullptr || !index->is_number() || !(index->as_number().as_f64() >= 0) ||
      index->as_number().as_f64() >= static_cast<double>(presets.size()))
    return core::make_error("`index` must be a preset's place, 0 to " + std::to_string(presets.size() - 1));
  const bool footer = flag_param(params, "footer").value_or(false);
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  std::string sheet_name = sheet != nullptr ? sheet->name : std::string();
  // With no editor open the preset goes to the active sheet's default header or footer.
  model::HeaderFooterPage kind = model::HeaderFooterPage::Default;
  if (header_editor_open(parts.pages.get())) {
    // The preset replaces what was typed, for the edited page's kind.
    sheet_name = parts.pages->header_editor->sheet;
    kind = parts.pages->header_editor->kind;
    discard_header_editor(parts);
  }
  if (sheet_name.empty()) return core::make_error("no sheet to set the header of");
  JsonValue p = JsonValue::object();
  p.set("sheet", sheet_name);
  p.set(std::string(header_footer_key(kind, footer)),
        std::string(presets[static_cast<std::size_t>(index->as_number().as_f64())].code));
  parts.commands.execute_and_report("pageLayout.headerFooter", std::move(p));
  return editor_json(parts);
}

// Does nothing but report when no editor is open or the asked band is already being edited.
// Without a "footer" parameter the header is meant.
core::Result<JsonValue> header_footer_go_to_command(const grid::GridParts& parts, const JsonValue& params) {
  switch_header_band(parts, flag_param(params, "footer").value_or(false));
  return editor_json(parts);
}

core::Result<JsonValue> header_footer_option_command(const grid::GridParts& parts, const JsonValue& params) {
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  // While an editor is open its sheet counts, not the active one, so that "toggle" flips the state
  // of the sheet being edited.
  if (header_editor_open(parts.pages.get())) sheet = edited_sheet(parts.engine, *parts.pages->header_editor);
  // true or false, or "toggle" for the other state than the sheet's.
  auto option = [&params](std::string_view key, bool now) -> std::optional<bool> {
    if (const std::optional<bool> on = flag_param(params, key)) return on;
    if (text_param(params, key) == std::optional<std::string>("toggle")) return !now;
    return std::nullopt;
  };
  const std::optional<bool> first = option("differentFirst", sheet != nullptr && sheet->print.different_first);
  const std::optional<bool> odd_even = option("differentOddEven", sheet != nullptr && sheet->print.different_odd_even);
  if (!first && !odd_even) return core::make_error("missing `differentFirst` or `differentOddEven`");
  std::optional<Reopen> reopen;
  std::string restore;
  std::string sheet_name = sheet != nullptr ? sheet->name : std::string();
  if (header_editor_open(parts.pages.get())) {
    reopen = where_open(*parts.pages->header_editor);
    restore = parts.pages->header_editor->restore_tab;
    sheet_name = parts.pages->header_editor->sheet;
    // The typed text belongs to the page's present kind, so it is stored before the option can
    // change that kind. If that fails, the options are left alone and the editor stays open.
    if (!store_header_editor(parts)) return editor_json(parts);
  }
  JsonValue p = JsonValue::object();
  p.set("sheet", sheet_name);
  if (first) p.set("differentFirst", *first);
  if (odd_even) p.set("differentOddEven", *odd_even);
  const engine::CommandResult<JsonValue> done =
      parts.commands.run_action("pageLayout.headerFooter", std::move(p));
  // A refused option is reported, yet the editor is still opened again below, since the store
  // above closed it.
  if (!done.ok()) parts.commands.report_command_error(done.error());
  // The same page and band again: its kind may have changed with the option.
  if (reopen &&
      open_header_editor(parts, reopen->footer, reopen->section, reopen->page_row, reopen->page_column))
    parts.pages->header_editor->restore_tab = restore;
  return editor_json(parts);
}

core::Result<JsonValue> header_footer_close_command(const grid::GridParts& parts, const JsonValue& params) {
  // Storing is the default. When the store fails the editor stays open, and the returned report
  // shows it.
  if (flag_param(params, "store").value_or(true)) {
    (void)store_header_editor(parts);
  } else {
    discard_header_editor(parts);
  }
  return editor_json(parts);
}

}  // namespace tabloom::gui::page_layout
