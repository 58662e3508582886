// Sheet protection and allow-edit ranges: the JSON form with its omissions,
// the readers' defaults and errors, password checks and the cell test of an
// edit range.
#include "model/sheet_protection.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "style_test_util.h"

namespace tabloom::model {
namespace sheet_protection_test {
namespace {

using core::RangeRef;
using style_testing::read_ok;
using style_testing::text_error;
using style_testing::to_json;

// These eleven flags are in the order the writer emits them, with the values a default record has:
// true for the two select flags, false for the rest. The braces are left off so that a test can
// put other keys in front of them.
constexpr const char* kFlags =
    R"("select_locked":true,"select_unlocked":true,"format_cells":false,"format_columns":false,)"
    R"("format_rows":false,"insert_columns":false,"insert_rows":false,"delete_columns":false,)"
    R"("delete_rows":false,"sort":false,"autofilter":false)";

TEST(SheetProtectionTest, WritesWithoutAbsentPasswords) {
  SheetProtection p;
  // An absent password or digest leaves its key out of the text instead of writing null, so a
  // default record is just the flags in braces.
  EXPECT_EQ(to_json(p), std::string("{") + kFlags + "}");
  EXPECT_EQ(read_ok<SheetProtection>(to_json(p), SheetProtection::read_json), p);

  p.password = PasswordHash(LegacyPasswordHash{0xCE4B});
  // This is the largest 64-bit unsigned value. It has no exact double, so the round trip below
  // would fail if the number passed through floating point.
  p.password_hash = 18446744073709551615ull;
  p.sort = true;
  const std::string text = to_json(p);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // text begins with this prefix. The legacy hash 0xCE4B appears there in decimal as 52811.
  EXPECT_EQ(
      text.rfind(R"({"password":{"Legacy":52811},"password_hash":18446744073709551615,"select_locked")", 0),
      0u);
  EXPECT_NE(text.find(R"("sort":true)"), std::string::npos);
  EXPECT_EQ(read_ok<SheetProtection>(text, SheetProtection::read_json), p);

  SheetProtection iterated;
  iterated.password = PasswordHash::new_iterated("pw", derive_password_salt("seed"));
  EXPECT_EQ(read_ok<SheetProtection>(to_json(iterated), SheetProtection::read_json), iterated);
}

TEST(SheetProtectionTest, ReaderDefaultsAndErrors) {
  const std::string flags_object = std::string("{") + kFlags + "}";
  SheetProtection p = read_ok<SheetProtection>(flags_object, SheetProtection::read_json);
  EXPECT_FALSE(p.password);
  EXPECT_FALSE(p.password_hash);
  // Null counts as absent for both password keys, and the unknown key `x` is skipped along with
  // its nested value, so the record equals the one read from the flags alone.
  SheetProtection nulls = read_ok<SheetProtection>(
      std::string(R"({"password": null, "password_hash": null, "x": [[{}]], )") + kFlags + "}",
      SheetProtection::read_json);
  EXPECT_EQ(nulls, p);
  // The sequence form takes the two passwords first and then the flags in kFlags order, which
  // makes `sort` the twelfth of thirteen elements.
  EXPECT_EQ(read_ok<SheetProtection>(
                R"([null, null, true, true, false, false, false, false, false, false, false, true, false])",
                SheetProtection::read_json)
                .sort,
            true);
  // The first member is a std::string because some texts are joined with kFlags at run time. The
  // duplicate case works because kFlags has its own `sort` after the one in front. A sequence
  // cannot drop its leading nulls: its first `true` is then read as the password and refused.
  const std::pair<std::string, const char*> cases[] = {
      {R"({"password": null})", "missing field `select_locked`"},
      {R"({})", "missing field `select_locked`"},
      {R"({"password_hash": -1, )" + std::string(kFlags) + "}", "invalid value: integer `-1`, expected u64"},
      {R"({"password": "pw", )" + std::string(kFlags) + "}",
       "unknown variant `pw`, expected `Legacy` or `Iterated`"},
      {R"({"sort": true, )" + std::string(kFlags) + "}", "duplicate field `sort`"},
      {R"([null, null, true, true])", "invalid length 4, expected struct SheetProtection with 13 elements"},
      {R"([true, true, false, false, false, false, false, false, false, false, false])", "expected value"},
      {R"(null)", "invalid type: null, expected struct SheetProtection"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(text_error<SheetProtection>(text, SheetProtection::read_json), message) << text;
  }
}

TEST(SheetProtectionTest, AcceptsPassword) {
  SheetProtection open;
  // With neither password field set, whatever is typed is accepted.
  EXPECT_TRUE(*open.accepts_password("anything"));

  SheetProtection hashed;
  hashed.password = PasswordHash::new_iterated("secret", derive_password_salt("s"));
  EXPECT_TRUE(*hashed.accepts_password("secret"));
  EXPECT_FALSE(*hashed.accepts_password("Secret"));

  // The older digest is consulted only without `password`.
  SheetProtection old;
  // The bytes C3 A9 are é in UTF-8. The hex escape ends at `l` because that is not a hex digit; a
  // letter from a to f there would become part of the escape.
  old.password_hash = legacy_sheet_password_digest("h\xC3\xA9llo");
  EXPECT_TRUE(*old.accepts_password("h\xC3\xA9llo"));
  EXPECT_FALSE(*old.accepts_password("hello"));
  // The older digest stays set here, yet its password is refused from now on and the new one
  // decides alone.
  old.password = PasswordHash::new_iterated("other", derive_password_salt("s"));
  EXPECT_FALSE(*old.accepts_password("h\xC3\xA9llo"));
  EXPECT_TRUE(*old.accepts_password("other"));

  // FNV-1a steps from a fixed start: each byte changes the digest.
  EXPECT_NE(legacy_sheet_password_digest(""), legacy_sheet_password_digest("a"));
  EXPECT_NE(legacy_sheet_password_digest("ab"), legacy_sheet_password_digest("ba"));
  // One step worked out: xor the state with the byte, 97 for `a`, then multiply by the FNV prime,
  // wrapping modulo 2^64. The digest of no bytes serves as the starting state.
  EXPECT_EQ(legacy_sheet_password_digest("a"),
            (legacy_sheet_password_digest("") ^ std::uint64_t{'a'}) * 1099511628211ull);
}

TEST(EditRangeTest, ContainsAndJson) {
  EditRange e;
  e.title = "Inputs";
  // A range record without rectangles covers no cell.
  EXPECT_FALSE(e.contains(0, 0));
  // Two separate rectangles: (3, 2) is the far corner of the first, so (4, 2) is one row past it
  // and (3, 3) one column past it. The second is the single cell (10, 0).
  e.ranges = {RangeRef::make(1, 1, 3, 2), RangeRef::make(10, 0, 10, 0)};
  EXPECT_TRUE(e.contains(3, 2));  // bounds inclusive
  EXPECT_TRUE(e.contains(1, 1));
  EXPECT_TRUE(e.contains(10, 0));
  EXPECT_FALSE(e.contains(4, 2));
  EXPECT_FALSE(e.contains(3, 3));

  const std::string text = to_json(e);
  // Unlike sheet protection, an edit range writes an absent password as null, while an absent
  // security descriptor leaves its key out.
  EXPECT_EQ(text, R"({"title":"Inputs","ranges":[{"start":{"row":1,"col":1},"end":{"row":3,"col":2}},)"
                  R"({"start":{"row":10,"col":0},"end":{"row":10,"col":0}}],"password":null})");
  EXPECT_EQ(read_ok<EditRange>(text, EditRange::read_json), e);

  e.password = PasswordHash(LegacyPasswordHash{1});
  e.security_descriptor = "O:WDG:WDD:(A;;CC;;;WD)";
  const std::string full = to_json(e);
  // The raw string needs the delimiter `j` because the descriptor ends in a parenthesis followed
  // by a quote, which would close a plain raw string early.
  EXPECT_NE(full.find(R"j("password":{"Legacy":1},"security_descriptor":"O:WDG:WDD:(A;;CC;;;WD)"})j"),
            std::string::npos);
  EXPECT_EQ(read_ok<EditRange>(full, EditRange::read_json), e);
}

TEST(EditRangeTest, ReaderDefaultsAndErrors) {
  // Three elements are enough, since the trailing descriptor may be left out. The corners come in
  // reverse order, (4, 4) then (0, 0), and are read as the range from (0, 0) to (4, 4).
  EditRange three = read_ok<EditRange>(R"(["T", [[[4, 4], [0, 0]]], null])", EditRange::read_json);
  EXPECT_EQ(three.ranges, std::vector<RangeRef>{RangeRef::make(0, 0, 4, 4)});
  EXPECT_FALSE(three.password);
  EXPECT_FALSE(three.security_descriptor);
  EditRange missing = read_ok<EditRange>(R"({"title": "T", "ranges": []})", EditRange::read_json);
  EXPECT_TRUE(missing.ranges.empty());
  // Title and ranges are both required, and a null does not stand in for an empty list. A fifth
  // element fails as trailing characters, not as a wrong length.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"title": "T"})", "missing field `ranges`"},
      {R"({"ranges": []})", "missing field `title`"},
      {R"(["T", []])", "invalid length 2, expected struct EditRange with 4 elements"},
      {R"(["T", [], null, null, 1])", "trailing characters"},
      {R"({"title": "T", "ranges": ["A1:B2"]})",
       "invalid type: string \"A1:B2\", expected struct SavedRange"},
      {R"({"title": "T", "ranges": null})", "invalid type: null, expected a sequence"},
      {R"({"title": "T", "title": "U", "ranges": []})", "duplicate field `title`"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(text_error<EditRange>(text, EditRange::read_json), message) << text;
  }
}

}  // namespace
}  // namespace sheet_protection_test
}  // namespace tabloom::model
