// Cell records beyond the cell tests: in-cell pictures in JSON, the short
// array forms of cells and formulas, and shared formulas written per cell.
#include <gtest/gtest.h>

#include "core/json.h"
#include "model/cell.h"
#include "model/features.h"
#include "model/sheet.h"
#include "style_test_util.h"

namespace tabloom::model {
namespace cell_records_test {
namespace {

using core::Value;
using style_testing::read_ok;
using style_testing::text_error;
using style_testing::to_json;

// Checks the JSON of in-cell pictures, cells and formulas, from single records up to a sheet that
// is written and read back. The helper here builds the pictures that the writing cases turn into
// text and the reading cases compare against. Refused texts go through text_error, whose messages
// are matched without a line or column.
CellPicture picture(std::vector<std::uint8_t> bytes, std::string mime, std::string alt) {
  CellPicture p;
  p.data = make_shared_bytes(std::move(bytes));
  p.mime = std::move(mime);
  p.alt = std::move(alt);
  return p;
}

TEST(CellPictureJsonTest, WritesAndReads) {
  const CellPicture three = picture({1, 2, 3}, "image/png", "");
  EXPECT_EQ(to_json(three), R"({"data":"AQID","mime":"image/png","alt":""})");
  // The fourth byte starts a new group of three, so it becomes "BA==" with two padding characters.
  EXPECT_EQ(to_json(picture({1, 2, 3, 4}, "image/jpeg", "a\"b")),
            R"({"data":"AQIDBA==","mime":"image/jpeg","alt":"a\"b"})");
  EXPECT_EQ(to_json(CellPicture{}), R"({"data":"","mime":"","alt":""})");
  EXPECT_EQ(read_ok<CellPicture>(R"(["AQID", "image/png", ""])", CellPicture::read_json), three);
  // Keys out of order, an unknown key with a nested value and a blank inside the base64 must all
  // leave the result unchanged.
  EXPECT_EQ(read_ok<CellPicture>(R"({"alt": "", "x": [{}], "mime": "image/png", "data": "AQ ID"})",
                                 CellPicture::read_json),
            three);
  EXPECT_EQ(read_ok<CellPicture>(R"({"data": "Q Q = =", "mime": "m", "alt": "x"})", CellPicture::read_json)
                .bytes()[0],
            0x41);
}

TEST(CellPictureJsonTest, ReaderErrors) {
  // An empty string counts as present, so only an absent key is a missing field. A repeated known
  // key is an error, although unknown keys are skipped.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"data": "AQ*D", "mime": "image/png", "alt": ""})", "invalid base64"},
      {R"({"mime": "image/png", "alt": ""})", "missing field `data`"},
      {R"({"data": "", "alt": ""})", "missing field `mime`"},
      {R"({"data": "", "mime": ""})", "missing field `alt`"},
      {R"(["AQID", "image/png"])", "invalid length 2, expected struct CellPicture with 3 elements"},
      {R"(["AQID", "image/png", "", ""])", "trailing characters"},
      {R"({"data": 5, "mime": "", "alt": ""})", "invalid type: integer `5`, expected a string"},
      {R"({"data": "", "mime": "", "alt": "", "alt": ""})", "duplicate field `alt`"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(text_error<CellPicture>(text, CellPicture::read_json), message) << text;
  }
}

TEST(CellRecordsJsonTest, ShortArrayForms) {
  // The positions are value, formula and style; null in the second means no formula.
  const Cell constant = read_ok<Cell>(R"([{"t": "Number", "v": 3}, null, 4])", Cell::read_json);
  EXPECT_FALSE(constant.formula);
  EXPECT_EQ(constant.style, 4u);
  // The style cannot be left off the end, even for an empty cell without a formula.
  EXPECT_EQ(text_error<Cell>(R"([{"t": "Empty"}, null])", Cell::read_json),
            "invalid length 2, expected struct Cell with 3 elements");

  const SavedFormula three =
      read_ok<SavedFormula>(R"j(["SUM(A1:A3)", {}, [[2, 0], [0, 0]]])j", SavedFormula::read_json);
  // The three-element form has no place for this flag, which then reads as false.
  EXPECT_FALSE(three.legacy_implicit());
  EXPECT_EQ(three.array(), core::RangeRef::make(0, 0, 2, 0));  // corners put in order
  // The JSON holds only the formula's text, yet the expression is already there after reading.
  EXPECT_TRUE(three.cached_expr());
  const SavedFormula text_only = read_ok<SavedFormula>(R"({"text": "A1+1"})", SavedFormula::read_json);
  EXPECT_TRUE(text_only.file_functions().empty());
  EXPECT_FALSE(text_only.array());
  EXPECT_TRUE(text_only.cached_expr());
  // Leaving the key out gives the default, but an explicit null is refused, unlike for array,
  // which is itself written as null.
  EXPECT_EQ(text_error<SavedFormula>(R"({"text": "1", "legacy_implicit": null})", SavedFormula::read_json),
            "invalid type: null, expected a boolean");
  EXPECT_EQ(text_error<SavedFormula>(R"({"text": "1", "file_functions": null})", SavedFormula::read_json),
            "invalid type: null, expected a map");
}

TEST(CellRecordsJsonTest, SharedFormulaIsWrittenForEachCell) {
  Sheet s("S");
  Cell a = Cell::with_formula(SavedFormula::from_text("=B1*2"));
  // Copying a cell copies the pointer, so both cells hold one formula object; the assertion below
  // makes sure of this before the text is examined.
  Cell b = a;
  ASSERT_EQ(a.formula.get(), b.formula.get());
  s.set_cell(0, 0, a);
  s.set_cell(1, 0, b);
  const std::string text = to_json(s);
  // The leading "=" is not part of the stored text.
  const std::string formula = R"("formula":{"text":"B1*2","array":null,"legacy_implicit":false})";
  const std::size_t first = text.find(formula);
  // Must stop the test on failure: npos + 1 wraps to 0, and the second search would start over
  // from the beginning.
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find(formula, first + 1), std::string::npos);
  auto back = core::json::read_document(text, Sheet::read_json);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->cell(0, 0)->formula()->text(), "B1*2");
}

}  // namespace
}  // namespace cell_records_test
}  // namespace tabloom::model
