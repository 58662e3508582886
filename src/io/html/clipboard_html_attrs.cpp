// The readers the HTML clipboard scanner uses: start-tag attributes,
// entities, cell text, inline CSS and colours, the program's own style list
// and the outside service's cell attributes.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "io/base64.h"
#include "io/html/clipboard_html.h"
#include "io/html/clipboard_html_util.h"
#include "model/style.h"

namespace tabloom::io {

using core::json::JsonValue;

namespace clip_html {

// Turns the raw text of HTML tags and cells into typed values for the clipboard scanner: numbers,
// attribute views, decoded text, colours, styles and cell fields. One tokenizer, scan_attributes,
// serves both the attribute list and the single lookup, so the two agree on where a value starts
// and ends. clipboard_cell_attributes sits on top: it looks an attribute up, decodes its entities
// and hands the result to the JSON or CSS reader. Unreadable numbers, colours and style lists give
// an empty optional rather than an error. The functions share no state, and attribute views point
// into the caller's text.
std::size_t white_space_at_slow(std::string_view text, std::size_t pos) {
  std::size_t next = pos;
  const char32_t cp = core::decode_utf8(text, next);
  return core::is_white_space(cp) ? next - pos : 0;
}

// from_chars takes no leading "+", so one is removed first. The whole text must be used: "12.5"
// gives 12.5, "12px" gives nothing. from_chars also reads "inf" and "nan", hence the finite test.
std::optional<double> read_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> read_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  // Digits alone can still overflow: 18446744073709551616 is one past the 64-bit range and
  // from_chars reports an error.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Holds a run back as pending_space and writes one space only when another character follows, so a
// run at the end is never written: " a  b " gives "a b".
std::string collapse_white_space(std::string_view text, bool keep_nbsp) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t ws = white_space_at(text, pos);
    // U+00A0 is C2 A0 in UTF-8. The length alone doesn't tell it apart, since U+0085 is also two
    // bytes of white space.
    if (keep_nbsp && ws == 2 && static_cast<unsigned char>(text[pos]) == 0xC2 &&
        static_cast<unsigned char>(text[pos + 1]) == 0xA0) {
      ws = 0;
    }
    if (ws != 0) {
      pending_space = !out.empty();
      pos += ws;
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    // Copies the whole character, so the next round starts on a character boundary.
    std::size_t next = pos;
    core::decode_utf8(text, next);
    out.append(text, pos, next - pos);
    pos = next;
  }
  return out;
}

}  // namespace clip_html

