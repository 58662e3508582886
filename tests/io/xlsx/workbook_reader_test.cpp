// The whole-package read: finding the workbook part, naming and skipping
// sheets, shared strings, macros, the workbook-level settings, names and
// properties, and which failures end the read.
#include "io/xlsx/workbook_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "io/xlsx/internal/shared_strings.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/sheet.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx {
namespace workbook_reader_test {
namespace {

using testing::as_bytes;
using testing::make_package;
using testing::PartList;

// Builds small packages in memory as lists of part names and texts, reads them, and checks the
// resulting workbook, its warnings and losses, or the error that ended the read. The helpers nest:
// relationship and sheet entries go into the workbook part and its relationships, basic_parts
// joins these with three empty worksheets, and read zips the list and calls the reader. Tests then
// replace parts by their index or add more at the end, so the order of the list matters. Some
// tests call a single step directly, such as the shared strings, sheet naming or print names, and
// two also write the workbook again to see what survives a save.
const std::string kRelsHead =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
const std::string kDocRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The kind is appended to the office-document prefix, so a relationship of another family has to
// be spelled out by hand, as the core properties are further down. The arguments go in unescaped
// and must already be valid attribute text.
std::string rel(const std::string& id, const std::string& kind, const std::string& target) {
  return R"(<Relationship Id=")" + id + R"(" Type=")" + kDocRel + kind + R"(" Target=")" + target + R"("/>)";
}

// The id rId1 is taken by the workbook, so relationships passed in extra need other ids.
std::string package_rels(const std::string& extra = "") {
  return kRelsHead + rel("rId1", "officeDocument", "xl/workbook.xml") + extra + "</Relationships>";
}

// The extra elements are placed before the sheet list, whatever they are. The r prefix is bound on
// the root, which lets both the sheet entries and any extra content use r:id.
std::string workbook_xml(const std::string& sheets, const std::string& extra = "") {
  return R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r=")" +
         std::string(testing::kRelNs) + R"(">)" + extra + "<sheets>" + sheets + "</sheets></workbook>";
}

// Every entry gets sheetId 1, even when a workbook lists several, so the sheets of a test differ
// by name and relationship id alone. Further attributes, such as state, go in as raw text.
std::string sheet_entry(const std::string& name, const std::string& rid, const std::string& more = "") {
  return R"(<sheet name=")" + name + R"(" sheetId="1" r:id=")" + rid + "\" " + more + "/>";
}

const std::string kEmptySheet =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"/>)";

// A package with `count` empty worksheets and the given workbook extras.
PartList basic_parts(const std::string& sheets, const std::string& workbook_rels,
                     const std::string& extra = "") {
  // Tests rely on these positions: index 0 is the package relationships and index 3 is the first
  // worksheet. The three worksheet parts are always present, but a sheet is read only if the
  // workbook lists it and a relationship leads to it.
  return {{"_rels/.rels", package_rels()},
          {"xl/workbook.xml", workbook_xml(sheets, extra)},
          {"xl/_rels/workbook.xml.rels", kRelsHead + workbook_rels + "</Relationships>"},
          {"xl/worksheets/sheet1.xml", kEmptySheet},
          {"xl/worksheets/sheet2.xml", kEmptySheet},
          {"xl/worksheets/sheet3.xml", kEmptySheet}};
}

// The zipped bytes are a local that ends with this call, while the tests go on using the outcome,
// so nothing in the outcome may depend on the bytes staying alive.
XlsxResult<XlsxReadOutcome> read(const PartList& parts, const package::PackageLimits& limits = {}) {
  const std::string bytes = make_package(parts);
  return read_xlsx_package(as_bytes(bytes), nullptr, limits);
}

std::vector<std::string> sheet_names(const model::Workbook& workbook) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) names.push_back(workbook.sheet(i)->name);
  return names;
}

bool has_warning(const XlsxReadOutcome& outcome, std::string_view text) {
  return outcome.warnings.contains(text);
}

TEST(WorkbookReader, FindsTheWorkbookPartWithoutAnOfficeDocumentRelationship) {
  PartList parts = basic_parts(sheet_entry("One", "rId1"), rel("rId1", "worksheet", "worksheets/sheet1.xml"));
  // The package relationships are now an empty list, so nothing points at xl/workbook.xml and the
  // reader has to find the part by other means.
  parts[0].second = kRelsHead + "</Relationships>";
  auto outcome = read(parts);
  ASSERT_TRUE(outcome.ok()) << outcome.error().message();
  EXPECT_EQ(sheet_names(outcome->workbook), std::vector<std::string>{"One"});
}

TEST(WorkbookReader, RefusesPackagesThatAreNotWorkbooks) {
  struct Case {
    PartList parts;
    std::string message;
  };
  // The three cases stop at different points: a package of another format, a relationship to a
  // workbook part that is not in the package, and a workbook part whose root element is that of a
  // worksheet.
  const Case cases[] = {
      {{{"content.xml", "<office:document-content/>"},
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}},
       "the file is not a valid spreadsheet: this is an OpenDocument file, not XLSX"},
      {{{"_rels/.rels", package_rels()}}, "the file is not a valid spreadsheet: no workbook part"},
      {{{"_rels/.rels", package_rels()}, {"xl/workbook.xml", kEmptySheet}},
       "the file is not a valid spreadsheet: unexpected root element <worksheet> in workbook part"},
  };
  for (const Case& c : cases) {
    auto outcome = read(c.parts);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message(), c.message);
  }
  // Bytes that are no zip archive fail before any part can be looked for, which shows in the kind
  // of the error.
  const std::string not_zip = "this is plain text";
  auto outcome = read_xlsx_package(as_bytes(not_zip), nullptr);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().kind, package::XlsxErrorKind::Zip);
}

