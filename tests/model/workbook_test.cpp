// The workbook: defaults, copy-on-write sheets and shared payloads,
// sheet-name rules, object ids, table lookup, brush textures and IMAGE
// formulas that show another cell's picture.
#include "model/features.h"
#include "model/workbook.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "formula/ast.h"
#include "formula/language.h"
#include "model/pivot_source.h"

namespace tabloom::model {
namespace workbook_test {
namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;

// The sheets keep the order of the list, so a sheet's index is the position of its name. The start
// is without_sheets because a default Workbook already holds Sheet1, which would shift each index
// by one.
Workbook with_sheets(std::initializer_list<const char*> names) {
  Workbook wb = Workbook::without_sheets();
  for (const char* n : names) wb.push_sheet(Sheet::new_named(n));
  return wb;
}

TEST(WorkbookTest, NewWorkbook) {
  Workbook wb;
  ASSERT_EQ(wb.sheet_count(), 1u);
  EXPECT_EQ(wb.sheet(0)->name, "Sheet1");
  EXPECT_EQ(wb.active_sheet, 0u);
  EXPECT_EQ(wb.active(), wb.sheet(0));
  EXPECT_TRUE(wb.show_sheet_tabs && wb.show_horizontal_scroll && wb.show_vertical_scroll);
  EXPECT_EQ(wb.styles.size(), 1u);
  EXPECT_EQ(wb.theme.name, "Loom");
  EXPECT_EQ(wb.calc, CalcSettings{});
  // Past the end, both the const and the mutable accessor give a null pointer, so a caller can
  // test the result instead of comparing the index with the count first.
  EXPECT_EQ(wb.sheet(1), nullptr);
  EXPECT_EQ(wb.sheet_mut(1), nullptr);
  // active_sheet is a plain field that accepts any number. The range check happens in active(),
  // which gives null for index 5 in a workbook of one sheet.
  wb.active_sheet = 5;
  EXPECT_EQ(wb.active(), nullptr);
}

TEST(WorkbookTest, DuplicateSharesSheetsUntilFirstWrite) {
  Workbook a = with_sheets({"One", "Two"});
  a.sheet_mut(0)->set_cell(0, 0, Cell::from_value(Value::number(1)));
  Workbook b = a.duplicate();
  EXPECT_EQ(a.sheets[0], b.sheets[0]);
  EXPECT_EQ(a.sheets[1], b.sheets[1]);

  // The write has to go through sheet_mut, since that is where b gets its own block for sheet 0.
  // Without that step the 2 would show up in a as well, which must still read 1.
  b.sheet_mut(0)->set_cell(0, 0, Cell::from_value(Value::number(2)));
  EXPECT_EQ(a.sheet(0)->value_at(0, 0), Value::number(1));
  EXPECT_EQ(b.sheet(0)->value_at(0, 0), Value::number(2));
  EXPECT_NE(a.sheets[0], b.sheets[0]);
  EXPECT_EQ(a.sheets[1], b.sheets[1]);  // the untouched sheet stays shared

  // A second write to the now private block writes in place.
  const Sheet* before = b.sheet(0);
  // By now b is the only holder of this sheet, so sheet_mut must hand back the object that before
  // points to. Another copy on each write would leave earlier pointers looking at an old sheet.
  b.sheet_mut(0)->name = "Renamed";
  EXPECT_EQ(b.sheet(0), before);
  EXPECT_EQ(a.sheet(0)->name, "One");
}

TEST(WorkbookTest, RowAndColumnRecordsStaySharedThroughCellEdits) {
  Workbook a = with_sheets({"One"});
  LineInfo styled;
  styled.style = 4;
  // The keys run from 0 to 4999. The counts checked after the erasures start from these 5000
  // records.
  for (std::uint32_t r = 0; r < 5000; ++r) a.sheet_mut(0)->rows[r] = styled;
  a.sheet_mut(0)->cols[2].size = 90.0f;

  // A cell edit of the copy copies the sheet but not its records.
  Workbook b = a.duplicate();
  b.sheet_mut(0)->set_cell(10, 1, Cell::from_value(Value::number(3)));
  EXPECT_NE(a.sheet(0), b.sheet(0));
  // Equal contents would not be enough here, as a deep copy has them too. shares_with must report
  // that both sheets still use one and the same storage, although the sheets themselves are now
  // separate objects.
  EXPECT_TRUE(a.sheet(0)->rows.shares_with(b.sheet(0)->rows));
  EXPECT_TRUE(a.sheet(0)->cols.shares_with(b.sheet(0)->cols));

  // Changing, adding and erasing records of the copy leaves the original's.
  Sheet* edited = b.sheet_mut(0);
  // This first write through operator[] must give the copy its own row records. The erasures by
  // key, by iterator and by range, and the insert into cols, are further ways to change a record
  // map, and each must leave the original's records alone.
  edited->rows[7].hidden = true;
  edited->rows.erase(8);
  // The iterator must come from the same map that erase is called on. Both are edited->rows, whose
  // storage is already private after the change to row 7.
  edited->rows.erase(edited->rows.find(9));
  // lower_bound(4000) is the first record at or after row 4000, so this drops keys 4000 to 4999, a
  // thousand records.
  edited->rows.erase(edited->rows.lower_bound(4000), edited->rows.end());
  edited->cols.insert_or_assign(5, styled);
  const Sheet& original = *a.sheet(0);
  EXPECT_EQ(original.rows.size(), 5000u);
  EXPECT_FALSE(original.rows.at(7).hidden);
  EXPECT_TRUE(original.rows.contains(8) && original.rows.contains(9) && original.rows.contains(4999));
  EXPECT_FALSE(original.cols.contains(5));
  EXPECT_TRUE(edited->rows.at(7).hidden);
  // Of 5000 records the range erase leaves 4000, and keys 8 and 9 went one by one before it, which
  // makes 3998.
  EXPECT_EQ(edited->rows.size(), 4000u - 2u);
  EXPECT_FALSE(edited->rows.contains(8) || edited->rows.contains(9) || edited->rows.contains(4000));
  EXPECT_EQ(edited->rows.at(3999), styled);
  EXPECT_EQ(edited->cols.at(5), styled);
  EXPECT_FALSE(original.rows.shares_with(edited->rows));

  // Equal records compare equal whether shared or not; erasing what is not
  // there neither copies nor changes anything.
  Workbook c = a.duplicate();
  // Erasing by key returns the number of records removed, so a missing key gives 0. The map must
  // notice this before it copies anything, or the next check for shared storage would fail.
  EXPECT_EQ(c.sheet_mut(0)->rows.erase(123456), 0u);
  EXPECT_TRUE(c.sheet(0)->rows.shares_with(a.sheet(0)->rows));
  // Row 7 gets the value it already had. Whatever this write does to the storage, the comparison
  // below goes by the records and still finds the maps equal.
  c.sheet_mut(0)->rows[7] = styled;
  EXPECT_TRUE(c.sheet(0)->rows == a.sheet(0)->rows);
}

TEST(WorkbookTest, DuplicateSharesLargePayloads) {
  Workbook a;
  a.vba_project = make_shared_bytes(Bytes(1000, 7));
  DefinedName store;
  store.name = "_zq.store";
  store.comment = SharedText(std::string(100000, 'x'));
  store.hidden = true;
  a.names.push_back(store);
  Bytes png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
  // This has to succeed before the test goes on, because the removal further down takes the id
  // from front(), which needs a list that is not empty.
  ASSERT_TRUE(a.add_ink_texture(*InkTexture::create("brush", "image/png", 2, 2, png)).ok());

  Workbook b = a.duplicate();
  EXPECT_EQ(a.vba_project.get(), b.vba_project.get());
  // Comparing the text would also pass for a second copy of the 100000 characters, so the check
  // asks for the same block.
  EXPECT_TRUE(a.names[0].comment.same_block(b.names[0].comment));
  EXPECT_TRUE(a.ink_textures.shares_with(b.ink_textures));
  EXPECT_TRUE(a == b);

  // Changing the copy's textures leaves the original's list alone.
  EXPECT_TRUE(b.remove_ink_texture(a.ink_textures->front().id));
  EXPECT_EQ(a.ink_textures->size(), 1u);
  EXPECT_TRUE(b.ink_textures->empty());
  EXPECT_FALSE(a == b);
}

// One call of check_sheet_name. renaming is the index of the sheet that is being renamed, or
// nullopt when the name is meant for a new sheet.
struct NameCase {
  std::string name;
  std::optional<std::size_t> renaming;
  std::string expected;  // "" when accepted
};

TEST(WorkbookTest, SheetNameRules) {
  Workbook wb = with_sheets({"Sheet1", "Sales", "Straße"});
  const std::string kLength = "A sheet name can't be longer than 31 characters.";
  const std::string kChars = "A sheet name can't contain any of these characters: : \\ / ? * [ ]";
  const std::string kTaken = "That name is already taken. Try a different one.";
  // The letter takes two bytes in UTF-8, so this name has 31 characters but 62 bytes. It is
  // accepted and a 32nd letter is refused, which shows that the limit counts characters and not
  // bytes.
  std::string multibyte_31;
  for (int i = 0; i < 31; ++i) multibyte_31 += "\u00e9";
  // A sheet may keep its own name in another case: SALES passes when sheet 1, Sales, is renamed,
  // but is taken for sheet 0 or a new sheet. STRASSE clashes with Straße because the comparison
  // folds ß to ss. A single space does not count as blank, and an apostrophe is refused only at
  // either end.
  const NameCase cases[] = {
      {"", std::nullopt, "A sheet name can't be blank."},
      {" ", std::nullopt, ""},
      {std::string(31, 'a'), std::nullopt, ""},
      {std::string(32, 'a'), std::nullopt, kLength},
      {multibyte_31, std::nullopt, ""},
      {multibyte_31 + "\u00e9", std::nullopt, kLength},
      {std::string(40, 'a') + "?", std::nullopt, kLength},  // length is tested first
      {"a:b", std::nullopt, kChars},
      {"a\\b", std::nullopt, kChars},
      {"[x]", std::nullopt, kChars},
      {"'quoted", std::nullopt, "A sheet name can't begin or end with an apostrophe."},
      {"quoted'", std::nullopt, "A sheet name can't begin or end with an apostrophe."},
      {"it's", std::nullopt, ""},
      {"hIsToRy", std::nullopt, "\"History\" is a reserved name."},
      {"SALES", 1, ""},
      {"sales", std::nullopt, kTaken},
      {"sales", 0, kTaken},
      {"STRASSE", std::nullopt, kTaken},
      {"tab\there", std::nullopt, "A sheet name can't contain control characters."},
      {"nl\n", std::nullopt, "A sheet name can't contain control characters."},
      {"c1\u0085", std::nullopt, "A sheet name can't contain control characters."},
      {"semi;colon & co.", std::nullopt, ""},
  };
  for (const NameCase& c : cases) {
    core::Status st = wb.check_sheet_name(c.name, c.renaming);
    // A good status is turned into an empty string, so one comparison covers both outcomes and
    // error() is read only from a failed status.
    EXPECT_EQ(st.ok() ? std::string() : st.error(), c.expected) << c.name;
  }
}

TEST(WorkbookTest, SheetLookupAndUnusedNames) {
  Workbook wb = with_sheets({"sheet1", "Sheet2", "Straße"});
  EXPECT_EQ(wb.sheet_index_by_name("SHEET2"), 1u);
  EXPECT_EQ(wb.sheet_index_by_name("STRASSE"), 2u);
  EXPECT_EQ(wb.sheet_index_by_name("Sheet3"), std::nullopt);
  // The lower-case sheet1 also uses up its number, since names are compared without regard to
  // case. The answer is Sheet3 and not Sheet4, so it does not follow from the count of three
  // sheets.
  EXPECT_EQ(wb.unused_sheet_name(), "Sheet3");
  Workbook gap = with_sheets({"Sheet1", "Sheet3"});
  // The lowest free number wins. One more than the count of two sheets would be Sheet3, which
  // exists already.
  EXPECT_EQ(gap.unused_sheet_name(), "Sheet2");
}

// The name lookup answers as a look at every sheet would, however the
// sheet list changed since the last lookup: renames in place and on a copied
// block, insertions, removals, moves, a copy of the workbook changed apart
// from the original, and names that fold to the same key.
TEST(WorkbookTest, SheetLookupFollowsEveryChangeOfTheSheetList) {
  // The reference answer: a scan from the front that keeps nothing between calls and returns the
  // first match. It therefore cannot go stale when the sheet list changes.
  auto linear = [](const Workbook& wb, std::string_view name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < wb.sheets.size(); ++i)
      if (formula::names_equal_ignore_case(wb.sheets[i]->name, name)) return i;
    return std::nullopt;
  };
  // Several names are absent at first and turn up only after a later step, so each check covers
  // misses as well as hits. The empty name has to miss throughout.
  const std::vector<std::string> probes = {"Alpha", "ALPHA", "beta", "Gamma", "Straße", "STRASSE", "strasse",
                                           "Renamed", "Moved", "Fresh", "Σίσυφος", "ΣΊΣΥΦΟΣ", "", "Delta"};
  Workbook wb = with_sheets({"Alpha", "Beta", "Gamma", "Straße", "Σίσυφος"});
  // Running all lookups after each step also sets up the next one: whatever the workbook remembers
  // from these calls is out of date as soon as the list changes again.
  auto check = [&](const Workbook& book, const char* step) {
    for (const std::string& p : probes) EXPECT_EQ(book.sheet_index_by_name(p), linear(book, p)) << step << ": " << p;
  };
  check(wb, "built");
  const Sheet* before = wb.sheet(1);
  // Neither the number of sheets nor the address of the block changes here, so a lookup that
  // watched only those would go on finding Beta.
  wb.sheet_mut(1)->name = "Renamed";
  ASSERT_EQ(wb.sheet(1), before);  // the only holder writes in place
  check(wb, "renamed in place");
  Workbook copy = wb.duplicate();
  // The copy shares its blocks with wb, so this write gives it a block of its own for sheet 0. The
  // copy must now find Delta while the original still finds Alpha.
  copy.sheet_mut(0)->name = "Delta";
  check(copy, "copy renamed");
  check(wb, "original after the copy's rename");
  wb.sheets.insert(wb.sheets.begin(), make_sheet_block(Sheet::new_named("Fresh")));
  check(wb, "inserted first");
  // Rotating by one takes Fresh from the front to the end and moves each of the other sheets one
  // position down, with no sheet added or removed.
  std::rotate(wb.sheets.begin(), wb.sheets.begin() + 1, wb.sheets.end());
  check(wb, "moved to the end");
  // After the rotation the order is Alpha, Renamed, Gamma, Straße, Σίσυφος, Fresh, so index 2
  // removes Gamma.
  wb.sheets.erase(wb.sheets.begin() + 2);
  check(wb, "removed");
  // Index 3 is now Σίσυφος. The copy made earlier still holds that block, so unlike the first
  // rename this one puts a new block into the list.
  wb.sheet_mut(3)->name = "Moved";
  wb.push_sheet(Sheet::new_named("moved"));  // a second sheet of the same name: the first is found
  check(wb, "duplicate added");
  wb.sheets.clear();
  check(wb, "emptied");
}

// Many sheets: each found at its own position, and a name freed by a removal
// is the one offered for a new sheet.
TEST(WorkbookTest, SheetLookupAmongThousandsOfSheets) {
  Workbook wb = Workbook::without_sheets();
  for (int i = 1; i <= 5000; ++i) wb.push_sheet(Sheet::new_named("Sheet" + std::to_string(i)));
  // Sheet numbers start at 1 and indexes at 0, hence i - 1. The step of 499 samples the list from
  // Sheet1 to Sheet4991.
  for (int i = 1; i <= 5000; i += 499) EXPECT_EQ(wb.sheet_index_by_name("SHEET" + std::to_string(i)), std::size_t(i - 1));
  EXPECT_EQ(wb.unused_sheet_name(), "Sheet5001");
  // Index 2999 holds Sheet3000. The sheets behind it move down by one, so Sheet3001 is then found
  // at 2999.
  wb.sheets.erase(wb.sheets.begin() + 2999);
  EXPECT_EQ(wb.sheet_index_by_name("Sheet3000"), std::nullopt);
  EXPECT_EQ(wb.sheet_index_by_name("Sheet3001"), 2999u);
  EXPECT_EQ(wb.unused_sheet_name(), "Sheet3000");
}

TEST(WorkbookTest, NextObjectIdAndTableLookup) {
  Workbook wb = with_sheets({"A", "B"});
  EXPECT_EQ(*wb.next_object_id(), 1u);
  Table t;
  t.id = 3;
  t.name = "Sales";
  wb.sheet_mut(0)->tables.push_back(t);
  Chart chart;
  chart.id = 7;
  wb.sheet_mut(1)->charts.push_back(chart);
  // Ids are unique across sheets and kinds of object: the table has 3 on the first sheet, the
  // chart 7 on the second, and the next id is the highest plus one.
  EXPECT_EQ(*wb.next_object_id(), 8u);
  wb.sheet_mut(1)->sparklines.push_back(Sparkline{});
  EXPECT_EQ(*wb.next_object_id(), 8u);
  Slicer slicer;
  // This is the largest 32-bit value, so no higher id exists. The call must fail instead of
  // wrapping round to 0.
  slicer.id = 0xFFFFFFFFu;
  wb.sheet_mut(1)->slicers.push_back(slicer);
  EXPECT_FALSE(wb.next_object_id().ok());

  // The pair holds two positions, both 0 because this is the first table of the first sheet. Case
  // is ignored, but the whole name must match, so Sale finds nothing.
  EXPECT_EQ(wb.table_by_name("SALES"), (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_EQ(wb.table_by_name("Sale"), std::nullopt);
}

// Only the last byte varies, so different tags give different contents and the same tag gives the
// same content again.
Bytes png_bytes(std::uint8_t tag) { return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, tag}; }

TEST(WorkbookTest, BrushTextureLimits) {
  Workbook wb;
  auto first = InkTexture::create("a", "image/png", 4, 4, png_bytes(0));
  ASSERT_TRUE(first.ok());
  auto id = wb.add_ink_texture(*first);
  ASSERT_TRUE(id.ok());
  // The content decides, not the name: adding the same bytes and size as "again" returns the id
  // already in the list and adds no entry.
  EXPECT_EQ(*wb.add_ink_texture(*InkTexture::create("again", "image/png", 4, 4, png_bytes(0))), *id);
  EXPECT_EQ(wb.ink_textures->size(), 1u);

  // Tags 1 to 15 join the first texture to make 16. A size of 1 x 1 keeps the decoded total tiny,
  // so the next refusal can only come from the count.
  for (std::uint8_t i = 1; i < 16; ++i)
    ASSERT_TRUE(wb.add_ink_texture(*InkTexture::create("t", "image/png", 1, 1, png_bytes(i))).ok());
  // Tag 99 has not been used yet. A repeated tag would be a texture the workbook already has, not
  // a seventeenth one.
  auto seventeenth = wb.add_ink_texture(*InkTexture::create("t", "image/png", 1, 1, png_bytes(99)));
  ASSERT_FALSE(seventeenth.ok());
  EXPECT_EQ(seventeenth.error(), "workbook already has the maximum of 16 brush textures");
}

TEST(WorkbookTest, BrushTextureTotalIsCheckedExactly) {
  Workbook wb;
  // 2000 x 2000 x 4 = 16,000,000 bytes; 384 x 506 x 4 = 777,216 bytes bring
  // the total to exactly 16,777,216, which is accepted.
  ASSERT_TRUE(wb.add_ink_texture(*InkTexture::create("big", "image/png", 2000, 2000, png_bytes(1))).ok());
  auto exact = wb.add_ink_texture(*InkTexture::create("rest", "image/png", 384, 506, png_bytes(2)));
  ASSERT_TRUE(exact.ok()) << exact.error();
  // A single pixel decodes to 4 bytes and would bring the total to 16,777,220. The limit goes by
  // width and height, as the stored data of each texture here is just nine bytes.
  auto over = wb.add_ink_texture(*InkTexture::create("over", "image/png", 1, 1, png_bytes(3)));
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), "workbook brush textures exceed the 16 MiB decoded-data limit");
  EXPECT_EQ(wb.ink_textures->size(), 2u);
}

