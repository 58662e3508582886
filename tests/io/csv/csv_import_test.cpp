// The delimited-text import: encodings, delimiter detection, records and
// quotes, the cells and styles typed input gives, the literal treatment of
// formula-like fields, and the row, column, text and size limits.
#include "io/csv/csv_import.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/value.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::io {
namespace csv_import_test {
namespace {

using core::Value;
using Records = std::vector<std::vector<std::string>>;

// The expected texts count replacements exactly, so they fix where one invalid sequence ends. E2
// 82 before A is one cut-off character and gives one U+FFFD. F0 80 gives two because 80 cannot
// follow F0, and ED A0 80, a surrogate in UTF-8 form, gives three. In the surrogate pair case the
// bytes 3D D8 00 DE read as D83D DE00, which is U+1F600, or F0 9F 98 80 in UTF-8.
TEST(DecodeCsvText, ChoosesTheEncodingFromTheFirstBytes) {
  struct Case {
    // Inputs with zero bytes are built with an explicit length, since a plain literal would end at
    // its first NUL. Literals are split after a hex escape where the next letter is itself a hex
    // digit and would be read as part of the escape.
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      // The UTF-8 mark is dropped; each invalid sequence is one U+FFFD.
      {"\xEF\xBB\xBF" "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xEF\xBB\xBF\xE2\x82" "A", "\xEF\xBF\xBD" "A"},
      {"\xEF\xBB\xBF\xF0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xEF\xBB\xBF\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // UTF-16 by its mark; a last odd byte is lost, a lone surrogate is U+FFFD.
      {std::string("\xFF\xFE" "a\0b\0c", 7), "ab"},
      {std::string("\xFE\xFF\0a\0b", 6), "ab"},
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
      {std::string("\xFF\xFE\x00\xD8" "a\0", 6), "\xEF\xBF\xBD" "a"},
      // Not UTF-8 and no mark: Windows-1252, the unassigned bytes as C1 controls.
      {"\x80 \xE9", "\xE2\x82\xAC \xC3\xA9"},
      {"\x9D\x8D\x93", "\xC2\x9D\xC2\x8D\xE2\x80\x9C"},
      // Mostly UTF-8 with a bad byte: UTF-8, the bad byte as U+FFFD.
      {"Z\xC3\xBCrich\nZ\xFCrich\nZ\xC3\xBCrich", "Z\xC3\xBCrich\nZ\xEF\xBF\xBDrich\nZ\xC3\xBCrich"},
      // Windows-1252 text in which one pair happens to be valid UTF-8.
      {"\xE9t\xE9 \xC3\xA9", "\xC3\xA9t\xC3\xA9 \xC3\x83\xC2\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_csv_text(c.bytes), c.text) << c.bytes;
}

// A candidate must stand on the counted lines, outside quotes, and the highest count wins. In
// "a,b;c;d" over "1,2;3;4" the comma occurs once a line and the semicolon twice, so the semicolon
// is chosen. Where no candidate qualifies, the answer is a comma, as for the empty text and for
// "a;b" followed by "c".
TEST(DetectCsvDelimiter, PicksTheCandidateOnEveryLineWithTheBestCounts) {
  struct Case {
    std::string text;
    char32_t quote;
    char32_t delimiter;
  };
  // The second line has no semicolon, which in a short text would rule it out, as "a;b\nc" shows.
  // Here it starts past 70,000 bytes and the semicolon is still expected, so a line that far in
  // must not count.
  const std::string long_line = "a;" + std::string(70'000, 'x') + "\nb";
  std::string twenty_one_lines;
  for (int i = 0; i < 20; ++i) twenty_one_lines += "a;b\n";
  twenty_one_lines += "no semicolon";
  const std::vector<Case> cases = {
      {"", U'"', U','},
      {"a;b;c\n1;2;3", U'"', U';'},
      {"a,b;c\n1,2;3", U'"', U','},  // equal scores keep the earlier candidate
      {"a\tb\n1\t2\n", U'"', U'\t'},
      {"a;b\nc", U'"', U','},  // one line without it
      {"a,b;c;d\n1,2;3;4", U'"', U';'},
      {"a;b;c\n\n\r\n1;2;3\n", U'"', U';'},  // blank lines are not counted
      {"\"a;b\",c\n\"1;2\",3", U'"', U','},
      {"\"x\ny;z\";q\n1;2", U'"', U';'},  // a line feed inside quotes ends no line
      {"'a,b';c\n'1,2';3", U'\'', U';'},
      {twenty_one_lines, U'"', U';'},
      {long_line, U'"', U';'},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_csv_delimiter(c.text, c.quote), c.delimiter) << c.text.substr(0, 40);
}

// Gathers the records of one parse. The handler gets a reference, so it stores a copy, and it
// returns true to ask for the next record. The column cut and the dropped flag are left at their
// defaults here.
Records parse(std::string_view text, char32_t delimiter = U',', char32_t quote = U'"') {
  Records records;
  parse_csv_records(text, delimiter, quote, [&](const std::vector<std::string>& record) {
    records.push_back(record);
    return true;
  });
  return records;
}

// A line break ends a record instead of separating two, so "a,b\r\nc,d\r\n" has two records, "\n"
// has one with a single empty field, and the empty text has none. A trailing comma does open one
// more field.
TEST(ParseCsvRecords, SplitsRecordsFieldsAndQuotes) {
  struct Case {
    std::string text;
    Records records;
  };
  // CR, LF and CR LF each end a record, and so does CR CR LF as one break, while "a\r\rb" holds
  // two breaks with an empty record between. A quote opens a quoted field at the field's start but
  // is plain text later on, as in ab"c. Text after the closing quote joins the field: "ab"cd gives
  // abcd. In "ab"" the doubled quote is one literal quote, so the field is still open when the
  // text ends, and its content is kept.
  const std::vector<Case> cases = {
      {"", {}},
      {"\n", {{""}}},
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a\n\nb", {{"a"}, {""}, {"b"}}},
      {"a\rb", {{"a"}, {"b"}}},
      {"a\r\r\nb", {{"a"}, {"b"}}},
      {"a\r\rb", {{"a"}, {""}, {"b"}}},
      {"a,", {{"a", ""}}},
      {"\"x,y\",z", {{"x,y", "z"}}},
      {"\"a\"\"b\"", {{"a\"b"}}},
      {"\"\"", {{""}}},
      {"a,\"\"", {{"a", ""}}},
      {"\"ab\"cd,e", {{"abcd", "e"}}},
      {"ab\"c,d", {{"ab\"c", "d"}}},
      {"\"ab\"\"", {{"ab\""}}},
      {"\"l1\nl2\",x\n", {{"l1\nl2", "x"}}},
      {"\"l1\r\nl2\"", {{"l1\r\nl2"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.records) << c.text;
}

// Delimiter and quote are whole code points, while the text is UTF-8, where U+00A7 takes the two
// bytes C2 A7. Matching on the first byte alone would split or quote at unrelated characters.
TEST(ParseCsvRecords, TakesAnyCharacterAsDelimiterOrQuote) {
  EXPECT_EQ(parse("a\xC2\xA7" "b", U'\u00A7'), (Records{{"a", "b"}}));
  EXPECT_EQ(parse("'a,b',c", U',', U'\''), (Records{{"a,b", "c"}}));
  // One character serves as both opening and closing quote here: U+00AB stands on each side of
  // a;b, so the semicolon between them is text.
  EXPECT_EQ(parse("\xC2\xAB" "a;b\xC2\xAB;c", U';', U'\u00AB'), (Records{{"a;b", "c"}}));
  // A character that shares its first byte with the delimiter or the quote
  // (both U+00A7 and U+00AB begin with C2) is text, inside quotes or not.
  EXPECT_EQ(parse("a\xC2\xAB" "b\xC2\xA7" "c\xC2\xAB", U'\u00A7'),
            (Records{{"a\xC2\xAB" "b", "c\xC2\xAB"}}));
  EXPECT_EQ(parse("\xC2\xAB" "x\xC2\xA7" "y\xC2\xAB;z\xC2\xA7", U';', U'\u00AB'),
            (Records{{"x\xC2\xA7" "y", "z\xC2\xA7"}}));
}

// Returning false must end the parse at once. For "a\nb\nc" the handler refuses at b, and c must
// not be delivered. The runs of carriage returns check the same where line breaks follow one
// another with no text between, so that a refusal inside such a run is also obeyed.
TEST(ParseCsvRecords, StopsWhenTheHandlerRefuses) {
  for (const std::string text : {"a\nb\nc", "a\r\r\r\nb", "a\r\r\rb"}) {
    Records seen;
    parse_csv_records(text, U',', U'"', [&](const std::vector<std::string>& record) {
      seen.push_back(record);
      // The record is stored before the size is tested, so the first gives 1 < 2 and goes on, and
      // the second gives 2 < 2 and stops.
      return seen.size() < 2;
    });
    EXPECT_EQ(seen.size(), 2u) << text;
  }
}

// A delimiter of 0 asks the import to detect one; a test whose fields could mislead the detection
// passes ',' instead. Both characters are single bytes here, unlike the code points that
// parse_csv_records takes.
CsvImportOptions options(bool parse_values, std::uint8_t delimiter = 0, std::uint8_t quote = '"') {
  CsvImportOptions o;
  o.parse_values = parse_values;
  o.delimiter = delimiter;
  o.quote = quote;
  return o;
}

// Uses EXPECT because the fatal ASSERT macros need a function returning void. On a failed import
// the error text is reported and a default workbook is returned, so the caller still gets an
// object.
ImportedWorkbook imported(std::string_view text, const CsvImportOptions& o) {
  core::Result<ImportedWorkbook> r = import_csv(text, o);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : ImportedWorkbook{};
}

// The reference points into the workbook held by w, so callers keep the import in a named variable
// for as long as they use the sheet.
const model::Sheet& only_sheet(const ImportedWorkbook& w) {
  EXPECT_EQ(w.workbook.sheet_count(), 1u);
  return *w.workbook.sheet(0);
}

// With nothing to detect from, the delimiter falls back to a comma and is still recorded in the
// workbook.
TEST(ImportCsv, EmptyInputGivesOneEmptySheet) {
  const ImportedWorkbook w = imported("", options(true));
  EXPECT_EQ(only_sheet(w).name, "Sheet1");
  EXPECT_EQ(only_sheet(w).used_range(), std::nullopt);
  EXPECT_EQ(w.workbook.csv_delimiter, std::optional<std::uint8_t>(','));
  EXPECT_TRUE(w.warnings.empty());
}

// The field is written as it stands in the line, including its CSV quotes, so "1,234" stays one
// field although it holds the delimiter.
struct FieldCase {
  std::string field;
  Value typed;
  std::string typed_format;  // empty: style 0
};

// With parse_values on, a field becomes the value and number format that typing it would give,
// except that text starting with = or @ stays text and no cell gets a formula. The two long
// decimals differ from 5.45 and 0.7 by far less than the gap between neighbouring doubles, so an
// exact reading must land on those very doubles; cutting off their digits would miss them.
TEST(ImportCsv, TypesFieldsAsEntriesButNeverAsFormulas) {
  const std::vector<FieldCase> cases = {
      {"12%", Value::number(0.12), "0%"},
      {"\"1,234\"", Value::number(1234), "#,##0"},
      {"42", Value::number(42), ""},
      {"5.44999999999999999983", Value::number(5.45), ""},
      {"0.699999999999999999989", Value::number(0.7), ""},
      {"TRUE", Value::boolean(true), ""},
      {"#N/A", Value::error(core::CellError::NA), ""},
      {"=A1", Value::text("=A1"), ""},
      {"=1+1", Value::text("=1+1"), ""},
      {"@SUM(A1)", Value::text("@SUM(A1)"), ""},
      {"\"=HYPERLINK(\"\"http://x\"\")\"", Value::text("=HYPERLINK(\"http://x\")"), ""},
      {"'007", Value::text("007"), ""},
  };
  std::string line;
  // All cases go into one record, so the column number is the index of the case. The comma after
  // the last one leaves an empty thirteenth field, which must store no cell.
  for (const FieldCase& c : cases) line += c.field + ",";
  for (bool typed : {true, false}) {
    const ImportedWorkbook w = imported(line, options(typed, ','));
    const model::Sheet& sheet = only_sheet(w);
    for (std::uint32_t col = 0; col < cases.size(); ++col) {
      const std::optional<model::CellView> cell = sheet.cell(0, col);
      ASSERT_TRUE(cell) << cases[col].field;
      EXPECT_FALSE(cell->has_formula()) << cases[col].field;
      if (typed) {
        EXPECT_EQ(cell->value(), cases[col].typed) << cases[col].field;
        const std::string format = cases[col].typed_format;
        if (format.empty()) {
          EXPECT_EQ(cell->style(), 0u) << cases[col].field;
        } else {
          // Compares the format behind the style and not the style's number, which depends on the
          // order in which styles were added.
          EXPECT_EQ(w.workbook.styles.get(cell->style()).num_fmt, model::NumFmt(format)) << cases[col].field;
        }
      } else {
        EXPECT_TRUE(cell->value().is_text()) << cases[col].field;
        EXPECT_EQ(cell->style(), 0u) << cases[col].field;
      }
    }
    EXPECT_FALSE(sheet.cell(0, static_cast<std::uint32_t>(cases.size()))) << "the empty last field";
  }
  // The loop checks just that untyped cells are text. These lines fix the content: "12%" keeps its
  // sign, and '007 keeps the apostrophe that the typed import takes off.
  const ImportedWorkbook text = imported("12%,'007,=1+1", options(false, ','));
  EXPECT_EQ(only_sheet(text).cell(0, 0)->value(), Value::text("12%"));
  EXPECT_EQ(only_sheet(text).cell(0, 1)->value(), Value::text("'007"));
  EXPECT_EQ(only_sheet(text).cell(0, 2)->value(), Value::text("=1+1"));
}

// A field holding an error's text is typed as a user's entry of it: the
// error value, whatever the letters' case and with spaces around it; a
// leading apostrophe, a near miss or an import of texts keeps the text.
TEST(ImportCsv, ErrorTextsBecomeErrorValuesAsTypedEntriesDo) {
  using core::CellError;
  struct Case {
    std::string field;
    // When empty, the typed import must give the text in the next member. For '#N/A that is
    // "#N/A", since the leading apostrophe marks the entry as text and is not part of it.
    std::optional<CellError> typed;  // none: the field's text
    std::string text;                // the cell's text when not an error
  };
  const std::vector<Case> cases = {
      {"#NULL!", CellError::Null, ""},
      {"#DIV/0!", CellError::Div0, ""},
      {"#VALUE!", CellError::Value, ""},
      {"#REF!", CellError::Ref, ""},
      {"#NAME?", CellError::Name, ""},
      {"#NUM!", CellError::Num, ""},
      {"#N/A", CellError::NA, ""},
      {"#GETTING_DATA", CellError::GettingData, ""},
      {"#SPILL!", CellError::Spill, ""},
      {"#CALC!", CellError::Calc, ""},
      {"#CIRC!", CellError::Circ, ""},
      {"#n/a", CellError::NA, ""},
      {"#div/0!", CellError::Div0, ""},
      {" #N/A ", CellError::NA, ""},
      {"\"#DIV/0!\"", CellError::Div0, ""},
      {"'#N/A", std::nullopt, "#N/A"},
      {"#DIV/0", std::nullopt, "#DIV/0"},
      {"#N/A!", std::nullopt, "#N/A!"},
      {"N/A", std::nullopt, "N/A"},
      {"#NULL", std::nullopt, "#NULL"},
      {"##N/A", std::nullopt, "##N/A"},
  };
  std::string line;
  for (const Case& c : cases) line += c.field + ",";
  const ImportedWorkbook typed = imported(line, options(true, ','));
  // The same line is read a second time with parse_values off, where even a perfect error text
  // must remain text.
  const ImportedWorkbook texts = imported(line, options(false, ','));
  for (std::uint32_t col = 0; col < cases.size(); ++col) {
    const Case& c = cases[col];
    const std::optional<model::CellView> cell = only_sheet(typed).cell(0, col);
    ASSERT_TRUE(cell) << c.field;
    EXPECT_EQ(cell->value(), c.typed ? Value::error(*c.typed) : Value::text(c.text)) << c.field;
    EXPECT_EQ(cell->style(), 0u) << c.field;
    const std::optional<model::CellView> text = only_sheet(texts).cell(0, col);
    ASSERT_TRUE(text) << c.field;
    EXPECT_TRUE(text->value().is_text()) << c.field;
  }
  // Columns 1 and 13 are the positions of "#DIV/0!" and " #N/A " in the cases, so a case inserted
  // before them moves these numbers. The second shows that an import of texts keeps the spaces
  // around a field, which the typed import ignores.
  EXPECT_EQ(only_sheet(texts).cell(0, 1)->value(), Value::text("#DIV/0!"));
  EXPECT_EQ(only_sheet(texts).cell(0, 13)->value(), Value::text(" #N/A "));
}

// Three percent fields in two rows and two columns must share one added style. The table then
// holds two: the default style 0 and the one with the percent format. A style added per cell would
// make it grow with the file.
TEST(ImportCsv, FieldsWithOneImpliedFormatShareOneStyle) {
  const ImportedWorkbook w = imported("5%;7%;1\n9%;x", options(true));
  const model::Sheet& sheet = only_sheet(w);
  EXPECT_NE(sheet.cell(0, 0)->style(), 0u);
  EXPECT_EQ(sheet.cell(0, 1)->style(), sheet.cell(0, 0)->style());
  EXPECT_EQ(sheet.cell(1, 0)->style(), sheet.cell(0, 0)->style());
  EXPECT_EQ(sheet.cell(0, 2)->style(), 0u);
  EXPECT_EQ(w.workbook.styles.size(), 2u);
}

// Equal texts must share storage, not merely compare equal, so the pointers are compared. Sharing
// has to work across rows and columns: "north" at row 3, column 1 has the same block as the one at
// row 0, column 0.
TEST(ImportCsv, RepeatedTextsShareOneBlock) {
  for (const bool typed : {true, false}) {
    const ImportedWorkbook w = imported("north,1\nsouth,2\nnorth,3\nnorth,north\n", options(typed, ','));
    const model::Sheet& s = only_sheet(w);
    const void* north = s.value_at(0, 0).text_identity();
    // If the identity were null, the equality checks below could pass with nothing shared, so the
    // test stops here.
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(s.value_at(2, 0).text_identity(), north) << typed;
    EXPECT_EQ(s.value_at(3, 1).text_identity(), north) << typed;
    EXPECT_NE(s.value_at(1, 0).text_identity(), north) << typed;
    EXPECT_EQ(s.value_at(1, 0), Value::text("south"));
    EXPECT_EQ(s.value_at(3, 1), Value::text("north"));
    EXPECT_EQ(s.value_at(2, 1), typed ? Value::number(3) : Value::text("3"));
  }
}

// The blank middle line stores no cell but still takes up a row, so c lands in row index 2 and not
// 1. The CR LF at the end adds no fourth row, hence a used range of A1:B3.
TEST(ImportCsv, RecordsTheDelimiterAndKeepsEmptyRows) {
  const ImportedWorkbook w = imported("a;b\r\n\r\nc;d\r\n", options(false));
  EXPECT_EQ(w.workbook.csv_delimiter, std::optional<std::uint8_t>(';'));
  const model::Sheet& sheet = only_sheet(w);
  EXPECT_EQ(sheet.cell(0, 1)->value(), Value::text("b"));
  EXPECT_FALSE(sheet.cell(1, 0));
  EXPECT_EQ(sheet.cell(2, 0)->value(), Value::text("c"));
  EXPECT_EQ(sheet.used_range(), core::RangeRef::parse_a1("A1:B3"));
}

// The check has to apply to the delimiter finally used, not just to the option: in the first case
// the option is 0, and the comma that detection arrives at is the quote character. An equal pair
// is refused as a whole, because a character in both roles could not be told apart.
TEST(ImportCsv, RefusesADelimiterThatIsTheQuote) {
  struct Case {
    std::string text;
    CsvImportOptions o;
  };
  const std::vector<Case> cases = {
      {"a,b", options(true, 0, ',')},     // detected
      {"a,b", options(true, '"', 0)},     // given, against the default quote
      {"a'b", options(false, '\'', '\'')},
  };
  for (const Case& c : cases) {
    core::Result<ImportedWorkbook> r = import_csv(c.text, c.o);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), "the delimiter and quote character must differ");
  }
}

// A zero byte is refused in unmarked text and after a UTF-8 mark. UTF-16 is the exception, because
// its ASCII characters have a zero byte each: "a,b" after the mark is 61 00 2C 00 62 00.
TEST(ImportCsv, NulBytesOutsideUtf16AreNoText) {
  for (const std::string& text : {std::string("a,b\0c", 5), std::string("\xEF\xBB\xBF" "a\0", 5),
                                  std::string(1, '\0')}) {
    core::Result<ImportedWorkbook> r = import_csv(text, options(true, ','));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "it holds NUL bytes, so it is not delimited text");
  }
  EXPECT_TRUE(import_csv(std::string("\xFF\xFE" "a\0,\0b\0", 8), options(true, ',')).ok());
}

// The text fills the sheet exactly, 1,048,576 rows each ending in a line feed, so the tail starts
// on the first row that does not fit. Blank rows there lose nothing and give no warning. In the
// other tail a blank row comes first and "lost" after it, so the import must look past the first
// extra row before it decides.
TEST(ImportCsv, RowsPastTheSheetEndTheImportWithAWarning) {
  std::string text;
  for (std::uint32_t i = 0; i < 1'048'576; ++i) text += "x\n";
  for (bool blank_tail : {true, false}) {
    const std::string input = text + (blank_tail ? "\n\n\r\n" : "\nlost\nlost too\n");
    const ImportedWorkbook w = imported(input, options(false, ','));
    const model::Sheet& sheet = only_sheet(w);
    EXPECT_EQ(sheet.used_range(), core::RangeRef::parse_a1("A1:A1048576"));
    const std::vector<std::string> warnings =
        blank_tail ? std::vector<std::string>{} : std::vector<std::string>{std::string(kCsvRowsDroppedWarning)};
    EXPECT_EQ(w.warnings, warnings);
    // Rows left out are content lost on reading.
    EXPECT_EQ(w.losses, warnings);
  }
}

// The 16,384 fields of "1," fill the columns up to index 16,383 and end with a comma, so the tail
// starts in the first column that does not exist. A "2" there is content lost and gives a warning,
// while empty fields give none. The 5 on the next line shows that reading goes on after the cut.
TEST(ImportCsv, FieldsPastTheLastColumnAreDroppedWithAWarning) {
  std::string row;
  for (int i = 0; i < 16'384; ++i) row += "1,";
  struct Case {
    std::string tail;
    bool warned;
  };
  const std::vector<Case> cases = {{"2", true}, {",,", false}, {"", false}};
  for (const Case& c : cases) {
    const ImportedWorkbook w = imported(row + c.tail + "\n5", options(true, ','));
    const model::Sheet& sheet = only_sheet(w);
    EXPECT_EQ(sheet.cell(0, 16'383)->value(), Value::number(1)) << c.tail;
    EXPECT_EQ(sheet.cell(1, 0)->value(), Value::number(5)) << c.tail;
    const std::vector<std::string> warnings =
        c.warned ? std::vector<std::string>{std::string(kCsvColumnsDroppedWarning)} : std::vector<std::string>{};
    EXPECT_EQ(w.warnings, warnings) << c.tail;
    EXPECT_EQ(w.losses, warnings) << c.tail;
  }
}

// With a cut of 2, later fields still run through the quote rules but are not handed over. The
// flag reports lost content, not extra fields: an empty field or "" leaves it false, while """"
// stands for one quote character and sets it.
TEST(ParseCsvRecords, FieldsPastTheCutAreReadWithoutBeingKept) {
  struct Case {
    std::string text;
    std::vector<std::vector<std::string>> records;
    bool dropped;
  };
  const std::vector<Case> cases = {
      {"a,b,c,d\ne", {{"a", "b"}, {"e"}}, true},
      {"a,b,,\n", {{"a", "b"}}, false},
      // A quoted field past the cut still hides its delimiters and breaks.
      {"a,b,\"x,\ny\"\nc", {{"a", "b"}, {"c"}}, true},
      {"a,b,\"\"\nc", {{"a", "b"}, {"c"}}, false},
      {"a,b,\"\"\"\"", {{"a", "b"}}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> got;
    bool dropped = false;
    parse_csv_records(
        c.text, U',', U'"', [&](const std::vector<std::string>& record) {
          got.push_back(record);
          return true;
        },
        2, &dropped);
    EXPECT_EQ(got, c.records) << c.text;
    EXPECT_EQ(dropped, c.dropped) << c.text;
  }
}

// The row has 4,000,001 fields, and the x that sets the flag is the last, so the parser must read
// to the end while the record handed over stays at 16,384 fields. The import of the same row
// stores no cells, as the fields it keeps are empty.
TEST(ImportCsv, OneLongRecordKeepsOnlyTheSheetsWidth) {
  // Four million commas: every field past column XFD is read, none is held.
  const std::string row = std::string(4'000'000, ',') + "x";
  std::size_t widest = 0;
  bool dropped = false;
  parse_csv_records(
      row, U',', U'"', [&](const std::vector<std::string>& record) {
        widest = std::max(widest, record.size());
        return true;
      },
      16'384, &dropped);
  EXPECT_EQ(widest, 16'384u);
  EXPECT_TRUE(dropped);
  const ImportedWorkbook w = imported(row, options(true, ','));
  EXPECT_TRUE(only_sheet(w).cells.is_empty());
  EXPECT_EQ(w.warnings, std::vector<std::string>{std::string(kCsvColumnsDroppedWarning)});
}

// The limit is 32,767 characters and is inclusive: a text of just that length passes without a
// warning, and one of 40,000 is cut to its first 32,767. What is cut off counts as a loss.
TEST(ImportCsv, LongTextsAreCutWithAWarning) {
  const std::string long_text(40'000, 'a');
  for (bool typed : {true, false}) {
    const ImportedWorkbook w = imported("short," + long_text, options(typed, ','));
    EXPECT_EQ(only_sheet(w).cell(0, 1)->value(), Value::text(std::string(32'767, 'a')));
    EXPECT_EQ(w.warnings, std::vector<std::string>{std::string(kCsvTextCutWarning)});
    EXPECT_EQ(w.losses, w.warnings);
  }
  const ImportedWorkbook exact = imported(std::string(32'767, 'b'), options(false));
  EXPECT_TRUE(exact.warnings.empty());
}

// The bound is inclusive as well. The text has 8 bytes, so a bound of 8 accepts it and a bound of
// 7 refuses it. The second refusal, one byte over 1,048,576, shows that the message groups the
// digits in thousands.
TEST(ImportCsv, InputOverTheSizeBoundIsRefused) {
  const std::string text = "a,b\n1,2\n";
  EXPECT_TRUE(import_csv_within(text, options(true), text.size()).ok());
  core::Result<ImportedWorkbook> r = import_csv_within(text, options(true), text.size() - 1);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "the text file is larger than 7 bytes, the most that can be imported");
  const core::Result<ImportedWorkbook> big = import_csv_within(std::string(1'048'577, 'x'), options(true), 1'048'576);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error(), "the text file is larger than 1,048,576 bytes, the most that can be imported");
}

// Detection, splitting and typing must see the decoded text. The pair AC 20 in little-endian order
// is U+20AC, the euro sign, and the semicolon is found although a zero byte follows it in the
// file.
TEST(ImportCsv, ReadsEncodedFilesThroughTheSameSplit) {
  // UTF-16LE with a mark: "é;€" then a line break and "1;2".
  const std::string utf16("\xFF\xFE\xE9\x00;\x00\xAC\x20\n\x00" "1\x00;\x00" "2\x00", 16);
  const ImportedWorkbook w = imported(utf16, options(true));
  EXPECT_EQ(w.workbook.csv_delimiter, std::optional<std::uint8_t>(';'));
  EXPECT_EQ(only_sheet(w).cell(0, 1)->value(), Value::text("\xE2\x82\xAC"));
  EXPECT_EQ(only_sheet(w).cell(1, 1)->value(), Value::number(2));
  // Windows-1252: 0x80 is the euro sign.
  const ImportedWorkbook ansi = imported("\x80" "5,x", options(false));
  EXPECT_EQ(only_sheet(ansi).cell(0, 0)->value(), Value::text("\xE2\x82\xAC" "5"));
}

// Text without a byte-order mark whose encoding had to be guessed says so:
// a few bad bytes in UTF-8 are counted, with the line of the first, and
// count as lost; a Windows-1252 reading is named. Valid UTF-8 and ASCII
// are read without a word.
TEST(ImportCsv, GuessedEncodingsAreWarnedOf) {
  // A warning and a loss are separate here. A replaced byte cannot be recovered and counts as
  // lost, while a Windows-1252 reading maps FC to ü, so it is warned of without a loss.
  struct Case {
    std::string bytes;
    std::string first_cell;
    std::string warning;
    bool lost;
  };
  // The bad byte FC stands on the third line, between two lines with a valid C3 BC. The valid
  // sequences make the text count as UTF-8; the lone "Z\xFCrich" in the last case has none and is
  // read as Windows-1252.
  const std::string one_bad = "city\nZ\xC3\xBCrich\nZ\xFCrich\nZ\xC3\xBCrich\n";
  const std::vector<Case> cases = {
      {"a,b\n1,2\n", "a", "", false},
      {"Z\xC3\xBCrich\n", "Z\xC3\xBCrich", "", false},
      {one_bad, "city",
       "the file does not mark its encoding and is UTF-8 except for 1 invalid byte sequence (the first on line 3), "
       "replaced with U+FFFD",
       true},
      {"Z\xC3\xBCrich\nZ\xC3\xBCrich\n\xFF\n\xFE\n", "Z\xC3\xBCrich",
       "the file does not mark its encoding and is UTF-8 except for 2 invalid byte sequences (the first on line 3), "
       "replaced with U+FFFD",
       true},
      {"Z\xFCrich\n", "Z\xC3\xBCrich", std::string(kCsvWindows1252Warning), false},
  };
  for (const Case& c : cases) {
    const ImportedWorkbook w = imported(c.bytes, options(false));
    EXPECT_EQ(only_sheet(w).cell(0, 0)->value(), Value::text(c.first_cell)) << c.bytes;
    if (c.warning.empty()) {
      EXPECT_TRUE(w.warnings.empty()) << c.bytes;
    } else {
      EXPECT_EQ(w.warnings, std::vector<std::string>{c.warning}) << c.bytes;
    }
    EXPECT_EQ(!w.losses.empty(), c.lost) << c.bytes;
  }
  // The damage must stay at the one bad byte: row index 2 shows U+FFFD in its place, and the next
  // row still reads ü correctly.
  const ImportedWorkbook w = imported(one_bad, options(false));
  EXPECT_EQ(only_sheet(w).cell(2, 0)->value(), Value::text("Z\xEF\xBF\xBDrich"));
  EXPECT_EQ(only_sheet(w).cell(3, 0)->value(), Value::text("Z\xC3\xBCrich"));
}

// A quoted field still open at the end of the text took the rest of the
// file into one cell: kept, and said, naming the cell.
TEST(ImportCsv, AQuotedFieldLeftOpenIsKeptAndWarnedOf) {
  // The warning must name the cell where the field opened, not where the text ended. In
  // "x\ny\n1,2,"open" that is the third field of the third record, C3. The last two cases hold a
  // line break or a doubled quote but are closed, so they must stay silent.
  struct Case {
    std::string text;
    std::string cell;     // A1 text of the cell that took the rest
    std::string content;  // what it holds
    std::string warning;  // empty: none
  };
  const std::string rest =
      " is not closed: everything after its opening quote, to the end of the file, was read into that cell";
  const std::vector<Case> cases = {
      {"a,\"b\nc,d\ne,f", "B1", "b\nc,d\ne,f", "a quoted field in cell B1" + rest},
      {"x\ny\n1,2,\"open", "C3", "open", "a quoted field in cell C3" + rest},
      {"\"", "A1", "", "a quoted field in cell A1" + rest},
      {"a,\"b\nc\",d", "B1", "b\nc", ""},
      {"a,\"\"\"\"", "B1", "\"", ""},
  };
  for (const Case& c : cases) {
    const ImportedWorkbook w = imported(c.text, options(false, ','));
    const core::CellRef at = *core::CellRef::parse_a1(c.cell);
    const std::optional<model::CellView> cell = only_sheet(w).cell(at.row, at.col);
    // A missing cell is compared as an empty value. This serves the text of a single quote
    // character, whose field is open but holds nothing: the warning names A1 although no content
    // is expected there.
    EXPECT_EQ(cell ? cell->value() : Value(), c.content.empty() ? Value() : Value::text(c.content)) << c.text;
    const std::vector<std::string> warnings =
        c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning};
    EXPECT_EQ(w.warnings, warnings) << c.text;
    // The rest of the file is in the cell, so nothing counts as lost despite the warning.
    EXPECT_TRUE(w.losses.empty()) << c.text;
  }
}

// UTF-16 text of an odd number of bytes ends in half a character: the
// import drops it and says so.
TEST(ImportCsv, AnOddLastByteOfUtf16IsDroppedWithAWarning) {
  // After the two bytes of the mark, each unit takes two bytes, so 9 bytes leave half a unit over
  // and 8 do not. Both byte orders are tried, as is a mark with no text after it.
  struct Case {
    std::string bytes;
    bool odd;
  };
  const std::vector<Case> cases = {
      {std::string("\xFF\xFE" "a\0,\0b\0c", 9), true},
      {std::string("\xFE\xFF\0a\0,\0b\0", 9), true},
      {std::string("\xFF\xFE" "a\0,\0b\0", 8), false},
      {std::string("\xFF\xFE", 2), false},
  };
  for (const Case& c : cases) {
    const ImportedWorkbook w = imported(c.bytes, options(false, ','));
    const std::vector<std::string> warnings =
        c.odd ? std::vector<std::string>{std::string(kCsvOddUtf16Warning)} : std::vector<std::string>{};
    EXPECT_EQ(w.warnings, warnings) << c.bytes.size();
    // The input of 2 bytes is the mark alone and has no cell to look at. In the others B1 must
    // still hold the whole b that stands before the dropped byte.
    if (c.bytes.size() > 2) {
      EXPECT_EQ(only_sheet(w).cell(0, 1)->value(), Value::text("b")) << c.bytes.size();
    }
  }
}

}  // namespace
}  // namespace csv_import_test
}  // namespace tabloom::io
