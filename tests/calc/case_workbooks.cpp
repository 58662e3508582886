// The named workbooks of the formula-case files.
#include "case_workbooks.h"

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "calc_test_util.h"
#include "model/autofilter.h"
#include "model/pivot_fingerprint.h"
#include "model/pivot_report.h"
#include "model/pivot_source.h"
#include "model/pivot_table.h"
#include "model/table.h"

namespace tabloom::calc::testing {
namespace {

model::Workbook one_empty_sheet() { return workbook_with_sheets({"Sheet1"}); }
model::Workbook three_empty_sheets() { return workbook_with_sheets({"Sheet1", "Sheet2", "Sheet3"}); }

// Adds a table with a header row of these column names over `range` of a sheet.
void add_table(model::Workbook& wb, std::size_t sheet, std::string name, core::RangeRef range,
               std::initializer_list<const char*> columns, bool totals_row = false) {
  model::Table table;
  table.name = std::move(name);
  table.range = range;
  table.totals_row = totals_row;
  for (const char* c : columns) {
    model::TableColumn column;
    column.name = c;
    table.columns.push_back(std::move(column));
  }
  wb.sheet_mut(sheet)->tables.push_back(std::move(table));
}

// A: 1, 2, 3, 4; B: 10, 20, #N/A, 40; C: "apple", "Banana", "", <empty>;
// D: -5, -7, -1, "x"; E: "a", "b", "a", "b".
model::Workbook math_conditional_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const Value b[] = {num(10), num(20), err(CellError::NA), num(40)};
  const Value c[] = {txt("apple"), txt("Banana"), txt(""), Value()};
  const Value d[] = {num(-5), num(-7), num(-1), txt("x")};
  const Value e[] = {txt("a"), txt("b"), txt("a"), txt("b")};
  for (int i = 0; i < 4; ++i) {
    const std::string row = std::to_string(i + 1);
    put(wb, 0, "A" + row, num(i + 1));
    put(wb, 0, "B" + row, b[i]);
    if (!c[i].is_empty()) put(wb, 0, "C" + row, c[i]);
    put(wb, 0, "D" + row, d[i]);
    put(wb, 0, "E" + row, e[i]);
  }
  return wb;
}

// Column A: 1, 2, 3, 4; column B: 10, "x", 30, <empty>; column C: "t", TRUE,
// <empty>, "5"; D1:E2 = 1, 2; 3, 4; F1 = #N/A.
model::Workbook math_sums_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (int i = 1; i <= 4; ++i) put(wb, 0, "A" + std::to_string(i), num(i));
  put(wb, 0, "B1", num(10));
  put(wb, 0, "B2", txt("x"));
  put(wb, 0, "B3", num(30));
  put(wb, 0, "C1", txt("t"));
  put(wb, 0, "C2", boolean(true));
  put(wb, 0, "C4", txt("5"));
  put(wb, 0, "D1", num(1));
  put(wb, 0, "E1", num(2));
  put(wb, 0, "D2", num(3));
  put(wb, 0, "E2", num(4));
  put(wb, 0, "F1", err(CellError::NA));
  return wb;
}

// A1:A4 = 1, "2", TRUE, "x"; B1:B5 = 1, #N/A, <empty>, "", 3;
// C1:C5 = 1 .. 5; D1:D3 = 0.2, 0.3, 0.5; E1:E2 text only; F1 blank.
model::Workbook stat_desc_count_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1));
  put(wb, 0, "A2", txt("2"));
  put(wb, 0, "A3", boolean(true));
  put(wb, 0, "A4", txt("x"));
  put(wb, 0, "B1", num(1));
  put(wb, 0, "B2", err(CellError::NA));
  put(wb, 0, "B4", txt(""));
  put(wb, 0, "B5", num(3));
  for (int i = 1; i <= 5; ++i) put(wb, 0, "C" + std::to_string(i), num(i));
  put(wb, 0, "D1", num(0.2));
  put(wb, 0, "D2", num(0.3));
  put(wb, 0, "D3", num(0.5));
  put(wb, 0, "E1", txt("a"));
  put(wb, 0, "E2", txt("b"));
  return wb;
}

// A1:A8 = 9, 2, 7, 4, 5, 4, 4, 5 (sorted 2, 4, 4, 4, 5, 5, 7, 9);
// B1:B10 = 10 .. 1; C1:C3 = 2, TRUE, "x"; E1:E3 text only; G1:G3 = 1, #N/A,
// 3; H1:H4 = 1, 2, 2, 3; I1 = -5, I2 = "-9".
model::Workbook stat_desc_order_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const double a[] = {9, 2, 7, 4, 5, 4, 4, 5};
  for (int i = 0; i < 8; ++i) put(wb, 0, "A" + std::to_string(i + 1), num(a[i]));
  for (int i = 0; i < 10; ++i) put(wb, 0, "B" + std::to_string(i + 1), num(10 - i));
  put(wb, 0, "C1", num(2));
  put(wb, 0, "C2", boolean(true));
  put(wb, 0, "C3", txt("x"));
  put(wb, 0, "E1", txt("a"));
  put(wb, 0, "E2", txt("b"));
  put(wb, 0, "E3", txt("c"));
  put(wb, 0, "G1", num(1));
  put(wb, 0, "G2", err(CellError::NA));
  put(wb, 0, "G3", num(3));
  const double h[] = {1, 2, 2, 3};
  for (int i = 0; i < 4; ++i) put(wb, 0, "H" + std::to_string(i + 1), num(h[i]));
  put(wb, 0, "I1", num(-5));
  put(wb, 0, "I2", txt("-9"));
  return wb;
}

