// Shared strings, streamed item by item so a large table is never held
// twice (as a tree and as values). A table of plain items, as most programs
// write it, is read straight from its text.
#include "io/xlsx/internal/shared_strings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/xlsx/internal/plain_bytes.h"
#include "package/styles/theme_part.h"
#include "package/xml/text.h"
#include "package/xml/utf8.h"

namespace tabloom::io::xlsx {

namespace {

// Whether `text` holds the literal at `at` (compared by its fixed length).
template <std::size_t N>
bool holds_at(std::string_view text, std::size_t at, const char (&literal)[N]) {
  return at <= text.size() && text.size() - at >= N - 1 && std::memcmp(text.data() + at, literal, N - 1) == 0;
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skip_xml_space(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && is_xml_space(text[pos])) ++pos;
}

// The character of a predefined entity reference at `amp`, with the
// reference's length; none for any other reference.
std::optional<std::pair<char, std::size_t>> predefined_entity(std::string_view text, std::size_t amp) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  const std::string_view rest = text.substr(amp, 6);
  for (const auto& [name, c] : kEntities) {
    if (rest.starts_with(name)) return std::make_pair(c, name.size());
  }
  return std::nullopt;
}

// Bytes a text run takes as they stand: printable ASCII other than "&",
// tab, line feed, and bytes beyond ASCII (checked as UTF-8 by the run).
constexpr auto kRunByte = [] {
  std::array<bool, 256> table{};
  for (int b = 0x20; b < 0x7F; ++b) table[static_cast<std::size_t>(b)] = b != '&';
  for (int b = 0x80; b < 0x100; ++b) table[static_cast<std::size_t>(b)] = true;
  table['\t'] = table['\n'] = true;
  return table;
}();

// The character data of a `t` from `pos` through its end tag: printable
// ASCII, tab and line feed, valid UTF-8 beyond ASCII and the predefined
// entity references, as the element tree gathers them. A text without
// references is its own bytes in the document (`out` views them); one with
// them is decoded into `owned`. False for anything else (other references,
// other control characters, a nested element), which the tree reads instead.
bool read_plain_text(std::string_view text, std::size_t& pos, std::string& owned, std::string_view& out) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t copied = pos;  // with references, the text before it is in `owned`
  bool decoding = false;
  for (;;) {
    const void* lt = pos < size ? std::memchr(data + pos, '<', size - pos) : nullptr;
    if (lt == nullptr) return false;
    const auto end = static_cast<std::size_t>(static_cast<const char*>(lt) - data);
    // The bytes up to "<": printable ones eight at a time, the rest one by one.
    std::size_t at = pos;
    std::size_t wide = at;  // bytes beyond ASCII from here are checked as one run
    bool beyond_ascii = false;
    while (at < end) {
      if (end - at >= 8 && eight_plain_bytes(data + at)) {
        at += 8;
        continue;
      }
      const auto b = static_cast<unsigned char>(data[at]);
      if (!kRunByte[b]) break;
      if (b >= 0x80 && !beyond_ascii) {
        beyond_ascii = true;
        wide = at;
      }
      ++at;
    }
    if (beyond_ascii && package::find_invalid_utf8(text.substr(wide, at - wide)) != std::string_view::npos)
      return false;
    if (at == end) {
      if (!holds_at(text, end, "</t>")) return false;
      if (decoding) {
        owned.append(data + copied, end - copied);
        out = owned;
      } else {
        out = text.substr(copied, end - copied);
      }
      pos = end + 4;
      return true;
    }
    if (data[at] != '&') return false;
    const auto entity = predefined_entity(text, at);
    if (!entity) return false;
    if (!decoding) owned.clear();
    decoding = true;
    owned.append(data + copied, at - copied);
    owned.push_back(entity->first);
    pos = copied = at + entity->second;
  }
}

enum class PlainRead : std::uint8_t { Read, TooMany, NotPlain };

// Room for the strings that the table's uniqueCount announces, within the
// most allowed and the most its bytes can hold (an item takes at least the
// 12 bytes of "<si><t/></si>").
void reserve_announced(std::string_view name, std::string_view value, std::size_t max_strings, std::size_t bytes,
                       std::vector<core::Value>& strings) {
  if (name != "uniqueCount" || value.empty() || value.size() > 9) return;
  std::size_t count = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return;
    count = count * 10 + static_cast<std::size_t>(c - '0');
  }
  strings.reserve(strings.size() + std::min({count, max_strings, bytes / 12}));
}

