// Fuzz target: the MCP server's loop over arbitrary bytes. The input is
// read in small chunks through the line framer with a small size limit;
// every reply must be one line of JSON, and the replies must equal those of
// the per-line handler applied to the same lines (the framer never holds
// more than the limit, the handler holds whole lines).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "fuzz_check.h"
#include "fuzz_util.h"
#include "mcp/server.h"

namespace tabloom::fuzz {
namespace {

using core::json::JsonValue;

constexpr std::size_t kLimit = 48;

// A back-end that runs nothing: every call answers with its own parameters,
// and a method named "fail" fails.
class EchoBackend final : public mcp::Backend {
 public:
  core::Result<JsonValue> call(std::string_view method, JsonValue params) override {
    if (method == "fail") return core::make_error("failed");
    return params;
  }
  bool has_ui() const override { return false; }
  std::string describe() const override { return "echo"; }
};

// What the per-line handler answers for the input, line by line.
std::string expected_replies(std::string_view input) {
  mcp::McpServer server(std::make_unique<EchoBackend>());
  std::string out;
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t end = input.find('\n', start);
    end = end == std::string_view::npos ? input.size() : end + 1;
    const std::string_view line = input.substr(start, end - start);
    start = end;
    std::optional<std::string> reply;
    if (!valid_utf8(line)) {
      reply = R"({"error":{"code":-32700,"message":"message is not valid UTF-8"},"id":null,"jsonrpc":"2.0"})";
    } else {
      reply = mcp::mcp_handle_line(server, line, kLimit);
    }
    if (reply) out += *reply + "\n";
  }
  return out;
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  if (size == 0) return 0;
  // The first byte chooses the read size, so lines cross chunk boundaries.
  const std::size_t chunk = 1 + data[0] % 16;
  const std::string_view input = fuzz::as_text(data + 1, size - 1);
  mcp::McpServer server(std::make_unique<fuzz::EchoBackend>());
  mcp::TextInput in(std::string(input), chunk);
  mcp::TextOutput out;
  const core::Status done = mcp::mcp_read_loop(server, in, out, fuzz::kLimit);
  FUZZ_CHECK(done.ok(), "the loop failed: " << done.error());
  const std::string expected = fuzz::expected_replies(input);
  FUZZ_CHECK(out.text() == expected, "the framed loop and the line handler differ on "
                                      << fuzz::quote_bytes(input) << ": " << fuzz::quote_bytes(out.text()) << " vs "
                                      << fuzz::quote_bytes(expected));
  for (std::string_view rest = out.text(); !rest.empty();) {
    const std::size_t lf = rest.find('\n');
    FUZZ_CHECK(lf != std::string_view::npos, "a reply without its line feed");
    core::Result<core::json::JsonValue> reply = core::json::parse(rest.substr(0, lf));
    FUZZ_CHECK(reply.ok() && (reply.value().is_object() || reply.value().is_array()),
               "a reply that is not one JSON object or array: " << fuzz::quote_bytes(rest.substr(0, lf)));
    rest.remove_prefix(lf + 1);
  }
  return 0;
}
