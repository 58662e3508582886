// Text widths through fontconfig and FreeType, with one loaded face per
// requested family, weight and slant kept for the life of the process.
#include "platform/font_metrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tabloom::platform {

namespace {

// Decodes one UTF-8 sequence at `i`, advancing it; U+FFFD for a bad one.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  // The first byte tells how many continuation bytes follow. 0x80 to 0xC1 cannot start a valid
  // sequence and give -1.
  int extra = b0 >= 0xF0 && b0 < 0xF5 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC2 && b0 < 0xE0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for one, two or three
  // further bytes. For C3 A9 that is 3, then 3 * 64 + 41 = 233, U+00E9.
  char32_t cp = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed, so the next call decodes it as a start of
    // its own. A text cut off inside a sequence ends here too.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// Holds the fontconfig configuration, the FreeType library, the loaded faces and the measured
// advances. The public methods take lock_, and the private ones that look up or load expect it to
// be held already. The mutex is not recursive, so a public method must not be called from inside
// another.
class FontLibrary {
 public:
  FontLibrary() {
    // A private configuration, released with the library: no global state is left behind.
    config_ = FcInitLoadConfigAndFonts();
    // FreeType is started only when the configuration loaded. If either fails, ok_ stays false and
    // the public methods return nothing.
    ok_ = config_ != nullptr && FT_Init_FreeType(&library_) == 0;
  }
  ~FontLibrary() {
    // The faces must go first: FT_Done_FreeType also destroys the faces of its library, and the
    // handles in faces_ would then release them a second time.
    faces_.clear();
    if (library_ != nullptr) FT_Done_FreeType(library_);
    if (config_ != nullptr) FcConfigDestroy(config_);
  }
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Adds up the advances of the single code points, without kerning or shaping between them. An
  // empty text measures 0 once a face is found.
  std::optional<float> measure(std::string_view text, const FontRequest& font) {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes;
    // isfinite then refuses infinity.
    if (!(font.size_points > 0.0f) || !std::isfinite(font.size_points)) return std::nullopt;
    std::lock_guard<std::mutex> guard(lock_);
    if (!ok_) return std::nullopt;
    FT_Face face = face_for(std::string(font.family), font.bold, font.italic);
    if (face == nullptr) return std::nullopt;
    // 26.6 fixed point at 96 dpi: advances come out in 64ths of a sheet unit.
    const auto size = static_cast<FT_F26Dot6>(std::lround(font.size_points * 64.0f));
    // Faces are shared between calls and may still be set to another call's size, so the size is
    // set anew in each call that loads a glyph. A call answered wholly from the cache never
    // touches the face.
    bool size_set = false;
    double width = 0.0;
    for (std::size_t i = 0; i < text.size();) {
      const char32_t cp = next_code_point(text, i);
      const AdvanceKey key{face, size, cp};
      if (const auto it = advances_.find(key); it != advances_.end()) {
        width += it->second;
        continue;
      }
      // Loading a glyph is the costly step: each advance is loaded once per
      // face and size.
      if (!size_set) {
        // A width of 0 means the same as the height. 11 points arrive as 704, which at 96 dpi is
        // 11 * 96 / 72, about 14.67 pixels per em.
        if (FT_Set_Char_Size(face, 0, size, 96, 96) != 0) return std::nullopt;
        size_set = true;
      }
      double advance = 0.0;  // a glyph that cannot be loaded adds nothing
      if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
        advance = static_cast<double>(face->glyph->advance.x) / 64.0;
      }
      // The whole cache is dropped at the limit. That costs only repeated loading, as the width so
      // far is already in the sum.
      if (advances_.size() >= kMaxAdvances) advances_.clear();
      // A failed load is stored as 0 too, so it is not tried again while the entry stays.
      advances_.emplace(key, advance);
      width += advance;
    }
    return static_cast<float>(width);
  }

 private:
  // Returns a borrowed pointer: faces_ owns the face and drops none before the destructor, which
  // also keeps the pointers inside the advance keys valid.
  FT_Face face_for(const std::string& family, bool bold, bool italic) {
    const auto key = std::make_tuple(family, bold, italic);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    FaceHandle face = load(family, bold, italic);
    FT_Face raw = face.get();
    faces_.emplace(key, std::move(face));  // a failed lookup is remembered as null
    return raw;
  }

  // The index picks the face inside a file that holds several, such as a TrueType collection. Null
  // when nothing matches or FreeType cannot open the file.
  FaceHandle load(const std::string& family, bool bold, bool italic) {
    const auto file = match_file(family, bold, italic);
    if (!file) return nullptr;
    FT_Face raw = nullptr;
    if (FT_New_Face(library_, file->path.c_str(), file->index, &raw) != 0) return nullptr;
    return FaceHandle(raw);
  }

