// Data-validation records of .xls worksheets: DVAL runs, each DV rule's
// checks, the budget and the one warning for whatever is dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "io/xls/xls_reader.h"
#include "model/cond_format.h"
#include "model/validation.h"
#include "model/workbook.h"
#include "xls_test_util.h"

namespace tabloom::io::xls {
namespace xls_validation_test {
namespace {

using namespace testing;

// Builds DVAL and DV records byte by byte, imports them in an .xls container and checks which
// rules survive and whether the skip warning came along. Dv starts out valid; a test changes
// fields, record() serialises them, and read or read_sheets pools the rules of the imported sheets
// into a Read. A DV record is kept only under a DVAL header that announces it, so dval(n) goes
// before the rules unless its absence is the point.
constexpr std::string_view kWarning =
    "Some .xls data validation rules were malformed, unsupported, or exceeded safe import limits and were "
    "skipped.";

Bytes dval(std::uint32_t count) { return rec(0x01B2, B().u16(0).u32(0).u32(0).u32(0).u32(count)); }

struct Dv {
  // Bits 0 to 3 hold the kind, bits from 4 the error style and bits from 20 the operator, where 0
  // is Between. 0x200, unset here, turns the in-cell dropdown off.
  std::uint32_t flags = 1 | 0x100 | 0x40000 | 0x80000;  // Whole, Between, blank allowed, both messages
  std::string input_title = "In";
  std::string error_title = "Err";
  std::string input_text = "Type a number";
  std::string error_text = "Not a number";
  Bytes f1 = B().u8(0x1E).u16(1);
  Bytes f2 = B().u8(0x1E).u16(9);
  // First row, last row, first column, last column, counted from zero: {1, 3, 0, 1} is A2:B4.
  std::vector<std::array<std::uint16_t, 4>> ranges = {{1, 3, 0, 1}};
  Bytes tail = {};