TEST(WorkbookTest, BrushTextureSignatureIsChecked) {
  Workbook wb;
  InkTexture t = *InkTexture::create("a", "image/png", 1, 1, png_bytes(0));
  // Swapping a for b, and anything else for a, changes the first character whatever it was, so the
  // id is sure to be wrong for this content.
  t.id[0] = t.id[0] == 'a' ? 'b' : 'a';
  auto added = wb.add_ink_texture(t);
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.error(), "texture id does not match its content");
  EXPECT_TRUE(wb.ink_textures->empty());
  EXPECT_FALSE(wb.remove_ink_texture("nothing"));
}

struct ImageCase {
  std::string formula;
  std::optional<CellImage> expected;
};

TEST(WorkbookTest, CellImageFormulas) {
  // CellRef counts from 0, so B2 is {1, 1}. The second member is true for a third argument of 1
  // and false for 0, an empty or a missing one; a 2 or a cell reference rejects the formula. The
  // function name may be in any case, but the prefix inside the string must be lower case.
  const ImageCase cases[] = {
      {"=IMAGE(\"yxo-cell:B2\")", CellImage{CellRef{1, 1}, false}},
      {"=image(\"yxo-cell:$B$2\",\"alt\",1)", CellImage{CellRef{1, 1}, true}},
      {"=IMAGE(\"yxo-cell:B2\",,0,5)", CellImage{CellRef{1, 1}, false}},
      {"=IMAGE(\"yxo-cell:B2\",,)", CellImage{CellRef{1, 1}, false}},
      {"=IMAGE(\"yxo-cell:B2\",,2)", std::nullopt},
      {"=IMAGE(\"yxo-cell:B2\",,A1)", std::nullopt},
      {"=IMAGE(\"YXO-CELL:B2\")", std::nullopt},
      {"=IMAGE(\"yxo-cell:B2x\")", std::nullopt},
      {"=IMAGE(A1)", std::nullopt},
      {"=SUM(\"yxo-cell:B2\")", std::nullopt},
  };
  for (const ImageCase& c : cases) {
    EXPECT_EQ(cell_image(SavedFormula::from_text(c.formula)), c.expected) << c.formula;
  }
  // The text is that of the accepted first case, but it is not passed through from_text. The empty
  // result shows that cell_image works from the parsed form and does not parse the text itself.
  SavedFormula untreed("IMAGE(\"yxo-cell:B2\")", {}, std::nullopt, false);
  EXPECT_EQ(cell_image(untreed), std::nullopt);
  EXPECT_EQ(cell_image_source(SavedFormula::from_text("=IMAGE(\"yxo-cell:C3\")")), (CellRef{2, 2}));
  // The last cell of the grid is still accepted. Row numbers in the text start at 1, so A0 names
  // no cell.
  EXPECT_EQ(parse_cell_image_source("yxo-cell:XFD1048576"), (CellRef{core::kLastRow, core::kLastCol}));
  EXPECT_EQ(parse_cell_image_source("yxo-cell:A0"), std::nullopt);
}

