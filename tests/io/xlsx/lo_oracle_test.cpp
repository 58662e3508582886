// The OOXML reader checked against an independent reading of the same workbooks: every fact
// LibreOffice gave for a shared fixture (tests/fixtures/xlsx_oracle/*.txt, written by
// scripts/oracle/lo_expectations.py, which documents the line format) is compared with the
// workbook read_xlsx_package builds. LibreOffice is never run here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "io/xlsx/workbook_reader.h"
#include "model/workbook.h"
#include "numfmt/number_format.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx {
namespace lo_oracle_test {
namespace {

using core::CellRef;
using core::RangeRef;

// ------------------------------------------------------------------ expectation files

struct CellFact {
  char type = 'n';
  std::string value;
};

struct LinkFact {
  std::string kind;  // url, internal or file
  std::string target;
};

struct SheetFacts {
  std::string name;
  bool visible = true;
  std::map<std::string, CellFact> cells;          // by A1 address
  std::map<std::string, std::string> formulas;    // converted formula text
  std::set<std::string> unconverted;              // formula present, text not comparable
  std::map<std::string, LinkFact> links;
  std::map<std::string, std::string> formats;     // percent, date or "fixed N"
  std::vector<std::string> merges;
  std::set<std::pair<std::string, std::string>> exceptions;  // (cell or "-", check)
  std::map<std::string, std::string> faults;                 // known value faults of our reader

