// The control client and connected back-end against a small control server:
// authentication, request ids, replies, the rule that a request is never
// sent twice once written, reconnection, and the token lookup with its
// loopback-only rule.
#include "mcp/control_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "control_stub.h"
#include "core/json.h"
#include "mcp/internal/control_auth.h"

namespace tabloom::mcp {
namespace {

using core::json::JsonValue;
using test::ControlStub;

// Drives the control client against a ControlStub, which records the authentication frames and
// requests it gets and answers through a callback. Opening a client authenticates first, and call
// then sends one numbered request and turns the reply into a value or an error text. The stub's
// counts of requests and connections show whether anything was sent again. The TokenLookup tests
// cover where the token comes from, using files in a scratch state folder, and end with
// connect_to_app, which joins the lookup to the client.
const std::string kToken = "0123456789abcdef0123456789abcdef";

ControlStub::Action reply(std::string line) { return {ControlStub::Action::Kind::Reply, std::move(line)}; }

// Echoes the request's id and method back as a successful result.
ControlStub::Action echo(const std::string& request, int /*connection*/) {
  // The request is taken to be valid JSON with an id and a method, which holds for what the client
  // sends after authentication.
  const JsonValue r = core::json::parse(request).value();
  return reply(R"({"id":)" + core::json::to_string(*r.find("id")) + R"(,"ok":true,"result":{"method":)" +
               core::json::to_string(*r.find("method")) + "}}");
}

// A failed open is recorded as a test failure and gives a null pointer, so each caller asserts on
// the pointer before using it.
std::unique_ptr<ControlClient> open_client(const ControlStub& stub, ControlTimeouts timeouts = {}) {
  core::Result<std::unique_ptr<ControlClient>> client = ControlClient::open(stub.address(), kToken, timeouts);
  EXPECT_TRUE(client.ok()) << (client.ok() ? "" : client.error());
  return client.ok() ? std::move(client).value() : nullptr;
}

TEST(ControlAddress, PortNumbersBecomeLoopbackAddresses) {
  EXPECT_EQ(control_address("7979"), "127.0.0.1:7979");
  // Both ends of the port range, 0 and 65535, are accepted. Text that is not a number in that
  // range is returned unchanged, so 65536 is not wrapped round to 0.
  EXPECT_EQ(control_address("0"), "127.0.0.1:0");
  EXPECT_EQ(control_address("65535"), "127.0.0.1:65535");
  EXPECT_EQ(control_address("65536"), "65536");
  EXPECT_EQ(control_address("7979x"), "7979x");
  EXPECT_EQ(control_address("localhost:7979"), "localhost:7979");
}

TEST(ControlClient, AuthenticatesThenSendsRequestsWithIncreasingIds) {
  ControlStub stub(kToken, echo);
  std::unique_ptr<ControlClient> client = open_client(stub);
  ASSERT_NE(client, nullptr);
  // Opening alone has already sent the token, before any call is made.
  ASSERT_EQ(stub.auth_frames().size(), 1u);
  EXPECT_EQ(stub.auth_frames()[0], R"({"id":0,"method":"auth","params":{"token":")" + kToken + R"("}})");

  core::Result<JsonValue> first = client->call("cell.get", core::json::parse(R"({"cell":"A1"})").value());
  ASSERT_TRUE(first.ok()) << first.error();
  // The caller gets the result member only, without the id and ok around it.
  EXPECT_EQ(first.value(), core::json::parse(R"({"method":"cell.get"})").value());
  ASSERT_TRUE(client->call("ping", JsonValue()).ok());
  const std::vector<std::string> requests = stub.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Id 0 belongs to the authentication frame, so requests count from 1.
  EXPECT_EQ(requests[0], R"({"id":1,"method":"cell.get","params":{"cell":"A1"}})");
  // A null JsonValue is sent as "params":null and not left out.
  EXPECT_EQ(requests[1], R"({"id":2,"method":"ping","params":null})");
  EXPECT_TRUE(client->has_ui());
  EXPECT_EQ(client->describe(), "connected to the YXO Sheets app at " + stub.address());
}

TEST(ControlClient, AcceptsOnlyTheExactAuthenticationReply) {
  struct Case {
    const char* reply;
    bool accepted;
  };
  // Blanks around the reply do not matter, but the values do: the id must be the integer 0, not 1
  // or 0.0, and authenticated must be the boolean true, not the text "true".
  const Case cases[] = {
      {R"({"id":0,"ok":true,"result":{"authenticated":true}})", true},
      {R"(  {"id":0,"ok":true,"result":{"authenticated":true}}  )", true},
      {R"({"id":1,"ok":true,"result":{"authenticated":true}})", false},
      {R"({"id":0.0,"ok":true,"result":{"authenticated":true}})", false},
      {R"({"id":0,"ok":false,"result":{"authenticated":true}})", false},
      {R"({"id":0,"ok":true,"result":{}})", false},
      {R"({"id":0,"ok":true,"result":{"authenticated":"true"}})", false},
      {R"(not json)", false},
  };
  for (const Case& c : cases) {
    // The third argument replaces the stub's own answer to the authentication frame.
    ControlStub stub(kToken, echo, std::string(c.reply));
    core::Result<std::unique_ptr<ControlClient>> client = ControlClient::open(stub.address(), kToken);
    EXPECT_EQ(client.ok(), c.accepted) << c.reply;
    // The second condition keeps error() from being asked of a successful result when the
    // expectation above has already failed.
    if (!c.accepted && !client.ok()) {
      EXPECT_EQ(client.error(), "control server rejected authentication") << c.reply;
    }
  }
}

TEST(ControlClient, AWrongTokenIsRejectedAndAMalformedOneNeverSent) {
  // The stub expects a different token, so the well-formed kToken is sent and turned down by the
  // server.
  ControlStub stub("another-token-0123456789", echo);
  core::Result<std::unique_ptr<ControlClient>> wrong = ControlClient::open(stub.address(), kToken);
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error(), "control server rejected authentication");

