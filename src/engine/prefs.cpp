// Preferences: the JSON form of prefs.json, the pen-colour repair and the
// settings file's load and save.
#include "engine/prefs.h"

#include <array>

#include "core/json.h"
#include "model/drawing_names.h"
#include "model/object_json.h"
#include "model/record_codec.h"
#include "platform/file_ops.h"
#include "platform/file_replace.h"
#include "platform/files.h"

namespace tabloom::engine {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
namespace rc = model::record_codec;
using model::object_json::F32;
using rc::FieldKind;
// Used for every field in both schemas, which lets a file that lacks a key still be read, with the
// member's initial value standing.
constexpr FieldKind D = FieldKind::Default;

// Reading and writing share this one description, so a pen member that isn't listed here is
// neither saved nor loaded.
constexpr auto kPenSchema = rc::schema<CustomInkPen>(
    "struct CustomInkPen", rc::field<&CustomInkPen::id, rc::U64>("id", D),
    rc::field<&CustomInkPen::name, rc::Str>("name", D), rc::field<&CustomInkPen::tool, rc::Str>("tool", D),
    rc::field<&CustomInkPen::color, rc::Str>("color", D), rc::field<&CustomInkPen::width, F32>("width", D),
    rc::field<&CustomInkPen::effect, rc::Opt<rc::Enum<model::drawing_names::kInkEffect>>>("effect", D),
    rc::field<&CustomInkPen::texture, rc::Opt<rc::Str>>("texture", D),
    rc::field<&CustomInkPen::texture_scale, F32>("textureScale", D));

// A pen as a record of its own, for the list of pens.
struct PenCodec {
  // Adapts the pen schema to the read and write pair that the list codec below calls for each
  // element.
  static Status read(Source& s, CustomInkPen& pen) { return kPenSchema.read(s, pen); }
  static void write(Writer& w, const CustomInkPen& pen) { kPenSchema.write(w, pen); }
};

using StringList = rc::List<rc::Str>;

// A new preference needs an entry here as well as a member in Prefs; without one it falls back to
// its default at the next start.
constexpr auto kPrefsSchema = rc::schema<Prefs>(
    "struct Prefs", rc::field<&Prefs::enter_direction, rc::Str>("enterDirection", D),
    rc::field<&Prefs::autocomplete, rc::Bool>("autocomplete", D),
    rc::field<&Prefs::user_name, rc::Str>("userName", D), rc::field<&Prefs::default_font, rc::Str>("defaultFont", D),
    rc::field<&Prefs::default_font_size, F32>("defaultFontSize", D),
    rc::field<&Prefs::sheets_in_new_workbook, rc::U64>("sheetsInNewWorkbook", D),
    rc::field<&Prefs::r1c1, rc::Bool>("r1c1", D), rc::field<&Prefs::user_dictionary, StringList>("userDictionary", D),
    rc::field<&Prefs::custom_lists, rc::List<StringList>>("customLists", D),
    rc::field<&Prefs::custom_ink_pens, rc::List<PenCodec>>("customInkPens", D),
    rc::field<&Prefs::next_custom_ink_pen_id, rc::U64>("nextCustomInkPenId", D),
    rc::field<&Prefs::formula_bar, rc::Bool>("formulaBar", D));

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Removes one "#" at most: "##abc" leaves "#abc", whose four characters then fail the length
// check.
std::string_view without_hash(std::string_view text) {
  return !text.empty() && text.front() == '#' ? text.substr(1) : text;
}

}  // namespace

std::string Prefs::to_json_text() const {
  Writer w(core::json::Layout::Pretty, 2);
  kPrefsSchema.write(w, *this);
  return w.take();
}

Result<Prefs> Prefs::read_json(std::string_view text) {
  return core::json::read_document(text, [](Source& src) { return kPrefsSchema.read(src); });
}

// The unit of rescue is a top-level member. A `formulaBar` of the wrong type costs only itself,
// but one unreadable pen costs the whole `customInkPens` list.
std::optional<Prefs> Prefs::read_json_readable_members(std::string_view text) {
  Result<core::json::JsonValue> parsed = core::json::parse(text);
  if (!parsed.ok() || !parsed.value().is_object()) return std::nullopt;
  // Each member is tried on its own; the ones that read are then read together.
  core::json::JsonValue readable = core::json::JsonValue::object();
  for (const core::json::JsonValue::Member& member : parsed.value().members()) {
    // Only accepted members are in `readable`, so a repeat is skipped once an earlier one has
    // read. With `r1c1` given first as 5 and then as true, the 5 is refused and true is used.
    if (readable.find(member.first) != nullptr) continue;  // a repeated key: the first one counts
    core::json::JsonValue single = core::json::JsonValue::object();
    single.set_ordered(member.first, member.second);
    core::json::TreeSource source(single);
    // The value read here is thrown away; the test only decides whether the member joins the
    // combined object.
    if (kPrefsSchema.read(source).ok()) readable.set_ordered(member.first, member.second);
  }
  // This read starts from members that each passed alone and have distinct keys, and the absent
  // ones take their defaults.
  core::json::TreeSource source(readable);
  Result<Prefs> prefs = kPrefsSchema.read(source);
  if (!prefs.ok()) return std::nullopt;
  return std::move(prefs).value();
}