TEST(WorkbookTest, PivotSourceReadsShownValuesAndFormulaTexts) {
  Workbook wb;
  Sheet* s = wb.sheet_mut(0);
  s->set_cell(0, 0, Cell::from_value(Value::number(1)));
  // Cell A2 has no content of its own, only a spilled value kept apart from the cells. The source
  // must still show the 2 there.
  s->spill_values[CellRef{1, 0}] = Value::number(2);
  Cell f = Cell::with_formula(SavedFormula::from_text("=A1*2"));
  // The result is stored by hand because nothing in this test calculates the formula.
  f.value = Value::number(2);
  s->set_cell(2, 0, f);
  WorkbookPivotSource source(wb);
  ASSERT_NE(source.sheet_at(0), nullptr);
  EXPECT_EQ(source.sheet_at(1), nullptr);
  EXPECT_EQ(source.sheet_at(0)->cell_at(1, 0).value, Value::number(2));
  EXPECT_EQ(source.sheet_at(0)->cell_at(2, 0).formula, "A1*2");
  EXPECT_EQ(source.sheet_at(0)->cell_at(0, 0).formula, "");

  // The range covers A1 to A3, which are the constant, the spilled value and the formula.
  const RangeRef range = RangeRef::make(0, 0, 2, 0);
  auto before = pivot_source_checksum(source, 0, range);
  ASSERT_TRUE(before.has_value());
  wb.sheet_mut(0)->set_cell(0, 0, Cell::from_value(Value::number(5)));
  // A new source is made after the write, so the result does not depend on anything the first one
  // may have read earlier.
  EXPECT_NE(pivot_source_checksum(WorkbookPivotSource(wb), 0, range), before);
  EXPECT_EQ(pivot_source_checksum(WorkbookPivotSource(wb), 3, range), std::nullopt);
}

}  // namespace
}  // namespace workbook_test
}  // namespace tabloom::model
