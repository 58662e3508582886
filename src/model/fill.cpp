// Fills and gradients: constructors with their checks, hashing and JSON.
#include "model/fill.h"

#include <algorithm>
#include <vector>

#include "core/json.h"
#include "model/internal/style_hash.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

// Indexed by the numeric value of PatternType, so both lists must keep the same order: Gray50 is 2
// and finds its name at index 2. An enumerator inserted in one list alone shifts every later name,
// in variant_name and in the JSON.
constexpr std::string_view kPatternNames[] = {
    "None",      "Solid",    "Gray50",         "Gray75",          "Gray25",
    "Gray125",   "Gray0625", "DarkHorizontal", "DarkVertical",    "DarkDown",
    "DarkUp",    "DarkGrid", "DarkTrellis",    "LightHorizontal", "LightVertical",
    "LightDown", "LightUp",  "LightGrid",      "LightTrellis"};
constexpr std::string_view kGradientKindNames[] = {"Linear", "Path"};

namespace rc = record_codec;
constexpr auto kStopSchema =
    rc::schema<GradientStop>("struct GradientStop", rc::field<&GradientStop::position, rc::U32>("position"),
                             rc::field<&GradientStop::color, rc::Json>("color"));

using G = LinearGradient;
// The array of stops and stop_count are separate fields, and reading does not compare them. Code
// that walks the stops should therefore go through used_stops.
constexpr auto kGradientSchema = rc::schema<G>(
    "struct LinearGradient", rc::field<&G::kind, rc::Enum<kGradientKindNames>>("kind"),
    rc::field<&G::angle, rc::U32>("angle"), rc::field<&G::left, rc::U32>("left"),
    rc::field<&G::right, rc::U32>("right"), rc::field<&G::top, rc::U32>("top"),
    rc::field<&G::bottom, rc::U32>("bottom"), rc::field<&G::stops, rc::FixedArray<rc::Json>>("stops"),
    rc::field<&G::stop_count, rc::U8>("stop_count"));

constexpr auto kFillSchema =
    rc::schema<Fill>("struct Fill", rc::field<&Fill::pattern, rc::Enum<kPatternNames>>("pattern"),
                     rc::field<&Fill::fg, rc::Json>("fg"), rc::field<&Fill::bg, rc::Json>("bg"),
                     rc::field<&Fill::gradient, rc::Opt<rc::Json>>("gradient", rc::FieldKind::Optional));

}  // namespace

// The value is used as an index without a range check, so it must be a declared enumerator.
std::string_view variant_name(PatternType p) { return kPatternNames[static_cast<int>(p)]; }
std::string_view variant_name(GradientKind k) { return kGradientKindNames[static_cast<int>(k)]; }

void GradientStop::write_json(core::json::Writer& w) const { kStopSchema.write(w, *this); }

core::Result<GradientStop> GradientStop::read_json(core::json::Source& src) { return kStopSchema.read(src); }

// Fills the slots directly instead of going through linear, so the stops must be given in
// ascending order and stop_count must be set by hand.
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
  // Each given stop is tested before duplicates are dropped, so one bad stop refuses the whole
  // gradient even if a later stop at the same position would have replaced it.
  for (const GradientStop& s : stops)
    if (s.position > kGradientExtent || s.color.is_auto()) return std::nullopt;
  std::vector<GradientStop> sorted(stops.begin(), stops.end());
  // The sort must be stable: stops at equal positions have to stay in the order given for the
  // later one to win below.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
  // Starting from a default gradient leaves the unused slots at their defaults. Equality and
  // hashing cover those slots, so leftovers there would make equal gradients differ.
  LinearGradient g;
  g.angle = angle;
  std::size_t kept = 0;
  for (const GradientStop& s : sorted) {
    // Given 50,000 red, 0 white and 50,000 blue, the sorted order is white, red, blue. Blue then
    // overwrites red in slot 1, and kept ends at 2.
    if (kept > 0 && g.stops[kept - 1].position == s.position) {
      g.stops[kept - 1] = s;  // the later of equal positions wins
    } else {
      g.stops[kept++] = s;
    }
  }
  // Tested again because merging can shrink the list: two stops both at 0 pass the first size test
  // but leave only one.
  if (kept < 2) return std::nullopt;
  g.stop_count = static_cast<std::uint8_t>(kept);
  return g;
}

std::optional<LinearGradient> LinearGradient::path(std::span<const GradientStop> stops, std::uint32_t left,
                                                   std::uint32_t right, std::uint32_t top,
                                                   std::uint32_t bottom) {
  if (left > kGradientExtent || right > kGradientExtent || top > kGradientExtent || bottom > kGradientExtent)
    return std::nullopt;
  // Borrows the stop checks, sorting and merging from linear, so both kinds follow the same stop
  // rules. The angle stays 0, and the kind and edges are set only once the stops are accepted.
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
  // A gradient read from JSON can carry any 8-bit count. A stop_count of 200 is cut to 8 here,
  // which keeps the span inside the array.
  std::size_t n = std::min<std::size_t>(stop_count, kMaxGradientStops);
  // The span points into this gradient and must not outlive it.
  return std::span<const GradientStop>(stops.data(), n);
}

std::uint64_t LinearGradient::hash() const {
  std::uint64_t h = hash_mix(0x47726164, static_cast<std::uint64_t>(kind));
  for (std::uint32_t v : {angle, left, right, top, bottom}) h = hash_mix(h, v);
  // Covers all eight slots, not just the used ones, to take in the same fields as operator==.
  for (const GradientStop& s : stops) h = hash_mix(hash_mix(h, s.position), s.color.hash());
  return hash_mix(h, stop_count);
}

void LinearGradient::write_json(core::json::Writer& w) const { kGradientSchema.write(w, *this); }

core::Result<LinearGradient> LinearGradient::read_json(core::json::Source& src) {
  return kGradientSchema.read(src);
}

std::uint64_t Fill::hash() const {
  std::uint64_t h = hash_mix(0x46696C6C, static_cast<std::uint64_t>(pattern));
  h = hash_mix(h, fg.hash());
  h = hash_mix(h, bg.hash());
  // No gradient contributes 0. A gradient whose own hash happened to be 0 would only collide, as
  // operator== still tells the two fills apart.
  return hash_mix(h, gradient ? gradient->hash() : 0);
}

void Fill::write_json(core::json::Writer& w) const { kFillSchema.write(w, *this); }

core::Result<Fill> Fill::read_json(core::json::Source& src) { return kFillSchema.read(src); }

}  // namespace tabloom::model
