// Number, colour, dash, string and run-length forms written into PDF files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pdf/document.h"

namespace tabloom::pdf {
namespace {

// Each test runs a table of inputs through one formatting function and compares the exact text or
// bytes; no document is built. These forms are what the drawing operations and the object writer
// put into a file, so a change here alters nearly every file. The run-length form is also decoded
// again, by a small decoder inside its test.
TEST(PdfNumber, RoundsToThreeDecimalsAndClamps) {
  const struct {
    float in;
    const char* out;
  } cases[] = {
      {1.0f, "1"},           {0.1234f, "0.123"},      {2.5f, "2.5"},         {1e9f, "10000000"},
      {-1e9f, "-10000000"},  {-0.0001f, "0"},         {-0.0f, "0"},          {0.0005f, "0.001"},
      {-0.0005f, "-0.001"},  {595.2756f, "595.276"},  {-1.25f, "-1.25"},     {12.0f, "12"},
      {0.5f, "0.5"},         {1234567.5f, "1234567.5"}, {0.9999f, "1"},      {1.1f, "1.1"},
      {std::numeric_limits<float>::quiet_NaN(), "0"}, {std::numeric_limits<float>::infinity(), "0"},
  };
  // Trailing zeros and a bare point are dropped, and a value that rounds to zero loses its minus
  // sign. Large values stop at ten million and never use an exponent, which PDF numbers do not
  // allow. Infinity is not clamped like them: it becomes 0, as NaN does.
  for (const auto& c : cases) EXPECT_EQ(pdf_number(c.in), c.out) << c.in;
}

// The flag picks the operator, RG for stroking and rg for filling. 128 / 255 = 0.50196 rounds to
// 0.502.
TEST(PdfColor, ComponentsAreBytesOverTwoHundredFiftyFive) {
  EXPECT_EQ(pdf_color({255, 0, 0}, false), "1 0 0 rg");
  EXPECT_EQ(pdf_color({128, 128, 128}, true), "0.502 0.502 0.502 RG");
}

// Negative lengths count as 0. If every value prints as 0 the result is empty, which means a solid
// line; 0.0004 rounds away while 0.0005 still prints as 0.001. A single NaN empties the whole
// array, and values after the eighth are cut.
TEST(PdfDashArray, KeepsEightVisibleValues) {
  const struct {
    std::vector<float> in;
    const char* out;
  } cases[] = {
      {{}, ""},
      {{3, 2}, "3 2"},
      {{-1, 2}, "0 2"},
      {{0, 0.0004f}, ""},
      {{0.0005f}, "0.001"},
      {{1, std::numeric_limits<float>::quiet_NaN()}, ""},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "1 2 3 4 5 6 7 8"},
      {{-5, -1}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(dash_array(c.in), c.out);
}

// Bytes outside ASCII are written as three octal digits: é is 0xE9, octal 351. A character without
// a WinAnsi byte gives one "?" however many UTF-8 bytes it had.
TEST(PdfLiteralString, EscapesAndMapsToWinAnsi) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"(a)", "(\\(a\\))"},
      {"back\\slash", "(back\\\\slash)"},
      {"\xC3\xA9", "(\\351)"},         // é
      {"\xE2\x82\xAC", "(\\200)"},     // €
      {"\xE2\x80\x94", "(\\227)"},     // em dash
      {"\xE4\xB8\xAD", "(?)"},         // a CJK character
      {"a\tb", "(a b)"},
      // Control characters other than TAB have no WinAnsi byte: they print as "?".
      {"a\nb", "(a?b)"},
      {"\x7F", "(?)"},
      {"\xC2\x85", "(?)"},             // U+0085 is a C1 control, not an ellipsis
      {"\xC2\xA0", "(\\240)"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_literal_string(c.in), c.out) << c.in;
}

TEST(PdfTextString, AsciiLiteralOtherwiseUtf16Hex) {
  EXPECT_EQ(pdf_text_string("Budget (Q1)"), "(Budget \\(Q1\\))");
  EXPECT_EQ(pdf_text_string("R\xC3\xA9sum\xC3\xA9"), "<FEFF005200E900730075006D00E9>");
  // A character beyond U+FFFF takes a surrogate pair, here D83D and DE00.
  EXPECT_EQ(pdf_text_string("\xF0\x9F\x98\x80"), "<FEFFD83DDE00>");
  const std::string long_ascii(1100, 'x');
  EXPECT_EQ(pdf_text_string(long_ascii), "(" + std::string(1024, 'x') + ")");
  std::string long_accented;
  for (int i = 0; i < 1100; ++i) long_accented += "\xC3\xA9";
  const std::string hex = pdf_text_string(long_accented);
  // The limit counts characters, not bytes: "<FEFF" is 5, then four hex digits for each of 1024
  // characters, then ">".
  EXPECT_EQ(hex.size(), 5 + 4 * 1024 + 1);
}

// A length byte n below 128 copies the next n + 1 bytes, one above 128 repeats the next byte 257 -
// n times, and 128 ends the data. Three equal bytes therefore give 257 - 3 = 0xFE.
TEST(RunLengthEncode, RepeatsAndLiterals) {
  const struct {
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
  } cases[] = {
      {{1, 1, 1, 2, 3}, {0xFE, 1, 1, 2, 3, 0x80}},
      {{5, 5}, {0xFF, 5, 0x80}},
      {{1, 2, 2, 2}, {0x00, 1, 0xFE, 2, 0x80}},
      {{}, {0x80}},
      {{7}, {0x00, 7, 0x80}},
      {{1, 2, 3, 3}, {0x03, 1, 2, 3, 3, 0x80}},  // a pair does not end a literal
      {{1, 2, 3, 3, 3}, {0x01, 1, 2, 0xFE, 3, 0x80}},
  };
  for (const auto& c : cases) EXPECT_EQ(run_length_encode(c.in), c.out);
  std::vector<std::uint8_t> nines(300, 9);
  // A run holds at most 128 bytes: 300 = 128 + 128 + 44, and 257 - 44 = 0xD5.
  EXPECT_EQ(run_length_encode(nines), (std::vector<std::uint8_t>{0x81, 9, 0x81, 9, 0xD5, 9, 0x80}));
}

// Decoding what the encoder wrote gives the input back, including literal runs past 128 bytes.
TEST(RunLengthEncode, RoundTripsMixedData) {
  std::vector<std::uint8_t> data;
  // Neighbouring values always differ here, so the 1000 bytes form one long literal that has to be
  // split.
  for (int i = 0; i < 1000; ++i) data.push_back(static_cast<std::uint8_t>((i * 37) % 251));
  data.insert(data.end(), 500, 4);
  for (int i = 0; i < 300; ++i) data.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 8 : i));
  const std::vector<std::uint8_t> enc = run_length_encode(data);
  std::vector<std::uint8_t> dec;
  std::size_t i = 0;
  while (i < enc.size() && enc[i] != 128) {
    const unsigned len = enc[i++];
    if (len < 128) {
      // Stops before a wrong length byte could make the insert read past the end of enc.
      ASSERT_LE(i + len + 1, enc.size());
      dec.insert(dec.end(), enc.begin() + static_cast<long>(i), enc.begin() + static_cast<long>(i + len + 1));
      i += len + 1;
    } else {
      dec.insert(dec.end(), 257 - len, enc[i++]);
    }
  }
  // The end mark must be the last byte, with nothing written after it.
  EXPECT_EQ(i, enc.size() - 1);
  EXPECT_EQ(dec, data);
}

}  // namespace
}  // namespace tabloom::pdf