TEST(WorkbookReader, NamesSheetsUniquelyIgnoringCase) {
  // Both containers carry over from call to call, so each expectation depends on the calls before
  // it. Reordering the lines or removing one changes the numbers that follow.
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, std::uint32_t> counters;
  EXPECT_EQ(unique_sheet_name(taken, counters, "Data", 0), "Data");
  // The clash is found without regard to case, but the name keeps the case it came with. The first
  // suffix is (2), and the next clash on the same name gets (3).
  EXPECT_EQ(unique_sheet_name(taken, counters, "data", 1), "data (2)");
  EXPECT_EQ(unique_sheet_name(taken, counters, "DATA", 2), "DATA (3)");
  // A name of blanks counts as no name. The default is made from the zero-based position plus one,
  // so position 3 gives Sheet4.
  EXPECT_EQ(unique_sheet_name(taken, counters, "  ", 3), "Sheet4");
  EXPECT_EQ(unique_sheet_name(taken, counters, "a*b/c:d?e[f\\g]h", 4), "abcdefgh");
  const std::string forty(40, 'x');
  // Names are cut to 31 characters, so 40 letters lose their last nine.
  EXPECT_EQ(unique_sheet_name(taken, counters, forty, 5), std::string(31, 'x'));
  // The cut name is now taken. The base is shortened to 25 characters before the suffix is added,
  // so the result has 29 characters and stays within 31.
  EXPECT_EQ(unique_sheet_name(taken, counters, forty, 6), std::string(25, 'x') + " (2)");
  // Characters, not bytes: 31 two-byte letters are kept whole.
  std::string greek;
  for (int i = 0; i < 40; ++i) greek += "\xCE\xB1";
  // Each letter takes two bytes, so 31 letters give 62 bytes. Cutting at 31 bytes would split a
  // letter in the middle.
  EXPECT_EQ(unique_sheet_name(taken, counters, greek, 7).size(), 62u);
}

TEST(WorkbookReader, SkipsSheetsItCannotReadAndKeepsTheOrder) {
  // Ghost and Lost fail in different ways. Ghost's id has no relationship, and the sheet is
  // dropped; Lost has a worksheet relationship whose target is absent, and it still keeps its
  // place as a sheet.
  const std::string sheets = sheet_entry("First", "rId1") + sheet_entry("Ghost", "rId9") +
                             sheet_entry("Dialog", "rId2") + sheet_entry("Chart", "rId3") +
                             sheet_entry("Lost", "rId4") +
                             sheet_entry("Last", "rId5", R"(state="veryHidden")");
  const std::string rels = rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                           rel("rId2", "dialogsheet", "dialogsheets/sheet1.xml") +
                           rel("rId3", "chartsheet", "chartsheets/sheet1.xml") +
                           rel("rId4", "worksheet", "worksheets/missing.xml") +
                           rel("rId5", "worksheet", "worksheets/sheet2.xml");
  // The active tab is a zero-based position in the file's list, where skipped entries count too,
  // so 5 means Last.
  auto outcome = read(basic_parts(sheets, rels, R"(<bookViews><workbookView activeTab="5"/></bookViews>)"));
  ASSERT_TRUE(outcome.ok()) << outcome.error().message();
  const model::Workbook& wb = outcome->workbook;
  EXPECT_EQ(sheet_names(wb), (std::vector<std::string>{"First", "Lost", "Last"}));
  EXPECT_EQ(wb.sheet(2)->visibility, model::Visibility::VeryHidden);
  // This is the sheetId attribute, which the helper writes as 1, and not the position of the
  // sheet.
  EXPECT_EQ(wb.sheet(0)->file_sheet_id, 1u);
  // The sixth entry of the sheet list is the third sheet read.
  EXPECT_EQ(wb.active_sheet, 2u);
  EXPECT_TRUE(has_warning(*outcome, "sheet \"Ghost\" has no part; skipped"));
  EXPECT_TRUE(has_warning(*outcome, "sheet \"Dialog\" is a dialogsheet and was skipped"));
  EXPECT_TRUE(has_warning(*outcome, "no styles part"));
}

TEST(WorkbookReader, AWorkbookWithoutWorksheetsGetsAnEmptySheet) {
  // The only entry is a chart sheet, which is skipped, and that would leave a workbook with no
  // sheet at all. The reader adds one and says so instead of failing.
  auto outcome =
      read(basic_parts(sheet_entry("Chart", "rId3"), rel("rId3", "chartsheet", "chartsheets/sheet1.xml")));
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(sheet_names(outcome->workbook), std::vector<std::string>{"Sheet1"});
  EXPECT_TRUE(has_warning(*outcome, "the workbook has no worksheets; added an empty sheet"));
}

