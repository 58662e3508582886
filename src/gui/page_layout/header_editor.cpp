// The header and footer editor's sections, keys and store.
#include "gui/page_layout/internal/header_editor.h"

#include "core/unicode.h"
#include "engine/print/header_footer_codes.h"
#include "gui/internal/app.h"
#include "gui/internal/events.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui::page_layout {

std::array<std::string, 3> split_header_sections(std::string_view stored) {
  std::array<std::string, 3> out;
  int at = 1;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '&' && i + 1 < stored.size()) {
      const char c = stored[i + 1];
      if (c == '&') {
        out[static_cast<std::size_t>(at)] += "&&";
        ++i;
        continue;
      }
      if (c == 'L' || c == 'C' || c == 'R' || c == 'l' || c == 'c' || c == 'r') {
        at = (c == 'L' || c == 'l') ? 0 : (c == 'C' || c == 'c') ? 1 : 2;
        ++i;
        continue;
      }
    }
    out[static_cast<std::size_t>(at)] += stored[i];
  }
  return out;
}

std::string join_header_sections(const std::array<std::string, 3>& display) {
  static constexpr const char* kCodes[] = {"&L", "&C", "&R"};
  std::string out;
  for (std::size_t i = 0; i < 3; ++i) {
    if (display[i].empty()) continue;
    out += kCodes[i];
    out += engine::print::header_footer_display_to_codes(display[i]);
  }
  return out;
}

void open_header_editor(GuiApp& app, bool footer, int section, std::size_t page_row, std::size_t page_column) {
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return;
  HeaderEditor editor;
  editor.footer = footer;
  editor.section = section;
  editor.page_row = page_row;
  editor.page_column = page_column;
  editor.sheet = sheet->name;
  const std::array<std::string, 3> stored = split_header_sections(footer ? sheet->print.footer : sheet->print.header);
  for (std::size_t i = 0; i < 3; ++i) editor.text[i] = engine::print::header_footer_codes_to_display(stored[i]);
  page_layout_state(app).header_editor = std::move(editor);
  app.window.repaint_soon = true;
}

bool store_header_editor(GuiApp& app) {
  PageLayoutState& s = page_layout_state(app);
  if (!s.header_editor) return true;
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = nullptr;
  if (doc != nullptr) {
    if (const std::optional<std::size_t> at = doc->workbook->sheet_index_by_name(s.header_editor->sheet))
      sheet = doc->workbook->sheet(*at);
  }
  const std::string stored = join_header_sections(s.header_editor->text);
  if (sheet != nullptr && stored == (s.header_editor->footer ? sheet->print.footer : sheet->print.header)) {
    s.header_editor.reset();
    return true;
  }
  core::json::JsonValue params = core::json::JsonValue::object();
  params.set("sheet", s.header_editor->sheet);
  params.set(s.header_editor->footer ? "footer" : "header", stored);
  core::Result<core::json::JsonValue> done = app.run_engine_command("pageLayout.pageSetup", std::move(params));
  if (!done.ok()) {
    // The typed text stays for another try.
    app.notice = Notice{"The header or footer could not be stored: " + done.error(), true, std::nullopt};
    return false;
  }
  s.header_editor.reset();
  return true;
}

bool header_editor_input(GuiApp& app, const InputEvent& e) {
  if (!app.page_layout || !app.page_layout->header_editor) return false;
  HeaderEditor& ed = *app.page_layout->header_editor;
  std::string& text = ed.text[static_cast<std::size_t>(ed.section)];
  if (e.kind == InputEvent::Kind::Text) {
    text += e.text;
    return true;
  }
  if (e.kind != InputEvent::Kind::Key) return false;
  if (!e.pressed) return true;
  switch (e.key) {
    case Key::Escape:
      app.page_layout->header_editor.reset();
      break;
    case Key::Enter:
      (void)store_header_editor(app);
      break;
    case Key::Tab:
      ed.section = (ed.section + (e.modifiers.shift ? 2 : 1)) % 3;
      break;
    case Key::Backspace:
      if (!text.empty()) {
        std::size_t cut = text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.erase(cut);
      }
      break;
    default:
      break;
  }
  app.window.repaint_soon = true;
  return true;
}

}  // namespace tabloom::gui::page_layout
