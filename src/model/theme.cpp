// The built-in theme and the JSON form of Theme.
#include "model/theme.h"

#include "core/json.h"
#include "model/record_codec.h"

namespace tabloom::model {

Theme Theme::default_theme() {
  Theme t;
  t.name = "Loom";
  // The position decides the role: colors[0] is the light 0xFFFFFF, colors[1] the dark 0x000000,
  // and accent1 is colors[4], 0x156082.
  t.colors = {0xFFFFFF, 0x000000, 0xE8E8E8, 0x0E2841, 0x156082, 0xE97132,
              0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E, 0x467886, 0x96607D};
  t.major_font = "Calibri";
  t.minor_font = "Calibri";
  return t;
}

namespace {

namespace rc = record_codec;

// Both write_json and read_json work from this list, so a member added to Theme needs an entry
// here too, or it is lost when a theme is written and read back.
constexpr auto kThemeSchema = rc::schema<Theme>("struct Theme", rc::field<&Theme::name, rc::Str>("name"),
                                                rc::field<&Theme::colors, rc::FixedArray<rc::U32>>("colors"),
                                                rc::field<&Theme::major_font, rc::Str>("major_font"),
                                                rc::field<&Theme::minor_font, rc::Str>("minor_font"));

}  // namespace

void Theme::write_json(core::json::Writer& w) const { kThemeSchema.write(w, *this); }

core::Result<Theme> Theme::read_json(core::json::Source& src) { return kThemeSchema.read(src); }

}  // namespace tabloom::model
