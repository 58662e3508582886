// Regions: tags, locale names, the table's columns and separator equivalence.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/region.h"

namespace tabloom::core {
namespace region_test {
namespace {

// A tag's place in this list is the numeric value of its enumerator, so the loop ties together the
// order of all_regions(), the enum values and the tag texts in both directions. Index 5, for
// example, must be de-DE in all three. A region inserted in the middle shifts the ones after it
// and needs the same insertion here.
TEST(Region, TagsFollowTheNumbering) {
  const char* const tags[] = {"en-US", "en-GB", "en-IN", "en-CH", "es-ES", "de-DE", "de-CH",
                              "fr-FR", "fr-CH", "it-IT", "it-CH", "nl-NL", "pt-BR", "pt-PT",
                              "ru-RU", "cs-CZ", "ja-JP", "ko-KR", "zh-CN", "zh-TW", "uk-UA"};
  // This has to stop the test on failure, because the loop runs to all_regions().size() and a
  // longer region list would index past the end of tags.
  ASSERT_EQ(all_regions().size(), std::size(tags));
  for (std::size_t i = 0; i < all_regions().size(); ++i) {
    const Region r = all_regions()[i];
    EXPECT_EQ(static_cast<std::size_t>(r), i);
    EXPECT_EQ(tag(r), tags[i]);
    EXPECT_EQ(region_from_tag(tags[i]), r);
  }
  // A value-initialised Region is zero, so en-US must stay the first enumerator to remain the
  // default.
  EXPECT_EQ(Region{}, Region::EnUS);
  static_assert(sizeof(Region) == 1);
}

// Case and surrounding white space, including a no-break space, are forgiven. Everything else must
// match a listed tag in full: an underscore, a bare language or an unlisted country gives no
// region. There is no fall-back to a related region here, unlike the locale name reading below.
TEST(Region, FromTag) {
  // 30 spaces, 5 letters and 29 spaces make 64 bytes, the longest text still read. The 65th byte
  // is one more space that trimming would remove, so the limit counts the text before it is
  // trimmed.
  const std::string padded64 = std::string(30, ' ') + "de-DE" + std::string(29, ' ');
  const std::string padded65 = padded64 + " ";
  const struct {
    std::string text;
    std::optional<Region> expected;
  } cases[] = {
      {" EN-gb ", Region::EnGB},
      {"uk-ua", Region::UkUA},
      {"\u00A0ZH-tw\t", Region::ZhTW},
      {padded64, Region::DeDE},
      {padded65, std::nullopt},
      {"en_GB", std::nullopt},
      {"en-GBX", std::nullopt},
      {"en", std::nullopt},
      {"", std::nullopt},
      {"de-AT", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(region_from_tag(c.text), c.expected) << '"' << c.text << '"';
}

// This reading has no failure result: an unknown language ends as en-US. The language chooses a
// default and the country can move it, so "de-AT" gives de-DE while "de_LI" gives de-CH. In the
// two long names the start is the same, so the 129-byte one shows that an overlong name is dropped
// whole and not cut, which would still have given de-CH.
TEST(Region, FromLocaleName) {
  const struct {
    std::string name;
    Region expected;
  } cases[] = {
      {"de_CH.UTF-8", Region::DeCH},
      {"de-AT", Region::DeDE},
      {"de_LI", Region::DeCH},
      {"fr-LU", Region::FrFR},
      {"fr_CH@euro", Region::FrCH},
      {"it-CH", Region::ItCH},
      {"pt", Region::PtPT},
      {"pt_BR.UTF-8", Region::PtBR},
      {"en-AU", Region::EnUS},
      {"en", Region::EnUS},
      {"EN_in", Region::EnIN},
      {"en_GB.ISO-8859-1", Region::EnGB},
      {"en-LI", Region::EnCH},
      {"en-GB-oxendict", Region::EnGB},  // an eight-letter piece is skipped
      {"en-001", Region::EnUS},          // a three-digit country that is none of ours
      {"de-419-CH", Region::DeCH},       // a later country replaces an earlier one
      {"zh-Hant", Region::ZhTW},
      {"zh-Hant-CN", Region::ZhCN},
      {"zh-Hans-HK", Region::ZhTW},
      {"zh_MO", Region::ZhTW},
      {"zh-SG", Region::ZhCN},
      {"zh", Region::ZhCN},
      {"sr-Latn-RS", Region::EnUS},
      {"uk-UA", Region::UkUA},
      {"uk_UA.UTF-8", Region::EnUS},  // only the tag itself gives uk-UA
      {"en-x-GB", Region::EnUS},      // a one-character piece ends the walk
      {" ja_JP.eucJP ", Region::JaJP},
      {"ko", Region::KoKR},
      {"ru_RU", Region::RuRU},
      {"cs_CZ", Region::CsCZ},
      {"es_MX", Region::EsES},
      {"nl_BE", Region::NlNL},
      {"C", Region::EnUS},
      {"", Region::EnUS},
      {"de_CH." + std::string(122, 'x'), Region::DeCH},  // 128 bytes
      {"de_CH." + std::string(123, 'x'), Region::EnUS},  // 129 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(region_from_locale_name(c.name), c.expected) << '"' << c.name << '"';
}

TEST(Region, TableColumns) {
  for (Region r : all_regions()) {
    SCOPED_TRACE(std::string(tag(r)));
    EXPECT_EQ(date_time_pattern(r), std::string(short_date_pattern(r)) + " h:mm");
    // In the four Swiss regions money takes '.' whatever plain numbers use. For de-CH the decimal
    // separator is ',' but the currency one is '.', so code that reads amounts must ask for the
    // currency separator.
    const bool swiss = r == Region::EnCH || r == Region::DeCH || r == Region::FrCH || r == Region::ItCH;
    EXPECT_EQ(currency_decimal_separator(r), swiss ? U'.' : decimal_separator(r));
    // The pair is the size of the group next to the decimal mark, then the size of the groups
    // further left. It is a named constant because the commas in a bare pair would split the
    // macro's arguments.
    const std::pair<int, int> by_three{3, 3};
    if (r != Region::EnIN) {
      EXPECT_EQ(digit_grouping(r), by_three);
    }
  }
  // With {3, 2} the number 1234567 is grouped as 12,34,567. The extra parentheses keep the commas
  // inside one macro argument.
  EXPECT_EQ(digit_grouping(Region::EnIN), (std::pair<int, int>{3, 2}));

  EXPECT_EQ(decimal_separator(Region::DeCH), U',');
  EXPECT_EQ(group_separator(Region::DeCH), U'\'');
  EXPECT_EQ(group_separator(Region::FrFR), U'\u202F');
  EXPECT_EQ(group_separator(Region::UkUA), U'\u00A0');
  EXPECT_EQ(group_separator(Region::NlNL), U'.');
  // ko-KR is day first although its pattern starts with the year, so the order of typed dates
  // can't be derived from short_date_pattern.
  EXPECT_TRUE(day_first(Region::KoKR));
  for (Region r : {Region::EnUS, Region::JaJP, Region::ZhCN, Region::ZhTW}) EXPECT_FALSE(day_first(r));
  EXPECT_EQ(date_separator(Region::KoKR), U'-');
  EXPECT_EQ(date_separator(Region::UkUA), U'.');
  EXPECT_EQ(short_date_pattern(Region::EnUS), "m/d/yyyy");
  EXPECT_EQ(short_date_pattern(Region::JaJP), "yyyy/m/d");
  EXPECT_EQ(short_date_pattern(Region::KoKR), "yyyy-mm-dd");
  EXPECT_EQ(short_date_pattern(Region::UkUA), "dd.mm.yyyy");
  EXPECT_EQ(date_time_pattern(Region::EnGB), "dd/mm/yyyy h:mm");

  // The last field tells whether the symbol follows the amount. fr-CH and de-CH share code and
  // symbol and differ only in this field: "12.5 CHF" against "CHF 12.5".
  EXPECT_EQ(currency(Region::EnUS), (RegionCurrency{"USD", "$", false}));
  EXPECT_EQ(currency(Region::FrCH), (RegionCurrency{"CHF", "CHF", true}));
  EXPECT_EQ(currency(Region::DeCH), (RegionCurrency{"CHF", "CHF", false}));
  EXPECT_EQ(currency(Region::NlNL), (RegionCurrency{"EUR", "€", false}));
  EXPECT_EQ(currency(Region::CsCZ), (RegionCurrency{"CZK", "Kč", true}));
  EXPECT_EQ(currency(Region::ZhTW), (RegionCurrency{"TWD", "NT$", false}));
  EXPECT_EQ(currency(Region::UkUA), (RegionCurrency{"UAH", "грн", true}));
}

// Regions that group with a kind of space take the plain space, U+00A0, U+2009 and U+202F alike,
// but not U+2007. de-CH takes the straight apostrophe and U+2019, but not U+2018. de-DE, with '.',
// takes neither a space nor an apostrophe.
TEST(Region, AcceptsGroupSeparator) {
  const struct {
    Region region;
    char32_t c;
    bool expected;
  } cases[] = {
      {Region::FrFR, U' ', true},       {Region::FrFR, U'\u00A0', true}, {Region::FrFR, U'\u2009', true},
      {Region::FrFR, U'\u202F', true},  {Region::FrFR, U'.', false},     {Region::FrFR, U'\u2007', false},
      {Region::UkUA, U' ', true},       {Region::UkUA, U'\u202F', true}, {Region::UkUA, U'\'', false},
      {Region::DeCH, U'\'', true},      {Region::DeCH, U'\u2019', true}, {Region::DeCH, U' ', false},
      {Region::DeCH, U'\u2018', false}, {Region::DeDE, U'.', true},      {Region::DeDE, U' ', false},
      {Region::DeDE, U',', false},      {Region::DeDE, U'\u2019', false}, {Region::EnUS, U',', true},
      {Region::EnIN, U',', true},       {Region::EnIN, U'.', false},
  };
  for (const auto& c : cases) {
    // The code point is printed in hex because several of these separators are invisible or look
    // alike.
    EXPECT_EQ(accepts_group_separator(c.region, c.c), c.expected)
        << tag(c.region) << " U+" << std::hex << static_cast<unsigned>(c.c);
  }
}

// '/' is taken beside the region's own '.' in uk-UA, while ko-KR takes '-' alone. de-DE refuses
// '.' here, so the dotted German dates that typed input does read are not decided by this
// function.
TEST(Region, AcceptsDateSeparator) {
  const struct {
    Region region;
    char32_t c;
    bool expected;
  } cases[] = {
      {Region::UkUA, U'.', true},  {Region::UkUA, U'/', true},  {Region::UkUA, U'-', false},
      {Region::KoKR, U'-', true},  {Region::KoKR, U'/', false}, {Region::KoKR, U'.', false},
      {Region::EnGB, U'/', true},  {Region::EnGB, U'.', false}, {Region::DeDE, U'/', true},
      {Region::DeDE, U'.', false}, {Region::JaJP, U'/', true},  {Region::JaJP, U'-', false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accepts_date_separator(c.region, c.c), c.expected) << tag(c.region) << " " << static_cast<char>(c.c);
  }
}

}  // namespace
}  // namespace region_test
}  // namespace tabloom::core
