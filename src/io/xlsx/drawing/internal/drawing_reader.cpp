// The drawing part walk: anchors, pictures, chart frames, shapes, simple
// groups, ink content parts and the hyperlinks of objects.
#include "io/xlsx/drawing/internal/drawing_reader.h"

#include <algorithm>
#include <utility>

#include "core/unicode.h"
#include "formula/printer.h"
#include "io/xlsx/chart/internal/chart_reader.h"
#include "io/xlsx/chart/internal/chartex.h"
#include "io/xlsx/drawing/internal/element_readers.h"
#include "io/xlsx/drawing/internal/user_shapes_reader.h"
#include "io/xlsx/ink/internal/inkml.h"
#include "io/xlsx/preserve/internal/chart_style.h"
#include "package/drawing/element_helpers.h"
#include "package/drawing/ink_shapes.h"
#include "package/xml/number.h"

namespace tabloom::io::xlsx {

namespace pd = package::drawing;

namespace {

constexpr std::size_t kMaxDrawingGroupMembers = 1024;
constexpr std::string_view kGroupedLinkDropped =
    "a grouped shape hyperlink to an unsupported internal package part was dropped";

// The anchor at a marker's cell and offsets, with no size yet.
model::Anchor anchor_at_marker(const pd::MarkerPosition& marker) {
  model::Anchor anchor;
  anchor.cell = core::CellRef{marker.row, marker.col};
  anchor.dx = marker.col_offset;
  anchor.dy = marker.row_offset;
  return anchor;
}

float nonnegative_span(double from, double to) { return static_cast<float>(std::max(to - from, 0.0)); }

model::AnchorMode anchor_edit_mode(std::optional<std::string_view> edit_as) {
  if (edit_as == "absolute") return model::AnchorMode::Absolute;
  if (edit_as == "oneCell") return model::AnchorMode::MoveOnly;
  return model::AnchorMode::MoveAndSize;
}

// A part the package declares as an image (or, when it declares nothing for
// it, whose extension names an image format): pictures never carry the bytes
// of a workbook, worksheet or other XML part.
bool is_declared_image_part(WorkbookReadContext& context, std::string_view part_name) {
  const auto declared = declared_content_type(context, part_name);
  const std::string type = declared ? core::to_ascii_lower(*declared) : media_mime_type(part_name);
  return type.starts_with("image/");
}

// The object's `hidden` flag, on the `cNvPr` of its non-visual properties
// (`nvSpPr`, `nvPicPr`, `nvGraphicFramePr`, `nvGrpSpPr`, ...).
bool hidden_object(const XmlElement& object) {
  for (const XmlElement& child : object.children) {
    if (!child.name.starts_with("nv")) continue;
    const XmlElement* c_nv_pr = child.child("cNvPr");
    if (c_nv_pr == nullptr) continue;
    const std::optional<std::string_view> hidden = c_nv_pr->attr("hidden");
    return hidden && package::parse_xml_bool(*hidden).value_or(false);
  }
  return false;
}

bool is_cell_anchor_detail(std::string_view name) {
  return name == "from" || name == "to" || name == "pos" || name == "ext" || name == "clientData";
}

class DrawingPartReader {
 public:
  DrawingPartReader(WorkbookReadContext& context, std::string_view part_name, model::Sheet& sheet,
                    std::vector<Relationship> relationships)
      : context_(context), part_(part_name), sheet_(sheet), relationships_(std::move(relationships)) {}

  XlsxResult<void> run(const XmlElement& root) {
    for (const XmlElement& element : root.children) {
      ++object_;
      const auto anchor = read_drawing_anchor(element, sheet_);
      if (!anchor) {
        warn("unsupported drawing anchor was skipped");
        continue;
      }
      YXO_XLSX_TRY(read_anchor_objects(element, *anchor));
    }
    return {};
  }

 private:
  void warn(std::string_view what) { context_.warnings.push(object_warning(what, part_, object_)); }

