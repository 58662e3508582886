// Table parts: which tables are written, their names made valid and unique
// across the workbook, their column names made unique, the part text with
// its AutoFilter, and the worksheet's `tableParts`.
#include <algorithm>
#include <unordered_map>

#include "core/unicode.h"
#include "io/xlsx/internal/styles_writer.h"
#include "io/xlsx/internal/table_formats.h"
#include "io/xlsx/preserve/internal/write_back.h"
#include "io/xlsx/write/internal/feature_xml.h"
#include "io/xlsx/write/internal/formula_out.h"
#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {
namespace table_writing {
namespace {

// Turns the model's tables into table parts in two steps that share PreparedTable. prepare_tables
// runs first and settles the table and column names, so that they are known before the sheet's
// cells are written; write_table_parts runs later, numbers the parts, adds them to the package and
// returns the `tableParts` text. The names stay unique across sheets through TableNaming, which is
// carried from one sheet to the next. PreparedTable points into the workbook, so the workbook must
// not change between the two steps.
constexpr std::string_view kTableContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";

std::string_view totals_function_name(model::TotalsFn fn) {
  using model::TotalsFn;
  switch (fn) {
    // push_column tests for None itself and leaves the attribute out, so this empty name is not
    // written.
    case TotalsFn::None:
      return {};
    case TotalsFn::Average:
      return "average";
    case TotalsFn::Count:
      return "count";
    case TotalsFn::CountNums:
      return "countNums";
    case TotalsFn::Max:
      return "max";
    case TotalsFn::Min:
      return "min";
    case TotalsFn::Sum:
      return "sum";
    case TotalsFn::StdDev:
      return "stdDev";
    case TotalsFn::Var:
      return "var";
    case TotalsFn::Custom:
      return "custom";
  }
  return {};
}

// The model name with every character a table name cannot hold as "_".
std::string repaired_table_name(std::string_view name) {
  std::string out;
  std::size_t at = 0;
  while (at < name.size()) {
    const std::size_t start = at;
    // decode_utf8 moves `at` past the character, so the bytes from `start` to `at` are copied
    // whole when it is kept, and a character of several bytes becomes a single "_" when it is not.
    // A backslash is kept only at the very start: "\a\b c" becomes "\a_b_c".
    const char32_t cp = core::decode_utf8(name, at);
    const bool keep = core::is_alphabetic(cp) || core::is_number_category(cp) || cp == '_' || cp == '.' ||
                      (cp == '\\' && start == 0);
    if (keep) {
      out.append(name.substr(start, at - start));
    } else {
      out += '_';
    }
  }
  return out;
}

// A name may not start with a digit or a dot, nor read as a cell: "2024" fails on its first
// character and "AB12" because it parses as an A1 reference.
bool valid_table_name_start(std::string_view name) {
  if (name.empty()) return false;
  std::size_t at = 0;
  const char32_t first = core::decode_utf8(name, at);
  if (!core::is_alphabetic(first) && first != '_' && first != '\\') return false;
  return !core::CellRef::parse_a1(name).has_value();
}

// The formats of a table or a column as attributes: differential formats by
// their index in the styles part, cell styles by name.
void push_part_formats(std::string& out, const model::TablePartFormats& formats, PackageWriter& package) {
  // The index is looked up in the package's own format list, which the styles part has to agree
  // with; an unset format leaves no attribute.
  for (const TableFormatAttr& attr : kTableFormatAttrs) {
    if (const auto& style = formats.*attr.member)
      feature_xml::push_number_attr(out, attr.name, dxf_index(package.dxfs, *style));
  }
  for (const TableCellStyleAttr& attr : kTableCellStyleAttrs) {
    if (const auto& style = formats.*attr.member)
      feature_xml::push_attr(out, attr.name, package::escape_ooxml_text(*style));
  }
}

void push_column(std::string& out, const model::Table& table, std::size_t i, const std::string& name,
                 PackageWriter& package) {
  // The range can be wider than the list of stored columns. A column past the end of that list has
  // no settings, and its element ends after the id and the name.
  const model::TableColumn* column = i < table.columns.size() ? &table.columns[i] : nullptr;
  out += "<tableColumn";
  feature_xml::push_number_attr(out, "id", i + 1);
  if (column != nullptr && column->unique_name)
    feature_xml::push_attr(out, "uniqueName", *column->unique_name);
  feature_xml::push_attr(out, "name", package::escape_ooxml_text(name));
  if (column == nullptr) {
    out += "/>";
    return;
  }
  // Totals settings mean nothing without a totals row and are dropped then. A function wins over a
  // label: the label is written only when the function is None. For Custom the label field holds a
  // formula, which goes out below as `totalsRowFormula`.
  if (table.totals_row) {
    if (column->totals != model::TotalsFn::None) {
      feature_xml::push_attr(out, "totalsRowFunction", totals_function_name(column->totals));
    } else if (column->totals_label) {
      feature_xml::push_attr(out, "totalsRowLabel", *column->totals_label);
    }
  }
  push_part_formats(out, column->formats, package);
  const bool calculated = column->formula && !column->formula->empty();
  const bool custom_totals =
      table.totals_row && column->totals == model::TotalsFn::Custom && column->totals_label.has_value();
  // With none of the three possible children the element closes itself. The children that do
  // follow must keep this order, since the schema defines them as a sequence: column formula,
  // totals formula, XML mapping.
  if (!calculated && !custom_totals && !column->xml) {
    out += "/>";
    return;
  }
  out += '>';
  if (calculated) {
    out += "<calculatedColumnFormula>";
    package::push_xml_escaped_text(out, formula_to_ooxml(*column->formula));
    out += "</calculatedColumnFormula>";
  }
  if (custom_totals) {
    out += "<totalsRowFormula>";
    package::push_xml_escaped_text(out, formula_to_ooxml(*column->totals_label));
    out += "</totalsRowFormula>";
  }
  if (column->xml) {
    out += "<xmlColumnPr";
    feature_xml::push_number_attr(out, "mapId", column->xml->map_id);
    feature_xml::push_attr(out, "xpath", column->xml->xpath);
    if (column->xml->denormalized) out += " denormalized=\"1\"";
    feature_xml::push_attr(out, "xmlDataType", column->xml->data_type);
    out += "/>";
  }
  out += "</tableColumn>";
}

const char* flag(bool value) { return value ? "1" : "0"; }

}  // namespace
}  // namespace table_writing