TEST(WorkbookReader, SharedStringsStreamAndSurviveDamage) {
  const std::string rels =
      rel("rId1", "worksheet", "worksheets/sheet1.xml") + rel("rId2", "sharedStrings", "sharedStrings.xml");
  PartList parts = basic_parts(sheet_entry("S", "rId1"), rels);
  // The items test one thing each: plain text, runs that are joined while the phonetic text is
  // left out, the escape _x000D_ for a carriage return, an empty item, and broken markup that
  // stops the table.
  parts.push_back(
      {"xl/sharedStrings.xml",
       R"(<sst><si><t>plain</t></si><si><r><t>ba</t></r><r><rPr/><t>se</t></r>)"
       R"(<rPh><t>PHONETIC</t></rPh></si><si><t>a_x000D_b</t></si><si><t/></si><si><t>bro<%ken</t></si></sst>)"});
  const std::string bytes = make_package(parts);
  auto package = package::open_package(as_bytes(bytes));
  ASSERT_TRUE(package.ok());
  WorkbookReadContext context(*package);
  // Damage inside the table is not a failure of the call: the result is ok, the items before the
  // damage stay, and a warning tells how many.
  ASSERT_TRUE(read_shared_strings(context, "xl/sharedStrings.xml").ok());
  // The empty item counts among the four. Cells refer to strings by position, so dropping it would
  // shift every string after it.
  ASSERT_EQ(context.shared_strings.size(), 4u);
  EXPECT_EQ(context.shared_strings[1], core::Value::text("base"));
  EXPECT_EQ(context.shared_strings[2], core::Value::text("a\rb"));
  ASSERT_EQ(context.warnings.size(), 1u);
  EXPECT_TRUE(context.warnings.texts()[0].starts_with("shared strings are damaged ("))
      << context.warnings.texts()[0];
  EXPECT_TRUE(context.warnings.texts()[0].ends_with("); kept 4 strings"));

  // More items than the bound end the read, empty ones included.
  std::string many = "<sst>";
  for (int i = 0; i < 11; ++i) many += "<si/>";
  // The strings part was added last, so back() replaces it, and the pop_back() further down
  // removes it. A part added after it would break both.
  parts.back() = {"xl/sharedStrings.xml", many + "</sst>"};
  const std::string many_bytes = make_package(parts);
  auto many_package = package::open_package(as_bytes(many_bytes));
  ASSERT_TRUE(many_package.ok());
  WorkbookReadContext bounded(*many_package);
  // The bound is inclusive: 11 items pass with a bound of 11 and are refused with 10. The items
  // are empty, so it is items that count and not text.
  EXPECT_TRUE(read_shared_strings(bounded, "xl/sharedStrings.xml", 11).ok());
  EXPECT_EQ(bounded.shared_strings.size(), 11u);
  WorkbookReadContext refused(*many_package);
  const auto over = read_shared_strings(refused, "xl/sharedStrings.xml", 10);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().text, "too many shared strings (more than 10)");
  // A refused table leaves nothing behind, not the first ten items, so no cell can pick up strings
  // from a partial table.
  EXPECT_TRUE(refused.shared_strings.empty());

  // A shared-strings relationship whose part is missing warns and goes on.
  parts.pop_back();
  // The workbook's relationships still name the strings part, so the read meets a target that is
  // not there.
  auto outcome = read(parts);
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(has_warning(*outcome, "missing part xl/sharedStrings.xml"));
}

// A table of plain items is read straight from its text; each item gives
// what the element tree gives of it, and an item the plain read does not
// take (a reference by number, a carriage return, a control character, a
// run, a prefix) sends the whole table through the tree.
TEST(WorkbookReader, PlainSharedStringsReadAsTheTreeReadsThem) {
  // The checks below use positions in this list: item 3 holds the named references and item 5 the
  // underscore escapes. New items belong after those two.
  const char* const items[] = {
      "<si><t>plain</t></si>",
      "<si><t xml:space=\"preserve\">  kept spaces </t></si>",
      "<si><t>tab\tand\nline</t></si>",
      "<si><t>a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;</t></si>",
      "<si><t>Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80</t></si>",
      "<si><t>a_x000D_b _x005F_x0041_</t></si>",
      "<si><t/></si>",
      "<si>\n  <t>spaced item</t>\n</si>",
      "<si><t>1 &gt; 0 ]</t></si>",
      // Longer texts, read eight bytes at a time: a reference, a tab and
      // letters beyond ASCII past the first eight bytes, and at their ends.
      "<si><t>the quick brown fox jumps over the lazy dog</t></si>",
      "<si><t>twelve bytes&amp;then some more text&lt;</t></si>",
      "<si><t>sixteen bytes in\ta tab, then Gr\xc3\xbc\xc3\x9f and \xe2\x82\xac</t></si>",
      "<si><t>under_score not an escape_</t></si>",
  };
  // Each of these is put at the end of the table, after all the plain items. The plain read has
  // then already taken many items when it meets the one it must refuse.
  const char* const spoilers[] = {
      "<si><t>by number &#65;</t></si>", "<si><t>cr\r\nlf</t></si>", "<si><t>bell\x07</t></si>",
      "<si><r><t>run</t></r></si>",      "<si><t xml:space=\"default\">other</t></si>",
      "<si><t>a long plain text, then cr\r\nlf</t></si>", "<si><t>a long plain text, then \x7f</t></si>",
      "<si><t>a long plain text, then &#x41;</t></si>",
  };
  const std::string rels =
      rel("rId1", "worksheet", "worksheets/sheet1.xml") + rel("rId2", "sharedStrings", "sharedStrings.xml");
  // Reads one table through a package of its own and returns the strings by value, since the
  // bytes, the package and the context all end with the call.
  const auto strings_of = [&](const std::string& table) {
    PartList parts = basic_parts(sheet_entry("S", "rId1"), rels);
    parts.push_back({"xl/sharedStrings.xml", table});
    const std::string bytes = make_package(parts);
    auto package = package::open_package(as_bytes(bytes));
    EXPECT_TRUE(package.ok());
    WorkbookReadContext context(*package);
    EXPECT_TRUE(read_shared_strings(context, "xl/sharedStrings.xml").ok());
    // No warning is expected here even for the table with the bell character. The notice about
    // characters left out is tested further down, through the whole read.
    EXPECT_EQ(context.warnings.size(), 0u) << table;
    return context.shared_strings;
  };
  // A count announced far beyond what the part holds reserves no more than it can hold.
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"13\" "
                           "uniqueCount=\"999999999\">";
  std::string body;
  for (const char* item : items) body += item;
  // A comment before the table keeps it from the plain read.
  const std::string through_tree = "<!-- x -->" + std::string("<sst>") + body + "</sst>";
  const std::vector<core::Value> plain = strings_of(head + body + "</sst>");
  const std::vector<core::Value> tree = strings_of(through_tree);
  // The size is checked against the list first, because two empty results would also be equal. The
  // two literal texts below do the same for content, where both ways of reading could agree on a
  // wrong text.
  ASSERT_EQ(plain.size(), std::size(items));
  EXPECT_EQ(plain, tree);
  EXPECT_EQ(plain[3], core::Value::text("a <b> & \"c\" 'd'"));
  // In this item _x000D_ becomes a carriage return, and _x005F_ becomes an underscore that must
  // not start a new escape with the x0041_ after it. The result therefore ends in the literal text
  // _x0041_ and not in A.
  EXPECT_EQ(plain[5], core::Value::text("a\rb _x0041_"));
  for (const char* spoiler : spoilers) {
    const std::vector<core::Value> mixed = strings_of(head + body + spoiler + "</sst>");
    const std::vector<core::Value> mixed_tree = strings_of("<!-- x --><sst>" + body + spoiler + "</sst>");
    // There are 13 plain items and one more, so 14 strings are expected. If the plain read kept
    // its items when it gave up, the tree would add them a second time.
    ASSERT_EQ(mixed.size(), std::size(items) + 1) << spoiler;
    EXPECT_EQ(mixed, mixed_tree) << spoiler;
  }
}

