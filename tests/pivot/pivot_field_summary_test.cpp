// The field list's one-pass summary of a PivotTable source against the
// source read whole: the same field names, types and record count, and the
// same sample labels as field_items gives over the records, for sources of
// every kind of value, blanks, spills, empty rows, letter case, signed
// zeros, date formats, the item limit and failing sources.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/workbook.h"
#include "pivot/pivot_items.h"
#include "pivot/pivot_source.h"

namespace tabloom::pivot {
namespace pivot_field_summary_test {
namespace {

using core::Value;

// The style is set before the cell is stored, because the cell is moved into the sheet.
void put_cell(model::Workbook& wb, std::uint32_t row, std::uint32_t col, Value v, model::StyleId style = 0) {
  model::Cell c = model::Cell::from_value(std::move(v));
  c.style = style;
  wb.sheet_mut(0)->set_cell(row, col, std::move(c));
}

// Names fill row 0 from column A without gaps, so a shorter list than the source is wide leaves a
// header missing.
void headers(model::Workbook& wb, std::initializer_list<const char*> names) {
  std::uint32_t col = 0;
  for (const char* n : names) put_cell(wb, 0, col++, Value::text(n));
}

// The id belongs to this workbook's own style table, so it may be used just for cells of the same
// workbook.
model::StyleId format_style(model::Workbook& wb, std::string_view code) {
  model::Style style;
  style.num_fmt = model::NumFmt(code);
  return wb.styles.intern(style);
}

// The summary and the whole read agree on everything the field list shows.
void expect_same_as_whole_read(const model::Workbook& wb, const std::string& source, std::size_t limit) {
  // The helper runs for many sources and limits, and the trace tells which of them failed.
  SCOPED_TRACE(source + " limit " + std::to_string(limit));
  const core::Result<PivotSource> whole = validate_pivot_source(wb, source, 0);
  const core::Result<PivotFieldSummary> summary = summarize_pivot_source(wb, source, 0, limit);
  // A failed ASSERT leaves this helper alone, and the caller goes on with its next source or
  // limit.
  ASSERT_EQ(whole.ok(), summary.ok());
  if (!whole.ok()) {
    // When both reads fail, the error texts must be the same too. The return keeps the code below
    // from reading results that do not exist.
    EXPECT_EQ(whole.error(), summary.error());
    return;
  }
  EXPECT_EQ(summary->field_names, whole->field_names);
  EXPECT_EQ(summary->numeric, whole->numeric);
  EXPECT_EQ(summary->dates, whole->dates);
  EXPECT_EQ(summary->records, whole->records.size());
  // The sizes must agree before the loop, which indexes the samples by the whole read's columns.
  ASSERT_EQ(summary->samples.size(), whole->column_count());
  for (std::size_t c = 0; c < whole->column_count(); ++c) {
    // field_items over the fully read records serves as the expected answer, so no sample labels
    // are written out in the cases.
    EXPECT_EQ(summary->samples[c], field_items(wb, *whole, c, model::PivotDateGroup::None, limit)) << "column " << c;
  }
}

// Each case fills a new workbook and names the range to read from it. `fill` may also set up a
// source that fails, since equal failures count as agreement.
struct SummaryCase {
  const char* name;
  std::string source;
  std::function<void(model::Workbook&)> fill;
};

TEST(PivotFieldSummary, EachSourceSummarisesAsItsWholeRead) {
  const std::vector<SummaryCase> cases = {
      {"every kind of value, with blanks between", "A1:E12",
       [](model::Workbook& wb) {
         headers(wb, {"Kind", "Amount", "Flag", "Mixed", "Sparse"});
         // Nine values for rows 1 to 9, so rows 10 and 11 are blank in this column. The text
         // "(blank)" has the same label as a truly blank item but is a text item, and the two must
         // not be merged.
         const Value mixed[] = {Value::number(3),        Value::text("b"),  Value::boolean(false),
                                Value::error(core::CellError::NA), Value::text("(blank)"), Value::number(-1),
                                Value::boolean(true),    Value::error(core::CellError::Div0), Value::text("A")};
         for (std::uint32_t r = 1; r <= 11; ++r) {
           put_cell(wb, r, 0, Value::text(r % 3 == 0 ? "East" : (r % 3 == 1 ? "west" : "North")));
           // One hole in a column of numbers: both reads must agree on whether it still counts as
           // numeric.
           if (r != 4) put_cell(wb, r, 1, Value::number(r * 1.5));
           put_cell(wb, r, 2, Value::boolean(r % 2 == 0));
           if (r <= 9) put_cell(wb, r, 3, mixed[r - 1]);
           // The column's single value comes late, after six blank records and before four more.
           if (r == 7) put_cell(wb, r, 4, Value::number(1));
         }
       }},
      {"texts differing in letter case are one item, shown as first met", "A1:A9",
       [](model::Workbook& wb) {
         headers(wb, {"Name"});
         // "beta" is met before "BETA" and "Beta", so it supplies the label. The pair beginning
         // with "Ä" takes the case folding beyond ASCII letters.
         const char* names[] = {"beta", "Alpha", "BETA", "alpha", "Ärger", "ärger", "gamma", "Beta"};
         for (std::uint32_t r = 1; r <= 8; ++r) put_cell(wb, r, 0, Value::text(names[r - 1]));
       }},
      {"signed zeros and near numbers keep their first-met order", "A1:B7",
       [](model::Workbook& wb) {
         headers(wb, {"Zero", "Other"});
         const double xs[] = {0.0, -0.0, 1e-300, -1e-300, 0.0, -0.0};
         for (std::uint32_t r = 1; r <= 6; ++r) {
           // This column reads the list backwards and the next one forwards, so the first zero met
           // is -0.0 here and 0.0 there.
           put_cell(wb, r, 0, Value::number_as_read(xs[6 - r]));
           put_cell(wb, r, 1, Value::number_as_read(xs[r - 1]));
         }
       }},
      {"empty rows are no records, rows of empty-valued cells neither", "A1:C30",
       [](model::Workbook& wb) {
         headers(wb, {"A", "B", "C"});
         // Rows 3, 10 and 20 hold values and make three records. Row 12 has a stored cell whose
         // value is empty, which counts for nothing.
         put_cell(wb, 3, 1, Value::number(2));
         put_cell(wb, 10, 2, Value::text("x"));
         put_cell(wb, 12, 0, Value());
         put_cell(wb, 20, 0, Value::text("y"));
         // Same letter as the "x" ten rows up, so the column has one text item, labelled "x".
         put_cell(wb, 20, 2, Value::text("X"));
       }},
      {"spilled values count as the cells they cover", "A1:C8",
       [](model::Workbook& wb) {
         headers(wb, {"A", "B", "C"});
         model::Sheet& s = *wb.sheet_mut(0);
         put_cell(wb, 1, 0, Value::number(5));
         s.spill_values[core::CellRef{1, 1}] = Value::number(7);
         // Rows 2 and 5 have no stored cell at all, so they are records by their spilled values
         // alone.
         s.spill_values[core::CellRef{2, 1}] = Value::text("spilled");
         s.spill_values[core::CellRef{5, 2}] = Value::number(9);
         // A filled cell wins over a value spilled onto it.
         put_cell(wb, 3, 1, Value::text("stored"));
         s.spill_values[core::CellRef{3, 1}] = Value::number(1);
         // Outside the source, on either side.
         s.spill_values[core::CellRef{4, 5}] = Value::number(100);
         s.spill_values[core::CellRef{9, 0}] = Value::number(100);
       }},
      {"an array value stands for its first element", "A1:A4",
       [](model::Workbook& wb) {
         headers(wb, {"A"});
         // The array begins with 4, so it shares an item with the plain 4 in the next row.
         put_cell(wb, 1, 0, Value::from_array(core::Array::from_row({Value::number(4), Value::number(5)})));
         put_cell(wb, 2, 0, Value::number(4));
         put_cell(wb, 3, 0, Value::from_array(core::Array::from_row({Value::text("t")})));
       }},
      {"formatted numbers: a date column and a percent column", "A1:B6",
       [](model::Workbook& wb) {
         headers(wb, {"When", "Share"});
         const model::StyleId date = format_style(wb, "yyyy-mm-dd");
         const model::StyleId percent = format_style(wb, "0.0%");
         for (std::uint32_t r = 1; r <= 5; ++r) {
           // (r * 7) % 4 gives 3, 2, 1, 0, 3: the dates fall from row to row and the last repeats
           // the first, so both sorting and merging have work to do.
           put_cell(wb, r, 0, Value::number(45000 + (r * 7) % 4), date);
           put_cell(wb, r, 1, Value::number(0.125 * r), percent);
         }
       }},
      {"a date format over a column that is not all numbers", "A1:A3",
       [](model::Workbook& wb) {
         headers(wb, {"When"});
         const model::StyleId date = format_style(wb, "d-mmm");
         put_cell(wb, 1, 0, Value::number(45000), date);
         // One text in the column is enough to make it not all numbers, whatever format the cells
         // carry.
         put_cell(wb, 2, 0, Value::text("later"), date);
       }},
      {"header only", "A1:B1", [](model::Workbook& wb) { headers(wb, {"A", "B"}); }},
      {"whole columns cut to the used range, repeated header names", "A:C",
       [](model::Workbook& wb) {
         // The reference names no rows, so the end comes from the filled cells. The three names
         // are alike but for letter case, and both reads must settle the clash in the same way.
         headers(wb, {"Name", "name", "Name"});
         // r % 3 puts one value in each row, in columns B, C, A, B, C, so every record has two
         // blanks.
         for (std::uint32_t r = 1; r <= 5; ++r) put_cell(wb, r, r % 3, Value::number(r));
       }},
      {"a missing header fails alike", "A1:B3",
       [](model::Workbook& wb) {
         headers(wb, {"A"});
         // B has a value but no header, so the column belongs to the source and cannot be passed
         // over as empty.
         put_cell(wb, 1, 1, Value::number(1));
       }},
      {"a bad reference fails alike", "Nowhere!A1:B3", [](model::Workbook& wb) { headers(wb, {"A", "B"}); }},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    model::Workbook wb;
    c.fill(wb);
    // 0 asks for no samples, 1 and 5 cut the list short in the larger cases, and 1000 is more than
    // the items of any column here.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{1000}})
      expect_same_as_whole_read(wb, c.source, limit);
  }
}

// Random sources: values drawn from a few kinds, with holes; each drawn
// source summarised at the field list's limit and past it.
TEST(PivotFieldSummary, RandomSourcesSummariseAsTheirWholeRead) {
  // The seed is fixed and the draws use % and no library distribution, whose results may differ
  // between standard libraries, so a failing round comes back on every run.
  std::mt19937 rng(20240611);
  // Ten entries, matching the % 10 below. They mix letter cases, the label of a blank item and an
  // empty text.
  const char* words[] = {"apple", "Apple", "APPLE", "pear", "Pear", "fig", "(blank)", "Zebra", "zebra", ""};
  for (int round = 0; round < 40; ++round) {
    model::Workbook wb;
    const std::uint32_t width = 1 + rng() % 5;
    const std::uint32_t rows = 1 + rng() % 60;
    for (std::uint32_t c = 0; c < width; ++c) put_cell(wb, 0, c, Value::text("F" + std::to_string(c)));
    for (std::uint32_t r = 1; r <= rows; ++r) {
      for (std::uint32_t c = 0; c < width; ++c) {
        // Seven outcomes for six branches: 5 and 6 both fall to the default, so quarter steps from
        // 0 to 1 are drawn twice as often as any other kind. The small ranges make repeats common.
        switch (rng() % 7) {
          case 0: break;  // a hole
          case 1: put_cell(wb, r, c, Value::text(words[rng() % 10])); break;
          // The cast comes before the subtraction because rng() is unsigned, and 0 - 4 would wrap
          // around to a huge number. The result runs from -4 to 4.
          case 2: put_cell(wb, r, c, Value::number(static_cast<double>(rng() % 9) - 4)); break;
          case 3: put_cell(wb, r, c, Value::boolean(rng() % 2 == 0)); break;
          case 4: put_cell(wb, r, c, Value::error(rng() % 2 == 0 ? core::CellError::NA : core::CellError::Value)); break;
          default: put_cell(wb, r, c, Value::number((rng() % 5) * 0.25)); break;
        }
      }
    }
    // The header adds one row: width 5 and 60 rows give A1:E61.
    const std::string source = "A1:" + core::column_letters(width - 1) + std::to_string(rows + 1);
    expect_same_as_whole_read(wb, source, 5);
    // A column has at most 60 records, so a limit of 100 lists every item.
    expect_same_as_whole_read(wb, source, 100);
  }
}

// A column with more distinct items than field_items reads on to: the
// samples are the first items of those read before the limit, not of the
// whole column (the smallest numbers stand after the limit here).
TEST(PivotFieldSummary, TheItemLimitCutsWhereTheWholeReadCutsIt) {
  model::Workbook wb;
  headers(wb, {"Falling", "Few"});
  const std::uint32_t rows = static_cast<std::uint32_t>(kMaxListedItems) + 50;
  for (std::uint32_t r = 1; r <= rows; ++r) {
    // Every value is different and they fall from rows - 1 to 0, so the smallest ones are the last
    // to be read.
    put_cell(wb, r, 0, Value::number(static_cast<double>(rows - r)));
    // Rows 1000, 2000 and 3000 give t1, t2 and t0, and the pattern repeats. This column stays far
    // below the item limit while its neighbour passes it.
    if (r % 1000 == 0) put_cell(wb, r, 1, Value::text("t" + std::to_string(r % 3)));
  }
  const std::string source = "A1:B" + std::to_string(rows + 1);
  expect_same_as_whole_read(wb, source, 5);
  const core::Result<PivotFieldSummary> summary = summarize_pivot_source(wb, source, 0, 2);
  ASSERT_TRUE(summary.ok());
  // Items read: rows-1 down to rows-1-kMaxListedItems; 0 to 48 are past the limit.
  EXPECT_EQ(summary->samples[0], (std::vector<std::string>{"49", "50"}));
  // Three items sorted and cut to two, so t2 drops out although it was met before t0.
  EXPECT_EQ(summary->samples[1], (std::vector<std::string>{"t0", "t1"}));
}

}  // namespace
}  // namespace pivot_field_summary_test
}  // namespace tabloom::pivot
