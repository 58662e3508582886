// The checks a workbook passes before it is saved as OOXML, and the text of
// the workbook part: sheets, defined names, views and calculation settings.
#include "io/xlsx/write/internal/workbook_part.h"

#include <set>
#include <utility>

#include "core/unicode.h"
#include "formula/ast.h"
#include "formula/printer.h"
#include "io/xlsx/write/internal/formula_out.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// The hidden name other programs give a sheet's AutoFilter range.
constexpr std::string_view kFilterDatabaseName = "_xlnm._FilterDatabase";

// Counts code points of UTF-8 text by skipping continuation bytes, which have the bit pattern
// 10xxxxxx. "é" is the bytes C3 A9: C3 masks to C0 and counts, A9 masks to 80 and does not, giving
// 1.
std::size_t scalar_count(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

package::XlsxError sheet_name_error(std::string_view name, std::string_view reason) {
  // `reason` follows the quoted name and runs on into the advice, so it has to be a predicate
  // without a full stop, such as "is blank".
  return package::XlsxError::invalid("sheet name \"" + std::string(name) + "\" " + std::string(reason) +
                            "; rename the sheet before saving as XLSX");
}

// Looks at the root of the formula's tree alone: IMAGE nested inside another function does not
// count.
bool is_image_call(const model::FormulaRef& formula) {
  const model::ExprRef& tree = formula->cached_expr();
  // A formula without a cached tree counts as no IMAGE call, so check_cell_pictures_for_xlsx
  // refuses a picture in its cell.
  if (!tree) return false;
  const auto* call = tree->get_if<formula::FunctionNode>();
  return call != nullptr && call->name == "IMAGE";
}

void push_absolute_cell(std::string& out, const core::CellRef& cell) {
  out += '$';
  out += core::column_letters(cell.col);
  // Rows are held from zero and written from one. The row is widened before the addition so that
  // the largest row value cannot wrap to 0.
  out += '$';
  package::push_decimal_u64(out, std::uint64_t{cell.row} + 1);
}

}  // namespace


// Clearing bit 1 leaves 1 for the underlying values 1 and 3 only (3 & ~2 = 1, while 2 & ~2 = 0).
// The answer thus hangs on the numbering of PackageKind: reordering its enumerators would change
// it without a compile error.
bool is_macro_enabled(PackageKind kind) { return (static_cast<std::uint8_t>(kind) & ~std::uint8_t{2}) == 1; }

std::string_view workbook_content_type(PackageKind kind) {
  switch (kind) {
    case PackageKind::Xlsm: return "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
    case PackageKind::Xltx: return "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
    case PackageKind::Xltm: return "application/vnd.ms-excel.template.macroEnabled.main+xml";
    // A kind without a case of its own ends up here, so a new macro or template kind needs a case
    // or it is declared as a plain workbook.
    default: return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
  }
}

package::XlsxResult<void> check_sheet_names_for_xlsx(const model::Workbook& workbook) {
  // Holds the lower-cased names of the sheets passed so far; the first sheet to break a rule ends
  // the check.
  std::set<std::string> seen;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const std::string& name = workbook.sheet(i)->name;
    if (name.empty()) return sheet_name_error(name, "is blank");
    // The limit is in code points, not bytes: 31 letters "é" take 62 bytes and still pass.
    if (scalar_count(name) > kMaxSheetNameChars) return sheet_name_error(name, "is longer than 31 characters");
    if (name.find_first_of(":\\/?*[]") != std::string::npos)
      return sheet_name_error(name, "contains one of : \\ / ? * [ ]");
    // The insertion reports false when the folded name is already there, so "Data" and "DATA"
    // clash. Folding covers ASCII only, which leaves "É" and "é" distinct.
    if (!seen.insert(core::to_ascii_lower(name)).second) return sheet_name_error(name, "is used by another sheet");
  }
  return {};
}

package::XlsxResult<void> check_cell_pictures_for_xlsx(const model::Workbook& workbook) {
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet& sheet = *workbook.sheet(i);
    for (const auto& [pos, picture] : sheet.cell_pictures) {
      const std::optional<model::CellView> cell = sheet.cell(pos.row, pos.col);
      // A picture over no stored cell, or over a cell without a formula, passes as well; only a
      // formula other than IMAGE is refused.
      if (!cell || !cell->has_formula() || is_image_call(cell->formula())) continue;
      return package::XlsxError::invalid("only an IMAGE formula can share a cell with a cached cell picture");
    }
  }
  return {};
}