  XlsxResult<void> read_anchor_objects(const XmlElement& anchor_element, const model::Anchor& anchor) {
    for (const XmlElement& child : anchor_element.children) {
      if (child.name != "AlternateContent") {
        YXO_XLSX_TRY(read_object(child, anchor));
        continue;
      }
      const XmlElement* branch = nullptr;
      if (const XmlElement* content_part = pd::alternate_content_part(child)) {
        if (read_ink(*content_part, anchor)) continue;
        warn("native ink part was missing, undeclared, or unsupported; its picture fallback was used");
        branch = child.child("Fallback");
      } else {
        branch = pd::alternate_content_branch(child);
      }
      if (!branch) continue;
      for (const XmlElement& object : branch->children) YXO_XLSX_TRY(read_object(object, anchor));
    }
    return {};
  }

  XlsxResult<void> read_object(const XmlElement& element, const model::Anchor& anchor) {
    const std::string_view name = element.name;
    if (name == "pic") return read_picture(element, anchor);
    if (name == "graphicFrame") return read_graphic_frame(element, anchor);
    if (name == "sp" || name == "cxnSp") {
      add_shape(element, anchor, "an unsupported shape was skipped",
                pd::unsupported_link_warning(part_, object_));
    } else if (name == "grpSp") {
      read_group(element, anchor);
    } else if (!is_cell_anchor_detail(name)) {
      warn("unsupported drawing object " + std::string(name) + " was skipped");
    }
    return {};
  }

  // The object's hyperlink, dropped with `dropped_warning` when it leads to
  // a package part this program cannot follow.
  std::optional<model::DrawingHyperlink> object_hyperlink(const XmlElement* c_nv_pr, std::string_view dropped_warning) {
    auto link = read_drawing_hyperlink(c_nv_pr, relationships_, context_.sheet_names_by_part);
    if (!link || !leads_to_unsupported_part(*link)) return link;
    context_.warnings.push(std::string(dropped_warning));
    return std::nullopt;
  }

  bool read_ink(const XmlElement& content_part, const model::Anchor& anchor) {
    if (!ink_parts_read_) {
      ink_parts_ = read_inkml_part_names(context_.package);
      ink_parts_read_ = true;
    }
    auto shape = read_inkml(context_, relationships_, content_part, ink_parts_, anchor);
    if (!shape) return false;
    shape->id = context_.take_object_id();
    shape->hyperlink = object_hyperlink(content_part.child_path({"nvContentPartPr", "cNvPr"}),
                                        pd::unsupported_link_warning(part_, object_));
    shape->hidden = hidden_object(content_part);
    sheet_.shapes.push_back(std::move(*shape));
    return true;
  }

  XlsxResult<void> read_picture(const XmlElement& picture, const model::Anchor& anchor) {
    const auto embed = pd::picture_embed(picture);
    if (!embed) {
      warn("a picture without embedded image data was skipped");
      return {};
    }
    const Relationship* relationship = pd::internal_relationship(relationships_, *embed);
    if (!relationship) {
      warn("a linked or missing picture relationship was skipped");
      return {};
    }
    if (relationship->kind != "image") {
      warn("a picture whose relationship is not an image relationship was skipped");
      return {};
    }
    const std::string& target = relationship->target;
    if (!package::package_has_part(context_.package, target)) {
      warn("picture " + target + " is missing from the package and was skipped");
      return {};
    }
    if (!is_declared_image_part(context_, target)) {
      warn("picture " + target + " is not an image part and was skipped");
      return {};
    }
    auto bytes = package::read_package_part_default(context_.package, target);
    if (!bytes.ok()) {
      if (is_too_large(bytes.error())) return std::move(bytes).take_error();
      context_.warnings.push(object_warning("picture " + target + " could not be read and was skipped", part_, object_) +
                             ": " + bytes.error().text);
      return {};
    }
    if (!bytes->has_value()) {
      warn("picture " + target + " is missing from the package and was skipped");
      return {};
    }
    model::Image image;
    image.alt = std::string(pd::picture_description(picture).value_or(""));
    image.hyperlink =
        object_hyperlink(picture.child_path({"nvPicPr", "cNvPr"}), pd::unsupported_link_warning(part_, object_));
    image.id = context_.take_object_id();
    image.anchor = anchor;
    image.data = model::make_shared_bytes(std::move(**bytes));
    image.mime = media_mime_type(target);
    image.hidden = hidden_object(picture);
    sheet_.images.push_back(std::move(image));
    return {};
  }

