// The XML pull reader: byte decoding, the tokenizer, namespace scopes and
// attribute-value normalisation.
#include "package/xml/reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/unicode.h"
#include "package/text_decode.h"
#include "package/xml/utf8.h"

namespace tabloom::package {

namespace {

// Turns XML bytes into a run of events, and raw attribute values into normalised text. The reader
// keeps its place as an index into the bytes it holds plus a base offset; next() tries one event
// from that place, and a streamed read that runs out of bytes refills the window and tries the
// same event again from its start. For that to work, an attempt that stops at the window's end
// must leave the position and the namespace stacks untouched. A malformed event sets a failure
// that later calls keep reporting. Attribute values are handed out raw, and the functions outside
// the class resolve them.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Bytes that end a tag or attribute name.
constexpr std::array<bool, 256> make_name_stops() {
  // The table is indexed by byte, so look-ups must cast to unsigned char first: where char is
  // signed, a UTF-8 byte of 0x80 or more would give a negative index.
  std::array<bool, 256> stops{};
  for (unsigned char c : {' ', '\t', '\n', '\r', '/', '>', '=', '<'}) stops[c] = true;
  return stops;
}
constexpr std::array<bool, 256> kNameStop = make_name_stops();

// Bytes that may stand between "&" and ";" of a reference.
constexpr std::array<bool, 256> make_reference_bytes() {
  std::array<bool, 256> ok{};
  for (int c = 'a'; c <= 'z'; ++c) ok[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) ok[c] = true;
  for (int c = '0'; c <= '9'; ++c) ok[c] = true;
  for (unsigned char c : {'#', '_', ':', '.', '-'}) ok[c] = true;
  // The bytes of multi-byte UTF-8 characters count as name bytes, so a name with non-ASCII letters
  // is recognised without decoding it.
  for (int c = 0x80; c < 256; ++c) ok[c] = true;
  return ok;
}
constexpr std::array<bool, 256> kReferenceByte = make_reference_bytes();

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t find_from(std::string_view text, std::size_t from, std::string_view what) {
  return from > text.size() ? std::string_view::npos : text.find(what, from);
}

// The position of ";" ending the reference that "&" at `amp` begins, or npos.
std::size_t reference_end(std::string_view text, std::size_t amp, std::size_t limit) {
  // "&;" gives npos because no byte stands between, and so does "&a b;" because the space stops
  // the scan. Only the shape is judged: "&foo;" passes, and whether the name means anything is
  // left to resolve_xml_reference.
  std::size_t i = amp + 1;
  while (i < limit && kReferenceByte[static_cast<unsigned char>(text[i])]) ++i;
  if (i < limit && text[i] == ';' && i > amp + 1) return i;
  return std::string_view::npos;
}

void append_utf16(std::string& out, std::string_view bytes, bool little_endian) {
  out += decode_utf16_lenient({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, little_endian);
}

}  // namespace

std::string_view decode_xml_text_bytes(std::string_view bytes, std::string& storage) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // On this path `storage` is left as it was, not even cleared, so a caller must use the returned
  // view and not `storage`.
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return bytes.substr(3);
  storage.clear();
  if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
    append_utf16(storage, bytes.substr(2), true);
    return storage;
  }
  if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
    append_utf16(storage, bytes.substr(2), false);
    return storage;
  }
  // Without a mark, two ASCII characters at the start give the encoding away: "<?" is 3C 00 3F 00
  // in little-endian and 00 3C 00 3F in big-endian order. Nothing is skipped here, since there is
  // no mark to pass over.
  if (bytes.size() >= 4 && at(1) == 0 && at(3) == 0 && at(0) != 0) {
    append_utf16(storage, bytes, true);
    return storage;
  }
  if (bytes.size() >= 4 && at(0) == 0 && at(2) == 0 && at(1) != 0) {
    append_utf16(storage, bytes, false);
    return storage;
  }
  // Undecoded input comes back as a view at the same address. start_stream compares data pointers
  // to learn whether decoding took place, so returning a copy here would make it take the UTF-16
  // path.
  return bytes;
}

