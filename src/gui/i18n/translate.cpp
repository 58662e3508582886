// The lookup of interface texts in the compiled tables, and template filling.
#include "gui/i18n/translate.h"

#include <cstring>
#include <optional>
#include <span>

#include "gui/i18n/internal/tables.h"
#include "gui/i18n/plural.h"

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
  // only the keys as long as the text are searched, by the numbers made of
  // their first eight bytes, and the rest of a key's bytes are compared
  // only where those are equal.
  const detail::CompiledTable& table = detail::compiled_table(language);
  const std::span<const std::uint16_t> starts = table.starts;
  const std::size_t n = text.size();
  if (n + 1 < starts.size()) {
    const std::span<const std::uint64_t> heads = table.heads;
    const std::uint64_t head = detail::key_head(text);
    const std::size_t end = starts[n + 1];
    std::size_t low = starts[n];
    // The first head not below the text's, halving without branches: the
    // comparisons of a search are too alike for a branch to be foreseen.
    if (std::size_t count = end - low; count > 0) {
      while (count > 1) {
        const std::size_t half = count / 2;
        low = heads[low + half] < head ? low + half : low;
        count -= half;
      }
      low += heads[low] < head ? 1 : 0;
    }
    if (low < end && heads[low] == head) {
      const std::span<const CatalogueEntry> entries = table.entries;
      if (n <= 8) return entries[low].text;
      for (; low < end && heads[low] == head; ++low) {
        if (std::memcmp(entries[low].key.data() + 8, text.data() + 8, n - 8) == 0) return entries[low].text;
      }
    }
  }
  const std::size_t bar = context_bar(text);
  return bar == std::string_view::npos ? text : text.substr(bar + 1);
}

std::size_t context_bar(std::string_view text) {
  // Most texts hold no "|" at all; a "|" inside braces chooses a count's
  // word form ("{n|cell|cells}") and ends no context.
  std::size_t bar = text.rfind('|');
  if (bar == std::string_view::npos || text.find('{') == std::string_view::npos) return bar;
  int depth = 0;
  bar = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}' && depth > 0) {
      --depth;
    } else if (c == '|' && depth == 0) {
      bar = i;
    }
  }
  return bar;
}

std::string translate_with_args(Language language, std::string_view text,
                                const std::vector<std::pair<std::string, std::string>>& pairs) {
  const std::string_view shown = translate(language, text);
  // A text no table translates is English, and its forms are counted as
  // English counts them (Ukrainian shows English: "21 cells", not "21 cell").
  const bool english = shown.data() >= text.data() && shown.data() <= text.data() + text.size();
  return fill_placeholders(english ? Language::en : language, shown, pairs);
}

std::string fill_placeholders(std::string_view text,
                              const std::vector<std::pair<std::string, std::string>>& pairs) {
  return fill_placeholders(Language::en, text, pairs);
}

std::string fill_placeholders(Language language, std::string_view text,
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
    const std::optional<PluralChoice> choice = plural_choice(key);
    const std::string_view name = choice ? choice->name : key;
    std::string_view piece = text.substr(open, close - open + 1);
    if (!name.empty()) {
      for (const auto& [pair_name, value] : pairs) {
        if (pair_name == name) {
          piece = choice ? chosen_form(language, *choice, value) : std::string_view(value);
          break;
        }
      }
    }
    if (!append_within_limit(out, piece)) return out;
    pos = close + 1;
  }
  return out;
}

std::string_view label_colon(Language language) {
  switch (language) {
    case Language::zh:
    case Language::ja:
      return "\uff1a";
    case Language::fr:
      return "\u00a0:";
    default:
      return ":";
  }
}

std::vector<std::string_view> translated_keys(Language language) {
  std::vector<std::string_view> keys;
  for (const CatalogueEntry& entry : detail::table_for(language)) keys.push_back(entry.key);
  return keys;
}

}  // namespace tabloom::gui::i18n
