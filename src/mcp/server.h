// The MCP server over a byte stream: JSON-RPC 2.0, one message per line.
// The loop frames lines within a size bound, checks each message, hands
// requests and notifications to the method dispatch and writes every reply
// as one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/json.h"
#include "core/result.h"
#include "mcp/backend.h"

namespace tabloom::mcp {

using core::json::JsonValue;

// The largest message, in bytes of its trimmed text ("16 MB").
inline constexpr std::size_t kMaxMessageBytes = std::size_t{16} << 20;

struct RpcError {
  std::int64_t code = 0;
  std::string message;
  static RpcError invalid_params(std::string message) { return {-32602, std::move(message)}; }
  static RpcError internal(std::string message) { return {-32603, std::move(message)}; }
};

using RpcResult = std::variant<JsonValue, RpcError>;

class McpServer {
 public:
  explicit McpServer(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
  Backend& backend() { return *backend_; }

 private:
  std::unique_ptr<Backend> backend_;
};

// The byte streams the loop reads and writes (standard input and output in
// the program, pipes or strings in tests).
class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Up to `size` bytes into `buffer`; 0 at the end of input; an error text.
  virtual core::Result<std::size_t> read(char* buffer, std::size_t size) = 0;
};
class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  // Writes the whole text and flushes it.
  virtual core::Status write_and_flush(std::string_view text) = 0;
};

// A text as input, handed out at most `chunk` bytes per read (tests and
// embedders; lines then cross read boundaries as they do on a pipe).
class TextInput final : public ByteInput {
 public:
  explicit TextInput(std::string text, std::size_t chunk = 65536) : text_(std::move(text)), chunk_(chunk) {}
  core::Result<std::size_t> read(char* buffer, std::size_t size) override;

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

// The replies collected in a text.
class TextOutput final : public ByteOutput {
 public:
  core::Status write_and_flush(std::string_view text) override {
    text_ += text;
    return core::ok_status();
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Runs until the input ends (success) or the first read or write error.
core::Status mcp_read_loop(McpServer& server, ByteInput& input, ByteOutput& output,
                           std::size_t max_message_bytes = kMaxMessageBytes);

// One line (with or without its line feed): the reply text, or none.
std::optional<std::string> mcp_handle_line(McpServer& server, std::string_view line,
                                           std::size_t max_message_bytes = kMaxMessageBytes);
// One message (an object with "jsonrpc": "2.0"): the reply value, or none.
std::optional<JsonValue> mcp_handle_message(McpServer& server, const JsonValue& message);

JsonValue jsonrpc_error_response(JsonValue id, std::int64_t code, std::string_view message);
JsonValue jsonrpc_result_response(JsonValue id, JsonValue result);

// The method dispatch: every request method and notification of the server.
RpcResult mcp_handle_request(McpServer& server, std::string_view method, const JsonValue& params);
void mcp_handle_notification(McpServer& server, std::string_view method);

// Cuts a byte stream into lines without ever holding more than the limit
// (and a few bytes) of one line: leading and trailing Unicode white space
// is dropped as it arrives, a line whose trimmed text outgrows the limit is
// discarded to its end, and UTF-8 is checked on the way.
class LineFramer {
 public:
  explicit LineFramer(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  enum class Status { Text, Blank, TooLarge, NotUtf8 };
  struct Line {
    Status status = Status::Blank;
    std::string text;  // the trimmed text when status is Text
  };

  // Takes bytes up to and including a line feed; returns how many it took
  // and sets `done` when a line ended (then take() gives it).
  std::size_t feed(std::string_view bytes, bool& done);
  // Ends the current line (at a line feed or at the end of input) and resets.
  Line take();
  // No byte of the current line has been seen yet.
  bool empty() const { return !started_; }

 private:
  void code_point(std::string_view bytes, char32_t cp);

  std::size_t max_bytes_;
  std::string body_;           // from the first non-white-space character to the last one
  std::string pending_;        // white space after the body, kept until more text follows
  bool pending_over_ = false;  // the pending white space alone broke the limit
  std::string partial_;        // bytes of an unfinished UTF-8 sequence
  std::size_t need_ = 0;       // continuation bytes still expected
  bool too_large_ = false;
  bool bad_utf8_ = false;
  bool started_ = false;
};

}  // namespace tabloom::mcp
