// The control client: connection with authentication, one line exchange per
// call, and the reply read back into a result or an error text.
#include "mcp/control_client.h"

#include <charconv>
#include <memory>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "mcp/internal/control_auth.h"
#include "platform/control_token.h"

namespace tabloom::mcp {

using core::json::JsonValue;

namespace {

// Strict reading of the authentication reply: a line that does not parse, is not an object, or has
// a missing or wrongly typed member counts as a refusal, never as an error of its own.
bool auth_accepted(std::string_view line) {
  core::Result<JsonValue> reply = core::json::parse(core::trim_white_space(line));
  if (!reply.ok() || !reply.value().is_object()) return false;
  const JsonValue& r = reply.value();
  const JsonValue* id = r.find("id");
  const JsonValue* ok = r.find("ok");
  const JsonValue* result = r.find("result");
  const JsonValue* authenticated =
      result != nullptr && result->is_object() ? result->find("authenticated") : nullptr;
  // The reply must carry the id 0 that auth_frame sent. A number held as floating point is turned
  // down before the comparison, so only an integer zero passes.
  const bool id_zero = id != nullptr && id->is_number() &&
                       id->as_number().kind != core::json::Number::Kind::F64 &&
                       id->as_number() == core::json::Number::from_u64(0);
  return id_zero && ok != nullptr && ok->is_bool() && ok->as_bool() && authenticated != nullptr &&
         authenticated->is_bool() && authenticated->as_bool();
}

// Id 0 belongs to this frame alone, since call() numbers its requests from 1. The closing newline
// ends the frame, as both sides exchange whole lines.
std::string auth_frame(const std::string& token) {
  core::json::Writer w;
  w.begin_object();
  w.key("id");
  w.number(0);
  w.key("method");
  w.string("auth");
  w.key("params");
  w.begin_object();
  w.key("token");
  w.string(token);
  w.end_object();
  w.end_object();
  return w.take() + "\n";
}

}  // namespace

std::string control_address(std::string_view text) {
  std::uint16_t port = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  const bool digits_only = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  if (digits_only && ec == std::errc() && end == text.data() + text.size())
    return "127.0.0.1:" + std::string(text);
  return std::string(text);
}

core::Status check_control_target(std::string_view text) {
  const bool digits_only = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  // Relies on control_address changing each valid port: an all-digit text that comes back as it
  // was must be out of range. Empty text and host names pass here and are left to the address
  // resolution.
  if (!digits_only || control_address(text) != text) return core::ok_status();
  return core::make_error("port " + std::string(text) + " is out of range (0 to 65535)");
}

core::Result<std::unique_ptr<ControlClient>> ControlClient::open(std::string address, std::string token,
                                                                 ControlTimeouts timeouts) {
  // The token is checked before a client exists or any network work begins. If connect() then
  // fails, the unique_ptr destroys the client, so a caller only ever receives an authenticated
  // one.
  YXO_TRY(platform::validate_control_token(token));
  std::unique_ptr<ControlClient> client(new ControlClient(std::move(address), std::move(token), timeouts));
  YXO_TRY(client->connect());
  return client;
}

core::Status ControlClient::connect() {
  // The old connection goes first, so each failing return below leaves the client without one.
  connection_.reset();
  // This text is reported only if resolution succeeds with an empty list; a resolution error
  // returns by itself, and each skipped address overwrites pending with its own reason.
  std::string pending = "cannot resolve " + address_;
  YXO_ASSIGN_OR_RETURN(std::vector<platform::ResolvedAddress> resolved,
                       platform::resolve_host_port(address_));
  // The token is a local secret: refuse before connecting anywhere when any
  // address of the name leaves this machine.
  for (const platform::ResolvedAddress& a : resolved) {
    if (!a.loopback) {
      return core::make_error(
          "refusing to send the control token to " + a.text +
          ", which is not a loopback address: the control channel is local to this machine");
    }
  }
  // Addresses are tried in the order they were resolved. A failed connection, an early close or a
  // rejected token moves on to the next one, while an error in writing the frame or reading the
  // reply ends the whole attempt.
  for (const platform::ResolvedAddress& a : resolved) {
    core::Result<platform::TcpStream> stream =
        platform::connect_tcp(a, timeouts_.connect_ms, timeouts_.io_ms);
    if (!stream.ok()) {
      pending = stream.error();
      continue;
    }
    platform::TcpStream s = std::move(stream).value();
    YXO_TRY(s.write_all(auth_frame(token_)));
    YXO_ASSIGN_OR_RETURN(std::string reply, s.read_line(kAuthReplyBytes));
    if (reply.empty()) {
      pending = "control server closed during authentication";
      continue;
    }
    if (!auth_accepted(reply)) {
      pending = "control server rejected authentication";
      continue;
    }
    // Stored only after the server accepted the token, so a connection_ that holds a value has
    // always been authenticated.
    connection_ = std::move(s);
    return core::ok_status();
  }
  return core::make_error(pending);
}

// The third member of each Exchange is what call() bases its retry on: false up to and including a
// failed write, true from the moment the whole line is out.
ControlClient::Exchange ControlClient::exchange(std::string_view line) {
  // A connection that the server has closed since the last call is replaced
  // before anything is sent on it.
  if (connection_ && connection_->peer_gone()) connection_.reset();
  if (!connection_) {
    core::Status connected = connect();
    if (!connected.ok()) return Exchange{{}, connected.error(), false};
  }
  std::string out(line);
  out += '\n';
  core::Status written = connection_->write_all(out);
  if (!written.ok()) return Exchange{{}, written.error(), false};
  core::Result<std::string> reply = connection_->read_line(kMaxReplyBytes);
  if (!reply.ok()) return Exchange{{}, reply.error(), true};
  // An empty line stands for a closed channel. The request had already gone out, so it still
  // counts as delivered.
  if (reply.value().empty()) return Exchange{{}, "control channel closed", true};
  return Exchange{std::move(reply).value(), {}, true};
}

// Unlike call(), this never sends the line a second time. The connection is dropped on failure
// because a late reply left on it would be read as the answer to the next request.
core::Result<std::string> ControlClient::request(std::string_view line) {
  Exchange done = exchange(line);
  if (!done.error.empty()) {
    connection_.reset();
    return core::make_error(done.error);
  }
  return std::move(done.reply);
}

core::Result<JsonValue> ControlClient::call(std::string_view method, JsonValue params) {
  // The number is used up even when the call fails. A retry sends the same line and therefore the
  // same id.
  const std::uint64_t id = next_id_++;
  core::json::Writer w;
  w.begin_object();
  w.key("id");
  w.number(id);
  w.key("method");
  w.string(method);
  w.key("params");
  w.value(params);
  w.end_object();
  const std::string line = w.take();

  // Whether the server may have received the request decides the retry:
  // once the line was written whole it may be running already, so after a
  // failed read (a time-out, a closed channel) it is never sent again; only
  // a failed connection or write is tried once more, on a new connection.
  Exchange done = exchange(line);
  if (!done.error.empty() && !done.delivered) {
    // Dropping the connection makes the second exchange connect and authenticate anew instead of
    // writing to the broken stream.
    connection_.reset();
    done = exchange(line);
  }
  if (!done.error.empty()) {
    connection_.reset();
    return core::make_error("YXO Sheets app at " + address_ + " is not reachable: " + done.error);
  }
  const std::string& text = done.reply;
  core::Result<JsonValue> reply = core::json::parse(core::trim_white_space(text));
  if (!reply.ok()) return core::make_error("bad reply from app: " + reply.error());
  const JsonValue& r = reply.value();
  const JsonValue* ok = r.is_object() ? r.find("ok") : nullptr;
  // Success needs a boolean true in "ok"; a success without a "result" member yields a default
  // JsonValue. Anything else falls through to the error text below.
  if (ok != nullptr && ok->is_bool() && ok->as_bool()) {
    const JsonValue* result = r.find("result");
    return result != nullptr ? *result : JsonValue();
  }
  const JsonValue* error = r.is_object() ? r.find("error") : nullptr;
  if (error != nullptr && error->is_string()) return core::make_error(error->as_string());
  return core::make_error("unknown error");
}

// The address serves both to look up the token and to connect. It is passed on as given: a bare
// port number is expanded by control_address, not here.
core::Result<std::unique_ptr<ControlClient>> connect_to_app(std::string_view address,
                                                            ControlTimeouts timeouts) {
  YXO_ASSIGN_OR_RETURN(std::string token, client_control_token(address));
  return ControlClient::open(std::string(address), std::move(token), timeouts);
}

}  // namespace tabloom::mcp
