// TextSource: the streaming pull reader over JSON text. Error texts and the
// position each error reports follow one strict reader's conventions: an
// error met after consuming input points at the last consumed byte, one met
// at a character that was only looked at points at that character.
#include <algorithm>
#include <cassert>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <pthread.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/json.h"
#include "core/ascii.h"
#include "core/unicode.h"

namespace tabloom::core::json {

namespace {

constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kExpectedValue = "expected value";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kControlChar = "control character (\\u0000-\\u001F) found while parsing a string";


int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Word-at-a-time tests on eight bytes of text (any byte order).
constexpr std::uint64_t kOnes8 = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits8 = 0x8080808080808080ULL;
#if !defined(__SSE2__)
constexpr std::uint64_t kSpaces8 = kOnes8 * ' ';
#endif

std::uint64_t load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// True when some byte of `w` is zero (exact: no false positives).
constexpr bool has_zero_byte(std::uint64_t w) { return ((w - kOnes8) & ~w & kHighBits8) != 0; }

// True when some byte is '"', '\\' or below 0x20: where a string's plain run ends.
constexpr bool ends_plain_run(std::uint64_t w) {
  const bool control = ((w - kOnes8 * 0x20) & ~w & kHighBits8) != 0;
  return control || has_zero_byte(w ^ (kOnes8 * '"')) || has_zero_byte(w ^ (kOnes8 * '\\'));
}

// The line feeds among `n` bytes: sixteen at a time where the processor
// compares vectors (each match subtracts one from a byte counter, summed
// before any counter could wrap), else eight at a time.
std::size_t count_newlines(const char* p, std::size_t n) {
  std::size_t count = 0;
  std::size_t k = 0;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  while (n - k >= 16) {
    __m128i counters = _mm_setzero_si128();
    for (int round = 0; round < 255 && n - k >= 16; ++round, k += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(bytes, feed));
    }
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#else
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  for (; n - k >= 8; k += 8) {
    const std::uint64_t t = load8(p + k) ^ (kOnes8 * '\n');
    // 0x80 in each byte that was a line feed, nothing elsewhere.
    const std::uint64_t feeds = ~(((t & kLow7) + kLow7) | t | kLow7);
    count += static_cast<std::size_t>(((feeds >> 7) * kOnes8) >> 56);
  }
#endif
  for (; k < n; ++k) count += p[k] == '\n' ? 1 : 0;
  return count;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    // ASCII, the common case, eight bytes at a time.
    while (end - p >= 8 && (load8(reinterpret_cast<const char*>(p)) & kHighBits8) == 0) p += 8;
    if (p == end) break;
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (static_cast<std::size_t>(end - p) < len) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k)
      if (p[k] < 0x80 || p[k] > 0xBF) return false;
    p += len;
  }
  return true;
}

}  // namespace

// Threads that read runs of members for one source, started at its first
// runs and kept until it goes, so that each batch of runs starts none.
class RunThreads {
 public:
  RunThreads() = default;
  RunThreads(const RunThreads&) = delete;
  RunThreads& operator=(const RunThreads&) = delete;
  ~RunThreads() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (pthread_t thread : threads_) pthread_join(thread, nullptr);
  }

  // Calls work(i) for every i below `count`: 0 on this thread, the others on
  // the threads (this one takes what no thread could be started for), and
  // returns once every call returned.
  void run(std::size_t count, const std::function<void(std::size_t)>& work) {
    while (threads_.size() + 1 < count) {
      pthread_t thread;
      if (pthread_create(&thread, nullptr, &RunThreads::thread_main, this) != 0) break;
      threads_.push_back(thread);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      work_ = &work;
      next_ = 1;
      count_ = count;
      done_ = 1;
    }
    wake_.notify_all();
    work(0);
    std::unique_lock<std::mutex> lock(mutex_);
    while (next_ < count_) {
      const std::size_t i = next_++;
      lock.unlock();
      work(i);
      lock.lock();
      ++done_;
    }
    finished_.wait(lock, [&] { return done_ == count_; });
    work_ = nullptr;
  }

 private:
  static void* thread_main(void* self) {
    static_cast<RunThreads*>(self)->serve();
    return nullptr;
  }
  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || (work_ != nullptr && next_ < count_); });
      if (stop_) return;
      const std::size_t i = next_++;
      const std::function<void(std::size_t)>& work = *work_;
      lock.unlock();
      work(i);
      lock.lock();
      if (++done_ == count_) finished_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::size_t next_ = 0;   // the next run to take
  std::size_t count_ = 0;  // runs in the batch
  std::size_t done_ = 0;   // runs of the batch read
  bool stop_ = false;
  std::vector<pthread_t> threads_;
};