std::string absolute_range_text(const core::RangeRef& range) {
  std::string out;
  // A range can be whole in both directions. Neither short form fits it then, and it falls through
  // to the two-corner form below.
  const bool whole_rows = range.is_whole_rows();
  const bool whole_cols = range.is_whole_columns();
  if (whole_rows && !whole_cols) {
    // Rows 0 to 1 come out as "$1:$2".
    out += '$';
    package::push_decimal_u64(out, std::uint64_t{range.start.row} + 1);
    out += ":$";
    package::push_decimal_u64(out, std::uint64_t{range.end.row} + 1);
    return out;
  }
  if (whole_cols && !whole_rows) {
    out += '$' + core::column_letters(range.start.col) + ":$" + core::column_letters(range.end.col);
    return out;
  }
  push_absolute_cell(out, range.start);
  if (range.start == range.end) return out;
  out += ':';
  push_absolute_cell(out, range.end);
  return out;
}

std::size_t active_sheet_index(const model::Workbook& workbook) {
  const auto visible = [&](std::size_t i) {
    return workbook.sheet(i)->visibility == model::Visibility::Visible;
  };
  // The bounds test has to come first, because `visible` dereferences the sheet at that index.
  if (workbook.active_sheet < workbook.sheet_count() && visible(workbook.active_sheet))
    return static_cast<std::size_t>(workbook.active_sheet);
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    if (visible(i)) return i;
  }
  // Reached when every sheet is hidden. The package writer then leaves the hidden state off this
  // sheet's entry, so the two places must agree on the index.
  return 0;
}

std::string defined_names_xml(const model::Workbook& workbook, const std::vector<std::string>& chart_data,
                              const std::function<std::size_t(std::size_t)>& position) {
  std::string out;
  // The scope is part of the key, so a workbook-wide name and a sheet's own name may be spelled
  // alike and both be written.
  std::set<std::pair<std::string, std::optional<std::uint64_t>>> seen;
  for (const model::DefinedName& name : workbook.names) {
    if (name.name.empty()) continue;
    // This has to precede the AutoFilter test, which uses the scope as a sheet index.
    if (name.scope && *name.scope >= workbook.sheet_count()) continue;
    // A sheet's filter range is written from its AutoFilter (below).
    if (name.scope && core::equals_ascii_ci(name.name, kFilterDatabaseName) &&
        workbook.sheet(static_cast<std::size_t>(*name.scope))->autofilter)
      continue;
    // Names are recorded only once they pass the tests above, and the first of several equal ones
    // wins.
    if (!seen.emplace(core::to_ascii_lower(name.name), name.scope).second) continue;
    out += "<definedName name=\"";
    package::push_xml_escaped_attr(out, name.name);
    out += '"';
    // The scope counts model sheets, while localSheetId counts the written list, where kept sheets
    // can also take places; hence the conversion.
    if (name.scope) out += " localSheetId=\"" + std::to_string(position(static_cast<std::size_t>(*name.scope))) + "\"";
    if (name.hidden) out += " hidden=\"1\"";
    if (!name.comment.empty()) {
      out += " comment=\"";
      package::push_xml_escaped_attr(out, name.comment.view());
      out += '"';
    }
    out += '>';
    package::push_xml_escaped_text(out, formula_to_ooxml(name.formula));
    out += "</definedName>";
  }
  // The number in the name is the entry's place in `chart_data`, so reordering that list would
  // give the entries other names.
  for (std::size_t n = 0; n < chart_data.size(); ++n) {
    out += "<definedName name=\"_xlchart.v1." + std::to_string(n) + "\" hidden=\"1\">";
    package::push_xml_escaped_text(out, formula_to_ooxml(chart_data[n]));
    out += "</definedName>";
  }
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet& sheet = *workbook.sheet(i);
    const std::string quoted = formula::quote_sheet_name(sheet.name);
    // Ends with the closing bracket of the start tag, so it suits only names without further
    // attributes. The filter name needs `hidden` and builds its own tag.
    const std::string local = " localSheetId=\"" + std::to_string(position(i)) + "\">";
    // Other programs filter a sheet only when the hidden name gives the range.
    if (sheet.autofilter) {
      out += "<definedName name=\"" + std::string(kFilterDatabaseName) + "\" localSheetId=\"" +
             std::to_string(position(i)) + "\" hidden=\"1\">";
      package::push_xml_escaped_text(out, quoted + "!" + absolute_range_text(sheet.autofilter->range));
      out += "</definedName>";
    }
    if (sheet.print.print_area) {
      out += "<definedName name=\"_xlnm.Print_Area\"" + local;
      package::push_xml_escaped_text(out, quoted + "!" + absolute_range_text(*sheet.print.print_area));
      out += "</definedName>";
    }
    // Both kinds of title share one name, columns first and joined by a comma, as in
    // Sheet1!$A:$B,Sheet1!$1:$2. A stored pair may be reversed: columns (3, 1) are put in order
    // and give $B:$D.
    std::string titles;
    if (const auto& cols = sheet.print.title_cols) {
      titles = quoted + "!" +
               absolute_range_text(core::RangeRef::whole_columns(std::min(cols->first, cols->second),
                                                                 std::max(cols->first, cols->second)));
    }
    if (const auto& rows = sheet.print.title_rows) {
      // The comma is added only after a column part, so titles made of rows alone do not begin
      // with one.
      if (!titles.empty()) titles += ',';
      titles += quoted + "!" +
                absolute_range_text(core::RangeRef::whole_rows(std::min(rows->first, rows->second),
                                                               std::max(rows->first, rows->second)));
    }
    if (!titles.empty()) {
      out += "<definedName name=\"_xlnm.Print_Titles\"" + local;
      package::push_xml_escaped_text(out, titles);
      out += "</definedName>";
    }
  }
  return out;
}

