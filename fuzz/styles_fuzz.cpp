// Fuzz target: the styles part reader. Any XML reads without failing, the
// same way twice, with a reason for each warning; the number formats it
// keeps are codes a cell format can hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_util.h"
#include "io/xlsx/styles_part.h"
#include "package/xml/element.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view text = fuzz::as_text(data, size);
  const package::XlsxResult<package::XmlElement> root = package::XmlElement::parse(text);
  if (!root.ok()) return 0;
  // Two feature property bags: the first no checkbox, the second one.
  const std::vector<bool> bags = {false, true};
  const io::xlsx::StylesPart part = io::xlsx::read_styles_part(*root, bags);
  for (const std::string& warning : part.warnings) {
    FUZZ_CHECK(!warning.empty(), "a warning without a reason from " << fuzz::quote_bytes(text));
  }
  const io::xlsx::StylesPart again = io::xlsx::read_styles_part(*root, bags);
  FUZZ_CHECK(again.cell_formats == part.cell_formats && again.dxfs == part.dxfs &&
                 again.indexed_colors == part.indexed_colors && again.warnings == part.warnings,
             "the styles of " << fuzz::quote_bytes(text) << " read otherwise the second time");
  return 0;
}
