// The lookup of interface texts in the compiled tables, and template filling.
#include "gui/i18n/translate.h"

#include <algorithm>
#include <span>

#include "gui/i18n/internal/tables.h"

namespace tabloom::gui::i18n {

namespace {

// Appends `piece` while the output stays within the limit; false when it
// did not fit, after ending the output with "…".
bool append_within_limit(std::string& out, std::string_view piece) {
  if (out.size() + piece.size() <= kMaxFilledBytes) {
    out.append(piece);
    return true;
  }
  static constexpr std::string_view kEllipsis = "\u2026";
  std::size_t room = kMaxFilledBytes - out.size();
  // Whole characters of the piece that fit, then cut back so "…" fits too.
  std::size_t take = 0;
  while (take < piece.size()) {
    std::size_t next = take + 1;
    while (next < piece.size() && (static_cast<unsigned char>(piece[next]) & 0xC0) == 0x80) ++next;
    if (next > room) break;
    take = next;
  }
  out.append(piece.substr(0, take));
  while (out.size() + kEllipsis.size() > kMaxFilledBytes && !out.empty()) {
    std::size_t cut = out.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.erase(cut);
  }
  out.append(kEllipsis);
  return false;
}

}  // namespace

std::string_view translate(Language language, std::string_view text) {
  // The tables are sorted by key length, then bytes, and indexed by length:
  // only the keys as long as the text are searched, by their bytes.
  const std::span<const CatalogueEntry> table = detail::table_for(language);
  const std::span<const std::uint16_t> starts = detail::length_starts(language);
  if (text.size() + 1 < starts.size()) {
    const auto first = table.begin() + starts[text.size()];
    const auto last = table.begin() + starts[text.size() + 1];
    const auto found =
        std::lower_bound(first, last, text, [](const CatalogueEntry& e, std::string_view t) { return e.key < t; });
    if (found != last && found->key == text) return found->text;
  }
  const std::size_t bar = text.rfind('|');
  return bar == std::string_view::npos ? text : text.substr(bar + 1);
}

std::string translate_with_args(Language language, std::string_view text,
                                const std::vector<std::pair<std::string, std::string>>& pairs) {
  return fill_placeholders(translate(language, text), pairs);
}

std::string fill_placeholders(std::string_view text,
                              const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  out.reserve(text.size() < kMaxFilledBytes ? text.size() : kMaxFilledBytes);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) {
      append_within_limit(out, text.substr(pos));
      break;
    }
    if (!append_within_limit(out, text.substr(pos, open - pos))) return out;
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) {
      append_within_limit(out, text.substr(open));
      break;
    }
    const std::string_view key = text.substr(open + 1, close - open - 1);
    std::string_view piece = text.substr(open, close - open + 1);
    if (!key.empty()) {
      for (const auto& [name, value] : pairs) {
        if (name == key) {
          piece = value;
          break;
        }
      }
    }
    if (!append_within_limit(out, piece)) return out;
    pos = close + 1;
  }
  return out;
}

std::vector<std::string_view> translated_keys(Language language) {
  std::vector<std::string_view> keys;
  for (const CatalogueEntry& entry : detail::table_for(language)) keys.push_back(entry.key);
  return keys;
}

}  // namespace tabloom::gui::i18n
