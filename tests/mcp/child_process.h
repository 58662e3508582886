// The built yxo-sheets-cli run as a child process with its standard input,
// output and error on pipes, for tests that talk to it line by line.
#pragma once

#include <string>
#include <vector>

namespace tabloom::mcp::test {

class ChildProcess {
 public:
  // Starts the program with the arguments; `env` entries ("NAME=value") are
  // added to this process's environment.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env = {});
  // Closes the reading end of standard output, as a client that went away.
  void close_output();
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes the text to the child's standard input.
  void send(const std::string& text);
  // The next line of standard output without its line feed; empty at its end.
  std::string read_line();
  // Closes standard input, waits for the child and returns its exit code;
  // `rest` receives what standard output still held, `err` all of standard error.
  int finish(std::string* rest = nullptr, std::string* err = nullptr);

 private:
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string buffered_;
};

}  // namespace tabloom::mcp::test
