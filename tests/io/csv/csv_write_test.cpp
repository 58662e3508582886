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
#include "core/general_number.h"
#include "core/unicode.h"
#include "io/csv/csv_import.h"
#include "model/display.h"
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

// Collects what a streamed write hands over; refuses after `accept` chunks.
class CsvChunks final : public core::json::Sink {
 public:
  explicit CsvChunks(std::size_t accept = SIZE_MAX) : accept_(accept) {}
  bool write(std::string_view bytes) override {
    if (chunks_ >= accept_) return false;
    ++chunks_;
    text_ += bytes;
    return true;
  }
  const std::string& text() const { return text_; }
  std::size_t chunks() const { return chunks_; }

 private:
  std::size_t accept_;
  std::size_t chunks_ = 0;
  std::string text_;
};

// The text, or the error, of a write in memory; the streamed write must
// give the same.
core::Result<std::string> written_both_ways(const model::Workbook& wb, std::uint64_t sheet, std::uint8_t delimiter,
                                            std::size_t limit) {
  core::Result<std::string> r = write_delimited_text(wb, sheet, delimiter, limit);
  CsvChunks chunks;
  const core::Status streamed = write_delimited_text_to(wb, sheet, delimiter, limit, chunks);
  EXPECT_EQ(streamed.ok(), r.ok());
  if (r.ok()) {
    EXPECT_TRUE(chunks.text() == r.value()) << "streamed " << chunks.text().size() << " bytes, not " << r->size();
  } else if (!streamed.ok()) {
    EXPECT_EQ(streamed.error(), r.error());
  }
  return r;
}

std::string csv(const model::Workbook& wb, std::uint8_t delimiter = 0, std::size_t limit = 1 << 20) {
  core::Result<std::string> r = written_both_ways(wb, 0, delimiter, limit);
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
  core::Result<std::string> past = written_both_ways(wb, 7, 0, 100);
  ASSERT_TRUE(past.ok());
  EXPECT_EQ(past.value(), "");
}

