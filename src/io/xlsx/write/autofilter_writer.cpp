// The `autoFilter` element of a sheet or a table: the filtered range, one
// `filterColumn` per criterion (and per hidden button), colour criteria as
// differential formats of the save.
#include <algorithm>
#include <vector>

#include "core/unicode.h"
#include "io/xlsx/internal/styles_writer.h"
#include "io/xlsx/write/internal/feature_xml.h"
#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {
namespace autofilter_writing {
namespace {

// Builds the autoFilter element as one string. write_auto_filter sorts the criteria into slots by
// column offset within the range, walks the slots in ascending order and passes a criterion it
// finds to push_criterion, which picks the XML form from the type held. Colour criteria refer to a
// style by its index in the package's dxfs, which is why the package is handed down the calls.
// Flags that equal the file format's default are mostly left out. The constant caps the offsets at
// the width of a worksheet.
constexpr std::uint32_t kMaxFilterColumns = 16'384;

using feature_xml::push_attr;
using feature_xml::push_number_attr;

void push_values(std::string& out, const model::ValuesFilter& filter) {
  out += "<filters";
  // Blanks are a flag on the element rather than an entry in the list, so a filter can let empty
  // cells through even with no values.
  if (filter.blanks) out += " blank=\"1\"";
  out += '>';
  for (const std::string& value : filter.values) {
    out += "<filter";
    push_attr(out, "val", value);
    out += "/>";
  }
  for (const model::DateGroupItem& stored : filter.dates) {
    const model::DateGroupItem item = stored.normalized();
    using model::DateGrouping;
    const DateGrouping g = item.grouping;
    out += "<dateGroupItem year=\"";
    out += std::to_string(item.year);
    out += '"';
    // The comparisons here and the cast that indexes kGroupings need the enumerators to run from
    // Year to Second in that order, starting at 0. An item grouped by Day gets year, month and
    // day, then dateTimeGrouping "day"; the finer parts are left out.
    if (g != DateGrouping::Year) push_number_attr(out, "month", item.month);
    if (g >= DateGrouping::Day) push_number_attr(out, "day", item.day);
    if (g >= DateGrouping::Hour) push_number_attr(out, "hour", item.hour);
    if (g >= DateGrouping::Minute) push_number_attr(out, "minute", item.minute);
    if (g == DateGrouping::Second) push_number_attr(out, "second", item.second);
    static constexpr std::string_view kGroupings[] = {"year", "month", "day", "hour", "minute", "second"};
    push_attr(out, "dateTimeGrouping", kGroupings[static_cast<std::size_t>(g)]);
    out += "/>";
  }
  out += "</filters>";
}

void push_condition(std::string& out, const model::FilterCondition& condition) {
  out += "<customFilter";
  // Adds nothing for "=" or an unknown operator, which leaves the format's default, equal.
  out += filter_operator_attribute(condition.op);
  push_attr(out, "val", condition.value);
  out += "/>";
}

void push_color_filter(std::string& out, const model::Style& dxf, bool cell_color, PackageWriter& package) {
  out += "<colorFilter";
  push_number_attr(out, "dxfId", dxf_index(package.dxfs, dxf));
  // The format takes cellColor as true when it is absent, so only a font colour filter has to
  // state it.
  if (!cell_color) out += " cellColor=\"0\"";
  out += "/>";
}

// At most one branch writes. A criterion of a type not tested here adds nothing, and its
// filterColumn stays empty.
void push_criterion(std::string& out, const model::FilterCriterion& criterion, PackageWriter& package) {
  if (const auto* values = criterion.get_if<model::ValuesFilter>()) {
    push_values(out, *values);
  } else if (const auto* custom = criterion.get_if<model::CustomFilter>()) {
    out += custom->and_ ? "<customFilters and=\"1\">" : "<customFilters>";
    push_condition(out, custom->a);
    if (custom->b) push_condition(out, *custom->b);
    out += "</customFilters>";
  } else if (const auto* top = criterion.get_if<model::Top10Filter>()) {
    out += "<top10";
    // Top and count are the defaults, so only bottom and percent are spelled out: the bottom 10
    // percent gives top="0" percent="1" val="10".
    if (top->bottom) out += " top=\"0\"";
    if (top->percent) out += " percent=\"1\"";
    push_number_attr(out, "val", top->count);
    out += "/>";
  } else if (const auto* average = criterion.get_if<model::AboveAverageFilter>()) {
    out +=
        average->above ? "<dynamicFilter type=\"aboveAverage\"/>" : "<dynamicFilter type=\"belowAverage\"/>";
  } else if (const auto* fill = criterion.get_if<model::FillColorFilter>()) {
    model::Style dxf;
    dxf.fill = model::Fill::solid(fill->color);
    push_color_filter(out, dxf, true, package);
  } else if (const auto* font = criterion.get_if<model::FontColorFilter>()) {
    model::Style dxf;
    dxf.font.color = font->color;
    push_color_filter(out, dxf, false, package);
  } else if (const auto* icon = criterion.get_if<model::IconFilter>()) {
    out += "<iconFilter";
    push_attr(out, "iconSet", icon->set);
    if (icon->id) push_number_attr(out, "iconId", *icon->id);
    out += "/>";
  }
}

}  // namespace
}  // namespace autofilter_writing

// The result begins with a space, so it can be appended directly after an element name or another
// attribute. Surrounding white space in the operator is ignored.
std::string filter_operator_attribute(std::string_view op) {
  op = core::trim_white_space(op);
  if (op == "<") return " operator=\"lessThan\"";
  if (op == "<=") return " operator=\"lessThanOrEqual\"";
  if (op == "<>") return " operator=\"notEqual\"";
  if (op == ">=") return " operator=\"greaterThanOrEqual\"";
  if (op == ">") return " operator=\"greaterThan\"";
  return {};
}

std::string write_auto_filter(const core::RangeRef& range, const std::vector<model::FilterPair>& criteria,
                              bool hidden_buttons, PackageWriter& package) {
  using namespace autofilter_writing;
  std::string out = "<autoFilter ref=\"" + range.to_a1() + "\"";
  // With nothing to say about single columns, the range alone is enough and the element closes
  // itself.
  if (criteria.empty() && !hidden_buttons) return out + "/>";
  out += '>';
  const std::uint32_t columns = std::min<std::uint32_t>(range.col_count(), kMaxFilterColumns);
  // The first criterion of each visited offset; later ones for it are ignored.
  std::vector<const model::FilterCriterion*> by_offset(columns, nullptr);
  for (const model::FilterPair& pair : criteria) {
    // Offsets count from the left edge of the range: for B2:D10, offset 0 is column B, and a
    // criterion at offset 3 is dropped. The bounds test has to come before the lookup.
    if (pair.first < columns && by_offset[pair.first] == nullptr) by_offset[pair.first] = &pair.second;
  }
  for (std::uint32_t offset = 0; offset < columns; ++offset) {
    const model::FilterCriterion* criterion = by_offset[offset];
    // Hidden buttons need an element for every column, with or without a criterion; otherwise only
    // columns with a criterion get one.
    if (criterion == nullptr && !hidden_buttons) continue;
    out += "<filterColumn colId=\"";
    package::push_decimal_u64(out, offset);
    // Both texts begin with the quote that closes colId.
    out += hidden_buttons ? "\" hiddenButton=\"1\">" : "\">";
    if (criterion != nullptr) push_criterion(out, *criterion, package);
    out += "</filterColumn>";
  }
  out += "</autoFilter>";
  return out;
}

}  // namespace tabloom::io::xlsx
