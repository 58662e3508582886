// Making, writing and releasing the server's control token.
#include "gui/control/control_token.h"

#include <array>
#include <utility>

#include "core/unicode.h"
#include "platform/control_token.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/random.h"

namespace tabloom::gui {

ServerControlToken::~ServerControlToken() { release(); }

// A moved-from optional still holds a value, so the exchange empties the source explicitly;
// otherwise its destructor would try to delete a file that now belongs to this object.
ServerControlToken::ServerControlToken(ServerControlToken&& other) noexcept
    : secret_(std::move(other.secret_)), file_(std::exchange(other.file_, std::nullopt)) {}

ServerControlToken& ServerControlToken::operator=(ServerControlToken&& other) noexcept {
  // Without this test, assigning a token to itself would delete its own file.
  if (this != &other) {
    release();
    secret_ = std::move(other.secret_);
    file_ = std::exchange(other.file_, std::nullopt);
  }
  return *this;
}

void ServerControlToken::release() {
  // A failed deletion is ignored and the path forgotten anyway, so a later call does nothing.
  if (file_) (void)platform::remove_file(*file_);
  file_.reset();
}

core::Result<std::string> new_control_token() {
  std::array<std::uint8_t, 32> bytes{};
  if (!platform::os_random_bytes(bytes)) {
    return core::make_error("OS randomness unavailable: the system's random source failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (std::uint8_t b : bytes) {
    // High half first: 0x07 gives "07", so leading zeros stay and 32 bytes make exactly 64 digits.
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

namespace {

// Touched only by the main thread: once before any other thread starts, then
// when the control server starts.
std::optional<std::string>& kept_environment_token() {
  static std::optional<std::string> token;
  return token;
}

}  // namespace

void keep_control_token_from_environment() {
  if (std::optional<std::string> token = platform::take_env_var("TABLOOM_CONTROL_TOKEN")) {
    kept_environment_token() = std::move(token);
  }
}

core::Result<ServerControlToken> server_control_token(std::uint16_t port) {
  // The exchange hands the kept token out once; a later call finds none here.
  std::optional<std::string> explicit_token = std::exchange(kept_environment_token(), std::nullopt);
  if (!explicit_token) explicit_token = platform::take_env_var("TABLOOM_CONTROL_TOKEN");
  if (explicit_token) {
    // A bad explicit token is an error and does not fall back to a fresh one.
    if (!core::is_valid_utf8(*explicit_token)) return core::make_error("control token is not valid Unicode");
    YXO_TRY(platform::validate_control_token(*explicit_token));
    // Without a path, release() has nothing to delete.
    return ServerControlToken(std::move(*explicit_token), std::nullopt);
  }
  YXO_ASSIGN_OR_RETURN(std::string token, new_control_token());
  YXO_ASSIGN_OR_RETURN(std::string folder, platform::client_token_dir());
  const std::string name = platform::control_token_file_name(port);
  // The line feed is only in the file, not in the secret that clients are compared against. The
  // object owning the path is made after this succeeds, so a failed creation leaves nothing to
  // delete.
  YXO_TRY(platform::create_token_file(folder, name, token + "\n"));
  return ServerControlToken(std::move(token), folder + "/" + name);
}

}  // namespace tabloom::gui
