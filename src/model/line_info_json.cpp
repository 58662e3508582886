// JSON form of LineInfo and of the row and column maps, and the shortest
// text of a 32-bit float.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/json.h"
#include "model/cellmap_json.h"
#include "model/line_info.h"
#include "model/record_json.h"

namespace tabloom::model {

using core::json::Peek;
using core::json::Source;
using core::json::Writer;
namespace rj = record_json;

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

void LineInfo::write_json(Writer& w) const {
  w.begin_object();
  w.key("size");
  if (size) {
    write_f32_json(w, *size);
  } else {
    w.null();
  }
  w.key("hidden");
  w.boolean(hidden);
  w.key("outline_hidden");
  w.boolean(outline_hidden);
  w.key("outline_hidden_was_manual");
  w.boolean(outline_hidden_was_manual);
  w.key("outline");
  w.number(std::uint32_t{outline});
  w.key("collapsed");
  w.boolean(collapsed);
  w.key("style");
  if (style) {
    w.number(*style);
  } else {
    w.null();
  }
  w.key("custom");
  w.boolean(custom);
  w.end_object();
}

core::Result<LineInfo> LineInfo::read_json(Source& src) {
  static constexpr std::array<rj::Field, 8> kFields = {{{"size", rj::FieldKind::Optional},
                                                       {"hidden", rj::FieldKind::Required},
                                                       {"outline_hidden", rj::FieldKind::Default},
                                                       {"outline_hidden_was_manual", rj::FieldKind::Default},
                                                       {"outline", rj::FieldKind::Required},
                                                       {"collapsed", rj::FieldKind::Required},
                                                       {"style", rj::FieldKind::Optional},
                                                       {"custom", rj::FieldKind::Default}}};
  LineInfo info;
  YXO_TRY(rj::read_record(src, "struct LineInfo", kFields, [&info](std::size_t i, Source& s) -> core::Status {
    switch (i) {
      case 0: {
        YXO_ASSIGN_OR_RETURN(Peek kind, s.peek());
        if (kind == Peek::Null) {
          info.size.reset();
          return s.read_null();
        }
        // Any JSON number; beyond the float range it becomes infinite and
        // is settled by the geometry.
        YXO_ASSIGN_OR_RETURN(double v, s.read_f64());
        info.size = narrow_to_f32(v);
        break;
      }
      case 1: {
        YXO_ASSIGN_OR_RETURN(info.hidden, s.read_bool());
        break;
      }
      case 2: {
        YXO_ASSIGN_OR_RETURN(info.outline_hidden, s.read_bool());
        break;
      }
      case 3: {
        YXO_ASSIGN_OR_RETURN(info.outline_hidden_was_manual, s.read_bool());
        break;
      }
      case 4: {
        YXO_ASSIGN_OR_RETURN(info.outline, rj::read_u8(s));
        break;
      }
      case 5: {
        YXO_ASSIGN_OR_RETURN(info.collapsed, s.read_bool());
        break;
      }
      case 6: {
        YXO_ASSIGN_OR_RETURN(info.style, rj::read_optional<StyleId>(s, [](Source& in) { return in.read_u32(); }));
        break;
      }
      default: {
        YXO_ASSIGN_OR_RETURN(info.custom, s.read_bool());
        break;
      }
    }
    return core::ok_status();
  }));
  return info;
}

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
  LineMap lines;
  for (;;) {
    YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, src.next_key());
    if (!key) break;
    YXO_ASSIGN_OR_RETURN(std::uint32_t index, cellmap::parse_index_key(src, *key));
    YXO_ASSIGN_OR_RETURN(LineInfo info, LineInfo::read_json(src));
    lines.insert_or_assign(index, info);
  }
  YXO_TRY(src.end_object());
  return lines;
}

}  // namespace tabloom::model
