// Preferences: the JSON form of prefs.json, the pen-colour repair and the
// settings file's load and save.
#include "engine/prefs.h"

#include <array>

#include "core/json.h"
#include "model/drawing_names.h"
#include "model/object_json.h"
#include "model/record_json.h"
#include "platform/files.h"

namespace tabloom::engine {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
using model::record_json::Field;
using model::record_json::FieldKind;

constexpr std::array<Field, 8> kPenFields = {{
    {"id", FieldKind::Default},
    {"name", FieldKind::Default},
    {"tool", FieldKind::Default},
    {"color", FieldKind::Default},
    {"width", FieldKind::Default},
    {"effect", FieldKind::Default},
    {"texture", FieldKind::Default},
    {"textureScale", FieldKind::Default},
}};

constexpr std::array<Field, 12> kPrefsFields = {{
    {"enterDirection", FieldKind::Default},
    {"autocomplete", FieldKind::Default},
    {"userName", FieldKind::Default},
    {"defaultFont", FieldKind::Default},
    {"defaultFontSize", FieldKind::Default},
    {"sheetsInNewWorkbook", FieldKind::Default},
    {"r1c1", FieldKind::Default},
    {"userDictionary", FieldKind::Default},
    {"customLists", FieldKind::Default},
    {"customInkPens", FieldKind::Default},
    {"nextCustomInkPenId", FieldKind::Default},
    {"formulaBar", FieldKind::Default},
}};

template <class T>
Status assign(T& field, Result<T> value) {
  if (!value.ok()) return std::move(value).take_error();
  field = std::move(value.value());
  return Status();
}

Result<std::vector<std::string>> read_string_list(Source& src) {
  return model::record_json::read_list<std::string>(src, [](Source& s) { return s.read_string(); });
}

Result<CustomInkPen> read_pen(Source& src) {
  CustomInkPen pen;
  YXO_TRY(model::record_json::read_record(
      src, "struct CustomInkPen", kPenFields, [&](std::size_t i, Source& s) -> Status {
        switch (i) {
          case 0:
            return assign(pen.id, s.read_u64());
          case 1:
            return assign(pen.name, s.read_string());
          case 2:
            return assign(pen.tool, s.read_string());
          case 3:
            return assign(pen.color, s.read_string());
          case 4:
            return assign(pen.width, model::object_json::read_f32(s));
          case 5:
            return assign(pen.effect, model::object_json::read_opt_variant<model::InkEffect>(
                                          s, model::drawing_names::kInkEffect));
          case 6:
            return assign(pen.texture, model::object_json::read_opt_string(s));
          default:
            return assign(pen.texture_scale, model::object_json::read_f32(s));
        }
      }));
  return pen;
}

void write_string_list(Writer& w, const std::vector<std::string>& list) {
  w.begin_array();
  for (const std::string& s : list) w.string(s);
  w.end_array();
}

void write_pen(Writer& w, const CustomInkPen& pen) {
  w.begin_object();
  w.key("id");
  w.number(pen.id);
  w.key("name");
  w.string(pen.name);
  w.key("tool");
  w.string(pen.tool);
  w.key("color");
  w.string(pen.color);
  w.key("width");
  model::object_json::write_f32(w, pen.width);
  w.key("effect");
  model::object_json::write_opt_variant(w, model::drawing_names::kInkEffect, pen.effect);
  w.key("texture");
  model::object_json::write_opt_string(w, pen.texture);
  w.key("textureScale");
  model::object_json::write_f32(w, pen.texture_scale);
  w.end_object();
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view without_hash(std::string_view text) {
  return !text.empty() && text.front() == '#' ? text.substr(1) : text;
}

}  // namespace

std::string Prefs::to_json_text() const {
  Writer w(core::json::Layout::Pretty, 2);
  w.begin_object();
  w.key("enterDirection");
  w.string(enter_direction);
  w.key("autocomplete");
  w.boolean(autocomplete);
  w.key("userName");
  w.string(user_name);
  w.key("defaultFont");
  w.string(default_font);
  w.key("defaultFontSize");
  model::object_json::write_f32(w, default_font_size);
  w.key("sheetsInNewWorkbook");
  w.number(sheets_in_new_workbook);
  w.key("r1c1");
  w.boolean(r1c1);
  w.key("userDictionary");
  write_string_list(w, user_dictionary);
  w.key("customLists");
  w.begin_array();
  for (const std::vector<std::string>& list : custom_lists) write_string_list(w, list);
  w.end_array();
  w.key("customInkPens");
  w.begin_array();
  for (const CustomInkPen& pen : custom_ink_pens) write_pen(w, pen);
  w.end_array();
  w.key("nextCustomInkPenId");
  w.number(next_custom_ink_pen_id);
  w.key("formulaBar");
  w.boolean(formula_bar);
  w.end_object();
  return w.take();
}

Result<Prefs> Prefs::read_json(std::string_view text) {
  return core::json::read_document(text, [](Source& src) -> Result<Prefs> {
    Prefs p;
    YXO_TRY(model::record_json::read_record(
        src, "struct Prefs", kPrefsFields, [&](std::size_t i, Source& s) -> Status {
          switch (i) {
            case 0:
              return assign(p.enter_direction, s.read_string());
            case 1:
              return assign(p.autocomplete, s.read_bool());
            case 2:
              return assign(p.user_name, s.read_string());
            case 3:
              return assign(p.default_font, s.read_string());
            case 4:
              return assign(p.default_font_size, model::object_json::read_f32(s));
            case 5:
              return assign(p.sheets_in_new_workbook, s.read_u64());
            case 6:
              return assign(p.r1c1, s.read_bool());
            case 7:
              return assign(p.user_dictionary, read_string_list(s));
            case 8:
              return assign(p.custom_lists,
                            model::record_json::read_list<std::vector<std::string>>(s, read_string_list));
            case 9:
              return assign(p.custom_ink_pens, model::record_json::read_list<CustomInkPen>(s, read_pen));
            case 10:
              return assign(p.next_custom_ink_pen_id, s.read_u64());
            default:
              return assign(p.formula_bar, s.read_bool());
          }
        }));
    return p;
  });
}

bool ink_color_is_valid(std::string_view text) {
  const std::string_view digits = without_hash(text);
  if (digits.size() != 3 && digits.size() != 6) return false;
  for (char c : digits) {
    if (!is_hex_digit(c)) return false;
  }
  return true;
}

std::string normalize_ink_color(std::string_view text) {
  const std::string_view digits = without_hash(text);
  if (digits.size() != 3) return std::string(text);
  std::string out = "#";
  for (char c : digits) {
    const char upper = (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
    out += upper;
    out += upper;
  }
  return out;
}

std::size_t repair_custom_pen_colors(Prefs& prefs) {
  std::size_t reset = 0;
  for (CustomInkPen& pen : prefs.custom_ink_pens) {
    if (ink_color_is_valid(pen.color)) {
      pen.color = normalize_ink_color(pen.color);
    } else {
      pen.color = std::string(kDefaultInkColor);
      ++reset;
    }
  }
  return reset;
}

std::string pen_repair_message(std::size_t count) {
  if (count == 1) {
    return "A saved custom brush had an invalid color and was reset to blue. You can choose a new color on "
           "the Draw tab.";
  }
  return std::to_string(count) +
         " saved custom brush colors were invalid and reset to blue. You can choose new colors on the Draw "
         "tab.";
}

std::optional<std::string> prefs_file_path() {
  if (!platform::settings_enabled()) return std::nullopt;
  std::optional<std::string> dir = platform::settings_dir();
  if (!dir) return std::nullopt;
  return *dir + "/prefs.json";
}

PrefsLoad load_prefs_file(const std::string& path) {
  PrefsLoad out;
  if (path.empty()) {
    std::optional<std::string> settings = prefs_file_path();
    if (!settings) {
      out.state = PrefsFileState::Disabled;
      return out;
    }
    out.path = *settings;
  } else {
    out.path = path;
  }
  // A file that is not there is the first start; one that cannot be read is kept as it is.
  if (!platform::path_exists(out.path)) return out;
  Result<std::string> text = platform::read_file(out.path);
  if (!text.ok()) {
    out.state = PrefsFileState::Damaged;
    out.problem = text.error();
    return out;
  }
  Result<Prefs> prefs = Prefs::read_json(text.value());
  if (!prefs.ok()) {
    out.state = PrefsFileState::Damaged;
    out.problem =
        "the preferences file " + out.path + " is not valid and was left untouched: " + prefs.error();
    return out;
  }
  out.prefs = std::move(prefs.value());
  out.state = PrefsFileState::Loaded;
  out.repaired_pens = repair_custom_pen_colors(out.prefs);
  return out;
}

Status save_prefs_file(const PrefsLoad& loaded, const Prefs& prefs) {
  switch (loaded.state) {
    case PrefsFileState::Disabled:
      return Status();
    case PrefsFileState::Damaged:
      return core::make_error("the preferences file " + loaded.path +
                              " was not valid when read; it is kept and not overwritten");
    case PrefsFileState::Missing:
    case PrefsFileState::Loaded:
      break;
  }
  const std::size_t slash = loaded.path.rfind('/');
  if (slash != std::string::npos && slash > 0)
    YXO_TRY(platform::create_private_dir(loaded.path.substr(0, slash)));
  return platform::write_file_atomic(loaded.path, prefs.to_json_text() + "\n");
}

}  // namespace tabloom::engine