// The sample sheet of the info formula cases.
model::Workbook info_formula_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt(""));  // the empty text, as a formula may leave it
  // A2 is blank.
  put(wb, 0, "A3", txt("hello"));
  put(wb, 0, "A4", num(5));
  put(wb, 0, "A5", boolean(true));
  put(wb, 0, "A6", err(CellError::NA));
  put(wb, 0, "A7", err(CellError::GettingData));
  put(wb, 0, "B1", boolean(true));
  put(wb, 0, "B2", txt("TRUE"));
  put(wb, 0, "C1", boolean(true));
  put(wb, 0, "C2", num(5));
  return wb;
}

// One empty sheet in the 1904 date system.
model::Workbook date1904_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  wb.date_system = core::DateSystem::D1904;
  return wb;
}

// Holidays with a gap: A1 = 2024-01-01 (45292), A2 blank, A3 = 2024-01-15
// (45306); B1 blank, for a weekend argument that refers to an empty cell.
model::Workbook date_fn_holidays_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(45292));
  put(wb, 0, "A3", num(45306));
  return wb;
}

// A1:A3 = 0.09, <empty>, 0.11; B1 the text "0.05": a rate schedule with a gap.
model::Workbook financial_rates_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(0.09));
  put(wb, 0, "A3", num(0.11));
  put(wb, 0, "B1", txt("0.05"));
  return wb;
}

// A1:A6 the flows -70000, 12000, 15000, 18000, 21000, 26000; B1:B5 dated
// flows with their days in C1:C5; D1:D7 numbers with text, a blank and a
// logical between them; E1 the text 5; F1:F6 the MIRR flows.
model::Workbook financial_cashflow_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const double flows[] = {-70000, 12000, 15000, 18000, 21000, 26000};
  for (int i = 0; i < 6; ++i) put(wb, 0, "A" + std::to_string(i + 1), num(flows[i]));
  const double dated[] = {-10000, 2750, 4250, 3250, 2750};
  const double days[] = {39448, 39508, 39751, 39859, 39904};
  for (int i = 0; i < 5; ++i) {
    put(wb, 0, "B" + std::to_string(i + 1), num(dated[i]));
    put(wb, 0, "C" + std::to_string(i + 1), num(days[i]));
  }
  put(wb, 0, "D1", num(-100));
  put(wb, 0, "D2", txt("note"));
  put(wb, 0, "D4", num(60));
  put(wb, 0, "D5", boolean(true));
  put(wb, 0, "D6", num(60));
  put(wb, 0, "D7", txt("5"));
  put(wb, 0, "E1", txt("5"));
  const double mirr[] = {-120000, 39000, 30000, 21000, 37000, 46000};
  for (int i = 0; i < 6; ++i) put(wb, 0, "F" + std::to_string(i + 1), num(mirr[i]));
  return wb;
}

// Sheet1: A1:A5 10..50, B1:B5 a..e, C1:C5 1..5, E1:G1 x y z, E2:G2 7 8 9,
// F10:F13 1 2 1 2 with G10:G13 p q r s; Sheet2: A1:A3 3 1 2.
model::Workbook lookup_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
  const char* letters[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) {
    const std::string r = std::to_string(i + 1);
    put(wb, 0, "A" + r, num(10.0 * (i + 1)));
    put(wb, 0, "B" + r, txt(letters[i]));
    put(wb, 0, "C" + r, num(i + 1));
  }
  put(wb, 0, "E1", txt("x"));
  put(wb, 0, "F1", txt("y"));
  put(wb, 0, "G1", txt("z"));
  put(wb, 0, "E2", num(7));
  put(wb, 0, "F2", num(8));
  put(wb, 0, "G2", num(9));
  const double dup[] = {1, 2, 1, 2};
  const char* tags[] = {"p", "q", "r", "s"};
  for (int i = 0; i < 4; ++i) {
    put(wb, 0, "F" + std::to_string(10 + i), num(dup[i]));
    put(wb, 0, "G" + std::to_string(10 + i), txt(tags[i]));
  }
  put(wb, 0, "D20", err(CellError::Div0));
  put(wb, 0, "E20", txt("beside"));
  put(wb, 1, "A1", num(3));
  put(wb, 1, "A2", num(1));
  put(wb, 1, "A3", num(2));
  return wb;
}

// Sheet1 H1:H10 hold 1..10; row 3 is hidden by hand, rows 5 and 6 by the
// autofilter over H4:H10. I1:I4 hold 1..4, I5 a lower-case subtotal formula
// (cached 10), I6 a formula with the text SUBTOTAL( in a string, I7 =1+1
// (cached 2). J1:J5 hold 1, 2, #DIV/0!, 4, 5.
model::Workbook fn_subtotal_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
  for (int i = 1; i <= 10; ++i) put(wb, 0, "H" + std::to_string(i), num(i));
  model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.rows[2].hidden = true;
  sheet.rows[4].hidden = true;
  sheet.rows[5].hidden = true;
  model::AutoFilter filter;
  filter.range = core::RangeRef::make(3, 7, 9, 7);  // H4:H10: row 3 lies outside
  filter.criteria.push_back(model::FilterPair{0, model::FilterCriterion(model::ValuesFilter{{"1"}, false, {}})});
  sheet.autofilter = filter;
  for (int i = 1; i <= 4; ++i) put(wb, 0, "I" + std::to_string(i), num(i));
  model::Cell nested = model::Cell::with_formula(model::SavedFormula("subtotal(9,I1:I4)", {}, std::nullopt, false));
  nested.value = num(10);
  sheet.set_cell(4, 8, nested);
  put_formula(wb, 0, "I6", "=\"x SUBTOTAL(\"&1", txt("x SUBTOTAL(1"));
  put_formula(wb, 0, "I7", "=1+1", num(2));
  const Value j[] = {num(1), num(2), err(CellError::Div0), num(4), num(5)};
  for (int i = 0; i < 5; ++i) put(wb, 0, "J" + std::to_string(i + 1), j[i]);
  put(wb, 1, "A1", num(100));
  put(wb, 1, "A2", num(200));
  wb.sheet_mut(1)->rows[1].hidden = true;
  return wb;
}

