// Alignment: hashing and the JSON form.
#include "model/alignment.h"

#include "core/json.h"
#include "model/record_json.h"
#include "model/style_hash.h"

namespace tabloom::model {

namespace {

constexpr std::string_view kHAlignNames[] = {"General", "Left",    "Center",       "Right",
                                             "Fill",    "Justify", "CenterAcross", "Distributed"};
constexpr std::string_view kVAlignNames[] = {"Top", "Center", "Bottom", "Justify", "Distributed"};
constexpr std::string_view kReadingOrderNames[] = {"Context", "LeftToRight", "RightToLeft"};

core::Result<ReadingOrder> read_reading_order(core::json::Source& src) {
  YXO_ASSIGN_OR_RETURN(std::size_t v, record_json::read_unit_variant(src, kReadingOrderNames));
  return static_cast<ReadingOrder>(v);
}

}  // namespace

std::string_view variant_name(HAlign h) { return kHAlignNames[static_cast<int>(h)]; }
std::string_view variant_name(VAlign v) { return kVAlignNames[static_cast<int>(v)]; }
std::string_view variant_name(ReadingOrder r) { return kReadingOrderNames[static_cast<int>(r)]; }

std::uint64_t Alignment::hash() const {
  std::uint64_t packed = static_cast<std::uint64_t>(h) | (static_cast<std::uint64_t>(v) << 8) |
                         (std::uint64_t{wrap} << 16) | (std::uint64_t{shrink} << 17) |
                         (std::uint64_t{indent} << 24) |
                         (reading_order ? (0x10ull | static_cast<std::uint64_t>(*reading_order)) << 32 : 0) |
                         (std::uint64_t{static_cast<std::uint16_t>(rotation)} << 40);
  return hash_mix(0x416C6967, packed);
}

void Alignment::write_json(core::json::Writer& w) const {
  w.begin_object();
  w.key("h");
  w.string(variant_name(h));
  w.key("v");
  w.string(variant_name(v));
  w.key("wrap");
  w.boolean(wrap);
  w.key("shrink");
  w.boolean(shrink);
  w.key("indent");
  w.number(static_cast<std::uint32_t>(indent));
  w.key("reading_order");
  if (reading_order)
    w.string(variant_name(*reading_order));
  else
    w.null();
  w.key("rotation");
  w.number(static_cast<int>(rotation));
  w.end_object();
}

core::Result<Alignment> Alignment::read_json(core::json::Source& src) {
  using namespace record_json;
  static constexpr Field kFields[] = {
      {"h"}, {"v"}, {"wrap"}, {"shrink"}, {"indent"}, {"reading_order", FieldKind::Optional}, {"rotation"}};
  Alignment a;
  YXO_TRY(read_record(src, "struct Alignment", kFields, [&](std::size_t field, Source& s) -> Status {
    switch (field) {
      case 0: {
        YXO_ASSIGN_OR_RETURN(std::size_t v, read_unit_variant(s, kHAlignNames));
        a.h = static_cast<HAlign>(v);
        break;
      }
      case 1: {
        YXO_ASSIGN_OR_RETURN(std::size_t v, read_unit_variant(s, kVAlignNames));
        a.v = static_cast<VAlign>(v);
        break;
      }
      case 2: {
        YXO_ASSIGN_OR_RETURN(a.wrap, read_bool(s));
        break;
      }
      case 3: {
        YXO_ASSIGN_OR_RETURN(a.shrink, read_bool(s));
        break;
      }
      case 4: {
        YXO_ASSIGN_OR_RETURN(a.indent, read_u8(s));
        break;
      }
      case 5: {
        YXO_ASSIGN_OR_RETURN(a.reading_order, read_optional<ReadingOrder>(s, read_reading_order));
        break;
      }
      default: {
        YXO_ASSIGN_OR_RETURN(a.rotation, read_i16(s));
        break;
      }
    }
    return core::ok_status();
  }));
  return a;
}

}  // namespace tabloom::model
