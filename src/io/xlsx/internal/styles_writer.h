// Writing the styles part of a workbook package: the style table, the named
// cell styles and the differential formats as one `styleSheet` text, with
// the ids given to custom number formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/xlsx/table_styles.h"
#include "model/style.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::io::xlsx {

inline constexpr std::string_view kStylesContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

struct StylesPartXml {
  std::string xml;
  // Each custom format code that received an id, with that id.
  std::unordered_map<std::string, std::uint32_t> num_fmt_ids;
};

// The custom number formats of one write: ids from 164 up, one per new code.
struct NumFmtIds {
  std::vector<std::pair<std::uint32_t, std::string>> formats;  // in the order ids were given
  std::unordered_map<std::string, std::uint32_t> ids;
};

// The built-in id of `code` when the built-in table has one ("General" is
// 0), else the id the code already has, else a new custom id.
std::uint32_t num_fmt_id_for_code(NumFmtIds& state, std::string_view code);

// A differential format written as the styles part writes its `dxf`
// entries, under the element name `element` (a rule of a worksheet's
// extension carries its own); custom number formats take ids from `num_fmts`.
std::string differential_format_xml(const model::Style& style, std::string_view element, NumFmtIds& num_fmts);

// The index of the first entry equal to `style` (every member compared,
// protection included); a copy is appended when there is none.
std::size_t dxf_index(std::vector<model::Style>& dxfs, const model::Style& style);

// `auto="1"`, `rgb="FFRRGGBB"`, or `theme="n"` with a `tint` when not 0.
std::string write_color_attrs(const model::Color& color);

// The part text; cell format n is StyleId n. `dxfs` is the differential
// format list in index order, `extra_codes` the number formats other parts
// refer to by id, `table_styles` the custom table styles kept from the file
// read (their formats follow `dxfs`).
StylesPartXml write_styles_part(const model::Workbook& workbook, const std::vector<model::Style>& dxfs,
                                const std::vector<std::string>& extra_codes,
                                const TableStyles* table_styles = nullptr);

}  // namespace tabloom::io::xlsx
