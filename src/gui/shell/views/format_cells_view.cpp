// Format Cells' body: the tab strip, one tab of widgets over the working
// style, then OK and Cancel. A widget writes the style back only when the
// user changed it, so showing a tab alters nothing (stacked text keeps its
// rotation, an indent or size beyond a slider's range keeps its value).
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "gui/dialogs/format_cells/internal/state.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/internal/app.h"
#include "gui/shell/internal/widgets.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/views/form/form.h"
#include "model/color.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

template <class E, std::size_t N>
bool enum_combo(const char* id, E& value, const char* const (&labels)[N]) {
  const auto index = static_cast<std::size_t>(value);
  bool changed = false;
  ImGui::SetNextItemWidth(260);
  if (ui::begin_combo(id, index < N ? ui::tr(labels[index]) : ui::as_is("", ui::AsIs::Symbol))) {
    for (std::size_t i = 0; i < N; ++i) {
      if (ui::selectable(ui::tr(labels[i]), i == index)) {
        value = static_cast<E>(i);
        changed = true;
      }
    }
    ImGui::EndCombo();
  }
  return changed;
}

const model::Theme& theme_of(const GuiApp& app) {
  static const model::Theme fallback = model::Theme::default_theme();
  const engine::Document* doc = app.engine.active_document();
  return doc != nullptr ? doc->workbook->theme : fallback;
}