// What the read dropped is a loss, not only a warning: a sheet without its
// part, damaged or refused shared strings, a missing strings part.
TEST(WorkbookReader, DroppedContentIsListedAmongTheLosses) {
  const std::string rels =
      rel("rId1", "worksheet", "worksheets/sheet1.xml") + rel("rId2", "sharedStrings", "sharedStrings.xml");
  struct Case {
    const char* name;
    std::string sheets;
    std::optional<std::string> strings;  // none: the part is missing
    const char* loss;
  };
  // All three packages still open. The first loses a sheet, the second has its strings refused at
  // the first byte, so that none are kept, and the third has the relationship but no part.
  const Case cases[] = {
      {"no part", sheet_entry("S", "rId1") + sheet_entry("Ghost", "rId9"), "<sst><si><t>x</t></si></sst>",
       "sheet \"Ghost\" has no part; skipped"},
      {"doctype", sheet_entry("S", "rId1"), "<!DOCTYPE sst [<!ENTITY e \"x\">]><sst><si><t>&e;</t></si></sst>",
       "shared strings are damaged (a document type declaration (DOCTYPE) is not allowed at byte 0); kept 0 strings"},
      {"missing", sheet_entry("S", "rId1"), std::nullopt, "missing part xl/sharedStrings.xml"},
  };
  for (const Case& c : cases) {
    PartList parts = basic_parts(c.sheets, rels);
    if (c.strings) parts.push_back({"xl/sharedStrings.xml", *c.strings});
    auto outcome = read(parts);
    ASSERT_TRUE(outcome.ok()) << c.name << ": " << outcome.error().message();
    // The list of losses is compared whole, so the notice about the styles part must not be in it.
    // The check after it sees that the same text is also found among the warnings.
    EXPECT_EQ(outcome->warnings.losses(), std::vector<std::string>{c.loss}) << c.name;
    EXPECT_TRUE(has_warning(*outcome, c.loss)) << c.name;
  }
  // Control characters XML does not allow are left out of the strings they
  // stand in, and nothing else is: no loss.
  PartList controls = basic_parts(sheet_entry("S", "rId1"), rels);
  // Only the control characters go. The rest of a terminal sequence is ordinary text and stays, so
  // ESC]0;t followed by BEL becomes "]0;t".
  controls.push_back({"xl/sharedStrings.xml", "<sst><si><t>a\x1b]0;t\x07</t></si><si><t>\x1b[2Jb</t></si></sst>"});
  // Index 3 is the first worksheet. Its two cells refer to strings 0 and 1, so the check covers
  // the path from the table into the cells.
  controls[3].second = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                       "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                       "</sheetData></worksheet>";
  auto kept = read(controls);
  ASSERT_TRUE(kept.ok()) << kept.error().message();
  EXPECT_TRUE(kept->warnings.losses().empty());
  // Cell positions are row and column from zero: A1 is {0, 0} and B1 is {0, 1}.
  EXPECT_EQ(kept->workbook.sheet(0)->cell({0, 0})->value(), core::Value::text("a]0;t"));
  EXPECT_EQ(kept->workbook.sheet(0)->cell({0, 1})->value(), core::Value::text("[2Jb"));

  // A notice that drops nothing is no loss.
  auto clean = read(basic_parts(sheet_entry("S", "rId1"), rel("rId1", "worksheet", "worksheets/sheet1.xml")));
  ASSERT_TRUE(clean.ok());
  // The same read gives a warning and no loss, which shows that the two lists are kept apart.
  EXPECT_TRUE(has_warning(*clean, "no styles part"));
  EXPECT_TRUE(clean->warnings.losses().empty());
}

