// The file commands run through the executor: a JSON round trip of values,
// formulas, styles and names; what file.open and file.save do to the
// engine's documents and host queue; their refusals, which change nothing;
// encoding to Base64. Opening without a source, new workbooks and samples,
// and closing a dirty document are in file_cmds.cases.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/value.h"
#include "engine/cmd/internal/module_tables.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/file_format.h"
#include "engine/file/file_io.h"
#include "engine/print/pdf_codec.h"
#include "engine/registry.h"
#include "engine_test_util.h"
#include "io/base64.h"
#include "io/builtin_codecs.h"
#include "io/codecs.h"
#include "model/drawing.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace file_cmds_test {
namespace {

namespace fs = std::filesystem;
using core::Value;
using core::json::JsonValue;
using io::decode_base64;
using io::encode_base64;
using io::FileFormat;
using io::FormatCodecs;
using io::ImportedWorkbook;
using io::PackageKind;
using io::ScopedFormatCodecsOverride;
using test_util::js;

// The directory comes from the build as a string macro. Tests that save a fixture back copy it
// into their own directory first, so the files here are only read.
const std::string kFixtures = std::string(YXO_FIXTURES_DIR) + "/json/";
// Spelled out in full because replies are compared as whole strings.
const std::string kFormulaNote =
    "Saved formula results were kept and may be out of date. Missing results were calculated. Editing formulas or "
    "their inputs, structural edits and Calculate Now recalculate with YXO Sheets' supported functions; "
    "unsupported results can become errors.";

// A missing file reads as an empty string, not as an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream closes on return, so the bytes are in the file before the next command looks at it.
void spit(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The command's compact JSON result, or its error text.
std::string run(Engine& engine, std::string_view id, const JsonValue& params = JsonValue::object()) {
  // Success and refusal share one string: a result is JSON text and a refusal is the bare message.
  // Comparing the start with "{" or with a full message is therefore enough to tell them apart.
  core::Result<JsonValue> r = execute(engine, id, params);
  return r.ok() ? core::json::to_string(r.value()) : r.error();
}

// Makes an object with a single key, which need not be "path"; callers add further keys with
// `set`.
JsonValue with_path(std::string_view key, const std::string& value) {
  JsonValue p = JsonValue::object();
  p.set(std::string(key), JsonValue(value));
  return p;
}

// Quotes and escapes a text as the reply does, so paths and notes can be spliced into an expected
// JSON string.
std::string json_text(const std::string& s) { return core::json::to_string(JsonValue(s)); }

// Types into a cell of the active sheet through the executor.
void type_into(Engine& engine, std::string_view cell, std::string_view input) {
  // The ASSERT below returns from this helper only; the calling test goes on, with the failure
  // recorded.
  JsonValue params = JsonValue::object();
  params.set("cell", JsonValue(cell));
  params.set("input", JsonValue(input));
  ASSERT_TRUE(execute(engine, "cell.set", params).ok()) << cell;
}

// Flattens a request into one line, so that a test can compare the whole queue, order included,
// with a list of strings.
std::string describe(const HostRequest& r) {
  if (r.kind == HostRequest::Kind::Message) return "message: " + r.text.value_or("");
  if (r.kind == HostRequest::Kind::OpenDialog) return "dialog " + r.name + " " + core::json::to_string(r.params);
  return "other";
}

// Taking the requests empties the queue, so a second call shows only what was queued since. Some
// tests call it and drop the result for just that reason.
std::vector<std::string> requests(Engine& engine) {
  std::vector<std::string> out;
  for (const HostRequest& r : engine.take_host_requests()) out.push_back(describe(r));
  return out;
}

// Each test works in a directory of its own, where `path` names a file and `entries` lists what is
// there. Tests build their own engines, and a second engine opens what the first saved, so nothing
// is carried over in memory.
class FileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "yxo-file-cmds-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    // Replies, error messages and stored document paths are compared with strings from `path`, so
    // links in the temporary directory are resolved once here.
    dir_ = fs::canonical(templ);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(std::string_view name) const { return (dir_ / name).string(); }
  // The order of a directory iterator is unspecified, so the names are sorted before they are
  // compared.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Opens the budget fixture as the engine's only document.
  void open_budget(Engine& engine) {
    // Works on a copy, so saves and replaced files in the tests never touch the fixture. The copy
    // is overwritten if it exists.
    const std::string copy = path("budget.json");
    fs::copy_file(kFixtures + "budget.json", copy, fs::copy_options::overwrite_existing);
    // The JSON form is recalculated on open: no note about kept results.
    ASSERT_EQ(run(engine, "file.open", with_path("path", copy)),
              R"({"index":0,"sheets":["Budget","Notes"],"title":"budget.json","warnings":[]})");
  }

  fs::path dir_;
};

// The JSON form keeps no spilled values: a dynamic array saved and opened
// again spills again, and the document opens clean.
TEST_F(FileCommandsTest, DynamicArraysSpillAgainAfterAJsonRoundTrip) {
  Engine engine;
  engine.new_workbook();
  // The raw string needs its own delimiter: the formula's closing parenthesis is followed by a
  // quote, which would end a plain R"( literal.
  ASSERT_TRUE(execute(engine, "cell.set", js(R"j({"cell":"A1","input":"=SEQUENCE(3,2)"})j")).ok());
  const std::string file = path("spill.json");
  ASSERT_TRUE(execute(engine, "file.save", with_path("path", file)).ok());
  Engine reopened;
  ASSERT_EQ(run(reopened, "file.open", with_path("path", file)),
            R"({"index":0,"sheets":["Sheet1"],"title":"spill.json","warnings":[]})");
  const Document& doc = *reopened.active_document();
  // Spilling again on open counts as calculation, not as an edit by the user.
  EXPECT_FALSE(doc.is_dirty());
  const model::Sheet& sheet = *doc.workbook->sheet(0);
  // Rows and columns count from 0 and SEQUENCE fills row by row: 1, 2, then 3, 4, then 5, 6. So B3
  // holds 6 and A2 holds 3, neither of which has a formula of its own.
  EXPECT_EQ(sheet.value_at(2, 1), Value::number(6));
  EXPECT_EQ(sheet.value_at(1, 0), Value::number(3));
}

// A formula this build cannot evaluate keeps the result saved in the file,
// and the note about kept results says so.
TEST_F(FileCommandsTest, AnUnevaluableFormulaKeepsItsSavedResult) {
  // The workbook is built by hand because the saved results must be ones a calculation would not
  // give: 42 for an unknown function, and 1 for 1+1.
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  model::Cell cell = model::Cell::with_formula(model::SavedFormula::from_text("NOSUCHFUNCTION(1)"));
  cell.value = Value::number(42);
  sheet.set_cell(0, 0, cell);
  model::Cell plus = model::Cell::with_formula(model::SavedFormula::from_text("1+1"));
  plus.value = Value::number(1);
  sheet.set_cell(1, 0, plus);
  const std::string file = path("kept.json");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // open.
  std::ofstream(file) << wb.to_json_bytes();
  Engine engine;
  ASSERT_EQ(run(engine, "file.open", with_path("path", file)),
            R"({"index":0,"sheets":["Sheet1"],"title":"kept.json","warnings":[)" + json_text(kFormulaNote) + "]}");
  const Document& doc = *engine.active_document();
  EXPECT_FALSE(doc.is_dirty());
  // The two results part ways here: 42 survives because nothing can replace it, while the stale 1
  // in the row below becomes 2.
  EXPECT_EQ(doc.workbook->sheet(0)->value_at(0, 0), Value::number(42));
  EXPECT_EQ(doc.workbook->sheet(0)->value_at(1, 0), Value::number(2));  // recalculated
}

TEST_F(FileCommandsTest, AWorkbookRoundTripsThroughTheJsonForm) {
  Engine engine;
  open_budget(engine);
  // This reference and `budget` below serve only the checks before the edit. After the edit and
  // the save, the document is fetched from the engine again.
  const Document& opened = engine.documents().at(0);
  EXPECT_EQ(opened.path, path("budget.json"));
  EXPECT_FALSE(opened.is_dirty());
  const model::Sheet& budget = *opened.workbook->sheet(0);
  // Cell (4, 1) is B5, the sum of B2:B4. Value and formula text are checked apart, as either could
  // be lost without the other.
  EXPECT_EQ(budget.cell(4, 1)->value(), Value::number(1630.5));
  EXPECT_EQ(budget.cell(4, 1)->formula()->text(), "SUM(B2:B4)");
  EXPECT_EQ(opened.workbook->styles.get(budget.cell(1, 1)->style()).num_fmt.code(), "#,##0.00");
  EXPECT_TRUE(opened.workbook->styles.get(budget.cell(0, 0)->style()).font.bold);
  ASSERT_EQ(opened.workbook->names.size(), 2u);
  EXPECT_EQ(opened.workbook->names[1].scope, 1u);

  // An edit, then a save under a new name and a fresh open of that file.
  type_into(engine, "B2", "1000");
  // The save below must clear this flag, so it is shown to be set first.
  EXPECT_TRUE(engine.documents()[0].is_dirty());
  const std::string out = run(engine, "file.save", with_path("path", path("copy.zqjson")));
  const std::string written = slurp(path("copy.zqjson"));
  // The reported size is that of the file on disk, read back separately.
  EXPECT_EQ(out, R"({"bytes":)" + std::to_string(written.size()) + R"(,"path":)" + json_text(path("copy.zqjson")) +
                     "}");
  const Document& saved = engine.documents()[0];
  EXPECT_EQ(saved.path, path("copy.zqjson"));
  EXPECT_FALSE(saved.is_dirty());
  EXPECT_EQ(saved.display_name(), "copy.zqjson");
  // The file is byte for byte what the model itself writes, with nothing added by the save
  // command.
  EXPECT_EQ(written, saved.workbook->to_json_bytes());
  // The form is indented: a newline and two blanks follow the opening brace.
  EXPECT_EQ(written.substr(0, 5), "{\n  \"");

  Engine fresh;
  // The first 46 characters end after the title key, so the title and the warnings are left open
  // here.
  ASSERT_EQ(run(fresh, "file.open", with_path("path", path("copy.zqjson"))).substr(0, 46),
            R"({"index":0,"sheets":["Budget","Notes"],"title")");
  const model::Workbook& back = *fresh.active_document()->workbook;
  // Serializing the workbook that was read back gives the same bytes, so the round trip loses
  // nothing that the form can express.
  EXPECT_EQ(back.to_json_bytes(), written);
  // Setting B2 to 1000 took 200 off the sum, from 1630.5 to 1430.5. The Notes cell shows 2861,
  // twice the new sum, so the edit was carried across sheets before the save.
  EXPECT_EQ(back.sheet(0)->cell(4, 1)->value(), Value::number(1430.5));
  EXPECT_EQ(back.sheet(1)->cell(0, 0)->value(), Value::number(2861));
}

TEST_F(FileCommandsTest, SaveWithoutADestinationAsksTheHost) {
  Engine engine;
  engine.new_workbook();
  // A save with nowhere to write is no error: the reply is null and the host gets a request for
  // the Save As dialog.
  EXPECT_EQ(run(engine, "file.save"), "null");
  EXPECT_EQ(requests(engine), std::vector<std::string>{"dialog saveAs {}"});
  open_budget(engine);
  // Drops whatever the open has queued, so that the next comparison sees only the request of the
  // save.
  requests(engine);
  // Save As never falls back to the document's own path.
  EXPECT_EQ(run(engine, "file.saveAs"), "null");
  EXPECT_EQ(requests(engine), std::vector<std::string>{"dialog saveAs {}"});
  // Save does, and writes the same file again.
  EXPECT_EQ(run(engine, "file.save").substr(0, 9), R"({"bytes":)");
  // With a path known, the save finishes without asking the host for anything.
  EXPECT_TRUE(requests(engine).empty());
}

TEST_F(FileCommandsTest, RefusedSavesChangeNothing) {
  Engine engine;
  engine.new_workbook();
  type_into(engine, "A1", "x");
  struct Case {
    std::string name;
    std::string message;
  };
  // One case for each reason to refuse: no extension, two formats that can be read but not
  // written, and a directory that does not exist, where the system's own message follows the path.
  const std::vector<Case> cases = {
      {"Book", "Book: unknown file format. Save as .xlsx, .xlsm, .csv, .tsv, .json, .html or .pdf."},
      {"Book.ods", "ODS is supported for data import only. Save as .xlsx or another supported export format."},
      {"Book.xls", "97-2003 (.xls) is supported for import only. Save as .xlsx or another supported export format."},
      {"nowhere/Book.json", path("nowhere/Book.json") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(engine, "file.save", with_path("path", path(c.name))), c.message);
    // Save and Save As must refuse alike, so every case runs through both.
    EXPECT_EQ(run(engine, "file.saveAs", with_path("path", path(c.name))), c.message);
  }
  // No target, no temporary file and no `nowhere` directory was made on the way to a refusal.
  EXPECT_TRUE(entries().empty());
  // The document did not take on the path of a failed save, and it is still marked as changed.
  EXPECT_EQ(engine.documents()[0].path, std::nullopt);
  EXPECT_TRUE(engine.documents()[0].is_dirty());
  EXPECT_TRUE(requests(engine).empty());
}

TEST_F(FileCommandsTest, SaveAsXlsxWritesAnOoxmlPackageThatOpensAgain) {
  Engine engine;
  open_budget(engine);
  const std::string out = run(engine, "file.saveAs", with_path("path", path("Budget.xlsx")));
  // Printed on failure, since a refusal arrives as plain text in the same string.
  ASSERT_EQ(out.substr(0, 9), R"({"bytes":)") << out;
  const std::string written = slurp(path("Budget.xlsx"));
  // The length is given for a comparison of exactly four bytes, the signature of a zip file.
  EXPECT_EQ(written.substr(0, 4), std::string("PK\x03\x04", 4));
  EXPECT_EQ(engine.documents()[0].path, path("Budget.xlsx"));
  EXPECT_FALSE(engine.documents()[0].is_dirty());

  Engine fresh;
  const std::string opened = run(fresh, "file.open", with_path("path", path("Budget.xlsx")));
  // Searches for the sheet list instead of comparing the whole reply, which leaves title and
  // warnings open.
  ASSERT_NE(opened.find(R"("sheets":["Budget","Notes"])"), std::string::npos) << opened;
  EXPECT_EQ(fresh.active_document()->workbook->sheet_count(), 2u);
}

TEST_F(FileCommandsTest, AnOoxmlSaveTellsWhatItLeftOut) {
  Engine engine;
  open_budget(engine);
  run(engine, "file.saveAs", with_path("path", path("Plain.xlsx")));
  // The budget workbook loses nothing in this format, so silence is the baseline for the cases
  // below.
  EXPECT_TRUE(engine.take_host_requests().empty());

  // Shapes and pictures are written: no notice.
  model::Workbook drawn = engine.active_document()->workbook->duplicate();
  // The objects go into a duplicate, which then replaces the document's workbook as a whole.
  // `drawn` itself is kept, as the next step adds to it.
  drawn.sheet_mut(1)->shapes.emplace_back();
  model::Image picture;
  // A few bytes are enough: the picture counts as having data because it is not empty.
  picture.data = model::make_shared_bytes(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
  drawn.sheet_mut(1)->images.push_back(picture);
  engine.active_document_mut()->workbook = make_workbook_ref(drawn.duplicate());
  run(engine, "file.saveAs", with_path("path", path("Drawn.xlsx")));
  EXPECT_TRUE(engine.take_host_requests().empty());

  // A picture without data and a slicer are left out, each said once.
  drawn.sheet_mut(1)->images.emplace_back();
  // The empty picture just added is the second on its sheet, which is why the message calls it
  // picture 2: pictures are numbered from 1.
  drawn.sheet_mut(1)->slicers.emplace_back();
  // Last use of `drawn`, so it is moved in where the earlier step handed over a duplicate.
  engine.active_document_mut()->workbook = make_workbook_ref(std::move(drawn));
  run(engine, "file.saveAs", with_path("path", path("Sliced.xlsx")));
  const std::vector<HostRequest> requests = engine.take_host_requests();
  // The count is asserted before the list is indexed. Objects left out come first, the slicers in
  // a message of their own.
  ASSERT_EQ(requests.size(), 2u);
  // The text of a request is optional, so it is checked before it is read.
  ASSERT_TRUE(requests[0].text && requests[1].text);
  EXPECT_EQ(*requests[0].text,
            "Sliced.xlsx was saved without some objects; they stay in this window:\n\n"
            "sheet \"Notes\": picture 2 has no image data and was left out");
  EXPECT_TRUE(requests[1].text->starts_with("Sliced.xlsx was saved without the slicers of sheet \"Notes\""))
      << *requests[1].text;
  // The JSON form keeps them: no notice.
  run(engine, "file.saveAs", with_path("path", path("Sliced.json")));
  EXPECT_TRUE(engine.take_host_requests().empty());
}

TEST_F(FileCommandsTest, SavingBackThroughAReplacedPathIsRefused) {
  Engine engine;
  open_budget(engine);
  spit(path("other.json"), "other");
  fs::remove(path("budget.json"));
  // The name the document was opened under now leads to another file. Writing through it would
  // overwrite other.json, so the save must compare the destination with the one it opened.
  fs::create_symlink(path("other.json"), path("budget.json"));
  EXPECT_EQ(run(engine, "file.save"),
            path("budget.json") + ": the file now points to a different destination; reopen it or use Save As.");
  // The file behind the link is as it was: the refusal came before any write.
  EXPECT_EQ(slurp(path("other.json")), "other");
}

TEST_F(FileCommandsTest, SavingOverTheOpenedFileKeepsItReadable) {
  Engine engine;
  open_budget(engine);
  const std::string before = slurp(path("budget.json"));
  // What the command-line converter does for `convert a.json a.json`.
  CommandResult<std::string> bytes = workbook_bytes_for_path(*engine.active_document()->workbook, path("budget.json"));
  // The two steps are separate: the workbook is first turned into bytes completely, and only then
  // is the file replaced. A failed conversion therefore leaves the file alone.
  ASSERT_TRUE(bytes.ok());
  ASSERT_TRUE(write_export_file(path("budget.json"), bytes.value()).ok());
  // The fixture is already in the form the writer produces, so rewriting it changes no byte.
  EXPECT_EQ(slurp(path("budget.json")), before);
  EXPECT_EQ(entries(), std::vector<std::string>{"budget.json"});
  // The document can still save to its path after the file was written by other means. A rewrite
  // in place is not the changed destination that a symbolic link makes.
  EXPECT_EQ(run(engine, "file.save").substr(0, 9), R"({"bytes":)");
  Engine fresh;
  EXPECT_EQ(run(fresh, "file.open", with_path("path", path("budget.json"))).substr(0, 9), R"({"index":)");
}

TEST_F(FileCommandsTest, OpenRefusalsAddNoDocument) {
  Engine engine;
  engine.new_workbook();
  fs::create_directory(path("folder"));
  // Opening a pipe that has no writer blocks, so the command has to refuse it by its type; an
  // attempt to read it would hang the test.
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  spit(path("bad.json"), "{\"sheets\": 3}");
  struct Case {
    std::string file;
    std::string message;
  };
  // The messages are compared as prefixes, so what the JSON reader adds after the last colon is
  // left open.
  const std::vector<Case> cases = {
      {path("missing.json"), path("missing.json") + ": No such file or directory"},
      {path("folder"), path("folder") + ": only regular files can be opened"},
      {path("pipe"), path("pipe") + ": only regular files can be opened"},
      {path("bad.json"), "We can't open '" + path("bad.json") + "': not a YXO Sheets JSON workbook: "},
  };
  for (const Case& c : cases) {
    const std::string got = run(engine, "file.open", with_path("path", c.file));
    EXPECT_EQ(got.substr(0, c.message.size()), c.message);
  }
  // The blank window also survives: it may give way only to a file that really opens.
  EXPECT_EQ(engine.documents().size(), 1u);
  EXPECT_EQ(engine.documents()[0].name, "Book1");
  EXPECT_TRUE(requests(engine).empty());
}

TEST_F(FileCommandsTest, AnOpenPathIsNotReadAgain) {
  Engine engine;
  open_budget(engine);
  engine.new_workbook();
  // The new window is in front, so the change to index 0 below is the work of the open.
  ASSERT_EQ(engine.active_document_index(), 1u);
  // Read nothing: even a changed file is not looked at.
  spit(path("budget.json"), "garbage");
  // The file now holds garbage, so an attempt to read it would be refused. The reply proves that
  // the path alone was matched.
  EXPECT_EQ(run(engine, "file.open", with_path("path", path("budget.json"))), R"({"alreadyOpen":true,"index":0})");
  // The open brought the existing window to the front and added none.
  EXPECT_EQ(engine.active_document_index(), 0u);
  EXPECT_EQ(engine.documents().size(), 2u);
}

TEST_F(FileCommandsTest, AnUntouchedBlankWindowGivesWay) {
  fs::copy_file(kFixtures + "budget.json", path("budget.json"));
  {
    // Each block has an engine of its own, and the index in the reply tells the outcome: 0 when
    // the blank window was replaced, otherwise the place after the windows kept.
    Engine engine;
    engine.new_workbook();
    EXPECT_EQ(run(engine, "file.open", with_path("path", path("budget.json"))).substr(0, 10), R"({"index":0)");
    EXPECT_EQ(engine.documents().size(), 1u);
  }
  {
    Engine engine;
    engine.new_workbook();
    // One typed cell makes the window worth keeping, so the file opens beside it at index 1.
    type_into(engine, "A1", "x");
    EXPECT_EQ(run(engine, "file.open", with_path("path", path("budget.json"))).substr(0, 10), R"({"index":1)");
  }
  {
    // A blank window beside another document is kept.
    Engine engine;
    // Both windows are untouched, and still neither is replaced: the file lands at index 2.
    engine.new_workbook();
    engine.new_workbook();
    EXPECT_EQ(run(engine, "file.open", with_path("path", path("budget.json"))).substr(0, 10), R"({"index":2)");
  }
}

TEST_F(FileCommandsTest, OpensBase64BytesWithoutAPath) {
  Engine engine;
  const std::string bytes = slurp(kFixtures + "budget.json");
  JsonValue params = with_path("base64", encode_base64(bytes));
  params.set("name", JsonValue("Plan.json"));
  // Bytes and a path are given together. The bytes win, and the path is neither read, as no such
  // file exists, nor kept with the document, as the check of `path` below shows.
  params.set("path", JsonValue(path("ignored.json")));
  params.set("recalculate", JsonValue(true));
  EXPECT_EQ(run(engine, "file.open", params), R"({"index":0,"sheets":["Budget","Notes"],"title":"Plan.json","warnings":[]})");
  EXPECT_EQ(engine.active_document()->path, std::nullopt);
  EXPECT_TRUE(requests(engine).empty());

  const std::string refusal =
      "invalid parameters for `file.open`: invalid base64 or decoded file exceeds the 1073741824-byte limit";
  // The hyphen belongs to the URL-safe alphabet, not to the standard one, so the text is refused
  // instead of being decoded in part.
  EXPECT_EQ(run(engine, "file.open", js(R"({"base64":"YW-j"})")), refusal);
  // Without a name the bytes are Book.xlsx, and their content says they are a JSON workbook.
  const std::string opened = run(engine, "file.open", with_path("base64", encode_base64(bytes)));
  // Only the start is compared; the warning about the content is searched for separately below.
  EXPECT_EQ(opened.rfind(R"({"index":1,"sheets":["Budget","Notes"],"title":"Book.xlsx","warnings":[)", 0), 0u)
      << opened;
  EXPECT_NE(opened.find("its content is JSON text, not what its extension .xlsx says: it was opened as a JSON "
                        "workbook"),
            std::string::npos)
      << opened;
  // The two good opens count, the refused one between them does not.
  EXPECT_EQ(engine.documents().size(), 2u);
}

TEST_F(FileCommandsTest, RepairedArraysAreReportedToTheHost) {
  Engine engine;
  const std::string result = run(engine, "file.open", with_path("path", kFixtures + "damaged_array.json"));
  // The message counts sheets from 1, so its "sheet 2!B3" is cell (2, 1) of `sheet(1)` in the
  // checks below.
  const std::string repair =
      "A damaged array value was dropped from 2 cell(s); first at sheet 2!B3. Formula cells will recalculate.";
  EXPECT_EQ(result, R"({"index":0,"sheets":["Sheet1","Data"],"title":"damaged_array.json","warnings":[)" +
                        json_text(repair) + "]}");
  // The same text goes two ways: into the reply for the caller and to the host as a message for
  // the user.
  EXPECT_EQ(requests(engine), std::vector<std::string>{"message: " + repair});
  const model::Workbook& wb = *engine.active_document()->workbook;
  EXPECT_EQ(wb.sheet(0)->cell(0, 0)->value(), Value::text("yxo-damaged-array-0"));
  // The formula stays and is calculated again.
  ASSERT_TRUE(wb.sheet(1)->cell(2, 1));
  // What happens to a damaged cell depends on its formula: B3 has one and stays, while A6, checked
  // next, holds no cell at all.
  EXPECT_EQ(wb.sheet(1)->cell(2, 1)->formula()->text(), "SEQUENCE(2,2)");
  EXPECT_FALSE(wb.sheet(1)->cell(5, 0));
}

// Fake package readers and writers, to see what the commands do with the
// formats whose libraries are not in this build.
// A workbook read with the warnings "warning 1" to "warning N".
template <int N>
core::Result<ImportedWorkbook> read_with_warnings(std::string_view, const io::ReadOptions&) {
  // The count is a template argument, so every count is a function of its own whose address can be
  // put straight into a codec row.
  ImportedWorkbook w{model::Workbook(), {}};
  for (int i = 1; i <= N; ++i) w.warnings.push_back("warning " + std::to_string(i));
  return w;
}

// Starts from the built-in rows and replaces single functions in them. The JSON row is untouched,
// so `open_budget` still works while this table is in force.
FormatCodecs fake_packages(bool six_warnings = false) {
  FormatCodecs c = io::builtin_format_codecs();
  // The test's compound files carry only a stream name, which the built-in
  // approximation recognises and the real container test does not.
  c.row("xls")->probe = nullptr;
  // The two counts lie just past the five warnings shown: 6 leaves one over and 7 leaves two, for
  // the singular and the plural wording.
  c.row("xlsx")->read = six_warnings ? &read_with_warnings<6> : &read_with_warnings<7>;
  c.row("xls")->read = [](std::string_view, const io::ReadOptions&) -> core::Result<ImportedWorkbook> {
    model::Workbook wb;
    // A formula with its saved result, 2. The one set below it has none, so the two together
    // produce the note that counts missing results.
    model::Cell cell = model::Cell::with_formula(model::SavedFormula::from_text("=1+1"));
    cell.value = Value::number(2);
    wb.sheet_mut(0)->set_cell(0, 0, cell);
    // A formula the file saved no result for: calculated on open.
    wb.sheet_mut(0)->set_cell(1, 0, model::Cell::with_formula(model::SavedFormula::from_text("=A1*3")));
    return ImportedWorkbook{wb, {}};
  };
  // The fake puts the package kind into its output as a number, so a test can read from the file
  // which kind the command asked for.
  c.row("xlsx")->write = [](const model::Workbook&, const io::WriteOptions& options) -> core::Result<std::string> {
    return "xlsx bytes of kind " + std::to_string(static_cast<int>(options.package));
  };
  // The fake stands for the package writer whether a save streams or not.
  c.row("xlsx")->write_to = nullptr;
  // Both text formats get the same fixed five bytes, and their streaming writer is removed so that
  // these are the bytes a save uses.
  for (std::string_view text : {"csv", "tsv"}) {
    c.row(text)->write = [](const model::Workbook&, const io::WriteOptions&) -> core::Result<std::string> {
      return std::string("a,b\r\n");
    };
    c.row(text)->write_to = nullptr;
  }
  c.row("html")->write = [](const model::Workbook&, const io::WriteOptions&) -> core::Result<std::string> {
    return std::string("<table></table>");
  };
  return c;
}

TEST_F(FileCommandsTest, ImportWarningsBeyondFiveAreCounted) {
  const FormatCodecs codecs = fake_packages();
  // The table is a local declared before the override, so it outlives it.
  ScopedFormatCodecsOverride scoped(codecs);
  Engine engine;
  // The bytes need only look like a zip package for the xlsx reader to be chosen; the fake ignores
  // the rest. No name is given, so the title is Book.xlsx.
  JsonValue params = with_path("base64", encode_base64(std::string_view("PK\x03\x04", 4)));
  const std::string result = run(engine, "file.open", params);
  EXPECT_EQ(result.substr(0, 71), R"({"index":0,"sheets":["Sheet1"],"title":"Book.xlsx","warnings":["warning)");
  // Seven warnings make one message: five in full, with an empty line between them, then the count
  // of the two left over.
  EXPECT_EQ(requests(engine), std::vector<std::string>{"message: warning 1\n\nwarning 2\n\nwarning 3\n\nwarning "
                                                       "4\n\nwarning 5\n\n2 additional import warnings."});
}

// One more than the five shown is "1 additional import warning.".
TEST_F(FileCommandsTest, OneImportWarningBeyondFiveIsCountedInTheSingular) {
  const FormatCodecs codecs = fake_packages(true);
  ScopedFormatCodecsOverride scoped(codecs);
  Engine engine;
  (void)run(engine, "file.open", with_path("base64", encode_base64(std::string_view("PK\x03\x04", 4))));
  EXPECT_EQ(requests(engine), std::vector<std::string>{"message: warning 1\n\nwarning 2\n\nwarning 3\n\nwarning "
                                                       "4\n\nwarning 5\n\n1 additional import warning."});
}

TEST_F(FileCommandsTest, ImportedFilesOpenUnderANewNameWithoutAPath) {
  const FormatCodecs codecs = fake_packages();
  ScopedFormatCodecsOverride scoped(codecs);
  Engine engine;
  // The length is given because the text contains zero bytes; a plain C string would end at the
  // first of them.
  spit(path("Budget.xls"), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1W\0o\0r\0k\0b\0o\0o\0k\0\0\0", 26));
  // Results kept beside results calculated on open: the note counts the latter.
  const std::string note =
      "Saved formula results were kept and may be out of date: 1 formula had no saved result and was calculated "
      "with YXO Sheets' supported functions.";
  // The file holds two formulas and one lacked a result, hence "1 formula". The title changes too,
  // as an .xls file cannot be written back.
  EXPECT_EQ(run(engine, "file.open", with_path("path", path("Budget.xls"))),
            R"({"index":0,"sheets":["Sheet1"],"title":"Budget (imported).xlsx","warnings":[)" + json_text(note) +
                "]}");
  EXPECT_EQ(engine.active_document()->path, std::nullopt);
  // A1 keeps its saved 2, and A2, which is A1*3, is calculated to 6.
  EXPECT_EQ(engine.active_document()->workbook->sheet(0)->value_at(1, 0), Value::number(6));
  EXPECT_EQ(run(engine, "file.save"), "null");
  // Nothing was taken from the queue in between, so the message of the open and the dialog of the
  // save appear together, in that order.
  EXPECT_EQ(requests(engine), (std::vector<std::string>{"message: " + note, "dialog saveAs {}"}));
}

// A format that plugs in as one codec row opens and saves through the
// ordinary file commands: by its extension, by its probe for a name that
// names no format, and it joins the extensions a save suggests.
TEST_F(FileCommandsTest, AFormatAddedAsOneCodecRowOpensAndSavesThroughTheFileCommands) {
  FormatCodecs codecs = fake_packages();
  // No `write_to` is set, so the row's saves have only the in-memory writer to go through.
  codecs.rows.push_back(io::CodecRow{
      .format = "pdf",
      .extensions = {"pdf"},
      .words = "PDF documents",
      .probe = [](std::string_view bytes) { return bytes.starts_with("%PDF-"); },
      .read = [](std::string_view bytes, const io::ReadOptions&) -> core::Result<io::ImportedWorkbook> {
        return io::ImportedWorkbook{model::Workbook(), {"read " + std::to_string(bytes.size()) + " bytes"}};
      },
      .write = [](const model::Workbook& workbook, const io::WriteOptions&) -> core::Result<std::string> {
        return "%PDF-1.7 " + workbook.sheet(0)->name;
      }});
  ScopedFormatCodecsOverride scoped(codecs);
  Engine engine;
  engine.new_workbook();
  // "%PDF-1.7 " has 9 characters and "Sheet1" has 6, which makes the 15 bytes of the reply.
  EXPECT_EQ(run(engine, "file.saveAs", with_path("path", path("out.pdf"))),
            R"({"bytes":15,"path":)" + json_text(path("out.pdf")) + "}");
  EXPECT_EQ(slurp(path("out.pdf")), "%PDF-1.7 Sheet1");
  // A reply without alreadyOpen shows that the export did not give the window the path out.pdf.
  // Index 0 shows that the window still counted as untouched and gave way.
  EXPECT_EQ(run(engine, "file.open", with_path("path", path("out.pdf"))),
            R"({"index":0,"sheets":["Sheet1"],"title":"out.pdf","warnings":["read 15 bytes"]})");
  // The name has no extension, so only the probe can recognize the file, by its first five bytes.
  // The content is 10 characters long, as the warning reports.
  spit(path("scan"), "%PDF-1.4 x");
  EXPECT_EQ(run(engine, "file.open", with_path("path", path("scan"))),
            R"({"index":1,"sheets":["Sheet1"],"title":"scan","warnings":["read 10 bytes"]})");
  // The list now ends with .pdf because it is built from the extensions of the rows in force.
  EXPECT_EQ(run(engine, "file.saveAs", with_path("path", path("other.bin"))),
            "other.bin: unknown file format. Save as .xlsx, .xlsm, .csv, .tsv, .json, .html or .pdf.");

  // The engine's PDF row in its place is a paged export: the save reports
  // its pages and leaves the document as it was.
  codecs.rows.back() = print::pdf_codec_row();
  // The row was exchanged in the local table after the override was set up, and this save already
  // uses the new one. The override therefore refers to `codecs` and does not hold a copy, so the
  // table must outlive it.
  const std::string again = run(engine, "file.saveAs", with_path("path", path("again.pdf")));
  EXPECT_NE(again.find(R"("pages":1)"), std::string::npos) << again;
  EXPECT_EQ(slurp(path("again.pdf")).substr(0, 5), "%PDF-");
}

TEST_F(FileCommandsTest, AWorkbookUnderAnUnknownExtensionSavesBackInItsFormat) {
  const FormatCodecs codecs = fake_packages();
  ScopedFormatCodecsOverride scoped(codecs);
  Engine engine;
  spit(path("data.bin"), std::string("PK\x03\x04", 4));
  ASSERT_EQ(run(engine, "file.open", with_path("path", path("data.bin"))).substr(0, 52),
            R"({"index":0,"sheets":["Sheet1"],"title":"data.bin","w)");
  // The format found from the content is remembered with the document, because the extension .bin
  // cannot supply it at the next save.
  EXPECT_EQ(engine.active_document()->save_format, "xlsx");
  // The reply's 20 bytes are the length of the fake's text, "xlsx bytes of kind 0".
  EXPECT_EQ(run(engine, "file.save"), R"({"bytes":20,"path":)" + json_text(path("data.bin")) + "}");
  EXPECT_EQ(slurp(path("data.bin")), "xlsx bytes of kind 0");
  // The remembered format serves only the document's own path; a new name with the same extension
  // is refused. This table has no PDF row, so the list ends with .html.
  EXPECT_EQ(run(engine, "file.save", with_path("path", path("other.bin"))),
            "other.bin: unknown file format. Save as .xlsx, .xlsm, .csv, .tsv, .json or .html.");
}

TEST_F(FileCommandsTest, TextAndPageSavesKeepTheWorkbookInTheWindow) {
  const FormatCodecs codecs = fake_packages();
  ScopedFormatCodecsOverride scoped(codecs);
  Engine engine;
  open_budget(engine);
  // Clears the queue of anything the open left, so the checks below see only what the saves
  // request.
  requests(engine);
  type_into(engine, "A1", "Items");
  // Held for the comparisons below: a save to a lesser format must leave the window with this very
  // workbook, not with one read back from the file.
  const WorkbookRef before = engine.active_document()->workbook;

  EXPECT_EQ(run(engine, "file.save", with_path("path", path("page.html"))).substr(0, 11), R"({"bytes":15)");
  // A page is a pure export: the document keeps its old path and its unsaved state, and the user
  // is told nothing.
  EXPECT_EQ(engine.active_document()->path, path("budget.json"));
  EXPECT_EQ(engine.active_document()->workbook, before);
  EXPECT_TRUE(engine.active_document()->is_dirty());
  EXPECT_TRUE(requests(engine).empty());

  EXPECT_EQ(run(engine, "file.save", with_path("path", path("a.csv"))).substr(0, 10), R"({"bytes":5)");
  // A text file becomes the document's path, unlike a page, yet the document stays marked as
  // changed because the file holds only part of it.
  EXPECT_EQ(engine.active_document()->path, path("a.csv"));
  EXPECT_TRUE(engine.active_document()->is_dirty());
  EXPECT_EQ(engine.active_document()->workbook, before);
  EXPECT_EQ(requests(engine),
            std::vector<std::string>{"message: a.csv keeps only the active sheet's values. Formatting, formulas and "
                                     "other sheets stay in this window until you close it; to keep them, save as a "
                                     "Workbook (.xlsx)."});
  // This save goes to a.csv without being given a path, and the message about what is lost is not
  // repeated.
  EXPECT_EQ(run(engine, "file.save").substr(0, 10), R"({"bytes":5)");
  EXPECT_TRUE(requests(engine).empty());
  EXPECT_EQ(slurp(path("a.csv")), "a,b\r\n");
}

TEST_F(FileCommandsTest, EncodesTheActiveWorkbook) {
  Engine engine;
  engine.new_workbook();
  // Encodes into the reply and writes no file. The name is made of the window's name and the
  // format asked for.
  const std::string result = run(engine, "file.saveBytes", js(R"({"format":"json"})"));
  const std::string json = engine.active_document()->workbook->to_json_bytes();
  EXPECT_EQ(result, R"({"base64":")" + encode_base64(json) + R"(","bytes":)" + std::to_string(json.size()) +
                        R"(,"name":"Book1.json"})");
  EXPECT_EQ(decode_base64(encode_base64(json)), json);
  // No table is overridden at this point, and still PDF is refused and missing from the list,
  // although the message of `file.save` names it.
  EXPECT_EQ(run(engine, "file.saveBytes", js(R"({"format":"pdf"})")),
            "x.pdf: unknown file format. Save as .xlsx, .xlsm, .csv, .tsv, .json or .html.");
  // Without a format the bytes are an .xlsx package.
  const std::string xlsx = run(engine, "file.saveBytes");
  EXPECT_EQ(xlsx.substr(0, 16), R"({"base64":"UEsDB)") << xlsx;  // "PK\x03\x04"
  EXPECT_NE(xlsx.find(R"("name":"Book1.xlsx")"), std::string::npos) << xlsx;
  EXPECT_EQ(run(engine, "file.saveBytes", js(R"({"format":"ods"})")),
            "ODS is supported for data import only. Save as .xlsx or another supported export format.");
  const FormatCodecs codecs = fake_packages();
  ScopedFormatCodecsOverride scoped(codecs);
  // The format is matched in any case, but the name repeats it as it was given: Book1.CSV.
  EXPECT_EQ(run(engine, "file.saveBytes", js(R"({"format":"CSV"})")),
            R"({"base64":"YSxiDQo=","bytes":5,"name":"Book1.CSV"})");
  // Holds for every call above, the refused ones included.
  EXPECT_TRUE(entries().empty());
}

TEST_F(FileCommandsTest, SavedScriptsCannotOpenOrSave) {
  Engine engine;
  engine.new_workbook();
  fs::copy_file(kFixtures + "budget.json", path("budget.json"));
  const std::string refusal = "saved scripts cannot access files; run file commands directly outside a script";
  // The block works by its lifetime: file commands are refused from here to the end of the scope.
  // The fixture was copied with the filesystem library, which it does not affect.
  ScriptFileAccessBlock block;
  EXPECT_EQ(run(engine, "file.open", with_path("path", path("budget.json"))), refusal);
  EXPECT_EQ(run(engine, "file.save", with_path("path", path("out.json"))), refusal);
  // The copy is still the only entry, so the refused save created nothing.
  EXPECT_EQ(entries(), std::vector<std::string>{"budget.json"});
}

TEST_F(FileCommandsTest, StoredScriptsAreNotTrustedOnOpen) {
  model::Workbook wb;
  // The scripts are stored as the formula of a hidden name: a string literal in which every
  // doubled quote stands for one, giving {"Tidy":[]}. The fields are filled by position, so their
  // order in the struct matters here.
  wb.names.push_back(model::DefinedName{"_zq_scripts", std::nullopt, "\"{\"\"Tidy\"\":[]}\"", {}, true});
  spit(path("scripts.json"), wb.to_json_bytes());
  Engine engine;
  ASSERT_EQ(run(engine, "file.open", with_path("path", path("scripts.json"))).substr(0, 10), R"({"index":0)");
  EXPECT_FALSE(engine.active_document()->scripts_trusted);
  engine.new_workbook();
  // A workbook made in this session starts out trusted; one read from a file does not.
  EXPECT_TRUE(engine.active_document()->scripts_trusted);
}

TEST(FileCommandTable, ListsTheBuiltCommandsInOrder) {
  std::vector<std::string> ids;
  for (const CommandDescriptor& d : file_commands()) ids.emplace_back(d.id);
  // The order counts, not just the members, so a new command has to be entered here at its place
  // in the table.
  const std::vector<std::string> want = {"file.new",        "file.open",       "file.save",      "file.saveAs",
                                         "file.saveBytes",  "file.close",      "file.exportCsv", "file.exportHtml",
                                         "file.properties", "file.options",    "window.activate"};
  EXPECT_EQ(ids, want);
  EXPECT_TRUE(find_command("file.properties")->undoable());
  EXPECT_FALSE(find_command("file.options")->recordable());
  // Asked of an engine that has no document open.
  EXPECT_EQ(find_command("file.options")->enabled(Engine()), std::nullopt);
  EXPECT_EQ(find_command("window.activate")->menu, std::vector<std::string_view>{"Window"});
  const CommandDescriptor* save_bytes = find_command("file.saveBytes");
  // A command that is not registered gives a null pointer, which is checked before it is used.
  ASSERT_NE(save_bytes, nullptr);
  EXPECT_FALSE(save_bytes->recordable());
  EXPECT_EQ(find_command("file.saveAs")->shortcut, "Cmd+Shift+S");
  EXPECT_EQ(find_command("file.open")->label, "Open\u2026");
}

TEST(FileCommandTable, PasswordsStayOutOfTheJournal) {
  Engine engine;
  // The file goes in as Base64, so this test needs no directory.
  JsonValue params = with_path("base64", encode_base64(slurp(kFixtures + "budget.json")));
  params.set("name", JsonValue("a.json"));
  params.set("password", JsonValue("secret"));
  EXPECT_EQ(run(engine, "file.open", params).substr(0, 10), R"({"index":0)");
  ASSERT_EQ(engine.journal.size(), 1u);
  EXPECT_EQ(engine.journal[0].id, "file.open");
  // Only the password is left out of the recorded arguments. The name is looked up as well, to
  // show that the others are still there.
  EXPECT_EQ(engine.journal[0].args.find("password"), nullptr);
  EXPECT_NE(engine.journal[0].args.find("name"), nullptr);
}

// Gnumeric writes some standard functions behind a prefix of its own; they
// calculate as the functions they name, and Calculate Now keeps them so.
TEST_F(FileCommandsTest, GnumericPrefixedFunctionsCalculate) {
  Engine engine;
  const std::string file = std::string(YXO_FIXTURES_DIR) + "/xlsx/gnumeric_prefixed_functions.xlsx";
  // An error would be plain text, so the opening brace is proof enough that the command succeeded.
  ASSERT_EQ(run(engine, "file.open", with_path("path", file)).substr(0, 1), "{");
  ASSERT_EQ(run(engine, "formulas.calculateNow").substr(0, 1), "{");
  const model::Sheet& sheet = *engine.active_document()->workbook->sheet(0);
  // A1 holds 6: BITAND(6,3), GAMMA(6), ISOWEEKNUM(6) and their sum.
  EXPECT_EQ(sheet.value_at(1, 0), Value::number(2));
  // Worked through for 6: 110 and 011 in binary share only the 2, GAMMA(6) is 5! or 120, and day 6
  // lies in week 1. The sum, 2 + 120 + 1, is 123.
  EXPECT_EQ(sheet.value_at(2, 0), Value::number(120));
  EXPECT_EQ(sheet.value_at(3, 0), Value::number(1));
  EXPECT_EQ(sheet.value_at(4, 0), Value::number(123));
}

}  // namespace
}  // namespace file_cmds_test
}  // namespace tabloom::engine