// Sheet1: A1:A5 "a" .. "e", B1:B5 10, 20, 30, 40, 50 with row 2 hidden by
// hand; F1:F3 the names of the three month sheets. Jan: A1:A3 "x", "y", "x"
// over B1:B3 1, 2, 3. Feb: A1:A2 "x", "x" over B1:B2 10, 20. Mar: A1 "y"
// over B1 7, A4 "x" over B4 100.
model::Workbook reference_arrays_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Jan", "Feb", "Mar"});
  const char* letters[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) {
    put(wb, 0, "A" + std::to_string(i + 1), txt(letters[i]));
    put(wb, 0, "B" + std::to_string(i + 1), num(10.0 * (i + 1)));
  }
  wb.sheet_mut(0)->rows[1].hidden = true;
  put(wb, 0, "F1", txt("Jan"));
  put(wb, 0, "F2", txt("Feb"));
  put(wb, 0, "F3", txt("Mar"));
  put(wb, 1, "A1", txt("x"));
  put(wb, 1, "A2", txt("y"));
  put(wb, 1, "A3", txt("x"));
  for (int i = 1; i <= 3; ++i) put(wb, 1, "B" + std::to_string(i), num(i));
  put(wb, 2, "A1", txt("x"));
  put(wb, 2, "A2", txt("x"));
  put(wb, 2, "B1", num(10));
  put(wb, 2, "B2", num(20));
  put(wb, 3, "A1", txt("y"));
  put(wb, 3, "B1", num(7));
  put(wb, 3, "A4", txt("x"));
  put(wb, 3, "B4", num(100));
  return wb;
}

// The lookup sheet with H1 = 99, an if-not-found value held in a cell.
model::Workbook lookup_xlookup_book() {
  model::Workbook wb = lookup_book();
  put(wb, 0, "H1", num(99));
  return wb;
}

// A1:A3 = 1, 2, 3; B1:C2 = 1, 2; 3, 4; the name K = 100 and named lambdas:
// COUNTDOWN and SUMTO count down to 0, FACT, PINGPONG and PONG call each
// other until "done", TWICE applies a function twice.
model::Workbook lambda_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1));
  put(wb, 0, "A2", num(2));
  put(wb, 0, "A3", num(3));
  put(wb, 0, "B1", num(1));
  put(wb, 0, "C1", num(2));
  put(wb, 0, "B2", num(3));
  put(wb, 0, "C2", num(4));
  define(wb, "K", std::nullopt, "=100");
  define(wb, "COUNTDOWN", std::nullopt, "=LAMBDA(n, IF(n = 0, 0, COUNTDOWN(n - 1)))");
  define(wb, "FACT", std::nullopt, "=LAMBDA(n, IF(n <= 1, 1, n * FACT(n - 1)))");
  define(wb, "SUMTO", std::nullopt, "=LAMBDA(n, IF(n = 0, 0, n + SUMTO(n - 1)))");
  define(wb, "PINGPONG", std::nullopt, "=LAMBDA(n, IF(n = 0, \"done\", (PONG(n - 1))))");
  define(wb, "PONG", std::nullopt, "=LAMBDA(n, PINGPONG(n))");
  define(wb, "TWICE", std::nullopt, "=LAMBDA(f, x, f(f(x)))");
  return wb;
}

// A1:A6 b, a, b, A, c, a with B1:B6 1 .. 6; C1:C3 blank; D1:D8 3, "b", TRUE,
// #N/A, blank, FALSE, "a", #DIV/0!; F1:F5 1, "1", TRUE, "", blank; G1:G3 1,
// blank, 1; H1:H5 Region, x, y, x, y with I1:I5 Amount, 10, 20, 30, 40.
model::Workbook dynamic_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const char* keys[] = {"b", "a", "b", "A", "c", "a"};
  for (int i = 0; i < 6; ++i) {
    put(wb, 0, "A" + std::to_string(i + 1), txt(keys[i]));
    put(wb, 0, "B" + std::to_string(i + 1), num(i + 1));
  }
  const Value mixed[] = {num(3), txt("b"), boolean(true), err(CellError::NA), Value(), boolean(false), txt("a"),
                         err(CellError::Div0)};
  for (int i = 0; i < 8; ++i) {
    if (!mixed[i].is_empty()) put(wb, 0, "D" + std::to_string(i + 1), mixed[i]);
  }
  put(wb, 0, "F1", num(1));
  put(wb, 0, "F2", txt("1"));
  put(wb, 0, "F3", boolean(true));
  put(wb, 0, "F4", txt(""));
  put(wb, 0, "G1", num(1));
  put(wb, 0, "G3", num(1));
  const char* regions[] = {"Region", "x", "y", "x", "y"};
  for (int i = 0; i < 5; ++i) {
    put(wb, 0, "H" + std::to_string(i + 1), txt(regions[i]));
    put(wb, 0, "I" + std::to_string(i + 1), i == 0 ? txt("Amount") : num(10 * i));
  }
  return wb;
}

