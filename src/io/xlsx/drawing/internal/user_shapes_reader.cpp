// Chart annotation drawings (c:userShapes parts) read into sheet shapes and
// pictures over their chart.
#include "io/xlsx/drawing/internal/user_shapes_reader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "io/xlsx/drawing/internal/element_readers.h"
#include "io/xlsx/preserve/internal/chart_style.h"
#include "package/drawing/element_helpers.h"

namespace tabloom::io::xlsx {

namespace pd = package::drawing;

namespace {

// Finds a chart's annotation part, parses it and appends its contents to the sheet.
// read_chart_user_shapes loads the XML and runs one UserShapesReader, which walks the anchors,
// converts each to sheet coordinates with read_chart_user_shape_anchor and dispatches the objects
// inside. The object counter belongs to the reader and so covers one part, while the picture byte
// total and the object ids belong to the context and carry on from chart to chart. A skipped
// anchor or object leaves a warning and the walk continues until the object limit stops it.
constexpr double kMaxUserShapePosition = 1'000'000'000.0;

// Negative and NaN sizes fail the comparison and become 0, so every position in such a frame falls
// on its left or top edge.
double frame_size_or_zero(float value) { return value > 0.0f ? static_cast<double>(value) : 0.0; }
bool is_frame_fraction(double value) { return value >= 0.0 && value <= 1.0; }

bool has_parent_path_segment(std::string_view name) {
  std::size_t start = 0;
  // The bound is inclusive so that the segment after a trailing slash is examined as well. After
  // the last segment, start becomes size + 1 and the loop ends.
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    if (pd::is_parent_segment(name.substr(start, slash - start))) return true;
    start = slash + 1;
  }
  return false;
}

// Reads a single part in a single run, since the object counter is never reset. It holds
// references to the context, the sheet and the chart's anchor, which must outlive it; the part
// name and relationships are its own.
class UserShapesReader {
 public:
  UserShapesReader(WorkbookReadContext& context, std::string_view part_name, const model::Anchor& chart_anchor,
                   model::Sheet& sheet, std::vector<Relationship> relationships)
      : context_(context),
        part_(part_name),
        chart_anchor_(chart_anchor),
        sheet_(sheet),
        relationships_(std::move(relationships)) {}

  void run(const XmlElement& root) {
    for (const XmlElement& element : root.children) {
      // Tested per anchor and again per object. Both tests leave the whole walk, so the limit
      // warning is pushed once, and a part with exactly 256 objects and no further anchor ends
      // without it.
      if (limit_reached()) return;
      const auto anchor = read_chart_user_shape_anchor(sheet_, chart_anchor_, element);
      if (!anchor) {
        context_.warnings.push("unsupported or invalid chart drawing anchor was skipped (" + part_ + ")");
        continue;
      }
      for (const XmlElement& object : element.children) {
        const std::string_view name = object.name;
        // These children describe placement or client data. Without this test they would use up
        // the object limit and be reported as unsupported.
        if (name == "from" || name == "to" || name == "ext" || name == "clientData") continue;
        if (limit_reached()) return;
        // Counted before reading, so skipped objects also use a slot and warnings number objects
        // from 1. Objects under a rejected anchor are not counted.
        ++objects_;
        read_object(object, *anchor);
      }
    }
  }

 private:
  void warn(std::string_view what) { context_.warnings.push(object_warning(what, part_, objects_)); }

  bool limit_reached() {
    if (objects_ < kMaxUserShapeObjects) return false;
    context_.warnings.push("chart user-shapes part " + part_ + " exceeds the " + std::to_string(kMaxUserShapeObjects) +
                           "-object import limit; remaining objects were skipped");
    return true;
  }

