// The runner of the formula-case files in tests/calc/cases/: each section of
// each file is one test (its own CTest entry), and a failing case names its
// file and line. Also the reader's own tests.
//
// The format (tests/calc/cases/README says the same, shorter):
//   formula => value          a case: the formula's value must equal the value
//                             as tests print it: 1.5, "text" (a quote doubled),
//                             TRUE, #N/A, <empty>, or an array {1,"a";TRUE,#N/A}
//   formula => 2.5 ~1e-9      a number, or the numbers of an array, within a
//                             tolerance: terms joined by "+", "1e-9" absolute,
//                             "r1e-14" relative, "m1e-13" scaled by max(1, |x|)
//   formula => =FORMULA       the value of another formula under the same
//                             settings, exactly or within " ~" a tolerance
//   [Name]                    starts a section: one test
//   # ...                     a comment
// Settings hold for the cases below them, to the end of the file:
//   @workbook <name>          a workbook built in case_workbooks.cpp ("empty" by
//                             default); it also drops the cells of "@cell"
//   @sheet <n>                the sheet the formula is evaluated on (from 1)
//   @at <cell>                the formula's own cell (Z1 by default)
//   @registry <name>          a function registry of case_registries.cpp
//   @dates 1900|1904          the workbook's date system
//   @cell <cell> <value>      sets a cell of the current sheet to a value as
//   @cell <cell> =<formula>   above, or to a formula with no value yet or
//   @cell <cell> =<f> => <v>  with that value (a later "@cell" of the same
//                             cell replaces it)
//   @compare shown|exact      compare as printed (15 digits) or exactly
//   @intersect on|off         evaluate with implicit intersection
//   @tolerance <tolerance>|none   the tolerance of numbers without their own
//   @style <cell> "<code>"    gives a cell of the current sheet a number format
//   @result value|reference|format   what the text after "=>" is: the value
//                             (the default); the full result as
//                             describe_result writes it, so a reference reads
//                             "A1:B2", "1!A1" (second sheet) or "A1,B2"; or
//                             the number format the formula implies, <none>
//                             when it implies none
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
#include "model/style.h"
#include "support/section_places.h"
#include "support/values.h"

namespace tabloom::calc::testing {
namespace formula_cases_test {
namespace {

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

// A cell that "@cell" (or "@style") sets before the cases below it.
struct CellSetting {
  std::size_t sheet = 0;
  std::string a1;
  std::string text;                   // "=..." a formula, otherwise a value as tests print it
  std::string cached;                 // a formula's value as tests print it; empty: none
  std::optional<std::string> format;  // "@style": the cell's number format instead
};

enum class ResultKind { Value, Reference, Format };

// The settings that "@" lines change; they hold for the cases below them,
// up to the end of the file.
struct CaseSettings {
  std::string workbook = "empty";
  std::string at = "Z1";
  std::size_t sheet = 0;          // "@sheet 2" is the second sheet
  std::string registry = "real";  // a name case_registry knows
  // Compare values as tests print them (15 significant digits) instead of exactly.
  bool compare_shown = false;
  // What a case compares: the value; the full result, references included,
  // as describe_result writes it; or the number format the formula implies.
  ResultKind result = ResultKind::Value;
  std::optional<Tolerance> tolerance;     // for numbers written without one
  std::optional<core::DateSystem> dates;  // none: the workbook's own
  bool intersect = false;                 // implicit intersection, as in a legacy formula
  std::vector<CellSetting> cells;

