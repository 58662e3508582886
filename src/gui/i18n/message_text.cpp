// Composed messages matched against the catalogue's keys and notice
// templates, paragraph by paragraph.
#include "gui/i18n/message_text.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "gui/i18n/shown_text.h"
#include "gui/i18n/translate.h"

namespace tabloom::gui::i18n {

namespace {

constexpr std::string_view kParagraphBreak = "\n\n";

// A notice template cut at its placeholders: literals[0] {names[0]}
// literals[1] ... {names[n-1]} literals[n].
struct NoticeTemplate {
  std::string_view key;
  std::vector<std::string_view> literals;
  std::vector<std::string_view> names;
  std::size_t literal_bytes = 0;
};

std::optional<NoticeTemplate> cut_template(std::string_view key) {
  NoticeTemplate t{key, {}, {}, 0};
  std::string_view rest = key.substr(kNoticeContext.size());
  for (;;) {
    const std::size_t open = rest.find('{');
    const std::size_t close = open == std::string_view::npos ? open : rest.find('}', open);
    if (close == std::string_view::npos) {
      t.literals.push_back(rest);
      break;
    }
    t.literals.push_back(rest.substr(0, open));
    t.names.push_back(rest.substr(open + 1, close - open - 1));
    rest.remove_prefix(close + 1);
  }
  if (t.names.empty()) return std::nullopt;
  // Two placeholders side by side could not be told apart.
  for (std::size_t i = 1; i + 1 < t.literals.size(); ++i) {
    if (t.literals[i].empty()) return std::nullopt;
  }
  for (std::string_view l : t.literals) t.literal_bytes += l.size();
  return t;
}

// The catalogue's notice templates, those with the most fixed words first so
// that the most particular one matches.
const std::vector<NoticeTemplate>& notice_templates() {
  static const std::vector<NoticeTemplate> templates = [] {
    std::vector<NoticeTemplate> out;
    for (std::string_view key : catalogue_keys()) {
      if (!key.starts_with(kNoticeContext)) continue;
      if (std::optional<NoticeTemplate> t = cut_template(key)) out.push_back(std::move(*t));
    }
    std::stable_sort(out.begin(), out.end(), [](const NoticeTemplate& a, const NoticeTemplate& b) {
      return a.literal_bytes > b.literal_bytes;
    });
    return out;
  }();
  return templates;
}

// The parts of `text` the template's placeholders stand for, each not empty;
// none when its words differ.
std::optional<std::vector<std::string_view>> match(const NoticeTemplate& t, std::string_view text) {
  if (!text.starts_with(t.literals.front())) return std::nullopt;
  std::vector<std::string_view> parts;
  std::size_t pos = t.literals.front().size();
  for (std::size_t i = 1; i < t.literals.size(); ++i) {
    const std::string_view literal = t.literals[i];
    if (i + 1 == t.literals.size()) {
      if (text.size() < pos + 1 + literal.size() || !text.ends_with(literal)) return std::nullopt;
      parts.push_back(text.substr(pos, text.size() - literal.size() - pos));
      break;
    }
    const std::size_t at = text.find(literal, pos + 1);
    if (at == std::string_view::npos) return std::nullopt;
    parts.push_back(text.substr(pos, at - pos));
    pos = at + literal.size();
  }
  return parts;
}

// The catalogue's own copy of a key, which outlives every caller's text.
std::optional<std::string_view> catalogue_key(std::string_view text) {
  const std::vector<std::string_view>& keys = catalogue_keys();
  const auto it = std::lower_bound(keys.begin(), keys.end(), text);
  if (it == keys.end() || *it != text) return std::nullopt;
  return *it;
}

TranslatedMessage translate_paragraph(Language language, std::string_view text) {
  std::optional<std::string_view> key = catalogue_key(text);
  if (!key) key = catalogue_key(std::string(kNoticeContext) + std::string(text));
  if (key) return TranslatedMessage{std::string(translate(language, *key)), *key, true};
  for (const NoticeTemplate& t : notice_templates()) {
    const std::optional<std::vector<std::string_view>> parts = match(t, text);
    if (!parts) continue;
    TranslatedMessage out{{}, t.key, true};
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i < parts->size(); ++i) {
      if (t.names[i] == "notice") {
        TranslatedMessage inner = translate_paragraph(language, (*parts)[i]);
        out.whole = out.whole && inner.whole;
        pairs.emplace_back(std::string(t.names[i]), std::move(inner.text));
      } else {
        pairs.emplace_back(std::string(t.names[i]), std::string((*parts)[i]));
      }
    }
    out.text = translate_with_args(language, t.key, pairs);
    return out;
  }
  return TranslatedMessage{std::string(text), {}, false};
}

}  // namespace

TranslatedMessage translate_message(Language language, std::string_view text) {
  TranslatedMessage out{{}, {}, true};
  for (;;) {
    const std::size_t at = text.find(kParagraphBreak);
    TranslatedMessage one = translate_paragraph(language, text.substr(0, at));
    out.text += one.text;
    if (out.key.empty()) out.key = one.key;
    out.whole = out.whole && one.whole;
    if (at == std::string_view::npos) break;
    out.text += kParagraphBreak;
    text.remove_prefix(at + kParagraphBreak.size());
  }
  return out;
}

}  // namespace tabloom::gui::i18n
