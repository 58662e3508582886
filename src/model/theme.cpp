// The built-in theme and the JSON form of Theme.
#include "model/theme.h"

#include "core/json.h"
#include "model/record_json.h"

namespace tabloom::model {

Theme Theme::default_theme() {
  Theme t;
  t.name = "Loom";
  t.colors = {0xFFFFFF, 0x000000, 0xE8E8E8, 0x0E2841, 0x156082, 0xE97132,
              0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E, 0x467886, 0x96607D};
  t.major_font = "Calibri";
  t.minor_font = "Calibri";
  return t;
}

void Theme::write_json(core::json::Writer& w) const {
  w.begin_object();
  w.key("name");
  w.string(name);
  w.key("colors");
  w.begin_array();
  for (std::uint32_t c : colors) w.number(c);
  w.end_array();
  w.key("major_font");
  w.string(major_font);
  w.key("minor_font");
  w.string(minor_font);
  w.end_object();
}

core::Result<Theme> Theme::read_json(core::json::Source& src) {
  using namespace record_json;
  static constexpr Field kFields[] = {{"name"}, {"colors"}, {"major_font"}, {"minor_font"}};
  Theme t;
  YXO_TRY(read_record(src, "struct Theme", kFields, [&](std::size_t field, Source& s) -> Status {
    if (field == 1) {
      return read_fixed_array(s, kThemeSlotCount, [&](std::size_t i, Source& e) -> Status {
        YXO_ASSIGN_OR_RETURN(t.colors[i], e.read_u32());
        return core::ok_status();
      });
    }
    std::string& text = field == 0 ? t.name : field == 2 ? t.major_font : t.minor_font;
    YXO_ASSIGN_OR_RETURN(text, read_string(s));
    return core::ok_status();
  }));
  return t;
}

}  // namespace tabloom::model
