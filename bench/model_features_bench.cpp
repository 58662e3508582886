// Benchmarks of the JSON workbook file rich in sheet features: writing and
// reading a workbook whose sheets carry many tables with columns and
// filters, AutoFilters with every kind of criterion and date items, page
// setup, protection, edit ranges, row and column records, validations,
// comments and hyperlinks, reported in bytes per second of JSON text.
#include <benchmark/benchmark.h>

#include <string>

#include "model/table.h"
#include "model/validation.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace model_features_bench {

namespace {

using namespace tabloom;

// 4 sheets of 500 tables make the 2,000 tables that both benchmarks report in their counter.
constexpr int kSheets = 4;
constexpr std::uint32_t kTablesPerSheet = 500;
constexpr std::uint32_t kColumnsPerTable = 8;
constexpr std::uint32_t kRowsPerTable = 20;

// The kind follows i % 7, so seven consecutive values of i give each kind once, and i also varies
// most of the operands. For example, i = 8 leaves 1 and makes a custom filter with ">=" "8" and
// "<" "1e6".
model::FilterCriterion criterion(std::uint32_t i) {
  switch (i % 7) {
    case 0: {
      model::ValuesFilter f{{"East", "West", "North " + std::to_string(i)}, i % 2 == 0, {}};
      // Three date items, one for each of the months 1 to 3. The day i % 28 + 1 stays within 1 to
      // 28, so it exists in February too: i = 35 gives day 8.
      for (std::uint32_t m = 1; m <= 3; ++m)
        f.dates.push_back(model::DateGroupItem{model::DateGrouping::Day, 2024, m, i % 28 + 1, 0, 0, 0});
      return f;
    }
    case 1:
      return model::CustomFilter{{">=", std::to_string(i)}, model::FilterCondition{"<", "1e6"}, true};
    case 2:
      return model::Top10Filter{i % 2 == 0, false, i % 100};
    case 3:
      return model::AboveAverageFilter{true};
    case 4:
      return model::FillColorFilter{model::Color::theme(4, -250)};
    case 5:
      return model::FontColorFilter{model::Color::from_rgb_value(0x336699)};
    default:
      // i % 3 keeps the icon index within 0 to 2, as a set of three icons needs.
      return model::IconFilter{"3Arrows", i % 3};
  }
}

// The index counts through the whole workbook, not one sheet, so the ids and names differ across
// sheets: 0 to 1999 give Table1 to Table2000.
model::Table table(std::uint32_t index) {
  model::Table t;
  t.id = index + 1;
  t.name = "Table" + std::to_string(index + 1);
  // Tables stack downwards, 1,000 to a band, then move right by a band of nine columns. Index 1234
  // starts at row 234 * 22 = 5148 and column 9.
  const std::uint32_t top = (index % 1000) * (kRowsPerTable + 2);
  const std::uint32_t left = (index / 1000) * (kColumnsPerTable + 1);
  // Both ends are inclusive: a table takes kRowsPerTable + 1 = 21 rows and exactly eight columns.
  // The steps of 22 rows and nine columns above therefore leave one free row and one free column
  // between neighbours.
  t.range = core::RangeRef::make(top, left, top + kRowsPerTable, left + kColumnsPerTable - 1);
  t.totals_row = true;
  for (std::uint32_t c = 0; c < kColumnsPerTable; ++c) {
    model::TableColumn col;
    col.name = "Column " + std::to_string(c + 1);
    col.totals = c == 0 ? model::TotalsFn::None : model::TotalsFn::Sum;
    if (c == 0) col.totals_label = "Total";
    // The reference finds the second column by the name built above, so the naming and this
    // formula must change together.
    if (c == kColumnsPerTable - 1) col.formula = "[@[Column 2]]*2";
    t.columns.push_back(std::move(col));
  }
  t.style = "TableStyleMedium2";
  t.banded_rows = true;
  // Three consecutive kinds per table: index 5 gives a font colour, an icon and a values filter.
  for (std::uint32_t f = 0; f < 3; ++f) t.filter.emplace_back(f, criterion(index + f));
  return t;
}

// Built at the first call and shared as const by both benchmarks. They fetch it before their
// loops, so the building isn't timed.
const model::Workbook& features_workbook() {
  static const model::Workbook wb = [] {
    model::Workbook w = model::Workbook::without_sheets();
    for (int s = 0; s < kSheets; ++s) {
      model::Sheet sheet = model::Sheet::new_named("Sheet" + std::to_string(s + 1));
      // The offset s * kTablesPerSheet continues the numbering from sheet to sheet; the second
      // sheet starts at index 500.
      for (std::uint32_t t = 0; t < kTablesPerSheet; ++t)
        sheet.tables.push_back(table(t + s * kTablesPerSheet));
      model::AutoFilter filter{core::RangeRef::make(0, 20, 5000, 60), {}};
      // Forty criteria go through the seven kinds five times and five kinds further, so each kind
      // occurs at least five times.
      for (std::uint32_t c = 0; c < 40; ++c) filter.criteria.emplace_back(c, criterion(c));
      sheet.autofilter = std::move(filter);
      for (std::uint32_t r = 0; r < 2000; r += 3) {
        sheet.rows[r].size = 18.75f;
        sheet.rows[r].outline = static_cast<std::uint8_t>(r % 3);
      }
      for (std::uint32_t c = 0; c < 60; ++c) sheet.cols[c].size = 72.5f;
      model::SheetProtection protection;
      protection.password = model::PasswordHash(model::LegacyPasswordHash{0xCE4B});
      sheet.protection = protection;
      for (std::uint32_t e = 0; e < 50; ++e) {
        model::EditRange range;
        range.title = "Range " + std::to_string(e);
        // Six rows by four columns, with four rows free before the next: range 1 covers rows 10 to
        // 15.
        range.ranges = {core::RangeRef::make(e * 10, 0, e * 10 + 5, 3)};
        sheet.edit_ranges.push_back(std::move(range));
      }
      for (std::uint32_t v = 0; v < 200; ++v) {
        model::Validation rule;
        // Each range is 11 rows high but starts one row below the last, so neighbouring rules
        // overlap: row 10 lies in rules 0 to 10.
        rule.ranges = {core::RangeRef::make(v, 70, v + 10, 72)};
        rule.kind = model::ValidationKind::List;
        // The inner quotes belong to the formula, where a literal list is one quoted string. JSON
        // has to escape them, as it does the line break in the comments below.
        rule.f1 = "\"Yes,No,Maybe\"";
        rule.error_message = "Pick one of the listed answers.";
        sheet.validations.push_back(std::move(rule));
      }
      for (std::uint32_t r = 0; r < 1000; ++r) {
        model::Comment note;
        note.author = "Reviewer";
        note.text = "Checked on row " + std::to_string(r + 1) + ".\nSee the summary sheet.";
        sheet.comments[core::CellRef{r, 2}] = std::move(note);
        model::Hyperlink link;
        link.target = "https://example.com/item/" + std::to_string(r);
        link.tooltip = "Item " + std::to_string(r);
        link.external = true;
        sheet.hyperlinks[core::CellRef{r, 3}] = std::move(link);
      }
      sheet.print.print_area = core::RangeRef::make(0, 0, 5000, 60);
      sheet.print.header = "&C&A";
      for (std::uint32_t b = 50; b < 5000; b += 50) sheet.print.row_breaks.push_back(b);
      w.push_sheet(std::move(sheet));
    }
    return w;
  }();
  return wb;
}

// Made before the read loop starts, by the same call the write benchmark times, so both rates rest
// on the same JSON text.
const std::string& features_text() {
  static const std::string text = features_workbook().to_json_bytes();
  return text;
}

void BM_FeaturesJsonWrite(benchmark::State& state) {
  const model::Workbook& wb = features_workbook();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new string per iteration, so its growth and its release are timed along with the writing.
    std::string text = wb.to_json_bytes();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["tables"] = static_cast<double>(kSheets) * kTablesPerSheet;
}
BENCHMARK(BM_FeaturesJsonWrite)->Unit(benchmark::kMillisecond);

void BM_FeaturesJsonRead(benchmark::State& state) {
  const std::string& text = features_text();
  for (auto _ : state) {
    auto wb = model::Workbook::from_json_bytes(text);
    if (!wb.ok()) {
      // SkipWithError records the failure but doesn't leave the loop, hence the break.
      state.SkipWithError(wb.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(wb->sheets.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["tables"] = static_cast<double>(kSheets) * kTablesPerSheet;
}
BENCHMARK(BM_FeaturesJsonRead)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace model_features_bench
