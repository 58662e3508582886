// Runs the built yxo-sheets-cli as a subprocess (argument vector in;
// standard output, standard error and exit code out), and a scratch folder
// per test.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tabloom::cli::test {

struct ProcessResult {
  std::string out;
  std::string err;
  int code = -1;  // the exit code, or 128 + the signal that ended the process
};

struct RunOptions {
  // The stream is a pipe whose reading end is already closed (as with `| head -c0`).
  bool close_stdout = false;
  bool close_stderr = false;
  // A file read as standard input (else /dev/null).
  std::string stdin_path;
  // Standard output is a terminal (a pseudo-terminal in raw mode, so that
  // what the program writes is read back byte for byte).
  bool stdout_terminal = false;
  // Standard error is a terminal, the same way.
  bool stderr_terminal = false;
};

ProcessResult run_cli(const std::vector<std::string>& args, const RunOptions& options = {});
// Any program, by its path, the same way.
ProcessResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const RunOptions& options = {});
// The program's path found on PATH, or none.
std::optional<std::string> find_program(const std::string& name);

// A new empty folder, removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);

}  // namespace tabloom::cli::test
