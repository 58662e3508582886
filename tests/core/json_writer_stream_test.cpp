// The writer into a sink: the same bytes as into a string whatever the chunk
// size, never more than a chunk (or one value) held between hand-overs, a
// refusal that stops the hand-overs and is reported by finish(), and the
// whole numbers written by the fast path exactly as their digits read.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/json.h"

namespace tabloom::core::json {
namespace json_writer_stream_test {
namespace {

// Keeps every chunk handed over; refuses the chunk numbered `refuse_at` (from 0).
class RecordingSink final : public Sink {
 public:
  explicit RecordingSink(std::size_t refuse_at = SIZE_MAX) : refuse_at_(refuse_at) {}
  bool write(std::string_view bytes) override {
    const std::size_t index = chunks.size();
    chunks.emplace_back(bytes);
    return index != refuse_at_;
  }
  std::string joined() const {
    std::string all;
    for (const std::string& c : chunks) all += c;
    return all;
  }
  std::vector<std::string> chunks;

 private:
  std::size_t refuse_at_;
};

// A document with every kind of token, deep nesting, escapes, long strings
// and numbers of many forms.
void write_sample(Writer& w) {
  w.begin_object();
  w.key("empty_object");
  w.begin_object();
  w.end_object();
  w.key("empty_array");
  w.begin_array();
  w.end_array();
  w.key("quote\"key\n");
  w.string(std::string(3000, 'x') + "\t\x01\xC3\xA9\xFF");
  w.key("numbers");
  w.begin_array();
  for (int i = -50; i < 50; ++i) {
    w.number(i * 1.25);
    w.number(static_cast<std::int64_t>(i) * std::int64_t{1000000007});
    w.number(static_cast<std::uint64_t>(i + 50));
    w.number(std::ldexp(1.0, i * 10));
  }
  w.null();
  w.boolean(true);
  w.boolean(false);
  w.end_array();
  w.key("deep");
  for (int d = 0; d < 200; ++d) {  // deeper than one run of indentation
    w.begin_array();
    w.begin_object();
    w.key("d");
  }
  w.number(7);
  for (int d = 0; d < 200; ++d) {
    w.end_object();
    w.end_array();
  }
  w.end_object();
}

std::string in_memory(Layout layout) {
  Writer w(layout, 2);
  write_sample(w);
  return w.take();
}

TEST(JsonWriterStream, EveryChunkSizeGivesTheInMemoryBytes) {
  for (Layout layout : {Layout::Pretty, Layout::Compact}) {
    const std::string expected = in_memory(layout);
    for (std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7},
                              std::size_t{4096}, Writer::kDefaultChunk}) {
      RecordingSink sink;
      Writer w(sink, layout, 2, chunk);
      write_sample(w);
      // A document within one chunk is handed over whole, by finish().
      if (expected.size() < chunk) {
        EXPECT_TRUE(sink.chunks.empty());
      }
      ASSERT_TRUE(w.finish());
      EXPECT_TRUE(w.str().empty());
      EXPECT_EQ(sink.joined(), expected) << "chunk " << chunk;
      // Hand-overs are never empty; a chunk only runs past its size by the
      // one token that crossed it (the 3,000-byte string at most).
      for (const std::string& c : sink.chunks) {
        EXPECT_FALSE(c.empty());
        EXPECT_LT(c.size(), std::max<std::size_t>(chunk, 1) + 3100) << "chunk " << chunk;
      }
      if (chunk == 1) {
        EXPECT_GT(sink.chunks.size(), 1000u);
      }
    }
  }
}

TEST(JsonWriterStream, ARefusedChunkStopsTheHandOversAndFails) {
  const std::string expected = in_memory(Layout::Pretty);
  RecordingSink sink(/*refuse_at=*/3);
  Writer w(sink, Layout::Pretty, 2, 64);
  write_sample(w);
  EXPECT_TRUE(w.failed());
  EXPECT_FALSE(w.finish());
  // Nothing after the refused chunk reached the sink; what did is the
  // document's start.
  ASSERT_EQ(sink.chunks.size(), 4u);
  const std::string got = sink.joined();
  EXPECT_EQ(expected.compare(0, got.size(), got), 0);
  EXPECT_TRUE(w.str().empty() || w.str().size() < 64 + 3100);  // dropped, not piled up
}

TEST(JsonWriterStream, AWriterWithoutASinkFinishesAndKeepsItsText) {
  Writer w(Layout::Compact);
  w.begin_array();
  w.number(1.0);
  w.end_array();
  EXPECT_TRUE(w.finish());
  EXPECT_FALSE(w.failed());
  EXPECT_EQ(w.str(), "[1.0]");
}

// Whole numbers below 2^53 take a shortcut; their text must be the exact
// integer (as fixed notation spells it) followed by ".0", with the sign.
TEST(JsonWriterStream, WholeNumbersAreWrittenAsTheirExactDigits) {
  std::mt19937_64 rng(43);
  std::vector<double> values = {0.0,
                                1.0,
                                9.0,
                                10.0,
                                1e15,
                                999999999999999.0,
                                1e15 + 1,
                                4503599627370497.0,
                                9007199254740991.0,
                                9007199254740992.0};
  for (int k = 0; k < 20000; ++k) {
    const int bits = static_cast<int>(rng() % 54);
    values.push_back(std::floor(std::ldexp(static_cast<double>(rng() >> 11), bits - 53)));
  }
  for (double v : values) {
    for (double x : {v, -v}) {
      char buf[400];
      char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed).ptr;
      const std::string expected = (std::signbit(x) ? "-" : "") + std::string(buf, end) + ".0";
      ASSERT_EQ(format_f64(x), expected);
    }
  }
}

}  // namespace
}  // namespace json_writer_stream_test
}  // namespace tabloom::core::json
