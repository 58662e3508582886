// What the program tells about itself agrees with what it does: the output
// formats named in the usage, convert's help and its error; options that
// are taken are documented; shortcuts as this platform shows them; the
// number-format names; one version; function categories and search order;
// the README's counts and the fixture folder the tests read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cli_args.h"
#include "cli_process.h"
#include "core/json.h"
#include "core/version.h"

namespace tabloom::cli::test {
namespace cli_help_test {
namespace {

namespace fs = std::filesystem;

// Case matters, and an empty `part` is found in any text.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A last piece without a newline still counts as a line, and a final newline adds no empty one:
// "a\nb" and "a\nb\n" both give two lines. The break is needed, because npos + 1 wraps to 0 and
// the loop would start over from the beginning without end.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

TEST(CliHelp, TheOutputFormatsAreOneList) {
  // This one string is the measure for everything below: the general usage, the help of convert
  // and run, and the error message must each contain it word for word.
  const std::string formats = output_formats_text();
  for (const char* ext : {".xlsx", ".xlsm", ".csv", ".tsv", ".json", ".html", ".pdf"}) {
    EXPECT_TRUE(contains(formats, ext)) << ext << " missing from " << formats;
  }
  EXPECT_TRUE(contains(usage_text(), formats));
  EXPECT_TRUE(contains(*subcommand_usage("convert"), formats));
  const std::string run = *subcommand_usage("run");
  // The newline is part of the match, so the explanation has to end its line at the colon.
  EXPECT_TRUE(contains(run, "--out FILE           save the result as FILE, the format by its extension:\n")) << run;
  EXPECT_TRUE(contains(run, formats)) << run;
  ScratchDir dir;
  // The input exists and can be read, so the error that follows can only be about the output's
  // extension.
  write_file(dir.path("in.csv"), "1\n");
  const ProcessResult r = run_cli({"convert", dir.path("in.csv"), dir.path("out.xyz")});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "yxo-sheets-cli: " + dir.path("out.xyz") + ": unknown output format (use " + formats + ")\n");
  // Each extension the list names is written.
  for (const char* ext : {".xlsx", ".csv", ".tsv", ".json", ".html", ".pdf"}) {
    // The names differ only in their extension, so each pass writes a file of its own and the
    // existence check cannot be met by an earlier one.
    const std::string out = dir.path(std::string("out") + ext);
    const ProcessResult written = run_cli({"convert", dir.path("in.csv"), out});
    EXPECT_EQ(written.code, 0) << ext << ": " << written.err;
    EXPECT_TRUE(file_exists(out)) << out;
  }
}

// run --out writes what convert writes, PDF included, and refuses any other
// extension with the same list before it reads or runs anything.
TEST(CliHelp, RunOutWritesEachOutputFormatAndRefusesOthersFirst) {
  ScratchDir dir;
  const std::string pdf = dir.path("run.pdf");
  const ProcessResult written =
      run_cli({"run", "--quiet", "--cmd", R"(cell.set {"cell":"A1","input":"42"})", "--out", pdf});
  ASSERT_EQ(written.code, 0) << written.err;
  EXPECT_EQ(read_file(pdf).substr(0, 5), "%PDF-");
  EXPECT_TRUE(contains(written.err, "wrote " + pdf + " (")) << written.err;
  // One filled cell fits on one page, and the page count then has its singular form.
  EXPECT_TRUE(contains(written.err, " bytes, 1 page)")) << written.err;

  const std::string formats = output_formats_text();
  const std::string bad = dir.path("out.xyz");
  // Both the workbook and the script named here are missing. Getting the message about the
  // extension instead of one about a missing file proves that the output name is checked first.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"run", "--in", dir.path("missing.xlsx"), "--out", bad},
        std::vector<std::string>{"run", "--script", dir.path("missing.txt"), "--out", bad}}) {
    const ProcessResult r = run_cli(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "yxo-sheets-cli: " + bad + ": unknown output format (use " + formats + ")\n");
    EXPECT_FALSE(file_exists(bad));
  }
}

