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
#include "gui/views/form/form.h"
#include "model/color.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

template <class E, std::size_t N>
bool enum_combo(const GuiApp& app, const char* id, E& value, const char* const (&labels)[N]) {
  const auto index = static_cast<std::size_t>(value);
  bool changed = false;
  ImGui::SetNextItemWidth(260);
  if (ImGui::BeginCombo(id, index < N ? tr(app, labels[index]).c_str() : "")) {
    for (std::size_t i = 0; i < N; ++i) {
      if (ImGui::Selectable(tr(app, labels[i]).c_str(), i == index)) {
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
std::optional<std::string> colour_button(const GuiApp& app, const char* id, std::string_view none_label) {
  std::optional<std::string> pick;
  if (ImGui::Button(id)) ImGui::OpenPopup(id);
  if (ImGui::BeginPopup(id)) {
    pick = color_palette_menu(theme_of(app), none_label);
    if (pick) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  return pick;
}

bool number_tab(const GuiApp& app, model::Style& s) {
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
  ImGui::TextUnformatted(tr(app, "Category:").c_str());
  if (ImGui::BeginListBox("##category", ImVec2(170, 220))) {
    for (const auto& [name, preset] : kCategories) {
      if (ImGui::Selectable(tr(app, name).c_str(), code == preset)) {
        code = preset;
        changed = true;
      }
    }
    ImGui::EndListBox();
  }
  ImGui::SameLine();
  ImGui::BeginGroup();
  ImGui::TextUnformatted(tr(app, "Type (custom format code):").c_str());
  changed |= edit_text("##code", code, 342);
  for (std::size_t i = 0; i < std::size(kCodes); ++i) {
    if (i % 3 != 0) ImGui::SameLine();
    if (ImGui::Button(kCodes[i], ImVec2(110, 0))) {
      code = kCodes[i];
      changed = true;
    }
  }
  ImGui::EndGroup();
  if (changed) s.num_fmt = model::NumFmt(code);
  return changed;
}

bool alignment_tab(const GuiApp& app, model::Style& s) {
  static constexpr const char* kH[] = {"General", "Left",    "Center",                  "Right",
                                       "Fill",    "Justify", "Center Across Selection", "Distributed"};
  static constexpr const char* kV[] = {"Top", "Center", "Bottom", "Justify", "Distributed"};
  bool changed = false;
  strong_text(tr(app, "Horizontal"));
  changed |= enum_combo(app, "##h", s.align.h, kH);
  strong_text(tr(app, "Vertical"));
  changed |= enum_combo(app, "##v", s.align.v, kV);
  float indent = static_cast<float>(s.align.indent);
  if (ImGui::SliderFloat(tr(app, "Indent").c_str(), &indent, 0, 15, "%.0f")) {
    s.align.indent = static_cast<std::uint8_t>(std::clamp(std::trunc(indent), 0.0f, 255.0f));
    changed = true;
  }
  // Stacked text (255) has no place on the slider: it shows 0 and keeps 255
  // until the slider is moved.
  float angle = s.align.rotation == 255 ? 0.0f : static_cast<float>(s.align.rotation);
  if (ImGui::SliderFloat(tr(app, "Orientation (degrees)").c_str(), &angle, -90, 90, "%.0f")) {
    s.align.rotation = static_cast<std::int16_t>(std::clamp(std::trunc(angle), -32768.0f, 32767.0f));
    changed = true;
  }
  changed |= ImGui::Checkbox(tr(app, "Wrap text").c_str(), &s.align.wrap);
  changed |= ImGui::Checkbox(tr(app, "Shrink to fit").c_str(), &s.align.shrink);
  return changed;
}

bool font_tab(const GuiApp& app, model::Style& s) {
  static constexpr const char* kUnderline[] = {"None", "Single", "Double", "Single Accounting", "Double Accounting"};
  static constexpr const char* kPosition[] = {"Normal", "Superscript", "Subscript"};
  bool changed = false;
  ImGui::TextUnformatted(tr(app, "Font").c_str());
  changed |= edit_text("##font", s.font.name, 260);
  float size = s.font.size;
  if (ImGui::SliderFloat(tr(app, "Size").c_str(), &size, 6, 72, "%.1f")) {
    s.font.size = size;
    changed = true;
  }
  changed |= ImGui::Checkbox(tr(app, "Bold").c_str(), &s.font.bold);
  ImGui::SameLine();
  changed |= ImGui::Checkbox(tr(app, "Italic").c_str(), &s.font.italic);
  ImGui::SameLine();
  changed |= ImGui::Checkbox(tr(app, "Strikethrough").c_str(), &s.font.strike);
  ImGui::TextUnformatted(tr(app, "Underline").c_str());
  changed |= enum_combo(app, "##underline", s.font.underline, kUnderline);
  ImGui::TextUnformatted(tr(app, "Position").c_str());
  changed |= enum_combo(app, "##position", s.font.vert, kPosition);
  ImGui::TextUnformatted(tr(app, "Color:").c_str());
  ImGui::SameLine();
  if (std::optional<std::string> pick = colour_button(app, "\xE2\x96\xA0##fontColour", tr(app, "Automatic"))) {
    s.font.color = *pick == "none" ? model::Color::automatic()
                                   : model::parse_hex_color(*pick).value_or(model::Color::automatic());
    changed = true;
  }
  return changed;
}

bool border_tab(const GuiApp& app, model::Style& s) {
  static constexpr std::pair<const char*, model::BorderStyle> kStyles[] = {
      {"none", model::BorderStyle::None},     {"thin", model::BorderStyle::Thin},
      {"medium", model::BorderStyle::Medium}, {"thick", model::BorderStyle::Thick},
      {"dashed", model::BorderStyle::Dashed}, {"dotted", model::BorderStyle::Dotted},
      {"double", model::BorderStyle::Double}};
  bool changed = false;
  model::BorderLine pen;
  pen.style = model::BorderStyle::Thin;
  if (ImGui::Button(tr(app, "None").c_str())) {
    s.borders = model::Borders{};
    changed = true;
  }
  ImGui::SameLine();
  if (ImGui::Button(tr(app, "Outline").c_str())) {
    s.borders.top = s.borders.bottom = s.borders.left = s.borders.right = pen;
    changed = true;
  }
  const std::pair<const char*, model::BorderLine*> sides[] = {
      {"Top", &s.borders.top},   {"Bottom", &s.borders.bottom},         {"Left", &s.borders.left},
      {"Right", &s.borders.right}, {"Diagonal \xE2\x86\x98", &s.borders.diag_down}, {"Diagonal \xE2\x86\x97", &s.borders.diag_up}};
  for (const auto& [caption, line] : sides) {
    ImGui::PushID(caption);
    ImGui::TextUnformatted(tr(app, caption).c_str());
    bool first = true;
    for (const auto& [name, style] : kStyles) {
      ImGui::SameLine(first ? 100.0f : 0.0f);
      first = false;
      if (ImGui::Selectable(tr(app, name).c_str(), line->style == style, 0, ImVec2(54, 0))) {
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
  if (ImGui::RadioButton(tr(app, "No Fill").c_str(), !has_fill)) {
    s.fill = model::Fill::default_fill();
    changed = true;
  }
  ImGui::SameLine();
  if (ImGui::RadioButton(tr(app, "Solid Fill").c_str(), s.fill.pattern == model::PatternType::Solid && !s.fill.gradient)) {
    s.fill = model::Fill::solid(s.fill.fg.is_auto() ? model::Color::rgb(0xFF, 0xFF, 0x00) : s.fill.fg);
    changed = true;
  }
  if (s.fill.gradient) ImGui::TextDisabled("%s", tr(app, "This cell has a gradient fill.").c_str());
  ImGui::TextUnformatted(tr(app, "Background Color:").c_str());
  ImGui::SameLine();
  if (std::optional<std::string> pick = colour_button(app, "\xE2\x96\xA0##fillColour", tr(app, "No Color"))) {
    s.fill = *pick == "none" ? model::Fill::default_fill()
                             : model::Fill::solid(model::parse_hex_color(*pick).value_or(model::Color::automatic()));
    changed = true;
  }
  return changed;
}

bool protection_tab(const GuiApp& app, model::Style& s) {
  bool changed = ImGui::Checkbox(tr(app, "Locked").c_str(), &s.protection.locked);
  changed |= ImGui::Checkbox(tr(app, "Hidden").c_str(), &s.protection.hidden);
  ImGui::PushTextWrapPos(500);
  ImGui::TextDisabled("%s", tr(app, "Locking cells or hiding formulas has no effect until you protect the worksheet "
                                    "(Review \xE2\x80\xBA Protect Sheet).")
                                .c_str());
  ImGui::PopTextWrapPos();
  return changed;
}

}  // namespace

void draw_format_cells(DialogFrame& f) {
  DialogState& d = f.dialog;
  static constexpr const char* kTabs[] = {"Number", "Alignment", "Font", "Border", "Fill", "Protection"};
  for (const char* tab : kTabs) {
    if (tab != kTabs[0]) ImGui::SameLine();
    const std::string caption = std::string_view(tab) == "Fill" ? tr(f.app, "Format Cells|Fill") : tr(f.app, tab);
    if (ImGui::Selectable((caption + "##tab").c_str(), d.tab == tab, 0, ImGui::CalcTextSize(caption.c_str())))
      d.tab = tab;
  }
  ImGui::Separator();
  model::Style s = working_style(d);
  bool changed = false;
  if (d.tab == "Number") changed = number_tab(f.app, s);
  else if (d.tab == "Alignment") changed = alignment_tab(f.app, s);
  else if (d.tab == "Font") changed = font_tab(f.app, s);
  else if (d.tab == "Border") changed = border_tab(f.app, s);
  else if (d.tab == "Fill") changed = fill_tab(f.app, s);
  else if (d.tab == "Protection") changed = protection_tab(f.app, s);
  if (changed) store_working_style(d, s);
  bool confirm = false;
  dialog_ok_cancel_row(f, confirm, f.outcome.keep_open);
  // A failed OK keeps the dialog open with its edits.
  if (confirm && apply_format_cells(f.app, d)) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
