// What floats over the cells of the grid: sparklines in their cells, then
// pictures, shapes and ink, charts and slicers, each placed at its anchor
// through the frame's GridViewport and painted through the view module's
// painter; the selected object's frame with its eight handles; the object
// under a point. On a right-to-left sheet each object is moved whole to its
// mirrored place and its contents are not reversed. Charts come from the
// chart module's cache (one scene per snapshot, chart and size, painted at
// the zoom), pictures from the one picture store. Toolkit-free.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/cache.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/internal/events.h"
#include "gui/objects/ink_texture.h"
#include "gui/objects/internal/picture_cache.h"
#include "gui/objects/internal/shape_paint.h"
#include "model/drawing.h"
#include "view/painter.h"
#include "view/sheet_paint.h"
#include "view/text_measure.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {
struct EditSession;
struct PaneHost;
struct SheetViewRequests;
struct TextBoxEditParts;
struct WindowRequests;
}

namespace tabloom::gui::grid {
struct SheetViewParts;
}

namespace tabloom::gui::objects {

enum class ObjectKind : std::uint8_t { Picture, Shape, Chart, Slicer };

// An object of the sheet on the screen this frame.
struct PlacedObject {
  ObjectKind kind = ObjectKind::Shape;
  std::uint32_t id = 0;
  std::size_t index = 0;  // in the sheet's list of its kind
  view::RectF rect;       // screen rectangle (mirrored on a right-to-left sheet)
  view::RectF clip;       // the pane it is seen through
};

// Chart texts measured with the window's text measure at the scene's size.
// Its address is part of the chart cache's key, so one lives as long as the layer.
class ChartTextMeasure final : public chart::TextMeasure {
 public:
  void set(const view::TextMeasure* measure) { measure_ = measure; }
  float measure(std::string_view text, float size, bool bold) const override;

