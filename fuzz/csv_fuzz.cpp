// Fuzz target: the delimited-text import. Any bytes decode to well-formed
// UTF-8; unless they hold a NUL outside UTF-16 (then they are refused), they
// import with the delimiter detected, into one sheet whose cells hold sound
// values and never a formula (text mode: only texts); the split keeps no
// more bytes than the text, and quote-free text without CR splits plainly
// at LF and the delimiter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_util.h"
#include "io/csv/csv_import.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::fuzz {
namespace {

using Records = std::vector<std::vector<std::string>>;

Records split_plain_records(std::string_view text, char delimiter) {
  Records records;
  if (text.empty()) return records;
  if (text.back() == '\n') text.remove_suffix(1);
  for (std::string_view line : split_parts(text, '\n', SIZE_MAX)) {
    records.emplace_back();
    for (std::string_view field : split_parts(line, delimiter, SIZE_MAX)) records.back().emplace_back(field);
  }
  return records;
}

void check_import(std::string_view bytes, bool parse_values) {
  io::CsvImportOptions options;
  options.parse_values = parse_values;
  options.delimiter = 0;
  const core::Result<io::ImportedWorkbook> imported = io::import_csv(bytes, options);
  // Bytes holding a NUL are no text unless they are UTF-16, which says so by its mark.
  const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  if (!utf16 && bytes.find('\0') != std::string_view::npos) {
    FUZZ_CHECK(!imported.ok(), quote_bytes(bytes) << " holds a NUL and was imported");
    return;
  }
  FUZZ_CHECK(imported.ok(), quote_bytes(bytes) << " refused: " << imported.error());
  const model::Workbook& wb = imported.value().workbook;
  FUZZ_CHECK(wb.sheet_count() == 1, quote_bytes(bytes) << " gave " << wb.sheet_count() << " sheets");
  for (const auto& [pos, cell] : wb.sheet(0)->cells.iter()) {
    FUZZ_CHECK(!cell.has_formula(), quote_bytes(bytes) << " made a formula");
    const std::string problem = cell_value_problem(cell.value());
    FUZZ_CHECK(problem.empty(), quote_bytes(bytes) << ": " << problem);
    FUZZ_CHECK(parse_values || cell.value().is_text(), quote_bytes(bytes) << " typed " << show(cell.value()));
  }
}

void check_split(std::string_view bytes) {
  const std::string text = io::decode_csv_text(bytes);
  FUZZ_CHECK(valid_utf8(text), quote_bytes(bytes) << " decoded to " << quote_bytes(text));
  const char32_t delimiter = io::detect_csv_delimiter(text, U'"');
  Records records;
  std::size_t kept = 0;
  io::parse_csv_records(text, delimiter, U'"', [&](const std::vector<std::string>& record) {
    for (const std::string& field : record) kept += field.size();
    records.push_back(record);
    return true;
  });
  FUZZ_CHECK(kept <= text.size(), quote_bytes(text) << " split into more bytes than it has");
  if (text.find_first_of("\"\r") == std::string::npos) {
    FUZZ_CHECK(records == split_plain_records(text, static_cast<char>(delimiter)),
               quote_bytes(text) << " split otherwise than at LF and the delimiter");
  }
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view bytes = fuzz::as_text(data, size);
  fuzz::check_split(bytes);
  fuzz::check_import(bytes, true);
  fuzz::check_import(bytes, false);
  return 0;
}
