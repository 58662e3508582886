// The MCP loop and envelope: line framing within the size bound (the loop
// keeps serving after an oversized line), UTF-8 and JSON errors, the
// protocol version, refused batches, ids, notifications and client responses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/json.h"
#include "fake_backend.h"
#include "mcp/server.h"

namespace tabloom::mcp {
namespace {

using test::FakeBackend;

// Refuses every write with a fixed message, which the write failure test expects to get back from
// the loop.
class FailingOutput final : public ByteOutput {
 public:
  core::Status write_and_flush(std::string_view) override { return core::make_error("Broken pipe"); }
};

// Each call builds a new server, so nothing carries over from one input to the next. Running out
// of input is a normal end: the loop must return ok even when all its replies were errors.
std::string serve(const std::string& input, std::size_t limit = kMaxMessageBytes, std::size_t chunk = 7) {
  McpServer server(std::make_unique<FakeBackend>());
  TextInput in(input, chunk);
  TextOutput out;
  EXPECT_TRUE(mcp_read_loop(server, in, out, limit).ok());
  return out.text();
}

const std::string kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
// The reply's keys come in alphabetical order, not in the order of the request, so whole lines can
// be compared as text.
const std::string kPong = R"({"id":1,"jsonrpc":"2.0","result":{}})";
// The id is null even when the oversized line held one. The text is the same whatever limit a test
// passes. The ~ delimiter is needed because the message contains a parenthesis followed by a
// quote, which would end a plain raw string early.
const std::string kTooLarge = R"~({"error":{"code":-32600,"message":"message too large (16 MB max)"},"id":null,"jsonrpc":"2.0"})~";

TEST(McpLoop, AnswersEachLineAndSkipsBlankOnes) {
  EXPECT_EQ(serve(kPing + "\n"), kPong + "\n");
  // The carriage return of a CRLF ending is trimmed with the other white space.
  EXPECT_EQ(serve(kPing + "\r\n"), kPong + "\n");
  EXPECT_EQ(serve(kPing), kPong + "\n");  // a last line without a line feed
  // Lines of white space alone, even 100000 spaces, get no reply at all, not an error.
  EXPECT_EQ(serve("   \t \r\n\n" + std::string(100000, ' ') + "\n" + kPing + "\n"), kPong + "\n");
  EXPECT_EQ(serve("\xC2\xA0" + kPing + "\xE2\x80\x83\n"), kPong + "\n");  // Unicode white space trimmed
}

TEST(McpLoop, AnOversizedLineIsDiscardedToItsEndAndServingGoesOn) {
  // A 64-byte limit stands in for 16 MiB: the line is never held whole.
  const std::string big = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")" + std::string(200, 'x') + R"("}})";
  // The outcome must not depend on how the input is cut up: for every chunk size there is one
  // error for the long line, and then the ping after it is answered.
  for (std::size_t chunk : {1u, 7u, 4096u}) {
    EXPECT_EQ(serve(big + "\n" + kPing + "\n", 64, chunk), kTooLarge + "\n" + kPong + "\n") << chunk;
  }
  // The limit counts the trimmed text: exactly the limit passes, one more fails.
  const std::size_t exact = kPing.size();
  // kPing is 40 bytes long. With a limit of 40 this 44-byte line passes, since the four spaces
  // around the text are not counted.
  EXPECT_EQ(serve("  " + kPing + "  \n", exact), kPong + "\n");
  // With a limit of 39 the same 40 bytes are one too many.
  EXPECT_EQ(serve(kPing + " \n", exact - 1), kTooLarge + "\n");
  // White space past the limit is harmless until text follows it.
  EXPECT_EQ(serve(kPing + std::string(500, ' ') + "\n", exact), kPong + "\n");
  // The final x turns the 500 spaces before it into part of the text, which is now 541 bytes long.
  EXPECT_EQ(serve(kPing + std::string(500, ' ') + "x\n", exact), kTooLarge + "\n");
}

