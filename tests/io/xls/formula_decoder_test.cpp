// The BIFF8 formula decoder: a table of token arrays with the text they
// print as or the message that refuses them, then the function table and
// the tokens that resolve through the workbook's link tables.
#include "io/xls/formula_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formula/printer.h"
#include "xls_test_util.h"

namespace tabloom::io::xls {
namespace formula_decoder_test {
namespace {

using namespace testing;

// This workbook (book 0) with three sheets, an add-in book (1) with two
// names and an external book (2); names Rate (workbook), Local (sheet 2)
// and Broken (skipped).
FormulaLinks sample_links() {
  FormulaLinks links;
  links.sheet_names = {"Sheet1", "Sheet 2", "Sheet3"};
  // Name tokens count from 1, so index 1 is Rate and index 4 is the empty entry, which the decoder
  // treats as missing.
  links.defined_names = {"Rate", "Local", "Broken", ""};
  // Zero marks a name of the whole workbook. Other numbers are sheets counted from 1, so 2 places
  // Local on "Sheet 2".
  links.defined_name_sheets = {0, 2, 0, 0};
  links.skipped = {false, false, true, false};
  links.workbooks = {WorkbookLink{{}, true, false}, WorkbookLink{{"ADDIN_A", "ADDIN_B"}, false, true},
                     WorkbookLink{{"EXT"}, false, false}};
  // Each link is a book followed by its first and last sheet, all counted from 0. Link 1 spans
  // Sheet1 to Sheet3, link 2 stands for a deleted sheet, links 3 and 4 lead to the add-in and
  // external books, link 5 points past the three sheets, and link 6 names a book that does not
  // exist. Tests use these positions as token operands, so append new links rather than inserting
  // them.
  links.sheet_links = {SheetLink{0, 0, 0}, SheetLink{0, 0, 2}, SheetLink{0, 0xFFFF, 0xFFFF},
                       SheetLink{1, 0, 0}, SheetLink{2, 0, 0}, SheetLink{0, 3, 3},
                       SheetLink{7, 0, 0}};
  return links;
}

// Folds both outcomes into one string so that a table can expect either: a refused formula gives
// "!" and its message, an accepted one its printed text without a leading equals sign. The extra
// bytes hold the data that array and memory-area tokens keep outside the token stream.
std::string decode(const Bytes& tokens, const Bytes& extra = {}, std::uint32_t row = 0, std::uint32_t col = 0,
                   FormulaContext context = FormulaContext::Cell) {
  // Built once and shared by all calls, hence const. A test that needs other links makes its own
  // copy and calls the decoder directly.
  static const FormulaLinks links = sample_links();
  DecodeResult r = decode_biff_formula(tokens, extra, row, col, context, links);
  if (!r.ok()) return "!" + std::string(r.error());
  return formula::print_formula(*r);
}

Bytes num(double v) { return B().u8(0x1F).f64(v); }
// The operand is an unsigned 16-bit number, so 65535 is the largest integer this token can carry.
Bytes integer(std::uint16_t v) { return B().u8(0x1E).u16(v); }
// The column field holds the column in its low bits and the relative flags in its top two. Another
// id selects a different operand class, such as 0x44, or the 0x2C form whose relative parts are
// offsets from the base cell.
Bytes ref(std::uint16_t row, std::uint16_t col_field, std::uint8_t id = 0x24) {
  return B().u8(id).u16(row).u16(col_field);
}
// Both rows come before both columns, and each column field carries its own relative flags.
Bytes area(std::uint16_t r1, std::uint16_t r2, std::uint16_t c1, std::uint16_t c2, std::uint8_t id = 0x25) {
  return B().u8(id).u16(r1).u16(r2).u16(c1).u16(c2);
}
// This form carries no argument count, so the decoder must take it from the function table. That
// is why SUM, whose count varies, is refused in this form.
Bytes func(std::uint16_t id) { return B().u8(0x21).u16(id); }
// The count covers all operands taken from the stack. For function 255 that includes the
// function's name, so a count of 2 leaves one real argument.
Bytes funcvar(std::uint8_t count, std::uint16_t id) { return B().u8(0x22).u8(count).u16(id); }
Bytes name(std::uint32_t index) { return B().u8(0x23).u32(index); }
// The link counts from 0 into the sheet links, while the name index counts from 1, so namex(3, 1)
// reaches ADDIN_A through the add-in book.
Bytes namex(std::uint16_t link, std::uint32_t index) { return B().u8(0x39).u16(link).u32(index); }
Bytes ref3d(std::uint16_t link, std::uint16_t row, std::uint16_t col) {
  return B().u8(0x3A).u16(link).u16(row).u16(col);
}
// 0x8000 makes the row relative and 0x4000 the column. With 0x8000 alone, column 1 prints as $B
// and its row without a dollar sign.
constexpr std::uint16_t kRel = 0xC000;  // row and column relative

// The expected text follows decode(), so a leading "!" means that the formula must be refused with
// that message.
struct Case {
  const char* what;
  Bytes tokens;
  std::string expected;
  Bytes extra = {};
};

// Tokens arrive in postfix order: 1, 2, add, 3, multiply becomes (1+2)*3. The tree must end with
// exactly one operand, so an empty array and a leftover operand both fail.
TEST(XlsFormulaDecoder, TokenTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Parentheses that the stream leaves out are printed where precedence needs them. Space,
  // volatile and choose attributes are consumed without a trace, while the sum attribute wraps the
  // operand before it in SUM. Array sizes are stored less one, columns first, so 1 and 1 announce
  // a 2 by 2 array. The extra data is read in token order: in "mem area then area", the memory
  // token must consume its one 8-byte rectangle before the array token can find its {4}.
  const std::vector<Case> cases = {
      {"empty", {}, "!malformed formula (operand missing)"},
      {"two operands", cat({integer(1), integer(2)}), "!malformed formula (unused operands)"},
      {"one operand for +", cat({integer(1), B().u8(0x03)}), "!malformed formula (operand missing)"},
      {"operators", cat({integer(1), integer(2), B().u8(0x03), integer(3), B().u8(0x05)}), "(1+2)*3"},
      {"comparison", cat({ref(0, 0xC000), integer(2), B().u8(0x0E)}), "A1<>2"},
      {"concat",
       cat({B().u8(0x17).u8(2).u8(0).ascii("ab"), B().u8(0x17).u8(1).u8(1).u16(0x416), B().u8(0x08)}),
       "\"ab\"&\"\xD0\x96\""},
      {"range union intersect", cat({ref(0, 0), ref(1, 1), B().u8(0x11), ref(2, 2), B().u8(0x10)}),
       "($A$1:$B$2,$C$3)"},
      {"union argument", cat({ref(0, 0), ref(2, 2), B().u8(0x10), funcvar(1, 4)}), "SUM(($A$1,$C$3))"},
      {"no parenthesis tokens",
       cat({integer(2), integer(3), B().u8(0x07), B().u8(0x13), integer(1), integer(2), integer(4),
            B().u8(0x04), B().u8(0x04), B().u8(0x06)}),
       "-(2^3)/(1-(2-4))"},
      {"unary", cat({integer(5), B().u8(0x14), B().u8(0x13), B().u8(0x15), B().u8(0x12)}), "+(-5%)"},
      {"percent of a negation", cat({integer(5), B().u8(0x13), B().u8(0x14)}), "(-5)%"},
      {"bool error int", cat({B().u8(0x1D).u8(2), B().u8(0x1C).u8(0x07), integer(65535), funcvar(3, 1)}),
       "IF(TRUE,#DIV/0!,65535)"},
      {"missing argument", cat({ref(0, kRel), B().u8(0x16), integer(2), funcvar(3, 1)}), "IF(A1,,2)"},
      {"unknown error constant", B().u8(0x1C).u8(0x08), "!unknown error constant"},
      {"nan", num(nan), "!invalid number constant"},
      {"value class", ref(2, kRel | 1, 0x44), "B3"},
      {"class 0xA4", ref(2, kRel | 1, 0xA4), "B3"},
      {"0x84", ref(2, 1, 0x84), "!unknown formula token"},
      {"unknown 0x00", B().u8(0x00), "!unknown formula token"},
      {"exp", testing::ptg_exp(0, 0), "!nested shared or array formula reference"},
      {"tbl", B().u8(0x02).u16(0).u16(0), "!what-if data tables"},
      {"natural language", B().u8(0x18), "!natural-language formulas"},
      // Functions without arguments in every class of the fixed and the
      // variable-count forms stay calls.
      {"TRUE fixed", func(34), "TRUE()"},
      {"FALSE fixed value class", B().u8(0x41).u16(35), "FALSE()"},
      {"NA fixed array class", B().u8(0x61).u16(10), "NA()"},
      {"TRUE variable", funcvar(0, 34), "TRUE()"},
      {"FALSE variable value class", B().u8(0x42).u8(0).u16(35), "FALSE()"},
      {"NA variable array class", B().u8(0x62).u8(0).u16(10), "NA()"},
      {"truncated", B().u8(0x1F).u8(1), "!truncated formula"},
      {"volatile attribute", cat({B().u8(0x19).u8(0x01).u16(0), func(63)}), "RAND()"},
      {"space attribute", cat({B().u8(0x19).u8(0x40).u16(0x0100), integer(1)}), "1"},
      {"choose attribute",
       cat({integer(1), B().u8(0x19).u8(0x04).u16(2).u16(0).u16(0).u16(0), integer(7), B().u8(0x03)}), "1+7"},
      {"sum attribute", cat({area(0, 2, kRel, kRel), B().u8(0x19).u8(0x10).u16(0)}), "SUM(A1:A3)"},
      {"ref error", cat({B().u8(0x2A).u32(0), B().u8(0x2B).u32(0).u32(0), B().u8(0x03)}), "#REF!+#REF!"},
      {"3d ref errors", cat({B().u8(0x3C).u16(0).u32(0), B().u8(0x3D).u16(0).u32(0).u32(0), B().u8(0x03)}),
       "#REF!+#REF!"},
      {"whole columns", area(0, 65535, 2, 3), "$C:$D"},
      {"whole rows", area(4, 9, 0, 255), "$5:$10"},
      {"whole sheet", area(0, 65535, 0, 255), "$A:$IV"},
      {"relative area", area(0, 1, kRel, kRel | 1), "A1:B2"},
      {"mem area then area",
       cat({B().u8(0x26).u32(0).u16(0), area(0, 1, 0, 0), B().u8(0x20).u32(0).u16(0).u8(0), B().u8(0x03)}),
       "$A$1:$A$2+{4}", B().u16(1).u32(0).u32(0).u8(0).u16(0).u8(1).f64(4)},
      {"mem tokens",
       cat({B().u8(0x27).u32(0).u16(0), B().u8(0x28).u32(0).u16(0), B().u8(0x29).u16(3), integer(1)}), "1"},
      {"array", B().u8(0x20).u32(0).u16(0).u8(0), "{1,\"x\";TRUE,#N/A}",
       B().u8(1)
           .u16(1)
           .u8(1)
           .f64(1)
           .u8(2)
           .u16(1)
           .u8(0)
           .ascii("x")
           .u8(4)
           .u8(1)
           .u32(0)
           .u16(0)
           .u8(0)
           .u8(0x10)
           .u8(0x2A)
           .u32(0)
           .u16(0)
           .u8(0)},
      {"array bad element", B().u8(0x20).u32(0).u16(0).u8(0), "!unknown array constant value",
       B().u8(0).u16(0).u8(0x08)},
      {"array truncated", B().u8(0x20).u32(0).u16(0).u8(0), "!truncated formula", B().u8(0).u16(0).u8(1)},
      {"fixed function", cat({ref(0, kRel), func(15)}), "SIN(A1)"},
      {"fixed variable function", cat({ref(0, kRel), func(4)}), "!unknown function argument count"},
      {"fixed 202", cat({ref(0, kRel), func(202)}), "!unknown function"},
      {"fixed 255", func(255), "!unknown function"},
      {"fixed too few", func(39), "!malformed formula (argument missing)"},
      {"var sum", cat({integer(1), integer(2), funcvar(2, 4)}), "SUM(1,2)"},
      {"var and", funcvar(0, 36), "AND()"},
      {"var macro", cat({integer(1), funcvar(1, 0x8000 | 4)}), "!macro sheet commands"},
      {"var too few", cat({integer(1), integer(2), funcvar(5, 4)}), "!malformed formula (argument missing)"},
      {"var unknown", cat({integer(1), funcvar(1, 380)}), "!unknown function"},
      {"udf iferror", cat({namex(3, 1), ref(0, kRel), funcvar(2, 255)}), "ADDIN_A(A1)"},
      {"udf through ref", cat({ref(0, kRel), ref(0, kRel), funcvar(2, 255)}),
       "!function call through an expression"},
      {"udf no args", funcvar(0, 255), "!malformed function call"},
  };
  // The label identifies the failing row, since all rows share this one assertion.
  for (const Case& c : cases) EXPECT_EQ(decode(c.tokens, c.extra), c.expected) << c.what;
}

// A file prefix is removed once and only in its exact lower-case spelling: _xlfn.IFERROR becomes
// IFERROR, _XLFN.X stays whole, and _xlfn._xlws.Y keeps its second prefix.
TEST(XlsFormulaDecoder, UserDefinedFunctionsLoseTheirFilePrefix) {
  FormulaLinks links = sample_links();
  // The names replace those of the add-in book, which link 3 reaches, so the indexes 1 to 5 below
  // follow this order.
  links.workbooks[1].external_names = {"_xlfn.IFERROR", "_xlws.FILTER", "MYFUNC", "_XLFN.X", "_xlfn._xlws.Y"};
  const std::vector<std::pair<std::uint32_t, std::string>> cases = {
      {1, "IFERROR(A1)"}, {2, "FILTER(A1)"}, {3, "MYFUNC(A1)"}, {4, "_XLFN.X(A1)"}, {5, "_xlws.Y(A1)"}};
  for (const auto& [index, expected] : cases) {
    DecodeResult r = decode_biff_formula(cat({namex(3, index), ref(0, kRel), funcvar(2, 255)}), {}, 0, 0,
                                         FormulaContext::Cell, links);
    ASSERT_TRUE(r.ok()) << expected;
    // The name is read from the tree instead of the printed text, so the printer has no influence
    // on it. The fixed "(A1)" is appended just to match the table.
    const auto* fn = r->get_if<formula::FunctionNode>();
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->name + "(A1)", expected);
  }
}

// In the 0x2C and 0x2D tokens a relative part is an offset added to the base cell, and an absolute
// part is the position itself. The base row and column passed to decode() count from 0.
TEST(XlsFormulaDecoder, RelativeReferencesTakeTheBaseCell) {
  // Offsets wrap at the size of the sheet: 0xFFFF plus row 5 gives row 4 counted from 0, printed
  // as 5.
  EXPECT_EQ(decode(ref(0xFFFF, kRel, 0x2C), {}, 5, 0), "A5");
  // Columns wrap at 256: 255 plus 3 is 258, which leaves 2, the column C.
  EXPECT_EQ(decode(ref(0, kRel | 255, 0x2C), {}, 0, 3), "C1");
  // Only the row is relative here, so 2 plus 10 gives row 13 as printed, while the column stays at
  // $B.
  EXPECT_EQ(decode(ref(2, 0x8000 | 1, 0x2C), {}, 10, 10), "$B13");
  EXPECT_EQ(decode(ref(2, 1, 0x2C), {}, 10, 10), "$B$3");
  EXPECT_EQ(decode(area(0, 1, kRel, kRel | 1, 0x2D), {}, 3, 2), "C4:D5");
  // Plain PtgRef takes no offset.
  EXPECT_EQ(decode(ref(0, kRel), {}, 10, 10), "A1");
}

TEST(XlsFormulaDecoder, DepthAndSizeLimits) {
  Bytes nested = integer(1);
  // The number inside 255 parenthesis tokens is the deepest formula accepted. One more token,
  // added below, passes the limit.
  for (int i = 0; i < 255; ++i) nested = cat({nested, B().u8(0x15)});
  EXPECT_EQ(decode(nested), "(" + std::string(254, '(') + "1" + std::string(255, ')'));
  EXPECT_EQ(decode(cat({nested, B().u8(0x15)})), "!formula nested too deeply");
  EXPECT_EQ(decode(Bytes(16'385, 0x16)), "!formula too long");
  // 16,384 bytes pass the length check and fail later, because each byte leaves a missing argument
  // as an operand. The different message shows that the limit itself is still allowed.
  EXPECT_EQ(decode(Bytes(16'384, 0x16)), "!malformed formula (unused operands)");
  const Bytes big_array = B().u8(0x20).u32(0).u16(0).u8(0);
  B elements;
  // Sizes are stored less one, so this is 256 columns by 256 rows, or 65,536 elements.
  elements.u8(255).u16(255);
  // An empty element still takes nine bytes, its type byte and eight of padding, so the loop must
  // write them all or the array would be truncated.
  for (int i = 0; i < 65'536; ++i) elements.u8(0).u32(0).u32(0);
  EXPECT_EQ(decode(big_array, elements).substr(0, 3), "{,,");
  // One more row makes 65,792 elements. No element data follows, so getting this message instead
  // of the truncation one shows that the size is checked before any element is read.
  EXPECT_EQ(decode(big_array, B().u8(255).u16(256)), "!array constant too large");
}

// A link to a sheet that is deleted or past the end still decodes, as #REF!, while a missing link
// or book refuses the whole formula. The "truncated 3d" row uses link 9, which does not exist, yet
// reports truncation: the token's operands are read in full before the link is looked up.
TEST(XlsFormulaDecoder, NamesAndThreeDimensionalReferences) {
  const std::vector<Case> cases = {
      {"name", cat({name(1), integer(2), B().u8(0x05)}), "Rate*2"},
      {"name 0", name(0), "!reference to a missing defined name"},
      {"name past end", name(5), "!reference to a missing defined name"},
      {"empty name", name(4), "!reference to a missing defined name"},
      {"skipped name", name(3), "!defined names YXO Sheets skipped"},
      {"single sheet", ref3d(0, 0, 0), "Sheet1!$A$1"},
      {"span", ref3d(1, 0, kRel), "Sheet1:Sheet3!A1"},
      {"deleted sheet", ref3d(2, 0, 0), "#REF!"},
      {"sheet past end", ref3d(5, 0, 0), "#REF!"},
      {"addin book", ref3d(3, 0, 0), "!references to other workbooks (external links)"},
      {"external book", ref3d(4, 0, 0), "!references to other workbooks (external links)"},
      {"missing sheet link", ref3d(9, 0, 0), "!reference to a missing sheet link"},
      {"missing book", ref3d(6, 0, 0), "!reference to a missing workbook link"},
      {"area 3d", B().u8(0x3B).u16(0).u16(0).u16(9).u16(0).u16(1), "Sheet1!$A$1:$B$10"},
      {"truncated 3d", B().u8(0x3A).u16(9).u16(0), "!truncated formula"},
      {"addin name", namex(3, 1), "ADDIN_A"},
      {"addin name 0", namex(3, 0), "!invalid name index"},
      {"addin name 3", namex(3, 3), "!reference to a missing name"},
      {"external name", namex(4, 1), "!names in other workbooks (external links)"},
      {"missing name link", namex(9, 1), "!reference to a missing name link"},
      {"missing book for name", namex(6, 1), "!reference to a missing workbook link"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.tokens, c.extra), c.expected) << c.what;
}

// A name of this workbook reached through its own SUPBOOK counts NAME
// records: a sheet-level name is qualified by its sheet, as another sheet
// refers to it.
TEST(XlsFormulaDecoder, OwnBookNameReferencesResolveThroughTheDefinedNames) {
  EXPECT_EQ(decode(namex(0, 1)), "Rate");
  // Local belongs to the second sheet, and the quotes are there because that sheet's name contains
  // a space.
  EXPECT_EQ(decode(namex(0, 2)), "'Sheet 2'!Local");
  EXPECT_EQ(decode(namex(0, 3)), "!defined names YXO Sheets skipped");
  // A skipped name refuses a cell formula, but inside the definition of another name the reference
  // is kept by its name.
  EXPECT_EQ(decode(namex(0, 3), {}, 0, 0, FormulaContext::Name), "Broken");
  EXPECT_EQ(decode(namex(0, 9)), "!reference to a missing name");
}

TEST(XlsFormulaDecoder, NameContext) {
  // The name token follows the same rule as the link form above: in the context of a name, the
  // skipped Broken is accepted.
  EXPECT_EQ(decode(name(3), {}, 0, 0, FormulaContext::Name), "Broken");
  // A relative 3-D reference in a name keeps its stored numbers, relative.
  EXPECT_EQ(decode(ref3d(0, 0xFFFF, kRel), {}, 0, 0, FormulaContext::Name), "Sheet1!A65536");
  // With a base row of 3, the stored 0xFFFF acts as an offset of -1 and wraps to row 2 counted
  // from 0, printed as 3. The next check shows that a cell formula ignores the base for the same
  // token.
  EXPECT_EQ(decode(ref3d(0, 0xFFFF, kRel), {}, 3, 0, FormulaContext::Name), "Sheet1!A3");
  EXPECT_EQ(decode(ref3d(0, 0xFFFF, kRel), {}, 3, 0, FormulaContext::Cell), "Sheet1!A65536");
}

TEST(XlsFunctionTable, RowsAndGaps) {
  EXPECT_EQ(biff_function(0)->name, "COUNT");
  EXPECT_EQ(biff_function(379)->name, "RTD");
  EXPECT_EQ(biff_function(15)->arg_count, 1);
  // 255 is not a real count but the mark for a variable number of arguments.
  EXPECT_EQ(biff_function(4)->arg_count, 255);
  EXPECT_EQ(biff_function(219)->name, "ADDRESS");
  // Function 255 is absent from the table although decoding accepts it as the user-defined call,
  // so it needs handling of its own. 0x8004 shows that the lookup does not strip the macro bit to
  // find SUM.
  for (std::uint16_t gap : {202, 203, 217, 218, 249, 250, 255, 333, 380, 0x8004})
    EXPECT_FALSE(biff_function(gap)) << gap;
  int rows = 0;
  int variable = 0;
  // The counter is wider than the 16-bit id, because a 16-bit one would wrap to 0 before reaching
  // 0x10000 and the loop would not end.
  for (std::uint32_t id = 0; id < 0x10000; ++id) {
    if (auto f = biff_function(static_cast<std::uint16_t>(id))) {
      ++rows;
      variable += f->arg_count == 255;
    }
  }
  // These totals cover the whole id range, so a lost or added row shows up even where no check
  // names it. The second total also catches a function switched between a fixed and a variable
  // count.
  EXPECT_EQ(rows, 372);
  EXPECT_EQ(variable, 162);
}

}  // namespace
}  // namespace formula_decoder_test
}  // namespace tabloom::io::xls
