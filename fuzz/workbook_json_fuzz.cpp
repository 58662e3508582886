// Fuzz target: the workbook file reader. A file that opens must save as
// bytes that open as an equal workbook and save as the same bytes again;
// every repair must be reported as a note, and the active sheet of an opened
// workbook is always one of its sheets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_util.h"
#include "model/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view bytes = fuzz::as_text(data, size);
  std::vector<std::string> repairs;
  core::Result<model::Workbook> opened = model::Workbook::from_json_bytes(bytes, &repairs);
  if (!opened.ok()) {
    FUZZ_CHECK(!opened.error().empty(), "an empty refusal for " << fuzz::quote_bytes(bytes));
    return 0;
  }
  const model::Workbook& first = opened.value();
  FUZZ_CHECK(!first.sheets.empty(), "a workbook without sheets opened: " << fuzz::quote_bytes(bytes));
  FUZZ_CHECK(first.active_sheet < first.sheets.size(), "the active sheet is past the last sheet");

  const std::string saved = first.to_json_bytes();
  std::vector<std::string> second_repairs;
  core::Result<model::Workbook> reopened = model::Workbook::from_json_bytes(saved, &second_repairs);
  FUZZ_CHECK(reopened.ok(), "a saved workbook does not open: " << fuzz::quote_bytes(bytes) << "\nsaved "
                                                               << fuzz::quote_bytes(saved, 2000) << "\nerror "
                                                               << reopened.error());
  FUZZ_CHECK(second_repairs.empty(), "a saved workbook needs repairs: " << second_repairs.front());
  const std::string resaved = reopened.value().to_json_bytes();
  FUZZ_CHECK(resaved == saved, "saving is not stable: " << fuzz::quote_bytes(bytes) << "\nfirst "
                                                        << fuzz::quote_bytes(saved, 2000) << "\nthen "
                                                        << fuzz::quote_bytes(resaved, 2000));
  FUZZ_CHECK(reopened.value() == first, "the reopened workbook differs: " << fuzz::quote_bytes(bytes)
                                                                          << "\nsaved "
                                                                          << fuzz::quote_bytes(saved, 2000));
  return 0;
}