TEST(McpLoop, TheRealLimitIsSixteenMebibytesOfTrimmedText) {
  const std::string head = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")";
  const std::string tail = R"("}})";
  // The padding fills what head and tail leave free: they take 57 and 3 bytes, so the x's number
  // the limit minus 60.
  const std::string exact = head + std::string(kMaxMessageBytes - head.size() - tail.size(), 'x') + tail;
  ASSERT_EQ(exact.size(), kMaxMessageBytes);
  // The leading space makes the line one byte longer than the limit, yet it passes because it is
  // trimmed.
  EXPECT_EQ(serve(" " + exact + "\n", kMaxMessageBytes, 65536), kPong + "\n");
  // One more x inside the padding puts the text itself one byte over, while the JSON stays valid;
  // only its size can cause the refusal.
  const std::string over = head + "x" + exact.substr(head.size());
  EXPECT_EQ(serve(over + "\n" + kPing + "\n", kMaxMessageBytes, 65536), kTooLarge + "\n" + kPong + "\n");
}

TEST(McpLoop, ALineThatIsNotUtf8GetsAParseError) {
  const std::string error = R"({"error":{"code":-32700,"message":"message is not valid UTF-8"},"id":null,"jsonrpc":"2.0"})";
  // The error does not end the loop: the ping on the next line is still answered.
  EXPECT_EQ(serve("\xFF\xFE\n" + kPing + "\n"), error + "\n" + kPong + "\n");
  // The line is written as two literals because \xC3 would not be an escape inside a raw string.
  // The byte C3 opens a two-byte sequence, and its second byte never comes.
  EXPECT_EQ(serve(R"({"id":1,"method":"p)" "\xC3\n"), error + "\n");  // a sequence cut by the line feed
  // These bytes would encode U+D800, which UTF-8 does not allow.
  EXPECT_EQ(serve("\xED\xA0\x80\n"), error + "\n");                      // a surrogate
  // A last line without a line feed is checked like the others; E2 82 are the first two bytes of a
  // three-byte sequence.
  EXPECT_EQ(serve(kPing + "\xE2\x82"), error + "\n");                    // cut by the end of input
}

TEST(McpLoop, AWriteFailureEndsTheLoopWithItsError) {
  McpServer server(std::make_unique<FakeBackend>());
  // Two pings are waiting, so the first failed write comes while there is still input. A loop that
  // ignored the failure would reach the end of the input and return ok.
  TextInput in(kPing + "\n" + kPing + "\n", 4096);
  FailingOutput out;
  core::Status status = mcp_read_loop(server, in, out);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Broken pipe");
}

// A null `reply` marks a line that must fail to parse; its answer is checked only in part.
struct LineCase {
  const char* line;
  const char* reply;  // "" for no reply
};

TEST(McpEnvelope, ChecksMessagesInOrder) {
  // Rows with two faults fix the order of the checks. An object as id without a method is reported
  // for its id, and a response without `jsonrpc` is dropped before the version check. A message
  // without an id is dropped only once its version is right. Numeric ids keep their value but not
  // always their spelling: 1e2 returns as 100.0. An id of 18446744073709551616, one above the
  // largest unsigned 64-bit integer, is refused instead of being rounded.
  const LineCase cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"ping"} {"id":2,"method":"ping"})", nullptr},
      // Batches are not part of the protocol's current revision.
      {"[]", R"({"error":{"code":-32600,"message":"batches are not supported: send one request per line"},"id":null,"jsonrpc":"2.0"})"},
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])",
       R"({"error":{"code":-32600,"message":"batches are not supported: send one request per line"},"id":null,"jsonrpc":"2.0"})"},
      {"1", R"({"error":{"code":-32600,"message":"message must be an object"},"id":null,"jsonrpc":"2.0"})"},
      // Every request names the protocol version.
      {R"({"id":1,"method":"ping"})",
       R"({"error":{"code":-32600,"message":"`jsonrpc` must be \"2.0\""},"id":1,"jsonrpc":"2.0"})"},
      {R"({"id":"a","method":"ping","jsonrpc":"1.0"})",
       R"({"error":{"code":-32600,"message":"`jsonrpc` must be \"2.0\""},"id":"a","jsonrpc":"2.0"})"},
      {R"({"id":"a","method":"ping","jsonrpc":2})",
       R"({"error":{"code":-32600,"message":"`jsonrpc` must be \"2.0\""},"id":"a","jsonrpc":"2.0"})"},
      {R"({"method":"notifications/initialized"})",
       R"({"error":{"code":-32600,"message":"`jsonrpc` must be \"2.0\""},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":"a","method":"ping"})", R"({"id":"a","jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":null,"method":"ping"})",
       R"({"error":{"code":-32600,"message":"`id` must be a string or number"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":true,"method":"ping"})",
       R"({"error":{"code":-32600,"message":"`id` must be a string or number"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":7,"method":"ping","params":[]})",
       R"({"error":{"code":-32602,"message":"`params` must be an object"},"id":7,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","method":"ping"})", ""},
      // A client's responses get no reply, whatever they hold.
      {R"({"id":5,"result":{}})", ""},
      {R"({"jsonrpc":"2.0","id":5,"error":{}})", ""},
      {R"({"jsonrpc":"2.0","id":5})", R"({"error":{"code":-32600,"message":"missing `method`"},"id":5,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":{"b":1,"a":2}})",
       R"({"error":{"code":-32600,"message":"`id` must be a string or number"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":5,"method":3})", R"({"error":{"code":-32600,"message":"missing `method`"},"id":5,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":1e2,"method":"ping"})", R"({"id":100.0,"jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":-3,"method":"ping"})", R"({"id":-3,"jsonrpc":"2.0","result":{}})"},
      // The largest 64-bit integers come back as sent; beyond them no number could.
      {R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"ping"})",
       R"({"id":18446744073709551615,"jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":-9223372036854775808,"method":"ping"})",
       R"({"id":-9223372036854775808,"jsonrpc":"2.0","result":{}})"},
      {R"({"jsonrpc":"2.0","id":18446744073709551616,"method":"ping"})",
       R"({"error":{"code":-32600,"message":"`id` must be a string or an integer of at most 64 bits"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":-1e300,"method":"ping"})",
       R"({"error":{"code":-32600,"message":"`id` must be a string or an integer of at most 64 bits"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":1,"method":"nope"})",
       R"({"error":{"code":-32601,"message":"method not found: nope"},"id":1,"jsonrpc":"2.0"})"},
  };
  // One server handles all the rows, so a refused message must leave nothing behind that changes a
  // later answer.
  McpServer server(std::make_unique<FakeBackend>());
  for (const LineCase& c : cases) {
    std::optional<std::string> reply = mcp_handle_line(server, c.line);
    if (c.reply == nullptr) {
      // The reply is dereferenced below, so a missing one must stop the test here.
      ASSERT_TRUE(reply.has_value()) << c.line;
      // Only the start of the message and the mention of a position are compared; the parser's own
      // wording and the exact column are left open.
      EXPECT_EQ(reply->rfind(R"({"error":{"code":-32700,"message":"parse error: )", 0), 0u) << *reply;
      EXPECT_NE(reply->find("line 1 column"), std::string::npos) << *reply;
    } else if (*c.reply == '\0') {
      // value_or keeps the failure message printable whether or not there was a reply.
      EXPECT_FALSE(reply.has_value()) << c.line << " -> " << reply.value_or("");
    } else {
      ASSERT_TRUE(reply.has_value()) << c.line;
      EXPECT_EQ(*reply, c.reply) << c.line;
    }
  }
}

}  // namespace
}  // namespace tabloom::mcp
