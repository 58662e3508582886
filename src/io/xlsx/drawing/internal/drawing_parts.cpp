// A sheet's drawing in the package: media, chart, chart style, InkML and
// drawing parts, numbered across the save, their content types and
// relationships, in the order that fixes the relationship ids.
#include "io/xlsx/drawing/internal/drawing_parts.h"

#include <span>
#include <string_view>
#include <vector>

#include "io/xlsx/chart/internal/chart_style_parts.h"
#include "io/xlsx/chart/internal/chart_writer.h"
#include "io/xlsx/chart/internal/chartex.h"
#include "io/xlsx/drawing/internal/drawing_writer.h"
#include "io/xlsx/ink/internal/ink_strokes.h"
#include "io/xlsx/ink/internal/inkml.h"
#include "package/opc/relationships.h"

namespace tabloom::io::xlsx {

namespace {

constexpr std::string_view kDrawingContentType = "application/vnd.openxmlformats-officedocument.drawing+xml";
constexpr std::string_view kChartContentType =
    "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
constexpr std::string_view kChartExContentType = "application/vnd.ms-office.chartex+xml";
constexpr std::string_view kChartStyleContentType = "application/vnd.ms-office.chartstyle+xml";
constexpr std::string_view kChartColorsContentType = "application/vnd.ms-office.chartcolorstyle+xml";
// These three types are passed as full URIs to add_typed; the other relationships here go through
// add or add_external under a short name such as "image".
constexpr std::string_view kChartExRelationship =
    "http://schemas.microsoft.com/office/2014/relationships/chartEx";
constexpr std::string_view kChartStyleRelationship =
    "http://schemas.microsoft.com/office/2011/relationships/chartStyle";
constexpr std::string_view kChartColorsRelationship =
    "http://schemas.microsoft.com/office/2011/relationships/chartColorStyle";

// Views the same memory without copying, so the bytes must outlive the returned text.
std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A kept style or colour text; none when nothing was kept.
std::optional<std::string_view> non_empty(const std::string& text) {
  // The view borrows from the caller's string, which must stay alive while the view is used.
  if (text.empty()) return std::nullopt;
  return text;
}

// The cell a target names after its "#" and sheet: "#'My Sheet'!B2" gives
// "B2". The last "!" splits, since a quoted sheet name may hold one.
std::string_view target_cell(std::string_view target) {
  // Without a "#" there is no cell: a plain "B2" gives an empty result, and the link then goes to
  // the sheet alone.
  const std::size_t hash = target.find('#');
  if (hash == std::string_view::npos) return {};
  std::string_view cell = target.substr(hash + 1);
  // For "#'A!B'!C3" the last "!" is the one before C3, so "C3" remains. A target without "!", such
  // as "#C3", keeps all that follows the "#".
  if (const std::size_t bang = cell.rfind('!'); bang != std::string_view::npos) cell.remove_prefix(bang + 1);
  while (cell.starts_with('#')) cell.remove_prefix(1);
  return cell;
}

// One save of one sheet's drawing: the package, the drawing's relationships,
// the object list and, beside it, what each entry is called in a warning.
class DrawingAssembly {
 public:
  // Dereferences the sheet unchecked, so the index must be valid; write_drawing_parts tests it
  // before building an assembly.
  DrawingAssembly(const model::Workbook& workbook, std::size_t sheet_index, PackageWriter& package)
      : workbook_(workbook),
        sheet_index_(sheet_index),
        sheet_(*workbook.sheet(sheet_index)),
        package_(package) {}

  // Runs once per assembly, since the lists are never cleared. The objects come first because
  // adding them fills both the object list and the relationships that the later steps write out.
  // Pictures, then charts, then shapes is the order that sets the relationship ids.
  std::string write(Relationships& sheet_relationships) {
    const std::string number = std::to_string(++package_.counters.drawings);
    // The position is the place in the sheet's own list, so a picture keeps its number in warnings
    // even when an earlier one was left out.
    for (std::size_t i = 0; i < sheet_.images.size(); ++i) add_picture(sheet_.images[i], i + 1);
    for (std::size_t i = 0; i < sheet_.charts.size(); ++i) add_chart(sheet_.charts[i], i + 1);
    for (std::size_t i = 0; i < sheet_.shapes.size(); ++i) add_shape(sheet_.shapes[i], i + 1);

    std::vector<std::size_t> left_out;
    const std::string name = "xl/drawings/drawing" + number + ".xml";
    // The writer reports the objects it had to drop as indexes into objects_, which is why labels_
    // must stay in step with it.
    package_.add_part(name, write_drawing_part(sheet_, workbook_.theme, objects_, &left_out),
                      kDrawingContentType);
    for (const std::size_t i : left_out) warn(labels_[i] + " could not be written and was left out");
    // A drawing that refers to no other part, such as one of plain shapes without links, gets no
    // relationships part.
    if (!relationships_.empty()) {
      package_.add_part(package::relationships_part_name(name), relationships_.to_xml(), std::nullopt);
    }
    // This id belongs to the worksheet's relationships, not to the drawing's own list kept in
    // relationships_.
    return sheet_relationships.add("drawing", "../drawings/drawing" + number + ".xml");
  }

