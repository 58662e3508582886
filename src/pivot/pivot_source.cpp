// PivotTable sources: resolving a source text, reading the rectangle into
// fields and records, field-name matching and sheet-name quoting.
#include "pivot/pivot_source.h"
#include "core/ascii.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/unicode.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"
#include "numfmt/number_format.h"
#include "pivot/pivot_items.h"

namespace tabloom::pivot {

using core::RangeRef;
using core::Value;

namespace {

using core::is_ascii_digit;

core::Error bad_reference() { return core::make_error(std::string(kPivotBadReference)); }

// Trimmed, every leading "=" removed, trimmed again.
std::string_view strip_reference_text(std::string_view text) {
  // The first trim exposes an "=" that has blanks before it, the second drops blanks after it, so
  // " = Data!A1:C9 " gives "Data!A1:C9". The result is a view into the caller's text and is good
  // only while that text stays unchanged.
  text = core::trim_white_space(text);
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  return core::trim_white_space(text);
}

// A whole-row or whole-column range cut to the sheet's used range.
core::Result<RangeRef> cut_to_used(const model::Sheet& sheet, const RangeRef& range) {
  // Any other range is returned as given, even where it reaches past the used cells.
  if (!range.is_whole_columns() && !range.is_whole_rows()) return range;
  const std::optional<RangeRef> used = sheet.used_range();
  if (!used) return bad_reference();
  // The start can move too, and with it the header row: A:C on a sheet used in B2:F10 becomes
  // B2:C10, so row 2 supplies the field names.
  const std::optional<RangeRef> cut = range.intersection(*used);
  if (!cut) return bad_reference();
  return *cut;
}


// The value shown at a position: the stored value, else the spilled one;
// an array stands for its first element.
Value record_value(const Value& v) { return v.is_array() ? v.to_scalar() : v; }

// The rows under the header, that is the range without its header row;
// none for a range of the header alone.
std::optional<RangeRef> body_of(const RangeRef& range) {
  // Callers must handle the header-only case, as a body range never has zero rows.
  if (range.row_count() < 2) return std::nullopt;
  return RangeRef::make(range.start.row + 1, range.start.col, range.end.row, range.end.col);
}

// Every position of the body that holds something, in row-major order, with
// what it holds: stored cells and spilled values merged, so only positions
// that hold something are visited. A stored cell that is filled wins over a
// value spilled onto it.
template <class Put>
void walk_body(const model::Sheet& sheet, const RangeRef& body, Put&& put) {
  // Merges two sequences that are both in row-major order. Callers depend on that order: they take
  // a change of row as the sign that the previous record is complete.
  model::CellCursor cells = sheet.cells.iter_range(body).cursor();
  auto spill = sheet.spill_values.lower_bound(body.start);
  auto spill_in_body = [&]() {
    while (spill != sheet.spill_values.end()) {
      const core::CellRef pos = spill->first;
      // Spilled values are ordered by row first, so past the last body row no later one can fall
      // inside. Positions beside the body's columns are only stepped over.
      if (pos.row > body.end.row) return false;
      if (body.contains(pos)) return true;
      ++spill;
    }
    return false;
  };
  model::CellOrder before;
  for (;;) {
    const bool have_cell = !cells.done();
    const bool have_spill = spill_in_body();
    if (!have_cell && !have_spill) break;
    // On equal positions neither comes before the other, so the tie goes to this branch, where the
    // stored cell is looked at first.
    if (have_cell && (!have_spill || !before(spill->first, cells.pos()))) {
      const core::CellRef pos = cells.pos();
      const model::CellView cell = cells.cell();
      const bool same_as_spill = have_spill && spill->first == pos;
      // A stored cell that is not filled does not hide a value spilled onto it; with no spill
      // there, the position is skipped.
      if (cell.is_filled()) {
        put(pos, cell.value());
      } else if (same_as_spill) {
        put(pos, spill->second);
      }
      // Both sides must advance on a tie, or the spilled value would be reported a second time for
      // the same position.
      if (same_as_spill) ++spill;
      cells.next();
    } else {
      put(spill->first, spill->second);
      ++spill;
    }
  }
}

// Reads the rows under the header, keeping those that hold a value.
void read_records(const model::Sheet& sheet, const RangeRef& range, PivotSource& out) {
  const std::size_t width = range.col_count();
  std::vector<bool> has_value(width, false);
  std::vector<bool> mixed(width, false);
  const std::optional<RangeRef> body = body_of(range);
  if (!body) {
    // The flags are still sized to the width, because mark_dates indexes them for every column.
    out.numeric.assign(width, false);
    return;
  }

  std::vector<Value> row_values;
  std::uint32_t current_row = 0;
  bool row_open = false;
  bool row_has_data = false;
  auto close_row = [&]() {
    // A row becomes a record only when some value in it is not empty, so blank rows inside the
    // range leave no record. The moved-from vector is refilled by assign before its next use.
    if (row_open && row_has_data) out.records.push_back(std::move(row_values));
    row_open = false;
    row_has_data = false;
  };
  walk_body(sheet, *body, [&](core::CellRef pos, const Value& raw) {
    if (!row_open || pos.row != current_row) {
      close_row();
      row_values.assign(width, Value());
      current_row = pos.row;
      row_open = true;
    }
    Value v = record_value(raw);
    // Filled cells can still hold an empty value. They open the row but neither count as data nor
    // affect whether the column is numeric.
    if (v.is_empty()) return;
    const std::size_t c = pos.col - body->start.col;
    row_has_data = true;
    has_value[c] = true;
    // One value that is not a number is enough to make the whole column non-numeric; blanks do
    // not.
    if (!v.is_number()) mixed[c] = true;
    row_values[c] = std::move(v);
  });
  // No later row arrives to close the last one, so it is closed here.
  close_row();

  out.numeric.resize(width);
  // A column holding 5, blank, 7 is numeric; one holding 5 and "n/a" is not, and neither is a
  // column with no values.
  for (std::size_t c = 0; c < width; ++c) out.numeric[c] = has_value[c] && !mixed[c];
}

bool is_date_format(std::string_view code) {
  // Codes over the limit are never parsed and count as not being dates.
  if (code.size() > model::kMaxDisplayCodeBytes) return false;
  return numfmt::NumberFormat::cached(code).is_date_time();
}

}  // namespace

std::string_view PivotSource::format_of(std::size_t column) const {
  return column < number_formats.size() ? std::string_view(number_formats[column])
                                        : std::string_view("General");
}

std::pair<std::optional<std::string>, std::string_view> split_source_sheet_prefix(std::string_view text) {
  // Searching from the end keeps a "!" inside a sheet name with the name: 'a!b'!A1 splits into a!b
  // and A1.
  const std::size_t bang = text.rfind('!');
  if (bang == std::string_view::npos) return {std::nullopt, text};
  std::string_view sheet = text.substr(0, bang);
  while (!sheet.empty() && sheet.front() == '\'') sheet.remove_prefix(1);
  while (!sheet.empty() && sheet.back() == '\'') sheet.remove_suffix(1);
  std::string name;
  name.reserve(sheet.size());
  // Each doubled apostrophe inside the name becomes one, so 'It''s' reads as It's. This undoes the
  // doubling in quote_sheet_for_formula.
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    name.push_back(sheet[i]);
    if (sheet[i] == '\'' && i + 1 < sheet.size() && sheet[i + 1] == '\'') ++i;
  }
  // The name is an owned copy, while the range part still points into the caller's text. "!A1"
  // gives an empty name, which differs from having no name at all.
  return {std::move(name), text.substr(bang + 1)};
}