// A1 "a", A2 blank, A3 "b", A4 1.5; B1:B2 the delimiters "-" and "+"; C1 "x",
// C2 #DIV/0!.
model::Workbook text_sample_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt("a"));
  put(wb, 0, "A3", txt("b"));
  put(wb, 0, "A4", num(1.5));
  put(wb, 0, "B1", txt("-"));
  put(wb, 0, "B2", txt("+"));
  put(wb, 0, "C1", txt("x"));
  put(wb, 0, "C2", err(CellError::Div0));
  return wb;
}

model::Workbook text_sample1904_book() {
  model::Workbook wb = text_sample_book();
  wb.date_system = core::DateSystem::D1904;
  return wb;
}

// Two texts of 20,000 characters (x's in A1, y's in A2), #N/A in A3: joined
// they pass the text length limit.
model::Workbook text_concat_limit_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt(std::string(20000, 'x')));
  put(wb, 0, "A2", txt(std::string(20000, 'y')));
  put(wb, 0, "A3", err(CellError::NA));
  return wb;
}

// A1:A8 = 2, 4, 4, 4, 5, 5, 7, 9 (mean 5, population deviation 2);
// B1:B7 = 1.5, 2.25, -3.125, 10, 4.75, 0.3, 8.8 (an irregular sample);
// C1:C3 = 2, TRUE, "x"; D1 = #DIV/0!; E1:E3 text only; F1:F4 = 4, 4, 4, 4;
// G1:G3 = 1, #N/A, 3.
model::Workbook stat_desc_descriptive_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const double a[] = {2, 4, 4, 4, 5, 5, 7, 9};
  for (int i = 0; i < 8; ++i) put(wb, 0, "A" + std::to_string(i + 1), num(a[i]));
  const double b[] = {1.5, 2.25, -3.125, 10, 4.75, 0.3, 8.8};
  for (int i = 0; i < 7; ++i) put(wb, 0, "B" + std::to_string(i + 1), num(b[i]));
  put(wb, 0, "C1", num(2));
  put(wb, 0, "C2", boolean(true));
  put(wb, 0, "C3", txt("x"));
  put(wb, 0, "D1", err(CellError::Div0));
  put(wb, 0, "E1", txt("a"));
  put(wb, 0, "E2", txt("b"));
  put(wb, 0, "E3", txt("3"));
  for (int i = 1; i <= 4; ++i) put(wb, 0, "F" + std::to_string(i), num(4));
  put(wb, 0, "G1", num(1));
  put(wb, 0, "G2", err(CellError::NA));
  put(wb, 0, "G3", num(3));
  return wb;
}

// A1:A8 = 9, 2, 7, 4, 5, 4, 4, 5; B1:B7 = 1.5, 2.25, -3.125,
// 10, 4.75, 0.3, 8.8; E1:E3 text
// only; G1:G3 = 1, #N/A, 3; H1:H5 = 1, "a", TRUE, <empty>, 2.
model::Workbook stat_desc_aggregate_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const double a[] = {9, 2, 7, 4, 5, 4, 4, 5};
  for (int i = 0; i < 8; ++i) put(wb, 0, "A" + std::to_string(i + 1), num(a[i]));
  const double b[] = {1.5, 2.25, -3.125, 10, 4.75, 0.3, 8.8};
  for (int i = 0; i < 7; ++i) put(wb, 0, "B" + std::to_string(i + 1), num(b[i]));
  put(wb, 0, "E1", txt("a"));
  put(wb, 0, "E2", txt("b"));
  put(wb, 0, "E3", txt("c"));
  put(wb, 0, "G1", num(1));
  put(wb, 0, "G2", err(CellError::NA));
  put(wb, 0, "G3", num(3));
  put(wb, 0, "H1", num(1));
  put(wb, 0, "H2", txt("a"));
  put(wb, 0, "H3", boolean(true));
  put(wb, 0, "H5", num(2));
  return wb;
}

// A1 and A2 = 1E308: their sum passes the number range.
model::Workbook two_huge_numbers_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1e308));
  put(wb, 0, "A2", num(1e308));
  return wb;
}

// A1 = 12, A2 blank, A3 = 18, B1 = #REF!.
model::Workbook gcd_cells_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(12));
  put(wb, 0, "A3", num(18));
  put(wb, 0, "B1", err(CellError::Ref));
  return wb;
}

// A1 = 2, A2 blank, A3 = 3.
model::Workbook multinomial_cells_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(2));
  put(wb, 0, "A3", num(3));
  return wb;
}

// A1 = 1, B1 = 2, A2 = 3 with B2 blank; C1 = 1, C2 = #REF!; D1 the text "1".
model::Workbook matrix_cells_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(1));
  put(wb, 0, "B1", num(2));
  put(wb, 0, "A2", num(3));
  put(wb, 0, "C1", num(1));
  put(wb, 0, "C2", err(CellError::Ref));
  put(wb, 0, "D1", txt("1"));
  return wb;
}

// Four sheets (Sheet1, Sheet2, Sheet3, My Sheet). Sheet1: A1:C3 = 1 .. 9 row
// by row, D1 = 100, E1 "C2", E2 #N/A, E3 "R1C2", the table Sales over G1:H3
// (header Item, Amount over empty data rows); Sheet2!B3 = 23; 'My Sheet'!A1 = 7. Names:
// Block = Sheet1!$A$1:$B$2, Konst = 42, Loop = INDIRECT("Loop").
model::Workbook reference_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2", "Sheet3", "My Sheet"});
  // A1:C3 holds 1..9 row by row.
  const char* cells[] = {"A1", "B1", "C1", "A2", "B2", "C2", "A3", "B3", "C3"};
  for (int i = 0; i < 9; ++i) put(wb, 0, cells[i], num(i + 1));
  put(wb, 0, "D1", num(100));
  put(wb, 0, "E1", txt("C2"));
  put(wb, 0, "E2", err(CellError::NA));
  put(wb, 0, "E3", txt("R1C2"));
  put(wb, 1, "B3", num(23));
  put(wb, 3, "A1", num(7));
  define(wb, "Block", std::nullopt, "=Sheet1!$A$1:$B$2");
  define(wb, "Konst", std::nullopt, "=42");
  define(wb, "Loop", std::nullopt, "=INDIRECT(\"Loop\")");
  // Sales: header G1:H1, data G2:H3.
  put(wb, 0, "G1", txt("Item"));
  put(wb, 0, "H1", txt("Amount"));
  add_table(wb, 0, "Sales", core::RangeRef::make(0, 6, 2, 7), {"Item", "Amount"});
  return wb;
}

