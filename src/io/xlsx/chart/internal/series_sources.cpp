// Chart series texts written as the data-source elements of a chart part:
// references with a cache of the current cell values, literals, names, and
// categories of several levels; the reference services behind them.
#include "io/xlsx/chart/internal/series_sources.h"

#include <algorithm>

#include "core/unicode.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "io/xlsx/write/internal/formula_out.h"
#include "package/xml/number.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

using core::Value;

// The reference at the root of the text's formula; none when it does not
// parse or its root is anything else.
std::optional<formula::RefExpr> root_reference(std::string_view text) {
  // Parsing the whole text means that a reference inside a larger expression does not count:
  // SUM(A1:A3) has a function call at its root and gives none.
  auto parsed = formula::parse_formula(text);
  if (!parsed.ok()) return std::nullopt;
  const auto* ref = parsed->get_if<formula::RefExpr>();
  if (ref == nullptr) return std::nullopt;
  // The node belongs to the parse result, which ends with this function, so a copy is returned.
  return *ref;
}

// "{" and "}" stripped from both ends, any number of each.
std::string_view strip_braces(std::string_view text) {
  while (!text.empty() && (text.front() == '{' || text.front() == '}')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '{' || text.back() == '}')) text.remove_suffix(1);
  return text;
}

// The count covers all positions of the source, including those for which no point is written
// afterwards.
void push_count(std::string& out, std::size_t n) {
  out += "<c:ptCount val=\"";
  out += std::to_string(n);
  out += "\"/>";
}

// The value is appended as it is, so text has to be escaped by the caller. Indexes are zero-based
// and may skip positions that have no value.
void push_point(std::string& out, std::size_t index, std::string_view escaped_value) {
  out += "<c:pt idx=\"";
  out += std::to_string(index);
  out += "\"><c:v>";
  out += escaped_value;
  out += "</c:v></c:pt>";
}

// The formula is escaped here, once, because series_ref_formula returns raw text in which a sheet
// name or a comparison may hold an ampersand or an angle bracket.
void push_formula(std::string& out, const model::Workbook& workbook, std::size_t sheet_index, std::string_view text) {
  out += "<c:f>";
  package::push_xml_escaped_text(out, series_ref_formula(workbook, sheet_index, text));
  out += "</c:f>";
}

// The levels written are extra + 1. With across_columns set, each category column is a level and
// the points run down the rows; otherwise each row is a level.
struct MultilevelLayout {
  std::uint32_t extra = 0;
  bool across_columns = false;
};

// Categories have several levels when they match the values along the points and exceed them the
// other way. A2:B5 against C2:C5 has 4 rows on both sides and 2 columns against 1, so extra is 1
// across columns. Equal shapes pass neither test, and the strict comparisons keep the unsigned
// subtractions from wrapping.
std::optional<MultilevelLayout> multilevel_layout(const core::RangeRef& categories, const core::RangeRef& values) {
  if (categories.row_count() == values.row_count() && values.col_count() < categories.col_count()) {
    return MultilevelLayout{categories.col_count() - values.col_count(), true};
  }
  if (categories.col_count() == values.col_count() && values.row_count() < categories.row_count()) {
    return MultilevelLayout{categories.row_count() - values.row_count(), false};
  }
  return std::nullopt;
}

}  // namespace

std::optional<SeriesRef> resolve_series_ref(const model::Workbook& workbook, std::size_t sheet_index,
                                            std::string_view text) {
  const auto ref = root_reference(text);
  if (!ref) return std::nullopt;
  std::size_t sheet = sheet_index;
  // A reference without a sheet stays on the chart's sheet and a single named sheet is looked up.
  // Any other form, such as a span of sheets, has no single grid to read and gives none.
  if (ref->sheet.is_single()) {
    const auto found = workbook.sheet_index_by_name(ref->sheet.first);
    if (!found) return std::nullopt;
    sheet = *found;
  } else if (!ref->sheet.is_none()) {
    return std::nullopt;
  }
  return SeriesRef{sheet, ref->to_range()};
}