struct TextSource::Impl {
  // The text at hand: the byte at absolute offset `base` is buf[0], and the
  // bytes up to the absolute offset `limit` are present. Positions are
  // absolute, so a refill never moves them.
  const char* buf;
  std::size_t base = 0;
  std::size_t limit;
  std::size_t pos = 0;
  // Bytes from `mark` on stay at hand across refills: the token being read
  // looks back at them. It follows each token's start.
  std::size_t mark = 0;
  ChunkReader* reader = nullptr;  // null once the text is whole at hand
  std::string storage;            // the window of a streamed text
  std::size_t chunk = 0;
  // Lines of the bytes already dropped, for error positions.
  std::size_t dropped_lines = 0;
  std::size_t dropped_line_start = 0;
  // The line feeds of [counted_from, counted_to), counted by the threads
  // that read them as runs, for the refill that drops them.
  std::size_t counted_from = 0;
  std::size_t counted_to = 0;
  std::size_t counted_lines = 0;
  struct Level {
    bool object;
    bool first;
  };
  std::vector<Level> levels;  // open arrays and objects; its size is the depth
  bool colon_pending = false;  // a key was read; its ':' is not yet consumed
  std::string key_scratch;     // a key next_key_view could not show in place
  // In a run of members cut from a longer text, the depth of the object
  // whose members it holds: the run's end ends them as its brace would.
  std::size_t run_depth = 0;
  std::unique_ptr<RunThreads> run_threads;  // made at the first runs

  explicit Impl(std::string_view t) : buf(t.data()), limit(t.size()) {}
  Impl(ChunkReader& r, std::size_t chunk_bytes)
      : buf(nullptr), limit(0), reader(&r), chunk(std::max<std::size_t>(chunk_bytes, 64)) {
    storage.resize(chunk);
    buf = storage.data();
  }

  char ch(std::size_t k) const { return buf[k - base]; }
  const char* ptr(std::size_t k) const { return buf + (k - base); }

  // Takes more text from the reader, dropping what lies before the mark.
  // False at the end of the text.
  bool refill() {
    if (reader == nullptr) return false;
    const std::size_t keep = std::min(mark, pos);
    const std::size_t drop = keep - base;
    const char* dropped = storage.data();
    if (counted_from < counted_to && base <= counted_from && counted_to <= keep) {
      dropped_lines += count_newlines(dropped, counted_from - base) + counted_lines +
                       count_newlines(ptr(counted_to), keep - counted_to);
      counted_from = counted_to = counted_lines = 0;
    } else {
      dropped_lines += count_newlines(dropped, drop);
    }
    for (std::size_t k = drop; k-- > 0;) {
      if (dropped[k] == '\n') {
        dropped_line_start = base + k + 1;
        break;
      }
    }
    const std::size_t kept = limit - keep;
    if (drop > 0) std::memmove(storage.data(), storage.data() + drop, kept);
    base = keep;
    // A token longer than the window (a long string or number) grows it.
    if (storage.size() - kept < chunk / 2) storage.resize(std::max(storage.size() * 2, kept + chunk));
    buf = storage.data();
    const std::size_t n = reader->read(storage.data() + kept, storage.size() - kept);
    limit = base + kept + n;
    if (n == 0) {
      reader = nullptr;
      return false;
    }
    return true;
  }
  // True when at least `n` bytes from `pos` are at hand (refilling as needed).
  bool ensure(std::size_t n) {
    while (limit - pos < n)
      if (!refill()) return false;
    return true;
  }

  // --- positions and errors ---

  Error at(std::size_t index, std::string_view message) const {
    std::size_t line = 1 + dropped_lines;
    std::size_t line_start = dropped_line_start;
    for (std::size_t k = base; k < index; ++k) {
      if (ch(k) == '\n') {
        ++line;
        line_start = k + 1;
      }
    }
    std::string msg(message);
    msg += " at line ";
    msg += std::to_string(line);
    msg += " column ";
    msg += std::to_string(index - line_start);
    return Error{std::move(msg)};
  }
  Error err(std::string_view message) const { return at(pos, message); }
  Error peek_err(std::string_view message) {
    ensure(1);
    return at(std::min(limit, pos + 1), message);
  }

  // --- characters ---

  bool eof() { return pos >= limit && !refill(); }
  // The next character after whitespace, or -1 at the end (nothing consumed but whitespace).
  int skip_ws() {
    // Compact text and the token after a single space take no loop.
    if (pos < limit) {
      const auto c = static_cast<unsigned char>(ch(pos));
      if (c > ' ') {
        mark = pos;
        return c;
      }
    }
    return skip_ws_run();
  }
  // skip_ws over a run of whitespace, kept out of line so that the test
  // above is inlined wherever a token starts.
  [[gnu::noinline]] int skip_ws_run() {
    for (;;) {
#if defined(__SSE2__)
      // Pretty text is mostly a line feed and a run of indentation before
      // each token: sixteen bytes at a time, across line ends.
      const __m128i space = _mm_set1_epi8(' ');
      const __m128i feed = _mm_set1_epi8('\n');
      const __m128i tab = _mm_set1_epi8('\t');
      const __m128i ret = _mm_set1_epi8('\r');
      while (limit - pos >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ptr(pos)));
        const __m128i white = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, feed)),
                                           _mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, ret)));
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(white)) & 0xFFFFu;
        if (other != 0) {
          pos += static_cast<std::size_t>(__builtin_ctz(other));
          mark = pos;
          return static_cast<unsigned char>(ch(pos));
        }
        pos += 16;
      }