  void read_object(const XmlElement& object, const model::Anchor& anchor) {
    const std::string_view name = object.name;
    if (name == "sp" || name == "cxnSp") {
      auto shape = read_drawing_shape(object, anchor);
      if (!shape) {
        warn("unsupported chart shape was skipped");
        return;
      }
      // The reader leaves the id at 0; taking one only after success means skipped shapes use up
      // no ids.
      shape->id = context_.take_object_id();
      sheet_.shapes.push_back(std::move(*shape));
    } else if (name == "pic") {
      read_picture(object, anchor);
    } else if (name == "grpSp") {
      warn("grouped chart shapes are not supported and were skipped");
    } else {
      warn("unsupported chart drawing object " + std::string(name) + " was skipped");
    }
  }

  void read_picture(const XmlElement& picture, const model::Anchor& anchor) {
    const auto embed = pd::picture_embed(picture);
    if (!embed) {
      warn("chart picture without embedded image data was skipped");
      return;
    }
    const Relationship* relationship = pd::internal_relationship(relationships_, *embed);
    if (!relationship) {
      warn("chart picture relationship was missing or external");
      return;
    }
    const std::string target = package::normalize_part_name(relationship->target);
    // The prefix test alone would accept a name such as "xl/media/../workbook.xml", so parent
    // segments are refused separately.
    if (!target.starts_with("xl/media/") || has_parent_path_segment(target)) {
      warn("chart picture target was outside the media directory and skipped");
      return;
    }
    const std::uint64_t used = context_.user_shape_picture_bytes;
    // The read below is capped by the smaller of the per-picture limit and what is left for the
    // workbook. With 120 MiB used, 8 MiB remain: a 10 MiB picture is skipped with a warning, yet a
    // later 5 MiB one still fits.
    const std::uint64_t room = budget_room(kMaxUserShapePictureBytesPerWorkbook, used);
    if (room == 0) {
      context_.warnings.push(
          "chart user-shape images exceeded the 128 MiB workbook import limit; later images were skipped");
      return;
    }
    auto bytes = package::read_package_part(context_.package, target, std::min(kMaxUserShapePictureBytes, room));
    if (!bytes.ok()) {
      if (is_too_large(bytes.error())) {
        warn("chart picture " + target + " exceeded its image-size budget and was skipped");
      } else {
        context_.warnings.push(object_warning("chart picture " + target + " could not be read and was skipped", part_,
                                              objects_) +
                               ": " + bytes.error().text);
      }
      return;
    }
    if (!bytes->has_value()) {
      warn("chart picture " + target + " is missing");
      return;
    }
    // Charged only after a successful read, so failed or missing pictures cost nothing. A picture
    // referenced twice is read and charged twice.
    context_.user_shape_picture_bytes = add_saturating(used, (*bytes)->size());
    if ((*bytes)->empty()) {
      warn("chart picture " + target + " was empty and skipped");
      return;
    }
    model::Image image;
    image.id = context_.take_object_id();
    image.anchor = anchor;
    image.data = model::make_shared_bytes(std::move(**bytes));
    image.mime = media_mime_type(target);
    image.alt = std::string(pd::picture_description(picture).value_or(""));
    sheet_.images.push_back(std::move(image));
  }

  WorkbookReadContext& context_;
  std::string part_;
  const model::Anchor& chart_anchor_;
  model::Sheet& sheet_;
  std::vector<Relationship> relationships_;
  std::size_t objects_ = 0;
};

}  // namespace

XlsxResult<void> read_chart_user_shapes(WorkbookReadContext& context, std::string_view chart_part,
                                        const model::Chart& chart, model::Sheet& sheet) {
  const auto targets = chart_user_shape_targets(context, chart_part);
  // A chart without user shapes is the normal case and gives no warning. When several targets are
  // listed, only the first is read.
  if (!targets || targets->empty()) return {};
  const std::string& part = targets->front();
  auto bytes = package::read_package_part(context.package, part, kMaxUserShapesPartBytes);
  if (!bytes.ok()) {
    // An oversized part is the one failure returned to the caller; other read errors become
    // warnings and the chart simply loses its annotations.
    if (is_too_large(bytes.error())) return std::move(bytes).take_error();
    context.warnings.push("chart user-shapes part " + part + " was skipped: " + bytes.error().text);
    return {};
  }
  if (!bytes->has_value()) {
    context.warnings.push("chart user-shapes part " + part + " is missing; chart annotations were not imported");
    return {};
  }
  // A view into the buffer held by bytes, which must therefore stay alive while the text is
  // parsed.
  const std::string_view text(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size());
  auto root = XmlElement::parse(text);
  if (!root.ok()) {
    context.warnings.push("chart user-shapes part " + part + " has invalid XML and was skipped: " + root.error().text);
    return {};
  }
  UserShapesReader(context, part, chart.anchor, sheet, read_chart_drawing_relationships(context, part)).run(*root);
  return {};
}

