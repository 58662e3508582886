// The OOXML workbook reader: the bytes of an .xlsx/.xlsm package (after any
// decryption) into a workbook with the warnings of its read. Only a package
// that is not a spreadsheet, an unreadable workbook part or shared-strings
// part, or a size limit ends the read; everything else becomes a warning.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/result.h"
#include "io/codecs.h"
#include "io/xlsx/read_context.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

struct XlsxReadOutcome {
  model::Workbook workbook;
  ImportWarnings warnings;
};

XlsxResult<XlsxReadOutcome> read_xlsx_package(std::span<const std::uint8_t> bytes, IsLocalFunction function_support,
                                              const package::PackageLimits& limits = {});

// The codec table's entry: read_xlsx_package, then the long-text check.
core::Result<ImportedWorkbook> read_xlsx(std::string_view bytes, IsLocalFunction function_support);

// The name a sheet gets from the workbook's sheet list: the characters
// * / : ? [ \ ] removed, cut to 31 characters, "Sheet{position + 1}" when
// blank, and " (n)" after the first 25 characters on a clash that ignores
// ASCII case. `taken` and `counters` live for one read.
std::string unique_sheet_name(std::unordered_set<std::string>& taken,
                              std::unordered_map<std::string, std::uint32_t>& counters, std::string_view name,
                              std::size_t position);

// The warnings about package content this program does not keep.
std::vector<std::string> scan_workbook_extensions(const Package& package, const XmlElement& workbook_root);

// The workbook-level records (settings, names, properties).
// workbookPr, calcPr, workbookProtection and the first workbookView; gives activeTab.
std::uint32_t read_workbook_settings(const XmlElement& root, WorkbookReadContext& context, model::Workbook& workbook);
// The active sheet and the defined names; gives the chart-data names met.
std::vector<std::pair<std::string, std::string>> read_active_sheet_and_names(
    const XmlElement& root, const std::vector<std::optional<std::size_t>>& sheet_index_map, std::uint32_t active_tab,
    model::Workbook& workbook);
// Series texts that name a chart-data name take its formula.
void resolve_chart_names(const std::vector<std::pair<std::string, std::string>>& chart_names,
                         model::Workbook& workbook);
void read_document_properties(Package& package, const std::vector<Relationship>& package_relationships,
                              model::Workbook& workbook);

std::string_view strip_sheet_prefix(std::string_view text);
std::optional<core::RangeRef> parse_print_area(std::string_view text);
struct PrintTitles {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> rows;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> cols;
};
PrintTitles parse_print_titles(std::string_view text);

}  // namespace tabloom::io::xlsx
