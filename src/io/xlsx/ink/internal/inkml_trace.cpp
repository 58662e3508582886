// InkML trace text: one point per comma-separated piece, each channel value
// explicit ("!"), a first difference ("'") or a second difference ("\""), the
// mode carried over to the next point when no prefix is written.
#include "io/xlsx/ink/internal/inkml_trace.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "io/xlsx/ink/internal/inkml.h"

namespace tabloom::io::xlsx {

namespace {

// Turns the text of one trace into pixel points and optional pressures, refusing the whole trace
// at the first thing it cannot read. parse_inkml_trace cuts the text at commas and gives each
// piece a fresh PieceCursor, while one ChannelState per channel lives across all pieces, since
// differences and unprefixed values depend on the point before. read_channel must therefore run in
// the order X, Y, F, once per point. Values stay whole numbers until to_pixels scales them, so
// rounding does not build up along a stroke.
enum class TraceMode : std::uint8_t { None, Explicit, First, Second };

// Running state of one channel. `velocity` is the last first difference and `acceleration` the
// last second difference; both are kept so that "*" can apply them again.
struct ChannelState {
  std::int64_t value = 0;
  std::int64_t velocity = 0;
  std::int64_t acceleration = 0;
  TraceMode mode = TraceMode::None;
};

constexpr std::uint16_t kMaxTracePressure = 32767;

bool is_trace_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

int digit_value(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one point's values from a piece, left to right.
class PieceCursor {
 public:
  explicit PieceCursor(std::string_view piece) : piece_(piece) {}

  bool at_end() const { return at_ == piece_.size(); }
  void skip_space() {
    while (!at_end() && is_trace_space(piece_[at_])) ++at_;
  }
  bool take(char c) {
    if (at_end() || piece_[at_] != c) return false;
    ++at_;
    return true;
  }
  std::optional<TraceMode> take_prefix() {
    if (take('!')) return TraceMode::Explicit;
    if (take('\'')) return TraceMode::First;
    if (take('"')) return TraceMode::Second;
    return std::nullopt;
  }
  // "-", blanks, "#" for hexadecimal, then digits whose magnitude fits a
  // signed 64-bit value (so its negation does too).
  std::optional<std::int64_t> take_number() {
    const bool negative = take('-');
    if (negative) skip_space();
    const bool hex = take('#');
    const std::uint64_t base = hex ? 16 : 10;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    for (; !at_end(); ++at_, ++digits) {
      const int d = digit_value(piece_[at_], hex);
      if (d < 0) break;
      const auto digit = static_cast<std::uint64_t>(d);
      // Tests before multiplying, so the magnitude cannot wrap. In decimal, 922337203685477580 may
      // still take a final 7, giving the largest signed 64-bit value, but not an 8.
      if (magnitude > (kMax - digit) / base) return std::nullopt;
      magnitude = magnitude * base + digit;
    }
    if (digits == 0) return std::nullopt;
    const auto value = static_cast<std::int64_t>(magnitude);
    return negative ? -value : value;
  }

 private:
  std::string_view piece_;
  std::size_t at_ = 0;
};

// On overflow the wrapped sum is already stored in `into`, so a false result must end the trace,
// as it does in read_channel.
bool checked_add(std::int64_t& into, std::int64_t amount) { return !__builtin_add_overflow(into, amount, &into); }

// One channel value of a point: the mode in force, then a number or "*".
bool read_channel(PieceCursor& cursor, ChannelState& channel) {
  cursor.skip_space();
  const std::optional<TraceMode> prefix = cursor.take_prefix();
  // Without a prefix the channel keeps its own mode, and the first point defaults to explicit. In
  // "100 200,'10'-5,10-5" the last piece still adds differences: X runs 100, 110, 120 and Y runs
  // 200, 195, 190.
  const TraceMode mode = prefix ? *prefix : (channel.mode == TraceMode::None ? TraceMode::Explicit : channel.mode);
  if (cursor.at_end()) return false;
  cursor.skip_space();
  // A second difference needs a velocity from a difference before it.
  if (mode == TraceMode::Second && channel.mode != TraceMode::First && channel.mode != TraceMode::Second) return false;
  // "*" repeats the mode's last step. An explicit value stays as it is, a first difference adds
  // the velocity again, and a second difference first changes the velocity. With value 132,
  // velocity 12 and acceleration 2 it gives velocity 14 and value 146.
  if (cursor.take('*')) {
    if (mode == TraceMode::First && !checked_add(channel.value, channel.velocity)) return false;
    if (mode == TraceMode::Second &&
        (!checked_add(channel.velocity, channel.acceleration) || !checked_add(channel.value, channel.velocity))) {
      return false;
    }
  } else {
    const std::optional<std::int64_t> n = cursor.take_number();
    if (!n) return false;
    switch (mode) {
      case TraceMode::Explicit:
        channel.value = *n;
        // An explicit number breaks the chain of differences, so a following "'*" adds nothing
        // until a new difference is given.
        channel.velocity = 0;
        channel.acceleration = 0;
        break;
      case TraceMode::First:
        channel.velocity = *n;
        if (!checked_add(channel.value, *n)) return false;
        break;
      case TraceMode::Second:
        channel.acceleration = *n;
        if (!checked_add(channel.velocity, *n) || !checked_add(channel.value, channel.velocity)) return false;
        break;
      case TraceMode::None:
        return false;
    }
  }
  channel.mode = mode;
  return channel.value >= std::numeric_limits<std::int32_t>::min() &&
         channel.value <= std::numeric_limits<std::int32_t>::max();
}

std::optional<double> to_pixels(std::int64_t value, double resolution) {
  // At 1000 units per centimetre, 1000 becomes 1 cm, about 37.8 px. A zero resolution gives
  // infinity or NaN, which the next test refuses.
  const double px = static_cast<double>(value) / resolution * kInkmlPixelsPerCm;
  if (!std::isfinite(px) || std::fabs(px) > model::kMaxInkCoordinate) return std::nullopt;
  return px;
}

}  // namespace

std::optional<InkmlTrace> parse_inkml_trace(std::string_view text, bool with_pressure,
                                            const InkmlResolutions& resolutions) {
  InkmlTrace trace;
  ChannelState x;
  ChannelState y;
  ChannelState f;
  std::size_t from = 0;
  for (;;) {
    if (trace.points.size() == model::kMaxInkPoints) return std::nullopt;
    const std::size_t comma = text.find(',', from);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    // Empty text, a doubled comma or a trailing comma yields an empty piece, on which read_channel
    // fails.
    PieceCursor cursor(text.substr(from, end - from));
    if (!read_channel(cursor, x) || !read_channel(cursor, y)) return std::nullopt;
    if (with_pressure && !read_channel(cursor, f)) return std::nullopt;
    cursor.skip_space();
    if (!cursor.at_end()) return std::nullopt;

    const std::optional<double> px = to_pixels(x.value, resolutions.x);
    const std::optional<double> py = to_pixels(y.value, resolutions.y);
    if (!px || !py) return std::nullopt;
    trace.points.push_back(model::InkPoint{*px, *py});
    if (with_pressure) {
      const double p = std::round(static_cast<double>(f.value) / resolutions.f);
      // Written as a negated range test so that NaN is refused too; the cast below needs a value
      // within 0..32767.
      if (!(p >= 0.0 && p <= kMaxTracePressure)) return std::nullopt;
      trace.pressure.push_back(static_cast<std::uint16_t>(p));
    }
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return trace;
}

}  // namespace tabloom::io::xlsx
