// The stored-formula conversion of the sheet-feature readers.
#include "io/xlsx/feature_formula_text.h"

#include <array>

namespace tabloom::io::xlsx {
namespace {

constexpr std::array<std::string_view, 3> kFutureNamePrefixes = {"_xlfn.", "_xlws.", "_xlpm."};

bool continues_formula_name(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The length of the future-name prefix starting at `at`, 0 when none does.
std::size_t future_prefix_at(std::string_view text, std::size_t at) {
  if (at > 0 && continues_formula_name(text[at - 1])) return 0;
  for (std::string_view prefix : kFutureNamePrefixes) {
    if (text.size() - at < prefix.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < prefix.size() && same; ++i) {
      const char c = text[at + i];
      const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      same = lower == prefix[i];
    }
    if (same) return prefix.size();
  }
  return 0;
}

}  // namespace

std::string ooxml_formula_text(std::string_view stored) {
  if (!stored.empty() && stored.front() == '=') stored.remove_prefix(1);
  std::string out;
  out.reserve(stored.size());
  char quote = 0;  // the quote character of the text or sheet name we are in
  for (std::size_t i = 0; i < stored.size();) {
    const char c = stored[i];
    if (quote != 0) {
      if (c == quote) quote = 0;  // a doubled quote closes and reopens: same result
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (std::size_t skip = future_prefix_at(stored, i); skip > 0) {
      i += skip;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace tabloom::io::xlsx
