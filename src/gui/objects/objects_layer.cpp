// The objects layer of the grid: placement at anchors, painting order,
// charts through the chart module's cache, pictures through the picture
// store, the selection frame and the object under a point.
#include "gui/objects/internal/objects_layer.h"

#include <algorithm>
#include <cmath>

#include "calc/once.h"
#include "chart/render.h"
#include "chart/scene_paint.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "formula/parser.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/objects/internal/object_drag.h"
#include "gui/objects/internal/shape_paint.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "io/image/image_header.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/axis_geometry.h"
#include "view/decorations.h"

namespace tabloom::gui::objects {

float ChartTextMeasure::measure(std::string_view text, float size, bool bold) const {
  // The size comes in points and is turned into sheet units first, so text is measured in the
  // units the chart scene is laid out in.
  const float units = size * chart::kSheetUnitsPerPoint;
  // Without a measure each byte counts as half the text size: 4 bytes at 10 units give 20. It
  // counts bytes, not letters, so text outside ASCII comes out wider.
  if (measure_ == nullptr) return static_cast<float>(text.size()) * units * 0.5f;
  // In the families the scene painter draws them in.
  return measure_->advance(text, view::FontSpec{bold ? "ui-bold" : "ui", units, bold, false});
}

ObjectLayer& object_layer(std::shared_ptr<ObjectLayer>& objects) {
  // The layer is made on first use and stored in the caller's pointer, so later paints find the
  // same caches.
  if (!objects) objects = std::make_shared<ObjectLayer>();
  return *objects;
}

std::optional<view::RectF> anchor_rect(const grid::GridViewport& v, const model::Anchor& a) {
  const float z = v.zoom;
  // Below one unit an object is one unit high (a line drawn level); its width is as given.
  const float w = a.width * z;
  // A height of 0 at a zoom of 2 is drawn 2 high. A NaN height passes through std::max as NaN,
  // because the comparison is false, and is refused on the next line.
  const float h = std::max(a.height, 1.0f) * z;
  // A width of 0 is let through, since a vertical line has none. A size that cannot be drawn means
  // no rectangle at all, whereas a bad offset below only counts as 0.
  if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || !(h > 0)) return std::nullopt;
  const float dx = std::isfinite(a.dx) ? a.dx : 0.0f;
  const float dy = std::isfinite(a.dy) ? a.dy : 0.0f;
  const float left = v.column_left(a.cell.col) + dx * z;
  const float top = v.row_top(a.cell.row) + dy * z;
  // The sums above are in logical positions; mirroring comes once, at the end, so callers get a
  // screen rectangle and must mirror it back before doing logical sums with it.
  return v.mirror_rect(view::RectF{left, top, left + w, top + h});
}

namespace {

// Where sheet offset 0 of an axis would stand on the screen in a frozen
// band (which does not scroll) or in the scrolled part.
float frozen_origin(const grid::GridViewport& v, bool columns) {
  return columns ? v.cells_rect.left : v.cells_rect.top;
}
float scrolled_origin(const grid::GridViewport& v, bool columns) {
  // The origin is worked back from the first unfrozen column or row. If that column has offset 128
  // and stands at -172 at a zoom of 1, offset 0 would stand at -300.
  const view::AxisGeometry& axis = columns ? v.tables().geometry.columns : v.tables().geometry.rows;
  const std::uint32_t frozen = columns ? v.frozen_columns : v.frozen_rows;
  const float first = columns ? v.column_left(frozen) : v.row_top(frozen);
  return first - static_cast<float>(axis.offset(frozen)) * v.zoom;
}

}  // namespace

