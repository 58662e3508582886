// Keeping chart style parts as text and reading chart drawing relationships.
#include "io/xlsx/preserve/internal/chart_style.h"

#include <algorithm>

#include "core/unicode.h"
#include "io/xlsx/preserve/internal/rel_refs.h"
#include "package/xml/element.h"
#include "package/xml/utf8.h"

namespace tabloom::io::xlsx {

namespace {

// Copies the style and colour-style XML that a chart part relates to into the chart as text, and
// lists the targets or relationships of its user-shape drawings. All three entry points start from
// the relationships read for one part and turn a failure there into a warning, so opening the
// workbook goes on. The style texts of all charts draw on one byte total held in the read context,
// so what one chart keeps reduces the room left for charts read later.
std::string chart_drawing_warning(std::string_view part, std::string_view error) {
  return "chart drawing relationships were skipped for " + std::string(part) + ": " + std::string(error);
}

}  // namespace

void keep_chart_style_parts(WorkbookReadContext& context, std::string_view chart_part, model::Chart& chart) {
  auto relationships = read_kept_relationships(context, chart_part);
  if (!relationships.ok()) {
    context.warnings.push("chart style relationships were not kept for " + std::string(chart_part) + ": " +
                          relationships.error());
    return;
  }
  for (const Relationship& r : *relationships) {
    if (r.external) continue;
    std::string* slot = nullptr;
    if (core::equals_ascii_ci(r.kind, "chartStyle")) slot = &chart.style_part;
    if (core::equals_ascii_ci(r.kind, "chartColorStyle")) slot = &chart.color_style_part;
    // The first part that passes every check wins. A part that was skipped leaves its slot empty,
    // so a later relationship of the same kind can still fill it.
    if (!slot || !slot->empty()) continue;
    const std::uint64_t held = context.kept_chart_style_bytes;
    const std::uint64_t room = budget_room(kMaxChartStyleBytesPerWorkbook, held);
    if (room == 0) {
      context.warnings.push(
          "chart style parts exceeded the workbook retention limit; later parts were skipped");
      continue;
    }
    // The smaller limit applies: with 1,000,000 bytes of room left, a part may have 1,000,000
    // bytes, not the usual 4,194,304.
    auto bytes =
        package::read_package_part(context.package, r.target, std::min(kMaxChartStylePartBytes, room));
    if (!bytes.ok()) {
      context.warnings.push("chart style part " + r.target + " was skipped: " + bytes.error().text);
      continue;
    }
    if (!bytes->has_value()) {
      context.warnings.push("missing chart style part " + r.target + " was skipped");
      continue;
    }
    const std::string_view text(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size());
    // The parse only proves that the text is well formed; its tree is dropped and the original
    // text is what gets kept.
    if (package::find_invalid_utf8(text) != std::string_view::npos || !XmlElement::parse(text).ok()) {
      context.warnings.push("invalid chart style part " + r.target + " was skipped");
      continue;
    }
    // Charged only after the checks, so a rejected part uses up none of the workbook's room.
    context.kept_chart_style_bytes = add_saturating(held, text.size());
    *slot = std::string(text);
  }
}

std::optional<std::vector<std::string>> chart_user_shape_targets(WorkbookReadContext& context,
                                                                 std::string_view chart_part) {
  auto relationships = read_kept_relationships(context, chart_part);
  if (!relationships.ok()) {
    context.warnings.push(chart_drawing_warning(chart_part, relationships.error()));
    // Distinct from an empty list, which means the relationships were read and none of them is a
    // user-shape drawing.
    return std::nullopt;
  }
  std::vector<std::string> targets;
  for (const Relationship& r : *relationships) {
    if (!r.external && core::equals_ascii_ci(r.kind, "chartUserShapes")) targets.push_back(r.target);
  }
  return targets;
}

std::vector<Relationship> read_chart_drawing_relationships(WorkbookReadContext& context,
                                                           std::string_view part_name) {
  auto relationships = read_kept_relationships(context, part_name);
  if (!relationships.ok()) {
    context.warnings.push(chart_drawing_warning(part_name, relationships.error()));
    return {};
  }
  return std::move(relationships).value();
}

}  // namespace tabloom::io::xlsx
