// Small appenders shared by the chart part and series writers: elements of
// the chart namespace that hold only a val attribute, unlinked number
// formats and resolved colours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/chart.h"
#include "model/color.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

// A number-format code this long or longer is not written.
inline constexpr std::size_t kMaxChartFormatCodeChars = 256;

// <c:{name} val="{value}"/>, the value attribute-escaped.
void push_chart_val(std::string& out, std::string_view name, std::string_view value);
void push_chart_val_u64(std::string& out, std::string_view name, std::uint64_t value);
void push_chart_val_bool(std::string& out, std::string_view name, bool value);
void push_chart_val_number(std::string& out, std::string_view name, double value);

// Whether a format code is short enough to be written (counted in characters).
bool chart_format_code_fits(std::string_view code);
// <c:numFmt formatCode="{code}" sourceLinked="0"/>.
void push_unlinked_number_format(std::string& out, std::string_view code);

// The a:srgbClr element of a colour against the workbook theme; none for an
// automatic colour.
std::optional<std::string> chart_color_element(const std::optional<model::Color>& color,
                                               const model::Workbook& workbook);

// A line width in points as EMU (12,700 a point), the fraction cut, within
// 0..=20,116,800 (1,584 points).
std::int64_t chart_line_width_emu(float points);

// The legend position code of both chart part forms: "b", "t", "l", and "r"
// for the right (and for no legend, which is not written).
std::string_view legend_position_name(model::LegendPos pos);

}  // namespace tabloom::io::xlsx