namespace {

using clip_html::read_decimal;
using clip_html::read_unsigned;
using clip_html::white_space_at;

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Surrogates (D800 to DFFF) have no UTF-8 form, so decode_html_text leaves a reference such as
// "&#xD800;" as written.
std::optional<char32_t> valid_code_point(std::uint64_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(cp);
}

// The character an entity name (between "&" and ";") stands for.
std::optional<char32_t> entity_char(std::string_view name) {
  // Names match with their case: "&AMP;" is not decoded.
  if (name == "amp") return U'&';
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  if (name == "nbsp") return char32_t{0xA0};
  // The size test also guarantees that `digits` has a first character to look at.
  if (name.size() < 2 || name.front() != '#') return std::nullopt;
  std::string_view digits = name.substr(1);
  int base = 10;
  if (digits.front() == 'x' || digits.front() == 'X') {
    digits.remove_prefix(1);
    base = 16;
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    // The base decides which digits count: "#x1F" gives 31, "#1F" is refused.
    if (base == 16 ? !is_hex(c) : !is_digit(c)) return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return valid_code_point(value);
}

// Works left to right and never looks again at text it has put in. `from` must not be empty, or
// the search would stay at one position for ever.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::size_t pos = text.find(from);
  if (pos == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t last = 0;
  while (pos != std::string::npos) {
    out.append(text, last, pos - last);
    out.append(to);
    last = pos + from.size();
    pos = text.find(from, last);
  }
  out.append(text, last, std::string::npos);
  return out;
}

// parse_inline_css compares keywords exactly, so properties and values both pass through here
// first.
std::string trimmed_lower(std::string_view text) {
  return core::to_ascii_lower(core::trim_white_space(text));
}

// Expects trimmed lower-case text. 600 is bold and 500 is not; a word such as "normal" is no
// number and gives false.
bool bold_weight(std::string_view value) {
  if (value == "bold" || value == "bolder") return true;
  const std::optional<std::uint64_t> weight = read_unsigned(value);
  return weight && *weight >= 600;
}

std::optional<model::HAlign> css_alignment(std::string_view value) {
  if (value == "left" || value == "start") return model::HAlign::Left;
  if (value == "center") return model::HAlign::Center;
  if (value == "right" || value == "end") return model::HAlign::Right;
  if (value == "justify") return model::HAlign::Justify;
  return std::nullopt;
}

// Picks out the two known words and passes over the rest, so "underline dotted red" sets only the
// underline.
void mark_decorations(ClipCss& css, std::string_view value) {
  std::size_t pos = 0;
  while (pos < value.size()) {
    if (std::size_t ws = white_space_at(value, pos)) {
      pos += ws;
      continue;
    }
    const std::size_t start = pos;
    while (pos < value.size() && white_space_at(value, pos) == 0) ++pos;
    const std::string_view token = value.substr(start, pos - start);
    if (token == "underline") css.underline = true;
    if (token == "line-through") css.strike = true;
  }
}

// Gives 0xRRGGBB from six or three digits; any other count gives nothing. The from_chars results
// need no check because each character has already passed is_hex.
std::optional<std::uint32_t> hex_color(std::string_view digits) {
  for (char c : digits) {
    if (!is_hex(c)) return std::nullopt;
  }
  std::uint32_t value = 0;
  if (digits.size() == 6) {
    std::from_chars(digits.data(), digits.data() + 6, value, 16);
    return value;
  }
  if (digits.size() == 3) {
    for (char c : digits) {
      std::uint32_t d = 0;
      std::from_chars(&c, &c + 1, d, 16);
      // Times 17 doubles a digit: f80 gives FF, 88 and 00, so 0xFF8800.
      value = (value << 8) | (d * 17);
    }
    return value;
  }
  return std::nullopt;
}

// Takes the text between the brackets, split at commas. "255, 0, 128.4" gives 0xFF0080; fewer than
// three parts, or a channel that is no plain number, give nothing.
std::optional<std::uint32_t> functional_color(std::string_view inner) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = inner.find(',', start);
    parts.push_back(
        inner.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() < 3) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<double> channel = read_decimal(core::trim_white_space(parts[i]));
    if (!channel) return std::nullopt;
    // Clamped before the cast, so that a negative or huge channel stays within its own eight bits.
    const double rounded = std::clamp(std::round(*channel), 0.0, 255.0);
    value = (value << 8) | static_cast<std::uint32_t>(rounded);
  }
  if (parts.size() > 3) {
    const std::optional<double> alpha = read_decimal(core::trim_white_space(parts[3]));
    // A fully transparent colour counts as no colour. Other alpha values are dropped, and an alpha
    // that can't be read is ignored.
    if (alpha && *alpha <= 0.0) return std::nullopt;
  }
  return value;
}

// Theme colours fail here, so a style list must carry colours already resolved, as
// resolve_style_colors leaves them.
bool valid_color(const model::Color& color) {
  return color.kind == model::ColorKind::Auto ||
         (color.kind == model::ColorKind::Rgb && color.value <= 0xFFFFFF);
}

// The last member with the key (a repeated key: the later one counts).
const JsonValue* last_member(const JsonValue& object, std::string_view key) {
  // A JSON value that is not an object reads as one without the key, which spares callers a
  // separate test.
  if (!object.is_object()) return nullptr;
  const JsonValue* found = nullptr;
  for (const JsonValue::Member& m : object.members()) {
    if (m.first == key) found = &m.second;
  }
  return found;
}

