// The File view's Home, New, Open, Info, Save As and Export pages, and the
// widgets the pages share.
#include "gui/shell/internal/file_view_pages.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/file_view_host.h"
#include "gui/state/internal/window_state.h"
#include "gui/chrome/file_view/export/internal/export.h"
#include "gui/chrome/file_view/home/internal/home.h"
#include "gui/chrome/file_view/info/internal/info.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/chrome/file_view/open/internal/recent.h"
#include "gui/chrome/file_view/save_as/internal/save_as.h"
#include "gui/internal/host.h"
#include "gui/internal/ui_state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/icon_painter.h"
#include "gui/shell/internal/widgets.h"
#include "model/workbook.h"

namespace tabloom::gui {

// Packed in the byte order ImGui's draw lists expect, so the result can go straight to AddRect,
// AddLine and the text calls.
std::uint32_t palette_colour(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// Draws straight to the draw list, so the layout cursor does not move: callers reserve the room
// themselves, with a Dummy or a button. x and y are the anchor point, taken as the text's top left
// for LeftTop, the middle of its left edge for LeftMiddle and the middle of its top edge for
// CentreTop. The size is in points; the font lookup turns it into pixels.
void draw_text(ImDrawList* dl, float x, float y, const ui::ShownText& text, std::uint32_t colour, float points,
               TextAnchor anchor, TextWeight weight) {
  const std::string_view s = text.shown();
  const bool bold = weight == TextWeight::Bold;
  const UiFont f = ui_drawn_font(points, bold, s);
  // Measured as drawn: a text in the faces of its letters by their advances.
  const float lines = static_cast<float>(std::count(s.begin(), s.end(), '\n') + 1);
  // The height is one font size per line: a text with one newline at 15 pixels is 30 high, so
  // LeftMiddle lifts it by 15.
  const ImVec2 size(ui::text_width(f.font, f.pixels, text), lines * f.pixels);
  if (anchor == TextAnchor::LeftMiddle) y -= size.y / 2;
  if (anchor == TextAnchor::CentreTop) x -= size.x / 2;
  ui::text_at(dl, f.font, f.pixels, x, y, colour, text);
  // When the chosen font has no bold face, a second pass 0.7 pixels to the right thickens the
  // strokes. The measured width leaves this out.
  if (bold && !f.bold_face) ui::text_at(dl, f.font, f.pixels, x + 0.7f, y, colour, text);
}

// Draws the ring when the id is the focused one, and returns true when the id is the one the
// keyboard has activated. A positive inset pulls the ring inside the rectangle, a negative one
// pushes it out.
bool keyboard_item(FileViewState& s, std::string_view id, ImVec2 a, ImVec2 b, std::uint32_t ring, float inset) {
  if (s.focused && *s.focused == id) {
    // The focus ring: two points of the ring's colour around the item.
    ImGui::GetWindowDrawList()->AddRect(ImVec2(a.x + inset, a.y + inset), ImVec2(b.x - inset, b.y - inset), ring, 4.0f,
                                        0, 2.0f);
  }
  // An activation meant for another id is left in place, so the item it names can still pick it up
  // when its turn comes.
  if (!s.activated || *s.activated != id) return false;
  // Cleared as it is taken, so one activation fires once and not again on the next frame.
  s.activated.reset();
  return true;
}

// Scales a length with the interface font, so layout and text grow together: at a scale of 1.5,
// pts(6) is 9 pixels.
float pts(float points) { return points * ImGui::GetIO().FontGlobalScale; }

// Must be called while the widget is still ImGui's last item, because the rectangle is read from
// there. It returns keyboard activation alone; callers combine it with their own mouse click.
bool note_item(FileViewFrame& f, std::string id, std::string label, bool selected) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  const bool activated = keyboard_item(f.context.file_host.file_view, id, a, b, palette_colour(f.palette.accent), -3.0f);
  // A drop-down list's first frame only measures it, unseen and not yet at
  // its place: its rows are reported from the frame that shows them.
  if (const ImGuiWindow* window = ImGui::GetCurrentWindowRead(); window != nullptr && window->Hidden) return activated;
  // The id is moved away here, which is why keyboard_item has to run first. The two corners become
  // a position with a width and height.
  f.context.file_host.file_view.items.push_back(
      FileViewItem{std::move(id), std::move(label), Rect{a.x, a.y, b.x - a.x, b.y - a.y}, selected});
  return activated;
}

// The drop-down list lives as long as this object: callers add its rows between construction and
// the end of the scope. The id names the box to ImGui, while the item is the name used for focus
// and in the list of noted items.
PageCombo::PageCombo(FileViewFrame& f, std::string_view id, std::string item, const ui::ShownText& preview,
                     std::size_t rows, std::optional<std::size_t> chosen)
    : f_(f), id_(id), item_(std::move(item)), label_(preview.shown()) {
  const FileViewState& s = f.context.file_host.file_view;
  list_ = std::make_unique<ComboList>(id, preview, rows, chosen, ComboFocus{s.focused == item_, false});
}

// Destroying the list has to come first: the calls after it ask about the last item, which would
// otherwise not be the box.
PageCombo::~PageCombo() {
  list_.reset();  // the box is the last item again
  // A box taken with the mouse also becomes the focused item, so the keyboard carries on from
  // there.
  if (ImGui::IsItemActivated()) f_.context.file_host.file_view.focused = item_;
  // The mouse opens the list through the box itself; a keyboard activation arrives here and has to
  // open it by id.
  if (note_item(f_, item_, label_)) open_combo_list(id_);
}

void section_heading(FileViewFrame& f, std::string_view english) {
  ImGui::Dummy(ImVec2(0, pts(6)));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ui::ShownText text = ui::tr(english);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const std::uint32_t c = palette_colour(f.palette.text);
  draw_text(dl, at.x, at.y, text, c, 15.0f, TextAnchor::LeftTop, TextWeight::Bold);
  // The heading was only painted, so this reserves its line; the 8 points after it separate it
  // from the content.
  ImGui::Dummy(ImVec2(0, pts(18)));
  ImGui::Dummy(ImVec2(0, pts(8)));
}

void hint(FileViewFrame& f, const ui::ShownText& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette_colour(f.palette.text_secondary)));
  // A hint beside a tile or in a table's cell wraps at the page's right
  // edge (or the cell's), not a page's width further on.
  const float x = ImGui::GetCursorPosX();
  // Both limits are in window coordinates, as GetCursorPosX is: the page's right edge and the end
  // of the space left in the current cell or region.
  const float right = std::min(ImGui::GetCursorStartPos().x + f.page_width, x + ImGui::GetContentRegionAvail().x);
  // At least 120 points of width are kept. At scale 1, with the page ending at 600 and the text
  // starting at 500, it wraps at 620 and not at 600, so a narrow place does not break it into
  // slivers.
  ui::label_wrapped(text, std::max(right, x + pts(120)));
  ImGui::PopStyleColor();
}

