// JSON output: the shortest round-trip notation of doubles, string escaping
// and the compact/pretty streaming writer.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/json.h"
#include "core/unicode.h"

namespace tabloom::core::json {

namespace {

// Writes `x` (finite, not negative) into `buf` (at least 40 bytes); gives the end.
char* format_positive_f64(char* buf, double x) {
  // Whole numbers below 2^53 are exact: their shortest round-trip digits are
  // the integer's own, so they skip the general path ("42.0").
  if (x < 9007199254740992.0 && x == static_cast<double>(static_cast<std::uint64_t>(x))) {
    // Below 2^53 at most 16 digits come out. Zero passes here as well and gives "0.0".
    char* p = std::to_chars(buf, buf + 24, static_cast<std::uint64_t>(x)).ptr;
    *p++ = '.';
    *p++ = '0';
    return p;
  }
  // Shortest round-trip digits in scientific form: "d[.ddd]e±XX".
  char sci[32];
  // 1234.5 becomes "1.2345e+03"; the loops below take from it the digits 12345 and the exponent 3.
  // A double needs at most 17 digits.
  const char* sci_end = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific).ptr;
  const char* e = sci;
  while (*e != 'e') ++e;
  char digits[20];
  std::size_t nd = 0;
  for (const char* k = sci; k < e; ++k)
    if (*k != '.') digits[nd++] = *k;
  int exp = 0;  // decimal exponent of the leading digit, from "e+XX" / "e-XX"
  for (const char* k = e + 2; k < sci_end; ++k) exp = exp * 10 + (*k - '0');
  if (e[1] == '-') exp = -exp;
  char* p = buf;
  auto put = [&p](const char* from, std::size_t n) {
    std::memcpy(p, from, n);
    p += n;
  };
  // Plain notation from 0.00001 up to below 1e16; outside that range 1e16 gives "1e+16" and 1e-7
  // gives "1e-7".
  if (exp >= -5 && exp <= 15) {
    if (exp >= 0) {
      const std::size_t int_len = static_cast<std::size_t>(exp) + 1;
      if (nd <= int_len) {
        // Whole numbers from 2^53 up land here: 9.5e15 has digits 95 and int_len 16, so 14 zeros
        // follow, then ".0".
        put(digits, nd);
        std::memset(p, '0', int_len - nd);
        p += int_len - nd;
        put(".0", 2);
      } else {
        // 1234.5 has exponent 3, so four digits go before the point and the last after it.
        put(digits, int_len);
        *p++ = '.';
        put(digits + int_len, nd - int_len);
      }
    } else {
      put("0.", 2);
      // 0.00012 is 1.2e-04, which puts three zeros between the point and the digits 12.
      const std::size_t zeros = static_cast<std::size_t>(-exp - 1);
      std::memset(p, '0', zeros);
      p += zeros;
      put(digits, nd);
    }
    return p;
  }
  *p++ = digits[0];
  if (nd > 1) {
    *p++ = '.';
    put(digits + 1, nd - 1);
  }
  put(exp < 0 ? "e-" : "e+", 2);
  return std::to_chars(p, p + 8, std::abs(exp)).ptr;
}

}  // namespace

void append_f64(std::string& out, double x) {
  // JSON has no notation for NaN or the infinities.
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  char buf[48];
  char* p = buf;
  // Tests signbit and not x < 0, so that negative zero keeps its sign and is written "-0.0".
  if (std::signbit(x)) {
    *p++ = '-';
    x = -x;
  }
  out.append(buf, format_positive_f64(p, x));
}

std::string format_f64(double x) {
  std::string s;
  append_f64(s, x);
  return s;
}

void append_escaped_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t k = 0; k < s.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(s[k]);
    if (c >= 0x80) {
      // A malformed UTF-8 sequence is written as U+FFFD: the reader refuses
      // invalid UTF-8, and a written document must always read back.
      std::size_t next = k;
      // 0xFFFD comes back both for bad bytes and for a genuine U+FFFD, so the three bytes of the
      // latter are compared to tell them apart.
      if (decode_utf8(s, next) != 0xFFFD || (next - k == 3 && s.substr(k, 3) == "\xEF\xBF\xBD")) {
        // The loop's ++k then lands on the byte after the sequence.
        k = next - 1;
        continue;
      }
      out.append(s.data() + run, k - run);
      out += "\xEF\xBF\xBD";
      // Replaces one byte only and resumes at the one after it, so two 0xFF bytes give two U+FFFD.
      run = k + 1;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, k - run);
    run = k + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

Writer::Writer(Layout layout, int indent) : layout_(layout), indent_(indent) {}

