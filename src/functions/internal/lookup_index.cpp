// Building the indexes of searched lines, once per array, line and kind.
#include "functions/internal/lookup_index.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "core/unicode.h"

namespace tabloom::functions {

using core::Value;
using core::ValueKind;

namespace {

// Below this many stored values a walk costs less than an index; above it
// the positions would not fit the tables.
constexpr std::size_t kLineIndexMinValues = 64;
constexpr std::size_t kLineIndexMaxValues = std::size_t{1} << 24;

// The stored values of the line when an index of them is worth building.
std::optional<ValueSeq> indexable_line(const core::Array& array, SearchLine line) {
  const std::optional<ValueSeq> values = line_values(array, line);
  if (!values) return std::nullopt;
  const std::size_t n = values->stored_size();
  if (n < kLineIndexMinValues || n > kLineIndexMaxValues) return std::nullopt;
  return values;
}

bool exactly_equal(const Value& a, const Value& b) {
  if (a.is_number()) return a.number_value() == b.number_value();
  return a.bool_value() == b.bool_value();
}

template <SearchLine L, ValueKind K>
std::unique_ptr<core::ArrayAid> make_line_jumps(const core::Array& array) {
  const std::optional<ValueSeq> values = indexable_line(array, L);
  if (!values) return nullptr;
  const std::size_t n = values->stored_size();
  auto jumps = std::make_unique<LineJumps>();
  jumps->last_of_kind.resize(n);
  std::int32_t last = -1;
  for (std::size_t i = 0; i < n; ++i) {
    if ((*values)[i].kind() == K) last = static_cast<std::int32_t>(i);
    jumps->last_of_kind[i] = last;
  }
  if constexpr (K != ValueKind::Text) {
    jumps->run_end.assign(n, -1);
    for (std::size_t i = n; i-- > 0;) {
      const Value& v = (*values)[i];
      if (v.kind() != K) continue;
      const bool joins_next = i + 1 < n && (*values)[i + 1].kind() == K && exactly_equal(v, (*values)[i + 1]);
      jumps->run_end[i] = joins_next ? jumps->run_end[i + 1] : static_cast<std::int32_t>(i);
    }
  }
  return jumps;
}

// Sorts (key, position) pairs and parts them into the two lists.
template <class Key>
void sort_into(std::vector<std::pair<Key, std::uint32_t>>& pairs, std::vector<Key>& keys,
               std::vector<std::uint32_t>& positions) {
  std::sort(pairs.begin(), pairs.end());
  keys.reserve(pairs.size());
  positions.reserve(pairs.size());
  for (const auto& [key, at] : pairs) {
    keys.push_back(key);
    positions.push_back(at);
  }
}

template <SearchLine L>
std::unique_ptr<core::ArrayAid> make_line_order(const core::Array& array) {
  const std::optional<ValueSeq> values = indexable_line(array, L);
  if (!values) return nullptr;
  std::vector<std::pair<double, std::uint32_t>> numbers;
  for (std::size_t i = 0; i < values->stored_size(); ++i) {
    const Value& v = (*values)[i];
    if (!v.is_number()) continue;
    const double x = v.number_value();
    // No search ever takes a NaN, and it has no place in an order.
    if (std::isnan(x)) continue;
    numbers.emplace_back(x == 0 ? 0.0 : x, static_cast<std::uint32_t>(i));
  }
  auto order = std::make_unique<LineOrder>();
  sort_into(numbers, order->sorted, order->positions);
  return order;
}

template <SearchLine L>
std::unique_ptr<core::ArrayAid> make_line_texts(const core::Array& array) {
  const std::optional<ValueSeq> values = indexable_line(array, L);
  if (!values || (values->has_fill() && values->fill()->is_text())) return nullptr;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;
  for (std::size_t i = 0; i < values->stored_size(); ++i) {
    const Value& v = (*values)[i];
    if (v.is_text()) keyed.emplace_back(folded_text_hash(v.text_value()), static_cast<std::uint32_t>(i));
  }
  auto texts = std::make_unique<LineTexts>();
  sort_into(keyed, texts->hashes, texts->positions);
  return texts;
}

using MakeAid = std::unique_ptr<core::ArrayAid> (*)(const core::Array&);

// One maker per line and purpose: jumps for numbers, texts and logicals, then the number order.
constexpr MakeAid kLineAidMakers[3][4] = {
    {make_line_jumps<SearchLine::Vector, ValueKind::Number>, make_line_jumps<SearchLine::Vector, ValueKind::Text>,
     make_line_jumps<SearchLine::Vector, ValueKind::Bool>, make_line_order<SearchLine::Vector>},
    {make_line_jumps<SearchLine::FirstColumn, ValueKind::Number>,
     make_line_jumps<SearchLine::FirstColumn, ValueKind::Text>,
     make_line_jumps<SearchLine::FirstColumn, ValueKind::Bool>, make_line_order<SearchLine::FirstColumn>},
    {make_line_jumps<SearchLine::FirstRow, ValueKind::Number>, make_line_jumps<SearchLine::FirstRow, ValueKind::Text>,
     make_line_jumps<SearchLine::FirstRow, ValueKind::Bool>, make_line_order<SearchLine::FirstRow>},
};

// Aid keys of the lookup functions: a range clear of other modules' keys.
constexpr std::uint32_t kLineAidKeyBase = 0x4C4B0000;

const core::ArrayAid* line_aid(const core::Array& array, SearchLine line, std::size_t purpose) {
  const auto l = static_cast<std::size_t>(line);
  return array.aid(kLineAidKeyBase + static_cast<std::uint32_t>(l * 4 + purpose), kLineAidMakers[l][purpose]);
}

}  // namespace

const LineJumps* line_jumps(const core::Array& array, SearchLine line, ValueKind kind) {
  std::size_t purpose = 0;
  switch (kind) {
    case ValueKind::Number: purpose = 0; break;
    case ValueKind::Text: purpose = 1; break;
    case ValueKind::Bool: purpose = 2; break;
    default: return nullptr;
  }
  return static_cast<const LineJumps*>(line_aid(array, line, purpose));
}

const LineOrder* line_order(const core::Array& array, SearchLine line) {
  return static_cast<const LineOrder*>(line_aid(array, line, 3));
}

std::uint64_t folded_text_hash(std::string_view text) {
  // ASCII folds byte by byte; anything else as to_lower_full folds it.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::uint64_t h = 0xCBF29CE484222325ULL;
  const auto add = [&h](unsigned char c) { h = (h ^ c) * 0x100000001B3ULL; };
  if (ascii) {
    for (const char c : text) add(static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  } else {
    for (const char c : core::to_lower_full(text)) add(static_cast<unsigned char>(c));
  }
  return h;
}

const LineTexts* line_texts(const core::Array& array, SearchLine line) {
  static constexpr MakeAid kMakers[3] = {make_line_texts<SearchLine::Vector>, make_line_texts<SearchLine::FirstColumn>,
                                         make_line_texts<SearchLine::FirstRow>};
  const auto l = static_cast<std::size_t>(line);
  // Past the keys of the other aids of all three lines.
  return static_cast<const LineTexts*>(array.aid(kLineAidKeyBase + 16 + static_cast<std::uint32_t>(l), kMakers[l]));
}

}  // namespace tabloom::functions