bool action_tile(FileViewFrame& f, std::string_view id, Icon icon, const ui::ShownText& caption) {
  const Palette& p = f.palette;
  const std::string key(id);
  const float z = pts(1);
  // As wide as its caption and a margin on each side when that is wider
  // than the tile: a long translation stays inside the tile (and the page).
  const UiFont font = ui_drawn_font(12.0f, false, caption.shown());
  // At scale 1 a caption 80 pixels wide keeps the 96 pixel tile, since 80 + 12 is only 92; one of
  // 110 pixels widens it to 122.
  const float width = std::max(96 * z, ui::text_width(font.font, font.pixels, caption) + 12 * z);
  // The button supplies hit testing and layout, and the look is painted over its rectangle.
  // Painting adds no items, so the button is still the last item when note_item runs.
  const bool clicked = ImGui::InvisibleButton(key.c_str(), ImVec2(width, 88 * z));
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(a, b, palette_colour(hovered ? p.hover : p.surface), 6.0f);
  // The half pixel inset keeps the one pixel border within the tile's rectangle.
  dl->AddRect(ImVec2(a.x + 0.5f, a.y + 0.5f), ImVec2(b.x - 0.5f, b.y - 0.5f),
              palette_colour(hovered ? p.accent : p.border), 6.0f);
  DrawListIconPainter icons(dl);
  paint_icon(icons, IconRect{(a.x + b.x) / 2 - 15 * z, a.y + 17 * z, 30 * z, 30 * z}, icon,
             icon_colour(palette_colour(p.text)));
  draw_text(dl, (a.x + b.x) / 2, a.y + 56 * z, caption, palette_colour(p.text), 12.0f, TextAnchor::CentreTop);
  // Called on its own line, not inside the return: after a mouse click, the short-circuit of ||
  // would skip it and the tile would be missing from this frame's items.
  const bool activated = note_item(f, key, std::string(caption.shown()));
  return clicked || activated;
}