  XlsxResult<void> read_graphic_frame(const XmlElement& frame, const model::Anchor& anchor) {
    const XmlElement* data = frame.child_path({"graphic", "graphicData"});
    if (!data) {
      warn("a drawing frame without graphic data was skipped");
      return {};
    }
    const std::string_view uri = data->attr("uri").value_or("");
    const bool extended = uri.find("chartex") != std::string_view::npos;
    const auto id = pd::chart_relationship_id(*data);
    if (!id) {
      warn(extended || uri.find("chartEx") != std::string_view::npos
               ? "an extended chart without its chart part was skipped"
               : "an embedded object (SmartArt, OLE…) was skipped");
      return {};
    }
    const Relationship* relationship = pd::internal_relationship(relationships_, *id);
    if (!relationship) {
      warn("a chart without an embedded chart part was skipped");
      return {};
    }
    const std::string& target = relationship->target;
    auto root = read_optional_xml_part(context_, target);
    if (!root.ok()) return std::move(root).take_error();
    if (!root->has_value()) {
      warn("chart " + target + " is missing from the package and was skipped");
      return {};
    }
    std::optional<model::Chart> chart = extended ? read_chartex_part(**root) : read_chart_part(**root);
    if (!chart) {
      warn("chart " + target + " has no supported plot and was skipped");
      return {};
    }
    chart->id = context_.take_object_id();
    chart->anchor = anchor;
    chart->hidden = hidden_object(frame);
    keep_chart_style_parts(context_, target, *chart);
    YXO_XLSX_TRY(read_chart_user_shapes(context_, target, *chart, sheet_));
    sheet_.charts.push_back(std::move(*chart));
    return {};
  }

  // A member of a hidden group is hidden with it.
  void add_shape(const XmlElement& element, const model::Anchor& anchor, std::string_view unsupported,
                 std::string_view link_dropped, bool in_hidden_group = false) {
    auto shape = read_drawing_shape(element, anchor);
    if (!shape) {
      warn(unsupported);
      return;
    }
    shape->id = context_.take_object_id();
    shape->hyperlink = object_hyperlink(element.child_path({"nvSpPr", "cNvPr"}), link_dropped);
    shape->hidden = in_hidden_group || hidden_object(element);
    sheet_.shapes.push_back(std::move(*shape));
  }

  // The members of a simple group become ordinary shapes placed through the
  // group's transform; the model keeps no group.
  void read_group(const XmlElement& group, const model::Anchor& anchor) {
    const pd::GroupMembers members = pd::group_members(group);
    if (members.uncarried > 0) {
      warn("pictures, embedded objects, and nested groups inside a shape group were skipped");
    }
    if (members.carried.empty() || members.carried.size() > kMaxDrawingGroupMembers) {
      warn("a shape group was empty or exceeded the 1,024-shape limit and was skipped");
      return;
    }
    const auto transform = pd::read_group_transform(group, anchor);
    if (!transform) {
      warn("a grouped shape with unsupported rotation, flips, or dimensions was skipped");
      return;
    }
    const std::string link_dropped = object_warning(kGroupedLinkDropped, part_, object_);
    const bool hidden = hidden_object(group);
    for (const XmlElement* member : members.carried) {
      const auto member_anchor = pd::map_child_transform(*transform, *member);
      if (!member_anchor) {
        warn("a grouped shape with unsupported geometry was skipped");
        continue;
      }
      add_shape(*member, *member_anchor, "an unsupported grouped shape was skipped", link_dropped, hidden);
    }
  }