// Each pass tries the text as a table name, then as an A1 range, then as a defined name whose
// formula is the text for the next pass.
core::Result<ResolvedPivotSource> resolve_pivot_source(const model::Workbook& workbook, std::string_view text,
                                                       std::size_t default_sheet) {
  // Defined names are followed by a loop, never deeper than the name limit.
  std::string current(text);
  // Names that refer to each other in a circle end at the depth check with the bad-reference error
  // instead of looping forever.
  for (std::uint32_t depth = 0;; ++depth) {
    const std::string_view t = strip_reference_text(current);
    if (t.empty() || depth > kMaxPivotNameDepth) return bad_reference();

    if (const auto table_at = workbook.table_by_name(t)) {
      const model::Table& table = workbook.sheet(table_at->first)->tables[table_at->second];
      if (!table.header_row) {
        return core::make_error("The table needs a header row to be used as a PivotTable source.");
      }
      const RangeRef r = RangeRef::make(table.range.start.row, table.range.start.col, table.range.end.row,
                                        table.range.end.col);
      std::uint32_t last = r.end.row;
      // The totals row is not data: a table on A1:C10 with totals yields A1:C9. The test for zero
      // keeps the unsigned row from wrapping.
      if (table.totals_row && last > 0) --last;
      // Keeps at least the header row, so the range never ends above its start.
      if (last < r.start.row) last = r.start.row;
      return ResolvedPivotSource{table_at->first, RangeRef::make(r.start.row, r.start.col, last, r.end.col)};
    }

    auto [sheet_name, range_text] = split_source_sheet_prefix(t);
    const std::optional<RangeRef> parsed = RangeRef::parse_a1(range_text);
    if (!parsed) {
      // Only a range may follow a sheet prefix; a defined name written after one is refused.
      if (sheet_name) return bad_reference();
      const model::DefinedName* name = workbook.defined_name(t, default_sheet);
      if (name == nullptr) return bad_reference();
      // Here t stops being valid, since it views the text being replaced; the next pass takes a
      // new view.
      current = name->formula;
      continue;
    }
    // A range without a prefix belongs to the default sheet, also when it was reached through a
    // defined name.
    std::size_t sheet_index = default_sheet;
    if (sheet_name) {
      const std::optional<std::size_t> found = workbook.sheet_index_by_name(*sheet_name);
      if (!found) return bad_reference();
      sheet_index = *found;
    }
    const model::Sheet* sheet = workbook.sheet(sheet_index);
    if (sheet == nullptr) return bad_reference();
    // Cutting has to wait until the sheet is known, as the used range is that sheet's own.
    YXO_ASSIGN_OR_RETURN(RangeRef range, cut_to_used(*sheet, *parsed));
    return ResolvedPivotSource{sheet_index, range};
  }
}

