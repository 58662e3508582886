// The client end of the control channel of a running program, and the
// connected back-end built on it: one authenticated TCP connection to a
// loopback address, one request line and one reply line per call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/backend.h"
#include "platform/socket.h"

namespace tabloom::mcp {

// "127.0.0.1:{port}" for a decimal port number (0 to 65535), else the text
// unchanged (a host and a port).
std::string control_address(std::string_view text);
// Refuses a target that is all digits but no port number: "port 99999 is
// out of range (0 to 65535)".
core::Status check_control_target(std::string_view text);

struct ControlTimeouts {
  int connect_ms = 2000;
  int io_ms = 30000;
};

inline constexpr std::size_t kAuthReplyBytes = 4096;
inline constexpr std::size_t kMaxReplyBytes = std::size_t{256} << 20;

class ControlClient final : public Backend {
 public:
  // Checks the token, then connects and authenticates.
  static core::Result<std::unique_ptr<ControlClient>> open(std::string address, std::string token,
                                                           ControlTimeouts timeouts = {});

  // (Re)connects and authenticates; the token goes only to loopback addresses.
  core::Status connect();
  // One request line out, one reply line back (connecting first when
  // needed); a failure leaves the client without a connection.
  core::Result<std::string> request(std::string_view line);

  core::Result<core::json::JsonValue> call(std::string_view method, core::json::JsonValue params) override;
  bool has_ui() const override { return true; }
  std::string describe() const override { return "connected to the YXO Sheets app at " + address_; }

  const std::string& address() const { return address_; }
  std::uint64_t next_id() const { return next_id_; }

 private:
  // One line exchange: the reply, or the error and whether the request
  // line had been written whole before it (then it must not be sent again).
  struct Exchange {
    std::string reply;
    std::string error;
    bool delivered = false;
  };
  Exchange exchange(std::string_view line);

  ControlClient(std::string address, std::string token, ControlTimeouts timeouts)
      : address_(std::move(address)), token_(std::move(token)), timeouts_(timeouts) {}

  std::string address_;
  std::string token_;  // never written anywhere but the authentication frame
  ControlTimeouts timeouts_;
  std::optional<platform::TcpStream> connection_;
  std::uint64_t next_id_ = 1;
};

using ConnectedBackend = ControlClient;

// The token for the address (client_control_token), then ControlClient::open.
core::Result<std::unique_ptr<ControlClient>> connect_to_app(std::string_view address,
                                                            ControlTimeouts timeouts = {});

}  // namespace tabloom::mcp
