// The MCP loop: line framing within the size bound, the JSON-RPC envelope
// checks and the response objects.
#include "mcp/server.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "mcp/internal/json_text.h"

namespace tabloom::mcp {

namespace {

// Reads messages as lines from a byte stream and writes one line of JSON for each that calls for a
// reply. mcp_read_loop feeds chunks to LineFramer, which checks UTF-8 and size while it collects,
// then passes complete text through handle_trimmed to mcp_handle_message, where the JSON-RPC
// envelope is checked before a request or notification is dispatched. A bad line yields an error
// reply and the loop goes on; a failed read or write ends it. mcp_handle_line takes the same path
// for a line already in memory.
constexpr std::size_t kReadChunk = 64 * 1024;

// For failures where the request's id is not known or not usable, so a default JsonValue takes its
// place.
JsonValue error_line(std::int64_t code, std::string_view message) {
  return jsonrpc_error_response(JsonValue(), code, message);
}

std::optional<JsonValue> handle_trimmed(McpServer& server, std::string_view text) {
  core::Result<JsonValue> parsed = core::json::parse(text);
  if (!parsed.ok()) return error_line(-32700, "parse error: " + parsed.error());
  JsonValue message = std::move(parsed).value();
  // One member per name, the last one kept, so every later look-up agrees.
  message.order_keys_deep();
  // The protocol's current revision has no batches: an array is one invalid request.
  if (message.is_array()) return error_line(-32600, "batches are not supported: send one request per line");
  return mcp_handle_message(server, message);
}

std::optional<std::string> reply_text(const std::optional<JsonValue>& reply) {
  if (!reply) return std::nullopt;
  return compact_json(*reply);
}

// Length of the UTF-8 sequence a lead byte starts and the range of its
// first continuation byte; 0 for a byte that cannot lead.
struct Lead {
  std::size_t length;
  unsigned char low;
  unsigned char high;
};
// The narrowed ranges shut out overlong forms (E0 80, F0 80), surrogates (ED A0) and values above
// U+10FFFF (F4 90). ED must be tested before the E1 to EF range that contains it.
Lead lead_of(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

// Consumes bytes up to and including the first newline and returns how many it took; the caller
// feeds the rest after take(). State is kept between calls, so a character split across two chunks
// is still joined.
std::size_t LineFramer::feed(std::string_view bytes, bool& done) {
  done = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    started_ = true;
    // After a bad byte the rest of the line is skipped, not decoded. Looking for the plain newline
    // byte is enough, since no multi-byte UTF-8 sequence contains it.
    if (bad_utf8_) {
      if (b == '\n') {
        done = true;
        return i + 1;
      }
      continue;
    }
    if (need_ > 0) {
      const Lead lead = lead_of(static_cast<unsigned char>(partial_[0]));
      const bool first = partial_.size() == 1;
      // Only the first continuation byte has the narrowed range; later ones span 80 to BF. A
      // newline falls below both, so it marks a cut-off sequence as bad and still ends the line.
      const unsigned char low = first ? lead.low : 0x80;
      const unsigned char high = first ? lead.high : 0xBF;
      if (b < low || b > high) {
        bad_utf8_ = true;
        body_.clear();
        pending_.clear();
        if (b == '\n') {
          done = true;
          return i + 1;
        }
        continue;
      }
      partial_ += static_cast<char>(b);
      if (--need_ == 0) {
        std::size_t pos = 0;
        const char32_t cp = core::decode_utf8(partial_, pos);
        code_point(partial_, cp);
        partial_.clear();
      }
      continue;
    }
    if (b < 0x80) {
      code_point(std::string_view(bytes.data() + i, 1), b);
      if (b == '\n') {
        done = true;
        return i + 1;
      }
      continue;
    }
    const Lead lead = lead_of(b);
    if (lead.length == 0) {
      bad_utf8_ = true;
      body_.clear();
      pending_.clear();
      continue;
    }
    partial_.assign(1, static_cast<char>(b));
    need_ = lead.length - 1;
  }
  return bytes.size();
}

// Trims and bounds the line as it arrives. White space before the first text is dropped; later
// white space waits in pending_ and joins body_ only when more text follows, so trailing space
// does not count against the limit. With a limit of 10, 8 bytes of text and 3 spaces set
// pending_over_: the line is still accepted if it ends there and too large if another character
// comes.
void LineFramer::code_point(std::string_view bytes, char32_t cp) {
  if (too_large_) return;
  if (core::is_white_space(cp)) {
    if (body_.empty() || pending_over_) return;
    pending_ += bytes;
    if (body_.size() + pending_.size() > max_bytes_) {
      pending_over_ = true;
      std::string().swap(pending_);
    }
    return;
  }
  if (pending_over_) {
    too_large_ = true;
    // The swap gives the memory back, which clear() need not do.
    std::string().swap(body_);
    return;
  }
  body_ += pending_;
  pending_.clear();
  body_ += bytes;
  if (body_.size() > max_bytes_) {
    too_large_ = true;
    std::string().swap(body_);
  }
}

LineFramer::Line LineFramer::take() {
  Line line;
  // NotUtf8 wins over TooLarge, as bytes are still decoded after the limit is passed. need_ > 0
  // means the input ended inside a character.
  if (bad_utf8_ || need_ > 0) {
    line.status = Status::NotUtf8;
  } else if (too_large_) {
    line.status = Status::TooLarge;
  } else if (body_.empty()) {
    line.status = Status::Blank;
  } else {
    line.status = Status::Text;
    line.text = std::move(body_);
  }
  body_.clear();
  pending_.clear();
  partial_.clear();
  need_ = 0;
  pending_over_ = too_large_ = bad_utf8_ = started_ = false;
  return line;
}

core::Result<std::size_t> TextInput::read(char* buffer, std::size_t size) {
  // Gives 0 once the text is used up, which mcp_read_loop takes as the end of input.
  const std::size_t n = std::min({size, chunk_, text_.size() - pos_});
  text_.copy(buffer, n, pos_);
  pos_ += n;
  return n;
}

JsonValue jsonrpc_error_response(JsonValue id, std::int64_t code, std::string_view message) {
  JsonValue error = JsonValue::object();
  error.set("code", JsonValue(code));
  error.set("message", JsonValue(message));
  JsonValue out = JsonValue::object();
  out.set("error", std::move(error));
  out.set("id", std::move(id));
  out.set("jsonrpc", JsonValue("2.0"));
  return out;
}

JsonValue jsonrpc_result_response(JsonValue id, JsonValue result) {
  JsonValue out = JsonValue::object();
  out.set("id", std::move(id));
  out.set("jsonrpc", JsonValue("2.0"));
  out.set("result", std::move(result));
  return out;
}

std::optional<JsonValue> mcp_handle_message(McpServer& server, const JsonValue& message) {
  if (!message.is_object()) return error_line(-32600, "message must be an object");
  const JsonValue* id = message.find("id");
  const JsonValue* method = message.find("method");
  const JsonValue* params = message.find("params");
  const bool has_method = method != nullptr && method->is_string();
  // A client's response to a request of ours: nothing to answer.
  if (!has_method && (message.find("result") != nullptr || message.find("error") != nullptr)) return std::nullopt;
  // An id of null is refused here, not taken for a notification, which has no id member.
  if (id != nullptr && !id->is_string() && !id->is_number()) {
    return error_line(-32600, "`id` must be a string or number");
  }
  // An integer beyond 64 bits is read as a float that cannot hold it: the
  // reply would carry another number and could not be matched to its
  // request.
  if (id != nullptr && id->is_number() && id->as_number().kind == core::json::Number::Kind::F64 &&
      !(std::fabs(id->as_number().f) < 9007199254740992.0)) {
    // The negated comparison above refuses a NaN as well; a small fraction such as 1.5 passes.
    return error_line(-32600, "`id` must be a string or an integer of at most 64 bits");
  }
  const JsonValue* version = message.find("jsonrpc");
  if (version == nullptr || !version->is_string() || version->as_string() != "2.0") {
    // This comes before the notification branch, so even a message without an id gets a reply when
    // its version is wrong.
    return jsonrpc_error_response(id != nullptr ? *id : JsonValue(), -32600, "`jsonrpc` must be \"2.0\"");
  }
  if (has_method) {
    if (id == nullptr) {
      mcp_handle_notification(server, method->as_string());
      return std::nullopt;
    }
    if (params != nullptr && !params->is_object() && !params->is_null()) {
      return jsonrpc_error_response(*id, -32602, "`params` must be an object");
    }
    RpcResult result =
        mcp_handle_request(server, method->as_string(), params != nullptr ? *params : JsonValue());
    if (RpcError* error = std::get_if<RpcError>(&result)) {
      return jsonrpc_error_response(*id, error->code, error->message);
    }
    return jsonrpc_result_response(*id, std::move(std::get<JsonValue>(result)));
  }
  return jsonrpc_error_response(id != nullptr ? *id : JsonValue(), -32600, "missing `method`");
}

std::optional<std::string> mcp_handle_line(McpServer& server, std::string_view line,
                                           std::size_t max_message_bytes) {
  const std::string_view trimmed = core::trim_white_space(line);
  if (trimmed.empty()) return std::nullopt;
  if (trimmed.size() > max_message_bytes)
    return compact_json(error_line(-32600, "message too large (16 MB max)"));
  return reply_text(handle_trimmed(server, trimmed));
}

core::Status mcp_read_loop(McpServer& server, ByteInput& input, ByteOutput& output,
                           std::size_t max_message_bytes) {
  LineFramer framer(max_message_bytes);
  std::vector<char> buffer(kReadChunk);
  std::size_t have = 0;
  std::size_t pos = 0;
  bool at_end = false;
  for (;;) {
    // Reads again only when the buffer is used up, since one chunk can hold several lines.
    if (pos == have && !at_end) {
      YXO_ASSIGN_OR_RETURN(have, input.read(buffer.data(), buffer.size()));
      pos = 0;
      at_end = have == 0;
    }
    bool done = false;
    if (!at_end) pos += framer.feed(std::string_view(buffer.data() + pos, have - pos), done);
    // A last line without a newline is still answered: take() resets the framer, and the next turn
    // finds it empty and returns.
    if (at_end && framer.empty()) return core::ok_status();
    if (!done && !at_end) continue;
    LineFramer::Line line = framer.take();
    std::optional<std::string> reply;
    switch (line.status) {
      case LineFramer::Status::NotUtf8:
        reply = compact_json(error_line(-32700, "message is not valid UTF-8"));
        break;
      case LineFramer::Status::TooLarge:
        reply = compact_json(error_line(-32600, "message too large (16 MB max)"));
        break;
      case LineFramer::Status::Blank:
        break;
      case LineFramer::Status::Text:
        reply = reply_text(handle_trimmed(server, line.text));
        break;
    }
    if (reply) {
      reply->push_back('\n');
      YXO_TRY(output.write_and_flush(*reply));
    }
  }
}

}  // namespace tabloom::mcp