#else
      // Pretty text is mostly runs of indentation: eight spaces at a time.
      while (limit - pos >= 8 && load8(ptr(pos)) == kSpaces8) pos += 8;
#endif
      while (pos < limit) {
        char c = ch(pos);
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
          mark = pos;
          return static_cast<unsigned char>(c);
        }
        ++pos;
      }
      mark = pos;
      if (!refill()) return -1;
    }
  }
  int peek_char() { return pos < limit || refill() ? static_cast<unsigned char>(ch(pos)) : -1; }

  Status settle_colon() {
    if (!colon_pending) return ok_status();
    colon_pending = false;
    int c = skip_ws();
    if (c == ':') {
      ++pos;
      return ok_status();
    }
    return peek_err(c < 0 ? kEofObject : "expected `:`");
  }

  // Consumes the rest of a literal whose first character was consumed.
  Status ident(std::string_view rest) {
    for (char expected : rest) {
      if (eof()) return err(kEofValue);
      if (ch(pos++) != expected) return err("expected ident");
    }
    return ok_status();
  }

  // --- numbers ---

  // Reads a number whose '-' (if any) was consumed; `start` is where it began.
  Result<Number> number(std::size_t start, bool negative) {
    if (eof()) return err(kEofValue);
    std::size_t int_start = pos;
    char first = ch(pos++);
    if (first == '0') {
      if (is_ascii_digit(peek_char())) return peek_err(kInvalidNumber);
    } else if (first >= '1' && first <= '9') {
      while (is_ascii_digit(peek_char())) ++pos;
    } else {
      return err(kInvalidNumber);
    }
    std::size_t int_end = pos;
    bool mantissa_zero = true;
    for (std::size_t k = int_start; k < int_end; ++k)
      if (ch(k) != '0') mantissa_zero = false;
    long long lead_exp = 0;  // decimal exponent of the first non-zero digit, before the exponent part
    bool lead_found = false;
    for (std::size_t k = int_start; k < int_end && !lead_found; ++k)
      if (ch(k) != '0') {
        lead_exp = static_cast<long long>(int_end - k) - 1;
        lead_found = true;
      }
    bool is_float = false;
    if (peek_char() == '.') {
      ++pos;
      std::size_t frac_start = pos;
      while (is_ascii_digit(peek_char())) ++pos;
      if (pos == frac_start) return peek_err(eof() ? kEofValue : kInvalidNumber);
      for (std::size_t k = frac_start; k < pos; ++k) {
        if (ch(k) != '0') {
          mantissa_zero = false;
          if (!lead_found) {
            lead_exp = -static_cast<long long>(k - frac_start) - 1;
            lead_found = true;
          }
        }
      }
      is_float = true;
    }
    if (peek_char() == 'e' || peek_char() == 'E') {
      ++pos;
      bool exp_negative = false;
      if (peek_char() == '+' || peek_char() == '-') exp_negative = ch(pos++) == '-';
      if (eof()) return err(kEofValue);
      char c = ch(pos++);
      if (!is_ascii_digit(c)) return err(kInvalidNumber);
      long long exp = c - '0';
      while (is_ascii_digit(peek_char())) {
        exp = exp * 10 + (ch(pos++) - '0');
        if (exp > std::numeric_limits<std::int32_t>::max()) {
          // An exponent beyond 32 bits: infinity is refused, anything else is zero.
          if (!mantissa_zero && !exp_negative) return err("number out of range");
          while (is_ascii_digit(peek_char())) ++pos;
          return Number::from_f64(negative ? -0.0 : 0.0);
        }
      }
      lead_exp += exp_negative ? -exp : exp;
      is_float = true;
    }
    if (!is_float) {
      std::uint64_t magnitude = 0;
      auto r = std::from_chars(ptr(int_start), ptr(int_end), magnitude);
      if (r.ec == std::errc()) {
        if (!negative) return Number::from_u64(magnitude);
        if (magnitude == 0) return Number::from_f64(-0.0);
        if (magnitude <= (std::uint64_t{1} << 63))
          return Number::from_i64(static_cast<std::int64_t>(0 - magnitude));
      }
      // Too large for an integer: read as a correctly rounded double below.
    }
    double value = 0.0;
    auto r = std::from_chars(ptr(start), ptr(pos), value);
    if (r.ec == std::errc::result_out_of_range) {
      if (lead_exp >= 0) return err("number out of range");
      return Number::from_f64(negative ? -0.0 : 0.0);
    }
    assert(r.ec == std::errc() && r.ptr == ptr(pos));
    return Number::from_f64(value);
  }

  // Scans a number without converting it (skipped values: no range check).
  Status ignore_number() {
    char first = eof() ? '\0' : ch(pos);
    if (first == '0') {
      ++pos;
      if (is_ascii_digit(peek_char())) return peek_err(kInvalidNumber);
    } else if (first >= '1' && first <= '9') {
      ++pos;
      while (is_ascii_digit(peek_char())) ++pos;
    } else {
      if (!eof()) ++pos;
      return err(kInvalidNumber);
    }
    if (peek_char() == '.') {
      ++pos;
      std::size_t frac_start = pos;
      while (is_ascii_digit(peek_char())) ++pos;
      if (pos == frac_start) return peek_err(kInvalidNumber);
    }
    if (peek_char() == 'e' || peek_char() == 'E') {
      ++pos;
      if (peek_char() == '+' || peek_char() == '-') ++pos;
      int c = peek_char();
      if (c >= 0) ++pos;
      if (!is_ascii_digit(c)) return err(kInvalidNumber);
      while (is_ascii_digit(peek_char())) ++pos;
    }
    return ok_status();
  }

  // --- strings ---

  Result<std::uint32_t> hex4() {
    if (!ensure(4)) {
      pos = limit;
      return err(kEofString);
    }
    std::uint32_t v = 0;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
      int h = hex_value(ch(pos + static_cast<std::size_t>(k)));
      if (h < 0) ok = false;
      v = (v << 4) | static_cast<std::uint32_t>(h < 0 ? 0 : h);
    }
    pos += 4;
    if (!ok) return err("invalid escape");
    return v;
  }

  Status unicode_escape(std::string& out) {
    YXO_ASSIGN_OR_RETURN(std::uint32_t n, hex4());
    if (n >= 0xDC00 && n <= 0xDFFF) return err("lone leading surrogate in hex escape");
    if (n < 0xD800 || n > 0xDBFF) {
      append_utf8(out, static_cast<char32_t>(n));
      return ok_status();
    }
    // A leading surrogate: "\u" and a trailing surrogate must follow.
    for (char expected : {'\\', 'u'}) {
      if (eof()) return err(kEofString);
      if (ch(pos++) != expected) return err("unexpected end of hex escape");
    }
    YXO_ASSIGN_OR_RETURN(std::uint32_t n2, hex4());
    if (n2 < 0xDC00 || n2 > 0xDFFF) return err("lone leading surrogate in hex escape");
    append_utf8(out, static_cast<char32_t>((((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000));
    return ok_status();
  }

  Status escape(std::string& out) {
    if (eof()) return err(kEofString);
    switch (ch(pos++)) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': return unicode_escape(out);
      default: return err("invalid escape");
    }
    return ok_status();
  }

  // Moves to the next '"', '\\' or control byte of the bytes at hand, or to their end.
  void scan_plain() {
    const char* p = ptr(pos);
    const char* end = ptr(limit);
    // Eight bytes at a time while none of them ends the plain run.
    while (end - p >= 8 && !ends_plain_run(load8(p))) p += 8;
    while (p < end) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++p;
    }
    pos = limit - static_cast<std::size_t>(end - p);
  }

  // Reads a string whose opening quote was consumed. The result is built
  // where it is returned: keys and short texts are read by the million.
  Result<std::string> string() {
    Result<std::string> out{std::string()};
    Status read = string_into(*out);
    if (!read.ok()) return std::move(read).take_error();
    return out;
  }

  // string() into `out` (empty).
  Status string_into(std::string& out) {
    std::size_t start = pos;
    for (;;) {
      scan_plain();
      if (pos == limit) {
        // The window ends inside the string: keep what was read, take more.
        out.append(ptr(start), pos - start);
        start = pos;
        mark = pos;
        if (!refill()) return err(kEofString);
        continue;
      }
      char c = ch(pos);
      if (c == '"') {
        out.append(ptr(start), pos - start);
        ++pos;
        if (!valid_utf8(out)) return err("invalid unicode code point");
        return ok_status();
      }
      if (c == '\\') {
        out.append(ptr(start), pos - start);
        ++pos;
        YXO_TRY(escape(out));
        start = pos;
        continue;
      }
      ++pos;
      return err(kControlChar);
    }
  }

  // Scans a string whose opening quote was consumed, without decoding it.
  Status ignore_string() {
    for (;;) {
      scan_plain();
      if (pos == limit) {
        mark = pos;
        if (!refill()) return err(kEofString);
        continue;
      }
      char c = ch(pos);
      if (c == '"') {
        ++pos;
        return ok_status();
      }
      if (c != '\\') return err(kControlChar);
      ++pos;
      if (eof()) return err(kEofString);
      switch (ch(pos++)) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
        case 'u': {
          auto h = hex4();
          if (!h.ok()) return std::move(h).take_error();
          break;
        }
        default: return err("invalid escape");
      }
    }
  }

  // --- containers ---

  Status open(bool object) {
    if (levels.size() >= static_cast<std::size_t>(kMaxDepth)) return peek_err("recursion limit exceeded");
    ++pos;
    levels.push_back(Level{object, true});
    return ok_status();
  }

  Result<bool> next_element() {
    assert(!levels.empty() && !levels.back().object);
    Level& level = levels.back();
    int c = skip_ws();
    if (c < 0) return peek_err(kEofList);
    if (c == ']') return false;
    if (level.first) {
      level.first = false;
      return true;
    }
    if (c != ',') return peek_err("expected `,` or `]`");
    ++pos;
    c = skip_ws();
    if (c == ']') return peek_err("trailing comma");
    if (c < 0) return peek_err(kEofValue);
    return true;
  }

  Status end_array() {
    assert(!levels.empty() && !levels.back().object);
    int c = skip_ws();
    if (c == ']') {
      ++pos;
      levels.pop_back();
      return ok_status();
    }
    if (c < 0) return peek_err(kEofList);
    if (c == ',') {
      ++pos;
      return peek_err(skip_ws() == ']' ? "trailing comma" : "trailing characters");
    }
    return peek_err("trailing characters");
  }

  // Up to the opening quote of the next key, consumed: true; false when
  // '}' is next.
  Result<bool> key_start() {
    assert(!levels.empty() && levels.back().object);
    Level& level = levels.back();
    int c = skip_ws();
    if (c == '}') return false;
    if (c < 0) {
      if (run_depth != 0 && levels.size() == run_depth) return false;
      return peek_err(kEofObject);
    }
    if (c == ',' && !level.first) {
      ++pos;
      c = skip_ws();
    } else if (level.first) {
      level.first = false;
    } else {
      return peek_err("expected `,` or `}`");
    }
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '}') return peek_err("trailing comma");
    if (c < 0) return peek_err(kEofValue);
    return peek_err("key must be a string");
  }

  Result<std::optional<std::string>> next_key() {
    YXO_ASSIGN_OR_RETURN(bool more, key_start());
    if (!more) return std::optional<std::string>();
    Result<std::optional<std::string>> key{std::optional<std::string>(std::in_place)};
    YXO_TRY(string_into(**key));
    colon_pending = true;
    return key;
  }

  // The key where it stands in the text when it is one plain run inside
  // the window (most keys), else decoded into key_scratch.
  Result<std::optional<std::string_view>> next_key_view() {
    YXO_ASSIGN_OR_RETURN(bool more, key_start());
    if (!more) return std::optional<std::string_view>();
    const std::size_t start = pos;
    scan_plain();
    if (pos < limit && ch(pos) == '"') {
      const std::string_view key(ptr(start), pos - start);
      ++pos;
      if (!valid_utf8(key)) return err("invalid unicode code point");
      colon_pending = true;
      return std::optional<std::string_view>(key);
    }
    // An escape, a control character or the window's end: read as next_key does.
    pos = start;
    key_scratch.clear();
    YXO_TRY(string_into(key_scratch));
    colon_pending = true;
    return std::optional<std::string_view>(key_scratch);
  }

  Status end_object() {
    assert(!levels.empty() && levels.back().object);
    // A key whose value was never read leaves its ':' here: "trailing characters".
    colon_pending = false;
    int c = skip_ws();
    if (c == '}') {
      ++pos;
      levels.pop_back();
      return ok_status();
    }
    if (c < 0) return peek_err(kEofObject);
    return peek_err(c == ',' ? "trailing comma" : "trailing characters");
  }

  // --- member runs ---

  // The comma before the line feed at `feed`, when only whitespace lies
  // between them (and the comma is past `pos`).
  std::optional<std::size_t> comma_before_line(std::size_t feed) const {
    for (std::size_t k = feed; k > pos;) {
      const char c = ch(--k);
      if (c == ',') return k;
      if (c != ' ' && c != '\t' && c != '\r') return std::nullopt;
    }
    return std::nullopt;
  }

  // Where the runs of the members from `pos` on are cut: `pos`, then each
  // cut (the comma before a member's key line) in order, then the end of the
  // last run. Fewer than three entries when the text offers no two runs.
  std::vector<std::size_t> member_cuts(std::size_t parts) const {
    std::size_t k = pos;
    auto skip_white = [&] {
      while (k < limit && (ch(k) == ' ' || ch(k) == '\n' || ch(k) == '\t' || ch(k) == '\r')) ++k;
    };
    skip_white();
    if (k < limit && ch(k) == ',' && !levels.back().first) {
      ++k;
      skip_white();
    }
    if (k >= limit || ch(k) != '"') return {};
    // The next key's indentation, which every key line of the object shares
    // in the indented layout.
    std::size_t line = k;
    while (line > pos && ch(line - 1) == ' ') --line;
    if (line == pos || ch(line - 1) != '\n') return {};
    std::string needle = "\n";
    needle.append(k - line, ' ');
    needle += '"';
    const std::string_view text(ptr(base), limit - base);
    // The cut at the first key line from `from` on past the last cut, or none.
    auto cut_after = [&](std::size_t from, std::size_t last) -> std::optional<std::size_t> {
      for (std::size_t at = from;;) {
        const std::size_t feed = text.find(needle, at - base);
        if (feed == std::string_view::npos) return std::nullopt;
        const std::optional<std::size_t> comma = comma_before_line(base + feed);
        if (comma && *comma > last) return comma;
        at = base + feed + 1;
      }
    };
    // Run 0 is read beside the caller's other work on its thread: it takes
    // half a share of the text, each other run a share.
    std::vector<std::size_t> cuts{pos};
    const std::size_t share = (limit - pos) / (2 * parts - 1);
    for (std::size_t i = 1; i < parts; ++i) {
      const std::size_t target = std::max(pos + share * (2 * i - 1), cuts.back() + 1);
      const std::optional<std::size_t> cut = cut_after(target, cuts.back());
      if (!cut) break;
      cuts.push_back(*cut);
    }
    if (reader == nullptr) {
      // The whole rest of the text is at hand: the last run reaches the
      // object's end, wherever it lies.
      cuts.push_back(limit);
    } else {
      // The last run ends at the last cut at hand.
      std::optional<std::size_t> last;
      for (std::size_t feed = text.rfind(needle); feed != std::string_view::npos && base + feed > cuts.back();
           feed = feed == 0 ? std::string_view::npos : text.rfind(needle, feed - 1)) {
        if ((last = comma_before_line(base + feed))) break;
      }
      // Without a later cut, the last cut found ends the last run.
      if (last && *last > cuts.back()) cuts.push_back(*last);
    }
    return cuts;
  }

  // Skips one value of any depth with an explicit stack of open brackets.
  Status ignore_value() {
    std::vector<char> stack;
    for (;;) {
      // One value.
      int c = skip_ws();
      if (c < 0) return peek_err(kEofValue);
      bool opened = false;
      switch (c) {
        case 'n': ++pos; YXO_TRY(ident("ull")); break;
        case 't': ++pos; YXO_TRY(ident("rue")); break;
        case 'f': ++pos; YXO_TRY(ident("alse")); break;
        case '-': ++pos; YXO_TRY(ignore_number()); break;
        case '"': ++pos; YXO_TRY(ignore_string()); break;
        case '[':
        case '{':
          ++pos;
          stack.push_back(static_cast<char>(c));
          opened = true;
          break;
        default:
          if (!is_ascii_digit(c)) return peek_err(kExpectedValue);
          YXO_TRY(ignore_number());
      }
      if (stack.empty()) return ok_status();
      // After a value (or an opening bracket): a comma, or closing brackets.
      bool accept_comma = !opened;
      for (;;) {
        c = skip_ws();
        char frame = stack.back();
        if (c < 0) return peek_err(frame == '[' ? kEofList : kEofObject);
        if (c == ',' && accept_comma) {
          ++pos;
          break;
        }
        if ((c == ']' && frame == '[') || (c == '}' && frame == '{')) {
          ++pos;
          stack.pop_back();
          if (stack.empty()) return ok_status();
          accept_comma = true;
          continue;
        }
        if (accept_comma) return peek_err(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
        break;
      }
      if (stack.back() == '{') {
        c = skip_ws();
        if (c < 0) return peek_err(kEofObject);
        if (c != '"') return peek_err("key must be a string");
        ++pos;
        YXO_TRY(ignore_string());
        c = skip_ws();
        if (c < 0) return peek_err(kEofObject);
        if (c != ':') return peek_err("expected `:`");
        ++pos;
      }
    }
  }
};

