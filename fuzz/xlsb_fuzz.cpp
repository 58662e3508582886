// Fuzz target: .xlsb workbooks. The first byte chooses what the rest is: a
// whole package, or the bytes of one binary part read directly (a worksheet,
// the shared strings, the workbook part), so that mutations reach the record
// decoders without passing a ZIP checksum. Every input either fails with a
// named error or gives a workbook that passes the shared checks.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "fuzz_workbook.h"
#include "io/xlsb/xlsb_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  io::ImportWarnings warnings;
  io::xlsb::XlsbBudget budget;
  switch (data[0] % 4) {
    case 0: {
      package::PackageLimits limits;
      limits.max_entries = 2000;
      limits.max_part_bytes = 1 << 20;
      limits.package_budget = 4 << 20;
      limits.first_reserve = 1 << 16;
      auto read = io::xlsb::read_xlsb_workbook(fuzz::as_text(rest.data(), rest.size()), limits);
      if (!read.ok()) {
        FUZZ_CHECK(!read.error().text.empty(), "an empty read error");
        return 0;
      }
      fuzz::check_imported_workbook(read->workbook, read->warnings);
      return 0;
    }
    case 1: {
      const std::vector<core::Value> strings{core::Value::text("s0"), core::Value::text("s1")};
      auto sheet = io::xlsb::read_xlsb_worksheet(rest, "S", strings, budget, warnings);
      if (!sheet.ok()) {
        FUZZ_CHECK(!sheet.error().text.empty(), "an empty read error");
        return 0;
      }
      model::Workbook workbook = model::Workbook::without_sheets();
      workbook.push_sheet(std::move(sheet).value());
      fuzz::check_imported_workbook(workbook, warnings);
      return 0;
    }
    case 2: {
      auto strings = io::xlsb::read_xlsb_shared_strings(rest, budget, warnings);
      if (strings.ok()) {
        for (const core::Value& s : *strings) FUZZ_CHECK(fuzz::valid_utf8(*s.as_text()), "a malformed shared text");
      }
      return 0;
    }
    default: {
      model::Workbook workbook = model::Workbook::without_sheets();
      auto entries = io::xlsb::read_xlsb_workbook_part(rest, workbook, warnings);
      if (entries.ok()) FUZZ_CHECK(entries->size() <= 1024, entries->size() << " sheet entries");
      return 0;
    }
  }
}
