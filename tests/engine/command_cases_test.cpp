// The runner of the command-case files (*.cases anywhere under tests/engine/,
// beside the feature's other tests): each section of each file is one test
// (its own CTest entry) on a new engine with one new workbook, and a failing
// line names its file and line number. Also the reader's own tests.
//
// The format (tests/engine/CASES.md says the same, with examples):
//   [Name]                      starts a section: one test
//   # ...                       a comment
//   @cell A1 <input>            set-up: types the input into the cell, as
//                               cell.set does (Sheet2!A1 for another sheet)
//   @cells A1:B2 a|b||d         set-up: types each input into the range's
//                               cells row by row ("" leaves a cell alone)
//   command.id {json}           runs the command (no JSON: {}); it must succeed
//   command.id {json} => text   runs it; its result as compact JSON, or
//                               "error: " and the error's text, equals text
//   command.id {json} @ a.0.b => text   the same for one member of the
//                               result (object keys and array positions)
//   cell A1 => value            the value shown there: 1.5, "text", TRUE, #N/A,
//                               <empty>, as the formula cases write values
//   input A1 => text            the cell's input text (its formula with "=")
//   shown A1:B2 => a|b||d       each cell's value as text, row by row
//   inputs A1:B2 => a|-|=A1|d   each cell's input text, "-" for no cell
//   contents A1:C3 => A1:1 B2:=A1 C3:"x"   each cell that is there: "=" and
//                               its formula, or its value as the cell lines write it
//   borders B2:C2 => tl|t*r    each cell's sides with a line, row by row: t b
//                               l r d u, "*" after one that is not thin
//   rows 2:6 => 1h 2h 0        each row's outline level, "h" when hidden, "c"
//                               when collapsed there (Sheet2!2:6 for another sheet)
//   columns B:C => 1 0c         the same for columns
//   selection => A1:B2,D4 active D4 anchor A1   the areas selected, and the
//                               active cell and the anchor when named
//   undo / redo                 runs edit.undo / edit.redo; it must succeed
//   undo => text / redo => text the same, comparing the result
//   journal => id {args} | ...  the entries journaled since the last journal
//                               line (or the start), "<none>" for none
//   journal                     the same, checking nothing: a fresh start
//   host => dialog x {} | ...   the requests queued for the host since the
//                               last host line, taken as the host takes them
//   host                        takes them, checking nothing
//   @clean                      set-up ends: the document counts as saved,
//                               with no undo or redo, journal and host fresh
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "core/value.h"
#include "engine/command_error.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "model/border.h"
#include "model/cell.h"
#include "model/line_info.h"
#include "model/sheet.h"
#include "model/style.h"
#include "model/workbook.h"
#include "support/section_places.h"
#include "support/values.h"

