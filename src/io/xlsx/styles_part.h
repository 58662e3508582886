// The styles part of a workbook package: cell formats, differential
// formats, named cell styles, the indexed palette and the custom number
// formats, read into plain model values.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/xlsx/table_styles.h"
#include "model/style.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {

struct StylesPart {
  std::vector<model::Style> cell_formats;  // one per `xf` of `cellXfs`
  std::vector<model::Style> dxfs;          // one per `dxf`
  std::vector<std::uint32_t> indexed_colors;
  std::vector<std::pair<std::string, model::Style>> cell_styles;  // "Normal" left out
  std::vector<std::string> warnings;
  std::unordered_map<std::uint32_t, std::string> custom_num_fmts;
  TableStyles table_styles;  // `tableStyles`, kept for saving
};

// Never fails. `checkbox_bags` holds one flag per feature property bag of
// the workbook: true for the checkbox bags.
StylesPart read_styles_part(const package::XmlElement& style_sheet, const std::vector<bool>& checkbox_bags);

// One differential format (a `dxf` element, or one written inside a rule
// of a worksheet's extension), read as the styles part reads its own.
model::Style read_differential_format(const package::XmlElement& dxf, const std::vector<std::uint32_t>& indexed_colors,
                                      const std::unordered_map<std::uint32_t, std::string>& custom_num_fmts);

}  // namespace tabloom::io::xlsx
