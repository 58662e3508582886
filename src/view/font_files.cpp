// The font files text is drawn with, chosen through the system's font
// configuration and checked with FreeType once per face. Thread-safe.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/font_metrics.h"
#include "view/font_choice.h"

namespace tabloom::view {

namespace {

// Finds the font file for a family name or a set of characters and remembers each answer, failures
// included. The public lookups take lock_ once and then use the private helpers, which expect it
// to be held; the mutex is not recursive, so a helper must not call a public lookup. Candidates
// from the platform pass through usable, which keeps one entry for each path and face index, so
// equal pointers mean the same face. The free functions at the end forward to one shared instance.
class FontFiles {
 public:
  FontFiles() { ok_ = FT_Init_FreeType(&library_) == 0; }
  ~FontFiles() {
    // Faces go before the library, because FT_Done_FreeType destroys those still open and closing
    // them afterwards would touch freed memory.
    for (auto& [key, face] : faces_) {
      if (face.face != nullptr) FT_Done_Face(face.face);
    }
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  FontFiles(const FontFiles&) = delete;
  FontFiles& operator=(const FontFiles&) = delete;

  const FontFileChoice* installed(std::string_view family, bool bold, bool italic) {
    std::lock_guard<std::mutex> guard(lock_);
    return installed_locked(family, bold, italic);
  }

  const FontFileChoice* for_font(std::string_view family, bool bold, bool italic) {
    std::lock_guard<std::mutex> guard(lock_);
    // The name is kept as written, so "Arial" and "arial" have separate entries that can lead to
    // the same face.
    const auto key = std::make_tuple(std::string(family), bold, italic);
    if (auto it = chosen_.find(key); it != chosen_.end()) return it->second;
    const FontFileChoice* f = installed_locked(family, bold, italic);
    // Without a twin the name is empty and the lookup gives null, so the chain moves on: a missing
    // Garamond has no twin and tries Liberation Serif next.
    if (f == nullptr) f = installed_locked(metric_twin(family), bold, italic);
    if (f == nullptr) f = installed_locked(kind_default_family(font_kind(family)), bold, italic);
    if (f == nullptr) f = installed_locked("DejaVu Sans", bold, italic);
    // Unlike the steps above, this one accepts a file whose family differs from the name asked
    // for.
    if (f == nullptr && !family.empty()) {
      // Whatever the system gives for the name.
      if (auto file = platform::find_font_file(family, bold, italic)) f = usable(file->path, file->index);
    }
    // Null is remembered as well, so a font installed later is not noticed for this key while the
    // process runs.
    chosen_.emplace(key, f);
    return f;
  }

  std::vector<const FontFileChoice*> chain(char32_t cp, bool bold, bool italic) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<const FontFileChoice*> out;
    for (std::string_view family : fallback_families(cp)) {
      const FontFileChoice* f = installed_locked(family, bold, italic);
      // A family that lacks the bold or italic face still serves the script with its regular one.
      if (f == nullptr && (bold || italic)) f = installed_locked(family, false, false);
      // Two families may resolve to one face; comparing addresses is enough to drop the repeat.
      if (f != nullptr && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    }
    return out;
  }

  // Walks the same families as chain but stops at the first face with the glyph, so later families
  // are not looked up.
  const FontFileChoice* first_with_glyph(char32_t cp, bool bold, bool italic) {
    std::lock_guard<std::mutex> guard(lock_);
    for (std::string_view family : fallback_families(cp)) {
      const FontFileChoice* f = installed_locked(family, bold, italic);
      if (f == nullptr && (bold || italic)) f = installed_locked(family, false, false);
      if (f != nullptr && has_glyph_locked(*f, cp)) return f;
    }
    return nullptr;
  }

  bool has_glyph(const FontFileChoice& choice, char32_t cp) {
    std::lock_guard<std::mutex> guard(lock_);
    return has_glyph_locked(choice, cp);
  }

  const FontFileChoice* with_characters(std::u32string_view chars, std::string_view family, bool bold, bool italic) {
    std::lock_guard<std::mutex> guard(lock_);
    std::u32string key(chars);
    // The zero parts the characters from the family name; without it "ab" with family "c" and "a"
    // with family "bc" would share a key.
    key.push_back(0);
    // Plain char may be signed, and a byte above 127 would then widen to a huge code unit.
    for (const char c : family) key.push_back(static_cast<unsigned char>(c));
    key.push_back(bold ? 1 : 0);
    key.push_back(italic ? 1 : 0);
    if (auto it = covering_.find(key); it != covering_.end()) return it->second;
    const FontFileChoice* found = nullptr;
    if (ok_) {
      for (const platform::FontFile& file : platform::find_font_files_with(chars, family, bold, italic)) {
        const FontFileChoice* f = usable(file.path, file.index);
        if (f == nullptr) continue;
        // The platform's match is checked again against the face's own character map, the one
        // has_glyph_locked reads. With no characters the test holds at once and the first usable
        // file is taken.
        const bool all = std::all_of(chars.begin(), chars.end(), [&](char32_t c) { return has_glyph_locked(*f, c); });
        if (all) {
          found = f;
          break;
        }
      }
    }
    // Cleared before the insertion, so the new answer stays. Only remembered pointers go; the
    // faces themselves live in faces_ and pointers handed out earlier remain valid.
    if (covering_.size() >= kRememberedCoverings) covering_.clear();
    covering_.emplace(std::move(key), found);
    return found;
  }

 private:
  // A null face marks a file that was checked and rejected; its choice then stays empty.
  struct Checked {
    FT_Face face = nullptr;  // kept open for the glyph checks
    FontFileChoice choice;
  };

  // The lookup goes by address, so the choice must be one handed out by this class: a copy is not
  // found and reports no glyph.
  bool has_glyph_locked(const FontFileChoice& choice, char32_t cp) const {
    const auto it = handles_.find(&choice);
    return it != handles_.end() && FT_Get_Char_Index(it->second, cp) != 0;
  }

  // The index keeps the faces of a collection apart: "a.ttc" with index 1 becomes "a.ttc#1".
  static std::string key_of(const std::string& path, int index) { return path + '#' + std::to_string(index); }

  const FontFileChoice* installed_locked(std::string_view family, bool bold, bool italic) {
    if (!ok_ || family.empty()) return nullptr;
    const auto key = std::make_tuple(std::string(family), bold, italic);
    if (auto it = families_.find(key); it != families_.end()) return it->second;
    const FontFileChoice* found = nullptr;
    if (auto file = platform::find_font_file(family, bold, italic)) {
      // The platform may answer with a substitute, so one of the file's own family names has to
      // equal the requested one, ASCII case aside.
      const bool same = std::any_of(file->families.begin(), file->families.end(),
                                    [&](const std::string& f) { return same_family(f, family); });
      if (same) found = usable(file->path, file->index);
    }
    families_.emplace(key, found);
    return found;
  }

  // The face checked once: a file that is too large, does not open, has no
  // TrueType outlines or no character map is remembered as unusable.
  const FontFileChoice* usable(const std::string& path, int index) {
    const std::string key = key_of(path, index);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.face != nullptr ? &it->second.choice : nullptr;
    // The entry is made before the checks, so each early return below leaves a null face behind
    // and the file is not opened again.
    Checked& slot = faces_[key];
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > kMaxFontFileBytes) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, path.c_str(), index, &face) != 0) return nullptr;
    FT_ULong glyf = 0;
    // With a null buffer and zero length FreeType only reports the size of the glyf table, which
    // holds TrueType outlines; a font with CFF outlines has none and is rejected.
    if (FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyf) != 0 || glyf == 0 || face->charmap == nullptr) {
      // The slot does not hold this face yet, so the destructor would not close it.
      FT_Done_Face(face);
      return nullptr;
    }
    slot.face = face;
    // FreeType leaves family_name null when the file gives no name, and a string cannot be built
    // from null.
    slot.choice = FontFileChoice{path, static_cast<std::uint32_t>(index), face->family_name != nullptr ? face->family_name : ""};
    // Registered under the address inside the map node, the same one callers receive, so the
    // choice must not be moved or erased.
    handles_.emplace(&slot.choice, face);
    return &slot.choice;
  }

  static constexpr std::size_t kRememberedCoverings = 4096;

  std::mutex lock_;
  FT_Library library_ = nullptr;
  bool ok_ = false;
  std::map<std::string, Checked> faces_;  // nodes stay put: choices are handed out by address
  // Leads from a handed-out choice back to its open face; rejected files have no entry.
  std::unordered_map<const FontFileChoice*, FT_Face> handles_;
  std::map<std::tuple<std::string, bool, bool>, const FontFileChoice*> families_;
  std::map<std::tuple<std::string, bool, bool>, const FontFileChoice*> chosen_;
  std::unordered_map<std::u32string, const FontFileChoice*> covering_;
};

FontFiles& font_files() {
  // Built on first use, so FreeType starts only when a font is first asked for, and the language
  // makes that first call thread-safe.
  static FontFiles files;  // lives until exit: its choices are handed out by address
  return files;
}

}  // namespace

const FontFileChoice* installed_font_file(std::string_view family, bool bold, bool italic) {
  return font_files().installed(family, bold, italic);
}

const FontFileChoice* font_file_for(std::string_view family, bool bold, bool italic) {
  return font_files().for_font(family, bold, italic);
}

std::vector<const FontFileChoice*> fallback_chain(char32_t cp, bool bold, bool italic) {
  return font_files().chain(cp, bold, italic);
}

const FontFileChoice* fallback_file_for(char32_t cp, bool bold, bool italic) {
  return font_files().first_with_glyph(cp, bold, italic);
}

bool face_has_glyph(const FontFileChoice& face, char32_t cp) { return font_files().has_glyph(face, cp); }

const FontFileChoice* file_with_characters(std::u32string_view characters, std::string_view family, bool bold,
                                           bool italic) {
  return font_files().with_characters(characters, family, bold, italic);
}

}  // namespace tabloom::view
