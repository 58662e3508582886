// The toolkit's fonts: the interface font, and the workbook's font families
// loaded from the installed faces through the font registry. Included only
// by the shell's sources.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/chrome/fonts/internal/font_candidates.h"
#include "gui/chrome/fonts/internal/font_families.h"

struct ImFont;
struct ImFontAtlas;

namespace tabloom::gui {

struct FontBuild;
struct FontDefinitions;

// The interface font's file: the "ui" family's first (DejaVu Sans, whose
// measures the interface is laid out with), empty when none is installed.
const std::string& interface_font_path();
// Whether the toolkit's font parser takes that face of the bytes (a file
// it cannot parse would stop the atlas build). The table of the face's
// tables must lie inside the bytes.
bool is_readable_font(std::string_view bytes, std::uint32_t face);
// The face's ascent, descent and line box in ems; none when it does not parse.
std::optional<FontVerticalMetrics> font_vertical_metrics(std::string_view bytes, std::uint32_t face);
// The bytes of a font file, read once for the life of the process and
// shared by every font made from it; none when it cannot be read.
std::shared_ptr<const std::string> font_file_bytes(const std::string& path);
// The first candidate whose file reads and parses, with its bytes; a file
// that reads but does not parse is passed over with a warning in the log.
struct LoadedFontFile {
  FontCandidate file;
  std::shared_ptr<const std::string> bytes;
};
std::optional<LoadedFontFile> load_first_readable_font(const std::vector<FontCandidate>& candidates);
// Removes every font of the definitions that does not parse at its face,
// and its name from every family (a family left with none goes too), with
// a warning in the log; the names removed.
std::vector<std::string> drop_unreadable_fonts(FontDefinitions& defs);

// Which font a language's East Asian glyphs are merged into: the interface
// font takes the language's whole set, each style of each workbook family
// a smaller common set (they differ for Korean only).
enum class GlyphUse : std::uint8_t { Interface, Family };
// The characters merged for the language ("ja", "zh", "ko"), as inclusive
// ranges of code points.
std::vector<std::pair<std::uint32_t, std::uint32_t>> east_asian_glyph_ranges(std::string_view language,
                                                                             GlyphUse use);

// Builds the atlas again with the interface font first and every installed
// family of `build.families` in its four styles; marks those families
// loaded. For a Japanese, Chinese or Korean interface the interface font
// and the families also take that language's glyphs from the first
// installed font for it: pictures a worker rasterises, placed by the first
// build after they arrive. Until then the interface font's characters that
// have a picture at another size (or of another language) draw from it,
// scaled to the build's size; the others draw the fallback mark. The
// caller recreates the renderer's font texture.
void rebuild_toolkit_fonts(const FontBuild& build);
// The same build into `atlas`, which need not be the toolkit's yet, without
// asking for the East Asian pictures: the first build runs on a worker
// while the window system and the graphics driver start, before the
// toolkit's context exists, and the context is then made over the atlas it
// built. Nothing else may touch the fonts while it runs.
void build_toolkit_fonts(ImFontAtlas& atlas, const FontBuild& build);
// Hands the East Asian pictures the last build asks for to their worker
// (`rebuild_toolkit_fonts` does, once built).
void request_built_glyphs();
// Whether the atlas as last built already draws `build`: the same glyph
// language, and the build's families resolve to the same installed
// families (a workbook in Calibri, where no Calibri is installed, adds
// nothing to an atlas built with none). Then `build` becomes the last
// build and the atlas needs no rebuilding.
bool atlas_holds(const FontBuild& build);
// Forgets every font of the toolkit's atlas that the program keeps a
// pointer to (named families, sized faces, shaped lines). Called before
// the toolkit's context, and with it the atlas, goes: a later context
// built without our fonts must not reach the old ones.
void forget_toolkit_fonts();
// Notes the characters of a text being drawn. The atlas holds, of each
// font's characters, those the interface needs from the start and those
// texts have asked for: a character new to it is taken by the next build.
// The Chinese, Japanese and Korean characters the interface font lacks
// come from the script fallback fonts, rasterised on a worker.
void note_wanted_glyphs(std::string_view text);
// Whether texts asked for characters since the atlas was last built that
// it does not hold: the frame that asked is not shown, the atlas is built
// again with them (`font_build_for_wanted_glyphs`) and the frame drawn again.
bool atlas_lacks_asked_glyphs();
// Takes the characters of the interface language's texts into the atlas
// (a change of language asks for its letters before its first frame).
void hold_language_glyphs(std::string_view language);
// Notes the characters of the text being edited in a toolkit field, which
// the toolkit draws without passing it through the shell's text functions.
void note_edited_glyphs();
// The last build again once the worker has rasterised East Asian glyphs
// it asked for (the language's set, the characters texts wanted) that do
// not fit the room the build left for them (those that fit go into it, as
// glyphs of their fonts, and only the texture's rows they change are
// uploaded), or once texts have asked for characters the atlas lacks;
// hands the worker a job for newly wanted characters when none runs.
std::optional<FontBuild> font_build_for_wanted_glyphs();
// Whether East Asian pictures the worker made went into the room the last
// build left for them since this was last asked (the window then draws
// again; the atlas was not built again for them).
bool atlas_took_pictures();
// Called on the worker when its glyphs are ready, to wake the window.
void set_glyph_wake(std::function<void()> wake);
// Finds the interface's font files and reads each family's first, as the
// first atlas build would: called on a worker while the window system and
// the renderer start, so that the build finds them found and read.
// Thread-safe (the lookups and the bytes are each kept once).
void find_interface_font_files();
// The interface font: DejaVu Sans when the system has it, else the toolkit's
// own, with the script fallbacks merged into it and the shaped scripts'
// glyphs. It is rasterised at its size times the interface scale, one texel
// to a drawn pixel, and scaled back by the inverse, so that text drawn with
// it (and every measure of it) keeps the size the interface scale gives it;
// the size it is rasterised at, in pixels.
float load_interface_fonts(ImFontAtlas& atlas, float interface_scale);
// Adds the interface's named families ("ui", "cell-bold" ...) to the atlas.
void load_interface_families(ImFontAtlas& atlas);
// An interface family at a size: the atlas font that draws it, the size in
// pixels (the interface scale applied), and whether the font is the bold
// face (a bold asked for falls back to the regular interface font).
struct UiFont {
  ImFont* font = nullptr;
  float pixels = 0;
  bool bold_face = false;
};
// The "ui" family at `points`, in the face the atlas holds at that size
// (the sizes the chrome's titles, headings, tabs and status bar use) when
// it has every character of `text`; else the interface font scaled.
UiFont ui_font(float points, std::string_view text = {});
// The same in "ui-bold".
UiFont ui_bold_font(float points, std::string_view text = {});
// The same in "mono", the monospaced text style (12 points): code, the
// journal's records and the JSON of reports.
UiFont ui_mono_font(float points, std::string_view text = {});
inline constexpr float kMonoTextPoints = 12.0f;
// "ui" (or "ui-bold") at `points` for a text drawn with `ui::text_at` and
// measured with `ui::text_width`: as `ui_font`, but a text those draw in
// the faces of its letters (Chinese, Japanese, Korean, Hebrew ...:
// `drawn_text_in_faces`) takes the family's face at that size whatever
// letters the face lacks, so that those letters are made at the size they
// are drawn and in the weight asked for (a bold face of their script, or
// theirs struck twice whole pixels apart where it has none), not the
// regular font struck twice a fraction of a pixel apart.
UiFont ui_drawn_font(float points, bool bold, std::string_view text = {});
// The sizes the atlas holds a face of its own for, per family.
std::vector<float> ui_font_sizes(bool bold);

// The font of a named interface family, none when no file of it loaded.
ImFont* interface_family_font(std::string_view family);
// Whether every character of the text has a glyph in the font the named
// family draws with (the interface font when the family has none).
bool family_draws_text(std::string_view family, std::string_view text);
// The "ui-bold" family's font for drawing `text` when it has every one of
// its characters, else the interface font (which takes every script's).
ImFont* bold_interface_font(std::string_view text);
// The loaded font of a cell style, none (the interface font) otherwise.
ImFont* cell_font(std::string_view name, bool bold, bool italic);
// The same for drawing `text`, none also when the family lacks one of its
// characters that the interface font has (a Korean syllable beyond the
// families' common set), so the text draws whole in the interface font.
ImFont* cell_font_for(std::string_view name, bool bold, bool italic, std::string_view text);

// `cell_font_for` over one frame: a text of ASCII characters alone never
// needs another font than its family's, so that choice is remembered per
// (name, bold, italic) and a screen of cells looks each family up once.
// Lives no longer than a frame (fonts load and atlases rebuild between them).
class CellFontMemo {
 public:
  ImFont* font_for(std::string_view name, bool bold, bool italic, std::string_view text);

 private:
  struct Entry {
    std::string name;
    bool bold;
    bool italic;
    ImFont* font;
  };
  std::vector<Entry> entries_;
};

}  // namespace tabloom::gui
