// The cells the style galleries show: a sample workbook in the active
// workbook's theme and cell styles, with a small table of each built-in
// table style and a cell of each cell style, built on a private engine when
// a gallery first needs it and kept until the document, its theme or its
// cell styles change. The galleries paint these cells with the cell painter
// the grid uses, so a tile looks as the style will on the sheet.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "gui/i18n/language.h"
#include "view/painter.h"
#include "view/sheet_geometry.h"
#include "view/text_measure.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::gui {

struct GallerySamples {
  std::shared_ptr<const model::Workbook> workbook;  // the samples on its first sheet
  std::shared_ptr<const view::SheetGeometry> geometry;  // of that sheet
  std::vector<std::pair<std::string, core::RangeRef>> blocks;  // a style's name and the cells showing it
  // A cell style whose name holds a space has a second cell too, its name
  // on two lines broken at the space nearest its middle, in a cell of the
  // tile's shape; the one-line cell shrinks a long name to fit instead.
  struct TwoLines {
    std::string style;
    core::CellRef cell;
    std::string one_line;                // the name as the one-line cell shows it
    std::array<std::string, 2> lines;   // as the two-line cell shows it
  };
  std::vector<TwoLines> two_lines;
  // The block of a style; none when it has no sample.
  const core::RangeRef* block(std::string_view style) const;
  const TwoLines* two_line_sample(std::string_view style) const;
};

// "TableStyleLight1" … "TableStyleLight21", "TableStyleMedium1" … 28,
// "TableStyleDark1" … 11, in the gallery's order.
std::vector<std::string> built_in_table_styles();
// The cell styles the gallery offers, by section, each section named by its
// catalogue key ("Good, Bad and Neutral", "Cell Styles|Number Format").
const std::vector<std::pair<const char*, std::vector<const char*>>>& gallery_cell_styles();
// The name a built-in cell style's tile shows in the language ("Überschrift 1"
// for "Heading 1" in German); the style keeps its English name in the
// workbook and in the commands. A name the gallery does not offer stays as it is.
std::string shown_cell_style_name(i18n::Language language, std::string_view name);

// Runs no command on `engine` (the application's): the samples are built on
// an engine of their own, and again only when the key (the document, its
// theme, its cell styles, the interface language) changes.
const GallerySamples& table_style_samples(const engine::Engine& engine);
const GallerySamples& cell_style_samples(const engine::Engine& engine);
// The sample cells of `style` painted into `tile` with the grid's cell
// painter, scaled to fit and centred; false when the style has no sample.
// A cell style's name is drawn on two lines where that draws it larger than
// one line shrunk to the tile's width.
bool paint_gallery_sample(view::Painter& painter, const view::TextMeasure& measure, const GallerySamples& samples,
                          std::string_view style, const view::RectF& tile);
// Times the samples were built (for tests).
std::uint64_t gallery_sample_builds();

}  // namespace tabloom::gui
