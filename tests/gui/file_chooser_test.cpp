// The program's own file chooser without a window: what a folder lists for
// a file type, the path a typed name leads to, and OK's refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gui/file_chooser_paths.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

TEST(FileChooser, AFolderListsItsSubfoldersThenTheFilesOfTheType) {
  const test::ScratchDir dir("chooser-list");
  std::filesystem::create_directories(dir.path() / "zeta");
  std::filesystem::create_directories(dir.path() / "Alpha");
  std::filesystem::create_directories(dir.path() / ".hidden");
  for (const char* name : {"b.xlsx", "A.XLSX", "notes.txt", "picture.png", ".secret.xlsx", "noext"}) {
    std::ofstream(dir.path() / name) << "x";
  }
  const std::vector<ChooserEntry> workbooks = chooser_entries(dir.str(), {"xlsx", "csv"});
  const std::vector<ChooserEntry> want{{"Alpha", true}, {"zeta", true}, {"A.XLSX", false}, {"b.xlsx", false}};
  EXPECT_EQ(workbooks, want);
  EXPECT_EQ(chooser_entries(dir.str(), {}).size(), 7u);  // every file and folder not starting with a dot
  EXPECT_TRUE(chooser_entries(dir.str("missing"), {"xlsx"}).empty());
}

TEST(FileChooser, TheTypedNameLeadsToAPathInTheFolderOrWhereItSays) {
  struct Case {
    std::string_view typed, extension, want;
  };
  const Case cases[] = {
      {"Sales", "xlsx", "/home/ana/Sales.xlsx"},
      {"Sales.csv", "xlsx", "/home/ana/Sales.csv"},  // a typed extension stays
      {"sub/../Q1", "xlsx", "/home/ana/Q1.xlsx"},
      {"/tmp/x.xlsx", "xlsx", "/tmp/x.xlsx"},
      {"report", "", "/home/ana/report"},  // opening adds nothing
  };
  for (const Case& c : cases) {
    core::Result<std::string> path = chooser_target("/home/ana", c.typed, c.extension);
    ASSERT_TRUE(path.ok()) << c.typed;
    EXPECT_EQ(path.value(), c.want) << c.typed;
  }
  for (std::string_view bad : {std::string_view(""), std::string_view("a\0b", 3), std::string_view("\xff\xfe"),
                               std::string_view("sub/")}) {
    EXPECT_FALSE(chooser_target("/home/ana", bad, "xlsx").ok()) << bad;
  }
}

}  // namespace
}  // namespace tabloom::gui
