// External formula results kept in hidden workbook names: the key, the
// record's JSON text, storing with its limits and messages, lookup with the
// location-free fallback, and removal.
#include "model/external.h"

#include <gtest/gtest.h>

#include "model/workbook.h"

namespace tabloom::model {
namespace external_test {
namespace {

using core::Value;

constexpr char kBadLocation[] = "external formula location must contain a valid sheet and cell";

// Provider and refreshed_at stay unset, so they are left out of the JSON unless a test fills them
// in. The optionals pass through as given, which keeps an absent sheet distinct from an empty one.
ExternalFormulaResult result(std::string call, std::optional<std::string> sheet,
                             std::optional<std::string> cell, Value value) {
  ExternalFormulaResult r;
  r.call = std::move(call);
  r.sheet = std::move(sheet);
  r.cell = std::move(cell);
  r.value = std::move(value);
  return r;
}

// Reduces a store to one comparable string: "" for success, otherwise the message. The record is
// taken by value, so an element of a const table can be passed.
std::string store_error(Workbook& wb, ExternalFormulaResult r) {
  core::Status st = wb.store_external_result(std::move(r));
  return st.ok() ? std::string() : st.error();
}

TEST(ExternalTest, KeyForm) {
  std::string key = external_result_key("AI(\"x\")", std::nullopt, std::nullopt);
  // 77 is the 13-character prefix plus 64 lower-case hex digits, the length of a SHA-256 digest.
  EXPECT_EQ(key.size(), 77u);
  EXPECT_EQ(key.substr(0, 13), "_zq.external.");
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef", 13), std::string::npos);
  // SHA-256 of "a", NUL, NUL.
  EXPECT_EQ(external_result_key("a", std::nullopt, std::nullopt),
            external_result_key("a", std::string_view(""), std::string_view("")));
  EXPECT_NE(external_result_key("a", "S", "A1"), external_result_key("a", "S", "A2"));
  // Joined without separators, both would hash the text "ab". With NULs between the parts the
  // inputs are "ab", NUL, NUL and "a", NUL, "b", NUL.
  EXPECT_NE(external_result_key("ab", std::nullopt, std::nullopt),
            external_result_key("a", "b", std::nullopt));
}

TEST(ExternalTest, JsonTextIsCompactAndLeavesOutEmptyParts) {
  ExternalFormulaResult r = result("WEB(1)", std::nullopt, std::nullopt, Value::number(2));
  // Absent parts give no key at all, not a null, and the whole number 2 is still written as 2.0.
  EXPECT_EQ(r.to_json_text(), "{\"call\":\"WEB(1)\",\"value\":{\"t\":\"Number\",\"v\":2.0}}");
  r.sheet = "S";
  r.cell = "B2";
  r.provider = "p";
  r.refreshed_at = "2024-01-01";
  std::string text = r.to_json_text();
  EXPECT_EQ(text,
            "{\"call\":\"WEB(1)\",\"sheet\":\"S\",\"cell\":\"B2\",\"value\":{\"t\":\"Number\",\"v\":2.0},"
            "\"provider\":\"p\",\"refreshedAt\":\"2024-01-01\"}");
  auto back = ExternalFormulaResult::from_json_text(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, r);
  // An array is read by position and needs six elements. This text is 11 characters long, so
  // column 11 is its closing bracket.
  auto short_array = ExternalFormulaResult::from_json_text("[\"c\", null]");
  ASSERT_FALSE(short_array.ok());
  EXPECT_EQ(short_array.error(),
            "invalid length 2, expected struct ExternalFormulaResult with 6 elements at line 1 column 11");
}

TEST(ExternalTest, StoreAndFind) {
  Workbook wb;
  ASSERT_EQ(store_error(wb, result("AI(\"q\")", std::nullopt, std::nullopt, Value::text("free"))), "");
  ASSERT_EQ(store_error(wb, result("AI(A1)", "Sheet1", "B2", Value::number(1))), "");
  ASSERT_EQ(wb.names.size(), 2u);
  // A result lives in an ordinary DefinedName at workbook scope. The reference points into
  // wb.names, so the list must not grow while it is in use.
  const DefinedName& entry = wb.names[1];
  EXPECT_FALSE(entry.scope.has_value());
  EXPECT_TRUE(entry.hidden);
  EXPECT_EQ(entry.formula, "0");
  EXPECT_EQ(entry.name, external_result_key("AI(A1)", "Sheet1", "B2"));

  // A location-free result serves any cell making the call.
  auto free = wb.external_result("AI(\"q\")", "Other", "Z9");
  ASSERT_TRUE(free.has_value());
  EXPECT_EQ(free->value, Value::text("free"));
  // A located result only its own cell.
  EXPECT_TRUE(wb.external_result("AI(A1)", "Sheet1", "B2").has_value());
  // The key for B3 is not the stored one, and a call that mentions A1 gets no location-free
  // fallback.
  EXPECT_FALSE(wb.external_result("AI(A1)", "Sheet1", "B3").has_value());
  // Empty texts give the same key as no location, but the record differs.
  EXPECT_FALSE(wb.external_result("AI(A1)", std::nullopt, std::nullopt).has_value());
}

TEST(ExternalTest, EmptyLocationDoesNotMatchAbsentLocation) {
  Workbook wb;
  ASSERT_EQ(store_error(wb, result("F(1)", std::nullopt, std::nullopt, Value::number(1))), "");
  // The exact lookup with empty texts finds the key but not the record; the
  // call has no references, so the location-free fallback serves it.
  EXPECT_TRUE(wb.external_result("F(1)", std::string_view(""), std::string_view("")).has_value());
  // A call with references gets no fallback.
  DefinedName forged;
  // Built by hand, because the store refuses a call with references and no location. The key comes
  // from empty texts while the record says the location is absent, so the lookup has to compare
  // the record's sheet and cell as well as the key.
  forged.name = external_result_key("F(A1)", std::string_view(""), std::string_view(""));
  forged.formula = "0";
  forged.hidden = true;
  forged.comment = result("F(A1)", std::nullopt, std::nullopt, Value::number(3)).to_json_text();
  wb.names.push_back(forged);
  EXPECT_FALSE(wb.external_result("F(A1)", std::string_view(""), std::string_view("")).has_value());
}

TEST(ExternalTest, StoringAgainReplacesAndMovesToTheEnd) {
  Workbook wb;
  ASSERT_EQ(store_error(wb, result("A()", std::nullopt, std::nullopt, Value::number(1))), "");
  ASSERT_EQ(store_error(wb, result("B()", std::nullopt, std::nullopt, Value::number(2))), "");
  ASSERT_EQ(store_error(wb, result("A()", std::nullopt, std::nullopt, Value::number(3))), "");
  ASSERT_EQ(wb.names.size(), 2u);
  // The order goes from A, B to B, A: an index into names does not survive a replacing store.
  EXPECT_EQ(wb.names[1].name, external_result_key("A()", std::nullopt, std::nullopt));
  EXPECT_EQ(wb.external_result("A()", std::nullopt, std::nullopt)->value, Value::number(3));
}

// "21+1+1...": a call without references of exactly `bytes` bytes.
std::string sum_of_ones(std::size_t bytes) {
  // The loop adds two bytes at a time, so the parity must be right before it starts. 8192 is "21"
  // plus 4095 pairs; 8193 is "1" plus 4096 pairs. The length is exact from 1 byte up.
  std::string text = bytes % 2 == 0 ? "2" : "";
  text += "1";
  while (text.size() < bytes) text += "+1";
  return text;
}

TEST(ExternalTest, ValidationMessages) {
  Workbook wb;
  const std::string sheet31(31, 's');
  struct Case {
    ExternalFormulaResult r;
    std::string expected;
  };
  // Several cases sit on either side of a limit: 8192 and 8193 bytes of call, sheet names of 31
  // and 32 characters, the last cell XFD1048576 and a row past it. Sheet and cell must come
  // together or not at all. The unfinished call "F(" is answered as if it had references.
  const Case cases[] = {
      {result("", std::nullopt, std::nullopt, Value()), "external formula call is empty or too long"},
      {result(sum_of_ones(8192), std::nullopt, std::nullopt, Value()), ""},
      {result(sum_of_ones(8193), std::nullopt, std::nullopt, Value()),
       "external formula call is empty or too long"},
      {result("F()", "S", std::nullopt, Value()), kBadLocation},
      {result("F()", std::nullopt, "A1", Value()), kBadLocation},
      {result("F()", "", "A1", Value()), kBadLocation},
      {result("F()", "S", "", Value()), kBadLocation},
      {result("F()", sheet31, "A1", Value()), ""},
      {result("F()", sheet31 + "s", "A1", Value()), kBadLocation},
      {result("F()", "\u00e9\u00e9", "XFD1048576", Value()), ""},
      {result("F()", "S", "XFD10485760", Value()), kBadLocation},
      {result("F(A1)", std::nullopt, std::nullopt, Value()),
       "external formula calls with cell references or names require a sheet and cell context"},
      {result("F(", std::nullopt, std::nullopt, Value()),
       "external formula calls with cell references or names require a sheet and cell context"},
      {result("F(A1)", "S", "B1", Value()), ""},
  };
  for (const Case& c : cases) {
    // The workbook is shared by the cases, so accepted records pile up and the count is taken
    // afresh before each store.
    std::size_t before = wb.names.size();
    std::string err = store_error(wb, c.r);
    EXPECT_EQ(err, c.expected) << c.r.call.substr(0, 20);
    if (!err.empty()) {
      EXPECT_EQ(wb.names.size(), before);
    }
  }
  // A call of more than 8,192 bytes is not even looked up.
  EXPECT_FALSE(wb.external_result(std::string(8193, '1'), std::nullopt, std::nullopt).has_value());
}

TEST(ExternalTest, EntrySizeLimit) {
  // The record text around the value: {"call":"F()","value":{"t":"Text","v":"..."}}
  const std::string frame = result("F()", std::nullopt, std::nullopt, Value::text("")).to_json_text();
  // An 'x' needs no JSON escape and adds exactly one byte, so the first store lands on the limit
  // and passes while one byte more is refused. The limit applies to the whole record text, not to
  // the value alone.
  const std::size_t room = kMaxExternalEntryBytes - frame.size();
  Workbook wb;
  EXPECT_EQ(store_error(wb, result("F()", std::nullopt, std::nullopt, Value::text(std::string(room, 'x')))),
            "");
  EXPECT_EQ(
      store_error(wb, result("F()", std::nullopt, std::nullopt, Value::text(std::string(room + 1, 'x')))),
      "external formula result is larger than 256 KiB");
}

TEST(ExternalTest, StoreSizeAndEntryLimits) {
  Workbook wb;
  // 64 entries of about 256 KiB reach 16 MiB; the 65th is refused, while
  // replacing an existing entry is not counted twice.
  const std::string big(kMaxExternalEntryBytes - 200, 'x');
  std::size_t stored = 0;
  std::string last_error;
  // A record here comes to about 261,988 bytes. 64 of them make 16,767,232, just below the
  // 16,777,216 of 16 MiB, so a 65th does not fit. The bound of 70 ends the loop should no store be
  // refused.
  for (int i = 0; i < 70 && last_error.empty(); ++i) {
    last_error =
        store_error(wb, result("F(" + std::to_string(i) + ")", std::nullopt, std::nullopt, Value::text(big)));
    if (last_error.empty()) ++stored;
  }
  EXPECT_EQ(last_error, "external formula cache is larger than 16 MiB");
  EXPECT_EQ(stored, 64u);
  // Less than one record's room is left, so this passes only if the old F(0) is taken out of the
  // total.
  EXPECT_EQ(store_error(wb, result("F(0)", std::nullopt, std::nullopt, Value::text(big))), "");

  Workbook many;
  for (std::size_t i = 0; i < kMaxExternalEntries; ++i) {
    DefinedName dn;
    // A number follows the prefix instead of a digest, and no record is set: the count goes by
    // name and scope, not by readable content.
    dn.name = std::string(kExternalKeyPrefix) + std::to_string(i);
    dn.hidden = i % 2 == 0;  // hidden or not, each counts
    many.names.push_back(dn);
  }
  DefinedName local;  // sheet-level names are not store entries
  local.name = std::string(kExternalKeyPrefix) + "local";
  local.scope = 0;
  many.names.push_back(local);
  EXPECT_EQ(store_error(many, result("G()", std::nullopt, std::nullopt, Value::number(1))),
            "external formula cache contains too many entries");
  // With G()'s key already present the same store becomes a replacement. Index 5 is odd, so the
  // entry is not hidden, yet it is replaced too. The final size is the full set plus the one
  // sheet-level name.
  many.names[5].name = external_result_key("G()", std::nullopt, std::nullopt);
  EXPECT_EQ(store_error(many, result("G()", std::nullopt, std::nullopt, Value::number(1))), "");
  EXPECT_EQ(many.names.size(), kMaxExternalEntries + 1);
}

TEST(ExternalTest, UnreadableEntryGivesNothingAndIsReplaced) {
  Workbook wb;
  DefinedName dn;
  dn.name = external_result_key("H()", std::nullopt, std::nullopt);
  dn.hidden = true;
  // The record's JSON sits in the comment field. Unreadable text counts as no result, and the next
  // store still finds the entry by its name.
  dn.comment = "not json";
  wb.names.push_back(dn);
  EXPECT_FALSE(wb.external_result("H()", std::nullopt, std::nullopt).has_value());
  ASSERT_EQ(store_error(wb, result("H()", std::nullopt, std::nullopt, Value::number(4))), "");
  ASSERT_EQ(wb.names.size(), 1u);
  EXPECT_EQ(wb.external_result("H()", std::nullopt, std::nullopt)->value, Value::number(4));
}

TEST(ExternalTest, Remove) {
  Workbook wb;
  ASSERT_EQ(store_error(wb, result("A()", "S", "A1", Value::number(1))), "");
  // Removal needs the exact location; the location-free form does not reach a located entry. The
  // return value tells whether something was removed.
  EXPECT_FALSE(wb.remove_external_result("A()", std::nullopt, std::nullopt));
  EXPECT_TRUE(wb.remove_external_result("A()", "S", "A1"));
  EXPECT_TRUE(wb.names.empty());
  EXPECT_FALSE(wb.remove_external_result("A()", "S", "A1"));
}

}  // namespace
}  // namespace external_test
}  // namespace tabloom::model
