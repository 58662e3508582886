// The `hyperlinks` element of a worksheet: external targets through
// relationships of the sheet, places in the workbook as locations.
#include "core/unicode.h"
#include "io/xlsx/write/internal/feature_xml.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {
namespace hyperlink_writing {
namespace {

// Writes one hyperlink element per usable link, choosing between two forms by the target's look or
// the link's own flag. An external target is registered with the sheet's relationships and
// referred to by the id that returns, while any other target becomes a location in the workbook.
bool is_external_target(const model::Hyperlink& link, std::string_view target) {
  return link.external || target.find("://") != std::string_view::npos ||
         core::starts_with_ascii_ci(target, "mailto:") || core::starts_with_ascii_ci(target, "file:") ||
         target.starts_with("\\\\");
}

}  // namespace
}  // namespace hyperlink_writing

std::string write_hyperlinks(const model::Workbook& workbook, std::size_t sheet_index,
                             Relationships& sheet_relationships) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return {};
  std::string items;
  for (const auto& [cell, link] : sheet->hyperlinks) {
    const std::string_view target = core::trim_white_space(link.target);
    // A link with neither target nor tip would say nothing, so it is dropped.
    if (target.empty() && !link.tooltip) continue;
    items += "<hyperlink";
    feature_xml::push_attr(items, "ref", cell.to_a1());
    if (target.empty()) {
      // A screen tip without a target.
    } else if (hyperlink_writing::is_external_target(link, target)) {
      const std::size_t hash = target.find('#');
      // The part after the first hash becomes the location, so file:a.xlsx#Data!B3 splits into
      // file:a.xlsx and Data!B3. A hash at the very start leaves no target before it, so nothing
      // is split.
      const bool split = hash != std::string_view::npos && hash > 0;
      const std::string id =
          sheet_relationships.add_external("hyperlink", split ? target.substr(0, hash) : target);
      feature_xml::push_attr(items, "r:id", id);
      if (split) feature_xml::push_attr(items, "location", target.substr(hash + 1));
    } else {
      // Drops leading hashes, so #Data!B3 becomes Data!B3. For a target of hashes alone the search
      // finds nothing, and the minimum keeps substr within range.
      const std::string_view location = target.substr(std::min(target.find_first_not_of('#'), target.size()));
      feature_xml::push_attr(items, "location", location);
      feature_xml::push_attr(items, "display", location);
    }
    if (link.tooltip) feature_xml::push_attr(items, "tooltip", *link.tooltip);
    items += "/>";
  }
  if (items.empty()) return {};
  return "<hyperlinks>" + items + "</hyperlinks>";
}

}  // namespace tabloom::io::xlsx
