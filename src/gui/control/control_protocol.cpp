// The control channel's wire rules.
#include "gui/control/control_protocol.h"

#include <array>

#include "core/unicode.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// The id reads as the unsigned integer 0 (not 0.0, not -0).
bool is_zero_id(const JsonValue* id) {
  // A request without an id arrives here as a null pointer and fails, so check_auth_request can
  // pass on what find returns unchecked.
  if (id == nullptr || !id->is_number()) return false;
  const core::json::Number& n = id->as_number();
  return n.kind == core::json::Number::Kind::U64 && n.u == 0;
}

}  // namespace

bool tokens_equal(std::string_view expected, std::string_view given) {
  // Starts from the difference in length, because the loop pads the shorter text with zero bytes:
  // "ab" and "ab" plus a zero byte match at every position, but 2 ^ 3 = 1 keeps them unequal.
  std::size_t d = expected.size() ^ given.size();
  const std::size_t n = expected.size() > given.size() ? expected.size() : given.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char a = i < expected.size() ? static_cast<unsigned char>(expected[i]) : 0;
    const unsigned char b = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    // Differences only accumulate and nothing leaves the loop early; a return at the first
    // mismatch would make the time show how many leading bytes were right.
    d |= static_cast<std::size_t>(a ^ b);
  }
  return d == 0;
}

bool check_auth_request(std::string_view line, std::string_view token) {
  core::Result<JsonValue> parsed = core::json::parse(line);
  if (!parsed.ok() || !parsed.value().is_object()) return false;
  const JsonValue& v = parsed.value();
  const JsonValue* params = v.find("params");
  // A missing `params`, or one that is not an object, ends as a null `given` and is refused like a
  // missing token.
  const JsonValue* given = params != nullptr && params->is_object() ? params->find("token") : nullptr;
  if (given == nullptr || !given->is_string()) return false;
  const JsonValue* method = v.find("method");
  if (!is_zero_id(v.find("id")) || method == nullptr || !method->is_string() ||
      method->as_string() != "auth") {
    return false;
  }
  return tokens_equal(token, given->as_string());
}

bool looks_like_http(std::string_view trimmed) {
  static constexpr std::array<std::string_view, 10> kMethods = {
      "GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};
  const std::size_t first = trimmed.find(' ');
  // Needs a space after the word, so a lone "GET" is not taken for HTTP and goes on to fail as
  // JSON. The match is case-sensitive.
  if (first != std::string_view::npos) {
    const std::string_view word = trimmed.substr(0, first);
    for (std::string_view m : kMethods) {
      if (word == m) return true;
    }
  }
  // Catches methods outside the list: in "BREW /pot HTTP/1.1" the text after the last space is
  // "HTTP/1.1", whose first five characters match.
  const std::size_t last = trimmed.rfind(' ');
  const std::string_view tail = last == std::string_view::npos ? trimmed : trimmed.substr(last + 1);
  return last != std::string_view::npos && tail.substr(0, 5) == "HTTP/";
}

ParsedLine parse_control_request(std::string_view line) {
  if (!core::is_valid_utf8(line)) {
    return ProtocolError{"not a control request (invalid UTF-8); closing the connection"};
  }
  const std::string_view trimmed = core::trim_white_space(line);
  // Must come before the JSON parse, which would turn a blank line into an error that closes the
  // connection.
  if (trimmed.empty()) return SkipLine{};
  if (looks_like_http(trimmed)) {
    return ProtocolError{"HTTP is not served here: this port takes JSON lines; closing the connection"};
  }
  core::Result<JsonValue> parsed = core::json::parse(trimmed);
  if (!parsed.ok()) {
    return ProtocolError{"invalid JSON (" + parsed.error() +
                         "); expected one JSON request object per line; closing the connection"};
  }
  JsonValue v = std::move(parsed).value();
  if (!v.is_object())
    return ProtocolError{"not a control request (expected a JSON object); closing the connection"};
  const JsonValue* method = v.find("method");
  if (method == nullptr || !method->is_string()) {
    return ProtocolError{"not a control request (missing string `method`); closing the connection"};
  }
  ControlRequest request;
  request.method = method->as_string();
  // Any JSON type is kept as the id, since serve_connection only copies it back into the reply.
  if (const JsonValue* id = v.find("id")) request.id = *id;
  if (const JsonValue* params = v.find("params")) {
    // The type is not checked here: an array or an explicit null reaches the receiver as sent.
    request.params = *params;
  } else {
    request.params = JsonValue::object();
  }
  return request;
}

std::string reply_line(JsonValue reply) {
  // serve_connection adds `id` after the reply is built, so the order is settled here, just before
  // writing.
  reply.order_keys_deep();
  std::string out = core::json::to_string(reply);
  out += '\n';
  return out;
}

JsonValue control_ok_reply(JsonValue result) {
  JsonValue r = JsonValue::object();
  r.set("ok", true);
  r.set("result", std::move(result));
  return r;
}

JsonValue control_error_reply(std::string_view message) {
  JsonValue r = JsonValue::object();
  r.set("error", std::string(message));
  r.set("ok", false);
  return r;
}

JsonValue auth_reply(bool accepted) {
  JsonValue r = JsonValue::object();
  if (accepted) {
    JsonValue result = JsonValue::object();
    result.set("authenticated", true);
    // The id is fixed because check_auth_request accepts no other.
    r.set("id", 0);
    r.set("ok", true);
    r.set("result", std::move(result));
  } else {
    r.set("error", "authentication required");
    r.set("id", 0);
    r.set("ok", false);
  }
  return r;
}

}  // namespace tabloom::gui
