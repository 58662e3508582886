// Every project include of every source under src/ and apps/ names a module
// that the including module may use; a module never includes one above it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---- the layering table, read from ARCHITECTURE.md ----

// The names in backticks of a table cell, a trailing "/" dropped.
std::vector<std::string> backticked(const std::string& cell) {
  std::vector<std::string> names;
  std::size_t at = cell.find('`');
  while (at != std::string::npos) {
    const std::size_t close = cell.find('`', at + 1);
    if (close == std::string::npos) break;
    std::string name = cell.substr(at + 1, close - at - 1);
    if (!name.empty() && name.back() == '/') name.pop_back();
    names.push_back(name);
    at = cell.find('`', close + 1);
  }
  return names;
}

// The cells of a Markdown table row ("| a | b |" gives "a", "b").
std::vector<std::string> table_cells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t at = line.find('|');
  while (at != std::string::npos) {
    const std::size_t next = line.find('|', at + 1);
    if (next == std::string::npos) break;
    cells.push_back(line.substr(at + 1, next - at - 1));
    at = next;
  }
  return cells;
}

// The first table whose header is "| module | stands on |" (or another word
// than "module" for the first column: the desktop program's table says
// "folder"): each row names modules in backticks in its first cell and, in
// its second cell before the first ":", the modules they stand on (a module
// name in backticks; other words are prose). A module may include what it
// stands on and everything below that.
std::map<std::string, std::set<std::string>> read_layers(std::istream& in, const std::string& first_column = "module") {
  std::vector<std::pair<std::vector<std::string>, std::string>> rows;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    const auto cells = table_cells(line);
    if (!inside) {
      inside = cells.size() >= 2 && cells[0].find(first_column) != std::string::npos &&
               cells[1].find("stands on") != std::string::npos;
      continue;
    }
    if (cells.size() < 2) break;  // the table ended
    if (cells[0].find("---") != std::string::npos) continue;
    const std::string below = cells[1].substr(0, cells[1].find(':'));
    rows.push_back({backticked(cells[0]), below});
  }
  std::set<std::string> modules;
  for (const auto& [names, unused] : rows) modules.insert(names.begin(), names.end());
  std::map<std::string, std::set<std::string>> direct;
  for (const auto& [names, below] : rows) {
    std::set<std::string> stands_on;
    for (const std::string& name : backticked(below))
      if (modules.count(name)) stands_on.insert(name);
    for (const std::string& name : names) direct[name] = stands_on;
  }
  // Everything below, by walking down with an explicit stack; a cycle stops
  // the walk (the cycle test reports it).
  std::map<std::string, std::set<std::string>> table;
  for (const auto& [name, unused] : direct) {
    std::set<std::string>& all = table[name];
    std::vector<std::string> stack(direct[name].begin(), direct[name].end());
    while (!stack.empty()) {
      const std::string next = stack.back();
      stack.pop_back();
      if (next == name || !all.insert(next).second) continue;
      for (const std::string& more : direct[next]) stack.push_back(more);
    }
  }
  return table;
}

// What each module may include besides itself: ARCHITECTURE.md's table.
const std::map<std::string, std::set<std::string>>& allowed() {
  static const std::map<std::string, std::set<std::string>> table = [] {
    std::ifstream in(fs::path(YXO_SOURCE_ROOT) / "ARCHITECTURE.md");
    return read_layers(in);
  }();
  return table;
}

// The first folder of an include of one of our modules: "model/sheet.h" and
// <model/sheet.h> give model; a library's header (<gtest/gtest.h>) gives "".
std::string included_module(const std::string& line) {
  const bool quoted = line.rfind("#include \"", 0) == 0;
  if (!quoted && line.rfind("#include <", 0) != 0) return "";
  const std::size_t start = std::string("#include \"").size();
  const std::size_t slash = line.find('/', start);
  const std::size_t close = line.find(quoted ? '"' : '>', start);
  if (slash == std::string::npos || slash > close) return "";
  std::string name = line.substr(start, slash - start);
  if (!quoted && !allowed().count(name)) return "";
  return name;
}

struct Violation {
  std::string file;
  int line;
  std::string module;
};

std::vector<Violation> violations_under(const fs::path& folder, const std::string& module) {
  std::vector<Violation> found;
  const auto& permitted = allowed().at(module);
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
      ++number;
      const std::string used = included_module(text);
      if (used.empty() || used == module || permitted.count(used)) continue;
      // apps/ include their own headers by folder-relative names.
      if (module == "apps" && !allowed().count(used)) continue;
      found.push_back({entry.path().lexically_relative(YXO_SOURCE_ROOT).string(), number, used});
    }
  }
  return found;
}

