// The worksheet records of the .xls reader: cell values, cached formula
// results and STRING records, shared and array formulas, the grid bound,
// column and row records, merges, view and calculation settings, and the
// warnings of features that are not imported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "io/xls/internal/sheet_context.h"
#include "io/xls/xls_reader.h"
#include "model/workbook.h"
#include "xls_test_util.h"

namespace tabloom::io::xls {
namespace xls_sheet_test {
namespace {

using namespace testing;

// Keeps what one test import produced. The accessors read the first sheet, the only one
// open_sheet() builds.
struct Opened {
  model::Workbook workbook;
  std::vector<std::string> warnings;
  const model::Sheet& sheet() const { return *workbook.sheet(0); }
  core::Value value(std::uint32_t row, std::uint32_t col) const { return sheet().value_at(row, col); }
  // Returns "" both for a cell that is absent and for one holding a plain value, so the tests pair
  // it with value() or cell() when the difference matters.
  std::string formula(std::uint32_t row, std::uint32_t col) const {
    auto cell = sheet().cell(row, col);
    return cell && cell->has_formula() ? cell->formula()->text() : "";
  }
  // Matches a whole warning, not a part of it, so changing a single character of a message in the
  // reader fails the tests that ask for it.
  bool warned(std::string_view text) const {
    return std::find(warnings.begin(), warnings.end(), text) != warnings.end();
  }
};

// Wraps the records in a one-sheet workbook stream and a container, then runs the real reader on
// it. `globals` goes to the workbook-level part, which is where the shared string table belongs.
// The budget is passed by value, so a caller's own counters stay untouched.
Opened open_sheet(const Bytes& records, const Bytes& globals = {}, ImportBudget budget = {}) {
  const Bytes file = testing::container(testing::workbook_stream(globals, {{"S", records}}));
  auto r = read_xls_streams(file, budget);
  EXPECT_TRUE(r.ok()) << r.error().text;
  // ASSERT_TRUE can't be used in a function that returns a value, so a failed open is recorded by
  // the EXPECT above and then leaves early with an empty workbook instead of touching r->workbook.
  if (!r.ok()) return {model::Workbook(), {}};
  return {std::move(r->workbook), std::move(r->warnings)};
}

// For inputs that must be refused. The "(opened)" marker makes an unexpected success show up as a
// readable mismatch against the expected error text.
std::string open_error(const Bytes& records) {
  auto r = read_xls_container(testing::container(testing::workbook_stream({}, {{"S", records}})));
  return r.ok() ? "(opened)" : r.error().text;
}

// The eight result bytes of a FORMULA record. 0xFFFF in the last two marks a result that is not a
// number, and type 0 in the first byte says that its text follows in a STRING record.
const Bytes kStringResult = B().u32(0).u16(0).u16(0xFFFF);
Bytes string_record(std::string_view text) { return rec(0x0207, B().ustr(text)); }
// The token bytes of the formula `1`: 0x1E is an integer token followed by its 16-bit value.
const Bytes kOne = B().u8(0x1E).u16(1);

TEST(XlsSheet, CellValueRecords) {
  // The 0x027E records hold RK numbers: bit 0 means divide by 100, bit 1 means the upper 30 bits
  // are a signed integer, and without bit 1 they are the top bits of a double. In the 0x0205
  // records the last byte tells an error code (1) from a boolean (0).
  const Opened o = open_sheet(cat({
      testing::number(0, 0, -0.0),
      rec(0x027E, B().u16(1).u16(0).u16(0).u32(0x00000003)),
      rec(0x027E, B().u16(1).u16(1).u16(0).u32(0xFFFFFFFE)),
      rec(0x027E, B().u16(1).u16(2).u16(0).u32(0x3FF00000)),
      rec(0x027E, B().u16(1).u16(3).u16(0).u32(0x3FF00001)),
      rec(0x0205, B().u16(2).u16(0).u16(0).u8(0x2A).u8(1)),
      rec(0x0205, B().u16(2).u16(1).u16(0).u8(0x05).u8(1)),
      rec(0x0205, B().u16(2).u16(2).u16(0).u8(2).u8(0)),
      testing::label(3, 0, "text"),
      rec(0x0201, B().u16(3).u16(1).u16(0)),
  }));
  EXPECT_EQ(o.value(0, 0), core::Value::number(0));
  EXPECT_EQ(o.value(1, 0), core::Value::number(0));
  // 0xFFFFFFFE has only the integer flag set. As a signed number it is -2, and shifting out the
  // two flag bits gives -1; an unsigned shift would give 1073741823.
  EXPECT_EQ(o.value(1, 1), core::Value::number(-1));
  EXPECT_EQ(o.value(1, 2), core::Value::number(1));
  // 0x3FF00000 is the top half of the double 1.0, and the extra bit 0 divides it by 100.
  EXPECT_EQ(o.value(1, 3), core::Value::number(0.01));
  EXPECT_EQ(o.value(2, 0), core::Value::error(core::CellError::NA));
  // 0x05 is not one of the format's error codes, and it reads as #N/A, just like the real #N/A
  // code 0x2A.
  EXPECT_EQ(o.value(2, 1), core::Value::error(core::CellError::NA));
  // Any non-zero byte would be a natural true; here the stored byte is 2, so a comparison with 1
  // would fail.
  EXPECT_EQ(o.value(2, 2), core::Value::boolean(true));
  EXPECT_EQ(o.value(3, 0), core::Value::text("text"));
  // A blank record carries formatting only and must not create a cell.
  EXPECT_FALSE(o.sheet().cell(3, 1).has_value());
}

TEST(XlsSheet, SharedStringsAndMissingIndexes) {
  const Bytes sst = rec(0x00FC, B().u32(2).u32(2).ustr("one").ustr("two"));
  // The table holds two strings, so index 1 is the last valid one. Index 2 checks the boundary
  // just past the end, and 7 lies well beyond it.
  const Opened o = open_sheet(
      cat({rec(0x00FD, B().u16(0).u16(0).u16(0).u32(1)), rec(0x00FD, B().u16(0).u16(1).u16(0).u32(2)),
           rec(0x00FD, B().u16(0).u16(2).u16(0).u32(7))}),
      sst);
  EXPECT_EQ(o.value(0, 0), core::Value::text("two"));
  EXPECT_FALSE(o.sheet().cell(0, 1).has_value());
  // Two cells point at missing strings, yet the warning is given once.
  EXPECT_EQ(std::count(o.warnings.begin(), o.warnings.end(),
                       "Some cells refer to missing shared strings and were left empty."),
            1);
}

TEST(XlsSheet, SharedStringTableLimits) {
  // More strings declared than present: the ones present are kept.
  const Opened o =
      open_sheet(rec(0x00FD, B().u16(0).u16(0).u16(0).u32(0)), rec(0x00FC, B().u32(9).u32(9).ustr("only")));
  EXPECT_EQ(o.value(0, 0), core::Value::text("only"));
  // The record declares 4'000'001 strings but contains none, so the refusal has to come from the
  // declared count, before any string is read.
  const auto huge = read_xls_container(
      testing::container(testing::workbook_stream(rec(0x00FC, B().u32(0).u32(4'000'001)), {{"S", {}}})));
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error().text, "XLS: too many shared strings");
}

TEST(XlsSheet, MultipleCellRecordsAndTheGrid) {
  B mulrk;
  // Row 0, first column 1, then pairs of a format index and an RK integer (5 and 6), then the last
  // column, 2. The extra byte 9 at the end makes the length uneven and must not disturb the two
  // values or add a third cell.
  mulrk.u16(0).u16(1).u16(0).u32(0x00000002 | (5u << 2)).u16(0).u32(0x00000002 | (6u << 2)).u16(2).u8(9);
  const Opened o = open_sheet(cat({rec(0x00BD, mulrk), testing::number(4, 300, 1),
                                   rec(0x00BE, B().u16(5).u16(65535).u16(0).u16(0).u16(0))}));
  EXPECT_EQ(o.value(0, 1), core::Value::number(5));
  EXPECT_EQ(o.value(0, 2), core::Value::number(6));
  EXPECT_FALSE(o.sheet().cell(0, 3).has_value());
  // One cell comes from the NUMBER at column 300. The other two come from the multiple-blank
  // record, which starts at column 65535 and has two format entries; its last-column field says 0,
  // so the count has to follow the entries present.
  EXPECT_TRUE(o.warned("3 cells outside the grid were skipped."));
}

TEST(XlsSheet, FormulaResultsAndStrings) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The top two bytes are set to 0x7FF8, a quiet NaN. That keeps them apart from 0xFFFF, which
  // would turn the result into a typed one instead of a number.
  Bytes nan_bits = B().f64(nan);
  nan_bits[7] = 0x7F;
  nan_bits[6] = 0xF8;
  // A STRING record belongs to the FORMULA before it. A row record in between breaks the link, so
  // "lost" reaches no cell, while array (0x0221) and shared formula (0x04BC) records may stand
  // between the two, so "reached" arrives. In typed results the first byte is the type and the
  // third the boolean or error code.
  const Opened o = open_sheet(cat({
      testing::formula_result(0, 0, kStringResult, kOne),
      string_record("cached"),
      testing::formula_result(1, 0, kStringResult, kOne),
      rec(0x0208, B().u16(9).u16(0).u16(1).u16(300).u32(0).u32(0)),
      string_record("lost"),
      testing::formula_result(2, 0, kStringResult, kOne),
      rec(0x0221, B().u16(2).u16(2).u8(0).u8(0).u32(0).u16(0).u16(3).raw(kOne)),
      rec(0x04BC, B().u32(0).u32(0).u16(3).raw(kOne)),
      string_record("reached"),
      testing::formula_result(3, 0, B().u8(3).u8(0).u8(0).u8(0).u16(0).u16(0xFFFF), kOne),
      testing::formula_result(3, 1, B().u8(7).u8(0).u8(0).u8(0).u16(0).u16(0xFFFF), kOne),
      testing::formula_result(3, 2, B().u8(1).u8(0).u8(1).u8(0).u16(0).u16(0xFFFF), kOne),
      testing::formula_result(3, 3, B().u8(2).u8(0).u8(0x07).u8(0).u16(0).u16(0xFFFF), kOne),
      testing::formula_result(3, 4, nan_bits, kOne),
      testing::formula(4, 0, 2, kOne),
      testing::number(4, 0, 9),
  }));
  EXPECT_EQ(o.value(0, 0), core::Value::text("cached"));
  EXPECT_EQ(o.formula(0, 0), "1");
  EXPECT_EQ(o.value(1, 0), core::Value());
  EXPECT_EQ(o.value(2, 0), core::Value::text("reached"));
  // Type 3 is an empty string result, which is complete without a STRING record. It gives an empty
  // text, not an empty cell.
  EXPECT_EQ(o.value(3, 0), core::Value::text(""));
  // An unknown result type, here 7, leaves the value empty.
  EXPECT_EQ(o.value(3, 1), core::Value());
  EXPECT_EQ(o.value(3, 2), core::Value::boolean(true));
  EXPECT_EQ(o.value(3, 3), core::Value::error(core::CellError::Div0));
  // A cell value can't be NaN, so a saved NaN reads as #NUM!.
  EXPECT_EQ(o.value(3, 4), core::Value::error(core::CellError::Num));
  // The NUMBER record comes after the FORMULA for the same cell and replaces it completely: the
  // value is 9 rather than 2, and the formula is gone.
  EXPECT_EQ(o.value(4, 0), core::Value::number(9));
  EXPECT_EQ(o.formula(4, 0), "");
}

TEST(XlsSheet, SharedFormulasShiftToEachCell) {
  // B1:B3 = A{row}*2 through one SHRFMLA anchored at B1.
  const Bytes shared = cat({B().u8(0x2C).u16(0).u16(0xC000 | 0xFF), B().u8(0x1E).u16(2), B().u8(0x05)});
  // The first token is a relative reference stored as offsets: row offset 0 and column byte 0xFF,
  // which is -1. From column B that gives column A, and the row follows each cell using the
  // formula. ptg_exp(row, col) names the anchor, so ptg_exp(9, 9) points at a shared formula that
  // is not there.
  const Opened o = open_sheet(cat({
      testing::number(0, 0, 1),
      testing::number(1, 0, 2),
      testing::number(2, 0, 3),
      testing::formula(0, 1, 2, testing::ptg_exp(0, 1)),
      rec(0x04BC, B().u16(0)
                      .u16(2)
                      .u8(1)
                      .u8(1)
                      .u8(0)
                      .u8(3)
                      .u16(static_cast<std::uint32_t>(shared.size()))
                      .raw(shared)),
      testing::formula(1, 1, 4, testing::ptg_exp(0, 1)),
      testing::formula(2, 1, 6, testing::ptg_exp(0, 1)),
      testing::formula(4, 4, 1, testing::ptg_exp(9, 9)),
      testing::formula(5, 4, 1, testing::ptg_exp(9, 9)),
  }));
  EXPECT_EQ(o.formula(0, 1), "A1*2");
  EXPECT_EQ(o.formula(1, 1), "A2*2");
  EXPECT_EQ(o.formula(2, 1), "A3*2");
  EXPECT_EQ(o.value(2, 1), core::Value::number(6));
  EXPECT_EQ(o.formula(4, 4), "");
  // Without its shared formula the cell still keeps the saved number as a plain value.
  EXPECT_EQ(o.value(4, 4), core::Value::number(1));
  EXPECT_EQ(
      std::count(o.warnings.begin(), o.warnings.end(),
                 "Some formulas use a shared formula that is missing from the file; their saved results were "
                 "kept as values."),
      1);
}

TEST(XlsSheet, SharedFormulaRecordBeforeAnyFormulaIsDropped) {
  // The shared formula record comes before any FORMULA, so it has no formula cell to attach to. It
  // is dropped, and the later reference to A1 finds nothing although the positions match.
  const Opened o = open_sheet(cat(
      {rec(0x04BC, B().u32(0).u32(0).u16(3).raw(kOne)), testing::formula(0, 0, 5, testing::ptg_exp(0, 0))}));
  EXPECT_EQ(o.formula(0, 0), "");
  EXPECT_EQ(o.value(0, 0), core::Value::number(5));
  // Six bytes starting with PtgExp are an ordinary formula, which refuses it.
  EXPECT_TRUE(
      open_sheet(testing::formula(0, 0, 5, B().u8(0x01).u16(0).u16(0).u8(0x16)))
          .warned("Some formulas use nested shared or array formula reference; their saved results were kept "
                  "as values."));
}

// The cells an array formula covers keep their saved results: only the
// anchor holds the formula.
// The covered cells' cached results are the array's: they are computed
// again on open, and kept as plain values they would block its range.
TEST(XlsSheet, ArrayFormulaCoversItsCells) {
  // The tokens are the area A1:A2 (rows 0 to 1, column 0, with the relative flags 0xC000), the
  // integer 10 and multiplication.
  const Bytes tokens =
      cat({B().u8(0x25).u16(0).u16(1).u16(0xC000).u16(0xC000), B().u8(0x1E).u16(10), B().u8(0x05)});
  const Opened o = open_sheet(cat({
      testing::formula(0, 1, 10, testing::ptg_exp(0, 1)),
      rec(0x0221, B().u16(0)
                      .u16(1)
                      .u8(1)
                      .u8(1)
                      .u32(0)
                      .u16(0)
                      .u16(static_cast<std::uint32_t>(tokens.size()))
                      .raw(tokens)),
      testing::formula(1, 1, 20, testing::ptg_exp(0, 1)),
  }));
  const auto anchor = o.sheet().cell(0, 1);
  ASSERT_TRUE(anchor && anchor->has_formula());
  EXPECT_EQ(anchor->formula()->text(), "A1:A2*10");
  // The range comes from the head of the ARRAY record, rows 0 to 1 and column 1, not from the
  // reference inside the formula.
  EXPECT_EQ(anchor->formula()->array(), core::RangeRef::parse_a1("B1:B2"));
  EXPECT_FALSE(anchor->formula()->legacy_implicit());
  // B2 came with the saved result 20, which must not survive as a plain value.
  EXPECT_EQ(o.value(1, 1), core::Value());
  EXPECT_EQ(o.formula(1, 1), "");
}

TEST(XlsSheet, FormulaProblemsKeepTheSavedResult) {
  // The high bit in the function numbers 0x8004 and 0x8001 marks a macro command rather than a
  // worksheet function. Token 0x02 is a reference to a what-if data table.
  const Opened o = open_sheet(cat({testing::formula(0, 0, 4, B().u8(0x22).u8(1).u16(0x8004)),
                                   testing::formula(1, 0, 5, B().u8(0x22).u8(0).u16(0x8001)),
                                   testing::formula(2, 0, 6, B().u8(0x02).u32(0))}));
  EXPECT_EQ(o.value(0, 0), core::Value::number(4));
  EXPECT_EQ(o.formula(0, 0), "");
  EXPECT_TRUE(o.warned("Some formulas use macro sheet commands; their saved results were kept as values."));
  EXPECT_TRUE(o.warned("Some formulas use what-if data tables; their saved results were kept as values."));
  // The record announces 9 token bytes but carries one. This refuses the whole file, unlike the
  // unsupported tokens above, which cost only the formula.
  EXPECT_EQ(open_error(rec(0x0006, B().u16(0).u16(0).u16(0).f64(1).u16(0).u32(0).u16(9).u8(0x1E))),
            "XLS: formula runs past the end of its record");
}

// Formula texts count against the import's text budget like other text.
TEST(XlsSheet, FormulaTextsAreChargedToTheTextBudget) {
  ImportBudget budget;
  // A string token of 200 characters, which prints with its quotes as 202.
  const Bytes long_text = cat({B().u8(0x17).u8(200).u8(0).ascii(std::string(200, 'x'))});
  Bytes records;
  for (std::uint16_t r = 0; r < 10; ++r) records = cat({records, testing::formula(r, 0, 1, long_text)});
  budget.max_text_bytes = 1'000;
  const Opened o = open_sheet(records, {}, budget);
  int with_formula = 0;
  for (std::uint32_t r = 0; r < 10; ++r) with_formula += !o.formula(r, 0).empty();
  // Four formulas take 4 x 202 = 808 of the 1'000 bytes, and a fifth would need 1'010.
  EXPECT_EQ(with_formula, 4);
  EXPECT_EQ(o.value(9, 0), core::Value::number(1));
  // The message names 256 MB even though this test lowers the limit.
  EXPECT_TRUE(
      o.warned("Some formulas use formula text beyond the 256 MB text budget; their saved results were "
               "kept as values."));
}

// One shared formula used by many cells: each expansion is charged, and by
// its token bytes when they outweigh its text, so a long token array that
// prints short cannot make the expansion work grow without bound.
TEST(XlsSheet, SharedFormulaExpansionStopsAtTheTextBudget) {
  B tokens;
  // Each round adds a four-byte spacing token with a count of zero. It prints nothing, so the
  // formula is 4 x 1'000 + 3 = 4'003 bytes long but its text is only `7`.
  for (int i = 0; i < 1'000; ++i) tokens.u8(0x19).u8(0x40).u16(0);
  tokens.u8(0x1E).u16(7);
  const Bytes shared = tokens;
  B records;
  records.raw(testing::formula(0, 0, 7, testing::ptg_exp(0, 0)));
  // The shared formula has to follow the first FORMULA, its anchor, to be accepted; the other 99
  // cells then refer to it.
  records.raw(rec(0x04BC, B().u32(0).u32(0).u16(static_cast<std::uint32_t>(shared.size())).raw(shared)));
  for (std::uint16_t r = 1; r < 100; ++r) records.raw(testing::formula(r, 0, 7, testing::ptg_exp(0, 0)));
  ImportBudget budget;
  budget.max_text_bytes = 40'100;
  const Opened o = open_sheet(records, {}, budget);
  int with_formula = 0;
  for (std::uint32_t r = 0; r < 100; ++r) with_formula += !o.formula(r, 0).empty();
  // Ten expansions at 4'003 bytes make 40'030, and an eleventh would pass 40'100. Charged by text
  // alone, all 100 would fit.
  EXPECT_EQ(with_formula, 10);
  EXPECT_EQ(o.value(99, 0), core::Value::number(7));
  EXPECT_TRUE(
      o.warned("Some formulas use shared formula expansion exceeded the 256 MB text budget; their saved "
               "results were kept as values."));
}

// Other programs write records shorter than their fields: the record is
// stepped over with a warning, as the OOXML reader steps over a damaged
// cell, and the rest of the sheet is read.
TEST(XlsSheet, ShortRecordsAreSkippedWithAWarning) {
  // The NUMBER record has half of its eight value bytes, the column record lacks its last fields,
  // the row record stops after the row number, and the merge record announces one range but holds
  // three of its four fields.
  const Opened o = open_sheet(cat({rec(0x0203, B().u16(0).u16(0).u16(0).u32(0)), testing::number(1, 0, 2),
                                   rec(0x007D, B().u16(1).u16(2).u16(4096)), rec(0x0208, B().u16(3)),
                                   rec(0x00E5, B().u16(1).u16(0).u16(1).u16(0)), testing::number(2, 0, 3)}));
  EXPECT_FALSE(o.sheet().cell(0, 0).has_value());
  EXPECT_EQ(o.value(1, 0), core::Value::number(2));
  EXPECT_EQ(o.value(2, 0), core::Value::number(3));
  // The cut column record names columns 1 to 2 and a width, but nothing of it is applied in part.
  EXPECT_TRUE(o.sheet().cols.empty());
  EXPECT_TRUE(o.warned(kShortRecordWarning));
}

// Cells the reading dropped are losses of the import (the workbook read is
// a salvaged copy): cells outside the grid, cells whose shared string is
// missing, cells in records cut short. A record of another kind cut short,
// or no fault at all, loses no cell.
TEST(XlsSheet, DroppedCellsAreLossesOfTheImport) {
  const Bytes sst = rec(0x00FC, B().u32(1).u32(1).ustr("one"));
  struct Case {
    const char* name;
    Bytes records;
    std::vector<std::string> losses;
  };
  // The losses are compared as a whole list, so an extra entry fails as well. The last case would
  // warn about its short record, but its losses stay empty because no cell was dropped.
  const Case cases[] = {
      {"clean", cat({testing::number(0, 0, 1), rec(0x00FD, B().u16(0).u16(1).u16(0).u32(0))}), {}},
      {"outside the grid",
       cat({testing::number(0, 0, 1), testing::number(1, 300, 2), testing::number(2, 300, 3)}),
       {"2 cells outside the grid were skipped."}},
      {"missing string", rec(0x00FD, B().u16(0).u16(1).u16(0).u32(9)),
       {"Some cells refer to missing shared strings and were left empty."}},
      {"short cell", cat({rec(0x0203, B().u16(0).u16(0).u16(0).u32(0)), testing::number(1, 0, 2)}),
       {std::string(kShortCellRecordWarning)}},
      {"short column record", cat({rec(0x007D, B().u16(1).u16(2).u16(4096)), testing::number(1, 0, 2)}), {}},
  };
  for (const Case& c : cases) {
    const Bytes file = testing::container(testing::workbook_stream(sst, {{"S", c.records}}));
    // Goes through read_xls(), which takes the bytes of the file as text and reports losses. The
    // view only points into `file`, which therefore has to live through the call.
    const core::Result<ImportedWorkbook> r =
        read_xls(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
    EXPECT_EQ(r.value().losses, c.losses) << c.name;
    // A loss must also appear among the warnings.
    for (const std::string& loss : c.losses) {
      EXPECT_NE(std::find(r.value().warnings.begin(), r.value().warnings.end(), loss), r.value().warnings.end())
          << c.name;
    }
  }
}

TEST(XlsSheet, EmbeddedSubstreamsAreSteppedOver) {
  // The inner BOF opens a nested substream. Its cell must not leak into the sheet, and its EOF
  // must close only the nested part, so the cell after it still counts.
  const Opened o = open_sheet(
      cat({testing::bof(0x20), testing::number(0, 0, 1), testing::eof(), testing::number(1, 0, 2)}));
  EXPECT_FALSE(o.sheet().cell(0, 0).has_value());
  EXPECT_EQ(o.value(1, 0), core::Value::number(2));
  // A sheet substream that ends without its EOF still reads.
  Bytes stream = testing::workbook_stream({}, {{"S", testing::number(0, 0, 3)}});
  // Cuts the last four bytes, an EOF record that consists of its header alone.
  stream.resize(stream.size() - 4);
  auto r = read_xls_container(testing::container(stream));
  ASSERT_TRUE(r.ok()) << r.error().text;
  EXPECT_EQ(r->workbook.sheet(0)->value_at(0, 0), core::Value::number(3));
}

TEST(XlsSheet, ColumnAndRowRecords) {
  // Column records give first and last column, width in 1/256 of a character, format and flags
  // (0x0001 hidden, 0x0002 custom width, outline level from bit 8). Row heights are in twentieths
  // of a point, and 15 of them make one unit of the model: 315 becomes 21.
  const Opened o = open_sheet(cat({
      rec(0x007D, B().u16(10).u16(300).u16(4096).u16(0).u16(0x0101).u16(0)),
      rec(0x007D, B().u16(300).u16(400).u16(4096).u16(0).u16(0).u16(0)),
      rec(0x007D, B().u16(1).u16(1).u16(2340).u16(0).u16(0).u16(0)),
      rec(0x007D, B().u16(2).u16(2).u16(2340).u16(0).u16(0x0002).u16(0)),
      rec(0x007D, B().u16(3).u16(3).u16(2340).u16(0).u16(0x0001).u16(0)),
      rec(0x0208, B().u16(0).u32(0).u16(300).u32(0).u32(0)),
      rec(0x0208, B().u16(1).u32(0).u16(315).u32(0).u32(0)),
      rec(0x0208, B().u16(2).u32(0).u16(300).u32(0).u32(0x40)),
      rec(0x0208, B().u16(3).u32(0).u16(0x8000 + 300).u32(0).u32(0x20 | 0x10 | 0x3)),
      rec(0x0225, B().u16(0x0002).u16(600)),
      rec(0x0225, B().u16(0).u16(0)),
  }));
  const model::Sheet& s = o.sheet();
  EXPECT_EQ(s.cols.count(10), 1u);
  // Columns 10 to 300 are cut at 255, the last one of the grid, and 300 to 400 are dropped.
  EXPECT_EQ(s.cols.count(255), 1u);
  EXPECT_EQ(s.cols.count(256), 0u);
  EXPECT_TRUE(s.cols.at(10).hidden);
  EXPECT_EQ(s.cols.at(10).outline, 1);
  // Width 2340 without flags is no more than the default, so no entry is made. Column 2 has the
  // same width with the custom flag and keeps it as 64; column 3 is hidden, so it gets an entry
  // without a size.
  EXPECT_EQ(s.cols.count(1), 0u);
  EXPECT_EQ(s.cols.at(2).size, std::optional<float>(64));
  EXPECT_EQ(s.cols.at(3).size, std::nullopt);
  EXPECT_TRUE(s.cols.at(3).hidden);
  // Row 0 has the default height 300 and no flags, so nothing is stored. The custom flag 0x40 on
  // row 2 makes the same height worth keeping.
  EXPECT_EQ(s.rows.count(0), 0u);
  EXPECT_EQ(s.rows.at(1).size, std::optional<float>(21));
  EXPECT_EQ(s.rows.at(2).size, std::optional<float>(20));
  EXPECT_TRUE(s.rows.at(2).custom);
  EXPECT_TRUE(s.rows.at(3).hidden);
  EXPECT_TRUE(s.rows.at(3).collapsed);
  EXPECT_EQ(s.rows.at(3).outline, 3);
  // The top bit of the height, 0x8000, says that the row uses the default height, so the 300 below
  // it is ignored.
  EXPECT_EQ(s.rows.at(3).size, std::nullopt);
  // Neither default-height record takes effect: 600 would give 40 but comes with flag 0x0002, and
  // the other height is zero.
  EXPECT_EQ(s.default_row_height, 20.0f);
  EXPECT_FLOAT_EQ(open_sheet(rec(0x0225, B().u16(0).u16(400))).sheet().default_row_height, 400.0f / 15.0f);
}

TEST(XlsSheet, MergedCells) {
  const Opened o = open_sheet(
      rec(0x00E5,
          B().u16(5).u16(0).u16(1).u16(0).u16(1).u16(0).u16(0).u16(0).u16(256).u16(3).u16(3).u16(3).u16(3)));
  // The record announces five ranges and holds three. A1:B2 is kept, the second reaches column 256
  // and lies outside the grid, and the third is a single cell, which merges nothing.
  EXPECT_EQ(o.sheet().merges, (std::vector<core::RangeRef>{*core::RangeRef::parse_a1("A1:B2")}));
  Bytes records;
  for (int i = 0; i < 100'001; ++i) {
    // Wrapping at 60'000 keeps the rows within 16 bits; the ranges after that move to the second
    // column.
    const auto row = static_cast<std::uint32_t>(i % 60'000);
    // A hand-written record header: id 0x00E5, length 10, then a count of one range. The limit
    // thus has to add up over the whole sheet, since each record holds a single range.
    records.insert(records.end(), {0xE5, 0x00, 10, 0, 1, 0});
    const Bytes entry = B().u16(row)
                            .u16(row + 1)
                            .u16(static_cast<std::uint32_t>(i / 60'000))
                            .u16(static_cast<std::uint32_t>(i / 60'000));
    records.insert(records.end(), entry.begin(), entry.end());
  }
  EXPECT_EQ(open_error(records), "XLS: too many merged ranges");
}

TEST(XlsSheet, ViewAndCalculationRecords) {
  // Clear view bits switch gridlines, headings and zeros off. Out-of-range calculation settings
  // are repaired: 0 iterations become 1, a change of -0.5 becomes 0.5, and an iteration flag of 2
  // does not count as on.
  Opened o = open_sheet(cat({rec(0x023E, B().u16(0).u32(0).u32(0)), rec(0x000C, B().u16(0)),
                             rec(0x000D, B().u16(1)), rec(0x0011, B().u16(2)), rec(0x0010, B().f64(-0.5))}));
  EXPECT_FALSE(o.sheet().show_gridlines);
  EXPECT_FALSE(o.sheet().show_headings);
  EXPECT_FALSE(o.sheet().show_zeros);
  EXPECT_EQ(o.workbook.calc.max_iterations, 1u);
  EXPECT_EQ(o.workbook.calc.mode, model::CalcMode::Automatic);
  EXPECT_FALSE(o.workbook.calc.iterative);
  EXPECT_EQ(o.workbook.calc.max_change, 0.5);
  // This view record is nine bytes long, too short to apply, so gridlines stay on although their
  // bit 0x0002 is clear. Calculation mode 0xFFFF is -1 in 16 bits, automatic except for tables.
  o = open_sheet(cat({rec(0x023E, B().u16(0x0041).u32(0).u8(0).u16(0)), rec(0x000D, B().u16(0xFFFF)),
                      rec(0x0011, B().u16(1))}));
  EXPECT_TRUE(o.sheet().show_gridlines);
  EXPECT_EQ(o.workbook.calc.mode, model::CalcMode::AutomaticExceptTables);
  EXPECT_TRUE(o.workbook.calc.iterative);
  // 0x0055 sets formulas (0x01), headings (0x04), zeros (0x10) and right-to-left (0x40), and
  // leaves out gridlines (0x02).
  o = open_sheet(cat({rec(0x023E, B().u16(0x0055).u32(0).u32(0)), rec(0x000D, B().u16(0))}));
  EXPECT_TRUE(o.sheet().show_formulas);
  EXPECT_TRUE(o.sheet().right_to_left);
  EXPECT_FALSE(o.sheet().show_gridlines);
  EXPECT_EQ(o.workbook.calc.mode, model::CalcMode::Manual);
}

TEST(XlsSheet, FeaturesNotImportedWarnOnce) {
  // A picture's object record: the common-object field with type 8.
  const Bytes picture = B().u16(0x0015).u16(0x0012).u16(0x0008).u16(1);
  // Most of these records are empty because their id alone raises the warning; only the object
  // record needs a body, for its type. The two comment records share one warning, as do the two
  // kinds of conditional formatting, 0x01B0 and 0x0879.
  const Opened o = open_sheet(cat({rec(0x001C, {}), rec(0x001C, {}), rec(0x00EC, {}), rec(0x005D, picture),
                                   rec(0x00B0, {}), rec(0x01B0, {}), rec(0x0879, {}), rec(0x01B8, {}),
                                   rec(0x0236, {})}));
  for (std::string_view text : {"Cell comments in .xls files are not imported yet.",
                                "Pictures, charts and shapes in .xls files are not imported yet.",
                                "PivotTables in .xls files are not imported yet; their values were kept.",
                                "Conditional formatting in .xls files is not imported yet.",
                                "Hyperlinks in .xls files are not imported yet.",
                                "What-if data tables are not supported; their values were kept."})
    EXPECT_EQ(std::count(o.warnings.begin(), o.warnings.end(), text), 1) << text;
}

// A drawing without objects, and the object of a cell comment, are no
// pictures: nothing of them is said to be lost beyond the comment.
TEST(XlsSheet, DrawingsWithoutObjectsLoseNothing) {
  // The same field as in a picture's object, but with type 0x19, a cell comment. The type alone
  // separates the two.
  const Bytes comment_object = B().u16(0x0015).u16(0x0012).u16(0x0019).u16(1);
  const Opened o = open_sheet(cat({rec(0x00EC, {}), rec(0x005D, comment_object), rec(0x001C, {})}));
  EXPECT_EQ(std::count(o.warnings.begin(), o.warnings.end(),
                       "Pictures, charts and shapes in .xls files are not imported yet."),
            0);
  EXPECT_EQ(std::count(o.warnings.begin(), o.warnings.end(), "Cell comments in .xls files are not imported yet."),
            1);
}

TEST(XlsBudget, Counters) {
  ImportBudget b;
  // Starts one below the limit, so the next cell is the last one accepted and the one after it is
  // refused.
  b.cells = kMaxXlsCells - 1;
  EXPECT_TRUE(b.count_cell().ok());
  auto over = b.count_cell();
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().text, "XLS: more than 4 million cells");
  EXPECT_EQ(over.error().kind, package::XlsxErrorKind::TooLarge);
  ImportBudget t;
  EXPECT_TRUE(t.charge_text(t.max_text_bytes).ok());
  EXPECT_FALSE(t.try_charge_text(1));
  // A refused charge must leave the counter as it was, so a smaller text could still fit later.
  EXPECT_EQ(t.text_bytes, t.max_text_bytes);
  EXPECT_EQ(t.charge_text(1).error().text, "XLS: more than 256 MB of text");
  ImportBudget r;
  r.records = r.max_records;
  EXPECT_EQ(r.count_record().error().text, "XLS: too many records");
  ImportBudget v;
  // Two limits apply here. The amounts passed in may add up to 16'384, after which only 0 is
  // accepted, and at 4'096 validations even an amount of 0 is refused.
  EXPECT_TRUE(v.add_validation(16'384));
  EXPECT_FALSE(v.add_validation(1));
  EXPECT_TRUE(v.add_validation(0));
  v.validations = 4'096;
  EXPECT_FALSE(v.add_validation(0));
}

}  // namespace
}  // namespace xls_sheet_test
}  // namespace tabloom::io::xls
