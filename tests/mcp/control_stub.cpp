// The test control server over POSIX sockets, one connection at a time.
#include "control_stub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/json.h"

namespace tabloom::mcp::test {

namespace {

// One line without its line feed; none when the peer closed or the stub stops.
std::optional<std::string> read_line(int fd, std::string& buffered, const std::atomic<bool>& stopping) {
  // The buffer is searched before the socket is read, because one recv may bring several lines.
  // After "a\nb\n" arrives, the first call returns "a" and leaves "b\n", which the next call
  // returns without polling.
  for (;;) {
    const std::size_t lf = buffered.find('\n');
    if (lf != std::string::npos) {
      std::string line = buffered.substr(0, lf);
      buffered.erase(0, lf + 1);
      return line;
    }
    pollfd p{fd, POLLIN, 0};
    // The 50 ms timeout brings the loop back to the stop flag even when the peer sends nothing, so
    // the destructor's join can finish.
    const int rc = ::poll(&p, 1, 50);
    if (stopping) return std::nullopt;
    if (rc <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    // Zero means the peer closed and a negative value an error; either way an unfinished line left
    // in the buffer is not returned.
    if (n <= 0) return std::nullopt;
    buffered.append(chunk, static_cast<std::size_t>(n));
  }
}

// MSG_NOSIGNAL keeps a write to a client that has already gone from raising SIGPIPE, which by
// default would end the whole test process.
void send_line(int fd, const std::string& line) {
  const std::string out = line + "\n";
  (void)::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
}

}  // namespace

ControlStub::ControlStub(std::string token, Handler handler, std::optional<std::string> auth_reply)
    : token_(std::move(token)), handler_(std::move(handler)), auth_reply_(std::move(auth_reply)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname below reads back the one it chose.
  addr.sin_port = 0;
  ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listen_fd_, 8);
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // The thread starts last, once the members serve() uses are set.
  thread_ = std::thread([this] { serve(); });
}

ControlStub::~ControlStub() {
  // The flag must be set before the join, or serve() would keep looping. The listening socket is
  // closed only after the join, since the thread polls it until then.
  stopping_ = true;
  thread_.join();
  ::close(listen_fd_);
}

std::vector<std::string> ControlStub::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> ControlStub::auth_frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return auth_frames_;
}

void ControlStub::serve() {
  while (!stopping_) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int number = ++connections_;
    serve_connection(fd, number);
    ::close(fd);
    // Counted after the close, so a test that sees closed() rise knows the descriptor is already
    // closed.
    ++closed_;
  }
}

void ControlStub::serve_connection(int fd, int number) {
  std::string buffered;
  const std::optional<std::string> frame = read_line(fd, buffered, stopping_);
  if (!frame) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the token check, so refused frames show up in auth_frames() too.
    auth_frames_.push_back(*frame);
  }
  core::Result<core::json::JsonValue> parsed = core::json::parse(*frame);
  const core::json::JsonValue* params = parsed.ok() ? parsed.value().find("params") : nullptr;
  const core::json::JsonValue* token = params != nullptr ? params->find("token") : nullptr;
  if (token == nullptr || !token->is_string() || token->as_string() != token_) {
    send_line(fd, R"({"error":"authentication required","id":0,"ok":false})");
    return;
  }
  send_line(fd, auth_reply_.value_or(R"({"id":0,"ok":true,"result":{"authenticated":true}})"));
  for (;;) {
    const std::optional<std::string> request = read_line(fd, buffered, stopping_);
    if (!request) return;
    {
      // The lock ends before the handler runs, so a handler may itself call requests() without
      // deadlock.
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(*request);
    }
    const Action action = handler_(*request, number);
    if (action.kind == Action::Kind::Close) return;
    if (action.kind == Action::Kind::Reply || action.kind == Action::Kind::ReplyThenClose) send_line(fd, action.line);
    if (action.kind == Action::Kind::ReplyThenClose) return;
  }
}

}  // namespace tabloom::mcp::test
