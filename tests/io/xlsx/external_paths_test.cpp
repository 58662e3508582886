// Rebasing the relative paths of kept external-link parts when a workbook is
// saved into another folder: folder splitting under both path styles, the
// relative-target test, the percent escapes and the workbook copy.
#include "io/xlsx/preserve/internal/external_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "io/xlsx/preserve/internal/passthrough.h"

namespace tabloom::io::xlsx {
namespace external_paths_test {
namespace {

const PathFolder kOld{"C:\\", {"A", "B"}};

TEST(FolderComponents, SplitsUnderEachPathStyle) {
  struct Case {
    const char* path;
    PathStyle style;
    std::optional<PathFolder> folder;
  };
  const Case cases[] = {
      {"C:\\A\\B\\book.xlsx", PathStyle::Windows, kOld},
      {"C:/A/./x/../B/book.xlsx", PathStyle::Windows, kOld},
      {"\\\\server\\share\\Team\\book.xlsx", PathStyle::Windows, PathFolder{"\\\\server\\share\\", {"Team"}}},
      {"D:book.xlsx", PathStyle::Windows, PathFolder{"D:", {}}},
      {"C:\\", PathStyle::Windows, std::nullopt},
      {"/home/u/My Docs/book.xlsx", PathStyle::Posix, PathFolder{"/", {"home", "u", "My Docs"}}},
      {"book.xlsx", PathStyle::Posix, PathFolder{"", {}}},
      {"/", PathStyle::Posix, std::nullopt},
      {"", PathStyle::Posix, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(folder_components(c.path, c.style), c.folder) << c.path;
}

TEST(RelativeTargets, SchemesDrivesAndRootsAreNotRelative) {
  for (const char* t : {"Data\\prices.xlsx", "../x.xlsx", "1c:/x", "a b:c", "my file.xlsx"}) {
    EXPECT_TRUE(is_relative_target(t)) << t;
  }
  for (const char* t :
       {"", "/x.xlsx", "a:b/c", "\\\\srv\\x.xlsx", "C:\\x.xlsx", "file:///C:/x.xlsx", "https://e.com/x"}) {
    EXPECT_FALSE(is_relative_target(t)) << t;
  }
}

TEST(PercentEscapes, DecodeOnlyValidEscapesAndEncodeUnsafeAscii) {
  EXPECT_EQ(percent_decode("a%20b%2x%"), "a b%2x%");
  EXPECT_EQ(percent_decode("bad%FF"), "bad%FF");
  EXPECT_EQ(percent_decode("caf%C3%A9"), "caf\xC3\xA9");
  EXPECT_EQ(percent_encode_path("My Docs/a#b~(1)+\xC3\xA9"), "My%20Docs%2Fa%23b~(1)+\xC3\xA9");
}

TEST(RebaseExternalPath, RelativeWithinOneRootElseAFileUri) {
  struct Case {
    const char* target;
    PathFolder new_folder;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Data\\prices.xlsx", {"C:\\", {"A", "C"}}, "../B/Data/prices.xlsx"},
      {"Data\\prices.xlsx", {"c:\\", {"A", "B", "Sub"}}, "../Data/prices.xlsx"},
      {"Data\\prices.xlsx", {"D:\\", {"X"}}, "file:///C:\\A\\B\\Data\\prices.xlsx"},
      {"../../../up.xlsx", {"C:\\", {"Z"}}, std::nullopt},
      {"My%20Files/p.xlsx", {"C:\\", {"Q"}}, "../A/B/My%20Files/p.xlsx"},
      {"C:\\abs.xlsx", {"C:\\", {"Q"}}, std::nullopt},
      {"\\rooted.xlsx", {"C:\\", {"Q"}}, std::nullopt},
      {"..", {"C:\\", {"Q"}}, "../A"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rebase_external_path(c.target, kOld, c.new_folder), c.expected) << c.target;
  // A folder name with a space is written escaped.
  EXPECT_EQ(rebase_external_path("p.xlsx", PathFolder{"/", {"My Docs"}}, PathFolder{"/", {"Other"}}),
            "../My%20Docs/p.xlsx");
  EXPECT_EQ(rebase_external_path("p.xlsx", PathFolder{"/", {"a"}}, PathFolder{"", {"b"}}),
            "file:///a/p.xlsx");
}

model::Workbook linked_workbook(std::string_view target) {
  Relationship path_rel;
  path_rel.id = "rId1";
  path_rel.type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLinkPath";
  path_rel.kind = "externalLinkPath";
  path_rel.target = std::string(target);
  path_rel.raw_target = std::string(target);
  path_rel.external = true;
  Relationship other = path_rel;
  other.id = "rId2";
  other.kind = "hyperlink";
  PassthroughPart part;
  part.name = "xl/externalLinks/externalLink1.xml";
  part.relationships = {path_rel, other};
  Passthrough kept;
  kept.parts.push_back(part);
  model::Workbook workbook;
  workbook.preserved_parts = std::make_shared<const Passthrough>(std::move(kept));
  workbook.absolute_path = "/data/A/B/book.xlsx";
  return workbook;
}

TEST(RebaseExternalLinkPaths, CopiesTheWorkbookOnlyWhenATargetChanges) {
  const model::Workbook workbook = linked_workbook("Data/prices.xlsx");
  EXPECT_FALSE(rebase_external_link_paths(workbook, "/data/A/B/copy.xlsx", PathStyle::Posix).has_value());
  const auto moved = rebase_external_link_paths(workbook, "/data/A/C/copy.xlsx", PathStyle::Posix);
  ASSERT_TRUE(moved.has_value());
  const Passthrough* kept = passthrough_of(moved->preserved_parts);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->parts[0].relationships[0].target, "../B/Data/prices.xlsx");
  EXPECT_EQ(kept->parts[0].relationships[1].target, "Data/prices.xlsx") << "other kinds stay";
  EXPECT_EQ(passthrough_of(workbook.preserved_parts)->parts[0].relationships[0].target, "Data/prices.xlsx");

  EXPECT_FALSE(
      rebase_external_link_paths(linked_workbook("https://e.com/p.xlsx"), "/x/y.xlsx", PathStyle::Posix)
          .has_value());
  model::Workbook unsaved = linked_workbook("Data/prices.xlsx");
  unsaved.absolute_path.reset();
  EXPECT_FALSE(rebase_external_link_paths(unsaved, "/x/y.xlsx", PathStyle::Posix).has_value());
}

}  // namespace
}  // namespace external_paths_test
}  // namespace tabloom::io::xlsx