TextSource::TextSource(std::string_view text) : impl_(std::make_unique<Impl>(text)) {}
TextSource::TextSource(ChunkReader& reader, std::size_t chunk_bytes)
    : impl_(std::make_unique<Impl>(reader, chunk_bytes)) {}
TextSource::~TextSource() = default;

Result<Peek> TextSource::peek() {
  Impl& s = *impl_;
  YXO_TRY(s.settle_colon());
  int c = s.skip_ws();
  switch (c) {
    case -1: return s.peek_err(kEofValue);
    case 'n': return Peek::Null;
    case 't':
    case 'f': return Peek::Bool;
    case '"': return Peek::String;
    case '[': return Peek::Array;
    case '{': return Peek::Object;
    case '-': return Peek::Number;
    default:
      if (is_ascii_digit(c)) return Peek::Number;
      return s.peek_err(kExpectedValue);
  }
}

Status TextSource::read_null() {
  Impl& s = *impl_;
  YXO_TRY(s.settle_colon());
  int c = s.skip_ws();
  if (c < 0) return s.peek_err(kEofValue);
  if (c != 'n') return invalid_type("unit");
  ++s.pos;
  return s.ident("ull");
}

Result<bool> TextSource::read_bool() {
  Impl& s = *impl_;
  YXO_TRY(s.settle_colon());
  int c = s.skip_ws();
  if (c < 0) return s.peek_err(kEofValue);
  if (c == 't') {
    ++s.pos;
    YXO_TRY(s.ident("rue"));
    return true;
  }
  if (c == 'f') {
    ++s.pos;
    YXO_TRY(s.ident("alse"));
    return false;
  }
  return invalid_type("a boolean");
}