 public:
  std::optional<FontFile> find_file(std::string_view family, bool bold, bool italic) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!ok_) return std::nullopt;
    return match_file(std::string(family), bold, italic);
  }

  // Lets fontconfig rank the fonts by closeness to the request, then keeps those that cover all
  // the characters until the limit is reached.
  std::vector<FontFile> files_with(std::u32string_view characters, const std::string& family, bool bold, bool italic,
                                   std::size_t limit) {
    std::vector<FontFile> out;
    std::lock_guard<std::mutex> guard(lock_);
    if (!ok_ || characters.empty() || limit == 0) return out;
    FcCharSet* wanted = FcCharSetCreate();
    FcPattern* pattern = FcPatternCreate();
    if (wanted == nullptr || pattern == nullptr) {
      if (wanted != nullptr) FcCharSetDestroy(wanted);
      if (pattern != nullptr) FcPatternDestroy(pattern);
      return out;
    }
    for (char32_t c : characters) FcCharSetAddChar(wanted, static_cast<FcChar32>(c));
    // Without a family the ranking rests on the remaining properties and the system's defaults.
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The pattern takes its own reference to the set, so wanted outlives the pattern, serves the
    // subset test below and is released separately.
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    // Fontconfig expects both substitutions before a sort or match: the first applies the
    // configured rules and aliases, the second fills in properties still unset.
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off. Trimming would drop fonts that add no characters to the ones
    // before them, among them fonts that do hold every wanted character.
    FcFontSet* sorted = FcFontSort(config_, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    for (int i = 0; sorted != nullptr && i < sorted->nfont && out.size() < limit; ++i) {
      FcPattern* font = sorted->fonts[i];
      FcCharSet* has = nullptr;
      FcChar8* file = nullptr;
      // The sort only ranks and does not demand coverage: when "a" and "é" are wanted, a font with
      // "a" alone is still listed and is skipped here.
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetIsSubset(wanted, has)) continue;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) continue;
      FontFile f{reinterpret_cast<const char*>(file), 0, {}};
      FcPatternGetInteger(font, FC_INDEX, 0, &f.index);
      FcChar8* name = nullptr;
      // A font can list several family names, for instance in different languages; at most 16 are
      // copied.
      for (int n = 0; n < 16 && FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch && name != nullptr; ++n)
        f.families.emplace_back(reinterpret_cast<const char*>(name));
      out.push_back(std::move(f));
    }
    // The strings read in the loop belong to this set, so it is released only after they were
    // copied.
    if (sorted != nullptr) FcFontSetDestroy(sorted);
    FcCharSetDestroy(wanted);
    return out;
  }

 private:
  // Asks for the single best match, which may be of another family when the requested one is not
  // installed. The returned pattern belongs to this method and is destroyed after its strings are
  // copied.
  std::optional<FontFile> match_file(const std::string& family, bool bold, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return std::nullopt;
    std::optional<FontFile> out;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
      out = FontFile{reinterpret_cast<const char*>(file), 0, {}};
      FcPatternGetInteger(match, FC_INDEX, 0, &out->index);
      FcChar8* name = nullptr;
      for (int n = 0; n < 16 && FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch && name != nullptr; ++n)
        out->families.emplace_back(reinterpret_cast<const char*>(name));
    }
    FcPatternDestroy(match);
    return out;
  }

  // The size is in 64ths of a point, so sizes that round alike share entries: 11.0 and 11.004 both
  // give 704.
  struct AdvanceKey {
    FT_Face face;
    FT_F26Dot6 size;
    char32_t cp;
    bool operator==(const AdvanceKey&) const = default;
  };
  // Size and code point get different multipliers. With a single one, a size of 704 and code point
  // 704 would cancel out in the XOR.
  struct AdvanceHash {
    std::size_t operator()(const AdvanceKey& k) const {
      const std::size_t h = std::hash<const void*>()(k.face) ^ (static_cast<std::size_t>(k.size) * 0x9E3779B97F4A7C15ull);
      return h ^ (static_cast<std::size_t>(k.cp) * 0xC2B2AE3D27D4EB4Full);
    }
  };
  // Glyph advances measured so far, in sheet units; emptied when it grows past
  // this many (a text of every script at many sizes).
  static constexpr std::size_t kMaxAdvances = 1 << 20;
  std::unordered_map<AdvanceKey, double, AdvanceHash> advances_;

  // Guards both caches and the use of the fontconfig and FreeType objects, including the size set
  // on a shared face.
  std::mutex lock_;
  bool ok_ = false;
  FcConfig* config_ = nullptr;
  FT_Library library_ = nullptr;
  std::map<std::tuple<std::string, bool, bool>, FaceHandle> faces_;
};

// Built on the first call, which therefore bears the cost of loading the configuration; the
// language makes concurrent first calls wait for that one construction.
FontLibrary& font_library() {
  static FontLibrary library;  // lives until exit; faces are reused across calls
  return library;
}

}  // namespace

std::optional<float> measure_text_width(std::string_view utf8, const FontRequest& font) {
  return font_library().measure(utf8, font);
}

std::optional<FontFile> find_font_file(std::string_view family, bool bold, bool italic) {
  return font_library().find_file(family, bold, italic);
}

std::vector<FontFile> find_font_files_with(std::u32string_view characters, std::string_view family, bool bold,
                                           bool italic, std::size_t limit) {
  return font_library().files_with(characters, std::string(family), bold, italic, limit);
}

}  // namespace tabloom::platform
