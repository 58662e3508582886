// The round trip's workbook comparison: the workbook given against the one
// read back, aspect by aspect, into 13 finding sections (sheets, cell
// values, formulas, number formats, merges, tables, conditional formats,
// validations, charts, comments, hyperlinks, PivotTables, names).
#include <algorithm>
#include <set>

#include "check.h"
#include "cli_output.h"
#include "core/json.h"
#include "formula/printer.h"
#include "model/features.h"
#include "model/pivot_table.h"
#include "model/workbook.h"

namespace tabloom::cli {

using core::Value;

namespace {

constexpr std::string_view kArrow = " \u2192 ";

// The values index both kSectionNames and the vector that compare_workbooks builds from it, so a
// new section goes at the same place in both lists, before kSectionCount, which sizes the array.
enum Section : std::size_t {
  kSheets,
  kValues,
  kFormulas,
  kNumFmts,
  kMerges,
  kTables,
  kCondFormats,
  kValidations,
  kCharts,
  kComments,
  kHyperlinks,
  kPivots,
  kNames,
  kSectionCount
};

// These names also become the keys of CheckTotals::categories_differing, so renaming one changes
// what the totals report.
constexpr std::string_view kSectionNames[kSectionCount] = {
    "sheets",      "values", "formulas", "numFmts",    "merges", "tables", "condFormats",
    "validations", "charts", "comments", "hyperlinks", "pivots", "names"};

// Escapes just the quote and the backslash, so an item holding a comma or quote stays distinct
// inside list_text: a"b is written "a\"b".
std::string quoted_name(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string list_text(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += quoted_name(items[i]);
  }
  return out + "]";
}

// An item that changed counts twice, as one loss and one gain: a merge A1:B2 read back as A1:B3
// gives "lost A1:B2" and "gained A1:B3". Losses are pushed first, so they take up the kept
// examples before gains do.
void compare_sets(FindingSection& section, std::string_view label, const std::set<std::string>& a,
                  const std::set<std::string>& b) {
  for (const std::string& text : a) {
    if (!b.count(text)) section.push_with([&] { return std::string(label) + ": lost " + text; });
  }
  for (const std::string& text : b) {
    if (!a.count(text)) section.push_with([&] { return std::string(label) + ": gained " + text; });
  }
}

// Gives at most one finding, whatever the size of the gap: 5 against 3 adds one to the section,
// not two.
void compare_counts(FindingSection& section, std::string_view label, std::size_t a, std::size_t b) {
  if (a == b) return;
  section.push_with([&] {
    return std::string(label) + ": " + std::to_string(a) + std::string(kArrow) + std::to_string(b);
  });
}

// Errors the round trip may legitimately turn into another form.
Value comparable(Value v) {
  // Both sides go through this mapping before they are compared, so #SPILL! in the source equals
  // #VALUE! read back. The finding prints the mapped value too: #SPILL! that comes back as 5 reads
  // "#VALUE! → 5".
  if (!v.is_error()) return v;
  switch (v.error_value()) {
    case core::CellError::Spill:
    case core::CellError::Calc:
      return Value::error(core::CellError::Value);
    // A circular cell is compared as the number 0, so it matches a cell read back as 0.
    case core::CellError::Circ:
      return Value::number(0);
    default:
      return v;
  }
}

std::string formula_text(const model::Sheet& sheet, core::CellRef pos) {
  const std::optional<model::CellView> cell = sheet.cell(pos);
  // No cell and a cell without a formula both give an empty text, so a formula lost in the round
  // trip differs from its "=..." text.
  if (!cell || !cell->has_formula()) return {};
  const model::SavedFormula& f = *cell->formula();
  // The braces make an array formula differ from a plain one with the same text.
  return f.array() ? "{=" + f.text() + "}" : "=" + f.text();
}

bool is_name_char(char c) {
  // Bytes from 0x80 up belong to UTF-8 sequences, so names outside ASCII are taken whole. The cast
  // is needed because char may be signed, which would make those bytes negative.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}

// The formula text with every reference to a whole table written as the
// bare table name: the writer must store `tbl` as `tbl[]`, which means the
// same, so the two spellings compare equal. Text in quotes is left alone.
std::string bare_table_names(std::string text, const model::Workbook& workbook) {
  if (text.find("[]") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A doubled quote inside a string flips the flag twice and leaves it as it was.
    if (c == '"') quoted = !quoted;
    out.push_back(c);
    if (quoted || c != '[' || i + 1 >= text.size() || text[i + 1] != ']') continue;
    // The "[" is already the last character of `out`, so the walk back starts there. For
    // =SUM(tbl[]) `out` holds 9 characters, start goes from 8 to 5, and the name is the 3
    // characters "tbl"; the result is =SUM(tbl).
    std::size_t start = out.size() - 1;
    while (start > 0 && is_name_char(out[start - 1])) --start;
    const std::string name = out.substr(start, out.size() - 1 - start);
    // Brackets after anything but a table of this workbook stay, so such formulas are still
    // compared as written.
    if (name.empty() || !workbook.table_by_name(name)) continue;
    out.pop_back();  // the "[" goes, and the "]" after it
    ++i;
  }
  return out;
}

std::string_view number_format(const model::Workbook& workbook, const model::Sheet& sheet,
                               core::CellRef pos) {
  const std::optional<model::CellView> cell = sheet.cell(pos);
  // A position without a cell reads as style 0, so losing an empty cell matters here only if its
  // format differs from that style's. Codes are compared rather than style indexes, which a save
  // may renumber.
  return workbook.styles.get(cell ? cell->style() : 0).num_fmt.code();
}

// The value shown at a position, as a spill would show it: a stored cell's
// value, else a spilled value; a spilling anchor by its first element.
Value shown_value(const model::Sheet& sheet, core::CellRef pos) {
  if (const std::optional<model::CellView> cell = sheet.cell(pos)) {
    // spill_ranges is looked up by the anchor's position; reducing the anchor to a scalar lets it
    // compare equal to a plain cell holding just the first element.
    const bool anchor = sheet.spill_ranges.count(pos) > 0;
    return anchor ? cell->value().to_scalar() : cell->value();
  }
  const auto spilled = sheet.spill_values.find(pos);
  return spilled == sheet.spill_values.end() ? Value() : spilled->second;
}

// Holds references, so both workbooks must outlive it. Side `a` is the source and `b` the one read
// back; the workbooks come along because styles and table names are looked up there.
struct SheetPair {
  const model::Workbook& wa;
  const model::Workbook& wb;
  const model::Sheet& a;
  const model::Sheet& b;
  std::string label;
};

// A PivotTable's definition as one text: its name, its source, then its row,
// column, value and filter fields (with their items, groups and order), its
// calculated fields and its layout.
std::string pivot_text(const model::PivotTable& pivot) {
  // When no definition key can be made the text ends in "?", so two such PivotTables are compared
  // by name and source alone.
  return "\"" + pivot.name + "\" " + pivot.source + " " + model::pivot_definition_key(pivot).value_or("?");
}

// The PivotTables of the two sheets in order, definition by definition.
void compare_pivots(const SheetPair& p, FindingSection& section) {
  // Pairs go by position, up to the shorter list; the caller reports a difference in number
  // through compare_counts in the same section.
  const std::size_t pairs = std::min(p.a.pivots.size(), p.b.pivots.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    const std::string a = pivot_text(p.a.pivots[i]);
    const std::string b = pivot_text(p.b.pivots[i]);
    if (a == b) continue;
    section.push_with([&] { return p.label + ": " + a + std::string(kArrow) + b; });
  }
}

// One position can add a finding to each of three sections: value, formula and number format. The
// tolerance option does not reach this comparison.
void compare_cell(const SheetPair& p, core::CellRef pos, std::vector<FindingSection>& sections) {
  const Value va = comparable(shown_value(p.a, pos));
  const Value vb = comparable(shown_value(p.b, pos));
  if (!(va == vb)) {
    sections[kValues].push_with([&] {
      return p.label + "!" + pos.to_a1() + ": " + check_value_text(va) + std::string(kArrow) +
             check_value_text(vb);
    });
  }
  const std::string fa = formula_text(p.a, pos);
  const std::string fb = formula_text(p.b, pos);
  // The table spellings are evened out only when the raw texts differ, each against its own
  // workbook's tables. The finding still shows the raw texts.
  if (fa != fb && bare_table_names(fa, p.wa) != bare_table_names(fb, p.wb)) {
    sections[kFormulas].push_with(
        [&] { return p.label + "!" + pos.to_a1() + ": " + fa + std::string(kArrow) + fb; });
  }
  const std::string_view na = number_format(p.wa, p.a, pos);
  const std::string_view nb = number_format(p.wb, p.b, pos);
  if (na != nb) {
    sections[kNumFmts].push_with([&] {
      return p.label + "!" + pos.to_a1() + ": " + std::string(na) + std::string(kArrow) + std::string(nb);
    });
  }
}

std::set<std::string> merge_texts(const model::Sheet& sheet) {
  std::set<std::string> out;
  for (const core::RangeRef& r : sheet.merges) out.insert(r.to_a1());
  return out;
}

std::set<std::string> table_texts(const model::Sheet& sheet) {
  std::set<std::string> out;
  for (const model::Table& t : sheet.tables) {
    std::string columns;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      if (i > 0) columns += ", ";
      columns += t.columns[i].name;
    }
    // Gives texts such as "Sales A1:B5 [Region, Qty]", so a renamed or moved column shows as one
    // table lost and one gained.
    out.insert(t.name + " " + t.range.to_a1() + " [" + columns + "]");
  }
  return out;
}

// A conditional format in a structural text: its ranges, its rule as the
// model's JSON form writes them, and the font fields its format states (a
// flag turned off is stated, and lost when a save drops it).
std::string cond_format_text(const model::CondFormat& format) {
  std::string ranges;
  for (std::size_t i = 0; i < format.ranges.size(); ++i) {
    if (i > 0) ranges += ' ';
    ranges += format.ranges[i].to_a1();
  }
  core::json::Writer rule;
  format.rule.write_json(rule);
  std::string text = ranges + " " + rule.str() + " stopIfTrue=" + (format.stop_if_true ? "true" : "false");
  if (const model::Style* style = format.rule.style(); style && style->font.stated != 0)
    text += " fontFields=" + std::to_string(style->font.stated);
  return text;
}

std::vector<std::string> cond_format_texts(const model::Sheet& sheet) {
  std::vector<std::string> out;
  // Formats are listed in the order cond_format_order returns, not as stored, so a different
  // storage order alone is no difference.
  for (std::size_t index : model::cond_format_order(sheet.cond_formats)) {
    out.push_back(cond_format_text(sheet.cond_formats[index]));
  }
  return out;
}

std::vector<std::string> chart_texts(const model::Sheet& sheet) {
  std::vector<std::string> out;
  for (const model::Chart& chart : sheet.charts) {
    // A chart is described by its kind and number of series alone; other changes to it do not show
    // in this section.
    out.push_back(std::string(model::variant_name(chart.kind)) + " (" + std::to_string(chart.series.size()) +
                  " series)");
  }
  return out;
}

void compare_sheet_pair(const SheetPair& p, std::vector<FindingSection>& sections) {
  // The first loop takes every cell stored in the source, the second those stored only in the
  // copy, so no position is compared twice. A source value that merely spilled but was written as
  // a stored cell is met in the second loop, where shown_value finds the spilled value.
  for (const model::CellEntry entry : p.a.cells.iter()) compare_cell(p, entry.pos, sections);
  for (const model::CellEntry entry : p.b.cells.iter()) {
    if (!p.a.cell(entry.pos)) compare_cell(p, entry.pos, sections);
  }
  compare_sets(sections[kMerges], p.label, merge_texts(p.a), merge_texts(p.b));
  compare_sets(sections[kTables], p.label, table_texts(p.a), table_texts(p.b));

  const std::vector<std::string> ca = cond_format_texts(p.a);
  const std::vector<std::string> cb = cond_format_texts(p.b);
  // With unequal numbers an index no longer pairs the same formats, so just the counts are
  // reported.
  if (ca.size() != cb.size()) {
    compare_counts(sections[kCondFormats], p.label, ca.size(), cb.size());
  } else {
    for (std::size_t i = 0; i < ca.size(); ++i) {
      if (ca[i] == cb[i]) continue;
      sections[kCondFormats].push_with([&] { return p.label + ": " + ca[i] + std::string(kArrow) + cb[i]; });
      // Stops at the first differing pair, since one moved format can shift those after it; a
      // sheet adds at most one finding here.
      break;
    }
  }
  compare_counts(sections[kValidations], p.label, p.a.validations.size(), p.b.validations.size());
  const std::vector<std::string> charts_a = chart_texts(p.a);
  const std::vector<std::string> charts_b = chart_texts(p.b);
  if (charts_a != charts_b) {
    sections[kCharts].push_with(
        [&] { return p.label + ": " + list_text(charts_a) + std::string(kArrow) + list_text(charts_b); });
  }
  compare_counts(sections[kComments], p.label, p.a.comments.size(), p.b.comments.size());
  compare_counts(sections[kHyperlinks], p.label, p.a.hyperlinks.size(), p.b.hyperlinks.size());
  // With 3 PivotTables against 2 this adds one finding, and compare_pivots then still compares the
  // first two.
  compare_counts(sections[kPivots], p.label, p.a.pivots.size(), p.b.pivots.size());
  compare_pivots(p, sections[kPivots]);
}

std::set<std::string> name_texts(const model::Workbook& workbook) {
  std::set<std::string> out;
  for (const model::DefinedName& name : workbook.names) {
    std::string scope;
    if (name.scope) {
      // The scope is written as the sheet's name, not its index, giving texts like
      // Sheet1!Rate=0.2; "?" stands in when the index finds no sheet. Names of the whole workbook
      // get no prefix.
      const model::Sheet* sheet = workbook.sheet(*name.scope);
      scope = formula::quote_sheet_name(sheet ? std::string_view(sheet->name) : std::string_view("?")) + "!";
    }
    out.insert(scope + name.name + "=" + name.formula);
  }
  return out;
}

std::vector<std::string> sheet_names(const model::Workbook& workbook) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) names.push_back(workbook.sheet(i)->name);
  return names;
}

}  // namespace

