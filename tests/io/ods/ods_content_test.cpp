// The OpenDocument content reader: document structure, cell text with its
// white-space rules, references and limits.
#include <gtest/gtest.h>

#include "io/ods/content_reader.h"
#include "ods_test_util.h"

namespace tabloom::io::ods {
namespace {

using namespace test_util;

// Hands bare content XML to a reader the caller owns, with no zip package around it, so the caller
// can still look at the reader's workbook and warnings after the call.
XlsxResult<void> read_xml(OdsReader& reader, std::string_view xml) { return reader.read_content(xml); }

// Turns a read into its error message, with an empty string for success, so a case table can hold
// "" for input that must be accepted. Each call uses a new reader, so nothing carries over from
// one case to the next.
std::string content_error(std::string_view xml) {
  OdsReader reader;
  auto r = read_xml(reader, xml);
  return r.ok() ? "" : r.error().message();
}

// The text of A1 when the cell holds the given paragraph markup.
std::string cell_text(std::string_view paragraphs) {
  OdsReader reader;
  auto r = read_xml(reader, content_doc(table("T", "<table:table-row><table:table-cell>" + std::string(paragraphs) +
                                                       "</table:table-cell></table:table-row>")));
  EXPECT_TRUE(r.ok()) << r.error().message();
  // The EXPECT above does not stop the function, and the ASSERT macros cannot be used where a
  // value is returned. This check therefore keeps a failed read, or a wrong number of sheets, from
  // reaching sheet(0).
  if (!r.ok() || reader.workbook.sheet_count() != 1) return "<error>";
  auto cell = reader.workbook.sheet(0)->cells.get(0, 0);
  // A cell that was never stored gives this marker, which keeps a blank cell apart from one
  // holding text; a stored value of another type gives "<not text>" instead.
  if (!cell) return "<none>";
  return std::string(cell->value().as_text().value_or("<not text>"));
}

// Runs of typed white space shrink to one space, and white space that opens a paragraph is
// dropped, but one space at its end stays: "  a   b  " reads as "a b ". A text:s element adds its
// own spaces without being collapsed.
TEST(OdsContent, WhiteSpaceRules) {
  struct Case {
    std::string markup;
    std::string text;
  };
  // The collapsing looks across element borders, character references and CDATA, so a span
  // boundary does not start a new run. Explicit spaces add to a typed one: "a " followed by text:s
  // with a count of 3 gives four spaces before "b". Paragraphs are joined by a newline even when
  // the first is empty, while notes, annotations and lists add nothing to the cell's text.
  const std::vector<Case> cases = {
      {"<text:p>  a   b  </text:p>", "a b "},
      {"<text:p>a </text:p>", "a "},
      {"<text:p>a<text:s/></text:p>", "a "},
      {"<text:p>x <text:s/></text:p>", "x  "},
      {R"(<text:p>a<text:s text:c="2"/></text:p>)", "a  "},
      {"<text:p><text:span>a</text:span> </text:p>", "a "},
      {"<text:p>a<text:span> </text:span></text:p>", "a "},
      {"<text:p>a </text:p><text:p> b </text:p>", "a \nb "},
      {"<text:p>   </text:p>", "<none>"},  // white space alone leaves the cell blank
      {R"(<text:p>a<text:s text:c="3"/>b</text:p>)", "a   b"},
      {R"(<text:p>a <text:s text:c="3"/>b</text:p>)", "a    b"},
      {"<text:p>x</text:p><text:p>y</text:p>", "x\ny"},
      {"<text:p/><text:p>y</text:p>", "\ny"},
      {"<text:p>a<text:line-break/>b</text:p>", "a\nb"},
      {"<text:p>a<text:tab/>b</text:p>", "a\tb"},
      {"<text:p>a<text:line-break/> b</text:p>", "a\n b"},
      {R"(<text:p>a<text:s text:c="0"/>b</text:p>)", "ab"},
      {"<text:p>a&#32;&#32;b&#x41;</text:p>", "a bA"},
      {"<text:p>&amp;lt;</text:p>", "&lt;"},
      {"<text:p><text:span>sp</text:span>an<text:a>k</text:a></text:p>", "spank"},
      {"<text:p>vis<text:note><text:note-body><text:p>hidden</text:p></text:note-body></text:note></text:p>", "vis"},
      {"<office:annotation><text:p>comment</text:p></office:annotation><text:p>value</text:p>", "value"},
      {"<text:list><text:list-item><text:p>item</text:p></text:list-item></text:list><text:p>v</text:p>", "v"},
      {"<text:p><![CDATA[c  d]]></text:p>", "c d"},
  };
  for (const Case& c : cases) EXPECT_EQ(cell_text(c.markup), c.text) << c.markup;
}

// Each feature the import leaves out is told, once, when the file holds
// it; a table of plain values gets only the import's first note.
TEST(OdsContent, WhatIsLeftOutIsToldWhenTheFileHoldsIt) {
  // The in_cell text has to bring the ">" that ends the opening tag, because the loop writes only
  // the start of that tag and the closing element around it.
  struct Case {
    std::string inside_table;  // before the rows
    std::string in_cell;       // a second cell's attributes and content
    std::string after_tables;  // inside the spreadsheet, after the table
    std::string told;          // empty: nothing beyond the first note
  };
  // The draw prefix is declared on the element that uses it, so that case does not depend on the
  // namespaces of the surrounding document.
  const std::string draw = R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")";
  const std::vector<Case> cases = {
      {"", "", "", ""},
      {"", R"(table:formula="of:=1+1" office:value-type="float" office:value="2">)", "",
       "ODS formulas were kept as values (their saved results); they will not recalculate."},
      {"", R"(><office:annotation><text:p>n</text:p></office:annotation>)", "",
       "Cell comments in ODS files are not imported yet."},
      {"<table:shapes><draw:frame " + draw + "/></table:shapes>", "", "",
       "Charts, pictures and shapes in ODS files are not imported yet."},
      {R"(<calcext:conditional-formats><calcext:conditional-format/></calcext:conditional-formats>)", "", "",
       "Conditional formatting in ODS files is not imported yet."},
      {"", "", R"(<table:named-expressions><table:named-range table:name="r"/></table:named-expressions>)",
       "Named ranges and expressions in ODS files are not imported yet."},
      {"", "", R"(<table:content-validations><table:content-validation/></table:content-validations>)",
       "Data validation rules in ODS files are not imported yet."},
  };
  for (const Case& c : cases) {
    // The feature sits in B1, next to a plain number in A1, so each file also holds ordinary
    // content. An empty in_cell leaves the second cell out altogether.
    std::string second;
    if (!c.in_cell.empty()) second = "<table:table-cell " + c.in_cell + "</table:table-cell>";
    const std::string row = "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>" +
                            second + "</table:table-row>";
    OdsReader reader;
    auto r = read_xml(reader, content_doc(table("T", c.inside_table + row) + c.after_tables));
    ASSERT_TRUE(r.ok()) << r.error().message() << " " << c.told;
    const std::vector<std::string>& texts = reader.warnings.texts();
    // The exact count catches a missing note as well as one told twice. It has to be an ASSERT,
    // since texts[1] is read below and exists only when there are two notes.
    ASSERT_EQ(texts.size(), c.told.empty() ? 1u : 2u) << c.told;
    EXPECT_EQ(texts[0], kOdsDataOnlyNotice);
    if (!c.told.empty()) {
      EXPECT_EQ(texts[1], c.told);
    }
  }
}

// Covers what may stand around and inside the root element. White space before and after the root
// is accepted, while other text, a second root or a stray closing tag is an error with its own
// message.
TEST(OdsContent, StructureErrors) {
  // The leading space lets this be joined straight onto an element name. The case whose root has
  // no prefix leaves it out, so office is not bound there at all.
  const std::string ns = R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")";
  const std::string ok_body = "<office:body><office:spreadsheet/></office:body>";
  struct Case {
    std::string xml;
    std::string error;
  };
  const std::string x = "the file contains invalid XML: ODS: ";
  // A root closed in its own tag and a root with separate opening and closing tags are both empty,
  // yet they give different messages. A spreadsheet placed directly under the root, without
  // office:body between them, does not count, and the document is reported as incomplete.
  const std::vector<Case> cases = {
      {"<office:document-content" + ns + ">" + ok_body + "</office:document-content>", ""},
      {"\n <office:document-content" + ns + ">" + ok_body + "</office:document-content>\n", ""},
      {"<office:document-content" + ns + "/>", x + "expected office:document-content with a spreadsheet"},
      {"<office:document" + ns + ">" + ok_body + "</office:document>", x + "expected one office:document-content root"},
      {"<document-content>" + ok_body + "</document-content>", x + "expected one office:document-content root"},
      {"<office:document-content" + ns + ">" + ok_body + "</office:document-content><office:document-content" + ns + ">",
       x + "expected one office:document-content root"},
      {"<office:document-content" + ns + "></office:document-content>", x + "incomplete ODS document"},
      {"<office:document-content" + ns + ">" + ok_body, x + "incomplete ODS document"},
      {"<office:document-content" + ns + "><office:spreadsheet/></office:document-content>", x + "incomplete ODS document"},
      {"<office:document-content" + ns + ">" + ok_body + "</office:document-content>x", x + "text outside the document"},
      {"<office:document-content" + ns + ">" + ok_body + "</office:document-content></a>", x + "unexpected closing element"},
      {"<office:document-content" + ns + "><office:body><office:spreadsheet/><office:spreadsheet/></office:body></office:document-content>",
       x + "multiple spreadsheets in one document"},
      {"<!DOCTYPE x><office:document-content" + ns + ">" + ok_body + "</office:document-content>", x + "DOCTYPE is not supported"},
      {"<office:document-content" + ns + ">&nbsp;" + ok_body + "</office:document-content>", x + "unsupported XML entity"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_error(c.xml), c.error) << c.xml;
  // Only the start of this message is compared, so whatever detail follows it may change without
  // breaking the test.
  EXPECT_TRUE(content_error("<office:document-content" + ns + "><office:body><office:spreadsheet></office:body>"
                            "</office:document-content>")
                  .starts_with(x + "mismatched closing element"));
}

TEST(OdsContent, NestingLimit) {
  // Builds a chain of elements the reader has no use for. They still count towards the depth, so
  // the limit also holds for content that is skipped.
  const auto nested = [](int extra) {
    std::string body;
    for (int i = 0; i < extra; ++i) body += "<a>";
    for (int i = 0; i < extra; ++i) body += "</a>";
    return content_doc(body);
  };
  // Root, body and spreadsheet take three levels.
  EXPECT_EQ(content_error(nested(253)), "");
  // With the three outer levels, 253 extra elements make 256, which is accepted, and 254 make 257,
  // which is the first depth refused.
  EXPECT_EQ(content_error(nested(254)), "the file contains invalid XML: ODS: XML nested too deeply");
}

TEST(OdsContent, AttributeRules) {
  const auto one_cell = [](std::string_view attrs) {
    return content_doc(table("T", "<table:table-row><table:table-cell " + std::string(attrs) +
                                      "/></table:table-row>"));
  };
  EXPECT_EQ(content_error(one_cell(R"(office:value-type="float" office:value-type="float" office:value="1")")).find("ODS: "),
            std::string::npos);
  // An empty message would also lack the "ODS: " prefix checked above, so this second check is
  // what proves that a repeated attribute is refused.
  EXPECT_NE(content_error(one_cell(R"(office:value-type="float" office:value-type="float" office:value="1")")), "");
  // The value is one byte over the limit: 1 MiB is 1,048,576 bytes and this attribute has
  // 1,048,577.
  EXPECT_EQ(content_error(one_cell(R"(office:value-type="float" office:value=")" + std::string(1'048'577, '1') + "\"")),
            "the file is too large: ODS attribute exceeds 1 MiB");
  EXPECT_EQ(content_error(one_cell(R"(office:value-type="float" office:value="&bogus;")")).find("ODS: "),
            std::string::npos);
  // Unbound prefixes never match.
  OdsReader reader;
  // The undeclared prefix must not make the read fail either. Getting 7 and not 5 shows that an
  // attribute is matched by its namespace and not by its local name alone.
  ASSERT_TRUE(read_xml(reader, one_cell(R"(office:value-type="float" x:value="5" office:value="7")")).ok());
  EXPECT_EQ(reader.workbook.sheet(0)->cells.get(0, 0)->value(), core::Value::number(7));
}

TEST(OdsContent, TextLimits) {
  // This count is over the limit by itself, so it is refused as repeated spaces, before the length
  // of the cell's text comes into question.
  EXPECT_EQ(content_error(content_doc(table("T", R"(<table:table-row><table:table-cell><text:p><text:s text:c="1048577"/></text:p></table:table-cell></table:table-row>)"))),
            "the file is too large: ODS repeated spaces exceed 1 MiB");
  // Here the space count alone is allowed, but the two letters bring the text to 2 + 1,048,575 =
  // 1,048,577 bytes, one too many. With a single letter, as in the next check, the text is exactly
  // 1 MiB and is accepted.
  EXPECT_EQ(content_error(content_doc(table("T", R"(<table:table-row><table:table-cell><text:p>ab<text:s text:c="1048575"/></text:p></table:table-cell></table:table-row>)"))),
            "the file is too large: ODS cell text exceeds 1 MiB");
  EXPECT_EQ(content_error(content_doc(table("T", R"(<table:table-row><table:table-cell><text:p>a<text:s text:c="1048575"/></text:p></table:table-cell></table:table-row>)"))),
            "");
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // that the message begins with this prefix.
  EXPECT_EQ(content_error(content_doc(table("T", R"(<table:table-row><table:table-cell><text:p><text:s text:c="-1"/></text:p></table:table-cell></table:table-row>)"))).rfind("the file contains invalid XML: ODS: ", 0),
            0u);
}

}  // namespace
}  // namespace tabloom::io::ods