Result<Number> TextSource::read_number() {
  Impl& s = *impl_;
  YXO_TRY(s.settle_colon());
  int c = s.skip_ws();
  if (c < 0) return s.peek_err(kEofValue);
  std::size_t start = s.pos;
  if (c == '-') {
    ++s.pos;
    return s.number(start, true);
  }
  if (is_ascii_digit(c)) return s.number(start, false);
  return invalid_type("a number");
}

Result<std::string> TextSource::read_string() {
  Impl& s = *impl_;
  YXO_TRY(s.settle_colon());
  int c = s.skip_ws();
  if (c < 0) return s.peek_err(kEofValue);
  if (c != '"') return invalid_type("a string");
  ++s.pos;
  return s.string();
}

Status TextSource::begin_object() {
  Impl& s = *impl_;
  YXO_TRY(s.settle_colon());
  int c = s.skip_ws();
  if (c < 0) return s.peek_err(kEofValue);
  if (c != '{') return invalid_type("a map");
  return s.open(true);
}

Result<std::optional<std::string>> TextSource::next_key() {
  Impl& s = *impl_;
  if (s.colon_pending) YXO_TRY(skip_value());
  return s.next_key();
}

Result<std::optional<std::string_view>> TextSource::next_key_view() {
  Impl& s = *impl_;
  if (s.colon_pending) YXO_TRY(skip_value());
  return s.next_key_view();
}