// A colour button with the palette under it; the pick, or nothing.
std::optional<std::string> colour_button(const GuiApp& app, const char* id, const ui::ShownText& none_label) {
  std::optional<std::string> pick;
  if (ui::button(ui::as_is("\xE2\x96\xA0", ui::AsIs::Symbol), id)) ImGui::OpenPopup(id);
  if (ImGui::BeginPopup(id)) {
    pick = color_palette_menu(theme_of(app), none_label);
    if (pick) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  return pick;
}

bool number_tab(model::Style& s) {
  static constexpr std::pair<const char*, const char*> kCategories[] = {
      {"General", "General"},     {"Number", "0.00"},         {"Currency", "$#,##0.00"},
      {"Accounting", "_($* #,##0.00_)"}, {"Short Date", "m/d/yyyy"}, {"Long Date", "mmmm d, yyyy"},
      {"Time", "h:mm:ss AM/PM"},  {"Percentage", "0.00%"},    {"Fraction", "# ?/?"},
      {"Scientific", "0.00E+00"}, {"Text", "@"}};
  static constexpr const char* kCodes[] = {"0",      "0.00",      "#,##0",       "#,##0.00",   "#,##0;[Red]-#,##0",
                                           "0%",     "0.00%",     "0.00E+00",    "# ?/?",      "m/d/yyyy",
                                           "d-mmm-yy", "mmmm d, yyyy", "h:mm AM/PM", "h:mm:ss", "[h]:mm:ss", "@"};
  std::string code(s.num_fmt.code());
  bool changed = false;
  ui::label(ui::tr("Category:"));
  if (ImGui::BeginListBox("##category", ImVec2(170, 220))) {
    for (const auto& [name, preset] : kCategories) {
      if (ui::selectable(ui::tr(name), code == preset)) {
        code = preset;
        changed = true;
      }
    }
    ImGui::EndListBox();
  }
  ImGui::SameLine();
  ImGui::BeginGroup();
  ui::label(ui::tr("Type (custom format code):"));
  changed |= edit_text("##code", code, 342);
  for (std::size_t i = 0; i < std::size(kCodes); ++i) {
    if (i % 3 != 0) ImGui::SameLine();
    if (ui::button(ui::as_is(kCodes[i], ui::AsIs::Code), {}, 110)) {
      code = kCodes[i];
      changed = true;
    }
  }
  ImGui::EndGroup();
  if (changed) s.num_fmt = model::NumFmt(code);
  return changed;
}

bool alignment_tab(model::Style& s) {
  static constexpr const char* kH[] = {"General", "Left",    "Center",                  "Right",
                                       "Fill",    "Justify", "Center Across Selection", "Distributed"};
  static constexpr const char* kV[] = {"Top", "Center", "Bottom", "Justify", "Distributed"};
  bool changed = false;
  strong_text(ui::tr("Horizontal"));
  changed |= enum_combo("h", s.align.h, kH);
  strong_text(ui::tr("Vertical"));
  changed |= enum_combo("v", s.align.v, kV);
  float indent = static_cast<float>(s.align.indent);
  if (ui::slider_float(ui::tr("Indent"), &indent, 0, 15, "%.0f")) {
    s.align.indent = static_cast<std::uint8_t>(std::clamp(std::trunc(indent), 0.0f, 255.0f));
    changed = true;
  }
  // Stacked text (255) has no place on the slider: it shows 0 and keeps 255
  // until the slider is moved.
  float angle = s.align.rotation == 255 ? 0.0f : static_cast<float>(s.align.rotation);
  if (ui::slider_float(ui::tr("Orientation (degrees)"), &angle, -90, 90, "%.0f")) {
    s.align.rotation = static_cast<std::int16_t>(std::clamp(std::trunc(angle), -32768.0f, 32767.0f));
    changed = true;
  }
  changed |= ui::checkbox(ui::tr("Wrap text"), &s.align.wrap);
  changed |= ui::checkbox(ui::tr("Shrink to fit"), &s.align.shrink);
  return changed;
}

bool font_tab(const GuiApp& app, model::Style& s) {
  static constexpr const char* kUnderline[] = {"None", "Single", "Double", "Single Accounting", "Double Accounting"};
  static constexpr const char* kPosition[] = {"Normal", "Superscript", "Subscript"};
  bool changed = false;
  ui::label(ui::tr("Font"));
  changed |= edit_text("##font", s.font.name, 260);
  float size = s.font.size;
  if (ui::slider_float(ui::tr("Size"), &size, 6, 72, "%.1f")) {
    s.font.size = size;
    changed = true;
  }
  changed |= ui::checkbox(ui::tr("Bold"), &s.font.bold);
  ImGui::SameLine();
  changed |= ui::checkbox(ui::tr("Italic"), &s.font.italic);
  ImGui::SameLine();
  changed |= ui::checkbox(ui::tr("Strikethrough"), &s.font.strike);
  ui::label(ui::tr("Underline"));
  changed |= enum_combo("underline", s.font.underline, kUnderline);
  ui::label(ui::tr("Position"));
  changed |= enum_combo("position", s.font.vert, kPosition);
  ui::label(ui::tr("Color:"));
  ImGui::SameLine();
  if (std::optional<std::string> pick = colour_button(app, "fontColour", ui::tr("Automatic"))) {
    s.font.color = *pick == "none" ? model::Color::automatic()
                                   : model::parse_hex_color(*pick).value_or(model::Color::automatic());
    changed = true;
  }
  return changed;
}

bool border_tab(model::Style& s) {
  static constexpr std::pair<const char*, model::BorderStyle> kStyles[] = {
      {"none", model::BorderStyle::None},     {"thin", model::BorderStyle::Thin},
      {"medium", model::BorderStyle::Medium}, {"thick", model::BorderStyle::Thick},
      {"dashed", model::BorderStyle::Dashed}, {"dotted", model::BorderStyle::Dotted},
      {"double", model::BorderStyle::Double}};
  bool changed = false;
  model::BorderLine pen;
  pen.style = model::BorderStyle::Thin;
  if (ui::button(ui::tr("None"))) {
    s.borders = model::Borders{};
    changed = true;
  }
  ImGui::SameLine();
  if (ui::button(ui::tr("Outline"))) {
    s.borders.top = s.borders.bottom = s.borders.left = s.borders.right = pen;
    changed = true;
  }
  const std::pair<const char*, model::BorderLine*> sides[] = {
      {"Top", &s.borders.top},   {"Bottom", &s.borders.bottom},         {"Left", &s.borders.left},
      {"Right", &s.borders.right}, {"Diagonal \xE2\x86\x98", &s.borders.diag_down}, {"Diagonal \xE2\x86\x97", &s.borders.diag_up}};
  for (const auto& [caption, line] : sides) {
    ImGui::PushID(caption);
    ui::label(ui::tr(caption));
    bool first = true;
    for (const auto& [name, style] : kStyles) {
      ImGui::SameLine(first ? 100.0f : 0.0f);
      first = false;
      if (ui::selectable(ui::tr(name), line->style == style, {}, 0, 54)) {
        line->style = style;
        changed = true;
      }
    }
    ImGui::PopID();
  }
  // The preview: a cell with its lines, each as thick as its style.
  ImGui::Dummy(ImVec2(0, 6));
  const ImVec2 a = ImGui::GetCursorScreenPos();
  const ImVec2 b(a.x + 160, a.y + 64);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(a, b, IM_COL32(255, 255, 255, 255));
  const ImU32 faint = IM_COL32(220, 220, 220, 255), ink = IM_COL32(30, 30, 30, 255);
  auto edge = [&](const model::BorderLine& line, ImVec2 p, ImVec2 q) {
    if (line.is_none()) {
      dl->AddLine(p, q, faint);
      return;
    }
    const float w = line.style == model::BorderStyle::Thick ? 3.0f : line.style == model::BorderStyle::Medium ? 2.0f : 1.0f;
    dl->AddLine(p, q, ink, w);
  };
  edge(s.borders.top, a, ImVec2(b.x, a.y));
  edge(s.borders.bottom, ImVec2(a.x, b.y), b);
  edge(s.borders.left, a, ImVec2(a.x, b.y));
  edge(s.borders.right, ImVec2(b.x, a.y), b);
  if (!s.borders.diag_down.is_none()) edge(s.borders.diag_down, a, b);
  if (!s.borders.diag_up.is_none()) edge(s.borders.diag_up, ImVec2(a.x, b.y), ImVec2(b.x, a.y));
  ImGui::Dummy(ImVec2(160, 64));
  return changed;
}

bool fill_tab(const GuiApp& app, model::Style& s) {
  bool changed = false;
  const bool has_fill = s.fill.pattern != model::PatternType::None || s.fill.gradient.has_value();
  if (ui::radio_button(ui::tr("No Fill"), !has_fill)) {
    s.fill = model::Fill::default_fill();
    changed = true;
  }
  ImGui::SameLine();
  if (ui::radio_button(ui::tr("Solid Fill"), s.fill.pattern == model::PatternType::Solid && !s.fill.gradient)) {
    s.fill = model::Fill::solid(s.fill.fg.is_auto() ? model::Color::rgb(0xFF, 0xFF, 0x00) : s.fill.fg);
    changed = true;
  }
  if (s.fill.gradient) ui::label_disabled(ui::tr("This cell has a gradient fill."));
  ui::label(ui::tr("Background Color:"));
  ImGui::SameLine();
  if (std::optional<std::string> pick = colour_button(app, "fillColour", ui::tr("No Color"))) {
    s.fill = *pick == "none" ? model::Fill::default_fill()
                             : model::Fill::solid(model::parse_hex_color(*pick).value_or(model::Color::automatic()));
    changed = true;
  }
  return changed;
}

bool protection_tab(model::Style& s) {
  bool changed = ui::checkbox(ui::tr("Locked"), &s.protection.locked);
  changed |= ui::checkbox(ui::tr("Hidden"), &s.protection.hidden);
  ImGui::PushTextWrapPos(500);
  ui::label_disabled(ui::tr("Locking cells or hiding formulas has no effect until you protect the worksheet "
                            "(Review \xE2\x80\xBA Protect Sheet)."));
  ImGui::PopTextWrapPos();
  return changed;
}

}  // namespace

