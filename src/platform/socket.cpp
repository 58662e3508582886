// TCP client connections over the POSIX socket interface.
#include "platform/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

#include "platform/confined_open.h"

namespace tabloom::platform {

namespace {

constexpr std::size_t kReadChunk = 8192;

bool is_loopback(const sockaddr* sa) {
  if (sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  }
  if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
    return IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

// Anything but AF_INET is read as IPv6, so callers must pass one of these two families;
// resolve_host_port filters the others out first.
std::string address_text(const sockaddr* sa) {
  char host[INET6_ADDRSTRLEN] = {};
  if (sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(in->sin_port));
  }
  const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
  ::inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
  return "[" + std::string(host) + "]:" + std::to_string(ntohs(in6->sin6_port));
}

// An expired SO_RCVTIMEO or SO_SNDTIMEO shows up as EAGAIN or EWOULDBLOCK; ETIMEDOUT is the
// connection itself giving up.
bool timed_out(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == ETIMEDOUT; }

}  // namespace

core::Result<std::vector<ResolvedAddress>> resolve_host_port(std::string_view address) {
  // Searching from the end keeps the colons of an IPv6 host: "[::1]:7979" splits into "[::1]" and
  // "7979", and the brackets are then removed because getaddrinfo does not accept them.
  const std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) return core::make_error("no port in " + std::string(address));
  std::string host(address.substr(0, colon));
  const std::string port(address.substr(colon + 1));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the resolver would list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (rc != 0) return core::make_error(std::string(::gai_strerror(rc)));
  std::vector<ResolvedAddress> out;
  for (const addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
    // A success can therefore still hold an empty list, when the resolver gave only other
    // families.
    if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
    ResolvedAddress one;
    const auto* bytes = reinterpret_cast<const unsigned char*>(ai->ai_addr);
    // The bytes are copied because freeaddrinfo releases the whole list below; connect_tcp later
    // reads them back as a sockaddr.
    one.raw.assign(bytes, bytes + ai->ai_addrlen);
    one.text = address_text(ai->ai_addr);
    one.loopback = is_loopback(ai->ai_addr);
    out.push_back(std::move(one));
  }
  ::freeaddrinfo(found);
  return out;
}

TcpStream::~TcpStream() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here. Bytes already read move along, or the next line would lose its beginning.
TcpStream::TcpStream(TcpStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), buffered_(std::move(other.buffered_)) {}

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
  // Moving onto itself would otherwise close the descriptor the stream goes on using.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    buffered_ = std::move(other.buffered_);
  }
  return *this;
}

// Repeats send until all bytes are accepted, since one call may take only part. The time-out
// bounds each send, not the whole text, and after a failure the peer may already have received a
// part.
core::Status TcpStream::write_all(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error for this call, whatever the
    // process does with SIGPIPE.
    const ssize_t n = ::send(fd_, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (timed_out(errno)) return core::make_error("the write timed out");
      return core::make_error(error_text(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  return core::ok_status();
}

// Moves bytes from buffered_ into the line, receiving more only when the buffer holds neither a
// line feed in range nor enough bytes. What follows the returned part stays in buffered_ for the
// next call, so two lines arriving in one chunk are handed out one by one.
core::Result<std::string> TcpStream::read_line(std::size_t max_bytes) {
  std::string line;
  for (;;) {
    const std::size_t lf = buffered_.find('\n');
    // Cannot wrap around: the buffer is added to the line below only when it is shorter than want,
    // so the line stays under max_bytes. The line feed counts too: with want 10, one at index 9
    // still fits and one at index 10 does not.
    const std::size_t want = max_bytes - line.size();
    if (lf != std::string::npos && lf < want) {
      line.append(buffered_, 0, lf + 1);
      buffered_.erase(0, lf + 1);
      return line;
    }
    if (buffered_.size() >= want) {
      line.append(buffered_, 0, want);
      buffered_.erase(0, want);
      return line;
    }
    line += buffered_;
    buffered_.clear();
    char chunk[kReadChunk];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0) {
      // buffered_ is empty here, so going round again adds nothing twice.
      if (errno == EINTR) continue;
      if (timed_out(errno)) return core::make_error("the read timed out");
      return core::make_error(error_text(errno));
    }
    // At the end of the stream, what has gathered is returned without a line feed, which is how a
    // caller can tell a cut-off last line from a whole one.
    if (n == 0) return line;
    buffered_.assign(chunk, static_cast<std::size_t>(n));
  }
}

bool TcpStream::peer_gone() const {
  if (fd_ < 0) return true;
  if (!buffered_.empty()) return true;
  pollfd p{fd_, POLLIN, 0};
  // A time-out of 0 makes poll answer at once; no event at all is the one sign of a quiet, open
  // connection.
  const int rc = ::poll(&p, 1, 0);
  if (rc == 0) return false;
  return true;  // readable (end, reset or unexpected bytes) or an error
}

// Connects in non-blocking mode so that poll can bound the wait, then switches the socket back to
// blocking for write_all and read_line.
core::Result<TcpStream> connect_tcp(const ResolvedAddress& address, int connect_ms, int io_ms) {
  const auto* sa = reinterpret_cast<const sockaddr*>(address.raw.data());
  // The stream owns the descriptor from here on, so each early return closes it.
  TcpStream stream(::socket(sa->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!stream.valid()) return core::make_error(error_text(errno));
  const int fd = stream.fd_for_setup();
  if (::connect(fd, sa, static_cast<socklen_t>(address.raw.size())) != 0) {
    // EINPROGRESS means the attempt goes on in the background; a connect that succeeds at once
    // skips the wait.
    if (errno != EINPROGRESS) return core::make_error(error_text(errno));
    pollfd p{fd, POLLOUT, 0};
    int rc;
    do {
      rc = ::poll(&p, 1, connect_ms);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) return core::make_error("the connection timed out");
    if (rc < 0) return core::make_error(error_text(errno));
    // A failed attempt makes the socket writable as well, so only SO_ERROR tells success (0) from,
    // say, a refused connection.
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0) return core::make_error(error_text(err));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // These limits need the blocking mode restored above: a non-blocking socket would fail with
  // EAGAIN at once, and timed_out would take that for a time-out. An io_ms of 2500 becomes 2 s and
  // 500000 µs; 0 means no limit.
  timeval tv{};
  tv.tv_sec = io_ms / 1000;
  tv.tv_usec = static_cast<suseconds_t>((io_ms % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  return stream;
}

}  // namespace tabloom::platform