Status TextSource::end_object() { return impl_->end_object(); }

Status TextSource::begin_array() {
  Impl& s = *impl_;
  YXO_TRY(s.settle_colon());
  int c = s.skip_ws();
  if (c < 0) return s.peek_err(kEofValue);
  if (c != '[') return invalid_type("a sequence");
  return s.open(false);
}

Result<bool> TextSource::next_element() { return impl_->next_element(); }

Status TextSource::end_array() { return impl_->end_array(); }

Status TextSource::skip_value() {
  YXO_TRY(impl_->settle_colon());
  return impl_->ignore_value();
}

Result<JsonValue> TextSource::take_value() {
  Impl& s = *impl_;
  // Open containers, innermost last. Their children and keys collect on two
  // shared stacks and move into an exactly sized vector when the container
  // closes, so no container vector ever grows by reallocation.
  struct Frame {
    bool object;
    std::size_t first_item;
    std::size_t first_key;
  };
  std::vector<Frame> frames;
  std::vector<JsonValue> items;
  std::vector<std::string> keys;
  for (;;) {
    YXO_TRY(s.settle_colon());
    bool complete = true;
    int c = s.skip_ws();
    switch (c) {
      case -1: return s.peek_err(kEofValue);
      case 'n':
        ++s.pos;
        YXO_TRY(s.ident("ull"));
        items.emplace_back();
        break;
      case 't':
        ++s.pos;
        YXO_TRY(s.ident("rue"));
        items.emplace_back(true);
        break;
      case 'f':
        ++s.pos;
        YXO_TRY(s.ident("alse"));
        items.emplace_back(false);
        break;
      case '"': {
        ++s.pos;
        YXO_ASSIGN_OR_RETURN(std::string str, s.string());
        items.emplace_back(std::move(str));
        break;
      }
      case '[':
      case '{':
        YXO_TRY(s.open(c == '{'));
        frames.push_back(Frame{c == '{', items.size(), keys.size()});
        complete = false;
        break;
      default: {
        if (c != '-' && !is_ascii_digit(c)) return s.peek_err(kExpectedValue);
        std::size_t start = s.pos;
        if (c == '-') ++s.pos;
        YXO_ASSIGN_OR_RETURN(Number n, s.number(start, c == '-'));
        items.emplace_back(n);
      }
    }
    if (complete && frames.empty()) return std::move(items.back());
    // Close finished containers until a further value has to be read.
    for (;;) {
      Frame& top = frames.back();
      if (!top.object) {
        YXO_ASSIGN_OR_RETURN(bool more, s.next_element());
        if (more) break;
        YXO_TRY(s.end_array());
        JsonValue array = JsonValue::array();
        array.items().reserve(items.size() - top.first_item);
        for (std::size_t k = top.first_item; k < items.size(); ++k) array.items().push_back(std::move(items[k]));
        items.resize(top.first_item);
        items.push_back(std::move(array));
      } else {
        YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, s.next_key());
        if (key) {
          keys.push_back(std::move(*key));
          break;
        }
        YXO_TRY(s.end_object());
        JsonValue object = JsonValue::object();
        object.members().reserve(items.size() - top.first_item);
        for (std::size_t k = 0; k < items.size() - top.first_item; ++k)
          object.members().emplace_back(std::move(keys[top.first_key + k]), std::move(items[top.first_item + k]));
        items.resize(top.first_item);
        keys.resize(top.first_key);
        items.push_back(std::move(object));
      }
      frames.pop_back();
      if (frames.empty()) return std::move(items.back());
    }
  }
}

