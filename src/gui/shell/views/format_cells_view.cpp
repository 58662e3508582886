// Format Cells' body: the tab strip, one tab of widgets over the working
// style, then OK and Cancel. A widget writes the style back only when the
// user changed it, so showing a tab alters nothing (stacked text keeps its
// rotation, an indent or size beyond a slider's range keeps its value).
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/window_state.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/dialogs/form/form.h"
#include "gui/dialogs/format_cells/internal/gradient.h"
#include "gui/dialogs/format_cells/internal/state.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/i18n/shown_text.h"
#include "gui/i18n/translate.h"
#include "gui/internal/ui_state.h"
#include "gui/ribbon/internal/border_miniatures.h"
#include "gui/ribbon/internal/number_format_box.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/shell/internal/widgets.h"
#include "gui/state/internal/window_state.h"
#include "gui/views/internal/dialog_context.h"
#include "model/color.h"
#include "model/fill.h"
#include "model/workbook.h"
#include "view/decorations.h"

namespace tabloom::gui {

namespace {

// The height of the tabs' body box, in points at 100%: the Border tab's
// pen, preview and six side rows, and the Fill tab's gradient editor with
// its stop list at its tallest.
constexpr float kFormatCellsBodyHeight = 460.0f;

template <class E, std::size_t N>
bool enum_combo(const char* id, E& value, const char* const (&labels)[N]) {
  const auto index = static_cast<std::size_t>(value);
  bool changed = false;
  ImGui::SetNextItemWidth(260 * ImGui::GetIO().FontGlobalScale);
  ComboList list(id, index < N ? ui::tr(labels[index]) : ui::as_is("", ui::AsIs::Symbol), N,
                 index < N ? std::optional<std::size_t>(index) : std::nullopt);
  for (std::size_t i = 0; list && i < N; ++i) {
    if (list.row(i, ui::tr(labels[i]))) {
      value = static_cast<E>(i);
      changed = true;
    }
  }
  return changed;
}

const model::Theme& theme_of(const engine::Engine& engine) {
  static const model::Theme fallback = model::Theme::default_theme();
  const engine::Document* doc = engine.active_document();
  return doc != nullptr ? doc->workbook->theme : fallback;
}

// A swatch of 1.5 by 1 frame heights filled with `shown`, noted as `name`;
// whether it was clicked.
bool swatch_rect(const view::Rgba& shown, const std::string& name) {
  const float h = ImGui::GetFrameHeight();
  const bool pressed = ImGui::InvisibleButton("swatch", ImVec2(h * 1.5f, h));
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  note_dialog_control(name, a.x, a.y, b.x - a.x, b.y - a.y);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(a, b, IM_COL32(shown.r, shown.g, shown.b, 255), 3.0f);
  dl->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border), 3.0f);
  return pressed;
}

// A swatch of the colour in use with the palette under it; the pick, or
// nothing. No colour shows as the blank (white) swatch.
std::optional<std::string> colour_button(const engine::Engine& engine, const char* id, const ui::ShownText& none_label,
                                         const view::Rgba& shown, const std::string& name) {
  std::optional<std::string> pick;
  ImGui::PushID(id);
  if (swatch_rect(shown, name)) ImGui::OpenPopup("palette");
  if (ImGui::BeginPopup("palette")) {
    pick = color_palette_menu(theme_of(engine), none_label);
    if (pick) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  ImGui::PopID();
  return pick;
}

// What the background swatch shows: a solid fill's colour, else white (no colour).
view::Rgba fill_swatch_colour(const engine::Engine& engine, const model::Fill& fill) {
  const view::Rgba blank{255, 255, 255, 255};
  if (fill.pattern == model::PatternType::None) return blank;
  return view::resolve_color_or(fill.fg, theme_of(engine), blank);
}

// Six upper-case hexadecimal digits of a colour's red, green and blue.
std::string hex_rgb(const view::Rgba& c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const std::uint8_t v : {c.r, c.g, c.b}) {
    out += kHex[v >> 4];
    out += kHex[v & 0xF];
  }
  return out;
}