  core::Result<std::unique_ptr<ControlClient>> short_token = ControlClient::open(stub.address(), "short");
  ASSERT_FALSE(short_token.ok());
  // The expected text is split in two because a hex escape takes in every hex digit that follows:
  // "\x93" directly before "3000" would be read as one long escape.
  EXPECT_EQ(short_token.error(),
            "TABLOOM_CONTROL_TOKEN must contain 16\xE2\x80\x93"
            "3000 bytes and no line breaks");
  // Only the wrong token reached the server. The short one was refused by the length rule, so it
  // left no frame.
  EXPECT_EQ(stub.auth_frames().size(), 1u);
}

TEST(ControlClient, RepliesBecomeResultsOrErrors) {
  struct Case {
    const char* reply;
    bool ok;
    const char* expected;  // the result's JSON, or the error text
  };
  // A missing result counts as null and a missing error text as "unknown error". Success needs ok
  // to be the boolean true, so the string "true" makes the reply an error. The case with id 9
  // shows that the reply's id is not compared with the request's.
  const Case cases[] = {
      {R"({"id":1,"ok":true,"result":[1,2]})", true, "[1,2]"},
      {R"({"id":1,"ok":true})", true, "null"},
      {R"(  {"id":9,"ok":true,"result":"x"}  )", true, R"("x")"},
      {R"({"id":1,"ok":false,"error":"no such sheet"})", false, "no such sheet"},
      {R"({"id":1,"ok":false})", false, "unknown error"},
      {R"({"id":1,"ok":"true","result":1})", false, "unknown error"},
  };
  for (const Case& c : cases) {
    // A fresh stub and client for each case make the request id 1 every time and keep one case's
    // connection out of the next.
    ControlStub stub(kToken, [&](const std::string&, int) { return reply(c.reply); });
    std::unique_ptr<ControlClient> client = open_client(stub);
    ASSERT_NE(client, nullptr);
    core::Result<JsonValue> result = client->call("m", JsonValue::object());
    ASSERT_EQ(result.ok(), c.ok) << c.reply;
    if (c.ok) {
      EXPECT_EQ(core::json::to_string(result.value()), c.expected);
    } else {
      EXPECT_EQ(result.error(), c.expected);
    }
  }
  ControlStub garbage(kToken, [](const std::string&, int) { return reply("{oops"); });
  std::unique_ptr<ControlClient> client = open_client(garbage);
  ASSERT_NE(client, nullptr);
  core::Result<JsonValue> bad = client->call("m", JsonValue::object());
  ASSERT_FALSE(bad.ok());
  // The parser's detail follows the prefix, so only the beginning is compared.
  EXPECT_EQ(bad.error().rfind("bad reply from app: ", 0), 0u) << bad.error();
}

TEST(ControlClient, ARequestThatTimedOutIsNeverSentAgain) {
  // The stub takes the request and says nothing, so the client cannot know whether the edit was
  // carried out. Sending it again could apply it twice.
  ControlStub stub(kToken, [](const std::string&, int) {
    return ControlStub::Action{ControlStub::Action::Kind::Silent, {}};
  });
  std::unique_ptr<ControlClient> client = open_client(stub, ControlTimeouts{2000, 200});
  ASSERT_NE(client, nullptr);
  core::Result<JsonValue> result =
      client->call("cell.set", core::json::parse(R"({"cell":"A1","input":"1"})").value());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "YXO Sheets app at " + stub.address() + " is not reachable: the read timed out");
  EXPECT_EQ(stub.requests().size(), 1u);
  // One connection in all: the client did not reconnect on its own after the timeout either.
  EXPECT_EQ(stub.connections(), 1);
  // Id 1 is used up although no answer came, so a later request cannot be confused with the lost
  // one.
  EXPECT_EQ(client->next_id(), 2u);
}

