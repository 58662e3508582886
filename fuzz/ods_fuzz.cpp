// Fuzz target: OpenDocument spreadsheets. The first byte chooses what the
// rest is: a whole package, the content part read directly, or a manifest,
// so that mutations reach the XML readers without passing a ZIP checksum.
// Every input either fails with a named error or gives a workbook that
// passes the shared checks.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "fuzz_workbook.h"
#include "io/ods/content_reader.h"
#include "io/ods/ods_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  if (size == 0) return 0;
  const std::string_view rest = fuzz::as_text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      package::PackageLimits limits;
      limits.max_entries = 2000;
      limits.max_part_bytes = 1 << 20;
      limits.package_budget = 4 << 20;
      limits.first_reserve = 1 << 16;
      auto read = io::ods::read_ods_package(rest, limits);
      if (!read.ok()) {
        FUZZ_CHECK(!read.error().text.empty(), "an empty read error");
        return 0;
      }
      fuzz::check_imported_workbook(read->workbook, read->warnings);
      FUZZ_CHECK(read->warnings.texts().front() == io::ods::kOdsDataOnlyNotice, "the notice is not first");
      return 0;
    }
    case 1: {
      io::ods::OdsReader reader;
      auto read = reader.read_content(rest);
      if (!read.ok()) {
        FUZZ_CHECK(!read.error().text.empty(), "an empty read error");
        return 0;
      }
      if (reader.workbook.sheet_count() > 0) fuzz::check_imported_workbook(reader.workbook, reader.warnings);
      return 0;
    }
    default: {
      auto checked = io::ods::check_ods_manifest(rest);
      if (!checked.ok()) FUZZ_CHECK(!checked.error().text.empty(), "an empty manifest error");
      return 0;
    }
  }
}
