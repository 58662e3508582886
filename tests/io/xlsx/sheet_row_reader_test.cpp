// The rows of a worksheet read straight from the pull reader against the
// same rows read through the element tree: values, styles, formulas, row
// records, warnings and the handling of damaged text must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>
#include <utility>

#include "io/read_cancel.h"
#include "io/xlsx/sheet_data.h"
#include "sheet_test_util.h"
#include "support/text_pieces.h"

namespace tabloom::io::xlsx {
namespace sheet_row_reader_test {
namespace {

using testing::SheetFixture;
using testing::worksheet;

// What one read leaves behind.
struct Outcome {
  // A failed read leaves the root empty and sets the error text. The sheet, the counters and the
  // warnings are filled in either case, so what a damaged text leaves behind can be compared as
  // well.
  bool ok = false;
  std::string error;
  XmlElement root;
  model::Sheet sheet;
  std::uint64_t rows_seen = 0;
  std::uint64_t dropped = 0;
  std::uint32_t next_row = 0;
  std::vector<std::string> warnings;
};

// Elements is the yardstick: it builds the element tree, and the other two must match it. Direct
// reads the whole text at once, Streamed gets it in pieces.
enum class Path { Direct, Elements, Streamed };

// Streamed reads go through a window of `window` bytes.
Outcome read_with(Path path, std::string_view text, bool rows_whole = true, std::size_t window = 0) {
  // The empty worksheet serves only to get a context. The text under test never goes into the
  // fixture's package but straight to the reader.
  auto fixture = SheetFixture::of(worksheet(""));
  WorkbookReadContext& context = fixture.context();
  // Two shared strings, so a cell with index 7 points past the table. The styles are numbers no
  // file index equals, apart from 0: s="1" must come out as 7 and s="2" as 9, which shows that the
  // index was mapped and not copied.
  context.shared_strings = {core::Value::text("zero"), core::Value::text("one")};
  context.xf_styles = {0, 7, 9};
  Outcome out;
  out.sheet = model::Sheet::new_named("Data");
  SheetDataState state;
  // Chooses between storing a row's cells together and storing each one as it is read. Both must
  // leave the same sheet.
  state.store_rows_whole = rows_whole;
  // The pieces are built on each path but used only by the streamed one. A window of 0 means that
  // no streaming was asked for, and the piece size is then set to 1.
  tabloom::testing::TextPieces pieces(text, window == 0 ? 1 : window);
  // All three readers take the same context, sheet and state, so a difference in the outcome can
  // come only from how the text was read.
  auto read = path == Path::Direct     ? read_sheet_xml(context, text, out.sheet, state)
              : path == Path::Streamed ? read_sheet_stream(context, pieces, out.sheet, state, window)
                                       : read_sheet_xml_elements(context, text, out.sheet, state);
  out.ok = read.ok();
  if (read.ok()) {
    out.root = std::move(read).value();
  } else {
    out.error = read.error().text;
  }
  // Taken after success and failure alike: the readers must also agree on how far they came before
  // they gave up.
  out.rows_seen = state.rows_seen;
  out.dropped = state.dropped;
  out.next_row = state.next_row;
  out.warnings = context.warnings.texts();
  return out;
}

// Compares everything a read leaves, not just the cells. Roots and sheets are compared inside
// EXPECT_TRUE, which prints no more than true or false, so the cell count is checked once more on
// its own to give a number when the sheets differ.
void expect_same_outcome(const Outcome& direct, const Outcome& elements) {
  EXPECT_EQ(direct.ok, elements.ok);
  EXPECT_EQ(direct.error, elements.error);
  EXPECT_TRUE(direct.root == elements.root);
  EXPECT_TRUE(direct.sheet == elements.sheet);
  EXPECT_EQ(direct.sheet.cells.len(), elements.sheet.cells.len());
  EXPECT_EQ(direct.rows_seen, elements.rows_seen);
  EXPECT_EQ(direct.dropped, elements.dropped);
  EXPECT_EQ(direct.next_row, elements.next_row);
  EXPECT_EQ(direct.warnings, elements.warnings);
}

// The direct reader, and the streamed one through each window, read as the
// element tree does.
void expect_same(std::string_view text, std::string_view label,
                 std::initializer_list<std::size_t> windows = {1, 2, 5, 64, 4096}) {
  // The tree is read once and serves as the reference for the direct read and for each window.
  const Outcome elements = read_with(Path::Elements, text);
  SCOPED_TRACE(label);
  expect_same_outcome(read_with(Path::Direct, text), elements);
  // Small windows put an edge inside tags, references and multi-byte characters. The large ones
  // can hold several rows and test the ordinary case.
  for (const std::size_t window : windows) {
    SCOPED_TRACE(::testing::Message() << "streamed through " << window << " bytes");
    expect_same_outcome(read_with(Path::Streamed, text, true, window), elements);
  }
}

// Rows and cells of every kind the reader meets, with prefixes, references,
// line ends, comments, CDATA, stray elements and a row nested in a row.
const std::string kVaried = worksheet(
    "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><cols><col min=\"1\" max=\"2\" width=\"20\" "
    "customWidth=\"1\"/></cols><sheetData>\r\n"
    "<row r=\"1\" ht=\"30\" customHeight=\"1\" hidden=\"true\" outlineLevel=\" 9 \" collapsed=\"t\" "
    "customFormat=\"1\" s=\"2\" spans=\"1:3\">\n"
    "  <c r=\"A1\" s=\"1\"><v>1.5</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c t=\"s\"><v>7</v></c>\n"
    "  <c r=\"D1\" t=\"str\"><v>a&amp;b&#x41;&unknown;\r\nline</v></c>"
    "<c r=\"E1\" t=\"inlineStr\"><is><t>in</t><r><t xml:space=\"preserve\"> line</t></r></is></c>"
    "<c r=\"F1\" t=\"b\"><v> 1 </v></c><c r=\"G1\" t=\"e\"><v>#DIV/0!</v></c>"
    "<c r=\"H1\" t=\"d\"><v>2024-02-29T12:00:00</v></c><c r=\"I1\"><v><![CDATA[4]]>2</v><v>9</v></c>"
    "<c r=\"J1\"><v>not a number</v></c><c r=\"K1\"><!-- note --><v>1e400</v></c>"
    "</row>"
    "<x:row xmlns:x=\"urn:x\" x:r=\"3\" xmlns:r=\"urn:r\"><x:c x:r=\"A3\" x:s=\"2\" xmlns:s=\"urn:s\"><x:v>3</x:v></x:c>"
    "<c r=\"B3\"><f>A3*2</f><v>6</v></c><c r=\"C3\"><f t=\"shared\" ref=\"C3:C5\" si=\"0\">A3+1</f><v>4</v></c>"
    "<c><v>after</v><extLst><ext><v>inner</v></ext></extLst></c></x:row>"
    "<row><c r=\"C4\"><f t=\"shared\" si=\"0\"/><v>5</v></c><c r=\"D4\"><f t=\"shared\" si=\"4\"/></c>"
    "<c r=\"E4\" cm=\"1\"><f t=\"array\" ref=\"E4:F5\">SEQUENCE(2,2)</f><v>1</v></c><c r=\"F4\"><v>2</v></c>"
    "<c r=\"G4\"><f t=\"array\" ref=\"G4:H4\">{1,2}</f><v>1</v></c><c r=\"H4\"><v>2</v></c>"
    "<c r=\"I4\"><f t=\"dataTable\" ref=\"I4\"/><v>3</v></c><c r=\"J4\" vm=\"1\"><v>4</v></c>"
    "<c r=\"K4\"><f>SUM(</f><v>0</v></c><c r=\"L4\"><f x:t=\"normal\" t=\"shared\" xmlns:x=\"urn:x\">"
    "A4&amp;<x>junk</x><![CDATA[\"a\"]]>&amp;\"b\"</f><f>2</f></c><c r=\"?\"><v>1</v></c><c r=\"XFE4\"><v>1</v></c><c/>"
    "<row r=\"9\"><c t=\"str\"><v>nested</v></c></row><c><v>after nested</v></c></row>"
    "<row r=\"0\"><c><v>1</v></c></row><row r=\"1048577\"><c><v>1</v></c></row>"
    "<row r=\"12\" s=\"1\"/><row r=\"13\" customFormat=\"1\" s=\"1\"/>text &amp; more<?pi x?>"
    "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells>"
    "<extLst><ext><row r=\"20\"><c><v>20</v></c></row></ext></extLst>");

TEST(SheetRowReader, VariedSheetReadsAsThroughTheElementTree) {
  // Agreement alone would also hold if all readers made the same mistake, so some cells are
  // checked below against fixed values.
  expect_same(kVaried, "whole");
  const Outcome direct = read_with(Path::Direct, kVaried);
  EXPECT_TRUE(direct.ok);
  const auto a1 = direct.sheet.cell(0, 0);
  ASSERT_TRUE(a1.has_value());
  EXPECT_EQ(a1->value(), core::Value::number(1.5));
  // The file says s="1", which the test's style table maps to 7.
  EXPECT_EQ(a1->style(), 7u);
  // Known references are decoded, an unknown one stays as written, and the line end "\r\n" becomes
  // "\n".
  EXPECT_EQ(testing::value_at(direct.sheet, "D1"), core::Value::text("a&bA&unknown;\nline"));
  // The text of an inline string is its own text joined with that of its runs, the leading space
  // of the run included.
  EXPECT_EQ(testing::value_at(direct.sheet, "E1"), core::Value::text("in line"));
  // CDATA and plain text in one value are joined, 4 and 2 giving 42. The second value element of
  // the cell is ignored.
  EXPECT_EQ(testing::value_at(direct.sheet, "I1"), core::Value::number(42));
  // Row, cell, value and their attributes carry a prefix here and are matched by their local
  // names.
  EXPECT_EQ(testing::value_at(direct.sheet, "A3"), core::Value::number(3));
  // The shared formula was written in C3 as A3+1 and moves down one row with the cell.
  EXPECT_EQ(testing::formula_at(direct.sheet, "C4"), "A4+1");
  // Only the formula's own character data counts: the text inside the stray element is left out,
  // the CDATA is kept, and a second formula element changes nothing.
  EXPECT_EQ(testing::formula_at(direct.sheet, "L4"), "A4&\"a\"&\"b\"");
  // Rows anywhere are read, as the tree streams them: nested, and in extLst.
  EXPECT_EQ(testing::value_at(direct.sheet, "A9"), core::Value::text("nested"));
  EXPECT_EQ(testing::value_at(direct.sheet, "A20"), core::Value::number(20));
  EXPECT_EQ(direct.root.children.size(), 5u);  // sheetPr, cols, sheetData, mergeCells, extLst
}

// Cuts the text at each byte, from nothing at all up to the whole. This puts the end inside each
// tag, reference and comment of the varied sheet once.
TEST(SheetRowReader, EveryTruncationReadsAsThroughTheElementTree) {
  for (std::size_t size = 0; size <= kVaried.size(); ++size) {
    // Each cut costs four reads of the text: the tree, the direct reader and two windows. With one
    // cut a byte the time grows with the square of the length, so keep the window list short here.
    expect_same(std::string_view(kVaried).substr(0, size), "cut at " + std::to_string(size), {1, 7});
  }
}

TEST(SheetRowReader, DamageReadsAsThroughTheElementTree) {
  // Two sound rows come before the damage in each case, so the readers have something to keep, and
  // must keep the same of it.
  const std::string rows = "<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c><v>2</v></c></row>";
  // No case says whether the read should fail. What is tested is that the readers agree, down to
  // the error text and the number of rows seen.
  const struct Case {
    std::string name;
    std::string text;
  } cases[] = {
      {"invalid UTF-8 in a value", rows + "<row><c><v>\xff</v></c></row>"},
      {"invalid UTF-8 between cells", rows + "<row><c><v>3</v></c>\xc3</row>"},
      {"invalid UTF-8 in an unknown reference", rows + "<row><c><v>&a\xff;</v></c></row>"},
      {"invalid UTF-8 in a formula", rows + "<row><c><f>A1\xfe</f></c></row>"},
      {"invalid UTF-8 in an attribute", rows + "<row r=\"3\xff\"><c s=\"\xfe\"><v>3</v></c></row>"},
      {"a lone '<' in a row", rows + "<row><c><v>3</v></c>< </row>"},
      {"an unclosed attribute", rows + "<row><c r=\"A3><v>3</v></c></row>"},
      {"a document type inside a row", rows + "<row><!DOCTYPE x></row>"},
      {"an unclosed comment", rows + "<row><c><v>3</v><!-- </c></row>"},
      {"end tags without starts", rows + "</x></y><row><c><v>3</v></c></row></sheetData>"},
      {"a row without an end", rows + "<row r=\"5\"><c><v>5</v></c><c><f>1+"},
  };
  for (const Case& c : cases) {
    // Each case is read twice, with the sheetData element closed and then without its end tag, so
    // the reader also meets damage in a text whose structure is never completed.
    expect_same(worksheet("<sheetData>" + c.text + "</sheetData>"), c.name);
    expect_same(worksheet("<sheetData>" + c.text), c.name + ", cut");
  }
}

// Values and formulas are most often one run of plain characters, taken
// where they stand; every other make-up of their character data must give
// what the element tree gathers.
TEST(SheetRowReader, CharacterDataOfValuesAndFormulasReadsAsThroughTheElementTree) {
  // The mix covers the turns character data can take: tabs and line ends, references at the start,
  // middle and end, CDATA before and after plain text, a comment in between, multi-byte letters, a
  // control character, an invalid byte and numbers out of range.
  const char* const texts[] = {
      "12.5", "", "a\tb\nc", "a\r\nb", "a\rb", "x&amp;y", "&amp;x", "x&amp;", "<![CDATA[1]]>2", "1<![CDATA[2]]>",
      "1<!-- c -->2", "caf\xc3\xa9", "del\x7f", "bad\xff", "&#65;&#66;", "  7  ", "1e400", "&unknown;z",
  };
  std::string rows;
  std::uint32_t row = 1;
  for (const char* text : texts) {
    const std::string r = std::to_string(row++);
    // Each text goes into four places of its row: a text value in A, a value read as a number in
    // B, a whole formula in C, and a quoted piece in the middle of a formula in D.
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"str\"><v>" + text + "</v></c><c r=\"B" + r + "\"><v>" +
            text + "</v></c><c r=\"C" + r + "\"><f>" + text + "</f><v>1</v></c><c r=\"D" + r + "\"><f>A" + r +
            "&amp;\"" + text + "\"</f><v>2</v></c></row>";
  }
  // One sheet for all, and each text on its own (a damaged one ends the read).
  expect_same(worksheet("<sheetData>" + rows + "</sheetData>"), "all");
  row = 1;
  for (const char* text : texts) {
    const std::string r = std::to_string(row++);
    // The shared sheet ends at the invalid byte, so the four texts listed after it are reached
    // only here, where each has a sheet of its own. The second value element checks that a cell
    // still takes the first one.
    expect_same(worksheet("<sheetData><row><c t=\"str\"><v>" + std::string(text) + "</v></c><c><f>" + text +
                          "</f></c><c><v>" + text + "</v><v>9</v></c></row></sheetData>"),
                text);
  }
}

// Rows of plain cells are taken apart straight from the text; every spelling
// near the plain one (quotes, spaces, empty elements, attributes repeated or
// unknown, formulas of each kind, texts needing decoding, stray content) and
// every cut of it must read as through the element tree.
TEST(SheetRowReader, PlainRowsReadAsThroughTheElementTree) {
  // Each row strays from the plain spelling in its own way, so a quick reader that accepts too
  // much, or gives up halfway through a row and leaves something behind, differs from the tree at
  // that row.
  const std::string rows =
      "<row r=\"1\" spans=\"1:9\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c><c r='B1' t='n'><v>-0.5</v></c>"
      "<c  r=\"C1\"\n s=\"2\" ><v> 3 </v> </c><c r=\"D1\"/><c r=\"E1\"><v/></c><c r=\"F1\"></c>"
      "<c r=\"G1\"><f>A1+B1</f><v>3</v></c><c r=\"H1\"><f t=\"shared\" ref=\"H1:H3\" si=\"0\">A1*2</f><v>2</v></c>"
      "<c r=\"I1\" cm=\"1\"><f t=\"array\" ref=\"I1:I2\">SEQUENCE(2)</f><v>1</v></c>"
      "<c r=\"J1\" r=\"K1\" s=\"1\" s=\"2\"><v>1</v></c><c r=\"L1\" ph=\"1\"><v>007</v></c></row>\n"
      "<row r=\"2\"><c r=\"H2\"><f t=\"shared\" si=\"0\"/><v>4</v></c><c r=\"I2\"><v>2</v></c>"
      "<c r=\"m2\"><v>1</v></c><c r=\"$N$2\"><v>1</v></c><c r=\"O02\"><v>1</v></c><c r=\" P2 \"><v>1</v></c>"
      "<c><v>1e5</v></c><c><v>.5</v></c><c><v>5.</v></c><c><v>+3</v></c><c><v>12345678901234567890</v></c>"
      "<c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c><c t=\"str\"><v>a b</v></c></row>"
      "<row r=\"3\"><c r=\"H3\"><f t=\"shared\" si=\"0\"></f><v>6</v></c><c r=\"I3\"><v>1</v><v>2</v></c></row>"
      "<row r=\"4\"><c r=\"A4\"><v>1</v></x></c><c r=\"B4\"><v>2</v></c></row>"
      "<row r=\"5\"><c r=\"A&amp;5\"><v>1</v></c></row><row r=\"6\"><c r=\"A6\" s=\"1\t\"><v>1</v></c></row>"
      "<row r=\"7\"><c r=\"A7\" t=\"str\"><v>x &gt; y</v></c><c r=\"B7\"><f>A7&amp;\"!\"</f></c></row>"
      "<row r=\"8\"><c r=\"A8\" x:s=\"1\" xmlns:x=\"urn:x\"><v>1</v></c></row>"
      "<row r=\"9\"><c r=\"A9\"><v>1</v></c><!-- c --><c r=\"B9\"><v>2</v></c></row>"
      "<row r=\"10\"><c r=\"A10\"><v>1</v></c><row r=\"11\"><c><v>11</v></c></row></row>"
      "<row r=\"12\"><c r=\"A12\"><is><t>in</t></is></c><c r=\"B12\" vm=\"1\"><v>4</v></c></row>"
      "<row r=\"13\"><c r=\"A13\"s=\"1\"><v>1</v></c><c r=\"B13\" / ><v>2</v></c></row>"
      "<row r=\"14\"><c r=\"A14\"><f ref=\"A14\" t=\"normal\">1+1</f><v>2</v></c>\r\n<c r=\"B14\"><v>\t2\n</v></c></row>"
      "<row r=\"15\"><c r=\"A15\"><v>1</v ></c></row><row r=\"16\"><c r=\"A16\"><v>1</v></c></row >"
      "<row r=\"17\"><c r=\"A17\" t=\"str\"><v>&lt;&gt;&quot;&apos;&amp;</v></c>"
      "<c r=\"B17\"><f>IF(A17&lt;&gt;\"&amp;\",1,2)</f><v>1</v></c><c r=\"C17\" t=\"str\"><v>a&amp;b</v></c></row>"
      "<row r=\"18\"><c r=\"A18\" t=\"str\"><v>a&amp b</v></c></row><row r=\"19\"><c r=\"A19\" t=\"str\">"
      "<v>&#65;&amp;</v></c></row><row r=\"20\"><c r=\"A20\" t=\"str\"><v>&amp;&unknown;</v></c></row>"
      // References in attribute values; a quote inside the other quotes and DEL; a letter beyond ASCII.
      "<row r=\"21\"><c r=\"B&#50;1\"><v>1</v></c><c r=\"C21\" t=\"&#115;tr\"><v>x</v></c></row>"
      "<row r=\"22\"><c r='D22' t='s\"'><v>1</v></c><c r=\"E22\" t=\"s\x7f\"><v>1</v></c></row>"
      "<row r=\"23\"><c r=\"F23\" t=\"\xc3\xa9\"><v>1</v></c></row>"
      // References that name the next column, or almost: other rows, letters rolling over, the grid's edge.
      "<row r=\"24\"><c r=\"Y24\"/><c r=\"Z24\"><v>1</v></c><c r=\"AA24\"><v>2</v></c><c r=\"AB25\"><v>3</v></c>"
      "<c r=\"AC24\"><v>4</v></c><c r=\"A24\"><v>5</v></c><c r=\"B024\"><v>6</v></c><c r=\"C2\"><v>7</v></c></row>"
      "<row r=\"25\"><c r=\"XFC25\"/><c r=\"XFD25\"><v>1</v></c><c r=\"XFE25\"><v>2</v></c><c><v>3</v></c></row>";
  const std::string sheet = worksheet("<sheetData>" + rows + "</sheetData>");
  expect_same(sheet, "plain rows");
  // Cut at each byte again, since a row that ends early must not be taken for a finished one on
  // the quick way.
  for (std::size_t size = 0; size <= sheet.size(); ++size) {
    expect_same(std::string_view(sheet).substr(0, size), "cut at " + std::to_string(size), {1, 7});
  }
  const Outcome direct = read_with(Path::Direct, sheet);
  EXPECT_TRUE(direct.ok);
  EXPECT_EQ(testing::value_at(direct.sheet, "A1"), core::Value::text("zero"));
  // This cell is written with single quotes around its attributes.
  EXPECT_EQ(testing::value_at(direct.sheet, "B1"), core::Value::number(-0.5));
  // The spaces around the number in " 3 " do not keep it from being read as a number.
  EXPECT_EQ(testing::value_at(direct.sheet, "C1"), core::Value::number(3));
  // The cell gives its reference twice, J1 and then K1. The first counts.
  EXPECT_EQ(testing::value_at(direct.sheet, "J1"), core::Value::number(1));
  // H3 has only the index of the formula shared from H1, A1*2, which moves down two rows.
  EXPECT_EQ(testing::formula_at(direct.sheet, "H3"), "A3*2");
  // The five references XML defines by itself, decoded in one value.
  EXPECT_EQ(testing::value_at(direct.sheet, "A17"), core::Value::text("<>\"'&"));
  EXPECT_EQ(testing::formula_at(direct.sheet, "B17"), "IF(A17<>\"&\",1,2)");
  // After Z the next column is AA, so the step from one reference to the next has to carry over
  // into a second letter.
  EXPECT_EQ(testing::value_at(direct.sheet, "AA24"), core::Value::number(2));
  // This cell stands inside row 24 but names row 25. Its reference decides, not the row around it.
  EXPECT_EQ(testing::value_at(direct.sheet, "AB25"), core::Value::number(3));
  // The cell behind it names row 24 again and must not be drawn along into row 25.
  EXPECT_EQ(testing::value_at(direct.sheet, "AC24"), core::Value::number(4));
  // XFD is the last column of the grid. The cells after it, one naming XFE and one without a
  // reference, have no column to go to.
  EXPECT_EQ(testing::value_at(direct.sheet, "XFD25"), core::Value::number(1));
}

// A window's edge may fall anywhere in a row: inside a plain row taken
// apart from the text, inside one read event by event, inside a nested row
// or an inline string, inside the sheet-level elements after the rows.
TEST(SheetRowReader, EveryWindowSizeReadsAsThroughTheElementTree) {
  // A short sheet with one of each kind of content, because it is read again for each window size
  // up to its own length.
  const std::string sheet = worksheet(
      "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1.5</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\"><f t=\"shared\" ref=\"C1:C2\" si=\"0\">A1*2</f><v>3</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"str\"><v>a&amp;b<!-- c --></v></c><c r=\"C2\"><f t=\"shared\" si=\"0\"/></c>"
      "<c r=\"D2\" t=\"inlineStr\"><is><t>in</t></is></c><row r=\"7\"><c><v>7</v></c></row></row>"
      "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells>");
  // Runs to one byte more than the sheet's length, so the last windows hold the whole text exactly
  // and with room to spare.
  for (std::size_t window = 1; window <= sheet.size() + 1; ++window) {
    const Outcome elements = read_with(Path::Elements, sheet);
    SCOPED_TRACE(window);
    expect_same_outcome(read_with(Path::Streamed, sheet, true, window), elements);
  }
  // With three bytes at a time no tag of a cell fits into a window whole, and the values still
  // have to come out right.
  const Outcome streamed = read_with(Path::Streamed, sheet, true, 3);
  EXPECT_EQ(testing::value_at(streamed.sheet, "A2"), core::Value::text("a&b"));
  // The cell has a shared formula and no stored value. The formula must arrive all the same, moved
  // from A1*2 to A2*2.
  EXPECT_EQ(testing::formula_at(streamed.sheet, "C2"), "A2*2");
  EXPECT_EQ(testing::value_at(streamed.sheet, "A7"), core::Value::number(7));
  // The two children are sheetData and mergeCells, so the elements after the rows are still
  // reached when the text comes in pieces.
  EXPECT_EQ(streamed.root.children.size(), 2u);
}

// Rows of plain cells count against the element limit as the tree does.
TEST(SheetRowReader, PlainRowsOverTheElementLimitFailAsTheTreeDoes) {
  // The count goes back when a row ends: only one row past the limit fails.
  std::string rows = "<row r=\"1\"><c><v>1</v></c></row><row r=\"2\">";
  // Each cell is two elements, the cell and its value, so this single row adds 1000002 elements to
  // the count.
  for (int c = 0; c < 500001; ++c) rows += "<c><v>1</v></c>";
  rows += "</row>";
  const std::string sheet = worksheet("<sheetData>" + rows + "</sheetData>");
  // Tiny windows would take far too long on a text of this size. At 15 bytes a cell the row is
  // about 7.5 million bytes, so even the window of 1 << 20 bytes must move on several times within
  // it.
  expect_same(sheet, "over the limit", {4096, 1 << 20});
  const Outcome direct = read_with(Path::Direct, sheet);
  EXPECT_FALSE(direct.ok);
  // Only the first row is counted. The one that ran over the limit never finished.
  EXPECT_EQ(direct.rows_seen, 1u);
}

TEST(SheetRowReader, DeepNestingInsideARowFailsAsTheTreeDoes) {
  std::string deep;
  // The 300 nested elements are of no kind the cell reader knows, so content that is skipped must
  // still count towards the depth.
  for (int i = 0; i < 300; ++i) deep += "<x>";
  const std::string text = worksheet("<sheetData><row><c><v>1</v></c></row><row><c>" + deep + "</c></row></sheetData>");
  expect_same(text, "deep");
  const Outcome direct = read_with(Path::Direct, text);
  EXPECT_FALSE(direct.ok);
  // The row before the failure is counted and the failing one is not, the same as for the element
  // limit.
  EXPECT_EQ(direct.rows_seen, 1u);
}

}  // namespace
}  // namespace sheet_row_reader_test
}  // namespace tabloom::io::xlsx