namespace {

// A template tile: the little sheet picture, with a header band and bars for a sample.
bool template_tile(FileViewFrame& f, std::string_view id, const ui::ShownText& caption, std::optional<std::uint32_t> sample) {
  const Palette& p = f.palette;
  const std::string key(id);
  const float z = pts(1);
  // The click area covers picture and caption: 104 of the 140 points are the sheet, and the
  // remaining 36 hold the text.
  const bool clicked = ImGui::InvisibleButton(key.c_str(), ImVec2(150 * z, 140 * z));
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 a = ImGui::GetItemRectMin();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 tb(a.x + 150 * z, a.y + 104 * z);
  dl->AddRectFilled(a, tb, palette_colour(p.sheet.background), 4.0f);
  const float il = a.x + 10 * z, it = a.y + 10 * z, iw = 130 * z, ih = 84 * z;
  // Seven rows and four columns: at scale 1 the 130 by 84 grid has cells of 32.5 by 12.
  const float h = ih / 7, w = iw / 4;
  // Without a sample number the tile is the blank workbook, and only the empty grid is drawn.
  if (sample) {
    dl->AddRectFilled(ImVec2(il, it), ImVec2(il + iw, it + h), palette_colour(p.accent_soft));
    const std::array<float, 6> fractions = template_bar_fractions(*sample);
    // Three quarters of each accent channel, alpha included. The product is computed as int before
    // the division, so 200 gives 150 and 255 * 3 does not overflow the byte.
    const Rgba bar{static_cast<std::uint8_t>(p.accent.r * 3 / 4), static_cast<std::uint8_t>(p.accent.g * 3 / 4),
                   static_cast<std::uint8_t>(p.accent.b * 3 / 4), static_cast<std::uint8_t>(p.accent.a * 3 / 4)};
    // Row 0 is the header band, so the six bars take rows 1 to 6 and read fractions 0 to 5.
    for (int r = 1; r <= 6; ++r) {
      const float x0 = il + w + 3 * z, y0 = it + static_cast<float>(r) * h + 3 * z;
      // The bars start in the second column and may fill three, less 3 points at each end. At
      // scale 1 that is 91.5 pixels; a fraction of 0.5 gives 0.625 of it, about 57, and a fraction
      // of 0 still shows a quarter.
      const float bw = (3 * w - 6 * z) * (0.25f + 0.75f * fractions[static_cast<std::size_t>(r - 1)]);
      dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + bw, y0 + h - 6 * z), palette_colour(bar), 1.0f);
    }
  }
  // Eight lines bound seven rows. They come after the band and bars so that the grid stays visible
  // on top of them.
  for (int r = 0; r <= 7; ++r) {
    const float y = it + static_cast<float>(r) * h;
    dl->AddLine(ImVec2(il, y), ImVec2(il + iw, y), palette_colour(p.sheet.gridline));
  }
  for (int c = 0; c <= 4; ++c) {
    const float x = il + static_cast<float>(c) * w;
    dl->AddLine(ImVec2(x, it), ImVec2(x, it + ih), palette_colour(p.sheet.gridline));
  }
  dl->AddRect(ImVec2(a.x + 0.5f, a.y + 0.5f), ImVec2(tb.x - 0.5f, tb.y - 0.5f),
              palette_colour(hovered ? p.accent : p.border), 4.0f, 0, hovered ? 2.0f : 1.0f);
  draw_text(dl, a.x, tb.y + 6 * z, caption, palette_colour(p.text), 12.5f, TextAnchor::LeftTop);
  const bool activated = note_item(f, key, std::string(caption.shown()));
  return clicked || activated;
}

