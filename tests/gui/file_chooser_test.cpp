// The program's own file chooser without a window: what a folder lists for
// a file type, the path a typed name leads to, and OK's refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "gui/dialogs/file_chooser/internal/state.h"
#include "gui/dialogs/file_chooser/file_chooser_paths.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

TEST(FileChooser, AFolderListsItsSubfoldersThenTheFilesOfTheType) {
  const test::ScratchDir dir("chooser-list");
  std::filesystem::create_directories(dir.path() / "zeta");
  std::filesystem::create_directories(dir.path() / "Alpha");
  std::filesystem::create_directories(dir.path() / ".hidden");
  // "A.XLSX" shows that the type is matched whatever its case, and ".secret.xlsx" that a leading
  // dot hides a file even when its type fits.
  for (const char* name : {"b.xlsx", "A.XLSX", "notes.txt", "picture.png", ".secret.xlsx", "noext"}) {
    std::ofstream(dir.path() / name) << "x";
  }
  const std::vector<ChooserEntry> workbooks = chooser_entries(dir.str(), {"xlsx", "csv"});
  std::vector<std::pair<std::string, bool>> listed;
  for (const ChooserEntry& e : workbooks) listed.emplace_back(e.name, e.folder);
  // The flag is compared along with the name, so this checks order and kind together. The folders
  // are listed although they match neither extension.
  const std::vector<std::pair<std::string, bool>> want{{"Alpha", true}, {"zeta", true}, {"A.XLSX", false}, {"b.xlsx", false}};
  EXPECT_EQ(listed, want);
  // Each file with its size and when it was written.
  ASSERT_EQ(workbooks.size(), 4u);
  // Entry 3 is b.xlsx, which holds the single byte "x". The size check above has to be an ASSERT,
  // or a shorter list would be read past its end.
  EXPECT_EQ(workbooks[3].size, 1u);
  EXPECT_GT(workbooks[3].modified, 1'700'000'000);
  // An empty type list filters nothing: Alpha and zeta, plus b.xlsx, A.XLSX, notes.txt,
  // picture.png and noext, make seven.
  EXPECT_EQ(chooser_entries(dir.str(), {}).size(), 7u);  // every file and folder not starting with a dot
  // A folder that cannot be found gives an empty list, not an exception.
  EXPECT_TRUE(chooser_entries(dir.str("missing"), {"xlsx"}).empty());
}

TEST(FileChooser, TheTypedNameLeadsToAPathInTheFolderOrWhereItSays) {
  struct Case {
    std::string_view typed, extension, want;
  };
  // The folder is where a relative name starts and an absolute one ignores it. "sub/.." is folded
  // away in the text of the path, and the extension is added just to a name without one.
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
  // The length 3 is given because a string_view made from the bare literal would stop at the zero
  // byte and become the valid name "a". "\xff\xfe" is not UTF-8, and "sub/" names a folder but no
  // file.
  for (std::string_view bad : {std::string_view(""), std::string_view("a\0b", 3), std::string_view("\xff\xfe"),
                               std::string_view("sub/")}) {
    EXPECT_FALSE(chooser_target("/home/ana", bad, "xlsx").ok()) << bad;
  }
}

TEST(FileChooser, TheListSortsByAColumnWithFoldersFirst) {
  // The figures give a different file order for each column: by size c, b, a; by newest first b,
  // c, a. A plain name sort would put Old at opposite ends in the two directions, so the two name
  // cases together prove that folders stay first.
  const std::vector<ChooserEntry> entries{{"b.xlsx", false, 3000, 30}, {"Old", true, 0, 50}, {"a.xlsx", false, 900'000, 10},
                                          {"c.xlsx", false, 10, 20}};
  struct Case {
    ChooserSort by;
    bool descending;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {ChooserSort::Name, false, {"Old", "a.xlsx", "b.xlsx", "c.xlsx"}},
      {ChooserSort::Name, true, {"Old", "c.xlsx", "b.xlsx", "a.xlsx"}},
      {ChooserSort::Size, false, {"Old", "c.xlsx", "b.xlsx", "a.xlsx"}},
      {ChooserSort::Modified, true, {"Old", "b.xlsx", "c.xlsx", "a.xlsx"}},
  };
  for (const Case& c : cases) {
    // The sort works in place, so each case starts from a fresh copy in the same mixed order.
    std::vector<ChooserEntry> sorted = entries;
    sort_chooser_entries(sorted, c.by, c.descending);
    std::vector<std::string> names;
    for (const ChooserEntry& e : sorted) names.push_back(e.name);
    EXPECT_EQ(names, c.want) << static_cast<int>(c.by) << c.descending;
  }
  // A file of a few bytes shows as 1 KB, not 0 KB.
  EXPECT_EQ(chooser_size_text(10), "1 KB");
  // Units are steps of 1024: 5,400,000 / 1,048,576 is about 5.15, shown as 5.1, where steps of
  // 1000 would give 5.4. The figure and its template come apart here; chooser_size_text returns
  // them joined.
  EXPECT_EQ(chooser_size(5'400'000).figure, "5.1");
  EXPECT_EQ(chooser_size(5'400'000).unit_template, "{size} MB");
  EXPECT_EQ(chooser_size_text(3000), "3 KB");
  EXPECT_EQ(chooser_size_text(5'400'000), "5.1 MB");
  EXPECT_EQ(chooser_time_text(0), "");
}

TEST(FileChooser, ItStartsInTheFolderLastUsedElseTheDocumentsFolder) {
  const test::ScratchDir dir("chooser-places");
  const std::filesystem::path home = dir.path() / "home";
  std::filesystem::create_directories(home / "Documents");
  std::filesystem::create_directories(home / "Desktop");
  std::filesystem::create_directories(dir.path() / "work");
  const char* old_home = std::getenv("HOME");
  // Copied because setenv may invalidate what getenv returned. Afterwards old_home serves just to
  // tell whether the variable was set.
  const std::string kept_home = old_home != nullptr ? old_home : "";
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  const std::string kept_config = old_config != nullptr ? old_config : "";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
  // The config folder does not exist yet, so no user-dirs.dirs can name another documents folder.
  EXPECT_EQ(chooser_start_folder({}), (home / "Documents").string());
  // A folder that no longer exists is passed over.
  EXPECT_EQ(chooser_start_folder({(dir.path() / "gone").string(), (dir.path() / "work").string()}),
            (dir.path() / "work").string());
  std::vector<std::string> recent;
  remember_chooser_folder(recent, (dir.path() / "work").string());
  remember_chooser_folder(recent, (home / "Documents").string());
  // Using work again moves it to the front instead of listing it twice.
  remember_chooser_folder(recent, (dir.path() / "work").string());
  EXPECT_EQ(recent, (std::vector<std::string>{(dir.path() / "work").string(), (home / "Documents").string()}));
  const std::vector<ChooserPlace> places = chooser_places(recent);
  // Documents is among the recent folders too but appears once, under its own name; work, which is
  // none of the named places, follows them.
  const std::vector<ChooserPlace> want{{"Home", home.string()},
                                       {"Documents", (home / "Documents").string()},
                                       {"Desktop", (home / "Desktop").string()},
                                       {"", (dir.path() / "work").string()}};
  EXPECT_EQ(places, want);
  // The desktop's own name for the documents folder comes first.
  std::filesystem::create_directories(dir.path() / "config");
  // Documents still exists beside it, so the name in the file has to win over a folder that would
  // do as well.
  std::filesystem::create_directories(home / "Dokumente");
  // $HOME is written literally, so reading the file has to expand it, and skip the comment line
  // before it.
  std::ofstream(dir.path() / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                          << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  EXPECT_EQ(documents_folder(), (home / "Dokumente").string());
  // A variable that was unset is unset again, as an empty one is not the same. The checks above
  // are EXPECTs, so a failed one still reaches these lines.
  if (old_home != nullptr) ::setenv("HOME", kept_home.c_str(), 1); else ::unsetenv("HOME");
  if (old_config != nullptr) ::setenv("XDG_CONFIG_HOME", kept_config.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
}

TEST(FileChooser, ANewFileTypeChangesTheTypedExtension) {
  const std::vector<std::string> known{"xlsx", "csv", "html", "pdf"};
  struct Case {
    std::string_view typed, extension, want;
  };
  // Just the last extension is replaced, whatever its case, and only if it is one of the known
  // types: "Q1.report.XLSX" keeps ".report".
  const Case cases[] = {
      {"Book1.xlsx", "csv", "Book1.csv"},
      {"Q1.report.XLSX", "pdf", "Q1.report.pdf"},
      {"notes.txt", "csv", "notes.txt"},  // not a name of these types: kept as typed
      {"Sales", "csv", "Sales"},          // no extension: OK adds the type's
  };
  for (const Case& c : cases) EXPECT_EQ(name_for_type(c.typed, known, c.extension), c.want) << c.typed;
  // Save As: the chosen type renames the typed name and is the format saved.
  FileChooserDialog save;
  save.purpose = "save";
  save.name = "Sales.xlsx";
  save.filters = {{"Workbook (.xlsx)", {"xlsx"}}, {"CSV UTF-8 (.csv)", {"csv"}}};
  chooser_choose_filter(save, 1);
  EXPECT_EQ(save.name, "Sales.csv");
  EXPECT_EQ(save.format, "csv");
  EXPECT_EQ(chooser_filter_extensions(save), std::vector<std::string>{"csv"});
  // Opening keeps the name as typed.
  FileChooserDialog open = save;
  open.purpose = "open";
  // Starts on CSV so that choosing filter 0 is a real change; with the purpose "save" it would
  // turn the name back into Sales.xlsx.
  open.filter = 1;
  chooser_choose_filter(open, 0);
  EXPECT_EQ(open.name, "Sales.csv");
}

}  // namespace
}  // namespace tabloom::gui