std::optional<model::Anchor> read_chart_user_shape_anchor(const model::Sheet& sheet,
                                                          const model::Anchor& chart_anchor,
                                                          const XmlElement& element) {
  const double left = sheet.col_offset(chart_anchor.cell.col) + static_cast<double>(chart_anchor.dx);
  const double top = sheet.row_offset(chart_anchor.cell.row) + static_cast<double>(chart_anchor.dy);
  const double frame_width = frame_size_or_zero(chart_anchor.width);
  const double frame_height = frame_size_or_zero(chart_anchor.height);
  const XmlElement* from_element = element.child("from");
  if (!from_element) return std::nullopt;
  const pd::ChartPosition from = pd::chart_anchor_position(*from_element);
  // Positions are fractions of the chart frame. NaN fails the range test too, so it is rejected
  // here.
  if (!from.x || !from.y || !is_frame_fraction(*from.x) || !is_frame_fraction(*from.y)) return std::nullopt;
  const double x = left + frame_width * *from.x;
  const double y = top + frame_height * *from.y;
  double width = 0.0;
  double height = 0.0;
  if (element.name == "relSizeAnchor") {
    const XmlElement* to_element = element.child("to");
    if (!to_element) return std::nullopt;
    const pd::ChartPosition to = pd::chart_anchor_position(*to_element);
    // The end may equal the start, giving a zero size, but may not precede it. For a frame at left
    // 100 and 400 wide, from 0.25 to 0.75 gives x = 200 and width = 200.
    if (!to.x || !to.y || *to.x < *from.x || *to.x > 1.0 || *to.y < *from.y || *to.y > 1.0) return std::nullopt;
    width = (*to.x - *from.x) * frame_width;
    height = (*to.y - *from.y) * frame_height;
  } else if (element.name == "absSizeAnchor") {
    const XmlElement* ext = element.child("ext");
    if (!ext) return std::nullopt;
    std::tie(width, height) = read_ext_size(ext);
  } else {
    return std::nullopt;
  }
  // The finite test matters: a NaN end position passes the comparisons above and is caught here
  // through the width or height. Negative positions, possible when the chart's own offset is
  // negative, are refused as well.
  const auto within = [](double value, double most) { return std::isfinite(value) && value >= 0.0 && value <= most; };
  if (!within(x, kMaxUserShapePosition) || !within(y, kMaxUserShapePosition) || !within(width, pd::kMaxSheetUnits) ||
      !within(height, pd::kMaxSheetUnits)) {
    return std::nullopt;
  }
  model::Anchor anchor;
  anchor.cell = core::CellRef{sheet.row_at_offset(y), sheet.col_at_offset(x)};
  // The offset is what remains of x past the start of the chosen column: if that column starts at
  // 192, x = 200 gives 8. Clamping keeps a small rounding difference from producing a negative
  // offset.
  anchor.dx = static_cast<float>(std::clamp(x - sheet.col_offset(anchor.cell.col), 0.0, pd::kMaxSheetUnits));
  anchor.dy = static_cast<float>(std::clamp(y - sheet.row_offset(anchor.cell.row), 0.0, pd::kMaxSheetUnits));
  anchor.width = static_cast<float>(width);
  anchor.height = static_cast<float>(height);
  anchor.mode = model::AnchorMode::MoveAndSize;
  return anchor;
}

}  // namespace tabloom::io::xlsx
