// Notes, threaded comments with replies, and the VML shapes that keep notes
// shown.
#include <gtest/gtest.h>

#include <string>

#include "feature_test_util.h"
#include "io/xlsx/internal/sheet_features.h"

namespace tabloom::io::xlsx {
namespace comments_reader_test {
namespace {

using testing::PackageContext;
using testing::xml;

// The address is dereferenced without a check, so it must be valid A1 text. The pointer refers
// into the sheet's own map and is good while that entry stays there; null means the cell holds no
// comment.
const model::Comment* comment_at(const model::Sheet& sheet, std::string_view a1) {
  const auto found = sheet.comments.find(*core::CellRef::parse_a1(a1));
  return found == sheet.comments.end() ? nullptr : &found->second;
}

// One element per rule: B2 has a bold-style author line in its own run, C3 an escape, D4 an author
// index past the list, E5 no index, the fifth an unreadable address, and F6 no text at all.
TEST(CommentsPart, ReadsAuthorsRunsAndDropsTheAuthorLine) {
  model::Sheet sheet("S");
  read_comments_part(xml(R"(<comments>
      <authors><author>Ann</author><author>Bob</author></authors>
      <commentList>
        <comment ref="B2" authorId="0"><text><r><t>Ann:</t></r><r><t xml:space="preserve">
Check this</t></r></text></comment>
        <comment ref="C3" authorId="0"><text><t>Annex A_x000D_</t></text></comment>
        <comment ref="D4" authorId="7"><text><t>Ann: no author</t></text></comment>
        <comment ref="E5"><text><t>Bob:plain</t></text></comment>
        <comment ref="not a cell" authorId="1"><text><t>lost</t></text></comment>
        <comment ref="F6" authorId="1"/>
      </commentList></comments>)"),
                     sheet);
  // Six elements go in and the one whose ref is not a cell is dropped. An assertion stops the test
  // here, because the lines below dereference the lookups.
  ASSERT_EQ(sheet.comments.size(), 5u);
  // The two runs join to "Ann:", a line break and "Check this". The first line names the note's
  // own author, so it goes together with its break.
  EXPECT_EQ(*comment_at(sheet, "B2"), model::Comment::note("Ann", "Check this"));
  // _x000D_ is the escape for the character with hexadecimal code 0D, a carriage return, so it
  // reads back as one character.
  EXPECT_EQ(comment_at(sheet, "C3")->text, "Annex A\r");
  // Index 7 lies past the two authors, which leaves the author empty. With no author to match,
  // "Ann:" counts as ordinary text and stays.
  EXPECT_EQ(*comment_at(sheet, "D4"), model::Comment::note("", "Ann: no author"));
  EXPECT_EQ(comment_at(sheet, "E5")->text, "Bob:plain");
  EXPECT_EQ(*comment_at(sheet, "F6"), model::Comment::note("Bob", ""));
}

TEST(CommentsPart, ALaterNoteReplacesAnEarlierOneAtTheSameCell) {
  model::Sheet sheet("S");
  // A thread already at A1 shows that the part overwrites what the cell held. $A$1 names the same
  // cell as A1, so the second element then takes the first one's place and a single entry is left.
  sheet.comments[core::CellRef{0, 0}] = model::Comment::thread("X", "old");
  read_comments_part(xml(R"(<comments><commentList>
      <comment ref="A1"><text><t>first</t></text></comment>
      <comment ref="$A$1"><text><t>second</t></text></comment></commentList></comments>)"),
                     sheet);
  ASSERT_EQ(sheet.comments.size(), 1u);
  EXPECT_EQ(*comment_at(sheet, "A1"), model::Comment::note("", "second"));
}

// The entries link through parentId: R1 and R2 answer T1, the last C1 entry answers T2, and R3
// names a parent that does not exist. ZZZZ1 lies beyond the last column, XFD.
constexpr std::string_view kThreads = R"(<ThreadedComments>
  <threadedComment ref="A1" dT="2024-01-02T03:04:05.00" personId="{P1}" id="{T1}" done="1"><text>Start</text></threadedComment>
  <threadedComment ref="A1" personId="{P2}" id="{R1}" parentId="{T1}"><text>No date</text></threadedComment>
  <threadedComment ref="A1" dT="2024-01-03T00:00:00.00" personId="{P9}" id="{R2}" parentId="{T1}"><text>Dated</text></threadedComment>
  <threadedComment ref="B1" id="{R3}" parentId="{UNKNOWN}"><text>orphan</text></threadedComment>
  <threadedComment ref="C1" personId="{P2}" id="{T2}"><text>  as written </text></threadedComment>
  <threadedComment ref="C1" dT="2024-02-01" personId="{P1}" parentId="{T2}"><text>late</text></threadedComment>
  <threadedComment ref="ZZZZ1" id="{T3}"><text>bad cell</text></threadedComment>
</ThreadedComments>)";

TEST(ThreadedCommentsPart, BuildsThreadsWithRepliesAndPaddedDates) {
  PackageContext fixture;
  // {P9}, used by the second reply, is left out on purpose, so its author must come back empty
  // while the reply itself is kept.
  fixture.context().persons = {{"{P1}", "Ann"}, {"{P2}", "Bob"}};
  model::Sheet sheet("S");
  // Stands for the note form of the same thread, which the comments part supplies first; the
  // thread has to replace it.
  sheet.comments[core::CellRef{0, 0}] = model::Comment::note("Legacy", "note");
  read_threaded_comments_part(fixture.context(), xml(kThreads), sheet);
  // Threads remain at A1 and C1. B1 has a reply without a parent and ZZZZ1 has no valid cell, so
  // neither makes an entry.
  ASSERT_EQ(sheet.comments.size(), 2u);

  const model::Comment& a1 = *comment_at(sheet, "A1");
  EXPECT_EQ(a1.author, "Ann");
  EXPECT_EQ(a1.text, "Start");
  EXPECT_TRUE(a1.threaded);
  EXPECT_TRUE(a1.resolved);
  EXPECT_FALSE(a1.visible);
  EXPECT_EQ(a1.replies, (std::vector<model::CommentReply>{{"Bob", "No date"}, {"", "Dated"}}));
  // Slot 0 is the comment's own date and slot i + 1 that of reply i. The first reply has no date,
  // so it gets an empty slot; without it the second reply's date would slide onto the first.
  EXPECT_EQ(a1.dates, (std::vector<std::string>{"2024-01-02T03:04:05.00", "", "2024-01-03T00:00:00.00"}));

  // A thread without a date: the dated reply pads the comment's own slot.
  const model::Comment& c1 = *comment_at(sheet, "C1");
  // Spaces at both ends survive, unlike the numbers in the VML shapes, which are trimmed.
  EXPECT_EQ(c1.text, "  as written ");
  EXPECT_FALSE(c1.resolved);
  EXPECT_EQ(c1.replies, (std::vector<model::CommentReply>{{"Ann", "late"}}));
  EXPECT_EQ(c1.dates, (std::vector<std::string>{"", "2024-02-01"}));
  // The orphan reply and the bad cell were dropped without a warning.
  EXPECT_TRUE(fixture.warnings().empty());
}

TEST(VmlNoteVisibility, MarksVisibleNotesOnlyAndLeavesThreadsAlone) {
  model::Sheet sheet("S");
  sheet.comments[core::CellRef{1, 2}] = model::Comment::note("", "shown");       // C2
  sheet.comments[core::CellRef{3, 0}] = model::Comment::note("", "hidden");      // A4
  sheet.comments[core::CellRef{0, 0}] = model::Comment::thread("", "thread");    // A1
  sheet.comments[core::CellRef{5, 5}] = model::Comment::note("", "not a note");  // F6
  sheet.comments[core::CellRef{6, 6}] = model::Comment::note("", "in a group");  // G7
  // Row and Column count from 0, so row 1 with column 2 is C2, the same pair as in CellRef{1, 2}.
  // Elements match with or without a namespace prefix, and the spaces around the first row number
  // are ignored. The last argument is the depth given to the root.
  read_vml_note_visibility(xml(R"(<xml xmlns:x="urn:schemas-microsoft-com:office:excel">
      <v:shape xmlns:v="urn:schemas-microsoft-com:vml"><x:ClientData ObjectType="Note"><x:Visible/>
        <x:Row> 1 </x:Row><x:Column>2</x:Column></x:ClientData></v:shape>
      <shape><ClientData ObjectType="Note"><Row>3</Row><Column>0</Column></ClientData></shape>
      <shape><ClientData ObjectType="Note"><Visible/><Row>0</Row><Column>0</Column></ClientData></shape>
      <shape><ClientData ObjectType="Rect"><Visible/><Row>5</Row><Column>5</Column></ClientData></shape>
      <shape><ClientData ObjectType="Note"><Visible/><Row>-1</Row><Column>5</Column></ClientData></shape>
      <group><group><shape><ClientData ObjectType="Note"><Visible/><Row>6</Row><Column>6</Column></ClientData></shape></group></group>
    </xml>)"),
                           sheet, 0);
  EXPECT_TRUE(comment_at(sheet, "C2")->visible);
  EXPECT_FALSE(comment_at(sheet, "A4")->visible);
  // The shape names row 0, column 0 and is marked visible, but that cell holds a thread, and the
  // flag applies to notes.
  EXPECT_FALSE(comment_at(sheet, "A1")->visible);
  // The shape at F6 is a Rect, so its Visible element says nothing about the note in that cell.
  EXPECT_FALSE(comment_at(sheet, "F6")->visible);
  EXPECT_TRUE(comment_at(sheet, "G7")->visible);
}

TEST(VmlNoteVisibility, StopsBelowTheDepthLimit) {
  // Built by hand: the XML parser itself refuses trees this deep.
  const auto nested = [](std::size_t groups, std::uint32_t row) {
    package::XmlElement shape = xml(
        R"(<shape><ClientData ObjectType="Note"><Visible/><Row>0</Row><Column>0</Column></ClientData></shape>)");
    // In ClientData, child 0 is Visible and child 1 is Row, so this sets the row the shape points
    // at.
    shape.children[0].children[1].text = std::to_string(row);
    package::XmlElement inner("group");
    inner.children.push_back(std::move(shape));
    // One group already wraps the shape, so the loop adds groups - 1 more: nested(256, 1) ends
    // with 256 of them. The count must be at least 1.
    for (std::size_t i = 1; i < groups; ++i) {
      package::XmlElement outer("group");
      outer.children.push_back(std::move(inner));
      inner = std::move(outer);
    }
    package::XmlElement root("xml");
    root.children.push_back(std::move(inner));
    return root;
  };
  model::Sheet sheet("S");
  // Each tree points at a different row, so the two calls can share a sheet without one result
  // hiding the other.
  sheet.comments[core::CellRef{1, 0}] = model::Comment::note("", "deepest read");
  sheet.comments[core::CellRef{2, 0}] = model::Comment::note("", "too deep");
  // The shape's parent group sits at depth 256 (read) or 257 (not read).
  read_vml_note_visibility(nested(256, 1), sheet, 0);
  read_vml_note_visibility(nested(257, 2), sheet, 0);
  EXPECT_TRUE(comment_at(sheet, "A2")->visible);
  EXPECT_FALSE(comment_at(sheet, "A3")->visible);
}

}  // namespace
}  // namespace comments_reader_test
}  // namespace tabloom::io::xlsx