  bool excepted(const std::string& cell, const std::string& check) const {
    return exceptions.contains({cell, check});
  }
};

struct NameFact {
  std::string name;
  std::string scope;  // "-" for the workbook
  std::string reference;
};

struct Expectations {
  std::string file;
  bool date_1904 = false;
  std::vector<SheetFacts> sheets;
  std::vector<NameFact> names;
  std::vector<std::pair<std::string, std::string>> tables;  // (name, Sheet!A1:B2)
};

std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(unescape(std::string_view(line).substr(start, tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::filesystem::path oracle_dir() { return std::filesystem::path(YXO_FIXTURES_DIR) / "xlsx_oracle"; }

// A malformed line is a failure of the generated file, reported with its text.
Expectations load_expectations(const std::filesystem::path& path) {
  Expectations facts;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = split_fields(line);
    const std::string& kind = f[0];
    const bool sheet_line = kind != "file" && kind != "dates" && kind != "sheet" && kind != "name" && kind != "table";
    if (sheet_line && facts.sheets.empty()) {
      ADD_FAILURE() << path << ": a cell fact before any sheet: " << line;
      continue;
    }
    SheetFacts* sheet = facts.sheets.empty() ? nullptr : &facts.sheets.back();
    if (kind == "file" && f.size() == 2) {
      facts.file = f[1];
    } else if (kind == "dates" && f.size() == 2) {
      facts.date_1904 = f[1] == "1904";
    } else if (kind == "sheet" && f.size() == 3) {
      SheetFacts sheet_facts;
      sheet_facts.name = f[1];
      sheet_facts.visible = f[2] == "visible";
      facts.sheets.push_back(std::move(sheet_facts));
    } else if (kind == "cell" && f.size() == 4 && f[2].size() == 1) {
      sheet->cells[f[1]] = CellFact{f[2][0], f[3]};
    } else if (kind == "formula" && f.size() == 3) {
      sheet->formulas[f[1]] = f[2];
    } else if (kind == "noformula" && f.size() == 3) {
      sheet->unconverted.insert(f[1]);
    } else if (kind == "merge" && f.size() == 2) {
      sheet->merges.push_back(f[1]);
    } else if (kind == "link" && f.size() == 4) {
      sheet->links[f[1]] = LinkFact{f[2], f[3]};
    } else if (kind == "format" && f.size() == 3) {
      sheet->formats[f[1]] = f[2];
    } else if (kind == "except" && f.size() == 4) {
      sheet->exceptions.insert({f[1], f[2]});
    } else if (kind == "fault" && f.size() == 4 && f[2] == "value") {
      sheet->faults[f[1]] = f[3];
    } else if (kind == "name" && f.size() == 4) {
      facts.names.push_back(NameFact{f[1], f[2], f[3]});
    } else if (kind == "table" && f.size() == 3) {
      facts.tables.emplace_back(f[1], f[2]);
    } else {
      ADD_FAILURE() << path << ": unreadable line: " << line;
    }
  }
  return facts;
}

// ------------------------------------------------------------------ normalising

// Two programs print one formula differently without either being wrong: LibreOffice keeps
// an unknown name as typed ("a0") where the file may say "A0", spaces around operators come
// and go, and a quoted sheet name may be quoted by one and not the other. Outside string
// literals, spaces and single quotes are removed and letters upper-cased; the leading "="
// goes. What is left still tells apart any two formulas that differ in meaning here.
std::string normalise_formula(std::string_view text) {
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  std::string out;
  bool in_string = false;
  for (char c : text) {
    if (c == '"') in_string = !in_string;
    if (in_string || c == '"') {
      out += c;
    } else if (c != ' ' && c != '\'') {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

std::string without_quotes(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\'') out += c;
  return out;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i] == '\\' ? '/' : text[i];
    }
  }
  return out;
}

// The file link in the form the expectation keeps: the last path component, and "#" with
// the place after it when there is one (quotes dropped, as LibreOffice may add them).
std::string file_link_form(std::string_view target) {
  std::string decoded = percent_decoded(target);
  std::string place;
  if (const auto hash = decoded.find('#'); hash != std::string::npos) {
    place = without_quotes(decoded.substr(hash));
    decoded.resize(hash);
  }
  while (!decoded.empty() && decoded.back() == '/') decoded.pop_back();
  const auto slash = decoded.rfind('/');
  return (slash == std::string::npos ? decoded : decoded.substr(slash + 1)) + place;
}

// Our format code classified as the expectation script classifies LibreOffice's number
// styles: a percentage, a date (a date part, with or without time), or a plain number with
// a fixed count of decimals and nothing around it. None for everything else.
std::optional<std::string> format_kind(std::string_view code) {
  const numfmt::NumberFormat format = numfmt::NumberFormat::compile(code);
  if (format.is_general() || format.sections().empty()) return std::nullopt;
  const numfmt::FormatSection& first = format.sections().front();
  if (first.percent_count > 0) return "percent";
  if (first.kind == numfmt::SectionKind::DateTime) {
    for (const numfmt::FormatToken& token : first.tokens) {
      if (token.kind != numfmt::TokenKind::DatePart) continue;
      const auto part = token.date.kind;
      if (part == numfmt::DatePartKind::Year || part == numfmt::DatePartKind::Month ||
          part == numfmt::DatePartKind::Day)
        return "date";
    }
    return std::nullopt;
  }
  if (first.kind != numfmt::SectionKind::Numeric || first.has_exponent || first.is_fraction || first.has_currency ||
      first.scale_commas != 0)
    return std::nullopt;
  int decimals = 0;
  bool after_point = false;
  for (const numfmt::FormatToken& token : first.tokens) {
    if (token.kind == numfmt::TokenKind::DecimalPoint) {
      after_point = true;
    } else if (token.kind == numfmt::TokenKind::Digit) {
      if (after_point && token.ch != '0') return std::nullopt;  // optional decimals
      decimals += after_point ? 1 : 0;
    } else if (token.kind != numfmt::TokenKind::Literal ||
               token.text.find_first_not_of(' ') != std::string::npos) {
      return std::nullopt;
    }
  }
  if (decimals == 0) return std::nullopt;
  return "fixed " + std::to_string(decimals);
}

// Control characters shown as the expectation files write them, so that a lost CR or TAB shows.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string describe(const core::Value& value) {
  if (value.is_empty()) return "(empty)";
  if (auto n = value.as_number()) {
    std::ostringstream out;
    out.precision(17);
    out << "number " << *n;
    return out.str();
  }
  if (auto t = value.as_text()) return "text \"" + escaped(*t) + "\"";
  if (auto b = value.as_bool()) return *b ? "TRUE" : "FALSE";
  if (auto e = value.as_error()) return std::string(core::as_str(*e));
  return "(array)";
}

bool is_integral_text(const std::string& text) {
  return !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
}

// ------------------------------------------------------------------ comparing

std::optional<std::string> value_mismatch(const CellFact& fact, const core::Value& got) {
  const std::string wanted = std::string(1, fact.type) + " " + escaped(fact.value);
  const auto differs = [&]() -> std::optional<std::string> {
    return "expected " + wanted + ", got " + describe(got);
  };
  switch (fact.type) {
    case 'n': {
      const double want = std::stod(fact.value);
      // LibreOffice has no boolean cell type: a boolean is the number 1 or 0.
      if (auto b = got.as_bool()) return (*b ? 1.0 : 0.0) == want ? std::nullopt : differs();
      const auto n = got.as_number();
      if (!n) return differs();
      if (is_integral_text(fact.value)) return *n == want ? std::nullopt : differs();
      return std::fabs(*n - want) <= 1e-12 * std::fabs(want) ? std::nullopt : differs();
    }
    case 'd': {
      // Serial numbers from ISO date-times LibreOffice writes to the nanosecond.
      const auto n = got.as_number();
      return n && std::fabs(*n - std::stod(fact.value)) <= 1e-9 ? std::nullopt : differs();
    }
    case 's': {
      const auto t = got.as_text();
      return t && *t == fact.value ? std::nullopt : differs();
    }
    case 'b': {
      const auto b = got.as_bool();
      return b && *b == (fact.value == "TRUE") ? std::nullopt : differs();
    }
    case 'e': {
      const auto e = got.as_error();
      return e && core::as_str(*e) == fact.value ? std::nullopt : differs();
    }
    default:
      return "unknown value type " + wanted;
  }
}

class Checker {
 public:
  Checker(const Expectations& facts, const model::Workbook& workbook) : facts_(facts), book_(workbook) {}

