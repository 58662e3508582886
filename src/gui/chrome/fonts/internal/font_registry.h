// The registry of font families around the system font scan: the names
// offered by font pickers, the face chosen for a style, the loading of a
// family's files into the interface's font definitions, and the families
// already loaded. The shell hands the definitions to the drawing toolkit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gui/chrome/fonts/internal/font_candidates.h"

namespace tabloom::gui {

struct FontFace {
  std::string path;
  std::uint32_t index = 0;  // face inside the file
  float weight = 400;
  bool italic = false;
  bool operator==(const FontFace&) const = default;
};

struct FontFamily {
  std::string name;
  std::vector<FontFace> faces;
};

// What the toolkit's fonts are built from: font data by key, and for each
// family key the data keys tried in order.
struct FontDefinitions {
  struct Data {
    std::shared_ptr<const std::string> bytes;
    std::uint32_t index = 0;
  };
  std::map<std::string, Data> data;
  std::map<std::string, std::vector<std::string>> families;
  // The interface's usual fonts, tried after a family's own faces.
  std::vector<std::string> proportional;
};

// The 17 names offered before the scan has finished.
const std::vector<std::string>& builtin_font_names();

// Runs the system scan on a background thread, once per process.
// `on_done` runs when the scan's families are there: at once when they
// already are, else on the scan's thread when it ends (the window asks for
// a frame from it, so the workbook's families show without waiting for input).
void start_font_scan(std::function<void()> on_done = {});
// Stores a scan's result; the first call wins (the scan, or a test).
void set_installed_font_families(std::vector<FontFamily> families);
bool font_scan_done();
const std::vector<FontFamily>* installed_font_families();

std::vector<std::string> font_name_choices();
std::vector<std::string> installed_family_names(const std::vector<FontFamily>& families);
std::vector<std::string> installed_names_for(const std::vector<std::string>& requested);
std::vector<FontFace> installed_family_faces(std::string_view name);
std::optional<FontFace> pick_font_face(const std::vector<FontFace>& faces, bool bold, bool italic);

// "fnt:Arial:bn" for Arial bold upright.
std::string font_family_key(std::string_view name, bool bold, bool italic);
// Whether a key of font_family_key names a family's regular style.
bool is_regular_family_key(std::string_view key);
// Loads the faces' files into the definitions; the family keys registered.
std::vector<std::string> register_font_family(FontDefinitions& defs, std::string_view name,
                                              const std::vector<FontFace>& faces);
std::vector<std::string> register_installed_family(FontDefinitions& defs, std::string_view name);

// How much of the workbook's fonts the atlas takes: a workbook may name
// any number of installed families, and each costs its files' bytes and a
// share of the atlas in four styles.
struct WorkbookFontLimits {
  std::size_t families = 32;
  std::size_t bytes = 64u << 20;
};
// Registers the families of `names` in order (their faces from `faces_of`)
// while fewer than `limits.families` are registered; a family whose files
// would bring the bytes read past `limits.bytes` is left out (a later,
// smaller one may still fit). The names registered; cells in the others
// draw in the interface font.
std::vector<std::string> register_workbook_families(
    FontDefinitions& defs, const std::vector<std::string>& names, const WorkbookFontLimits& limits = {},
    const std::function<std::vector<FontFace>(std::string_view)>& faces_of = installed_family_faces);

// The faces a workbook family's regular, bold, italic and bold italic
// styles draw with: the files its printed pages embed (`workbook_font_file`).
std::vector<FontFace> chosen_family_faces(std::string_view name);
// The names, each once and sorted, whose chosen faces are not those of the
// cell family (Calibri's): the families the atlas takes faces for. A name
// drawn in Calibri's faces (Calibri itself, a sans family not installed)
// draws in "cell".
std::vector<std::string> families_drawn_in_own_faces(const std::vector<std::string>& names);

// The interface's named families and the font files tried for each, in
// order (`named_family_files`).
struct InterfaceFontFamily {
  std::string_view name;
  std::vector<FontCandidate> candidates;
};
const std::vector<InterfaceFontFamily>& interface_font_families();
// Offers each family's candidates to `try_load` (family, candidate) until
// one loads; the families that got a font, in table order.
std::vector<std::string> register_interface_families(
    const std::function<bool(std::string_view family, const FontCandidate& file)>& try_load);

// The interface languages whose texts need East Asian glyphs merged into
// the interface fonts: "ja", "zh" or "ko" for those, empty for the others.
std::string_view east_asian_glyph_language(std::string_view language);
// The font that gives an East Asian interface its glyphs: the face the
// script fallbacks take for kana ("ja"), the ideographs ("zh") or Hangul
// ("ko"); none for any other language or when none is installed.
std::optional<FontFace> east_asian_font(std::string_view language);

// The font atlas as the window last built it: the interface families that
// found a file, and its East Asian glyph pictures: whether a worker is
// still rasterising some, the interface language they are for, how many
// the atlas holds, and how many characters drawn texts asked for beyond
// the language's set.
struct AtlasFontStatus {
  std::vector<std::string> interface_families;
  // The file each named family draws with ("cell-bold": its Carlito Bold
  // file), a substitute's for a family without its own.
  std::map<std::string, std::string> family_files;
  bool pending = false;
  std::string language;
  std::size_t pictures = 0;
  std::size_t wanted = 0;
  // The pictures of shaped cell text's glyphs, drawn in the faces their
  // printed pages take.
  std::size_t cell_pictures = 0;
  // Atlas builds that packed them whole, and pictures added into the
  // atlas's spare room between builds.
  std::size_t cell_picture_builds = 0;
  std::size_t cell_pictures_added = 0;
  // Glyphs drawn from a picture of a nearby em while a zoom was under way.
  std::size_t cell_picture_stand_ins = 0;
  // The interface's East Asian pictures added into the room a whole build
  // left for them, without building the atlas again.
  std::size_t interface_pictures_added = 0;
  // The size of the atlas's texture as last built, in texels.
  int texture_width = 0;
  int texture_height = 0;
};
void set_atlas_font_status(AtlasFontStatus status);
AtlasFontStatus atlas_font_status();

// Characters a text was drawn with the missing glyph for (its font had no
// glyph of its own; the replacement character itself aside), noted by the
// shell's text drawing, and taken (and forgotten) by the control channel's
// font report.
void note_missing_glyph_drawn(char32_t c);
std::vector<char32_t> take_missing_glyphs_drawn();

void set_loaded_font_families(std::set<std::string> names);
bool is_font_family_loaded(std::string_view name);
std::set<std::string> loaded_font_families();

}  // namespace tabloom::gui