void show_template_row(FileViewFrame& f) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(pts(18), pts(14)));
  // Taken before the first tile, while the cursor is still at the page's left edge; later it would
  // move with the tiles.
  const float right = ImGui::GetCursorScreenPos().x + f.page_width;
  if (template_tile(f, "tile:blank", ui::tr("Blank workbook"), std::nullopt)) choose_template(f.context.commands, std::nullopt, f.nav);
  // At scale 1 with a 600 pixel page, tiles start at 0, 168 and 336; the fourth would end at 654,
  // so it goes to a new line. The test reads the last item, which is the previous tile's button.
  for (std::size_t i = 0; i < kSampleTemplates.size(); ++i) {
    // The row wraps when the next tile does not fit the page.
    if (ImGui::GetItemRectMax().x + pts(18 + 150) <= right) ImGui::SameLine();
    const std::string id = "tile:" + std::string(kSampleTemplates[i].key);
    // The same index picks the bars on the picture and the template that is chosen, so the tile
    // and the workbook it creates stay matched.
    if (template_tile(f, id, ui::tr(kSampleTemplates[i].label), static_cast<std::uint32_t>(i))) {
      choose_template(f.context.commands, i, f.nav);
    }
  }
  ImGui::PopStyleVar();
}

}  // namespace

void show_new_page(FileViewFrame& f) { show_template_row(f); }

void show_home_page(FileViewFrame& f) {
  section_heading(f, "New");
  show_template_row(f);
  ImGui::Dummy(ImVec2(0, pts(22)));
  section_heading(f, "Recent");
  show_recent_list(f, kHomeRecentRows);
  // The link appears only when the list above was cut short.
  if (f.ui.recent.size() > kHomeRecentRows) {
    ImGui::Dummy(ImVec2(0, pts(6)));
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette_colour(f.palette.accent)));
    const bool pressed =
        ui::selectable(ui::tr("More workbooks"), false, "more_workbooks", 0, ui::text_width(ui::tr("More workbooks")));
    // note_item stands first in the condition so that it runs even when the mouse pressed the
    // link.
    if (note_item(f, "link:more", std::string(ui::tr("More workbooks").shown())) || pressed) {
      f.nav.go_to = BackstagePage::Open;
    }
    ImGui::PopStyleColor();
  }
}

void show_open_page(FileViewFrame& f) {
  if (action_tile(f, "tile:browse", Icon::Open, ui::tr("Browse\xE2\x80\xA6"))) browse_for_workbook(f.context.commands, f.context.engine, f.nav);
  ImGui::Dummy(ImVec2(0, pts(22)));
  section_heading(f, "Recent");
  // No limit of its own: the list's length alone ends the loop.
  show_recent_list(f, SIZE_MAX);
}