// Each part whose text held control characters XML does not allow says so
// once, with the count, naming the part; a clean part says nothing.
TEST(WorkbookReader, LeftOutControlCharactersAreToldOncePerPart) {
  const std::string rels =
      rel("rId1", "worksheet", "worksheets/sheet1.xml") + rel("rId2", "sharedStrings", "sharedStrings.xml");
  const std::string sheet_head =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">"
      "<c r=\"A1\" t=\"s\"><v>0</v></c>";
  const std::string sheet_tail = "</row></sheetData></worksheet>";
  // The count runs over the whole part: two characters in the first item and two in the second
  // make 4, told in one warning.
  const std::string strings_warning = "left out 4 control characters that XML does not allow from xl/sharedStrings.xml";
  struct Case {
    const char* name;
    std::string strings;
    std::string cells;  // after A1
    std::vector<std::string> warnings;
  };
  // A part with a single such character is told of in the singular, and the part without any has
  // no entry in its list. When both parts have some, the strings come before the sheet.
  const Case cases[] = {
      {"clean", "<sst><si><t>plain</t></si></sst>", "", {}},
      {"strings", "<sst><si><t>a\x1b]0;t\x07</t></si><si><t>\x1b[2J\x01</t></si></sst>", "", {strings_warning}},
      {"strings and sheet", "<sst><si><t>a\x1b]0;t\x07</t></si><si><t>\x1b[2J\x01</t></si></sst>",
       "<c r=\"B1\" t=\"inlineStr\"><is><t>x\x07</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>\x08y</t></is></c>",
       {strings_warning, "left out 2 control characters that XML does not allow from xl/worksheets/sheet1.xml"}},
      {"one in the sheet", "<sst><si><t>plain</t></si></sst>",
       "<c r=\"B1\" t=\"inlineStr\"><is><t>x\x1b</t></is></c>",
       {"left out 1 control character that XML does not allow from xl/worksheets/sheet1.xml"}},
  };
  for (const Case& c : cases) {
    PartList parts = basic_parts(sheet_entry("S", "rId1"), rels);
    // A1 refers to string 0 in each case, so the shared strings are in use even when the case adds
    // no cells of its own.
    parts[3].second = sheet_head + c.cells + sheet_tail;
    parts.push_back({"xl/sharedStrings.xml", c.strings});
    auto outcome = read(parts);
    ASSERT_TRUE(outcome.ok()) << c.name << ": " << outcome.error().message();
    std::vector<std::string> told;
    for (const std::string& w : outcome->warnings.texts()) {
      // Other notices, such as the one about the styles part, are filtered out, so the comparison
      // below covers just these warnings and their order.
      if (w.find("control character") != std::string::npos) told.push_back(w);
    }
    EXPECT_EQ(told, c.warnings) << c.name;
  }
}

// A content-type list the reader refuses is told of, as any other part is.
TEST(WorkbookReader, ADamagedContentTypeListWarns) {
  PartList parts = basic_parts(sheet_entry("S", "rId1"), rel("rId1", "worksheet", "worksheets/sheet1.xml"));
  // Inserting at the front moves every other part up by one, so the usual indexes 0 and 3 no
  // longer hold for this list.
  parts.insert(parts.begin(), {"[Content_Types].xml", "<!DOCTYPE Types [<!ENTITY e \"x\">]><Types/>"});
  auto outcome = read(parts);
  ASSERT_TRUE(outcome.ok()) << outcome.error().message();
  EXPECT_TRUE(has_warning(*outcome,
                          "skipped [Content_Types].xml: the file contains invalid XML: [Content_Types].xml: a document "
                          "type declaration (DOCTYPE) is not allowed at byte 0"))
      << ::testing::PrintToString(outcome->warnings.texts());
  // The refused list costs a warning only: the workbook part is still found and its sheet is read.
  EXPECT_EQ(sheet_names(outcome->workbook), std::vector<std::string>{"S"});
}

// More sheets than a workbook holds end the read with a message, before any
// sheet is read; the most it holds are read.
TEST(WorkbookReader, MoreSheetsThanTheModelHoldsAreRefused) {
  std::string entries;
  // The longest entry, the one for S65535, takes 47 characters, so 48 for each one is enough to
  // build the text without growing it again.
  entries.reserve((model::kMaxSheets + 1) * 48);
  // The loop includes kMaxSheets itself and so makes one entry more than is allowed. All entries
  // share one relationship, since the count alone must be enough for the refusal.
  for (std::size_t i = 0; i <= model::kMaxSheets; ++i) entries += sheet_entry("S" + std::to_string(i), "rId1");
  auto refused = read(basic_parts(entries, rel("rId1", "worksheet", "worksheets/sheet1.xml")));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "the file is too large: the workbook lists 65536 sheets; at most 65535 can be opened");
}

TEST(WorkbookReader, KeepsMacrosWithoutRunningThem) {
  const std::string sheets = sheet_entry("S", "rId1");
  const std::string rels = rel("rId1", "worksheet", "worksheets/sheet1.xml");
  PartList with = basic_parts(sheets, rels + rel("rId2", "vbaProject", "vbaProject.bin"));
  // The part is added last so that pop_back() below can take it out again while its relationship
  // stays.
  with.push_back({"xl/vbaProject.bin", "VBA-BYTES"});
  auto kept = read(with);
  ASSERT_TRUE(kept.ok());
  ASSERT_TRUE(kept->workbook.vba_project);
  // The content is no real project and is still kept byte for byte, so the reader does not check
  // or change it.
  EXPECT_EQ(std::string(kept->workbook.vba_project->begin(), kept->workbook.vba_project->end()), "VBA-BYTES");
  EXPECT_TRUE(has_warning(*kept, "macros (VBA project) were kept but not executed"));

  with.pop_back();
  auto missing = read(with);
  ASSERT_TRUE(missing.ok());
  // With the relationship but no part, the workbook has no project at all rather than an empty
  // one, and the read still succeeds.
  EXPECT_FALSE(missing->workbook.vba_project);
  EXPECT_TRUE(has_warning(*missing, "macros (VBA project) reference a missing part and were dropped"));
}