// Sheet1: A1:A5 = 1, 2, 3, "x", TRUE; B1:B3 = 10, 20, 30; C1 "abc", C2 "3";
// D1 #DIV/0!; E1:E3 = 1, #N/A, 5; Table1 over H1:I4 (Name, Amount; a, 5; b,
// 7; totals 12). Sheet2: A1 = 100, C5 = 500, Table2 over K1:K3 (Qty; 4; 6).
// Sheet3: A1 = 1000. My Sheet: A1 = 7. Names: Ten = 10, Rel = A1, Self =
// Self+1, Loc = $A$1 local to Sheet2, Broken = 1+, Fails = 1/0.
model::Workbook eval_standard_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2", "Sheet3", "My Sheet"});
  put(wb, 0, "A1", num(1));
  put(wb, 0, "A2", num(2));
  put(wb, 0, "A3", num(3));
  put(wb, 0, "A4", txt("x"));
  put(wb, 0, "A5", boolean(true));
  put(wb, 0, "B1", num(10));
  put(wb, 0, "B2", num(20));
  put(wb, 0, "B3", num(30));
  put(wb, 0, "C1", txt("abc"));
  put(wb, 0, "C2", txt("3"));
  put(wb, 0, "D1", err(CellError::Div0));
  put(wb, 0, "E1", num(1));
  put(wb, 0, "E2", err(CellError::NA));
  put(wb, 0, "E3", num(5));
  put(wb, 1, "A1", num(100));
  put(wb, 1, "C5", num(500));
  put(wb, 2, "A1", num(1000));
  put(wb, 3, "A1", num(7));

  // Table1: header H1:I1, data H2:I3, totals H4:I4.
  put(wb, 0, "H1", txt("Name"));
  put(wb, 0, "I1", txt("Amount"));
  put(wb, 0, "H2", txt("a"));
  put(wb, 0, "I2", num(5));
  put(wb, 0, "H3", txt("b"));
  put(wb, 0, "I3", num(7));
  put(wb, 0, "I4", num(12));
  add_table(wb, 0, "Table1", core::RangeRef::make(0, 7, 3, 8), {"Name", "Amount"}, true);
  // Table2 on Sheet2: K1:K3, header and data, no totals row.
  put(wb, 1, "K1", txt("Qty"));
  put(wb, 1, "K2", num(4));
  put(wb, 1, "K3", num(6));
  add_table(wb, 1, "Table2", core::RangeRef::make(0, 10, 2, 10), {"Qty"});

  define(wb, "Ten", std::nullopt, "=10");
  define(wb, "Rel", std::nullopt, "=A1");
  define(wb, "Self", std::nullopt, "=Self+1");
  define(wb, "Loc", 1, "=$A$1");
  define(wb, "Broken", std::nullopt, "=1+");
  define(wb, "Fails", std::nullopt, "=1/0");
  return wb;
}

// A1:B5 holds (2, b), (1, x), (2, B), (3, y), (2, blank); C1:C5 holds 5 .. 1;
// D1 holds 1; E1:E3 hold a, blank, c; F1:G2 a 2 x 2 block 1, 2; 3, 4.
model::Workbook web_sortn_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const double a[] = {2, 1, 2, 3, 2};
  const char* b[] = {"b", "x", "B", "y", nullptr};
  for (int r = 0; r < 5; ++r) {
    const std::string row = std::to_string(r + 1);
    put(wb, 0, "A" + row, num(a[r]));
    if (b[r] != nullptr) put(wb, 0, "B" + row, txt(b[r]));
    put(wb, 0, "C" + row, num(5 - r));
  }
  put(wb, 0, "D1", num(1));
  put(wb, 0, "E1", txt("a"));
  put(wb, 0, "E3", txt("c"));
  put(wb, 0, "F1", num(1));
  put(wb, 0, "G1", num(2));
  put(wb, 0, "F2", num(3));
  put(wb, 0, "G2", num(4));
  return wb;
}

// Keys that compare equal in A1:A6 (0.3 and 0.1 + 0.2 within the comparison
// tolerance, "A" and "a", #N/A and #DIV/0!), told apart by B1:B6 = 1 .. 6.
model::Workbook web_equal_keys_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const Value keys[] = {num(0.3), txt("A"), err(CellError::NA), num(0.1 + 0.2), txt("a"), err(CellError::Div0)};
  for (int r = 0; r < 6; ++r) {
    put(wb, 0, "A" + std::to_string(r + 1), keys[r]);
    put(wb, 0, "B" + std::to_string(r + 1), num(r + 1));
  }
  return wb;
}

// A1 = 4, A2 "x", A3 #REF!.
model::Workbook web_margin_cells_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(4));
  put(wb, 0, "A2", txt("x"));
  put(wb, 0, "A3", err(CellError::Ref));
  return wb;
}

