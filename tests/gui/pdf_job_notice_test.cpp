// A PDF export or print job whose result carries warnings (characters no
// installed font has, pictures or pages left out) is reported on the
// notice bar, not as a silent success; the file is still written.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "gui/i18n/message_text.h"
#include "languages_with_tables.h"
#include "engine/executor.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using i18n::Language;
using test::Harness;

void set_cell(Harness& h, const std::string& cell, const std::string& input) {
  JsonValue p = JsonValue::object();
  p.set("cell", cell);
  p.set("input", input);
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", std::move(p)).ok()) << cell;
}

TEST(PdfJobNotice, ExportNamesTheCharactersNoFontHas) {
  Harness h;
  test::ScratchDir dir("pdf-notice");
  const std::string target = dir.str("Book.pdf");
  h.app.host.pick_save_path = [&](const std::string&) -> std::optional<std::string> { return target; };
  set_cell(h, "B3", "\xF4\x8F\xBF\xBD");  // U+10FFFD, a private character no font draws
  set_cell(h, "A1", "Plain");

  h.app.execute_and_report("file.exportPdf", JsonValue::object());

  EXPECT_FALSE(h.app.messages.message_box.has_value()) << h.app.messages.message_box->text;
  EXPECT_EQ(test::read_all(target).substr(0, 5), "%PDF-");  // written all the same
  ASSERT_TRUE(h.app.messages.notice.has_value());
  EXPECT_TRUE(h.app.messages.notice->warning);
  const std::string& text = h.app.messages.notice->text;
  EXPECT_EQ(text.rfind("The PDF was exported with a warning: ", 0), 0u) << text;
  EXPECT_NE(text.find("1 character has no glyph in any installed font and printed as a box: U+10FFFD"), std::string::npos)
      << text;
  // The notice the bar draws is the one the control channel reports.
  const JsonValue reply = h.call("engine.execute", test::object_of(R"({"command":"ui.notice","params":{}})"));
  ASSERT_TRUE(test::reply_ok(reply)) << test::reply_error(reply);
  const JsonValue* result = reply.find("result");
  ASSERT_NE(result, nullptr);
  const JsonValue* shown = result->find("text");
  ASSERT_TRUE(shown != nullptr && shown->is_string());
  EXPECT_EQ(shown->as_string(), text);

  // A clean export takes the job's notice down...
  set_cell(h, "B3", "Nihon");
  h.app.execute_and_report("file.exportPdf", JsonValue::object());
  EXPECT_FALSE(h.app.messages.notice.has_value()) << h.app.messages.notice->text;
  // ...but never a notice about something else.
  h.app.show_open_notes(test::object_of(R"({"warnings":["A chart was dropped."]})"));
  h.app.execute_and_report("file.exportPdf", JsonValue::object());
  ASSERT_TRUE(h.app.messages.notice.has_value());
  EXPECT_EQ(h.app.messages.notice->text, "A chart was dropped.");
}

TEST(PdfJobNotice, PrintingSaysWhatThePagesCouldNotShow) {
  Harness h;
  std::vector<std::string> handed;
  h.app.host.print_pdf_handler = [&](const std::string& pdf) { handed.push_back(pdf); };
  set_cell(h, "A1", "\xE6\x97\xA5\xE6\x9C\xAC");  // printed in an embedded face: no warning of its own
  set_cell(h, "C2", "\xF4\x8F\xBF\xBD and \xF4\x8F\xBF\xBC");  // two private characters no font draws

  h.app.execute_and_report("file.print", JsonValue::object());

  EXPECT_FALSE(h.app.messages.message_box.has_value()) << h.app.messages.message_box->text;
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].substr(0, 5), "%PDF-");
  ASSERT_TRUE(h.app.messages.notice.has_value());
  const std::string& text = h.app.messages.notice->text;
  EXPECT_EQ(text.rfind("The print job was made with a warning: ", 0), 0u) << text;
  EXPECT_NE(text.find("2 characters have no glyph in any installed font and printed as a box: U+10FFFD"), std::string::npos)
      << text;
}

// A job with several warnings: each is a paragraph of the notice, translated
// on its own, and the notice bar's one row shows them one after another.
TEST(PdfJobNotice, SeveralWarningsAreEachTranslated) {
  Harness h;
  h.app.show_pdf_job_notes(
      test::object_of(R"({"warnings":["3 pages were left out: at most 10000 pages are printed.",)"
                      R"("1 picture was left out: not a readable PNG or JPEG picture within the size limits."]})"),
      false);
  ASSERT_TRUE(h.app.messages.notice.has_value());
  const std::string& text = h.app.messages.notice->text;
  EXPECT_TRUE(h.app.messages.notice->warning);
  EXPECT_EQ(i18n::on_one_line(text),
            "The PDF was exported with 2 warnings: 3 pages were left out: at most 10000 pages are printed. 1 picture "
            "was left out: not a readable PNG or JPEG picture within the size limits.");
  for (Language language : test::languages_with_tables()) {
    const i18n::TranslatedMessage m = i18n::translate_message(language, text);
    EXPECT_TRUE(m.whole) << i18n::code(language);
    EXPECT_NE(m.text, text) << i18n::code(language);
  }
  EXPECT_EQ(i18n::on_one_line(i18n::translate_message(Language::de, text).text),
            "Das PDF wurde mit 2 Warnungen exportiert: 3 Seiten wurden weggelassen: Es werden höchstens 10000 Seiten "
            "gedruckt. 1 Bild wurde weggelassen: kein lesbares PNG- oder JPEG-Bild innerhalb der Größengrenzen.");
  // A print job says the same in its own words.
  h.app.show_pdf_job_notes(test::object_of(R"({"warnings":["2 pages were cut short: a page's content passed 64 MiB (pages 4, 9).",)"
                                           R"("5 pictures were left out: the pictures of one job may take at most 256 MiB once decoded."]})"),
                           true);
  const i18n::TranslatedMessage ja = i18n::translate_message(Language::ja, h.app.messages.notice->text);
  EXPECT_TRUE(ja.whole);
  EXPECT_EQ(ja.text.rfind("印刷ジョブは 2 件の警告付きで作成されました：\n\n2 ページが途中で切れました", 0), 0u) << ja.text;
}

}  // namespace
}  // namespace tabloom::gui