TEST(WorkbookReader, WarnsOfUnsupportedPartsOncePerLabelInOrder) {
  PartList parts = basic_parts(sheet_entry("S", "rId1"), rel("rId1", "worksheet", "worksheets/sheet1.xml"),
                               R"(<extLst><ext uri="{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}"/></extLst>)");
  // The timeline is added before the slicers, yet the slicer warning is expected first, so the
  // order does not follow the package. The two slicer parts share one warning.
  parts.push_back({"xl/timelines/timeline1.xml", "<x/>"});
  parts.push_back({"xl/slicers/slicer1.xml", "<x/>"});
  parts.push_back({"xl/slicers/slicer2.xml", "<x/>"});
  auto outcome = read(parts);
  ASSERT_TRUE(outcome.ok());
  // The two warnings are expected at the very front, ahead of anything else the read has to say,
  // so a notice raised earlier would fail the test.
  const auto& w = outcome->warnings.texts();
  ASSERT_GE(w.size(), 2u);
  EXPECT_EQ(w[0],
            "Unsupported slicers package parts were detected; they may be lost when this workbook is saved");
  EXPECT_EQ(
      w[1],
      "Unsupported timelines package parts were detected; they may be lost when this workbook is saved");
  // The calculation-features extension alone raises no warning.
  for (const std::string& text : w) EXPECT_FALSE(text.starts_with("Unrecognized workbook extension")) << text;
}

// An extension of records alone (as every file of some producers carries)
// loses nothing; one that refers to package parts is named in the warning.
TEST(WorkbookReader, WarnsOnlyOfExtensionsThatReferToParts) {
  PartList plain = basic_parts(sheet_entry("S", "rId1"), rel("rId1", "worksheet", "worksheets/sheet1.xml"),
                               R"(<extLst><ext uri="{7626C862-2A13-11E5-B345-FEFF819CDC9F}">)"
                               R"(<loext:extCalcPr xmlns:loext="urn:x" stringRefSyntax="CalcA1"/></ext></extLst>)");
  auto quiet = read(plain);
  ASSERT_TRUE(quiet.ok());
  // The check looks for the word alone, so a warning about extensions fails here however it is
  // phrased.
  for (const std::string& text : quiet->warnings.texts()) EXPECT_EQ(text.find("extension"), std::string::npos) << text;

  // The r:id in the extension is what makes the difference. The id rId9 has no relationship in
  // this package, so the reference itself is enough to raise the warning.
  PartList linked = basic_parts(sheet_entry("S", "rId1"), rel("rId1", "worksheet", "worksheets/sheet1.xml"),
                                R"(<extLst><ext uri="{BBE1A952-AA13-448e-AADC-164F8A28A991}"><x14:slicerCaches )"
                                R"(xmlns:x14="urn:y"><x14:slicerCache r:id="rId9"/></x14:slicerCaches></ext></extLst>)");
  auto warned = read(linked);
  ASSERT_TRUE(warned.ok());
  EXPECT_TRUE(has_warning(*warned, "The workbook extension {BBE1A952-AA13-448e-AADC-164F8A28A991} refers to package "
                                   "parts; what it refers to may be lost when this workbook is saved"));
}

TEST(WorkbookReader, ATooLargePartEndsTheRead) {
  PartList parts =
      basic_parts(sheet_entry("S", "rId1"), rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                                                rel("rId2", "sharedStrings", "sharedStrings.xml"));
  parts.push_back({"xl/sharedStrings.xml", "<sst>" + std::string(20000, ' ') + "</sst>"});
  package::PackageLimits limits;
  // The strings part alone has 20,011 characters, about twice the budget. Damage in the same part
  // would only give a warning, while its size ends the whole read.
  limits.package_budget = 10000;
  auto outcome = read(parts, limits);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().kind, package::XlsxErrorKind::TooLarge);
  EXPECT_TRUE(outcome.error().message().starts_with("the file is too large: "));
}

// A worksheet part larger than the limit for reading an owner part a second
// time: its extension records are kept from the one read of its cells, and a
// sheet without any raises no warning about them.
TEST(WorkbookReader, ExtensionRecordsOfALargeWorksheetAreKept) {
  std::string rows;
  // Rows are added until the text is longer than 17,000,000 characters. The value is the row
  // number modulo 97, so row 3 holds 3, which is checked below.
  for (std::uint32_t r = 1; rows.size() <= 17'000'000; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r % 97) +
            "</v></c></row>";
  }
  const std::string ext = "<ext uri=\"{K}\"><k:mark xmlns:k=\"urn:k\"/></ext>";
  // The sheet without extensions is the counter-check: it must raise no warning, and the mark must
  // not turn up in its saved part.
  for (const bool with_extensions : {false, true}) {
    PartList parts = basic_parts(sheet_entry("Big", "rId1"), rel("rId1", "worksheet", "worksheets/sheet1.xml"));
    parts[3].second = std::string(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)") +
                      "<sheetData>" + rows + "</sheetData>" +
                      (with_extensions ? "<extLst>" + ext + "</extLst>" : "") + "</worksheet>";
    // Records are kept only from a package that declares its content types.
    parts.push_back({"[Content_Types].xml",
                     R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                     R"(<Default Extension="xml" ContentType="application/xml"/></Types>)"});
    auto outcome = read(parts);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message();
    for (const std::string& warning : outcome->warnings.texts()) {
      EXPECT_EQ(warning.find("could not be preserved"), std::string::npos) << warning;
    }
    const model::Sheet& sheet = *outcome->workbook.sheet(0);
    // Row 2 and column 0 from zero are cell A3. The check shows that the cells were read as well
    // as the records.
    EXPECT_EQ(sheet.value_at(2, 0), core::Value::number(3));
    // The records are looked for in a saved file, since what matters is that they survive a read
    // followed by a write.
    const core::Result<std::string> saved = write_xlsx(outcome->workbook, PackageKind::Xlsx);
    ASSERT_TRUE(saved.ok()) << saved.error();
    const PartList written = testing::unzip_package(as_bytes(*saved));
    const auto sheet_part = std::find_if(written.begin(), written.end(), [](const auto& part) {
      return part.first == "xl/worksheets/sheet1.xml";
    });
    ASSERT_NE(sheet_part, written.end());
    // Two truth values are compared, so one line covers both passes: the mark must be there when
    // the sheet had it and absent when it had not.
    EXPECT_EQ(sheet_part->second.find("{K}") != std::string::npos, with_extensions);
  }
}