namespace tabloom::io::xlsx {
namespace sheet_row_reader_test {
namespace {

// Storing each row's cells together leaves the store that storing each cell
// as it is read leaves: cells out of order, repeated columns (the last
// counts, a blank one removes), references into other rows, rows met twice,
// style-only cells, formulas and spills, on both reading paths.
TEST(SheetRowReader, RowsStoredWholeGiveTheCellsStoredOneByOne) {
  // A trace of the third case: row 1 puts 2 into B5 and 4 into A5, then row 5 has a blank B5,
  // which removes the 2, and A5 stays. A1 is first 1 and ends as "again" when row 1 comes a second
  // time. In row 3 the last cell is a blank A3 and removes the 1 stored there just before.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"varied", kVaried},
      {"out of order and repeated",
       worksheet("<sheetData><row r=\"2\"><c r=\"C2\"><v>3</v></c><c r=\"A2\"><v>1</v></c>"
                 "<c r=\"C2\" s=\"1\"><v>4</v></c><c r=\"B2\"><v>2</v></c><c r=\"B2\"/>"
                 "<c r=\"D2\" s=\"2\"/><c r=\"E2\"><v>5</v></c></row></sheetData>")},
      {"references into other rows, rows met twice",
       worksheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B5\"><v>2</v></c>"
                 "<c r=\"C1\"><v>3</v></c><c r=\"A5\"><v>4</v></c></row>"
                 "<row r=\"5\"><c r=\"B5\"/><c r=\"C5\" t=\"s\"><v>0</v></c></row>"
                 "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>again</v></c></row>"
                 "<row r=\"3\"><c><v>1</v></c><c><v>2</v></c><c r=\"A3\"/></row></sheetData>")},
      {"formulas and spills",
       worksheet("<sheetData><row r=\"1\"><c r=\"A1\" cm=\"1\"><f t=\"array\" ref=\"A1:B2\">SEQUENCE(2,2)</f>"
                 "<v>1</v></c><c r=\"B1\"><v>2</v></c><c r=\"C1\"><f t=\"shared\" ref=\"C1:C3\" si=\"0\">A1*2</f>"
                 "<v>2</v></c></row><row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\"><v>4</v></c>"
                 "<c r=\"C2\"><f t=\"shared\" si=\"0\"/><v>6</v></c></row></sheetData>")},
  };
  for (const auto& [name, text] : cases) {
    for (const Path path : {Path::Direct, Path::Elements, Path::Streamed}) {
      SCOPED_TRACE(name + (path == Path::Direct ? ", direct" : path == Path::Streamed ? ", streamed" : ", elements"));
      // The two reads differ in nothing but how the cells are stored, so each path is compared
      // with itself and not with the tree.
      const Outcome whole = read_with(path, text, true);
      const Outcome one_by_one = read_with(path, text, false);
      EXPECT_TRUE(whole.ok);
      EXPECT_TRUE(whole.sheet == one_by_one.sheet);
      EXPECT_EQ(whole.sheet.cells.len(), one_by_one.sheet.cells.len());
      EXPECT_EQ(whole.warnings, one_by_one.warnings);
      // Guards the comparison: two empty sheets would be equal as well.
      EXPECT_GT(whole.sheet.cells.len(), 0u);
    }
  }
  // What the second case leaves: C2 from its last cell, B2 removed, D2 styled.
  const Outcome read = read_with(Path::Direct, cases[1].second);
  // C2 is given twice, first 3 and then 4.
  EXPECT_EQ(testing::value_at(read.sheet, "C2"), core::Value::number(4));
  // Row 1 and column 1 from zero are B2, whose second cell was blank and took away the 2.
  EXPECT_FALSE(read.sheet.cell(1, 1).has_value());
  ASSERT_TRUE(read.sheet.cell(1, 3).has_value());
  // D2 has a style and no value. That is enough to keep the cell, with s="2" mapped to 9.
  EXPECT_EQ(read.sheet.cell(1, 3)->style(), 9u);
}

}  // namespace
}  // namespace sheet_row_reader_test
}  // namespace tabloom::io::xlsx

