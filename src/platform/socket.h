// TCP client connections for the control channel: name resolution with the
// loopback test, a connect bounded in time, whole writes and line reads
// bounded in size, each bounded in time by the connection's I/O time-out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tabloom::platform {

// One socket address as the resolver gave it.
struct ResolvedAddress {
  std::vector<unsigned char> raw;  // the sockaddr bytes
  std::string text;                // "127.0.0.1:7979", "[::1]:7979"
  bool loopback = false;           // 127.0.0.0/8, ::1 or ::ffff:127.0.0.0/104
};

// Resolves "host:port" (the port after the last colon; an IPv6 host may be
// written in brackets) through the system resolver. Errors: "control
// address must include a port" style texts are the caller's; here the
// resolver's own text.
core::Result<std::vector<ResolvedAddress>> resolve_host_port(std::string_view address);

// A connected TCP stream (move-only; closed when dropped).
class TcpStream {
 public:
  TcpStream() = default;
  explicit TcpStream(int fd) : fd_(fd) {}
  ~TcpStream();
  TcpStream(TcpStream&& other) noexcept;
  TcpStream& operator=(TcpStream&& other) noexcept;
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;

  bool valid() const { return fd_ >= 0; }
  // Writes the whole text; the system's text on failure (a time-out reads
  // "the write timed out").
  core::Status write_all(std::string_view text);
  // Reads up to and including the next line feed, or `max_bytes` bytes,
  // whichever comes first; an empty text when the peer closed before
  // sending anything. A time-out fails with "the read timed out".
  core::Result<std::string> read_line(std::size_t max_bytes);
  // True when nothing more can come from the peer: it closed or reset the
  // connection (looked at without waiting). Bytes waiting to be read count
  // as closed too: nothing is expected between requests.
  bool peer_gone() const;
  // The descriptor, for the set-up of a new connection.
  int fd_for_setup() const { return fd_; }

 private:
  int fd_ = -1;
  std::string buffered_;  // bytes read past the last line handed out
};

// Connects to the address within `connect_ms` milliseconds, switches the
// small-packet delay off and bounds every later read and write by `io_ms`.
core::Result<TcpStream> connect_tcp(const ResolvedAddress& address, int connect_ms, int io_ms);

}  // namespace tabloom::platform
