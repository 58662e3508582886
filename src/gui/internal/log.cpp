// The desktop program's log: filter, line format, file rotation and buffer.
#include "gui/internal/log.h"

#include <chrono>
#include <cstdio>

#include "core/unicode.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/file_ops.h"
#include "platform/files.h"

namespace tabloom::gui {

namespace {

// Filters log records, formats each into one line and sends it to standard error and to a file. A
// line goes to the open file, or into a bounded buffer while no file has been opened; once closed_
// is set it goes to standard error only. open_log_file rotates older files and drains the buffer.
// One mutex guards the file, buffer and counters, while the filter is fixed at construction and
// read without it.
thread_local std::string t_thread_name;

std::string_view level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Error:
      return "ERROR";
    case LogLevel::Warn:
      return "WARN";
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Debug:
      return "DEBUG";
    case LogLevel::Trace:
      return "TRACE";
    case LogLevel::Off:
      break;
  }
  return "OFF";
}

std::string_view trim_spaces(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

// Ignores letter case and surrounding spaces. LogFilter::parse relies on nullopt to tell a target
// pattern from a level.
std::optional<LogLevel> parse_log_level(std::string_view text) {
  const std::string t = core::to_ascii_lower(trim_spaces(text));
  if (t == "off") return LogLevel::Off;
  if (t == "error") return LogLevel::Error;
  if (t == "warn") return LogLevel::Warn;
  if (t == "info") return LogLevel::Info;
  if (t == "debug") return LogLevel::Debug;
  if (t == "trace") return LogLevel::Trace;
  return std::nullopt;
}

// Splits at commas. "warn,tabloom*=info" sets default_level to Warn and adds one directive,
// tabloom* at Info; empty text leaves the default, Error.
LogFilter LogFilter::parse(std::string_view text) {
  LogFilter f;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view piece = trim_spaces(text.substr(start, comma - start));
    start = comma + 1;
    if (piece.empty()) continue;
    if (const std::size_t eq = piece.find('='); eq != std::string_view::npos) {
      const std::string_view pattern = trim_spaces(piece.substr(0, eq));
      const std::optional<LogLevel> level = parse_log_level(piece.substr(eq + 1));
      // An empty pattern or unknown level drops just this piece, without an error.
      if (!pattern.empty() && level) f.directives.emplace_back(std::string(pattern), *level);
    } else if (const std::optional<LogLevel> level = parse_log_level(piece)) {
      // With several bare levels, the last one wins.
      f.default_level = *level;
    } else {
      // A bare word that is no level is a pattern, and lets through everything for its targets.
      f.directives.emplace_back(std::string(piece), LogLevel::Trace);
    }
  }
  return f;
}

// A trailing star matches by prefix, so "*" matches every target. Without one, "a" matches "a" and
// "a::b" but not "ab".
bool log_target_matches(std::string_view pattern, std::string_view target) {
  if (!pattern.empty() && pattern.back() == '*')
    return target.substr(0, pattern.size() - 1) == pattern.substr(0, pattern.size() - 1);
  if (target == pattern) return true;
  return target.size() > pattern.size() + 2 && target.substr(0, pattern.size()) == pattern &&
         target.substr(pattern.size(), 2) == "::";
}

LogLevel LogFilter::level_for_target(std::string_view target) const {
  LogLevel level = default_level;
  std::size_t best = 0;
  bool found = false;
  for (const auto& [pattern, l] : directives) {
    if (!log_target_matches(pattern, target)) continue;
    // The longest pattern wins, its star counted, and on equal length the later directive wins. So
    // "tabloom*" beats "tabloom" for the target "tabloom", whatever their order.
    if (!found || pattern.size() >= best) {
      best = pattern.size();
      level = l;
      found = true;
    }
  }
  return level;
}

bool LogFilter::enabled(LogLevel level, std::string_view target) const {
  const LogLevel limit = level_for_target(target);
  // Levels are declared from Off to Trace, so a smaller value is more severe: a limit of Warn
  // passes Error and Warn.
  return level != LogLevel::Off && limit != LogLevel::Off && level <= limit;
}

std::string log_time_text(std::int64_t ms) {
  // Times before 1970 are shown as its first instant, which keeps the divisions and remainders
  // below from going negative.
  if (ms < 0) ms = 0;
  const std::int64_t secs = ms / 1000;
  const std::int64_t days = secs / 86400;
  const std::int64_t rest = secs % 86400;
  // The civil date of a day count (era method).
  const std::int64_t z = days + 719468;
  // Years are counted from March here, so a leap day falls at the end of a year. Day 0 gives z
  // 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, hence 1 January; the added year for
  // January and February makes 1969 into 1970.
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  std::string y = std::to_string(year);
  while (y.size() < 4) y.insert(y.begin(), '0');
  std::string millis = std::to_string(ms % 1000);
  while (millis.size() < 3) millis.insert(millis.begin(), '0');
  return y + "-" + two(month) + "-" + two(day) + "T" + two(static_cast<int>(rest / 3600)) + ":" +
         two(static_cast<int>(rest % 3600 / 60)) + ":" + two(static_cast<int>(rest % 60)) + "." + millis +
         "Z";
}

