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

// What each module may include besides itself: the layering drawn in
// ARCHITECTURE.md. A new module gets its row here.
const std::map<std::string, std::set<std::string>>& allowed() {
  static const std::map<std::string, std::set<std::string>> table = {
      {"core", {}},
      {"platform", {"core"}},
      {"formula", {"core"}},
      {"numfmt", {"core"}},
      {"model", {"core", "formula", "numfmt", "platform"}},
      {"functions", {"core"}},
      {"calc", {"core", "formula", "numfmt", "platform", "model", "functions"}},
      {"pivot", {"core", "formula", "numfmt", "model", "calc"}},
      {"package", {"core", "platform", "model"}},
      {"io", {"core", "formula", "numfmt", "platform", "model", "functions", "package"}},
      {"engine",
       {"core", "formula", "numfmt", "platform", "model", "functions", "calc", "pivot", "package", "io"}},
      {"mcp",
       {"core", "formula", "numfmt", "platform", "model", "functions", "calc", "pivot", "package", "io",
        "engine"}},
      {"gui",
       {"core", "formula", "numfmt", "platform", "model", "functions", "calc", "pivot", "package", "io",
        "engine", "mcp"}},
      {"apps",
       {"core", "formula", "numfmt", "platform", "model", "functions", "calc", "pivot", "package", "io",
        "engine", "mcp", "gui"}},
  };
  return table;
}

// The first folder of a quoted include ("model/sheet.h" gives model), or "".
std::string included_module(const std::string& line) {
  const std::string prefix = "#include \"";
  if (line.rfind(prefix, 0) != 0) return "";
  const std::size_t start = prefix.size();
  const std::size_t slash = line.find('/', start);
  const std::size_t quote = line.find('"', start);
  if (slash == std::string::npos || slash > quote) return "";
  return line.substr(start, slash - start);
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

// The yxo_<module> names of the DEPS list of `yxo_module(<module> DEPS ...)`.
std::set<std::string> declared_deps(const fs::path& cmake_file, const std::string& module) {
  std::ifstream in(cmake_file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::set<std::string> deps;
  const std::size_t start = all.find("yxo_module(" + module);
  if (start == std::string::npos) return deps;
  const std::size_t end = all.find(')', start);
  std::istringstream words(all.substr(start, end - start));
  std::string word;
  while (words >> word) {
    if (word.rfind("yxo_", 0) == 0 && word != "yxo_module(" + module) deps.insert(word.substr(4));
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
  EXPECT_EQ(included_module("// #include \"engine/engine.h\""), "");
  EXPECT_EQ(internal_header_module("#include \"engine/edit/internal/edit.h\""), "engine");
  EXPECT_EQ(internal_header_module("#include \"engine/engine.h\""), "");
  EXPECT_EQ(internal_header_module("#include <internal/x.h>"), "");
}

}  // namespace
