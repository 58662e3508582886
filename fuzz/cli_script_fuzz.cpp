// Fuzz target: one line of a command-line script (or a --cmd value). A line
// reads as nothing (blank or a comment), as a command, or as an error; a
// command read from the short form "id {json}" reads again, written in the
// JSON object form, as the same command, and the other way round.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli.h"
#include "core/json.h"
#include "core/unicode.h"
#include "fuzz_check.h"
#include "fuzz_util.h"

namespace tabloom::fuzz {
namespace {

using cli::JsonCommand;
using core::json::JsonValue;

bool same_command(const JsonCommand& a, const JsonCommand& b) { return a.id == b.id && a.params == b.params; }

// The object form of a command.
std::string object_line(const JsonCommand& command) {
  JsonValue object = JsonValue::object();
  object.set("command", JsonValue(command.id));
  object.set("params", command.params);
  return core::json::to_string(object);
}

// The short form; none when the id cannot stand in it.
std::optional<std::string> short_line(const JsonCommand& command) {
  const std::string_view id = command.id;
  if (id.empty() || id.find_first_of("= \t") != std::string_view::npos || id.front() == '{' ||
      id.front() == '#' || id.starts_with("//") || core::trim_white_space(id).size() != id.size()) {
    return std::nullopt;
  }
  return command.id + " " + core::json::to_string(command.params);
}

void check_line(std::string_view line) {
  const core::Result<std::optional<JsonCommand>> read = cli::parse_json_command(line);
  const std::string_view trimmed = core::trim_white_space(line);
  const bool comment = trimmed.empty() || trimmed.front() == '#' || trimmed.starts_with("//");
  if (!read.ok()) {
    FUZZ_CHECK(!comment, "a comment refused: " << quote_bytes(line));
    FUZZ_CHECK(!read.error().empty(), "an empty refusal for " << quote_bytes(line));
    return;
  }
  FUZZ_CHECK(read.value().has_value() == !comment, quote_bytes(line));
  if (!read.value()) return;
  const JsonCommand& command = *read.value();

  const std::string as_object = object_line(command);
  const core::Result<std::optional<JsonCommand>> from_object = cli::parse_json_command(as_object);
  FUZZ_CHECK(from_object.ok() && from_object.value() && same_command(*from_object.value(), command),
             quote_bytes(line) << " written as " << quote_bytes(as_object) << " reads otherwise");

  if (const std::optional<std::string> as_short = short_line(command)) {
    const core::Result<std::optional<JsonCommand>> from_short = cli::parse_json_command(*as_short);
    FUZZ_CHECK(from_short.ok() && from_short.value() && same_command(*from_short.value(), command),
               quote_bytes(line) << " written as " << quote_bytes(*as_short) << " reads otherwise");
  }
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view input = fuzz::as_text(data, size);
  // Scripts are UTF-8 and reach the reader one line at a time.
  if (!fuzz::valid_utf8(input) || input.find('\n') != std::string_view::npos) return 0;
  fuzz::check_line(input);
  return 0;
}