 private:
  const view::TextMeasure* measure_ = nullptr;
};

struct ObjectLayerCounters {
  std::uint64_t charts_painted = 0;
  std::uint64_t sparklines_painted = 0;
  std::uint64_t sparklines_evaluated = 0;  // sources evaluated (once per snapshot)
  std::uint64_t pictures_painted = 0;
  std::uint64_t shapes_painted = 0;
  std::uint64_t slicers_painted = 0;
};

// The values of a sheet's sparklines, by sparkline index, kept while the
// workbook snapshot and sheet stay the same (the snapshot is held, so its
// address names it).
struct SparklineValues {
  std::shared_ptr<const model::Workbook> workbook;
  std::size_t sheet = 0;
  std::vector<std::optional<std::vector<std::optional<double>>>> by_index;
};

// The layer's state, kept by the application between frames.
struct ObjectLayer {
  // Up to 64 scenes (48 MiB) are kept, each under 12 MiB; the resolved
  // series, cheaper to keep and dearer to make (every formula of a series
  // is evaluated), for a sheet of a hundred charts scrolled up and down.
  chart::ChartCache charts{chart::ChartCacheLimits{64, 48u << 20, 12u << 20},
                           chart::ChartCacheLimits{256, 96u << 20, 12u << 20}};
  PictureCache pictures;
  BrushTextures brushes{pictures};  // ink brush textures, in the same store
  ChartTextMeasure chart_measure;
  SparklineValues sparkline_values;
  ShapeTextCache shape_texts;
  std::vector<PlacedObject> placed;  // the last painted frame's, in painting order
  ObjectLayerCounters counters;      // of the last painted frame
};

// The layer the application keeps, made at its first use.
ObjectLayer& object_layer(std::shared_ptr<ObjectLayer>& objects);

// The texture of `workbook` with that id among the window's brush textures
// (the layer's `brushes`), when the workbook has it and it can be used.
std::optional<view::ImageView> brush_texture(BrushTextures& brushes,
                                             const std::shared_ptr<const model::Workbook>& workbook,
                                             std::string_view texture_id);

// The screen rectangle of an anchor in the viewport (mirrored whole on a
// right-to-left sheet), at least one unit high; none for a negative width
// or a size that is not a finite number.
std::optional<view::RectF> anchor_rect(const grid::GridViewport& v, const model::Anchor& anchor);

// An anchored object's parts on the screen: one for each pane it shows in
// (the anchor cell's first), each placed by that pane's scroll and clipped
// to the pane. Without frozen rows or columns: one, clipped to the cells.
struct AnchorPart {
  view::RectF rect;  // the whole object as the pane places it (mirrored on a right-to-left sheet)
  view::RectF clip;  // the pane
};
std::vector<AnchorPart> anchor_parts(const grid::GridViewport& v, const model::Anchor& anchor);

// The sheet's objects that meet the cell area, in painting order (shapes
// and text boxes, pictures, charts, slicers); hidden ones are left out.
std::vector<PlacedObject> place_objects(const grid::GridViewport& v, const model::Sheet& sheet);

// The object a press at a screen point takes: slicers first, then charts
// (within 4 points of their edges), pictures, and shapes (within 3 points),
// each kind from the topmost down; only inside the cell area. `rect` is the
// object's own screen rectangle.
struct ObjectHit {
  std::string kind;  // "slicer", "chart", "image" or "shape"
  std::uint32_t id = 0;
  view::RectF rect;
  bool text_box = false;
  bool ink = false;
};
std::optional<ObjectHit> object_hit_at(const grid::GridViewport& v, const model::Sheet& sheet, view::PointF p);

// The kind text of an object of the sheet by id; none when no object has it.
std::optional<std::string> object_kind_of(const model::Sheet& sheet, std::uint32_t id);
// The anchor of the sheet's object of that kind and id.
std::optional<model::Anchor> object_anchor(const model::Sheet& sheet, std::string_view kind, std::uint32_t id);

// The selected objects of the active sheet: the selected one and those a
// Ctrl press added to it, in the order they were selected.
std::vector<std::uint32_t> selected_object_ids(const SheetViewRequests& sheet_view);
// Ctrl+press on an object: it joins the selection, or leaves it when it was in.
void toggle_selected_object(SheetViewRequests& sheet_view, std::uint32_t id);

// The eight handle points of a selection frame, numbered clockwise from the
// top middle (0) to the top-left corner (7).
std::vector<view::PointF> selection_handles(const view::RectF& frame);
// The frame of a selected object: a grey line just outside it and a white
// circle at each handle, the same size at every zoom.
void paint_selection_frame(view::Painter& painter, const view::RectF& r);

struct ObjectPaintInput {
  std::shared_ptr<const model::Workbook> workbook;
  std::size_t sheet_index = 0;
  const grid::GridViewport& viewport;
  const view::TextMeasure& measure;
  std::optional<std::uint32_t> selected;
  const Palette& palette = Palette::light();  // the interface's roles, for the slicers
};

// What the grid adds to a paint of the layer: objects added to the
// selection with Ctrl, and a drag under way (the object's outline where the
// release puts it, the pen's stroke so far in screen points, the strokes the
// eraser has taken, which are not drawn).
struct ObjectGridExtras {
  std::vector<std::uint32_t> also_selected;
  std::optional<view::RectF> dragged;
  std::vector<view::RectF> dragged_group;  // the objects a move takes along
  // Where the release puts the dragged object and those it takes along:
  // when given, each outline is drawn in every pane it reaches, as the
  // objects would be, instead of the rectangles above over all of them.
  std::vector<model::Anchor> dragged_anchors;
  std::optional<view::RectF> marquee;      // a selecting band
  std::vector<view::PointF> ink_stroke;
  view::RectF ink_clip;  // the pane the stroke is drawn in
  float ink_width = 2.0f;
  std::vector<std::uint32_t> erased;
  std::optional<std::uint32_t> edited_text_box;  // its editor shows its text
};

// Paints the layer into an unmirrored painter, clipped to the cell area.
void paint_objects(view::Painter& painter, ObjectLayer& layer, const ObjectPaintInput& in,
                   const ObjectGridExtras& extras = {});

// Forgets the charts of every snapshot that is not an open document's
// current one (a closed workbook's, an edited one's). Once a frame, before
// any chart is painted.
void retain_open_documents_charts(ObjectLayer& layer, const engine::Engine& engine);

// The application's entry: the active sheet's objects over the grid.
void paint_object_layer(std::shared_ptr<ObjectLayer>& objects, const grid::SheetViewParts& parts,
                        const EditSession& editing, view::Painter& painter, const view::TextMeasure& measure,
                        const grid::GridViewport& v, const Palette& palette);

// In-cell pictures of the active sheet drawn from the picture store. A
// cell whose formula is IMAGE("yxo-cell:B2"[, , 0 or 1]) shows B2's picture
// fitted (0) or filling the cell (1) when B2 has one; else a cell shows its
// own picture fitted. A picture that cannot be shown draws a grey picture
// icon; either way the value is not drawn. Nothing is decoded for a cell
// outside the painter's clip.
class ScreenCellPictures final : public view::CellPictureSource {
 public:
  ScreenCellPictures(PictureCache& cache, const model::Sheet& sheet, float zoom)
      : cache_(cache), sheet_(sheet), zoom_(zoom) {}
  std::optional<view::ImageView> picture(std::uint32_t row, std::uint32_t column) override;
  bool paint_picture(view::Painter& painter, const view::RectF& cell, std::uint32_t row, std::uint32_t column) override;

 private:
  PictureCache& cache_;
  const model::Sheet& sheet_;
  float zoom_;
};

}  // namespace tabloom::gui::objects
