// Notes, comment threads and links: what each command stores and the
// link-target rules (only http, https and mailto addresses are opened).
// Protected sheets and symbols are in review_links.cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/links/link_target.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "structure_test_util.h"

namespace tabloom::engine {
namespace structure_review_test {
namespace {

using structure_test_util::run;
using test_util::at;

// B2 of the first sheet holds 42, which lets the link tests see whether a cell's value survives.
// Sheet2 is there as a link target, and "Ada" is the author used when a command names none.
Engine two_sheets() {
  model::Workbook wb;
  wb.sheet_mut(0)->set_cell(1, 1, model::Cell::from_value(core::Value::number(42)));
  wb.push_sheet(model::Sheet::new_named("Sheet2"));
  Engine engine;
  engine.prefs.user_name = "Ada";
  engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  return engine;
}

// The reference belongs to the workbook current at the time of the call, so it is fetched again
// after each command.
const model::Sheet& sheet1(const Engine& engine) { return *engine.active_document()->workbook->sheet(0); }

TEST(StructureReview, NotesAndThreads) {
  Engine engine = two_sheets();
  EXPECT_EQ(run(engine, "review.newComment", R"j({"cell":"A1","text":"Why?"})j"), R"j({"cell":"A1"})j");
  // An author in the parameters wins over the user name from the preferences. The next reply gives
  // none and is stored under "Ada".
  ASSERT_EQ(run(engine, "review.replyComment", R"j({"cell":"A1","text":"Because","author":"Bo"})j"), "null");
  ASSERT_EQ(run(engine, "review.replyComment", R"j({"cell":"A1","text":"Ok"})j"), "null");
  const model::Comment& thread = sheet1(engine).comments.at(at("A1"));
  EXPECT_TRUE(thread.threaded);
  EXPECT_EQ(thread.author, "Ada");
  EXPECT_EQ(thread.replies, (std::vector<model::CommentReply>{{"Bo", "Because"}, {"Ada", "Ok"}}));
  // Without `resolved` the command resolves the thread; `"resolved":false` opens it again.
  ASSERT_EQ(run(engine, "review.resolveComment", R"j({"cell":"A1"})j"), "null");
  EXPECT_TRUE(sheet1(engine).comments.at(at("A1")).resolved);
  ASSERT_EQ(run(engine, "review.resolveComment", R"j({"cell":"A1","resolved":false})j"), "null");
  EXPECT_FALSE(sheet1(engine).comments.at(at("A1")).resolved);

  // A note replaces the thread and its replies.
  EXPECT_EQ(run(engine, "review.newNote", R"j({"cell":"A1"})j"), R"j({"cell":"A1"})j");
  EXPECT_FALSE(sheet1(engine).comments.at(at("A1")).threaded);
  EXPECT_TRUE(sheet1(engine).comments.at(at("A1")).replies.empty());
  // The note was made without a text, and it gets an empty one instead of keeping "Why?" from the
  // thread.
  EXPECT_EQ(sheet1(engine).comments.at(at("A1")).text, "");
  // The command toggles: the first call shows the note and the same call again hides it.
  ASSERT_EQ(run(engine, "review.showNote", R"j({"cell":"A1"})j"), "null");
  EXPECT_TRUE(sheet1(engine).comments.at(at("A1")).visible);
  ASSERT_EQ(run(engine, "review.showNote", R"j({"cell":"A1"})j"), "null");
  EXPECT_FALSE(sheet1(engine).comments.at(at("A1")).visible);

  EXPECT_EQ(run(engine, "review.replyComment", R"j({"cell":"D4","text":"x"})j"),
            "There's no comment in this cell.");
  // Unlike a reply, resolving in a cell without a comment is no error and answers null.
  EXPECT_EQ(run(engine, "review.resolveComment", R"j({"cell":"D4"})j"), "null");

  for (std::string_view cell : {"A3", "B10", "C1", "E5"}) {
    ASSERT_NE(run(engine, "review.newNote", R"j({"cell":")j" + std::string(cell) + R"j("})j").find(cell),
              std::string::npos);
  }
  // The range has two areas. A1, A3 and B10 fall into A1:B10 and E5 is the second area, so only
  // C1, just outside the first, is left.
  ASSERT_EQ(run(engine, "review.deleteComment", R"j({"range":"A1:B10,E5"})j"), "null");
  std::vector<std::string> left;
  for (const auto& [pos, c] : sheet1(engine).comments) left.push_back(pos.to_a1());
  EXPECT_EQ(left, std::vector<std::string>{"C1"});
}

TEST(StructureReview, LinksStyleTheCellAndKnowWhereTheyLead) {
  Engine engine = two_sheets();
  // A1 is empty, so the target itself becomes the cell's text. The cell also gets the link look, a
  // theme colour and a single underline.
  ASSERT_EQ(run(engine, "insert.link", R"j({"cell":"A1","target":"https://example.com"})j"), "null");
  const model::Workbook& wb = *engine.active_document()->workbook;
  EXPECT_EQ(sheet1(engine).value_at(0, 0).text_value(), "https://example.com");
  const model::Style& look = wb.styles.get(sheet1(engine).style_at(0, 0));
  EXPECT_EQ(look.font.color, model::Color::theme(10, 0));
  EXPECT_EQ(look.font.underline, model::Underline::Single);
  EXPECT_TRUE(sheet1(engine).hyperlinks.at(at("A1")).external);

  struct Case {
    std::string params;
    std::string shown;
    bool external;
  };
  // B2 holds 42 and keeps it unless `text` is given. A target naming an existing sheet is
  // internal, while Sheet9, which the workbook doesn't have, makes the link external. A leading #
  // makes it internal even though no name Summary is defined.
  const std::vector<Case> cases = {
      {R"j({"cell":"B2","target":"Sheet2!A1"})j", "42", false},
      {R"j({"cell":"B2","target":"Sheet9!A1"})j", "42", true},
      {R"j({"cell":"B2","target":"#Summary"})j", "42", false},
      {R"j({"cell":"B2","target":"Book.xlsx","text":"Report"})j", "Report", true},
  };
  for (const Case& c : cases) {
    // A new engine for each case puts 42 back into B2, so that a text written by one case can't
    // reach the next.
    Engine e = two_sheets();
    ASSERT_EQ(run(e, "insert.link", c.params), "null") << c.params;
    const core::Value v = sheet1(e).value_at(1, 1);
    // The number goes through int because std::to_string on a double would give "42.000000"
    // instead of "42".
    EXPECT_EQ(v.is_text() ? std::string(v.text_value()) : std::to_string(static_cast<int>(v.number_value())),
              c.shown);
    EXPECT_EQ(sheet1(e).hyperlinks.at(at("B2")).external, c.external) << c.params;
  }

  ASSERT_EQ(run(engine, "insert.link", R"j({"cell":"A1","remove":true})j"), "null");
  EXPECT_TRUE(sheet1(engine).hyperlinks.empty());
  // Removing the link leaves the cell's look as it was, so the underline is still there.
  EXPECT_EQ(engine.active_document()->workbook->styles.get(sheet1(engine).style_at(0, 0)).font.underline,
            model::Underline::Single);
  // With neither `target` nor `remove` there is nothing to store, and the command leaves one
  // request for the host instead.
  ASSERT_EQ(run(engine, "insert.link", R"j({"cell":"A1"})j"), "null");
  ASSERT_EQ(engine.take_host_requests().size(), 1u);
}

TEST(StructureReview, OnlyWebAndMailAddressesAreOpened) {
  struct Case {
    std::string target;
    LinkTarget::Kind kind;
    std::string text;
  };
  const std::string only = " aren't opened. Only http, https and mailto links are allowed.";
  // The scheme is matched in any case, but an accepted address keeps its own spelling and only
  // loses the spaces around it. A refusal names the scheme in lower case, so FTP gives "ftp:". A
  // bare "mailto:" is refused for want of an address, and B2:C9 is a range in spite of its colon.
  const std::vector<Case> cases = {
      {"HTTPS://example.com", LinkTarget::Kind::Url, "HTTPS://example.com"},
      {"  mailto:someone  ", LinkTarget::Kind::Url, "mailto:someone"},
      {"mailto:", LinkTarget::Kind::Refused, "Links of type \"mailto:\"" + only},
      {"FTP:files", LinkTarget::Kind::Refused, "Links of type \"ftp:\"" + only},
      {"javascript:alert(1)", LinkTarget::Kind::Refused, "Links of type \"javascript:\"" + only},
      {"file:///etc/passwd", LinkTarget::Kind::Refused, "Links of type \"file:\"" + only},
      {"B2:C9", LinkTarget::Kind::Reference, "B2:C9"},
      {"Sheet2!A1:B3", LinkTarget::Kind::Reference, "Sheet2!A1:B3"},
      {"\\\\server\\share", LinkTarget::Kind::Refused, "Links to network locations aren't opened."},
      {"//server/share", LinkTarget::Kind::Refused, "Links to network locations aren't opened."},
      {"http://a\tb", LinkTarget::Kind::Refused, "The link contains control characters."},
  };
  for (const Case& c : cases) {
    // The text has two uses: for Url and Reference it is the target to follow, for Refused it is
    // the message to show.
    const LinkTarget t = validate_link_target(c.target);
    EXPECT_EQ(t.kind, c.kind) << c.target;
    EXPECT_EQ(t.text, c.text) << c.target;
  }

  Engine engine = two_sheets();
  // With a person at the window and no automation session, the link is handed to the host without
  // a question. The last test of the file covers the other combinations.
  engine.person_at_window = true;
  EXPECT_EQ(run(engine, "link.open", R"j({"url":"MAILTO:someone"})j"), R"j({"opened":"MAILTO:someone"})j");
  // Taking the requests empties the list, so the check after the refused link below sees only what
  // that link added.
  ASSERT_EQ(engine.take_host_requests().size(), 1u);
  // The address contains `)"`, which would end a raw string without a delimiter. The j after the R
  // prevents that.
  EXPECT_EQ(run(engine, "link.open", R"j({"url":"javascript:alert(1)"})j"),
            "Links of type \"javascript:\"" + only);
  EXPECT_TRUE(engine.take_host_requests().empty());
  EXPECT_EQ(run(engine, "link.open", R"j({"cell":"C3"})j"), "There's no hyperlink in this cell.");
  // A link into the workbook needs no host: the command makes Sheet2 active, index 1, and selects
  // B5 there.
  ASSERT_EQ(run(engine, "insert.link", R"j({"cell":"C3","target":"#Sheet2!B5"})j"), "null");
  ASSERT_EQ(run(engine, "link.open", R"j({"cell":"C3"})j").find("error"), std::string::npos);
  EXPECT_EQ(engine.active_document()->workbook->active_sheet, 1u);
  EXPECT_EQ(engine.active_document()->selection.active, at("B5"));
}

}  // namespace
// A program driving the engine never starts the browser itself: with a
// window the person is asked in the Open Hyperlink dialog, without one
// nothing is opened, and the answer says so either way.
TEST(StructureReview, AutomationOpensNoLinkWithoutThePerson) {
  Engine headless = two_sheets();
  headless.automation_session = true;
  EXPECT_EQ(run(headless, "link.open", R"j({"url":"https://example.com/"})j"),
            R"j({"opened":false,"reason":"No window is open to ask whether to open the link, so it was not opened."})j");
  EXPECT_TRUE(headless.take_host_requests().empty());
  // Without a window the link stays unopened outside an automation session too. Only the first 15
  // characters are compared, which is exactly `{"opened":false`, so the reason that follows is
  // left open.
  headless.automation_session = false;
  EXPECT_EQ(run(headless, "link.open", R"j({"url":"https://example.com/"})j").substr(0, 15), R"j({"opened":false)j");
  EXPECT_TRUE(headless.take_host_requests().empty());

  Engine windowed = two_sheets();
  windowed.person_at_window = true;
  windowed.automation_session = true;
  // The answer is `"opened":false` although a request was made, because the request only brings up
  // the dialog and the command doesn't wait for the person's choice.
  EXPECT_EQ(run(windowed, "link.open", R"j({"url":"https://example.com/"})j"),
            R"j({"opened":false,"reason":"The person at the window is asked whether to open the link."})j");
  const std::vector<HostRequest> asked = windowed.take_host_requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, HostRequest::Kind::OpenDialog);
  EXPECT_EQ(asked[0].name, "openLink");
  EXPECT_EQ(core::json::to_string(asked[0].params), R"j({"url":"https://example.com/"})j");
}

}  // namespace structure_review_test
}  // namespace tabloom::engine