TEST(WorkbookSettings, CalculationProtectionAndViewFlags) {
  struct Case {
    std::string extra;
    model::CalcMode mode;
    std::uint32_t iterations;
    double max_change;
    bool precision_as_displayed;
  };
  // Values out of range are brought into it rather than dropped: 0 iterations become 1, 100000
  // become 32767, and a change of -0.01 becomes 0.01. The mode is matched by exact case, so
  // "Manual" falls back to automatic. Attributes that are absent give 100 iterations and 0.001.
  const Case cases[] = {
      {R"(<calcPr calcMode="manual" iterateCount="0" iterateDelta="-0.01" fullPrecision="0"/>)",
       model::CalcMode::Manual, 1, 0.01, true},
      {R"(<calcPr calcMode="Manual" iterateCount="100000"/>)", model::CalcMode::Automatic, 32767, 0.001,
       false},
      {R"(<calcPr calcMode="autoNoTable"/>)", model::CalcMode::AutomaticExceptTables, 100, 0.001, false},
  };
  for (const Case& c : cases) {
    auto outcome = read(
        basic_parts(sheet_entry("S", "rId1"), rel("rId1", "worksheet", "worksheets/sheet1.xml"), c.extra));
    ASSERT_TRUE(outcome.ok());
    const model::CalcSettings& calc = outcome->workbook.calc;
    EXPECT_EQ(calc.mode, c.mode) << c.extra;
    EXPECT_EQ(calc.max_iterations, c.iterations) << c.extra;
    EXPECT_DOUBLE_EQ(calc.max_change, c.max_change) << c.extra;
    EXPECT_EQ(calc.precision_as_displayed, c.precision_as_displayed) << c.extra;
  }

  // One package holds several settings: the 1904 dates, a password hash without a lock, two view
  // flags turned off in different spellings, "0" and "off", and an active tab far past the only
  // sheet.
  auto outcome = read(basic_parts(
      sheet_entry("S", "rId1"), rel("rId1", "worksheet", "worksheets/sheet1.xml"),
      R"(<workbookPr date1904="1"/><workbookProtection workbookPassword="CC1A"/>)"
      R"(<bookViews><workbookView showSheetTabs="0" showHorizontalScroll="off" activeTab="9"/></bookViews>)"));
  ASSERT_TRUE(outcome.ok());
  const model::Workbook& wb = outcome->workbook;
  EXPECT_EQ(wb.date_system, core::DateSystem::D1904);
  // Without lockStructure the hash attributes are not read.
  EXPECT_FALSE(wb.protected_structure);
  EXPECT_FALSE(wb.structure_password);
  EXPECT_FALSE(wb.show_sheet_tabs);
  EXPECT_FALSE(wb.show_horizontal_scroll);
  // This attribute is absent, and the scroll bar is then shown.
  EXPECT_TRUE(wb.show_vertical_scroll);
  // Tab 9 does not exist in a workbook with one sheet, so the first sheet becomes the active one.
  EXPECT_EQ(wb.active_sheet, 0u);
}

TEST(WorkbookSettings, DefinedNamesAndBuiltInPrintNames) {
  // The chart sheet in the middle is skipped, so B is entry 2 in the file and sheet 1 in the
  // model. A localSheetId counts the file's entries and has to be translated.
  const std::string sheets =
      sheet_entry("A", "rId1") + sheet_entry("Chart", "rId3") + sheet_entry("B", "rId2");
  const std::string rels = rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                           rel("rId2", "worksheet", "worksheets/sheet2.xml") +
                           rel("rId3", "chartsheet", "chartsheets/sheet1.xml");
  // Several of these names are not to appear as names of the workbook: the built-in ones, also
  // when spelled in capitals, the one scoped to the skipped chart sheet, and the one without a
  // name. The print area without a localSheetId belongs to no sheet and must not replace A's.
  const std::string names =
      R"(<definedNames>)"
      R"(<definedName name="_xlnm.Print_Area" localSheetId="0">'A'!$A$1:$C$10,'A'!$E$1:$F$2</definedName>)"
      R"(<definedName name="_xlnm.Print_Titles" localSheetId="2">B!$1:$2,B!$A:$B</definedName>)"
      R"(<definedName name="_XLNM._FilterDatabase" localSheetId="0" hidden="1">A!$A$1:$B$2</definedName>)"
      R"(<definedName name="OnChart" localSheetId="1">1</definedName>)"
      R"(<definedName name="_xlnm.Print_Area">A!$A$1</definedName>)"
      R"(<definedName name="Rate" comment="yearly" hidden="1"> A!$B$1 </definedName>)"
      R"(<definedName name="Local" localSheetId="2">_xlfn.XLOOKUP(1,B!A:A,B!B:B)</definedName>)"
      R"(<definedName>no name</definedName>)"
      R"(</definedNames>)";
  auto outcome = read(basic_parts(sheets, rels, names));
  ASSERT_TRUE(outcome.ok());
  const model::Workbook& wb = outcome->workbook;
  ASSERT_EQ(wb.names.size(), 2u);
  EXPECT_EQ(wb.names[0].name, "Rate");
  // The blanks around the formula in the file are trimmed.
  EXPECT_EQ(wb.names[0].formula, "A!$B$1");
  EXPECT_EQ(wb.names[0].comment.view(), "yearly");
  EXPECT_TRUE(wb.names[0].hidden);
  EXPECT_FALSE(wb.names[0].scope);
  // The file says localSheetId 2, and the skipped chart sheet before B makes that sheet 1. Left
  // untranslated, the scope would point past the last sheet.
  EXPECT_EQ(wb.names[1].scope, 1u);
  // The _xlfn. prefix belongs to the stored form and is gone from the formula in the model.
  EXPECT_EQ(wb.names[1].formula, "XLOOKUP(1,B!A:A,B!B:B)");
  // The file gives two areas, A1:C10 and E1:F2, and only the first is kept.
  EXPECT_EQ(wb.sheet(0)->print.print_area, core::RangeRef::parse_a1("A1:C10"));
  // Title rows and columns are held as first and last, counted from zero: $1:$2 gives {0, 1}, and
  // so does $A:$B.
  EXPECT_EQ(wb.sheet(1)->print.title_rows, (std::pair<std::uint32_t, std::uint32_t>{0, 1}));
  EXPECT_EQ(wb.sheet(1)->print.title_cols, (std::pair<std::uint32_t, std::uint32_t>{0, 1}));
}

