// Delimiter functions: TEXTBEFORE, TEXTAFTER and TEXTSPLIT, with the shared
// matcher that prefers the longest delimiter at a position. Delimiters are
// grouped by their key unit so that each text position compares only the
// delimiters that can match there; work budgets bound one call.
//
// Exact matching scans the UTF-8 bytes themselves: in valid UTF-8 a byte
// match that starts at a character boundary is a character match, and only
// boundaries are tried. Matching that ignores case scans the folded code
// points and maps positions back to the original bytes.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "functions/internal/held_cells.h"
#include "functions/text_common.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

// Most characters of delimiters, and most characters compared, in one call.
constexpr std::size_t kDelimiterBudget = 100'000'000;

using Span = std::pair<std::size_t, std::size_t>;  // [start, end) in scan units

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool is_continuation(char32_t) { return false; }

// The display texts of every element of a delimiter argument, row by row;
// a run of implicit elements gives its one text once, its characters
// counted for each.
ArgResult<std::vector<std::string>> delimiter_texts(const Value& value) {
  const ArrayArg array = value_as_array(value);
  std::vector<std::string> out;
  std::uint64_t total = 0;
  std::optional<CellError> failed;
  const auto take = [&](const Value& element, std::uint64_t count) {
    if (element.is_error()) {
      failed = element.error_value();
      return false;
    }
    ArgResult<std::string> text = element.display_text();
    if (!text.ok()) {
      failed = text.error();
      return false;
    }
    const std::uint64_t chars = char_length(text.value());
    if (chars != 0 && count > (kDelimiterBudget - std::min<std::uint64_t>(total, kDelimiterBudget)) / chars) {
      failed = CellError::Value;
      return false;
    }
    total += chars * count;
    out.push_back(std::move(text.value()));
    return true;
  };
  for_each_cell(*array, take);
  if (failed) return *failed;
  return out;
}

bool all_empty(const std::vector<std::string>& delimiters) {
  return std::all_of(delimiters.begin(), delimiters.end(), [](const std::string& d) { return d.empty(); });
}

// The non-empty delimiters in the units of a scan: UTF-8 bytes (char) or
// folded code points (char32_t).
template <class CharT>
struct Delimiter {
  std::basic_string<CharT> units;
  std::size_t chars = 0;
};

template <class CharT>
class DelimiterMatcher {
 public:
  static ArgResult<DelimiterMatcher> build(const std::vector<std::string>& texts, bool from_end) {
    DelimiterMatcher m;
    m.from_end_ = from_end;
    std::size_t total = 0;
    for (const std::string& text : texts) {
      if (text.empty()) continue;
      Delimiter<CharT> d;
      if constexpr (std::is_same_v<CharT, char>) {
        d.units = text;
        d.chars = char_length(text);
      } else {
        d.units = fold_chars(to_code_points(text));
        d.chars = d.units.size();
      }
      total += d.chars;
      if (total > kDelimiterBudget) return CellError::Value;
      m.delimiters_.push_back(std::move(d));
    }
    // Longest first, then by code points (UTF-8 byte order is code point order).
    std::sort(m.delimiters_.begin(), m.delimiters_.end(), [](const Delimiter<CharT>& a, const Delimiter<CharT>& b) {
      if (a.chars != b.chars) return a.chars > b.chars;
      return a.units < b.units;
    });
    m.delimiters_.erase(std::unique(m.delimiters_.begin(), m.delimiters_.end(),
                                    [](const Delimiter<CharT>& a, const Delimiter<CharT>& b) { return a.units == b.units; }),
                        m.delimiters_.end());
    for (std::uint32_t i = 0; i < m.delimiters_.size(); ++i) {
      const auto& units = m.delimiters_[i].units;
      const std::uint32_t key = unit_key(from_end ? units.back() : units.front());
      if (key < m.small_.size()) {
        m.small_[key].push_back(i);
      } else {
        m.large_[key].push_back(i);
      }
    }
    return m;
  }

  bool empty() const { return delimiters_.empty(); }

  // False when no delimiter can match at `pos` (its key unit starts or ends
  // none); the cheap test the scans make before match_at.
  bool may_match_at(std::basic_string_view<CharT> text, std::size_t pos) const {
    const std::uint32_t key = unit_key(from_end_ ? text[pos - 1] : text[pos]);
    return key >= small_.size() ? !large_.empty() : !small_[key].empty();
  }