void show_recent_list(FileViewFrame& f, std::size_t limit) {
  // A copy, so the rows and the path handed to open_recent_workbook stay valid even if f.ui.recent
  // changes while the loop runs.
  const std::vector<std::string> recent = f.ui.recent;
  if (recent.empty()) {
    hint(f, ui::tr("No recent workbooks yet."));
    return;
  }
  const Palette& p = f.palette;
  const float z = pts(1);
  const float row_w = std::min(f.page_width, 760.0f * z);
  // Below 420 points the Modified column is dropped and names get the whole row; zero is the mark
  // for that in the checks below.
  const float col_w = row_w < 420 * z ? 0.0f : 150.0f * z;
  bool scanning = false;
  const std::map<std::string, FileTime> times = recent_times_snapshot(
      f.context.file_host.file_view.recent_times, recent, f.now_ms, scanning);
  // The column fills in as the scan reads the files; the window looks again until it is done.
  if (scanning) f.window.repaint_after_ms = 100.0;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (col_w > 0) {
    ImGui::Dummy(ImVec2(row_w, 20 * z));
    const ImVec2 a = ImGui::GetItemRectMin();
    draw_text(dl, a.x + row_w - col_w, a.y + 10 * z, ui::tr("Modified"), palette_colour(p.text_secondary), 11.5f,
              TextAnchor::LeftMiddle);
  }
  // Read once, so all rows are aged against the same moment. It is in seconds since the epoch, and
  // the file times are subtracted from it directly.
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  for (std::size_t i = 0; i < recent.size() && i < limit; ++i) {
    const auto [name, folder] = split_recent_path(recent[i]);
    // Numbered by position, so the same path listed twice would still make two distinct buttons.
    const std::string id = "recent:" + std::to_string(i);
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(row_w, 44 * z));
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    const float cy = (a.y + b.y) / 2;
    if (hovered) {
      dl->AddRectFilled(a, b, palette_colour(p.hover), 4.0f);
      // The full path, since the row may cut off a long name or folder.
      ui::tooltip(ui::as_is(recent[i], ui::AsIs::FileName));
    }
    DrawListIconPainter icons(dl);
    paint_icon(icons, IconRect{a.x + 10 * z, cy - 10 * z, 20 * z, 20 * z}, Icon::Book, icon_colour(palette_colour(p.text)));
    // Long names stop 14 points short of the time column: a 760 point row clips them at 596. The
    // clip is popped before the time is drawn, which would otherwise be cut away.
    dl->PushClipRect(a, ImVec2(col_w > 0 ? b.x - col_w - 14 * z : b.x, b.y), true);
    draw_text(dl, a.x + 42 * z, cy - 8 * z, ui::as_is(name, ui::AsIs::FileName), palette_colour(p.text), 13.5f,
              TextAnchor::LeftMiddle);
    draw_text(dl, a.x + 42 * z, cy + 9 * z, ui::as_is(folder, ui::AsIs::FileName), palette_colour(p.text_secondary), 11.5f,
              TextAnchor::LeftMiddle);
    dl->PopClipRect();
    if (col_w > 0) {
      // Three cases: a path not in the map has no answer yet and its cell stays empty, an entry
      // without a time shows "Not available", and one with a time shows its age.
      const auto found = times.find(recent[i]);
      if (found != times.end() && !found->second) {
        draw_text(dl, b.x - col_w, cy, ui::tr("Not available"), palette_colour(p.text_disabled), 12.0f,
                  TextAnchor::LeftMiddle);
      } else if (found != times.end()) {
        const AgeText age = relative_age_text(now - *found->second);
        const ui::ShownText shown =
            age.n ? ui::tr_args(age.text, {{"n", std::to_string(*age.n)}}) : ui::tr(age.text);
        draw_text(dl, b.x - col_w, cy, shown, palette_colour(p.text_secondary), 12.0f, TextAnchor::LeftMiddle);
      }
    }
    // note_item comes first, so a clicked row is still noted. The path comes from the local copy.
    if (note_item(f, id, name) || clicked) open_recent_workbook(f.context.commands, f.context.engine, recent[i], f.nav);
  }
}

