// The runner of the formula-case files in tests/calc/cases/: each section of
// each file is one test, and a failing case names its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "calc/once.h"
#include "calc_test_util.h"
#include "case_workbooks.h"
#include "core/addr.h"
#include "support/values.h"

namespace tabloom::calc::testing {
namespace formula_cases_test {
namespace {

// The settings that "@" lines change; they hold for the cases below them,
// up to the end of the file.
struct CaseSettings {
  std::string workbook = "empty";
  std::string at = "Z1";
  bool test_registry = false;
};

struct DataCase {
  std::string where;  // file:line
  std::string formula;
  Value expected;
  CaseSettings settings;
};

// The cases under one "[Section]" heading of a file.
struct CaseSection {
  std::string name;  // <file stem>_<section>
  std::vector<DataCase> cases;
  std::vector<std::string> faults;  // lines the reader could not read
};

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  const auto last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

std::string test_name_part(std::string_view s) {
  std::string out;
  for (char ch : s) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return out;
}

// Applies an "@key value" line; false for an unknown key.
bool apply_directive(const std::string& text, CaseSettings& settings) {
  const std::size_t space = text.find(' ');
  const std::string key = text.substr(0, space);
  const std::string arg = space == std::string::npos ? "" : trimmed(text.substr(space + 1));
  if (key == "@workbook") {
    settings.workbook = arg;
  } else if (key == "@at") {
    settings.at = arg;
  } else if (key == "@registry" && (arg == "test" || arg == "real")) {
    settings.test_registry = arg == "test";
  } else {
    return false;
  }
  return true;
}

void read_case_file(const std::filesystem::path& path, std::vector<CaseSection>& out) {
  std::ifstream in(path);
  const std::string stem = path.stem().string();
  const std::string file = path.filename().string();
  CaseSettings settings;
  const std::size_t first = out.size();
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = file + ":" + std::to_string(number);
    const std::string text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    if (text.front() == '[' && text.back() == ']') {
      out.push_back(CaseSection{test_name_part(stem + "_" + text.substr(1, text.size() - 2)), {}, {}});
      continue;
    }
    if (out.size() == first) out.push_back(CaseSection{test_name_part(stem), {}, {}});
    CaseSection& section = out.back();
    if (text.front() == '@') {
      if (!apply_directive(text, settings)) section.faults.push_back(where + ": unknown directive: " + text);
      continue;
    }
    const std::size_t arrow = text.rfind(" => ");
    std::optional<Value> expected;
    if (arrow != std::string::npos) expected = test_support::parse_shown(trimmed(text.substr(arrow + 4)));
    if (!expected) {
      section.faults.push_back(where + ": not a case (formula => value): " + text);
      continue;
    }
    section.cases.push_back(DataCase{where, trimmed(text.substr(0, arrow)), std::move(*expected), settings});
  }
}

std::vector<CaseSection> all_sections() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(YXO_CALC_CASES_DIR)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<CaseSection> sections;
  for (const auto& f : files) read_case_file(f, sections);
  return sections;
}

// gtest prints a failing test's parameter: its name is enough.
void PrintTo(const CaseSection& section, std::ostream* os) { *os << section.name; }

class FormulaCaseFile : public ::testing::TestWithParam<CaseSection> {};

TEST_P(FormulaCaseFile, EveryCaseGivesItsValue) {
  const CaseSection& section = GetParam();
  for (const std::string& fault : section.faults) ADD_FAILURE() << fault;
  std::map<std::string, model::Workbook> workbooks;
  for (const DataCase& c : section.cases) {
    auto wb = workbooks.find(c.settings.workbook);
    if (wb == workbooks.end()) {
      std::optional<model::Workbook> built = case_workbook(c.settings.workbook);
      ASSERT_TRUE(built.has_value()) << c.where << ": no workbook named " << c.settings.workbook;
      wb = workbooks.emplace(c.settings.workbook, std::move(*built)).first;
    }
    const std::optional<core::CellRef> at = core::CellRef::parse_a1(c.settings.at);
    ASSERT_TRUE(at.has_value()) << c.where << ": not a cell: " << c.settings.at;
    std::optional<functions::ScopedRegistryOverride> registry;
    if (c.settings.test_registry) registry.emplace(test_registry());
    const Value got = evaluate_formula_text(wb->second, 0, at->row, at->col, c.formula);
    EXPECT_EQ(got, c.expected) << c.where << ": " << c.formula << " gave " << show(got) << ", expected "
                               << show(c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaCaseFile, ::testing::ValuesIn(all_sections()),
                         [](const ::testing::TestParamInfo<CaseSection>& info) { return info.param.name; });

}  // namespace
}  // namespace formula_cases_test
}  // namespace tabloom::calc::testing
