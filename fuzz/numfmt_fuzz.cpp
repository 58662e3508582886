// Fuzz target: number-format codes. Any code compiles (the compiler never
// refuses) into one to four sections, formats a spread of values in two
// regions and through the TEXT function, and must give well-formed UTF-8 of
// bounded length, a fill position inside the text, nothing but text for an
// empty display, and the same display from the compiled, the cached and a
// second compiled handle.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/date_system.h"
#include "core/region.h"
#include "core/value.h"
#include "fuzz_check.h"
#include "fuzz_util.h"
#include "numfmt/number_format.h"

namespace tabloom::fuzz {
namespace {

using core::Value;

const Value kValues[] = {
    Value::number(0),
    Value::number(1),
    Value::number(-1),
    Value::number(0.5),
    Value::number(-1234.5678),
    Value::number(1e15),
    Value::number(1e-10),
    Value::number(45000.75),
    Value::number(2958465.9999),
    Value::number(-0.001),
    Value::number(1.7976931348623157e308),
    Value::number(123456789.987654321),
    Value::text("abc"),
    Value::text(""),
    Value::boolean(true),
    Value::error(core::CellError::NA),
    Value(),
};

constexpr core::Region kRegions[] = {core::Region::EnUS, core::Region::DeCH, core::Region::JaJP};

void check_display(const numfmt::FormattedText& out, const Value& v, std::string_view code,
                   core::Region region) {
  const std::string where = "code " + quote_bytes(code) + " value " + show(v) + " region " +
                            std::string(core::tag(region)) + " shows " + quote_bytes(out.text);
  FUZZ_CHECK(valid_utf8(out.text), where);
  // Each character of the code shows at most once per digit run; the number
  // itself needs at most a few hundred digits.
  FUZZ_CHECK(out.text.size() <= 4 * code.size() + 1200, where << " (" << out.text.size() << " bytes)");
  FUZZ_CHECK(out.fill_position <= out.text.size(), where << " fill at " << out.fill_position);
  if (out.text.empty()) FUZZ_CHECK(!out.fill && !out.colour && !out.numeric, where << " empty but decorated");
  if (v.is_text() || v.is_bool() || v.is_error()) FUZZ_CHECK(!out.numeric, where << " marked numeric");
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view code = fuzz::as_text(data, size);
  if (!fuzz::valid_utf8(code)) return 0;  // codes come from UTF-8 files and commands

  const numfmt::NumberFormat format = numfmt::NumberFormat::compile(code);
  const numfmt::NumberFormat again = numfmt::NumberFormat::compile(code);
  const numfmt::NumberFormat cached = numfmt::NumberFormat::cached(code);
  FUZZ_CHECK((format.is_general() || !format.sections().empty()) && format.sections().size() <= 4,
             fuzz::quote_bytes(code) << " compiled to " << format.sections().size() << " sections");
  FUZZ_CHECK(format.numeric_count() <= format.sections().size(), fuzz::quote_bytes(code));
  FUZZ_CHECK(format.code() == again.code() && format.code() == cached.code(), fuzz::quote_bytes(code));

  std::size_t i = 0;
  for (const core::Value& v : fuzz::kValues) {
    const core::Region region = fuzz::kRegions[i++ % std::size(fuzz::kRegions)];
    const core::DateSystem ds = i % 2 == 0 ? core::DateSystem::D1900 : core::DateSystem::D1904;
    const numfmt::FormattedText out = numfmt::format_value(v, format, ds, region);
    fuzz::check_display(out, v, code, region);
    FUZZ_CHECK(numfmt::format_value(v, again, ds, region) == out,
               "two compilations differ: " << fuzz::quote_bytes(code));
    FUZZ_CHECK(numfmt::format_value(v, cached, ds, region) == out,
               "the cached format differs: " << fuzz::quote_bytes(code));

    const core::CellResult<std::string> text_fn = numfmt::format_for_text_function(v, code, ds);
    if (text_fn.ok()) {
      FUZZ_CHECK(fuzz::valid_utf8(text_fn.value()), "TEXT gave broken UTF-8 for " << fuzz::quote_bytes(code));
      FUZZ_CHECK(text_fn.value().size() <= 4 * code.size() + 1200,
                 "TEXT output too long for " << fuzz::quote_bytes(code));
    }
  }
  return 0;
}
