// A small control server for the tests of the control client: it listens on
// a loopback port, checks the authentication frame and answers each request
// line as the test says, recording every line it received.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tabloom::mcp::test {

class ControlStub {
 public:
  // What to do with one request line: a reply line (without its line feed),
  // the reply and then the connection closed, Silent (never answer, keep
  // the connection until the client goes) or Close (close the connection
  // without answering).
  struct Action {
    enum class Kind { Reply, ReplyThenClose, Silent, Close } kind = Kind::Reply;
    std::string line;
  };
  using Handler = std::function<Action(const std::string& request, int connection)>;

  // `auth_reply`: the line sent after an accepted frame (default the
  // accepting reply); a frame with another token is answered with the
  // refusal and closed.
  ControlStub(std::string token, Handler handler, std::optional<std::string> auth_reply = std::nullopt);
  ~ControlStub();

  std::uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> requests() const;
  std::vector<std::string> auth_frames() const;
  int connections() const { return connections_; }
  // Connections the stub has closed so far.
  int closed() const { return closed_; }

 private:
  void serve();
  void serve_connection(int fd, int number);

  std::string token_;
  Handler handler_;
  std::optional<std::string> auth_reply_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> closed_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<std::string> auth_frames_;
  std::thread thread_;
};

}  // namespace tabloom::mcp::test
