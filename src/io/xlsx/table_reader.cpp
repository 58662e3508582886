// Table parts: the table's range, name, header and totals rows, columns
// with their totals functions, formulas and XML bindings, style options and
// the filter of its AutoFilter.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "core/unicode.h"
#include "io/xlsx/formula_text.h"
#include "io/xlsx/internal/sheet_features.h"
#include "io/xlsx/internal/table_formats.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {
namespace {

// Turns the XML of a table part into a model::Table, or into nothing when its range cannot be
// read. read_table_part drives the work: each tableColumn element goes through read_table_column
// and then through read_table_part_formats, which also serves the table itself. Formats are looked
// up by number in context.dxfs, so the styles must be in the context before a table is read. The
// width of the range, capped by this constant, bounds the column ids accepted for filters and for
// the test of hidden filter buttons.
constexpr std::size_t kMaxTableColumns = 16'384;

// The match is exact and case-sensitive. "none" and unknown names both end as None, so an
// unfamiliar function does not stop the table from being read.
model::TotalsFn totals_function(std::string_view name) {
  using model::TotalsFn;
  if (name == "average") return TotalsFn::Average;
  if (name == "count") return TotalsFn::Count;
  if (name == "countNums") return TotalsFn::CountNums;
  if (name == "max") return TotalsFn::Max;
  if (name == "min") return TotalsFn::Min;
  if (name == "sum") return TotalsFn::Sum;
  if (name == "stdDev") return TotalsFn::StdDev;
  if (name == "var") return TotalsFn::Var;
  if (name == "custom") return TotalsFn::Custom;
  return TotalsFn::None;
}

// A missing child gives nullopt, while a child that is present but blank still gives a value, so
// callers can tell the two apart.
std::optional<std::string> column_child_formula(const XmlElement& element, std::string_view name) {
  const XmlElement* formula = element.child(name);
  if (formula == nullptr) return std::nullopt;
  return formula_from_ooxml(core::trim_white_space(formula->text));
}

std::optional<model::XmlColumnPr> xml_column_binding(const XmlElement& column) {
  const XmlElement* binding = column.child("xmlColumnPr");
  if (binding == nullptr) return std::nullopt;
  const auto map_id = binding->attr_u32("mapId");
  const auto xpath = binding->attr("xpath");
  // A binding needs both its map id and a non-empty path; with either missing the whole binding is
  // dropped, not kept in part. The data type and the denormalized flag have defaults instead.
  if (!map_id || !xpath || xpath->empty()) return std::nullopt;
  return model::XmlColumnPr{*map_id, std::string(*xpath),
                            std::string(binding->attr("xmlDataType").value_or("string")),
                            binding->attr_bool_or("denormalized", false)};
}

void read_table_style(const XmlElement& root, model::Table& table) {
  const XmlElement* info = root.child("tableStyleInfo");
  // Without the element the table keeps the model's own defaults. Once the element is there, each
  // flag it does not give is set to false.
  if (info == nullptr) return;
  table.style = std::string(info->attr("name").value_or(""));
  table.banded_rows = info->attr_bool_or("showRowStripes", false);
  table.banded_cols = info->attr_bool_or("showColumnStripes", false);
  table.first_col = info->attr_bool_or("showFirstColumn", false);
  table.last_col = info->attr_bool_or("showLastColumn", false);
}

}  // namespace

