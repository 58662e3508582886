// Finding and running the independent programs some io tests and benchmarks
// compare with (LibreOffice, Gnumeric): a search of PATH, a run with an
// argument vector (no shell) whose output is thrown away, and a package
// converted by LibreOffice.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace tabloom::io::oracle {

inline std::optional<std::filesystem::path> find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(std::string(rest.substr(0, colon))) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

// The program's exit status; -1 when it could not be started or waited for.
inline int run(const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> owned = args;
  owned.insert(owned.begin(), program.string());
  std::vector<char*> argv;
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

// The bytes a package becomes when LibreOffice converts it to `format`
// ("ods", "csv") in a private folder with a profile of its own; empty when
// the conversion fails.
inline std::string libreoffice_converted(const std::filesystem::path& soffice, std::string_view package,
                                         std::string_view format) {
  std::string folder = (std::filesystem::temp_directory_path() / "yxo-soffice-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return {};
  const std::filesystem::path dir = folder;
  const std::filesystem::path input = dir / "book.xlsx";
  std::ofstream(input, std::ios::binary).write(package.data(), static_cast<std::streamsize>(package.size()));
  const std::vector<std::string> args = {"-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
                                         "--convert-to", std::string(format), "--outdir", dir.string(),
                                         input.string()};
  std::string out;
  if (run(soffice, args) == 0) {
    std::ifstream in(dir / ("book." + std::string(format)), std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return out;
}

}  // namespace tabloom::io::oracle