namespace {

// The source resolved, with its field names and formats; no records read.
core::Result<PivotSource> read_source_fields(const model::Workbook& workbook, std::string_view text,
                                             std::size_t default_sheet) {
  YXO_ASSIGN_OR_RETURN(ResolvedPivotSource resolved, resolve_pivot_source(workbook, text, default_sheet));
  const model::Sheet* sheet = workbook.sheet(resolved.sheet);
  if (sheet == nullptr) return bad_reference();
  const RangeRef range = resolved.range;
  // Checked after the cut, so a whole-column source is measured by its used rows rather than by
  // the full height of the sheet.
  if (range.cell_count() > kMaxPivotSourceCells) {
    return core::make_error("The source range is too large for a PivotTable.");
  }

  PivotSource out;
  out.sheet = resolved.sheet;
  out.range = range;
  const std::size_t width = range.col_count();
  out.field_names.reserve(width);
  std::unordered_set<std::string> given;
  // Holds the next number to try for each lower-cased header. Headers Sales, sales, Sales2, Sales
  // become Sales, sales2, Sales22, Sales3: the third finds its own name already taken, and the
  // fourth resumes at 3.
  std::unordered_map<std::string, std::uint64_t> next_suffix;
  for (std::uint32_t col = range.start.col; col - range.start.col < width; ++col) {
    const std::string shown = display_text_with_formulas(workbook, *sheet, range.start.row, col);
    const std::string base(core::trim_white_space(shown));
    if (base.empty()) {
      return core::make_error(
          "The PivotTable field name is not valid. To create a PivotTable, you must use data that is "
          "organized "
          "as a list with labeled columns.");
    }
    // Field names are matched with ASCII case ignored, so names that differ
    // only in case would leave the later column unreachable: they count as
    // equal here too.
    auto [suffix_it, added] = next_suffix.try_emplace(core::to_ascii_lower(base), 2);
    std::uint64_t suffix = suffix_it->second;
    std::string candidate = base;
    while (given.contains(core::to_ascii_lower(candidate))) {
      candidate = base + std::to_string(suffix);
      ++suffix;
    }
    // Remembering the number spares a long run of equal headers from counting up from 2 again for
    // each column.
    suffix_it->second = suffix;
    given.insert(core::to_ascii_lower(candidate));
    out.field_names.push_back(std::move(candidate));
  }

  out.number_formats.reserve(width);
  for (std::uint32_t col = range.start.col; col - range.start.col < width; ++col) {
    if (range.row_count() < 2) {
      out.number_formats.emplace_back("General");
    } else {
      // The first row under the header alone decides the column's format; formats further down are
      // not looked at.
      const model::StyleId style = sheet->style_at(range.start.row + 1, col);
      out.number_formats.emplace_back(workbook.styles.get(style).num_fmt.code());
    }
  }

  return out;
}

// Needs numeric already filled for every column, so it runs after the values have been read. A
// date format on a column that also holds text does not make it a date column.
void mark_dates(PivotSource& source) {
  source.dates.resize(source.column_count());
  for (std::size_t c = 0; c < source.column_count(); ++c)
    source.dates[c] = source.numeric[c] && is_date_format(source.number_formats[c]);
}

}  // namespace