// A button filled with `shown`, named `name`, with the palette under it;
// the colour picked, or nothing ("no colour" keeps the one it has).
std::optional<model::Color> swatch_button(const engine::Engine& engine, const char* id, const view::Rgba& shown,
                                          const std::string& name) {
  ImGui::PushID(id);
  if (swatch_rect(shown, name)) ImGui::OpenPopup("palette");
  std::optional<model::Color> out;
  if (ImGui::BeginPopup("palette")) {
    if (std::optional<std::string> pick = color_palette_menu(theme_of(engine), ui::tr("Automatic"))) {
      ImGui::CloseCurrentPopup();
      out = model::parse_hex_color(*pick);
    }
    ImGui::EndPopup();
  }
  ImGui::PopID();
  return out;
}

// A button showing a format code as it is: the toolkit's own buttons take
// "##" as the start of a hidden id, so "#,##0" would show as "#,".
bool code_button(const std::string& code, float width) {
  ImGui::PushID(code.c_str());
  const ImGuiStyle& style = ImGui::GetStyle();
  const bool pressed = ImGui::InvisibleButton("code", ImVec2(width, ImGui::GetFrameHeight()));
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImGuiCol fill = ImGui::IsItemActive()    ? ImGuiCol_ButtonActive
                        : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                 : ImGuiCol_Button;
  dl->AddRectFilled(a, b, ImGui::GetColorU32(fill), style.FrameRounding);
  dl->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding);
  dl->PushClipRect(a, b, true);
  ui::text_at(dl, a.x + style.FramePadding.x, a.y + style.FramePadding.y, ImGui::GetColorU32(ImGuiCol_Text),
              ui::as_is(code, ui::AsIs::Code));
  dl->PopClipRect();
  ImGui::PopID();
  return pressed;
}

