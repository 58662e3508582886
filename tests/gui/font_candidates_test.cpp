// The screen's font files come from the font choice the printed pages
// make: each named family, each workbook family's style and each script
// fallback is the file the shaping text (which measures and prints the
// PDF pages) draws the same text with.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "gui/chrome/fonts/internal/font_candidates.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "view/font_choice.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

// The file the printed pages draw the text's first character with.
std::string printed_file(std::string_view text, std::string_view family, bool bold = false, bool italic = false) {
  const view::ShapedText shaped =
      view::shared_shaping_text().shape(text, view::FontSpec{std::string(family), 11, bold, italic});
  if (shaped.runs.empty() || shaped.runs.front().face == nullptr) return {};
  return shaped.runs.front().face->path;
}

std::string file_name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

TEST(FontCandidates, WorkbookFamiliesDrawInTheFilesTheirPagesEmbed) {
  if (!view::shared_shaping_text().has_fonts()) GTEST_SKIP() << "no usable font is installed";
  // The metric twins scripts/install-deps.sh installs; a family not
  // installed draws in its kind's face, an installed one in its own.
  const struct {
    const char* family;
    bool bold, italic;
    const char* file;  // on a machine with the packages installed
  } cases[] = {
      {"Calibri", false, false, "Carlito-Regular.ttf"},
      {"Calibri", true, true, "Carlito-BoldItalic.ttf"},
      {"Cambria", false, false, "Caladea-Regular.ttf"},
      {"Cambria", true, false, "Caladea-Bold.ttf"},
      {"Arial", false, false, "LiberationSans-Regular.ttf"},
      {"Arial", false, true, "LiberationSans-Italic.ttf"},
      {"Times New Roman", false, false, "LiberationSerif-Regular.ttf"},
      {"Courier New", true, false, "LiberationMono-Bold.ttf"},
      {"Georgia", false, false, "LiberationSerif-Regular.ttf"},
      {"No Such Family", false, false, "Carlito-Regular.ttf"},
      {"DejaVu Serif", false, false, "DejaVuSerif.ttf"},
  };
  for (const auto& c : cases) {
    const std::optional<FontCandidate> screen = workbook_font_file(c.family, c.bold, c.italic);
    ASSERT_TRUE(screen.has_value()) << c.family;
    EXPECT_EQ(screen->path, printed_file("Text", c.family, c.bold, c.italic)) << c.family;
    const std::vector<FontFace> faces = chosen_family_faces(c.family);
    ASSERT_EQ(faces.size(), 4u) << c.family;
    const FontFace& style = faces[(c.bold ? 1 : 0) + (c.italic ? 2 : 0)];
    EXPECT_EQ(style.path, screen->path) << c.family;
    if (std::filesystem::exists(std::filesystem::path(screen->path).parent_path() / c.file)) {
      EXPECT_EQ(file_name(screen->path), c.file) << c.family;
    }
  }
  // The atlas takes faces for the families not drawn in Calibri's: the
  // cell family draws Calibri and the sans families without a file.
  EXPECT_EQ(families_drawn_in_own_faces({"Calibri", "No Such Family", "Cambria", "Arial", "arial", ""}),
            (std::vector<std::string>{"Arial", "Cambria"}));
}

TEST(FontCandidates, NamedFamiliesAreTheFilesOfTheirWorkbookFamilies) {
  if (!view::shared_shaping_text().has_fonts()) GTEST_SKIP() << "no usable font is installed";
  const struct {
    const char* named;
    const char* family;
    bool bold, italic;
  } cases[] = {{"cell", "Calibri", false, false},    {"cell-bold", "Calibri", true, false},
               {"cell-italic", "Calibri", false, true}, {"cell-bold-italic", "Calibri", true, true},
               {"serif", "Times New Roman", false, false}};
  for (const auto& c : cases) {
    const std::vector<FontCandidate> files = named_family_files(c.named);
    ASSERT_EQ(files.size(), 1u) << c.named;
    EXPECT_EQ(files[0].path, printed_file("Text", c.family, c.bold, c.italic)) << c.named;
  }
  // The interface font and its monospaced face are DejaVu's where they are
  // installed; "mono" falls back to Courier New's file.
  for (const auto& [named, family] : {std::pair{"ui", "DejaVu Sans"}, {"mono", "DejaVu Sans Mono"}}) {
    const view::FontFileChoice* dejavu = view::installed_font_file(family, false, false);
    const std::vector<FontCandidate> files = named_family_files(named);
    ASSERT_FALSE(files.empty()) << named;
    if (dejavu != nullptr) {
      EXPECT_EQ(files[0].path, dejavu->path) << named;
    }
  }
  EXPECT_EQ(named_family_files("mono").back().path, printed_file("Text", "Courier New"));
  EXPECT_TRUE(named_family_files("Calibri").empty());
  EXPECT_TRUE(named_family_files("sys-thai").empty());
}

