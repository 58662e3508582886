// The runner of the formula-case files in tests/calc/cases/: each section of
// each file is one test, and a failing case names its file and line. Also the
// reader's own tests: what a case line with a tolerance means, and which lines
// it reports as faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "calc/once.h"
#include "calc_test_util.h"
#include "case_registries.h"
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
  std::size_t sheet = 0;             // "@sheet 2" is the second sheet
  std::string registry = "real";  // a name case_registry knows
  // Compare values as tests print them (15 significant digits) instead of exactly.
  bool compare_shown = false;
};

// How far a number may lie from the reference: absolute + relative * |reference|
// + scaled * max(1, |reference|). Written after the value as "~" and terms
// joined by "+": "1e-9" absolute, "r1e-14" relative, "m1e-13" scaled.
struct Tolerance {
  long double absolute = 0;
  long double relative = 0;
  long double scaled = 0;

  long double allowed(long double reference) const {
    const long double size = std::fabs(reference);
    return absolute + relative * size + scaled * std::max(1.0L, size);
  }
};

// What a case expects: a value compared exactly, or a number (the reference,
// read as a long double) within a tolerance.
struct Expectation {
  Value value;
  std::optional<Tolerance> tolerance;
  long double reference = 0;
};

struct DataCase {
  std::string where;  // file:line
  std::string formula;
  Expectation expected;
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

// A non-negative finite number filling all of `text`.
std::optional<long double> parse_long_double(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long double x = std::strtold(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(x)) return std::nullopt;
  return x;
}

std::optional<Tolerance> parse_tolerance(std::string_view text) {
  Tolerance tolerance;
  std::size_t start = 0;
  for (;;) {
    const std::size_t plus = text.find('+', start);
    std::string term(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    long double* slot = &tolerance.absolute;
    if (!term.empty() && (term.front() == 'r' || term.front() == 'm')) {
      slot = term.front() == 'r' ? &tolerance.relative : &tolerance.scaled;
      term.erase(0, 1);
    }
    const std::optional<long double> x = parse_long_double(term);
    if (!x || *x < 0 || term.front() == '-' || term.front() == '+') return std::nullopt;
    *slot += *x;
    if (plus == std::string_view::npos) return tolerance;
    start = plus + 1;
  }
}

// The text after " => ": a value as tests print it, or a number, " ~" and a
// tolerance. None when it is neither.
std::optional<Expectation> parse_expectation(std::string_view text) {
  if (std::optional<Value> exact = test_support::parse_shown(text)) return Expectation{std::move(*exact), {}, 0};
  const std::size_t tilde = text.rfind(" ~");
  if (tilde == std::string_view::npos) return std::nullopt;
  const std::string number = trimmed(text.substr(0, tilde));
  const std::optional<Value> value = test_support::parse_shown(number);
  const std::optional<long double> reference = parse_long_double(number);
  const std::optional<Tolerance> tolerance = parse_tolerance(text.substr(tilde + 2));
  if (!value || !value->is_number() || !reference || !tolerance) return std::nullopt;
  return Expectation{*value, tolerance, *reference};
}

// Why `got` does not meet the expectation; none when it does. `shown`
// compares the printed forms of exact expectations.
std::optional<std::string> mismatch(const Value& got, const Expectation& expected, bool shown = false) {
  if (!expected.tolerance) {
    if (shown ? show(got) == show(expected.value) : got == expected.value) return std::nullopt;
    return "gave " + show(got) + ", expected " + show(expected.value);
  }
  std::ostringstream out;
  out.precision(21);
  if (!got.is_number()) {
    out << "gave " << show(got) << ", expected a number near " << expected.reference;
    return out.str();
  }
  const long double diff = std::fabs(static_cast<long double>(got.number_value()) - expected.reference);
  const long double allowed = expected.tolerance->allowed(expected.reference);
  if (diff <= allowed) return std::nullopt;
  out << "gave " << static_cast<long double>(got.number_value()) << ", expected " << expected.reference
      << " within " << allowed << " (off by " << diff << ")";
  return out.str();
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
  } else if (key == "@registry" && case_registry_known(arg)) {
    settings.registry = arg;
  } else if (key == "@sheet" && !arg.empty() && arg.size() < 4 &&
             std::all_of(arg.begin(), arg.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) && std::stoi(arg) > 0) {
    settings.sheet = static_cast<std::size_t>(std::stoi(arg)) - 1;
  } else if (key == "@compare" && (arg == "shown" || arg == "exact")) {
    settings.compare_shown = arg == "shown";
  } else {
    return false;
  }
  return true;
}

// Reads the cases of one file, named `file` with the stem `stem`, into `out`.
void read_cases(std::istream& in, const std::string& file, const std::string& stem, std::vector<CaseSection>& out) {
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
    std::optional<Expectation> expected;
    if (arrow != std::string::npos) expected = parse_expectation(trimmed(text.substr(arrow + 4)));
    if (!expected) {
      section.faults.push_back(where + ": not a case (formula => value, or => number ~tolerance): " + text);
      continue;
    }
    section.cases.push_back(DataCase{where, trimmed(text.substr(0, arrow)), std::move(*expected), settings});
  }
}

