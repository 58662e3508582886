// The custom table and PivotTable styles of a styles part, kept from open to
// save with their differential formats, and the `tableStyles` element they
// are written back as.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/xml/element.h"

namespace tabloom::io::xlsx {

// One `tableStyleElement`: the part of a table it formats ("wholeTable",
// "headerRow", ...), the stripe size, and its differential format as the
// `dxf` XML it was read from (inner borders and all).
struct TableStyleElement {
  std::string type;
  std::optional<std::uint32_t> size;
  std::optional<std::string> format;
  bool operator==(const TableStyleElement&) const = default;
};

struct CustomTableStyle {
  std::string name;
  std::optional<bool> pivot;  // the attribute as the file gave it
  std::optional<bool> table;
  std::vector<TableStyleElement> elements;
  bool operator==(const CustomTableStyle&) const = default;
};

// The defaults are held only when they name another style than the usual
// ones (TableStyleMedium2, PivotStyleLight16).
struct TableStyles {
  std::optional<std::string> default_table_style;
  std::optional<std::string> default_pivot_style;
  std::vector<CustomTableStyle> styles;
  bool empty() const { return !default_table_style && !default_pivot_style && styles.empty(); }
  bool operator==(const TableStyles&) const = default;
};

// The `tableStyles` element of a styles part; the elements' `dxfId` index
// the part's `dxfs` section (null when it has none).
TableStyles read_table_styles(const package::XmlElement& table_styles, const package::XmlElement* dxfs);

// The `tableStyles` element to write: the defaults given (else the usual
// ones) and each custom style. Its formats are appended to `dxf_text`, the
// first taking id `next_dxf`, which counts them.
std::string table_styles_xml(const TableStyles& kept, std::size_t& next_dxf, std::string& dxf_text);

}  // namespace tabloom::io::xlsx
