// One printed page painted into the Print page's paper: the page's cells
// through the view module's sheet painter at the page's scale inside its
// margins, then its header and footer texts.
#include <algorithm>
#include <cmath>

#include "core/addr.h"
#include "gui/chrome/file_view/print/internal/print_page.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "model/workbook.h"
#include "view/layout_cache.h"
#include "view/sheet_paint.h"

namespace tabloom::gui {

// A previewed sheet: a copy whose screen gridlines follow the print
// setting, and its geometry, made once per document revision and sheet.
struct PreviewSheet {
  // Together with name, these two form the key that paint_preview_page compares. A change in any
  // of the three makes it build a new copy and geometry.
  std::uint64_t document = 0, revision = 0;
  std::string name;
  model::Sheet sheet;
  // The geometry is computed from the sheet member next to it, not from the workbook's sheet, so
  // the two must be replaced together.
  view::SheetGeometry geometry;
};

namespace {

using core::json::JsonValue;

// Both limits count from the range's first cell, so a page that covers 1000 rows is painted as its
// first 200.
constexpr std::uint32_t kMaxPreviewRows = 200;
constexpr std::uint32_t kMaxPreviewColumns = 60;

// Falls back when the entry is no object, the key is missing, or the value is no number or not
// finite, so the clamps and divisions that follow never meet a NaN or an infinity.
double number_or(const JsonValue& o, std::string_view key, double fallback) {
  const JsonValue* v = o.is_object() ? o.find(key) : nullptr;
  if (v == nullptr || !v->is_number()) return fallback;
  const double d = v->as_number().as_f64();
  return std::isfinite(d) ? d : fallback;
}

bool flag_of(const JsonValue& o, std::string_view key) {
  const JsonValue* v = o.is_object() ? o.find(key) : nullptr;
  return v != nullptr && v->is_bool() && v->as_bool();
}

// A margin in points: the sheet's inches when finite, else the default, within 0..3 inches.
float margin_points(float inches, float fallback) {
  // The finite test has to come before the clamp, which would let a NaN through. An inch value of
  // 0.7 gives 50.4 points, and 5 is held to 3 and gives 216.
  const float in = std::isfinite(inches) ? inches : fallback;
  return std::clamp(in, 0.0f, 3.0f) * 72.0f;
}

void paint_header_footer(view::Painter& painter, const view::TextMeasure& measure, const view::RectF& box, float z,
                         const JsonValue& entry, const model::Sheet& sheet) {
  const JsonValue* hf = entry.is_object() ? entry.find("headerFooter") : nullptr;
  if (hf == nullptr || !hf->is_object()) return;
  const double page_height = std::max(number_or(entry, "height", 792), 1.0);
  const model::PageMargins& m = sheet.print.margins;
  const float left = box.left + margin_points(m[0], 0.3f) * z;
  const float right = box.right - margin_points(m[1], 0.3f) * z;
  // Clips to the whole paper rather than to the content rectangle, because these texts stand in
  // the margins.
  view::ClipScope clip(painter, box);
  for (const bool footer : {false, true}) {
    const JsonValue* sections = hf->find(footer ? "footer" : "header");
    if (sections == nullptr || !sections->is_array()) continue;
    const float band = margin_points(m[footer ? 5 : 4], 0.3f);
    // The position in the array chooses the alignment: 0 left, 1 centred, 2 right. Further
    // sections are ignored.
    for (std::size_t pos = 0; pos < 3 && pos < sections->items().size(); ++pos) {
      const JsonValue& section = sections->items()[pos];
      const JsonValue* text = section.is_object() ? section.find("text") : nullptr;
      if (text == nullptr || !text->is_string()) continue;
      const std::string_view all = text->as_string();
      if (all.find_first_not_of(" \t\r\n") == std::string_view::npos) continue;
      const float size = static_cast<float>(std::clamp(number_or(section, "size", 10), 1.0, 72.0));
      const view::FontSpec font{"Arial", std::clamp(size * z, 1.0f, 256.0f), flag_of(section, "bold"),
                                flag_of(section, "italic")};
      std::vector<std::string_view> lines;
      // A missing newline is turned into the end of the text, which also ends the loop: "A\nB"
      // gives "A" from 0, "B" from 2, then start is 4 and past the size of 3. At most 20 lines are
      // kept.
      for (std::size_t start = 0; start <= all.size() && lines.size() < 20;) {
        const std::size_t nl = std::min(all.find('\n', start), all.size());
        lines.push_back(all.substr(start, nl - start));
        start = nl + 1;
      }
      const std::size_t n = lines.size();
      for (std::size_t j = 0; j < n; ++j) {
        // An empty line draws nothing but keeps its number j, so the lines after it stay in place.
        if (lines[j].empty()) continue;
        // In points from the top of the page. With a band of 21.6 and size 10, header lines sit at
        // 29.6, 41.6 and so on downwards. A footer is anchored at its last line: on a 792 point
        // page that is 768.2, and the line before it is at 756.2.
        const float baseline = footer ? static_cast<float>(page_height) - band - 0.22f * size -
                                            static_cast<float>(n - 1 - j) * 1.2f * size
                                      : band + 0.8f * size + static_cast<float>(j) * 1.2f * size;
        // Measured with the font already scaled by z, so the width is in the box's units and is
        // not scaled again.
        const float w = measure.advance(lines[j], font);
        const float x = pos == 0 ? left : pos == 1 ? (box.left + box.right) / 2 - w / 2 : right - w;
        painter.draw_text(view::TextRun{lines[j], font, view::PointF{x, box.top + baseline * z}, 0.0f, w, view::kBlack,
                                        std::nullopt, std::nullopt});
      }
    }
  }
}

}  // namespace

// Finds the entry's sheet by name, prepares or reuses its copy, then paints cells and header and
// footer texts. An entry without a usable range, sheet or page width paints nothing and returns
// default stats.
PreviewPaintStats paint_preview_page(view::Painter& painter, const view::TextMeasure& measure, const view::RectF& box,
                                     float page_width, const JsonValue& entry, const model::Workbook& workbook,
                                     std::shared_ptr<const PreviewSheet>* kept,
                                     std::pair<std::uint64_t, std::uint64_t> stamp) {
  PreviewPaintStats stats;
  const JsonValue* range_text = entry.is_object() ? entry.find("range") : nullptr;
  if (range_text == nullptr || !range_text->is_string()) return stats;
  const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(range_text->as_string());
  if (!range) return stats;
  const JsonValue* sheet_name = entry.find("sheet");
  if (sheet_name == nullptr || !sheet_name->is_string()) return stats;
  const std::optional<std::size_t> index = workbook.sheet_index_by_name(sheet_name->as_string());
  const model::Sheet* source = index ? workbook.sheet(*index) : nullptr;
  // Written as a negation so that a NaN width is refused too, before the division that gives z.
  if (source == nullptr || !(page_width > 0)) return stats;

  std::shared_ptr<const PreviewSheet> prepared = kept != nullptr ? *kept : nullptr;
  // With a null kept there is nowhere to store the copy, so each call makes its own.
  if (!prepared || prepared->document != stamp.first || prepared->revision != stamp.second ||
      prepared->name != source->name || kept == nullptr) {
    model::Sheet copy = *source;
    // Changed on the copy only; the workbook's sheet keeps its own screen setting.
    copy.show_gridlines = source->print.gridlines;
    view::SheetGeometry geometry_of_copy = view::SheetGeometry::of_sheet(copy);
    auto made = std::make_shared<PreviewSheet>(
        PreviewSheet{stamp.first, stamp.second, source->name, std::move(copy), std::move(geometry_of_copy)});
    prepared = made;
    if (kept != nullptr) *kept = prepared;
  }
  const model::Sheet& sheet = prepared->sheet;
  const view::SheetGeometry& geometry = prepared->geometry;

  // Box units per point of paper: a box 306 wide for a 612 point page gives 0.5.
  const float z = (box.right - box.left) / page_width;
  double scale = number_or(entry, "scale", 100);
  scale = scale > 0 ? scale / 100.0 : 1.0;
  const float s = static_cast<float>(std::clamp(scale, 0.1, 4.0));
  // The entry's scale acts on the cells alone, as margins and header texts use only z. With z at
  // 0.5 and a scale of 100 the zoom is 0.375.
  const float zoom = 0.75f * z * s;
  const model::PageMargins& m = sheet.print.margins;
  view::RectF content{box.left + margin_points(m[0], 0.7f) * z, box.top + margin_points(m[2], 0.75f) * z,
                      box.right - margin_points(m[1], 0.7f) * z, box.bottom - margin_points(m[3], 0.75f) * z};
  // Stored before the size test, so the caller gets the rectangle even when the margins leave no
  // room and nothing is painted.
  stats.content = content;
  if (!(content.left < content.right) || !(content.top < content.bottom)) return stats;

  const std::uint32_t r0 = range->start.row, c0 = range->start.col;
  // The sum is made in 64 bits so that a start near the 32-bit limit cannot wrap; the minimum with
  // the range's end fits 32 bits again.
  const std::uint32_t r1 = std::min<std::uint64_t>(range->end.row, std::uint64_t{r0} + kMaxPreviewRows - 1);
  const std::uint32_t c1 = std::min<std::uint64_t>(range->end.col, std::uint64_t{c0} + kMaxPreviewColumns - 1);
  stats.rows = r1 - r0 + 1;
  stats.columns = c1 - c0 + 1;
  const float width = static_cast<float>(geometry.columns.offset(c1 + 1) - geometry.columns.offset(c0)) * zoom;
  const float height = static_cast<float>(geometry.rows.offset(r1 + 1) - geometry.rows.offset(r0)) * zoom;
  // The maximum with zero keeps cells wider than the content at the left margin instead of
  // starting them outside it.
  const float left = sheet.print.center_h ? content.left + std::max((content.width() - width) / 2, 0.0f) : content.left;
  const float top = sheet.print.center_v ? content.top + std::max((content.height() - height) / 2, 0.0f) : content.top;

  view::ViewportSpec spec;
  spec.cells_rect = view::RectF{left, top, std::min(left + width, content.right), std::min(top + height, content.bottom)};
  spec.view_rect = spec.cells_rect;
  // Scrolls by the unzoomed offset of the first column and row, which brings the range's first
  // cell to the corner of cells_rect.
  spec.scroll_x = geometry.columns.offset(c0);
  spec.scroll_y = geometry.rows.offset(r0);
  spec.zoom = zoom;
  if (spec.cells_rect.right > spec.cells_rect.left && spec.cells_rect.bottom > spec.cells_rect.top) {
    const view::ViewportGeometry viewport(geometry, spec);
    view::LayoutCache layouts(1024);
    const view::SheetPaintContext ctx{workbook, sheet, viewport, measure, layouts, nullptr, {}, fixed_colours::kPrintedGridline,
                                      view::kWhite};
    view::ClipScope clip(painter, content);
    view::paint_cells(painter, ctx, r0, r1, c0, c1);
  }
  // Runs outside the block that clips to the content, and also when that block was skipped for an
  // empty cell area.
  paint_header_footer(painter, measure, box, z, entry, sheet);
  return stats;
}

}  // namespace tabloom::gui
