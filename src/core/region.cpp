// The region table and the mapping of tags and locale names to regions.
#include "core/region.h"
#include "core/ascii.h"

#include <string>

#include "core/unicode.h"

namespace tabloom::core {

namespace {

// Answers questions about regional formats from one constant table with a row per region, and
// turns tags and locale names into regions. The accessors go through info(), which uses the
// enumeration value as the row index, so compile-time checks tie the table's length and order to
// the enumeration. A locale name is tried as an exact tag first; failing that, it is split into
// language, script and country, and region_for picks the nearest region. Nothing here changes at
// run time, so results depend on the arguments alone.
constexpr char32_t kNarrowNoBreakSpace = U'\u202F';
constexpr char32_t kNoBreakSpace = U'\u00A0';

// The views point at string literals, so what the accessors return stays valid for the whole
// program.
struct RegionInfo {
  Region region;
  std::string_view tag;
  char32_t decimal;
  char32_t group;
  int first_group;
  // Differs from first_group only for en-IN, where 3 then 2 writes 1234567 as 12,34,567.
  int later_group;
  // Typed dates with a four-digit first piece are tried year first when short_date starts with
  // "yyyy", before this flag counts. For ko-KR, 2024-12-31 is thus read by its pattern and
  // 31-12-2024 by this flag.
  bool day_first;
  char32_t date_separator;
  std::string_view short_date;
  std::string_view date_time;
  RegionCurrency currency;
  // Kept apart from decimal because de-CH, fr-CH and it-CH write plain numbers with a comma but
  // currency amounts with a point.
  char32_t currency_decimal;
};

// A row's position is its region's number. The currency format codes for typed input are indexed
// by the same number, so a new region needs an entry there too.
constexpr RegionInfo kRegions[] = {
    {Region::EnUS, "en-US", '.', ',', 3, 3, false, '/', "m/d/yyyy", "m/d/yyyy h:mm", {"USD", "$", false}, '.'},
    {Region::EnGB, "en-GB", '.', ',', 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm", {"GBP", "£", false}, '.'},
    {Region::EnIN, "en-IN", '.', ',', 3, 2, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm", {"INR", "₹", false}, '.'},
    {Region::EnCH, "en-CH", '.', '\'', 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm", {"CHF", "CHF", false}, '.'},
    {Region::EsES, "es-ES", ',', '.', 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm", {"EUR", "€", true}, ','},
    {Region::DeDE, "de-DE", ',', '.', 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm", {"EUR", "€", true}, ','},
    {Region::DeCH, "de-CH", ',', '\'', 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm", {"CHF", "CHF", false}, '.'},
    {Region::FrFR, "fr-FR", ',', kNarrowNoBreakSpace, 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm",
     {"EUR", "€", true}, ','},
    {Region::FrCH, "fr-CH", ',', '\'', 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm", {"CHF", "CHF", true}, '.'},
    {Region::ItIT, "it-IT", ',', '.', 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm", {"EUR", "€", true}, ','},
    {Region::ItCH, "it-CH", ',', '\'', 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm", {"CHF", "CHF", false}, '.'},
    {Region::NlNL, "nl-NL", ',', '.', 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm", {"EUR", "€", false}, ','},
    {Region::PtBR, "pt-BR", ',', '.', 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm", {"BRL", "R$", false}, ','},
    {Region::PtPT, "pt-PT", ',', kNarrowNoBreakSpace, 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm",
     {"EUR", "€", true}, ','},
    {Region::RuRU, "ru-RU", ',', kNarrowNoBreakSpace, 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm",
     {"RUB", "₽", true}, ','},
    {Region::CsCZ, "cs-CZ", ',', kNarrowNoBreakSpace, 3, 3, true, '/', "dd/mm/yyyy", "dd/mm/yyyy h:mm",
     {"CZK", "Kč", true}, ','},
    {Region::JaJP, "ja-JP", '.', ',', 3, 3, false, '/', "yyyy/m/d", "yyyy/m/d h:mm", {"JPY", "¥", false}, '.'},
    {Region::KoKR, "ko-KR", '.', ',', 3, 3, true, '-', "yyyy-mm-dd", "yyyy-mm-dd h:mm", {"KRW", "₩", false}, '.'},
    {Region::ZhCN, "zh-CN", '.', ',', 3, 3, false, '/', "yyyy/m/d", "yyyy/m/d h:mm", {"CNY", "¥", false}, '.'},
    {Region::ZhTW, "zh-TW", '.', ',', 3, 3, false, '/', "yyyy/m/d", "yyyy/m/d h:mm", {"TWD", "NT$", false}, '.'},
    {Region::UkUA, "uk-UA", ',', kNoBreakSpace, 3, 3, true, '.', "dd.mm.yyyy", "dd.mm.yyyy h:mm",
     {"UAH", "грн", true}, ','},
};

// The array takes its length from its rows, so this catches a surplus row, which the order check
// below would not visit.
static_assert(std::size(kRegions) == kRegionCount);

constexpr bool table_in_order() {
  for (std::size_t i = 0; i < kRegionCount; ++i) {
    if (static_cast<std::size_t>(kRegions[i].region) != i) return false;
  }
  return true;
}
static_assert(table_in_order(), "the region table must follow the enumeration");

// There is no range check: the value must be one of the enumerators, so a number from storage has
// to be validated before it is cast to Region.
const RegionInfo& info(Region region) { return kRegions[static_cast<std::size_t>(region)]; }


// True for an empty text, so callers test the length as well.
bool all_of(std::string_view s, bool (*pred)(char)) {
  for (char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}

// Language, script and country of a locale name such as "zh-Hant-TW" or "de_CH".
struct LocaleParts {
  std::string language;  // ASCII lower case
  std::string script;    // ASCII lower case, empty when none
  std::string country;   // ASCII upper case, empty when none
};

// The first piece is the language whatever it looks like; later pieces are recognized by length
// and character kind, and unrecognized ones are skipped. If two pieces look like countries, the
// last wins.
LocaleParts split_locale_name(std::string_view name) {
  LocaleParts parts;
  bool first = true;
  std::size_t start = 0;
  // With <=, an empty name still gives one empty piece. After the last piece start becomes size +
  // 1, which ends the loop.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("-_", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view piece = name.substr(start, end - start);
    start = end + 1;
    if (first) {
      parts.language = to_ascii_lower(piece);
      first = false;
      continue;
    }
    // A one-character piece (such as the private-use "x") ends the useful part.
    if (piece.size() == 1) break;
    if (piece.size() == 4 && all_of(piece, is_ascii_letter<char>)) {
      parts.script = to_ascii_lower(piece);
    } else if ((piece.size() == 2 && all_of(piece, is_ascii_letter<char>)) ||
               (piece.size() == 3 && all_of(piece, is_ascii_digit<char>))) {
      // Three-digit area codes land here too, but region_for knows only letter codes, so "es-419"
      // is decided by its language.
      parts.country = to_ascii_upper(piece);
    }
  }
  return parts;
}

bool is_swiss(std::string_view country) { return country == "CH" || country == "LI"; }

// Countries without a region of their own fall to the language's default: "en-AU" gives en-US and
// "pt" gives pt-PT.
Region region_for(const LocaleParts& p) {
  const std::string_view lang = p.language;
  const std::string_view country = p.country;
  if (lang == "en") {
    if (country == "GB") return Region::EnGB;
    if (country == "IN") return Region::EnIN;
    return is_swiss(country) ? Region::EnCH : Region::EnUS;
  }
  if (lang == "es") return Region::EsES;
  if (lang == "de") return is_swiss(country) ? Region::DeCH : Region::DeDE;
  if (lang == "fr") return is_swiss(country) ? Region::FrCH : Region::FrFR;
  if (lang == "it") return is_swiss(country) ? Region::ItCH : Region::ItIT;
  if (lang == "nl") return Region::NlNL;
  if (lang == "pt") return country == "BR" ? Region::PtBR : Region::PtPT;
  if (lang == "ru") return Region::RuRU;
  if (lang == "cs") return Region::CsCZ;
  if (lang == "ja") return Region::JaJP;
  if (lang == "ko") return Region::KoKR;
  if (lang == "zh") {
    if (country == "TW" || country == "HK" || country == "MO") return Region::ZhTW;
    if (country == "CN" || country == "SG") return Region::ZhCN;
    // The script counts only when the country has not decided: "zh-Hant" gives zh-TW, while
    // "zh-Hant-CN" has already given zh-CN.
    return p.script == "hant" ? Region::ZhTW : Region::ZhCN;
  }
  return Region::EnUS;
}

}  // namespace

const std::array<Region, kRegionCount>& all_regions() {
  // Static storage keeps the returned reference valid after the call.
  static constexpr std::array<Region, kRegionCount> kAll = [] {
    std::array<Region, kRegionCount> all{};
    for (std::size_t i = 0; i < kRegionCount; ++i) all[i] = kRegions[i].region;
    return all;
  }();
  return kAll;
}

std::string_view tag(Region region) { return info(region).tag; }

std::optional<Region> region_from_tag(std::string_view text) {
  // Measured before trimming, so surrounding white space counts towards the limit.
  if (text.size() > 64) return std::nullopt;
  const std::string_view t = trim_white_space(text);
  for (const RegionInfo& r : kRegions) {
    if (equals_ascii_ci(t, r.tag)) return r.region;
  }
  return std::nullopt;
}

Region region_from_locale_name(std::string_view name) {
  if (name.size() > 128) return Region::EnUS;
  std::string_view rest = trim_white_space(name);
  // When the mark is absent, find gives npos and substr keeps everything. "de_CH.UTF-8" becomes
  // "de_CH", which matches no tag because of the underscore and is then split into de and CH.
  rest = rest.substr(0, rest.find('.'));  // encoding suffix
  rest = rest.substr(0, rest.find('@'));  // modifier
  if (const std::optional<Region> exact = region_from_tag(rest)) return *exact;
  return region_for(split_locale_name(rest));
}

char32_t decimal_separator(Region region) { return info(region).decimal; }
char32_t group_separator(Region region) { return info(region).group; }
std::pair<int, int> digit_grouping(Region region) { return {info(region).first_group, info(region).later_group}; }
bool day_first(Region region) { return info(region).day_first; }
char32_t date_separator(Region region) { return info(region).date_separator; }
std::string_view short_date_pattern(Region region) { return info(region).short_date; }
std::string_view date_time_pattern(Region region) { return info(region).date_time; }
RegionCurrency currency(Region region) { return info(region).currency; }
char32_t currency_decimal_separator(Region region) { return info(region).currency_decimal; }

bool accepts_group_separator(Region region, char32_t c) {
  const char32_t own = group_separator(region);
  if (c == own) return true;
  // Regions grouping with a no-break space also take an ordinary or thin space, so "1 234" typed
  // with the space bar is read as grouped in fr-FR.
  if (own == kNarrowNoBreakSpace || own == kNoBreakSpace) {
    return c == U' ' || c == kNoBreakSpace || c == U'\u2009' || c == kNarrowNoBreakSpace;
  }
  if (own == U'\'') return c == U'\u2019';
  return false;
}

// Callers pass single bytes of UTF-8 text as c, so accepted separators must stay ASCII; otherwise
// a byte inside a longer character could match.
bool accepts_date_separator(Region region, char32_t c) {
  if (c == date_separator(region)) return true;
  return region == Region::UkUA && c == U'/';
}

}  // namespace tabloom::core
