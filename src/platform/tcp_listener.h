// A TCP listener on the IPv4 loopback address for the control channel's
// server side, and the read time-out of an accepted connection.
#pragma once

#include <cstdint>

#include "core/result.h"
#include "platform/socket.h"

namespace tabloom::platform {

class TcpListener {
 public:
  TcpListener() = default;
  ~TcpListener();
  TcpListener(TcpListener&& other) noexcept;
  TcpListener& operator=(TcpListener&& other) noexcept;
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Binds "127.0.0.1" at the port and listens. Port 0 (any free port) is
  // refused by the callers that need a known port; here it is allowed so
  // tests can find a free one.
  static core::Result<TcpListener> bind_loopback(std::uint16_t port);

  // Waits for the next connection; the system's text on failure.
  core::Result<TcpStream> accept();
  // The port actually bound.
  std::uint16_t port() const { return port_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// Bounds every later read of the stream by `ms` milliseconds; 0 removes
// the bound (reads wait as long as it takes).
core::Status set_read_timeout(TcpStream& stream, int ms);
// Shuts the connection down in both directions from another thread: a read
// or write waiting on it returns at once. The stream stays open until its
// owner drops it.
void shutdown_stream(TcpStream& stream);

}  // namespace tabloom::platform
