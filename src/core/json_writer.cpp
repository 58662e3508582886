// JSON output: the shortest round-trip notation of doubles, string escaping
// and the compact/pretty streaming writer.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/json.h"
#include "core/unicode.h"

namespace tabloom::core::json {

void append_f64(std::string& out, double x) {
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  if (std::signbit(x)) {
    out += '-';
    x = -x;
  }
  // Shortest round-trip digits in scientific form: "d[.ddd]e±XX".
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  std::size_t e = sci.find('e');
  char digits[20];
  std::size_t nd = 0;
  for (std::size_t k = 0; k < e; ++k)
    if (sci[k] != '.') digits[nd++] = sci[k];
  int exp = 0;  // decimal exponent of the leading digit, from "e+XX" / "e-XX"
  for (std::size_t k = e + 2; k < sci.size(); ++k) exp = exp * 10 + (sci[k] - '0');
  if (sci[e + 1] == '-') exp = -exp;
  std::string_view d(digits, nd);
  if (exp >= -5 && exp <= 15) {
    if (exp >= 0) {
      std::size_t int_len = static_cast<std::size_t>(exp) + 1;
      if (nd <= int_len) {
        out += d;
        out.append(int_len - nd, '0');
        out += ".0";
      } else {
        out += d.substr(0, int_len);
        out += '.';
        out += d.substr(int_len);
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exp - 1), '0');
      out += d;
    }
    return;
  }
  out += d[0];
  if (nd > 1) {
    out += '.';
    out += d.substr(1);
  }
  out += exp < 0 ? "e-" : "e+";
  char ebuf[8];
  auto er = std::to_chars(ebuf, ebuf + sizeof ebuf, std::abs(exp));
  out.append(ebuf, er.ptr);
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
      if (decode_utf8(s, next) != 0xFFFD || (next - k == 3 && s.substr(k, 3) == "\xEF\xBF\xBD")) {
        k = next - 1;
        continue;
      }
      out.append(s.data() + run, k - run);
      out += "\xEF\xBF\xBD";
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

void Writer::newline_indent() {
  out_ += '\n';
  out_.append(levels_.size() * static_cast<std::size_t>(indent_), ' ');
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) out_ += ',';
  level.empty = false;
  if (layout_ == Layout::Pretty) newline_indent();
}

void Writer::begin_object() {
  before_value();
  out_ += '{';
  levels_.push_back(Level{});
}

void Writer::end_object() {
  bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty && layout_ == Layout::Pretty) newline_indent();
  out_ += '}';
}

void Writer::begin_array() {
  before_value();
  out_ += '[';
  levels_.push_back(Level{});
}

void Writer::end_array() {
  bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty && layout_ == Layout::Pretty) newline_indent();
  out_ += ']';
}

void Writer::key(std::string_view name) {
  before_value();  // the comma and line break before a member
  append_escaped_string(out_, name);
  out_ += layout_ == Layout::Pretty ? ": " : ":";
  after_key_ = true;
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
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
      cur = nullptr;
    }
    if (stack.empty()) return;
    Frame& top = stack.back();
    if (top.v->is_array()) {
      if (top.next < top.v->items().size()) {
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
    stack.pop_back();
  }
}

std::string to_string(const JsonValue& v, Layout layout, int indent) {
  Writer w(layout, indent);
  w.value(v);
  return w.take();
}

}  // namespace tabloom::core::json