  void run() {
    EXPECT_EQ(book_.date_system == core::DateSystem::D1904, facts_.date_1904) << where("-") << "date system";
    std::vector<std::string> ours;
    for (const auto& sheet : book_.sheets) ours.push_back(sheet->name);
    std::vector<std::string> theirs;
    for (const auto& sheet : facts_.sheets)
      if (!sheet.excepted("-", "sheet")) theirs.push_back(sheet.name);
    EXPECT_EQ(ours, theirs) << where("-") << "sheet names in order";
    for (const SheetFacts& sheet : facts_.sheets) {
      const auto index = book_.sheet_index_by_name(sheet.name);
      if (!index || sheet.excepted("-", "sheet")) continue;  // a missing sheet is reported above
      sheet_ = &sheet;
      check_sheet(*book_.sheet(*index));
    }
    sheet_ = nullptr;
    check_names();
    check_tables();
  }

 private:
  std::string where(const std::string& cell) const {
    return facts_.file + (sheet_ ? " sheet \"" + sheet_->name + "\"" : std::string()) +
           (cell == "-" ? std::string() : " cell " + cell) + ": ";
  }

  void check_sheet(const model::Sheet& sheet) {
    if (!sheet_->excepted("-", "visibility")) {
      EXPECT_EQ(sheet.visibility == model::Visibility::Visible, sheet_->visible) << where("-") << "visibility";
    }
    check_cells(sheet);
    check_merges(sheet);
    check_links(sheet);
    check_formats(sheet);
  }

  void check_cells(const model::Sheet& sheet) {
    for (const auto& [address, fact] : sheet_->cells) {
      if (sheet_->excepted(address, "value") || sheet_->excepted(address, "cell")) continue;
      const auto pos = CellRef::parse_a1(address);
      ASSERT_TRUE(pos) << where(address) << "bad address";
      const auto mismatch = value_mismatch(fact, sheet.value_at(pos->row, pos->col));
      const auto fault = sheet_->faults.find(address);
      if (fault != sheet_->faults.end()) {
        // A known fault stays visible: once the reader is mended the line must go.
        EXPECT_TRUE(mismatch) << where(address) << "the known fault is mended; remove its fault line: "
                              << fault->second;
      } else if (mismatch) {
        ADD_FAILURE() << where(address) << "value: " << *mismatch;
      }
    }
    for (const auto& [pos, cell] : sheet.cells.iter()) {
      const std::string address = pos.to_a1();
      if (sheet_->excepted(address, "cell")) continue;
      // LibreOffice keeps no cell for an empty text without formula (a reference to an empty
      // shared string); the file and this reader do.
      const bool empty_text = !cell.has_formula() && cell.value().as_text() == std::optional<std::string_view>("");
      if (cell.is_filled() && !empty_text && !sheet_->cells.contains(address) &&
          !sheet_->formulas.contains(address) && !sheet_->unconverted.contains(address))
        ADD_FAILURE() << where(address) << "a cell LibreOffice does not have: " << describe(cell.value())
                      << (cell.has_formula() ? " with formula " + cell.formula()->text() : std::string());
      if (!cell.has_formula() || sheet_->excepted(address, "formula")) continue;
      if (auto theirs = sheet_->formulas.find(address); theirs != sheet_->formulas.end()) {
        EXPECT_EQ(normalise_formula(cell.formula()->text()), normalise_formula(theirs->second))
            << where(address) << "formula: ours \"" << cell.formula()->text() << "\", LibreOffice's \""
            << theirs->second << "\"";
      } else if (!sheet_->unconverted.contains(address) && sheet_->cells.contains(address)) {
        ADD_FAILURE() << where(address) << "a formula LibreOffice does not have: " << cell.formula()->text();
      }
    }
    for (const auto& address : formula_cells()) {
      if (sheet_->excepted(address, "formula")) continue;
      const auto pos = CellRef::parse_a1(address);
      const auto cell = sheet.cell(*pos);
      EXPECT_TRUE(cell && cell->has_formula()) << where(address) << "LibreOffice has a formula, we have none";
    }
  }

