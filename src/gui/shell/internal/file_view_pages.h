// The File view's page bodies and the widgets they share (section
// headings, hints, action tiles), drawn with the toolkit inside the page
// area. Included only by the shell's sources.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/state/internal/file_view_state.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/icons/internal/icons.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/widgets.h"

struct ImDrawList;
struct ImVec2;

namespace tabloom::gui {

class PrintPanel;
struct UiState;
struct WindowRequests;
struct WorkbookSession;

// One frame of the File view: what its actions use, the interface settings,
// the window's repaint requests and the frame's time, the palette, what the
// user asked for and the page's usable width.
struct FileViewFrame {
  FileViewContext& context;
  const UiState& ui;
  WindowRequests& window;
  double now_ms = 0;
  const Palette& palette;
  FileViewNav nav;
  float page_width = 0;
};

enum class TextAnchor : std::uint8_t { LeftTop, LeftMiddle, CentreTop };
enum class TextWeight : std::uint8_t { Regular, Bold };
// Text in the interface font at a size in points, placed by its anchor;
// bold in the bold face of that size (struck twice where the face lacks a
// character of the text and the regular interface font draws it).
void draw_text(ImDrawList* dl, float x, float y, const ui::ShownText& text, std::uint32_t colour, float points,
               TextAnchor anchor, TextWeight weight = TextWeight::Regular);
std::uint32_t palette_colour(Rgba c);

// A size given in points at the interface size, as the text is: at 200 %
// a field holds as much text as at 100 %.
float pts(float points);

void section_heading(FileViewFrame& f, std::string_view english);
void hint(FileViewFrame& f, const ui::ShownText& text);
// A 96 x 88 tile with an icon and a caption; true when clicked. `id` names it for the report.
bool action_tile(FileViewFrame& f, std::string_view id, Icon icon, const ui::ShownText& caption);
// Notes a drawn item (the last toolkit item's rectangle) for the report and
// the accessibility layer, with its focus ring when the keyboard is on it;
// true when Enter or Space activated it, which the caller takes as a click.
bool note_item(FileViewFrame& f, std::string id, std::string label, bool selected = false);
// A combo box of a page (gui/shell/internal/widgets.h), noted as the item
// `item` with its preview once its list has ended. It is part of the page's
// keyboard focus: Tab reaches it, Enter, Space or Alt+Down opens its list,
// and a click gives it the focus.
class PageCombo {
 public:
  PageCombo(FileViewFrame& f, std::string_view id, std::string item, const ui::ShownText& preview, std::size_t rows,
            std::optional<std::size_t> chosen);
  ~PageCombo();
  PageCombo(const PageCombo&) = delete;
  PageCombo& operator=(const PageCombo&) = delete;
  explicit operator bool() const { return static_cast<bool>(*list_); }
  // Row `i`; true when it was clicked or Enter took it.
  bool row(std::size_t i, const ui::ShownText& text, std::string_view id = {}) { return list_->row(i, text, id); }

 private:
  FileViewFrame& f_;
  std::string id_;
  std::string item_;
  std::string label_;
  std::unique_ptr<ComboList> list_;
};

// The keyboard's part of an item at [a, b]: the focus ring in `ring` when
// it has the focus (`inset` points inside the item, outside when negative);
// true (once) when it was activated.
bool keyboard_item(FileViewState& state, std::string_view id, ImVec2 a, ImVec2 b, std::uint32_t ring, float inset);

void show_home_page(FileViewFrame& f);
void show_new_page(FileViewFrame& f);
void show_open_page(FileViewFrame& f);
void show_recent_list(FileViewFrame& f, std::size_t limit);
void show_info_page(FileViewFrame& f);
void show_save_as_page(FileViewFrame& f);
void show_export_page(FileViewFrame& f);
void show_print_page(FileViewFrame& f, PrintPanel& panel);
void show_options_page(FileViewFrame& f, WorkbookSession& session);

}  // namespace tabloom::gui
