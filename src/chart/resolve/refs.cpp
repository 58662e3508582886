// Series texts read against the workbook: unions, plain references cut to
// their budget before they are evaluated, and the guard in front of formula
// evaluation.
#include <algorithm>
#include <array>

#include "calc/once.h"
#include "chart/resolve.h"
#include "chart/resolve/internal/resolve_refs.h"
#include "formula/parser.h"
#include "model/workbook.h"

namespace tabloom::chart::detail {

namespace {

// Functions whose results come from outside the workbook, and INDIRECT,
// whose reach cannot be known before it runs.
constexpr std::array<std::string_view, 24> kRefusedFunctions = {
    "AI", "CALL", "CUBEKPIMEMBER", "CUBEMEMBER", "CUBEMEMBERPROPERTY", "CUBERANKEDMEMBER", "CUBESET",
    "CUBESETCOUNT", "CUBEVALUE", "DETECTLANGUAGE", "GOOGLEFINANCE", "GOOGLETRANSLATE", "IMAGE", "IMPORTDATA",
    "IMPORTFEED", "IMPORTHTML", "IMPORTRANGE", "IMPORTXML", "REGISTER.ID", "RTD", "STOCKHISTORY", "TRANSLATE",
    "WEBSERVICE", "INDIRECT"};

// Defined names followed while a formula's reach is counted.
constexpr int kMaxNamesFollowed = 64;

// Matches without regard to ASCII case. Upper-casing comes first so that a lower-case prefix is
// also recognised: "_xlfn.webservice" becomes "WEBSERVICE" and is refused.
bool refused_function(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (upper.rfind("_XLFN.", 0) == 0) upper.erase(0, 6);
  return std::find(kRefusedFunctions.begin(), kRefusedFunctions.end(), upper) != kRefusedFunctions.end();
}

// Removes the outer apostrophes and turns each doubled one inside into a single one: 'It''s'
// becomes It's. A name without quotes passes through with only its surrounding blanks removed.
std::string unquote_sheet(std::string_view s) {
  s = trim_text(s);
  if (!s.empty() && s.front() == '\'') s.remove_prefix(1);
  if (!s.empty() && s.back() == '\'') s.remove_suffix(1);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '\'' && i + 1 < s.size() && s[i + 1] == '\'') ++i;
  }
  return out;
}

}  // namespace