// A1: 20,000 x's, A2: 12,767 y's, A3: 32,767 A's; B1:B6 each 13,107 two-byte
// characters (26,214 bytes: five of them pass the 131,068-byte assembly guard).
model::Workbook web_join_limits_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt(std::string(20000, 'x')));
  put(wb, 0, "A2", txt(std::string(12767, 'y')));
  put(wb, 0, "A3", txt(std::string(32767, '\x41')));
  std::string two_byte;
  for (int i = 0; i < 13107; ++i) two_byte += "\u00e9";
  for (int r = 1; r <= 6; ++r) put(wb, 0, "B" + std::to_string(r), txt(two_byte));
  return wb;
}

// A2 holds the text " 101 ", digits with spaces around them.
model::Workbook padded_text_cell_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A2", txt(" 101 "));
  return wb;
}

// A1 "1+i", A2 blank, A3 "1-i", B1 = 3: complex texts and a number to fold.
model::Workbook complex_cells_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt("1+i"));
  put(wb, 0, "A3", txt("1-i"));
  put(wb, 0, "B1", num(3));
  return wb;
}

// The database A1:C6:
//   Name         Age  Score
//   Apple        10   5
//   application  20   "5"
//   pineapple    30   7
//   Banana       40   <empty>
//   app          50   ""
model::Workbook database_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt("Name"));
  put(wb, 0, "B1", txt("Age"));
  put(wb, 0, "C1", txt("Score"));
  const char* names[] = {"Apple", "application", "pineapple", "Banana", "app"};
  const Value scores[] = {num(5), txt("5"), num(7), Value(), txt("")};
  for (int i = 0; i < 5; ++i) {
    const std::string row = std::to_string(i + 2);
    put(wb, 0, "A" + row, txt(names[i]));
    put(wb, 0, "B" + row, num(10 * (i + 1)));
    if (!scores[i].is_empty()) put(wb, 0, "C" + row, scores[i]);
  }
  return wb;
}

// The database with the criteria header Name in F1 and nothing under it:
// every record meets it.
model::Workbook database_all_records_book() {
  model::Workbook wb = database_book();
  put(wb, 0, "F1", txt("Name"));
  return wb;
}

// Number headers 2020 and 0.5 over A1:B3 (1, 2; 3, 4); the criteria header
// 2020 in F1 names the column by its General text, F2 holds ">1".
model::Workbook database_number_headers_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(2020));
  put(wb, 0, "B1", num(0.5));
  put(wb, 0, "A2", num(1));
  put(wb, 0, "B2", num(2));
  put(wb, 0, "A3", num(3));
  put(wb, 0, "B3", num(4));
  put(wb, 0, "F1", num(2020));
  put(wb, 0, "F2", txt(">1"));
  return wb;
}

model::CellPicture png_picture() {
  model::CellPicture pic;
  pic.data = model::make_shared_bytes({0x89, 0x50, 0x4E, 0x47});
  pic.mime = "image/png";
  return pic;
}

// Sheet1: A1 empty, A2 2, A3 empty, A4 #N/A, A5 #DIV/0!, B1 5, B2 a picture,
// C1 =1+1, C2 "abc", D2 a web address with a control byte, D3 a cell source
// held in a cell. Sheet2: A1 =SUM(1,2). Sheet3 empty.
model::Workbook basic_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2", "Sheet3"});
  put(wb, 0, "A2", num(2));
  put(wb, 0, "A4", err(CellError::NA));
  put(wb, 0, "A5", err(CellError::Div0));
  put(wb, 0, "B1", num(5));
  wb.sheet_mut(0)->set_cell_picture(1, 1, png_picture());
  put_formula(wb, 0, "C1", "=1+1", num(2));
  put(wb, 0, "C2", txt("abc"));
  put(wb, 0, "D2", txt("https://x.test/\x01.png"));
  put(wb, 0, "D3", txt("yxo-cell:B2"));
  put(wb, 0, "D4", txt("https://x.test/" + std::string(8192 - 15, 'a')));
  put(wb, 0, "D5", txt("https://x.test/" + std::string(8193 - 15, 'a')));
  put_formula(wb, 1, "A1", "=SUM(1,2)", num(3));
  return wb;
}

// A1:D7: a header row and six sales rows (region, rep, units, amount);
// D5 is blank.
model::Workbook query_sales_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const char* regions[] = {"East", "West", "East", "North", "West", "East"};
  const char* reps[] = {"Ann", "Bob", "Cid", "Ann", "Dee", "Eve"};
  const double units[] = {3, 5, 2, 7, 1, 4};
  const double amounts[] = {30, 50, 20, 0, 10, 40};
  put(wb, 0, "A1", txt("Region"));
  put(wb, 0, "B1", txt("Rep"));
  put(wb, 0, "C1", txt("Units"));
  put(wb, 0, "D1", txt("Amount"));
  for (int i = 0; i < 6; ++i) {
    const std::string row = std::to_string(i + 2);
    put(wb, 0, "A" + row, txt(regions[i]));
    put(wb, 0, "B" + row, txt(reps[i]));
    put(wb, 0, "C" + row, num(units[i]));
    if (i != 3) put(wb, 0, "D" + row, num(amounts[i]));
  }
  return wb;
}

// A 1904 workbook with the header When over the serials 0 and 366 in A1:A3.
model::Workbook query_dates1904_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  wb.date_system = core::DateSystem::D1904;
  put(wb, 0, "A1", txt("When"));
  put(wb, 0, "A2", num(0));
  put(wb, 0, "A3", num(366));
  return wb;
}

// A1 holds a small XML list of two items.
model::Workbook filterxml_cell_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", txt("<list><i>3</i><i>4</i></list>"));
  return wb;
}

