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

const std::string kUsageText(kUsage);

TEST(CliEntry, NoArgumentsPrintsTheUsageAsAnError) {
  const ProcessResult r = run_cli({});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "yxo-sheets-cli: " + kUsageText + "\n");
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
      {{"help"}, kUsageText + "\n"},
      {{"--help"}, kUsageText + "\n"},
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
  EXPECT_NE(kUsageText.find("--password-file"), std::string::npos);
  const ProcessResult unknown = run_cli({"help", "bogus"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_EQ(unknown.err, "yxo-sheets-cli: unknown subcommand `bogus`\n" + kUsageText + "\n");
}

TEST(CliEntry, FailuresAreOneErrorLineAndExitCodeOne) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"INFO"}, "unknown subcommand `INFO`\n" + kUsageText},
      {{"-v"}, "unknown subcommand `-v`\n" + kUsageText},
      {{"mcp", "extra"}, "unexpected argument `extra`"},
      {{"mcp", "--out", "x"}, "unknown option --out"},
      {{"send"}, "missing <port>\n" + kUsageText},
      {{"send", "5000"}, "missing <method>\n" + kUsageText},
      {{"info"}, "missing <file>\n" + kUsageText},
      {{"info", "a", "b"}, "unexpected argument `b`"},
      {{"info", "a", "--json=yes"}, "unknown option --json"},
      {{"convert", "in.json"}, "missing <out>\n" + kUsageText},
      {{"convert"}, "missing <in>\n" + kUsageText},
      {{"eval"}, "missing <formula>\n" + kUsageText},
      {{"eval", "1", "2"}, "unexpected argument `2`"},
      {{"eval", "1", "--in"}, "--in needs a value"},
      {{"cat", "f.json", "--cell", "A1"}, "unknown option --cell"},
      {{"run", "--"}, "unexpected argument `--`"},
      {{"run", "-"}, "unexpected argument `-`"},
      {{"commands", "--search"}, "--search needs a value"},
      {{"functions", "--json=1"}, "unknown option --json"},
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

}  // namespace
}  // namespace cli_entry_test
}  // namespace tabloom::cli::test