std::size_t TextSource::read_member_runs(std::size_t parts, std::size_t bytes, MemberRunReader& reader) {
  Impl& s = *impl_;
  if (parts < 2 || s.levels.empty() || !s.levels.back().object || s.colon_pending) return 0;
  s.mark = s.pos;
  s.ensure(bytes);
  if (s.limit - s.pos < bytes / 4) return 0;
  const std::vector<std::size_t> cuts = s.member_cuts(parts);
  if (cuts.size() < 3) return 0;
  const std::size_t count = cuts.size() - 1;
  std::vector<std::unique_ptr<TextSource>> runs;
  runs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto run = std::make_unique<TextSource>(std::string_view(s.ptr(cuts[i]), cuts[i + 1] - cuts[i]));
    Impl& r = *run->impl_;
    // The run's positions are those of this text, for its own reading.
    r.base = r.pos = r.mark = cuts[i];
    r.limit = cuts[i + 1];
    r.levels = s.levels;
    if (i > 0) r.levels.back().first = false;
    r.run_depth = s.levels.size();
    runs.push_back(std::move(run));
  }
  // How each run ended: read whole, up to the object's end, or failed.
  // The line feeds of what it read are counted on its thread.
  enum class End : std::uint8_t { Whole, Closed, Failed };
  std::vector<End> ends(count, End::Failed);
  std::vector<std::size_t> lines(count, 0);
  const std::function<void(std::size_t)> read = [&](std::size_t i) {
    if (!reader.read_run(i, *runs[i])) return;
    Impl& r = *runs[i]->impl_;
    if (r.levels.size() != r.run_depth || r.colon_pending) return;
    const int c = r.skip_ws();
    if (c < 0) ends[i] = End::Whole;
    if (c == '}') ends[i] = End::Closed;
    lines[i] = count_newlines(r.ptr(cuts[i]), r.pos - cuts[i]);
  };
  if (!s.run_threads) s.run_threads = std::make_unique<RunThreads>();
  s.run_threads->run(count, read);
  std::size_t taken = 0;
  while (taken < count && ends[taken] == End::Whole) ++taken;
  if (taken < count) {
    if (ends[taken] != End::Closed) return 0;
    ++taken;
  }
  const Impl& last = *runs[taken - 1]->impl_;
  // The lines of the runs taken, joined to those counted before them.
  std::size_t counted = 0;
  for (std::size_t i = 0; i < taken; ++i) counted += lines[i];
  if (s.counted_from < s.counted_to && s.counted_to <= cuts[0]) {
    s.counted_lines += count_newlines(s.ptr(s.counted_to), cuts[0] - s.counted_to) + counted;
  } else {
    s.counted_from = cuts[0];
    s.counted_lines = counted;
  }
  s.counted_to = last.pos;
  s.pos = s.mark = last.pos;
  s.levels.back().first = last.levels.back().first;
  return taken;
}

