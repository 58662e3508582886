// The plain-text clipboard flavour in the engine: the writer (quoting,
// hidden rows and columns, formulas shown, the size limit), round trips of
// cell texts through the reader, and the size check of outside text as a
// command error.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/value.h"
#include "engine/clipboard/clipboard_apply.h"
#include "engine/selection_text.h"
#include "engine_test_util.h"
#include "io/tsv/clipboard_text.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace clipboard_text_test {
namespace {

using namespace test_util;
using core::Value;
using io::kMaxExternalTextBytes;
using io::parse_clipboard_text;
using io::text_grid_width;
using io::TextGrid;

// Puts values on sheet 0 as plain cell values, not as typed input, so a text that begins with "="
// stays text and nothing is calculated.
model::Workbook workbook_with(const std::vector<std::pair<std::string, Value>>& cells) {
  model::Workbook wb;
  for (const auto& [a1, value] : cells) {
    const core::CellRef pos = at(a1);
    wb.sheet_mut(0)->set_cell(pos.row, pos.col, model::Cell::from_value(value));
  }
  return wb;
}

std::string text_of(const model::Workbook& wb, std::string_view range) {
  CommandResult<std::string> r = selection_to_text(wb, 0, rng(range));
  // The check is non-fatal because a fatal one cannot be used in a function that returns a value.
  // The error is read only when the check fails, and the caller then compares against an empty
  // string.
  EXPECT_TRUE(r.ok()) << r.error().text();
  return r.ok() ? r.value() : std::string();
}

TEST(SelectionToText, QuotesOnlyFieldsWithTabsOrLineBreaks) {
  model::Workbook wb = workbook_with({{"A1", Value::text("a\"b")},
                                      {"B1", Value::text("x\ny")},
                                      {"C1", Value::text("t\t\"q\"")},
                                      {"A2", Value::boolean(true)},
                                      {"C2", Value::text("cr\r")}});
  // A1 holds a quote but no tab or break, so it is written bare. C1 holds a tab, so it is wrapped
  // and its inner quotes are doubled. A lone carriage return counts as a line break, the unset B2
  // gives an empty field, and the last row ends with a newline too.
  EXPECT_EQ(text_of(wb, "A1:C2"), "a\"b\t\"x\ny\"\t\"t\t\"\"q\"\"\"\nTRUE\t\t\"cr\r\"\n");
}

TEST(SelectionToText, ShowsFormattedValuesAndFormulasWhenTheSheetShowsThem) {
  model::Workbook wb = workbook_with({{"A1", Value::number(1234.5)}});
  // The style is edited as a copy and interned under its own id, so cells with style 0 keep their
  // format.
  model::Style style = wb.styles.get(0);
  style.num_fmt = model::NumFmt("#,##0.00");
  const model::StyleId id = wb.styles.intern(style);
  model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.set_style_at(0, 0, id);
  model::Cell formula = model::Cell::with_formula(model::SavedFormula::from_text("=A1*2"));
  // The result is stored by hand, 1234.5 * 2 = 2469, since the test runs no recalculation.
  formula.value = Value::number(2469);
  sheet.set_cell(0, 1, formula);
  EXPECT_EQ(text_of(wb, "A1:B1"), "1,234.50\t2469\n");
  // The flag changes only the formula cell: A1 is a constant and keeps its formatted value.
  sheet.show_formulas = true;
  EXPECT_EQ(text_of(wb, "A1:B1"), "1,234.50\t=A1*2\n");
}

TEST(SelectionToText, SkipsHiddenRowsButKeepsHiddenColumns) {
  model::Workbook wb = workbook_with({{"A1", Value::text("a1")},
                                      {"B1", Value::text("b1")},
                                      {"A2", Value::text("a2")},
                                      {"A3", Value::text("a3")}});
  model::Sheet& sheet = *wb.sheet_mut(0);
  // Indexes are zero-based, so these hide row 2 and column B. The a2 line disappears, while column
  // B still gives b1 and the empty field after a3.
  sheet.rows[1].hidden = true;
  sheet.cols[1].hidden = true;
  EXPECT_EQ(text_of(wb, "A1:B3"), "a1\tb1\na3\t\n");
}

TEST(SelectionToText, UnknownSheetGivesEmptyText) {
  model::Workbook wb;
  CommandResult<std::string> r = selection_to_text(wb, 5, rng("A1:B2"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), "");
}

TEST(SelectionToText, RefusesRangesWhoseCellCountPassesTheLimitBeforeBuilding) {
  model::Workbook wb;
  const std::string message =
      "The selection is too big to copy: its text is over the 256 MiB limit. Select fewer cells.";
  // Each cell adds at least one byte, a tab or a newline, so the cell count alone can prove the
  // text too long, even on an empty sheet. The second range is the near miss: 16,385 x 16,384 =
  // 268,451,840, just over 256 MiB = 268,435,456.
  for (std::string_view range : {"A1:XFD1048576", "A1:XFD16385"}) {
    CommandResult<std::string> r = selection_to_text(wb, 0, rng(range));
    ASSERT_FALSE(r.ok()) << range;
    EXPECT_EQ(r.error(), CommandError::failed(message));
  }
}

TEST(SelectionToText, HiddenRowsDoNotCountTowardTheLimit) {
  model::Workbook wb;
  // 16,385 rows by 16,384 columns is over the limit; hiding all but one row
  // leaves one line of 16,384 empty fields.
  model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t row = 1; row <= 16'384; ++row) sheet.rows[row].hidden = true;
  CommandResult<std::string> r = selection_to_text(wb, 0, rng("A1:XFD16385"));
  ASSERT_TRUE(r.ok());
  // A line of 16,384 fields has 16,383 tabs between them.
  EXPECT_EQ(r.value(), std::string(16'383, '\t') + "\n");
}

TEST(ClipboardTextRoundTrip, CellTextsComeBackAsWritten) {
  // In the non-ASCII text, some letters are escapes as well, because a hex escape takes in every
  // hex digit that follows it.
  const std::vector<std::string> texts = {
      "plain",
      "with \"quote\" inside",
      "tab\there",
      "line\nbreak",
      "cr\rinside",
      "crlf\r\ninside",
      "\"\"",
      "\xC3\xBCn\xC3\xAF\x63\xC3\xB8\x64\xC3\xA9 \xE2\x9C\x93",
      "",
      "trailing space ",
      "=not a formula",
      "\"open",
      "a\"\tb",
      "\"\t\"",
  };
  model::Workbook wb;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    wb.sheet_mut(0)->set_cell(static_cast<std::uint32_t>(i / 3), static_cast<std::uint32_t>(i % 3),
                              model::Cell::from_value(Value::text(texts[i])));
  }
  // Rounds up: 14 texts in rows of three give (14 + 2) / 3 = 5 rows, the last with one blank cell.
  const std::uint32_t rows = static_cast<std::uint32_t>((texts.size() + 2) / 3);
  CommandResult<std::string> text = selection_to_text(wb, 0, core::RangeRef::make(0, 0, rows - 1, 2));
  ASSERT_TRUE(text.ok());
  const TextGrid grid = parse_clipboard_text(text.value());
  // The newline that ends the text must not come back as an extra empty row.
  ASSERT_EQ(grid.size(), rows);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Fatal, so that a short row stops the test before it is indexed out of range.
    ASSERT_EQ(grid[i / 3].size(), 3u);
    // Every text, those that look like a quoted field included.
    EXPECT_EQ(grid[i / 3][i % 3], texts[i]) << i;
  }
}

TEST(CheckExternalText, RefusesOversizedTextWithTheThreeMessages) {
  const CommandError too_long =
      CommandError::invalid_params("edit.pasteSpecial", "external clipboard text exceeds the 4 MiB limit");
  const CommandError too_wide = CommandError::invalid_params(
      "edit.pasteSpecial", "external clipboard dimensions exceed the worksheet limits");
  const CommandError too_many = CommandError::invalid_params(
      "edit.pasteSpecial", "external clipboard exceeds the 10,000,000-cell write limit");
  struct Case {
    std::string text;
    std::optional<CommandError> error;
  };
  // The cases sit on either side of each limit. 16,384 tabs make 16,385 fields, one column too
  // many. Empty rows count at the full width: 609 breaks make at most 610 rows, and 610 x 16,384 =
  // 9,994,240 stays under the cell limit.
  const std::vector<Case> cases = {
      {std::string(kMaxExternalTextBytes + 1, 'a'), too_long},
      {std::string(kMaxExternalTextBytes, 'a'), std::nullopt},
      {std::string(16'384, '\t'), too_wide},
      {std::string(16'383, '\t'), std::nullopt},
      // One full-width row and 611 empty ones: 612 x 16,384 cells.
      {std::string(16'383, '\t') + std::string(611, '\n'), too_many},
      {std::string(16'383, '\t') + std::string(609, '\n'), std::nullopt},
  };
  for (const Case& c : cases) {
    CommandResult<TextGrid> r = check_pasted_text(c.text);
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.text.size();
      EXPECT_EQ(r.error(), *c.error);
    } else {
      EXPECT_TRUE(r.ok()) << c.text.size();
    }
  }
}

// The row limit is reached through a small limit rather than a million lines.
TEST(CheckExternalText, LimitsArePassedIn) {
  io::ExternalTextLimits limits;
  limits.max_bytes = 100;
  limits.max_rows = 3;
  limits.max_cols = 4;
  limits.max_cells = 10;
  struct Case {
    std::string text;
    std::optional<std::string> error;
  };
  // The cell limit applies to rows times the widest row, not to filled fields: "a b c d" above two
  // single fields is 3 x 4 = 12, over 10, though only six are filled. The limits passed in also
  // appear in the messages, as "10-cell" and "100-byte".
  const std::vector<Case> cases = {
      {"a\nb\nc", std::nullopt},
      {"a\nb\n", std::nullopt},
      {"a\nb\nc\nd", "external clipboard dimensions exceed the worksheet limits"},
      {"a\tb\tc\td", std::nullopt},
      {"a\tb\tc\td\te", "external clipboard dimensions exceed the worksheet limits"},
      {"a\tb\tc\td\n1\n2", "external clipboard exceeds the 10-cell write limit"},
      {"a\tb\tc\n1\t2\t3", std::nullopt},
      {std::string(101, 'a'), "external clipboard text exceeds the 100-byte limit"},
  };
  for (const Case& c : cases) {
    CommandResult<TextGrid> r = check_pasted_text(c.text, limits);
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.text;
      EXPECT_EQ(r.error().message(), *c.error) << c.text;
    } else {
      EXPECT_TRUE(r.ok()) << c.text;
    }
  }
}

TEST(CheckExternalText, GivesTheGridItRead) {
  // CR LF is one row break, the last row needs no newline, and the tab inside quotes belongs to
  // its field, so both rows have two fields.
  CommandResult<TextGrid> r = check_pasted_text("a\tb\r\n\"x\ty\"\tz");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), (TextGrid{{"a", "b"}, {"x\ty", "z"}}));
  EXPECT_EQ(text_grid_width(r.value()), 2u);
}

}  // namespace
}  // namespace clipboard_text_test
}  // namespace tabloom::engine
