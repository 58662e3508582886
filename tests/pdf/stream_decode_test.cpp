// FlateDecode, the PNG predictors and the decoding limits.
#include "pdf/stream_decode.h"

#include <gtest/gtest.h>

#include <string>

#include "support/pdf_builder.h"

namespace tabloom::pdf {
namespace {

using testing::deflate_bytes;

// Text that is not a dictionary gives an empty one. A slip in a test's dictionary therefore acts
// like a missing Filter, and the body comes back undecoded.
PdfDict dict_of(std::string_view text) {
  ObjectParser p(as_bytes(text), 0);
  std::optional<PdfObject> o = p.parse_object(0);
  return o && o->as_dict() ? o->dict : PdfDict{};
}

std::optional<std::string> decode(std::string_view dict, const std::string& body, ParseBudget& budget) {
  std::optional<std::vector<std::uint8_t>> out = decode_stream(dict_of(dict), as_bytes(body), budget);
  // Keeps a refusal distinct from a stream that decodes to nothing.
  if (!out) return std::nullopt;
  return std::string(out->begin(), out->end());
}

// Uses a fresh budget for each call, so these decodes never add up. Tests of the document limit
// have to pass their own.
std::optional<std::string> decode(std::string_view dict, const std::string& body) {
  ParseBudget budget;
  return decode(dict, body, budget);
}

TEST(PdfStreamDecode, FiltersAndFallbacks) {
  const std::string text = "hello hello hello hello";
  // Without a Filter the body is returned as it is, and the predictor parameters have no effect.
  EXPECT_EQ(decode("<</DecodeParms<</Predictor 12>>>>", text), text);
  EXPECT_EQ(decode("<</Filter/FlateDecode>>", deflate_bytes(text)), text);
  EXPECT_EQ(decode("<</Filter[/FlateDecode]>>", deflate_bytes(text)), text);
  EXPECT_EQ(decode("<</Filter/Fl>>", deflate_bytes(text, false)), text);  // raw deflate: the second attempt
  // A one-element array works like a plain name, but a chain of filters is refused.
  EXPECT_FALSE(decode("<</Filter[/FlateDecode/FlateDecode]>>", deflate_bytes(text)).has_value());
  EXPECT_FALSE(decode("<</Filter/LZWDecode>>", text).has_value());
  EXPECT_FALSE(decode("<</Filter/FlateDecode>>", "neither zlib nor deflate").has_value());
  // A reference is not followed here, so an indirect Filter is refused and not taken as absent.
  EXPECT_FALSE(decode("<</Filter 3 0 R>>", text).has_value());
  // Cut short: what was decoded up to the cut.
  std::string long_text;
  for (std::uint32_t i = 0, x = 1; i < 20'000; ++i) {
    // Pseudo-random letters compress poorly, so half of the packed bytes still decode to a long
    // prefix. The unsigned arithmetic wraps by definition, which gives the same text on each run.
    x = x * 1103515245 + 12345;
    long_text.push_back(static_cast<char>('a' + (x >> 16) % 26));
  }
  const std::string packed = deflate_bytes(long_text);
  const std::optional<std::string> cut = decode("<</Filter/FlateDecode>>", packed.substr(0, packed.size() / 2));
  ASSERT_TRUE(cut.has_value());
  EXPECT_FALSE(cut->empty());
  EXPECT_EQ(*cut, long_text.substr(0, cut->size()));
}

TEST(PdfStreamDecode, PngPredictors) {
  // Two rows of Up (type 2) over five columns.
  const std::string rows = std::string("\x02\x01\x02\x03\x04\x05", 6) + std::string("\x02\x01\x01\x01\x01\x01", 6);
  // The first byte of each row is its filter type and is not output. Up adds the byte above, with
  // zeros above the first row: 1 2 3 4 5, then each plus 1 gives 2 3 4 5 6.
  EXPECT_EQ(decode("<</Filter/FlateDecode/DecodeParms<</Predictor 12/Columns 5>>>>", deflate_bytes(rows)),
            std::string("\x01\x02\x03\x04\x05\x02\x03\x04\x05\x06", 10));
  EXPECT_FALSE(decode("<</Filter/FlateDecode/DecodeParms<</Predictor 2>>>>", deflate_bytes(rows)).has_value());
  // Four columns make rows of 5 bytes with the type byte. 14 bytes end in a partial row and are
  // refused; 15 are three rows and give 12.
  EXPECT_FALSE(decode("<</Filter/FlateDecode/DecodeParms<</Predictor 12/Columns 4>>>>", deflate_bytes(std::string(14, 0)))
                   .has_value());
  EXPECT_EQ(decode("<</Filter/FlateDecode/DecodeParms<</Predictor 12/Columns 4>>>>", deflate_bytes(std::string(15, 0)))
                ->size(),
            12u);
  // Paeth with left 10, up 20, upper-left 10 adds up (20).
  const std::string paeth = std::string("\x00\x0a\x14", 3) + std::string("\x04\x00\x00", 3);
  // Row types are read per row, so type 0 and type 4 can be mixed. In the second row the first
  // byte has only zeros to its left, and Paeth picks the 10 above.
  const std::optional<std::string> p =
      decode("<</Filter/FlateDecode/DecodeParms<</Predictor 15/Columns 2>>>>", deflate_bytes(paeth));
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p, std::string("\x0a\x14\x0a\x14", 4));
}

TEST(PdfStreamDecode, ADeflateBombStopsAtTheLimit) {
  const std::string bomb = deflate_bytes(std::string(kStreamDecodeLimit + 1, '\0'));
  ParseBudget budget;
  EXPECT_FALSE(decode("<</Filter/FlateDecode>>", bomb, budget).has_value());
  // A single oversized stream marks the budget of the whole document as exceeded, not just its own
  // decode.
  EXPECT_TRUE(budget.exceeded());

  const InflateOutcome out = inflate_bounded(as_bytes(bomb), true, 1'000'000);
  EXPECT_EQ(out.status, InflateStatus::LimitExceeded);
  // Checks capacity and not size, because a buffer that grows by doubling could reserve more
  // memory than the limit allows.
  EXPECT_LE(out.output.capacity(), 1'000'000u);
}

TEST(PdfStreamDecode, TheDocumentBudgetLimitsLaterStreams) {
  const std::string ten_mib = deflate_bytes(std::string(10u << 20, 'a'));
  ParseBudget budget;
  // The same budget goes into all three calls and keeps the running total: 10 + 10 MiB are
  // accepted, and 13 more would make 33 against a limit of 32.
  ASSERT_TRUE(decode("<</Filter/FlateDecode>>", ten_mib, budget).has_value());
  ASSERT_TRUE(decode("<</Filter/FlateDecode>>", ten_mib, budget).has_value());
  // 12 MiB are left: a 13 MiB stream exceeds the budget.
  EXPECT_FALSE(decode("<</Filter/FlateDecode>>", deflate_bytes(std::string(13u << 20, 'b')), budget).has_value());
  EXPECT_TRUE(budget.exceeded());
}

}  // namespace
}  // namespace tabloom::pdf
