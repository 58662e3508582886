// file.exportCsv and file.exportHtml (one sheet to a file, the document
// untouched) and file.properties with its undo, run through the executor.
// file.options and window.activate are in export_props.cases.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/automation.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "../engine_test_util.h"
#include "file_cmd_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace export_props_test {
namespace {

namespace fs = std::filesystem;
using core::json::JsonValue;
using file_test_util::run;
using file_test_util::type_into;
using test_util::js;

// Reads the file byte for byte: binary mode keeps "\r\n" as it was written, which the exact CSV
// comparisons need. A file that cannot be opened reads as an empty string, not as an error.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets its own new temporary directory, removed afterwards. The checks that a refused
// command wrote nothing rely on it starting empty.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX inside this string, so it must be a writable buffer and is read
    // only after the call.
    std::string templ = (fs::temp_directory_path() / "yxo-export-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    // Resolves symbolic links in the temporary path, so the paths the tests compare as text all
    // start from the resolved spelling.
    dir_ = fs::canonical(templ);
  }
  void TearDown() override {
    // With an error_code, a failed cleanup does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(std::string_view name) const { return (dir_ / name).string(); }
  // The path goes in without JSON escaping, so this suits only names free of quotes and
  // backslashes.
  std::string json_path(std::string_view name) const { return R"("path":")" + path(name) + "\""; }
  JsonValue with_path(std::string_view name) const {
    JsonValue p = JsonValue::object();
    p.set("path", JsonValue(path(name)));
    return p;
  }

  // Two sheets: "First" with 1 and x, "Second" with <b>; the first is active.
  void two_sheets(Engine& engine) {
    engine.new_workbook();
    // The sheets are put in place directly, not by a command. The changes go to a duplicate
    // wrapped in a new reference, so the workbook the document held before is not altered.
    Document& doc = const_cast<Document&>(*engine.active_document());
    model::Workbook wb = doc.workbook->duplicate();
    wb.sheet_mut(0)->name = "First";
    wb.push_sheet(model::Sheet::new_named("Second"));
    wb.sheet_mut(1)->set_cell(0, 0, model::Cell::from_value(core::Value::text("<b>")));
    doc.workbook = make_workbook_ref(std::move(wb));
    doc.saved_workbook = doc.workbook;
    // Typed last and through the executor: cell.set is given no sheet here, so the texts land on
    // the active sheet, "First".
    type_into(engine, "A1", "1");
    type_into(engine, "B1", "x");
  }

  fs::path dir_;
};

TEST_F(ExportTest, CsvExportAppendsItsExtensionAndLeavesTheDocumentAlone) {
  Engine engine;
  two_sheets(engine);
  // Taken after the setup, whose typing goes through the executor, so the later comparisons
  // measure the exports alone.
  const WorkbookRef before = engine.active_document()->workbook;
  const std::size_t undo = engine.active_document()->undo.size();

  // Five bytes are "1,x" and "\r\n". The second sheet's "<b>" and "\r\n" also make five, so only
  // the file's content tells the two sheets apart.
  EXPECT_EQ(run(engine, "file.exportCsv", with_path("out")),
            R"({"bytes":5,"path":")" + path("out.csv") + R"("})");
  EXPECT_EQ(slurp(path("out.csv")), "1,x\r\n");
  // Another format's extension is kept and ".csv" added.
  EXPECT_EQ(run(engine, "file.exportCsv", with_path("data.tsv")),
            R"({"bytes":5,"path":")" + path("data.tsv.csv") + R"("})");

  // `sheet` picks the second sheet for this export only; the extension's case stays.
  JsonValue second = with_path("out.CSV");
  // A number picks the sheet counting from 0, so 1 is "Second"; the HTML test picks it by name.
  second.set("sheet", JsonValue(1));
  EXPECT_EQ(run(engine, "file.exportCsv", second), R"({"bytes":5,"path":")" + path("out.CSV") + R"("})");
  EXPECT_EQ(slurp(path("out.CSV")), "<b>\r\n");

  const Document& doc = *engine.active_document();
  EXPECT_EQ(doc.workbook, before);
  EXPECT_EQ(doc.workbook->active_sheet, 0u);
  // An export does not become the document's own file, and it adds no undo step, yet the journal
  // still records the command.
  EXPECT_EQ(doc.path, std::nullopt);
  EXPECT_EQ(doc.undo.size(), undo);
  EXPECT_EQ(engine.journal.back().id, "file.exportCsv");
}

TEST_F(ExportTest, HtmlExportWritesAPageOfTheSheet) {
  Engine engine;
  two_sheets(engine);
  JsonValue params = with_path("page.htm");
  params.set("sheet", JsonValue("Second"));
  const std::string result = run(engine, "file.exportHtml", params);
  const std::string page = slurp(path("page.htm"));
  // The expected count comes from the file itself, so the page's markup may change without
  // breaking this check.
  EXPECT_EQ(result, R"({"bytes":)" + std::to_string(page.size()) + R"(,"path":")" + path("page.htm") + R"("})");
  EXPECT_NE(page.find("<title>Second</title>"), std::string::npos) << page;
  // The cell's text <b> must arrive escaped, as text and not as a tag.
  EXPECT_NE(page.find(">&lt;b&gt;</td>"), std::string::npos) << page;
  // ".htm" above was accepted as it stands, while ".txt" is kept and gets ".html" after it.
  EXPECT_NE(run(engine, "file.exportHtml", with_path("page.txt")).find(json_path("page.txt.html")), std::string::npos);
  EXPECT_TRUE(fs::exists(path("page.txt.html")));
}

