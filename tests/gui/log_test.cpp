// The program's log: the filter language, the line format, rotation of the
// files and the lines buffered before the file opened.
#include "gui/internal/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

// Entries are split at commas and the spaces around them are ignored. A bare level sets the
// default. An entry whose level is unknown (bogus=loud) or whose target is missing (=info) is
// dropped without failing the parse, so the mixed filter ends with one directive.
TEST(LogFilter, FilterLanguage) {
  const LogFilter debug = LogFilter::parse("debug");
  EXPECT_EQ(debug.default_level, LogLevel::Debug);
  EXPECT_TRUE(debug.directives.empty());
  const LogFilter mixed = LogFilter::parse(" warn , tabloom::print=trace,bogus=loud, =info");
  EXPECT_EQ(mixed.default_level, LogLevel::Warn);
  ASSERT_EQ(mixed.directives.size(), 1u);
  EXPECT_EQ(mixed.directives[0].first, "tabloom::print");
  // A bare target lets through even Trace and covers what lies below it after "::". It stops at
  // that boundary, so tabloom_engine needs the star, which matches by prefix.
  const LogFilter bare = LogFilter::parse("tabloom");
  EXPECT_TRUE(bare.enabled(LogLevel::Trace, "tabloom::graphics"));
  EXPECT_FALSE(bare.enabled(LogLevel::Warn, "tabloom_engine::sample"));
  const LogFilter star = LogFilter::parse("tabloom*");
  EXPECT_TRUE(star.enabled(LogLevel::Trace, "tabloom_engine::sample"));
  const LogFilter nested = LogFilter::parse("tabloom=warn,tabloom::print=debug");
  EXPECT_TRUE(nested.enabled(LogLevel::Debug, "tabloom::print"));
  EXPECT_FALSE(nested.enabled(LogLevel::Debug, "tabloom"));
  const LogFilter standard = LogFilter::parse(kDefaultLogFilter);
  EXPECT_TRUE(standard.enabled(LogLevel::Info, "tabloom::control_server"));
  EXPECT_FALSE(standard.enabled(LogLevel::Info, "sdl"));
  EXPECT_TRUE(standard.enabled(LogLevel::Warn, "sdl"));
}

TEST(LogFormat, TimesAndLines) {
  // Day 11016 is the leap day of 2000, a century year that does have one. In the last case
  // 25449042 ms is 7 h, 4 min, 9 s and 42 ms, which shows the zero padding of each field. The
  // std::int64_t keeps the product from overflowing a 32-bit int.
  EXPECT_EQ(log_time_text(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(log_time_text(std::int64_t{11016} * 86400 * 1000), "2000-02-29T00:00:00.000Z");
  EXPECT_EQ(log_time_text(std::int64_t{19723} * 86400 * 1000 + 25449042), "2024-01-01T07:04:09.042Z");
  // INFO is padded to the five letters of ERROR, so the columns line up. A newline is added only
  // where the message has none at its end; the two here stay two.
  EXPECT_EQ(format_log_line("T", LogLevel::Info, "main", "tabloom", "hello\n\n"),
            "T INFO  [main] tabloom: hello\n\n");
  EXPECT_EQ(format_log_line("T", LogLevel::Error, "?", "x", "m"), "T ERROR [?] x: m\n");
}

TEST(LogFile, BufferedLinesGoFirstAndOverflowIsCounted) {
  test::ScratchDir dir("log-buffer");
  Logger logger(LogFilter::parse("info"), false);
  // The buffer keeps the first 512 lines, 0 to 511, and counts the other 88. With the line about
  // the drop and "after", the file has 514.
  for (int i = 0; i < 600; ++i) logger.log(LogLevel::Info, "t", "line " + std::to_string(i));
  core::Result<std::string> path = logger.open_log_file(dir.str("logs"));
  ASSERT_TRUE(path.ok()) << path.error();
  logger.log(LogLevel::Info, "t", "after");
  const std::string text = test::read_all(path.value());
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 514u);
  EXPECT_NE(lines[511].find("line 511"), std::string::npos);
  EXPECT_EQ(lines[512], "88 earlier log lines were dropped before the log file was opened");
  EXPECT_NE(lines[513].find("after"), std::string::npos);
}

TEST(LogFile, RotationKeepsTwoEarlierRunsAndTheCapStopsWriting) {
  test::ScratchDir dir("log-rotate");
  const std::string folder = dir.str("logs");
  // Each logger is destroyed at the end of its pass, before the next one rotates the files. After
  // four runs, slots 0, 1 and 2 hold runs 4, 3 and 2, and run 1 is gone.
  for (int run = 1; run <= 4; ++run) {
    Logger logger(LogFilter::parse("info"), false);
    ASSERT_TRUE(logger.open_log_file(folder).ok());
    logger.log(LogLevel::Info, "t", "run " + std::to_string(run));
  }
  EXPECT_NE(test::read_all(log_file_path(folder, 0)).find("run 4"), std::string::npos);
  EXPECT_NE(test::read_all(log_file_path(folder, 1)).find("run 3"), std::string::npos);
  EXPECT_NE(test::read_all(log_file_path(folder, 2)).find("run 2"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder + "/tabloom.3.log"));

  Logger capped(LogFilter::parse("info"), false);
  capped.set_limit(200);
  ASSERT_TRUE(capped.open_log_file(dir.str("capped")).ok());
  for (int i = 0; i < 10; ++i) capped.log(LogLevel::Info, "t", "0123456789");
  const std::string text = test::read_all(log_file_path(dir.str("capped"), 0));
  EXPECT_NE(text.find("log file reached 200 bytes; later records go to standard error only\n"),
            std::string::npos);
  // The first and last match being the same place means the cap is announced once, however many
  // records follow.
  EXPECT_EQ(text.find("log file reached"), text.rfind("log file reached"));
}

// The buffer is discarded before the file opens, so opening has no early line to write out.
TEST(LogFile, DiscardedBufferWritesNothing) {
  Logger logger(LogFilter::parse("info"), false);
  logger.log(LogLevel::Info, "t", "early");
  logger.discard_buffer();
  test::ScratchDir dir("log-discard");
  ASSERT_TRUE(logger.open_log_file(dir.str("logs")).ok());
  EXPECT_EQ(test::read_all(log_file_path(dir.str("logs"), 0)), "");
}

}  // namespace
}  // namespace tabloom::gui