bool number_tab(const engine::Engine& engine, model::Style& s) {
  static constexpr const char* kCodes[] = {"0",      "0.00",      "#,##0",       "#,##0.00",   "#,##0;[Red]-#,##0",
                                           "0%",     "0.00%",     "0.00E+00",    "# ?/?",      "m/d/yyyy",
                                           "d-mmm-yy", "mmmm d, yyyy", "h:mm AM/PM", "h:mm:ss", "[h]:mm:ss", "@"};
  std::string code(s.num_fmt.code());
  bool changed = false;
  // The list and the sample grow with the interface size, as their text
  // does: the list is 170 points wide and shows every category whole, or as
  // many whole rows as the tab's box leaves and scrolls.
  const float z = ImGui::GetIO().FontGlobalScale;
  ImGui::BeginGroup();
  ui::label(ui::tr("Category:"));
  const std::size_t categories = number_format_presets().size();
  const float list_height =
      whole_rows_height(categories, ImGui::GetContentRegionAvail().y, ImGui::GetStyle().FramePadding.y, 3);
  if (ImGui::BeginListBox("##category", ImVec2(170 * z, list_height))) {
    // The engine's named formats, so that a cell given one from the ribbon
    // shows it here as its category.
    for (const NumberFormatPreset& preset : number_format_presets()) {
      if (ui::selectable(ui::tr(number_format_key(preset.name)), code == preset.code)) {
        code = std::string(preset.code);
        changed = true;
      }
    }
    ImGui::EndListBox();
  }
  ImGui::EndGroup();
  ImGui::SameLine();
  ImGui::BeginGroup();
  // The active cell's value through the code being edited, as the grid shows it.
  ui::label(ui::tr("Sample"));
  const std::string sample = number_sample(engine, code);
  {
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::Dummy(ImVec2(342 * z, ImGui::GetFrameHeight()));
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a, b, ImGui::GetColorU32(ImGuiCol_FrameBg));
    dl->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border));
    dl->PushClipRect(a, b, true);
    ui::text_at(dl, a.x + style.FramePadding.x, a.y + style.FramePadding.y, ImGui::GetColorU32(ImGuiCol_Text),
                ui::as_is(sample, ui::AsIs::CellContent));
    dl->PopClipRect();
  }
  ui::label(ui::tr("Type (custom format code):"));
  // The presets flow in rows of three 110-point buttons' width, each button
  // at least 110 points wide and as wide as its code, so no code is cut;
  // the code's box is as wide as a row.
  const float pad = ImGui::GetStyle().FramePadding.x, gap = ImGui::GetStyle().ItemSpacing.x;
  const float least = 110.0f * z;
  const float row_max = 3 * least + 2 * gap;
  changed |= edit_text("##code", code, row_max);
  float row_w = 0;
  for (std::size_t i = 0; i < std::size(kCodes); ++i) {
    const float w = std::max(least, ImGui::CalcTextSize(kCodes[i]).x + 2 * pad);
    if (row_w > 0 && row_w + gap + w <= row_max) {
      ImGui::SameLine();
      row_w += gap + w;
    } else {
      row_w = w;
    }
    if (code_button(kCodes[i], w)) {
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
  strong_text(ui::tr("Format Cells|Horizontal"));
  changed |= enum_combo("h", s.align.h, kH);
  strong_text(ui::tr("Format Cells|Vertical"));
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

bool font_tab(const engine::Engine& engine, model::Style& s) {
  static constexpr const char* kUnderline[] = {"None", "Single", "Double", "Single Accounting", "Double Accounting"};
  static constexpr const char* kPosition[] = {"Normal", "Superscript", "Subscript"};
  bool changed = false;
  ui::label(ui::tr("Font"));
  {
    const std::vector<std::string> names = font_name_choices();
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < names.size() && !chosen; ++i)
      if (names[i] == s.font.name) chosen = i;
    ImGui::SetNextItemWidth(260 * ImGui::GetIO().FontGlobalScale);
    ComboList list("font", ui::as_is(s.font.name, ui::AsIs::Name), names.size(), chosen);
    for (std::size_t i = 0; list && i < names.size(); ++i) {
      if (list.row(i, ui::as_is(names[i], ui::AsIs::Name)) && names[i] != s.font.name) {
        s.font.name = names[i];
        changed = true;
      }
    }
  }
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
  ui::field_label(ui::tr("Color:"));
  ImGui::SameLine();
  if (std::optional<std::string> pick = colour_button(engine, "fontColour", ui::tr("Automatic"),
                    view::resolve_color_or(s.font.color, theme_of(engine), view::Rgba{0, 0, 0, 255}), "Font color")) {
    s.font.color = *pick == "none" ? model::Color::automatic()
                                   : model::parse_hex_color(*pick).value_or(model::Color::automatic());
    changed = true;
  }
  return changed;
}

// The line styles the pen offers, in the order a desktop user knows: the
// thin ones, then the medium and thick ones.
constexpr model::BorderStyle kPenStyles[] = {
    model::BorderStyle::None,          model::BorderStyle::Hair,           model::BorderStyle::Dotted,
    model::BorderStyle::DashDotDot,    model::BorderStyle::DashDot,        model::BorderStyle::Dashed,
    model::BorderStyle::Thin,          model::BorderStyle::MediumDashDotDot, model::BorderStyle::SlantDashDot,
    model::BorderStyle::MediumDashDot, model::BorderStyle::MediumDashed,   model::BorderStyle::Medium,
    model::BorderStyle::Thick,         model::BorderStyle::Double};

view::Rgba rgba_of(const model::Color& c, const model::Theme& theme) {
  return view::resolve_color_or(c, theme, view::Rgba{0, 0, 0, 255});
}

// One pen swatch of 118 by 16 points (or as tall as a line of text): the
// line drawn in its style 6 points in from each side, "None" as a word.
bool pen_swatch(model::BorderStyle style, bool selected, view::Rgba ink) {
  ImGui::PushID(static_cast<int>(style));
  const float z = ImGui::GetIO().FontGlobalScale;
  const ImVec2 size(118 * z, std::max(16 * z, ImGui::GetTextLineHeight()));
  const bool pressed = ImGui::InvisibleButton("pen", size);
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (selected || ImGui::IsItemHovered())
    dl->AddRectFilled(a, b, ImGui::GetColorU32(selected ? ImGuiCol_Header : ImGuiCol_HeaderHovered));
  if (style == model::BorderStyle::None) {
    ui::text_at(dl, a.x + 6 * z, std::floor((a.y + b.y - ImGui::GetTextLineHeight()) / 2),
                ImGui::GetColorU32(ImGuiCol_Text), ui::tr("None"));
  } else {
    ImGuiPainter painter(dl);
    const float y = std::floor((a.y + b.y) / 2) + 0.5f;
    view::paint_border_line(painter, view::PointF{a.x + 6 * z, y}, view::PointF{b.x - 6 * z, y}, style, ink, z);
  }
  ImGui::PopID();
  return pressed;
}

// The border preview: 8 points down, "Preview", then the preview box of the
// lines (which the Borders drop-down's pictures share), in points. True when
// the box was clicked; `origin` is its top-left corner on the screen.
bool paint_border_preview(bool dark, const BorderPreviewLines& lines, const model::Theme& theme, ImVec2& origin) {
  const float z = ImGui::GetIO().FontGlobalScale;
  const float w = kBorderPreviewWidth * z, h = kBorderPreviewHeight * z;
  vertical_gap(8);
  ui::label(ui::tr("Preview"));
  const bool pressed = ImGui::InvisibleButton("##borderPreview", ImVec2(w, h));
  origin = ImGui::GetItemRectMin();
  note_dialog_control(ui::tr("Border preview").shown(), origin.x, origin.y, w, h);
  ImGuiPainter painter(ImGui::GetWindowDrawList());
  paint_border_preview_box(painter, view::RectF{origin.x, origin.y, origin.x + w, origin.y + h}, lines, theme, dark, z);
  return pressed;
}

// The selection's edges as the preview shows them: the lines between rows
// and columns only where the range has them.
BorderPreviewLines preview_lines_of(const SelectionEdges& edges) {
  const auto line = [&](BorderEdge e) { return BorderPreviewLine{edges.at(e).line, edges.at(e).mixed}; };
  BorderPreviewLines out;
  out.top = line(BorderEdge::Top);
  out.bottom = line(BorderEdge::Bottom);
  out.left = line(BorderEdge::Left);
  out.right = line(BorderEdge::Right);
  out.diag_down = line(BorderEdge::DiagonalDown);
  out.diag_up = line(BorderEdge::DiagonalUp);
  if (edges.inside_rows) out.inside_horizontal = line(BorderEdge::InsideHorizontal);
  if (edges.inside_columns) out.inside_vertical = line(BorderEdge::InsideVertical);
  return out;
}

// The preview of the selection's edges; a click on an edge toggles it.
bool border_preview(bool dark, FormatCellsDialog& fc, SelectionEdges& edges, const model::BorderLine& pen,
                    const model::Theme& theme) {
  ImVec2 o;
  const bool pressed = paint_border_preview(dark, preview_lines_of(edges), theme, o);
  const float z = ImGui::GetIO().FontGlobalScale;
  // Where the preview lies on the screen, so a driver of the window can click its edges.
  fc.preview_area = std::vector<double>{o.x, o.y, kBorderPreviewWidth * z, kBorderPreviewHeight * z};
  if (!pressed) return false;
  // The edge under the pointer, found in the preview's points.
  const ImVec2 m = ImGui::GetIO().MousePos;
  const std::optional<BorderEdge> hit =
      border_preview_hit(edges, kBorderPreviewWidth, kBorderPreviewHeight, (m.x - o.x) / z, (m.y - o.y) / z);
  if (!hit) return false;
  toggle_border_edge(edges, *hit, pen);
  return true;
}

// A preset button: 64 points, or as wide as its caption needs.
float preset_width(const ui::ShownText& caption) {
  return std::max(64.0f * ImGui::GetIO().FontGlobalScale, ui::text_width(caption) + 2 * ImGui::GetStyle().FramePadding.x);
}

// The side rows: each sets one edge's line style and keeps its colour.
// "Side|Left" and "Side|Right" name a side, not the alignment "Left" and "Right"
// name in most languages.
constexpr std::pair<const char*, BorderEdge> kSideRows[] = {
    {"Top", BorderEdge::Top},   {"Bottom", BorderEdge::Bottom},          {"Side|Left", BorderEdge::Left},
    {"Side|Right", BorderEdge::Right}, {"Diagonal \xE2\x86\x98", BorderEdge::DiagonalDown},
    {"Diagonal \xE2\x86\x97", BorderEdge::DiagonalUp}};
constexpr std::pair<model::BorderStyle, const char*> kSideStyles[] = {
    {model::BorderStyle::None, "none"},     {model::BorderStyle::Thin, "thin"},     {model::BorderStyle::Medium, "medium"},
    {model::BorderStyle::Thick, "thick"},   {model::BorderStyle::Dashed, "dashed"}, {model::BorderStyle::Dotted, "dotted"},
    {model::BorderStyle::Double, "double"}};

bool border_side_rows(SelectionEdges& edges) {
  bool changed = false;
  float caption_width = 0;
  for (const auto& [side, edge] : kSideRows) caption_width = std::max(caption_width, ui::text_width(ui::tr(side)));
  const ui::ShownText colon_text = ui::as_is(i18n::label_colon(i18n::frame_language()), ui::AsIs::Symbol);
  const float colon = ui::text_width(colon_text);
  // Each side's name stands beside its row, centred on the row's height as
  // the styles' texts are in theirs.
  const float row_height = ui::selectable_row_pitch() - ImGui::GetStyle().ItemSpacing.y;
  const float lift = std::max(0.0f, std::floor((row_height - ImGui::GetTextLineHeight()) / 2));
  for (const auto& [side, edge] : kSideRows) {
    ImGui::PushID(side);
    const ui::ShownText side_text = ui::tr(side);
    const float x = ImGui::GetCursorPosX(), top = ImGui::GetCursorPosY();
    ImGui::SetCursorPosY(top + lift);
    ui::label(side_text);
    ImGui::SameLine(0, 0);
    ui::label(colon_text);
    ImGui::SameLine(x + caption_width + colon + 10 * ImGui::GetIO().FontGlobalScale);
    ImGui::SetCursorPosY(top);
    EdgeLook& look = edges.at(edge);
    for (const auto& [style, name] : kSideStyles) {
      if (style != model::BorderStyle::None) ImGui::SameLine();
      const ui::ShownText style_text = ui::tr(name);
      const bool on = !look.mixed && look.line.style == style;
      const bool pressed = ui::selectable(style_text, on, name, 0, ui::text_width(style_text));
      // Named for assistive tools and the control channel by side and style ("Top thin").
      rename_last_dialog_control(style_text.shown(), std::string(side_text.shown()) + " " + std::string(style_text.shown()));
      if (pressed && !on) {
        look = EdgeLook{style == model::BorderStyle::None ? model::BorderLine{}
                                                          : model::BorderLine{style, look.line.color},
                        false};
        changed = true;
      }
    }
    ImGui::PopID();
  }
  return changed;
}

// The Border tab edits the selection's edges and the pen, not the working
// style: OK draws the changed edges on the range as a whole.
void border_tab(const engine::Engine& engine, bool dark, FormatCellsDialog& fc) {
  const model::Theme& theme = theme_of(engine);
  SelectionEdges edges = fc.edges;
  model::BorderLine pen = border_pen(fc);
  bool edges_changed = false, pen_changed = false;
  const float z = ImGui::GetIO().FontGlobalScale;
  ImGui::BeginGroup();
  strong_text(ui::tr("Border|Line"));
  ui::label(ui::tr("Style:"));
  // The swatches in two columns of seven.
  constexpr std::size_t kPerColumn = std::size(kPenStyles) / 2;
  for (std::size_t column = 0; column < 2; ++column) {
    if (column == 1) ImGui::SameLine(0, 4 * z);
    ImGui::BeginGroup();
    for (std::size_t i = column * kPerColumn; i < (column + 1) * kPerColumn; ++i) {
      const model::BorderStyle style = kPenStyles[i];
      if (pen_swatch(style, pen.style == style, rgba_of(pen.color, theme))) {
        pen.style = style;
        pen_changed = true;
      }
    }
    ImGui::EndGroup();
  }
  ui::field_label(ui::tr("Color:"));
  ImGui::SameLine();
  if (std::optional<std::string> pick = colour_button(engine, "penColour", ui::tr("Automatic"),
                    view::resolve_color_or(pen.color, theme_of(engine), view::Rgba{0, 0, 0, 255}), "Border color")) {
    pen.color = *pick == "none" ? model::Color::automatic()
                                : model::parse_hex_color(*pick).value_or(model::Color::automatic());
    pen_changed = true;
  }
  ImGui::EndGroup();
  ImGui::SameLine(0, 16 * z);
  ImGui::BeginGroup();
  strong_text(ui::tr("Presets"));
  if (ui::button(ui::tr("None"), "preset.none", preset_width(ui::tr("None")))) {
    border_preset_none(edges);
    edges_changed = true;
  }
  ImGui::SameLine();
  // "Border|Outline" is the preset, which most languages word apart from the Data tab's Outline group.
  if (ui::button(ui::tr("Border|Outline"), "preset.outline", preset_width(ui::tr("Border|Outline")))) {
    border_preset_outline(edges, pen);
    edges_changed = true;
  }
  ImGui::SameLine();
  const bool has_inside = edges.inside_rows || edges.inside_columns;
  ImGui::BeginDisabled(!has_inside);
  if (ui::button(ui::tr("Inside"), "preset.inside", preset_width(ui::tr("Inside")))) {
    border_preset_inside(edges, pen);
    edges_changed = true;
  }
  ImGui::EndDisabled();
  edges_changed |= border_preview(dark, fc, edges, pen, theme);
  ui::label_disabled_wrapped(ui::tr("Click the preview or a preset to add or remove lines with the selected style."),
                             ImGui::GetCursorPosX() + kBorderPreviewWidth * z);
  ImGui::EndGroup();
  vertical_gap(4);
  edges_changed |= border_side_rows(edges);
  if (pen_changed) fc.pen = pen;
  if (edges_changed) fc.edges = edges;
}

void gradient_editor(const engine::Engine& engine, model::Style& s, bool& changed) {
  // The sliders and the stop list grow with the interface size, as their text does.
  const float z = ImGui::GetIO().FontGlobalScale;
  model::LinearGradient g = *s.fill.gradient;
  if (g.kind == model::GradientKind::Linear) {
    float degrees = std::min(360.0f, static_cast<float>(g.angle) / 60000.0f);
    if (ui::slider_float(ui::tr("Gradient angle (degrees)"), &degrees, 0, 360, "%.0f")) {
      g.angle = static_cast<std::uint32_t>(std::clamp(std::round(degrees), 0.0f, 360.0f)) * 60000u;
      changed = true;
    }
  } else {
    ui::label(ui::tr("Path convergence from each edge (center is 50%)"));
    const std::pair<const char*, std::uint32_t*> edges[] = {
        {"Side|Left", &g.left}, {"Side|Right", &g.right}, {"Top", &g.top}, {"Bottom", &g.bottom}};
    for (const auto& [caption, value] : edges) {
      float percent = static_cast<float>(*value) / 1000.0f;
      ImGui::SetNextItemWidth(200 * z);
      const std::string_view caption_text = caption;
      const std::string id = "edge." + std::string(caption_text.substr(caption_text.find('|') + 1));
      if (ui::slider_float(ui::tr(caption), &percent, 0, 100, "%.0f%%", id)) {
        *value = static_cast<std::uint32_t>(std::clamp(std::round(percent), 0.0f, 100.0f)) * 1000u;
        changed = true;
      }
    }
  }
  std::vector<model::GradientStop> stops(g.used_stops().begin(), g.used_stops().end());
  strong_text(ui::tr("Gradient stops"));
  std::optional<std::size_t> remove;
  const float row_height = std::max(ui::widget_min_height(), ImGui::GetFrameHeight()) +
                           ImGui::GetStyle().ItemSpacing.y;
  const float list_height = std::min(230.0f * z, row_height * static_cast<float>(stops.size()) + 8 * z);
  if (ImGui::BeginChild("##stops", ImVec2(0, list_height), false)) {
    for (std::size_t i = 0; i < stops.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      const std::string number = std::to_string(i + 1);
      ImGui::AlignTextToFramePadding();
      ui::label(ui::as_is(number + ".", ui::AsIs::Number));
      ImGui::SameLine(ImGui::GetCursorPosX() + ui::text_width(ui::as_is("8.", ui::AsIs::Number)) + 6 * z);
      float position = static_cast<float>(stops[i].position) / 1000.0f;
      ImGui::SetNextItemWidth(200 * z);
      if (ui::slider_float(ui::tr("Position"), &position, 0, 100, "%.0f%%", "position")) {
        stops[i].position = static_cast<std::uint32_t>(std::clamp(std::round(position), 0.0f, 100.0f)) * 1000u;
        changed = true;
      }
      ImGui::SameLine();
      const view::Rgba shown = view::resolve_color_or(stops[i].color, theme_of(engine), view::Rgba{0, 0, 0, 255});
      const std::string hex = hex_rgb(shown);
      if (std::optional<model::Color> c =
              swatch_button(engine, "stopColour", shown, "Gradient stop " + number + " color #" + hex)) {
        stops[i].color = *c;
        changed = true;
      }
      ImGui::SameLine();
      ui::label(ui::as_is("#" + hex, ui::AsIs::Code));
      ImGui::SameLine();
      ImGui::BeginDisabled(stops.size() <= 2);
      if (ui::button(ui::as_is("\xE2\x88\x92", ui::AsIs::Symbol), "remove")) remove = i;
      ImGui::EndDisabled();
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
  if (remove && stops.size() > 2) {
    stops.erase(stops.begin() + static_cast<std::ptrdiff_t>(*remove));
    changed = true;
  }
  ImGui::BeginDisabled(stops.size() >= model::kMaxGradientStops);
  if (ui::button(ui::tr("Add stop"), "addStop")) {
    stops = with_added_stop(std::move(stops));
    changed = true;
  }
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ui::label(ui::as_is(std::to_string(stops.size()) + "/" + std::to_string(model::kMaxGradientStops),
                      ui::AsIs::Number));
  if (changed) {
    if (std::optional<model::LinearGradient> rebuilt = rebuilt_gradient(g, stops))
      s.fill = model::Fill::with_gradient(*rebuilt);
  }
  ui::label(ui::tr("Preview"));
  const float width = std::max(120.0f * z, ImGui::GetContentRegionAvail().x);
  ImGui::Dummy(ImVec2(width, 38 * z));
  if (engine.active_document() != nullptr && s.fill.gradient) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImGuiPainter painter(ImGui::GetWindowDrawList());
    view::paint_gradient_fill(painter, view::RectF{a.x, a.y, b.x, b.y}, *s.fill.gradient, theme_of(engine));
  }
}

bool fill_tab(const engine::Engine& engine, model::Style& s) {
  bool changed = false;
  static constexpr std::pair<const char*, FillKind> kKinds[] = {{"No Fill", FillKind::None},
                                                                 {"Solid Fill", FillKind::Solid},
                                                                 {"Linear Gradient", FillKind::Linear},
                                                                 {"Path Gradient", FillKind::Path}};
  const FillKind kind = fill_kind(s.fill);
  for (const auto& [caption, k] : kKinds) {
    const ui::ShownText text = ui::tr(caption);
    // The kinds go on one line while they fit, the rest on the next (the
    // longer words of some languages, and 200%).
    if (k != FillKind::None) {
      ImGui::SameLine();
      const float w = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ui::text_width(text);
      if (ImGui::GetContentRegionAvail().x < w) ImGui::NewLine();
    }
    const bool pressed = ui::radio_button(text, kind == k);
    {
      const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
      note_dialog_control(text.shown(), a.x, a.y, b.x - a.x, b.y - a.y, DialogControl::Kind::CheckBox, kind == k);
    }
    if (pressed && kind != k) {
      s.fill = fill_with_kind(s.fill, k);
      changed = true;
    }
  }
  if (s.fill.gradient) {
    gradient_editor(engine, s, changed);
    return changed;
  }
  ui::field_label(ui::tr("Background Color:"));
  ImGui::SameLine();
  if (std::optional<std::string> pick = colour_button(engine, "fillColour", ui::tr("No Color"), fill_swatch_colour(engine, s.fill), "Background color")) {
    s.fill = *pick == "none" ? model::Fill::default_fill()
                             : model::Fill::solid(model::parse_hex_color(*pick).value_or(model::Color::automatic()));
    changed = true;
  }
  return changed;
}

bool protection_tab(model::Style& s) {
  bool changed = ui::checkbox(ui::tr("Locked"), &s.protection.locked);
  changed |= ui::checkbox(ui::tr("Hidden"), &s.protection.hidden);
  ui::label_disabled_wrapped(ui::tr("Locking cells or hiding formulas has no effect until you protect the worksheet "
                                    "(Review \xE2\x80\xBA Protect Sheet)."),
                             500 * ImGui::GetIO().FontGlobalScale);  // 500 points
  return changed;
}

}  // namespace

void draw_format_cells(DialogFrame& f) {
  DialogState& d = f.dialog;
  static constexpr const char* kTabs[] = {"Number", "Alignment", "Font", "Border", "Fill", "Protection"};
  for (const char* tab : kTabs) {
    if (tab != kTabs[0]) ImGui::SameLine();
    // The tabs that share an English word with a command, a ribbon group or
    // a number format have a text of their own.
    const std::string_view name(tab);
    const ui::ShownText caption = name == "Number" ? ui::tr("Format Cells|Number")
                                  : name == "Font" ? ui::tr("Format Cells|Font")
                                  : name == "Fill" ? ui::tr("Format Cells|Fill")
                                                   : ui::tr(tab);
    if (ui::selectable(caption, d.tab == tab, std::string("tab.") + tab, 0, ui::text_width(caption))) d.tab = tab;
  }
  ImGui::Separator();
  FormatCellsDialog* fc = format_cells_of(d);
  if (fc == nullptr) return;
  model::Style s = fc->style;
  bool changed = false;
  // Every tab's body is one box of the same height (the tallest tab's, or
  // what the screen leaves), so the window keeps its size and place while
  // the tabs change; a body taller than the box scrolls inside it.
  const float points = static_cast<float>(f.ctx.ui_state.interface_scale) / 100.0f;
  const float body_height = std::max(
      200.0f * points, std::min(kFormatCellsBodyHeight * points, ImGui::GetIO().DisplaySize.y - 170.0f * points));
  if (ImGui::BeginChild("##formatCellsBody", ImVec2(0, body_height), false)) {
    if (d.tab == "Number") changed = number_tab(f.ctx.engine, s);
    else if (d.tab == "Alignment") changed = alignment_tab(s);
    else if (d.tab == "Font") changed = font_tab(f.ctx.engine, s);
    else if (d.tab == "Border") border_tab(f.ctx.engine, effective_dark(f.ctx.ui_state, f.display), *fc);
    else if (d.tab == "Fill") changed = fill_tab(f.ctx.engine, s);
    else if (d.tab == "Protection") changed = protection_tab(s);
  }
  ImGui::EndChild();
  if (changed) fc->style = s;
  bool confirm = false;
  dialog_ok_cancel_row(f, confirm, f.outcome.keep_open);
  // A failed OK keeps the dialog open with its edits.
  if (confirm && apply_format_cells(f.ctx, d)) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