std::string_view xml_local_name(std::string_view qualified) {
  const std::size_t colon = qualified.rfind(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

std::optional<char32_t> resolve_xml_reference(std::string_view name) {
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x';
    // "#x41" leaves "41", read as 4 and then 4 * 16 + 1 = 65, "A". "#X41" counts as decimal and
    // fails at the "X"; "#x" leaves no digits and gives none.
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t cp = 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return std::nullopt;
      cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      // Checking after each digit also keeps the sum from wrapping: from at most 0x10FFFF, one
      // more hexadecimal digit gives at most 0x10FFFFF, far inside 32 bits. Leading zeros do no
      // harm.
      if (cp > 0x10FFFF) return std::nullopt;
    }
    // Only characters XML allows: C0 controls other than TAB, LF and CR are
    // not (a reference to one stays as written).
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return std::nullopt;
    if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') return std::nullopt;
    return static_cast<char32_t>(cp);
  }
  if (name == "amp") return U'&';
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  return std::nullopt;
}

std::optional<std::string> unescape_xml_attribute_value(std::string_view raw) {
  if (find_invalid_utf8(raw) != std::string_view::npos) return std::nullopt;
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\r') {
      out.push_back(' ');
      // The LF of a CR LF pair is swallowed here, otherwise the pair would become two spaces.
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else if (c == '\t' || c == '\n') {
      out.push_back(' ');
    } else if (c == '&') {
      const std::size_t semi = raw.find(';', i + 1);
      if (semi == std::string_view::npos) return std::nullopt;
      const auto cp = resolve_xml_reference(raw.substr(i + 1, semi - i - 1));
      if (!cp) return std::nullopt;
      // The character goes straight to the output, past the white space rule above: a written line
      // feed becomes a space, while "&#10;" stays a line feed.
      core::append_utf8(out, *cp);
      // Leaves the index on the ";", which the loop's own step then passes. The output is not
      // scanned again, so "&amp;lt;" gives "&lt;" and not "<".
      i = semi;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string normalize_xml_attribute_value(std::string_view raw) {
  bool plain = true;
  bool controls = false;
  for (char c : raw) {
    if (c == '&' || c == '\t' || c == '\n' || c == '\r') plain = false;
    if (is_forbidden_xml_control(c)) controls = true;
  }
  // The second call finds no forbidden control left, so the recursion is one level deep. The
  // characters dropped are added to the thread's count each time, so normalising the same raw
  // value twice counts them twice.
  if (controls) return normalize_xml_attribute_value(without_forbidden_xml_controls(raw));
  const bool valid = find_invalid_utf8(raw) == std::string_view::npos;
  if (plain && valid) return std::string(raw);
  // Invalid UTF-8 ends the normalisation here: references and white space in such a value stay as
  // written.
  if (!valid) return utf8_lossy(raw);
  std::optional<std::string> out = unescape_xml_attribute_value(raw);
  return out ? std::move(*out) : std::string(raw);
}

namespace {
thread_local std::uint64_t controls_left_out = 0;
}  // namespace

std::uint64_t xml_controls_left_out() { return controls_left_out; }
void count_xml_controls_left_out(std::uint64_t count) { controls_left_out += count; }

std::string without_forbidden_xml_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!is_forbidden_xml_control(c)) out.push_back(c);
  count_xml_controls_left_out(text.size() - out.size());
  return out;
}

bool is_doctype_refusal(const XlsxError& error) {
  // Compares the start of the text only, because fail() appends the byte offset to it. The wording
  // of kDoctypeRefusal is therefore what ties the refusal to this test.
  return error.kind == XlsxErrorKind::Xml && std::string_view(error.text).starts_with(kDoctypeRefusal);
}

XmlReader::XmlReader(std::string_view text, XmlReaderOptions options) : text_(text), options_(options) {}

// Reverses two defaults that suit a text in memory: bytes are still to come, and the encoding has
// yet to be found by start_stream. A window of at least one byte gives the first refill room to
// read into.
XmlReader::XmlReader(XmlByteSource& source, XmlReaderOptions options, std::size_t window_bytes)
    : options_(options),
      source_(&source),
      at_end_(false),
      started_(false),
      window_bytes_(std::max<std::size_t>(window_bytes, 1)) {}

bool XmlReader::fail(std::string_view what, std::size_t at) {
  failed_ = true;
  // `at` is an index into the window; adding base_ turns it into an offset in the whole text,
  // which stays the same however the window has moved.
  error_ = XlsxError::xml(std::string(what) + " at byte " + std::to_string(base_ + at));
  return false;
}

