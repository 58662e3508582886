// A cell's effective look, and the per-snapshot cache of conditional results.
#include "view/cell_visual.h"

#include "model/sheet.h"
#include "model/workbook.h"
#include "view/decorations.h"

namespace tabloom::view {

// Works out a cell's look in layers: the stored style, a table style in its place, the conditional
// differential style over that, and last a colour-scale colour over the fill. cell_visual asks a
// CellVisualSource for the outside layers, and ConditionalCache is such a source, backed by a
// function. The cache knows a cell only by row and column, so begin_frame must receive the new id
// before cells of another snapshot or sheet are asked for. Theme colours are resolved after the
// layers are merged.
void ConditionalCache::begin_frame(std::uint64_t snapshot) {
  // Scrolling through a large sheet visits new cells frame after frame: the
  // results are kept for a few screens of cells, not for everything seen.
  if (started_ && snapshot == snapshot_ && results_.size() <= kMaxResults) return;
  results_.clear();
  snapshot_ = snapshot;
  started_ = true;
}

// An empty outcome is stored like any other, so a cell without formats is evaluated once too.
std::optional<ConditionalVisual> ConditionalCache::conditional(std::uint32_t row, std::uint32_t column) {
  // The row is widened before the shift, since shifting 32 bits by 32 is undefined. Row 2, column
  // 3 gives 0x200000003.
  const std::uint64_t key = (std::uint64_t{row} << 32) | column;
  if (auto it = results_.find(key); it != results_.end()) return it->second;
  ++evaluations_;
  auto result = evaluate_ ? evaluate_(row, column) : std::nullopt;
  results_.emplace(key, result);
  return result;
}

namespace {

void overlay(model::Style& style, const model::Style& d) {
  if (d.fill.pattern != model::PatternType::None || d.fill.gradient) style.fill = d.fill;
  // A flag the differential font states is applied as it is (bold turned
  // off too); one it does not state can only turn the cell's flag on.
  const auto stated = [&](std::uint16_t field) { return (d.font.stated & field) != 0; };
  const auto apply_flag = [&](bool& flag, bool value, std::uint16_t field) {
    // For a bold cell and a differential bold of false: stated, the cell loses bold; not stated,
    // it keeps it.
    flag = stated(field) ? value : flag || value;
  };
  // With any stated bit set, the name counts only if its own bit is set; with none set, a
  // non-empty name is enough.
  if (d.font.stated != 0 ? stated(model::kFontName) : !d.font.name.empty()) style.font.name = d.font.name;
  apply_flag(style.font.bold, d.font.bold, model::kFontBold);
  apply_flag(style.font.italic, d.font.italic, model::kFontItalic);
  apply_flag(style.font.strike, d.font.strike, model::kFontStrike);
  if (stated(model::kFontUnderline)) style.font.underline = d.font.underline;
  if (d.font.color.kind != model::ColorKind::Auto) style.font.color = d.font.color;
  // General counts as no format given, so the cell keeps its own.
  if (d.num_fmt.code() != "General") style.num_fmt = d.num_fmt;
  for (auto [to, from] : {std::pair{&style.borders.left, &d.borders.left}, std::pair{&style.borders.right, &d.borders.right},
                          std::pair{&style.borders.top, &d.borders.top}, std::pair{&style.borders.bottom, &d.borders.bottom}})
    if (!from->is_none()) *to = *from;
}

}  // namespace

CellVisual cell_visual(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                       std::uint32_t column, CellVisualSource* source) {
  return cell_visual(workbook, sheet, row, column, source, sheet.style_at(row, column));
}

CellVisual cell_visual(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                       std::uint32_t column, CellVisualSource* source, model::StyleId stored_style) {
  CellVisual v;
  v.style = workbook.styles.get(stored_style);
  if (source != nullptr) {
    if (sheet.table_at(row, column) != nullptr) {
      // The table style replaces the stored one whole; conditional formats must therefore be laid
      // on afterwards.
      if (auto table = source->table_style(row, column)) v.style = std::move(*table);
    }
    v.cf = source->conditional(row, column);
  }
  if (v.cf && v.cf->style) overlay(v.style, *v.cf->style);
  const model::Fill& fill = v.style.fill;
  const model::Theme& theme = workbook.theme;
  if (fill.pattern == model::PatternType::Solid) {
    const Rgba c = resolve_color_or(fill.fg, theme, Rgba{0, 0, 0, 0});
    // Resolved colours have alpha 255, so alpha 0 can only be the fallback: an automatic
    // foreground leaves the cell without a fill.
    if (c.a != 0) v.fill = c;
  } else if (fill.pattern != model::PatternType::None) {
    // In a hatch the background colour is the fill and the foreground draws the pattern, while a
    // solid fill takes its colour from the foreground.
    v.fill = resolve_color_or(fill.bg, theme, kWhite);
    v.pattern = pattern_bits(fill.pattern);
    v.pattern_fg = resolve_color_or(fill.fg, theme, kBlack);
  }
  if (v.cf && v.cf->scale_color) {
    v.fill = v.cf->scale_color;
    // The hatch set above would otherwise be painted over the scale colour; the gradient is simply
    // not copied in this branch.
    v.pattern.reset();
  } else {
    v.gradient = fill.gradient;
  }
  v.text_color = resolve_color_or(v.style.font.color, theme, kBlack);
  return v;
}

}  // namespace tabloom::view
