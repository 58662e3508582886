// Filled .xls formulas share one parsed tree per relative form: the trees
// and texts the cells get, the saved JSON and .xlsx forms, and the cached
// values are those of decoding and parsing every cell on its own, including
// shared formulas whose references wrap around the 65,536-row grid.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "formula/printer.h"
#include "io/xls/formula_decoder.h"
#include "io/xls/xls_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/workbook.h"
#include "xls_test_util.h"

namespace tabloom::io::xls {
namespace xls_formula_sharing_test {
namespace {

using namespace testing;

struct FormulaCell {
  std::uint16_t row;
  std::uint16_t col;
  Bytes tokens;  // the cell's own tokens, or the group's for a shared cell
  FormulaContext context;
};

// A relative reference of a shared formula: row and column offsets from
// the cell, both relative.
Bytes ref_n(std::int16_t rows, std::int8_t cols) {
  return B().u8(0x2C).u16(static_cast<std::uint16_t>(rows)).u16(0xC000 | static_cast<std::uint8_t>(cols));
}
// An absolute-position reference with both parts relative (a plain cell).
Bytes ref(std::uint16_t row, std::uint16_t col) { return B().u8(0x24).u16(row).u16(0xC000 | col); }
Bytes shrfmla(std::uint16_t r1, std::uint16_t r2, std::uint8_t c1, std::uint8_t c2, const Bytes& tokens) {
  return rec(0x04BC, B().u16(r1).u16(r2).u8(c1).u8(c2).u8(0).u8(0)
                         .u16(static_cast<std::uint32_t>(tokens.size()))
                         .raw(tokens));
}

// The sheet: numbers in A1:A6; B1:B6 one shared group A{r}*2; C1:C6 plain
// formulas A{r}+1 each with its own tokens; E1:E5 one shared group
// SUM(A{r}:A{r+1}); D1:D2 a shared group whose reference one row up wraps
// to the grid's last row at D1 and back to row 1 at D2.
struct Workload {
  Bytes records;
  std::vector<FormulaCell> cells;
};

Workload workload() {
  const Bytes times_two = cat({ref_n(0, -1), B().u8(0x1E).u16(2), B().u8(0x05)});
  const Bytes one_up = cat({ref_n(-1, 0), B().u8(0x1E).u16(1), B().u8(0x03)});
  const Bytes sum_pair = cat({B().u8(0x2D).u16(0).u16(1).u16(0xC000 | 0xFC).u16(0xC000 | 0xFC),
                              B().u8(0x22).u8(1).u16(4)});
  Workload w;
  B records;
  for (std::uint16_t r = 0; r < 6; ++r) records.raw(testing::number(r, 0, r + 1));
  for (std::uint16_t r = 0; r < 6; ++r) {
    records.raw(testing::formula(r, 1, 0, testing::ptg_exp(0, 1)));
    if (r == 0) records.raw(shrfmla(0, 5, 1, 1, times_two));
    w.cells.push_back({r, 1, times_two, FormulaContext::Shared});
    const Bytes plus_one = cat({ref(r, 0), B().u8(0x1E).u16(1), B().u8(0x03)});
    records.raw(testing::formula(r, 2, 0, plus_one));
    w.cells.push_back({r, 2, plus_one, FormulaContext::Cell});
  }
  for (std::uint16_t r = 0; r < 2; ++r) {
    records.raw(testing::formula(r, 3, 0, testing::ptg_exp(0, 3)));
    if (r == 0) records.raw(shrfmla(0, 1, 3, 3, one_up));
    w.cells.push_back({r, 3, one_up, FormulaContext::Shared});
  }
  for (std::uint16_t r = 0; r < 5; ++r) {
    records.raw(testing::formula(r, 4, 0, testing::ptg_exp(0, 4)));
    if (r == 0) records.raw(shrfmla(0, 4, 4, 4, sum_pair));
    w.cells.push_back({r, 4, sum_pair, FormulaContext::Shared});
  }
  w.records = records;
  return w;
}

// The formula a cell gets when decoded and parsed on its own.
model::SavedFormula decoded_alone(const FormulaCell& cell) {
  const FormulaLinks links;
  DecodeResult tree = decode_biff_formula(cell.tokens, {}, cell.row, cell.col, cell.context, links);
  EXPECT_TRUE(tree.ok());
  return model::SavedFormula::from_text(formula::print_formula(*tree)).with_flags(std::nullopt, true);
}

model::Workbook read_workload(const Bytes& records) {
  auto read = read_xls_container(testing::container(testing::workbook_stream({}, {{"S", records}})));
  EXPECT_TRUE(read.ok()) << read.error().text;
  // Only the notice every .xls import gives: no formula was refused.
  EXPECT_EQ(read->warnings.size(), 1u);
  return read.ok() ? std::move(read->workbook) : model::Workbook();
}

TEST(XlsFormulaSharing, CellsGetTheFormulaOfTheirOwnDecode) {
  const Workload w = workload();
  const model::Workbook wb = read_workload(w.records);
  const model::Sheet& sheet = *wb.sheet(0);
  for (const FormulaCell& cell : w.cells) {
    SCOPED_TRACE((core::CellRef{cell.row, cell.col}.to_a1()));
    const auto stored = sheet.cell(cell.row, cell.col);
    ASSERT_TRUE(stored && stored->has_formula());
    const model::SavedFormula alone = decoded_alone(cell);
    EXPECT_EQ(stored->formula()->text(), alone.text());
    EXPECT_TRUE(*stored->formula() == alone);
    // The tree at the cell (moved from the shared one) is the cell's own.
    const model::ExprRef moved = stored->formula()->expr_view();
    ASSERT_TRUE(moved && alone.expr_view());
    EXPECT_TRUE(*moved == *alone.expr_view());
  }
  EXPECT_EQ(sheet.cell(5, 1)->formula()->text(), "A6*2");
  EXPECT_EQ(sheet.cell(4, 4)->formula()->text(), "SUM(A5:A6)");
  // The wrapped reference reads back as the row it wraps to.
  EXPECT_EQ(sheet.cell(0, 3)->formula()->text(), "D65536+1");
  EXPECT_EQ(sheet.cell(1, 3)->formula()->text(), "D1+1");
}

TEST(XlsFormulaSharing, FilledFormulasShareOneTree) {
  const Workload w = workload();
  const model::Workbook wb = read_workload(w.records);
  const model::Sheet& sheet = *wb.sheet(0);
  auto body = [&](std::uint32_t row, std::uint32_t col) { return sheet.cell(row, col)->formula()->body_id(); };
  for (std::uint32_t r = 1; r < 6; ++r) {
    EXPECT_EQ(body(r, 1), body(0, 1));  // the shared group
    EXPECT_EQ(body(r, 2), body(0, 2));  // plain formulas of one relative form
  }
  for (std::uint32_t r = 1; r < 5; ++r) EXPECT_EQ(body(r, 4), body(0, 4));
  EXPECT_NE(body(0, 1), body(0, 2));
  // Wrapping makes the two cells of that group differ in relative form.
  EXPECT_NE(body(1, 3), body(0, 3));
}

// Random shared groups and plain filled formulas near the grid's edges,
// where relative references wrap around: every cell gets the formula of its
// own decode.
TEST(XlsFormulaSharing, RandomGroupsNearTheGridEdgesMatchTheirOwnDecode) {
  std::mt19937 rng(43);
  auto pick = [&](std::initializer_list<int> from) { return *(from.begin() + rng() % from.size()); };
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    B records;
    std::vector<FormulaCell> cells;
    const auto first_row = static_cast<std::uint16_t>(pick({0, 1, 3, 40, 65'520, 65'530}));
    const auto col = static_cast<std::uint8_t>(pick({0, 1, 2, 100, 250}));
    const std::uint16_t count = static_cast<std::uint16_t>(2 + rng() % 6);
    const Bytes tokens = cat({ref_n(static_cast<std::int16_t>(pick({-3, -1, 0, 2, 7, -32'000, 32'000})),
                                    static_cast<std::int8_t>(pick({-2, -1, 0, 1, 5, 127, -128}))),
                              ref_n(static_cast<std::int16_t>(pick({-5, 0, 1, 65})),
                                    static_cast<std::int8_t>(pick({0, 3, -4}))),
                              B().u8(0x03)});
    for (std::uint16_t i = 0; i < count && first_row + i < 65'536; ++i) {
      const auto row = static_cast<std::uint16_t>(first_row + i);
      records.raw(testing::formula(row, col, 0, testing::ptg_exp(first_row, col)));
      if (i == 0) records.raw(shrfmla(first_row, static_cast<std::uint16_t>(first_row + count - 1), col, col, tokens));
      cells.push_back({row, col, tokens, FormulaContext::Shared});
      // A plain formula beside it pointing a random distance up or down.
      const auto target = static_cast<std::uint16_t>((row + pick({0, 1, 65'535})) % 65'536);
      const Bytes plain = cat({ref(target, static_cast<std::uint16_t>((col + 1) % 256)), B().u8(0x1E).u16(3),
                               B().u8(0x05)});
      const auto beside = static_cast<std::uint16_t>((col + 3) % 256);
      records.raw(testing::formula(row, beside, 0, plain));
      cells.push_back({row, beside, plain, FormulaContext::Cell});
    }
    const model::Workbook wb = read_workload(records);
    for (const FormulaCell& cell : cells) {
      SCOPED_TRACE((core::CellRef{cell.row, cell.col}.to_a1()));
      const auto stored = wb.sheet(0)->cell(cell.row, cell.col);
      ASSERT_TRUE(stored && stored->has_formula());
      const model::SavedFormula alone = decoded_alone(cell);
      EXPECT_EQ(stored->formula()->text(), alone.text());
      EXPECT_TRUE(*stored->formula() == alone);
    }
  }
}

// Saving gives the bytes of the same workbook with every formula parsed on
// its own, in the JSON form and as .xlsx; the cached values are kept.
TEST(XlsFormulaSharing, SavedFormsMatchFormulasParsedOneByOne) {
  const Workload w = workload();
  const model::Workbook shared = read_workload(w.records);
  model::Workbook alone = shared;
  model::Sheet& sheet = *alone.sheet_mut(0);
  for (const FormulaCell& cell : w.cells) {
    auto stored = sheet.cells.get_mut(cell.row, cell.col);
    ASSERT_TRUE(stored);
    stored->set_formula(std::make_shared<const model::SavedFormula>(decoded_alone(cell)));
  }
  ASSERT_NE(shared.sheet(0)->cell(1, 1)->formula()->body_id(), sheet.cell(1, 1)->formula()->body_id());
  EXPECT_EQ(shared.to_json_bytes(), alone.to_json_bytes());
  auto shared_xlsx = xlsx::write_xlsx_package(shared, PackageKind::Xlsx);
  auto alone_xlsx = xlsx::write_xlsx_package(alone, PackageKind::Xlsx);
  ASSERT_TRUE(shared_xlsx.ok() && alone_xlsx.ok());
  EXPECT_EQ(*shared_xlsx, *alone_xlsx);
  EXPECT_TRUE(shared == alone);
}

}  // namespace
}  // namespace xls_formula_sharing_test
}  // namespace tabloom::io::xls