  WorkbookReadContext& context_;
  std::string_view part_;
  model::Sheet& sheet_;
  std::vector<Relationship> relationships_;
  std::size_t object_ = 0;  // the 1-based position of the anchor among the root's children
  bool ink_parts_read_ = false;
  std::optional<InkPartNames> ink_parts_;
};

}  // namespace

XlsxResult<void> read_drawing_part(WorkbookReadContext& context, std::string_view part_name, model::Sheet& sheet) {
  auto root = read_xml_part(context, part_name);
  if (!root.ok()) return std::move(root).take_error();
  if (!root->has_value()) return {};
  auto relationships = read_relationships_or_warn(context, part_name, "drawing relationships for " + std::string(part_name),
                                                  "linked objects were skipped");
  if (!relationships.ok()) return std::move(relationships).take_error();
  return DrawingPartReader(context, part_name, sheet, std::move(relationships).value()).run(**root);
}

std::optional<model::Anchor> read_drawing_anchor(const XmlElement& element, const model::Sheet& sheet) {
  const std::string_view name = element.name;
  if (name == "twoCellAnchor") {
    const XmlElement* from = element.child("from");
    if (!from) return std::nullopt;
    const pd::MarkerPosition start = pd::read_marker(*from);
    const XmlElement* to = element.child("to");
    const pd::MarkerPosition end = to ? pd::read_marker(*to) : start;
    model::Anchor anchor = anchor_at_marker(start);
    anchor.width = nonnegative_span(sheet.col_offset(start.col) + start.col_offset, sheet.col_offset(end.col) + end.col_offset);
    anchor.height = nonnegative_span(sheet.row_offset(start.row) + start.row_offset, sheet.row_offset(end.row) + end.row_offset);
    anchor.mode = anchor_edit_mode(element.attr("editAs"));
    return anchor;
  }
  if (name == "oneCellAnchor") {
    const XmlElement* from = element.child("from");
    if (!from) return std::nullopt;
    model::Anchor anchor = anchor_at_marker(pd::read_marker(*from));
    std::tie(anchor.width, anchor.height) = read_ext_size(element.child("ext"));
    anchor.mode = model::AnchorMode::MoveOnly;
    return anchor;
  }
  if (name == "absoluteAnchor") {
    const pd::PixelPoint position = pd::absolute_anchor_position(element);
    model::Anchor anchor;
    anchor.cell = core::CellRef{sheet.row_at_offset(position.y), sheet.col_at_offset(position.x)};
    anchor.dx = nonnegative_span(sheet.col_offset(anchor.cell.col), position.x);
    anchor.dy = nonnegative_span(sheet.row_offset(anchor.cell.row), position.y);
    std::tie(anchor.width, anchor.height) = read_ext_size(element.child("ext"));
    anchor.mode = model::AnchorMode::Absolute;
    return anchor;
  }
  return std::nullopt;
}

std::optional<model::DrawingHyperlink> read_drawing_hyperlink(
    const XmlElement* c_nv_pr, const std::vector<Relationship>& relationships,
    const std::unordered_map<std::string, std::string>& sheet_names_by_part) {
  const XmlElement* click = c_nv_pr ? c_nv_pr->child("hlinkClick") : nullptr;
  if (!click) return std::nullopt;
  const Relationship* relationship = pd::hyperlink_relationship(relationships, *click);
  model::DrawingHyperlink link;
  if (relationship) link.target = relationship->raw_target;
  if (const auto location = pd::hyperlink_location(*click)) {
    if (!link.target) {
      link.target = "#" + *location;
    } else if (link.target->find('#') == std::string::npos) {
      *link.target += "#" + *location;
    }
  }
  link.external = relationship && relationship->external;
  if (!relationship) {
    if (link.target) link.internal_sheet = pd::location_sheet(*link.target);
  } else if (!relationship->external) {
    const auto sheet = sheet_names_by_part.find(package::normalize_part_name(relationship->target));
    if (sheet != sheet_names_by_part.end()) {
      link.internal_sheet = sheet->second;
      // A link to a place in this workbook is held as "#Sheet!A1", whatever
      // part path the file used, so that it follows the sheet and saves again.
      const std::string& raw = relationship->raw_target;
      const std::size_t hash = raw.find('#');
      const std::string place = hash == std::string::npos ? std::string() : raw.substr(hash + 1);
      if (place.find('!') != std::string::npos) {
        link.target = "#" + place;
      } else {
        link.target = "#" + formula::quote_sheet_name(sheet->second) + "!" + (place.empty() ? "A1" : place);
      }
    }
  }
  link.tooltip = pd::hyperlink_tooltip(*click);
  link.action = pd::hyperlink_action(*click);
  return link;
}

bool leads_to_unsupported_part(const model::DrawingHyperlink& hyperlink) {
  return hyperlink.target && pd::is_unsupported_internal_link(hyperlink.external, hyperlink.internal_sheet, *hyperlink.target);
}

}  // namespace tabloom::io::xlsx
