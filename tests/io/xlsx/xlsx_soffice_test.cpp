// The written packages checked by an independent reader: LibreOffice
// converts each shared OOXML fixture and the package this program writes
// from it to CSV (first sheet), and the two texts must agree (sources whose
// text changes between two conversions, through volatile functions, are
// left out). Skipped when soffice is not installed (as on CI).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "io/format.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "xlsx_round_trip_util.h"
#include "xlsx_test_util.h"

extern char** environ;

namespace tabloom::io::xlsx {
namespace xlsx_soffice_test {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const fs::path candidate = fs::path(std::string(rest.substr(0, colon))) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

// Runs the program with the arguments (no shell) and its output thrown
// away; its exit status.
int run(const fs::path& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> owned = args;
  owned.insert(owned.begin(), program.string());
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TempDir {
 public:
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "yxo-soffice-XXXXXX").string();
    if (::mkdtemp(templ.data()) != nullptr) path_ = templ;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Converts every file to CSV in `out` with one LibreOffice process.
bool convert_to_csv(const fs::path& soffice, const fs::path& profile, const std::vector<fs::path>& files,
                    const fs::path& out) {
  std::vector<std::string> args = {"-env:UserInstallation=file://" + profile.string(), "--headless",
                                   "--convert-to", "csv", "--outdir", out.string()};
  for (const fs::path& f : files) args.push_back(f.string());
  return run(soffice, args) == 0;
}

// Sources whose CSV text differs for reasons outside the writer, each with
// the reason.
const std::map<std::string, std::string>& known_differences() {
  static const std::map<std::string, std::string> known = {
      {"date_iso.xlsx",
       "the source stores ISO dates (t=\"d\"), which LibreOffice shows in formats of its own; the written serial "
       "number with built-in format 21 is shown by LibreOffice with AM/PM"},
      {"inlineStr_with_value.xlsx",
       "an inline string with a cached value: LibreOffice shows the inline text, the reader keeps the value"},
  };
  return known;
}

TEST(LibreOfficeOracle, WrittenPackagesConvertToTheSameCsvAsTheirSources) {
  const std::optional<fs::path> soffice = find_on_path("soffice");
  if (!soffice) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path written_dir = dir.path() / "written";
  const fs::path source_csv = dir.path() / "source_csv";
  const fs::path source_again_csv = dir.path() / "source_again_csv";
  const fs::path written_csv = dir.path() / "written_csv";
  for (const fs::path& d : {written_dir, source_csv, source_again_csv, written_csv}) fs::create_directory(d);

  std::vector<fs::path> sources;
  std::vector<fs::path> written;
  for (const fs::path& file : round_trip::ooxml_fixtures()) {
    const std::string bytes = round_trip::read_file(file);
    auto read = read_xlsx_package(testing::as_bytes(bytes), nullptr);
    if (!read.ok()) continue;
    auto package = write_xlsx_package(read->workbook, package_kind_for_path(file.string()));
    ASSERT_TRUE(package.ok()) << file.filename() << ": " << package.error().message();
    const fs::path out = written_dir / file.filename();
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(package->data()), static_cast<std::streamsize>(package->size()));
    sources.push_back(file);
    written.push_back(out);
  }
  if (sources.empty()) GTEST_SKIP() << "no shared fixtures at " << YXO_SHARED_FIXTURES_DIR;
  ASSERT_TRUE(convert_to_csv(*soffice, dir.path() / "profile", sources, source_csv));
  ASSERT_TRUE(convert_to_csv(*soffice, dir.path() / "profile", sources, source_again_csv));
  ASSERT_TRUE(convert_to_csv(*soffice, dir.path() / "profile", written, written_csv));
  std::size_t compared = 0;
  for (const fs::path& file : sources) {
    const fs::path csv = fs::path(file.filename()).replace_extension(".csv");
    if (!fs::exists(source_csv / csv)) continue;  // LibreOffice could not read the source either
    // Volatile functions (RAND) give another text at each conversion.
    if (round_trip::read_file(source_csv / csv) != round_trip::read_file(source_again_csv / csv)) continue;
    if (known_differences().contains(file.filename().string())) continue;
    ASSERT_TRUE(fs::exists(written_csv / csv)) << "LibreOffice could not read the package written from "
                                              << file.filename();
    EXPECT_EQ(round_trip::read_file(written_csv / csv), round_trip::read_file(source_csv / csv)) << file.filename();
    ++compared;
  }
  EXPECT_GT(compared, 10u);
}

}  // namespace
}  // namespace xlsx_soffice_test
}  // namespace tabloom::io::xlsx
