// The axes of a classic chart part as the reader sees them: the elements
// that stand for the horizontal and vertical axes, the axis number formats,
// and the up/down bars of the primary line group.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

#include "core/unicode.h"
#include "io/xlsx/chart/internal/chart_reader_parts.h"
#include "io/xlsx/drawing/internal/drawing_color.h"
#include "package/xml/number.h"

namespace tabloom::io::xlsx::chart_read {

// Decides which plot elements chart_up_down_bars looks at; all four line variants count, other
// kinds do not.
bool is_line_kind(model::ChartKind kind) {
  using model::ChartKind;
  return kind == ChartKind::Line || kind == ChartKind::LineMarkers || kind == ChartKind::LineStacked ||
         kind == ChartKind::LineStacked100;
}

std::optional<std::string_view> first_axis_id(const XmlElement& axis) { return val_of(axis.child("axId")); }

// An axis without an axId value belongs to no group, whatever ids holds.
bool belongs_to(const XmlElement& axis, const AxisIds& ids) {
  const auto id = first_axis_id(axis);
  return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
}

namespace {

// A missing axPos equals neither letter, so such an axis is neither horizontal nor vertical to the
// callers.
bool axis_at(const XmlElement& axis, std::string_view a, std::string_view b) {
  const auto position = val_of(axis.child("axPos"));
  return position == a || position == b;
}

const XmlElement* first_value_axis_of(const XmlElement& plot_area, const AxisIds& ids) {
  for (const XmlElement& axis : plot_area.children_named("valAx")) {
    if (belongs_to(axis, ids)) return &axis;
  }
  return nullptr;
}

// The colour of an up or down bar and its opacity in percent when below 100.
std::pair<std::optional<model::Color>, std::optional<std::uint8_t>> read_bar_fill(const XmlElement* bar) {
  // A missing bar, or one whose shape has no solidFill, gives an empty colour and an empty
  // opacity.
  const XmlElement* fill = bar == nullptr ? nullptr : bar->child_path({"spPr", "solidFill"});
  if (fill == nullptr) return {};
  std::optional<std::uint8_t> opacity;
  for (const XmlElement& color : fill->children) {
    // Children that are not one of these four colour elements are skipped; the first that is
    // decides the opacity, and the break below ends the search even if it has no alpha.
    if (color.name != "srgbClr" && color.name != "schemeClr" && color.name != "sysClr" &&
        color.name != "prstClr") {
      continue;
    }
    const XmlElement* alpha = color.child("alpha");
    // Alpha is in thousandths of a percent: 45,000 gives 45. Values above 100,000 are capped
    // first, which keeps the result within uint8_t.
    if (const auto thousandths = alpha == nullptr ? std::nullopt : alpha->attr_u32("val")) {
      const auto percent =
          std::lround(static_cast<double>(std::min<std::uint32_t>(*thousandths, 100'000)) / 1'000.0);
      // Full opacity is stored as empty. The test follows the rounding, so 99,600 becomes 100 and
      // is left empty too.
      if (percent < 100) opacity = static_cast<std::uint8_t>(percent);
    }
    break;
  }
  return {read_drawing_color(*fill), opacity};
}

model::ChartUpDownBars read_up_down_bars(const XmlElement& bars) {
  model::ChartUpDownBars out;
  if (const auto gap = val_of(bars.child("gapWidth"))) {
    std::string_view text = core::trim_white_space(*gap);
    while (text.ends_with('%')) text.remove_suffix(1);
    // The percent sign is gone by now, so "150%" and "150" both give 150. Text that does not parse
    // leaves the default gap width, and the cap of 500 makes the narrowing cast lossless.
    if (const auto width = package::parse_xml_u32(text)) {
      out.gap_width = static_cast<std::uint16_t>(std::min<std::uint32_t>(*width, 500));
    }
  }
  std::tie(out.up, out.up_opacity) = read_bar_fill(bars.child("upBars"));
  std::tie(out.down, out.down_opacity) = read_bar_fill(bars.child("downBars"));
  return out;
}

}  // namespace

// Each pointer in the result may be null when no axis fits, and points into plot_area, which must
// outlive it.
AxisElements axis_elements(const XmlElement& plot_area, bool xy) {
  const XmlElement* category = plot_area.child("catAx");
  if (category == nullptr) category = plot_area.child("dateAx");
  AxisElements out;
  if (!xy) {
    out.horizontal = category;
    out.vertical = plot_area.child("valAx");
    return out;
  }
  // In an XY chart both axes are valAx elements, so only axPos tells them apart. The null checks
  // make the first axis on each side win.
  for (const XmlElement& axis : plot_area.children_named("valAx")) {
    if (out.horizontal == nullptr && axis_at(axis, "b", "t")) out.horizontal = &axis;
    if (out.vertical == nullptr && axis_at(axis, "l", "r")) out.vertical = &axis;
  }
  // XY series in a combo chart stand over the category axis of the group.
  if (out.horizontal == nullptr) out.horizontal = category;
  return out;
}

model::ChartAxisNumberFormats read_axis_number_formats(const XmlElement& plot_area,
                                                       const std::vector<PlotElement>& elements,
                                                       const AxisIds& primary, bool xy) {
  model::ChartAxisNumberFormats out;
  if (xy) {
    // Only axes of the primary group count here. If two of them lie on the same side, the later
    // one replaces the format of the earlier, even with an empty one.
    for (const XmlElement& axis : plot_area.children_named("valAx")) {
      if (!belongs_to(axis, primary)) continue;
      if (axis_at(axis, "b", "t")) {
        out.x = read_label_number_format(&axis);
      } else if (axis_at(axis, "l", "r")) {
        out.y = read_label_number_format(&axis);
      }
    }
  } else if (const XmlElement* value_axis = first_value_axis_of(plot_area, primary)) {
    // The id cannot be empty, since belongs_to has just matched it. The search then covers all
    // three axis types in document order, so if a catAx with the same id stands before the valAx,
    // the format comes from the catAx.
    const auto id = first_axis_id(*value_axis);
    for (const XmlElement& axis : plot_area.children) {
      if ((axis.name == "valAx" || axis.name == "catAx" || axis.name == "dateAx") &&
          first_axis_id(axis) == id) {
        out.y = read_label_number_format(&axis);
        break;
      }
    }
  }
  for (const PlotElement& element : elements) {
    // Every group with axis ids other than the primary ones is taken as secondary. The last such
    // group that has a value axis sets y2.
    if (element.axis_ids == primary) continue;
    if (const XmlElement* axis = first_value_axis_of(plot_area, element.axis_ids)) {
      out.y2 = read_label_number_format(axis);
    }
  }
  return out;
}

std::optional<model::ChartUpDownBars> chart_up_down_bars(const std::vector<PlotElement>& elements,
                                                         const AxisIds& primary) {
  for (const PlotElement& element : elements) {
    // Line groups on secondary axes are skipped. A primary line group without upDownBars does not
    // end the search; the first one that has them does.
    if (!is_line_kind(element.kind) || element.axis_ids != primary) continue;
    if (const XmlElement* bars = element.element->child("upDownBars")) return read_up_down_bars(*bars);
  }
  return std::nullopt;
}

}  // namespace tabloom::io::xlsx::chart_read