// Every option a subcommand takes is in its help (--quiet, taken by all, and
// --help aside).
TEST(CliHelp, EveryOptionTakenIsDocumented) {
  // The option lists are kept by hand: an option added to a subcommand is only checked once it is
  // added here as well.
  const struct {
    const char* sub;
    std::vector<std::string> options;
  } cases[] = {
      {"info", {"--json", "--text", "--password-file"}},
      {"convert", {"--sheet", "--text", "--force", "--password-file"}},
      {"eval", {"--in", "--sheet", "--cell", "--json", "--password-file"}},
      {"cat", {"--range", "--sheet", "--formulas", "--csv", "--text", "--password-file"}},
      {"run", {"--in", "--sample", "--cmd", "--script", "--out", "--print", "--sheet", "--force", "--csv", "--formulas",
               "--text", "--password-file"}},
      {"functions", {"--json", "--search", "--category"}},
  };
  for (const auto& c : cases) {
    const std::string help = *subcommand_usage(c.sub);
    for (const std::string& option : c.options) {
      // The characters around the option keep a longer one from standing in for it, as "--sheets"
      // would for "--sheet". The three forms are an option at the start of its entry, one followed
      // by a comma and an alternative spelling, and one that comes after such a comma.
      EXPECT_TRUE(contains(help, "  " + option + " ") || contains(help, "  " + option + ",") ||
                  contains(help, ", " + option + " "))
          << c.sub << " " << option;
    }
  }
  EXPECT_TRUE(contains(usage_text(), "convert <in> <out> [--sheet S] [--text] [--force]"));
  EXPECT_TRUE(contains(usage_text(), "[--out FILE] [--force]"));
}

