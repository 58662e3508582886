// Compiling formats, the per-thread cache, format_value, the TEXT-function form and categories.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "numfmt/number_format.h"

namespace tabloom::numfmt {
namespace number_format_test {
namespace {

using core::CellError;
using core::DateSystem;
using core::Region;
using core::Value;

TEST(NumberFormatCompile, GeneralCodes) {
  // Case and surrounding spaces are ignored for General, yet code() returns the input unchanged. A
  // General format has no sections, so callers must test is_general() before looking into
  // sections().
  for (const char* code : {"", "  ", "general", "GENERAL", " General ", "checkbox"}) {
    const NumberFormat f = NumberFormat::compile(code);
    EXPECT_TRUE(f.is_general()) << code;
    EXPECT_FALSE(f.is_unsupported()) << code;
    EXPECT_EQ(f.code(), code);
    EXPECT_TRUE(f.sections().empty());
  }
  // Unlike "general", the word "checkbox" is matched with its case.
  EXPECT_FALSE(NumberFormat::compile("Checkbox").is_general());
  // 255 characters is the longest code that compiles normally; one more falls back to General.
  // Passing true as the second argument of compile_with lifts that fallback.
  const std::string long_code(256, 'x');
  EXPECT_TRUE(NumberFormat::compile(long_code).is_general());
  EXPECT_FALSE(NumberFormat::compile(std::string(255, 'x')).is_general());
  EXPECT_FALSE(NumberFormat::compile_with(long_code, true).is_general());
  // Characters, not bytes, count: 255 two-byte characters are within the limit.
  std::string euros;
  for (int i = 0; i < 255; ++i) euros += "€";
  EXPECT_FALSE(NumberFormat::compile(euros).is_general());
}

TEST(NumberFormatCompile, UnsupportedCalendarCodeDisplaysAsGeneral) {
  // Both flags are set together: is_general() makes display fall back to General, while
  // is_unsupported() keeps the reason. The text function does not fall back and returns a Value
  // error for the same code.
  const NumberFormat f = NumberFormat::compile("B2#,##0");
  EXPECT_TRUE(f.is_general());
  EXPECT_TRUE(f.is_unsupported());
  EXPECT_EQ(format_value(Value::number(1234.5), f, DateSystem::D1900, Region::EnUS).text, "1234.5");
  EXPECT_EQ(format_for_text_function(Value::number(1), "B2#,##0", DateSystem::D1900).error(), CellError::Value);
}

TEST(NumberFormatCompile, TextSectionAndNumericCount) {
  struct Case {
    const char* code;
    std::optional<std::size_t> text_section;
    std::size_t numeric_count;
  };
  // A section with "@" in last place serves texts and is not counted as numeric. A fourth section
  // takes that role even without "@", so "0;0;0;0" has index 3 and three numeric sections. In the
  // row with a quoted x, the second section has no "@" and remains numeric.
  const Case cases[] = {
      {"0;@", 1, 1}, {"@", 0, 0}, {"0;0;0;0", 3, 3}, {"0;0", std::nullopt, 2}, {"0;0;0", std::nullopt, 3},
      {"0;\"x\"", std::nullopt, 2},
  };
  for (const Case& c : cases) {
    const NumberFormat f = NumberFormat::compile(c.code);
    EXPECT_EQ(f.text_section_index(), c.text_section) << c.code;
    EXPECT_EQ(f.numeric_count(), c.numeric_count) << c.code;
  }
  // The date test looks at numeric sections: "yyyy;@" qualifies through its first section, whereas
  // yyyy in fourth place belongs to texts and does not count.
  EXPECT_TRUE(NumberFormat::compile("yyyy;@").is_date_time());
  EXPECT_FALSE(NumberFormat::compile("0;@").is_date_time());
  EXPECT_FALSE(NumberFormat::compile("0;0;0;yyyy").is_date_time());
  EXPECT_FALSE(NumberFormat::general().is_date_time());
}

TEST(NumberFormatSelect, SectionsByConditionAndSign) {
  // Without conditions the sections go to positive, negative and zero in that order. Negative zero
  // compares equal to zero and must land in the third section, not the second.
  const NumberFormat three = NumberFormat::compile("0;(0);\"z\"");
  EXPECT_EQ(three.select_section(5)->index, 0u);
  EXPECT_EQ(three.select_section(-5)->index, 1u);
  EXPECT_TRUE(three.select_section(-5)->carries_sign);
  EXPECT_EQ(three.select_section(0)->index, 2u);
  EXPECT_EQ(three.select_section(-0.0)->index, 2u);
  EXPECT_FALSE(three.select_section(0)->carries_sign);

  // A value that meets no condition, with no section left to take it, gives nullopt. The same
  // holds for 0 between [<0] and [>0], and for "@", which has no numeric section.
  EXPECT_EQ(NumberFormat::compile("[>100]0").select_section(5), std::nullopt);
  const NumberFormat only_second = NumberFormat::compile("0;[<0]0");
  EXPECT_EQ(only_second.select_section(-1)->index, 1u);
  EXPECT_EQ(only_second.select_section(1)->index, 0u);
  // The flag does not simply mirror the sign of the value: here it is set for 1, chosen by the
  // unconditional first section.
  EXPECT_TRUE(only_second.select_section(1)->carries_sign);
  EXPECT_EQ(NumberFormat::compile("@").select_section(1), std::nullopt);
  EXPECT_EQ(NumberFormat::compile("[<0]0;[>0]0").select_section(0), std::nullopt);
}

TEST(NumberFormatCache, SharesFormatsAndEmptiesWhenFull) {
  // The cache belongs to a thread, so a fresh thread starts with an empty one and the exact sizes
  // below do not depend on tests that ran earlier. The join waits for the checks to finish before
  // the test ends.
  std::thread([] {
    const NumberFormat a = NumberFormat::cached("0.00");
    const NumberFormat b = NumberFormat::cached("0.00");
    EXPECT_TRUE(a.shares_with(b));
    // Calling compile() directly builds a separate format even when the same code is already
    // cached.
    EXPECT_FALSE(a.shares_with(NumberFormat::compile("0.00")));
    EXPECT_EQ(format_cache_size(), 1u);
    // Adds 63 distinct codes to "0.00", which fills the cache to exactly 64 entries.
    for (int i = 1; i < 64; ++i) NumberFormat::cached(std::to_string(i) + "\"x\"");
    EXPECT_EQ(format_cache_size(), 64u);
    // The 65th code empties the whole cache and then stores itself, so the size drops to 1 and
    // "0.00" is gone. No single oldest entry is evicted.
    NumberFormat::cached("#,##0");
    EXPECT_EQ(format_cache_size(), 1u);
    EXPECT_TRUE(format_cache_contains("#,##0"));
    EXPECT_FALSE(format_cache_contains("0.00"));
    // Codes over 256 bytes are never cached.
    NumberFormat::cached(std::string(257, '0'));
    EXPECT_EQ(format_cache_size(), 1u);
    // The code is the key exactly as written.
    EXPECT_FALSE(NumberFormat::cached("0.00 ").shares_with(NumberFormat::cached("0.00")));
  }).join();
}

TEST(FormatValue, ValueKinds) {
  // All four sections are present, so each kind of value below has its own path: positive,
  // negative in red, zero, and text.
  const NumberFormat f = NumberFormat::compile("0.00;[Red]-0.00;0.00;\"t:\"@");
  const auto fmt = [&](const Value& v) { return format_value(v, f, DateSystem::D1900, Region::EnUS); };
  EXPECT_EQ(fmt(Value::number(1.5)).text, "1.50");
  EXPECT_TRUE(fmt(Value::number(1.5)).numeric);
  const FormattedText neg = fmt(Value::number(-1.5));
  EXPECT_EQ(neg.text, "-1.50");
  EXPECT_EQ(neg.colour, (SectionColour{ColourKind::Red, 0}));
  const FormattedText text = fmt(Value::text("abc"));
  EXPECT_EQ(text.text, "t:abc");
  EXPECT_FALSE(text.numeric);
  // A Bool skips the sections altogether: it has no colour and is not numeric, although this
  // format has a text section.
  EXPECT_EQ(fmt(Value::boolean(true)), (FormattedText{"TRUE", std::nullopt, 0, std::nullopt, false}));
  EXPECT_EQ(fmt(Value::error(CellError::Div0)).text, "#DIV/0!");
  EXPECT_EQ(fmt(Value()), FormattedText{});
  // number_as_read lets a NaN into a value, and display turns it into an error text that is not
  // flagged numeric.
  EXPECT_EQ(fmt(Value::number_as_read(std::nan(""))).text, "#NUM!");
  EXPECT_FALSE(fmt(Value::number_as_read(std::nan(""))).numeric);

  // An array shows its first element, here 2. If that element is itself an array, the result is
  // empty, because unwrapping stops after one level.
  const auto array = core::Array::create(1, 2, {Value::number(2), Value::text("x")});
  EXPECT_EQ(fmt(Value::from_array(*array)).text, "2.00");
  const auto nested = core::Array::create(1, 1, {Value::from_array(*array)});
  EXPECT_EQ(fmt(Value::from_array(*nested)), FormattedText{});

  // Without a text section a text shows unchanged and uncoloured.
  EXPECT_EQ(format_value(Value::text("abc"), NumberFormat::compile("[Red]0"), DateSystem::D1900, Region::EnUS),
            (FormattedText{"abc", std::nullopt, 0, std::nullopt, false}));
  // A Bool never goes through the text section.
  EXPECT_EQ(format_value(Value::boolean(true), NumberFormat::compile("\"x\"@"), DateSystem::D1900, Region::EnUS).text,
            "TRUE");
  // A negative number with "@" alone shows as General.
  EXPECT_EQ(format_value(Value::number(-2.5), NumberFormat::compile("@"), DateSystem::D1900, Region::EnUS).text, "-2.5");
}

TEST(FormatValue, RegionalPatternsAndGeneral) {
  // This code stands for the regional short date, so format_value may change order, padding and
  // separators by region: day first for DeDE, year first for JaJP. With "h:mm" appended the date
  // part still follows the region, as the UkUA case shows.
  const NumberFormat date = NumberFormat::compile("m/d/yyyy");
  EXPECT_EQ(format_value(Value::number(45356), date, DateSystem::D1900, Region::DeDE).text, "05/03/2024");
  EXPECT_EQ(format_value(Value::number(45356), date, DateSystem::D1900, Region::JaJP).text, "2024/3/5");
  EXPECT_EQ(format_value(Value::number(45356), date, DateSystem::D1900, Region::EnUS).text, "3/5/2024");
  EXPECT_EQ(format_value(Value::number(45356.5), NumberFormat::compile("m/d/yyyy h:mm"), DateSystem::D1900,
                         Region::UkUA)
                .text,
            "05.03.2024 12:00");
  EXPECT_EQ(format_value(Value::number(1.5), NumberFormat::general(), DateSystem::D1900, Region::DeDE).text, "1,5");
  // The plain form takes no region and writes a decimal point where DeDE shows a comma.
  EXPECT_EQ(format_value_plain(Value::number(1.5), NumberFormat::general(), DateSystem::D1900).text, "1.5");
  EXPECT_EQ(render_general(1e100, Region::EnUS).text, "1E+100");
  // The second argument limits the width: 1234,5 needs six characters and fits in 11. In a width
  // of 2 not even the integer part fits, so there is no result.
  EXPECT_EQ(general_number_text(1234.5, 11, Region::FrFR), "1234,5");
  EXPECT_EQ(general_number_text(1234.5, 2, Region::FrFR), std::nullopt);
}

TEST(FormatValue, ReusedResultKeepsNoStaleFields) {
  FormattedText out;
  // Leaves a colour and a fill character in the shared result. The next calls set neither, so they
  // must reset those fields, or a reused buffer would paint later cells blue.
  format_value_into(Value::number(-5), NumberFormat::compile("[Blue]*x0"), DateSystem::D1900, Region::EnUS, out);
  EXPECT_EQ(out.fill, U'x');
  format_value_into(Value::number(5), NumberFormat::general(), DateSystem::D1900, Region::EnUS, out);
  EXPECT_EQ(out, (FormattedText{"5", std::nullopt, 0, std::nullopt, true}));
  format_value_into(Value::text("a"), NumberFormat::compile("[Blue]0"), DateSystem::D1900, Region::EnUS, out);
  EXPECT_EQ(out, (FormattedText{"a", std::nullopt, 0, std::nullopt, false}));
}

TEST(TextFunction, NumbersTextsAndErrors) {
  const auto text = [](const Value& v, std::string_view code) {
    return format_for_text_function(v, code, DateSystem::D1900);
  };
  // A text that reads as a date or number is converted first: "1/2/2020" becomes a date, and "12%"
  // becomes 0.12, which one decimal shows as 0.1.
  EXPECT_EQ(text(Value::text("1/2/2020"), "yyyy").value(), "2020");
  EXPECT_EQ(text(Value::number(1234.5), "#,##0.00").value(), "1,234.50");
  EXPECT_EQ(text(Value::number(1.5), "General").value(), "1.5");
  EXPECT_EQ(text(Value(), "0.00").value(), "0.00");
  EXPECT_EQ(text(Value::text("12%"), "0.0").value(), "0.1");
  // The order of checks matters. An empty code returns empty text even for an error value, an
  // overlong code gives Value before the error in the input is seen, and otherwise the input error
  // passes through.
  EXPECT_EQ(text(Value::error(CellError::NA), "").value(), "");
  EXPECT_EQ(text(Value::number(1), "").value(), "");
  EXPECT_EQ(text(Value::error(CellError::NA), "0").error(), CellError::NA);
  EXPECT_EQ(text(Value::error(CellError::NA), std::string(256, 'x')).error(), CellError::Value);
  // A negative serial has no date. Display would show a row of marks, but the text function
  // reports an error.
  EXPECT_EQ(text(Value::number(-1), "yyyy").error(), CellError::Value);
  // Unlike format_value, this path sends a Bool through the text section, so "@" receives TRUE.
  EXPECT_EQ(text(Value::boolean(true), "\"x\"@").value(), "xTRUE");
  EXPECT_EQ(text(Value::boolean(false), "0").value(), "FALSE");
  EXPECT_EQ(text(Value::text("abc"), "0;0;0;[Red]\"<\"@\">\"").value(), "<abc>");
  // The result may hold at most 32767 characters. The limit applies even when the format has no
  // text section and the text passes through unchanged, and a length of exactly 32767 is accepted.
  EXPECT_EQ(text(Value::text(std::string(40000, 'a')), "@").error(), CellError::Value);
  EXPECT_EQ(text(Value::text(std::string(40000, 'a')), "0").error(), CellError::Value);
  EXPECT_EQ(text(Value::text(std::string(32767, 'a')), "0").value().size(), 32767u);
  // The fill "*-" has no column width to fill here and adds nothing to the text.
  EXPECT_EQ(text(Value::number(1.5), "*-0.0").value(), "1.5");
  EXPECT_EQ(text(Value::number_as_read(std::nan("")), "0").error(), CellError::Num);
  // Always the en-US region.
  EXPECT_EQ(text(Value::number(1.5), "0.00").value(), "1.50");

  const auto inner = core::Array::create(1, 1, {Value::number(1)});
  // A nested array is a Value error here, while format_value shows it as empty.
  const auto nested = core::Array::create(1, 1, {Value::from_array(*inner)});
  EXPECT_EQ(text(Value::from_array(*nested), "0").error(), CellError::Value);
  const auto flat = core::Array::create(1, 2, {Value::number(3), Value::number(4)});
  EXPECT_EQ(text(Value::from_array(*flat), "0.0").value(), "3.0");
}

TEST(FormatCategoryTest, Categories) {
  struct Case {
    const char* code;
    FormatCategory category;
  };
  // Several rows share features, so the order of tests matters: the accounting row also has a
  // currency symbol, and the Special rows also consist of digits. An unsupported calendar code
  // counts as General because it compiles to General, and a code with literal text alone is
  // Custom.
  const Case cases[] = {
      {"#,##0.00", FormatCategory::Number},
      {"$#,##0.00", FormatCategory::Currency},
      {"_($* #,##0.00_)", FormatCategory::Accounting},
      {"0.00%", FormatCategory::Percentage},
      {"# ?/?", FormatCategory::Fraction},
      {"0.00E+00", FormatCategory::Scientific},
      {"m/d/yyyy", FormatCategory::Date},
      {"h:mm AM/PM", FormatCategory::Time},
      {"[h]:mm", FormatCategory::Time},
      {"@", FormatCategory::Text},
      {"000-00-0000", FormatCategory::Special},
      {"[<=9999999]###-####;(###) ###-####", FormatCategory::Special},
      {"General", FormatCategory::General},
      {"B2#,##0", FormatCategory::General},
      {"\"abc\"", FormatCategory::Custom},
      {"General\" kg\"", FormatCategory::General},
      {"[$€-407]#,##0", FormatCategory::Currency},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_category(NumberFormat::compile(c.code)), c.category) << c.code;
  }
}

}  // namespace
}  // namespace number_format_test
}  // namespace tabloom::numfmt
