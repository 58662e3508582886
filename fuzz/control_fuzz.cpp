// Fuzz target: lines that reach the desktop program's control channel from
// a local client. The first byte chooses the authentication line or a
// request line. A request parses into a method (which dispatch may still
// not know) with object parameters, a refusal or a skipped blank line, and
// every reply is one line of JSON.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/json.h"
#include "core/unicode.h"
#include "fuzz_check.h"
#include "gui/control/control_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  if (size == 0) return 0;
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";
    const bool accepted = gui::check_auth_request(line, kToken);
    // Only a line that carries the token can be accepted.
    if (accepted) FUZZ_CHECK(line.find(kToken) != std::string_view::npos, "accepted without the token");
    const std::string reply = gui::reply_line(gui::auth_reply(accepted));
    FUZZ_CHECK(!reply.empty() && reply.back() == '\n' && reply.find('\n') == reply.size() - 1, reply);
    return 0;
  }
  const gui::ParsedLine parsed = gui::parse_control_request(line);
  core::json::JsonValue reply;
  if (const auto* request = std::get_if<gui::ControlRequest>(&parsed)) {
    // The parameters are the line's own, of whatever type (the methods take
    // those of another type as absent), or an empty object without any. The
    // line is read without the white space around it, vertical tabs and
    // other characters JSON does not skip included.
    const core::Result<core::json::JsonValue> whole = core::json::parse(core::trim_white_space(line));
    const core::json::JsonValue* given =
        whole.ok() && whole.value().is_object() ? whole.value().find("params") : nullptr;
    FUZZ_CHECK(given != nullptr ? request->params == *given : request->params == core::json::JsonValue::object(),
               "parameters other than the line's");
    reply = gui::control_ok_reply(request->params);
  } else if (const auto* refused = std::get_if<gui::ProtocolError>(&parsed)) {
    FUZZ_CHECK(!refused->text.empty(), "a refusal without a reason");
    reply = gui::control_error_reply(refused->text);
  } else {
    return 0;
  }
  const std::string text = gui::reply_line(std::move(reply));
  FUZZ_CHECK(!text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1, "reply of several lines");
  FUZZ_CHECK(core::json::parse(std::string_view(text).substr(0, text.size() - 1)).ok(), text);
  return 0;
}
