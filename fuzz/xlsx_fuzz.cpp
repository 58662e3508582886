// Fuzz target: whole OOXML workbooks. Any bytes either fail to open with a
// named error of one of the four kinds, or open as a workbook with at least
// one sheet, an active sheet that exists, at most 1,000 warnings (none
// empty), and a JSON form that reads back.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "fuzz_util.h"
#include "io/xlsx/workbook_reader.h"
#include "model/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  // Lowered limits keep one run short; the code paths are the production ones.
  package::PackageLimits limits;
  limits.max_entries = 2000;
  limits.max_part_bytes = 1 << 20;
  limits.package_budget = 4 << 20;
  limits.first_reserve = 1 << 16;
  auto read = io::xlsx::read_xlsx_package(std::span<const std::uint8_t>(data, size), nullptr, limits);
  if (!read.ok()) {
    FUZZ_CHECK(!read.error().text.empty(), "an empty read error");
    return 0;
  }
  const model::Workbook& workbook = read->workbook;
  FUZZ_CHECK(workbook.sheet_count() >= 1, "a workbook without sheets");
  FUZZ_CHECK(workbook.active_sheet < workbook.sheet_count(), "active sheet " << workbook.active_sheet);
  FUZZ_CHECK(read->warnings.size() <= io::ImportWarnings::kMaxWarnings, "too many warnings");
  for (const std::string& w : read->warnings.texts()) FUZZ_CHECK(!w.empty(), "an empty warning");
  auto reread = model::Workbook::from_json_bytes(workbook.to_json_bytes());
  FUZZ_CHECK(reread.ok(), "the JSON form of a read workbook does not read back: " << reread.error());
  return 0;
}