Error TextSource::error(std::string_view message) const { return impl_->err(message); }

Error TextSource::peek_error(std::string_view message) const {
  const Impl& s = *impl_;
  std::size_t k = s.pos;
  while (k < s.limit && (s.ch(k) == ' ' || s.ch(k) == '\n' || s.ch(k) == '\t' || s.ch(k) == '\r')) ++k;
  return s.at(std::min(s.limit, k + 1), message);
}

Result<std::string> TextSource::describe_next() {
  Impl& s = *impl_;
  YXO_TRY(s.settle_colon());
  int c = s.skip_ws();
  switch (c) {
    case -1: return s.peek_err(kEofValue);
    case 'n':
      ++s.pos;
      YXO_TRY(s.ident("ull"));
      return std::string("null");
    case 't':
      ++s.pos;
      YXO_TRY(s.ident("rue"));
      return std::string("boolean `true`");
    case 'f':
      ++s.pos;
      YXO_TRY(s.ident("alse"));
      return std::string("boolean `false`");
    case '"': {
      ++s.pos;
      YXO_ASSIGN_OR_RETURN(std::string str, s.string());
      return describe_string(str);
    }
    case '[': return std::string("sequence");
    case '{': return std::string("map");
    default: {
      if (c != '-' && !is_ascii_digit(c)) return s.peek_err(kExpectedValue);
      std::size_t start = s.pos;
      if (c == '-') ++s.pos;
      YXO_ASSIGN_OR_RETURN(Number n, s.number(start, c == '-'));
      return describe_number(n);
    }
  }
}

Status TextSource::finish() {
  Impl& s = *impl_;
  if (s.skip_ws() >= 0) return s.peek_err("trailing characters");
  return ok_status();
}

std::uint32_t TextSource::line() const {
  const Impl& s = *impl_;
  std::size_t line = 1 + s.dropped_lines;
  for (std::size_t k = s.base; k < s.pos; ++k)
    if (s.ch(k) == '\n') ++line;
  return static_cast<std::uint32_t>(line);
}

std::uint32_t TextSource::column() const {
  const Impl& s = *impl_;
  std::size_t line_start = s.dropped_line_start;
  for (std::size_t k = s.base; k < s.pos; ++k)
    if (s.ch(k) == '\n') line_start = k + 1;
  return static_cast<std::uint32_t>(s.pos - line_start);
}

}  // namespace tabloom::core::json