std::string_view trim_text(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The parts are views into the caller's text, which must stay alive while they are used.
// "(A1:A3,'a,b'!C1)" gives A1:A3 and 'a,b'!C1, because the comma inside quotes does not split.
std::vector<std::string_view> split_reference_union(std::string_view text) {
  text = trim_text(text);
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return {};
  const std::string_view inner = text.substr(1, text.size() - 2);
  std::vector<std::string_view> parts;
  bool quoted = false;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const char c = inner[i];
    // A doubled apostrophe inside a sheet name switches the flag twice and so leaves the quoted
    // state unchanged after the pair.
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    else if (c == ')') {
      // The outer parentheses may not belong together: "(A1),(B1)" leaves "A1),(B1" inside, where
      // the depth falls below zero, so the text is no union.
      if (--depth < 0) return {};
    } else if (c == ',' && depth == 0) {
      parts.push_back(inner.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(inner.substr(start));
  if (parts.size() < 2) return {};
  return parts;
}

// Accepts a single range with an optional leading equals sign and sheet name. No result means the
// text is not such a range or names an unknown sheet; evaluate_reference_values then treats it as
// a formula.
std::optional<ChartRef> RefReader::parse_chart_reference(std::string_view text) const {
  text = trim_text(text);
  if (!text.empty() && text.front() == '=') text = trim_text(text.substr(1));
  std::size_t sheet = sheet_;
  std::string_view range_text = text;
  // The last exclamation mark separates sheet and range, so one inside a quoted sheet name stays
  // part of the name.
  if (const auto bang = text.rfind('!'); bang != std::string_view::npos) {
    const auto found = wb_.sheet_index_by_name(unquote_sheet(text.substr(0, bang)));
    if (!found) return std::nullopt;
    sheet = *found;
    range_text = text.substr(bang + 1);
    if (range_text.empty()) return std::nullopt;
  }
  const auto range = core::RangeRef::parse_a1(range_text);
  if (!range) return std::nullopt;
  return ChartRef{sheet, *range};
}

// Returns a shorter reference text, or nothing when the original should be used unchanged, either
// because it is no plain reference or because it already fits.
std::optional<std::string> RefReader::truncate_reference(std::string_view text, std::size_t cap) const {
  const auto ref = parse_chart_reference(text);
  if (!ref) return std::nullopt;
  core::RangeRef r = ref->range;
  // Large ranges are first cut to the used area: with data ending in row 50, A1:A1048576 becomes
  // A1:A50. Smaller ranges skip this lookup.
  if (r.cell_count() > 16'384) {
    const model::Sheet* sheet = wb_.sheet(ref->sheet);
    const auto used = sheet ? sheet->used_range() : std::nullopt;
    if (used) {
      // Taking at least the start row keeps the range from turning inside out when it begins below
      // the used area; the column line does the same.
      r.end.row = std::min(r.end.row, std::max(used->end.row, r.start.row));
      r.end.col = std::min(r.end.col, std::max(used->end.col, r.start.col));
    } else {
      r.end = r.start;
    }
  }
  const std::size_t limit = std::min(cap, kMaxReferenceValues);
  // A range already cut to the used area must be written out again even when it now fits, hence
  // the comparison with the original.
  if (limit == 0 || (r.cell_count() <= limit && r == ref->range)) return std::nullopt;
  if (r.cell_count() > limit) {
    const std::uint64_t width = r.col_count();
    if (width > limit) {
      // One row alone exceeds the limit, so only the first cells of the first row remain.
      r.end = core::CellRef{r.start.row, static_cast<std::uint32_t>(r.start.col + limit - 1)};
    } else {
      // Rows are rounded up to keep the range rectangular: a limit of 10 at width 3 gives 4 rows,
      // or 12 cells, and the limit in evaluate_reference_values drops the last two.
      const std::uint64_t rows = (limit + width - 1) / width;
      r.end.row = static_cast<std::uint32_t>(std::min<std::uint64_t>(r.start.row + rows - 1, r.end.row));
    }
    r.end.row = std::min(r.end.row, core::kLastRow);
    r.end.col = std::min(r.end.col, core::kLastCol);
  }
  const std::string_view trimmed = trim_text(text);
  const auto bang = trimmed.rfind('!');
  std::string out = bang == std::string_view::npos ? std::string() : std::string(trimmed.substr(0, bang + 1));
  out += r.to_a1();
  return out;
}

// Checks the parsed tree before anything is calculated. A text that does not parse gives a Name
// error, a refused function or external reference a Ref error, and too many cells a Value error.
// Only a formula that passes is charged to the budget.
core::Value RefReader::evaluate_guarded(std::string_view text) {
  auto parsed = formula::parse_formula(text);
  if (!parsed.ok()) return core::Value::error(core::CellError::Name);
  // Count every cell the formula's references reach, following defined names.
  std::uint64_t cells = 0;
  bool outside = false;
  int names_followed = 0;
  // Formulas behind defined names wait here and are visited in turn, so a chain of names does not
  // deepen the recursion.
  std::vector<formula::Expr> pending;
  auto visit = [&](const formula::Expr& tree) {
    tree.walk([&](const formula::Expr& node) {
      if (const auto* ref = node.get_if<formula::RefExpr>()) {
        if (ref->sheet.is_external()) outside = true;
        // A reference across several sheets is counted as if it covered the whole workbook, which
        // is an upper bound: in a workbook of 10 sheets, five cells across three of them count as
        // 50.
        const std::uint64_t sheets = ref->sheet.is_span() ? std::max<std::uint64_t>(wb_.sheet_count(), 1) : 1;
        cells += ref->to_range().cell_count() * sheets;
      } else if (const auto* fn = node.get_if<formula::FunctionNode>()) {
        if (refused_function(fn->name)) outside = true;
      } else if (const auto* name = node.get_if<formula::NameNode>()) {
        std::string_view n = name->name;
        std::size_t scope = sheet_;
        if (const auto bang = n.rfind('!'); bang != std::string_view::npos) {
          const auto found = wb_.sheet_index_by_name(unquote_sheet(n.substr(0, bang)));
          // An unknown sheet or name adds nothing to the count; the formula is still evaluated if
          // nothing else refuses it.
          if (!found) return;
          scope = *found;
          n = n.substr(bang + 1);
        }
        const model::DefinedName* dn = wb_.defined_name(n, scope);
        if (dn == nullptr) return;
        // Counts every use, not distinct names, so names that refer to each other in a circle end
        // here with a refusal instead of looping forever.
        if (++names_followed > kMaxNamesFollowed) {
          outside = true;
          return;
        }
        auto inner = formula::parse_formula(dn->formula);
        if (inner.ok()) pending.push_back(std::move(*inner));
      }
    });
  };
  visit(*parsed);
  while (!pending.empty() && !outside) {
    formula::Expr next = std::move(pending.back());
    pending.pop_back();
    visit(next);
  }
  if (outside) return core::Value::error(core::CellError::Ref);
  // Both limits are tested before the subtraction, since cells_left_ is unsigned and would wrap
  // around to a huge budget.
  if (cells > kMaxFormulaCells || cells > cells_left_) return core::Value::error(core::CellError::Value);
  cells_left_ -= cells;
  return calc::evaluate_formula_once(wb_, sheet_, 0, 0, *parsed);
}

// Reads a union part by part in the order written, a plain range row by row, and anything else as
// a formula. The cap covers the whole union, so each part gets only the room its predecessors
// left.
std::vector<core::Value> RefReader::evaluate_reference_values(std::string_view text, std::size_t cap, int depth) {
  text = trim_text(text);
  std::vector<core::Value> out;
  if (text.empty() || cap == 0) return out;
  // Unions nested deeper than this are no longer split; their text goes on to the reference and
  // formula steps as a whole.
  if (depth < 4) {
    const auto parts = split_reference_union(text);
    if (parts.size() >= 2) {
      for (std::string_view part : parts) {
        if (out.size() >= cap) break;
        for (core::Value& v : evaluate_reference_values(part, cap - out.size(), depth + 1)) {
          out.push_back(std::move(v));
        }
      }
      return out;
    }
  }
  const std::size_t limit = std::min(cap, kMaxReferenceValues);
  if (const auto ref = parse_chart_reference(text)) {
    // A plain reference is read cell by cell, so an empty cell stays empty.
    const model::Sheet* sheet = wb_.sheet(ref->sheet);
    if (sheet == nullptr) return {core::Value::error(core::CellError::Ref)};
    const core::RangeRef& r = ref->range;
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(r.cell_count(), limit)));
    for (std::uint32_t row = r.start.row; row <= r.end.row && out.size() < limit; ++row) {
      for (std::uint32_t col = r.start.col; col <= r.end.col && out.size() < limit; ++col) {
        out.push_back(sheet->value_at(row, col));
      }
    }
    return out;
  }
  // The equals sign is removed because the text is parsed as a bare expression.
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  const core::Value result = evaluate_guarded(text);
  if (result.is_array()) {
    const core::Array& arr = result.array_value();
    const std::uint64_t n = std::min<std::uint64_t>(arr.cell_count(), limit);
    out.reserve(static_cast<std::size_t>(n));
    for (std::uint64_t k = 0; k < n; ++k) out.push_back(arr.at(k));
  } else {
    out.push_back(result);
  }
  return out;
}

// Pairs each value with the cell it came from. Formula results have no such cell, so they carry no
// position and are kept whatever show_hidden says.
std::vector<CellValue> RefReader::resolve_cells(std::string_view text, std::size_t cap, bool show_hidden, int depth) {
  text = trim_text(text);
  std::vector<CellValue> out;
  if (text.empty() || cap == 0) return out;
  if (depth < 4) {
    const auto parts = split_reference_union(text);
    if (parts.size() >= 2) {
      for (std::string_view part : parts) {
        // Recomputed for each part from what was actually kept, so cells dropped as hidden leave
        // their room to later parts.
        const std::size_t remaining = cap - out.size();
        if (remaining == 0) break;
        auto got = resolve_cells(part, remaining, show_hidden, depth + 1);
        if (got.size() > remaining) got.resize(remaining);
        for (CellValue& v : got) out.push_back(std::move(v));
      }
      return out;
    }
  }
  const auto truncated = truncate_reference(text, cap);
  // This view may point into truncated, which therefore has to live until the end of the function.
  const std::string_view t = truncated ? std::string_view(*truncated) : text;
  std::vector<core::Value> values = evaluate_reference_values(t, cap, depth);
  const auto ref = parse_chart_reference(t);
  if (!ref) {
    for (core::Value& v : values) {
      if (out.size() >= cap) break;
      out.push_back(CellValue{std::move(v), std::nullopt});
    }
    return out;
  }
  const model::Sheet* sheet = wb_.sheet(ref->sheet);
  const std::uint64_t width = std::max<std::uint64_t>(ref->range.col_count(), 1);
  const std::uint64_t height = std::max<std::uint64_t>(ref->range.row_count(), 1);
  for (std::size_t k = 0; k < values.size() && out.size() < cap; ++k) {
    // Reverses the row-by-row order in which evaluate_reference_values reads a range: in A1:C2 the
    // width is 3, so value 4 is row 1, column 1, which is B2.
    const std::uint64_t row = k / width, col = k % width;
    if (row >= height) {
      out.push_back(CellValue{std::move(values[k]), std::nullopt});
      continue;
    }
    const auto cell = ref->range.start.checked_offset(static_cast<std::int64_t>(row), static_cast<std::int64_t>(col));
    if (!cell) continue;
    // Hidden cells are dropped after the reference was cut to the cap, so the result can be
    // shorter than the cap even when more visible cells follow in the original range.
    if (!show_hidden && sheet && (sheet->row_hidden(cell->row) || sheet->col_hidden(cell->col))) continue;
    out.push_back(CellValue{std::move(values[k]), CellPos{ref->sheet, *cell}});
  }
  return out;
}

}  // namespace tabloom::chart::detail