TEST(Layering, EveryModuleIncludesOnlyModulesBelowIt) {
  const fs::path root(YXO_SOURCE_ROOT);
  std::vector<Violation> all;
  for (const auto& entry : fs::directory_iterator(root / "src")) {
    if (!entry.is_directory()) continue;
    const std::string module = entry.path().filename().string();
    ASSERT_TRUE(allowed().count(module)) << "src/" << module << " has no row in the layering table";
    for (Violation& v : violations_under(entry.path(), module)) all.push_back(std::move(v));
  }
  for (Violation& v : violations_under(root / "apps", "apps")) all.push_back(std::move(v));
  std::ostringstream report;
  for (const Violation& v : all) report << v.file << ":" << v.line << " includes " << v.module << "/\n";
  EXPECT_TRUE(all.empty()) << report.str();
}

// The module whose internal header a quoted include names ("engine/edit/internal/edit.h"
// gives engine), or "" for a public header or another kind of include.
std::string internal_header_module(const std::string& line) {
  const std::string module = included_module(line);
  if (module.empty() || line.find("/internal/") == std::string::npos) return "";
  return module;
}

// A module's internal headers are its own: only its sources and its tests
// (tests/<module>/) include them; other modules, the programs, other modules'
// tests, benchmarks and fuzz targets go through its public headers.
TEST(Layering, InternalHeadersStayInsideTheirModule) {
  const fs::path root(YXO_SOURCE_ROOT);
  std::ostringstream report;
  for (const char* top : {"src", "tests", "apps", "bench", "fuzz"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      const fs::path relative = entry.path().lexically_relative(root);
      auto part = relative.begin();
      const std::string first = part->string();
      ++part;
      // The module a file of src/ or tests/ belongs to; apps, bench and fuzz belong to none.
      const std::string owner =
          (first == "src" || first == "tests") && part != relative.end() ? part->string() : "";
      std::ifstream in(entry.path());
      std::string text;
      int number = 0;
      while (std::getline(in, text)) {
        ++number;
        const std::string used = internal_header_module(text);
        if (!used.empty() && used != owner)
          report << relative.string() << ":" << number << " " << text << "\n";
      }
    }
  }
  EXPECT_TRUE(report.str().empty()) << report.str();
}

// What a public header includes is public too: a header outside internal/
// folders never includes an internal one, so nothing internal reaches another
// module through a public header.
TEST(Layering, PublicHeadersIncludeNoInternalHeader) {
  const fs::path root(YXO_SOURCE_ROOT);
  std::ostringstream report;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".h") continue;
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    if (relative.find("/internal/") != std::string::npos) continue;
    std::ifstream in(entry.path());
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
      ++number;
      if (!internal_header_module(text).empty()) report << relative << ":" << number << " " << text << "\n";
    }
  }
  EXPECT_TRUE(report.str().empty()) << report.str();
}

// The modules a module's sources include, besides itself.
std::set<std::string> modules_included_by(const fs::path& folder, const std::string& module) {
  std::set<std::string> used;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string text;
    while (std::getline(in, text)) {
      const std::string name = included_module(text);
      if (!name.empty() && name != module && allowed().count(name)) used.insert(name);
    }
  }
  return used;
}

