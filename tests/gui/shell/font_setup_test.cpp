// The toolkit's font set-up on this machine: the toolkit's parser decides
// what loads (damaged, cut and Type 1 files are passed over or dropped,
// never handed to the atlas), the named families take their files from
// the candidate table (a Calibri cell in Carlito, bold and italic kept;
// Times in Liberation Serif; Courier in a monospaced face), and the
// interface font has the symbols of the symbol fallbacks; the atlas takes
// each character when a text first asks for it.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/unicode.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/toolkit_input.h"
#include "platform/files.h"

namespace tabloom::gui {
namespace {

const std::string kSetupDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string setup_test_file(std::string_view name, std::string_view bytes) {
  const std::string path = testing::TempDir() + std::string(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(FontSetup, OnlyFacesTheToolkitParsesAreTaken) {
  const std::shared_ptr<const std::string> dejavu = font_file_bytes(kSetupDejaVu);
  ASSERT_NE(dejavu, nullptr);
  EXPECT_EQ(font_file_bytes(kSetupDejaVu), dejavu);  // read once, shared
  EXPECT_TRUE(is_readable_font(*dejavu, 0));
  const struct {
    std::string_view what;
    std::string bytes;
    std::uint32_t face;
  } refused[] = {
      {"a face the file lacks", *dejavu, 1},
      {"cut short", dejavu->substr(0, dejavu->size() / 2), 0},
      {"the table directory alone", dejavu->substr(0, 200), 0},
      {"not a font", std::string(4096, 'x'), 0},
      {"empty", std::string(), 0},
      {"a collection header with no faces", std::string("ttcf\0\1\0\0\0\0\0\0", 12), 0},
  };
  for (const auto& r : refused) EXPECT_FALSE(is_readable_font(r.bytes, r.face)) << r.what;
  // A Type 1 face, which the system's font list offers for its family.
  if (const auto t1 = font_file_bytes("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1")) {
    EXPECT_FALSE(is_readable_font(*t1, 0));
  }
  if (const auto ttc = font_file_bytes("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")) {
    EXPECT_TRUE(is_readable_font(*ttc, 0));
    EXPECT_FALSE(is_readable_font(*ttc, 7));
  }

  // The first candidate that is there and parses wins.
  const std::string junk = setup_test_file("not-a-font.ttf", std::string(2048, '\x01'));
  const std::optional<LoadedFontFile> first =
      load_first_readable_font({{"/no/such/font.ttf", 0}, {junk, 0}, {kSetupDejaVu, 1}, {kSetupDejaVu, 0}});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->file, (FontCandidate{kSetupDejaVu, 0}));
  EXPECT_FALSE(load_first_readable_font({{junk, 0}, {"/no/such/font.ttf", 0}}));
}

TEST(FontSetup, FontsThatDoNotParseAreDroppedFromEveryFamily) {
  FontDefinitions defs;
  defs.data["ui"] = {font_file_bytes(kSetupDejaVu), 0};
  defs.data["fnt-src:Broken:b.t1:0"] = {std::make_shared<const std::string>("%!PS-AdobeFont-1.0"), 0};
  defs.data["fnt-src:Odd:o.ttc:3"] = {font_file_bytes(kSetupDejaVu), 3};
  defs.families["fnt:Broken:nn"] = {"fnt-src:Broken:b.t1:0", "ui"};
  defs.families["fnt:Odd:nn"] = {"fnt-src:Odd:o.ttc:3"};
  defs.proportional = {"ui"};
  const std::vector<std::string> dropped = drop_unreadable_fonts(defs);
  EXPECT_EQ(dropped, (std::vector<std::string>{"fnt-src:Broken:b.t1:0", "fnt-src:Odd:o.ttc:3"}));
  EXPECT_EQ(defs.data.size(), 1u);
  EXPECT_EQ(defs.families.at("fnt:Broken:nn"), std::vector<std::string>{"ui"});
  EXPECT_FALSE(defs.families.contains("fnt:Odd:nn"));  // nothing left to draw with
  EXPECT_EQ(defs.proportional, std::vector<std::string>{"ui"});
}

std::string font_name(const ImFont* font) {
  return font != nullptr && font->ConfigData != nullptr ? std::string(font->ConfigData->Name) : std::string("(none)");
}

TEST(FontSetup, CellFontsDrawInTheFamiliesOfTheCandidateTable) {
  const std::set<std::string> kept = loaded_font_families();
  HeadlessToolkit toolkit(400, 300, false);
  // The atlas takes the characters texts ask for: Cyrillic, the euro, the
  // sum, a bullet, a star, a chess knight, a tick and the Mac command key.
  note_wanted_glyphs("\u0416\u20AC\u2211\u2023\u2605\u265E\u2713\u2318");
  rebuild_toolkit_fonts(FontBuild{});
  ASSERT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
  // The machine's Carlito, Liberation and DejaVu files (the install script's packages).
  const struct {
    std::string_view name;
    bool bold, italic;
    std::string_view font;
  } cases[] = {
      {"Calibri", false, false, "Carlito-Regular.ttf, 14px"},
      {"Calibri", true, false, "Carlito-Bold.ttf, 14px"},
      {"Calibri", false, true, "Carlito-Italic.ttf, 14px"},
      {"Calibri", true, true, "Carlito-BoldItalic.ttf, 14px"},
      {"Arial", true, false, "Carlito-Bold.ttf, 14px"},
      {"Times New Roman", true, false, "LiberationSerif-Regular.ttf, 14px"},
      {"Cambria", false, false, "LiberationSerif-Regular.ttf, 14px"},
      {"Courier New", false, false, "DejaVuSansMono.ttf, 14px"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(font_name(cell_font(c.name, c.bold, c.italic)), c.font) << c.name << " " << c.bold << c.italic;
  }
  const AtlasFontStatus status = atlas_font_status();
  EXPECT_EQ(status.family_files.at("cell-bold"), "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf");
  EXPECT_EQ(status.family_files.at("ui"), kSetupDejaVu);
  EXPECT_EQ(status.family_files.size(), 8u);

  // Carlito has Cyrillic and the euro of its own; the box-drawing line it
  // lacks comes from DejaVu, drawn at Carlito's em on its baseline.
  ImFont* cell = cell_font("Calibri", false, false);
  ASSERT_NE(cell, nullptr);
  for (ImWchar c : {ImWchar(0x0416), ImWchar(0x20AC), ImWchar(0x2211)}) {
    EXPECT_NE(cell->FindGlyphNoFallback(c), nullptr) << std::hex << c;
  }
  ImFont* ui = ImGui::GetIO().Fonts->Fonts[0];
  const ImFontGlyph* bullet = cell->FindGlyphNoFallback(0x2023);  // a triangular bullet, DejaVu's
  const ImFontGlyph* own = ui->FindGlyphNoFallback(0x2023);
  ASSERT_TRUE(bullet != nullptr && own != nullptr);
  // Both fonts are 14 pixels high, Carlito's em 14 pixels, DejaVu's 12.03
  // in the interface font: merged at Carlito's em, DejaVu's bullet is
  // 1.164 times as wide as in the interface font.
  EXPECT_NEAR(bullet->AdvanceX / own->AdvanceX, 2384.0 / 2048, 0.03);
  // A text with a star draws whole in the interface font, which has it
  // from the symbol fonts, as it has a chess knight and a tick.
  for (ImWchar c : {ImWchar(0x2605), ImWchar(0x265E), ImWchar(0x2713), ImWchar(0x2318)}) {
    EXPECT_NE(ui->FindGlyphNoFallback(c), nullptr) << std::hex << c;
  }
  toolkit.frame(InputBatch{}, [] {
    EXPECT_EQ(cell_font_for("Calibri", false, false, "\xE2\x98\x85 5"), nullptr);  // "★ 5": the interface font
    EXPECT_EQ(cell_font_for("Calibri", true, false, "Total"), cell_font("Calibri", true, false));
    // The grid's memo of the cell fonts keeps every text in its family's
    // font, asked in any order (a text its family cannot draw whole after
    // one it can): its painter takes what the family lacks from the
    // interface font character by character, as the printed page does.
    const struct {
      std::string_view name;
      bool bold, italic;
      std::string_view text;
    } asks[] = {{"Calibri", false, false, "Total"},     {"Calibri", false, false, "\xE2\x98\x85 5"},
                {"Calibri", true, false, "Total"},      {"Calibri", false, false, "12.5"},
                {"Courier New", false, false, "x"},     {"Calibri", false, true, "\xD0\x96"},  // Cyrillic, Carlito's own
                {"Calibri", false, false, "\xE2\x98\x85"}, {"Times New Roman", true, false, "Total"}};
    CellFontMemo memo;
    for (int round = 0; round < 2; ++round) {
      for (const auto& a : asks) {
        EXPECT_EQ(memo.font_for(a.name, a.bold, a.italic, a.text), cell_font(a.name, a.bold, a.italic))
            << a.name << " " << a.bold << a.italic << " " << a.text << " round " << round;
      }
    }
  });
  set_loaded_font_families(kept);
}

// The fonts belong to the toolkit's atlas, which goes with its context: a
// later context that never loads our fonts draws cells in its own font
// instead of reaching the freed ones.
TEST(FontSetup, AContextThatIsGoneLeavesNoFontBehind) {
  const std::set<std::string> kept = loaded_font_families();
  {
    HeadlessToolkit loaded(400, 300, false);
    rebuild_toolkit_fonts(FontBuild{});
    ASSERT_NE(cell_font("Calibri", false, false), nullptr);
    ASSERT_NE(interface_family_font("ui"), nullptr);
  }
  HeadlessToolkit plain(400, 300, false);
  EXPECT_EQ(cell_font("Calibri", false, false), nullptr);
  EXPECT_EQ(cell_font("Calibri", true, false), nullptr);
  EXPECT_EQ(interface_family_font("ui"), nullptr);
  plain.frame(InputBatch{}, [] { EXPECT_EQ(cell_font_for("Calibri", false, false, "Total"), nullptr); });
  set_loaded_font_families(kept);
}

// The first atlas is built before the toolkit's context exists, on a worker
// while the window starts: the context made over it draws with it, and the
// first frame, which asks for the same fonts, finds them built.
TEST(FontSetup, AnAtlasBuiltBeforeTheContextServesTheFirstFrame) {
  const std::set<std::string> kept = loaded_font_families();
  ASSERT_EQ(ImGui::GetCurrentContext(), nullptr);
  ImFontAtlas atlas;
  std::thread([&atlas] { build_toolkit_fonts(atlas, FontBuild{}); }).join();
  ASSERT_TRUE(atlas.IsBuilt());
  ImGui::CreateContext(&atlas);
  EXPECT_EQ(ImGui::GetIO().Fonts, &atlas);
  EXPECT_TRUE(atlas_holds(FontBuild{}));
  EXPECT_FALSE(atlas_holds(FontBuild{"ja", {}})) << "another language's fonts are built again";
  EXPECT_NE(interface_family_font("ui"), nullptr);
  ImFont* cell = cell_font("Calibri", false, false);
  ASSERT_NE(cell, nullptr);
  EXPECT_NE(std::find(atlas.Fonts.begin(), atlas.Fonts.end(), cell), atlas.Fonts.end());
  forget_toolkit_fonts();
  ImGui::DestroyContext();
  set_loaded_font_families(kept);
}

// The first of the characters that the interface font does not hold yet,
// 0 when it holds them all. What texts asked the atlas for lasts for the
// process: tests run before in the same process may have asked for some.
ImWchar first_not_held(const ImFont* font, std::initializer_list<ImWchar> candidates) {
  for (const ImWchar c : candidates) {
    if (font->FindGlyphNoFallback(c) == nullptr) return c;
  }
  return 0;
}

// The atlas holds what the interface's texts need and takes any other
// character a text asks for when it is next built: in every font whose
// ranges have it (Cyrillic in the interface font and in Carlito's cells),
// from the script fallbacks too (a Thai letter, a star), never asking
// again for what it holds nor for what no font has.
TEST(FontSetup, TheAtlasTakesEachCharacterWhenATextAsksForIt) {
  const std::set<std::string> kept = loaded_font_families();
  HeadlessToolkit toolkit(400, 300, false);
  rebuild_toolkit_fonts(FontBuild{});
  ASSERT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
  const auto ui = [] { return ImGui::GetIO().Fonts->Fonts[0]; };
  // One character of each kind that no text has asked for yet, the first
  // of its list that the atlas lacks.
  const struct {
    std::string_view kind;
    std::initializer_list<ImWchar> candidates;
    bool in_cells;  // Carlito's own
  } kinds[] = {
      {"Cyrillic", {0x0416, 0x0414, 0x0418, 0x041B, 0x0424, 0x0426, 0x0429, 0x042E, 0x042F}, true},  // Ж Д И Л Ф Ц Щ Ю Я
      {"an arrow", {0x2192, 0x2190, 0x2191, 0x2193, 0x2194, 0x2195}, true},                          // → ← ↑ ↓ ↔ ↕
      {"Thai", {0x0E01, 0x0E02, 0x0E04, 0x0E07, 0x0E08, 0x0E09}, false},                             // ก ข ค ง จ ฉ
      {"a symbol", {0x2605, 0x2606, 0x2660, 0x2663, 0x2665, 0x2666}, false},                         // ★ ☆ ♠ ♣ ♥ ♦
  };
  struct Asked {
    ImWchar c;
    bool in_cells;
  };
  std::vector<Asked> asked;
  std::string text;
  for (const auto& k : kinds) {
    const ImWchar c = first_not_held(ui(), k.candidates);
    ASSERT_NE(c, 0) << "texts of earlier tests asked for every " << k.kind << " character of the list";
    asked.push_back({c, k.in_cells});
    if (!text.empty()) text += ' ';
    core::append_utf8(text, c);
  }
  // What the atlas holds, and what no font has (Tibetan), asks for nothing.
  EXPECT_NE(ui()->FindGlyphNoFallback(0x03A3), nullptr);  // the AutoSum icon's sign
  note_wanted_glyphs("Total \u03A3 \u2026 \u0F40");
  EXPECT_FALSE(atlas_lacks_asked_glyphs());

  note_wanted_glyphs(text);  // "Ж → ก ★" when no test ran before
  EXPECT_TRUE(atlas_lacks_asked_glyphs());
  rebuild_toolkit_fonts(FontBuild{});
  EXPECT_FALSE(atlas_lacks_asked_glyphs());
  ImFont* cell = cell_font("Calibri", false, false);
  ASSERT_NE(cell, nullptr);
  for (const Asked& a : asked) {
    EXPECT_NE(ui()->FindGlyphNoFallback(a.c), nullptr) << std::hex << a.c;
    if (a.in_cells) {
      EXPECT_NE(cell->FindGlyphNoFallback(a.c), nullptr) << std::hex << a.c;
    }
  }
  std::string held;
  core::append_utf8(held, asked.front().c);
  note_wanted_glyphs(held);
  EXPECT_FALSE(atlas_lacks_asked_glyphs()) << "a character held is not asked for again";

  // The interface language's letters are held before its first frame: ř
  // of Czech, or another language's letter when an earlier test held Czech.
  const struct {
    std::string_view language;
    ImWchar letter;
  } languages[] = {{"cs", 0x0159}, {"pt", 0x00E3}, {"es", 0x00F1}, {"de", 0x00DF},
                   {"ru", 0x044B}, {"sr", 0x0111}, {"fr", 0x00E8}};  // ř ã ñ ß ы đ è
  const auto language = std::find_if(std::begin(languages), std::end(languages),
                                     [&](const auto& l) { return ui()->FindGlyphNoFallback(l.letter) == nullptr; });
  ASSERT_NE(language, std::end(languages)) << "earlier tests held the letters of every language of the list";
  hold_language_glyphs(language->language);
  EXPECT_TRUE(atlas_lacks_asked_glyphs()) << language->language;
  rebuild_toolkit_fonts(FontBuild{});
  EXPECT_NE(ui()->FindGlyphNoFallback(language->letter), nullptr) << language->language;
  set_loaded_font_families(kept);
}

}  // namespace
}  // namespace tabloom::gui
