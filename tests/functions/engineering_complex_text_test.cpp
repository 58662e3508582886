// The text form of complex numbers: reading texts into a pair and suffix,
// writing pairs back, and the round trip of every written form.
#include "functions/engineering_complex_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tabloom::functions {
namespace engineering_complex_text_test {
namespace {

using core::CellError;
using core::Value;

// Operands are compared whole, so each row checks the suffix as well as both parts; an empty text
// reads as zero with no suffix.
TEST(EngineeringComplexTextTest, Parse) {
  struct Case {
    const char* text;
    double re;
    double im;
    // 0 when the text has no imaginary unit; otherwise the letter just as it was written.
    char suffix;
  };
  // A sign directly after an exponent's e belongs to that exponent and does not split the parts:
  // "1e-5-2i" splits at its second minus into 1e-5 and -2, while "2e+3i" has no splitting sign and
  // is wholly imaginary, 2000.
  const Case cases[] = {
      {"", 0, 0, 0},
      {"3+4i", 3, 4, 'i'},
      {"3-4j", 3, -4, 'j'},
      {"-3-4i", -3, -4, 'i'},
      {"+3+4i", 3, 4, 'i'},
      {"i", 0, 1, 'i'},
      {"j", 0, 1, 'j'},
      {"-i", 0, -1, 'i'},
      {"+i", 0, 1, 'i'},
      {"3+i", 3, 1, 'i'},
      {"3-j", 3, -1, 'j'},
      {"2.5i", 0, 2.5, 'i'},
      {"-2.5j", 0, -2.5, 'j'},
      {".5-.25i", 0.5, -0.25, 'i'},
      {"1e-5-2i", 1e-5, -2, 'i'},
      {"1E-5-i", 1e-5, -1, 'i'},
      {"2e+3i", 0, 2000, 'i'},
      {"1E+3+2E-3j", 1000, 0.002, 'j'},
      {"-1e-3-1E-3i", -0.001, -0.001, 'i'},
      {"7", 7, 0, 0},
      {"-7.25", -7.25, 0, 0},
      {"1e3", 1000, 0, 0},
      {"5.", 5, 0, 0},
      {"0.1+0.2i", 0.1, 0.2, 'i'},
      {"1e-400i", 0, 0, 'i'},  // too small for a double: 0
  };
  for (const Case& c : cases) {
    const core::CellResult<ComplexOperand> got = parse_complex_text(c.text);
    // Stops the test here on a failed parse, because the next line reads the value.
    ASSERT_TRUE(got.ok()) << c.text;
    EXPECT_EQ(got.value(), (ComplexOperand{Complex{c.re, c.im}, c.suffix})) << c.text;
  }
}

// Every refusal is #NUM!, whether the cause is syntax or range. Overflow fails in either part,
// unlike underflow, which the previous test reads as 0.
TEST(EngineeringComplexTextTest, ParseFailures) {
  const char* texts[] = {
      "3 4i",  " 3+4i", "3+4i ", "3+4I", "3+4J", "3+4k",  "abc",    "1+-2i", "1++2i",  "--1",
      "3+4ii", "e5i",   "1e",    "1e+",  ".",     ".i",   "1.2.3i", "3,5",   "\u00A01",
      "1e400", "1e400i", "1e400+i", "inf", "nan",  "0x1A", "1+2i+3", "1/2i",  "++i",    "3+4 i",
  };
  for (const char* text : texts) {
    // Comparing with a whole failed result checks both the failure and its code without asking a
    // successful result for its error.
    EXPECT_EQ(parse_complex_text(text), core::CellResult<ComplexOperand>(CellError::Num)) << text;
  }
}

TEST(EngineeringComplexTextTest, Format) {
  struct Case {
    double re;
    double im;
    char letter;
    const char* text;
  };
  // A zero part is left out, and with a zero imaginary part the letter goes too: 7 with 'j' gives
  // "7". A coefficient of 1 or -1 shrinks to its sign and the letter, and negative zeros lose
  // their sign.
  const Case cases[] = {
      {3, 4, 'i', "3+4i"},
      {3, -4, 'i', "3-4i"},
      {0, 1, 'i', "i"},
      {0, -1, 'j', "-j"},
      {0, 2.5, 'i', "2.5i"},
      {3, 1, 'i', "3+i"},
      {3, -1, 'j', "3-j"},
      {0, 0, 'i', "0"},
      {7, 0, 'j', "7"},
      {-0.0, -0.0, 'i', "0"},
      {1.2251484549086220e-16, 2, 'i', "1.22514845490862E-16+2i"},
      {1e-5, -2, 'i', "0.00001-2i"},
      {1.5e20, -2.5e-20, 'j', "1.5E+20-2.5E-20j"},
      {0.1 + 0.2, 0.30000000000000004, 'i', "0.3+0.3i"},  // 15 significant digits
      {0.99999999999999989, 0, 'i', "1"},
      {1, 0.99999999999999989, 'i', "1+i"},  // rounds to exactly 1 first
      {123456789012345.0, 1e-300, 'i', "123456789012345+1E-300i"},
  };
  for (const Case& c : cases) {
    const core::CellResult<std::string> got = format_complex(Complex{c.re, c.im}, c.letter);
    ASSERT_TRUE(got.ok()) << c.text;
    EXPECT_EQ(got.value(), c.text);
  }
  // One non-finite part is enough to fail, in either position and whatever the other part holds.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(format_complex(Complex{inf, 0}, 'i').error(), CellError::Num);
  EXPECT_EQ(format_complex(Complex{0, -inf}, 'i').error(), CellError::Num);
  EXPECT_EQ(format_complex(Complex{nan, 1}, 'i').error(), CellError::Num);
}

// Every form the writer produces reads back to the same text.
TEST(EngineeringComplexTextTest, WrittenFormsRoundTrip) {
  // Each text must already be in written form, with at most 15 significant digits. The largest
  // double appears cut to 1.7976931348623E+308, because rounding it to 15 digits gives
  // 1.79769313486232E+308, which lies above the double range and could not be read back.
  const char* texts[] = {
      "3+4i",      "3-4j",         "i",           "-i",          "j",
      "-j",        "2.5i",         "-2.5j",       "3+i",         "3-j",
      "0",         "7",            "-7.25",       "1E-10+i",     "1.5E+20-2.5E-20j",
      "0.001+1000000i",            "123456789012345+0.1i",       "-0.5-0.5i",
      "1.22514845490862E-16+2i",   "1E+300j",     "-1E-300-1E+300i",
      "0.333333333333333+0.666666666666667j",     "4.94065645841247E-324i",
      "1.7976931348623E+308",      "12345.6789-98765.4321i",     "-0.000000001j",
  };
  for (const char* text : texts) {
    const core::CellResult<ComplexOperand> parsed = parse_complex_text(text);
    ASSERT_TRUE(parsed.ok()) << text;
    // A real text carries no letter, so 'i' stands in; it never shows, since the imaginary part is
    // zero.
    const char letter = parsed.value().suffix == 0 ? 'i' : parsed.value().suffix;
    const core::CellResult<std::string> written = format_complex(parsed.value().z, letter);
    ASSERT_TRUE(written.ok()) << text;
    EXPECT_EQ(written.value(), text);
  }
}

// Texts that are not in written form read to the written form of their value.
TEST(EngineeringComplexTextTest, OtherFormsNormalise) {
  struct Case {
    const char* text;
    const char* written;
  };
  // The last text reads as exactly 1+i, because 1.0000000000000001 is nearer to 1 than to the next
  // double.
  const Case cases[] = {
      {"+3+4i", "3+4i"},      {"3+4.0i", "3+4i"},  {"1e-5-2i", "0.00001-2i"}, {"2e+3i", "2000i"},
      {"3+1i", "3+i"},        {"0+0i", "0"},       {"-0-0j", "0"},            {".5j", "0.5j"},
      {"0+1j", "j"},          {"0-1i", "-i"},      {"5", "5"},                {"1E2", "100"},
      {"1.0000000000000001+i", "1+i"},
  };
  for (const Case& c : cases) {
    const core::CellResult<ComplexOperand> parsed = parse_complex_text(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text;
    const char letter = parsed.value().suffix == 0 ? 'i' : parsed.value().suffix;
    EXPECT_EQ(format_complex(parsed.value().z, letter).value(), c.written) << c.text;
  }
}

// Numbers and empty values carry suffix 0, a boolean is #VALUE!, and an error value comes back as
// itself.
TEST(EngineeringComplexTextTest, ValuesAndSuffixes) {
  EXPECT_EQ(value_to_complex(Value::number(2.5)).value(), (ComplexOperand{Complex{2.5, 0}, 0}));
  EXPECT_EQ(value_to_complex(Value()).value(), (ComplexOperand{}));
  EXPECT_EQ(value_to_complex(Value::text("1-j")).value(), (ComplexOperand{Complex{1, -1}, 'j'}));
  EXPECT_EQ(value_to_complex(Value::boolean(true)).error(), CellError::Value);
  EXPECT_EQ(value_to_complex(Value::error(CellError::NA)).error(), CellError::NA);
  // Only the first element counts: the result is 2i, and the 5 beside it has no effect.
  const Value row = Value::from_array(core::Array::from_row({Value::text("2i"), Value::number(5)}));
  EXPECT_EQ(value_to_complex(row).value(), (ComplexOperand{Complex{0, 2}, 'i'}));

  struct Case {
    char a;
    char b;
    // An int, since char may be unsigned and could then not hold a negative marker.
    int merged;  // -1: #VALUE!
  };
  // Suffix 0 yields to the other operand's letter; two different letters fail in either order.
  const Case cases[] = {{0, 0, 0},     {0, 'i', 'i'},   {'j', 0, 'j'},
                        {'i', 'i', 'i'}, {'j', 'j', 'j'}, {'i', 'j', -1}, {'j', 'i', -1}};
  for (const Case& c : cases) {
    const core::CellResult<char> got = merge_suffix(c.a, c.b);
    if (c.merged < 0) {
      EXPECT_EQ(got.error(), CellError::Value) << c.a << c.b;
    } else {
      // The suffixes print as character codes, because a 0 would otherwise go into the message as
      // a NUL character.
      EXPECT_EQ(got.value(), static_cast<char>(c.merged)) << int(c.a) << int(c.b);
    }
  }
}

}  // namespace
}  // namespace engineering_complex_text_test
}  // namespace tabloom::functions
