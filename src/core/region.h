// Regional formats: the closed list of regions with their decimal mark, digit
// grouping, date order and patterns and local currency, and the mapping of
// tags and operating-system locale names to regions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tabloom::core {

// Numbered 0 to 20 in this order, stored in one byte; en-US is the default.
enum class Region : std::uint8_t {
  EnUS,
  EnGB,
  EnIN,
  EnCH,
  EsES,
  DeDE,
  DeCH,
  FrFR,
  FrCH,
  ItIT,
  ItCH,
  NlNL,
  PtBR,
  PtPT,
  RuRU,
  CsCZ,
  JaJP,
  KoKR,
  ZhCN,
  ZhTW,
  UkUA,
};

inline constexpr std::size_t kRegionCount = 21;

struct RegionCurrency {
  std::string_view code;    // three-letter currency code
  std::string_view symbol;  // as shown and as typed
  bool symbol_after;        // the symbol follows the amount
  bool operator==(const RegionCurrency&) const = default;
};

// The regions in their numbering order.
const std::array<Region, kRegionCount>& all_regions();

std::string_view tag(Region region);  // "en-US" ... "uk-UA"
// Refuses texts over 64 bytes; trims white space and compares with the tags
// ignoring ASCII case (an underscore does not match the hyphen).
std::optional<Region> region_from_tag(std::string_view text);
// Always a region; names that say nothing usable give en-US.
Region region_from_locale_name(std::string_view name);

char32_t decimal_separator(Region region);
char32_t group_separator(Region region);
// (size of the group left of the decimal mark, size of each further group).
std::pair<int, int> digit_grouping(Region region);
// Whether typed dates put the day before the month.
bool day_first(Region region);
char32_t date_separator(Region region);
std::string_view short_date_pattern(Region region);  // a number-format code
std::string_view date_time_pattern(Region region);   // the short date code and " h:mm"
RegionCurrency currency(Region region);
// The decimal mark of currency amounts ("." in the Swiss regions).
char32_t currency_decimal_separator(Region region);

// Separator characters that typed input takes as equivalent to the region's own.
bool accepts_group_separator(Region region, char32_t c);
bool accepts_date_separator(Region region, char32_t c);

}  // namespace tabloom::core
