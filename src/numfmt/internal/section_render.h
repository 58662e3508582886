// The section renderers: numeric sections (digits, grouping, scaling,
// exponents, fractions), General sections, date/time sections with the
// Gregorian and tabular Hijri calendars, and text sections. Each writes into a
// caller-owned SectionText, so a caller that reuses one renders without
// allocating.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/date_system.h"
#include "core/region.h"
#include "numfmt/format_code.h"

namespace tabloom::numfmt {

// What a section renderer produces. Only the first fill of a section is
// recorded; zero_result is true when a numeric section produced only zero
// digits (so no minus sign is shown).
struct SectionText {
  std::string text;
  std::optional<char32_t> fill;
  std::size_t fill_position = 0;  // byte offset in text where the fill repeats
  bool zero_result = false;

  void reset() {
    text.clear();
    fill.reset();
    fill_position = 0;
    zero_result = false;
  }
  void record_fill(char32_t c) {
    if (fill) return;
    fill = c;
    fill_position = text.size();
  }
};

// Numeric sections; x is the magnitude of the number.
void render_numeric_section(const FormatSection& section, double x, core::Region region, SectionText& out);
// General sections; width is 10 when the caller adds a "-", else 11.
void render_general_section(const FormatSection& section, double x, std::int32_t width, core::Region region,
                            SectionText& out);
// Date/time sections; x is the magnitude. False when the serial cannot be shown.
bool render_date_time(const FormatSection& section, double x, core::DateSystem ds, core::Region region,
                      SectionText& out);
// Text sections: the text placed at each "@", literals around it.
void render_text(const FormatSection& section, std::string_view text, SectionText& out);
// The same, false as soon as the result would exceed `limit` UTF-16 code units.
bool render_text_limited(const FormatSection& section, std::string_view text, std::size_t limit, SectionText& out);

// Continued fractions with a final semiconvergent: (numerator, denominator)
// with denominator <= max_denominator.
std::pair<std::uint64_t, std::uint64_t> best_rational(double x, std::uint64_t max_denominator);
bool is_group_boundary(std::int64_t count, std::int32_t first, std::int32_t later);
std::string group_digits(std::string_view digits, std::string_view separator, std::pair<int, int> sizes);

struct HijriDate {
  std::int32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  bool operator==(const HijriDate&) const = default;
};

// The tabular Hijri date of an integer day number; none before 1 AH, for
// serial 60 of the 1900 system and outside the serial range.
std::optional<HijriDate> calendar_date_of_serial(core::DateSystem ds, double day);
bool is_hijri_leap_year(std::int64_t year);
std::int32_t hijri_year_length(std::int64_t year);
std::int32_t hijri_month_length(std::int64_t year, std::uint32_t month);
// Decimal, zero-padded to at least min(count, 20) digits when count > 1.
std::string pad_number(std::uint64_t value, std::uint32_t count);

}  // namespace tabloom::numfmt
