// Comment parts as written: authors, threads with their identifiers and
// persons, note shapes of the VML drawing with ids that never collide, the
// parts and relationships of a sheet, and the readers giving the comments back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "feature_test_util.h"
#include "io/xlsx/internal/sheet_features.h"
#include "io/xlsx/preserve/internal/vml.h"
#include "io/xlsx/preserve/internal/write_back.h"
#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {
namespace comments_writer_test {
namespace {

using testing::PackageContext;
using testing::xml;

// Dereferences the parse result directly, so it takes valid addresses only.
core::CellRef cell(std::string_view a1) { return *core::CellRef::parse_a1(a1); }

model::Comment thread(std::string author, std::string text, std::vector<model::CommentReply> replies = {}) {
  model::Comment comment = model::Comment::thread(std::move(author), std::move(text));
  comment.replies = std::move(replies);
  return comment;
}

// An assertion that returns early cannot be used in a function with a result, so a missing part is
// recorded as a failure and empty text is returned. The caller's searches then fail too instead of
// reading through null.
std::string part_text(const PackageWriter& package, std::string_view name) {
  const WrittenPart* part = package.part(name);
  EXPECT_NE(part, nullptr) << name;
  return part == nullptr ? std::string() : part->bytes;
}

TEST(CommentsWriter, ThreadIdentifiersNameTheSheetAndCount) {
  // The counter is passed by reference and rises by one with each id, which is why the second call
  // ends in 2 although it names another sheet. The sheet number fills the first group as eight
  // hexadecimal digits, so 0x1A gives 0000001A.
  std::uint64_t counter = 0;
  EXPECT_EQ(comment_thread_id(2, counter), "{00000002-0000-4000-8001-000000000001}");
  EXPECT_EQ(comment_thread_id(0x1A, counter), "{0000001A-0000-4000-8001-000000000002}");
  // Person ids carry 8002 where thread ids carry 8001, so the two kinds cannot be equal. The index
  // counts from 0 and is written in hexadecimal: 255 ends in FF.
  EXPECT_EQ(person_id(0), "{00000000-0000-4000-8002-000000000000}");
  EXPECT_EQ(person_id(255), "{00000000-0000-4000-8002-0000000000FF}");

  model::Sheet sheet("S");
  // A thread with one reply uses two ids, its own first and then the reply's, so the thread at Z1
  // starts at 3. The note at A1 uses none and has no entry in the map.
  sheet.comments.emplace(cell("B1"), thread("Ann", "later", {{"Bob", "r"}}));
  sheet.comments.emplace(cell("A1"), model::Comment::note("Ann", "note"));
  sheet.comments.emplace(cell("Z1"), thread("Ann", "first"));
  const CommentThreadIds ids = assign_comment_thread_ids(sheet, 2);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids.at(cell("B1")), (std::vector<std::string>{"{00000002-0000-4000-8001-000000000001}",
                                                          "{00000002-0000-4000-8001-000000000002}"}));
  EXPECT_EQ(ids.at(cell("Z1")), (std::vector<std::string>{"{00000002-0000-4000-8001-000000000003}"}));
}

TEST(CommentsWriter, IsoDateTimesAreRecognised) {
  // A fraction and an offset are optional, but seconds, the T and two-digit fields are required. A
  // fraction of 22 digits is refused even though its form is otherwise right, as is a zone given
  // as a name.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"2024-05-01T09:30:00Z", true},
      {"2024-05-01T09:30:00.123+02:00", true},
      {"2024-05-01T09:30:00", true},
      {"2024-05-01 09:30:00", false},
      {"2024-5-01T09:30:00", false},
      {"2024-05-01T09:30", false},
      {"2024-05-01T09:30:00 UTC", false},
      {"2024-05-01T09:30:00.1234567890123456789012", false},
      {"", false},
  };
  for (const auto& [text, iso] : cases) EXPECT_EQ(is_iso_datetime(text), iso) << text;
}

TEST(CommentsWriter, NotesShareTheirAuthor) {
  model::Sheet sheet("S");
  // The leading space matters: this text needs xml:space="preserve" or a parser may drop the
  // space, while "plain" is written without the attribute.
  sheet.comments.emplace(cell("A1"), model::Comment::note("Ann", " lead"));
  sheet.comments.emplace(cell("C2"), model::Comment::note("Ann", "plain"));
  EXPECT_EQ(
      write_comments_part(sheet, {}),
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      R"(<comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><authors>)"
      R"(<author>Ann</author></authors><commentList><comment ref="A1" authorId="0"><text><r>)"
      R"(<t xml:space="preserve"> lead</t></r></text></comment><comment ref="C2" authorId="0"><text><r>)"
      R"(<t>plain</t></r></text></comment></commentList></comments>)");
}