void show_info_page(FileViewFrame& f) {
  FileViewContext& c = f.context;
  const engine::Document* doc = c.engine.active_document();
  if (doc == nullptr) {
    hint(f, ui::tr("No workbook is open."));
    return;
  }
  const Palette& p = f.palette;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // What the page shows is copied out of the document here, before the protect tile can run its
  // command; nothing further down reads doc. The texts therefore show the state from before a
  // press made in this frame.
  const std::string name = doc->display_name();
  const std::optional<std::string> path = doc->path;
  const std::size_t sheets = doc->workbook->sheets.size();
  const bool locked = doc->workbook->protected_structure;
  // The header: the workbook's icon, its name and where it is.
  {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    DrawListIconPainter icons(dl);
    paint_icon(icons, IconRect{at.x, at.y, pts(28), pts(28)}, Icon::Book, icon_colour(palette_colour(p.text)));
    // Reserves the painted icon's 28 points and a gap of 10, so that SameLine puts the name beside
    // it.
    ImGui::Dummy(ImVec2(pts(38), pts(28)));
    ImGui::SameLine();
    // The group holds the left edge at the text: without it the path would start under the icon,
    // back at the page's edge.
    ImGui::BeginGroup();
    const ImVec2 t = ImGui::GetCursorScreenPos();
    draw_text(dl, t.x, t.y, ui::as_is(name, ui::AsIs::FileName), palette_colour(p.text), 16.0f, TextAnchor::LeftTop,
              TextWeight::Bold);
    ImGui::Dummy(ImVec2(0, pts(20)));
    hint(f, path ? ui::as_is(*path, ui::AsIs::FileName) : ui::tr("Not saved yet"));
    ImGui::EndGroup();
  }
  ImGui::Dummy(ImVec2(0, pts(18)));
  if (action_tile(f, "tile:protect", Icon::Lock, ui::tr("Protect Workbook"))) toggle_workbook_protection(c.commands, c.engine);
  ImGui::SameLine(0, pts(12));
  ImGui::BeginGroup();
  ImGui::Dummy(ImVec2(0, pts(14)));
  strong_text(ui::tr("Protect Workbook"));
  hint(f, locked ? ui::tr("Sheet structure is locked: sheets can't be added, moved, renamed or deleted.")
                 : ui::tr("Lock the sheet structure so sheets can't be added, moved, renamed or deleted."));
  ImGui::EndGroup();
  ImGui::Dummy(ImVec2(0, pts(22)));
  section_heading(f, "Properties");
  FileViewState& state = c.file_host.file_view;
  // Stays empty when no field is being edited, and also when the table is not shown.
  std::optional<std::size_t> focused;
  if (ImGui::BeginTable("backstage_props", 2, 0)) {
    ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, pts(120));
    ImGui::TableSetupColumn("##value", ImGuiTableColumnFlags_WidthStretch);
    // Starts a new row, writes the label and leaves the cursor in the second column, so the next
    // widget submitted becomes that row's value.
    auto label_cell = [&](std::string_view english) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      ImGui::AlignTextToFramePadding();
      ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette_colour(p.text_secondary)));
      ui::label(ui::tr(english));
      ImGui::PopStyleColor();
      ImGui::TableSetColumnIndex(1);
    };
    label_cell("Location");
    ui::label(path ? ui::as_is(*path, ui::AsIs::FileName) : ui::tr("Not saved yet"));
    label_cell("Sheets");
    ui::label(ui::as_is(std::to_string(sheets), ui::AsIs::Number));
    for (std::size_t i = 0; i < kPropertyFields.size(); ++i) {
      label_cell(kPropertyFields[i].label);
      const std::string id = "##backstage_prop_" + std::string(kPropertyFields[i].key);
      // Escape leaves the field with what was typed (it is then stored as
      // leaving it any other way would), where the toolkit would put back
      // the text the field had when it took the keyboard.
      const bool escaped = state.focused_property == i && key_pressed(Key::Escape);
      // Copied before edit_text runs, because that call is where Escape would overwrite the draft
      // with the old text.
      const std::string typed = state.property_drafts[i];
      (void)edit_text(id.c_str(), state.property_drafts[i], pts(360));
      if (escaped) state.property_drafts[i] = typed;
      // Asks about the field just submitted, so it has to come before another widget is added.
      if (ImGui::IsItemActive()) focused = i;
      note_item(f, "property:" + std::string(kPropertyFields[i].key), std::string(ui::tr(kPropertyFields[i].label).shown()));
    }
    ImGui::EndTable();
  }
  // A field left this frame is committed before the others show the workbook's values again.
  property_drafts_frame(c.commands, c.engine, state, focused);
}

