// The font candidate lists: Windows paths from WINDIR (or its default),
// the home folder's fonts (or the bare folder without HOME), folder lists
// expanded folder by folder with every pattern in turn, collection faces,
// and the script fallbacks' order by interface language.
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/chrome/fonts/internal/font_candidates.h"

namespace tabloom::gui {
namespace {

bool lists(const std::vector<FontCandidate>& c, std::string_view path, std::uint32_t face = 0) {
  return std::find(c.begin(), c.end(), FontCandidate{std::string(path), face}) != c.end();
}

TEST(FontCandidates, WindowsPathsFollowWindirAndItsDefault) {
  const std::vector<FontCandidate> set = font_candidates("ui", FontEnvironment{"D:\\Win", "/home/a"});
  ASSERT_GE(set.size(), 3u);
  EXPECT_EQ(set[0], (FontCandidate{"/System/Library/Fonts/SFNS.ttf", 0}));
  EXPECT_EQ(set[2].path, "D:\\Win\\Fonts\\segoeui.ttf");
  EXPECT_EQ(font_candidates("ui", FontEnvironment{})[2].path, "C:\\Windows\\Fonts\\segoeui.ttf");
}

TEST(FontCandidates, FolderListsTryEveryPatternInAFolderBeforeTheNext) {
  const std::vector<FontCandidate> ui = font_candidates("ui", FontEnvironment{});
  // After the three fixed ones: four patterns over the five folders, then four fixed paths.
  ASSERT_EQ(ui.size(), 3u + 4 * 5 + 4);
  EXPECT_EQ(ui[3].path, "/usr/share/fonts/truetype/cantarell/Cantarell-Regular.otf");
  EXPECT_EQ(ui[5].path, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  EXPECT_EQ(ui[7].path, "/usr/share/fonts/cantarell/Cantarell-Regular.otf");
  EXPECT_EQ(ui.back().path, "/usr/share/fonts/liberation-sans-fonts/LiberationSans-Regular.ttf");
}

TEST(FontCandidates, CollectionFacesAndTheHomeFolder) {
  EXPECT_TRUE(lists(font_candidates("ui-bold", {}), "/System/Library/Fonts/HelveticaNeue.ttc", 1));
  EXPECT_TRUE(lists(font_candidates("ui", {}), "/System/Library/Fonts/HelveticaNeue.ttc", 0));
  // Without HOME the home candidate is the bare folder: Calibri listed twice at the top.
  const std::vector<FontCandidate> cell = font_candidates("cell", {});
  EXPECT_EQ(cell[0].path, "/Library/Fonts/Calibri.ttf");
  EXPECT_EQ(cell[1].path, "/Library/Fonts/Calibri.ttf");
  EXPECT_EQ(font_candidates("cell", FontEnvironment{std::nullopt, "/home/a"})[1].path,
            "/home/a/Library/Fonts/Calibri.ttf");
  EXPECT_TRUE(lists(font_candidates("cell-bold-italic", {}), "/usr/share/fonts/truetype/crosextra/Carlito-BoldItalic.ttf"));
  EXPECT_TRUE(lists(font_candidates("cell-italic", {}), "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf"));
  // The shared CJK collection: face 0 for Japanese, 2 for Chinese, 1 for Korean.
  const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  EXPECT_TRUE(lists(script_fallback_candidates("sys-cjk-han-ja", {}), cjk, 0));
  EXPECT_TRUE(lists(script_fallback_candidates("sys-cjk-han-zh", {}), cjk, 2));
  EXPECT_TRUE(lists(script_fallback_candidates("sys-cjk-hangul", {}), cjk, 1));
}

TEST(FontCandidates, UnknownNamesHaveNoneAndScriptsComeInLanguageOrder) {
  EXPECT_TRUE(font_candidates("Calibri", {}).empty());
  EXPECT_TRUE(font_candidates("sys-thai", {}).empty());  // a script family is not an interface family
  EXPECT_TRUE(script_fallback_candidates("ui", {}).empty());
  EXPECT_EQ(script_fallback_families(true)[0], "sys-cjk-han-ja");
  EXPECT_EQ(script_fallback_families(false)[0], "sys-cjk-han-zh");
  EXPECT_EQ(script_fallback_families(false)[1], "sys-cjk-han-ja");
  for (std::string_view f : script_fallback_families(false)) EXPECT_FALSE(script_fallback_candidates(f, {}).empty()) << f;
  EXPECT_TRUE(lists(script_fallback_candidates("sys-thai", {}), "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf"));
  EXPECT_TRUE(lists(script_fallback_candidates("sys-symbols", {}), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  EXPECT_TRUE(lists(script_fallback_candidates("sys-arabic", {}), "/System/Library/Fonts/Supplemental/GeezaPro.ttc"));
}

TEST(FontCandidates, ScriptFallbacksTakeTheFirstInstalledFile) {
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
  // Only later files exist: the first of them in table order is taken.
  const std::string garuda = "/usr/share/fonts/truetype/tlwg/Garuda.ttf";
  const std::string noto = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";
  auto only = [](std::vector<std::string> files) {
    return [files](const std::string& p) { return std::find(files.begin(), files.end(), p) != files.end(); };
  };
  EXPECT_EQ(first_installed_candidate("sys-thai", {}, only({garuda}))->path, garuda);
  EXPECT_EQ(first_installed_candidate("sys-thai", {}, only({garuda, noto}))->path, noto);
  EXPECT_FALSE(first_installed_candidate("sys-thai", {}, only({})));
  // An interface family is not a script fallback.
  EXPECT_FALSE(first_installed_candidate("ui", {}, [](const std::string&) { return true; }));
}

TEST(FontCandidates, AFileLoadedForOneScriptStopsTheLaterScriptsThatListIt) {
  const std::string collection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  const std::string microhei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  const std::string hebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";
  auto present = [](std::vector<std::string> files) {
    return [files](const std::string& p) { return std::find(files.begin(), files.end(), p) != files.end(); };
  };
  auto file_of = [](const std::vector<LoadedFallback>& loaded, std::string_view family) -> std::optional<FontCandidate> {
    for (const LoadedFallback& f : loaded) {
      if (f.family == family) return f.file;
    }
    ADD_FAILURE() << family << " is not loaded at all";
    return std::nullopt;
  };
  // The shared collection: Chinese takes it (face 2) when the interface is
  // not Japanese, and Japanese and Korean, which list it too, load nothing.
  const std::vector<LoadedFallback> zh_first = loaded_script_fallbacks(false, {}, present({collection, hebrew}));
  ASSERT_EQ(zh_first.size(), script_fallback_families(false).size());
  EXPECT_EQ(zh_first[0].family, "sys-cjk-han-zh");
  EXPECT_EQ(file_of(zh_first, "sys-cjk-han-zh"), (FontCandidate{collection, 2}));
  EXPECT_FALSE(file_of(zh_first, "sys-cjk-han-ja"));
  EXPECT_FALSE(file_of(zh_first, "sys-cjk-hangul"));
  EXPECT_EQ(file_of(zh_first, "sys-hebrew"), (FontCandidate{hebrew, 0}));
  EXPECT_FALSE(file_of(zh_first, "sys-thai"));
  // A Japanese interface takes face 0 of it first.
  const std::vector<LoadedFallback> ja_first = loaded_script_fallbacks(true, {}, present({collection}));
  EXPECT_EQ(file_of(ja_first, "sys-cjk-han-ja"), (FontCandidate{collection, 0}));
  EXPECT_FALSE(file_of(ja_first, "sys-cjk-han-zh"));
  // The small Chinese face, listed after Noto, is taken when it alone is there.
  const std::vector<LoadedFallback> small = loaded_script_fallbacks(false, {}, present({microhei}));
  EXPECT_EQ(file_of(small, "sys-cjk-han-zh"), (FontCandidate{microhei, 0}));
}

}  // namespace
}  // namespace tabloom::gui