void read_case_file(const std::filesystem::path& path, std::vector<CaseSection>& out) {
  std::ifstream in(path);
  read_cases(in, path.filename().string(), path.stem().string(), out);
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
    ASSERT_LT(c.settings.sheet, wb->second.sheet_count()) << c.where << ": no such sheet in " << c.settings.workbook;
    std::optional<functions::ScopedRegistryOverride> registry;
    if (const functions::FunctionRegistry* named = case_registry(c.settings.registry)) registry.emplace(*named);
    const Value got = evaluate_formula_text(wb->second, c.settings.sheet, at->row, at->col, c.formula);
    if (std::optional<std::string> fault = mismatch(got, c.expected, c.settings.compare_shown)) ADD_FAILURE() << c.where << ": " << c.formula << " " << *fault;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaCaseFile, ::testing::ValuesIn(all_sections()),
                         [](const ::testing::TestParamInfo<CaseSection>& info) { return info.param.name; });

// ---- the reader itself ----

std::vector<CaseSection> read_text(const std::string& text) {
  std::istringstream in(text);
  std::vector<CaseSection> sections;
  read_cases(in, "t.txt", "t", sections);
  return sections;
}

TEST(FormulaCaseReader, ReadsTolerancesAfterTheValue) {
  const std::vector<CaseSection> sections = read_text(
      "=A => 0.0812 ~1e-9\n"
      "=B => -2 ~r1e-14\n"
      "=C => 3 ~m1e-13\n"
      "=D => 10 ~1e-14+r1e-12\n"
      "=E => \"a ~1e-9\"\n"
      "=F => 7\n");
  ASSERT_EQ(sections.size(), 1u);
  const CaseSection& s = sections[0];
  EXPECT_TRUE(s.faults.empty());
  ASSERT_EQ(s.cases.size(), 6u);
  EXPECT_EQ(s.cases[0].where, "t.txt:1");
  EXPECT_EQ(s.cases[0].formula, "=A");
  EXPECT_EQ(s.cases[0].expected.reference, 0.0812L);  // read as a long double, not via a double
  ASSERT_TRUE(s.cases[0].expected.tolerance.has_value());
  EXPECT_EQ(s.cases[0].expected.tolerance->allowed(0.0812L), 1e-9L);
  EXPECT_EQ(s.cases[1].expected.tolerance->allowed(-2), 2 * 1e-14L);
  EXPECT_EQ(s.cases[2].expected.tolerance->allowed(3), 3 * 1e-13L);
  EXPECT_EQ(s.cases[2].expected.tolerance->allowed(0.5), 1e-13L);  // scaled by at least 1
  EXPECT_EQ(s.cases[3].expected.tolerance->allowed(10), 1e-14L + 10 * 1e-12L);
  // A tilde inside a text is part of the text; a case without one is exact.
  EXPECT_EQ(s.cases[4].expected.value, txt("a ~1e-9"));
  EXPECT_FALSE(s.cases[4].expected.tolerance.has_value());
  EXPECT_FALSE(s.cases[5].expected.tolerance.has_value());
}

