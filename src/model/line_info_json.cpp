// JSON form of LineInfo and of the row and column maps, and the shortest
// text of a 32-bit float.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/json.h"
#include "model/internal/cellmap_json.h"
#include "model/line_info.h"
#include "model/record_codec.h"

namespace tabloom::model {

using core::json::Peek;
using core::json::Source;
using core::json::Writer;
namespace rc = record_codec;

namespace {

// Rounds to the nearest float; magnitudes beyond the float range become
// infinite (the conversion itself is left undefined there by the language).
float narrow_to_f32(double v) {
  constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
  if (v > kMax || v < -kMax) {
    // Values that still round to the largest float keep it.
    const double half_ulp = std::ldexp(1.0, 127 - 24);
    if (v > 0 && v < kMax + half_ulp) return std::numeric_limits<float>::max();
    if (v < 0 && v > -kMax - half_ulp) return -std::numeric_limits<float>::max();
    return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(v);
}

}  // namespace

void write_f32_json(Writer& w, float value) {
  if (!std::isfinite(value)) {
    w.null();
    return;
  }
  // The double nearest to the float's shortest text has that same text as
  // its own shortest form, so the writer's double notation applies.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf - 1, value);
  *r.ptr = '\0';
  w.number(std::strtod(buf, nullptr));
}

namespace {

// The height or width: null for the default; any JSON number, beyond the
// float range infinite and settled by the geometry.
struct Size {
  static core::Status read(Source& s, std::optional<float>& v) {
    YXO_ASSIGN_OR_RETURN(Peek kind, s.peek());
    if (kind == Peek::Null) {
      v.reset();
      return s.read_null();
    }
    YXO_ASSIGN_OR_RETURN(double d, s.read_f64());
    v = narrow_to_f32(d);
    return core::ok_status();
  }
  static void write(Writer& w, const std::optional<float>& v) {
    if (v) {
      write_f32_json(w, *v);
    } else {
      w.null();
    }
  }
};

using L = LineInfo;
using rc::FieldKind;
constexpr auto kLineInfoSchema = rc::schema<L>(
    "struct LineInfo", rc::field<&L::size, Size>("size", FieldKind::Optional),
    rc::field<&L::hidden, rc::Bool>("hidden"),
    rc::field<&L::outline_hidden, rc::Bool>("outline_hidden", FieldKind::Default),
    rc::field<&L::outline_hidden_was_manual, rc::Bool>("outline_hidden_was_manual", FieldKind::Default),
    rc::field<&L::outline, rc::U8>("outline"), rc::field<&L::collapsed, rc::Bool>("collapsed"),
    rc::field<&L::style, rc::Opt<rc::U32>>("style", FieldKind::Optional),
    rc::field<&L::custom, rc::Bool>("custom", FieldKind::Default));

}  // namespace

void LineInfo::write_json(Writer& w) const { kLineInfoSchema.write(w, *this); }

core::Result<LineInfo> LineInfo::read_json(Source& src) { return kLineInfoSchema.read(src); }

void write_line_map_json(Writer& w, const LineMap& lines) {
  w.begin_object();
  for (const auto& [index, info] : lines) {
    cellmap::write_index_key(w, index);
    info.write_json(w);
  }
  w.end_object();
}

core::Result<LineMap> read_line_map_json(Source& src) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Object) return src.invalid_type("a map");
  YXO_TRY(src.begin_object());
  LineMap::Map lines;
  for (;;) {
    YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, src.next_key());
    if (!key) break;
    YXO_ASSIGN_OR_RETURN(std::uint32_t index, cellmap::parse_index_key(src, *key));
    YXO_ASSIGN_OR_RETURN(LineInfo info, LineInfo::read_json(src));
    lines.insert_or_assign(index, info);
  }
  YXO_TRY(src.end_object());
  if (lines.empty()) return LineMap();
  return LineMap(std::move(lines));
}

}  // namespace tabloom::model