  // The workbook this builds, as a key: equal keys build equal workbooks.
  std::string workbook_key() const {
    std::string key = workbook + "|" + (dates ? std::to_string(static_cast<int>(*dates)) : "-");
    for (const CellSetting& c : cells) {
      key += "|" + std::to_string(c.sheet) + "!" + c.a1 +
             (c.format ? "#" + *c.format : "=" + c.text + "=>" + c.cached);
    }
    return key;
  }
};

// What a case expects: a value compared exactly; a number or an array (the
// reference of a number read as a long double) within a tolerance; the value
// of another formula; or, in reference mode, the described full result.
struct Expectation {
  Value value;
  std::optional<Tolerance> tolerance;
  long double reference = 0;
  std::string formula;    // not empty: the value of this formula
  std::string described;  // reference and format modes: the expected text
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
    std::string term(
        text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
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

// A number's reference read as a long double, so that digits beyond a
// double's count; none when the text is not a plain number.
std::optional<Expectation> near_number(const std::string& text, const Tolerance& tolerance) {
  const std::optional<Value> value = test_support::parse_shown(text);
  const std::optional<long double> reference = parse_long_double(text);
  if (!value || !value->is_number() || !reference) return std::nullopt;
  return Expectation{*value, tolerance, *reference, {}, {}};
}

// The text after " => ": a formula, a value as tests print it, or a number or
// an array, " ~" and a tolerance. A number or array without a tolerance of
// its own takes `section_tolerance`. None when it is none of these.
std::optional<Expectation> parse_expectation(
    std::string_view text, const std::optional<Tolerance>& section_tolerance = std::nullopt) {
  if (text.size() > 1 && text.front() == '=') {
    // A tolerance after the formula: its value is the reference of a number.
    const std::size_t tilde = text.rfind(" ~");
    if (tilde == std::string_view::npos || text.find('"', tilde) != std::string_view::npos) {
      return Expectation{Value(), {}, 0, std::string(text), {}};
    }
    const std::optional<Tolerance> tolerance = parse_tolerance(text.substr(tilde + 2));
    if (!tolerance) return std::nullopt;
    return Expectation{Value(), tolerance, 0, trimmed(text.substr(0, tilde)), {}};
  }
  if (std::optional<Value> exact = test_support::parse_shown(text)) {
    if (section_tolerance && exact->is_number()) return near_number(std::string(text), *section_tolerance);
    if (section_tolerance && exact->is_array())
      return Expectation{std::move(*exact), section_tolerance, 0, {}, {}};
    return Expectation{std::move(*exact), {}, 0, {}, {}};
  }
  const std::size_t tilde = text.rfind(" ~");
  if (tilde == std::string_view::npos) return std::nullopt;
  const std::string shown = trimmed(text.substr(0, tilde));
  const std::optional<Tolerance> tolerance = parse_tolerance(text.substr(tilde + 2));
  if (!tolerance) return std::nullopt;
  std::optional<Value> array = test_support::parse_shown(shown);
  if (array && array->is_array()) return Expectation{std::move(*array), tolerance, 0, {}, {}};
  return near_number(shown, *tolerance);
}

bool is_number_within(const Value& got, long double reference, const Tolerance& tolerance) {
  return got.is_number() &&
         std::fabs(static_cast<long double>(got.number_value()) - reference) <= tolerance.allowed(reference);
}

// An array of the expected shape whose numbers lie within the tolerance of
// the expected numbers and whose other elements are equal.
bool is_array_within(const Value& got, const Value& expected, const Tolerance& tolerance) {
  if (!got.is_array()) return false;
  const core::Array& a = got.array_value();
  const core::Array& e = expected.array_value();
  if (a.rows() != e.rows() || a.cols() != e.cols()) return false;
  for (std::size_t r = 0; r < e.rows(); ++r) {
    for (std::size_t c = 0; c < e.cols(); ++c) {
      const Value& want = *e.get(r, c);
      const Value& have = *a.get(r, c);
      if (want.is_number() ? !is_number_within(have, want.number_value(), tolerance) : !(have == want))
        return false;
    }
  }
  return true;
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
  if (expected.value.is_array()) {
    if (is_array_within(got, expected.value, *expected.tolerance)) return std::nullopt;
    return "gave " + show(got) + ", expected " + show(expected.value) + " within its tolerance";
  }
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

bool is_small_positive_number(const std::string& arg) {
  return !arg.empty() && arg.size() < 4 &&
         std::all_of(arg.begin(), arg.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) &&
         std::stoi(arg) > 0;
}

// Reads the "<cell> <value>" or "<cell> =<formula>[ => <value>]" of an
// "@cell" line, which replaces an earlier setting of the same cell; false
// when it is not one.
bool apply_cell_setting(const std::string& arg, CaseSettings& settings) {
  const std::size_t space = arg.find(' ');
  if (space == std::string::npos) return false;
  CellSetting cell{settings.sheet, arg.substr(0, space), trimmed(arg.substr(space + 1)), {}, {}};
  if (!core::CellRef::parse_a1(cell.a1) || cell.text.empty()) return false;
  if (cell.text.front() == '=') {
    const std::size_t arrow = cell.text.rfind(" => ");
    if (arrow != std::string::npos) {
      cell.cached = trimmed(cell.text.substr(arrow + 4));
      cell.text = trimmed(cell.text.substr(0, arrow));
      if (!test_support::parse_shown(cell.cached)) return false;
    }
  } else if (!test_support::parse_shown(cell.text)) {
    return false;
  }
  std::erase_if(settings.cells,
                [&](const CellSetting& c) { return c.sheet == cell.sheet && c.a1 == cell.a1 && !c.format; });
  settings.cells.push_back(std::move(cell));
  return true;
}

// Reads the "<cell> "<format code>"" of an "@style" line, which replaces an
// earlier one of the same cell; false when it is not one.
bool apply_style_setting(const std::string& arg, CaseSettings& settings) {
  const std::size_t space = arg.find(' ');
  if (space == std::string::npos) return false;
  CellSetting cell{settings.sheet, arg.substr(0, space), {}, {}, {}};
  const std::optional<Value> code = test_support::parse_shown(trimmed(arg.substr(space + 1)));
  if (!core::CellRef::parse_a1(cell.a1) || !code || !code->is_text()) return false;
  cell.format = std::string(code->text_value());
  std::erase_if(settings.cells,
                [&](const CellSetting& c) { return c.sheet == cell.sheet && c.a1 == cell.a1 && c.format; });
  settings.cells.push_back(std::move(cell));
  return true;
}

// Applies an "@key value" line; false for an unknown key or value.
bool apply_directive(const std::string& text, CaseSettings& settings) {
  const std::size_t space = text.find(' ');
  const std::string key = text.substr(0, space);
  const std::string arg = space == std::string::npos ? "" : trimmed(text.substr(space + 1));
  if (key == "@workbook") {
    settings.workbook = arg;
    settings.cells.clear();
  } else if (key == "@at") {
    settings.at = arg;
  } else if (key == "@registry" && case_registry_known(arg)) {
    settings.registry = arg;
  } else if (key == "@sheet" && is_small_positive_number(arg)) {
    settings.sheet = static_cast<std::size_t>(std::stoi(arg)) - 1;
  } else if (key == "@compare" && (arg == "shown" || arg == "exact")) {
    settings.compare_shown = arg == "shown";
  } else if (key == "@result" && (arg == "reference" || arg == "value" || arg == "format")) {
    settings.result = arg == "reference" ? ResultKind::Reference
                      : arg == "format"  ? ResultKind::Format
                                         : ResultKind::Value;
  } else if (key == "@intersect" && (arg == "on" || arg == "off")) {
    settings.intersect = arg == "on";
  } else if (key == "@dates" && (arg == "1900" || arg == "1904")) {
    settings.dates = arg == "1904" ? core::DateSystem::D1904 : core::DateSystem::D1900;
  } else if (key == "@tolerance" && arg == "none") {
    settings.tolerance.reset();
  } else if (key == "@tolerance" && parse_tolerance(arg)) {
    settings.tolerance = parse_tolerance(arg);
  } else if (key == "@cell") {
    return apply_cell_setting(arg, settings);
  } else if (key == "@style") {
    return apply_style_setting(arg, settings);
  } else {
    return false;
  }
  return true;
}

// Reads the cases of one file, named `file` with the stem `stem`, into `out`;
// with `names_only`, the sections are named and their cases skipped.
void read_cases(std::istream& in, const std::string& file, const std::string& stem,
                std::vector<CaseSection>& out, bool names_only = false) {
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
    if (text.front() == '@') {
      if (apply_directive(text, settings)) continue;
      if (out.size() == first) out.push_back(CaseSection{test_name_part(stem), {}, {}});
      out.back().faults.push_back(where + ": unknown directive: " + text);
      continue;
    }
    if (out.size() == first) out.push_back(CaseSection{test_name_part(stem), {}, {}});
    if (names_only) continue;
    CaseSection& section = out.back();
    const std::size_t arrow = text.rfind(" => ");
    std::optional<Expectation> expected;
    if (arrow != std::string::npos && settings.result != ResultKind::Value) {
      expected = Expectation{Value(), {}, 0, {}, trimmed(text.substr(arrow + 4))};
    } else if (arrow != std::string::npos) {
      expected = parse_expectation(trimmed(text.substr(arrow + 4)), settings.tolerance);
    }
    if (!expected) {
      section.faults.push_back(where + ": not a case (formula => value, or => number ~tolerance): " + text);
      continue;
    }
    section.cases.push_back(DataCase{where, trimmed(text.substr(0, arrow)), std::move(*expected), settings});
  }
  if (names_only) return;
  // A section without cases is a slip (a heading left behind, cases under another one).
  for (std::size_t i = first; i < out.size(); ++i) {
    if (out[i].cases.empty() && out[i].faults.empty())
      out[i].faults.push_back(file + ": " + out[i].name + " has no cases");
  }
}

std::vector<CaseSection> read_case_file(const std::filesystem::path& path, bool names_only) {
  std::ifstream in(path);
  std::vector<CaseSection> sections;
  read_cases(in, path.filename().string(), path.stem().string(), sections, names_only);
  return sections;
}

// Every section of every file, named when the tests are registered: each
// test program lists them all but runs one, whose test reads its file whole.
std::vector<test_support::SectionPlace> all_sections() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(YXO_CALC_CASES_DIR)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return test_support::section_places(files,
                                      [](const std::filesystem::path& file) { return read_case_file(file, true); });
}

// The number format a formula implies, "<none>" for none and "<no parse>"
// when the text does not parse.
std::string implied_format_text(const std::string& formula) {
  auto parsed = formula::parse_formula(formula);
  if (!parsed.ok()) return "<no parse>";
  return implied_number_format(parsed.value()).value_or("<none>");
}

// The named workbook with the settings' date system and cells; none for an
// unknown name, a sheet it does not have or a cell formula that does not parse.
std::optional<model::Workbook> build_case_workbook(const CaseSettings& settings) {
  std::optional<model::Workbook> wb = case_workbook(settings.workbook);
  if (!wb) return std::nullopt;
  if (settings.dates) wb->date_system = *settings.dates;
  for (const CellSetting& c : settings.cells) {
    if (c.sheet >= wb->sheet_count()) return std::nullopt;
    if (c.format) continue;
    if (c.text.front() == '=') {
      if (!formula::parse_formula(c.text).ok()) return std::nullopt;
      put_formula(*wb, c.sheet, c.a1, c.text,
                  c.cached.empty() ? Value() : *test_support::parse_shown(c.cached));
    } else {
      put(*wb, c.sheet, c.a1, *test_support::parse_shown(c.text));
    }
  }
  // Styles after values: storing a value gives the cell the default style.
  for (const CellSetting& c : settings.cells) {
    if (!c.format) continue;
    model::Style style;
    style.num_fmt = model::NumFmt(*c.format);
    const core::CellRef at = cell(c.a1);
    wb->sheet_mut(c.sheet)->set_style_at(at.row, at.col, wb->styles.intern(std::move(style)));
  }
  return wb;
}

class FormulaCaseFile : public ::testing::TestWithParam<test_support::SectionPlace> {};

TEST_P(FormulaCaseFile, EveryCaseGivesItsValue) {
  const test_support::SectionPlace& place = GetParam();
  const std::vector<CaseSection> sections = read_case_file(place.file, false);
  ASSERT_LT(place.index, sections.size()) << place.file;
  ASSERT_EQ(sections[place.index].name, place.name) << place.file;
  const CaseSection& section = sections[place.index];
  for (const std::string& fault : section.faults) ADD_FAILURE() << fault;
  std::map<std::string, model::Workbook> workbooks;
  for (const DataCase& c : section.cases) {
    const std::string key = c.settings.workbook_key();
    auto wb = workbooks.find(key);
    if (wb == workbooks.end()) {
      std::optional<model::Workbook> built = build_case_workbook(c.settings);
      ASSERT_TRUE(built.has_value()) << c.where << ": cannot build workbook " << c.settings.workbook
                                     << " with its cells";
      wb = workbooks.emplace(key, std::move(*built)).first;
    }
    const std::optional<core::CellRef> at = core::CellRef::parse_a1(c.settings.at);
    ASSERT_TRUE(at.has_value()) << c.where << ": not a cell: " << c.settings.at;
    ASSERT_LT(c.settings.sheet, wb->second.sheet_count())
        << c.where << ": no such sheet in " << c.settings.workbook;
    std::optional<functions::ScopedRegistryOverride> registry;
    if (const functions::FunctionRegistry* named = case_registry(c.settings.registry))
      registry.emplace(*named);
    if (c.settings.result != ResultKind::Value) {
      const std::string got = c.settings.result == ResultKind::Reference
                                  ? evaluate_described(wb->second, c.formula, c.settings.at, c.settings.sheet)
                                  : implied_format_text(c.formula);
      if (got != c.expected.described)
        ADD_FAILURE() << c.where << ": " << c.formula << " gave " << got << ", expected "
                      << c.expected.described;
      continue;
    }
    const auto value_of = [&](const std::string& formula) {
      return eval_at(wb->second, formula, c.settings.at, c.settings.sheet, c.settings.intersect);
    };
    const Value got = value_of(c.formula);
    Expectation expected = c.expected;
    if (!expected.formula.empty()) {
      expected.value = value_of(expected.formula);
      // Only numbers (and those in arrays) are near; anything else must be equal.
      if (expected.value.is_number()) expected.reference = expected.value.number_value();
      if (!expected.value.is_number() && !expected.value.is_array()) expected.tolerance.reset();
    }
    if (std::optional<std::string> fault = mismatch(got, expected, c.settings.compare_shown))
      ADD_FAILURE() << c.where << ": " << c.formula << " " << *fault;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaCaseFile, ::testing::ValuesIn(all_sections()),
                         [](const ::testing::TestParamInfo<test_support::SectionPlace>& info) {
                           return info.param.name;
                         });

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
      "=M => 2 ~1e-9\n"
      "=N => {1,\"a\"} ~x\n"
      "=O => {1,2 ~1e-9\n");
  ASSERT_EQ(sections.size(), 1u);
  ASSERT_EQ(sections[0].faults.size(), 13u);
  EXPECT_EQ(sections[0].faults[0],
            "t.txt:1: not a case (formula => value, or => number ~tolerance): =A => 1 ~");
  EXPECT_NE(sections[0].faults[10].find("t.txt:12:"), std::string::npos);
  EXPECT_NE(sections[0].faults[12].find("t.txt:15:"), std::string::npos);
  // An array may carry a tolerance for its numbers.
  ASSERT_EQ(sections[0].cases.size(), 2u);
  EXPECT_EQ(sections[0].cases[0].formula, "=I");
  EXPECT_TRUE(sections[0].cases[0].expected.tolerance.has_value());
  EXPECT_EQ(sections[0].cases[1].formula, "=M");
}

TEST(FormulaCaseReader, SectionTolerancesFormulasAndReferences) {
  const std::vector<CaseSection> sections = read_text(
      "@tolerance r1e-12\n"
      "=A => 3\n"
      "=B => 3 ~1e-9\n"
      "=C => \"3\"\n"
      "=D => {1,#N/A}\n"
      "@tolerance none\n"
      "=E => 3\n"
      "=F => =G(1)\n"
      "=F2 => =G(2) ~m1e-9\n"
      "=F3 => =G(\"a ~1\")\n"
      "@result reference\n"
      "=H => 1!A1:B2,C3\n"
      "@result value\n"
      "=I => 1!A1\n"
      "@tolerance 1e\n");
  ASSERT_EQ(sections.size(), 1u);
  CaseSection s = sections[0];
  ASSERT_EQ(s.cases.size(), 9u);
  EXPECT_EQ(s.cases[6].expected.formula, "=G(2)");
  EXPECT_EQ(s.cases[6].expected.tolerance->allowed(0.5), 1e-9L);
  EXPECT_EQ(s.cases[7].expected.formula, "=G(\"a ~1\")");
  EXPECT_FALSE(s.cases[7].expected.tolerance.has_value());
  s.cases.erase(s.cases.begin() + 6, s.cases.begin() + 8);
  EXPECT_EQ(s.cases[0].expected.tolerance->allowed(3), 3 * 1e-12L);
  EXPECT_EQ(s.cases[1].expected.tolerance->allowed(3), 1e-9L);  // its own wins
  EXPECT_FALSE(s.cases[2].expected.tolerance.has_value());      // a text is never near
  EXPECT_TRUE(s.cases[3].expected.tolerance.has_value());
  EXPECT_FALSE(s.cases[4].expected.tolerance.has_value());
  EXPECT_EQ(s.cases[5].expected.formula, "=G(1)");
  EXPECT_EQ(s.cases[6].settings.result, ResultKind::Reference);
  EXPECT_EQ(s.cases[6].expected.described, "1!A1:B2,C3");
  // Outside reference mode a reference is no value.
  ASSERT_EQ(s.faults.size(), 2u);
  EXPECT_NE(s.faults[0].find("t.txt:14:"), std::string::npos);
  EXPECT_EQ(s.faults[1], "t.txt:15: unknown directive: @tolerance 1e");
}

TEST(FormulaCaseReader, CellsAndDateSystemsMakeTheirOwnWorkbooks) {
  const std::vector<CaseSection> sections = read_text(
      "@cell A1 5\n"
      "@sheet 2\n"
      "@cell B2 =A1*2\n"
      "=A => 1\n"
      "@dates 1904\n"
      "@intersect on\n"
      "=B => 1\n"
      "@workbook other\n"
      "=C => 1\n"
      "@cell A1\n"
      "@cell 1A 5\n"
      "@cell A1 five\n"
      "@dates 1901\n"
      "@cell C1 =A1 => 1x\n"
      "@cell C1 =A1 => 1\n"
      "@cell C1 =A1+1 => 2\n"
      "=D => 1\n");
  ASSERT_EQ(sections.size(), 1u);
  const CaseSection& s = sections[0];
  ASSERT_EQ(s.cases.size(), 4u);
  ASSERT_EQ(s.cases[3].settings.cells.size(), 1u);  // the second C1 replaced the first
  EXPECT_EQ(s.cases[3].settings.cells[0].text, "=A1+1");
  EXPECT_EQ(s.cases[3].settings.cells[0].cached, "2");
  ASSERT_EQ(s.cases[0].settings.cells.size(), 2u);
  EXPECT_EQ(s.cases[0].settings.cells[0].sheet, 0u);
  EXPECT_EQ(s.cases[0].settings.cells[1].sheet, 1u);
  EXPECT_EQ(s.cases[0].settings.cells[1].text, "=A1*2");
  EXPECT_NE(s.cases[0].settings.workbook_key(), s.cases[1].settings.workbook_key());
  EXPECT_EQ(s.cases[1].settings.dates, core::DateSystem::D1904);
  EXPECT_FALSE(s.cases[0].settings.intersect);
  EXPECT_TRUE(s.cases[1].settings.intersect);
  EXPECT_TRUE(s.cases[2].settings.cells.empty());  // a new workbook drops them
  EXPECT_EQ(s.faults.size(), 5u);

  // The cells are set on the named workbook, on their own sheet.
  CaseSettings settings;
  settings.workbook = "two_sheets_for_cells";
  EXPECT_FALSE(build_case_workbook(settings).has_value());
  settings = s.cases[1].settings;
  settings.workbook = "empty";
  EXPECT_FALSE(build_case_workbook(settings).has_value());  // "empty" has no second sheet
  settings.cells[1].sheet = 0;
  settings.cells[1].a1 = "C3";
  const std::optional<model::Workbook> wb = build_case_workbook(settings);
  ASSERT_TRUE(wb.has_value());
  EXPECT_EQ(wb->date_system, core::DateSystem::D1904);
  EXPECT_EQ(wb->sheet(0)->cell(0, 0)->value(), num(5));
  ASSERT_TRUE(wb->sheet(0)->cell(2, 2)->has_formula());
  EXPECT_EQ(wb->sheet(0)->cell(2, 2)->input_text(), "=A1*2");
  EXPECT_TRUE(wb->sheet(0)->cell(2, 2)->value().is_empty());
  settings.cells[1].cached = "#N/A";
  EXPECT_EQ(build_case_workbook(settings)->sheet(0)->cell(2, 2)->value(), err(CellError::NA));
}

TEST(FormulaCaseReader, StylesAndImpliedFormats) {
  const std::vector<CaseSection> sections = read_text(
      "@style B2 \"0.00%\"\n"
      "@style B2 \"0%\"\n"
      "@cell B2 0.5\n"
      "@style C1 5\n"
      "@style C1\n"
      "@result format\n"
      "=NOW() => m/d/yyyy h:mm\n");
  ASSERT_EQ(sections.size(), 1u);
  const CaseSection& s = sections[0];
  EXPECT_EQ(s.faults.size(), 2u);
  ASSERT_EQ(s.cases.size(), 1u);
  EXPECT_EQ(s.cases[0].settings.result, ResultKind::Format);
  EXPECT_EQ(s.cases[0].expected.described, "m/d/yyyy h:mm");
  // The later style replaced the earlier one; the value stays beside it.
  ASSERT_EQ(s.cases[0].settings.cells.size(), 2u);
  const std::optional<model::Workbook> wb = build_case_workbook(s.cases[0].settings);
  ASSERT_TRUE(wb.has_value());
  EXPECT_EQ(evaluate_formula_text(*wb, 0, 0, 0, "=CELL(\"format\",B2)"), txt("P0"));
  EXPECT_EQ(evaluate_formula_text(*wb, 0, 0, 0, "=B2"), num(0.5));

  EXPECT_EQ(implied_format_text("=NOW()"), "m/d/yyyy h:mm");
  EXPECT_EQ(implied_format_text("=A1"), "<none>");
  EXPECT_EQ(implied_format_text("=SUM("), "<no parse>");
}

TEST(FormulaCaseReader, ArraysWithinATolerance) {
  const Expectation near{
      arr({{num(1), txt("a")}, {err(CellError::NA), num(-2)}}), Tolerance{1e-9L, 0, 0}, 0, {}, {}};
  EXPECT_FALSE(mismatch(arr({{num(1 + 1e-10), txt("a")}, {err(CellError::NA), num(-2)}}), near).has_value());
  EXPECT_TRUE(mismatch(arr({{num(1 + 1e-8), txt("a")}, {err(CellError::NA), num(-2)}}), near).has_value());
  EXPECT_TRUE(mismatch(arr({{num(1), txt("A")}, {err(CellError::NA), num(-2)}}), near).has_value());
  EXPECT_TRUE(mismatch(arr({{num(1), txt("a")}, {num(0), num(-2)}}), near).has_value());
  EXPECT_TRUE(
      mismatch(arr({{num(1), txt("a"), num(0)}, {err(CellError::NA), num(-2), num(0)}}), near).has_value());
  EXPECT_TRUE(mismatch(num(1), near).has_value());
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

TEST(FormulaCaseReader, SettingsBeforeTheFirstHeadingMakeNoSection) {
  std::vector<CaseSection> sections = read_text(
      "@at B2\n"
      "[Empty]\n"
      "[One]\n"
      "=A => 1\n");
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].name, "t_Empty");
  ASSERT_EQ(sections[0].faults.size(), 1u);
  EXPECT_EQ(sections[0].faults[0], "t.txt: t_Empty has no cases");
  EXPECT_TRUE(sections[1].faults.empty());
  EXPECT_EQ(sections[1].cases[0].settings.at, "B2");
  sections = read_text("@nosuch\n[One]\n=A => 1\n");
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].faults[0], "t.txt:1: unknown directive: @nosuch");
}