void show_save_as_page(FileViewFrame& f) {
  FileViewContext& c = f.context;
  FileViewState& state = c.file_host.file_view;
  hint(f, ui::tr("Save the workbook under another name or in another folder."));
  ImGui::Dummy(ImVec2(0, pts(14)));
  ImGui::AlignTextToFramePadding();
  ui::label(ui::tr("Save as type"));
  ImGui::SameLine();
  {
    std::vector<ui::ShownText> choices;
    for (const SaveAsType& t : kSaveAsTypes) choices.push_back(ui::tr(t.label));
    // Applies to the next widget only, so nothing may be submitted between this and the combo box.
    // The width is worked out from the translated labels.
    ImGui::SetNextItemWidth(combo_width_for(choices, pts(280)));
  }
  {
    // Stays empty when the stored type matches no entry, and then no row is marked as chosen.
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < std::size(kSaveAsTypes); ++i)
      if (kSaveAsTypes[i].key == state.save_as_type) chosen = i;
    // Lives to the end of this block: its destructor closes the list and notes the box, which must
    // happen before the spacing and the tile below are added.
    PageCombo list(f, "backstage_save_type", "combo:saveAsType", ui::tr(save_as_type_label(state.save_as_type)),
                   std::size(kSaveAsTypes), chosen);
    // A list that is not open tests false, so the loop ends at once and no rows are noted.
    for (std::size_t i = 0; list && i < std::size(kSaveAsTypes); ++i) {
      const SaveAsType& t = kSaveAsTypes[i];
      // The new type is stored at once, but chosen and the box's preview were worked out before,
      // so they follow on the next frame. The tile and the hint below already use the new type.
      if (list.row(i, ui::tr(t.label), t.key)) state.save_as_type = std::string(t.key);
      note_item(f, "entry:saveAsType:" + std::string(t.key), std::string(ui::tr(t.label).shown()), chosen == i);
    }
  }
  ImGui::Dummy(ImVec2(0, pts(14)));
  // A host that can ask for a save path is preferred; the download is offered only when it can't
  // and has a download function.
  const bool download = !c.host.pick_save_path && c.host.download_file;
  const std::string download_label = std::string(ui::tr("Download").shown()) + " (." + state.save_as_type + ")";
  // The download label is already translated and has the extension added, for "csv" in English
  // "Download (.csv)", so it goes through as_is and not through translation again.
  const ui::ShownText label = download ? ui::as_is(download_label, ui::AsIs::FileName) : ui::tr("Browse\xE2\x80\xA6");
  if (action_tile(f, "tile:saveAs", Icon::Folder, label)) save_as_from_file_view(c, state.save_as_type, f.nav);
  ImGui::Dummy(ImVec2(0, pts(18)));
  hint(f, state.save_as_type == "csv"
              ? ui::tr("CSV keeps only the active sheet's values; save as a Workbook (.xlsx) to retain formulas, "
                       "formatting and other sheets.")
              : ui::tr("CSV keeps only the active sheet's values. A web page or PDF is a copy of the workbook."));
}

void show_export_page(FileViewFrame& f) {
  const Palette& p = f.palette;
  // Paints one file type as a full-width button with an icon and two lines, and handles its press.
  // All three rows of the page go through it.
  auto row = [&](const ExportFileType& t) {
    // Sized in points, as the tiles are: a row holds its two lines at every interface size.
    const float z = pts(1);
    const float w = std::min(f.page_width, 760 * z);
    const std::string id = "export:" + std::string(t.key);
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(w, 56 * z));
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    const float cy = (a.y + b.y) / 2;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered()) dl->AddRectFilled(a, b, palette_colour(p.hover), 4 * z);
    DrawListIconPainter icons(dl);
    paint_icon(icons, IconRect{a.x + 12 * z, cy - 12 * z, 24 * z, 24 * z}, t.icon, icon_colour(palette_colour(p.text)));
    const ui::ShownText title = ui::tr(t.title);
    // The title sits 9 points above the row's middle and the description 10 below, so the pair
    // stays centred in the 56 point row.
    draw_text(dl, a.x + 52 * z, cy - 9 * z, title, palette_colour(p.text), 13.5f, TextAnchor::LeftMiddle,
              TextWeight::Bold);
    draw_text(dl, a.x + 52 * z, cy + 10 * z, ui::tr(t.description), palette_colour(p.text_secondary), 12.0f,
              TextAnchor::LeftMiddle);
    const bool activated = note_item(f, id, std::string(title.shown()));
    // The export runs only on a press, and the File view closes only when it reports success;
    // otherwise the page stays open.
    if ((clicked || activated) && export_workbook_as(f.context, t.key)) f.nav.close = true;
  };
  // Rows are taken by position: the first entry stands above the heading and the next two under
  // it, so reordering kExportFileTypes moves them between the sections, and an entry added at the
  // end needs its own call here.
  row(kExportFileTypes[0]);
  ImGui::Dummy(ImVec2(0, pts(14)));
  section_heading(f, "Change File Type");
  row(kExportFileTypes[1]);
  row(kExportFileTypes[2]);
}

}  // namespace tabloom::gui