  // The units of the delimiter that starts (forward) or ends (from the end)
  // at `pos`; 0 when none does; #VALUE! when the work budget is spent.
  ArgResult<std::size_t> match_at(std::basic_string_view<CharT> text, std::size_t pos, std::size_t& work) const {
    const std::uint32_t key = unit_key(from_end_ ? text[pos - 1] : text[pos]);
    const std::vector<std::uint32_t>* candidates = nullptr;
    if (key < small_.size()) {
      candidates = &small_[key];
    } else {
      const auto it = large_.find(key);
      if (it == large_.end()) return std::size_t{0};
      candidates = &it->second;
    }
    for (std::uint32_t i : *candidates) {
      const Delimiter<CharT>& d = delimiters_[i];
      const std::size_t n = d.units.size();
      work += d.chars;
      if (work > kDelimiterBudget) return CellError::Value;
      if (from_end_) {
        if (n <= pos && text.substr(pos - n, n) == d.units) return n;
      } else {
        if (n <= text.size() - pos && text.substr(pos, n) == d.units) return n;
      }
    }
    return std::size_t{0};
  }

 private:
  static std::uint32_t unit_key(CharT c) {
    if constexpr (std::is_same_v<CharT, char>) {
      return static_cast<unsigned char>(c);
    } else {
      return static_cast<std::uint32_t>(c);
    }
  }

  bool from_end_ = false;
  std::vector<Delimiter<CharT>> delimiters_;
  // Candidates by key unit below 256, held on the heap to keep frames small.
  std::vector<std::vector<std::uint32_t>> small_ = std::vector<std::vector<std::uint32_t>>(256);
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> large_;
};

// The text as a scan sees it, and the byte offset in the original text of
// every scan position (the end included).
struct FoldedUnits {
  std::u32string units;
  std::vector<std::size_t> offsets;
};

FoldedUnits fold_with_offsets(std::string_view text) {
  FoldedUnits out;
  out.units.reserve(text.size());
  out.offsets.reserve(text.size() + 1);
  for (std::size_t pos = 0; pos < text.size();) {
    out.offsets.push_back(pos);
    out.units.push_back(fold_code_point(core::decode_utf8(text, pos)));
  }
  out.offsets.push_back(text.size());
  return out;
}

// Non-overlapping matches in ascending order, at most `limit` of them
// (those nearest the end the scan starts from).
template <class CharT>
ArgResult<std::vector<Span>> find_delimiters(std::basic_string_view<CharT> text, const DelimiterMatcher<CharT>& matcher,
                                             bool from_end, std::size_t limit) {
  std::vector<Span> matches;
  std::size_t work = 0;
  if (!from_end) {
    for (std::size_t pos = 0; pos < text.size() && matches.size() < limit;) {
      if (!matcher.may_match_at(text, pos)) {
        ++pos;
        continue;
      }
      ArgResult<std::size_t> t = matcher.match_at(text, pos, work);
      if (!t.ok()) return t.error();
      if (t.value() > 0) {
        matches.emplace_back(pos, pos + t.value());
        pos += t.value();
      } else {
        do {
          ++pos;
        } while (pos < text.size() && is_continuation(text[pos]));
      }
    }
  } else {
    for (std::size_t pos = text.size(); pos > 0 && matches.size() < limit;) {
      if (!matcher.may_match_at(text, pos)) {
        do {
          --pos;
        } while (pos > 0 && is_continuation(text[pos]));
        continue;
      }
      ArgResult<std::size_t> t = matcher.match_at(text, pos, work);
      if (!t.ok()) return t.error();
      if (t.value() > 0) {
        matches.emplace_back(pos - t.value(), pos);
        pos -= t.value();
      } else {
        do {
          --pos;
        } while (pos > 0 && is_continuation(text[pos]));
      }
    }
    std::reverse(matches.begin(), matches.end());
  }
  return matches;
}

// The matches of a TEXTBEFORE or TEXTAFTER call as byte spans of the text.
ArgResult<std::vector<Span>> byte_matches(std::string_view text, const std::vector<std::string>& delimiters,
                                          bool ignore_case, bool from_end, std::size_t limit) {
  if (!ignore_case) {
    ArgResult<DelimiterMatcher<char>> matcher = DelimiterMatcher<char>::build(delimiters, from_end);
    if (!matcher.ok()) return matcher.error();
    return find_delimiters<char>(text, matcher.value(), from_end, limit);
  }
  const FoldedUnits folded = fold_with_offsets(text);
  ArgResult<DelimiterMatcher<char32_t>> matcher = DelimiterMatcher<char32_t>::build(delimiters, from_end);
  if (!matcher.ok()) return matcher.error();
  ArgResult<std::vector<Span>> found = find_delimiters<char32_t>(folded.units, matcher.value(), from_end, limit);
  if (!found.ok()) return found.error();
  for (Span& m : found.value()) m = Span{folded.offsets[m.first], folded.offsets[m.second]};
  return found;
}