TEST(CommentsWriter, ThreadsWriteTheirLegacyFormAndEntries) {
  model::Sheet sheet("S");
  model::Comment discussed = thread("Ann", "Question?", {{"Bob", "Answer"}, {"Ann", "Thanks"}});
  discussed.resolved = true;
  // Slots belong to the comment and then its replies. "yesterday" is not an ISO date-time and the
  // second reply has no slot at all, so both replies are written without dT.
  discussed.dates = {"2024-05-01T09:30:00Z", "yesterday"};
  sheet.comments.emplace(cell("B3"), discussed);
  sheet.comments.emplace(cell("A1"), model::Comment::note("Cy", "a note"));
  const CommentThreadIds ids = assign_comment_thread_ids(sheet, 0);
  const std::string comments = write_comments_part(sheet, ids);
  // The thread's comment carries an xr:uid attribute. Declaring the prefix ignorable lets a
  // consumer that does not know that namespace pass over it.
  EXPECT_NE(comments.find(R"( mc:Ignorable="xr" )"), std::string::npos);
  // In the comments part a thread is listed under "tc=" and its id instead of the person's name.
  // A1 comes before B3, so Cy has index 0 and the thread index 1.
  EXPECT_NE(comments.find(R"(<authors><author>Cy</author><author>tc={00000000-0000-4000-8001-000000000001})"
                          R"(</author></authors>)"),
            std::string::npos)
      << comments;
  // The note form folds the conversation into one text: the comment first, then a line per reply
  // with its author in front. The uid is the id the threaded part gives the same comment, which
  // ties the two together.
  EXPECT_NE(
      comments.find(R"(<comment ref="B3" authorId="1" shapeId="0" )"
                    R"(xr:uid="{00000000-0000-4000-8001-000000000001}"><text><r><t xml:space="preserve">)"
                    "Question?\nBob: Answer\nAnn: Thanks</t>"),
      std::string::npos)
      << comments;

  // Starts with a name, as if an earlier sheet had added it. The writer looks names up before
  // appending, so Bob keeps index 0 and Ann is added once at index 1 although she wrote twice.
  std::vector<std::string> persons = {"Bob"};
  const std::string threaded = write_threaded_comments_part(sheet, ids, persons);
  EXPECT_EQ(persons, (std::vector<std::string>{"Bob", "Ann"}));
  // Both replies name the first entry as parentId, the second one too: the thread is flat, not a
  // chain. done="1" appears on the opening entry alone.
  EXPECT_EQ(
      threaded,
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      R"(<ThreadedComments xmlns="http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments" )"
      R"(xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<threadedComment ref="B3" dT="2024-05-01T09:30:00Z" personId="{00000000-0000-4000-8002-000000000001}" )"
      R"(id="{00000000-0000-4000-8001-000000000001}" done="1"><text>Question?</text></threadedComment>)"
      R"(<threadedComment ref="B3" personId="{00000000-0000-4000-8002-000000000000}" )"
      R"(id="{00000000-0000-4000-8001-000000000002}" parentId="{00000000-0000-4000-8001-000000000001}">)"
      R"(<text>Answer</text></threadedComment>)"
      R"(<threadedComment ref="B3" personId="{00000000-0000-4000-8002-000000000001}" )"
      R"(id="{00000000-0000-4000-8001-000000000003}" parentId="{00000000-0000-4000-8001-000000000001}">)"
      R"(<text>Thanks</text></threadedComment></ThreadedComments>)");
}

TEST(CommentsWriter, NoteShapesAreAnchoredAndShownAsFlagged) {
  model::Sheet sheet("S");
  model::Comment shown = model::Comment::note("A", "x");
  shown.visible = true;
  sheet.comments.emplace(cell("B3"), model::Comment::note("A", "hidden"));
  sheet.comments.emplace(cell("D1"), shown);
  // The 2 is the id block. A block spans 1024 numbers and shapes start one past its beginning, so
  // the first is 2 * 1024 + 1 = 2049 and the next 2050.
  const std::string vml = write_vml_drawing(sheet, 2);
  EXPECT_TRUE(vml.starts_with(R"(<xml xmlns:v="urn:schemas-microsoft-com:vml" )")) << vml;
  EXPECT_NE(vml.find(R"(<o:idmap v:ext="edit" data="2"/>)"), std::string::npos);
  // D1 (row 0) comes before B3 (row 2).
  EXPECT_NE(
      vml.find(R"(<v:shape id="_x0000_s2049" type="#_x0000_t202" )"
               R"(style="position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;height:59.25pt;)"
               R"(z-index:1;visibility:visible")"),
      std::string::npos);
  // D is column 3 counting from 0. A shown note has both the visibility style above and the
  // Visible element; the reader of these shapes goes by the element.
  EXPECT_NE(vml.find("<x:Column>3</x:Column><x:Visible/></x:ClientData></v:shape>"), std::string::npos);
  EXPECT_NE(vml.find(R"(id="_x0000_s2050")"), std::string::npos);
  EXPECT_NE(vml.find("z-index:2;visibility:hidden"), std::string::npos);
  // The anchor lists column, offset, row, offset for the top left corner and then for the bottom
  // right. For B3, at row 2 and column 1, the box runs from column 2, just right of the cell, to
  // column 4 and from row 2 to row 6. A hidden note has no Visible element, so ClientData closes
  // straight after Column.
  EXPECT_NE(vml.find("<x:Anchor>2, 15, 2, 2, 4, 15, 6, 16</x:Anchor><x:AutoFill>False</x:AutoFill>"
                     "<x:Row>2</x:Row><x:Column>1</x:Column></x:ClientData></v:shape></xml>"),
            std::string::npos);
}