namespace tabloom::engine {
namespace command_cases_test {
namespace {

// What one line of a section asks.
struct CaseLine {
  enum class Kind {
    SetCell,
    SetCells,
    Clean,
    Command,
    CellValue,
    CellInput,
    RangeShown,
    RangeInputs,
    RangeContents,
    RangeBorders,
    Selection,
    Rows,
    Columns,
    Journal,
    Host
  };
  Kind kind = Kind::Command;
  std::string where;  // file:line
  std::string text;   // the whole line, for messages
  std::string id;     // Command: the command id
  std::string params = "{}";
  std::vector<std::string> path;  // Command: the member of the result compared
  std::string cell;   // A1 or Sheet!A1; the range lines: A1:B2 or Sheet!A1:B2
  std::string input;  // SetCell, SetCells: what is typed
  std::optional<std::string> expected;
};

struct CaseSection {
  std::string name;  // file stem and section name, a valid test name
  std::vector<CaseLine> lines;
  std::vector<std::string> faults;  // lines that could not be read
};

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

// Where the JSON object starting at text[0] == '{' ends (one past its
// closing brace), strings and escapes read; npos when it does not close.
std::size_t json_object_end(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::string_view::npos;
}

// The text after a leading " => ", or none when the rest is empty; a
// fault when it is anything else.
bool read_arrow(std::string_view rest, std::optional<std::string>& expected) {
  const std::string r = trimmed(rest);
  if (r.empty()) return true;
  if (r.rfind("=>", 0) != 0) return false;
  expected = trimmed(std::string_view(r).substr(2));
  return true;
}

// A test name from a file stem: letters and digits kept, anything else "_".
std::string name_part(std::string_view text) {
  std::string out;
  for (char c : text) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

std::optional<CaseLine> read_line(const std::string& text, std::string& fault) {
  CaseLine line;
  line.text = text;
  const auto space = text.find(' ');
  const std::string head = text.substr(0, space);
  const std::string_view rest = space == std::string::npos ? std::string_view() : std::string_view(text).substr(space);
  if (head == "@cell" || head == "@cells") {
    const std::string r = trimmed(rest);
    const auto gap = r.find(' ');
    if (r.empty()) {
      fault = head + " needs a cell and an input";
      return std::nullopt;
    }
    line.kind = head == "@cell" ? CaseLine::Kind::SetCell : CaseLine::Kind::SetCells;
    line.cell = r.substr(0, gap);
    line.input = gap == std::string::npos ? std::string() : r.substr(gap + 1);
    return line;
  }
  if (head == "cell" || head == "input" || head == "shown" || head == "inputs" || head == "contents" || head == "borders" ||
      head == "rows" || head == "columns") {
    const std::string r = trimmed(rest);
    const auto arrow = r.find(" =>");
    if (arrow == std::string::npos) {
      fault = head + " needs \"=> expected\"";
      return std::nullopt;
    }
    line.kind = head == "cell"      ? CaseLine::Kind::CellValue
                : head == "input"   ? CaseLine::Kind::CellInput
                : head == "shown"   ? CaseLine::Kind::RangeShown
                : head == "inputs"  ? CaseLine::Kind::RangeInputs
                : head == "contents" ? CaseLine::Kind::RangeContents
                : head == "borders" ? CaseLine::Kind::RangeBorders
                : head == "rows"    ? CaseLine::Kind::Rows
                                    : CaseLine::Kind::Columns;
    line.cell = r.substr(0, arrow);
    read_arrow(std::string_view(r).substr(arrow), line.expected);
    if (line.kind == CaseLine::Kind::CellValue && !test_support::parse_shown(*line.expected)) {
      fault = "not a value: " + *line.expected;
      return std::nullopt;
    }
    return line;
  }
  if (head == "@clean") {
    if (!trimmed(rest).empty()) {
      fault = "@clean takes nothing after it";
      return std::nullopt;
    }
    line.kind = CaseLine::Kind::Clean;
    return line;
  }
  if (head == "journal" || head == "host") {
    line.kind = head == "journal" ? CaseLine::Kind::Journal : CaseLine::Kind::Host;
    if (!read_arrow(rest, line.expected)) {
      fault = "expected \"=> entries\" after " + head;
      return std::nullopt;
    }
    return line;
  }
  if (head == "selection") {
    line.kind = CaseLine::Kind::Selection;
    if (!read_arrow(rest, line.expected) || !line.expected) {
      fault = "selection needs \"=> areas\"";
      return std::nullopt;
    }
    return line;
  }
  if (head == "undo" || head == "redo") {
    line.id = "edit." + head;
    if (!read_arrow(rest, line.expected)) {
      fault = "expected \"=> result\" after " + head;
      return std::nullopt;
    }
    return line;
  }
  if (head.find('.') == std::string::npos || head.front() == '@') {
    fault = "not a case line (a command id has a dot)";
    return std::nullopt;
  }
  line.id = head;
  std::string_view r = rest;
  while (!r.empty() && (r.front() == ' ' || r.front() == '\t')) r.remove_prefix(1);
  if (!r.empty() && r.front() == '{') {
    const std::size_t end = json_object_end(r);
    if (end == std::string_view::npos) {
      fault = "the parameters do not close";
      return std::nullopt;
    }
    line.params = std::string(r.substr(0, end));
    r.remove_prefix(end);
  }
  while (!r.empty() && (r.front() == ' ' || r.front() == '\t')) r.remove_prefix(1);
  if (!r.empty() && r.front() == '@') {
    const std::size_t arrow = r.find("=>");
    const std::string path = trimmed(r.substr(1, arrow == std::string_view::npos ? r.size() : arrow - 1));
    if (arrow == std::string_view::npos || path.empty()) {
      fault = "expected \"@ member => result\"";
      return std::nullopt;
    }
    std::size_t from = 0;
    while (from <= path.size()) {
      const std::size_t dot = std::min(path.find('.', from), path.size());
      line.path.push_back(path.substr(from, dot - from));
      from = dot + 1;
    }
    r.remove_prefix(arrow);
  }
  if (!read_arrow(r, line.expected)) {
    fault = "expected \"=> result\" after the parameters";
    return std::nullopt;
  }
  return line;
}

// With `names_only`, the sections are named and their lines skipped.
void read_cases(std::istream& in, const std::string& file, const std::string& stem, std::vector<CaseSection>& out,
                bool names_only = false) {
  const std::size_t first = out.size();
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    const std::string text = trimmed(raw);
    if (text.empty() || text.front() == '#') continue;
    const std::string where = file + ":" + std::to_string(number);
    if (text.front() == '[') {
      if (text.back() != ']' || text.size() < 3) {
        out.push_back({name_part(stem) + "_BadHeading" + std::to_string(number), {}, {where + ": bad heading"}});
        continue;
      }
      out.push_back({name_part(stem) + "_" + name_part(text.substr(1, text.size() - 2)), {}, {}});
      continue;
    }
    if (out.size() == first) {
      out.push_back({name_part(stem) + "_NoSection", {}, {where + ": a line before the first [Name]"}});
      continue;
    }
    if (names_only) continue;
    std::string fault;
    std::optional<CaseLine> line = read_line(text, fault);
    if (!line) {
      out.back().faults.push_back(where + ": " + fault + ": " + text);
      continue;
    }
    line->where = where;
    out.back().lines.push_back(std::move(*line));
  }
  if (names_only) return;
  for (std::size_t i = first; i < out.size(); ++i) {
    const bool checks = std::any_of(out[i].lines.begin(), out[i].lines.end(),
                                    [](const CaseLine& l) { return l.expected.has_value(); });
    if (!checks && out[i].faults.empty()) out[i].faults.push_back(file + ": " + out[i].name + " checks nothing");
  }
}

std::vector<CaseSection> read_case_file(const std::filesystem::path& path, bool names_only) {
  std::ifstream in(path);
  const std::string shown = std::filesystem::relative(path, YXO_ENGINE_CASES_DIR).generic_string();
  std::vector<CaseSection> sections;
  read_cases(in, shown, path.stem().string(), sections, names_only);
  return sections;
}

// Every section of every file, named when the tests are registered: each
// test program lists them all but runs one, whose test reads its file whole.
std::vector<test_support::SectionPlace> all_sections() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(YXO_ENGINE_CASES_DIR)) {
    if (entry.is_regular_file() && entry.path().extension() == ".cases") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return test_support::section_places(files,
                                      [](const std::filesystem::path& file) { return read_case_file(file, true); });
}

// The sheet and range of "A1:B2" (the active sheet) or "Name!A1:B2", a cell
// being a range of one; none when the sheet or range is not there.
std::optional<std::pair<const model::Sheet*, core::RangeRef>> locate(const model::Workbook& wb, const std::string& text,
                                                                     std::uint64_t& sheet_index) {
  std::string a1 = text;
  sheet_index = wb.active_sheet;
  if (const auto bang = text.rfind('!'); bang != std::string::npos) {
    const std::string name = text.substr(0, bang);
    a1 = text.substr(bang + 1);
    bool found = false;
    for (std::uint64_t i = 0; i < wb.sheet_count(); ++i) {
      if (wb.sheet(i)->name == name) {
        sheet_index = i;
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  const std::optional<core::RangeRef> at = core::RangeRef::parse_a1(a1);
  const model::Sheet* sheet = wb.sheet(sheet_index);
  if (!at || sheet == nullptr) return std::nullopt;
  return std::make_pair(sheet, *at);
}

// The pieces of a "|"-separated list (an empty text is one empty piece).
std::vector<std::string> pieces(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t bar = text.find('|', from);
    out.push_back(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) return out;
    from = bar + 1;
  }
}

// Each cell of the range row by row, "|" between: its value as text, or its
// input text ("-" for no cell).
std::string range_text(const model::Sheet& sheet, const core::RangeRef& range, bool inputs) {
  std::string out;
  bool first = true;
  for (const core::CellRef pos : range.cells()) {
    if (!first) out += '|';
    first = false;
    if (!inputs) {
      out += sheet.value_at(pos.row, pos.col).to_text();
      continue;
    }
    const std::optional<model::CellView> cell = sheet.cell(pos);
    out += cell ? cell->to_cell().input_text() : "-";
  }
  return out;
}

// "A1:content" for each cell of the range that is there, " " between: the
// content is "=" and the formula, or the value as the cell lines write it.
std::string range_contents(const model::Sheet& sheet, const core::RangeRef& range) {
  std::string out;
  for (const core::CellRef pos : range.cells()) {
    const std::optional<model::CellView> cell = sheet.cell(pos);
    if (!cell) continue;
    if (!out.empty()) out += ' ';
    out += pos.to_a1() + ":" + (cell->has_formula() ? "=" + cell->formula()->text() : test_support::show(cell->value()));
  }
  return out;
}

// The sides of a cell's borders that carry a line: t b l r, d (top-left to
// bottom-right) and u (bottom-left to top-right), each followed by "*" when
// its line is not thin.
std::string border_letters(const model::Borders& borders) {
  const std::pair<char, const model::BorderLine*> sides[] = {{'t', &borders.top},       {'b', &borders.bottom},
                                                             {'l', &borders.left},      {'r', &borders.right},
                                                             {'d', &borders.diag_down}, {'u', &borders.diag_up}};
  std::string out;
  for (const auto& [letter, line] : sides) {
    if (line->is_none()) continue;
    out += letter;
    if (line->style != model::BorderStyle::Thin) out += '*';
  }
  return out;
}

// Each line from first to last (0-based), " " between: its outline level,
// then "h" when it is hidden and "c" when its group is collapsed there.
std::string line_states(const model::LineMap& lines, std::uint32_t first, std::uint32_t last) {
  std::string out;
  for (std::uint32_t i = first; i <= last; ++i) {
    if (i > first) out += ' ';
    const auto it = lines.find(i);
    const model::LineInfo info = it == lines.end() ? model::LineInfo{} : it->second;
    out += std::to_string(info.outline) + (info.hidden ? "h" : "") + (info.collapsed ? "c" : "");
  }
  return out;
}

// The selection's areas, then " active " and its active cell and " anchor "
// and its anchor when the expected text names them.
std::string selection_text(const Selection& selection, const std::string& expected) {
  std::string out = selection.to_a1_text();
  if (expected.find(" active ") != std::string::npos) out += " active " + selection.active.to_a1();
  if (expected.find(" anchor ") != std::string::npos) out += " anchor " + selection.anchor.to_a1();
  return out;
}

// The journal's entries from the first one on, " | " between: each one's id
// and its arguments as compact JSON; "<none>" when there are none.
std::string journal_text(const std::vector<JournalEntry>& journal, std::size_t first) {
  std::string out;
  for (std::size_t i = first; i < journal.size(); ++i) {
    if (!out.empty()) out += " | ";
    out += journal[i].id + " " + core::json::to_string(journal[i].args);
  }
  return out.empty() ? "<none>" : out;
}

// The requests for the host, " | " between: "dialog", its name and its
// parameters, "message", "edit" or "link" and the text as a JSON string
// ("edit" alone when the edit starts from the cell's own text), or
// "externalData" and its parameters; "<none>" when there are none.
std::string host_text(const std::vector<HostRequest>& requests) {
  std::string out;
  for (const HostRequest& r : requests) {
    if (!out.empty()) out += " | ";
    const std::string text = r.text ? " " + core::json::to_string(core::json::JsonValue(*r.text)) : "";
    switch (r.kind) {
      case HostRequest::Kind::OpenDialog: out += "dialog " + r.name + " " + core::json::to_string(r.params); break;
      case HostRequest::Kind::Message: out += "message" + text; break;
      case HostRequest::Kind::BeginEdit: out += "edit" + text; break;
      case HostRequest::Kind::OpenLink: out += "link" + text; break;
      case HostRequest::Kind::ExternalDataRequest: out += "externalData " + core::json::to_string(r.params); break;
    }
  }
  return out.empty() ? "<none>" : out;
}

// The document as if it had just been opened: saved as it is, with nothing
// to undo or redo.
void make_clean(Document& doc) {
  doc.saved_workbook = doc.workbook;
  doc.undo.clear();
  doc.redo.clear();
}

// Types the input into the cell of the sheet through cell.set.
CommandResult<core::json::JsonValue> type_into(Engine& engine, std::uint64_t sheet_index, core::CellRef at,
                                               const std::string& input) {
  core::json::JsonValue params = core::json::JsonValue::object();
  params.set("cell", at.to_a1());
  params.set("input", input);
  params.set("sheet", sheet_index);
  return dispatch_command(engine, "cell.set", std::move(params));
}

// The member of the value at the path (object keys, array positions from 0);
// null when there is none.
const core::json::JsonValue* member_at(const core::json::JsonValue& value, const std::vector<std::string>& path) {
  const core::json::JsonValue* at = &value;
  for (const std::string& step : path) {
    if (at->is_object()) {
      at = at->find(step);
    } else if (at->is_array() && !step.empty() && std::all_of(step.begin(), step.end(), [](char c) {
                 return c >= '0' && c <= '9';
               })) {
      const std::size_t i = std::stoul(step);
      at = i < at->items().size() ? &at->items()[i] : nullptr;
    } else {
      at = nullptr;
    }
    if (at == nullptr) return nullptr;
  }
  return at;
}

// The result as the engine tests write it: compact JSON (of the member at
// the path, "<no member>" when there is none), or "error: " and the error's
// text.
std::string run(Engine& engine, const std::string& id, const std::string& params,
                const std::vector<std::string>& path, std::string& fault) {
  core::Result<core::json::JsonValue> parsed = core::json::parse(params);
  if (!parsed.ok()) {
    fault = "the parameters are not JSON: " + parsed.error();
    return {};
  }
  CommandResult<core::json::JsonValue> r = dispatch_command(engine, id, std::move(parsed).value());
  if (!r.ok()) return "error: " + r.error().text();
  const core::json::JsonValue* member = member_at(r.value(), path);
  return member != nullptr ? core::json::to_string(*member) : "<no member>";
}

// Runs the section's lines on a new engine with one new workbook; each line
// that does not hold is a failure naming the line.
void run_section(const CaseSection& section) {
  for (const std::string& fault : section.faults) ADD_FAILURE() << fault;
  Engine engine;
  engine.new_workbook();
  std::size_t journal_mark = engine.journal.size();  // where the next journal line starts
  engine.take_host_requests();
  for (const CaseLine& line : section.lines) {
    // Commands, undo and redo, and the journal and host lines run without a document too.
    const Document* doc = engine.active_document();
    const bool engine_only = line.kind == CaseLine::Kind::Command || line.kind == CaseLine::Kind::Journal ||
                             line.kind == CaseLine::Kind::Host;
    ASSERT_TRUE(doc != nullptr || engine_only) << line.where << ": no document is open";
    std::uint64_t sheet_index = 0;
    std::string fault;
    switch (line.kind) {
      case CaseLine::Kind::SetCell: {
        const auto place = locate(*doc->workbook, line.cell, sheet_index);
        ASSERT_TRUE(place && place->second.is_single_cell()) << line.where << ": no such cell: " << line.cell;
        CommandResult<core::json::JsonValue> r = type_into(engine, sheet_index, place->second.start, line.input);
        ASSERT_TRUE(r.ok()) << line.where << ": " << line.text << " failed: " << r.error().text();
        break;
      }
      case CaseLine::Kind::SetCells: {
        const auto place = locate(*doc->workbook, line.cell, sheet_index);
        ASSERT_TRUE(place.has_value()) << line.where << ": no such range: " << line.cell;
        std::vector<core::CellRef> cells;
        for (const core::CellRef at : place->second.cells()) cells.push_back(at);
        const std::vector<std::string> inputs = pieces(line.input);
        ASSERT_EQ(inputs.size(), cells.size()) << line.where << ": one input for each cell of " << line.cell;
        for (std::size_t i = 0; i < cells.size(); ++i) {
          if (inputs[i].empty()) continue;
          CommandResult<core::json::JsonValue> r = type_into(engine, sheet_index, cells[i], inputs[i]);
          ASSERT_TRUE(r.ok()) << line.where << ": " << cells[i].to_a1() << " " << inputs[i]
                              << " failed: " << r.error().text();
        }
        break;
      }
      case CaseLine::Kind::Clean:
        make_clean(*engine.active_document_mut());
        journal_mark = engine.journal.size();
        engine.take_host_requests();
        break;
      case CaseLine::Kind::Journal:
        // Past its high-water mark the journal drops its oldest entries: then start from its first one.
        journal_mark = std::min(journal_mark, engine.journal.size());
        if (line.expected) {
          EXPECT_EQ(journal_text(engine.journal, journal_mark), *line.expected) << line.where << ": " << line.text;
        }
        journal_mark = engine.journal.size();
        break;
      case CaseLine::Kind::Host: {
        const std::string got = host_text(engine.take_host_requests());
        if (line.expected) {
          EXPECT_EQ(got, *line.expected) << line.where << ": " << line.text;
        }
        break;
      }
      case CaseLine::Kind::CellValue:
      case CaseLine::Kind::CellInput: {
        const auto place = locate(*doc->workbook, line.cell, sheet_index);
        ASSERT_TRUE(place && place->second.is_single_cell()) << line.where << ": no such cell: " << line.cell;
        const model::Sheet& sheet = *place->first;
        const core::CellRef at = place->second.start;
        if (line.kind == CaseLine::Kind::CellValue) {
          EXPECT_EQ(test_support::show(sheet.value_at(at.row, at.col)),
                    test_support::show(*test_support::parse_shown(*line.expected)))
              << line.where << ": " << line.text;
        } else {
          EXPECT_EQ(sheet.input_text_at(at.row, at.col), *line.expected) << line.where << ": " << line.text;
        }
        break;
      }
      case CaseLine::Kind::RangeShown:
      case CaseLine::Kind::RangeInputs: {
        const auto place = locate(*doc->workbook, line.cell, sheet_index);
        ASSERT_TRUE(place.has_value()) << line.where << ": no such range: " << line.cell;
        EXPECT_EQ(range_text(*place->first, place->second, line.kind == CaseLine::Kind::RangeInputs), *line.expected)
            << line.where << ": " << line.text;
        break;
      }
      case CaseLine::Kind::RangeContents: {
        const auto place = locate(*doc->workbook, line.cell, sheet_index);
        ASSERT_TRUE(place.has_value()) << line.where << ": no such range: " << line.cell;
        EXPECT_EQ(range_contents(*place->first, place->second), *line.expected) << line.where << ": " << line.text;
        break;
      }
      case CaseLine::Kind::RangeBorders: {
        const auto place = locate(*doc->workbook, line.cell, sheet_index);
        ASSERT_TRUE(place.has_value()) << line.where << ": no such range: " << line.cell;
        std::string got;
        bool first = true;
        for (const core::CellRef at : place->second.cells()) {
          if (!first) got += '|';
          first = false;
          got += border_letters(doc->workbook->styles.get(place->first->style_at(at.row, at.col)).borders);
        }
        EXPECT_EQ(got, *line.expected) << line.where << ": " << line.text;
        break;
      }
      case CaseLine::Kind::Rows:
      case CaseLine::Kind::Columns: {
        const auto place = locate(*doc->workbook, line.cell, sheet_index);
        const bool rows = line.kind == CaseLine::Kind::Rows;
        ASSERT_TRUE(place && (rows ? place->second.is_whole_rows() : place->second.is_whole_columns()))
            << line.where << ": not whole " << (rows ? "rows" : "columns") << ": " << line.cell;
        const core::RangeRef& range = place->second;
        EXPECT_EQ(rows ? line_states(place->first->rows, range.start.row, range.end.row)
                       : line_states(place->first->cols, range.start.col, range.end.col),
                  *line.expected)
            << line.where << ": " << line.text;
        break;
      }
      case CaseLine::Kind::Selection:
        EXPECT_EQ(selection_text(doc->selection, *line.expected), *line.expected) << line.where << ": " << line.text;
        break;
      case CaseLine::Kind::Command: {
        const std::string got = run(engine, line.id, line.params, line.path, fault);
        ASSERT_TRUE(fault.empty()) << line.where << ": " << fault;
        if (line.expected) {
          EXPECT_EQ(got, *line.expected) << line.where << ": " << line.text;
        } else {
          ASSERT_NE(got.rfind("error: ", 0), 0u) << line.where << ": " << line.text << " failed: " << got;
        }
        break;
      }
    }
  }
}

class CommandCaseFile : public ::testing::TestWithParam<test_support::SectionPlace> {};

TEST_P(CommandCaseFile, EveryLineHolds) {
  const test_support::SectionPlace& place = GetParam();
  const std::vector<CaseSection> sections = read_case_file(place.file, false);
  ASSERT_LT(place.index, sections.size()) << place.file;
  ASSERT_EQ(sections[place.index].name, place.name) << place.file;
  run_section(sections[place.index]);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandCaseFile, ::testing::ValuesIn(all_sections()),
                         [](const ::testing::TestParamInfo<test_support::SectionPlace>& info) {
                           return info.param.name;
                         });

// ---- the reader itself ----

std::vector<CaseSection> read_text(const std::string& text) {
  std::istringstream in(text);
  std::vector<CaseSection> sections;
  read_cases(in, "t.cases", "t", sections);
  return sections;
}

TEST(CommandCaseReader, ReadsEachKindOfLine) {
  const std::vector<CaseSection> sections = read_text(
      "# a comment\n"
      "[First]\n"
      "@cell Sheet2!B3 =SUM(1, 2)\n"
      "home.bold {\"range\":\"A1\"}\n"
      "names.add {\"name\":\"a => b\",\"refersTo\":\"{1}\"} => {\"ok\":true}\n"
      "view.zoomIn => error: nothing\n"
      "cell A1 => \"x => y\"\n"
      "input Sheet2!B3 => =SUM(1, 2)\n"
      "undo\n"
      "redo => null\n"
      "document.inspect @ sheets.0.zoom => 55\n"
      "@cells A1:B2 a||=A1|x y\n"
      "shown Sheet2!A1:B2 => a||1|\n"
      "inputs A1:A2 => a|-\n"
      "selection => A1:B2 active B2\n"
      "rows Sheet2!2:3 => 1h 0\n"
      "columns B:C => 0 1c\n"
      "contents A1:B2 => A1:1 B2:=A1\n"
      "borders B2:C2 => tl|t*r\n"
      "@clean\n"
      "journal\n"
      "journal => sheet.next {} | cell.set {\"cell\":\"A1\"}\n"
      "host\n"
      "host => <none>\n");
  ASSERT_EQ(sections.size(), 1u);
  const CaseSection& s = sections[0];
  EXPECT_EQ(s.name, "t_First");
  EXPECT_TRUE(s.faults.empty()) << s.faults.front();
  ASSERT_EQ(s.lines.size(), 22u);
  EXPECT_EQ(s.lines[0].kind, CaseLine::Kind::SetCell);
  EXPECT_EQ(s.lines[0].cell, "Sheet2!B3");
  EXPECT_EQ(s.lines[0].input, "=SUM(1, 2)");
  EXPECT_EQ(s.lines[1].id, "home.bold");
  EXPECT_EQ(s.lines[1].params, "{\"range\":\"A1\"}");
  EXPECT_FALSE(s.lines[1].expected.has_value());
  // An arrow inside the parameters is theirs, not the result's.
  EXPECT_EQ(s.lines[2].params, "{\"name\":\"a => b\",\"refersTo\":\"{1}\"}");
  EXPECT_EQ(s.lines[2].expected, "{\"ok\":true}");
  EXPECT_EQ(s.lines[3].params, "{}");
  EXPECT_EQ(s.lines[3].expected, "error: nothing");
  EXPECT_EQ(s.lines[4].kind, CaseLine::Kind::CellValue);
  EXPECT_EQ(s.lines[4].cell, "A1");
  EXPECT_EQ(s.lines[4].expected, "\"x => y\"");
  EXPECT_EQ(s.lines[5].kind, CaseLine::Kind::CellInput);
  EXPECT_EQ(s.lines[5].expected, "=SUM(1, 2)");
  EXPECT_EQ(s.lines[6].id, "edit.undo");
  EXPECT_FALSE(s.lines[6].expected.has_value());
  EXPECT_EQ(s.lines[7].id, "edit.redo");
  EXPECT_EQ(s.lines[7].expected, "null");
  EXPECT_EQ(s.lines[8].path, (std::vector<std::string>{"sheets", "0", "zoom"}));
  EXPECT_EQ(s.lines[8].expected, "55");
  EXPECT_EQ(s.lines[9].kind, CaseLine::Kind::SetCells);
  EXPECT_EQ(s.lines[9].cell, "A1:B2");
  EXPECT_EQ(s.lines[9].input, "a||=A1|x y");
  EXPECT_EQ(s.lines[10].kind, CaseLine::Kind::RangeShown);
  EXPECT_EQ(s.lines[10].cell, "Sheet2!A1:B2");
  EXPECT_EQ(s.lines[10].expected, "a||1|");
  EXPECT_EQ(s.lines[11].kind, CaseLine::Kind::RangeInputs);
  EXPECT_EQ(s.lines[11].expected, "a|-");
  EXPECT_EQ(s.lines[12].kind, CaseLine::Kind::Selection);
  EXPECT_EQ(s.lines[12].expected, "A1:B2 active B2");
  EXPECT_EQ(s.lines[13].kind, CaseLine::Kind::Rows);
  EXPECT_EQ(s.lines[13].cell, "Sheet2!2:3");
  EXPECT_EQ(s.lines[13].expected, "1h 0");
  EXPECT_EQ(s.lines[14].kind, CaseLine::Kind::Columns);
  EXPECT_EQ(s.lines[14].cell, "B:C");
  EXPECT_EQ(s.lines[15].kind, CaseLine::Kind::RangeContents);
  EXPECT_EQ(s.lines[15].expected, "A1:1 B2:=A1");
  EXPECT_EQ(s.lines[16].kind, CaseLine::Kind::RangeBorders);
  EXPECT_EQ(s.lines[16].expected, "tl|t*r");
  EXPECT_EQ(s.lines[17].kind, CaseLine::Kind::Clean);
  EXPECT_EQ(s.lines[18].kind, CaseLine::Kind::Journal);
  EXPECT_FALSE(s.lines[18].expected.has_value());
  EXPECT_EQ(s.lines[19].kind, CaseLine::Kind::Journal);
  EXPECT_EQ(s.lines[19].expected, "sheet.next {} | cell.set {\"cell\":\"A1\"}");
  EXPECT_EQ(s.lines[20].kind, CaseLine::Kind::Host);
  EXPECT_FALSE(s.lines[20].expected.has_value());
  EXPECT_EQ(s.lines[21].kind, CaseLine::Kind::Host);
  EXPECT_EQ(s.lines[21].expected, "<none>");
}

TEST(CommandCaseReader, SplitsListsAtEachBar) {
  EXPECT_EQ(pieces(""), (std::vector<std::string>{""}));
  EXPECT_EQ(pieces("a||b|"), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(pieces("x y"), (std::vector<std::string>{"x y"}));
}

TEST(CommandCaseReader, ListsEveryCellOfARangeEvenWhenTheFirstIsEmpty) {
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.set_cell(0, 1, model::Cell::from_value(core::Value::text("x")));
  const core::RangeRef range = *core::RangeRef::parse_a1("A1:C1");
  EXPECT_EQ(range_text(sheet, range, false), "|x|");
  EXPECT_EQ(range_text(sheet, range, true), "-|x|-");
}

TEST(CommandCaseReader, WritesTheContentsOfTheCellsThatAreThere) {
  model::Sheet sheet = model::Sheet::new_named("S");
  sheet.set_cell(0, 1, model::Cell::from_value(core::Value::text("x")));
  sheet.set_cell(1, 0, model::Cell::with_formula(model::SavedFormula::from_text("B1&1")));
  sheet.set_cell(1, 1, model::Cell::from_value(core::Value::number(2)));
  EXPECT_EQ(range_contents(sheet, *core::RangeRef::parse_a1("A1:C2")), "B1:\"x\" A2:=B1&1 B2:2");
  EXPECT_EQ(range_contents(sheet, *core::RangeRef::parse_a1("C1:C2")), "");
}

TEST(CommandCaseReader, WritesTheSidesOfTheBordersWithTheirWeight) {
  model::Borders borders;
  EXPECT_EQ(border_letters(borders), "");
  borders.top.style = model::BorderStyle::Thin;
  borders.right.style = model::BorderStyle::Double;
  borders.diag_up.style = model::BorderStyle::Dashed;
  EXPECT_EQ(border_letters(borders), "tr*u*");
}

TEST(CommandCaseReader, WritesEachLineItsLevelHiddenAndCollapsed) {
  model::LineMap lines;
  model::LineInfo grouped;
  grouped.outline = 2;
  grouped.hidden = true;
  lines.insert_or_assign(1, grouped);
  model::LineInfo summary;
  summary.collapsed = true;
  lines.insert_or_assign(2, summary);
  EXPECT_EQ(line_states(lines, 0, 3), "0 2h 0c 0");
}

TEST(CommandCaseReader, WritesTheSelectionWithWhatTheLineNames) {
  Selection selection = Selection::from_range(*core::RangeRef::parse_a1("B2:C3"));
  selection.active = *core::CellRef::parse_a1("C3");
  struct Case {
    std::string expected;
    std::string written;
  };
  const std::vector<Case> cases{{"B2:C3", "B2:C3"},
                                {"B2:C3 active B2", "B2:C3 active C3"},
                                {"D4 anchor B2", "B2:C3 anchor B2"},
                                {"B2:C3 active C3 anchor B2", "B2:C3 active C3 anchor B2"}};
  for (const Case& c : cases) EXPECT_EQ(selection_text(selection, c.expected), c.written) << c.expected;
}

TEST(CommandCaseReader, FindsTheMemberAtAPath) {
  const core::json::JsonValue value = core::json::parse(R"({"a":[{"b":1},{"b":[true]}],"c":null})").value();
  struct Case {
    std::vector<std::string> path;
    std::string found;  // empty: none
  };
  const std::vector<Case> cases{{{}, R"({"a":[{"b":1},{"b":[true]}],"c":null})"},
                                {{"a", "1", "b", "0"}, "true"},
                                {{"c"}, "null"},
                                {{"a", "2"}, ""},
                                {{"a", "x"}, ""},
                                {{"a", "-1"}, ""},
                                {{"d"}, ""},
                                {{"c", "0"}, ""}};
  for (const Case& c : cases) {
    const core::json::JsonValue* at = member_at(value, c.path);
    EXPECT_EQ(at ? core::json::to_string(*at) : std::string(), c.found) << testing::PrintToString(c.path);
  }
}

// A case file's text and a piece of the one fault or failure it gives.
struct FaultCase {
  std::string text;
  std::string piece;
};

TEST(CommandCaseReader, ReportsWhatItCannotRead) {
  const std::vector<FaultCase> cases{
      {"home.bold\n", "t.cases:1: a line before the first [Name]"},
      {"[S]\nhome.bold {\"range\":\"A1\"\n", "t.cases:2: the parameters do not close"},
      {"[S]\nhome.bold {} junk\n", "t.cases:2: expected \"=> result\""},
      {"[S]\ncell A1 1\n", "t.cases:2: cell needs \"=> expected\""},
      {"[S]\ncell A1 => nonsense\n", "t.cases:2: not a value: nonsense"},
      {"[S]\nbold {}\n", "t.cases:2: not a case line"},
      {"[S]\n@cell\n", "t.cases:2: @cell needs a cell"},
      {"[S]\n@cells\n", "t.cases:2: @cells needs a cell"},
      {"[S]\nshown A1:B2 a|b\n", "t.cases:2: shown needs \"=> expected\""},
      {"[S]\nundo junk\n", "t.cases:2: expected \"=> result\" after undo"},
      {"[S]\nselection A1\n", "t.cases:2: selection needs \"=> areas\""},
      {"[S]\nhome.bold {}\n", "t.cases: t_S checks nothing"},
      {"[S\n", "t.cases:1: bad heading"},
      {"[S]\ndocument.inspect @ dirty\n", "t.cases:2: expected \"@ member => result\""},
      {"[S]\ndocument.inspect @ => 1\n", "t.cases:2: expected \"@ member => result\""},
      {"[S]\n@clean now\n", "t.cases:2: @clean takes nothing after it"},
      {"[S]\njournal sheet.next\n", "t.cases:2: expected \"=> entries\" after journal"},
      {"[S]\nhost dialog x\n", "t.cases:2: expected \"=> entries\" after host"},
      {"[S]\njournal\nhost\n", "t.cases: t_S checks nothing"},
  };
  for (const FaultCase& c : cases) {
    const std::vector<CaseSection> sections = read_text(c.text);
    std::vector<std::string> faults;
    for (const CaseSection& s : sections) faults.insert(faults.end(), s.faults.begin(), s.faults.end());
    ASSERT_EQ(faults.size(), 1u) << c.text;
    EXPECT_NE(faults[0].find(c.piece), std::string::npos) << faults[0];
  }
}

TEST(CommandCaseReader, WritesTheJournalFromAnEntryOn) {
  const std::vector<JournalEntry> journal{{"cell.set", core::json::parse(R"({"cell":"A1","input":"1"})").value()},
                                          {"sheet.next", core::json::JsonValue::object()}};
  EXPECT_EQ(journal_text(journal, 0), R"(cell.set {"cell":"A1","input":"1"} | sheet.next {})");
  EXPECT_EQ(journal_text(journal, 1), "sheet.next {}");
  EXPECT_EQ(journal_text(journal, 2), "<none>");
}

TEST(CommandCaseReader, WritesEachKindOfHostRequest) {
  core::json::JsonValue params = core::json::JsonValue::object();
  params.set("tab", "font");
  HostRequest fetch = HostRequest::external_data_request();
  fetch.params = core::json::parse(R"({"requests":[]})").value();
  const std::vector<HostRequest> requests{HostRequest::open_dialog("formatCells", params),
                                          HostRequest::message("Saved \"a | b\"."),
                                          HostRequest::begin_edit("=SUM("),
                                          HostRequest::begin_edit(std::nullopt),
                                          HostRequest::open_link("https://example.org/"),
                                          fetch};
  EXPECT_EQ(host_text(requests), R"(dialog formatCells {"tab":"font"} | message "Saved \"a | b\"." | )"
                                 R"(edit "=SUM(" | edit | link "https://example.org/" | )"
                                 R"(externalData {"requests":[]})");
  EXPECT_EQ(host_text({}), "<none>");
}

// A section whose lines all hold runs without a failure.
TEST(CommandCaseRunner, RunsTheJournalHostAndCleanLines) {
  const std::vector<CaseSection> sections = read_text(
      "[S]\n"
      "@cell A1 1\n"
      "journal => cell.set {\"cell\":\"A1\",\"input\":\"1\",\"sheet\":0}\n"
      "journal => <none>\n"
      "edit.beginEdit\n"
      "formulas.insertFunction {}\n"
      "journal => edit.beginEdit {} | formulas.insertFunction {}\n"
      "host => edit | dialog insertFunction {}\n"
      "host => <none>\n"
      "@cell A2 2\n"
      "edit.beginEdit\n"
      "@clean\n"
      "journal => <none>\n"
      "host => <none>\n"
      "document.inspect @ dirty => false\n"
      "history.list => {\"redo\":[],\"undo\":[]}\n"
      "cell A2 => 2\n"
      "file.close\n"
      "formulas.autoSum => error: command `formulas.autoSum` is not available right now: no workbook open\n"
      "journal => file.close {}\n");
  ASSERT_EQ(sections.size(), 1u);
  run_section(sections[0]);
}

// A line that does not hold is one failure, and its message names the line.
TEST(CommandCaseRunner, ALineThatDoesNotHoldFailsNamingIt) {
  const std::vector<FaultCase> cases{
      {"[S]\nsheet.next\njournal => sheet.previous {}\n", "t.cases:3: journal => sheet.previous {}"},
      {"[S]\n@cell A1 1\njournal => <none>\n", "t.cases:3: journal => <none>"},
      {"[S]\nsheet.next\njournal\njournal => sheet.next {}\n", "t.cases:4: journal => sheet.next {}"},
      {"[S]\nedit.beginEdit\nhost => <none>\n", "t.cases:3: host => <none>"},
      {"[S]\nedit.beginEdit\nhost\nhost => edit\n", "t.cases:4: host => edit"},
      {"[S]\nedit.beginEdit\nhost => edit \"\"\n", "t.cases:3: host => edit \"\""},
      {"[S]\n@cell A1 1\n@clean\ndocument.inspect @ dirty => true\n", "t.cases:4: document.inspect @ dirty => true"},
      {"[S]\n@cell A1 1\n@clean\nhistory.list @ undo => [\"Enter Cell\"]\n",
       "t.cases:4: history.list @ undo => [\"Enter Cell\"]"},
  };
  for (const FaultCase& c : cases) {
    const std::vector<CaseSection> sections = read_text(c.text);
    ASSERT_EQ(sections.size(), 1u) << c.text;
    EXPECT_NONFATAL_FAILURE(run_section(sections[0]), c.piece);
  }
}

}  // namespace
}  // namespace command_cases_test
}  // namespace tabloom::engine
