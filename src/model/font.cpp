// Fonts: canonical size comparison, hashing and the JSON form.
#include "model/font.h"

#include <bit>
#include <cmath>

#include "core/json.h"
#include "model/internal/style_hash.h"
#include "model/line_info.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

// Indexed by the numeric value of Underline and also used as the JSON names, so the order must
// follow the enumeration.
constexpr std::string_view kUnderlineNames[] = {"None", "Single", "Double", "SingleAccounting",
                                                "DoubleAccounting"};
constexpr std::string_view kVertAlignNames[] = {"Baseline", "Superscript", "Subscript"};

// The check comes after narrowing, because a number such as 1e39 is finite as a double but too
// large for a float. The error describes the number as it was read, not the narrowed one.
core::Result<float> read_finite_f32(core::json::Source& src) {
  YXO_ASSIGN_OR_RETURN(double x, src.read_f64());
  float f = static_cast<float>(x);
  if (!std::isfinite(f))
    return src.invalid_value(core::json::describe_number(core::json::Number::from_f64(x)), "f32");
  return f;
}

}  // namespace

std::string_view variant_name(Underline u) { return kUnderlineNames[static_cast<int>(u)]; }
std::string_view variant_name(VertAlign v) { return kVertAlignNames[static_cast<int>(v)]; }

// Gives sizes that should count as equal the same bits: every NaN maps to one pattern, and -0
// joins +0 at 0. Font equality and hash both rely on this, so a font with a NaN size still equals
// itself.
std::uint32_t canonical_size_bits(float size) {
  if (std::isnan(size)) return 0x7FC00000u;
  if (size == 0.0f) return 0;
  return std::bit_cast<std::uint32_t>(size);
}

std::optional<float> Font::checked_size(float size) {
  if (!std::isfinite(size)) return std::nullopt;
  // The comparison is also true for -0, which is returned as +0.
  return size == 0.0f ? 0.0f : size;
}

// Works on a copy, so this font keeps its size. A NaN or infinite size gives none.
std::optional<Font> Font::with_size(float new_size) const {
  std::optional<float> s = checked_size(new_size);
  if (!s) return std::nullopt;
  Font f = *this;
  f.size = *s;
  return f;
}

// Sizes are compared by canonical bits, not by float ==, to agree with hash. A field added to the
// hash must also be compared here, or equal fonts could hash differently.
bool Font::operator==(const Font& o) const {
  return canonical_size_bits(size) == canonical_size_bits(o.size) && family == o.family &&
         charset == o.charset && bold == o.bold && italic == o.italic && underline == o.underline &&
         strike == o.strike && vert == o.vert && color == o.color && name == o.name;
}

std::uint64_t Font::hash() const {
  std::uint64_t h = hash_text(0x466F6E74, name);
  h = hash_mix(h, canonical_size_bits(size));
  // The extra bit 0x100 separates a stored 0 from no value: family 0 mixes in 0x100, family 2
  // mixes in 0x102, and an absent family mixes in 0.
  h = hash_mix(h, family ? 0x100u | *family : 0);
  h = hash_mix(h, charset ? 0x100u | *charset : 0);
  // Each attribute has its own bits, so combinations cannot overlap: bold is 1, underline value 2
  // adds 0x200 and vert value 1 adds 0x10000, giving 0x10201.
  h = hash_mix(h, (std::uint64_t{bold} << 0) | (std::uint64_t{italic} << 1) | (std::uint64_t{strike} << 2) |
                      (static_cast<std::uint64_t>(underline) << 8) |
                      (static_cast<std::uint64_t>(vert) << 16));
  return hash_mix(h, color.hash());
}

namespace {

namespace rc = record_codec;

// The size: any finite float, written in its shortest form.
struct FontSize {
  // A size of -0 is kept as read; equality and hash level it out later through
  // canonical_size_bits.
  static core::Status read(core::json::Source& s, float& v) {
    YXO_ASSIGN_OR_RETURN(v, read_finite_f32(s));
    return core::ok_status();
  }
  static void write(core::json::Writer& w, float v) { write_f32_json(w, v); }
};

using F = Font;
// Only family and charset are marked optional. The size uses its own codec, so that numbers a
// float cannot hold are refused while reading.
constexpr auto kFontSchema =
    rc::schema<F>("struct Font", rc::field<&F::name, rc::Str>("name"), rc::field<&F::size, FontSize>("size"),
                  rc::field<&F::family, rc::Opt<rc::U8>>("family", rc::FieldKind::Optional),
                  rc::field<&F::charset, rc::Opt<rc::U8>>("charset", rc::FieldKind::Optional),
                  rc::field<&F::bold, rc::Bool>("bold"), rc::field<&F::italic, rc::Bool>("italic"),
                  rc::field<&F::underline, rc::Enum<kUnderlineNames>>("underline"),
                  rc::field<&F::strike, rc::Bool>("strike"), rc::field<&F::color, rc::Json>("color"),
                  rc::field<&F::vert, rc::Enum<kVertAlignNames>>("vert"));

}  // namespace

void Font::write_json(core::json::Writer& w) const { kFontSchema.write(w, *this); }

core::Result<Font> Font::read_json(core::json::Source& src) { return kFontSchema.read(src); }

}  // namespace tabloom::model
