// The table reference reader: the bracket text of a structured reference in
// its bracketed, this-row or plain form, with "'" as the escape character.
#include "formula/internal/table_ref.h"

#include <vector>

#include "core/unicode.h"

namespace tabloom::formula {

namespace {

// Turns bracket text into a StructuredRef or an error message. parse_structured_ref trims the text
// and picks a form by its first character: groups go through read_bracketed, while the this-row
// and plain forms are read in place. Every form collects item keywords and column names into two
// lists, and finish checks the column count and builds the result. A "'" escape stays in the text
// until read_column_name has checked the brackets, because unescaping erases the difference
// between an escaped bracket and a bare one.
std::string unexpected(std::string_view inserted) {
  return "unexpected `" + std::string(inserted) + "` in structured reference";
}

bool has_special(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    // decode_utf8 moves pos past the character it reads, which is why the loop header has no
    // increment.
    if (is_structured_special(core::decode_utf8(text, pos))) return true;
  }
  return false;
}

core::Result<StructuredRef> finish(std::string_view table, std::vector<StructuredItem> items,
                                   std::vector<std::string> columns) {
  if (columns.size() > 2) return core::make_error("a structured reference names at most two columns");
  StructuredRef ref;
  ref.table = std::string(table);
  ref.items = std::move(items);
  // The count check above must run before these moves. With one column last_column keeps its
  // default; with none both do.
  if (!columns.empty()) ref.first_column = std::move(columns[0]);
  if (columns.size() > 1) ref.last_column = std::move(columns[1]);
  return ref;
}

// The bracketed form: groups such as [#Headers],[Price]:[Tax].
core::Result<StructuredRef> read_bracketed(std::string_view table, std::string_view t) {
  int depth = 0;
  bool escaped = false;
  std::string part;
  std::string between;
  std::vector<std::string> parts;
  for (std::size_t pos = 0; pos < t.size();) {
    std::size_t start = pos;
    char32_t c = core::decode_utf8(t, pos);
    std::string_view ch = t.substr(start, pos - start);
    if (escaped) {
      // The character after "'" is copied without being looked at, so in [Tax']] the first "]"
      // belongs to the name and the second closes the group.
      part.append(ch);
      escaped = false;
    } else if (c == U'\'') {
      if (depth > 0) {
        // The "'" itself is kept in the part, so ['#All] is later seen as a column named #All and
        // not as the item keyword.
        part.append(ch);
        escaped = true;
      } else {
        between.append(ch);
      }
    } else if (c == U'[') {
      if (depth == 0) {
        std::string_view trimmed = core::trim_white_space(between);
        // Between two groups there may be nothing, one comma or one colon, with white space around
        // it; anything else is reported here.
        if (!trimmed.empty() && trimmed != "," && trimmed != ":") return core::make_error(unexpected(trimmed));
        between.clear();
      }
      ++depth;
      // An inner bracket stays in the part, so [A[B]] yields the part A[B], which read_column_name
      // then rejects.
      if (depth > 1) part.append(ch);
    } else if (c == U']') {
      if (depth == 0) return core::make_error(unexpected("]"));
      --depth;
      if (depth > 0) {
        part.append(ch);
      } else {
        parts.push_back(std::move(part));
        part.clear();
      }
    } else if (depth > 0) {
      part.append(ch);
    } else {
      between.append(ch);
    }
  }
  if (depth > 0) return core::make_error("unclosed `[` in structured reference");

  std::vector<StructuredItem> items;
  std::vector<std::string> columns;
  for (const std::string& p : parts) {
    // Keywords are tried before column names, on text that still holds its escapes.
    if (auto item = structured_item_from_text(p)) {
      items.push_back(*item);
    } else {
      YXO_ASSIGN_OR_RETURN(std::string column, read_column_name(p));
      columns.push_back(std::move(column));
    }
  }
  // After the loop, between holds what follows the last group, since it is cleared at each opening
  // bracket of depth 0.
  std::string_view leftover = core::trim_white_space(between);
  if (!leftover.empty()) {
    bool trailing_column = false;
    if (leftover.front() == ',') {
      std::string_view rest = core::trim_white_space(leftover.substr(1));
      // Accepts a bare column after a lone this-row item: [#This Row],Price leaves ",Price" here
      // and gives the column Price. With another item, an earlier column or a special character in
      // the name, the leftover is an error.
      if (!rest.empty() && !has_special(rest) && items.size() == 1 && items[0] == StructuredItem::ThisRow &&
          columns.empty()) {
        columns.emplace_back(rest);
        trailing_column = true;
      }
    }
    if (!trailing_column) return core::make_error(unexpected(leftover));
  }
  return finish(table, std::move(items), std::move(columns));
}

}  // namespace

bool is_structured_special(char32_t c) {
  return c == U'#' || c == U'\'' || c == U',' || c == U':' || c == U'[' || c == U']';
}

std::optional<StructuredItem> structured_item_from_text(std::string_view text) {
  std::string lower = core::to_ascii_lower(core::trim_white_space(text));
  if (lower == "#all") return StructuredItem::All;
  if (lower == "#data") return StructuredItem::Data;
  if (lower == "#headers") return StructuredItem::Headers;
  if (lower == "#totals") return StructuredItem::Totals;
  if (lower == "#this row") return StructuredItem::ThisRow;
  return std::nullopt;
}

std::string unescape_column_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') {
      // Working on bytes is enough for UTF-8: no byte of a multi-byte character equals "'", and
      // after an escape its remaining bytes are copied by the next rounds. "It''s" becomes "It's".
      ++i;
      if (i >= text.size()) break;
    }
    out.push_back(text[i]);
  }
  return out;
}

core::Result<std::string> read_column_name(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') {
      ++i;  // the escaped character is ordinary
    } else if (text[i] == '[' || text[i] == ']') {
      return core::make_error(unexpected(text));
    }
  }
  return unescape_column_name(text);
}

core::Result<StructuredRef> parse_structured_ref(std::string_view table, std::string_view bracket_text) {
  // An empty or blank text matches none of the forms below and gives a reference with the table
  // name alone.
  std::string_view t = core::trim_white_space(bracket_text);
  if (!t.empty() && t.front() == '[') return read_bracketed(table, t);
  std::vector<StructuredItem> items;
  std::vector<std::string> columns;
  if (!t.empty() && t.front() == '@') {
    items.push_back(StructuredItem::ThisRow);
    std::string_view rest = core::trim_white_space(t.substr(1));
    // Removes one bracket pair, so @[Price] reads like @Price. For @[A]:[B] the rest becomes
    // "A]:[B", which read_column_name refuses.
    if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']') rest = rest.substr(1, rest.size() - 2);
    if (!rest.empty()) {
      YXO_ASSIGN_OR_RETURN(std::string column, read_column_name(rest));
      columns.push_back(std::move(column));
    }
    return finish(table, std::move(items), std::move(columns));
  }
  if (auto item = structured_item_from_text(t)) {
    items.push_back(*item);
  } else if (!t.empty()) {
    // Takes the untrimmed text, so outer blanks remain part of a plain column name, although the
    // form was chosen on the trimmed text.
    YXO_ASSIGN_OR_RETURN(std::string column, read_column_name(bracket_text));
    columns.push_back(std::move(column));
  }
  return finish(table, std::move(items), std::move(columns));
}

}  // namespace tabloom::formula
