// The control channel's wire rules: authentication lines, request lines and
// the token comparison.
#include "gui/control/control_protocol.h"

#include <gtest/gtest.h>

namespace tabloom::gui {
namespace {

// 32 hex digits with nothing that JSON would escape, so the tests can splice the token straight
// into a request line, and cut or extend it by one character for near misses.
const std::string kToken = "0123456789abcdef0123456789abcdef";

TEST(ControlProtocol, TokensEqualOnlyForTheIdenticalText) {
  EXPECT_TRUE(tokens_equal(kToken, kToken));
  EXPECT_FALSE(tokens_equal(kToken, kToken.substr(0, 31)));
  EXPECT_FALSE(tokens_equal(kToken, kToken + "0"));
  EXPECT_FALSE(tokens_equal(kToken, ""));
  // Same length as the token with only the first digit changed, so comparing lengths alone would
  // not be enough.
  EXPECT_FALSE(tokens_equal(kToken, "1123456789abcdef0123456789abcdef"));
  // A shorter text padded with NUL bytes is still not the token.
  EXPECT_FALSE(tokens_equal(std::string("abc\0", 4), "abc"));
}

TEST(ControlProtocol, AuthenticationLineRules) {
  struct Case {
    std::string line;
    bool accepted;
  };
  // The accepted lines show what may vary: key order, extra members at either level, leading
  // spaces and a trailing carriage return. The id must be written as the integer 0, so 0.0 and -0
  // are refused although they equal it numerically, and the method name is case-sensitive.
  const Case cases[] = {
      {R"({"id":0,"method":"auth","params":{"token":")" + kToken + R"("}})", true},
      {R"({"method":"auth","id":0,"params":{"token":")" + kToken + R"(","x":1},"extra":true})", true},
      {"  {\"id\":0,\"method\":\"auth\",\"params\":{\"token\":\"" + kToken + "\"}}\r", true},
      {R"({"id":1,"method":"auth","params":{"token":")" + kToken + R"("}})", false},
      {R"({"id":0.0,"method":"auth","params":{"token":")" + kToken + R"("}})", false},
      {R"({"id":-0,"method":"auth","params":{"token":")" + kToken + R"("}})", false},
      {R"({"id":0,"method":"Auth","params":{"token":")" + kToken + R"("}})", false},
      {R"({"id":0,"method":"auth","params":{"token":"wrong"}})", false},
      {R"({"id":0,"method":"auth","params":{"token":5}})", false},
      {R"({"id":0,"method":"auth"})", false},
      {"", false},
      {"GET / HTTP/1.1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(check_auth_request(c.line, kToken), c.accepted) << c.line;
}

TEST(ControlProtocol, RequestLinesAreParsedOrRefused) {
  EXPECT_TRUE(std::holds_alternative<SkipLine>(parse_control_request("   \r")));
  struct Refusal {
    std::string line;
    std::string text;
  };
  // A `method` that is present but not a string, as in {"method":4}, gets the same text as one
  // that is absent.
  const Refusal refusals[] = {
      {"GET /status HTTP/1.1", "HTTP is not served here: this port takes JSON lines; closing the connection"},
      {"PRI * HTTP/2.0", "HTTP is not served here: this port takes JSON lines; closing the connection"},
      {"[1,2]", "not a control request (expected a JSON object); closing the connection"},
      {R"({"id":3})", "not a control request (missing string `method`); closing the connection"},
      {R"({"method":4})", "not a control request (missing string `method`); closing the connection"},
      {"\xff\xfe", "not a control request (invalid UTF-8); closing the connection"},
  };
  for (const Refusal& r : refusals) {
    const ParsedLine parsed = parse_control_request(r.line);
    ASSERT_TRUE(std::holds_alternative<ProtocolError>(parsed)) << r.line;
    EXPECT_EQ(std::get<ProtocolError>(parsed).text, r.text);
  }
  const ParsedLine bad_json = parse_control_request("{nope");
  ASSERT_TRUE(std::holds_alternative<ProtocolError>(bad_json));
  // rfind from position 0 can match only at the very beginning, so 0 means the text starts with
  // this prefix; the detail after the parenthesis is left unpinned.
  EXPECT_EQ(std::get<ProtocolError>(bad_json).text.rfind("invalid JSON (", 0), 0u);

  const ParsedLine plain = parse_control_request(R"({"method":"ui.inspect"})");
  ASSERT_TRUE(std::holds_alternative<ControlRequest>(plain));
  // Absent members get defaults: a null id and an object for params.
  EXPECT_TRUE(std::get<ControlRequest>(plain).id.is_null());
  EXPECT_TRUE(std::get<ControlRequest>(plain).params.is_object());
  const ParsedLine full = parse_control_request(R"({"id":"a","method":"m","params":[1]})");
  ASSERT_TRUE(std::holds_alternative<ControlRequest>(full));
  EXPECT_EQ(std::get<ControlRequest>(full).id.as_string(), "a");
  // An array passes through as params; the line parser does not insist on an object.
  EXPECT_TRUE(std::get<ControlRequest>(full).params.is_array());
}

TEST(ControlProtocol, ReplyLinesAreCompactWithKeysInOrder) {
  core::json::JsonValue reply = control_ok_reply(core::json::JsonValue());
  // The id is set last yet printed first: keys come out in alphabetical order, id, ok, result here
  // and error, id, ok below.
  reply.set("id", 7);
  EXPECT_EQ(reply_line(std::move(reply)), "{\"id\":7,\"ok\":true,\"result\":null}\n");
  EXPECT_EQ(reply_line(auth_reply(false)), "{\"error\":\"authentication required\",\"id\":0,\"ok\":false}\n");
}

}  // namespace
}  // namespace tabloom::gui