std::string check_value_text(const Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Empty:
      return "(blank)";
    case core::ValueKind::Number:
      return format_cli_number(value.number_value());
    case core::ValueKind::Text: {
      std::string out;
      // Escaping as a JSON literal keeps the text "1" apart from the number 1, and the text "TRUE"
      // from the boolean.
      core::json::append_escaped_string(out, value.text_value());
      return out;
    }
    case core::ValueKind::Bool:
      return value.bool_value() ? "TRUE" : "FALSE";
    case core::ValueKind::Error:
      return std::string(core::as_str(value.error_value()));
    case core::ValueKind::Array:
      return value.to_scalar().to_text();
  }
  return {};
}

// Runs the per-sheet comparisons over sheets paired by position, then compares defined names once
// for the whole workbook. `source` is the left side of each arrow.
std::vector<FindingSection> compare_workbooks(const model::Workbook& source, const model::Workbook& written,
                                              std::uint64_t limit) {
  std::vector<FindingSection> sections;
  sections.reserve(kSectionCount);
  // All sections are made first, even those that stay empty, because later code indexes them by
  // the enum without a check. Each gets the full limit for itself.
  for (std::string_view name : kSectionNames) sections.emplace_back(std::string(name), limit);

  const std::vector<std::string> names_a = sheet_names(source);
  const std::vector<std::string> names_b = sheet_names(written);
  if (names_a != names_b) {
    sections[kSheets].push_with(
        [&] { return list_text(names_a) + std::string(kArrow) + list_text(names_b); });
  }
  // Sheets beyond the shorter list show up only in the sheets section. As pairing ignores names, a
  // sheet missing from the middle makes the later pairs compare different sheets.
  const std::size_t pairs = std::min(names_a.size(), names_b.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    const model::Sheet& a = *source.sheet(i);
    const SheetPair pair{source, written, a, *written.sheet(i), formula::quote_sheet_name(a.name)};
    compare_sheet_pair(pair, sections);
  }
  compare_sets(sections[kNames], "workbook", name_texts(source), name_texts(written));
  return sections;
}

}  // namespace tabloom::cli
