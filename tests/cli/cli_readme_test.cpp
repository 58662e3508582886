// The README's examples of the command-line program run as written: each
// line of its example block, in order, from a copy of the project root
// where `make run` has made build/budget.json, succeeds without an error line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_process.h"

namespace tabloom::cli::test {
namespace cli_readme_test {
namespace {

namespace fs = std::filesystem;

// The lines of the fenced block that follows the "<!-- examples -->" marker.
std::vector<std::string> example_lines(const std::string& readme) {
  std::vector<std::string> lines;
  const std::size_t marker = readme.find("<!-- examples -->");
  if (marker == std::string::npos) return lines;
  std::size_t pos = readme.find("```sh\n", marker);
  if (pos == std::string::npos) return lines;
  pos += 6;
  while (pos < readme.size()) {
    const std::size_t end = readme.find('\n', pos);
    const std::string line = readme.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (line.starts_with("```")) break;
    if (!line.empty()) lines.push_back(line);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return lines;
}

TEST(CliReadme, EveryExampleRunsAsWritten) {
  const fs::path project = YXO_PROJECT_DIR;
  const std::vector<std::string> lines = example_lines(read_file((project / "README.md").string()));
  ASSERT_GE(lines.size(), 10u) << "the README lost its example block";

  // A stand-in for the project root beside a stand-in for ../shared, so the
  // examples write only into this scratch folder.
  ScratchDir dir;
  const fs::path root = fs::path(dir.dir()) / "main";
  fs::create_directories(root / "build");
  fs::create_directory_symlink(project / "examples", root / "examples");
  fs::create_directory_symlink(project / ".." / "shared", fs::path(dir.dir()) / "shared");
  const std::string cli_dir = fs::path(YXO_CLI_PATH).parent_path().string();
  const std::string prelude = "cd '" + root.string() + "' && PATH='" + cli_dir + "':\"$PATH\" && ";

  // What make run does first.
  ProcessResult made = run_program(
      "/bin/sh", {"-c", prelude + "yxo-sheets-cli run --quiet --out build/budget.json --script examples/budget.jsonl"});
  ASSERT_EQ(made.code, 0) << made.err;

  for (const std::string& line : lines) {
    ProcessResult r = run_program("/bin/sh", {"-c", prelude + line});
    EXPECT_EQ(r.code, 0) << line << "\n" << r.err;
    EXPECT_EQ(r.err.find("yxo-sheets-cli: "), std::string::npos) << line << "\n" << r.err;
    if (!line.starts_with("export ")) {
      EXPECT_FALSE(r.out.empty() && r.err.empty()) << line << ": printed nothing";
    }
  }
}

}  // namespace
}  // namespace cli_readme_test
}  // namespace tabloom::cli::test
