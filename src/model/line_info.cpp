// Row and column geometry: effective sizes, edge offsets and the line at a
// distance, by walking the records or through the prepared LineOffsets
// table. Both use the same arithmetic in the same order, so they agree.
#include "model/line_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tabloom::model {

namespace {

constexpr double kMaxQuotient = 4294967295.0;

// The size a line with a record takes: 0 when hidden.
double record_size(const LineInfo& info, double default_size) {
  if (info.hidden) return 0.0;
  return info.size ? static_cast<double>(effective_size(*info.size)) : default_size;
}

double effective_default(float default_size) { return static_cast<double>(effective_size(default_size)); }

// The line of a run of default-size lines from `base` (leading edge `edge`)
// that contains x: base + floor((x - edge) / d), held to 0 .. line_count - 1;
// d <= 0 gives the base itself. The quotient is then checked against the
// edges as offsets compute them (edge + k * d), so that a rounded division
// never gives a line that starts after x or ends at or before it. Nothing
// not finite reaches the integer conversion.
std::uint32_t index_from(std::uint64_t base, double edge, double x, double d, std::uint32_t line_count) {
  const std::uint64_t last = line_count == 0 ? 0 : line_count - 1;
  if (!(d > 0.0)) return static_cast<std::uint32_t>(std::min(base, last));
  double q = std::floor((x - edge) / d);
  if (!(q >= 0.0)) q = 0.0;
  q = std::min(q, kMaxQuotient);
  std::uint64_t k = static_cast<std::uint64_t>(q);
  if (k > 0 && edge + static_cast<double>(k) * d > x) {
    --k;
  } else if (edge + static_cast<double>(k + 1) * d <= x && base + k + 1 <= last) {
    ++k;
  }
  return static_cast<std::uint32_t>(std::min(base + k, last));
}

}  // namespace

// ---- LineMap ----

float effective_size(float size) {
  if (!(size >= 0.0f)) return 0.0f;  // negative or not a number
  return std::min(size, std::numeric_limits<float>::max());
}

float line_size(const LineMap& lines, std::uint32_t index, float default_size) {
  const auto it = lines.find(index);
  if (it == lines.end()) return effective_size(default_size);
  if (it->second.hidden) return 0.0f;
  return effective_size(it->second.size.value_or(default_size));
}

bool line_hidden(const LineMap& lines, std::uint32_t index) {
  const auto it = lines.find(index);
  return it != lines.end() && it->second.hidden;
}

double line_offset(const LineMap& lines, std::uint32_t index, float default_size, std::uint32_t line_count) {
  const double d = effective_default(default_size);
  double edge = 0.0;
  std::uint64_t next = 0;
  for (const auto& [i, info] : lines) {
    if (i >= index || i >= line_count) break;
    edge += static_cast<double>(i - next) * d;
    edge += record_size(info, d);
    next = std::uint64_t{i} + 1;
  }
  return edge + static_cast<double>(index - next) * d;
}

std::uint32_t line_at_offset(const LineMap& lines, double x, float default_size, std::uint32_t line_count) {
  if (!(x > 0.0)) return 0;
  const double d = effective_default(default_size);
  const std::uint64_t last = line_count == 0 ? 0 : line_count - 1;
  double edge = 0.0;
  std::uint64_t next = 0;
  for (const auto& [i, info] : lines) {
    if (i >= line_count) break;
    const double start = edge + static_cast<double>(i - next) * d;
    if (x < start) return index_from(next, edge, x, d, line_count);
    const double size = record_size(info, d);
    if (x < start + size) return static_cast<std::uint32_t>(std::min<std::uint64_t>(i, last));
    edge = start + size;
    next = std::uint64_t{i} + 1;
  }
  return index_from(next, edge, x, d, line_count);
}

LineOffsets::LineOffsets(const LineMap& lines, float default_size, std::uint32_t line_count)
    : default_size_(effective_default(default_size)), line_count_(line_count) {
  double edge = 0.0;
  std::uint64_t next = 0;
  for (const auto& [i, info] : lines) {
    if (i >= line_count) break;
    edge += static_cast<double>(i - next) * default_size_;
    const double size = record_size(info, default_size_);
    entries_.push_back(Entry{edge, i, size});
    edge += size;
    next = std::uint64_t{i} + 1;
  }
}

double LineOffsets::offset(std::uint32_t index) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), index,
                                   [](const Entry& e, std::uint32_t i) { return e.index < i; });
  if (it != entries_.end() && it->index == index) return it->offset;
  if (it == entries_.begin()) return static_cast<double>(index) * default_size_;
  const Entry& e = *(it - 1);
  return (e.offset + e.size) + static_cast<double>(index - e.index - 1) * default_size_;
}

std::uint32_t LineOffsets::index_at(double x) const {
  if (!(x > 0.0)) return 0;
  const auto it = std::upper_bound(entries_.begin(), entries_.end(), x,
                                   [](double v, const Entry& e) { return v < e.offset; });
  std::uint64_t base = 0;
  double edge = 0.0;
  if (it != entries_.begin()) {
    const Entry& e = *(it - 1);
    if (x < e.offset + e.size) {
      const std::uint64_t last = line_count_ == 0 ? 0 : line_count_ - 1;
      return static_cast<std::uint32_t>(std::min<std::uint64_t>(e.index, last));
    }
    base = std::uint64_t{e.index} + 1;
    edge = e.offset + e.size;
  }
  return index_from(base, edge, x, default_size_, line_count_);
}

std::vector<std::uint32_t> LineOffsets::visible_in(std::uint32_t first, std::uint32_t last) const {
  std::vector<std::uint32_t> out;
  if (last < first || first >= line_count_) return out;
  const std::uint64_t stop = std::min<std::uint64_t>(last, line_count_ - 1);
  std::uint64_t i = first;
  while (i <= stop) {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), i,
                                     [](const Entry& e, std::uint64_t v) { return e.index < v; });
    const bool has_entry = it != entries_.end() && it->index == i;
    if (!has_entry) {
      if (default_size_ > 0.0) {
        out.push_back(static_cast<std::uint32_t>(i));
        ++i;
      } else {
        // Lines without records have no size: go to the next record.
        if (it == entries_.end()) break;
        i = it->index;
      }
      continue;
    }
    if (it->size > 0.0) {
      out.push_back(static_cast<std::uint32_t>(i));
      ++i;
      continue;
    }
    // A run of zero-size lines shares one edge: jump to the last entry at
    // that edge.
    const auto run_end = std::upper_bound(it, entries_.end(), it->offset,
                                          [](double v, const Entry& e) { return v < e.offset; });
    const Entry& r = *(run_end - 1);
    const std::uint64_t to = r.size > 0.0 ? std::uint64_t{r.index} : std::uint64_t{r.index} + 1;
    i = std::max(to, i + 1);
  }
  return out;
}

double pixels_to_char_width(double px) {
  if (px <= 12.0) return std::round(px / 12.0 * 100.0) / 100.0;
  return std::trunc((px - 5.0) / 7.0 * 100.0 + 0.5) / 100.0;
}

}  // namespace tabloom::model
