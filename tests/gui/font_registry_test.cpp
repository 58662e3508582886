// The font-family registry: picker names before and after the scan, the face
// chosen for each style, registration of a family's files, the loaded set.
#include "gui/chrome/fonts/internal/font_registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <memory>

#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

// Installed names are compared with the built-in ones and with each other ignoring case. The test
// needs the state before the result is set as well as after it, so the order of its steps matters.
TEST(FontRegistry, PickerOffersBuiltInNamesThenInstalledOnesOnce) {
  // The scan's result is set once per process (ctest runs each test alone).
  if (font_scan_done()) GTEST_SKIP() << "another test of this process set the installed families";
  EXPECT_EQ(font_name_choices(), builtin_font_names());
  EXPECT_TRUE(installed_names_for({"Arial"}).empty());
  // "arial" differs from a built-in name only in case, so it adds no entry to the picker. "alpha"
  // and "ALPHA" are one name, and the first spelling given stands. The new names follow the
  // built-in ones in alphabetical order, although "Zeta Sans" is handed over first.
  set_installed_font_families({{"Zeta Sans", {{"/nowhere/z.ttf", 0, 400, false}}},
                               {"arial", {{"/nowhere/a.ttf", 0, 400, false}}},
                               {"alpha", {{"/nowhere/b.ttf", 1, 700, true}, {"/nowhere/b.ttf", 0, 400, false}}},
                               {"ALPHA", {{"/nowhere/c.ttf", 0, 400, false}}}});
  ASSERT_TRUE(font_scan_done());
  std::vector<std::string> want = builtin_font_names();
  want.push_back("alpha");
  want.push_back("Zeta Sans");
  EXPECT_EQ(font_name_choices(), want);
  // The answer uses the installed spelling and keeps the order of the request. "ARIAL" and "Arial"
  // both find "arial", which is listed once, and "Missing" is dropped without an error.
  EXPECT_EQ(installed_names_for({"ARIAL", "zeta sans", "Missing", "Arial"}),
            (std::vector<std::string>{"arial", "Zeta Sans"}));
  // Two faces, not three: the file under "ALPHA" is not merged into the family that came first.
  const std::vector<FontFace> faces = installed_family_faces("Alpha");
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces.front().weight, 400);  // sorted by weight
}