// A1:A12 values of an exact line 5 + 3t, B1:B12 time stamps 1..12;
// D1:D12 values on the first day of each month of 2023, E1:E12 those dates.
model::Workbook ets_series_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (int t = 0; t < 12; ++t) {
    put(wb, 0, "A" + std::to_string(t + 1), num(5 + 3 * t));
    put(wb, 0, "B" + std::to_string(t + 1), num(t + 1));
    put(wb, 0, "D" + std::to_string(t + 1), num(100 + t * t));
  }
  const int month_starts[12] = {44927, 44958, 44986, 45017, 45047, 45078, 45108, 45139, 45170, 45200, 45231, 45261};
  for (int t = 0; t < 12; ++t) put(wb, 0, "E" + std::to_string(t + 1), num(month_starts[t]));
  return wb;
}

// Sheet1 and Other. Sheet1: A1:A5 = 5, "hello", ="" (cached ""), TRUE,
// #DIV/0!; B1:B6 "right" (General, right, unlocked), "center" ((0), centre),
// "fill" (0;[Red]0, fill), "justify" (0;(0), justify), 1 (#,##0_), right),
// "left" ([Blue]0.00, left); column widths C 100 px (13.57 characters), D 8
// px (0.67), E 64.5 px (8.5); the active cell C7.
model::Workbook cell_info_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Other"});
  put(wb, 0, "A1", num(5));
  put(wb, 0, "A2", txt("hello"));
  put_formula(wb, 0, "A3", "=\"\"", txt(""));
  put(wb, 0, "A4", boolean(true));
  put(wb, 0, "A5", err(CellError::Div0));
  put(wb, 0, "B1", txt("right"));
  style_cell(wb, "B1", "General", model::HAlign::Right, false);
  put(wb, 0, "B2", txt("center"));
  style_cell(wb, "B2", "(0)", model::HAlign::Center);
  put(wb, 0, "B3", txt("fill"));
  style_cell(wb, "B3", "0;[Red]0", model::HAlign::Fill);
  put(wb, 0, "B4", txt("justify"));
  style_cell(wb, "B4", "0;(0)", model::HAlign::Justify);
  put(wb, 0, "B5", num(1));
  style_cell(wb, "B5", "#,##0_)", model::HAlign::Right);
  put(wb, 0, "B6", txt("left"));
  style_cell(wb, "B6", "[Blue]0.00", model::HAlign::Left);
  model::Sheet& s = *wb.sheet_mut(0);
  s.cols[2].size = 100.0f;
  s.cols[3].size = 8.0f;
  s.cols[4].size = 64.5f;
  s.view_active = cell("C7");
  return wb;
}

// Sheet1: A1:A5 = 1 .. 5; B1:B5 = "x1", "y", "x2", <empty>, "x3"; C1:C5 =
// 10, 20, 30, 40, 50; nothing else. Sheet2 is empty. Whole columns of it are
// a few stored cells and a million blanks.
model::Workbook whole_ranges_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
  const Value b[] = {txt("x1"), txt("y"), txt("x2"), Value(), txt("x3")};
  for (int i = 0; i < 5; ++i) {
    const std::string row = std::to_string(i + 1);
    put(wb, 0, "A" + row, num(i + 1));
    if (!b[i].is_empty()) put(wb, 0, "B" + row, b[i]);
    put(wb, 0, "C" + row, num(10 * (i + 1)));
  }
  return wb;
}

// A sheet that uses 100 rows: A1:A100 hold 1..100 except every tenth row,
// which holds "x"; B1:B100 hold 2 x row.
model::Workbook hundred_rows_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  for (int r = 1; r <= 100; ++r) {
    const std::string row = std::to_string(r);
    put(wb, 0, "A" + row, r % 10 == 0 ? txt("x") : num(r));
    put(wb, 0, "B" + row, num(2 * r));
  }
  return wb;
}

// Numbers, texts and errors under a few number formats: A1 0.5 as 0%, A2 0.5,
// B1 45000 as m/d/yyyy, B2 "text", C1 0.5 as h:mm, C2 TRUE, D1 #N/A as 0.00.
model::Workbook to_text_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  put(wb, 0, "A1", num(0.5));
  style_cell(wb, "A1", "0%");
  put(wb, 0, "A2", num(0.5));
  put(wb, 0, "B1", num(45000));
  style_cell(wb, "B1", "m/d/yyyy");
  put(wb, 0, "B2", txt("text"));
  put(wb, 0, "C1", num(0.5));
  style_cell(wb, "C1", "h:mm");
  put(wb, 0, "C2", boolean(true));
  put(wb, 0, "D1", err(CellError::NA));
  style_cell(wb, "D1", "0.00");
  return wb;
}

model::ReportItem pivot_item(Value v, std::string label) { return model::ReportItem{std::move(v), std::move(label)}; }