// An object is seen through every pane it covers: with frozen rows or
// columns each pane places it by its own scroll and clips it to itself, so
// a chart that starts in the frozen rows goes on in the scrolled part below
// them. The anchor cell's pane comes first.
std::vector<AnchorPart> anchor_parts(const grid::GridViewport& v, const model::Anchor& a) {
  std::vector<AnchorPart> out;
  const std::optional<view::RectF> r = anchor_rect(v, a);
  if (!r) return out;
  const bool frozen_column = a.cell.col < v.frozen_columns;
  const bool frozen_row = a.cell.row < v.frozen_rows;
  // The anchor's rectangle is right for its own pane only. These origins are what the other panes
  // are measured against: with a frozen origin of 0 and a scrolled one of -300, an object anchored
  // in the frozen columns shows 300 further left in the scrolled pane.
  const float own_x = frozen_column ? frozen_origin(v, true) : scrolled_origin(v, true);
  const float own_y = frozen_row ? frozen_origin(v, false) : scrolled_origin(v, false);
  // Starting with false on both axes gives the anchor's own pane first. An axis without frozen
  // cells has no other side, so the result holds between none and four parts.
  for (const bool other_column : {false, true}) {
    if (other_column && v.frozen_columns == 0) continue;
    for (const bool other_row : {false, true}) {
      if (other_row && v.frozen_rows == 0) continue;
      // The inequality flips the side: the anchor's own side when other_column is false, the
      // opposite one when it is true.
      const bool in_frozen_column = frozen_column != other_column;
      const bool in_frozen_row = frozen_row != other_row;
      // The pane's own scroll, as a shift from the anchor's pane.
      const float shift_x = (in_frozen_column ? frozen_origin(v, true) : scrolled_origin(v, true)) - own_x;
      const float shift_y = (in_frozen_row ? frozen_origin(v, false) : scrolled_origin(v, false)) - own_y;
      // Mirroring a second time gives the logical rectangle back. The shift is a logical distance
      // and would go the wrong way if added to a mirrored rectangle.
      const view::RectF unmirrored = v.mirror_rect(*r);
      const view::RectF rect = v.mirror_rect(view::RectF{unmirrored.left + shift_x, unmirrored.top + shift_y,
                                                         unmirrored.right + shift_x, unmirrored.bottom + shift_y});
      const view::RectF clip = v.mirror_rect(
          v.pane_rect_of(in_frozen_row ? 0 : v.frozen_rows, in_frozen_column ? 0 : v.frozen_columns));
      // Edges touching count as meeting in the anchor's own pane: a vertical
      // line has no width. Another pane shows only what lies inside it.
      const view::RectF meet = rect.intersect(clip);
      const bool own = !other_column && !other_row;
      const bool seen = own ? meet.right >= meet.left && meet.bottom >= meet.top
                            : meet.right > meet.left && meet.bottom > meet.top;
      if (!seen || clip.empty()) continue;
      // The rectangle is the whole object as this pane places it, not cut to the pane; painting
      // and hit testing have to apply the clip themselves.
      out.push_back(AnchorPart{rect, clip});
    }
  }
  return out;
}

