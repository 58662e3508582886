// The one-pass reader of an OpenDocument spreadsheet's content part: the
// stack of open elements, the collection of cell text, and the tables,
// rows and cells placed on worksheets (repeats expanded only for cells
// that hold something).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "io/import_warnings.h"
#include "io/ods/ods_values.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "package/xlsx_error.h"

namespace tabloom::package {
class XmlReader;
}

namespace tabloom::io::ods {

using package::XlsxError;
using package::XlsxResult;

inline constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr std::string_view kCalcExtNs =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

inline constexpr std::size_t kMaxOpenElements = 256;
inline constexpr std::size_t kMaxSheets = 1024;
inline constexpr std::uint64_t kMaxCellTextBytes = 1'048'576;
inline constexpr std::uint64_t kMaxStoredCells = 1'000'000;
inline constexpr std::uint64_t kMaxMergedCells = 100'000;
inline constexpr std::uint64_t kMaxTextBytes = 67'108'864;

inline constexpr std::string_view kOdsDataOnlyNotice =
    "ODS data-only import: formulas become their saved results and will not recalculate. Source formatting, "
    "charts, images and other features are not imported. Save a new .xlsx file; ODS saving is not supported.";

enum class OdsElement : std::uint8_t {
  DocumentContent,
  Body,
  Spreadsheet,
  Table,
  RowGroup,
  Row,
  Cell,
  CoveredCell,
  Paragraph,
  Inline,
  Space,
  Tab,
  LineBreak,
  Other,
};

// The kind of an element from its resolved namespace and local name.
OdsElement classify_ods_element(std::string_view uri, std::string_view local);

// An optional count attribute: absent gives 1; Invalid for text that is not
// a plain unsigned 32-bit number, TooLarge for 0 or above `max`.
XlsxResult<std::uint32_t> parse_ods_count(const std::optional<std::string>& text, std::uint32_t max);

// "ODS: {message}" in the Xml kind.
XlsxError ods_xml_error(std::string_view message);

struct PendingCell {
  model::Cell cell;
  std::uint32_t first_col = 0;
  std::uint32_t repeat = 1;
  std::uint32_t col_span = 1;
  std::uint32_t row_span = 1;
};

struct OdsTable {
  model::Sheet sheet;
  std::size_t depth = 0;
  std::uint32_t next_row = 0;
};

struct OdsRow {
  std::vector<PendingCell> cells;
  std::size_t depth = 0;
  std::uint32_t repeat = 1;
  std::uint32_t next_col = 0;
};

struct OdsCell {
  OdsCellInput input;
  std::optional<std::size_t> paragraph_depth;
  bool seen_text = false;
  bool pending_space = false;
  std::size_t depth = 0;
  std::uint32_t repeat = 1;
  std::uint32_t col_span = 1;
  std::uint32_t row_span = 1;
  bool covered = false;
};

class OdsReader {
 public:
  OdsReader();

  // Reads the whole content part into the workbook.
  XlsxResult<void> read_content(std::string_view xml);

  model::Workbook workbook;
  ImportWarnings warnings;

 private:
  XlsxResult<void> start_element(const package::XmlReader& reader, OdsElement kind);
  // The warning for a feature of the spreadsheet that this import leaves out.
  void warn_left_out(std::string_view uri, std::string_view local);
  XlsxResult<void> end_element();
  XlsxResult<void> text(std::string_view utf8);
  bool in_cell_paragraph() const;
  XlsxResult<void> append_cell_text(std::string_view piece, std::uint64_t count);
  XlsxResult<void> start_paragraph();
  XlsxResult<void> start_special(const package::XmlReader& reader, OdsElement kind);

  XlsxResult<void> start_spreadsheet();
  XlsxResult<void> start_table(const package::XmlReader& reader);
  XlsxResult<void> start_row(const package::XmlReader& reader);
  XlsxResult<void> start_cell(const package::XmlReader& reader, bool covered);
  XlsxResult<void> commit_ods_cell();
  XlsxResult<void> commit_ods_row();
  XlsxResult<void> check_row_budget(const OdsRow& row, std::uint64_t end);

  std::vector<OdsElement> stack_;
  std::vector<std::string_view> names_;  // qualified names of the open elements, to match end tags
  std::optional<OdsTable> table_;
  std::optional<OdsRow> row_;
  std::optional<OdsCell> cell_;
  OdsFormatStyles format_styles_;
  std::unordered_set<std::string> sheet_names_;
  std::unordered_map<std::string, std::uint32_t> name_counters_;
  std::uint64_t stored_cells_ = 0;
  std::uint64_t merged_cells_ = 0;
  std::uint64_t text_bytes_ = 0;
  bool root_seen_ = false;
  bool spreadsheet_seen_ = false;
};

}  // namespace tabloom::io::ods
