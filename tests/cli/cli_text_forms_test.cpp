// The command line's pieces in process: the argument parser and its
// accessors, the usage text, number and value texts, CSV fields, pretty
// JSON, and the command-line form of one command.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli.h"
#include "cli_args.h"
#include "cli_output.h"
#include "cli_text.h"
#include "core/json.h"

namespace tabloom::cli {
namespace cli_text_forms_test {
namespace {

using core::json::JsonValue;

// Calls the parser and the formatters directly, with no child process, and compares most results
// with literal text, usually from a table of cases walked by one loop. describe flattens a parse
// into one line, so that values, repeats and errors show in a single comparison, and js builds the
// JSON values that the output tests format. Most expected texts are exact: a change to a message,
// a space or the key order in the tested code has to be made here too.
JsonValue js(std::string_view text) {
  core::Result<JsonValue> parsed = core::json::parse(text);
  // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
  // functions. After a failure the caller goes on with a default JsonValue.
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(parsed).value() : JsonValue();
}

// Names are listed without their dashes. Those here take a value and those in kEvalFlags take
// none; the expected errors and spelling suggestions below depend on both lists.
constexpr std::string_view kEvalOptions[] = {"in", "sheet", "cell", "range"};
constexpr std::string_view kEvalFlags[] = {"json"};

// The parsed form as one line: positionals, options, flags.
std::string describe(const std::vector<std::string>& args) {
  core::Result<ParsedArgs> parsed = parse_cli_args(args, kEvalOptions, kEvalFlags);
  if (!parsed.ok()) return "error: " + parsed.error();
  std::string out = "pos[";
  // The `;` after each entry makes empty values visible: `opt[range=;]` is an option given an
  // empty value, `opt[]` is no option at all.
  for (const std::string& p : parsed.value().positionals()) out += p + ";";
  out += "] opt[";
  for (const auto& [k, v] : parsed.value().options()) out += k + "=" + v + ";";
  out += "] flag[";
  for (const std::string& f : parsed.value().flags()) out += f + ";";
  return out + "]";
}

TEST(CliArgs, ParsesOptionsFlagsAndPositionals) {
  struct Case {
    std::vector<std::string> args;
    std::string parsed;
  };
  // An option takes the next word as its value even if that looks like an option, so `--in --json`
  // sets `in`. The value starts after the first `=`, so `--cell=a=b` gives `a=b`. A repeated flag
  // is kept twice, while a repeated option is an error. `--` and single-dash words are
  // positionals. In `--nope=1 --cell` both words are wrong and the first is reported. A suggestion
  // covers wrong case, two swapped letters, or one letter too many or too few; `--js` lacks two
  // and gets none.
  const std::vector<Case> cases = {
      {{"1+1"}, "pos[1+1;] opt[] flag[]"},
      {{"--range=A1:B2"}, "pos[] opt[range=A1:B2;] flag[]"},
      {{"--range", "A1:B2"}, "pos[] opt[range=A1:B2;] flag[]"},
      {{"--range="}, "pos[] opt[range=;] flag[]"},
      {{"--in", "--json"}, "pos[] opt[in=--json;] flag[]"},
      {{"--sheet", "A", "x", "--sheet", "B"}, "error: --sheet given twice (see `yxo-sheets-cli help`)"},
      {{"--json", "--json"}, "pos[] opt[] flag[json;json;]"},
      {{"--", "-", "-x", "-V"}, "pos[--;-;-x;-V;] opt[] flag[]"},
      {{"--cell=a=b"}, "pos[] opt[cell=a=b;] flag[]"},
      {{"--cell"}, "error: --cell needs a value (see `yxo-sheets-cli help`)"},
      {{"--json=yes"}, "error: --json takes no value (see `yxo-sheets-cli help`)"},
      {{"--json="}, "error: --json takes no value (see `yxo-sheets-cli help`)"},
      {{"--formulas"}, "error: unknown option --formulas (see `yxo-sheets-cli help`)"},
      {{"--nope=1", "--cell"}, "error: unknown option --nope (see `yxo-sheets-cli help`)"},
      {{"x", "--JSON"}, "error: unknown option --JSON; did you mean --json? (see `yxo-sheets-cli help`)"},
      {{"--rnage", "A1"}, "error: unknown option --rnage; did you mean --range? (see `yxo-sheets-cli help`)"},
      {{"--ranges", "A1"}, "error: unknown option --ranges; did you mean --range? (see `yxo-sheets-cli help`)"},
      {{"--jsn"}, "error: unknown option --jsn; did you mean --json? (see `yxo-sheets-cli help`)"},
      {{"--js"}, "error: unknown option --js (see `yxo-sheets-cli help`)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(describe(c.args), c.parsed);
  }
}

TEST(CliArgs, AccessorsFollowTheirRules) {
  // Positionals and options are mixed on purpose: positional indexes skip options and their
  // values, so `b`, the fourth word, has index 1.
  const std::vector<std::string> args = {"a", "--sheet", "B", "b", "--json", "--cell", "C3"};
  core::Result<ParsedArgs> parsed = parse_cli_args(args, kEvalOptions, kEvalFlags);
  ASSERT_TRUE(parsed.ok());
  const ParsedArgs& p = parsed.value();
  EXPECT_TRUE(p.has_flag("json"));
  EXPECT_FALSE(p.has_flag("text"));
  EXPECT_EQ(p.option("sheet"), "B");
  EXPECT_EQ(p.option("in"), std::nullopt);
  EXPECT_EQ(p.single_option("cell").value(), "C3");
  // An absent option is a success holding nullopt, not an error, so value() may be called on the
  // result.
  EXPECT_EQ(p.single_option("in").value(), std::nullopt);
  EXPECT_EQ(p.single_option("sheet").value(), "B");
  EXPECT_EQ(p.positional(1, "<formula>").value(), "b");
  // The second argument only labels the missing positional in the error text.
  EXPECT_EQ(p.positional(2, "<out>").error(), "missing <out> (see `yxo-sheets-cli help`)");
  EXPECT_TRUE(p.no_extra_positionals(2).ok());
  // The argument is how many positionals are allowed, and the first one beyond it is named: `b`
  // for 1, `a` for 0.
  EXPECT_EQ(p.no_extra_positionals(1).error(), "unexpected argument `b` (see `yxo-sheets-cli help`)");
  EXPECT_EQ(p.no_extra_positionals(0).error(), "unexpected argument `a` (see `yxo-sheets-cli help`)");
}

TEST(CliArgs, UsageTextHasItsFixedShape) {
  const std::string usage = usage_text();
  // The text has no final line end, so 19 newlines make 20 lines. Adding or removing a usage line
  // changes this count.
  EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 19);
  EXPECT_TRUE(usage.starts_with("usage:\n  yxo-sheets-cli info <file> [--json] [--text] [--password-file F]  sheets,"));
  EXPECT_TRUE(usage.ends_with("\n  yxo-sheets-cli help <subcommand>                          a subcommand's usage and options"));
  EXPECT_TRUE(version_text().starts_with("yxo-sheets-cli "));
}

TEST(CliOutput, NumbersPrintWithoutExponent) {
  struct Case {
    double x;
    std::string text;
  };
  // Negative zero loses its sign. Small numbers get their zeros written out: 1.5e-300 is 299 zeros
  // after the point and then 15. 1e16 + 2 keeps all 17 digits, because fewer would read back as
  // another double.
  const std::vector<Case> cases = {
      {3, "3"},
      {-0.0, "0"},
      {-42, "-42"},
      {2.5, "2.5"},
      {0.1, "0.1"},
      {999999999999999, "999999999999999"},
      {1e15, "1000000000000000"},
      {-1e15, "-1000000000000000"},
      {1e-7, "0.0000001"},
      {2.5e-7, "0.00000025"},
      {1.0 / 3, "0.3333333333333333"},
      {123456789012345.6, "123456789012345.6"},
      {1e21, "1000000000000000000000"},
      // The shortest digits that read back, not every digit of the binary value.
      {1180591620717411303424.0, "1180591620717411300000"},
      {-1180591620717411303424.0, "-1180591620717411300000"},
      {1e300, "1" + std::string(300, '0')},
      {1.5e-300, "0." + std::string(299, '0') + "15"},
      {123.456, "123.456"},
      {1e16 + 2, "10000000000000002"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_cli_number(c.x), c.text) << c.x;
  // The largest finite double: exponent 308 means 309 digits before the point.
  EXPECT_EQ(format_cli_number(1.7976931348623157e308).size(), 309u);
}

TEST(CliOutput, ValuesPrintAsText) {
  struct Case {
    std::string json;
    std::string text;
  };
  // An object whose `error` is a string prints as that string; with a number there it prints as
  // JSON. Outer array elements are joined by line ends and inner ones by tabs. Null is empty but
  // keeps its place, so `[true,null]` ends in a tab.
  const std::vector<Case> cases = {
      {"null", ""},
      {"true", "TRUE"},
      {"false", "FALSE"},
      {"12.0", "12"},
      {"-0.5", "-0.5"},
      {R"j("a b")j", "a b"},
      {R"j({"error":"#N/A"})j", "#N/A"},
      {R"j({"error":7,"b":1})j", R"j({"b":1,"error":7})j"},
      {R"j([[1.0,"a"],[true,null]])j", "1\ta\nTRUE\t"},
      {R"j([1.0,[2.0,3.0],"x"])j", "1\n2\t3\nx"},
      {"[]", ""},
      {R"j([[{"error":"#DIV/0!"}]])j", "#DIV/0!"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_cli_value(js(c.json)), c.text) << c.json;
}

TEST(CliOutput, CsvFieldsAreQuotedOnlyWhenNeeded) {
  struct Case {
    std::string text;
    char delimiter;
    std::string field;
  };
  // What forces quotes depends on the delimiter: `a,b` stays bare when fields are split by `;`.
  // Inner quotes are doubled, and a lone CR needs quoting just as LF does.
  const std::vector<Case> cases = {
      {"plain", ',', "plain"},
      {"a,b", ',', "\"a,b\""},
      {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
      {"two\nlines", ',', "\"two\nlines\""},
      {"cr\rhere", ',', "\"cr\rhere\""},
      {"a,b", ';', "a,b"},
      {"a;b", ';', "\"a;b\""},
      {"", ',', ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cli_csv_field(c.text, c.delimiter), c.field) << c.text;
}

TEST(CliOutput, JsonTextKeepsKeysInByteOrder) {
  // Keys go in as b, a, C and come out as C, a, b, since upper-case letters have lower byte
  // values. Nested objects are sorted too, while arrays keep their order.
  JsonValue v = JsonValue::object();
  v.set("b", JsonValue::array());
  v.set("a", JsonValue::object());
  v.set("C", js(R"j({"z":1,"y":[1,2]})j"));
  EXPECT_EQ(cli_compact_json(v), R"j({"C":{"y":[1,2],"z":1},"a":{},"b":[]})j");
  EXPECT_EQ(cli_pretty_json(v),
            "{\n  \"C\": {\n    \"y\": [\n      1,\n      2\n    ],\n    \"z\": 1\n  },\n  \"a\": {},\n  \"b\": []\n}");
}

TEST(CliText, CountsTrimsAndChecksUtf8) {
  EXPECT_EQ(char_count("abc"), 3u);
  // Five bytes but three characters: the count is of code points.
  EXPECT_EQ(char_count("\xC3\xA9t\xC3\xA9"), 3u);
  EXPECT_EQ(char_count("\xF0\x9F\x98\x80"), 1u);
  // The last three bytes are U+2003, an em space, so trimming covers more than ASCII. Leading
  // spaces stay.
  EXPECT_EQ(trim_end_white_space("  a b \t \xE2\x80\x83"), "  a b");
  EXPECT_EQ(trim_end_white_space("   "), "");
  EXPECT_TRUE(is_valid_utf8("h\xC3\xA9llo \xF0\x9F\x98\x80"));
  // In order: a cut-off sequence, a stray continuation byte, an overlong form of `/`, a surrogate,
  // a value above U+10FFFF, and a byte that UTF-8 never uses.
  for (std::string bad : {"\xC3", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xFF"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << testing::PrintToString(bad);
  }
}

TEST(CliRun, CommandLinesInTheirThreeForms) {
  struct Case {
    std::string line;
    std::string parsed;  // "none", "error: ...", or "<id> <compact params>"
  };
  // When both names are present `command` wins over `id`, and a null `command` is an error, not a
  // reason to fall back. Missing params become `{}`, and an array is passed through as it is. In
  // `=oops` the id is empty, hence the doubled colon. In the last case two spaces, `cell.set`, a
  // space and `{` fill 12 columns, so the bad key is at 13.
  const std::vector<Case> cases = {
      {"", "none"},
      {"   \t ", "none"},
      {"  # comment", "none"},
      {"// comment", "none"},
      {R"j(cell.set {"cell":"A1","input":"5"})j", R"j(cell.set {"cell":"A1","input":"5"})j"},
      {R"j(cell.set={"cell":"A1","input":"5"})j", R"j(cell.set {"cell":"A1","input":"5"})j"},
      {"cell.set\t{\"cell\":\"A1\",\"input\":\"5\"}", R"j(cell.set {"cell":"A1","input":"5"})j"},
      {R"j({"command":"cell.set","params":{"cell":"A1","input":"5"}})j", R"j(cell.set {"cell":"A1","input":"5"})j"},
      {R"j({"id":"cell.set","params":{"cell":"A1","input":"5"}})j", R"j(cell.set {"cell":"A1","input":"5"})j"},
      {R"j({"command":"a","id":"b"})j", "a {}"},
      {R"j({"command":"x","params":[1,2]})j", "x [1,2]"},
      {"  edit.undo  ", "edit.undo {}"},
      {"edit.undo=", "edit.undo {}"},
      {"edit.undo   ", "edit.undo {}"},
      {"=oops", "error: : bad JSON params: expected value at column 2"},
      {R"j({"command":5})j", "error: JSON command needs a `command` field"},
      {R"j({"command":null,"id":"x"})j", "error: JSON command needs a `command` field"},
      {R"j({"params":{}})j", "error: JSON command needs a `command` field"},
      {"{bad", "error: bad JSON: key must be a string at column 2"},
      // The column counts within the whole line, not within the JSON part.
      {"  cell.set {bad", "error: cell.set: bad JSON params: key must be a string at column 13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // There are three outcomes: an error, a success without a command for blank and comment lines,
    // and a success with one. The result must be checked before the optional inside it.
    core::Result<std::optional<JsonCommand>> r = parse_json_command(c.line);
    std::string got;
    if (!r.ok()) {
      got = "error: " + r.error();
    } else if (!r.value()) {
      got = "none";
    } else {
      got = r.value()->id + " " + core::json::to_string(r.value()->params);
    }
    EXPECT_EQ(got, c.parsed);
  }
}

}  // namespace
}  // namespace cli_text_forms_test
}  // namespace tabloom::cli