// The yxo_<module> names of the DEPS list of `yxo_module(<module> DEPS ...)`,
// or of `set(yxo_<module>_deps ...)` for a module built as more than one
// library over the same list.
std::set<std::string> declared_deps(const fs::path& cmake_file, const std::string& module) {
  std::ifstream in(cmake_file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::set<std::string> deps;
  std::string opener = "yxo_module(" + module;
  std::size_t start = all.find(opener);
  if (start == std::string::npos) {
    opener = "set(yxo_" + module + "_deps";
    start = all.find(opener);
  }
  if (start == std::string::npos) return deps;
  const std::size_t end = all.find(')', start);
  std::istringstream words(all.substr(start, end - start));
  std::string word;
  while (words >> word) {
    if (word.rfind("yxo_", 0) == 0 && word != opener) deps.insert(word.substr(4));
  }
  return deps;
}

// Each module's DEPS list names exactly the modules its sources include.
TEST(Layering, DependencyListsNameWhatTheSourcesInclude) {
  const fs::path root(YXO_SOURCE_ROOT);
  std::ostringstream report;
  for (const auto& entry : fs::directory_iterator(root / "src")) {
    if (!entry.is_directory() || !fs::exists(entry.path() / "CMakeLists.txt")) continue;
    const std::string module = entry.path().filename().string();
    const std::set<std::string> used = modules_included_by(entry.path(), module);
    const std::set<std::string> deps = declared_deps(entry.path() / "CMakeLists.txt", module);
    for (const std::string& name : used)
      if (!deps.count(name)) report << "src/" << module << " includes " << name << "/ but does not declare yxo_" << name << "\n";
    for (const std::string& name : deps)
      if (!used.count(name)) report << "src/" << module << " declares yxo_" << name << " but includes nothing of it\n";
  }
  EXPECT_TRUE(report.str().empty()) << report.str();
}

TEST(Layering, TheTableHasNoCycle) {
  // Depth-first over the table with colours; a grey module met again is a cycle.
  std::map<std::string, int> colour;
  std::vector<std::pair<std::string, bool>> stack;
  for (const auto& [start, unused] : allowed()) {
    if (colour[start] != 0) continue;
    stack.push_back({start, false});
    while (!stack.empty()) {
      auto [module, done] = stack.back();
      stack.pop_back();
      if (done) {
        colour[module] = 2;
        continue;
      }
      if (colour[module] == 2) continue;
      colour[module] = 1;
      stack.push_back({module, true});
      for (const std::string& below : allowed().at(module)) {
        ASSERT_NE(colour[below], 1) << "cycle through " << module << " and " << below;
        if (colour[below] == 0) stack.push_back({below, false});
      }
    }
  }
}

TEST(Layering, IncludedModuleReadsTheFirstFolder) {
  EXPECT_EQ(included_module("#include \"model/sheet.h\""), "model");
  EXPECT_EQ(included_module("#include \"local.h\""), "");
  EXPECT_EQ(included_module("#include <gtest/gtest.h>"), "");
  EXPECT_EQ(included_module("#include <engine/engine.h>"), "engine");
  EXPECT_EQ(included_module("// #include \"engine/engine.h\""), "");
  EXPECT_EQ(internal_header_module("#include \"engine/edit/internal/edit.h\""), "engine");
  EXPECT_EQ(internal_header_module("#include \"engine/engine.h\""), "");
  EXPECT_EQ(internal_header_module("#include <internal/x.h>"), "");
}


// Headers of the window system and the toolkit (SDL, Dear ImGui and its
// back-ends, OpenGL).
bool includes_toolkit(const std::string& line) {
  for (const char* prefix : {"#include <SDL", "#include <imgui", "#include <backends/", "#include <GL/"})
    if (line.rfind(prefix, 0) == 0) return true;
  return false;
}

// Headers of the font libraries (FreeType, HarfBuzz, fontconfig).
bool includes_font_library(const std::string& line) {
  for (const char* prefix : {"#include <ft2build", "#include <freetype", "#include <hb.h", "#include <hb-", "#include <fontconfig"})
    if (line.rfind(prefix, 0) == 0) return true;
  return false;
}

// Only the window shell (src/gui/shell/, where the toolkit back-end of the
// view painter lives) and its tests that compare with the toolkit's own
// answers (tests/gui/shell/) include the toolkit; and no header anywhere
// includes the toolkit or a font library, so that neither reaches the files
// that include it.
TEST(Layering, OnlyTheShellIncludesTheToolkitAndNoHeaderDoes) {
  const fs::path root(YXO_SOURCE_ROOT);
  std::ostringstream report;
  for (const char* top : {"src", "apps", "tests", "bench", "fuzz"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      const std::string relative = entry.path().lexically_relative(root).generic_string();
      const bool in_shell = relative.rfind("src/gui/shell/", 0) == 0 || relative.rfind("tests/gui/shell/", 0) == 0;
      const bool header = ext == ".h";
      std::ifstream in(entry.path());
      std::string text;
      int number = 0;
      while (std::getline(in, text)) {
        ++number;
        const bool toolkit = includes_toolkit(text);
        if ((toolkit && (!in_shell || header)) || (header && includes_font_library(text)))
          report << relative << ":" << number << " " << text << "\n";
      }
    }
  }
  EXPECT_TRUE(report.str().empty()) << report.str();
}

// ---- the desktop program's folders, read from src/gui/README.md ----

// What each folder of src/gui may include besides itself. A row may name a
// sub-folder ("grid/input"), which then stands apart from its parent.
const std::map<std::string, std::set<std::string>>& gui_allowed() {
  static const std::map<std::string, std::set<std::string>> table = [] {
    std::ifstream in(fs::path(YXO_SOURCE_ROOT) / "src" / "gui" / "README.md");
    return read_layers(in, "folder");
  }();
  return table;
}

// The row a path under src/gui belongs to: the longest folder of the table
// that holds it ("grid/input/x.h" is grid/input's when the table has that
// row, else grid's), or "" for a file outside every row.
std::string gui_folder_of(const std::string& path) {
  std::string best;
  for (const auto& [folder, unused] : gui_allowed())
    if (path.rfind(folder + "/", 0) == 0 && folder.size() > best.size()) best = folder;
  return best;
}

// The path under src/gui that a quoted include names ("gui/grid/x.h" gives
// "grid/x.h"), or "" for any other include.
std::string gui_included_path(const std::string& line) {
  const std::string opener = "#include \"gui/";
  if (line.rfind(opener, 0) != 0) return "";
  const std::size_t close = line.find('"', opener.size());
  return close == std::string::npos ? "" : line.substr(opener.size(), close - opener.size());
}

TEST(Layering, EveryGuiFolderIncludesOnlyFoldersBelowIt) {
  const fs::path gui = fs::path(YXO_SOURCE_ROOT) / "src" / "gui";
  std::ostringstream report;
  for (const auto& entry : fs::recursive_directory_iterator(gui)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string relative = entry.path().lexically_relative(gui).generic_string();
    const std::string own = gui_folder_of(relative);
    if (own.empty()) {
      report << "src/gui/" << relative << " lies in no folder of src/gui/README.md's table\n";
      continue;
    }
    std::ifstream in(entry.path());
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
      ++number;
      const std::string path = gui_included_path(text);
      if (path.empty()) continue;
      const std::string used = gui_folder_of(path);
      if (used.empty() || used == own || gui_allowed().at(own).count(used)) continue;
      report << "src/gui/" << relative << ":" << number << " includes " << used << "/, which stands above " << own
             << "/\n";
    }
  }
  EXPECT_TRUE(report.str().empty()) << report.str();
}