TEST(ControlClient, AConnectionClosedAfterTheRequestIsNotSentAgain) {
  // Here the request is read before the connection closes, so the file may already have been
  // saved. The outcome is unknown in the same way as after a timeout.
  ControlStub stub(kToken, [](const std::string&, int) {
    return ControlStub::Action{ControlStub::Action::Kind::Close, {}};
  });
  std::unique_ptr<ControlClient> client = open_client(stub);
  ASSERT_NE(client, nullptr);
  core::Result<JsonValue> result = client->call("file.save", JsonValue::object());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "YXO Sheets app at " + stub.address() + " is not reachable: control channel closed");
  EXPECT_EQ(stub.requests().size(), 1u);
}

TEST(ControlClient, AConnectionTheServerClosedBetweenCallsIsReplacedBeforeSending) {
  // The server answers the first request and then closes that connection;
  // the next call goes out once, on a new authenticated connection.
  ControlStub stub(kToken, [](const std::string& request, int connection) {
    ControlStub::Action action = echo(request, connection);
    // Connections are counted from 1, so only the first is closed and its replacement stays open.
    if (connection == 1) action.kind = ControlStub::Action::Kind::ReplyThenClose;
    return action;
  });
  std::unique_ptr<ControlClient> client = open_client(stub);
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(client->call("one", JsonValue::object()).ok());
  while (stub.closed() < 1) std::this_thread::yield();
  // The wait above matters: if this call started before the close, its request could be written to
  // the dying connection, and it would then fail instead of being sent again.
  core::Result<JsonValue> second = client->call("two", JsonValue::object());
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(stub.connections(), 2);
  const std::vector<std::string> requests = stub.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The ids go on across the reconnection: the second request is 2, not 1 again.
  EXPECT_EQ(requests[1], R"({"id":2,"method":"two","params":{}})");
}

TEST(ControlClient, NothingListeningIsNotReachable) {
  std::uint16_t port = 0;
  {
    ControlStub stub(kToken, echo);
    // The stub gives up its port at the end of this block, which leaves an address where nothing
    // listens.
    port = stub.port();
  }
  core::Result<std::unique_ptr<ControlClient>> client =
      ControlClient::open("127.0.0.1:" + std::to_string(port), kToken);
  ASSERT_FALSE(client.ok());
  // The client reports the bare system error; the address is not part of it.
  EXPECT_EQ(client.error(), "Connection refused");
}

TEST(ControlClient, TheTokenIsNeverSentToANonLoopbackAddress) {
  // A documentation address (TEST-NET-1): the refusal comes before any
  // connection is tried.
  core::Result<std::unique_ptr<ControlClient>> client = ControlClient::open("192.0.2.1:7979", kToken);
  ASSERT_FALSE(client.ok());
  EXPECT_EQ(
      client.error(),
      "refusing to send the control token to 192.0.2.1:7979, which is not a loopback address: the control "
      "channel is local to this machine");
  // An error text may end up in a log, so it must name the address but not the token.
  EXPECT_EQ(client.error().find(kToken), std::string::npos);
}

// The token folder of the test: XDG_STATE_HOME points at a scratch folder.
class TokenLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a folder of its own. SetUp also clears TABLOOM_CONTROL_TOKEN, so that a token
    // set in the environment of the test run cannot take the place of the file.
    base_ = std::filesystem::temp_directory_path() /
            ("yxo-mcp-token-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(base_);
    std::filesystem::create_directories(base_);
    ::setenv("XDG_STATE_HOME", base_.c_str(), 1);
    ::unsetenv("TABLOOM_CONTROL_TOKEN");
  }
  void TearDown() override {
    ::unsetenv("XDG_STATE_HOME");
    ::unsetenv("TABLOOM_CONTROL_TOKEN");
    std::filesystem::remove_all(base_);
  }
  // Writes the file the lookup expects: port 7979 gives YXOSheets/control-7979.token under the
  // state folder. The text is written as given, so a test can add blanks or line ends.
  void write_token(std::uint16_t port, const std::string& text) {
    const std::filesystem::path dir = base_ / "YXOSheets";
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be read straight away.
    std::ofstream(dir / ("control-" + std::to_string(port) + ".token")) << text;
  }
  std::filesystem::path base_;
};

