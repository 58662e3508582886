// How many elements a sheet's worksheet part would hold once some cells
// exist: the part is written as a save would, then counted row by row.
#include <limits>
#include <unordered_set>
#include <utility>

#include "io/xlsx/package_writer.h"
#include "io/xlsx/write/worksheet_writer.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {

namespace {

// Counts a worksheet's elements by writing the sheet into a throwaway package and parsing the text
// back, with a callback that takes each row in turn. The callback adds up the row's descendants
// and notes which cells exist, using a key with the row in the high 32 bits and the column in the
// low ones. Requested cells that were not seen then add one element each.
std::uint64_t cell_key(const core::CellRef& cell) { return (std::uint64_t{cell.row} << 32) | cell.col; }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // Compares against the remaining room before adding, because testing the sum afterwards would
  // see a wrapped value.
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

// Every element below `element`, the element itself not counted.
std::uint64_t elements_below(const package::XmlElement& element) {
  std::uint64_t count = 0;
  // An explicit stack keeps deep nesting off the call stack. The pointers stay valid because the
  // tree is not changed during the walk.
  std::vector<const package::XmlElement*> stack{&element};
  while (!stack.empty()) {
    const package::XmlElement* e = stack.back();
    stack.pop_back();
    for (const package::XmlElement& child : e->children) {
      count = saturating_add(count, 1);
      stack.push_back(&child);
    }
  }
  return count;
}

}  // namespace

package::XlsxResult<std::uint64_t> worksheet_element_count(const model::Workbook& workbook,
                                                           std::size_t sheet_index,
                                                           std::span<const core::CellRef> cells) {
  // Receives whatever writing the part registers, and is dropped on return.
  PackageWriter scratch;
  ArrayNameCache array_cache;
  XlsxResult<WorksheetText> written = write_worksheet_part(workbook, sheet_index, true, scratch, array_cache);
  if (!written) return std::move(written).take_error();

  std::uint64_t total = 0;
  std::unordered_set<std::uint64_t> present;
  const package::XmlElement::Handler on_row = [&](package::XmlElement row) -> XlsxResult<void> {
    total = saturating_add(total, elements_below(row));
    for (const package::XmlElement& c : row.children) {
      if (c.name != "c") continue;
      if (const auto r = c.attr("r")) {
        if (const auto cell = core::CellRef::parse_a1(*r)) present.insert(cell_key(*cell));
      }
    }
    return {};
  };
  XlsxResult<package::XmlElement> root =
      package::XmlElement::parse_with_limits(written->xml.text(), {"row"}, on_row);
  if (!root) return std::move(root).take_error();
  total = saturating_add(total, elements_below(root.value()));
  // A set, so a cell requested twice counts once: with A1 present, asking for A1, C3 and C3 adds
  // 1.
  std::unordered_set<std::uint64_t> missing;
  for (const core::CellRef& cell : cells) {
    if (!present.contains(cell_key(cell))) missing.insert(cell_key(cell));
  }
  return saturating_add(total, missing.size());
}

}  // namespace tabloom::io::xlsx