// A LAMBDA's or LET's parameter whose bare name reads as a cell (t1, ab12)
// keeps its stored prefix through a read and a save; the others lose it on
// reading and get it back on saving.
TEST(WorkbookSettings, ParametersNamedLikeCellsKeepTheirPrefix) {
  const std::string rels = rel("rId1", "worksheet", "worksheets/sheet1.xml");
  // The parameter x does not read as a cell and can lose its prefix. T1 and AB12 are real cell
  // addresses, so without the prefix the parameter and the cell could not be told apart.
  const std::string stored =
      "_xlfn.LAMBDA(_xlpm.x,_xlfn.LET(_xlpm.t1,_xlpm.x+1,_xlpm.ab12,2,_xlpm.t1*_xlpm.ab12+_xlpm.x))";
  const std::string names = "<definedNames><definedName name=\"F\">" + stored + "</definedName></definedNames>";
  auto first = read(basic_parts(sheet_entry("A", "rId1"), rels, names));
  ASSERT_TRUE(first.ok());
  ASSERT_EQ(first->workbook.names.size(), 1u);
  EXPECT_EQ(first->workbook.names[0].formula, "LAMBDA(x,LET(_xlpm.t1,x+1,_xlpm.ab12,2,_xlpm.t1*_xlpm.ab12+x))");

  auto written = write_xlsx_package(first->workbook, PackageKind::Xlsx);
  ASSERT_TRUE(written.ok());
  std::string workbook_part;
  for (const auto& [name, text] : testing::unzip_package(*written)) {
    if (name == "xl/workbook.xml") workbook_part = text;
  }
  // The saved formula must equal the stored text character for character, so the prefixes removed
  // on reading have to return in exactly the same places.
  EXPECT_NE(workbook_part.find("<definedName name=\"F\">" + stored + "</definedName>"), std::string::npos)
      << workbook_part;

  auto second = read_xlsx_package(*written, nullptr, {});
  ASSERT_TRUE(second.ok());
  ASSERT_EQ(second->workbook.names.size(), 1u);
  // A second read gives the same formula as the first, so repeated opening and saving does not
  // change it further.
  EXPECT_EQ(second->workbook.names[0].formula, first->workbook.names[0].formula);
}

TEST(WorkbookSettings, PrintTitleAndAreaTexts) {
  // Rows are numbered from 1 in the text, so $0 is refused, and so is a range that runs backwards,
  // as in the next line.
  EXPECT_FALSE(parse_print_titles("Sheet1!$0:$2").rows);
  EXPECT_FALSE(parse_print_titles("$3:$2").rows);
  // With two row ranges the later one is kept: $5:$6 becomes {4, 5}, counted from zero.
  EXPECT_EQ(parse_print_titles("$3:$3,$5:$6").rows, (std::pair<std::uint32_t, std::uint32_t>{4, 5}));
  EXPECT_FALSE(parse_print_titles("$C:$A").cols);
  // A single cell is neither whole rows nor whole columns, so it gives no titles.
  EXPECT_FALSE(parse_print_titles("A1").rows);
  EXPECT_FALSE(parse_print_area("nonsense"));
  // The quoted sheet name holds an exclamation mark of its own. The cut has to come at the one
  // after the closing quote; cutting at the first would leave b'!A1.
  EXPECT_EQ(strip_sheet_prefix("'a!b'!A1"), "A1");
}

TEST(WorkbookSettings, DocumentPropertiesAsWritten) {
  PartList parts = basic_parts(sheet_entry("S", "rId1"), rel("rId1", "worksheet", "worksheets/sheet1.xml"));
  // The core properties have a relationship type of the package family, which rel() cannot make,
  // so that entry is written out in full.
  parts[0].second =
      kRelsHead + rel("rId1", "officeDocument", "xl/workbook.xml") +
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)" +
      rel("rId3", "extended-properties", "docProps/app.xml") + "</Relationships>";
  // The prefixes are bound to one-letter namespace names here, so the properties have to be found
  // without the standard ones.
  parts.push_back(
      {"docProps/core.xml",
       R"(<cp:coreProperties xmlns:cp="c" xmlns:dc="d" xmlns:dcterms="t"><dc:creator>Ann</dc:creator>)"
       R"(<dcterms:created>2024-01-02T03:04:05Z</dcterms:created></cp:coreProperties>)"});
  parts.push_back({"docProps/app.xml", R"(<Properties><Company>Acme</Company></Properties>)"});
  auto outcome = read(parts);
  ASSERT_TRUE(outcome.ok());
  const model::DocProps& props = outcome->workbook.props;
  EXPECT_EQ(props.author, "Ann");
  // The part has no title element, and the property is then empty text.
  EXPECT_EQ(props.title, "");
  // The date is kept as the text in the file, with its T and Z, and is not turned into a date
  // value.
  EXPECT_EQ(props.created, "2024-01-02T03:04:05Z");
  EXPECT_EQ(props.company, "Acme");
}

}  // namespace
}  // namespace workbook_reader_test
}  // namespace tabloom::io::xlsx
