// UTF-8 checks of the XML layer: a strict validator with an ASCII fast path
// and a lossy copy that replaces each invalid sequence by U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabloom::package {

// The byte offset of the first invalid UTF-8 sequence (overlong forms,
// surrogates and code points above U+10FFFF are invalid), or npos.
std::size_t find_invalid_utf8(std::string_view text);

// find_invalid_utf8 over a text that arrives in pieces: a sequence cut
// between two pieces is checked once both are in.
class Utf8StreamCheck {
 public:
  // False once the pieces so far hold an invalid sequence.
  bool take(std::string_view piece);
  // Whether the whole text was valid (no sequence left unfinished).
  bool finish() const { return valid_ && carry_.empty(); }

 private:
  std::string carry_;  // the start of a sequence the last piece cut
  bool valid_ = true;
};

// Appends `text`, each invalid sequence replaced by one U+FFFD as the WHATWG
// UTF-8 decoder does (the lead byte with the continuation bytes that fit it).
void append_utf8_lossy(std::string& out, std::string_view text);
std::string utf8_lossy(std::string_view text);

}  // namespace tabloom::package
