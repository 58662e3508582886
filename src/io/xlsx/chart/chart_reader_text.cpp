// The chart reader's common child readings and its texts: flag and number
// children, label number formats, title texts and font text styles.
#include <array>
#include <cstddef>

#include "core/unicode.h"
#include "io/xlsx/chart/internal/chart_reader_parts.h"

namespace tabloom::io::xlsx::chart_read {

namespace {

// Number-format codes of 256 characters or more are not kept.
constexpr std::size_t kMaxFormatCodeChars = 255;

// Counts code points, not bytes, so a two-byte "é" counts as one. The loop moves on because
// decode_utf8 advances pos.
std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) core::decode_utf8(text, pos);
  return count;
}

// Text-style booleans know only "1"/"true" and "0"/"false".
std::optional<bool> style_bool(const XmlElement& props, std::string_view name) {
  const auto raw = props.attr(name);
  if (!raw) return std::nullopt;
  const std::string_view text = core::trim_white_space(*raw);
  if (text == "1" || text == "true") return true;
  if (text == "0" || text == "false") return false;
  return std::nullopt;
}

// sz is in hundredths of a point: 1,050 gives 10.5. An unusable size counts as absent, so
// read_text_style can take it from the next source.
std::optional<float> style_size(const XmlElement& props) {
  const auto hundredths = props.attr_f64("sz");
  if (!hundredths) return std::nullopt;
  const auto points = static_cast<float>(*hundredths / 100.0);
  // The range test is negated as a whole so that NaN, which fails both comparisons, is refused
  // too.
  if (!(points >= 1.0f && points <= 400.0f)) return std::nullopt;
  return points;
}

}  // namespace

// Accepts null, so callers can pass the result of child() without a check.
std::optional<std::string_view> val_of(const XmlElement* element) {
  if (element == nullptr) return std::nullopt;
  return element->attr("val");
}

// An absent element means false, but one that is present without a readable val means true.
bool flag_child(const XmlElement& parent, std::string_view name) {
  const XmlElement* child = parent.child(name);
  return child != nullptr && child->attr_bool("val").value_or(true);
}

std::optional<double> number_child(const XmlElement& parent, std::string_view name) {
  const XmlElement* child = parent.child(name);
  return child == nullptr ? std::nullopt : child->attr_f64("val");
}

// The format is kept only when sourceLinked is explicitly false: an absent attribute compares
// unequal to false and gives nullopt, just as true does.
std::optional<std::string> read_label_number_format(const XmlElement* element) {
  const XmlElement* format = element == nullptr ? nullptr : element->child("numFmt");
  if (format == nullptr || format->attr_bool("sourceLinked") != false) return std::nullopt;
  const auto code = format->attr("formatCode");
  if (!code || code_point_count(*code) > kMaxFormatCodeChars) return std::nullopt;
  return std::string(*code);
}

std::optional<std::string> read_title_text(const XmlElement* title) {
  const XmlElement* tx = title == nullptr ? nullptr : title->child("tx");
  if (tx == nullptr) return std::nullopt;
  // Rich text takes precedence: once it is present, strRef is not consulted, even when the rich
  // text turns out empty.
  if (const XmlElement* rich = tx->child("rich")) {
    std::string text;
    bool first = true;
    for (const XmlElement& paragraph : rich->children_named("p")) {
      // The break goes between paragraphs, so "Sales" and "2024" give two lines with no trailing
      // break. Runs within a paragraph are joined directly.
      if (!first) text += '\n';
      first = false;
      for (const XmlElement& run : paragraph.children_named("r")) {
        if (const XmlElement* t = run.child("t")) text += t->text;
      }
    }
    if (text.empty()) return std::nullopt;
    return text;
  }
  if (const XmlElement* ref = tx->child("strRef")) {
    // The cached text is preferred, and only its first point is used; without a cache the
    // reference formula itself becomes the title.
    if (const XmlElement* cached = ref->child_path({"strCache", "pt", "v"})) return cached->text;
    if (const XmlElement* f = ref->child("f")) return std::string(core::trim_white_space(f->text));
  }
  return std::nullopt;
}

model::ChartTextStyle read_text_style(const XmlElement* element) {
  model::ChartTextStyle style;
  if (element == nullptr) return style;
  // The first run wins over the paragraph defaults, which win over c:txPr.
  const std::array<const XmlElement*, 3> sources{
      element->child_path({"tx", "rich", "p", "r", "rPr"}),
      element->child_path({"tx", "rich", "p", "pPr", "defRPr"}),
      element->child_path({"txPr", "p", "pPr", "defRPr"}),
  };
  // Unlike the optionals below, caps needs its own flag: the first source with a cap attribute
  // settles it, so "none" on the run keeps an "all" in the defaults from applying.
  bool caps_seen = false;
  for (const XmlElement* props : sources) {
    if (props == nullptr) continue;
    // Each property is settled separately, so the size can come from the run and bold from the
    // paragraph defaults. An unusable value leaves the slot open for the next source.
    if (!style.size) style.size = style_size(*props);
    if (!style.bold) style.bold = style_bool(*props, "b");
    if (!style.italic) style.italic = style_bool(*props, "i");
    if (!caps_seen) {
      if (const auto cap = props->attr("cap")) {
        caps_seen = true;
        style.caps = core::trim_white_space(*cap) == "all";
      }
    }
  }
  return style;
}

}  // namespace tabloom::io::xlsx::chart_read