namespace tabloom::io::xlsx {
namespace sheet_row_reader_test {
namespace {

// Inline strings in every make-up a file may give them, each in a row of
// plain cells: the cell's text is the same whichever way the row is read,
// and is what the texts of the string and of its runs give joined. An
// expected text of null is only compared between the ways.
TEST(SheetRowReader, InlineStringsReadAsThroughTheElementTree) {
  // Escapes are decoded once: in "_x005F_x0041_" the first part becomes an underscore, and the
  // "x0041_" behind it stays as text and is not read as a second escape. Raw control characters
  // are dropped, phonetic texts are left out, and of two inline strings the first counts.
  const struct Case {
    const char* content;  // inside <c r="B…" t="inlineStr">
    const char* text;
  } cases[] = {
      {"<is><t>plain</t></is>", "plain"},
      {"<is><t xml:space=\"preserve\">  two  spaces </t></is>", "  two  spaces "},
      {"<is><t>  edges\tand\nlines  </t></is>", "  edges\tand\nlines  "},
      {"<is><t xml:space='preserve' x=\"1\"> </t></is>", " "},
      {"<is><t>a &amp; b &lt;c&gt; &quot;&apos;</t></is>", "a & b <c> \"'"},
      {"<is><t>&#65;&#x42;&unknown;</t></is>", "AB&unknown;"},
      {"<is><t>caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac</t></is>", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"},
      {"<is><r><rPr><b/><sz val=\"11\"/><color rgb=\"FFFF0000\"/><rFont val=\"Calibri\"/></rPr><t>bold</t></r>"
       "<r><t xml:space=\"preserve\"> and plain</t></r></is>",
       "bold and plain"},
      {"<is><t>a</t><r><t>b</t><t>c</t></r><t>d</t><r><rPr/><t/></r></is>", "abcd"},
      {"<is><r><t>a&amp;</t></r><r><t>b</t></r></is>", "a&b"},
      {"<is><t>\xe6\xbc\xa2\xe5\xad\x97</t><rPh sb=\"0\" eb=\"2\"><t>\xe3\x81\x8b\xe3\x82\x93</t></rPh>"
       "<phoneticPr fontId=\"1\" type=\"noConversion\"/></is>",
       "\xe6\xbc\xa2\xe5\xad\x97"},
      {"<is><rPh sb=\"0\" eb=\"1\"/><t>x</t></is>", "x"},
      {"<is><t>tab_x0009_here_x005F_x0041_</t></is>", "tab\there_x0041_"},
      {"<is><t>a\x01" "b\x1f" "c</t></is>", "abc"},
      {"<is><t>a\r\nb\rc</t></is>", "a\nb\nc"},
      {"<is><t>a&#1;b</t></is>", nullptr},
      {"<is><t>del\x7f</t></is>", "del\x7f"},
      {"<is/>", ""},
      {"<is></is>", ""},
      {"<is><t/></is>", ""},
      {"<is>\n  <t>x</t>\n  <r>\n <t>y</t> </r>\n</is>", "xy"},
      {"<is><x><t>no</t></x><t>yes</t></is>", "yes"},
      {"<is><r><x><t>no</t></x><t>yes</t></r></is>", "yes"},
      {"<is><t>first</t></is><is><t>second</t></is>", "first"},
      {"<v>cached</v><is><t>own</t></is>", "own"},
      {"<is><t><![CDATA[<raw>]]></t></is>", "<raw>"},
      {"<is><t>a<!-- c -->b</t></is>", "ab"},
      {"<x:is xmlns:x=\"urn:x\"><x:t>p</x:t><x:r><x:t>q</x:t></x:r></x:is>", "pq"},
      {"<is><r><rPr><x:b xmlns:x=\"urn:x\"/><color><tint/></color></rPr><t>r</t></r></is>", "r"},
      {"<is><r a=\"1\"><t>s</t></r><t >t</t></is>", "st"},
      {"<is><t>in<row r=\"40\"><c><v>40</v></c></row>side</t></is>", "inside"},
  };
  std::string rows;
  std::uint32_t row = 1;
  for (const Case& c : cases) {
    const std::string r = std::to_string(row++);
    // The string stands between two number cells. The one after it shows whether reading went on
    // at the right place once the string was done.
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"B" + r + "\" t=\"inlineStr\">" +
            c.content + "</c><c r=\"C" + r + "\"><v>1</v></c></row>";
  }
  const std::string sheet = worksheet("<sheetData>" + rows + "</sheetData>");
  expect_same(sheet, "all");
  // Goes in steps of three bytes, with a single window, to keep the many reads of this long sheet
  // in bounds.
  for (std::size_t size = 0; size <= sheet.size(); size += 3) {
    expect_same(std::string_view(sheet).substr(0, size), "cut at " + std::to_string(size), {7});
  }
  const Outcome direct = read_with(Path::Direct, sheet);
  // Fatal, with the error text shown: after a failed read each of the value checks below would
  // fail too and hide the cause.
  ASSERT_TRUE(direct.ok) << direct.error;
  row = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string r = std::to_string(row++);
    // Reads the string again alone in its sheet and without a reference, so a difference found in
    // the large sheet can be traced to one case.
    expect_same(worksheet("<sheetData><row><c t=\"inlineStr\">" + std::string(c.content) + "</c></row></sheetData>"),
                c.content);
    if (c.text != nullptr) {
      // Looks into the large sheet, where the case has its own row and the string is always in
      // column B.
      EXPECT_EQ(testing::value_at(direct.sheet, "B" + r), core::Value::text(c.text));
    }
    EXPECT_EQ(testing::value_at(direct.sheet, "C" + r), core::Value::number(1));
  }
  // The last case has a whole row inside its text. That row is read as a row of the sheet, while
  // the text around it joins to "inside". Its number, 40, lies past the rows the cases use.
  EXPECT_EQ(testing::value_at(direct.sheet, "A40"), core::Value::number(40));
}

// Damage inside an inline string ends the read as it does in the tree.
TEST(SheetRowReader, DamagedInlineStringsFailAsTheTreeDoes) {
  // The damage takes several forms: invalid bytes, a character cut off in the middle, end tags
  // that do not match, an attribute without its closing quote. One bad byte sits in a phonetic
  // text, which adds nothing to the cell, yet must still end the read.
  const char* const contents[] = {
      "<is><t>bad\xff</t></is>",           "<is><t>cut \xe6\x97</t></is>", "<is><r><t>\xc3</t></r></is>",
      "<is><t>a</is>",                      "<is><t a=\"1></t></is>",       "<is><rPh><t>\xfe</t></rPh></is>",
      "<is><r><rPr><b v=\"&bad\"/></rPr>",
  };
  for (const char* content : contents) {
    // A whole row and a whole cell come before the damaged string, so the readers must also agree
    // on what becomes of a cell whose row never ends.
    expect_same(worksheet("<sheetData><row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c>"
                          "<c r=\"B2\" t=\"inlineStr\">" + std::string(content) + "</c></row></sheetData>"),
                content);
  }
}

// Runs of inline strings in rows nested near the depth limit fail where
// the tree's do, and read as its do short of it.
TEST(SheetRowReader, InlineStringsNearTheDepthLimitReadAsTheTreeDoes) {
  // Taken from the limits' own default, so the test follows if that default changes.
  const std::size_t limit = package::XmlLimits{}.max_depth;
  // The worksheet and sheetData elements add two levels above the rows, and the cell, string, run,
  // run properties and bold element five below. The deepest element is thus at rows + 7, and the
  // loop takes it from one short of the limit to seven past it, so the limit is crossed at a
  // different element each time.
  for (std::size_t rows = limit - 8; rows <= limit; ++rows) {
    std::string nested;
    for (std::size_t i = 0; i < rows; ++i) nested += "<row>";
    nested += "<c t=\"inlineStr\"><is><r><rPr><b/></rPr><t>x</t></r><rPh><t>y</t></rPh></is></c>";
    for (std::size_t i = 0; i < rows; ++i) nested += "</row>";
    expect_same(worksheet("<sheetData>" + nested + "</sheetData>"), std::to_string(rows) + " rows deep", {4096});
  }
}

}  // namespace
}  // namespace sheet_row_reader_test
}  // namespace tabloom::io::xlsx