model::Workbook workbook_of(const std::vector<model::Sheet>& sheets) {
  // Starts from no sheets, so a sheet's index in the workbook equals its place in the list; the
  // tests pass those indexes to the writers.
  model::Workbook workbook = model::Workbook::without_sheets();
  for (const model::Sheet& sheet : sheets) workbook.push_sheet(sheet);
  return workbook;
}

TEST(CommentsWriter, PartsAndRelationshipsOfSheets) {
  model::Sheet plain("Plain");
  model::Sheet notes("Notes");
  notes.comments.emplace(cell("A1"), model::Comment::note("A", "x"));
  model::Sheet threads("Threads");
  threads.comments.emplace(cell("A1"), thread("Ann", "t"));
  const model::Workbook workbook = workbook_of({plain, notes, threads});
  PackageWriter package;
  SheetWriteBack write_back;

  Relationships none;
  // A sheet without comments and an index past the last sheet both give no id, and neither leaves
  // a relationship behind.
  EXPECT_EQ(write_comment_parts(workbook, 0, package, none, write_back), std::nullopt);
  EXPECT_EQ(write_comment_parts(workbook, 7, package, none, write_back), std::nullopt);
  EXPECT_TRUE(none.empty());

  Relationships first;
  // The id returned is that of the last relationship added, the VML drawing. A sheet with notes
  // alone has two relationships, so it is rId2; the threaded part takes a place in front and makes
  // it rId3 for the next sheet.
  EXPECT_EQ(write_comment_parts(workbook, 1, package, first, write_back), "rId2");
  ASSERT_EQ(first.entries().size(), 2u);
  // Part numbers count the sheets that have comments. Plain has none, so the sheet at index 1 gets
  // comments1.xml.
  EXPECT_EQ(first.entries()[0].target, "../comments1.xml");
  EXPECT_EQ(first.entries()[1].target, "../drawings/vmlDrawing1.vml");
  EXPECT_EQ(package.part("xl/threadedComments/threadedComment1.xml"), nullptr);

  Relationships second;
  EXPECT_EQ(write_comment_parts(workbook, 2, package, second, write_back), "rId3");
  ASSERT_EQ(second.entries().size(), 3u);
  EXPECT_EQ(second.entries()[0].type,
            "http://schemas.microsoft.com/office/2017/10/relationships/threadedComment");
  // The threaded part shares the number of its sheet's comments part, so it is 2 here although no
  // threadedComment1.xml exists.
  EXPECT_EQ(second.entries()[0].target, "../threadedComments/threadedComment2.xml");
  EXPECT_NE(part_text(package, "xl/drawings/vmlDrawing2.vml").find(R"(data="2")"), std::string::npos);
  // Names gather in the package and not per sheet, because a person's index there decides the id
  // that every threaded part refers to.
  EXPECT_EQ(package.persons, (std::vector<std::string>{"Ann"}));
  // The VML type is registered by file extension, so the drawings are absent from the overrides
  // below, which name single parts.
  EXPECT_EQ(package.default_content_types().at("vml"),
            "application/vnd.openxmlformats-officedocument.vmlDrawing");
  const std::vector<std::pair<std::string, std::string>> overrides = {
      {"/xl/comments1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml"},
      {"/xl/comments2.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml"},
      {"/xl/threadedComments/threadedComment2.xml", "application/vnd.ms-excel.threadedcomments+xml"},
  };
  EXPECT_EQ(package.overrides(), overrides);
}