bool XmlReader::fail_at_end(std::string_view what, std::size_t at) {
  // Returning false without setting failed_ is the signal to next() to fetch more bytes and try
  // again. A text in memory has at_end_ set from the start, so there the failure is reported at
  // once.
  if (!at_end_) {
    need_more_ = true;
    return false;
  }
  return fail(what, at);
}

bool XmlReader::next() {
  if (failed_) return false;
  // The scope of an end tag or empty tag is dropped one call late, so that its names can still be
  // resolved while it is the current event. It is done before the loop, so a retried event cannot
  // drop a second scope.
  if (pop_scope_pending_) {
    pop_namespace_scope();
    pop_scope_pending_ = false;
  }
  if (!started_ && !start_stream()) return false;
  for (;;) {
    name_ = {};
    content_ = {};
    event_offset_ = pos_;
    // The position does not move at the end, so further calls give End again. A tag cut off by the
    // end does not come here: it starts before the end and fails in read_event.
    if (pos_ >= text_.size() && at_end_) {
      kind_ = XmlEventKind::End;
      return true;
    }
    need_more_ = false;
    const bool read = pos_ < text_.size() && read_event();
    if (read || failed_) return read;
    // The event runs past the window: again from its start with more bytes.
    if (!refill(pos_, pin_ != static_cast<std::size_t>(-1))) return false;
  }
}

bool XmlReader::read_event() { return text_[pos_] == '<' ? read_markup() : read_text(); }

// The first bytes decide the encoding as decode_xml_text_bytes does: a
// UTF-8 byte-order mark is passed over, UTF-16 is read whole and decoded.
bool XmlReader::start_stream() {
  started_ = true;
  if (!refill(0, false)) return false;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text_[i]); };
  // A source may hand out very little at a time and the window may be tiny, so this goes on until
  // four bytes are there, the number the encoding test looks at, or the input ends.
  while (text_.size() < 4 && !at_end_) {
    if (!refill(0, false)) return false;
  }
  if (text_.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    // Offsets count from after the mark.
    std::memmove(window_.bytes.get(), text_.data() + 3, text_.size() - 3);
    text_ = std::string_view(window_.bytes.get(), text_.size() - 3);
    return true;
  }
  const std::string_view head = text_.substr(0, 4);
  std::string storage;
  if (decode_xml_text_bytes(head, storage).data() == head.data()) return true;
  // UTF-16: every byte is needed before any is decoded.
  while (!at_end_) {
    if (!refill(0, false)) return false;
  }
  decoded_.clear();
  const std::string_view decoded = decode_xml_text_bytes(text_, decoded_);
  // Covers a whole text that came back as a view of the window instead of decoded: it is copied,
  // since the window is released just below.
  if (decoded.data() != decoded_.data()) decoded_.assign(decoded);
  text_ = decoded_;
  window_ = {};
  return true;
}

bool XmlReader::widen_window() {
  if (failed_ || at_end_) return false;
  // Retires the old window even when no pin is set, because name(), content() and the attributes
  // of the current event still point into it.
  return refill(event_offset_, true);
}

std::size_t XmlReader::pin(std::size_t offset) {
  const std::size_t earlier = pin_;
  // A pin only moves towards the start: with one at 500, pinning 800 changes nothing and pinning
  // 300 lowers it to 300. Nested users thus keep the outermost range, provided they hand their
  // results back to unpin in reverse order.
  if (offset >= base_ && (pin_ == static_cast<std::size_t>(-1) || offset < pin_)) pin_ = offset;
  return earlier;
}

void XmlReader::unpin(std::size_t earlier) {
  pin_ = earlier;
  // Retired windows are freed only when the last pin is gone; up to two are held for reuse.
  if (pin_ != static_cast<std::size_t>(-1)) return;
  for (Window& w : retired_) {
    if (spare_.size() < 2) spare_.push_back(std::move(w));
  }
  retired_.clear();
}