  std::vector<std::string> formula_cells() const {
    std::vector<std::string> cells(sheet_->unconverted.begin(), sheet_->unconverted.end());
    for (const auto& [address, text] : sheet_->formulas) cells.push_back(address);
    return cells;
  }

  void check_merges(const model::Sheet& sheet) {
    std::vector<std::string> ours;
    for (const RangeRef& range : sheet.merges) ours.push_back(range.to_a1());
    std::vector<std::string> theirs = sheet_->merges;
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    if (!sheet_->excepted("-", "merge")) {
      EXPECT_EQ(ours, theirs) << where("-") << "merged ranges";
    }
  }

  void check_links(const model::Sheet& sheet) {
    for (const auto& [address, fact] : sheet_->links) {
      if (sheet_->excepted(address, "link")) continue;
      const auto found = sheet.hyperlinks.find(*CellRef::parse_a1(address));
      if (found == sheet.hyperlinks.end()) {
        ADD_FAILURE() << where(address) << "no hyperlink; LibreOffice has " << fact.kind << " " << fact.target;
        continue;
      }
      const std::string& target = found->second.target;
      std::string ours = target;
      std::string theirs = fact.target;
      if (fact.kind == "internal") {
        ours = without_quotes(target.starts_with('#') ? target.substr(1) : target);
        theirs = without_quotes(fact.target);
      } else if (fact.kind == "file") {
        ours = file_link_form(target);
        theirs = without_quotes(fact.target);
      }
      EXPECT_EQ(ours, theirs) << where(address) << fact.kind << " hyperlink, our target \"" << target << "\"";
    }
    // A link on a cell LibreOffice shows as text must be one LibreOffice sees as well; links on
    // empty cells and on the covered cells of a merge have no text to sit on there.
    for (const auto& [pos, link] : sheet.hyperlinks) {
      const std::string address = pos.to_a1();
      const auto cell = sheet_->cells.find(address);
      if (cell != sheet_->cells.end() && cell->second.type == 's' && !sheet_->links.contains(address) &&
          !sheet_->excepted(address, "link"))
        ADD_FAILURE() << where(address) << "a hyperlink LibreOffice does not have: " << link.target;
    }
  }

  void check_formats(const model::Sheet& sheet) {
    for (const auto& [address, fact] : sheet_->cells) {
      if ((fact.type != 'n' && fact.type != 'd') || sheet_->excepted(address, "format")) continue;
      const auto pos = CellRef::parse_a1(address);
      const std::string_view code = book_.styles.get(sheet.style_at(pos->row, pos->col)).num_fmt.code();
      const auto ours = format_kind(code);
      const auto theirs = sheet_->formats.find(address);
      if (theirs != sheet_->formats.end()) {
        EXPECT_EQ(ours.value_or("(none)"), theirs->second) << where(address) << "number format \"" << code << "\"";
      } else if (ours && code.find(';') == std::string_view::npos) {
        // Only a single-section code: LibreOffice calls a code with conditional sections
        // not plain, which the classification of our code does not try to follow.
        ADD_FAILURE() << where(address) << "our number format \"" << code << "\" is " << *ours
                      << "; LibreOffice's is none of the plain kinds";
      }
    }
  }

