// The .xls import as a whole, on workbooks built record by record: the
// container and globals refusals, sheet kinds, names, sheet-name repairs,
// the active sheet and the summary warning.
#include <gtest/gtest.h>

#include <algorithm>

#include "io/xls/xls_reader.h"
#include "model/workbook.h"
#include "xls_test_util.h"

namespace tabloom::io::xls {
namespace xls_workbook_test {
namespace {

using namespace testing;

// Writes workbook streams record by record, imports them and compares sheets, names, warnings and
// refusal texts with what the bytes should give. open lays globals and sheets out through
// workbook_stream, which fills in the sheet offsets; tests of broken globals bypass it and put raw
// records into a container. Sheet numbers differ by record: name_record counts BOUNDSHEET entries
// from 1, with 0 for the whole workbook, while EXTERNSHEET entries and the imported workbook count
// from 0.
XlsxResult<XlsReadOutcome> open(const Bytes& globals, const std::vector<SheetSpec>& sheets) {
  return read_xls_container(testing::container(testing::workbook_stream(globals, sheets)));
}

// The placeholder makes an unexpected success fail a text comparison instead of reading an error
// that is not there.
std::string error_of(const XlsxResult<XlsReadOutcome>& r) { return r.ok() ? "(opened)" : r.error().text; }

bool has_warning(const XlsReadOutcome& r, std::string_view text) {
  return std::find(r.warnings.begin(), r.warnings.end(), text) != r.warnings.end();
}

// NAME record: flags, sheet index, name characters, formula tokens.
Bytes name_record(std::uint16_t flags, std::uint16_t sheet, std::string_view name, const Bytes& tokens,
                  const Bytes& extra = {}) {
  return rec(0x0018, B().u16(flags).u8(0).u8(static_cast<std::uint32_t>(name.size()))
                         .u16(static_cast<std::uint32_t>(tokens.size())).u16(0).u16(sheet).u32(0).u8(0).ascii(name)
                         .raw(tokens).raw(extra));
}

// 0x0401 marks the SUPBOOK as the workbook itself, so EXTERNSHEET entries that name SUPBOOK 0
// point at its own sheets.
const Bytes kSelfBook = rec(0x01AE, B().u16(3).u16(0x0401));

TEST(XlsWorkbook, ContainerRefusals) {
  const Bytes stream = testing::workbook_stream({}, {{"S", testing::number(0, 0, 1)}});
  EXPECT_EQ(error_of(read_xls_container(testing::container(stream, "Book"))), std::string("XLS: ") + std::string(kBiff5Refusal));
  EXPECT_EQ(error_of(read_xls_container(testing::container(stream, "Other"))),
            "XLS: the file has no Workbook stream, so it is not a BIFF8 workbook");
  EXPECT_EQ(error_of(read_xls_container(Bytes{1, 2, 3})), "XLS: damaged compound file: missing signature");
  const Bytes book = testing::container(stream, "Book");
  // Detection is wider than import: a Book stream counts as .xls here although the reader has just
  // refused it.
  EXPECT_TRUE(is_xls_container({reinterpret_cast<const char*>(book.data()), book.size()}));
  EXPECT_FALSE(is_xls_container("not a compound file"));
  // Stream names compare without regard to case.
  const Bytes other = testing::container(stream, "WORKBOOK");
  EXPECT_TRUE(is_xls_container({reinterpret_cast<const char*>(other.data()), other.size()}));
  EXPECT_TRUE(read_xls_container(other).ok());
}

TEST(XlsWorkbook, GlobalsRefusals) {
  auto read = [](const Bytes& stream) { return error_of(read_xls_container(testing::container(stream))); };
  EXPECT_EQ(read(cat({testing::bof(5, 0x0500), testing::eof()})), std::string("XLS: ") + std::string(kBiff5Refusal));
  EXPECT_EQ(read(cat({testing::bof(5, 0x0400), testing::eof()})),
            "XLS: unsupported BIFF version (only 97-2003 BIFF8 files are read)");
  EXPECT_EQ(read(cat({testing::bof(0x10), testing::eof()})),
            "XLS: the Workbook stream does not start with the workbook globals");
  EXPECT_EQ(read(testing::eof()), "XLS: a substream does not start with a BOF record");
  EXPECT_EQ(read({}), "XLS: empty Workbook stream");
  EXPECT_EQ(error_of(open(rec(0x002F, B().u16(0)), {{"S", testing::number(0, 0, 1)}})),
            "XLS: this .xls workbook is password-protected (encrypted). YXO Sheets can't open encrypted .xls files; "
            "remove the password in the program that made it and try again.");
  // The stream is 20 + 13 + 13 + 4 = 50 bytes, so offset 100 also lies past its end; the expected
  // text shows that the repeated offset is noticed first.
  const Bytes twice = cat({rec(0x0085, B().u32(100).u8(0).u8(0).sstr("A")), rec(0x0085, B().u32(100).u8(0).u8(0).sstr("B"))});
  EXPECT_EQ(read(cat({testing::bof(5), twice, testing::eof()})), "XLS: two sheets point at the same substream");
  Bytes many = testing::bof(5);
  // Offsets differ so that the shared-substream refusal can't come first, and the stream has no
  // EOF, so the sheet count has to be refused ahead of the missing end.
  for (std::uint32_t i = 0; i < 4097; ++i) many = cat({many, rec(0x0085, B().u32(i).u8(0).u8(0).sstr("S"))});
  const auto too_many = read_xls_container(testing::container(many));
  ASSERT_FALSE(too_many.ok());
  EXPECT_EQ(too_many.error().kind, package::XlsxErrorKind::TooLarge);
  EXPECT_EQ(too_many.error().text, "XLS: too many sheets");
}

TEST(XlsWorkbook, SheetKindsAndNameScopes) {
  // worksheet, chart, worksheet; names scoped to entries 3 (second imported
  // sheet), 2 (the chart: dropped) and 4 (past the end: dropped).
  const Bytes ref = B().u8(0x24).u16(0).u16(0);
  const Bytes globals = cat({name_record(0, 3, "OnSecond", ref), name_record(0, 2, "OnChart", ref),
                             name_record(0, 4, "Nowhere", ref), name_record(0x01, 0, "Hidden", ref)});
  auto r = open(globals, {{"A", testing::number(0, 0, 1)}, {"C", {}, 2}, {"B", testing::number(0, 0, 2)}});
  ASSERT_TRUE(r.ok()) << r.error().text;
  const model::Workbook& wb = r->workbook;
  ASSERT_EQ(wb.sheet_count(), 2u);
  EXPECT_EQ(wb.sheet(1)->name, "B");
  ASSERT_EQ(wb.names.size(), 2u);
  EXPECT_EQ(wb.names[0].name, "OnSecond");
  // Entry 3 is B, which becomes imported sheet 1 once the chart is left out. Merely lowering the
  // entry by one would give 2, past the last imported sheet.
  EXPECT_EQ(wb.names[0].scope, std::optional<std::uint64_t>(1));
  EXPECT_EQ(wb.names[0].formula, "$A$1");
  EXPECT_EQ(wb.names[1].name, "Hidden");
  EXPECT_TRUE(wb.names[1].hidden);
  EXPECT_EQ(r->warnings.front(), kXlsSummary);
  EXPECT_TRUE(has_warning(*r, "Chart sheets in .xls files are not imported yet and were skipped."));
}

TEST(XlsWorkbook, NoReadableWorksheet) {
  // Four ways of not being a worksheet: sheet types 2 and 1, bit 0x10 in record 0x0081, and a BOF
  // of type 0x0020 under a BOUNDSHEET of type 0. With none left, the file is refused instead of
  // opening empty.
  const auto r = open({}, {{"Chart", {}, 2}, {"Macro", {}, 1}, {"Dialog", rec(0x0081, B().u16(0x0010))},
                           {"ChartBof", {}, 0, 0, 0x0020}});
  EXPECT_EQ(error_of(r), "XLS: the workbook has no worksheets YXO Sheets can read");
}

TEST(XlsWorkbook, DialogAndChartSubstreamsAreSkipped) {
  // Kept has record 0x0081 too, but 0x0400 leaves bit 0x10 clear, so the record's presence alone
  // must not make a dialog sheet.
  const auto r = open({}, {{"Dialog", rec(0x0081, B().u16(0x0010))}, {"Kept", cat({rec(0x0081, B().u16(0x0400)),
                                                                                    testing::number(1, 1, 5)})},
                           {"ChartBof", {}, 0, 0, 0x0020}, {"Module", {}, 6}});
  ASSERT_TRUE(r.ok()) << r.error().text;
  ASSERT_EQ(r->workbook.sheet_count(), 1u);
  EXPECT_EQ(r->workbook.sheet(0)->value_at(1, 1), core::Value::number(5));
  EXPECT_TRUE(has_warning(*r, "Dialog sheets and unreadable sheets were skipped."));
  EXPECT_TRUE(has_warning(*r, "VBA modules and other non-worksheet sheets were skipped."));
}

// Other programs write duplicate, over-long or forbidden sheet names; the
// sheets are renamed (and formulas follow the new names) instead of the
// file being refused.
TEST(XlsWorkbook, SheetNamesThatBreakTheRulesAreRenamed) {
  // One entry: SUPBOOK 0, first and last sheet 1. The formula refers to the second sheet by this
  // index and not by name, which is how it can follow the rename.
  const Bytes externsheet = rec(0x0017, B().u16(1).u16(0).u16(1).u16(1));
  // Column 0xC000 is column 0 with both relative bits set, so the reference prints as A1 without
  // dollar signs.
  const Bytes cross = testing::formula(0, 0, 7, B().u8(0x3A).u16(0).u16(0).u16(0xC000));
  const std::string long_name(40, 'x');
  auto r = open(cat({kSelfBook, externsheet}), {{"Data", cross}, {"DATA", testing::number(0, 0, 7)},
                                                {long_name, {}}, {"a:b", {}}});
  ASSERT_TRUE(r.ok()) << r.error().text;
  const model::Workbook& wb = r->workbook;
  ASSERT_EQ(wb.sheet_count(), 4u);
  // Names clash without regard to case, so DATA gets a suffix after Data; its space and
  // parentheses then force quotes in the formula text. The 40 x's are cut to 31 and the colon is
  // removed.
  EXPECT_EQ(wb.sheet(1)->name, "DATA (2)");
  EXPECT_EQ(wb.sheet(2)->name, std::string(31, 'x'));
  EXPECT_EQ(wb.sheet(3)->name, "ab");
  EXPECT_EQ(wb.sheet(0)->cell(0, 0)->formula()->text(), "'DATA (2)'!A1");
  EXPECT_TRUE(has_warning(*r, "Some sheets were renamed because their names were repeated, too long or held "
                              "characters that sheet names can't contain."));
}

TEST(XlsWorkbook, ActiveSheetDateSystemAndPrecision) {
  // Record 0x000E works in reverse: 0 turns precision as displayed on and 1 turns it off. For
  // 0x0022, 1 selects the 1904 system and 2, tried below, does not.
  const Bytes globals = cat({rec(0x0022, B().u16(1)), rec(0x000E, B().u16(0))});
  // No globals record picks an active sheet, so the first visible one, index 1, is expected. In
  // the second workbook the sole sheet is hidden and the index stays 0.
  auto r = open(globals, {{"Hidden", {}, 0, 1}, {"Shown", {}}, {"Very", {}, 0, 2}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->workbook.active_sheet, 1u);
  EXPECT_EQ(r->workbook.sheet(0)->visibility, model::Visibility::Hidden);
  EXPECT_EQ(r->workbook.sheet(2)->visibility, model::Visibility::VeryHidden);
  EXPECT_EQ(r->workbook.date_system, core::DateSystem::D1904);
  EXPECT_TRUE(r->workbook.calc.precision_as_displayed);
  auto plain = open(cat({rec(0x0022, B().u16(2)), rec(0x000E, B().u16(1))}), {{"Hidden", {}, 0, 1}});
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain->workbook.date_system, core::DateSystem::D1900);
  EXPECT_FALSE(plain->workbook.calc.precision_as_displayed);
  EXPECT_EQ(plain->workbook.active_sheet, 0u);
}

TEST(XlsWorkbook, DefinedNames) {
  const Bytes area = B().u8(0x3B).u16(0).u16(0).u16(9).u16(0).u16(2);
  // A union of two areas: rows 0 to 1 across columns 0 to 255 are whole rows, and rows 0 to 65535
  // of columns 0 to 1 are whole columns, which tells title rows from title columns.
  const Bytes titles = cat({B().u8(0x3B).u16(0).u16(0).u16(1).u16(0).u16(255),
                            B().u8(0x3B).u16(0).u16(0).u16(65535).u16(0).u16(1), B().u8(0x10)});
  Bytes deep = B().u8(0x1E).u16(1);
  // Each 0x15 wraps the expression in another pair of parentheses, 256 levels in all, which passes
  // the nesting limit.
  for (int i = 0; i < 256; ++i) deep = cat({deep, B().u8(0x15)});
  // Flag 0x20 marks a built-in name whose single character is a code: 6 is the print area and 7
  // the titles. The unscoped one and the one coded as a space must not turn up among the ordinary
  // names. Flag 0x02 marks a macro name.
  const Bytes globals = cat({kSelfBook, rec(0x0017, B().u16(1).u16(0).u16(0).u16(0)),
                             name_record(0x20, 1, "\x06", area), name_record(0x20, 1, "\x07", titles),
                             name_record(0x20, 0, "\x06", area), name_record(0x20, 1, " ", area),
                             name_record(0x02, 0, "Macro", B().u8(0x1E).u16(1)),
                             name_record(0x02, 0, "MacroBad", deep), name_record(0, 0, "Deep1", deep),
                             name_record(0, 0, "Deep2", deep), name_record(0, 0, "Empty", {})});
  auto r = open(globals, {{"Sheet 1", {}}});
  ASSERT_TRUE(r.ok()) << r.error().text;
  const model::Sheet& s = *r->workbook.sheet(0);
  EXPECT_EQ(s.print.print_area, core::RangeRef::parse_a1("A1:C10"));
  EXPECT_EQ(s.print.title_rows, (std::optional<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}}));
  EXPECT_EQ(s.print.title_cols, (std::optional<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}}));
  EXPECT_TRUE(r->workbook.names.empty());
  EXPECT_TRUE(has_warning(*r, "Macro names were skipped."));
  EXPECT_TRUE(has_warning(*r, "Some defined names use formula nested too deeply and were skipped."));
  // Two names are too deep, yet a single warning must cover them.
  EXPECT_EQ(std::count_if(r->warnings.begin(), r->warnings.end(),
                          [](const std::string& w) { return w.starts_with("Some defined names use"); }),
            1);
}