// With one row that is also the totals row, no header or data row is left. The early exit and the
// loop of prepare_tables both use this test, so the names given and the tables written stay in
// step.
bool table_is_written(const model::Table& table) {
  return !(table.totals_row && table.range.row_count() == 1);
}

// Gives a name no earlier call with the same `used` has returned, and records it there. Names are
// compared in ASCII lower case, so "Sales" and "SALES" clash. An unusable name is replaced by
// "Table" and the id, which then has to pass the same test for uniqueness.
std::string unique_table_name(std::string_view name, std::unordered_set<std::string>& used,
                              std::uint32_t id) {
  std::string base = table_writing::repaired_table_name(name);
  if (!table_writing::valid_table_name_start(base)) base = "Table" + std::to_string(id);
  if (used.insert(core::to_ascii_lower(base)).second) return base;
  // The number is added to the repaired name and not to the last attempt: a third "Sales" becomes
  // "Sales3" and not "Sales23".
  for (std::uint64_t suffix = 2;; ++suffix) {
    std::string attempt = base + std::to_string(suffix);
    if (used.insert(core::to_ascii_lower(attempt)).second) return attempt;
  }
}

// Returns exactly one name for each column of the range, in order, which write_table_part relies
// on for its `count` and its loop. Unlike table names, these are compared by full Unicode lower
// case and are unique within the one table only.
std::vector<std::string> unique_column_names(const model::Table& table) {
  const std::uint32_t count = table.range.col_count();
  std::vector<std::string> names;
  names.reserve(count);
  std::unordered_set<std::string> used;
  std::unordered_map<std::string, std::uint64_t> next_suffix;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string candidate;
    // A name of nothing but white space counts as missing and becomes "Column" and its position
    // from 1. A real name keeps its outer spaces, since the trimmed text serves only the test.
    if (i < table.columns.size() && !core::trim_white_space(table.columns[i].name).empty()) {
      candidate = table.columns[i].name;
    } else {
      candidate = "Column" + std::to_string(i + 1);
    }
    std::string lower = core::to_lower_full(candidate);
    if (used.insert(lower).second) {
      names.push_back(std::move(candidate));
      continue;
    }
    // Remembers for each repeated name where its numbering stopped, so a long run of equal names
    // does not start from 2 every time. For "Qty", "Qty2", "Qty" the third finds "Qty2" taken,
    // becomes "Qty3" and leaves 4 as the next number.
    std::uint64_t& suffix = next_suffix.try_emplace(lower, 2).first->second;
    while (true) {
      std::string attempt = candidate + std::to_string(suffix++);
      if (used.insert(core::to_lower_full(attempt)).second) {
        names.push_back(std::move(attempt));
        break;
      }
    }
  }
  return names;
}