// Entities go first because the JSON's own quotes may be written as "&quot;" inside the attribute.
// A missing attribute, one without "=" and broken JSON all give nothing.
std::optional<JsonValue> attribute_json(std::string_view attributes, std::string_view name) {
  const std::optional<std::string_view> raw = html_attribute(attributes, name);
  if (!raw) return std::nullopt;
  core::Result<JsonValue> parsed = core::json::parse(decode_html_entities(*raw));
  if (!parsed.ok()) return std::nullopt;
  return std::move(parsed).value();
}

}  // namespace

namespace {

// Calls `visit(name, value)` for each attribute in order until it returns true.
template <class Visit>
void scan_attributes(std::string_view attributes, Visit&& visit) {
  const std::size_t n = attributes.size();
  std::size_t pos = 0;
  auto skip_white = [&] {
    while (pos < n) {
      const std::size_t ws = white_space_at(attributes, pos);
      if (ws == 0) break;
      pos += ws;
    }
  };
  for (;;) {
    while (pos < n) {
      // A "/" between attributes separates like white space, so the end of "<td a=1 />" adds no
      // attribute.
      if (attributes[pos] == '/') {
        ++pos;
      } else if (std::size_t ws = white_space_at(attributes, pos)) {
        pos += ws;
      } else {
        break;
      }
    }
    if (pos >= n) return;
    const std::size_t name_start = pos;
    while (pos < n && attributes[pos] != '=' && attributes[pos] != '/' &&
           white_space_at(attributes, pos) == 0) {
      ++pos;
    }
    const std::string_view attr_name = attributes.substr(name_start, pos - name_start);
    // White space may stand on both sides of "=". In "nowrap colspan=2" the next character is "c",
    // so nowrap gets no value and the scan goes on from there.
    skip_white();
    std::optional<std::string_view> value;
    if (pos < n && attributes[pos] == '=') {
      ++pos;
      skip_white();
      if (pos < n && (attributes[pos] == '"' || attributes[pos] == '\'')) {
        const char quote = attributes[pos++];
        const std::size_t close = attributes.find(quote, pos);
        // Without a closing quote the value runs to the end of the text, and the scan ends with
        // it.
        const std::size_t end = close == std::string_view::npos ? n : close;
        value = attributes.substr(pos, end - pos);
        pos = close == std::string_view::npos ? n : close + 1;
      } else {
        // An unquoted value ends only at white space, so it may hold "/", unlike a name.
        const std::size_t start = pos;
        while (pos < n && white_space_at(attributes, pos) == 0) ++pos;
        value = attributes.substr(start, pos - start);
      }
    }
    if (attr_name.empty() && !value) {
      ++pos;  // a stray character
      continue;
    }
    // A value with no name before its "=" is consumed but not reported.
    if (!attr_name.empty() && visit(attr_name, value)) return;
  }
}

}  // namespace

namespace clip_html {

// For callers that look up several names: the tag is scanned once. The views are valid only as
// long as the text behind `attributes`.
std::vector<Attribute> read_attributes(std::string_view attributes) {
  std::vector<Attribute> list;
  scan_attributes(attributes, [&](std::string_view name, std::optional<std::string_view> value) {
    list.push_back(Attribute{name, value});
    return false;
  });
  return list;
}

// The first match decides even when it has no value, so a later attribute of the same name is not
// used. "Absent" and "written without =" look the same to the caller.
std::optional<std::string_view> find_attribute(const std::vector<Attribute>& list, std::string_view name) {
  for (const Attribute& a : list) {
    if (core::equals_ascii_ci(a.name, name)) return a.value;
  }
  return std::nullopt;
}

}  // namespace clip_html

// Stops at the first match, which saves scanning the rest when one name is wanted.
std::optional<std::string_view> html_attribute(std::string_view attributes, std::string_view name) {
  std::optional<std::string_view> found;
  scan_attributes(attributes, [&](std::string_view attr_name, std::optional<std::string_view> value) {
    if (!core::equals_ascii_ci(attr_name, name)) return false;
    found = value;
    return true;
  });
  return found;
}