TEST(CliHelp, ShortcutsAreShownAsOnThisPlatform) {
  const ProcessResult json = run_cli({"commands", "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  const core::Result<core::json::JsonValue> list = core::json::parse(json.out);
  ASSERT_TRUE(list.ok());
  std::size_t ctrl = 0;
  for (const core::json::JsonValue& command : list.value().items()) {
    const core::json::JsonValue* shortcut = command.find("shortcut");
    // Commands without a shortcut are passed over. The null test has to come first, as the next
    // one uses the pointer.
    if (shortcut == nullptr || !shortcut->is_string()) continue;
    EXPECT_FALSE(contains(shortcut->as_string(), "Cmd")) << command.find("id")->as_string();
    if (shortcut->as_string().starts_with("Ctrl+")) ++ctrl;
    if (command.find("id")->as_string() == "file.save") {
      EXPECT_EQ(shortcut->as_string(), "Ctrl+S");
    }
  }
  // A lower bound, so new shortcuts do not break the test, while a listing that lost its
  // shortcuts, and so passed the loop without checking anything, still fails.
  EXPECT_GT(ctrl, 40u);
  // The text form is checked separately, as it puts the shortcut in square brackets instead of a
  // member of its own.
  const ProcessResult text = run_cli({"commands", "--search", "file.save"});
  EXPECT_TRUE(contains(text.out, "[Ctrl+S]")) << text.out;
  EXPECT_FALSE(contains(text.out, "Cmd+")) << text.out;
}

TEST(CliHelp, NumberFormatNamesAreListedAndAMistypedOneIsRefused) {
  // The same twelve names in the same order appear twice below, joined by bars in the synopsis and
  // by commas in the error. The synopsis ends in "|text", since a format code is taken as well as
  // a name.
  const std::string names = "General, Number, Currency, Accounting, Short Date, Long Date, Time, Percentage, "
                            "Fraction, Scientific, Text, Comma";
  const ProcessResult listed = run_cli({"commands", "--search", "home.numberFormat"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_TRUE(contains(listed.out, "format?: General|Number|Currency|Accounting|Short Date|Long Date|Time|"
                                   "Percentage|Fraction|Scientific|Text|Comma|text"))
      << listed.out;
  // "Percent" is close to the valid "Percentage" but is not taken for it. The message also says
  // which step failed and where that step came from, here the first --cmd.
  const ProcessResult refused = run_cli({"run", "--cmd", R"(home.numberFormat {"cell":"A1","format":"Percent"})"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "yxo-sheets-cli: step 1 (--cmd): invalid parameters for "
                         "`home.numberFormat`: `format` \"Percent\" is neither a format name (" +
                             names + ") nor a format code\n");
}

TEST(CliHelp, OneVersionForTheProduct) {
  const std::string version(core::kProductVersion);
  EXPECT_EQ(run_cli({"version"}).out, "yxo-sheets-cli " + version + "\n");
  // The build's own version is the same.
  const std::string cmake = read_file((fs::path(YXO_PROJECT_DIR) / "CMakeLists.txt").string());
  // The space after the version closes the match: without it a version ending in 1 would also be
  // found in one ending in 10.
  EXPECT_TRUE(contains(cmake, "project(yxo_sheets VERSION " + version + " ")) << "CMakeLists.txt's project version";
  ScratchDir dir;
  // The newline is a separate ordinary literal, because inside a raw string \n would be a
  // backslash and a letter. The server takes its messages one to a line.
  write_file(dir.path("in.jsonl"), R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})" "\n");
  RunOptions piped;
  // Standard input comes from the file, so the request is there in full before the server starts.
  piped.stdin_path = dir.path("in.jsonl");
  const ProcessResult mcp = run_cli({"mcp"}, piped);
  EXPECT_TRUE(contains(mcp.out, R"("serverInfo":{"name":"tabloom","title":"YXO Sheets","version":")" + version + "\"}"))
      << mcp.out;
}

TEST(CliListings, FunctionCategoriesAreListedAndTakenInAnyCase) {
  // --category without a value asks for the names themselves, one on each line.
  const ProcessResult categories = run_cli({"functions", "--category"});
  ASSERT_EQ(categories.code, 0) << categories.err;
  const std::vector<std::string> names = lines_of(categories.out);
  for (const char* name : {"DateTime", "Financial", "Logical", "MathTrig", "Statistical", "Text"}) {
    // Looks for a whole line, so "Text" is not satisfied by a longer name that contains it.
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " in " << categories.out;
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  const ProcessResult exact = run_cli({"functions", "--category", "MathTrig"});
  const ProcessResult lower = run_cli({"functions", "--category", "mathtrig"});
  EXPECT_EQ(lower.code, 0);
  // Compared with the output for the exact spelling, so the case of the argument must leave no
  // trace in the listing.
  EXPECT_EQ(lower.out, exact.out);
  EXPECT_TRUE(contains(lower.out, "SUM(")) << lower.out;
  const ProcessResult unknown = run_cli({"functions", "--category", "Maths"});
  EXPECT_EQ(unknown.code, 1);
  std::string joined;
  // Joins the listed names as the error does, with a comma and a space between them and none in
  // front of the first. The listing and the error message thus have to show the same names in the
  // same order.
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  EXPECT_EQ(unknown.err, "yxo-sheets-cli: unknown category `Maths` (the categories: " + joined + ")\n");
}

TEST(CliListings, ASearchListsTheFunctionOfThatNameFirst) {
  const ProcessResult r = run_cli({"functions", "--search", "sum"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  // Each function takes two lines, so the first two functions need four, and their signatures are
  // at 0 and 2. The opening parenthesis in "SUM(" keeps SUMIF from passing as SUM.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_TRUE(lines[0].starts_with("SUM(")) << lines[0];
  EXPECT_TRUE(lines[2].starts_with("SUMIF(")) << lines[2];
}

TEST(CliRun, TextOverTheCellLimitIsCutWithAWarning) {
  // 7,233 characters more than the 32,767 a cell holds.
  const std::string input(40000, 'x');
  // Run both ways, because --quiet must not suppress this warning: the stored text differs from
  // the text given.
  for (const bool quiet : {false, true}) {
    // The text is put into the JSON unescaped, which works because it consists of x only.
    std::vector<std::string> args = {"run", "--cmd", R"(cell.set {"cell":"A1","input":")" + input + "\"}",
                                     "--print", "A1", "--csv"};
    if (quiet) args.push_back("--quiet");
    const ProcessResult r = run_cli(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "Warning: cell.set: texts longer than 32,767 characters were cut to fit in a cell\n"))
        << "quiet " << quiet << ": " << r.err;
    // This and the next check together fix the length: a run of at least 32,767 x ends the line,
    // and no run of 32,768 exists.
    EXPECT_TRUE(contains(r.out, std::string(32767, 'x') + "\n")) << "quiet " << quiet;
    EXPECT_FALSE(contains(r.out, std::string(32768, 'x'))) << "quiet " << quiet;
  }
  // Through MCP the tool's result carries the warning.
  ScratchDir dir;
  // The tool call is the only message in the file, with no initialize before it. The braces added
  // after the text close the arguments, the params and the request.
  write_file(dir.path("in.jsonl"), R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"set_cell","arguments":{"cell":"A1","input":")" +
                                       input + "\"}}}\n");
  RunOptions piped;
  piped.stdin_path = dir.path("in.jsonl");
  const ProcessResult mcp = run_cli({"mcp"}, piped);
  EXPECT_TRUE(contains(mcp.out, "texts longer than 32,767 characters were cut to fit in a cell")) << mcp.out.substr(0, 300);
  // Cutting the text counts as a success with a warning, not as an error of the tool. Only the
  // first 300 characters are printed on failure, since the reply may hold the long text.
  EXPECT_TRUE(contains(mcp.out, R"("isError":false)")) << mcp.out.substr(0, 300);
}

// A script names ranges without knowing the active cell.
TEST(CliRun, FillOfANamedRangeMovesReferencesFromItsFirstCell) {
  // The formula is taken as written for A2, the first cell of the range, and shifts from there: A3
  // gets =A2+1, A4 gets =A3+1 and A5 gets =A4+1. A1 is empty and counts as 0, so the cells show 1
  // to 4 below the blank line of A1.
  const ProcessResult r = run_cli({"run", "--quiet", "--cmd", R"(range.fill {"range":"A2:A5","input":"=A1+1"})",
                                   "--print", "A1:A5", "--csv"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "\n1\n2\n3\n4\n");
}

TEST(CliRun, ASortKeyOutsideTheRangeIsRefused) {
  const ProcessResult r =
      run_cli({"run", "--cmd", R"(range.setValues {"range":"A1","values":[[3,"c"],[1,"a"],[2,"b"]]})", "--cmd",
               R"(data.sort {"range":"A1:B3","header":false,"keys":[{"column":"Z"}]})", "--print", "A1:B3", "--csv"});
  EXPECT_EQ(r.code, 1);
  // The message names the key by its place in the list, starting at 0, and repeats the range, so a
  // script with several keys shows which one was meant.
  EXPECT_TRUE(contains(r.err, "`keys[0].column` \"Z\" is outside the sorted range A1:B3\n")) << r.err;
}

// The README's count of commands is the registry's.
TEST(CliReadme, TheCommandCountIsRight) {
  const std::string readme = read_file((fs::path(YXO_PROJECT_DIR) / "README.md").string());
  const std::string marker = " commands (`yxo-sheets-cli commands` lists them";
  // `at` is the position of the space before "commands". From there one loop walks back over white
  // space and the next over digits. The casts are needed because isspace and isdigit are undefined
  // for negative values, which bytes outside ASCII have where char is signed.
  std::size_t at = readme.find(marker);
  ASSERT_NE(at, std::string::npos) << "the README no longer counts the commands";
  // The number stands before the marker, perhaps on the line before.
  std::size_t end = at;
  while (end > 0 && std::isspace(static_cast<unsigned char>(readme[end - 1]))) --end;
  std::size_t start = end;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(readme[start - 1]))) --start;
  // Empty when no digit stands there, and the comparison below then fails instead of passing by
  // chance.
  const std::string stated = readme.substr(start, end - start);
  const ProcessResult listed = run_cli({"commands"});
  ASSERT_EQ(listed.code, 0);
  EXPECT_EQ(listed.err, stated + " commands\n") << "README.md states " << stated;
}

// The number the README states just before `marker`; empty when the marker
// is not there.
std::string readme_number_before(const std::string& readme, const std::string& marker) {
  // The first occurrence counts, so a marker has to be long enough to be unique in the README.
  const std::size_t at = readme.find(marker);
  if (at == std::string::npos) return {};
  // The digits must touch the marker, which is why the markers passed in start with a space. Only
  // plain digits are read: "1,234 names" would give "234". With no digit there the result is
  // empty.
  std::size_t start = at;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(readme[start - 1]))) --start;
  return readme.substr(start, at - start);
}

// The README's function counts are those of the catalog the program lists
// (`functions --json`, by category), and its MCP tool count that of the
// server's tools/list.
TEST(CliReadme, TheFunctionAndToolCountsAreRight) {
  // The README's text with its lines joined, each run of white space one space.
  std::string readme;
  for (const char c : read_file((fs::path(YXO_PROJECT_DIR) / "README.md").string())) {
    const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
    // Drops white space that follows a space already written, so "a \n b" becomes "a b" and a
    // marker matches even where the README breaks the line within it.
    if (space && !readme.empty() && readme.back() == ' ') continue;
    readme += space ? ' ' : c;
  }
  const ProcessResult functions = run_cli({"functions", "--json"});
  ASSERT_EQ(functions.code, 0) << functions.err;
  const core::Result<core::json::JsonValue> list = core::json::parse(functions.out);
  ASSERT_TRUE(list.ok()) << list.error();
  std::map<std::string, std::size_t> by_category;
  // The first use of a category creates its count at 0. Further down, a category missing from the
  // catalog is likewise read as 0 and then shows up as a mismatch.
  for (const core::json::JsonValue& f : list.value().items()) ++by_category[f.find("category")->as_string()];
  const struct {
    const char* marker;  // the README's words after the number
    const char* category;  // empty: every function
  } counts[] = {
      {" names (what `yxo-sheets-cli functions` lists", ""},
      {" compatibility names such as STDEV", "Compatibility"},
      {" names answered by external data providers", "Special"},
      {" MathTrig functions:", "MathTrig"},
      {" Text functions,", "Text"},
      {" Statistical functions:", "Statistical"},
      {" Financial functions ", "Financial"},
  };
  for (const auto& c : counts) {
    // The row with the empty category takes the size of the whole list; the others take the count
    // of their own category.
    const std::size_t listed = *c.category == '\0' ? list.value().items().size() : by_category[c.category];
    EXPECT_EQ(readme_number_before(readme, c.marker), std::to_string(listed)) << "README.md before \"" << c.marker << "\"";
  }

  ScratchDir dir;
  // The usual opening of a session: initialize, the notification that it is done, then the request
  // for the tools. The notification has no id, so no reply belongs to it.
  write_file(dir.path("in.jsonl"),
             R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})" "\n"
             R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n"
             R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})" "\n");
  RunOptions piped;
  piped.stdin_path = dir.path("in.jsonl");
  const ProcessResult mcp = run_cli({"mcp"}, piped);
  std::size_t tools = 0;
  bool answered = false;
  for (const std::string& line : lines_of(mcp.out)) {
    const core::Result<core::json::JsonValue> reply = core::json::parse(line);
    // The reply is picked by its id and not by its place in the output, and lines that do not
    // parse or have no id are passed over. The order of the tests matters, as the id is only read
    // once it is known to exist.
    if (!reply.ok() || reply.value().find("id") == nullptr || reply.value().find("id")->as_number().as_f64() != 2) continue;
    const core::json::JsonValue* listed = reply.value().find("result") ? reply.value().find("result")->find("tools") : nullptr;
    ASSERT_TRUE(listed != nullptr && listed->is_array()) << line;
    tools = listed->items().size();
    answered = true;
  }
  // Without this a missing reply would leave the count at 0 and be reported as a wrong number in
  // the README.
  ASSERT_TRUE(answered) << mcp.out << mcp.err;
  EXPECT_EQ(readme_number_before(readme, " tools (`write_range`"), std::to_string(tools)) << "README.md's MCP tools";
}