  Bytes record() const {
    B b;
    b.u32(flags).ustr(input_title).ustr(error_title).ustr(input_text).ustr(error_text);
    // The length counts token bytes, 3 for the default f1; an empty f2 writes length 0 and reads
    // back as no second formula.
    b.u16(static_cast<std::uint32_t>(f1.size())).u16(0).raw(f1);
    b.u16(static_cast<std::uint32_t>(f2.size())).u16(0).raw(f2);
    b.u16(static_cast<std::uint32_t>(ranges.size()));
    for (const auto& r : ranges) b.u16(r[0]).u16(r[1]).u16(r[2]).u16(r[3]);
    b.raw(tail);
    return rec(0x01BE, b);
  }
};

struct Read {
  std::vector<model::Validation> rules;
  bool warned = false;
};

Read read_sheets(const std::vector<Bytes>& sheets) {
  std::vector<testing::SheetSpec> specs;
  for (std::size_t i = 0; i < sheets.size(); ++i) specs.push_back({"S" + std::to_string(i), sheets[i]});
  auto r = read_xls_container(testing::container(testing::workbook_stream({}, specs)));
  // A failed open is reported here and gives an empty Read, so the caller's checks run on without
  // a workbook.
  EXPECT_TRUE(r.ok()) << r.error().text;
  if (!r.ok()) return {};
  Read out;
  for (std::size_t i = 0; i < r->workbook.sheet_count(); ++i)
    for (const model::Validation& v : r->workbook.sheet(i)->validations) out.rules.push_back(v);
  // Exactly one copy is required: a missing warning and a repeated one both leave this false.
  out.warned = std::count(r->warnings.begin(), r->warnings.end(), kWarning) == 1;
  return out;
}

Read read(const Bytes& records) { return read_sheets({records}); }

TEST(XlsValidation, AWellFormedRun) {
  Dv list;
  list.flags = 3 | 0x200;
  // Rows 0 to 4 and columns 0 to 0 with no relative bits, hence =$A$1:$A$5 below. The quoted list
  // is a string token, which keeps its quotes and gets no equals sign.
  list.f1 = B().u8(0x25).u16(0).u16(4).u16(0).u16(0);
  list.f2 = {};
  Dv quoted = list;
  quoted.f1 = B().u8(0x17).u8(3).u8(0).ascii("a,b");
  const Read r = read(cat({dval(3), Dv{}.record(), list.record(), quoted.record()}));
  EXPECT_FALSE(r.warned);
  ASSERT_EQ(r.rules.size(), 3u);
  const model::Validation& whole = r.rules[0];
  EXPECT_EQ(whole.kind, model::ValidationKind::Whole);
  EXPECT_EQ(whole.op, model::CfOperator::Between);
  EXPECT_EQ(whole.f1, "1");
  EXPECT_EQ(whole.f2, std::optional<std::string>("9"));
  EXPECT_EQ(whole.ranges, (std::vector<core::RangeRef>{*core::RangeRef::parse_a1("A2:B4")}));
  EXPECT_TRUE(whole.allow_blank);
  EXPECT_TRUE(whole.in_cell_dropdown);
  EXPECT_TRUE(whole.show_input);
  EXPECT_TRUE(whole.show_error);
  EXPECT_EQ(whole.input_title, "In");
  EXPECT_EQ(whole.error_message, "Not a number");
  EXPECT_EQ(r.rules[1].f1, "=$A$1:$A$5");
  EXPECT_FALSE(r.rules[1].in_cell_dropdown);
  EXPECT_FALSE(r.rules[1].allow_blank);
  EXPECT_EQ(r.rules[1].f2, std::nullopt);
  EXPECT_EQ(r.rules[2].f1, "\"a,b\"");
}

// Writers store an empty title or message as a single NUL character.
TEST(XlsValidation, ALoneNulTitleIsEmpty) {
  Dv dv;
  dv.input_title = std::string(1, '\0');
  dv.error_text = std::string(1, '\0');
  const Read r = read(cat({dval(1), dv.record()}));
  ASSERT_EQ(r.rules.size(), 1u);
  EXPECT_EQ(r.rules[0].input_title, "");
  EXPECT_EQ(r.rules[0].error_message, "");
}

TEST(XlsValidation, RunsCutShortOrWithoutAHeader) {
  // Record 0x023E is not a DV, so it ends the run at two of the three announced rules; those two
  // stay and the shortfall warns. In the next case the sheet's EOF ends the run after one.
  Read r = read(cat({dval(3), Dv{}.record(), Dv{}.record(), rec(0x023E, B().u16(0).u32(0).u32(0))}));
  EXPECT_EQ(r.rules.size(), 2u);
  EXPECT_TRUE(r.warned);
  r = read(cat({dval(3), Dv{}.record()}));
  EXPECT_EQ(r.rules.size(), 1u);
  EXPECT_TRUE(r.warned);
  r = read(Dv{}.record());
  EXPECT_TRUE(r.rules.empty());
  EXPECT_TRUE(r.warned);
  r = read(cat({dval(0), Dv{}.record()}));
  EXPECT_TRUE(r.rules.empty());
  EXPECT_TRUE(r.warned);
  // One byte more than the 18 that dval writes, so the header is refused and the valid rule after
  // it is lost.
  r = read(cat({rec(0x01B2, B().u16(0).u32(0).u32(0).u32(0).u32(1).u8(0)), Dv{}.record()}));
  EXPECT_TRUE(r.rules.empty());
  EXPECT_TRUE(r.warned);
  // Unlike the short runs of three above, a count this large voids the run: even the rule that is
  // present is dropped.
  r = read(cat({dval(65'535), Dv{}.record()}));
  EXPECT_TRUE(r.rules.empty());
  EXPECT_TRUE(r.warned);
  // Two sheets with bad rules: one warning.
  r = read_sheets({Dv{}.record(), Dv{}.record()});
  EXPECT_TRUE(r.warned);
}

TEST(XlsValidation, RuleChecks) {
  struct Case {
    const char* what;
    Dv dv;
    bool kept;
  };
  auto with = [](auto change) {
    Dv dv;
    change(dv);
    return dv;
  };
  std::vector<std::array<std::uint16_t, 4>> ranges432(432, {0, 0, 0, 0});
  // Limits come in pairs just inside and just outside, such as titles of 32 and 33 characters. The
  // default operator bits are 0, so or-ing in 4u << 20 gives operator 4, which takes one formula
  // where Between needs two. Kind 7 ignores those bits, so operator 9 passes there although 8
  // fails for a whole number.
  const std::vector<Case> cases = {
      {"kind 8", with([](Dv& d) { d.flags = (d.flags & ~0xFu) | 8; }), false},
      {"error style 3", with([](Dv& d) { d.flags |= 3u << 4; }), false},
      {"title 33", with([](Dv& d) { d.input_title = std::string(33, 't'); }), false},
      {"title 32", with([](Dv& d) { d.input_title = std::string(32, 't'); }), true},
      {"error text 226", with([](Dv& d) { d.error_text = std::string(226, 'e'); }), false},
      {"error text 225", with([](Dv& d) { d.error_text = std::string(225, 'e'); }), true},
      {"no range", with([](Dv& d) { d.ranges.clear(); }), false},
      {"433 ranges", with([&](Dv& d) { d.ranges.assign(433, {0, 0, 0, 0}); }), false},
      {"432 ranges", with([&](Dv& d) { d.ranges = ranges432; }), true},
      {"reversed range", with([](Dv& d) { d.ranges = {{3, 1, 0, 0}}; }), false},
      {"column 256", with([](Dv& d) { d.ranges = {{0, 0, 0, 256}}; }), false},
      {"stray byte", with([](Dv& d) { d.tail = {0}; }), false},
      {"greater with two formulas", with([](Dv& d) { d.flags |= 4u << 20; }), false},
      {"greater with one", with([](Dv& d) { d.flags |= 4u << 20; d.f2 = {}; }), true},
      {"between with one", with([](Dv& d) { d.f2 = {}; }), false},
      {"operator 8", with([](Dv& d) { d.flags |= 8u << 20; d.f2 = {}; }), false},
      {"any with messages", with([](Dv& d) { d.flags &= ~0xFu; d.f1 = {}; d.f2 = {}; }), true},
      {"any with a formula", with([](Dv& d) { d.flags &= ~0xFu; d.f2 = {}; }), false},
      {"custom with two", with([](Dv& d) { d.flags = (d.flags & ~0xFu) | 7; }), false},
      {"custom operator bits ignored", with([](Dv& d) { d.flags = (d.flags & ~0xFu) | 7 | (9u << 20); d.f2 = {}; }), true},
      {"undecodable formula", with([](Dv& d) { d.f1 = B().u8(0x1C).u8(0x99); }), false},
  };
  for (const Case& c : cases) {
    const Read r = read(cat({dval(1), c.dv.record()}));
    EXPECT_EQ(r.rules.size(), c.kept ? 1u : 0u) << c.what;
    EXPECT_EQ(r.warned, !c.kept) << c.what;
  }
}

TEST(XlsValidation, TheImportBudgetCapsRules) {
  // 4,097 rules over two sheets: the last is dropped with the warning.
  const Bytes rule = Dv{}.record();
  // Both DVAL counts are truthful, so neither run gives a reason to drop a rule; losing one of
  // 4,000 + 97 shows that the budget of 4,096 is shared by the sheets.
  B first;
  first.raw(dval(4'000));
  for (int i = 0; i < 4'000; ++i) first.raw(rule);
  B second;
  second.raw(dval(97));
  for (int i = 0; i < 97; ++i) second.raw(rule);
  const Read r = read_sheets({first, second});
  EXPECT_EQ(r.rules.size(), 4'096u);
  EXPECT_TRUE(r.warned);
}

}  // namespace
}  // namespace xls_validation_test
}  // namespace tabloom::io::xls
