// Shared pieces of the PivotTable part tests: a workbook with a small data
// source, PivotTables over it, and a package holding the pivot parts a save
// writes, which the reader then opens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "io/xlsx/internal/num_formats.h"
#include "io/xlsx/write/internal/pivot_parts.h"
#include "model/workbook.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx::testing {

inline core::Value num(double x) { return core::Value::number(x); }
inline core::Value txt(std::string_view s) { return core::Value::text(s); }

// Writes the rows of values from (row, col) on; Empty values leave no cell.
inline void put_rows(model::Sheet& sheet, std::uint32_t row, std::uint32_t col,
                     const std::vector<std::vector<core::Value>>& rows) {
  for (std::uint32_t r = 0; r < rows.size(); ++r)
    for (std::uint32_t c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].is_empty()) sheet.set_cell(row + r, col + c, model::Cell::from_value(rows[r][c]));
}

// Sheet1!A1:D6: Region, Product, Sales, Date.
inline model::Workbook sales_workbook() {
  model::Workbook workbook;
  put_rows(*workbook.sheet_mut(0), 0, 0,
           {{txt("Region"), txt("Product"), txt("Sales"), txt("Date")},
            {txt("East"), txt("Apple"), num(10), num(45306)},
            {txt("West"), txt("Pear"), num(20.5), num(45340)},
            {txt("East"), txt("Pear"), num(30), num(45400)},
            {txt("North"), txt("Apple"), num(5), num(45306)},
            {txt("West"), txt("Apple"), num(7), num(45450)}});
  return workbook;
}

inline model::PivotField axis_field(std::string_view column, model::PivotSort sort = model::PivotSort::Asc,
                                    model::PivotDateGroup group = model::PivotDateGroup::None) {
  model::PivotField field;
  field.source_col = std::string(column);
  field.sort = sort;
  field.date_group = group;
  return field;
}

inline model::PivotValue value_field(std::string_view column, model::PivotFunc func, std::string_view name) {
  model::PivotValue value;
  value.source_col = std::string(column);
  value.func = func;
  value.name = std::string(name);
  return value;
}

inline NumberFormatIdLookup builtin_ids() {
  return [](std::string_view code) { return builtin_num_fmt_id(code); };
}

// The pivot parts of every sheet, the sheets' and the workbook's
// relationships and a workbook part listing the sheets and caches: what the
// package assembly of a save would put around them.
inline PartList pivot_package_parts(const model::Workbook& workbook,
                                    const NumberFormatIdLookup& ids = builtin_ids()) {
  PackageWriter writer;
  PivotPartsState state;
  PartList parts;
  Relationships workbook_rels;
  std::string sheets;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const std::string n = std::to_string(i + 1);
    Relationships sheet_rels;
    write_pivot_parts(state, workbook, i, writer, sheet_rels);
    const std::string id = workbook_rels.add("worksheet", "worksheets/sheet" + n + ".xml");
    sheets += "<sheet name=\"" + workbook.sheet(i)->name + "\" sheetId=\"" + n + "\" r:id=\"" + id + "\"/>";
    parts.emplace_back("xl/worksheets/sheet" + n + ".xml",
                       "<worksheet xmlns=\"" + std::string(kMainNs) + "\"><sheetData/></worksheet>");
    if (!sheet_rels.empty())
      parts.emplace_back("xl/worksheets/_rels/sheet" + n + ".xml.rels", sheet_rels.to_xml());
  }
  std::string caches;
  for (const PivotCacheEntry& cache : state.caches) {
    const std::string id = workbook_rels.add("pivotCacheDefinition", cache.target);
    caches += "<pivotCache cacheId=\"" + std::to_string(cache.cache_id) + "\" r:id=\"" + id + "\"/>";
  }
  if (!caches.empty()) caches = "<pivotCaches>" + caches + "</pivotCaches>";
  write_pending_pivot_tables(state, workbook, writer, ids);
  for (const WrittenPart& part : writer.parts()) parts.emplace_back(part.name, part.bytes);
  Relationships root;
  root.add("officeDocument", "xl/workbook.xml");
  parts.emplace_back("_rels/.rels", root.to_xml());
  parts.emplace_back("xl/_rels/workbook.xml.rels", workbook_rels.to_xml());
  parts.emplace_back("xl/workbook.xml", "<workbook xmlns=\"" + std::string(kMainNs) + "\" xmlns:r=\"" +
                                            std::string(kRelNs) + "\"><sheets>" + sheets + "</sheets>" +
                                            caches + "</workbook>");
  return parts;
}

inline const std::string* find_part(const PartList& parts, std::string_view name) {
  for (const auto& [part, text] : parts)
    if (part == name) return &text;
  return nullptr;
}

}  // namespace tabloom::io::xlsx::testing