std::string format_log_line(std::string_view time, LogLevel level, std::string_view thread,
                            std::string_view target, std::string_view message) {
  // Removes one line feed, since the line gets its own; line feeds within the message stay.
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  std::string name(level_name(level));
  name.resize(5, ' ');
  std::string line;
  line.reserve(time.size() + target.size() + message.size() + 32);
  line.append(time).append(" ").append(name).append(" [").append(thread).append("] ");
  line.append(target).append(": ").append(message).append("\n");
  return line;
}

std::string log_file_path(const std::string& folder, int generation) {
  return folder +
         (generation == 0 ? std::string("/tabloom.log") : "/tabloom." + std::to_string(generation) + ".log");
}

void set_log_thread_name(std::string name) { t_thread_name = std::move(name); }

void Logger::log(LogLevel level, std::string_view target, std::string_view message) {
  if (!enabled(level, target)) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::string line = format_log_line(
      log_time_text(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()), level,
      t_thread_name.empty() ? std::string_view("?") : std::string_view(t_thread_name), target, message);
  // Runs before the lock is taken, so threads may appear here in another order than in the file. A
  // failed write is ignored.
  if (echo_) (void)platform::write_all(platform::StandardStream::Err, line);
  std::lock_guard<std::mutex> lock(mutex_);
  write_line(line);
}

// The caller holds mutex_.
void Logger::write_line(const std::string& line) {
  if (file_) {
    write_to_file(line);
  } else if (!closed_) {
    // A full buffer keeps the earliest lines and only counts the later ones; the count stops at
    // its maximum rather than wrapping to zero.
    if (buffer_.size() < kLogBufferLines)
      buffer_.push_back(line);
    else if (dropped_ != UINT64_MAX)
      ++dropped_;
  }
}

void Logger::write_to_file(const std::string& line) {
  if (closed_ || !file_) return;
  const std::uint64_t total = written_ + line.size();
  std::string out = line;
  // A line that would pass the limit is replaced by a closing notice. With a limit of 100 and 90
  // written, 10 bytes still fit but 11 do not.
  if (total > limit_) {
    closed_ = true;
    out = "log file reached " + std::to_string(limit_) + " bytes; later records go to standard error only\n";
  } else {
    written_ = total;
  }
  // After a failed write the file is given up, and no later line tries it again.
  if (!platform::write_all(*file_, out).ok()) {
    file_.reset();
    closed_ = true;
  }
}

core::Result<std::string> Logger::open_log_file(const std::string& folder) {
  // Held to the end, so no other thread's record gets in ahead of the buffered ones. Calling log()
  // from here would lock the mutex twice.
  std::lock_guard<std::mutex> lock(mutex_);
  auto failed = [&](const std::string& why) {
    buffer_.clear();
    dropped_ = 0;
    closed_ = true;
    return core::Result<std::string>(core::make_error(folder + ": " + why));
  };
  core::Status made = platform::create_private_dir(folder);
  if (!made.ok()) return failed(made.error());
  // The older file moves first; the other way round, the newest log would be carried on to
  // generation 2. A missing file is normal on early runs.
  for (int from : {1, 0}) {
    const int err = platform::rename_path(log_file_path(folder, from), log_file_path(folder, from + 1));
    if (err != 0 && err != platform::no_such_file_error()) return failed(platform::error_text(err));
  }
  const std::string path = log_file_path(folder, 0);
  platform::OpenOutcome created = platform::create_truncated(path);
  if (!created.ok()) return failed(platform::error_text(created.error));
  file_ = std::move(created.handle);
  written_ = 0;
  // Must come before the buffered lines are written, because write_to_file does nothing while
  // closed_ is set.
  closed_ = false;
  std::vector<std::string> waiting = std::move(buffer_);
  buffer_.clear();
  for (const std::string& line : waiting) write_to_file(line);
  // Comes after the buffered lines because the dropped ones were logged later than those.
  if (dropped_ != 0) {
    write_to_file(std::to_string(dropped_) +
                  " earlier log lines were dropped before the log file was opened\n");
    dropped_ = 0;
  }
  return path;
}

void Logger::discard_buffer() {
  std::lock_guard<std::mutex> lock(mutex_);
  buffer_.clear();
  dropped_ = 0;
  closed_ = true;
}

void Logger::set_limit(std::uint64_t limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  limit_ = limit;
}

Logger& program_logger() {
  // Never freed: detached threads (the control server's) may still log
  // while the process ends.
  static Logger* logger = [] {
    std::optional<std::string> text = platform::env_var("TABLOOM_LOG");
    // An unset, blank or badly encoded variable selects the default filter.
    const bool usable = text && core::is_valid_utf8(*text) && !trim_spaces(*text).empty();
    return new Logger(LogFilter::parse(usable ? *text : kDefaultLogFilter));
  }();
  return *logger;
}

void log_record(LogLevel level, std::string_view target, std::string_view message) {
  program_logger().log(level, target, message);
}

}  // namespace tabloom::gui
