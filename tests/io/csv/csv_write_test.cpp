// The delimited-text writer: cell texts, quoting, the used range, spilled
// values, the two limits, and numbers that read back exactly through the
// import.
#include "io/csv/internal/csv_write.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/value.h"
#include "io/csv/csv_import.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::io {
namespace csv_write_test {
namespace {

using core::CellError;
using core::CellRef;
using core::RangeRef;
using core::Value;

void put(model::Workbook& wb, std::uint32_t row, std::uint32_t col, Value v, std::string_view format = "") {
  model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.set_cell(row, col, model::Cell::from_value(std::move(v)));
  if (!format.empty()) {
    model::Style style = wb.styles.get(0);
    style.num_fmt = model::NumFmt(format);
    sheet.set_style_at(row, col, wb.styles.intern(style));
  }
}

std::string csv(const model::Workbook& wb, std::uint8_t delimiter = 0, std::size_t limit = 1 << 20) {
  core::Result<std::string> r = write_delimited_text(wb, 0, delimiter, limit);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? r.value() : std::string();
}

TEST(CsvCellText, GeneralNumbersArePlainAndShortestOthersAreShown) {
  struct Case {
    Value value;
    std::string_view format;
    std::string text;
  };
  const std::vector<Case> cases = {
      {Value::number(0.1), "", "0.1"},
      {Value::number(123.456), "", "123.456"},
      {Value::number(-2), "", "-2"},
      {Value::number(-0.0), "", "0"},
      // No exponent, however large or small: a reader must not take it for text.
      {Value::number(1e20), "", "100000000000000000000"},
      {Value::number(1.5e-7), "", "0.00000015"},
      // More digits than General shows: the file keeps the number exactly.
      {Value::number(0.1 + 0.2), "", "0.30000000000000004"},
      {Value::number(1.0 / 3), "general", "0.3333333333333333"},
      // Any other format gives the shown text.
      {Value::number(3.14159), "0.00", "3.14"},
      {Value::number(0.25), "0%", "25%"},
      {Value::number(45292), "yyyy-mm-dd", "2024-01-01"},
      {Value::text("plain"), "", "plain"},
      {Value::boolean(true), "", "TRUE"},
      {Value::error(CellError::Div0), "", "#DIV/0!"},
  };
  for (const Case& c : cases) {
    model::Workbook wb;
    put(wb, 0, 0, c.value, c.format);
    EXPECT_EQ(csv_cell_text(wb, *wb.sheet(0), 0, 0), c.text) << c.format;
  }
}

TEST(WriteDelimitedText, TheUsedRangeRowByRowWithQuotesWhereNeeded) {
  model::Workbook wb;
  put(wb, 1, 1, Value::text("a,b"));
  put(wb, 1, 3, Value::text("say \"hi\""));
  put(wb, 3, 2, Value::text("two\nlines"));
  put(wb, 3, 3, Value::number(5));
  // B2:D4; empty cells stay empty fields; every row ends with CR LF.
  EXPECT_EQ(csv(wb), "\"a,b\",,\"say \"\"hi\"\"\"\r\n,,\r\n,\"two\nlines\",5\r\n");
  // Another delimiter: a comma needs no quotes any more, the delimiter does.
  put(wb, 1, 2, Value::text("x;y"));
  EXPECT_EQ(csv(wb, ';'), "a,b;\"x;y\";\"say \"\"hi\"\"\"\r\n;;\r\n;\"two\nlines\";5\r\n");
  EXPECT_EQ(csv(wb, '\t'), "a,b\tx;y\t\"say \"\"hi\"\"\"\r\n\t\t\r\n\t\"two\nlines\"\t5\r\n");
  put(wb, 0, 1, Value::text("cr\rhere"));
  EXPECT_EQ(csv(wb).substr(0, 13), "\"cr\rhere\",,\r\n");
}

TEST(WriteDelimitedText, SpilledValuesAreWrittenLikeStoredOnes) {
  model::Workbook wb;
  model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.set_cell(0, 0, model::Cell::from_value(Value::number(1)));
  sheet.spill_values[CellRef{1, 0}] = Value::number(2);
  sheet.spill_values[CellRef{2, 0}] = Value::number(3);
  sheet.spill_ranges[CellRef{0, 0}] = *RangeRef::parse_a1("A1:A3");
  EXPECT_EQ(csv(wb), "1\r\n2\r\n3\r\n");
}

TEST(WriteDelimitedText, NothingToWriteGivesNoBytes) {
  model::Workbook wb;
  EXPECT_EQ(csv(wb), "");
  core::Result<std::string> past = write_delimited_text(wb, 7, 0, 100);
  ASSERT_TRUE(past.ok());
  EXPECT_EQ(past.value(), "");
}

TEST(WriteDelimitedText, LimitsRefuseBeforeAndWhileWriting) {
  model::Workbook wb;
  // A1 and XFD1048576: the delimiters alone pass the limit, found before any row is written.
  put(wb, 0, 0, Value::number(1));
  put(wb, 1'048'575, 16'383, Value::number(2));
  core::Result<std::string> wide = write_delimited_text(wb, 0, 0, 536'870'912);
  ASSERT_FALSE(wide.ok());
  EXPECT_EQ(wide.error(),
            "the CSV would be at least 16385 MiB (1048576 rows by 16384 columns), over the limit of 512 MiB; "
            "export a "
            "smaller range");

  // Long texts pass the limit only once written: the row that passes it is named.
  model::Workbook texts;
  for (std::uint32_t row = 0; row < 4; ++row) put(texts, row, 0, Value::text(std::string(400'000, 'x')));
  core::Result<std::string> r = write_delimited_text(texts, 0, 0, 1'048'576);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(),
            "the CSV would be more than 1 MiB (stopped at row 3), over the limit of 1 MiB; export a smaller "
            "range");
  EXPECT_TRUE(write_delimited_text(texts, 0, 0, 2'000'000).ok());
}

TEST(WriteDelimitedText, NumbersReadBackExactly) {
  std::mt19937_64 random(12345);
  model::Workbook wb;
  std::vector<double> numbers;
  for (std::uint32_t row = 0; row < 2000; ++row) {
    std::uint64_t bits = random();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) x = static_cast<double>(bits >> 11);
    numbers.push_back(x);
    put(wb, row, 0, Value::number(x));
  }
  const std::string text = csv(wb, 0, 1 << 26);
  std::size_t start = 0;
  for (std::uint32_t row = 0; row < numbers.size(); ++row) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string_view field(text.data() + start, end - start);
    EXPECT_EQ(field.find_first_of("eE"), std::string_view::npos) << field;
    double back = 0;
    const std::from_chars_result r = std::from_chars(field.data(), field.data() + field.size(), back);
    EXPECT_EQ(r.ptr, field.data() + field.size()) << field;
    EXPECT_EQ(back, numbers[row] == 0 ? 0.0 : numbers[row]) << field;
    start = end + 2;
  }
}

TEST(WriteDelimitedText, TheImportReadsWhatTheWriterWrote) {
  model::Workbook wb;
  put(wb, 0, 0, Value::number(1234.5678));
  put(wb, 0, 1, Value::text("a \"quoted\", text"));
  put(wb, 1, 0, Value::number(-1e15));
  put(wb, 1, 1, Value::text("two\r\nlines"));
  put(wb, 2, 2, Value::boolean(false));
  core::Result<ImportedWorkbook> back = import_csv(csv(wb), CsvImportOptions{});
  ASSERT_TRUE(back.ok()) << back.error();
  const model::Sheet& sheet = *back.value().workbook.sheet(0);
  for (std::uint32_t row = 0; row < 3; ++row) {
    for (std::uint32_t col = 0; col < 3; ++col) {
      EXPECT_EQ(sheet.value_at(row, col), wb.sheet(0)->value_at(row, col)) << row << "," << col;
    }
  }
}

}  // namespace
}  // namespace csv_write_test
}  // namespace tabloom::io
