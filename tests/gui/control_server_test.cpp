// The control server over real loopback connections, served by a GuiApp's
// frames on another thread as the window would.
#include "gui/control/control_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app_harness.h"
#include "platform/socket.h"
#include "platform/tcp_listener.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

const std::string kServerToken = "server-test-token-0123456789";

// Binding port 0 lets the system pick an unused port. The listener is destroyed on return, which
// frees the port for the server to bind; 0 stands for failure, and SetUp asserts against it.
std::uint16_t free_port() {
  core::Result<platform::TcpListener> l = platform::TcpListener::bind_loopback(0);
  return l.ok() ? l.value().port() : 0;
}

platform::TcpStream connect_to(std::uint16_t port) {
  core::Result<std::vector<platform::ResolvedAddress>> a =
      platform::resolve_host_port("127.0.0.1:" + std::to_string(port));
  core::Result<platform::TcpStream> s = platform::connect_tcp(a.value().front(), 2000, 5000);
  EXPECT_TRUE(s.ok());
  return std::move(s).value();
}

// The reply keeps its line feed, so expected texts end in \n. A failed read becomes text starting
// with "read failed: ", which matches no expected reply and shows the cause in the test output.
std::string exchange_line(platform::TcpStream& s, const std::string& line) {
  EXPECT_TRUE(s.write_all(line + "\n").ok());
  core::Result<std::string> reply = s.read_line(1 << 20);
  return reply.ok() ? reply.value() : "read failed: " + reply.error();
}

TEST(ControlServer, PortZeroIsRefused) {
  core::Result<ControlServerStart> s = start_control_server(0, nullptr);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.error().find("port 0"), std::string::npos);
}