TEST_F(TokenLookup, TheExplicitTokenIsTakenUnchanged) {
  // The limits are inclusive: 16 and 3000 bytes pass, while 15 and 3001 are refused below.
  EXPECT_EQ(read_local_control_token("127.0.0.1:1", std::string(16, 'a')).value(), std::string(16, 'a'));
  EXPECT_EQ(read_local_control_token("127.0.0.1:1", std::string(3000, 'a')).value(), std::string(3000, 'a'));
  // The trailing space is kept, unlike in a token read from a file, which is trimmed.
  EXPECT_EQ(read_local_control_token("127.0.0.1:1", kToken + " ").value(), kToken + " ");
  for (const std::string& bad : {std::string(15, 'a'), std::string(3001, 'a'), kToken + "\nx"}) {
    core::Result<std::string> token = read_local_control_token("127.0.0.1:1", bad);
    ASSERT_FALSE(token.ok());
    EXPECT_EQ(token.error(),
              "TABLOOM_CONTROL_TOKEN must contain 16\xE2\x80\x93"
              "3000 bytes and no line breaks");
  }
  // A given token is used without touching the state folder, not even to create it.
  EXPECT_FALSE(std::filesystem::exists(base_ / "YXOSheets"));
}

TEST_F(TokenLookup, TheTokenFileOfThePortIsReadTrimmedFromAPrivateFolder) {
  write_token(7979, kToken + "\n");
  EXPECT_EQ(read_local_control_token("127.0.0.1:7979", std::nullopt).value(), kToken);
  // The port is read as a number, so 07979 leads to the same file as 7979.
  EXPECT_EQ(read_local_control_token("127.0.0.1:07979", std::nullopt).value(), kToken);
  // A folder that others could read is made private again before reading.
  std::filesystem::permissions(base_ / "YXOSheets", std::filesystem::perms::all);
  EXPECT_EQ(read_local_control_token("127.0.0.1:7979", std::nullopt).value(), kToken);
  // The permissions are put right on disk, not just worked around for this one read.
  EXPECT_EQ(std::filesystem::status(base_ / "YXOSheets").permissions(), std::filesystem::perms::owner_all);

  // The file holds 20 bytes, but only 15 are left once the blanks and the line end are trimmed.
  // The length rule is applied after trimming, so the token is one byte too short.
  write_token(7980, "  short-token-15c  \n");
  core::Result<std::string> short_token = read_local_control_token("127.0.0.1:7980", std::nullopt);
  ASSERT_FALSE(short_token.ok());
  EXPECT_EQ(short_token.error(),
            "TABLOOM_CONTROL_TOKEN must contain 16\xE2\x80\x93"
            "3000 bytes and no line breaks");
  // No file was written for port 7981, so the lookup fails and does not fall back on another
  // port's token.
  EXPECT_FALSE(read_local_control_token("127.0.0.1:7981", std::nullopt).ok());
}

TEST_F(TokenLookup, WithoutAPortOrForAnotherHostNoFileIsRead) {
  // A token file does exist here, so the failures below come from the address and not from a
  // missing file.
  write_token(7979, kToken);
  // These are no port at all, an empty one, one past 65535 and one with a letter after the digits.
  for (const char* address : {"127.0.0.1", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:79x"}) {
    core::Result<std::string> token = read_local_control_token(address, std::nullopt);
    ASSERT_FALSE(token.ok()) << address;
    EXPECT_EQ(token.error(), "control address must include a port to find its local token");
  }
  // With the folder gone, the last check can show that the lookup for another host stops before it
  // creates or opens anything there.
  std::filesystem::remove_all(base_ / "YXOSheets");
  core::Result<std::string> remote = read_local_control_token("192.0.2.1:7979", std::nullopt);
  ASSERT_FALSE(remote.ok());
  EXPECT_EQ(remote.error(),
            "refusing to read the local control token for a non-loopback host; set TABLOOM_CONTROL_TOKEN "
            "explicitly if this connection is trusted");
  EXPECT_FALSE(std::filesystem::exists(base_ / "YXOSheets"));
}

TEST_F(TokenLookup, ConnectToAppUsesTheTokenFileOfThePort) {
  ControlStub stub(kToken, echo);
  // The file can only be written now, because the stub's port is part of its name and is known
  // once the stub exists.
  write_token(stub.port(), kToken + "\n");
  core::Result<std::unique_ptr<ControlClient>> client = connect_to_app(stub.address());
  ASSERT_TRUE(client.ok()) << client.error();
  // The stub accepts nothing but kToken, so an answered call proves that the token came from the
  // file with its line end removed.
  EXPECT_TRUE(client.value()->call("ping", JsonValue::object()).ok());
}

}  // namespace
}  // namespace tabloom::mcp