 private:
  void warn(std::string_view text) {
    package_.warnings.push("sheet \"" + sheet_.name + "\": " + std::string(text));
  }

  // None has two causes: the object has no link, which is silent, or the link cannot be written,
  // which warns. Either way the object itself is still saved.
  std::optional<std::string> hyperlink(const std::optional<model::DrawingHyperlink>& link,
                                       std::string_view object) {
    if (!link) return std::nullopt;
    std::optional<std::string> text = drawing_hyperlink_xml(workbook_, relationships_, *link);
    if (!text) {
      const std::string to =
          link->internal_sheet ? "sheet \"" + *link->internal_sheet + "\"" : link->target.value_or("");
      warn("the hyperlink of " + std::string(object) + " to " + to + " could not be saved and was left out");
    }
    return text;
  }

  void add_picture(const model::Image& image, std::size_t position) {
    const std::string label = "picture " + std::to_string(position);
    const std::span<const std::uint8_t> bytes = image.bytes();
    // Leaves before the image counter, objects_ and labels_ change, so a skipped picture causes no
    // gap in the file numbers and no shift between the two lists.
    if (bytes.empty()) {
      warn(label + " has no image data and was left out");
      return;
    }
    const std::string_view extension = media_extension(image.mime, bytes);
    const std::string file =
        "image" + std::to_string(++package_.counters.images) + "." + std::string(extension);
    // The content type is registered for the extension, so the media part is added without one of
    // its own.
    package_.add_default_content_type(extension, image_content_type(extension));
    package_.add_part("xl/media/" + file, as_text(bytes), std::nullopt);
    // Done in a statement of its own, so the image relationship always comes before the one its
    // hyperlink may add.
    std::string id = relationships_.add("image", "../media/" + file);
    objects_.emplace_back(DrawingPicture{&image, std::move(id), hyperlink(image.hyperlink, label)});
    labels_.push_back(label);
  }

  void add_chart(const model::Chart& chart, std::size_t position) {
    // Classic and extended charts share one counter: an extended chart after chart1.xml becomes
    // chartEx2.xml. That also keeps the style and colour part names, built from the same number,
    // from colliding.
    const std::string n = std::to_string(++package_.counters.charts);
    std::string id;
    if (is_extended_chart_kind(chart.kind)) {
      const std::string name = "xl/charts/chartEx" + n + ".xml";
      package_.add_part(name, write_chartex_part(workbook_, sheet_index_, chart, package_.chart_data),
                        kChartExContentType);
      // An extended chart always has both, generated when none was kept.
      add_style_parts(name, n, chart.style_part.empty() ? write_chart_style_part() : chart.style_part,
                      chart.color_style_part.empty() ? write_chart_colors_part() : chart.color_style_part);
      id = relationships_.add_typed(kChartExRelationship, "../charts/chartEx" + n + ".xml");
    } else {
      const std::string name = "xl/charts/chart" + n + ".xml";
      package_.add_part(name, write_chart_part(workbook_, sheet_index_, chart), kChartContentType);
      // A classic chart gets only the parts that were kept; nothing is generated for it, unlike
      // the extended kind above.
      add_style_parts(name, n, non_empty(chart.style_part), non_empty(chart.color_style_part));
      id = relationships_.add("chart", "../charts/chart" + n + ".xml");
    }
    objects_.emplace_back(DrawingChart{&chart, std::move(id)});
    labels_.push_back("chart " + std::to_string(position));
  }

  // The style and colour parts beside chart part `chart_name`, each when
  // given, and the chart's relationships to them.
  void add_style_parts(const std::string& chart_name, const std::string& n,
                       std::optional<std::string_view> style, std::optional<std::string_view> colors) {
    // These relationships belong to the chart part, not to the drawing. Their targets are bare
    // file names because the style and colour parts sit in the chart's own folder.
    Relationships chart_relationships;
    if (style) {
      package_.add_part("xl/charts/style" + n + ".xml", *style, kChartStyleContentType);
      chart_relationships.add_typed(kChartStyleRelationship, "style" + n + ".xml");
    }
    if (colors) {
      package_.add_part("xl/charts/colors" + n + ".xml", *colors, kChartColorsContentType);
      chart_relationships.add_typed(kChartColorsRelationship, "colors" + n + ".xml");
    }
    if (chart_relationships.empty()) return;
    package_.add_part(package::relationships_part_name(chart_name), chart_relationships.to_xml(),
                      std::nullopt);
  }