std::optional<model::Table> read_table_part(WorkbookReadContext& context, const XmlElement& root) {
  const auto ref = root.attr("ref");
  const auto range = ref ? core::RangeRef::parse_a1(*ref) : std::nullopt;
  // The range is the one thing a table cannot do without; everything below falls back to a
  // default.
  if (!range) return std::nullopt;
  model::Table table;
  table.range = *range;
  // A displayName that is present wins even when empty; name and then "Table" are used only when
  // the attributes are absent.
  table.name = std::string(root.attr("displayName").value_or(root.attr("name").value_or("Table")));
  // The row counts are reduced to flags. An absent headerRowCount means one header row, while an
  // absent totalsRowCount means no totals row.
  table.header_row = root.attr_u32("headerRowCount").value_or(1) != 0;
  table.totals_row = root.attr_u32("totalsRowCount").value_or(0) != 0;
  // The width comes from the range and not from the number of tableColumn elements. B2:D10 gives
  // 3, so the filter ids 0, 1 and 2 are valid.
  const std::size_t column_count = std::min<std::size_t>(range->col_count(), kMaxTableColumns);
  if (const XmlElement* columns = root.child("tableColumns")) {
    for (const XmlElement& column : columns->children_named("tableColumn")) {
      table.columns.push_back(read_table_column(column));
      // False leaves out the attributes marked table_only, which are read just for the table
      // element below.
      table.columns.back().formats = read_table_part_formats(context, column, false);
    }
  }
  table.formats = read_table_part_formats(context, root, true);
  read_table_style(root, table);
  const XmlElement* auto_filter = root.child("autoFilter");
  if (auto_filter != nullptr) {
    if (auto filter = read_autofilter(context, *auto_filter)) {
      for (model::FilterPair& pair : filter->criteria) {
        // The ids count from zero within the table, so in a table of three columns a criterion for
        // id 3 is dropped and the others stay.
        if (pair.first < column_count) table.filter.push_back(std::move(pair));
      }
    }
  }
  // A null auto_filter counts as "not hidden", so a table with a header row but no autoFilter
  // element still gets its buttons.
  table.filter_button = table.header_row && !all_filter_buttons_hidden(auto_filter, column_count);
  if (root.attr("tableType") == "xml") {
    table.table_type = "xml";
    table.connection_id = root.attr_u32("connectionId");
  }
  table.id = root.attr_u32("id").value_or(0);
  return table;
}

// Both loops run over attribute lists whose entries pair an attribute name with the member it
// fills, so a new format is added to those lists and not here.
model::TablePartFormats read_table_part_formats(const WorkbookReadContext& context, const XmlElement& element,
                                                bool borders) {
  model::TablePartFormats formats;
  for (const TableFormatAttr& attr : kTableFormatAttrs) {
    if (attr.table_only && !borders) continue;
    // An id past the end of the dxfs list is ignored and leaves the member unset.
    if (const auto id = element.attr_u32(attr.name); id && *id < context.dxfs.size())
      formats.*attr.member = context.dxfs[*id];
  }
  for (const TableCellStyleAttr& attr : kTableCellStyleAttrs) {
    if (const auto style = element.attr(attr.name)) formats.*attr.member = package::unescape_ooxml_text(*style);
  }
  return formats;
}

model::TableColumn read_table_column(const XmlElement& column) {
  model::TableColumn result;
  result.totals = totals_function(column.attr("totalsRowFunction").value_or("none"));
  // For a custom function totals_label holds the formula of the totals row, and a totalsRowLabel
  // attribute is not looked at. In all other cases it holds the plain label, if there is one.
  if (result.totals == model::TotalsFn::Custom) {
    result.totals_label = column_child_formula(column, "totalsRowFormula");
  } else if (const auto label = column.attr("totalsRowLabel")) {
    result.totals_label = std::string(*label);
  }
  // Column names can hold escaped characters, such as _x000a_ for a line break in the heading.
  result.name = package::unescape_ooxml_text(column.attr("name").value_or(""));
  result.formula = column_child_formula(column, "calculatedColumnFormula");
  if (const auto unique = column.attr("uniqueName")) result.unique_name = std::string(*unique);
  result.xml = xml_column_binding(column);
  return result;
}

// True only when the filterColumn elements cover every column exactly once and each hides its
// button. With three columns, ids 0, 1 and 2 all hidden give true; ids 0 and 1 alone give false,
// because the button of column 2 is still shown.
bool all_filter_buttons_hidden(const XmlElement* auto_filter, std::size_t column_count) {
  if (column_count == 0 || auto_filter == nullptr) return false;
  std::unordered_set<std::uint32_t> seen;
  bool all_hidden = true;
  for (const XmlElement& column : auto_filter->children_named("filterColumn")) {
    const auto id = column.attr_u32("colId");
    // A missing, out-of-range or repeated id settles the answer as false at once, which keeps the
    // buttons visible.
    if (!id || *id >= column_count || !seen.insert(*id).second) return false;
    // Either attribute is enough to hide a button: hiddenButton set, or showButton given as "0".
    if (!column.attr_bool_or("hiddenButton", false) && column.attr("showButton") != "0") all_hidden = false;
  }
  return all_hidden && seen.size() == column_count;
}

}  // namespace tabloom::io::xlsx
