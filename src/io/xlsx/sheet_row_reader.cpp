// Reading a worksheet's rows straight from the XML pull reader: each `row`
// is taken apart as it streams past, without building elements, and its
// cells go to the same cell logic as rows read from the element tree.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "io/read_cancel.h"
#include "io/xlsx/internal/plain_bytes.h"
#include "io/xlsx/sheet_data.h"
#include "package/xml/element.h"
#include "package/xml/utf8.h"

namespace tabloom::io::xlsx {

namespace {

using package::XmlEventKind;
using package::XmlReader;
using package::XmlStreamBudget;

const std::vector<std::string_view>& streamed_names() {
  static const std::vector<std::string_view> names = {"row"};
  return names;
}

// One `row` read from the pull reader. The row's cells are gathered while the
// row streams past and handed to the cell logic when it ends, as the tree's
// handler would get them; everything the tree checks (depth, element count,
// text) is checked at the same events, so damage ends the read at the same
// point with the same error.
class RowReader {
 public:
  RowReader(WorkbookReadContext& context, model::Sheet& sheet, SheetDataState& state)
      : context_(context), sheet_(sheet), state_(state) {}

  // The reader is at the row's start or empty tag.
  XlsxResult<void> read(XmlReader& reader, XmlStreamBudget& budget) {
    // A row inside a row (the tree streams it out first) gets its own reader.
    if (busy_) return RowReader(context_, sheet_, state_).read(reader, budget);
    // A read given up on request ends between rows.
    if (read_cancelled()) return XlsxError::invalid(std::string(kReadCancelledMessage));
    busy_ = true;
    auto result = read_row(reader, budget);
    busy_ = false;
    return result;
  }

 private:
  // An inline string (`is`) holds texts (`t`) and runs (`r`) of texts; the
  // texts are joined, anything else in it is only checked.
  enum class Role : std::uint8_t { Row, Cell, Value, Formula, InlineString, InlineRun, InlineText, Other };
  struct Open {
    Role role;
    std::uint32_t cell;  // the cell (index into cells_) a Cell, Value, Formula or Inline part belongs to
  };
  // The character data of a value or formula. Most are one run of plain
  // characters, which is used where it stands in the document (it outlives
  // the row); anything else is gathered as the element tree would gather it.
  struct CellText {
    std::string owned;
    std::string_view seen;
    bool in_document = false;

    void clear() {
      owned.clear();
      in_document = false;
    }
    std::string_view text() const { return in_document ? seen : std::string_view(owned); }

    XlsxResult<void> append(const XmlReader& reader, std::size_t max_text_bytes) {
      if (reader.kind() == XmlEventKind::Text && owned.empty() && !in_document &&
          reader.content().size() <= max_text_bytes && is_plain_run(reader.content())) {
        seen = reader.content();
        in_document = true;
        return {};
      }
      if (in_document) {
        owned.assign(seen);
        in_document = false;
      }
      return package::append_xml_character_data(owned, reader, max_text_bytes);
    }

    // Printable ASCII, tab and line feed: valid UTF-8 with no line end to
    // normalise, so the gathered text would be the same bytes.
    static bool is_plain_run(std::string_view raw) {
      for (const char c : raw) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t' && b != '\n') || b >= 0x7F) return false;
      }
      return true;
    }
  };

  struct CellRecord {
    std::optional<std::string_view> reference;  // r
    CellText value;
    CellText formula_text;
    CellText inline_text;  // the texts of the inline string, joined
    bool has_value = false;
    bool has_inline_string = false;
    bool has_formula = false;
    CellFields fields;
    FormulaFields formula;

    // Field by field: assigning fresh structs clears every byte of them,
    // which costs more than the rest of a plain cell's reading.
    void reset() {
      reference.reset();
      value.clear();
      formula_text.clear();
      inline_text.clear();
      has_value = has_inline_string = has_formula = false;
      fields.style.reset();
      fields.type.reset();
      fields.value.reset();
      fields.value_metadata.reset();
      fields.inline_text.reset();
      fields.dynamic = false;
      fields.formula = nullptr;
      fields.number.reset();
      formula.text = {};
      formula.type.reset();
      formula.shared_index.reset();
      formula.ref.reset();
      static_assert(sizeof(CellFields) ==
                        5 * sizeof(std::optional<std::string_view>) + 2 * sizeof(void*) + sizeof(std::optional<double>),
                    "reset() clears every field of CellFields");
      static_assert(sizeof(FormulaFields) == sizeof(std::string_view) + 3 * sizeof(std::optional<std::string_view>),
                    "reset() clears every field of FormulaFields");
    }
  };