TEST(Layering, TheGuiTableCoversEveryFolderAndReadsSubFolders) {
  const fs::path gui = fs::path(YXO_SOURCE_ROOT) / "src" / "gui";
  for (const auto& entry : fs::directory_iterator(gui)) {
    if (entry.is_directory()) {
      EXPECT_TRUE(gui_allowed().count(entry.path().filename().string())) << entry.path();
    }
  }
  std::istringstream doc(
      "| folder | stands on |\n|---|---|\n| `internal` | nothing |\n| `grid` | `internal` |\n"
      "| `objects` | `grid` |\n| `grid/input` | `objects`: the grid's input over the objects |\n");
  const auto table = read_layers(doc, "folder");
  // Two folders each standing on the other would make the table a cycle.
  for (const auto& [folder, below] : gui_allowed()) {
    for (const std::string& lower : below) {
      EXPECT_FALSE(gui_allowed().count(lower) && gui_allowed().at(lower).count(folder)) << folder << " and " << lower;
    }
  }
  EXPECT_EQ(table.at("grid/input"), (std::set<std::string>{"objects", "grid", "internal"}));
  EXPECT_FALSE(table.at("grid").count("grid/input"));
  EXPECT_EQ(gui_included_path("#include \"gui/grid/input/internal/grid_input.h\""), "grid/input/internal/grid_input.h");
  EXPECT_EQ(gui_included_path("#include \"view/painter.h\""), "");
}

TEST(Layering, TheTableIsReadFromItsMarkdown) {
  std::istringstream doc(
      "# Title\n\n| module | stands on |\n|---|---|\n| `core` | nothing of ours |\n"
      "| `a`, `b` | `core` |\n| `c` | `a` and `b` (and what they stand on): mentions `core/` and `x` |\n"
      "| `apps/` | the engine, `c` |\n\nText after.\n| module | holds |\n|---|---|\n| `z` | `c` |\n");
  const auto table = read_layers(doc);
  ASSERT_EQ(table.size(), 5u);
  EXPECT_TRUE(table.at("core").empty());
  EXPECT_EQ(table.at("b"), (std::set<std::string>{"core"}));
  EXPECT_EQ(table.at("c"), (std::set<std::string>{"a", "b", "core"}));
  EXPECT_EQ(table.at("apps"), (std::set<std::string>{"a", "b", "c", "core"}));
  EXPECT_FALSE(table.count("z"));
  // The project's own table has a row for every module folder and the programs.
  for (const char* m : {"core", "model", "view", "engine", "gui", "apps"}) EXPECT_TRUE(allowed().count(m)) << m;
  EXPECT_FALSE(allowed().at("view").count("engine"));
  EXPECT_TRUE(allowed().at("gui").count("view"));
}

TEST(Layering, ToolkitAndFontLibraryIncludesAreRecognised) {
  EXPECT_TRUE(includes_toolkit("#include <imgui.h>"));
  EXPECT_TRUE(includes_toolkit("#include <SDL2/SDL.h>"));
  EXPECT_TRUE(includes_toolkit("#include <SDL.h>"));
  EXPECT_FALSE(includes_toolkit("// #include <imgui.h>"));
  EXPECT_TRUE(includes_font_library("#include <hb-ft.h>"));
  EXPECT_TRUE(includes_font_library("#include <ft2build.h>"));
  EXPECT_FALSE(includes_font_library("#include <hbx.h>"));
}

}  // namespace