std::string write_table_part(const model::Table& table, const std::vector<std::string>& column_names,
                             std::string_view name, std::uint32_t id, PackageWriter& package) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  feature_xml::push_number_attr(out, "id", id);
  feature_xml::push_attr(out, "name", name);
  feature_xml::push_attr(out, "displayName", name);
  feature_xml::push_attr(out, "ref", table.range.to_a1());
  if (!table.header_row) out += " headerRowCount=\"0\"";
  out += table.totals_row ? " totalsRowCount=\"1\"" : " totalsRowShown=\"0\"";
  if (table.table_type) feature_xml::push_attr(out, "tableType", *table.table_type);
  if (table.connection_id) feature_xml::push_number_attr(out, "connectionId", *table.connection_id);
  table_writing::push_part_formats(out, table.formats, package);
  out += '>';
  // The last flag is the reverse of `filter_button`. Where there is no filter range, a header
  // without data rows still gets an AutoFilter over the header alone, with no criteria, if its
  // buttons are off.
  if (const auto filter_range = table.filter_range()) {
    out += write_auto_filter(*filter_range, table.filter, !table.filter_button, package);
  } else if (const auto header = table.header_range();
             header && !table.data_range() && !table.filter_button) {
    out += write_auto_filter(*header, {}, true, package);
  }
  out += "<tableColumns";
  feature_xml::push_number_attr(out, "count", column_names.size());
  out += '>';
  for (std::size_t i = 0; i < column_names.size(); ++i)
    table_writing::push_column(out, table, i, column_names[i], package);
  out += "</tableColumns><tableStyleInfo";
  // A table without a style is given a medium one by name, not an empty `name`.
  feature_xml::push_attr(out, "name",
                         table.style.empty() ? std::string_view("TableStyleMedium2") : table.style);
  out += " showFirstColumn=\"";
  out += table_writing::flag(table.first_col);
  out += "\" showLastColumn=\"";
  out += table_writing::flag(table.last_col);
  out += "\" showRowStripes=\"";
  out += table_writing::flag(table.banded_rows);
  out += "\" showColumnStripes=\"";
  out += table_writing::flag(table.banded_cols);
  out += "\"/></table>";
  return out;
}

std::vector<PreparedTable> prepare_tables(const model::Workbook& workbook, std::size_t sheet_index,
                                          TableNaming& naming) {
  // Table names are workbook-wide: the names of the tables on the sheets
  // before this one are given first, in the order the save writes them. The
  // naming goes on from the last sheet named, so a save that writes the
  // sheets in order names each table once; a sheet without tables looks at
  // no other.
  const model::Sheet* own = workbook.sheet(sheet_index);
  // Leaving here does not advance `naming`; a later sheet that has tables walks over this one and
  // finds nothing to name.
  if (own == nullptr || std::none_of(own->tables.begin(), own->tables.end(), table_is_written)) return {};
  // Going back to a sheet already named, or asking for the same one twice, starts the naming
  // afresh. Otherwise the names already in `used` would make the same table come out with a number
  // added.
  if (sheet_index < naming.next_sheet) naming = TableNaming{};
  std::vector<PreparedTable> prepared;
  for (std::size_t s = naming.next_sheet; s <= sheet_index && s < workbook.sheet_count(); ++s) {
    const model::Sheet* sheet = workbook.sheet(s);
    if (sheet == nullptr) continue;
    for (const model::Table& table : sheet->tables) {
      if (!table_is_written(table)) continue;
      // Tables on earlier sheets that were passed over are named too, though only this sheet's are
      // returned: they take their names and ids first, so a later "Sales" gives way to theirs.
      std::string name = unique_table_name(table.name, naming.used, ++naming.id);
      if (s == sheet_index)
        prepared.push_back(PreparedTable{&table, std::move(name), unique_column_names(table)});
    }
  }
  naming.next_sheet = sheet_index + 1;
  return prepared;
}

std::string write_table_parts(const std::vector<PreparedTable>& tables, const model::Workbook& workbook,
                              std::size_t sheet_index, PackageWriter& package,
                              Relationships& sheet_relationships, SheetWriteBack& write_back) {
  if (tables.empty()) return {};
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  const model::AutoFilter* sheet_filter =
      sheet != nullptr && sheet->autofilter ? &*sheet->autofilter : nullptr;
  std::string parts;
  for (const PreparedTable& prepared : tables) {
    // The part number and the table id come from separate package-wide counters: the first names
    // the file and the second goes into the part.
    const std::uint32_t n = ++package.counters.table_parts;
    const std::uint32_t id = ++package.counters.table_ids;
    const model::Table* table = prepared.table;
    // The sheet's AutoFilter over the table's filter range is saved inside the table.
    model::Table with_sheet_filter;
    // A table without a filter range yields nullopt, which never equals the sheet's range. The
    // criteria go into a copy, because the workbook is const; the copy is declared outside this
    // block so that `table` can still point at it afterwards.
    if (sheet_filter != nullptr &&
        table->filter_range() == std::optional<core::RangeRef>(sheet_filter->range)) {
      with_sheet_filter = *table;
      with_sheet_filter.filter = sheet_filter->criteria;
      table = &with_sheet_filter;
    }
    const std::string part_name = "xl/tables/table" + std::to_string(n) + ".xml";
    package.add_part(part_name, write_table_part(*table, prepared.column_names, prepared.name, id, package),
                     table_writing::kTableContentType);
    // Looks the table up by its model name, not by the repaired and numbered name written to the
    // part.
    write_table_query_relationships(write_back, prepared.table->name, part_name, package);
    // The target is relative to the folder of the worksheet, hence "../", while `part_name` starts
    // at the package root.
    const std::string rel = sheet_relationships.add("table", "../tables/table" + std::to_string(n) + ".xml");
    parts += "<tablePart r:id=\"" + rel + "\"/>";
  }
  return "<tableParts count=\"" + std::to_string(tables.size()) + "\">" + parts + "</tableParts>";
}

}  // namespace tabloom::io::xlsx
