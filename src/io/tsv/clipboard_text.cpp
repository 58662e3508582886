// Reading the plain-text clipboard flavour and checking the size of outside text.
#include "io/tsv/clipboard_text.h"

#include <algorithm>
#include <utility>

namespace tabloom::io {

namespace {

// Splits clipboard text into rows of fields in one forward pass, after a backward pass has marked
// where an opening quote would find its close. check_external_text puts limits around that parser:
// it tests the byte size, then raw line and tab counts, and only then builds the grid and tests
// its real dimensions.
bool ends_field(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// can_close[p]: scanning forward from p, stepping over pairs of double
// quotes, the first lone double quote met is followed by TAB, LF, CR or the
// end of the text. One backward pass.
std::vector<bool> closable_positions(std::string_view text) {
  // Entry n stays false, so a quote that is the very last character opens nothing.
  const std::size_t n = text.size();
  std::vector<bool> can(n + 2, false);
  for (std::size_t i = n; i-- > 0;) {
    if (text[i] != '"') {
      can[i] = can[i + 1];
    } else if (i + 1 == n || ends_field(text[i + 1])) {
      can[i] = true;
    } else if (text[i + 1] == '"') {
      // Steps over the doubled quote as the parser will. In "a""b" the pair at 2 takes its answer
      // from 4, which reaches the closing quote at 5, so the field can open.
      can[i] = can[i + 2];
    } else {
      can[i] = false;
    }
  }
  return can;
}

}  // namespace

TextGrid parse_clipboard_text(std::string_view text) {
  TextGrid rows;
  if (text.empty()) return rows;
  const std::vector<bool> can_close = closable_positions(text);
  std::string field;
  std::vector<std::string> row;
  bool in_quotes = false;
  bool at_field_start = true;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (in_quotes) {
      if (c == '"') {
        if (i + 1 < n && text[i + 1] == '"') {
          field.push_back('"');
          ++i;
        } else {
          // This quote is the one can_close found, so a delimiter, CR or the end of the text
          // follows it.
          in_quotes = false;
        }
      } else {
        field.push_back(c);
      }
      continue;
    }
    switch (c) {
      case '\t':
        row.push_back(std::move(field));
        field.clear();
        at_field_start = true;
        break;
      case '\n':
        row.push_back(std::move(field));
        field.clear();
        rows.push_back(std::move(row));
        row.clear();
        at_field_start = true;
        break;
      // CR leaves at_field_start alone; CRLF thus ends a row just as LF does, and a lone CR ends
      // none.
      case '\r':
        break;
      case '"':
        if (at_field_start && can_close[i + 1]) {
          in_quotes = true;
        } else {
          field.push_back(c);
        }
        at_field_start = false;
        break;
      default:
        field.push_back(c);
        at_field_start = false;
        break;
    }
  }
  // A non-empty row counts even when field is empty, so a text ending in TAB keeps its empty last
  // field.
  if (!field.empty() || !row.empty()) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::size_t text_grid_width(const TextGrid& grid) {
  std::size_t width = 0;
  for (const std::vector<std::string>& row : grid) width = std::max(width, row.size());
  return width;
}

namespace {

// "4 MiB" for whole mebibytes, else the count of bytes.
std::string byte_limit_text(std::size_t bytes) {
  if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + "-byte";
}

// The count with a comma between groups of three digits.
std::string grouped_count(std::uint64_t n) {
  std::string digits = std::to_string(n);
  // Works from the right so that the positions still to come do not shift: 10000000 becomes
  // 10000,000 and then 10,000,000.
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return digits;
}

}  // namespace

core::Result<TextGrid> check_external_text(std::string_view text, const ExternalTextLimits& limits) {
  if (text.size() > limits.max_bytes) {
    return core::make_error("external clipboard text exceeds the " + byte_limit_text(limits.max_bytes) + " limit");
  }
  std::uint64_t lines = 1;
  std::uint64_t tabs = 0;
  std::uint64_t most_tabs = 0;
  // Counts quoted breaks and tabs too, which keeps this test free of any parsing or allocation.
  for (char c : text) {
    if (c == '\n') {
      ++lines;
      tabs = 0;
    } else if (c == '\t') {
      most_tabs = std::max(most_tabs, ++tabs);
    }
  }
  // Tabs separate fields, so max_cols tabs would already make max_cols + 1 fields; hence >= here.
  if (lines > limits.max_rows || most_tabs >= limits.max_cols) {
    return core::make_error("external clipboard dimensions exceed the worksheet limits");
  }
  TextGrid grid = parse_clipboard_text(text);
  const std::uint64_t height = grid.size();
  const std::uint64_t width = text_grid_width(grid);
  // The area is that of the full rectangle: 1,000 rows with one row of 10,001 fields count as
  // 10,001,000 cells. Testing both sides first keeps the default product from overflowing.
  if (height > limits.max_rows || width > limits.max_cols || height * width > limits.max_cells) {
    return core::make_error("external clipboard exceeds the " + grouped_count(limits.max_cells) +
                            "-cell write limit");
  }
  return grid;
}

}  // namespace tabloom::io