TEST(FormulaCaseReader, ToleranceMismatchesSayByHowMuch) {
  const Expectation near{num(1), Tolerance{1e-9L, 0, 0}, 1, {}, {}};
  EXPECT_FALSE(mismatch(num(1 + 1e-10), near).has_value());
  ASSERT_TRUE(mismatch(num(1.01), near).has_value());
  EXPECT_NE(mismatch(num(1.01), near)->find("within"), std::string::npos);
  // Only a number can be near the reference.
  EXPECT_TRUE(mismatch(txt("1"), near).has_value());
  EXPECT_TRUE(mismatch(err(CellError::Num), near).has_value());
  const Expectation exact{num(1), {}, 0, {}, {}};
  EXPECT_TRUE(mismatch(num(1 + 1e-15), exact).has_value());
  EXPECT_FALSE(mismatch(num(1), exact).has_value());
  // Compared as printed, numbers agree to 15 significant digits.
  EXPECT_FALSE(mismatch(num(0.1 + 0.2), Expectation{num(0.3), {}, 0, {}, {}}, true).has_value());
  EXPECT_TRUE(mismatch(num(0.1 + 0.2), Expectation{num(0.3), {}, 0, {}, {}}, false).has_value());
  EXPECT_TRUE(mismatch(txt("0.3"), Expectation{num(0.3), {}, 0, {}, {}}, true).has_value());
}

}  // namespace
}  // namespace formula_cases_test
}  // namespace tabloom::calc::testing