// The report of the sample PivotTable over A3:D6 of its sheet.
model::PivotReport sample_pivot_report() {
  model::PivotReport r;
  r.range = core::RangeRef::make(2, 0, 5, 3);
  r.row_fields = {model::ReportField{"Region", {pivot_item(txt("East"), "East"), pivot_item(txt("West"), "West")}}};
  r.column_fields = {model::ReportField{"Year", {pivot_item(num(2023), "2023"), pivot_item(num(2024), "2024")}}};
  r.values = {model::ReportValue{"Amount", "Sum of Amount"}};
  r.rows = {model::ReportAxis{1, {0}, std::nullopt}, model::ReportAxis{2, {1}, std::nullopt},
            model::ReportAxis{3, {}, std::nullopt}};
  r.columns = {model::ReportAxis{1, {0}, std::nullopt}, model::ReportAxis{2, {1}, std::nullopt},
               model::ReportAxis{3, {}, std::nullopt}};
  r.present.assign((r.range.cell_count() + 7) / 8, 0);
  for (std::uint64_t row = 1; row <= 3; ++row) {
    for (std::uint64_t col = 1; col <= 3; ++col) {
      const std::uint64_t i = row * r.range.col_count() + col;
      r.present[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
  }
  return r;
}

// Sheet1 holds a PivotTable rendered at A3:D6:
//            2023   2024   Grand Total
//   East       10     20      30
//   West        5    (empty)   5
//   Total      15     20      35
// with a second, unrendered PivotTable listed before it; Sheet2 is empty.
model::Workbook pivot_report_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1", "Sheet2"});
  const char* rows[4][4] = {{"Sum of Amount", "2023", "2024", "Grand Total"},
                            {"East", "10", "20", "30"},
                            {"West", "5", "", "5"},
                            {"Grand Total", "15", "20", "35"}};
  for (std::uint32_t r = 0; r < 4; ++r) {
    for (std::uint32_t c = 0; c < 4; ++c) {
      const std::string text = rows[r][c];
      if (text.empty()) continue;
      const bool number = std::isdigit(static_cast<unsigned char>(text[0])) != 0;
      wb.sheet_mut(0)->set_cell(2 + r, c, model::Cell::from_value(number ? num(std::stod(text)) : txt(text)));
    }
  }
  place_sample_pivot(wb, 0);
  return wb;
}

const std::map<std::string, std::function<model::Workbook()>, std::less<>>& builders() {
  static const std::map<std::string, std::function<model::Workbook()>, std::less<>> table = {
      {"empty", one_empty_sheet},
      {"basic", basic_book},
      {"cell_info", cell_info_book},
      {"complex_cells", complex_cells_book},
      {"database", database_book},
      {"database_all_records", database_all_records_book},
      {"database_number_headers", database_number_headers_book},
      {"date1904", date1904_book},
      {"dynamic", dynamic_book},
      {"ets_series", ets_series_book},
      {"eval_standard", eval_standard_book},
      {"date_fn_holidays", date_fn_holidays_book},
      {"financial_cashflow", financial_cashflow_book},
      {"financial_rates", financial_rates_book},
      {"filterxml_cell", filterxml_cell_book},
      {"fn_subtotal", fn_subtotal_book},
      {"gcd_cells", gcd_cells_book},
      {"lambda", lambda_book},
      {"lookup", lookup_book},
      {"lookup_xlookup", lookup_xlookup_book},
      {"info_formula", info_formula_book},
      {"padded_text_cell", padded_text_cell_book},
      {"query_dates1904", query_dates1904_book},
      {"query_sales", query_sales_book},
      {"reference", reference_book},
      {"reference_arrays", reference_arrays_book},
      {"stat_desc_aggregate", stat_desc_aggregate_book},
      {"stat_desc_descriptive", stat_desc_descriptive_book},
      {"stat_desc_order", stat_desc_order_book},
      {"text_concat_limit", text_concat_limit_book},
      {"text_sample", text_sample_book},
      {"text_sample1904", text_sample1904_book},
      {"two_huge_numbers", two_huge_numbers_book},
      {"web_equal_keys", web_equal_keys_book},
      {"web_join_limits", web_join_limits_book},
      {"web_margin_cells", web_margin_cells_book},
      {"web_sortn", web_sortn_book},
      {"stat_desc_count", stat_desc_count_book},
      {"math_sums", math_sums_book},
      {"math_conditional", math_conditional_book},
      {"matrix_cells", matrix_cells_book},
      {"multinomial_cells", multinomial_cells_book},
      {"whole_ranges", whole_ranges_book},
      {"three_empty_sheets", three_empty_sheets},
      {"hundred_rows", hundred_rows_book},
      {"to_text", to_text_book},
      {"pivot_report", pivot_report_book},
  };
  return table;
}

}  // namespace

void style_cell(model::Workbook& wb, std::string_view a1, std::string_view format_code, model::HAlign align,
                bool locked) {
  model::Style style;
  style.num_fmt = model::NumFmt(format_code);
  style.align.h = align;
  style.protection.locked = locked;
  const model::StyleId id = wb.styles.intern(std::move(style));
  const core::CellRef c = cell(a1);
  wb.sheet_mut(0)->set_style_at(c.row, c.col, id);
}

void place_sample_pivot(model::Workbook& wb, std::size_t sheet, std::size_t extra_axes) {
  model::PivotTable unrendered;
  unrendered.name = "Empty";
  model::PivotTable pivot;
  pivot.rows.resize(1);
  pivot.rows[0].source_col = "Region";
  pivot.columns.resize(1);
  pivot.columns[0].source_col = "Year";
  pivot.values.resize(1);
  pivot.values[0].source_col = "Amount";
  model::PivotReport report = sample_pivot_report();
  for (std::size_t i = 0; i < extra_axes; ++i) report.rows.push_back(model::ReportAxis{3, {}, std::nullopt});
  pivot.last_range = report.range;
  report.definition = *model::pivot_definition_key(pivot);
  report.checksum = *model::pivot_source_checksum(model::WorkbookPivotSource(wb), sheet, report.range);
  ASSERT_TRUE(report.validate());
  pivot.report = std::make_shared<const model::PivotReport>(std::move(report));
  wb.sheet_mut(sheet)->pivots = {unrendered, pivot};
}

std::optional<model::Workbook> case_workbook(std::string_view name) {
  const auto& table = builders();
  auto it = table.find(name);
  if (it == table.end()) return std::nullopt;
  return it->second();
}

}  // namespace tabloom::calc::testing