template <bool Before>
FunctionResult text_before_after_body(ArgList args) {
  ArgResult<std::string> text_value = text_arg(args, 0);
  if (!text_value.ok()) return text_value.error();
  const std::string_view text = text_value.value();

  ArgResult<const FunctionArg*> delimiter_arg = required_arg(args, 1);
  if (!delimiter_arg.ok()) return delimiter_arg.error();
  ArgResult<std::vector<std::string>> delimiters = delimiter_texts(delimiter_arg.value()->value);
  if (!delimiters.ok()) return delimiters.error();

  std::int64_t instance = 1;
  if (provided_arg(args, 2) != nullptr) {
    ArgResult<std::int64_t> k = integer_arg(args, 2);
    if (!k.ok()) return k.error();
    instance = k.value();
  }
  ArgResult<std::int64_t> mode = integer_arg_or(args, 3, 0);
  if (!mode.ok()) return mode.error();
  ArgResult<bool> match_end = bool_arg_or(args, 4, false);
  if (!match_end.ok()) return match_end.error();
  if ((mode.value() != 0 && mode.value() != 1) || instance == 0) return CellError::Value;

  if (all_empty(delimiters.value())) {
    const bool whole = Before ? instance < 0 : instance > 0;
    return whole ? Value::text(text) : Value::text("");
  }
  const auto wanted = static_cast<std::uint64_t>(instance < 0 ? -instance : instance);
  if (wanted > std::max<std::size_t>(char_length(text), 1)) return CellError::Value;

  const bool from_end = instance < 0;
  ArgResult<std::vector<Span>> found = byte_matches(text, delimiters.value(), mode.value() == 1, from_end, wanted);
  if (!found.ok()) return found.error();
  std::vector<Span>& matches = found.value();
  if (match_end.value()) {
    const std::size_t n = text.size();
    if (!from_end && (matches.empty() || matches.back().second != n)) matches.emplace_back(n, n);
    if (from_end && (matches.empty() || matches.front().first != 0)) matches.insert(matches.begin(), Span{0, 0});
  }

  if (matches.size() >= wanted) {
    const Span& m = from_end ? matches[matches.size() - wanted] : matches[wanted - 1];
    return Value::text(Before ? text.substr(0, m.first) : text.substr(m.second));
  }
  if (args.size() >= 6) return arg_scalar(args[5]);
  return CellError::NA;
}

// The delimiter list of an optional argument: empty when not provided.
ArgResult<std::vector<std::string>> optional_delimiters(ArgList args, std::size_t i) {
  const FunctionArg* arg = provided_arg(args, i);
  if (arg == nullptr) return std::vector<std::string>();
  return delimiter_texts(arg->value);
}

// The cells of a split as spans of the scanned text, and its rows as the
// ranges of cells they hold (rows dropped by ignore_empty already left out).
struct SplitCells {
  std::vector<Span> cells;
  std::vector<Span> rows;
};

template <class CharT>
ArgResult<SplitCells> split_cells(std::basic_string_view<CharT> text, const std::vector<std::string>& col_texts,
                                  const std::vector<std::string>& row_texts, bool ignore_empty) {
  ArgResult<DelimiterMatcher<CharT>> cols = DelimiterMatcher<CharT>::build(col_texts, false);
  if (!cols.ok()) return cols.error();
  ArgResult<DelimiterMatcher<CharT>> rows = DelimiterMatcher<CharT>::build(row_texts, false);
  if (!rows.ok()) return rows.error();

  SplitCells out;
  std::size_t row_start = 0;
  std::size_t cell_start = 0;
  auto end_row = [&]() {
    const bool blank = std::all_of(out.cells.begin() + static_cast<std::ptrdiff_t>(row_start), out.cells.end(),
                                   [](const Span& c) { return c.first == c.second; });
    if (ignore_empty && blank) {
      out.cells.resize(row_start);
    } else {
      out.rows.emplace_back(row_start, out.cells.size());
    }
    row_start = out.cells.size();
  };

  const DelimiterMatcher<CharT>& col_matcher = cols.value();
  const DelimiterMatcher<CharT>& row_matcher = rows.value();
  std::size_t work = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const bool col_key = col_matcher.may_match_at(text, pos);
    const bool row_key = row_matcher.may_match_at(text, pos);
    if (!col_key && !row_key) {
      ++pos;
      continue;
    }
    std::size_t t = 0;
    if (col_key) {
      ArgResult<std::size_t> m = col_matcher.match_at(text, pos, work);
      if (!m.ok()) return m.error();
      t = m.value();
    }
    if (t > 0) {
      out.cells.emplace_back(cell_start, pos);
      pos += t;
      cell_start = pos;
      continue;
    }
    if (row_key) {
      ArgResult<std::size_t> m = row_matcher.match_at(text, pos, work);
      if (!m.ok()) return m.error();
      t = m.value();
    }
    if (t > 0) {
      out.cells.emplace_back(cell_start, pos);
      end_row();
      pos += t;
      cell_start = pos;
      continue;
    }
    do {
      ++pos;
    } while (pos < text.size() && is_continuation(text[pos]));
  }
  out.cells.emplace_back(cell_start, text.size());
  end_row();
  return out;
}

