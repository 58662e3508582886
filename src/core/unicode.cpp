// Unicode helpers over ICU's character data.
#include "core/unicode.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <memory>

namespace tabloom::core {

// Walks UTF-8 text one code point at a time and answers questions about characters, case and
// clusters, asking ICU where ASCII rules do not settle the matter. decode_utf8 is the base of the
// code point loops: it advances the caller's position by at least one byte whatever it reads, so
// those loops end on malformed input too. It reads the byte at that position unchecked, so callers
// test the position against the size first. Case mapping handles all-ASCII text byte by byte and
// otherwise decodes each character and appends its mapping. The one state kept between calls is a
// cluster iterator for each thread.
char32_t decode_utf8(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  // A sequence cut off by the end of the text costs one byte only, so each byte left over is then
  // judged by itself.
  if (pos + len > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i < len; ++i) {
    unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Correct bit patterns can still be ill-formed: E0 80 AF yields 0x2F, below the 0x800 a
  // three-byte form must reach, and ED A0 80 yields the surrogate 0xD800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += len;
  return cp;
}

// Picks the shortest form for the value and checks nothing, so cp must be a code point that may be
// encoded, as any result of decode_utf8 is.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool is_white_space(char32_t cp) {
  if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(cp));
}

bool is_alphabetic(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC); }

// Wider than is_number_category: the ideograph U+4E00 has a numeric type, but its general category
// is a letter.
bool is_numeric(char32_t cp) {
  return u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool is_number_category(char32_t cp) { return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_N_MASK) != 0; }

std::string_view utf8_prefix(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) decode_utf8(text, pos);
  return text.substr(0, pos);
}

bool has_control_character(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = decode_utf8(text, pos);
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
  }
  return false;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = decode_utf8(text, pos);
    // U+FFFD alone does not prove an error, as the text may contain that character. A malformed
    // read consumes one byte, so only a real one spans these three.
    if (cp == 0xFFFD && text.substr(start, pos - start) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

std::string_view trim_white_space(std::string_view text) {
  // Most texts begin and end with an ASCII character that is not white space.
  const auto plain_end = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && !is_white_space(byte);
  };
  if (text.empty() || (plain_end(text.front()) && plain_end(text.back()))) return text;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_white_space(decode_utf8(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    // At most four bytes are tried, the longest sequence there is. For 61 E3 80 80 with end 4,
    // start moves from 3 to 1, where U+3000 decodes up to end exactly and is trimmed.
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4)
      --start;
    std::size_t probe = start;
    char32_t cp = decode_utf8(text, probe);
    if (probe != end) start = end - 1, cp = 0xFFFD;  // malformed tail: keep it
    if (!is_white_space(cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

namespace {

using CaseFn = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Maps one character through ICU's string function, since the result may be longer: U+00DF becomes
// SS in upper case. A failure, or a result over eight units, appends the character unchanged.
void append_case_mapped(std::string& out, char32_t cp, CaseFn fn) {
  UChar src[2];
  int32_t src_len = 0;
  U16_APPEND_UNSAFE(src, src_len, static_cast<UChar32>(cp));
  UChar dst[8];
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = fn(dst, 8, src, src_len, "", &status);
  if (U_FAILURE(status) || n > 8) {
    append_utf8(out, cp);
    return;
  }
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    U16_NEXT_UNSAFE(dst, i, c);
    append_utf8(out, static_cast<char32_t>(c));
  }
}

}  // namespace

void append_lower_full(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(ascii_lower(static_cast<char>(cp)));
    return;
  }
  // Without context rules, U+0130 is the only character whose full lower case
  // differs from its simple one.
  if (cp == 0x130) {
    out.append("i\xCC\x87");
    return;
  }
  append_utf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp))));
}

void append_upper_full(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(ascii_upper(static_cast<char>(cp)));
    return;
  }
  append_case_mapped(out, cp, &u_strToUpper);
}

std::string to_lower_full(std::string_view text) {
  if (is_ascii(text)) return to_ascii_lower(text);
  std::string out;
  // The size reserved is only a start: a malformed byte, for one, comes out as the three bytes of
  // U+FFFD.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) append_lower_full(out, decode_utf8(text, pos));
  return out;
}

std::string to_upper_full(std::string_view text) {
  if (is_ascii(text)) return to_ascii_upper(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) append_upper_full(out, decode_utf8(text, pos));
  return out;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string to_ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::string to_ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

bool starts_with_ascii_ci(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ascii_ci(text.substr(0, prefix.size()), prefix);
}

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) units += decode_utf8(text, pos) >= 0x10000 ? 2 : 1;
  return units;
}

std::vector<std::size_t> grapheme_cluster_starts(std::string_view text) {
  // The leading 0 is fixed here and the size is added last, so the loops between add inner
  // boundaries only. The bytes 65 CC 81 78, an accented e and an x, give {0, 3, 4}.
  std::vector<std::size_t> out{0};
  if (text.empty()) return out;
  // One iterator a thread, made on first use; its positions over UTF-8
  // text are byte offsets.
  thread_local std::unique_ptr<icu::BreakIterator> clusters = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (clusters && U_SUCCESS(status)) {
    // The iterator outlives the call, so it must be pointed at the new text before any boundary is
    // asked for.
    clusters->setText(utext, status);
    if (U_SUCCESS(status)) {
      for (int32_t b = clusters->following(0); b != icu::BreakIterator::DONE && static_cast<std::size_t>(b) < text.size();
           b = clusters->next()) {
        out.push_back(static_cast<std::size_t>(b));
      }
    }
  }
  // Without the break rules each character stands alone.
  if (out.size() == 1 && !(clusters && U_SUCCESS(status))) {
    for (std::size_t at = 0;;) {
      decode_utf8(text, at);
      if (at >= text.size()) break;
      out.push_back(at);
    }
  }
  utext_close(utext);
  out.push_back(text.size());
  return out;
}

}  // namespace tabloom::core