TEST(WriteDelimitedText, LimitsRefuseBeforeAndWhileWriting) {
  model::Workbook wb;
  // A1 and XFD1048576: the delimiters alone pass the limit, found before any row is written.
  put(wb, 0, 0, Value::number(1));
  put(wb, 1'048'575, 16'383, Value::number(2));
  core::Result<std::string> wide = written_both_ways(wb, 0, 0, 536'870'912);
  ASSERT_FALSE(wide.ok());
  EXPECT_EQ(wide.error(),
            "the CSV would be at least 16385 MiB (1048576 rows by 16384 columns), over the limit of 512 MiB; "
            "export a "
            "smaller range");

  // Long texts pass the limit only once written: the row that passes it is named.
  model::Workbook texts;
  for (std::uint32_t row = 0; row < 4; ++row) put(texts, row, 0, Value::text(std::string(400'000, 'x')));
  core::Result<std::string> r = written_both_ways(texts, 0, 0, 1'048'576);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(),
            "the CSV would be more than 1 MiB (stopped at row 3), over the limit of 1 MiB; export a smaller "
            "range");
  EXPECT_TRUE(written_both_ways(texts, 0, 0, 2'000'000).ok());
}

// A large sheet goes over in chunks, each whole rows of about 256 KiB, the
// text never held whole; a sink that refuses ends the write with an error.
TEST(WriteDelimitedText, StreamedTextComesInChunksOfWholeRows) {
  model::Workbook wb;
  for (std::uint32_t row = 0; row < 40'000; ++row) {
    for (std::uint32_t col = 0; col < 4; ++col) put(wb, row, col, Value::number(row * 4 + col + 0.25));
  }
  put(wb, 39'999, 6, Value::text("a \"quoted\", text"));
  const std::string whole = csv(wb, 0, 1 << 30);
  ASSERT_GT(whole.size(), 1'000'000u);
  CsvChunks chunks;
  ASSERT_TRUE(write_delimited_text_to(wb, 0, 0, 1 << 30, chunks).ok());
  EXPECT_TRUE(chunks.text() == whole);
  EXPECT_GE(chunks.chunks(), whole.size() / (300 * 1024));
  EXPECT_LE(chunks.chunks(), whole.size() / (256 * 1024) + 1);
  CsvChunks refusing(1);
  const core::Status refused = write_delimited_text_to(wb, 0, 0, 1 << 30, refusing);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "the text could not be written");
  EXPECT_EQ(refusing.chunks(), 1u);
  EXPECT_TRUE(whole.starts_with(refusing.text()));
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

// The text of the sheet position by position, each cell looked up on its
// own: the plain reading the writer's walk over the stored cells must match.
std::string csv_by_lookups(const model::Workbook& wb, char delimiter) {
  const model::Sheet& sheet = *wb.sheet(0);
  const std::optional<RangeRef> used = sheet.used_range();
  if (!used) return {};
  std::string out;
  for (std::uint32_t row = used->start.row; row <= used->end.row; ++row) {
    for (std::uint32_t col = used->start.col; col <= used->end.col; ++col) {
      if (col != used->start.col) out += delimiter;
      const Value* value = sheet.value_ref(row, col);
      if (value == nullptr) continue;
      std::string text;
      if (value->is_number() && std::isfinite(value->number_value()) &&
          core::equals_ascii_ci(wb.styles.get(sheet.style_at(row, col)).num_fmt.code(), "General"))
        text = core::shortest_plain_decimal(value->number_value());
      else
        text = model::display_text(wb, sheet, row, col);
      const bool quote = text.find_first_of(std::string{delimiter, '"', '\n', '\r'}) != std::string::npos;
      if (quote) out += '"';
      for (char c : text) {
        if (quote && c == '"') out += '"';
        out += c;
      }
      if (quote) out += '"';
    }
    out += "\r\n";
  }
  return out;
}

TEST(WriteDelimitedText, TheWalkOverStoredCellsGivesWhatLookupsGive) {
  std::mt19937 random(4321);
  const auto pick = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  for (int round = 0; round < 60; ++round) {
    model::Workbook wb;
    model::Sheet& sheet = *wb.sheet_mut(0);
    const std::vector<model::StyleId> styles = [&wb] {
      std::vector<model::StyleId> ids = {0};
      for (std::string_view code : {"0.00", "general", "0%", "@", "yyyy-mm-dd"}) {
        model::Style style = wb.styles.get(0);
        style.num_fmt = model::NumFmt(code);
        ids.push_back(wb.styles.intern(style));
      }
      return ids;
    }();
    const std::uint32_t rows = 1 + pick(140);  // past the store's 64-row bands
    const std::uint32_t cols = 1 + pick(12);
    const int cells = static_cast<int>(pick(rows * cols + 1));
    for (int i = 0; i < cells; ++i) {
      const std::uint32_t row = pick(rows), col = pick(cols);
      Value value;
      switch (pick(6)) {
        case 0: value = Value::number(static_cast<double>(static_cast<int>(pick(2001)) - 1000) / 8); break;
        case 1: value = Value::text(pick(2) ? "a,\"b\"" : "plain"); break;
        case 2: value = Value::boolean(pick(2) == 1); break;
        case 3: value = Value::error(CellError::NA); break;
        case 4: value = Value::number(1e20 * (pick(2) ? 1 : -1)); break;
        default: break;  // a style alone
      }
      model::Cell cell = model::Cell::from_value(value);
      cell.style = styles[pick(static_cast<std::uint32_t>(styles.size()))];
      sheet.set_cell(row, col, std::move(cell));
    }
    // Row and column styles decide for spilled values with no stored cell.
    for (int i = 0; i < 3; ++i) {
      model::LineInfo line;
      line.style = styles[pick(static_cast<std::uint32_t>(styles.size()))];
      if (pick(2)) sheet.rows[pick(rows + 2)] = line;
      else sheet.cols[pick(cols + 2)] = line;
    }
    // Spills over empty, style-only and filled cells, some outside the stored
    // block, and a stray value outside every spill range.
    for (int i = 0; i < 3; ++i) {
      const std::uint32_t row = pick(rows + 3), col = pick(cols + 3);
      const std::uint32_t height = 1 + pick(4), width = 1 + pick(3);
      const RangeRef range{CellRef{row, col}, CellRef{row + height - 1, col + width - 1}};
      sheet.spill_ranges[range.start] = range;
      for (std::uint32_t r = row; r < row + height; ++r)
        for (std::uint32_t c = col; c < col + width; ++c)
          if (pick(4) != 0) sheet.spill_values[CellRef{r, c}] = Value::number(static_cast<double>(pick(100)) / 4);
    }
    if (pick(2)) sheet.spill_values[CellRef{pick(rows), cols + 20}] = Value::number(7);
    // The last three may stand inside a number's text, which is then quoted.
    for (char delimiter : {',', ';', '.', '-', '5'}) {
      ASSERT_EQ(csv(wb, static_cast<std::uint8_t>(delimiter), 1 << 24), csv_by_lookups(wb, delimiter))
          << "round " << round;
    }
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

// The short form is a shortcut for the numbers sheets mostly hold: where it
// answers, its text is the shortest plain decimal's byte for byte, and it
// leaves every other number to it. Decimals of few digits, products of
// common fractions, integers near the limit and random bit patterns.
TEST(ShortPlainDecimal, IsTheShortestPlainDecimalWhereItAnswers) {
  std::vector<double> numbers = {1,      -1,     0.5,   0.1,   0.2,   0.3,   1.0 / 3, 2.0 / 3, 123456.25, 1e15,
                                 1e15 - 1, 999999999999999.0, 1125899906842623.0, 1125899906842624.0, 0.001,
                                 1e-15, 1e-16, 5e-324, 4.35, 2.675, 1.005, 0.1 + 0.2, 100, 1e10, 123.456,
                                 9007199254740993.0, 0.000123456789012345, 12345678.90123456, -0.25};
  std::mt19937_64 random(68);
  for (int i = 0; i < 200000; ++i) {
    const std::int64_t digits = static_cast<std::int64_t>(random() % 1000000000000000ull);
    const int k = static_cast<int>(random() % 16);
    numbers.push_back(static_cast<double>(digits) / std::pow(10.0, k) * (random() % 2 ? 1 : -1));
    numbers.push_back(static_cast<double>(random() % 100000) * 11.0 + 0.5 + static_cast<double>(random() % 7) / 8);
    std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) numbers.push_back(any);
    numbers.push_back(std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 60)));
  }
  std::size_t answered = 0;
  for (const double x : numbers) {
    std::string shortcut = "<";
    const bool took = core::append_short_plain_decimal(shortcut, x);
    std::string general = "<";
    core::append_shortest_plain_decimal(general, x);
    if (!took) {
      EXPECT_EQ(shortcut, "<") << x;
      continue;
    }
    ++answered;
    ASSERT_EQ(shortcut, general) << std::hexfloat << x;
    char text[core::kShortPlainDecimalMax];
    const char* end = core::write_short_plain_decimal(text, x);
    ASSERT_NE(end, nullptr) << x;
    EXPECT_EQ(std::string_view(text, static_cast<std::size_t>(end - text)), general.substr(1)) << x;
  }
  EXPECT_GT(answered, numbers.size() / 2);
  std::string out;
  EXPECT_TRUE(core::append_short_plain_decimal(out, -0.0625));
  EXPECT_TRUE(core::append_short_plain_decimal(out, 120));
  EXPECT_FALSE(core::append_short_plain_decimal(out, 0));
  EXPECT_FALSE(core::append_short_plain_decimal(out, 1e300));
  EXPECT_EQ(out, "-0.0625120");
}

}  // namespace
}  // namespace csv_write_test
}  // namespace tabloom::io
