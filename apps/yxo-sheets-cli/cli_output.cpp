// Line writers, JSON text and value texts of the command line.
#include "cli_output.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/json.h"

namespace tabloom::cli {

using core::json::JsonValue;

// Set by write_cli_stdout when a write meets a broken pipe. Besides the printers here, the range
// printers return its negation from their cell visitors, so a closed pipe also ends the walk over
// the cells.
std::atomic<bool> stdout_closed{false};
std::atomic<bool> stderr_closed{false};

namespace {

// Nesting below this depth is printed as text lines; deeper arrays inside a
// row are shown as their JSON (the engine never returns such values).
constexpr int kMaxValueTextDepth = 8;

// Sorts a copy, since order_keys_deep reorders the value in place and the caller's value is const.
std::string json_text(const JsonValue& value, core::json::Layout layout) {
  JsonValue ordered = value;
  ordered.order_keys_deep();
  return core::json::to_string(ordered, layout, 2);
}

// Declared ahead because array_text and value_text call each other.
std::string value_text(const JsonValue& value, int depth);

// One line per element, the cells of an inner array joined by TAB: [[1,2],[3]] gives "1", TAB,
// "2", line feed, "3".
std::string array_text(const JsonValue& value, int depth) {
  std::string out;
  bool first_line = true;
  for (const JsonValue& element : value.items()) {
    // A flag, not a test for empty output: a first element of null adds no text, yet [null,5] must
    // still start with a line feed.
    if (!first_line) out += '\n';
    first_line = false;
    if (!element.is_array()) {
      out += value_text(element, depth + 1);
      continue;
    }
    bool first_cell = true;
    for (const JsonValue& cell : element.items()) {
      if (!first_cell) out += '\t';
      first_cell = false;
      out += value_text(cell, depth + 1);
    }
  }
  return out;
}

std::string value_text(const JsonValue& value, int depth) {
  switch (value.kind()) {
    case JsonValue::Kind::Null:
      return {};
    case JsonValue::Kind::Bool:
      return value.as_bool() ? "TRUE" : "FALSE";
    case JsonValue::Kind::Number:
      return format_cli_number(value.as_number().as_f64());
    case JsonValue::Kind::String:
      return value.as_string();
    case JsonValue::Kind::Array:
      // Bounds the recursion with array_text, which passes depth + 1 for each cell.
      if (depth >= kMaxValueTextDepth) return cli_compact_json(value);
      return array_text(value, depth);
    case JsonValue::Kind::Object:
      // An "error" member that is not a string falls through to the JSON form.
      if (const JsonValue* error = value.find("error"); error != nullptr && error->is_string()) {
        return error->as_string();
      }
      return cli_compact_json(value);
  }
  return {};
}

}  // namespace

WriteOutcome cli_println(std::string_view message) {
  std::string line(message);
  line += '\n';
  return write_all(Stream::Out, line);
}

WriteOutcome cli_eprintln(std::string_view message) {
  std::string line(message);
  line += '\n';
  return write_all(Stream::Err, line);
}

void write_cli_stdout(const WriteOutcome& failure) {
  if (failure.kind == WriteOutcome::Kind::BrokenPipe) {
    stdout_closed = true;
    return;
  }
  if (!stderr_closed) {
    const WriteOutcome err = cli_eprintln("yxo-sheets-cli: can't write to stdout: " + failure.description);
    // On a broken pipe this returns and the exit below still ends the process; on other errors it
    // exits itself, also with 1.
    if (!err.ok()) write_cli_stderr(err);
  }
  exit_now(1);
}

void write_cli_stderr(const WriteOutcome& failure) {
  if (failure.kind == WriteOutcome::Kind::BrokenPipe) {
    stderr_closed = true;
    return;
  }
  exit_now(1);
}

// Writes at once, so lines still gathered in an OutputLines come out after this one unless it is
// flushed first.
void print_out(std::string_view line, bool json) {
  if (stdout_closed) return;
  const WriteOutcome outcome =
      platform::is_terminal(Stream::Out) ? cli_println(terminal_safe_text(line, json)) : cli_println(line);
  if (!outcome.ok()) write_cli_stdout(outcome);
}

void print_err(std::string_view line) {
  if (stderr_closed) return;
  // Messages quote file names and texts from workbooks as given: on a
  // terminal their control characters are shown escaped.
  const WriteOutcome outcome =
      platform::is_terminal(Stream::Err) ? cli_eprintln(terminal_safe_text(line)) : cli_eprintln(line);
  if (!outcome.ok()) write_cli_stderr(outcome);
}

std::string terminal_safe_text(std::string_view text, bool json) {
  static constexpr char kHex[] = "0123456789abcdef";
  auto escaped = [&](std::string& out, unsigned code, bool c1) {
    out += json || c1 ? "\\u00" : "\\x";
    out += kHex[code >> 4];
    out += kHex[code & 15];
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
      escaped(out, byte, false);
    } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      escaped(out, static_cast<unsigned char>(text[++i]), true);
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace {

// What OutputLines gathers before it writes.
constexpr std::size_t kOutputChunk = 256 * 1024;

}  // namespace

OutputLines::OutputLines() : terminal_(platform::is_terminal(Stream::Out)) {}

// This flush can end the process with exit code 1, through write_cli_stdout.
OutputLines::~OutputLines() { flush(); }

void OutputLines::add(std::string_view line) {
  if (stdout_closed) return;
  if (terminal_) {
    pending_ += terminal_safe_text(line);
  } else {
    pending_ += line;
  }
  pending_ += '\n';
  if (pending_.size() >= kOutputChunk) flush();
}

void OutputLines::flush() {
  if (pending_.empty()) return;
  if (!stdout_closed) {
    const WriteOutcome outcome = write_all(Stream::Out, pending_);
    if (!outcome.ok()) write_cli_stdout(outcome);
  }
  // Cleared even when the write failed, so the same text is never tried again.
  pending_.clear();
}

std::string cli_compact_json(const JsonValue& value) { return json_text(value, core::json::Layout::Compact); }

std::string cli_pretty_json(const JsonValue& value) { return json_text(value, core::json::Layout::Pretty); }

std::string format_cli_value(const JsonValue& value) { return value_text(value, 0); }

std::string format_cli_number(double x) {
  // The bound keeps the cast within the range of int64, and going through an integer turns -0.0
  // into "0".
  if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 1e15) {
    return std::to_string(static_cast<std::int64_t>(x));
  }
  if (!std::isfinite(x)) {
    char buffer[16];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, r.ptr);
  }
  // The shortest digits that read back as x, from the scientific form, then
  // written out without an exponent: fixed notation itself would print every
  // digit of a large binary value (2^70 as ...303424 instead of ...300000).
  char buffer[32];
  // The longest shortest form of a double takes 24 characters, so the buffer suffices.
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
  const std::string_view sci(buffer, static_cast<std::size_t>(r.ptr - buffer));
  const std::size_t e_at = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_at);
  int exponent = 0;
  // from_chars accepts a minus but no leading plus, so the plus is skipped.
  std::from_chars(sci.data() + e_at + 1 + (sci[e_at + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  std::string out;
  if (mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  // digits d1 d2 ... dn stand for d1.d2...dn times 10^exponent.
  const int point = exponent + 1;  // digits before the decimal point
  const auto n = static_cast<int>(digits.size());
  // 0.00125 is 1.25e-03: digits 125, point -2, so two zeros go between "0." and the digits.
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    // 1.5e+15 has digits 15 and point 16, so 14 zeros follow.
    out.append(static_cast<std::size_t>(point - n), '0');
  } else {
    // 12.5 is 1.25e+01: point 2 splits 125 into 12 and 5. Here point lies between 1 and n - 1, so
    // both sides hold a digit.
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

// With a comma as delimiter, a"b becomes "a""b", while an empty text stays empty and unquoted.
std::string cli_csv_field(std::string_view text, char delimiter) {
  if (text.find_first_of(std::string{delimiter, '"', '\r', '\n'}) == std::string_view::npos) {
    return std::string(text);
  }
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace tabloom::cli