std::optional<std::vector<Value>> series_ref_values(const model::Workbook& workbook, std::size_t sheet_index,
                                                    std::string_view text) {
  const auto resolved = resolve_series_ref(workbook, sheet_index, text);
  // Without a sheet in the text, the resolved sheet is the caller's own index, which nothing has
  // checked yet, so it is bounded before the sheet pointer is dereferenced.
  if (!resolved || resolved->sheet >= workbook.sheet_count()) return std::nullopt;
  const model::Sheet& sheet = *workbook.sheet(resolved->sheet);
  core::RangeRef range = resolved->range;
  if (const auto used = sheet.used_range()) {
    // Whole columns are cut before the size test below, otherwise their empty tail would count
    // against the cell limit and cost the series its cache. If the used range ends at row index
    // 12, A:A becomes rows 0 to 12. Only ranges spanning the full height are cut; A1:A500 keeps
    // its blank end.
    if (range.start.row == 0 && range.end.row == core::kLastRow) {
      range.end.row = std::min(range.end.row, std::max(used->end.row, range.start.row));
    }
    if (range.start.col == 0 && range.end.col == core::kLastCol) {
      range.end.col = std::min(range.end.col, std::max(used->end.col, range.start.col));
    }
  }
  // Tested before the reserve, so an oversized range costs no memory.
  if (range.cell_count() > kMaxSeriesCacheCells) return std::nullopt;
  std::vector<Value> values;
  values.reserve(static_cast<std::size_t>(range.cell_count()));
  // The order matters, as the cache writers use the position in this list as the point index:
  // B2:C3 gives B2, C2, B3, C3.
  for (std::uint32_t r = range.start.row; r <= range.end.row; ++r) {
    for (std::uint32_t c = range.start.col; c <= range.end.col; ++c) values.push_back(sheet.value_at(r, c));
  }
  return values;
}

// Only a text whose whole formula is one name counts. The kind is set even if the workbook holds
// no such name, so that series_ref_formula can still qualify it; found alone tells whether it
// exists, and is not owned by the result.
DefinedNameText resolve_defined_name_text(const model::Workbook& workbook, std::size_t sheet_index,
                                          std::string_view text) {
  auto parsed = formula::parse_formula(text);
  if (!parsed.ok()) return {};
  const auto* node = parsed->get_if<formula::NameNode>();
  if (node == nullptr) return {};
  const std::string_view name = node->name;
  DefinedNameText out;
  // A qualified name arrives as one string: 'My Sheet'!Rate is split into the sheet My Sheet, its
  // quotes removed, and the name Rate.
  if (const auto bang = name.find('!'); bang != std::string_view::npos) {
    std::string_view sheet_name = name.substr(0, bang);
    while (!sheet_name.empty() && sheet_name.front() == '\'') sheet_name.remove_prefix(1);
    while (!sheet_name.empty() && sheet_name.back() == '\'') sheet_name.remove_suffix(1);
    const auto sheet = workbook.sheet_index_by_name(sheet_name);
    // An unknown sheet makes the text count as no name at all, so it is later written as an
    // ordinary formula.
    if (!sheet) return {};
    out.kind = DefinedNameText::Kind::SheetQualified;
    out.sheet = *sheet;
    out.name = std::string(name.substr(bang + 1));
    out.found = workbook.defined_name(out.name, *sheet);
    return out;
  }
  out.kind = DefinedNameText::Kind::Plain;
  // This is the sheet the lookup starts from, not the one that owns the name; for the owner, use
  // the scope of found.
  out.sheet = sheet_index;
  out.name = std::string(name);
  out.found = workbook.defined_name(out.name, sheet_index);
  return out;
}

// Existence is required, not just the form of a name, because a plain series title such as Sales
// can parse as a name too.
bool names_defined_name(const model::Workbook& workbook, std::size_t sheet_index, std::string_view text) {
  return resolve_defined_name_text(workbook, sheet_index, text).found != nullptr;
}

std::string series_ref_formula(const model::Workbook& workbook, std::size_t sheet_index, std::string_view text) {
  const DefinedNameText name = resolve_defined_name_text(workbook, sheet_index, text);
  switch (name.kind) {
    case DefinedNameText::Kind::NotAName:
      break;
    case DefinedNameText::Kind::SheetQualified:
      if (name.sheet < workbook.sheet_count()) {
        return formula::quote_sheet_name(workbook.sheet(name.sheet)->name) + "!" + name.name;
      }
      break;
    case DefinedNameText::Kind::Plain:
      // The name is qualified by the sheet it is scoped to, which need not be the chart's sheet.
      if (name.found && name.found->scope && *name.found->scope < workbook.sheet_count()) {
        return formula::quote_sheet_name(workbook.sheet(static_cast<std::size_t>(*name.found->scope))->name) + "!" +
               name.name;
      }
      // In this notation [0] stands for the workbook itself. Names that were not found are written
      // this way as well.
      return "[0]!" + name.name;
  }
  return formula_to_ooxml(text);
}

