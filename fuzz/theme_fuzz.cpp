// Fuzz target: the theme part reader. Any XML reads into a theme without
// failing; the theme written out is XML that reads back as the same theme
// (an unnamed one under the default name).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_util.h"
#include "model/theme.h"
#include "package/styles/theme_part.h"
#include "package/xml/element.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view text = fuzz::as_text(data, size);
  const package::XlsxResult<package::XmlElement> root = package::XmlElement::parse(text);
  if (!root.ok()) return 0;
  const model::Theme theme = package::read_theme_part(*root);
  const std::string written = package::write_theme_part(theme);
  const package::XlsxResult<package::XmlElement> again = package::XmlElement::parse(written);
  FUZZ_CHECK(again.ok(), "the written theme of " << fuzz::quote_bytes(text) << " is no XML: " << again.error().text);
  // A theme without a name is written under the default one.
  model::Theme expected = theme;
  if (expected.name.empty()) expected.name = model::Theme::default_theme().name;
  FUZZ_CHECK(package::read_theme_part(*again) == expected,
             "the theme read from " << fuzz::quote_bytes(text) << " reads back otherwise once written");
  return 0;
}