bool ink_color_is_valid(std::string_view text) {
  const std::string_view digits = without_hash(text);
  if (digits.size() != 3 && digits.size() != 6) return false;
  for (char c : digits) {
    if (!is_hex_digit(c)) return false;
  }
  return true;
}

// Expects a colour that ink_color_is_valid has accepted, because three characters are doubled
// without a check. "#1fc" becomes "#11FFCC", while "1f5fc9" comes back as it is, with neither "#"
// nor capitals added.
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
    // Validity comes first because normalising would double any three characters. Rewriting a
    // short colour isn't counted; only a reset is.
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

// The state starts as Missing and changes only where a branch sets it. The path is filled in
// before the file is looked for, so a later save knows where to create it.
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
  // Nothing could be read, so the preferences stay at their defaults, and the Damaged state makes
  // a later save move the file aside first.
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
    // One bad member does not cost the others: what reads is used, and the
    // file is still never overwritten.
    if (std::optional<Prefs> readable = Prefs::read_json_readable_members(text.value())) {
      out.prefs = std::move(*readable);
      out.problem += "; its other settings are used";
      out.repaired_pens = repair_custom_pen_colors(out.prefs);
    }
    return out;
  }
  out.prefs = std::move(prefs.value());
  out.state = PrefsFileState::Loaded;
  out.repaired_pens = repair_custom_pen_colors(out.prefs);
  return out;
}

// With ".damaged" and ".damaged-2" taken, the result ends in ".damaged-3". The search stops at
// 9999, so the name returned may still be taken, and the caller has to check it.
std::string damaged_prefs_destination(const std::string& path) {
  std::string name = path + ".damaged";
  for (int n = 2; n < 10000 && platform::path_exists_no_follow(name); ++n) name = path + ".damaged-" + std::to_string(n);
  return name;
}

std::string damaged_prefs_message(const std::string& path) {
  // The destination is worked out now and again when saving, so the name shown holds only if
  // nothing takes it in the meantime.
  return "The settings file " + path +
         " is damaged. The settings that could be read from it are used; when YXO Sheets closes, the file is kept "
         "as " + damaged_prefs_destination(path) + " and the settings are saved to a new file.";
}

// `loaded` decides how to write and `prefs` what to write; the preferences inside `loaded` aren't
// used.
Status save_prefs_file(const PrefsLoad& loaded, const Prefs& prefs) {
  switch (loaded.state) {
    case PrefsFileState::Disabled:
      // With settings disabled there is nothing to write to, and that counts as success.
      return Status();
    case PrefsFileState::Damaged: {
      // The damaged file is kept whole under a name of its own; the settings go to a new one.
      const std::string aside = damaged_prefs_destination(loaded.path);
      // Refuses if the name is taken, which happens once the search has run out, or if the rename
      // failed and the file is still there. A failed rename with the file already gone is no
      // obstacle, since nothing is left to overwrite.
      if (platform::path_exists_no_follow(aside) ||
          (platform::rename_path(loaded.path, aside) != 0 && platform::path_exists_no_follow(loaded.path)))
        return core::make_error("the preferences file " + loaded.path +
                                " was not valid when read and could not be moved aside; it is kept and not overwritten");
      break;
    }
    case PrefsFileState::Missing:
    case PrefsFileState::Loaded:
      break;
  }
  const std::size_t slash = loaded.path.rfind('/');
  // The folder must exist before the file is written: "/a/b/prefs.json" creates "/a/b". A bare
  // file name, or a file directly under "/", has no folder to create.
  if (slash != std::string::npos && slash > 0)
    YXO_TRY(platform::create_private_dir(loaded.path.substr(0, slash)));
  // Mode 0600 lets only the owner read and write a newly created file.
  return platform::replace_file(loaded.path, prefs.to_json_text() + "\n", platform::ReplaceOptions{.new_mode = 0600, .refuse_links = true});
}

}  // namespace tabloom::engine