TEST(FontRegistry, TheScanTellsWhoWaitsForItsEnd) {
  // The callback shares ownership of the promise, so the promise stays alive even if the wait
  // below times out and the test returns before the scan ends.
  auto ended = std::make_shared<std::promise<bool>>();
  std::future<bool> end = ended->get_future();
  start_font_scan([ended] { ended->set_value(font_scan_done()); });
  ASSERT_EQ(end.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(end.get());  // the families are there when the waiter runs
  // Once they are, a waiter runs at once.
  bool ran = false;
  // The flag is read straight after the call with no wait, so this holds only if the waiter runs
  // before start_font_scan returns.
  start_font_scan([&ran] { ran = true; });
  EXPECT_TRUE(ran);
}

// A face matching both weight and slant wins. When there is none, a bold italic request settles
// for the upright bold.
TEST(FontRegistry, FaceForEachStyle) {
  const FontFace regular{"r", 0, 400, false}, italic{"i", 0, 400, true}, bold{"b", 0, 700, false},
      bold_italic{"bi", 0, 700, true}, light{"l", 0, 300, false};
  // The light face stands first, so a choice that took the first upright face would give weight
  // 300 for plain text instead of the regular 400.
  const std::vector<FontFace> all = {light, regular, italic, bold, bold_italic};
  EXPECT_EQ(pick_font_face(all, true, true), bold_italic);
  EXPECT_EQ(pick_font_face(all, true, false), bold);
  EXPECT_EQ(pick_font_face(all, false, true), italic);
  EXPECT_EQ(pick_font_face(all, false, false), regular);
  EXPECT_EQ(pick_font_face({light, bold}, true, true), bold);  // bold upright stands in
  EXPECT_EQ(pick_font_face({light}, false, true), light);      // the first face at last
  EXPECT_FALSE(pick_font_face({}, false, false).has_value());
  // The two letters at the end of the key are weight and slant: "b" or "n", then "i" or "n". Plain
  // weight in italic is therefore "ni".
  EXPECT_EQ(font_family_key("Times New Roman", false, true), "fnt:Times New Roman:ni");
}

TEST(FontRegistry, RegistrationLoadsReadableFilesWithTheInterfaceFallback) {
  test::ScratchDir dir("fonts");
  const std::string bold_path = dir.str("OnlyBold.ttf");
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // registration reads it.
  std::ofstream(bold_path) << "font bytes";
  FontDefinitions defs;
  defs.proportional = {"ui"};
  // One bold face has to serve all four styles. Each style gets its own key, but all of them point
  // at the same source entry, so the file's bytes are held once.
  const std::vector<std::string> keys = register_font_family(defs, "Only", {{bold_path, 0, 700, false}});
  EXPECT_EQ(keys, (std::vector<std::string>{"fnt:Only:nn", "fnt:Only:bn", "fnt:Only:ni", "fnt:Only:bi"}));
  for (const std::string& k : keys) {
    // The family's own file comes before "ui", so the interface font only fills in characters the
    // file lacks.
    EXPECT_EQ(defs.families[k], (std::vector<std::string>{"fnt-src:Only:OnlyBold.ttf:0", "ui"}));
  }
  ASSERT_EQ(defs.data.size(), 1u);
  EXPECT_EQ(*defs.data.begin()->second.bytes, "font bytes");
  FontDefinitions none;
  // A family whose file can't be read yields no keys and leaves the definitions without a family
  // entry, so no style name points at absent data.
  EXPECT_TRUE(register_font_family(none, "Gone", {{dir.str("missing.ttf"), 0, 400, false}}).empty());
  EXPECT_TRUE(none.families.empty());
}

// A workbook may name any number of installed families: the atlas takes
// at most so many, and none whose files would pass the bytes allowed.
TEST(FontRegistry, AWorkbooksFamiliesAreCappedInCountAndBytes) {
  test::ScratchDir dir("capped-fonts");
  // The transparent comparator lets the lookup below search by string_view without building a
  // string.
  std::map<std::string, std::vector<FontFace>, std::less<>> faces;
  const auto family = [&](const std::string& name, std::size_t kib) {
    const std::string path = dir.str(name + ".ttf");
    std::ofstream(path, std::ios::binary) << std::string(kib * 1024, 'x');
    faces[name] = {{path, 0, 400, false}};
  };
  std::vector<std::string> forty;
  // Forty names exceed the default count of 32, while their 40 files of 10 KiB come to just 400
  // KiB.
  for (int i = 0; i < 40; ++i) {
    forty.push_back("F" + std::to_string(100 + i));
    family(forty.back(), 10);
  }
  family("Big", 900);
  family("Small", 100);
  const auto lookup = [&faces](std::string_view name) {
    const auto found = faces.find(name);
    return found == faces.end() ? std::vector<FontFace>() : found->second;
  };
  struct Case {
    const char* name;
    std::vector<std::string> names;
    WorkbookFontLimits limits;
    std::vector<std::string> taken;
  };
  // With 512 KiB allowed, Big's 900 is passed over, then Small's 100 and F100's 10 make 110 and
  // fit. With 100 KiB allowed, Small fills the limit exactly and is taken, and F100 would pass it.
  // Names without faces use up no place, so a limit of two still reaches F101.
  const Case cases[] = {
      {"forty names, five taken", forty, {5, 1u << 30}, {"F100", "F101", "F102", "F103", "F104"}},
      {"the default count", forty, {}, std::vector<std::string>(forty.begin(), forty.begin() + 32)},
      {"a family past the bytes is passed over, a smaller one after it taken", {"Big", "Small", "F100"},
       {32, 512 * 1024}, {"Small", "F100"}},
      {"exactly the bytes allowed", {"Small", "F100"}, {32, 100 * 1024}, {"Small"}},
      {"names with no installed faces do not count", {"Gone", "F100", "Missing", "F101", "F102"}, {2, 1u << 30},
       {"F100", "F101"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontDefinitions defs;
    defs.proportional = {"ui"};
    EXPECT_EQ(register_workbook_families(defs, c.names, c.limits, lookup), c.taken);
    EXPECT_EQ(defs.families.size(), 4 * c.taken.size());  // four styles each, nothing of the others
    EXPECT_EQ(defs.data.size(), c.taken.size());
  }
}

// A new set replaces the old one instead of adding to it. Names here must match in case, unlike in
// the picker's lookups.
TEST(FontRegistry, LoadedFamiliesAreReplacedAsAWhole) {
  set_loaded_font_families({"Arial", "Calibri"});
  EXPECT_TRUE(is_font_family_loaded("Arial"));
  EXPECT_FALSE(is_font_family_loaded("arial"));
  set_loaded_font_families({"Calibri"});
  EXPECT_FALSE(is_font_family_loaded("Arial"));
}

}  // namespace
}  // namespace tabloom::gui