// For attribute values: a small fixed set of entities, with white space left alone. Cell text goes
// through decode_html_text instead.
std::string decode_html_entities(std::string_view text) {
  std::string out(text);
  out = replace_all(std::move(out), "&quot;", "\"");
  out = replace_all(std::move(out), "&#34;", "\"");
  out = replace_all(std::move(out), "&#39;", "'");
  out = replace_all(std::move(out), "&apos;", "'");
  out = replace_all(std::move(out), "&lt;", "<");
  out = replace_all(std::move(out), "&gt;", ">");
  // "&amp;" must come last: "&amp;lt;" then gives the text "&lt;", where an earlier turn would let
  // it become "<".
  return replace_all(std::move(out), "&amp;", "&");
}

std::string decode_html_text(std::string_view raw) {
  // Entities first: an entity's name lies within the 12 bytes from its "&".
  std::string decoded;
  decoded.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] != '&') {
      decoded.push_back(raw[i++]);
      continue;
    }
    // The window keeps a lone "&" from pairing with a ";" far along in the text.
    const std::string_view window = raw.substr(i, 12);
    const std::size_t semi = window.find(';');
    if (semi != std::string_view::npos) {
      if (std::optional<char32_t> c = entity_char(window.substr(1, semi - 1))) {
        core::append_utf8(decoded, *c);
        i += semi + 1;
        continue;
      }
    }
    // Not an entity: the "&" stays as text and the scan resumes right after it, so "&&lt;" gives
    // "&<".
    decoded.push_back('&');
    ++i;
  }
  // Then white space: U+00A0 is an ordinary character here.
  return clip_html::collapse_white_space(decoded, true);
}

std::optional<std::uint32_t> parse_css_color(std::string_view text) {
  text = core::trim_white_space(text);
  if (!text.empty() && text.front() == '#') return hex_color(text.substr(1));
  for (std::string_view prefix : {std::string_view("rgba("), std::string_view("rgb(")}) {
    // Requiring more than the prefix keeps the length below from wrapping; "rgb()" leaves an empty
    // inner text, which functional_color refuses.
    if (core::starts_with_ascii_ci(text, prefix) && text.size() > prefix.size() && text.back() == ')') {
      return functional_color(text.substr(prefix.size(), text.size() - prefix.size() - 1));
    }
  }
  return std::nullopt;
}

ClipCss parse_inline_css(std::string_view css) {
  ClipCss out;
  std::size_t start = 0;
  // `start` ends one past the size, so the piece after the last ";" is still read; when empty it
  // has no colon and is skipped.
  while (start <= css.size()) {
    std::size_t semi = css.find(';', start);
    if (semi == std::string_view::npos) semi = css.size();
    const std::string_view piece = css.substr(start, semi - start);
    start = semi + 1;
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string property = trimmed_lower(piece.substr(0, colon));
    const std::string value = trimmed_lower(piece.substr(colon + 1));
    if (property == "background-color" || property == "background") {
      out.fill = parse_css_color(value);
    } else if (property == "color") {
      out.font_color = parse_css_color(value);
      // Black is treated as no colour set, so "color:#000" leaves font_color empty.
      if (out.font_color == 0u) out.font_color.reset();
    } else if (property == "font-weight") {
      out.bold = bold_weight(value);
    } else if (property == "font-style") {
      out.italic = value == "italic" || value == "oblique";
    } else if (property == "text-decoration" || property == "text-decoration-line") {
      mark_decorations(out, value);
    } else if (property == "text-align") {
      out.align = css_alignment(value);
    }
  }
  return out;
}

// Applied to each style read from the clipboard, before any cell can refer to it.
bool clipboard_style_valid(const model::Style& style) {
  const model::Font& font = style.font;
  // NaN needs its own test, because both range comparisons are false for it.
  if (!std::isfinite(font.size) || font.size < 1.0f || font.size > 409.0f) return false;
  if (font.name.size() > 128 || style.num_fmt.code().size() > 255) return false;
  if (!valid_color(font.color) || !valid_color(style.fill.fg) || !valid_color(style.fill.bg)) return false;
  for (const model::BorderLine* line :
       {&style.borders.left, &style.borders.right, &style.borders.top, &style.borders.bottom,
        &style.borders.diag_down, &style.borders.diag_up}) {
    if (!valid_color(line->color)) return false;
  }
  const std::int16_t rotation = style.align.rotation;
  // 255 is accepted as a special value outside the -90 to 90 range.
  if ((rotation < -90 || rotation > 90) && rotation != 255) return false;
  if (const std::optional<model::LinearGradient>& g = style.fill.gradient) {
    // The count is checked before used_stops() is walked.
    if (g->stop_count < 2 || g->stop_count > model::kMaxGradientStops) return false;
    for (const model::GradientStop& stop : g->used_stops()) {
      if (stop.position > model::kGradientExtent) return false;
      if (stop.color.kind == model::ColorKind::Theme) return false;
    }
    for (std::uint32_t edge : {g->left, g->right, g->top, g->bottom}) {
      if (edge > model::kGradientExtent) return false;
    }
  }
  return true;
}