bool is_reference_text(std::string_view text) { return root_reference(text).has_value(); }

bool is_error_bar_source(std::string_view text) {
  const std::string_view trimmed = core::trim_white_space(text);
  // Measured after trimming and before the scan and the parse, so an overlong text costs neither.
  if (trimmed.size() > kMaxErrorBarSourceBytes) return false;
  if (trimmed.size() >= 2 && trimmed.front() == '{' && trimmed.back() == '}') {
    const std::string_view inside = trimmed.substr(1, trimmed.size() - 2);
    // Only the characters are checked, not the grammar: {1,2;3.5E-2} passes here. An empty pair of
    // braces or one with other letters goes on to the reference test.
    if (!inside.empty() && std::all_of(inside.begin(), inside.end(), [](char ch) {
          return (ch >= '0' && ch <= '9') || std::string_view(",;.+-Ee %\"").find(ch) != std::string_view::npos;
        })) {
      return true;
    }
  }
  return is_reference_text(trimmed);
}

// One pass with two flags: in_quotes holds between quotes, quoted from an item's first quote until
// its end. The inside "a,b"; c ,"" gives three items: a,b then c then an empty one.
std::vector<std::string> split_text_literal(std::string_view inside) {
  std::vector<std::string> items;
  std::string item;
  bool in_quotes = false;
  bool quoted = false;
  auto end_item = [&] {
    // Blanks inside quotes belong to the text, so only unquoted items are trimmed.
    items.push_back(quoted ? item : std::string(core::trim_white_space(item)));
    item.clear();
    in_quotes = false;
    quoted = false;
  };
  for (std::size_t i = 0; i < inside.size(); ++i) {
    const char ch = inside[i];
    if (ch == '"') {
      // A doubled quote inside quotes stands for one quote character, so "a""b" gives a"b. The
      // second one is skipped here, as it would otherwise close the quotes.
      if (in_quotes && i + 1 < inside.size() && inside[i + 1] == '"') {
        item += '"';
        ++i;
        continue;
      }
      // Blanks gathered before an opening quote are dropped now, since a quoted item is not
      // trimmed at its end.
      if (!quoted && core::trim_white_space(item).empty()) item.clear();
      in_quotes = !in_quotes;
      quoted = true;
    } else if ((ch == ',' || ch == ';') && !in_quotes) {
      end_item();
    } else if (quoted && !in_quotes && (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r')) {
      // white space after a closing quote is not part of the item
    } else {
      item += ch;
    }
  }
  // No separator follows the last item, so it is closed here; an empty inside therefore gives one
  // empty item.
  end_item();
  return items;
}

// The trimmed text decides the form: empty gives a literal without points, an opening brace a
// literal, and anything else a c:numRef, even if it is a name or a larger formula. Those last two
// resolve to no range and go out without a cache.
std::string write_number_source(std::string_view element, std::optional<std::string_view> text,
                                const model::Workbook& workbook, std::size_t sheet_index) {
  const std::string_view trimmed = core::trim_white_space(text.value_or(std::string_view()));
  std::string out = "<c:";
  out += element;
  out += '>';
  if (trimmed.empty()) {
    out += "<c:numLit><c:ptCount val=\"0\"/></c:numLit>";
  } else if (trimmed.front() == '{') {
    const std::string_view inside = strip_braces(trimmed);
    std::vector<std::string_view> items;
    std::size_t start = 0;
    // The loop runs one step past the end so that the last item is closed by the same branch; the
    // size test has to come first to keep the index in range.
    for (std::size_t i = 0; i <= inside.size(); ++i) {
      if (i == inside.size() || inside[i] == ',' || inside[i] == ';') {
        items.push_back(inside.substr(start, i - start));
        start = i + 1;
      }
    }
    out += "<c:numLit><c:formatCode>General</c:formatCode>";
    push_count(out, items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      // An item that is no number loses its point but still takes up its index: {1,x,3} counts 3
      // points and writes 0 and 2.
      if (const auto number = package::parse_xml_f64(items[i])) {
        push_point(out, i, package::format_xml_number(*number));
      }
    }
    out += "</c:numLit>";
  } else {
    out += "<c:numRef>";
    push_formula(out, workbook, sheet_index, trimmed);
    if (const auto values = series_ref_values(workbook, sheet_index, trimmed)) {
      out += "<c:numCache><c:formatCode>General</c:formatCode>";
      push_count(out, values->size());
      for (std::size_t i = 0; i < values->size(); ++i) {
        // Cells holding anything but a number become gaps, so the later points stay aligned with
        // their categories.
        if ((*values)[i].is_number()) push_point(out, i, package::format_xml_number((*values)[i].number_value()));
      }
      out += "</c:numCache>";
    }
    out += "</c:numRef>";
  }
  out += "</c:";
  out += element;
  out += '>';
  return out;
}

std::string write_text_source(std::string_view element, std::string_view text, const model::Workbook& workbook,
                              std::size_t sheet_index) {
  const std::string_view trimmed = core::trim_white_space(text);
  std::string out = "<c:";
  out += element;
  out += '>';
  if (!trimmed.empty() && trimmed.front() == '{') {
    const std::vector<std::string> items = split_text_literal(strip_braces(trimmed));
    out += "<c:strLit>";
    push_count(out, items.size());
    for (std::size_t i = 0; i < items.size(); ++i) push_point(out, i, package::xml_escape_text(items[i]));
    out += "</c:strLit>";
  } else {
    out += "<c:strRef>";
    push_formula(out, workbook, sheet_index, trimmed);
    if (const auto values = series_ref_values(workbook, sheet_index, trimmed)) {
      out += "<c:strCache>";
      push_count(out, values->size());
      for (std::size_t i = 0; i < values->size(); ++i) {
        // Numbers are cached as their text, so categories such as 2024 keep their labels; empty
        // cells become gaps.
        if (!(*values)[i].is_empty()) push_point(out, i, package::xml_escape_text((*values)[i].to_text()));
      }
      out += "</c:strCache>";
    }
    out += "</c:strRef>";
  }
  out += "</c:";
  out += element;
  out += '>';
  return out;
}

std::optional<std::string> write_multilevel_categories(std::string_view categories, std::string_view values,
                                                       const model::Workbook& workbook, std::size_t sheet_index) {
  const auto category_ref = resolve_series_ref(workbook, sheet_index, categories);
  const auto value_ref = resolve_series_ref(workbook, sheet_index, values);
  // The number of levels comes from comparing two shapes, so both texts have to be direct
  // references. With a name or a literal on either side the caller falls back to the text form.
  if (!category_ref || !value_ref) return std::nullopt;
  const auto layout = multilevel_layout(category_ref->range, value_ref->range);
  // Above the cell limit the whole multi-level form is given up, not just its cache.
  if (!layout || category_ref->range.cell_count() > kMaxSeriesCacheCells) return std::nullopt;
  if (category_ref->sheet >= workbook.sheet_count()) return std::nullopt;
  const model::Sheet& sheet = *workbook.sheet(category_ref->sheet);
  const core::RangeRef& range = category_ref->range;
  const std::uint32_t points = layout->across_columns ? range.row_count() : range.col_count();

  std::string out = "<c:cat><c:multiLvlStrRef>";
  push_formula(out, workbook, sheet_index, categories);
  out += "<c:multiLvlStrCache>";
  push_count(out, points);
  // Levels go from the innermost outward: for A2:B5, level 0 reads column B and level 1 column A.
  // As extra is smaller than the category width or height, the subtraction below does not leave
  // the range.
  for (std::uint32_t level = 0; level <= layout->extra; ++level) {
    out += "<c:lvl>";
    for (std::uint32_t i = 0; i < points; ++i) {
      const Value value = layout->across_columns
                              ? sheet.value_at(range.start.row + i, range.end.col - level)
                              : sheet.value_at(range.end.row - level, range.start.col + i);
      // A group label is often entered only in the first cell of its group. The blank cells after
      // it write no point, but later points keep their own index.
      if (value.is_empty()) continue;
      const std::string shown = value.to_text();
      if (shown.empty()) continue;
      push_point(out, i, package::xml_escape_text(shown));
    }
    out += "</c:lvl>";
  }
  out += "</c:multiLvlStrCache></c:multiLvlStrRef></c:cat>";
  return out;
}

std::string write_category_source(std::string_view categories, std::string_view values,
                                  const model::Workbook& workbook, std::size_t sheet_index) {
  const std::string_view trimmed = core::trim_white_space(categories);
  // The multi-level form is tried first because the text form accepts any input and would hide it.
  if (auto multilevel = write_multilevel_categories(trimmed, values, workbook, sheet_index)) {
    return std::move(*multilevel);
  }
  return write_text_source("cat", trimmed, workbook, sheet_index);
}

}  // namespace tabloom::io::xlsx