class ServedApp : public ::testing::Test {
 protected:
  void SetUp() override {
    // Needed only while start_control_server runs: the override ends with SetUp, before a test
    // makes its first connection.
    test::ScopedEnv token("TABLOOM_CONTROL_TOKEN", kServerToken);
    port_ = free_port();
    ASSERT_NE(port_, 0);
    // The counter is atomic because the callback may run on another thread than the test that
    // reads it.
    core::Result<ControlServerStart> s = start_control_server(port_, [this] { wakeups_++; });
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_TRUE(s.value().token_file.empty());
    // Attached before the frame thread starts, because from then on that thread uses h_ without a
    // lock. Requests get their replies only while frames run.
    h_.app.control.requests = s.value().queue;
    ui_ = std::thread([this] {
      while (!stop_) {
        h_.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  // stop_ has to be set before the join, or the loop would never end. The joinable check covers a
  // SetUp that failed before starting the thread, since TearDown runs even then.
  void TearDown() override {
    stop_ = true;
    if (ui_.joinable()) ui_.join();
  }

  std::string auth_line(const std::string& token) const {
    return R"({"id":0,"method":"auth","params":{"token":")" + token + R"("}})";
  }

  // Belongs to the ui_ thread once that runs; the tests reach the app only through the socket.
  test::Harness h_;
  std::uint16_t port_ = 0;
  std::atomic<int> wakeups_{0};
  std::atomic<bool> stop_{false};
  std::thread ui_;
};

TEST_F(ServedApp, WrongTokenIsRefusedAndTheConnectionCloses) {
  platform::TcpStream s = connect_to(port_);
  EXPECT_EQ(exchange_line(s, auth_line("not-the-token-at-all")),
            "{\"error\":\"authentication required\",\"id\":0,\"ok\":false}\n");
  // A closed connection may show as a read error or as an empty line, so either counts.
  core::Result<std::string> after = s.read_line(100);
  EXPECT_TRUE(!after.ok() || after.value().empty());
}

TEST_F(ServedApp, RequestsAreServedByTheFrameWithTheirIds) {
  platform::TcpStream s = connect_to(port_);
  EXPECT_EQ(exchange_line(s, auth_line(kServerToken)),
            "{\"id\":0,\"ok\":true,\"result\":{\"authenticated\":true}}\n");
  // A blank line gets no reply; the next request is answered in order.
  ASSERT_TRUE(s.write_all("   \r\n").ok());
  EXPECT_EQ(exchange_line(s, R"({"id":"one","method":"cell.set","params":{"cell":"A1","input":"9"}})")
                .rfind("{\"id\":\"one\",\"ok\":true", 0),
            0u);
  // Sent without an id, so the reply carries null. Finding the input 9 also shows that the
  // cell.set before it had taken effect.
  const std::string got = exchange_line(s, R"({"method":"cell.get","params":{"cell":"A1"}})");
  EXPECT_EQ(got.rfind("{\"id\":null,\"ok\":true", 0), 0u) << got;
  EXPECT_NE(got.find("\"input\":\"9\""), std::string::npos);
  EXPECT_GT(wakeups_.load(), 0);
  // This refusal has no id member, unlike the authentication refusal, which carries id 0.
  EXPECT_EQ(exchange_line(s, "GET / HTTP/1.1"),
            "{\"error\":\"HTTP is not served here: this port takes JSON lines; closing the "
            "connection\",\"ok\":false}\n");
}

TEST_F(ServedApp, AuthenticationLineOfMoreThan4096BytesIsRefused) {
  // {"id":0,"method":"auth","params":{"token":"..."},"pad":"..."} padded to a length.
  auto padded = [](std::size_t length) {
    std::string line = R"({"id":0,"method":"auth","params":{"token":")" + kServerToken + R"("},"pad":")";
    line += std::string(length - line.size() - 2, 'x');
    line += "\"}";
    return line;
  };
  platform::TcpStream at_limit = connect_to(port_);
  EXPECT_EQ(exchange_line(at_limit, padded(4096)),
            "{\"id\":0,\"ok\":true,\"result\":{\"authenticated\":true}}\n");
  platform::TcpStream over = connect_to(port_);
  EXPECT_EQ(exchange_line(over, padded(4097)),
            "{\"error\":\"authentication required\",\"id\":0,\"ok\":false}\n");
}

TEST_F(ServedApp, TheThirtyThirdConnectionIsClosedWithoutAByte) {
  // Keeps the streams alive, and so their slots taken. Each one authenticates, unlike the idle
  // connections of the ShortHandshake test, which give way to a newcomer.
  std::vector<platform::TcpStream> held;
  for (std::uint32_t i = 0; i < kMaxControlConnections; ++i) {
    held.push_back(connect_to(port_));
    ASSERT_EQ(exchange_line(held.back(), auth_line(kServerToken)).rfind("{\"id\":0,\"ok\":true", 0), 0u);
  }
  // The write's result is ignored because the server may have closed the connection already; only
  // the absence of a reply matters.
  platform::TcpStream extra = connect_to(port_);
  (void)extra.write_all(auth_line(kServerToken) + "\n");
  core::Result<std::string> refused = extra.read_line(100);
  EXPECT_TRUE(!refused.ok() || refused.value().empty());
  // Once a connection ends its slot is free again.
  held.pop_back();
  bool served = false;
  // The server notices the closed connection in its own time, so the test retries, with at most
  // 100 pauses of 20 ms, about two seconds.
  for (int attempt = 0; attempt < 100 && !served; ++attempt) {
    platform::TcpStream again = connect_to(port_);
    served = exchange_line(again, auth_line(kServerToken)).rfind("{\"id\":0,\"ok\":true", 0) == 0;
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(served);
}

// A server whose handshake deadline is short, for the tests of clients that
// never authenticate.
class ShortHandshake : public ServedApp {
 protected:
  // Repeats the base SetUp instead of calling it, because the deadline is an argument of the start
  // itself. No wake-up callback is needed: the loop below runs frames continually.
  void SetUp() override {
    test::ScopedEnv token("TABLOOM_CONTROL_TOKEN", kServerToken);
    port_ = free_port();
    ASSERT_NE(port_, 0);
    core::Result<ControlServerStart> s = start_control_server(port_, nullptr, 600);
    ASSERT_TRUE(s.ok()) << s.error();
    h_.app.control.requests = s.value().queue;
    ui_ = std::thread([this] {
      while (!stop_) {
        h_.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
};

TEST_F(ShortHandshake, TheDeadlineHoldsForTheWholeHandshake) {
  // A byte every 150 ms never lets one read time out; the handshake as a
  // whole still ends at its deadline.
  platform::TcpStream slow = connect_to(port_);
  const auto start = std::chrono::steady_clock::now();
  const std::string line = auth_line(kServerToken);
  bool closed = false;
  // The line has 74 bytes, so sending it all at this pace would take about 11 seconds, well past
  // the limit checked below; the loop must end early through the close. peer_gone is asked as well
  // because a write can still succeed just after the other side has closed.
  for (std::size_t i = 0; i < line.size() && !closed; ++i) {
    closed = !slow.write_all(line.substr(i, 1)).ok() || slow.peer_gone();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  EXPECT_TRUE(closed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(ShortHandshake, IdleConnectionsCannotLockARealClientOut) {
  std::vector<platform::TcpStream> idle;
  for (std::uint32_t i = 0; i < kMaxControlConnections; ++i) idle.push_back(connect_to(port_));
  // Every slot is taken by a connection that has sent nothing: the real
  // client closes the oldest of them and gets in.
  platform::TcpStream real = connect_to(port_);
  EXPECT_EQ(exchange_line(real, auth_line(kServerToken)), "{\"id\":0,\"ok\":true,\"result\":{\"authenticated\":true}}\n");
  // The connection made first is the one to go. It may get the refusal line or just the close, but
  // never a successful reply.
  core::Result<std::string> oldest = idle.front().read_line(100);
  EXPECT_TRUE(!oldest.ok() || oldest.value().empty() || oldest.value().find("authentication required") != std::string::npos);
}

}  // namespace
}  // namespace tabloom::gui
