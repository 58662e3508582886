// Border lines: widths, hashing and the JSON form.
#include "model/border.h"

#include "core/json.h"
#include "model/record_json.h"
#include "model/style_hash.h"

namespace tabloom::model {

namespace {

constexpr std::string_view kBorderStyleNames[] = {
    "None", "Thin",         "Medium",  "Thick",         "Dashed",     "Dotted",           "Double",
    "Hair", "MediumDashed", "DashDot", "MediumDashDot", "DashDotDot", "MediumDashDotDot", "SlantDashDot"};
constexpr float kLineWidths[] = {0, 1, 2, 3, 1, 1, 3, 1, 2, 1, 2, 1, 2, 2};

}  // namespace

std::string_view variant_name(BorderStyle s) { return kBorderStyleNames[static_cast<int>(s)]; }

float line_width(BorderStyle s) { return kLineWidths[static_cast<int>(s)]; }

std::uint64_t BorderLine::hash() const {
  return hash_mix(hash_mix(0x4C696E65, static_cast<std::uint64_t>(style)), color.hash());
}

void BorderLine::write_json(core::json::Writer& w) const {
  w.begin_object();
  w.key("style");
  w.string(variant_name(style));
  w.key("color");
  color.write_json(w);
  w.end_object();
}

core::Result<BorderLine> BorderLine::read_json(core::json::Source& src) {
  using namespace record_json;
  static constexpr Field kFields[] = {{"style"}, {"color"}};
  BorderLine line;
  YXO_TRY(read_record(src, "struct BorderLine", kFields, [&](std::size_t field, Source& s) -> Status {
    if (field == 0) {
      YXO_ASSIGN_OR_RETURN(std::size_t v, read_unit_variant(s, kBorderStyleNames));
      line.style = static_cast<BorderStyle>(v);
    } else {
      YXO_ASSIGN_OR_RETURN(line.color, Color::read_json(s));
    }
    return core::ok_status();
  }));
  return line;
}

std::uint64_t Borders::hash() const {
  std::uint64_t h = 0x426F7264;
  for (const BorderLine* l : {&left, &right, &top, &bottom, &diag_down, &diag_up}) h = hash_mix(h, l->hash());
  return h;
}

void Borders::write_json(core::json::Writer& w) const {
  w.begin_object();
  w.key("left");
  left.write_json(w);
  w.key("right");
  right.write_json(w);
  w.key("top");
  top.write_json(w);
  w.key("bottom");
  bottom.write_json(w);
  w.key("diag_down");
  diag_down.write_json(w);
  w.key("diag_up");
  diag_up.write_json(w);
  w.end_object();
}

core::Result<Borders> Borders::read_json(core::json::Source& src) {
  using namespace record_json;
  static constexpr Field kFields[] = {{"left"}, {"right"}, {"top"}, {"bottom"}, {"diag_down"}, {"diag_up"}};
  Borders b;
  BorderLine* const lines[] = {&b.left, &b.right, &b.top, &b.bottom, &b.diag_down, &b.diag_up};
  YXO_TRY(read_record(src, "struct Borders", kFields, [&](std::size_t field, Source& s) -> Status {
    YXO_ASSIGN_OR_RETURN(*lines[field], BorderLine::read_json(s));
    return core::ok_status();
  }));
  return b;
}

}  // namespace tabloom::model