void draw_format_cells(DialogFrame& f) {
  DialogState& d = f.dialog;
  static constexpr const char* kTabs[] = {"Number", "Alignment", "Font", "Border", "Fill", "Protection"};
  for (const char* tab : kTabs) {
    if (tab != kTabs[0]) ImGui::SameLine();
    const ui::ShownText caption = std::string_view(tab) == "Fill" ? ui::tr("Format Cells|Fill") : ui::tr(tab);
    if (ui::selectable(caption, d.tab == tab, std::string("tab.") + tab, 0, ui::text_width(caption))) d.tab = tab;
  }
  ImGui::Separator();
  model::Style s = working_style(d);
  bool changed = false;
  if (d.tab == "Number") changed = number_tab(s);
  else if (d.tab == "Alignment") changed = alignment_tab(s);
  else if (d.tab == "Font") changed = font_tab(f.app, s);
  else if (d.tab == "Border") changed = border_tab(s);
  else if (d.tab == "Fill") changed = fill_tab(f.app, s);
  else if (d.tab == "Protection") changed = protection_tab(s);
  if (changed) store_working_style(d, s);
  bool confirm = false;
  dialog_ok_cancel_row(f, confirm, f.outcome.keep_open);
  // A failed OK keeps the dialog open with its edits.
  if (confirm && apply_format_cells(f.app, d)) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
