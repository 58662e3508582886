// The formula printer: canonical text node by node, sheet-name quoting, table
// references, and the forms chosen where the plain text would read back as a
// different tree.
#include <gtest/gtest.h>

#include <string>

#include "formula/parser.h"
#include "formula/printer.h"

namespace tabloom::formula {
namespace printer_test {
namespace {

Expr parse(std::string_view text) {
  auto r = parse_formula(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r ? "" : r.error().message);
  return r ? std::move(r).value() : Expr();
}

std::string reprint(std::string_view text) { return print_formula(parse(text)); }

Expr cell(std::uint32_t row, std::uint32_t col) { return Expr::ref(RefExpr{RefSheet::none(), RefCoord{row, col}}); }

Expr range(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2) {
  return Expr::ref(RefExpr{RefSheet::none(), RangeTarget{{r1, c1}, {r2, c2}}});
}

TEST(FormulaPrinter, CanonicalText) {
  const std::pair<const char*, const char*> cases[] = {
      {"=SUM(A1:B2, 'My Sheet'!C3)*2", "SUM(A1:B2,'My Sheet'!C3)*2"},
      {"=\"a\"\"b\"&\"\"", "\"a\"\"b\"&\"\""},
      {"=IF(A1,,2)", "IF(A1,,2)"},
      {"=LAMBDA(x,x+1)(5)", "LAMBDA(x,x+1)(5)"},
      {"=-(1+2)", "-(1+2)"},
      {"=(1+2)*3", "(1+2)*3"},
      {"=B2#", "B2#"},
      {"=5:5+$1:3+A:$C+C:C", "5:5+$1:3+A:$C+C:C"},
      {"=Jan:Mar!A1", "Jan:Mar!A1"},
      {"='Jan 1:Mar'!A1", "'Jan 1:Mar'!A1"},
      {"='My Sheet'!Total", "'My Sheet'!Total"},
      {"={1,-2;+3,TRUE}", "{1,-2;3,TRUE}"},
      {"=#div/0!+#n/a", "#DIV/0!+#N/A"},
      {"=true<>false", "TRUE<>FALSE"},
      {"=A1:B2 B2:C3", "A1:B2 B2:C3"},
      {"=SUM((A1,B1))", "SUM((A1,B1))"},
      {"=A1.:.B5+A1:.B5+1:.5+A.:C", "A1.:.B5+A1:.B5+1:.5+A.:C"},
      {"=_xlfn._TRO_ALL(A1:C9)", "A1.:.C9"},
      {"=_xlfn.ANCHORARRAY(B2)", "B2#"},
      {"=_xlfn.SINGLE(A1:A3)", "@A1:A3"},
      {"=_xlfn._xlws.sort(A1:A3)+_xludf.mine(1)", "SORT(A1:A3)+_xludf.MINE(1)"},
      {"=0.1+1E+20+1E-10+123456789012345678", "0.1+1E+20+1E-10+1.2345678901234568E+17"},
  };
  for (const auto& [text, printed] : cases) EXPECT_EQ(reprint(text), printed) << text;

  std::string appended = "=";
  write_formula(parse("=1+A1"), appended);
  EXPECT_EQ(appended, "=1+A1");
}

TEST(FormulaPrinter, NodesBuiltDirectly) {
  // A number prints with at most 15 digits only when they read back as it:
  // the formula text keeps every number's value.
  struct NumberText {
    double value;
    const char* text;
  };
  const NumberText numbers[] = {
      {0.3, "0.3"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.1234567890123456789, "0.12345678901234568"},
      {1e20, "1E+20"},
      {1234567890123456789.0, "1.2345678901234568E+18"},
      {1.7976931348623157e308, "1.7976931348623157E+308"},
      {4.9e-324, "4.94065645841247E-324"},
      {-2.5, "-2.5"},
  };
  for (const NumberText& n : numbers) {
    EXPECT_EQ(print_formula(Expr::number(n.value)), n.text) << n.text;
    EXPECT_EQ(formula_number_text(n.value), n.text) << n.text;
  }
  EXPECT_EQ(print_formula(Expr::text("")), "\"\"");
  Expr no_paren = Expr::binary(BinaryOp::Mul, Expr::binary(BinaryOp::Add, Expr::number(1), Expr::number(2)),
                               Expr::number(3));
  EXPECT_EQ(print_formula(no_paren), "1+2*3");
  EXPECT_EQ(print_formula(Expr::unary(UnaryOp::SpillRef, Expr::error(core::CellError::Ref))), "#REF!");
  EXPECT_EQ(print_formula(Expr::trim(TrimOp::Both, cell(0, 0))), "TRIMRANGE(A1,3,3)");
  EXPECT_EQ(print_formula(Expr::trim(TrimOp::Leading, Expr::name("x"))), "TRIMRANGE(x,1,1)");
  EXPECT_EQ(print_formula(Expr::trim(TrimOp::Trailing, Expr::ref(RefExpr{RefSheet::none(), RowsTarget{0, false, 4, false}}))),
            "1:.5");
  EXPECT_EQ(print_formula(Expr::trim(TrimOp::Both, range(0, 0, 4, 1))), "A1.:.B5");
  EXPECT_EQ(print_formula(Expr::name("My Sheet!Total")), "'My Sheet'!Total");
  EXPECT_EQ(print_formula(Expr::name("a!b!c")), "'a!b'!c");
  EXPECT_EQ(print_formula(Expr::ref(RefExpr{RefSheet::span("Jan 1", "Mar"), RefCoord{0, 0}})), "'Jan 1:Mar'!A1");
  EXPECT_EQ(print_formula(Expr::ref(RefExpr{RefSheet::span("It's", "Mar"), RefCoord{0, 0}})), "'It''s:Mar'!A1");
  EXPECT_EQ(print_formula(Expr::function("F", {Expr::number(1), Expr::missing()})), "F(1,)");
  EXPECT_EQ(print_formula(Expr::ref(RefExpr{RefSheet::none(), RangeTarget{{4, 1}, {0, 0}}})), "B5:A1");
}

TEST(FormulaPrinter, SheetNameQuoting) {
  const std::pair<const char*, const char*> cases[] = {
      {"Sheet 1", "'Sheet 1'"}, {"2024", "'2024'"},   {"A1", "'A1'"},         {"xfd1048576", "'xfd1048576'"},
      {"true", "'true'"},       {"It's", "'It''s'"},   {"", "''"},             {"a-b", "'a-b'"},
      {"$A", "'$A'"},           {".5a", "'.5a'"},      {"Sheet1", "Sheet1"},   {"A\xC3\xB1o", "A\xC3\xB1o"},
      {"R1C1", "R1C1"},         {"Data.2024", "Data.2024"}, {"XFE1", "XFE1"}, {"A1048577", "A1048577"},
      {".a", ".a"},             {"_x", "_x"},
  };
  for (const auto& [name, quoted] : cases) EXPECT_EQ(quote_sheet_name(name), quoted) << name;
}

TEST(FormulaPrinter, StructuredReferences) {
  auto ref = [](std::vector<StructuredItem> items, std::optional<std::string> first,
                std::optional<std::string> last = std::nullopt) {
    return StructuredRef{"Table1", std::move(items), std::move(first), std::move(last)};
  };
  using I = StructuredItem;
  struct Case {
    StructuredRef ref;
    bool shorthand;
    const char* text;
  };
  const Case cases[] = {
      {ref({}, "Col"), true, "Table1[Col]"},
      {ref({}, " Col"), true, "Table1[[ Col]]"},
      {ref({I::ThisRow}, "Col"), true, "Table1[@Col]"},
      {ref({I::ThisRow}, "Unit Price"), true, "Table1[@[Unit Price]]"},
      {ref({I::ThisRow}, std::nullopt), true, "Table1[@]"},
      {ref({}, std::nullopt), true, "Table1[]"},
      {ref({}, "a#b"), true, "Table1[a'#b]"},
      {ref({I::ThisRow}, "Amount"), false, "Table1[[#This Row],[Amount]]"},
      {ref({I::ThisRow}, std::nullopt), false, "Table1[#This Row]"},
      {ref({I::All}, std::nullopt), true, "Table1[#All]"},
      {ref({I::Headers}, "Col1", "Col2"), true, "Table1[[#Headers],[Col1]:[Col2]]"},
      {ref({I::Data, I::Totals}, std::nullopt), true, "Table1[[#Data],[#Totals]]"},
      {ref({}, "x'y[z]"), true, "Table1[x''y'[z']]"},
      // A leading "@" would read as the this-row form, and an empty column
      // as no column at all.
      {ref({}, "@x"), true, "Table1['@x]"},
      {ref({}, ""), true, "Table1[[]]"},
      {ref({I::ThisRow}, ""), true, "Table1[[#This Row],[]]"},
      // The shorthand stands for the this-row item alone.
      {ref({I::Headers, I::ThisRow}, "c"), true, "Table1[[#Headers],[#This Row],[c]]"},
      {ref({I::ThisRow, I::ThisRow}, std::nullopt), true, "Table1[[#This Row],[#This Row]]"},
      {ref({I::ThisRow}, "x\t"), true, "Table1[@[x\t]]"},
  };
  for (const Case& c : cases) {
    std::string text = print_structured_ref(c.ref, c.shorthand);
    EXPECT_EQ(text, c.text);
    auto back = parse_formula(text);
    ASSERT_TRUE(back.ok()) << text;
    EXPECT_TRUE(*back->get_if<StructuredRef>() == c.ref) << text;
  }
}

// Trees whose plain text would read back differently print in a form that
// reads back as the same tree.
TEST(FormulaPrinter, FormsThatReadBack) {
  const std::pair<const char*, const char*> cases[] = {
      // A sheet name right after ":" is quoted, else A1:Sheet2 is a 3-D span.
      {"=A1:'Sheet2'!B2", "A1:'Sheet2'!B2"},
      {"=A1.:'Sheet2'!B2", "A1.:'Sheet2'!B2"},
      {"=x:'My Sheet'!y", "x:'My Sheet'!y"},
      // Names that would read as something else keep their file prefix.
      {"=_xleta.A1+_xleta.TRUE+_xleta.1X", "_xleta.A1+_xleta.TRUE+_xleta.1X"},
      {"=_xleta.A:_xleta.C", "_xleta.A:C"},
      // Nodes from file forms where the operator text would join neighbours.
      {"=_xlfn.SINGLE(A1):B1", "_xlfn.SINGLE(A1):B1"},
      {"=A1:_xlfn.ANCHORARRAY(B1)", "A1:_xlfn.ANCHORARRAY(B1)"},
      {"=_xlfn.SINGLE(A1+1)", "_xlfn.SINGLE(A1+1)"},
      {"=_xlfn.ANCHORARRAY(A1) B1", "_xlfn.ANCHORARRAY(A1) B1"},
      {"=_xlfn._TRO_LEADING(x:B1)", "x.:B1"},
      {"=_xlfn._TRO_LEADING(Total:B1)", "_xlfn._TRO_LEADING(Total:B1)"},
      {"=_xlfn._TRO_ALL(A1:-B1)", "_xlfn._TRO_ALL(A1:-B1)"},
      {"=A1:_xlfn._TRO_LEADING((B1):C1)", "A1:_xlfn._TRO_LEADING((B1):C1)"},
      // A number before ":" and a digit would read as a row number.
      {"=(1e3:1E308)", "(1000 :1E+308)"},
      // Function names the parser would change.
      {"=_xlfn._xlfn.x(1)+_xlfn.3(1)", "_xlws._XLFN.X(1)+_xlws.3(1)"},
  };
  for (const auto& [text, printed] : cases) {
    Expr tree = parse(text);
    std::string out = print_formula(tree);
    EXPECT_EQ(out, printed) << text;
    auto back = parse_formula(out);
    ASSERT_TRUE(back.ok()) << out;
    EXPECT_TRUE(*back == tree) << text << " printed " << out;
  }
}

// The noted coordinates of a tree's text, each moved on its own, give the
// text of the moved tree: relative parts moved, wrapping around the sheet
// at both ends, absolute parts kept; whole rows and columns with a relative
// part are the only other pieces that move, and they are reported.
TEST(FormulaPrinter, NotedCoordinatesMovedGiveTheMovedText) {
  const std::pair<std::int64_t, std::int64_t> moves[] = {
      {0, 0}, {1, 0}, {0, 1}, {-1, -1}, {1048575, 16383}, {-2000000, 40000}, {9999, -3}};
  for (std::string_view text :
       {"A1*2", "$A1+B$2-$C$3", "SUM($A$1:D1)/'My Sheet'!XFD1048576", "IF(A1>\"B2\",C1:D2,Sheet2:Sheet3!E5)",
        "A1:.B2+@C3:D4", "SUM(A:A,$1:$1,B:$C)", "LET(x,A1,x*$B$2)", "{1,2}+A1#"}) {
    const Expr tree = parse(text);
    PrintedCoords coords;
    const std::string printed = print_formula_noting_coords(tree, coords);
    EXPECT_EQ(printed, print_formula(tree)) << text;
    ASSERT_EQ(coords.spans.size(), coords.written.size()) << text;
    EXPECT_EQ(coords.relative_rows || coords.relative_cols, std::string_view(text).find("A:A") != std::string_view::npos)
        << text;
    for (const auto& [rows, cols] : moves) {
      std::string spliced;
      std::size_t copied = 0;
      for (std::size_t i = 0; i < coords.spans.size(); ++i) {
        spliced.append(printed, copied, coords.spans[i].first - copied);
        write_coord_moved(coords.written[i], rows, cols, spliced);
        copied = coords.spans[i].second;
      }
      spliced.append(printed, copied, std::string::npos);
      std::string moved;
      write_formula_moved(tree, rows, cols, moved);
      if (coords.relative_rows || coords.relative_cols) continue;
      EXPECT_EQ(spliced, moved) << text << " moved " << rows << "," << cols;
    }
  }
  std::string corner;
  write_coord_moved(RefCoord{0, 0, false, false}, -1, -1, corner);
  corner += ',';
  write_coord_moved(RefCoord{1048575, 16383, false, true}, 1, 5, corner);
  corner += ',';
  write_coord_moved(RefCoord{3, 2, true, false}, 7, 16383, corner);
  EXPECT_EQ(corner, "XFD1048576,$XFD1,B$4");
}

}  // namespace
}  // namespace printer_test
}  // namespace tabloom::formula