  XlsxResult<void> read_row(XmlReader& reader, XmlStreamBudget& budget) {
    // The row's views (attributes, values where they stand) stay valid
    // while the reader's window moves on.
    const std::size_t earlier_pin = reader.pin(reader.offset());
    auto result = read_pinned_row(reader, budget);
    reader.unpin(earlier_pin);
    return result;
  }

  XlsxResult<void> read_pinned_row(XmlReader& reader, XmlStreamBudget& budget) {
    const std::size_t held_before = budget.held;
    row_ = RowFields{};
    cell_count_ = 0;
    owned_.clear();
    open_.clear();
    for (const package::XmlRawAttribute& a : reader.attributes()) {
      if (package::is_namespace_declaration(a.name)) continue;
      row_.take(package::xml_local_name(a.name), attribute_value(a.value));
    }
    open_.push_back({Role::Row, 0});
    if (reader.kind() == XmlEventKind::StartTag) {
      text_of(0).clear();
      std::size_t end = 0;
      if (scan_plain_row(reader, budget, end)) {
        finish_row();
        // The reader moves on to the end tag of the last row taken apart.
        end = read_following_rows(reader.window(), end, budget);
        reader.skip_to(reader.window_offset() + end);
        if (!reader.next()) return reader.error();
        return {};
      }
      YXO_XLSX_TRY(read_content(reader, budget));
    }
    budget.held = held_before;
    finish_row();
    return {};
  }

  // The rows that follow the one just taken apart (its end tag at `end` in
  // the window), each straight after the one before, as most files write
  // them: taken apart the same way while each stands whole in the window.
  // The pull reader would read each of their tags as they are read here:
  // plain attributes (prefixed names by their local name, as the events give
  // them), no namespace declarations, nothing between the rows that the
  // tree would keep. Gives where the end tag of the last row read stands;
  // the row after it (or anything else) is left to the events.
  std::size_t read_following_rows(std::string_view text, std::size_t end, const XmlStreamBudget& budget) {
    for (;;) {
      const std::size_t start = end + 6;  // past "</row>"
      if (!opens(text, start, "<row")) return end;
      std::size_t pos = start + 4;
      RowFields fields;
      bool empty = false;
      const bool tag = scan_attributes<true>(text, pos, empty, [&fields](std::string_view name, std::string_view value) {
        fields.take(package::xml_local_name(name), value);
      });
      // An empty row leaves nothing after it to stand on: the events read it.
      // A read given up on request ends before the row, as the events end it.
      if (!tag || empty || !scan_row_cells(text, pos, budget) || read_cancelled()) return end;
      row_ = fields;
      longest_row_ = std::max(longest_row_, pos - start);
      finish_row();
      end = pos;
    }
  }

  static bool is_scan_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool is_scan_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  }
  // Whether `text` holds the literal at `pos` (compared by fixed length).
  template <std::size_t N>
  static bool holds_at(std::string_view text, std::size_t pos, const char (&literal)[N]) {
    return text.size() - pos >= N - 1 && std::memcmp(text.data() + pos, literal, N - 1) == 0;
  }
  // Whether `text` at `pos` opens an element of that one-letter name.
  static bool opens(std::string_view text, std::size_t pos, char name) {
    return pos + 2 < text.size() && text[pos] == '<' && text[pos + 1] == name &&
           (is_scan_space(text[pos + 2]) || text[pos + 2] == '>' || text[pos + 2] == '/');
  }
  // The same for a longer name ("<rPh" of "<rPh>" or "<rPh sb=...").
  template <std::size_t N>
  static bool opens(std::string_view text, std::size_t pos, const char (&tag)[N]) {
    if (!holds_at(text, pos, tag) || pos + N - 1 >= text.size()) return false;
    const char next = text[pos + N - 1];
    return is_scan_space(next) || next == '>' || next == '/';
  }

  // Bytes an attribute value takes as they stand, quotes aside: ASCII from
  // the space up, other than "&" and "<".
  static constexpr auto kPlainAttributeByte = [] {
    std::array<bool, 256> table{};
    for (int b = 0x20; b < 0x80; ++b) table[static_cast<std::size_t>(b)] = b != '&' && b != '<' && b != '"' && b != '\'';
    return table;
  }();

