// The in-place header and footer editor of the Page Layout view: a click on
// a page's header or footer band opens it on that band's section; typed text
// goes into the section, Tab moves to the next one, Enter or a click
// elsewhere stores the band as one `pageLayout.pageSetup`, Escape drops it.
// A refused store keeps the editor and its text and shows why. Sections are
// edited in the display form (fields as tags); a typed "&" stays text.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tabloom::gui {
class GuiApp;
struct InputEvent;
}  // namespace tabloom::gui

namespace tabloom::gui::page_layout {

struct HeaderEditor {
  bool footer = false;
  int section = 1;  // 0 left, 1 centre, 2 right
  std::array<std::string, 3> text;  // display form
  std::size_t page_row = 0;
  std::size_t page_column = 0;
  std::string sheet;  // the sheet it edits, by name: stored there even if another became active
};

// The stored text's sections (left, centre, right) in the stored form; text
// before any section code belongs to the centre.
std::array<std::string, 3> split_header_sections(std::string_view stored);
// The sections in display form joined into the stored text: each non-empty
// one after its section code, with "&" typed as text escaped.
std::string join_header_sections(const std::array<std::string, 3>& display);

// Opens the editor on a band (the stored band's text in display form).
void open_header_editor(GuiApp& app, bool footer, int section, std::size_t page_row, std::size_t page_column);
// Stores the open editor's band; false (the editor kept) when refused.
bool store_header_editor(GuiApp& app);
// Keys and text while the editor is open; true when the event was its.
bool header_editor_input(GuiApp& app, const InputEvent& e);

}  // namespace tabloom::gui::page_layout
