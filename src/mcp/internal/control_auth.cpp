// Client-side control token lookup.
#include "mcp/internal/control_auth.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "core/unicode.h"
#include "platform/control_token.h"
#include "platform/socket.h"

namespace tabloom::mcp {

namespace {

// Finds the control token a client uses for an address. client_control_token reads the environment
// and hands the outcome to read_local_control_token, where an explicit token wins outright and a
// bad one is an error, not a reason to try the file. Without one, the port picks the file name,
// and the host must resolve to loopback addresses alone before the token folder is looked up. Both
// sources end in the same validation.
constexpr std::string_view kNotLoopback =
    "refusing to read the local control token for a non-loopback host; set TABLOOM_CONTROL_TOKEN explicitly if "
    "this connection is trusted";

}  // namespace

std::optional<std::uint16_t> control_port_of(std::string_view address) {
  const std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view digits = address.substr(colon + 1);
  // Only plain digits pass, so "host:" and "host:+80" give none. A number too large for 16 bits,
  // such as 65536, makes from_chars report an error below.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint16_t port = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return port;
}

core::Result<std::string> client_control_token(std::string_view address) {
  const char* value = std::getenv("TABLOOM_CONTROL_TOKEN");
  std::optional<std::string> explicit_token;
  // A variable set to an empty text still counts as explicit and goes to validation; only an unset
  // one leads to the file.
  if (value != nullptr) {
    explicit_token = std::string(value);
    if (!core::is_valid_utf8(*explicit_token)) return core::make_error("control token is not valid Unicode");
  }
  return read_local_control_token(address, explicit_token);
}

core::Result<std::string> read_local_control_token(std::string_view address,
                                                   const std::optional<std::string>& explicit_token) {
  if (explicit_token) {
    YXO_TRY(platform::validate_control_token(*explicit_token));
    return *explicit_token;
  }
  const std::optional<std::uint16_t> port = control_port_of(address);
  if (!port) return core::make_error("control address must include a port to find its local token");
  YXO_ASSIGN_OR_RETURN(std::vector<platform::ResolvedAddress> resolved, platform::resolve_host_port(address));
  // Needed before the loop, which would let an empty list pass.
  if (resolved.empty()) return core::make_error(std::string(kNotLoopback));
  for (const platform::ResolvedAddress& a : resolved) {
    if (!a.loopback) return core::make_error(std::string(kNotLoopback));
  }
  YXO_ASSIGN_OR_RETURN(std::string folder, platform::client_token_dir());
  // The extra 4096 bytes leave room for white space around the token, which is trimmed before
  // validation.
  YXO_ASSIGN_OR_RETURN(std::string text,
                       platform::read_token_file(folder + "/" + platform::control_token_file_name(*port),
                                                 platform::kMaxControlTokenBytes + 4096));
  if (!core::is_valid_utf8(text)) return core::make_error("the control token file is not UTF-8 text");
  const std::string token(core::trim_white_space(text));
  YXO_TRY(platform::validate_control_token(token));
  return token;
}

}  // namespace tabloom::mcp
