// Fuzz target: text typed into a cell, read by the en-US rules and by each
// region's. The reading never fails and gives a scalar: text only as typed,
// an error only for an error literal, a number always finite, and an implied
// number format only with a number and only one that compiles. The display
// of what was read must read back: a plain number as the same number, a
// formatted one as a number in the same region.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/date_system.h"
#include "core/general_number.h"
#include "core/region.h"
#include "core/typed_input.h"
#include "core/unicode.h"
#include "fuzz_check.h"
#include "fuzz_util.h"
#include "numfmt/number_format.h"

namespace tabloom::fuzz {
namespace {

using core::ParsedInput;
using core::Region;
using core::Value;

void check_reading(std::string_view text, const ParsedInput& read, core::DateSystem ds, Region region) {
  const Value& v = read.value;
  const std::string where =
      quote_bytes(text) + " in region " + std::string(core::tag(region)) + " gave " + show(v);
  FUZZ_CHECK(!v.is_array(), where);
  FUZZ_CHECK(v.is_empty() == text.empty(), where);
  if (text.empty()) return;
  if (text.front() == '\'') {
    FUZZ_CHECK(v.is_text() && v.text_value() == text.substr(1), where);
    return;
  }
  const std::string_view trimmed = core::trim_white_space(text);
  if (v.is_text()) FUZZ_CHECK(v.text_value() == text, where);
  if (v.is_error() && !read.number_format) {
    FUZZ_CHECK(core::parse_cell_error(trimmed) == v.error_value(), where);
  }
  if (v.is_bool()) {
    // es-ES and uk-UA read their own words as well.
    const bool yes = v.bool_value();
    const std::string_view local = region == Region::EsES   ? (yes ? "VERDADERO" : "FALSO")
                                   : region == Region::UkUA ? (yes ? "ІСТИНА" : "ХИБНІСТЬ")
                                                            : "";
    FUZZ_CHECK(core::equals_ascii_ci(trimmed, yes ? "TRUE" : "FALSE") ||
                   (!local.empty() && core::to_upper_full(trimmed) == local),
               where);
  }
  FUZZ_CHECK(cell_value_problem(v).empty(), where << ": " << cell_value_problem(v));
  if (!read.number_format) return;

  const std::string& code = *read.number_format;
  // A fraction or time whose parts read as inf or nan gives #NUM! with its format.
  if (v.is_error() && v.error_value() == core::CellError::Num) return;
  FUZZ_CHECK(v.is_number(), where << " with format " << quote_bytes(code));
  const numfmt::NumberFormat format = numfmt::NumberFormat::compile(code);
  FUZZ_CHECK(!format.is_unsupported() && format.code() == code,
             where << " with format " << quote_bytes(code));

  // What the cell shows must read back as a number in the same region. The
  // regional reading takes no exponent after a decimal comma ("1,50E+03"
  // stays text), so scientific displays are left out there.
  if (code.find('E') != std::string::npos && core::decimal_separator(region) != U'.') return;
  // Other regions fall back to the en-US reading, whose dollar amounts they
  // do not read back ("$0,12" in uk-UA).
  if (code.find('$') != std::string::npos && core::currency(region).symbol != "$") return;
  // Swiss amounts are typed with a decimal point but shown with the
  // region's decimal mark ("0,01 CHF" in fr-CH).
  const bool currency_mark_differs =
      core::currency_decimal_separator(region) != core::decimal_separator(region);
  if (currency_mark_differs && code.find(core::currency(region).symbol) != std::string::npos) return;
  // A negative amount shows its sign before a leading currency symbol
  // ("-CHF 6"), where the regional reading takes no sign: "CHF-6" is an
  // amount, "-CHF 6" stays text.
  const core::RegionCurrency cur = core::currency(region);
  if (region != Region::EnUS && !cur.symbol_after && v.number_value() < 0 &&
      code.find(cur.symbol) != std::string::npos) {
    return;
  }
  // Fractions show their closest one-digit fraction (" 1/9" for 1/11),
  // which reads as another value or, below zero ("- 1/9"), not at all.
  if (code.find("?/") != std::string::npos) return;
  // A date with a time takes a day-first code in every day-first region,
  // ko-KR too, whose own dates are year first and which does not read
  // "20/05/1900 17:09" back.
  if (core::day_first(region) && core::short_date_pattern(region).starts_with("yyyy") &&
      code.starts_with("dd/mm/yyyy ")) {
    return;
  }
  // Nor can a date of day 0 be typed ("00/01/1900 13:24").
  const bool dated = code.find('d') != std::string::npos || code.find('y') != std::string::npos;
  if (dated && v.number_value() < 1) return;
  const numfmt::FormattedText shown = numfmt::format_value(v, format, ds, region);
  if (shown.text.find('#') != std::string::npos) return;  // the overflow mark of a date
  const ParsedInput back = core::parse_typed_input(shown.text, ds, region);
  FUZZ_CHECK(back.value.is_number(), where << " with format " << quote_bytes(code) << " shows "
                                           << quote_bytes(shown.text) << " which reads as "
                                           << show(back.value));
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  if (size == 0) return 0;
  // The first byte picks the region and the date system; the rest is typed.
  const core::Region region = core::all_regions()[data[0] % core::kRegionCount];
  const core::DateSystem ds = (data[0] & 0x80) != 0 ? core::DateSystem::D1904 : core::DateSystem::D1900;
  const std::string_view text = fuzz::as_text(data + 1, size - 1);
  if (!fuzz::valid_utf8(text)) return 0;  // typed text is UTF-8

  const core::ParsedInput basic = core::parse_typed_input_basic(text, ds);
  fuzz::check_reading(text, basic, ds, core::Region::EnUS);
  FUZZ_CHECK(core::parse_typed_input(text, ds, core::Region::EnUS) == basic,
             "the en-US regional reading differs from the basic one for " << fuzz::quote_bytes(text));
  FUZZ_CHECK(core::parse_typed_input_basic(text, ds) == basic,
             "two readings differ for " << fuzz::quote_bytes(text));

  // A plain number shows as its General text, which must read as the number
  // rounded to 15 significant digits (the number itself when it was typed
  // with at most 15).
  if (basic.value.is_number() && !basic.number_format) {
    const std::string general = core::format_general_number(basic.value.number_value());
    const core::ParsedInput back = core::parse_typed_input_basic(general, ds);
    const core::Value shown_number = core::Value::number(core::round_to_15_digits(basic.value.number_value()));
    FUZZ_CHECK(back.value == shown_number, fuzz::quote_bytes(text)
                                              << " reads as " << fuzz::show(basic.value) << " shown "
                                              << fuzz::quote_bytes(general) << " which reads as "
                                              << fuzz::show(back.value));
  }

  if (region != core::Region::EnUS) {
    fuzz::check_reading(text, core::parse_typed_input(text, ds, region), ds, region);
  }
  return 0;
}