  // The attributes of a tag whose name ends at `pos`, up to its end: each
  // given to take(name, value), `pos` moved past the tag, `empty` set for
  // "/>". False for anything the pull reader would read otherwise or the
  // tree would keep otherwise: values to normalise, namespaces, prefixes,
  // stray characters, more attributes than a tag of a row holds (the pull
  // reader has a limit of its own). With `any_prefix`, prefixed names
  // ("xml:space") are taken too, by their whole name.
  template <bool any_prefix = false, class Take>
  static bool scan_attributes(std::string_view text, std::size_t& pos, bool& empty, Take&& take) {
    constexpr std::size_t kMaxAttributes = 64;
    const std::size_t size = text.size();
    for (std::size_t count = 0;; ++count) {
      if (count > kMaxAttributes) return false;
      const std::size_t before = pos;
      while (pos < size && is_scan_space(text[pos])) ++pos;
      if (pos >= size) return false;
      if (text[pos] == '>') {
        ++pos;
        empty = false;
        return true;
      }
      if (text[pos] == '/') {
        if (pos + 1 >= size || text[pos + 1] != '>') return false;
        pos += 2;
        empty = true;
        return true;
      }
      if (pos == before) return false;
      const std::size_t name_begin = pos;
      while (pos < size && (is_scan_name_char(text[pos]) || (any_prefix && text[pos] == ':'))) ++pos;
      const std::string_view name = text.substr(name_begin, pos - name_begin);
      if (name.empty() || name.starts_with("xmlns") || pos + 1 >= size || text[pos] != '=') return false;
      const char quote = text[pos + 1];
      if (quote != '"' && quote != '\'') return false;
      std::size_t end = pos + 2;
      for (; end < size; ++end) {
        const auto b = static_cast<unsigned char>(text[end]);
        if (kPlainAttributeByte[b]) continue;
        if (b == static_cast<unsigned char>(quote)) break;
        if (b != '"' && b != '\'') return false;  // the other quote stands as it is
      }
      if (end >= size) return false;
      take(name, text.substr(pos + 2, end - pos - 2));
      pos = end + 1;
    }
  }