TEST(FontCandidates, ScriptFallbacksAreTheFilesThePagesFallBackTo) {
  if (!view::shared_shaping_text().has_fonts()) GTEST_SKIP() << "no usable font is installed";
  const struct {
    const char* family;
    const char* text;  // in Calibri, which lacks its letters
    const char* file;  // on a machine with the packages installed
  } cases[] = {
      {"sys-thai", "\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22", "NotoSansThai-Regular.ttf"},
      {"sys-hebrew", "\u05e2\u05d1\u05e8\u05d9\u05ea", "NotoSansHebrew-Regular.ttf"},
      {"sys-arabic", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629", "NotoSansArabic-Regular.ttf"},
      {"sys-cjk-han-zh", "\u4e2d\u6587", nullptr},
      {"sys-cjk-han-ja", "\u3072\u3089\u304c\u306a", nullptr},
      {"sys-cjk-hangul", "\ud55c\uad6d\uc5b4", nullptr},
      {"sys-symbols", "\u265e", "DejaVuSans.ttf"},
  };
  for (const auto& c : cases) {
    const std::string printed = printed_file(c.text, "Calibri");
    const std::optional<FontCandidate> screen = script_fallback_file(c.family);
    if (printed.empty() || printed == printed_file("Text", "Calibri")) {
      EXPECT_FALSE(screen.has_value() && screen->path == printed) << c.family << ": no fallback is installed";
      continue;
    }
    ASSERT_TRUE(screen.has_value()) << c.family;
    EXPECT_EQ(screen->path, printed) << c.family;
    if (c.file != nullptr && std::filesystem::exists(std::filesystem::path(printed).parent_path() / c.file)) {
      EXPECT_EQ(file_name(printed), c.file) << c.family;
    }
  }
  EXPECT_FALSE(script_fallback_file("ui").has_value());
}

TEST(FontCandidates, AFileLoadedForOneScriptIsNotLoadedAgain) {
  for (const bool japanese : {false, true}) {
    const std::vector<LoadedFallback> loaded = loaded_script_fallbacks(japanese);
    ASSERT_EQ(loaded.size(), script_fallback_families(japanese).size());
    EXPECT_EQ(loaded[0].family, japanese ? "sys-cjk-han-ja" : "sys-cjk-han-zh");
    std::vector<FontCandidate> seen;
    for (const LoadedFallback& f : loaded) {
      const std::optional<FontCandidate> own = script_fallback_file(f.family);
      if (!f.file) {
        // None of its own, or an earlier family's file.
        EXPECT_TRUE(!own || std::find(seen.begin(), seen.end(), *own) != seen.end()) << f.family;
        continue;
      }
      EXPECT_EQ(f.file, own) << f.family;
      EXPECT_EQ(std::find(seen.begin(), seen.end(), *f.file), seen.end()) << f.family;
      seen.push_back(*f.file);
    }
  }
}

TEST(FontCandidates, ScriptFallbacksTakeTheirScriptsBlocks) {
  // Each script names its family and takes the script's own block; the
  // two symbol fonts take the signs (a star, a chess knight).
  const struct {
    std::string_view script, family;
    std::uint32_t letter;
  } scripts[] = {{"Thai", "sys-thai", 0x0E01},       {"Hebrew", "sys-hebrew", 0x05D0},
                 {"Arabic", "sys-arabic", 0x0628},   {"symbol", "sys-symbols", 0x2605},
                 {"symbol", "sys-symbols-2", 0x265E}};
  ASSERT_EQ(interface_script_fallbacks().size(), std::size(scripts));
  for (std::size_t i = 0; i < std::size(scripts); ++i) {
    const ScriptGlyphs& g = interface_script_fallbacks()[i];
    EXPECT_EQ(g.script, scripts[i].script);
    EXPECT_EQ(g.family, scripts[i].family);
    EXPECT_TRUE(std::any_of(g.ranges.begin(), g.ranges.end(),
                            [&](const auto& r) { return r.first <= scripts[i].letter && scripts[i].letter <= r.second; }))
        << g.script;
  }
}

}  // namespace
}  // namespace tabloom::gui
