// Value builders, the readable form of values and its reader.
#include "support/values.h"

#include <charconv>
#include <system_error>

#include "core/general_number.h"

namespace tabloom::test_support {

using core::Value;

// Builds cell values for tests, shows them as text and reads such text back. The array builders
// and parse_shown() all end in grid(), which takes the elements row by row and dereferences the
// result of Array::create at once, so the sizes have to fit the data. parse_shown() takes an array
// apart and leaves each element to parse_scalar().
Value grid(std::size_t rows, std::size_t cols, std::vector<Value> data) {
  return Value::from_array(*core::Array::create(rows, cols, std::move(data)));
}

Value arr(std::initializer_list<std::initializer_list<Value>> rows) {
  std::vector<Value> data;
  std::size_t cols = 0;
  for (const auto& r : rows) {
    // The last row sets the width, so all rows need the same length: {{1, 2}, {3, 4}} gives four
    // elements in 2 by 2.
    cols = r.size();
    data.insert(data.end(), r.begin(), r.end());
  }
  return grid(rows.size(), cols, std::move(data));
}

Value column_of(std::vector<Value> values) {
  // Read before the move, since the order in which call arguments are evaluated is not fixed.
  const std::size_t rows = values.size();
  return grid(rows, 1, std::move(values));
}

Value row_of(std::vector<Value> values) {
  const std::size_t cols = values.size();
  return grid(1, cols, std::move(values));
}

std::string show(const Value& v) {
  switch (v.kind()) {
    case core::ValueKind::Empty: return "<empty>";
    case core::ValueKind::Number: return core::format_general_number(v.number_value());
    case core::ValueKind::Text: return "\"" + std::string(v.text_value()) + "\"";
    case core::ValueKind::Bool: return v.bool_value() ? "TRUE" : "FALSE";
    case core::ValueKind::Error: return std::string(core::as_str(v.error_value()));
    case core::ValueKind::Array: {
      // Elements of an array are scalars, so this does not nest.
      const core::Array& a = v.array_value();
      std::string out = "{";
      for (std::size_t r = 0; r < a.rows(); ++r) {
        // Semicolons part rows and commas part columns, so a 2 by 2 array shows as {1,2;3,4}.
        if (r > 0) out += ";";
        for (std::size_t c = 0; c < a.cols(); ++c) {
          if (c > 0) out += ",";
          out += show(*a.get(r, c));
        }
      }
      return out + "}";
    }
  }
  return "?";
}

namespace {

// Reads one scalar at the front of `text`, stopping before `stops` outside quotes.
std::optional<Value> parse_scalar(std::string_view& text, std::string_view stops) {
  // What is read is removed from the caller's view, which then starts at the separator; after a
  // failure it may already be shortened.
  if (text.empty()) return std::nullopt;
  if (text.front() == '"') {
    std::string out;
    std::size_t i = 1;
    for (;; ++i) {
      if (i >= text.size()) return std::nullopt;
      if (text[i] != '"') {
        out += text[i];
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        // A doubled quote stands for one inside the text: "a""b" reads as a"b.
        out += '"';
        ++i;
      } else {
        break;
      }
    }
    text.remove_prefix(i + 1);
    return Value::text(out);
  }
  // With no stop found, npos is cut to the size and the word is all that remains.
  const std::size_t end = std::min(text.find_first_of(stops), text.size());
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  if (word == "TRUE") return Value::boolean(true);
  if (word == "FALSE") return Value::boolean(false);
  if (word == "<empty>") return Value();
  if (std::optional<core::CellError> e = core::parse_cell_error(word)) return Value::error(*e);
  double x = 0;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), x);
  // from_chars stops at the first character that does not fit, so 12x would pass as 12 without the
  // check on ptr.
  if (ec != std::errc() || ptr != word.data() + word.size() || word.empty()) return std::nullopt;
  return Value::number(x);
}

}  // namespace

std::optional<Value> parse_shown(std::string_view text) {
  if (text.empty() || text.front() != '{') {
    std::optional<Value> v = parse_scalar(text, "");
    // Without stops a bare word takes everything, so only a quoted text can leave a rest, as in
    // "a"b, which is refused.
    return v && text.empty() ? v : std::nullopt;
  }
  text.remove_prefix(1);
  std::vector<Value> data;
  std::size_t cols = 0;
  std::size_t in_row = 0;
  for (;;) {
    std::optional<Value> v = parse_scalar(text, ",;}");
    // Empty text here means that neither a separator nor the closing brace follows.
    if (!v || text.empty()) return std::nullopt;
    data.push_back(std::move(*v));
    ++in_row;
    const char sep = text.front();
    text.remove_prefix(1);
    if (sep == ',') continue;
    // A cols of 0 marks the first row, which sets the width. In {1,2;3} the second row ends with 1
    // against 2 and is refused.
    if (cols != 0 && in_row != cols) return std::nullopt;
    cols = in_row;
    in_row = 0;
    if (sep == '}') break;
  }
  if (!text.empty()) return std::nullopt;
  // cols is at least 1 here, because a row ends only after an element was read.
  const std::size_t rows = data.size() / cols;
  return grid(rows, cols, std::move(data));
}

std::string repeat(std::string_view unit, std::size_t n) {
  std::string out;
  out.reserve(unit.size() * n);
  for (std::size_t i = 0; i < n; ++i) out.append(unit);
  return out;
}

}  // namespace tabloom::test_support
