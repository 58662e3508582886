// The loopback TCP listener over POSIX sockets.
#include "platform/tcp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/confined_open.h"

namespace tabloom::platform {

TcpListener::~TcpListener() {
  if (fd_ >= 0) ::close(fd_);
}

// Taking the descriptor and leaving -1 behind keeps the source's destructor from closing the
// socket that is now in use here.
TcpListener::TcpListener(TcpListener&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), port_(other.port_) {}

TcpListener& TcpListener::operator=(TcpListener&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    port_ = other.port_;
  }
  return *this;
}

// The local listener owns the socket from the first step, so an error return at any later step
// closes it.
core::Result<TcpListener> TcpListener::bind_loopback(std::uint16_t port) {
  TcpListener listener;
  listener.fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener.fd_ < 0) return core::make_error(error_text(errno));
  // A port left in TIME_WAIT by the previous run must not block a restart.
  const int on = 1;
  ::setsockopt(listener.fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Binding to the loopback address rather than to all interfaces keeps the port unreachable from
  // other machines.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::bind(listener.fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    return core::make_error(error_text(errno));
  }
  if (::listen(listener.fd_, 64) != 0) return core::make_error(error_text(errno));
  socklen_t len = sizeof addr;
  // Reads the address back because for port 0 the system picks the number only while binding; addr
  // then holds the real port in network order.
  if (::getsockname(listener.fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    return core::make_error(error_text(errno));
  }
  listener.port_ = ntohs(addr.sin_port);
  return listener;
}

// Sets no read time-out on the new stream; set_read_timeout does that separately.
core::Result<TcpStream> TcpListener::accept() {
  for (;;) {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      return TcpStream(fd);
    }
    if (errno == EINTR) continue;
    return core::make_error(error_text(errno));
  }
}

// Only shuts down and does not close: a closed descriptor's number could be given to another file
// while the other thread is still using it.
void shutdown_stream(TcpStream& stream) {
  if (stream.valid()) (void)::shutdown(stream.fd_for_setup(), SHUT_RDWR);
}

core::Status set_read_timeout(TcpStream& stream, int ms) {
  timeval tv{};
  // Whole seconds and the remainder go into separate fields: 1500 ms becomes 1 s and 500000 µs.
  // The new value replaces an earlier one, such as the limit set by connect_tcp, and an expired
  // wait makes read_line fail with "the read timed out".
  tv.tv_sec = ms / 1000;
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  if (::setsockopt(stream.fd_for_setup(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
    return core::make_error(error_text(errno));
  }
  return core::ok_status();
}

}  // namespace tabloom::platform