namespace tabloom::io::xlsx {
namespace sheet_row_reader_test {
namespace {

// Rows that follow one another straight, taken apart without the pull
// reader's events once the first is, against the tree: row tags of every
// make-up, what may stand between rows, and rows the events must read.
TEST(SheetRowReader, RowsThatFollowOneAnotherReadAsThroughTheElementTree) {
  // With the row number this tag has 71 attributes, far more than rows usually carry but well
  // short of the number that gets a part refused.
  std::string many_attributes = "<row r=\"3\"";
  for (int i = 0; i < 70; ++i) many_attributes += " a" + std::to_string(i) + "=\"1\"";
  many_attributes += "><c><v>3</v></c></row>";
  // Past the pull reader's limit of attributes in one tag, which refuses the part.
  std::string crowded_cell = "<row r=\"2\"><c r=\"A2\"";
  for (int i = 0; i < 10001; ++i) crowded_cell += " a" + std::to_string(i) + "=\"1\"";
  crowded_cell += "><v>2</v></c></row>";
  std::string long_rows;
  // At 18 bytes a cell each of these rows takes more than 5400 bytes, so none fits whole into the
  // largest window of 4096. The values, such as 2007 for the eighth cell of row 2, tell where a
  // misplaced cell came from.
  for (int r = 1; r <= 3; ++r) {
    long_rows += "<row r=\"" + std::to_string(r) + "\">";
    for (int c = 0; c < 300; ++c) long_rows += "<c><v>" + std::to_string(r * 1000 + c) + "</v></c>";
    long_rows += "</row>";
  }
  // Most cases start with this row, since it is only after a first row that the following ones can
  // be taken apart without events.
  const std::string first = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"attributes as programs write them",
       first + "<row r=\"2\" spans=\"1:2\" x14ac:dyDescent=\"0.25\"><c r=\"A2\"><f>A1+1</f></c></row>"
               "<row r=\"3\" ht=\"20\" customHeight=\"1\" s=\"2\" customFormat=\"1\"><c r=\"A3\" s=\"1\"><v>3</v></c></row>"
               "<row r=\"4\" hidden=\"1\" outlineLevel=\"2\" collapsed=\"1\"><c r=\"A4\"><v>4</v></c></row>"},
      {"a prefixed name read by its local name", first + "<row x:r=\"9\" r=\"5\"><c><v>2</v></c></row>"
                                                         "<row r=\"12\" x:ht=\"40\"><c><v>3</v></c></row>"},
      {"the other quote, spaces and line ends in the tag",
       first + "<row r='2' spans='1:3'><c><v>2</v></c></row><row\r\n r=\"3\"\tht=\"30\" ><c><v>3</v></c></row>"},
      {"repeated attributes: the first counts", first + "<row r=\"2\" r=\"7\" ht=\"10\" ht=\"20\"><c><v>2</v></c></row>"},
      {"a namespace declaration", first + "<row r=\"2\" xmlns:x=\"urn:x\"><x:c><x:v>2</x:v></x:c></row>"
                                          "<row r=\"3\"><c><v>3</v></c></row>"},
      {"references and line ends to normalise in values",
       first + "<row r=\"&#50;\"><c><v>2</v></c></row><row r=\"3\" ht=\"20\t\"><c><v>3</v></c></row>"
               "<row r=\"4\" ht=\"1&#x30;\" customHeight=\"1\"><c><v>4</v></c></row>"},
      {"stray and malformed parts of a tag",
       first + "<row r=\"2\" / ><c><v>2</v></c></row><row r=3><c><v>3</v></c></row>"
               "<row r=\"4\" ht><c><v>4</v></c></row><row r=\"5\" \xc3\xa9=\"1\"><c><v>5</v></c></row>"},
      {"more attributes than a tag is scanned with", first + many_attributes + "<row r=\"4\"><c><v>4</v></c></row>"},
      {"empty rows between",
       first + "<row r=\"2\" ht=\"30\" customHeight=\"1\"/><row r=\"3\"><c><v>3</v></c></row><row/>"
               "<row><c><v>5</v></c></row><row r=\"7\"></row><row r=\"8\"><c><v>8</v></c></row>"},
      {"what the tree keeps between rows",
       first + "\r\n<row r=\"2\"><c><v>2</v></c></row> <row r=\"3\"><c><v>3</v></c></row>text"
               "<row r=\"4\"><c><v>4</v></c></row><!-- note --><row r=\"5\"><c><v>5</v></c></row>"
               "<?pi x?><row r=\"6\"><c><v>6</v></c></row>&amp;<row r=\"7\"><c><v>7</v></c></row>"
               "<![CDATA[x]]><row r=\"8\"><c><v>8</v></c></row>"},
      {"other elements after a row",
       first + "<rowBreaks/><row r=\"2\"><c><v>2</v></c></row><rows r=\"3\"><c><v>3</v></c></rows>"
               "<x:row r=\"4\"><c><v>4</v></c></x:row><row r=\"5\"><c><v>5</v></c></row>"},
      {"rows out of order, without an index, dropped",
       "<row r=\"5\"><c><v>5</v></c></row><row><c><v>6</v></c></row><row r=\"2\"><c r=\"B2\"><v>2</v></c></row>"
       "<row r=\"0\"><c><v>0</v></c></row><row r=\"1048577\"><c><v>1</v></c></row><row r=\"x\"><c><v>9</v></c></row>"
       "<row r=\"1048576\"><c><v>1</v></c></row><row r=\" 3 \"><c><v>3</v></c></row><row r=\"+4\"><c><v>4</v></c></row>"
       "<row r=\"0007\"><c><v>7</v></c></row><row r=\"4294967297\"><c><v>1</v></c></row>"
       "<row r=\"0000000008\"><c><v>8</v></c></row><row r=\"\"><c><v>9</v></c></row>"},
      {"rows the events read between rows taken apart",
       first + "<row r=\"2\"><c><v>2</v></c><!-- c --></row><row r=\"3\"><c><v>3</v></c></row>"
               "<row r=\"4\"><c><v>4</v></c><row r=\"9\"><c><v>9</v></c></row></row><row r=\"5\"><c><v>5</v></c></row>"
               "<row r=\"6\"><c t=\"str\"><v>a&amp;b</v></c><c><v>x<!-- c --></v></c></row><row r=\"7\"><c><v>7</v></c></row>"},
      {"cells of every plain kind",
       first + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t>in</t></r><rPh sb=\"0\" eb=\"1\">"
               "<t>x</t></rPh></is></c><c r=\"B2\" t=\"s\"><v>1</v></c><c r=\"C2\"><f t=\"shared\" ref=\"C2:C4\" si=\"0\">"
               "A2&amp;B2</f></c></row><row r=\"3\"><c r=\"C3\"><f t=\"shared\" si=\"0\"/></c><c r=\"D3\" cm=\"1\">"
               "<f t=\"array\" ref=\"D3:D4\">SEQUENCE(2)</f><v>1</v></c></row><row r=\"4\"><c r=\"C4\">"
               "<f t=\"shared\" si=\"0\"/><v/></c><c r=\"D4\"><v>2</v></c><c r=\"E4\" vm=\"1\"><v>4</v></c></row>"},
      {"long rows", long_rows},
      {"a cell with more attributes than a tag may hold", first + crowded_cell},
  };
  for (const auto& [name, rows] : cases) {
    // The merge after the rows shows that the reader finds its way back to the sheet-level
    // elements, whichever way the last row was read.
    const std::string sheet = worksheet("<sheetData>" + rows + "</sheetData><mergeCells count=\"1\">"
                                        "<mergeCell ref=\"A1:B1\"/></mergeCells>");
    expect_same(sheet, name);
    // The cases with long rows and with the crowded cell are far above this size and are read only
    // whole. Cutting them at each byte would take too long.
    if (sheet.size() < 2000) {
      for (std::size_t size = 0; size <= sheet.size(); ++size)
        expect_same(std::string_view(sheet).substr(0, size), name + ", cut at " + std::to_string(size), {1, 7});
    }
  }
  // Picks the case of prefixed names by its position in the list, so a case added before it has to
  // change this index.
  const Outcome direct = read_with(Path::Direct, worksheet("<sheetData>" + cases[1].second + "</sheetData>"));
  // The row has x:r="9" before r="5". Both have the local name r, and the first one counts, so the
  // cell lands in row 9 and not in row 5.
  EXPECT_EQ(testing::value_at(direct.sheet, "A9"), core::Value::number(2));
  EXPECT_EQ(testing::value_at(direct.sheet, "A12"), core::Value::number(3));
  // Rows are keyed from zero, so 11 is row 12.
  const auto row12 = direct.sheet.rows.find(11);
  ASSERT_TRUE(row12 != direct.sheet.rows.end());
  // The height was given as x:ht and is taken as if it had no prefix.
  EXPECT_TRUE(row12->second.size.has_value());
}

// A read asked to stop ends between rows, whichever way the rows are read.
TEST(SheetRowReader, ACancelledReadEndsBeforeTheNextRowOfPlainRows) {
  // Ten rows of one cell each, so the number of rows seen tells exactly where the read stopped.
  std::string rows;
  for (int r = 1; r <= 10; ++r) rows += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) + "</v></c></row>";
  const std::string sheet = worksheet("<sheetData>" + rows + "</sheetData>");
  for (const Path path : {Path::Direct, Path::Streamed}) {
    // Declared before the scope, whose callback refers to it, so that it outlives the scope. It
    // starts again from 0 for each path.
    int asked = 0;
    // The callback says no three times and yes from the fourth time on. It is in force while the
    // scope object lives, so the scope has to be made before the read.
    const ReadCancelScope scope([&asked] { return ++asked > 3; });
    // The window matters only to the streamed path. A row takes 32 bytes here, so 64 bytes hold
    // two rows and the stop falls into a later window than the first.
    const Outcome read = read_with(path, sheet, true, 64);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, kReadCancelledMessage);
    // Three refusals let three rows through, so the reader asks once for each row, before it
    // starts on it.
    EXPECT_EQ(read.rows_seen, 3u);
    // A cancelled read reports an error but leaves the rows it has finished in the sheet. Nothing
    // of the fourth row may be there.
    EXPECT_TRUE(testing::value_at(read.sheet, "A3") == core::Value::number(3));
    EXPECT_TRUE(testing::value_at(read.sheet, "A4").is_empty());
  }
}

}  // namespace
}  // namespace sheet_row_reader_test
}  // namespace tabloom::io::xlsx
