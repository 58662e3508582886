// Alignment: hashing and the JSON form.
#include "model/alignment.h"

#include "core/json.h"
#include "model/internal/style_hash.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

constexpr std::string_view kHAlignNames[] = {"General", "Left",    "Center",       "Right",
                                             "Fill",    "Justify", "CenterAcross", "Distributed"};
constexpr std::string_view kVAlignNames[] = {"Top", "Center", "Bottom", "Justify", "Distributed"};
constexpr std::string_view kReadingOrderNames[] = {"Context", "LeftToRight", "RightToLeft"};

namespace rc = record_codec;
using A = Alignment;
constexpr auto kAlignmentSchema =
    rc::schema<A>("struct Alignment", rc::field<&A::h, rc::Enum<kHAlignNames>>("h"),
                  rc::field<&A::v, rc::Enum<kVAlignNames>>("v"), rc::field<&A::wrap, rc::Bool>("wrap"),
                  rc::field<&A::shrink, rc::Bool>("shrink"), rc::field<&A::indent, rc::U8>("indent"),
                  rc::field<&A::reading_order, rc::Opt<rc::Enum<kReadingOrderNames>>>(
                      "reading_order", rc::FieldKind::Optional),
                  rc::field<&A::rotation, rc::I16>("rotation"));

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

void Alignment::write_json(core::json::Writer& w) const { kAlignmentSchema.write(w, *this); }

core::Result<Alignment> Alignment::read_json(core::json::Source& src) { return kAlignmentSchema.read(src); }

}  // namespace tabloom::model