// A cross-sheet reference to a sheet-level name goes through the book's
// own SUPBOOK and names the NAME record by position.
TEST(XlsWorkbook, CrossSheetReferenceToASheetLevelName) {
  const Bytes globals = cat({kSelfBook, rec(0x0017, B().u16(1).u16(0).u16(1).u16(1)),
                             name_record(0, 2, "Rate", B().u8(0x3A).u16(0).u16(0).u16(1))});
  // Token 0x39 holds EXTERNSHEET entry 0 and NAME record 1, counted from 1; then come the integer
  // 2 and a multiply, giving Inputs!Rate*2. The cached 3 agrees with 1.5 * 2.
  const Bytes uses = testing::formula(0, 0, 3, cat({B().u8(0x39).u16(0).u32(1), B().u8(0x1E).u16(2), B().u8(0x05)}));
  auto r = open(globals, {{"Calc", uses}, {"Inputs", testing::number(0, 1, 1.5)}});
  ASSERT_TRUE(r.ok()) << r.error().text;
  const auto cell = r->workbook.sheet(0)->cell(0, 0);
  ASSERT_TRUE(cell && cell->has_formula());
  EXPECT_EQ(cell->formula()->text(), "Inputs!Rate*2");
  EXPECT_EQ(cell->value(), core::Value::number(3));
  ASSERT_EQ(r->workbook.names.size(), 1u);
  EXPECT_EQ(r->workbook.names[0].scope, std::optional<std::uint64_t>(1));
  EXPECT_EQ(r->workbook.names[0].formula, "Inputs!$B$1");
}

TEST(XlsWorkbook, SummaryStaysFirstWithAThousandWarnings) {
  // Sheet i has i + 1 cells outside the grid: a distinct warning per sheet.
  std::vector<SheetSpec> sheets;
  for (std::uint32_t i = 0; i < 1005; ++i) {
    B mulblank;
    // Column 256 is the first past the grid's last, 255. Apart from their names, the sheets differ
    // just in how many xf values follow, which makes the skipped-cell count, and so the warning
    // text, different for each.
    mulblank.u16(0).u16(256);
    for (std::uint32_t k = 0; k <= i; ++k) mulblank.u16(0);
    mulblank.u16(0);
    sheets.push_back({"S" + std::to_string(i), rec(0x00BE, mulblank)});
  }
  auto r = open({}, sheets);
  ASSERT_TRUE(r.ok()) << r.error().text;
  // The 1,005 different warnings are cut to 1,000, plus the summary, which must keep its place at
  // the front.
  EXPECT_EQ(r->warnings.size(), 1001u);
  EXPECT_EQ(r->warnings.front(), kXlsSummary);
  EXPECT_EQ(r->warnings[1], "1 cell outside the grid was skipped.");
}

}  // namespace
}  // namespace xls_workbook_test
}  // namespace tabloom::io::xls
