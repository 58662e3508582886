// The control channel's wire rules: the authentication line, request lines
// and their refusals, reply objects and the constant-time token comparison.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/json.h"

namespace tabloom::gui {

inline constexpr std::size_t kAuthLineLimit = 4096;
inline constexpr std::size_t kRequestLineLimit = std::size_t{64} << 20;

// One parsed request line.
struct ControlRequest {
  core::json::JsonValue id;  // null when the line had none
  std::string method;
  core::json::JsonValue params;  // an empty object when the line had none
};

// A blank line is skipped without a reply.
struct SkipLine {};
struct ProtocolError {
  std::string text;
};
using ParsedLine = std::variant<SkipLine, ProtocolError, ControlRequest>;

// Compares the bytes of both texts in a time that does not depend on where
// they differ; texts of different lengths are never equal.
bool tokens_equal(std::string_view expected, std::string_view given);
// The authentication line (without its line feed): {"id":0,"method":"auth",
// "params":{"token":...}} with the right token; extra members are ignored.
bool check_auth_request(std::string_view line, std::string_view token);
// The first word is an HTTP method, or the last begins with "HTTP/".
bool looks_like_http(std::string_view trimmed);
// A request line without its line feed.
ParsedLine parse_control_request(std::string_view line);

// Compact JSON text of a reply object with its members in key order, and
// the line feed.
std::string reply_line(core::json::JsonValue reply);
core::json::JsonValue control_ok_reply(core::json::JsonValue result);
core::json::JsonValue control_error_reply(std::string_view message);
core::json::JsonValue auth_reply(bool accepted);

}  // namespace tabloom::gui