TEST(FormulaCaseReader, BadTolerancesAreFaults) {
  const std::vector<CaseSection> sections = read_text(
      "=A => 1 ~\n"
      "=B => 1 ~x\n"
      "=C => 1 ~r\n"
      "=D => 1 ~-1e-9\n"
      "=E => 1 ~1e-9+\n"
      "=F => 1 ~1e-9 r1e-9\n"
      "=G => \"a\" ~1e-9\n"
      "=H => #N/A ~1e-9\n"
      "=I => {1,2} ~1e-9\n"
      "=J => 1 ~q1e-9\n"
      "=K => 1 ~1e999999\n"
      "=L => 1 ~ 1e-9\n"
      "=M => 2 ~1e-9\n");
  ASSERT_EQ(sections.size(), 1u);
  ASSERT_EQ(sections[0].faults.size(), 12u);
  EXPECT_EQ(sections[0].faults[0], "t.txt:1: not a case (formula => value, or => number ~tolerance): =A => 1 ~");
  EXPECT_NE(sections[0].faults[11].find("t.txt:12:"), std::string::npos);
  ASSERT_EQ(sections[0].cases.size(), 1u);
  EXPECT_EQ(sections[0].cases[0].formula, "=M");
}

TEST(FormulaCaseReader, SettingsHoldForTheCasesBelowThem) {
  const std::vector<CaseSection> sections = read_text(
      "=A => 1\n"
      "[Next]\n"
      "@compare shown\n"
      "@at B7\n"
      "=B => 2\n"
      "@compare exact\n"
      "@sheet 2\n"
      "@registry basic\n"
      "=C => 3\n"
      "@compare roughly\n"
      "@sheet 0\n"
      "@registry nosuch\n");
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].name, "t");
  EXPECT_EQ(sections[1].name, "t_Next");
  EXPECT_FALSE(sections[0].cases[0].settings.compare_shown);
  ASSERT_EQ(sections[1].cases.size(), 2u);
  EXPECT_TRUE(sections[1].cases[0].settings.compare_shown);
  EXPECT_EQ(sections[1].cases[0].settings.at, "B7");
  EXPECT_EQ(sections[1].cases[0].settings.sheet, 0u);
  EXPECT_EQ(sections[1].cases[0].settings.registry, "real");
  EXPECT_FALSE(sections[1].cases[1].settings.compare_shown);
  EXPECT_EQ(sections[1].cases[1].settings.sheet, 1u);
  EXPECT_EQ(sections[1].cases[1].settings.registry, "basic");
  ASSERT_EQ(sections[1].faults.size(), 3u);
  EXPECT_EQ(sections[1].faults[0], "t.txt:10: unknown directive: @compare roughly");
  EXPECT_EQ(sections[1].faults[1], "t.txt:11: unknown directive: @sheet 0");
  EXPECT_EQ(sections[1].faults[2], "t.txt:12: unknown directive: @registry nosuch");
}

TEST(FormulaCaseReader, ToleranceMismatchesSayByHowMuch) {
  const Expectation near{num(1), Tolerance{1e-9L, 0, 0}, 1};
  EXPECT_FALSE(mismatch(num(1 + 1e-10), near).has_value());
  ASSERT_TRUE(mismatch(num(1.01), near).has_value());
  EXPECT_NE(mismatch(num(1.01), near)->find("within"), std::string::npos);
  // Only a number can be near the reference.
  EXPECT_TRUE(mismatch(txt("1"), near).has_value());
  EXPECT_TRUE(mismatch(err(CellError::Num), near).has_value());
  const Expectation exact{num(1), {}, 0};
  EXPECT_TRUE(mismatch(num(1 + 1e-15), exact).has_value());
  EXPECT_FALSE(mismatch(num(1), exact).has_value());
  // Compared as printed, numbers agree to 15 significant digits.
  EXPECT_FALSE(mismatch(num(0.1 + 0.2), Expectation{num(0.3), {}, 0}, true).has_value());
  EXPECT_TRUE(mismatch(num(0.1 + 0.2), Expectation{num(0.3), {}, 0}, false).has_value());
  EXPECT_TRUE(mismatch(txt("0.3"), Expectation{num(0.3), {}, 0}, true).has_value());
}

}  // namespace
}  // namespace formula_cases_test
}  // namespace tabloom::calc::testing
