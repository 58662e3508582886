// Border lines: widths, hashing and the JSON form.
#include "model/border.h"

#include "core/json.h"
#include "model/internal/style_hash.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

// Gives each border style its name and stroke width, and gives single lines and whole sets of
// borders their hash and JSON form. Both tables are indexed by the numeric value of the style, so
// their entries must stay in the order of the enum. Borders rests on BorderLine: its hash mixes
// the hashes of its six lines, and its schema reads and writes each side as a JSON value of its
// own.
constexpr std::string_view kBorderStyleNames[] = {
    "None", "Thin",         "Medium",  "Thick",         "Dashed",     "Dotted",           "Double",
    "Hair", "MediumDashed", "DashDot", "MediumDashDot", "DashDotDot", "MediumDashDotDot", "SlantDashDot"};
// Same index as the names: Double is 6 and gives 3, SlantDashDot is 13 and gives 2.
constexpr float kLineWidths[] = {0, 1, 2, 3, 1, 1, 3, 1, 2, 1, 2, 1, 2, 2};

namespace rc = record_codec;
constexpr auto kLineSchema = rc::schema<BorderLine>(
    "struct BorderLine", rc::field<&BorderLine::style, rc::Enum<kBorderStyleNames>>("style"),
    rc::field<&BorderLine::color, rc::Json>("color"));

using B = Borders;
constexpr auto kBordersSchema = rc::schema<B>(
    "struct Borders", rc::field<&B::left, rc::Json>("left"), rc::field<&B::right, rc::Json>("right"),
    rc::field<&B::top, rc::Json>("top"), rc::field<&B::bottom, rc::Json>("bottom"),
    rc::field<&B::diag_down, rc::Json>("diag_down"), rc::field<&B::diag_up, rc::Json>("diag_up"));

}  // namespace

std::string_view variant_name(BorderStyle s) { return kBorderStyleNames[static_cast<int>(s)]; }

float line_width(BorderStyle s) { return kLineWidths[static_cast<int>(s)]; }

std::uint64_t BorderLine::hash() const {
  // The colour counts even for style None, in step with operator==, which compares it too.
  return hash_mix(hash_mix(0x4C696E65, static_cast<std::uint64_t>(style)), color.hash());
}

void BorderLine::write_json(core::json::Writer& w) const { kLineSchema.write(w, *this); }

core::Result<BorderLine> BorderLine::read_json(core::json::Source& src) { return kLineSchema.read(src); }

std::uint64_t Borders::hash() const {
  std::uint64_t h = 0x426F7264;
  // The order of the lines is part of the hash value.
  for (const BorderLine* l : {&left, &right, &top, &bottom, &diag_down, &diag_up}) h = hash_mix(h, l->hash());
  return h;
}

void Borders::write_json(core::json::Writer& w) const { kBordersSchema.write(w, *this); }

core::Result<Borders> Borders::read_json(core::json::Source& src) { return kBordersSchema.read(src); }

}  // namespace tabloom::model
