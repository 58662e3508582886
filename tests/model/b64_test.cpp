// Base64: strict encoding, lenient decoding with a size limit, and the JSON
// field helpers.
#include "model/b64.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "core/json.h"

namespace tabloom::model {
namespace b64_test {
namespace {

// Exercises the base64 encoder, the tolerant decoder and the JSON helpers built on them. Decoder
// cases go through decode_text, which folds a Result into one string so that successes and
// failures are compared alike. The JSON cases write a small array, then read two-element arrays
// through read_pair, where errors also carry a line and column.
Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::string decode_text(std::string_view text, std::size_t max = kBase64NoLimit) {
  core::Result<Bytes> r = base64_decode(text, max);
  if (!r.ok()) return "error: " + r.error();
  return std::string(r->begin(), r->end());
}

TEST(Base64, EncodesRfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(bytes_of(plain)), encoded);
    EXPECT_EQ(decode_text(encoded), plain);
  }
  // The bits regroup as 62, 63, 62, 63, the two highest digits, which the text vectors above never
  // produce.
  EXPECT_EQ(base64_encode(Bytes{0xFB, 0xFF, 0xBF}), "+/+/");
}

TEST(Base64, RoundTripsWithAndWithoutPadding) {
  std::mt19937 rng(7);
  // Lengths 0 to 39 cover each remainder modulo 3, hence texts with no, one and two padding
  // characters.
  for (std::size_t n = 0; n < 40; ++n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    std::string text = base64_encode(b);
    EXPECT_EQ(*base64_decode(text, kBase64NoLimit), b);
    // Without any "=", find gives npos and substr keeps the whole text.
    std::string bare = text.substr(0, text.find('='));
    EXPECT_EQ(*base64_decode(bare, kBase64NoLimit), b);
  }
}

TEST(Base64, DecoderLeniency) {
  // Line breaks, blanks and "=" anywhere are skipped; "=" does not end the data.
  EXPECT_EQ(decode_text("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(decode_text(" Z m 9 v\tY\fm\nF y "), "foobar");
  // Both sides reduce to "ZgZm8"; a decoder that stopped at the first "=" would give just "f".
  EXPECT_EQ(decode_text("Zg==Zm8="), decode_text("ZgZm8"));
  EXPECT_EQ(decode_text("=Zm=9v="), "foo");
  // A text of 4k + 1 characters decodes like its first 4k.
  EXPECT_EQ(decode_text("Zm9vY"), "foo");
  // One character carries 6 bits, too few for a byte, so it is dropped without an error.
  EXPECT_EQ(decode_text("Q"), "");
  // Vertical tab is refused although form feed is skipped, and so are the "-" and "_" of the
  // URL-safe alphabet.
  for (const char* bad : {"Zm9v\vYmFy", "Zm9-", "Zm9_", "Zm9v\xC3\xA9", "Zm.v"}) {
    EXPECT_EQ(decode_text(bad), "error: invalid base64") << bad;
  }
  // The explicit length keeps the NUL in the view; a plain literal would end before it.
  EXPECT_EQ(decode_text(std::string_view("Zm9v\0", 5)), "error: invalid base64");
}

TEST(Base64, SizeLimitIsTheCallers) {
  // The limit counts decoded bytes and is inclusive: these 8 characters give 6 bytes, so 6 passes
  // and 5 fails.
  EXPECT_EQ(decode_text("Zm9vYmFy", 6), "foobar");
  EXPECT_EQ(decode_text("Zm9vYmFy", 5), "error: base64 data is larger than the 5 bytes allowed");
  EXPECT_EQ(decode_text("", 0), "");
  EXPECT_EQ(decode_text("Q", 0), "");
  EXPECT_EQ(decode_text("QQ==", 0), "error: base64 data is larger than the 0 bytes allowed");
}

struct Holder {
  Bytes required;
  std::optional<Bytes> optional;
};

core::Result<Holder> read_pair(core::json::Source& src) {
  Holder h;
  YXO_TRY(src.begin_array());
  YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
  if (!more) return src.error("short");
  YXO_ASSIGN_OR_RETURN(h.required, deserialize_base64(src));
  YXO_ASSIGN_OR_RETURN(more, src.next_element());
  if (!more) return src.error("short");
  YXO_ASSIGN_OR_RETURN(h.optional, deserialize_base64_opt(src));
  YXO_TRY(src.end_array());
  return h;
}

std::string read_pair_text(std::string_view json) {
  core::Result<Holder> r = core::json::read_document(json, read_pair);
  if (!r.ok()) return r.error();
  std::string s(r->required.begin(), r->required.end());
  s += "|";
  // The marker tells an absent value from an empty one, which would leave nothing after the bar.
  s += r->optional ? std::string(r->optional->begin(), r->optional->end()) : "<absent>";
  return s;
}

TEST(Base64Json, FieldHelpers) {
  core::json::Writer w;
  w.begin_array();
  serialize_base64(bytes_of("A"), w);
  serialize_base64_opt(std::nullopt, w);
  serialize_base64_opt(bytes_of("AB"), w);
  w.end_array();
  EXPECT_EQ(w.str(), R"(["QQ==",null,"QUI="])");

  EXPECT_EQ(read_pair_text(R"(["QQ==",null])"), "A|<absent>");
  EXPECT_EQ(read_pair_text(R"(["Q Q = =","QUI="])"), "A|AB");
  // The column is that of the string's closing quote (7), not of the bad character (5).
  EXPECT_EQ(read_pair_text(R"(["QQ-=",null])"), "invalid base64 at line 1 column 7");
  EXPECT_EQ(read_pair_text(R"(["QQ==","QQ_="])"), "invalid base64 at line 1 column 14");
  EXPECT_EQ(read_pair_text(R"([5,null])"), "invalid type: integer `5`, expected a string at line 1 column 2");
  EXPECT_EQ(read_pair_text(R"([null,null])"), "invalid type: null, expected a string at line 1 column 5");
  EXPECT_EQ(read_pair_text(R"(["",7])"), "invalid type: integer `7`, expected a string at line 1 column 5");

  core::json::TextSource src(R"("QUJD")");
  // "QUJD" decodes to the three bytes "ABC", one over the limit.
  core::Result<Bytes> limited = deserialize_base64(src, 2);
  ASSERT_FALSE(limited.ok());
  EXPECT_EQ(limited.error(), "base64 data is larger than the 2 bytes allowed at line 1 column 6");
}

}  // namespace
}  // namespace b64_test
}  // namespace tabloom::model