Writer::Writer(Sink& sink, Layout layout, int indent, std::size_t chunk)
    : sink_(&sink), chunk_(chunk == 0 ? 1 : chunk), layout_(layout), indent_(indent) {
  // Caps the first allocation, so a very large chunk does not claim its memory up front.
  out_.reserve(chunk_ < kDefaultChunk ? chunk_ : kDefaultChunk);
}

void Writer::flush() {
  if (sink_ == nullptr || out_.empty()) return;
  if (!failed_ && !sink_->write(out_)) failed_ = true;
  // Cleared after a failed write too: later output is dropped without calling the sink again, and
  // finish() reports the failure.
  out_.clear();
}

bool Writer::finish() {
  flush();
  return !failed_;
}

void Writer::newline_indent() {
  out_ += '\n';
  out_.append(levels_.size() * static_cast<std::size_t>(indent_), ' ');
}

void Writer::before_value() {
  maybe_flush();
  // The value belongs to the key just written, whose comma and line break key() already made.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  // Each open container has a flag that is 1 until its first child, which thus gets no comma
  // before it.
  unsigned char& empty = levels_.back();
  if (!empty) out_ += ',';
  empty = 0;
  if (layout_ == Layout::Pretty) newline_indent();
}

void Writer::close_level() {
  const bool empty = levels_.back() != 0;
  // Popped before the line break, so the closing bracket is indented like the line that opened the
  // container; an empty one stays "{}" or "[]".
  levels_.pop_back();
  if (!empty && layout_ == Layout::Pretty) newline_indent();
}

void Writer::begin_object() {
  before_value();
  out_ += '{';
  levels_.push_back(1);
}

void Writer::end_object() {
  close_level();
  out_ += '}';
  maybe_flush();
}

void Writer::begin_array() {
  before_value();
  out_ += '[';
  levels_.push_back(1);
}

void Writer::end_array() {
  close_level();
  out_ += ']';
  maybe_flush();
}

void Writer::key(std::string_view name) {
  before_value();  // the comma and line break before a member
  append_escaped_string(out_, name);
  if (layout_ == Layout::Pretty) {
    out_.append(": ", 2);
  } else {
    out_ += ':';
  }
  after_key_ = true;
}

void Writer::null() {
  before_value();
  out_.append("null", 4);
}

void Writer::boolean(bool b) {
  before_value();
  if (b) {
    out_.append("true", 4);
  } else {
    out_.append("false", 5);
  }
}

void Writer::number(std::uint64_t v) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void Writer::number(std::int64_t v) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void Writer::number(double v) {
  before_value();
  append_f64(out_, v);
}

void Writer::number(const Number& n) {
  switch (n.kind) {
    case Number::Kind::U64: number(n.u); break;
    case Number::Kind::I64: number(n.i); break;
    case Number::Kind::F64: number(n.f); break;
  }
}

void Writer::string(std::string_view s) {
  before_value();
  append_escaped_string(out_, s);
}

void Writer::value(const JsonValue& root) {
  // Explicit stack of open containers with the index of the next child.
  struct Frame {
    const JsonValue* v;
    std::size_t next;
  };
  std::vector<Frame> stack;
  const JsonValue* cur = &root;
  for (;;) {
    if (cur) {
      switch (cur->kind()) {
        case JsonValue::Kind::Null: null(); break;
        case JsonValue::Kind::Bool: boolean(cur->as_bool()); break;
        case JsonValue::Kind::Number: number(cur->as_number()); break;
        case JsonValue::Kind::String: string(cur->as_string()); break;
        case JsonValue::Kind::Array:
          begin_array();
          stack.push_back({cur, 0});
          break;
        case JsonValue::Kind::Object:
          begin_object();
          stack.push_back({cur, 0});
          break;
      }
      // Null means the value is written or opened, and the work goes on with the innermost open
      // container.
      cur = nullptr;
    }
    if (stack.empty()) return;
    Frame& top = stack.back();
    if (top.v->is_array()) {
      if (top.next < top.v->items().size()) {
        // The index moves on now, because pushing the child later may reallocate the stack and
        // leave `top` dangling.
        cur = &top.v->items()[top.next++];
        continue;
      }
      end_array();
    } else {
      if (top.next < top.v->members().size()) {
        const JsonValue::Member& m = top.v->members()[top.next++];
        key(m.first);
        cur = &m.second;
        continue;
      }
      end_object();
    }
    // Reached only when the children have run out; the parent's next child follows, or the end if
    // this was the root.
    stack.pop_back();
  }
}

std::string to_string(const JsonValue& v, Layout layout, int indent) {
  // Without a sink flush() does nothing, so the whole text is still in the writer for take().
  Writer w(layout, indent);
  w.value(v);
  return w.take();
}

}  // namespace tabloom::core::json