TEST(CommentsWriter, ShapeIdsNeverCollidePastABlock) {
  model::Sheet many("Many");
  // One note more than the 1024 numbers of a block. With ids starting at 1025, the last of the
  // 1025 shapes gets 2049, which lies in block 2.
  for (std::uint32_t row = 0; row < 1025; ++row)
    many.comments.emplace(core::CellRef{row, 0}, model::Comment::note("A", "n"));
  model::Sheet one("One");
  one.comments.emplace(cell("A1"), model::Comment::note("A", "n"));
  const model::Workbook workbook = workbook_of({many, one});
  PackageWriter package;
  SheetWriteBack write_back;
  Relationships r1;
  Relationships r2;
  ASSERT_TRUE(write_comment_parts(workbook, 0, package, r1, write_back));
  ASSERT_TRUE(write_comment_parts(workbook, 1, package, r2, write_back));
  const std::string first = part_text(package, "xl/drawings/vmlDrawing1.vml");
  const std::string second = part_text(package, "xl/drawings/vmlDrawing2.vml");
  // Block 1 ends at 2047, so the first drawing has to claim block 2 as well. The second sheet
  // therefore starts at block 3, and its single shape is 3 * 1024 + 1 = 3073.
  EXPECT_NE(first.find(R"(data="1,2")"), std::string::npos);
  EXPECT_NE(second.find(R"(data="3")"), std::string::npos);
  std::set<std::uint32_t> ids;
  for (const std::string& vml : {first, second}) {
    // insert reports false for a number already in the set, so a repeat within one drawing or
    // across the two is caught and printed.
    for (std::uint32_t id : vml_shape_numbers(vml)) EXPECT_TRUE(ids.insert(id).second) << id;
  }
  EXPECT_EQ(ids.size(), 1026u);
  // Each drawing's ids lie in the blocks its idmap claims.
  EXPECT_EQ(*ids.begin(), 1025u);
  EXPECT_EQ(*ids.rbegin(), 3073u);
  // The first block follows from the workbook alone: one past the two blocks taken by the sheet
  // before it.
  EXPECT_EQ(vml_first_block(workbook, 1), 3u);
}

TEST(CommentsWriter, TheReadersGiveTheCommentsBack) {
  model::Sheet written("S");
  // The ampersand must be escaped in the markup. The bare carriage returns are at risk as well,
  // because an XML parser turns them into line feeds unless they are written as escapes.
  model::Comment shown = model::Comment::note("Ann & Co", "line one\r\nline two\rend");
  shown.visible = true;
  written.comments.emplace(cell("A1"), shown);
  // The text contains what looks like an escape for "A". It has to come back as the same seven
  // characters, so the writer must protect the underscore form as well as the brackets and outer
  // spaces.
  written.comments.emplace(cell("C2"), model::Comment::note("Bob", " spaced _x0041_ <tag> "));
  written.comments.emplace(cell("B7"), model::Comment::note("", "no author"));
  model::Comment discussed = thread("Ann & Co", "Is \"this\" right?", {{"Bob", "Yes\r\nsure"}, {"Cy", "No"}});
  discussed.resolved = true;
  // The gap in the middle checks that an undated reply keeps its slot between two dated entries.
  discussed.dates = {"2024-05-01T09:30:00Z", "", "2024-05-02T10:00:00.5+02:00"};
  written.comments.emplace(cell("D4"), discussed);
  written.comments.emplace(cell("E5"), thread("Bob", "solo"));
  const model::Workbook workbook = workbook_of({written});

  PackageWriter package;
  SheetWriteBack write_back;
  Relationships relationships;
  ASSERT_TRUE(write_comment_parts(workbook, 0, package, relationships, write_back));

  PackageContext fixture;
  // Threads refer to people by id, so the reader needs the map from id to name; it is rebuilt here
  // with the same function the writer uses.
  for (std::size_t i = 0; i < package.persons.size(); ++i)
    fixture.context().persons[person_id(i)] = package.persons[i];
  model::Sheet read("S");
  // The order matters. The comments part first gives threads in their note form, the threaded part
  // then replaces those entries, and the visibility step marks notes that must already be in the
  // sheet.
  read_comments_part(xml(part_text(package, "xl/comments1.xml")), read);
  read_threaded_comments_part(fixture.context(),
                              xml(part_text(package, "xl/threadedComments/threadedComment1.xml")), read);
  read_vml_note_visibility(xml(part_text(package, "xl/drawings/vmlDrawing1.vml")), read, 0);
  // Compares whole entries, so a thread left in its folded note form, a lost date or a wrong
  // visible flag would each show up here.
  EXPECT_EQ(read.comments, written.comments);
  EXPECT_TRUE(fixture.warnings().empty());
}

}  // namespace
}  // namespace comments_writer_test
}  // namespace tabloom::io::xlsx