  void add_shape(const model::Shape& shape, std::size_t position) {
    // A shape of kind Ink without stroke data still counts as ink in its label, but is written as
    // an ordinary shape below.
    const bool ink = shape.ink || shape.kind == model::ShapeKind::Ink;
    const std::string label = "shape " + std::to_string(position) + (ink ? " (an ink stroke)" : "");
    // Built ahead of the ink parts, so a hyperlink's relationship precedes the customXml and image
    // ones. Just one of the two exits below moves it into an object.
    std::optional<std::string> link = hyperlink(shape.hyperlink, label);
    // One label serves both exits, as each adds exactly one object.
    labels_.push_back(label);
    if (shape.ink) {
      // When no InkML can be made, control falls through to the ordinary shape. The ink counter
      // moves only on success, so the numbers have no gaps.
      if (std::optional<InkmlStroke> stroke = write_inkml(shape, workbook_.theme)) {
        const std::string k = std::to_string(++package_.counters.ink);
        // The stroke and its fallback picture share the number k: ink3.xml goes with ink3.png.
        package_.add_part("xl/customXml/ink" + k + ".xml", stroke->inkml, kInkmlContentType);
        package_.add_default_content_type("png", "image/png");
        package_.add_part("xl/media/ink" + k + ".png", as_text(stroke->png), std::nullopt);
        std::string ink_id = relationships_.add("customXml", "../customXml/ink" + k + ".xml");
        std::string picture_id = relationships_.add("image", "../media/ink" + k + ".png");
        objects_.emplace_back(DrawingInk{&shape, std::move(ink_id), std::move(picture_id), std::move(link)});
        return;
      }
    }
    objects_.emplace_back(DrawingShape{&shape, std::move(link)});
  }

  const model::Workbook& workbook_;
  std::size_t sheet_index_;
  const model::Sheet& sheet_;
  PackageWriter& package_;
  Relationships relationships_;
  // Entries point at the pictures, charts and shapes inside workbook_, so the workbook must not
  // change until write returns.
  std::vector<DrawingObject> objects_;
  std::vector<std::string> labels_;  // parallel to objects_
};

}  // namespace

std::optional<std::string> write_drawing_parts(const model::Workbook& workbook, std::size_t sheet_index,
                                               PackageWriter& package, Relationships& sheet_relationships) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  // Returns before any counter moves, so a sheet without objects uses up no drawing number.
  if (sheet == nullptr || (sheet->images.empty() && sheet->charts.empty() && sheet->shapes.empty())) {
    return std::nullopt;
  }
  // Each sheet gets a fresh assembly and so an empty relationship list, while the part numbers run
  // on in the package's counters.
  return DrawingAssembly(workbook, sheet_index, package).write(sheet_relationships);
}

std::optional<std::string> drawing_hyperlink_xml(const model::Workbook& workbook,
                                                 Relationships& drawing_relationships,
                                                 const model::DrawingHyperlink& hyperlink) {
  // An empty target counts as a missing one in all the cases below.
  const bool has_target = hyperlink.target && !hyperlink.target->empty();
  const std::string_view target = has_target ? std::string_view(*hyperlink.target) : std::string_view();
  if (hyperlink.external) {
    if (!has_target) return write_hlink_click(hyperlink, std::nullopt);
    return write_hlink_click(hyperlink, drawing_relationships.add_external("hyperlink", target));
  }
  if (hyperlink.internal_sheet) {
    // The sheet is looked up by name at save time, so the link follows it to its present position.
    // An unknown name yields none, which the assembly turns into a warning.
    const std::optional<std::size_t> index = workbook.sheet_index_by_name(*hyperlink.internal_sheet);
    if (!index) return std::nullopt;
    const std::string_view cell = target_cell(target);
    // Part names count from 1, so this relies on worksheet parts being numbered by their place in
    // the workbook. For the sheet at index 1 and target "#'My Sheet'!B2" the result is
    // "../worksheets/sheet2.xml#B2".
    std::string part = "../worksheets/sheet" + std::to_string(*index + 1) + ".xml";
    if (!cell.empty()) part += "#" + std::string(cell);
    return write_hlink_click(hyperlink, drawing_relationships.add("hyperlink", part));
  }
  // These links need no relationship: no target, one starting with "#", or one without a slash,
  // such as "Sheet1!A1". The "#" test comes first, so "#a/b" passes despite its slash, while
  // "docs/a.txt" gives none.
  if (!has_target || target.starts_with('#') || target.find_first_of("/\\") == std::string_view::npos) {
    return write_hlink_click(hyperlink, std::nullopt);
  }
  return std::nullopt;
}

}  // namespace tabloom::io::xlsx