// The table read from its text when it is an `sst` of items that each hold
// one `t` of plain text (what rich_text_plain gives of such an item);
// NotPlain, with nothing kept, for any other form.
PlainRead read_plain_table(std::string_view text, std::size_t max_strings, std::vector<core::Value>& strings) {
  std::size_t pos = 0;
  if (holds_at(text, 0, "<?xml")) {
    pos = text.find("?>");
    if (pos == std::string_view::npos) return PlainRead::NotPlain;
    pos += 2;
  }
  skip_xml_space(text, pos);
  if (!holds_at(text, pos, "<sst") || pos + 4 >= text.size() || !(is_xml_space(text[pos + 4]) || text[pos + 4] == '>'))
    return PlainRead::NotPlain;
  pos += 4;
  // The attributes, their quoted values skipped whole.
  while (pos < text.size() && text[pos] != '>') {
    const char c = text[pos];
    if (c == '"' || c == '\'') {
      const std::size_t close = text.find(c, pos + 1);
      if (close == std::string_view::npos) return PlainRead::NotPlain;
      std::size_t name_end = pos;
      if (name_end > 0 && text[name_end - 1] == '=') --name_end;
      std::size_t name_begin = name_end;
      while (name_begin > 0 && !is_xml_space(text[name_begin - 1])) --name_begin;
      reserve_announced(text.substr(name_begin, name_end - name_begin), text.substr(pos + 1, close - pos - 1),
                        max_strings, text.size(), strings);
      pos = close;
    } else if (c == '/' || c == '<') {
      return PlainRead::NotPlain;
    }
    ++pos;
  }
  if (pos >= text.size()) return PlainRead::NotPlain;
  ++pos;
  const std::size_t kept = strings.size();
  std::string owned;
  const auto not_plain = [&] {
    strings.resize(kept);
    return PlainRead::NotPlain;
  };
  for (;;) {
    skip_xml_space(text, pos);
    if (holds_at(text, pos, "</sst>")) {
      pos += 6;
      skip_xml_space(text, pos);
      return pos == text.size() ? PlainRead::Read : not_plain();
    }
    if (!holds_at(text, pos, "<si>")) return not_plain();
    pos += 4;
    std::string_view item;
    if (holds_at(text, pos, "<t/>")) {
      pos += 4;
    } else {
      if (holds_at(text, pos, "<t>")) {
        pos += 3;
      } else if (holds_at(text, pos, "<t xml:space=\"preserve\">")) {
        pos += 24;
      } else {
        return not_plain();
      }
      if (!read_plain_text(text, pos, owned, item)) return not_plain();
    }
    skip_xml_space(text, pos);
    if (!holds_at(text, pos, "</si>")) return not_plain();
    pos += 5;
    if (strings.size() >= max_strings) return PlainRead::TooMany;
    // Without an escape the text is its own unescaped form.
    const bool escaped = !item.empty() && std::memchr(item.data(), '_', item.size()) != nullptr &&
                         item.find("_x") != std::string_view::npos;
    strings.push_back(escaped ? core::Value::text_from_string(package::unescape_ooxml_text(item))
                              : core::Value::text(item));
  }
}

}  // namespace

XlsxResult<void> read_shared_strings(WorkbookReadContext& context, std::string_view part_name,
                                     std::size_t max_strings) {
  auto bytes = package::read_xml_package_part(context.package, part_name, package::XmlLimits{}.max_text_bytes);
  if (!bytes.ok()) return std::move(bytes).take_error();
  if (!bytes->has_value()) {
    context.warnings.push_loss("missing part " + std::string(part_name));
    return {};
  }
  const package::Bytes& data = **bytes;
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  auto& strings = context.shared_strings;
  bool too_many = false;
  const PlainRead plain = read_plain_table(text, max_strings, strings);
  if (plain == PlainRead::TooMany) too_many = true;
  if (plain == PlainRead::NotPlain) {
    const std::uint64_t controls_before = package::xml_controls_left_out();
    auto parsed = XmlElement::parse_with_limits(text, {"si"}, [&](XmlElement item) -> XlsxResult<void> {
      if (strings.size() >= max_strings) {
        too_many = true;
        return XlsxError::too_large("too many shared strings");
      }
      strings.push_back(core::Value::text_from_string(package::rich_text_plain(item)));
      return {};
    });
    context.package.note_left_out_controls(part_name, controls_before);
    if (!parsed.ok() && !too_many) {
      context.warnings.push_loss("shared strings are damaged (" + parsed.error().text + "); kept " +
                                 std::to_string(strings.size()) + (strings.size() == 1 ? " string" : " strings"));
    }
  }
  if (too_many) {
    strings.clear();
    return XlsxError::too_large("too many shared strings (more than " + std::to_string(max_strings) + ")");
  }
  return {};
}

}  // namespace tabloom::io::xlsx