TEST(CliReadme, TheQuickStartSaysWhereTheTestsReadWorkbooks) {
  const std::string readme = read_file((fs::path(YXO_PROJECT_DIR) / "README.md").string());
  const std::size_t block = readme.find("```sh\nmake run");
  ASSERT_NE(block, std::string::npos);
  // The search for the closing fence starts 5 characters in, past "```sh", or it would find the
  // opening fence again. If there is no closing fence, the text up to the end of the README is
  // taken.
  const std::string quick = readme.substr(block, readme.find("```", block + 5) - block);
  EXPECT_TRUE(contains(quick, "../shared/fixtures")) << quick;
}

// The tests that read real workbooks need the shared fixture folder: its
// absence is a failure that names it, never a quiet pass.
TEST(CliFixtures, TheSharedFixtureFolderIsThere) {
  const fs::path dir = YXO_SHARED_FIXTURES_DIR;
  std::error_code ec;
  // The overload with an error code returns false where the other would throw, so a folder that is
  // missing or cannot be reached ends in this message, which names it.
  ASSERT_TRUE(fs::is_directory(dir, ec)) << "the shared fixture folder " << dir.string()
                                         << " is missing: the tests read real workbooks from ../shared/fixtures";
  EXPECT_FALSE(fs::is_empty(dir, ec)) << "the shared fixture folder " << dir.string() << " is empty";
}

}  // namespace
}  // namespace cli_help_test
}  // namespace tabloom::cli::test