  // The model keeps a sheet's print area in its print settings, not as a name; a reference
  // LibreOffice could not read (#REF!) leaves none.
  void check_print_area(const NameFact& fact) {
    const auto index = book_.sheet_index_by_name(fact.scope);
    if (!index) return;
    const auto& ours = book_.sheet(*index)->print.print_area;
    const std::string area = fact.reference.substr(fact.reference.rfind('!') + 1);
    const auto theirs = RangeRef::parse_a1(area);
    EXPECT_EQ(ours ? ours->to_a1() : "(none)", theirs ? theirs->to_a1() : "(none)")
        << where("-") << "print area of " << fact.scope;
  }

  void check_names() {
    for (const NameFact& fact : facts_.names) {
      if (fact.name == "_xlnm.Print_Area") {
        check_print_area(fact);
        continue;
      }
      std::optional<std::uint64_t> scope;
      if (fact.scope != "-") {
        const auto index = book_.sheet_index_by_name(fact.scope);
        if (!index) continue;  // a sheet-name mismatch, reported already
        scope = *index;
      }
      const auto found = std::find_if(book_.names.begin(), book_.names.end(), [&](const model::DefinedName& n) {
        return n.scope == scope && core::to_ascii_lower(n.name) == core::to_ascii_lower(fact.name);
      });
      if (found == book_.names.end()) {
        ADD_FAILURE() << where("-") << "no defined name " << fact.name << " (scope " << fact.scope << ")";
        continue;
      }
      if (fact.reference != "?") {
        EXPECT_EQ(normalise_formula(found->formula), normalise_formula(fact.reference))
            << where("-") << "defined name " << fact.name << ": ours \"" << found->formula << "\"";
      }
    }
  }

  void check_tables() {
    std::set<std::string> theirs;
    for (const auto& [name, place] : facts_.tables) {
      theirs.insert(core::to_ascii_lower(name));
      const auto found = book_.table_by_name(name);
      if (!found) {
        ADD_FAILURE() << where("-") << "no table " << name;
        continue;
      }
      const model::Table& table = book_.sheet(found->first)->tables[found->second];
      const std::string ours = book_.sheet(found->first)->name + "!" + table.range.to_a1();
      EXPECT_EQ(without_quotes(ours), without_quotes(place)) << where("-") << "table " << name;
    }
    for (const auto& sheet : book_.sheets) {
      for (const model::Table& table : sheet->tables) {
        EXPECT_TRUE(theirs.contains(core::to_ascii_lower(table.name)))
            << where("-") << "a table LibreOffice does not have: " << table.name;
      }
    }
  }

  const Expectations& facts_;
  const model::Workbook& book_;
  const SheetFacts* sheet_ = nullptr;
};

// ------------------------------------------------------------------ the test

std::vector<std::string> expectation_files() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(oracle_dir(), error))
    if (entry.path().extension() == ".txt") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LibreOfficeOracle : public ::testing::TestWithParam<std::string> {};

TEST_P(LibreOfficeOracle, ReaderAgreesWithLibreOffice) {
  const Expectations facts = load_expectations(oracle_dir() / GetParam());
  ASSERT_FALSE(facts.file.empty()) << GetParam() << " names no workbook";
  // A workbook made for these checks sits beside the expectations; the others are shared fixtures.
  std::string bytes = read_file(oracle_dir() / "workbooks" / facts.file);
  if (bytes.empty()) bytes = read_file(std::filesystem::path(YXO_SHARED_FIXTURES_DIR) / facts.file);
  if (bytes.empty()) GTEST_SKIP() << "the shared fixture " << facts.file << " is not on this machine";
  auto outcome = read_xlsx_package(testing::as_bytes(bytes), nullptr);
  ASSERT_TRUE(outcome.ok()) << facts.file << ": " << outcome.error().text;
  Checker(facts, outcome->workbook).run();
  if (HasFailure()) {
    for (const std::string& warning : outcome->warnings.texts()) ADD_FAILURE() << "import warning: " << warning;
  }
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param.substr(0, info.param.size() - 4))
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LibreOfficeOracle, ::testing::ValuesIn(expectation_files()), test_name);

TEST(LibreOfficeOracleFiles, ThereAreExpectations) { EXPECT_GE(expectation_files().size(), 20u); }

}  // namespace
}  // namespace lo_oracle_test
}  // namespace tabloom::io::xlsx