// All or nothing: the scanner finds styles by position, so dropping one bad entry would give later
// cells the wrong style.
std::optional<std::vector<model::Style>> parse_clipboard_styles(std::string_view value) {
  // The length is limited before decoding, and the decoded size is limited again below.
  if (value.empty() || value.size() > kMaxClipStylesAttributeChars || !core::is_ascii(value))
    return std::nullopt;
  const std::optional<std::string> bytes = decode_base64_limited(value, kMaxClipStylesJsonBytes);
  if (!bytes || bytes->empty()) return std::nullopt;
  core::json::TextSource src(*bytes);
  core::Result<core::json::Peek> kind = src.peek();
  if (!kind.ok() || kind.value() != core::json::Peek::Array || !src.begin_array().ok()) return std::nullopt;
  std::vector<model::Style> styles;
  for (;;) {
    core::Result<bool> more = src.next_element();
    if (!more.ok()) return std::nullopt;
    if (!more.value()) break;
    // Tested before the next style is read, so a list of exactly kMaxClipStyles still passes.
    if (styles.size() >= kMaxClipStyles) return std::nullopt;
    core::Result<model::Style> style = model::Style::read_json(src);
    if (!style.ok() || !clipboard_style_valid(style.value())) return std::nullopt;
    styles.push_back(std::move(style).value());
  }
  if (!src.end_array().ok() || !src.finish().ok() || styles.empty()) return std::nullopt;
  return styles;
}

// Runs after the scanner has stored any "x:num" or "sdval" number, so a value found here replaces
// it.
void clipboard_cell_attributes(ClipCell& cell, std::string_view attributes) {
  if (std::optional<JsonValue> value = attribute_json(attributes, "data-sheets-value")) {
    const JsonValue* type = last_member(*value, "1");
    const JsonValue* number = last_member(*value, "3");
    const bool type_three =
        type != nullptr && type->is_number() &&
        ((type->as_number().kind == core::json::Number::Kind::U64 && type->as_number().u == 3));
    // Type 3 marks a number held under key "3": {"1":3,"3":42.5} gives 42.5. Other types leave the
    // cell's number as it was.
    if (type_three && number != nullptr && number->is_number() &&
        std::isfinite(number->as_number().as_f64())) {
      cell.number = number->as_number().as_f64();
      cell.number_from_sheets_value = true;
    }
  }
  if (std::optional<JsonValue> format = attribute_json(attributes, "data-sheets-numberformat")) {
    const JsonValue* code = last_member(*format, "2");
    if (code != nullptr && code->is_string() && !code->as_string().empty() &&
        code->as_string().size() <= kMaxClipNumberFormatBytes) {
      cell.number_format = code->as_string();
    }
  }
  if (std::optional<std::string_view> raw = html_attribute(attributes, "data-sheets-formula")) {
    std::string formula = decode_html_entities(*raw);
    if (!formula.empty() && formula.front() == '=' && formula.size() <= kMaxClipFormulaBytes) {
      cell.formula = std::move(formula);
    } else {
      // An attribute that is present but empty, too long or without a leading "=" clears the
      // formula.
      cell.formula.reset();
    }
  }
  if (std::optional<std::string_view> style = html_attribute(attributes, "style")) {
    // Entities must be decoded before the CSS is split, since the ";" in "&quot;" would otherwise
    // end a declaration.
    cell.css = parse_inline_css(decode_html_entities(*style));
  }
}

}  // namespace tabloom::io
