// Fuzz target: whole .xls (BIFF8) workbooks in their compound file. Any
// bytes either fail with a named error of one of the reader's two kinds,
// or open as a workbook with at least one sheet, an active sheet that
// exists, the summary warning first, no empty warning, and a JSON form
// that reads back.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "io/xls/xls_reader.h"
#include "model/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  // Lowered limits keep one run short; the code paths are the production ones.
  io::xls::ImportBudget budget;
  budget.max_records = 200'000;
  budget.max_text_bytes = 4 << 20;
  auto read = io::xls::read_xls_streams(std::span<const std::uint8_t>(data, size), budget);
  if (!read.ok()) {
    FUZZ_CHECK(read.error().text.starts_with("XLS: "), "an error without its prefix: " << read.error().text);
    FUZZ_CHECK(read.error().kind == package::XlsxErrorKind::Invalid ||
                   read.error().kind == package::XlsxErrorKind::TooLarge,
               "an error of another kind");
    return 0;
  }
  const model::Workbook& workbook = read->workbook;
  FUZZ_CHECK(workbook.sheet_count() >= 1, "a workbook without sheets");
  FUZZ_CHECK(workbook.active_sheet < workbook.sheet_count(), "active sheet " << workbook.active_sheet);
  FUZZ_CHECK(!read->warnings.empty() && read->warnings.front() == io::xls::kXlsSummary, "no summary first");
  FUZZ_CHECK(read->warnings.size() <= io::ImportWarnings::kMaxWarnings + 1, "too many warnings");
  for (const std::string& w : read->warnings) FUZZ_CHECK(!w.empty(), "an empty warning");
  auto reread = model::Workbook::from_json_bytes(workbook.to_json_bytes());
  FUZZ_CHECK(reread.ok(), "the JSON form of a read workbook does not read back: " << reread.error());
  return 0;
}
