// Shared strings, streamed item by item so a large table is never held
// twice (as a tree and as values). A table of plain items, as most programs
// write it, is read straight from its text.
#include "io/xlsx/internal/shared_strings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "package/styles/theme_part.h"
#include "package/xml/text.h"
#include "package/xml/utf8.h"

namespace tabloom::io::xlsx {

namespace {

bool holds_at(std::string_view text, std::size_t at, std::string_view what) {
  return at <= text.size() && text.substr(at, what.size()) == what;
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
  for (const auto& [name, c] : kEntities) {
    if (holds_at(text, amp, name)) return std::make_pair(c, name.size());
  }
  return std::nullopt;
}

// The character data of a `t` from `pos` through its end tag, decoded into
// `out`: printable ASCII, tab and line feed, valid UTF-8 beyond ASCII and
// the predefined entity references, as the element tree gathers them.
// False for anything else (other references, other control characters, a
// nested element), which the tree reads instead.
bool read_plain_text(std::string_view text, std::size_t& pos, std::string& out) {
  out.clear();
  while (pos < text.size()) {
    std::size_t run = pos;
    while (run < text.size()) {
      const auto b = static_cast<unsigned char>(text[run]);
      if (b == '<' || b == '&' || b == 0x7F || (b < 0x20 && b != '\t' && b != '\n')) break;
      ++run;
    }
    const std::string_view plain = text.substr(pos, run - pos);
    if (package::find_invalid_utf8(plain) != std::string_view::npos) return false;
    out.append(plain);
    pos = run;
    if (pos >= text.size()) return false;
    if (text[pos] == '<') {
      if (!holds_at(text, pos, "</t>")) return false;
      pos += 4;
      return true;
    }
    if (text[pos] != '&') return false;
    const auto entity = predefined_entity(text, pos);
    if (!entity) return false;
    out.push_back(entity->first);
    pos += entity->second;
  }
  return false;
}

enum class PlainRead : std::uint8_t { Read, TooMany, NotPlain };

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
      pos = text.find(c, pos + 1);
      if (pos == std::string_view::npos) return PlainRead::NotPlain;
    } else if (c == '/' || c == '<') {
      return PlainRead::NotPlain;
    }
    ++pos;
  }
  if (pos >= text.size()) return PlainRead::NotPlain;
  ++pos;
  const std::size_t kept = strings.size();
  std::string item;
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
    if (holds_at(text, pos, "<t/>")) {
      pos += 4;
      item.clear();
    } else {
      if (holds_at(text, pos, "<t>")) {
        pos += 3;
      } else if (holds_at(text, pos, "<t xml:space=\"preserve\">")) {
        pos += 24;
      } else {
        return not_plain();
      }
      if (!read_plain_text(text, pos, item)) return not_plain();
    }
    skip_xml_space(text, pos);
    if (!holds_at(text, pos, "</si>")) return not_plain();
    pos += 5;
    if (strings.size() >= max_strings) return PlainRead::TooMany;
    // Without an escape the text is its own unescaped form: no copy made.
    strings.push_back(item.find("_x") == std::string::npos
                          ? core::Value::text(item)
                          : core::Value::text_from_string(package::unescape_ooxml_text(item)));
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
                                 std::to_string(strings.size()) + " strings");
    }
  }
  if (too_many) {
    strings.clear();
    return XlsxError::too_large("too many shared strings (more than " + std::to_string(max_strings) + ")");
  }
  return {};
}

}  // namespace tabloom::io::xlsx