FunctionResult textsplit_body(ArgList args) {
  ArgResult<std::string> text_value = text_arg(args, 0);
  if (!text_value.ok()) return text_value.error();
  ArgResult<std::vector<std::string>> col_delimiters = optional_delimiters(args, 1);
  if (!col_delimiters.ok()) return col_delimiters.error();
  ArgResult<std::vector<std::string>> row_delimiters = optional_delimiters(args, 2);
  if (!row_delimiters.ok()) return row_delimiters.error();
  if (all_empty(col_delimiters.value()) && all_empty(row_delimiters.value())) return CellError::Value;
  ArgResult<bool> ignore_empty = bool_arg_or(args, 3, false);
  if (!ignore_empty.ok()) return ignore_empty.error();
  ArgResult<std::int64_t> mode = integer_arg_or(args, 4, 0);
  if (!mode.ok()) return mode.error();
  if (mode.value() != 0 && mode.value() != 1) return CellError::Value;
  const std::string_view text = text_value.value();
  if (text.empty()) return CellError::Value;
  const Value pad = provided_arg(args, 5) != nullptr ? arg_scalar(args[5]) : Value::error(CellError::NA);

  ArgResult<SplitCells> split = SplitCells{};
  if (mode.value() == 0) {
    split = split_cells<char>(text, col_delimiters.value(), row_delimiters.value(), ignore_empty.value());
  } else {
    const FoldedUnits folded = fold_with_offsets(text);
    split = split_cells<char32_t>(folded.units, col_delimiters.value(), row_delimiters.value(), ignore_empty.value());
    if (split.ok()) {
      for (Span& c : split.value().cells) c = Span{folded.offsets[c.first], folded.offsets[c.second]};
    }
  }
  if (!split.ok()) return split.error();
  std::vector<Span>& cells = split.value().cells;
  std::vector<Span>& rows = split.value().rows;

  std::size_t width = 1;
  std::size_t kept_rows = 0;
  for (Span& row : rows) {
    if (ignore_empty.value()) {
      // Empty cells are dropped, moving the rest of the row left.
      const auto first = cells.begin() + static_cast<std::ptrdiff_t>(row.first);
      const auto last = cells.begin() + static_cast<std::ptrdiff_t>(row.second);
      const auto kept_end = std::remove_if(first, last, [](const Span& c) { return c.first == c.second; });
      row.second = row.first + static_cast<std::size_t>(kept_end - first);
      if (row.second == row.first) continue;
    }
    width = std::max(width, row.second - row.first);
    ++kept_rows;
  }
  if (kept_rows == 0) return CellError::Calc;
  if (kept_rows > kMaxResultCells / width) return CellError::Num;

  std::vector<Value> values;
  values.reserve(kept_rows * width);
  for (const Span& row : rows) {
    if (row.second == row.first) continue;
    for (std::size_t i = row.first; i < row.second; ++i) {
      values.push_back(Value::text(text.substr(cells[i].first, cells[i].second - cells[i].first)));
    }
    for (std::size_t i = row.second - row.first; i < width; ++i) values.push_back(pad);
  }
  return array_result(kept_rows, width, std::move(values));
}

}  // namespace

Value textbefore_fn(ArgList args, EvalContext& c) { return adapt_text<text_before_after_body<true>>(args, c); }
Value textafter_fn(ArgList args, EvalContext& c) { return adapt_text<text_before_after_body<false>>(args, c); }
Value textsplit_fn(ArgList args, EvalContext& c) { return adapt_text<textsplit_body>(args, c); }

}  // namespace tabloom::functions
