// The hyperlinks element of a worksheet: links by cell, their targets taken
// from the worksheet's relationships and in-workbook locations.
#include <algorithm>
#include <string>

#include "io/xlsx/internal/sheet_features.h"

namespace tabloom::io::xlsx {
namespace {

// A link over a large range is stored once per cell; these bound one element.
constexpr std::size_t kMaxHyperlinkCells = 10'000;
constexpr std::size_t kMaxHyperlinkBytes = 8'388'608;

std::optional<model::Hyperlink> read_hyperlink(const XmlElement& element,
                                               const std::vector<Relationship>& relationships) {
  model::Hyperlink link;
  if (const auto id = element.attr("id")) {
    if (const Relationship* relationship = relationship_by_id(relationships, *id))
      link.target = relationship->target;
  }
  link.external = !link.target.empty();
  if (const auto location = element.attr("location"); location && !location->empty()) {
    if (link.target.empty()) {
      link.target =
          std::string(location->substr(std::min(location->find_first_not_of('#'), location->size())));
    } else {
      link.target += '#';
      link.target += *location;
    }
  }
  if (const auto tooltip = element.attr("tooltip")) link.tooltip = std::string(*tooltip);
  // A link that only shows a screen tip is kept for it; one with neither is nothing.
  if (link.target.empty() && !link.tooltip) return std::nullopt;
  return link;
}

std::string hyperlink_limit_warning(std::string_view sheet_name, std::string_view rest) {
  return "sheet \"" + std::string(sheet_name) + "\": " + std::string(rest);
}

}  // namespace

void read_hyperlinks(WorkbookReadContext& context, std::string_view sheet_name, const XmlElement& hyperlinks,
                     const std::vector<Relationship>& relationships, model::Sheet& sheet) {
  std::size_t cells_stored = 0;
  std::size_t bytes_stored = 0;
  for (const XmlElement& element : hyperlinks.children_named("hyperlink")) {
    const auto ref = element.attr("ref");
    const auto range = ref ? core::RangeRef::parse_a1(*ref) : std::nullopt;
    if (!range) continue;
    const auto link = read_hyperlink(element, relationships);
    if (!link) continue;
    const std::size_t size = link->target.size() + (link->tooltip ? link->tooltip->size() : 0);
    for (const core::CellRef cell : range->cells()) {
      if (cells_stored >= kMaxHyperlinkCells) {
        context.warnings.push(hyperlink_limit_warning(
            sheet_name,
            "hyperlinks past the first " + std::to_string(kMaxHyperlinkCells) + " cells were dropped"));
        return;
      }
      if (bytes_stored + size > kMaxHyperlinkBytes) {
        context.warnings.push(hyperlink_limit_warning(
            sheet_name,
            "hyperlink targets past " + std::to_string(kMaxHyperlinkBytes) + " bytes were dropped"));
        return;
      }
      sheet.hyperlinks.insert_or_assign(cell, *link);
      ++cells_stored;
      bytes_stored += size;
    }
  }
}

}  // namespace tabloom::io::xlsx
