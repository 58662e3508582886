// The desktop program's log: records with a level and a target, filtered,
// written as one line each to standard error and to "tabloom.log" in the
// settings folder's "logs" folder (two earlier runs kept, 16 MiB cap), with
// the records made before the file opened buffered and written first.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "platform/confined_open.h"

namespace tabloom::gui {

enum class LogLevel : std::uint8_t { Off, Error, Warn, Info, Debug, Trace };

std::optional<LogLevel> parse_log_level(std::string_view text);

struct LogFilter {
  LogLevel default_level = LogLevel::Error;
  std::vector<std::pair<std::string, LogLevel>> directives;  // pattern, level, in written order

  static LogFilter parse(std::string_view text);
  LogLevel level_for_target(std::string_view target) const;
  bool enabled(LogLevel level, std::string_view target) const;
};

inline constexpr std::string_view kDefaultLogFilter = "warn,tabloom*=info";
inline constexpr std::size_t kLogBufferLines = 512;
inline constexpr std::uint64_t kLogFileLimit = 16'777'216;

bool log_target_matches(std::string_view pattern, std::string_view target);
// "2026-03-05T07:04:09.042Z" for milliseconds since 1970.
std::string log_time_text(std::int64_t ms_since_epoch);
// Time, level padded to five, "[thread] ", target, ": ", message, line feed.
std::string format_log_line(std::string_view time, LogLevel level, std::string_view thread,
                            std::string_view target, std::string_view message);
// "tabloom.log" for generation 0, "tabloom.{n}.log" otherwise.
std::string log_file_path(const std::string& folder, int generation);

// The name this thread's records show ("main", "control" ...); "?" unset.
void set_log_thread_name(std::string name);

class Logger {
 public:
  explicit Logger(LogFilter filter, bool echo = true) : filter_(std::move(filter)), echo_(echo) {}

  bool enabled(LogLevel level, std::string_view target) const { return filter_.enabled(level, target); }
  void log(LogLevel level, std::string_view target, std::string_view message);
  // Rotates the folder's files and attaches a new current file; the
  // buffered lines go to it first. Error: "{folder}: {system error}".
  core::Result<std::string> open_log_file(const std::string& folder);
  // No file will come: records go to standard error only.
  void discard_buffer();
  // For tests: a byte cap other than 16 MiB.
  void set_limit(std::uint64_t limit);

 private:
  void write_line(const std::string& line);
  void write_to_file(const std::string& line);

  LogFilter filter_;
  bool echo_ = true;
  std::mutex mutex_;
  std::optional<platform::FileHandle> file_;
  std::vector<std::string> buffer_;
  std::uint64_t dropped_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t limit_ = kLogFileLimit;
  bool closed_ = false;
};

// The program's logger: made on the first call with the filter of
// TABLOOM_LOG (or the default), then the same one.
Logger& program_logger();
void log_record(LogLevel level, std::string_view target, std::string_view message);

}  // namespace tabloom::gui