namespace {

// A hidden object is not placed: it is neither painted nor hit.
template <class Object>
void place(std::vector<PlacedObject>& out, const grid::GridViewport& v, ObjectKind kind, std::size_t index,
           const Object& object) {
  if (object.hidden) return;
  // One entry goes in for each pane the object shows in, all with the same id and index. Code that
  // reads the list must expect an object more than once.
  for (const AnchorPart& part : anchor_parts(v, object.anchor))
    out.push_back(PlacedObject{kind, object.id, index, part.rect, part.clip});
}

chart::Rgba chart_rgba(view::Rgba c) { return chart::Rgba{c.r, c.g, c.b, c.a}; }

// A sparkline's values: its source evaluated at its cell, an array giving
// its elements in row-major order; each the element's number or none.
std::vector<std::optional<double>> sparkline_values_of(const model::Workbook& wb, std::size_t sheet_index,
                                                       const model::Sparkline& s) {
  // The source is evaluated as if it stood in the sparkline's own cell.
  const core::Value value = calc::evaluate_formula_text(wb, sheet_index, s.cell.row, s.cell.col, s.source);
  std::vector<std::optional<double>> values;
  auto add = [&](const core::Value& x) {
    // Text, blanks and errors become an empty entry instead of being dropped, so the values after
    // them keep their places along the line.
    values.push_back(x.is_number() ? std::optional<double>(x.number_value()) : std::nullopt);
  };
  if (value.is_array()) {
    const core::Array& a = value.array_value();
    // Only the first 10,000 elements are read, so a source over whole columns cannot stall a
    // paint.
    const std::uint64_t n = std::min<std::uint64_t>(a.cell_count(), 10'000);
    for (std::uint64_t i = 0; i < n; ++i) add(a.at(i));
  } else {
    add(value);
  }
  return values;
}

void paint_sparklines(view::Painter& p, ObjectLayer& layer, const ObjectPaintInput& in, const model::Sheet& sheet) {
  const grid::GridViewport& v = in.viewport;
  const auto [r0, r1] = v.visible_rows();
  const auto [c0, c1] = v.visible_columns();
  SparklineValues& kept = layer.sparkline_values;
  // Values are reused while the workbook handle and the sheet index are those of the last paint; a
  // change in either drops them all.
  if (kept.workbook != in.workbook || kept.sheet != in.sheet_index) {
    kept = SparklineValues{in.workbook, in.sheet_index, {}};
  }
  // The entries are looked up by the sparkline's position in the sheet's list, so there must be
  // one for each before the loop; new ones start out unevaluated.
  kept.by_index.resize(sheet.sparklines.size());
  constexpr float kInset = 3.0f;  // the line keeps clear of the cell's gridlines
  for (std::size_t i = 0; i < sheet.sparklines.size(); ++i) {
    const model::Sparkline& s = sheet.sparklines[i];
    // Frozen rows and columns are visible too.
    const bool row_seen = (s.cell.row >= r0 && s.cell.row <= r1) || s.cell.row < v.frozen_rows;
    const bool col_seen = (s.cell.col >= c0 && s.cell.col <= c1) || s.cell.col < v.frozen_columns;
    if (!row_seen || !col_seen) continue;
    const view::RectF cell = v.mirror_rect(v.cell_rect(s.cell.row, s.cell.col));
    const view::RectF box = cell.shrunk(kInset);
    // In a very narrow or low cell the inset leaves no room. Written this way the test also turns
    // away a NaN size.
    if (!(box.width() > 0) || !(box.height() > 0)) continue;
    // Evaluation waits until a sparkline is first seen, and scrolling it out and back does not
    // repeat it. The two counters tell the two kinds of work apart.
    if (!kept.by_index[i]) {
      kept.by_index[i] = sparkline_values_of(*in.workbook, in.sheet_index, s);
      ++layer.counters.sparklines_evaluated;
    }
    view::Rgba colour = view::resolve_color_or(s.color, in.workbook->theme, fixed_colours::kSparkline);
    // The line is drawn fully opaque whatever alpha the resolved colour carries.
    colour.a = 255;
    // The scene is laid out in sheet units and scaled while painting, so the zoom enters twice:
    // divided out here and passed to paint_chart_scene below.
    const chart::ChartScene scene = chart::render_sparkline(s.kind, *kept.by_index[i], chart_rgba(colour), s.markers,
                                                            box.width() / v.zoom, box.height() / v.zoom);
    // The clip takes in the pane as well as the cell, so a cell half scrolled under the frozen
    // ones does not draw over them.
    view::ClipScope clip(p, box.intersect(v.mirror_rect(v.pane_rect_of(s.cell.row, s.cell.col))));
    chart::paint_chart_scene(p, scene, {box.left, box.top, v.zoom}, layer.chart_measure);
    ++layer.counters.sparklines_painted;
  }
}

// A picture that cannot be shown: a grey box with a cross.
void paint_missing_picture(view::Painter& p, const view::RectF& r) {
  const view::Stroke cross{1.0f, fixed_colours::kMissingPictureCross};
  p.fill_rect(r, fixed_colours::kMissingPicture);
  p.stroke_rect(r, cross);
  p.line({r.left, r.top}, {r.right, r.bottom}, cross);
  p.line({r.right, r.top}, {r.left, r.bottom}, cross);
}

void paint_one(view::Painter& p, ObjectLayer& layer, const ObjectPaintInput& in, const ObjectGridExtras& extras,
               const model::Sheet& sheet, const PlacedObject& o) {
  const float z = in.viewport.zoom;
  // This clip belongs to the entry's pane. An object seen through two panes is painted twice, each
  // time whole but cut to its own pane.
  view::ClipScope clip(p, o.clip);
  switch (o.kind) {
    case ObjectKind::Picture: {
      // The index is a position in the sheet's own list of that kind, so the entry is only good
      // for the sheet it was placed from, before that list changes.
      const model::Image& image = sheet.images[o.index];
      // The cache is told the size on the screen, zoom included, so the picture can be decoded to
      // suit it. A null result means it cannot be shown.
      const io::DecodedPixels* px =
          layer.pictures.get(image.data, floating_picture_limits(), picture_bound(o.rect.width(), o.rect.height()));
      if (px == nullptr) {
        paint_missing_picture(p, o.rect);
      } else {
        p.draw_image(o.rect, view::ImageView{px->rgba.data(), static_cast<int>(px->width), static_cast<int>(px->height)});
      }
      ++layer.counters.pictures_painted;
      break;
    }
    case ObjectKind::Shape: {
      const model::Shape& shape = sheet.shapes[o.index];
      // While its editor is open the editor shows the text instead.
      std::optional<std::string_view> text;
      // Icons and ink strokes are drawn without text, so none is asked for.
      if (shape.kind != model::ShapeKind::Icon && shape.kind != model::ShapeKind::Ink &&
          extras.edited_text_box != std::optional<std::uint32_t>(shape.id)) {
        text = layer.shape_texts.display_text(in.workbook, in.sheet_index, shape);
      }
      paint_shape(p, in.measure, shape, o.rect, z, in.workbook->theme,
                  [&](std::string_view id) -> std::optional<BrushPixels> {
                    for (const model::InkTexture& t : *in.workbook->ink_textures) {
                      // The first texture with the id settles it: if its image cannot be had the
                      // answer is none, and the search does not go on.
                      if (t.id != id) continue;
                      if (const std::optional<view::ImageView> image = layer.brushes.get(in.workbook, t))
                        return BrushPixels{*image, t.width, t.height};
                      return std::nullopt;
                    }
                    return std::nullopt;
                  },
                  text, &layer.shape_texts);
      ++layer.counters.shapes_painted;
      break;
    }
    case ObjectKind::Chart: {
      const model::Chart& c = sheet.charts[o.index];
      // The scene is asked for at the chart's size in sheet units, without the zoom, so zooming
      // does not change the request; the zoom is applied when the scene is painted.
      const std::shared_ptr<const chart::ChartScene> scene =
          layer.charts.scene(in.workbook, in.sheet_index, c, std::max(c.anchor.width, 0.0f),
                             std::max(c.anchor.height, 0.0f), layer.chart_measure);
      // A soft shadow just below the chart, then its white ground.
      view::fill_rounded_rect(p, view::RectF{o.rect.left, o.rect.top + 1.5f, o.rect.right, o.rect.bottom + 1.5f}, 2.0f,
                              fixed_colours::kObjectShadow);
      p.fill_rect(o.rect, view::kWhite);
      // A chart without a scene still shows its shadow and white ground, so it can be seen and
      // selected.
      if (scene) {
        // The inner clip holds the scene to the chart's own box. The shadow reaches 1.5 units
        // below that box, so it has to be painted before this clip is set.
        view::ClipScope inside(p, o.rect);
        chart::paint_chart_scene(p, *scene, {o.rect.left, o.rect.top, z}, layer.chart_measure);
      }
      ++layer.counters.charts_painted;
      break;
    }
    case ObjectKind::Slicer:
      paint_slicer(p, in.measure, *in.workbook, sheet.slicers[o.index], o.rect, z, in.palette);
      ++layer.counters.slicers_painted;
      break;
  }
}

// The ranges a selected chart's series take their values from, outlined on
// the sheet as a formula's references are: those that name no sheet or this
// one (in any letter case), and spans of sheets, each part clipped to the
// pane it shows in.
void paint_chart_ranges(view::Painter& p, const grid::GridViewport& v, const model::Sheet& sheet,
                        const model::Chart& chart) {
  const view::Stroke blue{1.5f, fixed_colours::kChartSourceRange};
  const view::RectF cells = v.mirror_rect(v.cells_rect);
  for (const model::Series& series : chart.series) {
    std::string_view text = series.values;
    // Leading spaces and a single equals sign are taken off, as the parser is given the expression
    // alone: " =A1:A5" becomes "A1:A5".
    while (!text.empty() && (text.front() == ' ' || text.front() == '=')) {
      const bool equals = text.front() == '=';
      text.remove_prefix(1);
      if (equals) break;
    }
    const formula::ParseResult<formula::Expr> parsed = formula::parse_formula(text);
    if (!parsed.ok()) continue;
    // Only a series whose values are one plain reference gets an outline. A function call or a
    // list of numbers parses but has no range to show.
    const formula::RefExpr* ref = parsed.value().get_if<formula::RefExpr>();
    if (ref == nullptr || ref->sheet.is_external()) continue;
    if (ref->sheet.is_single() && !core::equals_ascii_ci(*ref->sheet.single_name(), sheet.name)) continue;
    const core::RangeRef range = ref->to_range();
    // Each pane outlines the range where it shows it.
    for (const view::GridPane& pane : v.panes()) {
      // Panes that share no cell with the range are passed over before any clip is set up.
      if (pane.rect.empty() || range.end.row < pane.first_row || range.start.row > pane.last_row ||
          range.end.col < pane.first_column || range.start.col > pane.last_column) {
        continue;
      }
      view::ClipScope clip(p, v.mirror_rect(pane.rect).intersect(cells));
      p.stroke_rect(v.mirror_rect(v.in_pane(pane).range_rect(range)), blue);  // inside the range, as its cells' borders are
    }
  }
}

// Where a drag would put the object: a dashed outline over everything.
void paint_drag_outline(view::Painter& p, const view::RectF& r) {
  const float dashes[] = {4.0f, 3.0f};
  // The first corner is repeated at the end, because a polyline does not close itself.
  const std::vector<view::PointF> ring{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                                       {r.left, r.top}};
  // The wider white line goes down first and shows through the gaps between the dashes, so the
  // outline can be seen on dark and light ground alike.
  p.stroke_polyline(ring, view::Stroke{1.5f, view::kWhite}, {});
  p.stroke_polyline(ring, view::Stroke{1.0f, fixed_colours::kDragOutline}, dashes);
}

}  // namespace

std::vector<PlacedObject> place_objects(const grid::GridViewport& v, const model::Sheet& sheet) {
  std::vector<PlacedObject> out;
  // The list runs from back to front and paint_objects paints it in this order: shapes lowest,
  // slicers on top, and within a kind the later one over the earlier. object_hit_at relies on it
  // when it searches backwards.
  for (std::size_t i = 0; i < sheet.shapes.size(); ++i) place(out, v, ObjectKind::Shape, i, sheet.shapes[i]);
  for (std::size_t i = 0; i < sheet.images.size(); ++i) place(out, v, ObjectKind::Picture, i, sheet.images[i]);
  for (std::size_t i = 0; i < sheet.charts.size(); ++i) place(out, v, ObjectKind::Chart, i, sheet.charts[i]);
  for (std::size_t i = 0; i < sheet.slicers.size(); ++i) place(out, v, ObjectKind::Slicer, i, sheet.slicers[i]);
  return out;
}

namespace {

view::RectF grown(const view::RectF& r, float by) { return view::RectF{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// Points on an edge count as inside.
bool inside(const view::RectF& r, view::PointF p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

const char* kind_text(ObjectKind k) {
  switch (k) {
    // These words are the ones object_anchor and the object commands take; a picture is called
    // "image" there. They must stay the same in object_kind_of.
    case ObjectKind::Slicer:
      return "slicer";
    case ObjectKind::Chart:
      return "chart";
    case ObjectKind::Picture:
      return "image";
    case ObjectKind::Shape:
      break;
  }
  return "shape";
}

}  // namespace

std::optional<ObjectHit> object_hit_at(const grid::GridViewport& v, const model::Sheet& sheet, view::PointF p) {
  // Objects are cut off at the cell area, so a point on the headings hits nothing even if an
  // object's rectangle reaches under them.
  if (!inside(v.mirror_rect(v.cells_rect), p)) return std::nullopt;
  // The objects are placed anew instead of taken from the last paint, so a hit is right even when
  // the view has scrolled since.
  const std::vector<PlacedObject> placed = place_objects(v, sheet);
  // Slicers lie over charts, charts over pictures, pictures over shapes.
  for (const ObjectKind kind : {ObjectKind::Slicer, ObjectKind::Chart, ObjectKind::Picture, ObjectKind::Shape}) {
    // Charts and shapes can be taken slightly outside their edges, without which a thin line would
    // hardly be hit.
    const float margin = kind == ObjectKind::Chart ? 4.0f : kind == ObjectKind::Shape ? 3.0f : 0.0f;
    // Going backwards finds the object painted last, which is the one on top where two of a kind
    // overlap.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
      // The margin is added to the rectangle but not to the clip, so an object cannot be hit from
      // a pane it does not show in.
      if (it->kind != kind || !inside(grown(it->rect, margin), p) || !inside(it->clip, p)) continue;
      // The rectangle is the one for the pane under the point, which may differ from the object's
      // place in its anchor's pane.
      ObjectHit hit{kind_text(kind), it->id, it->rect, false, false};
      if (kind == ObjectKind::Shape) {
        hit.text_box = sheet.shapes[it->index].kind == model::ShapeKind::TextBox;
        hit.ink = sheet.shapes[it->index].kind == model::ShapeKind::Ink;
      }
      return hit;
    }
  }
  return std::nullopt;
}

std::optional<std::string> object_kind_of(const model::Sheet& sheet, std::uint32_t id) {
  auto has = [id](const auto& list) {
    return std::any_of(list.begin(), list.end(), [id](const auto& o) { return o.id == id; });
  };
  // The lists are searched in this order and the first holding the id wins, so the answer is clear
  // only while ids are unique across all four kinds.
  if (has(sheet.charts)) return std::string("chart");
  if (has(sheet.images)) return std::string("image");
  if (has(sheet.slicers)) return std::string("slicer");
  if (has(sheet.shapes)) return std::string("shape");
  return std::nullopt;
}

std::optional<model::Anchor> object_anchor(const model::Sheet& sheet, std::string_view kind, std::uint32_t id) {
  auto find = [id](const auto& list) -> std::optional<model::Anchor> {
    for (const auto& o : list)
      if (o.id == id) return o.anchor;
    return std::nullopt;
  };
  if (kind == "chart") return find(sheet.charts);
  if (kind == "image") return find(sheet.images);
  if (kind == "slicer") return find(sheet.slicers);
  // Any word but the three above is looked up among the shapes, so a misspelt kind gives either
  // nothing or a shape that has that id.
  return find(sheet.shapes);
}

std::vector<std::uint32_t> selected_object_ids(const SheetViewRequests& sheet_view) {
  // Despite its name, selected_chart holds the id of any kind of object; paint_objects compares it
  // with every placed one.
  if (!sheet_view.selected_chart) return {};
  std::vector<std::uint32_t> out{*sheet_view.selected_chart};
  // Those added with Ctrl belong to the selection they were added to.
  if (sheet_view.more_selected_objects.first == *sheet_view.selected_chart) {
    for (const std::uint32_t id : sheet_view.more_selected_objects.second)
      if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  }
  return out;
}

void toggle_selected_object(SheetViewRequests& sheet_view, std::uint32_t id) {
  std::vector<std::uint32_t> ids = selected_object_ids(sheet_view);
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (at == ids.end()) {
    ids.push_back(id);
  } else if (ids.size() > 1) {
    ids.erase(at);
  }
  // The pair is written again with its new first id. Toggling 5 off in 5, 7, 9 makes 7 the
  // selected one and 9 its addition; under the old id 5 the 9 would be lost.
  sheet_view.selected_chart = ids.front();
  sheet_view.more_selected_objects = {ids.front(), std::vector<std::uint32_t>(ids.begin() + 1, ids.end())};
}

std::vector<view::PointF> selection_handles(const view::RectF& f) {
  const float mx = (f.left + f.right) / 2, my = (f.top + f.bottom) / 2;
  // The position in this list is the handle's number in object_drag.cpp, from 0 at the top middle
  // clockwise to 7 at the top left. Reordering it would break that match.
  return {{mx, f.top},    {f.right, f.top},   {f.right, my}, {f.right, f.bottom},
          {mx, f.bottom}, {f.left, f.bottom}, {f.left, my},  {f.left, f.top}};
}

void paint_selection_frame(view::Painter& p, const view::RectF& r) {
  // The frame lies one unit outside the object so it does not cover its edge; the handles are
  // centred on the edge itself, where object_handle_at looks for them.
  p.stroke_rect(view::RectF{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1},
                view::Stroke{1.0f, fixed_colours::kObjectFrame});
  std::vector<view::PointF> ring;
  for (const view::PointF& c : selection_handles(r)) {
    p.fill_circle(c, 4.0f, view::kWhite);
    ring.clear();
    // Going up to and including 16 brings the ring back to its first point, which closes the
    // circle.
    for (int k = 0; k <= 16; ++k) {
      const float a = static_cast<float>(k) * 6.2831853f / 16.0f;
      ring.push_back({c.x + 4.0f * std::cos(a), c.y + 4.0f * std::sin(a)});
    }
    p.stroke_polyline(ring, view::Stroke{1.0f, fixed_colours::kObjectHandleRing}, {});
  }
}

void paint_objects(view::Painter& p, ObjectLayer& layer, const ObjectPaintInput& in, const ObjectGridExtras& extras) {
  // The counters tell of one paint only, so they start from zero each time.
  layer.counters = ObjectLayerCounters{};
  // The measure belongs to the caller and is kept by address. It has to be set before any
  // sparkline or chart is drawn, as those measure their text through it.
  layer.chart_measure.set(&in.measure);
  layer.shape_texts.begin_paint();
  const model::Sheet* sheet = in.workbook && in.sheet_index < in.workbook->sheets.size()
                                  ? in.workbook->sheets[in.sheet_index].get()
                                  : nullptr;
  // Cleared before the early return, so a missing sheet does not leave the last sheet's objects in
  // the list.
  layer.placed.clear();
  if (sheet == nullptr) return;
  view::ClipScope cells(p, in.viewport.mirror_rect(in.viewport.cells_rect));
  // Sparklines belong to their cells and so are painted before the floating objects, which may
  // cover them.
  paint_sparklines(p, layer, in, *sheet);
  layer.placed = place_objects(in.viewport, *sheet);
  for (const PlacedObject& o : layer.placed) {
    // Strokes under the eraser are skipped here only; they stay in the placed list until the
    // delete command takes them off the sheet.
    const bool erased = std::find(extras.erased.begin(), extras.erased.end(), o.id) != extras.erased.end();
    if (!erased) paint_one(p, layer, in, extras, *sheet, o);
  }
  bool ranges_outlined = false;
  // Frames are painted in a second pass, so a selected object's handles can be seen even where
  // another object covers it.
  for (const PlacedObject& o : layer.placed) {
    const bool selected = in.selected == std::optional<std::uint32_t>(o.id) ||
                          std::find(extras.also_selected.begin(), extras.also_selected.end(), o.id) !=
                              extras.also_selected.end();
    if (!selected) continue;
    {
      view::ClipScope clip(p, o.clip);
      paint_selection_frame(p, o.rect);
    }
    // Once, whichever panes the chart shows in: the outlines go through every pane themselves.
    if (o.kind == ObjectKind::Chart && in.selected == std::optional<std::uint32_t>(o.id) && !ranges_outlined) {
      paint_chart_ranges(p, in.viewport, *sheet, sheet->charts[o.index]);
      ranges_outlined = true;
    }
  }
  // The anchors give an outline in every pane, while the plain rectangles know only one. They are
  // used when no anchors were passed, and never together, or outlines would be drawn twice.
  if (!extras.dragged_anchors.empty()) {
    // Where the release puts them, in each pane they would show in.
    for (const model::Anchor& a : extras.dragged_anchors) {
      for (const AnchorPart& part : anchor_parts(in.viewport, a)) {
        view::ClipScope clip(p, part.clip);
        paint_drag_outline(p, part.rect);
      }
    }
  } else {
    if (extras.dragged) paint_drag_outline(p, *extras.dragged);
    for (const view::RectF& r : extras.dragged_group) paint_drag_outline(p, r);
  }
  if (extras.marquee) paint_drag_outline(p, *extras.marquee);
  // A single point makes no line, just as ink_release sends no stroke for one.
  if (extras.ink_stroke.size() > 1) {
    view::ClipScope pane(p, extras.ink_clip);
    p.stroke_polyline(extras.ink_stroke, view::Stroke{extras.ink_width, fixed_colours::kInkPreview}, {});
  }
}

void retain_open_documents_charts(ObjectLayer& layer, const engine::Engine& engine) {
  std::vector<const model::Workbook*> open;
  open.reserve(engine.documents().size());
  // The chart cache is given the workbooks of all open documents, not only the active one, so
  // switching between documents does not cost their charts.
  for (const engine::Document& d : engine.documents()) open.push_back(d.workbook.get());
  layer.charts.retain_workbooks(open);
}

void paint_object_layer(std::shared_ptr<ObjectLayer>& objects, const grid::SheetViewParts& parts,
                        const EditSession& editing, view::Painter& painter, const view::TextMeasure& measure,
                        const grid::GridViewport& v, const Palette& palette) {
  // This runs before the check for an active document, so that closing the last document still
  // reaches the chart cache.
  retain_open_documents_charts(object_layer(objects), parts.engine);
  const engine::Document* doc = parts.engine.active_document();
  if (doc == nullptr || doc->workbook->active() == nullptr) return;
  ObjectLayer& layer = object_layer(objects);
  ObjectGridExtras extras;
  const std::vector<std::uint32_t> selected = selected_object_ids(parts.sheet_view);
  // The first selected id travels apart as ObjectPaintInput's selected; only the rest go in here.
  // The check for an empty list keeps begin() + 1 valid.
  if (!selected.empty()) extras.also_selected.assign(selected.begin() + 1, selected.end());
  // The preview is worked out from the drag's state at every paint, so it follows the current
  // scroll and zoom.
  grid::input::DragOutline preview =
      grid::input::drag_outline(grid::input::current_drag(parts.grid), v, *doc->workbook->active());
  extras.dragged = preview.object;
  extras.dragged_group = std::move(preview.group);
  extras.dragged_anchors = std::move(preview.anchors);
  extras.marquee = preview.marquee;
  extras.ink_stroke = std::move(preview.ink);
  extras.ink_clip = preview.ink_clip;
  // The preview is 2 sheet units wide and so thickens with the zoom.
  extras.ink_width = 2.0f * v.zoom;
  extras.erased = std::move(preview.erased);
  if (editing.text_box_edit && is_editing_text_box(editing, parts.engine, editing.text_box_edit->shape_id))
    extras.edited_text_box = editing.text_box_edit->shape_id;
  paint_objects(painter, layer,
                ObjectPaintInput{doc->workbook, doc->workbook->active_sheet, v, measure,
                                 parts.sheet_view.selected_chart, palette},
                extras);
}

std::optional<view::ImageView> ScreenCellPictures::picture(std::uint32_t row, std::uint32_t column) {
  const auto it = sheet_.cell_pictures.find(core::CellRef{row, column});
  // No picture at all gives nothing, which differs from the empty view returned below for one that
  // cannot be shown: the first leaves the cell's value to be drawn.
  if (it == sheet_.cell_pictures.end()) return std::nullopt;
  const float w = sheet_.col_width(column) * zoom_;
  const float h = sheet_.row_height(row) * zoom_;
  // The whole cell's size on the screen is passed on, so the picture can be decoded for it and not
  // at its full size.
  const io::DecodedPixels* px = cache_.get(it->second.data, cell_picture_limits(), picture_bound(w, h));
  // A picture that cannot be shown still hides the cell's value.
  if (px == nullptr) return view::ImageView{};
  return view::ImageView{px->rgba.data(), static_cast<int>(px->width), static_cast<int>(px->height)};
}

bool ScreenCellPictures::paint_picture(view::Painter& p, const view::RectF& cell, std::uint32_t row,
                                       std::uint32_t column) {
  const std::optional<view::ShownCellPicture> shown = view::shown_cell_picture(sheet_, row, column);
  if (!shown) return false;
  // True means that the cell is a picture cell, not that something was drawn. Cells out of view or
  // without size return here before any decoding, and their value still stays hidden.
  if (!(cell.width() > 0) || !(cell.height() > 0) || cell.intersect(p.clip()).empty()) return true;
  // Decoded at the size it is drawn: the whole cell's width or height, or
  // for a filled cell the picture's size that covers it.
  auto [w, h] = view::cell_picture_decode_size(cell.width(), cell.height(), 0, 0, shown->mode);
  if (shown->mode == view::CellPictureMode::Fill) {
    // Covering the cell depends on the picture's own proportions, which are read from its header
    // without decoding it. If the header cannot be read, the size from the cell alone is kept.
    const std::span<const std::uint8_t> bytes = shown->picture->bytes();
    if (const auto size = io::image_size_from_header(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
      std::tie(w, h) = view::cell_picture_decode_size(cell.width(), cell.height(), static_cast<float>(size->width),
                                                      static_cast<float>(size->height), shown->mode);
  }
  const io::DecodedPixels* px = cache_.get(shown->picture->data, cell_picture_limits(), picture_bound(w, h));
  // A picture that fills its cell may be larger than it, and this clip keeps the overhang off the
  // neighbours.
  view::ClipScope clip(p, cell);
  // A placeholder stands in for a picture that cannot be decoded, and the cell still counts as
  // painted.
  if (px == nullptr) {
    paint_picture_placeholder(p, cell);
  } else {
    view::paint_cell_picture(
        p, cell, view::ImageView{px->rgba.data(), static_cast<int>(px->width), static_cast<int>(px->height)},
        shown->mode);
  }
  return true;
}

}  // namespace tabloom::gui::objects
