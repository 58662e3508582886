// Output of the command line: line writes to standard output and standard
// error under one broken-pipe rule, JSON text, and the text forms of values,
// numbers and CSV fields.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "console.h"

namespace tabloom::core::json {
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::cli {

// Set once the stream reported a broken pipe; never cleared. Every print
// to a stream is skipped while its flag is set.
extern std::atomic<bool> stdout_closed;
extern std::atomic<bool> stderr_closed;

// The message and a line feed, written in one piece; the flags are left alone.
WriteOutcome cli_println(std::string_view message);
WriteOutcome cli_eprintln(std::string_view message);

// The failure rules of a write. Standard output: a broken pipe sets
// stdout_closed and the program carries on; any other error is reported on
// standard error and ends the process with exit code 1. Standard error: a
// broken pipe sets stderr_closed; any other error ends the process with 1.
void write_cli_stdout(const WriteOutcome& failure);
void write_cli_stderr(const WriteOutcome& failure);

// Prints a line when the stream is still open, applying its failure rule.
// Both streams carry texts from workbooks and file names: on a terminal
// their control characters are escaped (terminal_safe_text; `json` for a
// line of JSON text), to files and pipes they go byte for byte.
void print_out(std::string_view line, bool json = false);
void print_err(std::string_view line);

// The text with the characters a terminal would act on written as escapes:
// C0 controls other than TAB and LF, and DEL, as "\x1b"; C1 controls as
// "\u009b". In JSON form (`json`) every one of them as "\u001b", which keeps
// the text valid JSON (the writer already escapes C0 controls so). Valid
// UTF-8 is assumed; other bytes pass unchanged.
std::string terminal_safe_text(std::string_view text, bool json = false);

// Lines to standard output gathered into large writes, for output of many
// lines (a range of cells): escaped on a terminal as print_out escapes them.
// Nothing is written once standard output has closed.
class OutputLines {
 public:
  OutputLines();
  ~OutputLines();
  OutputLines(const OutputLines&) = delete;
  OutputLines& operator=(const OutputLines&) = delete;
  // The line and a line feed.
  void add(std::string_view line);
  // Writes what is gathered (also done by the destructor).
  void flush();

 private:
  bool terminal_;
  std::string pending_;
};

// Compact JSON (no spaces), object members in ascending byte order of keys.
std::string cli_compact_json(const core::json::JsonValue& value);
// Two-space indented JSON, one member or element per line, ": " after keys,
// members in ascending byte order of keys; no final line feed.
std::string cli_pretty_json(const core::json::JsonValue& value);

// The text of a value as the engine returns it: null empty, booleans
// TRUE/FALSE, numbers by format_cli_number, texts themselves, arrays one
// line per row with cells joined by TAB, an error object its error text,
// any other object its compact JSON.
std::string format_cli_value(const core::json::JsonValue& value);
// Integers below 1e15 in magnitude as their digits (negative zero "0");
// anything else as the shortest text that reads back the same, without
// an exponent.
std::string format_cli_number(double x);
// The text quoted (inner quotes doubled) when it holds the delimiter, a
// double quote, CR or LF; otherwise unchanged.
std::string cli_csv_field(std::string_view text, char delimiter);

}  // namespace tabloom::cli