core::Result<PivotSource> validate_pivot_source(const model::Workbook& workbook, std::string_view text,
                                                std::size_t default_sheet) {
  YXO_ASSIGN_OR_RETURN(PivotSource out, read_source_fields(workbook, text, default_sheet));
  // The sheet can be dereferenced without a test because read_source_fields has already returned
  // an error if it was missing.
  read_records(*workbook.sheet(out.sheet), out.range, out);
  mark_dates(out);
  return out;
}

// Walks the same rows as read_records but keeps only counts, flags and item samples, not the
// records. The rules for what makes a record and a numeric column must stay the same in both.
core::Result<PivotFieldSummary> summarize_pivot_source(const model::Workbook& workbook, std::string_view text,
                                                       std::size_t default_sheet, std::size_t sample_limit) {
  YXO_ASSIGN_OR_RETURN(PivotSource shape, read_source_fields(workbook, text, default_sheet));
  const std::size_t width = shape.column_count();
  std::vector<FieldItemSampler> samplers;
  samplers.reserve(width);
  for (std::size_t c = 0; c < width; ++c) samplers.emplace_back(workbook, shape.format_of(c));
  std::vector<bool> has_value(width, false);
  std::vector<bool> mixed(width, false);
  std::uint64_t records = 0;

  // With only a header row there are zero records, no column is numeric, and the samplers receive
  // nothing.
  if (const std::optional<RangeRef> body = body_of(shape.range)) {
    // Per column, the last record that gave it a value: a record leaves the
    // columns it gave nothing blank, as its record would hold them.
    std::vector<std::uint64_t> given(width, 0);
    std::size_t wanting_blank = width;  // columns still without a blank item, and not full
    std::uint32_t current_row = 0;
    bool row_open = false;
    bool row_has_data = false;
    auto close_row = [&] {
      if (row_open && row_has_data) {
        ++records;
        // Once no column needs a blank any more, the pass over all columns is skipped for the
        // remaining rows.
        if (wanting_blank > 0) {
          wanting_blank = 0;
          for (std::size_t c = 0; c < width; ++c) {
            FieldItemSampler& s = samplers[c];
            // The count was just raised, so it now equals the mark left by this row's values. In
            // the first row, filled columns carry 1 and match; the others get a blank under record
            // index 0, the index the row's values were added with.
            if (given[c] != records) s.add(Value(), records - 1);
            if (!s.has_blank() && !s.full()) ++wanting_blank;
          }
        }
      }
      row_open = false;
      row_has_data = false;
    };
    walk_body(*workbook.sheet(shape.sheet), *body, [&](core::CellRef pos, const Value& raw) {
      if (!row_open || pos.row != current_row) {
        close_row();
        current_row = pos.row;
        row_open = true;
      }
      Value scalar;
      // Points at the value in place to avoid a copy; only an array needs a scalar of its own,
      // which lives until the end of the call.
      const Value* shown = &raw;
      if (raw.is_array()) shown = &(scalar = record_value(raw));
      const Value& v = *shown;
      if (v.is_empty()) return;
      const std::size_t c = pos.col - body->start.col;
      row_has_data = true;
      has_value[c] = true;
      if (!v.is_number()) mixed[c] = true;
      // Marks are one-based so that the initial 0 means the column has had no value yet.
      given[c] = records + 1;
      samplers[c].add(v, records);
    });
    close_row();
  }

  PivotFieldSummary out;
  out.records = records;
  out.numeric.resize(width);
  for (std::size_t c = 0; c < width; ++c) out.numeric[c] = has_value[c] && !mixed[c];
  // mark_dates reads the flags from shape, which read_source_fields does not fill.
  shape.numeric = out.numeric;
  mark_dates(shape);
  out.dates = shape.dates;
  out.samples.reserve(width);
  for (const FieldItemSampler& s : samplers) out.samples.push_back(s.labels(sample_limit));
  out.field_names = std::move(shape.field_names);
  return out;
}