  // The character of a predefined entity reference at `amp` ("&lt;" and
  // the like), with the reference's length; none for any other text.
  static std::optional<std::pair<char, std::size_t>> predefined_entity(std::string_view text, std::size_t amp) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    const std::string_view rest = text.substr(amp, 6);
    for (const auto& [name, c] : kEntities) {
      if (rest.starts_with(name)) return std::make_pair(c, name.size());
    }
    return std::nullopt;
  }

  // Printable ASCII other than "<" and "&": bytes a value's text takes as
  // they stand.
  static constexpr auto kPlainTextByte = [] {
    std::array<bool, 256> table{};
    for (int b = 0x20; b < 0x7F; ++b) table[static_cast<std::size_t>(b)] = b != '<' && b != '&';
    return table;
  }();

  // The character data of a `v` or `f` element starting at `pos`, up to its
  // end tag `close`: printable ASCII, tab and line feed (CellText's plain
  // run) with the predefined entity references, and with `utf8` letters
  // beyond ASCII that are valid UTF-8. A text without references is taken
  // where it stands; one with them is decoded into the record's own text,
  // as the events would gather it.
  template <bool utf8 = false, std::size_t N>
  static bool scan_element_text(std::string_view text, std::size_t& pos, const char (&close)[N],
                                std::size_t max_text_bytes, CellText& out) {
    std::size_t end = pos;
    std::size_t copied = pos;  // when decoding, the text before it is in out.owned
    bool decoding = false;
    while (end < text.size() && text[end] != '<') {
      // Most bytes are printable characters other than "&": skipped eight at
      // a time, then by table.
      while (text.size() - end >= 8 && eight_plain_bytes(text.data() + end)) end += 8;
      while (end < text.size() && kPlainTextByte[static_cast<unsigned char>(text[end])]) ++end;
      if (end >= text.size() || text[end] == '<') break;
      const auto b = static_cast<unsigned char>(text[end]);
      if (b == '&') {
        const auto entity = predefined_entity(text, end);
        if (!entity) return false;
        if (!decoding) out.owned.clear();
        decoding = true;
        out.owned.append(text.data() + copied, end - copied);
        out.owned.push_back(entity->first);
        end += entity->second;
        copied = end;
        continue;
      }
      if (utf8 && b >= 0x80) {
        std::size_t run_end = end;
        while (run_end < text.size() && static_cast<unsigned char>(text[run_end]) >= 0x80) ++run_end;
        if (package::find_invalid_utf8(text.substr(end, run_end - end)) != std::string_view::npos) return false;
        end = run_end;
        continue;
      }
      if ((b < 0x20 && b != '\t' && b != '\n') || b >= 0x7F) return false;
      ++end;
    }
    if (!holds_at(text, end, close)) return false;
    if (decoding) {
      out.owned.append(text.data() + copied, end - copied);
      if (out.owned.size() > max_text_bytes) return false;
      out.in_document = false;
    } else {
      if (end - pos > max_text_bytes) return false;
      out.seen = text.substr(pos, end - pos);
      out.in_document = true;
    }
    pos = end + N - 1;
    return true;
  }

  // A row of plain cells taken apart straight from the text, without the
  // pull reader's events: `c` elements holding `v` values and `f` formulas
  // whose texts need no decoding, spaces between. Anything else (references,
  // comments, other elements, namespaces, texts to decode, limits within
  // reach) leaves the row to the events, as if never looked at: false. On
  // success `end` is where the row's end tag stands in the window (the
  // reader has not moved), the row's cells are in cells_ as the events would
  // have left them, and `held` was never reached.
  bool scan_plain_row(XmlReader& reader, const XmlStreamBudget& budget, std::size_t& end) {
    if (!window_holds_row_end(reader)) return false;
    std::size_t pos = reader.end_offset() - reader.window_offset();
    if (!scan_row_cells(reader.window(), pos, budget)) return false;
    longest_row_ = std::max(longest_row_, reader.window_offset() + pos - reader.offset());
    end = pos;
    return true;
  }

  // The one to nine digits at `pos`, as a shared-string index: their count
  // (0 when there are none, or more), the value in `index`. Fewer than eight
  // are read at once where eight bytes are left.
  static std::size_t index_digits(std::string_view text, std::size_t pos, std::uint32_t& index) {
    if constexpr (std::endian::native == std::endian::little) {
      if (text.size() - pos >= 8) {
        std::uint64_t v = 0;
        std::memcpy(&v, text.data() + pos, sizeof v);
        // The lowest byte flagged is the first that is not a digit.
        const std::uint64_t others =
            ((v + 0x4646464646464646ull) | (v - 0x3030303030303030ull)) & 0x8080808080808080ull;
        if (others != 0) {
          const auto count = static_cast<std::size_t>(__builtin_ctzll(others) / 8);
          if (count == 0) return 0;
          // The digits moved up to the most significant bytes, "0" bytes
          // before them: the first byte in memory is then the highest digit.
          v = (v << (8 * (8 - count))) | (0x3030303030303030ull >> (8 * count));
          v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
          v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
          index = static_cast<std::uint32_t>(((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32);
          return count;
        }
      }
    }
    const std::size_t last = std::min(text.size(), pos + 10);
    std::uint32_t value = 0;
    std::size_t at = pos;
    for (; at < last; ++at) {
      const auto digit = static_cast<unsigned char>(text[at] - '0');
      if (digit > 9) break;
      value = value * 10 + digit;
    }
    const std::size_t count = at - pos;
    if (count == 0 || count > 9) return 0;
    index = value;
    return count;
  }

  // The cells of a row from `pos`, just after its start tag, up to its end
  // tag, where `pos` is left: what scan_plain_row says.
  bool scan_row_cells(std::string_view text, std::size_t& pos, const XmlStreamBudget& budget) {
    constexpr std::size_t kMaxSpaces = 4096;
    if (budget.depth + 3 >= budget.limits.max_depth) return false;
    // Runs inside inline strings stand three levels below the cell.
    const bool inline_depth = budget.depth + 5 < budget.limits.max_depth;
    const std::size_t size = text.size();
    const std::size_t max_text = budget.limits.max_text_bytes;
    std::size_t count = 0;
    std::size_t elements = 0;
    std::size_t spaces = 0;
    const auto skip_spaces = [&] {
      const std::size_t from = pos;
      while (pos < size && is_scan_space(text[pos])) ++pos;
      spaces += pos - from;
    };
    for (;;) {
      skip_spaces();
      if (pos >= size || text[pos] != '<') return false;
      if (holds_at(text, pos, "</row>")) break;
      if (!opens(text, pos, 'c')) return false;
      pos += 2;
      if (count == cells_.size()) cells_.emplace_back();
      CellRecord& cell = cells_[count++];
      cell.reset();
      bool empty = false;
      const bool read = scan_attributes(text, pos, empty, [&cell](std::string_view name, std::string_view value) {
        std::optional<std::string_view>* field = nullptr;
        if (name.size() == 1) {
          if (name[0] == 'r') field = &cell.reference;
          else if (name[0] == 's') field = &cell.fields.style;
          else if (name[0] == 't') field = &cell.fields.type;
        } else if (name == "vm") {
          field = &cell.fields.value_metadata;
        } else if (name == "cm") {
          cell.fields.dynamic = true;
        }
        if (field && !*field) *field = value;
      });
      if (!read) return false;
      ++elements;
      if (empty) continue;
      for (;;) {
        skip_spaces();
        if (pos >= size || text[pos] != '<') return false;
        if (holds_at(text, pos, "</c>")) {
          pos += 4;
          break;
        }
        if (holds_at(text, pos, "<v>")) {
          if (cell.has_value) return false;
          pos += 3;
          // A number without a type is read where it stands, and so is the
          // index of a shared string.
          double number = 0;
          std::uint32_t index = 0;
          const bool shared =
              cell.fields.type && cell.fields.type->size() == 1 && (*cell.fields.type)[0] == 's';
          const std::size_t length = !cell.fields.type ? read_decimal_prefix(text.substr(pos), number)
                                     : shared          ? index_digits(text, pos, index)
                                                       : 0;
          if (length != 0 && length <= max_text && holds_at(text, pos + length, "</v>")) {
            cell.value.seen = text.substr(pos, length);
            cell.value.in_document = true;
            cell.fields.number = shared ? static_cast<double>(index) : number;
            pos += length + 4;
          } else if (!scan_element_text(text, pos, "</v>", max_text, cell.value)) {
            return false;
          }
          cell.has_value = true;
        } else if (holds_at(text, pos, "<v/>")) {
          if (cell.has_value) return false;
          pos += 4;
          cell.has_value = true;
        } else if (holds_at(text, pos, "<is>")) {
          if (cell.has_inline_string || !inline_depth) return false;
          pos += 4;
          if (!scan_inline_string(text, pos, max_text, cell.inline_text, elements, spaces)) return false;
          cell.has_inline_string = true;
        } else if (opens(text, pos, 'f')) {
          if (cell.has_formula) return false;
          pos += 2;
          bool no_text = false;
          const bool fields = scan_attributes(text, pos, no_text, [&cell](std::string_view name, std::string_view value) {
            cell.formula.take(name, value);
          });
          if (!fields || (!no_text && !scan_element_text(text, pos, "</f>", max_text, cell.formula_text))) return false;
          cell.has_formula = true;
        } else {
          return false;
        }
        ++elements;
      }
      if (spaces > kMaxSpaces || spaces > max_text || budget.held + elements > budget.limits.max_elements) return false;
    }
    if (spaces > kMaxSpaces || spaces > max_text || budget.held + elements > budget.limits.max_elements) return false;
    cell_count_ = count;
    return true;
  }

  // The content of an `is` element from after its start tag to past its end
  // tag, as the plain row scan takes it: texts (`t`), runs (`r`) of texts
  // with their formatting (`rPr` of empty elements, only checked: the cell
  // keeps the plain text), phonetic runs (`rPh`, left out) and phonetic
  // properties, spaces between. The texts, joined, go to `out`; `elements`
  // and `spaces` count what the tree would hold. False for anything else.
  bool scan_inline_string(std::string_view text, std::size_t& pos, std::size_t max_text, CellText& out,
                          std::size_t& elements, std::size_t& spaces) {
    const std::size_t size = text.size();
    const auto skip_spaces = [&] {
      const std::size_t from = pos;
      while (pos < size && is_scan_space(text[pos])) ++pos;
      spaces += pos - from;
      return pos < size && text[pos] == '<';
    };
    const auto ignore = [](std::string_view, std::string_view) {};
    // A `t` at pos: its text joined to out when `keep`.
    const auto take_text = [&](bool keep) {
      pos += 2;
      bool empty = false;
      if (!scan_attributes<true>(text, pos, empty, ignore)) return false;
      ++elements;
      if (empty) return true;
      piece_.clear();
      if (!scan_element_text<true>(text, pos, "</t>", max_text, piece_)) return false;
      if (!keep) return true;
      if (!out.in_document && out.owned.empty() && piece_.in_document) {
        out.seen = piece_.seen;
        out.in_document = true;
        return true;
      }
      if (out.in_document) {
        out.owned.assign(out.seen);
        out.in_document = false;
      }
      out.owned.append(piece_.text());
      return true;
    };
    // Empty elements with attributes up to `close` (a run's formatting).
    const auto skip_empty_elements = [&](std::string_view close) {
      for (;;) {
        if (!skip_spaces()) return false;
        if (text.substr(pos, close.size()) == close) {
          pos += close.size();
          return true;
        }
        ++pos;
        const std::size_t name_begin = pos;
        while (pos < size && is_scan_name_char(text[pos])) ++pos;
        bool empty = false;
        if (pos == name_begin || !scan_attributes(text, pos, empty, ignore) || !empty) return false;
        ++elements;
      }
    };
    for (;;) {
      if (!skip_spaces()) return false;
      if (holds_at(text, pos, "</is>")) {
        pos += 5;
        return true;
      }
      if (opens(text, pos, 't')) {
        if (!take_text(true)) return false;
      } else if (holds_at(text, pos, "<r>")) {
        pos += 3;
        for (;;) {
          if (!skip_spaces()) return false;
          if (holds_at(text, pos, "</r>")) {
            pos += 4;
            break;
          }
          if (opens(text, pos, 't')) {
            if (!take_text(true)) return false;
          } else if (holds_at(text, pos, "<rPr>")) {
            pos += 5;
            if (!skip_empty_elements("</rPr>")) return false;
            ++elements;
          } else if (holds_at(text, pos, "<rPr/>")) {
            pos += 6;
            ++elements;
          } else {
            return false;
          }
        }
        ++elements;
      } else if (opens(text, pos, "<rPh")) {
        pos += 4;
        bool empty = false;
        if (!scan_attributes(text, pos, empty, ignore)) return false;
        ++elements;
        while (!empty) {
          if (!skip_spaces()) return false;
          if (holds_at(text, pos, "</rPh>")) {
            pos += 6;
            break;
          }
          if (!opens(text, pos, 't') || !take_text(false)) return false;
        }
      } else if (opens(text, pos, "<phoneticPr")) {
        pos += 11;
        bool empty = false;
        if (!scan_attributes(text, pos, empty, ignore) || !empty) return false;
        ++elements;
      } else {
        return false;
      }
    }
  }

  // Widens the reader's window until it holds a "</row>" after the current
  // event, so that a plain row is taken apart in one piece; false when the
  // bytes end first (the events then read the row).
  bool window_holds_row_end(XmlReader& reader) const {
    constexpr std::string_view kEnd = "</row>";
    std::size_t from = reader.end_offset();
    // Far from the window's end a row like those before it ends inside: no
    // search (a longer one that does not is read by the events).
    const std::size_t left = reader.window_offset() + reader.window().size() - from;
    if (!reader.more_to_come() || left > 2 * longest_row_ + 4096) return true;
    for (;;) {
      const std::string_view text = reader.window();
      const std::size_t at = from - reader.window_offset();
      if (memmem(text.data() + at, text.size() - at, kEnd.data(), kEnd.size()) != nullptr) return true;
      if (!reader.more_to_come()) return false;
      from = reader.window_offset() + std::max(at, text.size() - std::min(text.size(), kEnd.size() - 1));
      if (!reader.widen_window()) return false;
    }
  }

  // The events up to the row's end tag, or the end of input (the open
  // elements then complete there, as in the tree).
  XlsxResult<void> read_content(XmlReader& reader, XmlStreamBudget& budget) {
    for (;;) {
      if (!reader.next()) return reader.error();
      switch (reader.kind()) {
        case XmlEventKind::StartTag:
          if (budget.depth + open_.size() >= budget.limits.max_depth) {
            return XlsxError::xml("XML nested too deeply");
          }
          YXO_XLSX_TRY(start_element(reader, budget, true));
          break;
        case XmlEventKind::EmptyTag:
          YXO_XLSX_TRY(start_element(reader, budget, false));
          break;
        case XmlEventKind::EndTag:
          if (open_.size() == 1) return {};
          YXO_XLSX_TRY(complete(budget));
          break;
        case XmlEventKind::Text:
        case XmlEventKind::CData:
        case XmlEventKind::Reference:
          YXO_XLSX_TRY(append_text(reader, budget));
          break;
        case XmlEventKind::Comment:
        case XmlEventKind::Instruction:
          break;
        case XmlEventKind::End:
          while (open_.size() > 1) YXO_XLSX_TRY(complete(budget));
          return {};
      }
    }
  }

  // An element opening inside the row; `open` when it has content to come.
  XlsxResult<void> start_element(XmlReader& reader, XmlStreamBudget& budget, bool open) {
    const std::string_view name = package::xml_local_name(reader.name());
    if (name == "row") return nested(budget, [&](XmlStreamBudget& inner) { return read(reader, inner); });
    Open element{Role::Other, 0};
    const Open parent = open_.back();
    if (parent.role == Role::Row && name == "c") {
      element = {Role::Cell, start_cell(reader)};
    } else if (parent.role == Role::Cell) {
      CellRecord& cell = cells_[parent.cell];
      if (name == "v" && !cell.has_value) {
        cell.has_value = true;
        element = {Role::Value, parent.cell};
      } else if (name == "f" && !cell.has_formula) {
        cell.has_formula = true;
        for (const package::XmlRawAttribute& a : reader.attributes()) {
          if (!package::is_namespace_declaration(a.name)) {
            cell.formula.take(package::xml_local_name(a.name), attribute_value(a.value));
          }
        }
        element = {Role::Formula, parent.cell};
      } else if (name == "is" && !cell.has_inline_string) {
        cell.has_inline_string = true;
        element = {Role::InlineString, parent.cell};
      }
    } else if (parent.role == Role::InlineString || parent.role == Role::InlineRun) {
      if (name == "t") element = {Role::InlineText, parent.cell};
      else if (name == "r" && parent.role == Role::InlineString) element = {Role::InlineRun, parent.cell};
    }
    open_.push_back(element);
    if (element.role != Role::Value && element.role != Role::Formula) text_of(open_.size() - 1).clear();
    if (!open) return complete(budget);
    return {};
  }

  // Reads an element inside the row with a reader of its own: a subtree or
  // a nested row, counted in the same budget. When it stops at the end of
  // input, the next event is the end again and completes the row.
  template <typename Read>
  XlsxResult<void> nested(XmlStreamBudget& budget, Read read_inner) {
    XmlStreamBudget inner{budget.limits, budget.depth + open_.size(), budget.held};
    YXO_XLSX_TRY(read_inner(inner));
    budget.held = inner.held;
    return {};
  }

  std::uint32_t start_cell(const XmlReader& reader) {
    if (cell_count_ == cells_.size()) cells_.emplace_back();
    CellRecord& cell = cells_[cell_count_];
    cell.reset();
    for (const package::XmlRawAttribute& a : reader.attributes()) {
      if (package::is_namespace_declaration(a.name)) continue;
      const std::string_view name = package::xml_local_name(a.name);
      std::optional<std::string_view>* field = nullptr;
      if (name == "r") field = &cell.reference;
      else if (name == "s") field = &cell.fields.style;
      else if (name == "t") field = &cell.fields.type;
      else if (name == "vm") field = &cell.fields.value_metadata;
      else if (name == "cm") cell.fields.dynamic = true;
      if (field && !*field) *field = attribute_value(a.value);
    }
    return static_cast<std::uint32_t>(cell_count_++);
  }

  XlsxResult<void> append_text(const XmlReader& reader, const XmlStreamBudget& budget) {
    const Open& element = open_.back();
    if (element.role == Role::Value) return cells_[element.cell].value.append(reader, budget.limits.max_text_bytes);
    if (element.role == Role::Formula)
      return cells_[element.cell].formula_text.append(reader, budget.limits.max_text_bytes);
    return package::append_xml_character_data(text_of(open_.size() - 1), reader, budget.limits.max_text_bytes);
  }

  // Completes the innermost element inside the row: it joins its parent, so
  // it counts as held.
  XlsxResult<void> complete(XmlStreamBudget& budget) {
    if (open_.back().role == Role::InlineText) {
      CellText& joined = cells_[open_.back().cell].inline_text;
      joined.owned += text_of(open_.size() - 1);
    }
    open_.pop_back();
    ++budget.held;
    if (budget.held > budget.limits.max_elements) {
      return XlsxError::xml("the part holds more than " + std::to_string(budget.limits.max_elements) +
                            " elements");
    }
    return {};
  }

  void finish_row() {
    const auto index = read_row_fields(context_, sheet_, state_, row_);
    if (!index) return;
    std::uint32_t next_col = 0;
    begin_row_cells(state_);
    const PlainReferences plain(*index);
    for (std::size_t i = 0; i < cell_count_; ++i) {
      CellRecord& cell = cells_[i];
      std::optional<core::CellRef> at;
      if (cell.reference && plain.names(*cell.reference, next_col)) {
        at = core::CellRef{*index, next_col++};
      } else {
        at = cell_position(state_, *index, next_col, cell.reference);
      }
      if (!at) continue;
      if (cell.has_value) cell.fields.value = cell.value.text();
      if (cell.has_inline_string) cell.fields.inline_text = cell.inline_text.text();
      if (cell.has_formula) {
        cell.formula.text = cell.formula_text.text();
        cell.fields.formula = &cell.formula;
      }
      read_cell_fields(context_, sheet_, state_, cell.fields, at->row, at->col);
    }
    store_row_cells(sheet_, state_);
  }

  // Whether a cell's reference is the plain text of the column after the
  // previous cell in this row ("C7" after B7): most files name each cell so,
  // and the position is then known without reading the reference.
  class PlainReferences {
   public:
    explicit PlainReferences(std::uint32_t row) {
      const auto written = std::to_chars(digits_, digits_ + sizeof digits_, std::uint64_t{row} + 1);
      digit_count_ = static_cast<std::size_t>(written.ptr - digits_);
    }
    bool names(std::string_view reference, std::uint32_t col) const {
      if (col > core::kLastCol || reference.size() <= digit_count_) return false;
      const std::size_t letters = reference.size() - digit_count_;
      if (letters > 3 || std::memcmp(reference.data() + letters, digits_, digit_count_) != 0) return false;
      std::uint32_t n = col + 1;  // the column's letters from the last: bijective base 26
      for (std::size_t k = letters; k-- > 0;) {
        if (n == 0 || reference[k] != static_cast<char>('A' + (n - 1) % 26)) return false;
        n = (n - 1) / 26;
      }
      return n == 0;
    }

   private:
    char digits_[16];
    std::size_t digit_count_ = 0;
  };

  // The text buffer of the open element at `depth` (text outside values is
  // only checked, never used).
  std::string& text_of(std::size_t depth) {
    if (depth >= texts_.size()) texts_.resize(depth + 1);
    return texts_[depth];
  }

  std::string_view attribute_value(std::string_view raw) {
    std::string storage;
    const std::string_view value = package::xml_attribute_value(raw, storage);
    if (value.data() != storage.data()) return value;
    return owned_.emplace_back(std::move(storage));
  }

  WorkbookReadContext& context_;
  model::Sheet& sheet_;
  SheetDataState& state_;
  bool busy_ = false;
  RowFields row_;
  std::vector<Open> open_;
  std::vector<std::string> texts_;
  std::vector<CellRecord> cells_;  // reused from row to row; the first cell_count_ are this row's
  CellText piece_;                 // one text of an inline string, while the plain scan reads it
  std::size_t cell_count_ = 0;
  std::size_t longest_row_ = 0;  // bytes of the longest plain row so far
  std::deque<std::string> owned_;  // attribute values that normalising changed
};

}  // namespace

XlsxResult<XmlElement> read_sheet_xml(WorkbookReadContext& context, std::string_view text, model::Sheet& sheet,
                                      SheetDataState& state) {
  RowReader rows(context, sheet, state);
  const package::XmlRawHandler handler = [&rows](XmlReader& reader, XmlStreamBudget& budget) {
    return rows.read(reader, budget);
  };
  return XmlElement::parse_with_readers(text, streamed_names(), handler);
}

XlsxResult<XmlElement> read_sheet_stream(WorkbookReadContext& context, package::XmlByteSource& source,
                                         model::Sheet& sheet, SheetDataState& state, std::size_t window_bytes) {
  RowReader rows(context, sheet, state);
  const package::XmlRawHandler handler = [&rows](XmlReader& reader, XmlStreamBudget& budget) {
    return rows.read(reader, budget);
  };
  return XmlElement::parse_stream_with_readers(source, streamed_names(), handler, {}, window_bytes);
}

}  // namespace tabloom::io::xlsx