TEST_F(ExportTest, ExportRefusalsWriteNothing) {
  Engine engine;
  two_sheets(engine);
  // Both exports report a bad path under the shared name `file.export`, and a path that is not a
  // text counts as missing.
  EXPECT_EQ(run(engine, "file.exportCsv"), "invalid parameters for `file.export`: missing `path`");
  EXPECT_EQ(run(engine, "file.exportHtml", js(R"({"path": 3})")),
            "invalid parameters for `file.export`: missing `path`");
  JsonValue bad_sheet = with_path("x.csv");
  bad_sheet.set("sheet", JsonValue("Nope"));
  EXPECT_EQ(run(engine, "file.exportCsv", bad_sheet), "invalid parameters for `sheet`: no sheet named `Nope`");
  // The export does not create a missing parent directory; the system's error comes back after the
  // full path.
  EXPECT_EQ(run(engine, "file.exportCsv", with_path("missing/x.csv")),
            path("missing/x.csv") + ": No such file or directory");
  EXPECT_TRUE(fs::is_empty(dir_));
  Engine empty;
  EXPECT_EQ(run(empty, "file.exportCsv", with_path("x.csv")), "command `file.exportCsv` is not available right now: no workbook open");
}

TEST_F(ExportTest, ExportsStayInsideTheAutomationWriteRoot) {
  Engine engine;
  two_sheets(engine);
  // The write root is a subdirectory of dir_, so "outside.csv" lies in an existing directory that
  // differs only in not being granted.
  fs::create_directory(dir_ / "granted");
  core::Result<AutomationPolicy> policy =
      AutomationPolicy::make(std::nullopt, std::nullopt, (dir_ / "granted").string());
  ASSERT_TRUE(policy.ok()) << policy.error();
  install_automation_policy(engine, std::make_shared<AutomationPolicy>(std::move(policy).value()));
  EXPECT_EQ(run(engine, "file.exportCsv", with_path("granted/in.csv")).substr(0, 10), R"({"bytes":5)");
  const std::string refused = run(engine, "file.exportCsv", with_path("outside.csv"));
  EXPECT_NE(refused.find(path("outside.csv")), std::string::npos) << refused;
  EXPECT_FALSE(fs::exists(path("outside.csv")));
}

TEST_F(ExportTest, AWorkbookWithoutSheetsIsNeverSavedAsAnEmptyFile) {
  Engine engine;
  engine.new_workbook();
  // The empty workbook is swapped in directly, after new_workbook has made a document to hold it.
  Document& doc = const_cast<Document&>(*engine.active_document());
  doc.workbook = make_workbook_ref(model::Workbook::without_sheets());
  // The refusal is the same for all four formats and names the file without its directory.
  for (std::string_view name : {"a.csv", "a.json", "a.xlsx", "a.html"}) {
    EXPECT_EQ(run(engine, "file.save", with_path(name)),
              std::string(name) + ": the workbook has no sheet to save; nothing was written");
  }
  EXPECT_EQ(run(engine, "file.saveBytes", js(R"({"format": "csv"})")),
            "x.csv: the workbook has no sheet to save; nothing was written");
  // The extension is added before the refusal, so "b" is reported as "b.csv".
  EXPECT_EQ(run(engine, "file.exportCsv", with_path("b")), "b.csv: the workbook has no sheet to save; nothing was written");
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_EQ(engine.active_document()->path, std::nullopt);
}

TEST_F(ExportTest, PropertiesChangeOnlyTheGivenTextsAndUndo) {
  Engine engine;
  engine.new_workbook();
  const std::string author = engine.active_document()->workbook->props.author;
  // Three cases in one call: a text to set, a number to ignore and an empty text.
  const std::string result = run(engine, "file.properties", js(R"({"title": "Q3", "author": 7, "company": ""})"));
  const JsonValue props = js(result);
  ASSERT_TRUE(props.is_object()) << result;
  EXPECT_EQ(props.members().size(), 16u);
  EXPECT_EQ(props.find("title")->as_string(), "Q3");
  // A parameter that is not a text leaves its property; unset ones are null.
  EXPECT_EQ(engine.active_document()->workbook->props.author, author);
  EXPECT_TRUE(props.find("keywords")->is_null());
  EXPECT_EQ(engine.active_document()->workbook->props.title, "Q3");
  // Giving only the subject must keep the title set by the call before.
  EXPECT_EQ(run(engine, "file.properties", js(R"({"subject": "S"})")).find(R"("title":"Q3")") != std::string::npos,
            true);
  EXPECT_EQ(engine.active_document()->undo.back().label, "Properties");
  // Each properties call is its own undo step: the first undo takes back the subject, the second
  // the title.
  ASSERT_TRUE(execute(engine, "edit.undo", JsonValue::object()).ok());
  ASSERT_TRUE(execute(engine, "edit.undo", JsonValue::object()).ok());
  EXPECT_EQ(engine.active_document()->workbook->props.title, "");
  // An unknown name is refused, unlike a known name with a value of the wrong type, which is
  // passed over.
  EXPECT_EQ(run(engine, "file.properties", js(R"({"category": "x"})")),
            "invalid parameters for `file.properties`: unknown parameter `category`; `file.properties` takes title, "
            "subject, author, company, keywords, description");
}

}  // namespace
}  // namespace export_props_test
}  // namespace tabloom::engine