std::string quote_sheet_for_formula(std::string_view sheet_name) {
  // An empty name or one starting with a digit is quoted whatever else it contains.
  bool bare = !sheet_name.empty() && !is_ascii_digit(sheet_name.front());
  // Decoding moves pos forward, so the test sees whole characters and accented letters can stay
  // unquoted. Sales_2024 stays bare, while Q1 Data becomes 'Q1 Data'.
  for (std::size_t pos = 0; bare && pos < sheet_name.size();) {
    const char32_t cp = core::decode_utf8(sheet_name, pos);
    bare = cp == U'_' || cp == U'.' || core::is_alphabetic(cp) || core::is_numeric(cp);
  }
  if (bare) return std::string(sheet_name);
  std::string out = "'";
  // Going byte by byte is enough here, as an apostrophe byte never occurs inside a multi-byte
  // UTF-8 character.
  for (char c : sheet_name) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
  return out;
}

std::string pivot_source_text(std::string_view sheet_name, const RangeRef& range) {
  auto corner = [](core::CellRef cell) {
    // Rows are stored from zero, so rows 0 to 9 and columns 0 to 2 give $A$1:$C$10. The row is
    // widened before 1 is added so that the sum cannot wrap.
    return "$" + core::column_letters(cell.col) + "$" + std::to_string(std::uint64_t{cell.row} + 1);
  };
  return quote_sheet_for_formula(sheet_name) + "!" + corner(range.start) + ":" + corner(range.end);
}

std::optional<std::size_t> find_source_field(std::span<const std::string> field_names,
                                             std::string_view name) {
  const std::string_view wanted = core::trim_white_space(name);
  // Names that match without trimming win over an earlier one that matches only when trimmed: for
  // "total" among " Total" and "Total", the second is found. Within each pass the first match is
  // taken.
  for (std::size_t i = 0; i < field_names.size(); ++i) {
    if (core::equals_ascii_ci(field_names[i], wanted)) return i;
  }
  for (std::size_t i = 0; i < field_names.size(); ++i) {
    if (core::equals_ascii_ci(core::trim_white_space(field_names[i]), wanted)) return i;
  }
  return std::nullopt;
}

}  // namespace tabloom::pivot
