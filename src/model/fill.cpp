// Fills and gradients: constructors with their checks, hashing and JSON.
#include "model/fill.h"

#include <algorithm>
#include <vector>

#include "core/json.h"
#include "model/record_json.h"
#include "model/style_hash.h"

namespace tabloom::model {

namespace {

constexpr std::string_view kPatternNames[] = {
    "None",      "Solid",    "Gray50",         "Gray75",          "Gray25",
    "Gray125",   "Gray0625", "DarkHorizontal", "DarkVertical",    "DarkDown",
    "DarkUp",    "DarkGrid", "DarkTrellis",    "LightHorizontal", "LightVertical",
    "LightDown", "LightUp",  "LightGrid",      "LightTrellis"};
constexpr std::string_view kGradientKindNames[] = {"Linear", "Path"};

}  // namespace

std::string_view variant_name(PatternType p) { return kPatternNames[static_cast<int>(p)]; }
std::string_view variant_name(GradientKind k) { return kGradientKindNames[static_cast<int>(k)]; }

void GradientStop::write_json(core::json::Writer& w) const {
  w.begin_object();
  w.key("position");
  w.number(position);
  w.key("color");
  color.write_json(w);
  w.end_object();
}

core::Result<GradientStop> GradientStop::read_json(core::json::Source& src) {
  using namespace record_json;
  static constexpr Field kFields[] = {{"position"}, {"color"}};
  GradientStop stop;
  YXO_TRY(read_record(src, "struct GradientStop", kFields, [&](std::size_t field, Source& s) -> Status {
    if (field == 0) {
      YXO_ASSIGN_OR_RETURN(stop.position, s.read_u32());
    } else {
      YXO_ASSIGN_OR_RETURN(stop.color, Color::read_json(s));
    }
    return core::ok_status();
  }));
  return stop;
}

LinearGradient LinearGradient::default_gradient() {
  LinearGradient g;
  g.stops[0] = GradientStop{0, Color::from_rgb_value(0xFFFFFF)};
  g.stops[1] = GradientStop{kGradientExtent, Color::from_rgb_value(0x4472C4)};
  g.stop_count = 2;
  return g;
}

std::optional<LinearGradient> LinearGradient::linear(std::uint32_t angle,
                                                     std::span<const GradientStop> stops) {
  if (angle > kMaxGradientAngle) return std::nullopt;
  if (stops.size() < 2 || stops.size() > kMaxGradientStops) return std::nullopt;
  for (const GradientStop& s : stops)
    if (s.position > kGradientExtent || s.color.is_auto()) return std::nullopt;
  std::vector<GradientStop> sorted(stops.begin(), stops.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
  LinearGradient g;
  g.angle = angle;
  std::size_t kept = 0;
  for (const GradientStop& s : sorted) {
    if (kept > 0 && g.stops[kept - 1].position == s.position) {
      g.stops[kept - 1] = s;  // the later of equal positions wins
    } else {
      g.stops[kept++] = s;
    }
  }
  if (kept < 2) return std::nullopt;
  g.stop_count = static_cast<std::uint8_t>(kept);
  return g;
}

std::optional<LinearGradient> LinearGradient::path(std::span<const GradientStop> stops, std::uint32_t left,
                                                   std::uint32_t right, std::uint32_t top,
                                                   std::uint32_t bottom) {
  if (left > kGradientExtent || right > kGradientExtent || top > kGradientExtent || bottom > kGradientExtent)
    return std::nullopt;
  std::optional<LinearGradient> g = linear(0, stops);
  if (!g) return std::nullopt;
  g->kind = GradientKind::Path;
  g->left = left;
  g->right = right;
  g->top = top;
  g->bottom = bottom;
  return g;
}

std::span<const GradientStop> LinearGradient::used_stops() const {
  std::size_t n = std::min<std::size_t>(stop_count, kMaxGradientStops);
  return std::span<const GradientStop>(stops.data(), n);
}

std::uint64_t LinearGradient::hash() const {
  std::uint64_t h = hash_mix(0x47726164, static_cast<std::uint64_t>(kind));
  for (std::uint32_t v : {angle, left, right, top, bottom}) h = hash_mix(h, v);
  for (const GradientStop& s : stops) h = hash_mix(hash_mix(h, s.position), s.color.hash());
  return hash_mix(h, stop_count);
}

void LinearGradient::write_json(core::json::Writer& w) const {
  w.begin_object();
  w.key("kind");
  w.string(variant_name(kind));
  w.key("angle");
  w.number(angle);
  w.key("left");
  w.number(left);
  w.key("right");
  w.number(right);
  w.key("top");
  w.number(top);
  w.key("bottom");
  w.number(bottom);
  w.key("stops");
  w.begin_array();
  for (const GradientStop& s : stops) s.write_json(w);
  w.end_array();
  w.key("stop_count");
  w.number(static_cast<std::uint32_t>(stop_count));
  w.end_object();
}

core::Result<LinearGradient> LinearGradient::read_json(core::json::Source& src) {
  using namespace record_json;
  static constexpr Field kFields[] = {{"kind"}, {"angle"},  {"left"},  {"right"},
                                      {"top"},  {"bottom"}, {"stops"}, {"stop_count"}};
  LinearGradient g;
  YXO_TRY(read_record(src, "struct LinearGradient", kFields, [&](std::size_t field, Source& s) -> Status {
    switch (field) {
      case 0: {
        YXO_ASSIGN_OR_RETURN(std::size_t k, read_unit_variant(s, kGradientKindNames));
        g.kind = static_cast<GradientKind>(k);
        break;
      }
      case 1: {
        YXO_ASSIGN_OR_RETURN(g.angle, s.read_u32());
        break;
      }
      case 2: {
        YXO_ASSIGN_OR_RETURN(g.left, s.read_u32());
        break;
      }
      case 3: {
        YXO_ASSIGN_OR_RETURN(g.right, s.read_u32());
        break;
      }
      case 4: {
        YXO_ASSIGN_OR_RETURN(g.top, s.read_u32());
        break;
      }
      case 5: {
        YXO_ASSIGN_OR_RETURN(g.bottom, s.read_u32());
        break;
      }
      case 6:
        return read_fixed_array(s, kMaxGradientStops, [&](std::size_t i, Source& e) -> Status {
          YXO_ASSIGN_OR_RETURN(g.stops[i], GradientStop::read_json(e));
          return core::ok_status();
        });
      default: {
        YXO_ASSIGN_OR_RETURN(g.stop_count, read_u8(s));
        break;
      }
    }
    return core::ok_status();
  }));
  return g;
}

std::uint64_t Fill::hash() const {
  std::uint64_t h = hash_mix(0x46696C6C, static_cast<std::uint64_t>(pattern));
  h = hash_mix(h, fg.hash());
  h = hash_mix(h, bg.hash());
  return hash_mix(h, gradient ? gradient->hash() : 0);
}

void Fill::write_json(core::json::Writer& w) const {
  w.begin_object();
  w.key("pattern");
  w.string(variant_name(pattern));
  w.key("fg");
  fg.write_json(w);
  w.key("bg");
  bg.write_json(w);
  w.key("gradient");
  if (gradient)
    gradient->write_json(w);
  else
    w.null();
  w.end_object();
}

core::Result<Fill> Fill::read_json(core::json::Source& src) {
  using namespace record_json;
  static constexpr Field kFields[] = {{"pattern"}, {"fg"}, {"bg"}, {"gradient", FieldKind::Optional}};
  Fill f;
  YXO_TRY(read_record(src, "struct Fill", kFields, [&](std::size_t field, Source& s) -> Status {
    switch (field) {
      case 0: {
        YXO_ASSIGN_OR_RETURN(std::size_t p, read_unit_variant(s, kPatternNames));
        f.pattern = static_cast<PatternType>(p);
        break;
      }
      case 1: {
        YXO_ASSIGN_OR_RETURN(f.fg, Color::read_json(s));
        break;
      }
      case 2: {
        YXO_ASSIGN_OR_RETURN(f.bg, Color::read_json(s));
        break;
      }
      default: {
        YXO_ASSIGN_OR_RETURN(f.gradient, read_optional<LinearGradient>(s, LinearGradient::read_json));
        break;
      }
    }
    return core::ok_status();
  }));
  return f;
}

}  // namespace tabloom::model