bool XmlReader::refill(std::size_t keep_from, bool retire) {
  if (source_ == nullptr || at_end_) {
    at_end_ = true;
    return true;
  }
  // The pin is an offset in the whole text while keep_from is an index into the window, hence the
  // subtraction. Since no refill drops bytes from the pin on, pin_ is never below base_ here.
  if (pin_ != static_cast<std::size_t>(-1)) keep_from = std::min(keep_from, pin_ - base_);
  const std::size_t kept = text_.size() - keep_from;
  // Room for about a window after what is kept: an event longer than that
  // doubles it.
  const std::size_t wanted = std::max(window_bytes_, kept + std::max(kept, window_bytes_ / 2));
  if (!retire) {
    for (Window& w : retired_) {
      if (spare_.size() < 2) spare_.push_back(std::move(w));
    }
    retired_.clear();
  }
  if (retire || window_.capacity < wanted) {
    Window next;
    for (std::size_t i = 0; i < spare_.size(); ++i) {
      if (spare_[i].capacity >= wanted) {
        next = std::move(spare_[i]);
        spare_.erase(spare_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    if (!next.bytes) {
      next.capacity = wanted;
      next.bytes = std::make_unique_for_overwrite<char[]>(wanted);
    }
    if (kept > 0) std::memcpy(next.bytes.get(), text_.data() + keep_from, kept);
    if (retire && window_.bytes) {
      retired_.push_back(std::move(window_));
    } else if (window_.bytes && spare_.size() < 2) {
      spare_.push_back(std::move(window_));
    }
    window_ = std::move(next);
  } else if (kept > 0 && keep_from > 0) {
    // Source and target lie in the same buffer and may overlap, so this must be memmove; the copy
    // above goes to another buffer.
    std::memmove(window_.bytes.get(), text_.data() + keep_from, kept);
  }
  // Base and position shift by opposite amounts, so offsets in the whole text stay put: base 0
  // with position 250000 becomes base 250000 with position 0 when everything before it is dropped.
  base_ += keep_from;
  pos_ -= keep_from;
  event_offset_ -= std::min(event_offset_, keep_from);
  std::size_t filled = kept;
  // A short read does not mean the end, so reading goes on until the window is full or the source
  // gives 0.
  while (filled < window_.capacity) {
    auto got = source_->read(window_.bytes.get() + filled, window_.capacity - filled);
    if (!got.ok()) {
      failed_ = true;
      error_ = std::move(got).take_error();
      // Keeps text_ pointing at the current window after a source error, as the earlier view may
      // refer to a buffer since moved from or reused.
      text_ = std::string_view(window_.bytes.get(), filled);
      return false;
    }
    if (*got == 0) {
      at_end_ = true;
      break;
    }
    filled += *got;
  }
  text_ = std::string_view(window_.bytes.get(), filled);
  return true;
}

std::string_view XmlReader::keep_binding(std::string_view text) {
  if (source_ == nullptr) return text;
  // A deque leaves its other elements in place when one is added or removed at the end. In a
  // vector, growth would move the strings and break the views of short ones held inside the string
  // objects.
  return binding_texts_.emplace_back(text);
}

bool XmlReader::read_text() {
  const char* base = text_.data();
  const std::size_t size = text_.size();
  const void* lt_ptr = std::memchr(base + pos_, '<', size - pos_);
  const std::size_t lt = lt_ptr ? static_cast<std::size_t>(static_cast<const char*>(lt_ptr) - base) : size;
  // Character data is one event up to the next markup, however long.
  if (!lt_ptr && !at_end_) return fail_at_end("", pos_);
  std::size_t from = pos_;
  while (from < lt) {
    const void* amp_ptr = std::memchr(base + from, '&', lt - from);
    if (!amp_ptr) break;
    const std::size_t amp = static_cast<std::size_t>(static_cast<const char*>(amp_ptr) - base);
    // The search stops at the next "<", so a ";" beyond markup cannot complete a reference.
    const std::size_t semi = reference_end(text_, amp, lt);
    if (semi == std::string_view::npos) {
      from = amp + 1;  // a lone "&" is text
      continue;
    }
    // Text before a reference goes out first, and the next call then starts on the "&". "a&amp;b"
    // gives Text "a", Reference "amp", Text "b"; "a & b" stays one Text.
    if (amp > pos_) {
      kind_ = XmlEventKind::Text;
      content_ = text_.substr(pos_, amp - pos_);
      pos_ = amp;
      return true;
    }
    kind_ = XmlEventKind::Reference;
    name_ = text_.substr(amp + 1, semi - amp - 1);
    pos_ = semi + 1;
    return true;
  }
  kind_ = XmlEventKind::Text;
  content_ = text_.substr(pos_, lt - pos_);
  pos_ = lt;
  return true;
}

bool XmlReader::read_markup() {
  const std::size_t start = pos_;
  const std::string_view rest = text_.substr(start);
  if (rest.size() < 2) return fail_at_end("unexpected end of input after '<'", start);
  const char c = rest[1];
  if (c == '/') return read_tag(true);
  if (c == '?') {
    const std::size_t close = find_from(text_, start + 2, "?>");
    if (close == std::string_view::npos) return fail_at_end("unclosed processing instruction", start);
    std::size_t name_end = start + 2;
    while (name_end < close && !is_space(text_[name_end])) ++name_end;
    kind_ = XmlEventKind::Instruction;
    name_ = text_.substr(start + 2, name_end - start - 2);
    // The body keeps the white space after the target: "<?xml version='1.0'?>" gives the name
    // "xml" and a content that begins with a space.
    content_ = text_.substr(name_end, close - name_end);
    pos_ = close + 2;
    return true;
  }
  if (c == '!') {
    // The longest opening to tell apart is "<!DOCTYPE".
    if (rest.size() < 9 && !at_end_) return fail_at_end("invalid markup declaration", start);
    if (rest.starts_with("<!--")) {
      const std::size_t close = find_from(text_, start + 4, "-->");
      if (close == std::string_view::npos) return fail_at_end("unclosed comment", start);
      kind_ = XmlEventKind::Comment;
      content_ = text_.substr(start + 4, close - start - 4);
      pos_ = close + 3;
      return true;
    }
    if (rest.starts_with("<![CDATA[")) {
      const std::size_t close = find_from(text_, start + 9, "]]>");
      if (close == std::string_view::npos) return fail_at_end("unclosed CDATA section", start);
      kind_ = XmlEventKind::CData;
      content_ = text_.substr(start + 9, close - start - 9);
      pos_ = close + 3;
      return true;
    }
    if (rest.size() >= 9 && core::equals_ascii_ci(rest.substr(2, 7), "DOCTYPE")) {
      return fail(kDoctypeRefusal, start);
    }
    return fail("invalid markup declaration", start);
  }
  return read_tag(false);
}

bool XmlReader::read_tag(bool end_tag) {
  const std::size_t start = pos_;
  std::size_t pos = start + (end_tag ? 2 : 1);
  const std::size_t size = text_.size();
  const std::size_t name_begin = pos;
  while (pos < size && !kNameStop[static_cast<unsigned char>(text_[pos])]) ++pos;
  if (pos == name_begin) {
    if (pos >= size) return fail_at_end("unclosed tag", start);
    return fail(end_tag ? "invalid end tag" : "invalid tag name", start);
  }
  name_ = text_.substr(name_begin, pos - name_begin);
  if (end_tag) {
    while (pos < size && is_space(text_[pos])) ++pos;
    if (pos >= size) return fail_at_end("unclosed end tag", start);
    if (text_[pos] != '>') return fail("invalid end tag", start);
    kind_ = XmlEventKind::EndTag;
    pos_ = pos + 1;
    // Each end tag drops one scope whatever its name is, matching the one scope each start tag
    // pushes.
    if (options_.namespaces) pop_scope_pending_ = true;
    return true;
  }
  // A retried tag is read again from its "<", so attributes collected by the cut-off attempt must
  // go, or they would appear twice.
  attributes_.clear();
  if (!read_attributes(pos)) return false;
  if (options_.namespaces) {
    // Runs only once the whole tag has been read, so a retry cannot push a scope twice.
    push_namespace_scope();
    if (kind_ == XmlEventKind::EmptyTag) pop_scope_pending_ = true;
  }
  return true;
}

bool XmlReader::read_attributes(std::size_t& pos) {
  const std::size_t start = pos_;
  const std::size_t size = text_.size();
  for (;;) {
    while (pos < size && is_space(text_[pos])) ++pos;
    if (pos >= size) return fail_at_end("unclosed tag", start);
    const char c = text_[pos];
    if (c == '>') {
      kind_ = XmlEventKind::StartTag;
      pos_ = pos + 1;
      return true;
    }
    if (c == '/') {
      if (pos + 1 < size && text_[pos + 1] == '>') {
        kind_ = XmlEventKind::EmptyTag;
        pos_ = pos + 2;
        return true;
      }
      ++pos;  // a stray "/" inside a tag is passed over
      continue;
    }
    if (c == '<') return fail("unexpected '<' inside a tag", pos);
    const std::size_t name_begin = pos;
    while (pos < size && !kNameStop[static_cast<unsigned char>(text_[pos])]) ++pos;
    // The name is empty only when the tag has a bare "=" here, as the other stop bytes were
    // handled above. Its value is still read past but not stored, so the loop moves on in each
    // round.
    const std::string_view name = text_.substr(name_begin, pos - name_begin);
    while (pos < size && is_space(text_[pos])) ++pos;
    if (pos >= size) return fail_at_end("unclosed tag", start);
    // In `a b="1"` the scan after "a" stops at "b", and the next round reads b as an attribute of
    // its own.
    if (text_[pos] != '=') continue;  // an attribute without a value is skipped
    ++pos;
    while (pos < size && is_space(text_[pos])) ++pos;
    if (pos >= size) return fail_at_end("unclosed tag", start);
    const char quote = text_[pos];
    if (quote == '"' || quote == '\'') {
      const void* close_ptr = std::memchr(text_.data() + pos + 1, quote, size - pos - 1);
      if (!close_ptr) return fail_at_end("unclosed attribute value", pos);
      const auto close = static_cast<std::size_t>(static_cast<const char*>(close_ptr) - text_.data());
      if (!name.empty()) {
        if (attributes_.size() >= options_.max_attributes) {
          return fail("more than " + std::to_string(options_.max_attributes) + " attributes in one tag", start);
        }
        // Repeated names are all kept, in the order written; both views point into the window.
        attributes_.push_back({name, text_.substr(pos + 1, close - pos - 1)});
      }
      pos = close + 1;
      continue;
    }
    // An unquoted value is malformed: it is passed over and the attribute skipped.
    while (pos < size && !is_space(text_[pos]) && text_[pos] != '>' &&
           !(text_[pos] == '/' && pos + 1 < size && text_[pos + 1] == '>')) {
      ++pos;
    }
  }
}

void XmlReader::push_namespace_scope() {
  std::uint32_t added = 0;
  for (const XmlRawAttribute& a : attributes_) {
    // A streamed read keeps its own copies: the window moves on.
    // (Two texts a binding.)
    if (a.name == "xmlns" || a.name.starts_with("xmlns:")) {
      // "xmlns:r" binds the prefix "r"; plain "xmlns" has only five bytes, and the minimum makes
      // that the empty prefix, which stands for the default namespace. The URI is stored as
      // written, references unresolved.
      const std::string_view prefix = keep_binding(a.name.substr(std::min<std::size_t>(a.name.size(), 6)));
      bindings_.emplace_back(prefix, keep_binding(a.value));
      ++added;
    }
  }
  // Pushed even when it is 0, so that each open element has one entry for its end tag to remove.
  scope_sizes_.push_back(added);
}

void XmlReader::pop_namespace_scope() {
  // End tags are not matched with start tags, so a surplus one can arrive with no scope left.
  if (scope_sizes_.empty()) return;
  // keep_binding stored a prefix and a URI for each binding, so three bindings take six texts off
  // the end. Reading from memory stores none.
  if (source_ != nullptr) binding_texts_.resize(binding_texts_.size() - 2 * scope_sizes_.back());
  bindings_.resize(bindings_.size() - scope_sizes_.back());
  scope_sizes_.pop_back();
}

namespace {

std::string_view lookup_prefix(const std::vector<std::pair<std::string_view, std::string_view>>& bindings,
                               std::string_view prefix) {
  if (prefix == "xml") return kXmlNamespace;
  if (prefix == "xmlns") return kXmlnsNamespace;
  // Searched from the newest binding back, so an inner declaration hides an outer one for the same
  // prefix. An inner `xmlns=""` is found first and gives an empty URI, the same answer as no
  // binding.
  for (auto it = bindings.rbegin(); it != bindings.rend(); ++it) {
    if (it->first == prefix) return it->second;
  }
  return {};
}

}  // namespace

XmlQualifiedName XmlReader::resolve_element_name(std::string_view qualified) const {
  const std::size_t colon = qualified.rfind(':');
  // An element name without a prefix takes the default namespace, stored under the empty prefix;
  // an attribute name without one does not.
  if (colon == std::string_view::npos) return {lookup_prefix(bindings_, {}), qualified};
  return {lookup_prefix(bindings_, qualified.substr(0, colon)), qualified.substr(colon + 1)};
}

XmlQualifiedName XmlReader::resolve_attribute_name(std::string_view qualified) const {
  const std::size_t colon = qualified.rfind(':');
  if (colon == std::string_view::npos) return {{}, qualified};
  return {lookup_prefix(bindings_, qualified.substr(0, colon)), qualified.substr(colon + 1)};
}

}  // namespace tabloom::package
