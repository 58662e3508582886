// The program's entry as a user meets it: no arguments, version and help in
// their spellings, unknown and unavailable subcommands, argument errors as
// one line on standard error with exit code 1, and arguments that are not
// UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_args.h"
#include "cli_process.h"

namespace tabloom::cli::test {
namespace cli_entry_test {
namespace {


TEST(CliEntry, NoArgumentsPrintsTheUsageAsAnError) {
  const ProcessResult r = run_cli({});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "yxo-sheets-cli: " + usage_text() + "\n");
  EXPECT_TRUE(r.err.starts_with("yxo-sheets-cli: usage:\n"));
}

TEST(CliEntry, VersionAndHelpInEverySpelling) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"version"}, version_text() + "\n"},
      {{"--version"}, version_text() + "\n"},
      {{"-V", "extra", "--bogus"}, version_text() + "\n"},
      {{"help"}, usage_text() + "\n"},
      {{"--help"}, usage_text() + "\n"},
      {{"-h", "info"}, *subcommand_usage("info") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const ProcessResult r = run_cli(c.args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST(CliEntry, EverySubcommandHasItsOwnHelp) {
  const std::vector<std::string> subcommands = {"info", "convert", "eval",      "cat", "check", "run",
                                                "commands", "functions", "mcp", "send", "version"};
  for (const std::string& sub : subcommands) {
    SCOPED_TRACE(sub);
    const std::optional<std::string> usage = subcommand_usage(sub);
    ASSERT_TRUE(usage);
    EXPECT_TRUE(usage->starts_with("usage: yxo-sheets-cli " + sub)) << *usage;
    // `SUBCOMMAND --help` (wherever it stands, other arguments or not) and
    // `help SUBCOMMAND` print it and succeed.
    for (const std::vector<std::string>& args : {std::vector<std::string>{sub, "--help"},
                                                 std::vector<std::string>{sub, "x.xlsx", "-h"},
                                                 std::vector<std::string>{"help", sub}}) {
      const ProcessResult r = run_cli(args);
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(r.out, *usage + "\n");
      EXPECT_EQ(r.err, "");
    }
  }
  // The subcommands that open workbooks list the password option the
  // README's example uses, and so does the general usage.
  for (const char* sub : {"info", "convert", "eval", "cat", "run"}) {
    EXPECT_NE(subcommand_usage(sub)->find("--password-file F"), std::string::npos) << sub;
  }
  EXPECT_NE(usage_text().find("--password-file"), std::string::npos);
  const ProcessResult unknown = run_cli({"help", "bogus"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_EQ(unknown.err, "yxo-sheets-cli: unknown subcommand `bogus` (see `yxo-sheets-cli help`)\n");
}

// A usage error is one line: what is wrong, the nearest name when a name
// was mistyped, and the help to read.
TEST(CliEntry, FailuresAreOneErrorLineAndExitCodeOne) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  auto see = [](const std::string& sub) { return " (see `yxo-sheets-cli " + sub + " --help`)"; };
  const std::string see_help = " (see `yxo-sheets-cli help`)";
  const std::vector<Case> cases = {
      {{"INFO"}, "unknown subcommand `INFO`; did you mean `info`?" + see_help},
      {{"covert", "a.json", "b.csv"}, "unknown subcommand `covert`; did you mean `convert`?" + see_help},
      {{"-v"}, "unknown subcommand `-v`" + see_help},
      {{"--verison"}, "unknown subcommand `--verison`; did you mean `version`?" + see_help},
      {{"spreadsheet"}, "unknown subcommand `spreadsheet`" + see_help},
      {{"mcp", "extra"}, "unexpected argument `extra`" + see("mcp")},
      {{"mcp", "--out", "x"}, "unknown option --out" + see("mcp")},
      {{"send"}, "missing <port>" + see("send")},
      {{"send", "5000"}, "missing <method>" + see("send")},
      {{"info"}, "missing <file>" + see("info")},
      {{"info", "a", "b"}, "unexpected argument `b`" + see("info")},
      {{"info", "a", "--json=yes"}, "--json takes no value" + see("info")},
      {{"info", "a", "--jsno"}, "unknown option --jsno; did you mean --json?" + see("info")},
      {{"convert", "in.json"}, "missing <out>" + see("convert")},
      {{"convert"}, "missing <in>" + see("convert")},
      {{"convert", "a.json", "b.csv", "--froce"}, "unknown option --froce; did you mean --force?" + see("convert")},
      {{"eval"}, "missing <formula>" + see("eval")},
      {{"eval", "1", "2"}, "unexpected argument `2`" + see("eval")},
      {{"eval", "1", "--in"}, "--in needs a value" + see("eval")},
      {{"cat", "f.json", "--cell", "A1"}, "unknown option --cell" + see("cat")},
      {{"cat", "f.json", "--shet", "A"}, "unknown option --shet; did you mean --sheet?" + see("cat")},
      {{"run", "--"}, "unexpected argument `--`" + see("run")},
      {{"run", "-"}, "unexpected argument `-`" + see("run")},
      {{"run", "--scirpt", "x"}, "unknown option --scirpt; did you mean --script?" + see("run")},
      {{"commands", "--search"}, "--search needs a value" + see("commands")},
      {{"functions", "--json=1"}, "--json takes no value" + see("functions")},
      {{"eval", "1", "--bad\xFF"}, "argument 3 is not valid UTF-8 text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProcessResult r = run_cli(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "yxo-sheets-cli: " + c.err + "\n");
  }
}

// A command list read from a file names the file and the line that is not a
// command, and never quotes the file: @FILE may name a file of secrets.
TEST(CliEntry, ACommandListFileIsNeverQuotedInItsError) {
  ScratchDir dir;
  const std::string secret = "hunter2-db-password";
  struct Case {
    std::string name;
    std::string text;
    std::string err;  // after "yxo-sheets-cli: --allow-commands: <path>"
  };
  const std::string not_commands =
      " is not a list of command ids or `group.*` patterns (yxo-sheets-cli commands lists them)";
  const Case cases[] = {
      {"first.txt", secret + "\ncell.get\n", ": line 1" + not_commands},
      {"third.txt", "cell.get\n# a comment\n\n  " + secret + ", cell.set\n", ": line 4" + not_commands},
      {"pattern.txt", "cell.get\n" + secret + "*\n", ": line 2" + not_commands},
      {"group.txt", secret + ".*\n", ": line 1" + not_commands},
      {"empty.txt", "# nothing\n\n", " holds no command"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.path(c.name);
    write_file(path, c.text);
    const ProcessResult r = run_cli({"mcp", "--allow-commands", "@" + path});
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, "yxo-sheets-cli: --allow-commands: " + path + c.err + "\n") << c.name;
    EXPECT_EQ(r.err.find(secret), std::string::npos) << r.err;
  }
  // Given on the command line, the list is the user's own text: quoted.
  const ProcessResult typed = run_cli({"mcp", "--allow-commands", "nosuch.command"});
  EXPECT_EQ(typed.code, 1);
  EXPECT_NE(typed.err.find("`nosuch.command`"), std::string::npos) << typed.err;
}

}  // namespace
}  // namespace cli_entry_test
}  // namespace tabloom::cli::test
