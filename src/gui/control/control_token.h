// The control token of a running program: taken from the environment
// (and removed from it) or made fresh and written to the private token
// folder as "control-{port}.token", deleted again when the token goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"

namespace tabloom::gui {

class ServerControlToken {
 public:
  ServerControlToken(std::string secret, std::optional<std::string> file)
      : secret_(std::move(secret)), file_(std::move(file)) {}
  ~ServerControlToken();
  ServerControlToken(ServerControlToken&& other) noexcept;
  ServerControlToken& operator=(ServerControlToken&& other) noexcept;
  ServerControlToken(const ServerControlToken&) = delete;
  ServerControlToken& operator=(const ServerControlToken&) = delete;

  const std::string& secret() const { return secret_; }
  const std::optional<std::string>& file_path() const { return file_; }
  // Deletes the token file now (also done when the token goes).
  void release();

 private:
  std::string secret_;
  std::optional<std::string> file_;
};

// 64 lowercase hexadecimal digits from 32 random bytes of the system.
core::Result<std::string> new_control_token();

// TABLOOM_CONTROL_TOKEN when set (checked, then removed from the
// environment so started programs do not inherit it; no file), else a new
// token written to the token folder for the port. A file left by a run
// that crashed is replaced, not a reason to fail: the caller has already
// bound the port, so no other live program owns that file.
core::Result<ServerControlToken> server_control_token(std::uint16_t port);

// Moves TABLOOM_CONTROL_TOKEN out of the environment into the program's own
// keeping, where server_control_token finds it first. The program calls it
// before starting any thread: removing a variable while another thread
// reads the environment is a race in the C library.
void keep_control_token_from_environment();

}  // namespace tabloom::gui