namespace {

// Settings at their default are left out, so automatic calculation writes no calcMode.
void push_calc_pr(std::string& out, const model::CalcSettings& calc, bool needs_full_calc_on_load) {
  out += "<calcPr calcId=\"191029\"";
  if (calc.mode == model::CalcMode::AutomaticExceptTables) out += " calcMode=\"autoNoTable\"";
  if (calc.mode == model::CalcMode::Manual) out += " calcMode=\"manual\"";
  if (calc.iterative) out += " iterate=\"1\"";
  // With iteration on, the count is written even at 100. With it off, 100 is omitted but 50 still
  // gives iterateCount="50", so the setting outlives the switch. The same goes for the largest
  // change below.
  if (calc.iterative || calc.max_iterations != 100)
    out += " iterateCount=\"" + std::to_string(calc.max_iterations) + "\"";
  if (calc.iterative || calc.max_change != 0.001) {
    out += " iterateDelta=\"";
    package::format_xml_number_into(out, calc.max_change);
    out += '"';
  }
  // The attribute has the opposite sense to the setting: calculating with displayed values means
  // not using full precision.
  if (calc.precision_as_displayed) out += " fullPrecision=\"0\"";
  if (needs_full_calc_on_load) out += " fullCalcOnLoad=\"1\"";
  out += "/>";
}

}  // namespace

std::string workbook_part_xml(const model::Workbook& workbook, const WorkbookPartTexts& texts,
                              bool needs_full_calc_on_load) {
  // The order of the appends below is the element order the spreadsheetml schema fixes for
  // `workbook`, so a new element must go in at its schema place. The pieces in `texts` are added
  // as they are and must already be escaped, complete XML.
  std::string out(kXmlDeclaration);
  out +=
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  out += texts.file_version;
  out += workbook.date_system == core::DateSystem::D1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>";
  if (workbook.protected_structure) {
    out += "<workbookProtection";
    if (workbook.structure_password) out += write_password_attributes(*workbook.structure_password, "workbook");
    // The lock is written with or without a password; the password attributes bring their own
    // leading space.
    out += " lockStructure=\"1\"/>";
  }
  // activeTab is a position in the written list, so it comes from `texts` and not from the
  // workbook's own active sheet index.
  out += "<bookViews><workbookView activeTab=\"" + std::to_string(texts.active_tab) + "\"";
  if (!workbook.show_sheet_tabs) out += " showSheetTabs=\"0\"";
  if (!workbook.show_horizontal_scroll) out += " showHorizontalScroll=\"0\"";
  if (!workbook.show_vertical_scroll) out += " showVerticalScroll=\"0\"";
  out += "/></bookViews><sheets>";
  out += texts.sheets;
  out += "</sheets>";
  out += texts.external_references;
  // The wrapper is written only around content, so a workbook without names gets no empty
  // definedNames element. The extension list is handled likewise.
  if (!texts.defined_names.empty()) out += "<definedNames>" + texts.defined_names + "</definedNames>";
  push_calc_pr(out, workbook.calc, needs_full_calc_on_load);
  out += texts.pivot_caches;
  if (!texts.extensions.empty()) out += "<extLst>" + texts.extensions + "</extLst>";
  out += "</workbook>";
  return out;
}

}  // namespace tabloom::io::xlsx
