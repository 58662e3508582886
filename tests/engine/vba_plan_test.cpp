// Worksheet statements, formulas, counted loops and whole procedures of the
// limited VBA subset, read into plans or refused with their exact messages.
#include <gtest/gtest.h>

#include <string>

#include "engine/vba/internal/vba_subset.h"

namespace tabloom::engine {
namespace {

// Flattens one operation into the kind name, a space, the target and, when the payload has
// members, its JSON text. Without members nothing follows the target, which is why `ClearContents
// A1` and `Clear A1:B2` end at the address. The plan strings in the tables below are compared with
// this exact form, so a change to its spacing or order breaks them.
std::string describe(const VbaOperation& op) {
  std::string out = std::string(vba_operation_kind_name(op.kind)) + " " + op.target;
  // The JSON text keeps number kinds apart: a literal 1 appears as `1.0`, while a colour appears
  // as `16711680`. The expected strings therefore pin how the payload stores a number as well as
  // its size.
  if (!op.payload.members().empty()) out += " " + core::json::to_string(op.payload);
  return out;
}

// Parses one worksheet statement on its own, with no Sub around it, and returns either the
// described operation or the parser's message behind `error: `. The shared string form lets one
// table hold accepted and refused statements side by side. `locals` holds the variables the
// statement may read; the default is none.
std::string statement(std::string_view text, const VbaLocals& locals = {}) {
  core::Result<VbaOperation> op = parse_property_assignment(text, locals);
  return op.ok() ? describe(op.value()) : "error: " + op.error();
}

// One table row. `text` is a single statement in the VbaStatement tests and a whole procedure body
// in the loop and planner tests; `expected` is the complete result, message included, never a
// fragment.
struct Case {
  std::string text;
  std::string expected;
};

// Addresses are normalised before they reach the plan: lower case and `$` disappear, and reversed
// corners are sorted, so `D7:B2` becomes `B2:D7`. The operation kind follows from the target's
// size: `B2` gives SetCellValue and `B2:D3` gives FillValue. A range that spans the full width of
// a row is written as the row, so `A1:XFD1` comes out as `1:1`.
TEST(VbaStatement, TargetsAndValues) {
  VbaLocals locals;
  // Gives the arithmetic rows a variable to read. With i = 3, `Cells(i + 1, 2).Value = i * 2`
  // resolves to row 4, column 2 and value 6, hence `SetCellValue B4` with 6.0.
  locals["i"] = core::json::JsonValue(3.0);
  // Relative targets count from the anchor's top-left cell. `Range("B2:C3").Cells(5, 5)` is
  // 1-based and may leave the anchor: row 2 + 4 = 6 and column 2 + 4 = 6 give F6. Offset is
  // 0-based, and its missing column means no shift, so `Offset(1)` from A1 is A2. A missing Resize
  // column keeps the width: B2:C3 resized to 1 row is B2:C2. Only one such step is accepted; after
  // `Offset(1, 0)` the parser wants `Value`, not `Resize`.
  const Case cases[] = {
      {R"(range("b2:d3").Value = 1)", "FillValue B2:D3 {\"value\":1.0}"},
      {R"(Range("$B$2").Value = 1)", "SetCellValue B2 {\"value\":1.0}"},
      {R"(Range("D7:B2").Value2 = True)", "FillValue B2:D7 {\"value\":true}"},
      {R"(Range("Sheet2!A1").Value = 1)", "error: sheet-qualified Range assignments are not supported"},
      {R"(Range("MyName").Value = 1)", "error: Range must contain a local A1 cell or rectangular A1 range"},
      {"Cells(0, 1).Value = 1", "error: Cells row must be between 1 and 1048576"},
      {"Cells(1048576, 16384).Value = 1", "SetCellValue XFD1048576 {\"value\":1.0}"},
      {"Cells(i + 1, 2).Value = i * 2", "SetCellValue B4 {\"value\":6.0}"},
      {R"(Range("A1").Offset(-1, 0).Value = 1)", "error: Range.Offset row result is outside the worksheet"},
      {R"(Range("A1").Offset(0, -1).Value = 1)", "error: Range.Offset column result is outside the worksheet"},
      {R"(Range("A1").Offset(1).Value = 1)", "SetCellValue A2 {\"value\":1.0}"},
      {R"(Range("B2:C3").Resize(1).Value = 1)", "FillValue B2:C2 {\"value\":1.0}"},
      {R"(Range("B2").Resize(0, 1).Value = 1)", "error: Range.Resize dimensions must be positive integers"},
      {R"(Range("B2:C3").Cells(5, 5).Value = 1)", "SetCellValue F6 {\"value\":1.0}"},
      {"Cells(2, 2).Cells(1, 1).Value = 1", "error: Range.Cells relative targets require a Range string anchor"},
      {R"(Range("A:A").Offset(0, 1).Value = 1)", "error: Range.Offset supports only finite cell rectangles"},
      {R"(Range("A1").Offset(1, 0).Resize(2, 2).Value = 1)", "error: expected `Value`"},
      {R"(Range("A1:XFD1").Value = 1)", "FillValue 1:1 {\"value\":1.0}"},
      {R"(Sheets("x").Value = 1)", "error: expected `Cells`"},
      {R"(Range("A1") = 5)", "error: expected `.`"},
      {R"(Range("A1").Text = "x")", "error: expected `Value`"},
      {R"(Range("A1").Value = "=1+1")", "error: formula-like string literals are refused"},
      {R"(Range("A1").Value = "  =A2")", "error: formula-like string literals are refused"},
      {R"(Range("A1").Value = "")", "error: empty-string assignments are not supported"},
      {R"(Range("A1").Value = "+1")", "SetCellValue A1 {\"value\":\"+1\"}"},
      {R"(Range("A1").Value = Empty)", "ClearContents A1"},
      {R"(Range("A1").Value = Empty + 1)", "error: Range.Value Empty assignment cannot be chained"},
      {R"(Range("A1").Value = 1 2)",
       "error: Range.Value supports a scalar literal, an earlier local variable, or bounded numeric arithmetic"},
      {R"(Range("B1").Value = Range("A1").Value)", "CopyCellValue B1 {\"source\":\"A1\"}"},
      {R"(Range("B1:B3").Value = Cells(1, 1).Value)", "FillCopiedValue B1:B3 {\"source\":\"A1\"}"},
      {R"(Range("B1").Value = Range("A1:A2").Value)", "error: Value copy sources must be a single cell"},
      {R"(Range("B1").Value = Range("A1").Value + 1)", "error: Value copy accepts one same-sheet cell source only"},
      {R"(Range("B1").Value = Range("Other!A1").Value)", "error: sheet-qualified Value sources are not supported"},
      {R"(Range("A1:B2").Value = Array(Array(1, 2), Array(3, "x")))",
       "SetValueArray A1:B2 {\"rows\":[[1.0,2.0],[3.0,\"x\"]]}"},
      {R"(Range("A1").Value = Array(Array(1, 2), Array(3, 4)))",
       "error: Range.Value Array assignment must match the target range's row count"},
      {R"(Range("A1:B2").Value = Array(Array(1, 2), Array(3)))",
       "error: Range.Value Array assignment must be rectangular and match the target range's column count"},
      {R"(Range("A1:B1").Value = Array(Array("=1", 2)))",
       "error: Range.Value Array strings must be non-empty, non-formula text within the 16 KiB limit"},
      {R"(Range("A1:B1").Value = Array(Array(1, 2)) + 1)", "error: Range.Value Array assignment cannot be chained"},
      {R"(Range("A1:A2").Value = Array(Array(Array(1))))",
       "error: Range.Value arrays support only a two-dimensional literal matrix"},
      {R"(Range("A1:A2").Value = Array())", "error: empty Range.Value arrays are not supported"},
      {R"(Range("A1:A2").Value = Array(1 2))", "error: Array elements must be comma-separated and enclosed in parentheses"},
      {R"(Range("A1:B1").Value = Array(Array(1, 2,)))", "SetValueArray A1:B1 {\"rows\":[[1.0,2.0]]}"},
  };
  // Since whole messages are compared, a statement that is still refused, but by a different
  // check, fails here too. Close pairs mark the borders: a string whose first non-blank character
  // is `=` is refused while `+1` is kept as text, and `Empty` becomes ClearContents while `""` is
  // refused. An Array literal must match the target's rows and columns; a trailing comma in a row
  // is tolerated, a missing comma is not.
  for (const Case& c : cases) EXPECT_EQ(statement(c.text, locals), c.expected) << c.text;
}

// Formula properties take one string literal that starts with `=`; a leading blank is refused with
// the same message as a missing `=`. For a single cell, FormulaR1C1 is converted to A1 form, so
// `R[-1]C` at B2 becomes B1, and at A1 it is refused because it would point to row 0. For a larger
// range the R1C1 text is kept, as the reference differs from cell to cell. Quoted text such as
// `"RC"` is not converted.
TEST(VbaStatement, Formulas) {
  // One message covers what the formula check refuses by content, here `NOW()`. A formula that
  // does not parse gets a different message that carries the formula parser's own text, as the
  // `=1+` row shows.
  const std::string allow_list =
      "error: Range.Formula supports pure arithmetic/comparison/concatenation, bounded aggregates and lookups, "
      "deterministic date/time, math/rounding, logic, text/Unicode, and information/error functions over same-sheet "
      "references capped at 4096 cells; other calls, names, arrays, and cross-sheet/external references are refused";
  // Rows whose formula ends in a call use the raw string delimiter `v`. Their text contains `)"`,
  // which would end a plain `R"(` literal in the middle of the statement.
  const Case cases[] = {
      {R"v(Range("A1").Formula = "=SUM(B1:B3)")v", "SetCellFormula A1 {\"formula\":\"=SUM(B1:B3)\"}"},
      {R"v(Range("A1").Formula = "SUM(B1:B3)")v",
       "error: Range formula properties require a formula string of at most 8192 characters"},
      {R"(Range("A1").Formula = " =1")",
       "error: Range formula properties require a formula string of at most 8192 characters"},
      {R"(Range("A1").Formula = 5)", "error: Range formula properties must be assigned one literal formula string"},
      {R"(Range("A1").Formula = "=1" & "")",
       "error: Range formula properties accept one literal formula string and cannot be chained"},
      {R"(Range("B2").FormulaR1C1 = "=R[-1]C+1")", "SetCellFormula B2 {\"formula\":\"=B1+1\"}"},
      {R"(Range("B2:B3").FormulaR1C1 = "=R[-1]C+1")", "FillFormulaR1C1 B2:B3 {\"formula\":\"=R[-1]C+1\"}"},
      {R"(Range("A1").FormulaR1C1 = "=R[-1]C")", "error: FormulaR1C1 reference is outside the worksheet: Ref"},
      {R"(Range("B2").FormulaR1C1 = "=""RC"" & RC[1]")", "SetCellFormula B2 {\"formula\":\"=\\\"RC\\\" & C2\"}"},
      {R"(Range("A1:A3").Formula = "=B1")", "FillFormula A1:A3 {\"formula\":\"=B1\"}"},
      {R"(Range("A1:A5000").Formula = "=1")", "error: Formula properties support finite ranges of at most 4096 cells"},
      {R"(Range("A:A").Formula = "=1")", "error: Formula properties support finite ranges of at most 4096 cells"},
      {R"v(Range("A1").Formula = "=NOW()")v", allow_list},
      {R"(Range("A1").Formula = "=1+")", "error: Range.Formula contains invalid formula syntax: " +
                                             std::string("unexpected end of formula")},
  };
  // The 4096-cell limit on the target is separate from the one on references inside the formula:
  // `A1:A5000` is refused although `=1` refers to no cell.
  for (const Case& c : cases) EXPECT_EQ(statement(c.text), c.expected) << c.text;
}

// Calls the formula check directly, so only the formula text decides the verdict. Referenced cells
// are added up over the whole formula: A1:B2048 is 2 x 2048 = 4096 and passes, A1:B2049 is 4098
// and fails, and two ranges of 4000 and 97 cells fail together at 4097.
TEST(VbaStatement, FormulaAllowList) {
  // Holds only a verdict. The wording of the refusal is compared in the Formulas test above.
  struct Check {
    const char* formula;
    bool ok;
  };
  // A range is accepted only as a direct argument of a function that takes ranges: bare `=A1:A3`,
  // the bracketed `(A1:A3)`, the product `A1:A3*2` and `ABS(A1:A3)` fail, while `ABS(A1)` passes.
  // Function names ignore case and may carry the `_xlfn.` prefix. The error literal `#N/A` is
  // refused though the call `NA()` is allowed, and an empty argument as in `SUM(A1,)` is refused.
  const Check checks[] = {
      {"=SUM(A1:B2048)", true},       {"=SUM(A1:B2049)", false},
      {"=SUM(A1:A4000)+SUM(B1:B97)", false}, {"=A1:A3", false},
      {"=SUM((A1:A3))", false},        {"=SUM(A1:A3*2)", false},
      {"=ABS(A1:A3)", false},          {"=ABS(A1)", true},
      {"=Sheet2!A1", false},           {"=A:A", false},
      {"=1:1", false},                 {"=SUM(A:A)", false},
      {"=sum(a1, 2)", true},           {"=_xlfn.XLOOKUP(A1, B1:B9, C1:C9)", true},
      {"=NOW()", false},               {"=INDIRECT(B1)", false},
      {"=MyName+1", false},            {"={1,2}", false},
      {"=#N/A", false},                {"=NA()", true},
      {"=-A1%", true},                 {"=@A1", false},
      {"=IF(A1>0, 1, 2)", true},       {"=SUM(A1,)", false},
  };
  // Prints the formula on a mismatch, because the two booleans alone would not tell which row
  // failed.
  for (const Check& c : checks) EXPECT_EQ(validate_vba_formula(c.formula).ok(), c.ok) << c.formula;
}

// A plain colour number has red in its low byte, while the payload has red in the high byte. So
// 65535, which is red 255, green 255 and blue 0, is stored as 255 x 65536 + 255 x 256 = 16776960.
// `RGB(1, 2, 3)` is stored as 65536 + 512 + 3 = 66051. The highest plain number accepted is
// 16777215.
TEST(VbaStatement, FormattingClearingRowsAndColumns) {
  // Several spellings may lead to one payload: `xlVertical`, -4166 and 255 all give the angle 255,
  // which is the one exception to the range of -90 to 90, so 91 is refused. Sizes must fall on
  // half points: 10.5 passes, 10.25 does not. Blank text is judged per property: three blanks are
  // refused as a font name, but a single blank is a valid number format.
  const Case cases[] = {
      {R"(Range("A1:B2").Font.Bold = True)", "FontBold A1:B2 {\"on\":true}"},
      {R"(Range("A1").Font.Bold = 1)", "error: Font.Bold must be assigned the literal True or False"},
      {R"(Range("A1").Font.Bold = True And False)", "error: Font.Bold accepts only the literal True or False and cannot be chained"},
      {R"(Range("A1").Font.Size = 10.5)", "FontSize A1 {\"size\":10.5}"},
      {R"(Range("A1").Font.Size = 10.25)", "error: Font.Size must be between 1 and 409 in half-point increments"},
      {R"(Range("A1").Font.Size = 0.5)", "error: Font.Size must be between 1 and 409 in half-point increments"},
      {R"(Range("A1").Font.Size = "12")", "error: Font.Size must be assigned a numeric literal"},
      {R"(Range("A1").Font.Name = "   ")",
       "error: Font.Name must be a non-empty string of at most 255 bytes without control characters"},
      {R"(Range("A1").NumberFormat = " ")", "NumberFormat A1 {\"code\":\" \"}"},
      {R"(Range("A1").Font.FontStyle = "bold italic")", "FontStyle A1 {\"bold\":true,\"italic\":true}"},
      {R"(Range("A1").Font.FontStyle = "bold  italic")",
       "error: Font.FontStyle accepts only Regular, Bold, Italic, or Bold Italic string literals"},
      {R"(Range("A1").Font.Underline = -4119)", "FontUnderline A1 {\"on\":true,\"style\":\"double\"}"},
      {R"(Range("A1").Font.Underline = False)", "FontUnderline A1 {\"on\":false,\"style\":\"single\"}"},
      {R"(Range("A1").Font.Underline = 3)",
       "error: Font.Underline accepts only True, False, or a documented XlUnderlineStyle integer literal"},
      {R"(Range("A1").Font.Shadow = True)", "error: expected `Size`"},
      {R"(Range("A1").HorizontalAlignment = xlHAlignCenter)", "HorizontalAlignment A1 {\"alignment\":\"center\"}"},
      {R"(Range("A1").HorizontalAlignment = -4108)", "HorizontalAlignment A1 {\"alignment\":\"center\"}"},
      {R"(Range("A1").HorizontalAlignment = "center")",
       "error: HorizontalAlignment accepts only the supported XlHAlign constants or their integer values"},
      {R"(Range("A1").VerticalAlignment = xlVAlignBottom)", "VerticalAlignment A1 {\"alignment\":\"bottom\"}"},
      {R"(Range("A1").Orientation = xlVertical)", "Orientation A1 {\"angle\":255.0}"},
      {R"(Range("A1").Orientation = -4166)", "Orientation A1 {\"angle\":255.0}"},
      {R"(Range("A1").Orientation = 255)", "Orientation A1 {\"angle\":255.0}"},
      {R"(Range("A1").Orientation = 91)", "error: Orientation numeric angles must be between -90 and 90 degrees"},
      {R"(Range("A1").Interior.Color = RGB(255, 0, 0))", "InteriorColor A1 {\"rgb\":16711680}"},
      {R"(Range("A1").Interior.Color = rgb ( 1 , 2 , 3 ))", "InteriorColor A1 {\"rgb\":66051}"},
      {R"(Range("A1").Font.Color = 65535)", "FontColor A1 {\"rgb\":16776960}"},
      {R"(Range("A:A").Interior.Color = 255)",
       "error: Interior.Color supports only finite cell rectangles, not entire rows or columns"},
      {R"(Range("A1").Interior.ColorIndex = 3)", "error: expected `Color`"},
      {R"(Range("A1").Interior.Color = 16777216)",
       "error: Interior.Color must be an integer RGB value from 0 through 16777215"},
      {R"(Range("A1").Font.Color = True)",
       "error: Font.Color must be assigned a numeric RGB literal or RGB(byte, byte, byte)"},
      {R"(Range("A1").Interior.Color = RGB(256, 0, 0))", "error: RGB components must be integer literals from 0 through 255"},
      {R"(Range("A1").Interior.Color = RGB("1", 0, 0))", "error: RGB components must be numeric byte literals"},
      {R"(Range("A1").Interior.Color = RGB(1, 2))", "error: expected `,`"},
      {R"(Range("A1").Interior.Color = RGB(1, 2, 3, 4))", "error: expected `)`"},
      {R"(Range("A1:A5000").ClearContents)", "error: ClearContents supports finite rectangles of at most 4096 cells"},
      {R"(Range("A1").ClearContents())", "error: ClearContents takes no arguments and cannot be chained"},
      {R"(Range("A1:B2").Clear)", "Clear A1:B2"},
      {R"(Range("2:4").Hidden = True)", "Hidden 2:4 {\"hidden\":true,\"rows\":true}"},
      {R"(Range("B:D").Hidden = False)", "Hidden B:D {\"hidden\":false,\"rows\":false}"},
      {R"(Range("A1").Hidden = True)",
       "error: Range.Hidden requires an entire row range (such as 2:4) or entire column range (such as B:D)"},
      {R"(Range("1:5000").Hidden = True)", "error: Range.Hidden supports at most 4096 rows or columns per assignment"},
      {R"(Range("A:A").RowHeight = 20)",
       "error: Range.RowHeight cannot target an entire column or worksheet; use a bounded range of at most 4,096 rows"},
      {R"(Range("3:3").RowHeight = 20)", "RowHeight 3:3 {\"height\":20.0}"},
      {R"(Range("B3:C4").RowHeight = 0)", "RowHeight B3:C4 {\"height\":0.0}"},
      {R"(Range("A1").RowHeight = 410)", "error: Range.RowHeight must be between 0 and 409 points"},
      {R"(Range("1:1").ColumnWidth = 10)", "error: Range.ColumnWidth supports at most 4096 columns per assignment"},
      {R"(Range("C1").ColumnWidth = 255)", "ColumnWidth C1 {\"width\":255.0}"},
      {R"(Range("A1").WrapText = 1)", "error: WrapText accepts only the literal True or False"},
  };
  // Row and column properties limit the rows or columns they touch, not the cells. `3:3` is one
  // row and may get a height, whereas `1:1` is refused for ColumnWidth because it crosses 16384
  // columns. Hidden needs whole rows or whole columns, and the payload's `rows` flag records which
  // of the two was meant.
  for (const Case& c : cases) EXPECT_EQ(statement(c.text), c.expected) << c.text;
}

// Runs a body through the whole planner and joins the resulting operations with `; `, or returns
// the refusal behind `error: `. The procedure is asked for as `go` while the default header says
// `Go`, so each use also relies on names being matched without regard to case.
std::string plan_of(std::string_view body, std::string_view header = "Sub Go()") {
  const std::string source = std::string(header) + "\n" + std::string(body) + "\nEnd Sub\n";
  core::Result<VbaPlan> plan = run_vba_procedure(source, "go");
  if (!plan.ok()) return "error: " + plan.error();
  std::string out;
  for (const VbaOperation& op : plan.value()) {
    // The separator goes in only once something has been written, so a plan with one operation
    // reads exactly like the output of `describe`.
    if (!out.empty()) out += "; ";
    out += describe(op);
  }
  return out;
}

// Loops are unrolled as source text before planning. Each pass becomes an assignment to the
// counter followed by a copy of the body with its indentation, and the For and Next lines vanish.
TEST(VbaLoops, Expansion) {
  core::Result<std::optional<std::string>> expanded =
      expand_counted_loops("Sub Go()\nDim i\nFor i = 1 To 3\n  Cells(i, 1).Value = i\nNext i\nEnd Sub", "Go");
  ASSERT_TRUE(expanded.ok()) << expanded.error();
  // The closing `i = 4` has no body after it. It leaves the counter one step past the bound, as
  // VBA does, so that statements after the loop read the right value.
  EXPECT_EQ(expanded.value(), std::optional<std::string>("Sub Go()\nDim i\ni = 1\n  Cells(i, 1).Value = i\ni = 2\n  "
                                                         "Cells(i, 1).Value = i\ni = 3\n  Cells(i, 1).Value = i\ni = 4\nEnd Sub"));
  // The counter is not declared here, so a `Dim` line is added; without it the planner would
  // refuse the assignments. The end value is inclusive and steps may be fractions: 0.5, -0.25 and
  // -1 are run, and -1.75 is the value left behind.
  core::Result<std::optional<std::string>> declared =
      expand_counted_loops("Sub Go()\nFor k = 0.5 To -1 Step -0.75\nNext\nEnd Sub", "Go");
  ASSERT_TRUE(declared.ok()) << declared.error();
  EXPECT_EQ(declared.value(), std::optional<std::string>("Sub Go()\nDim k As Variant\nk = 0.5\nk = -0.25\nk = -1\nk = -1.75\nEnd Sub"));
  // A procedure without loops is a success that holds no text. Callers have to tell three outcomes
  // apart: an error, nothing to expand, and an expanded source.
  core::Result<std::optional<std::string>> none = expand_counted_loops("Sub Go()\nEnd Sub", "Go");
  ASSERT_TRUE(none.ok());
  // Tests whether the optional holds anything; an empty string inside it would count as true and
  // fail here.
  EXPECT_FALSE(none.value());
}

// The limits guard the size after unrolling: 256 passes for one loop, 512 for the procedure, 2000
// lines and 4 levels of nesting. Rows at a limit stand beside rows just above it.
TEST(VbaLoops, PlansAndRefusals) {
  // The longest loop allowed. Two of them use up exactly 512 passes and are accepted, with i
  // ending at 257; a third loop with a single pass is then refused.
  const std::string loop256 = "For i = 1 To 256\nNext";
  // Three comment lines make each pass four lines long, so one loop unrolls to 4 x 256 + 1 = 1025
  // lines and two to 2050. The passes stay at 512, which means that only the line limit can refuse
  // this source. It also shows that comments in a body are counted.
  const std::string wide256 = "For i = 1 To 256\n'a\n'b\n'c\nNext";
  // What the counter holds afterwards matters as much as the cells written. `3 To 1` never runs
  // its body and leaves i at 3, and `Exit For` in the first pass leaves i at 1 instead of stepping
  // to 2. In the nested case the last inner loop runs to 20, so j ends at 21.
  const Case cases[] = {
      {"For i = 1 To 3\nCells(i, 2).Value = i * 10\nNext i",
       "SetCellValue B1 {\"value\":10.0}; SetCellValue B2 {\"value\":20.0}; SetCellValue B3 {\"value\":30.0}"},
      {"For i = 3 To 1\nCells(i, 2).Value = 1\nNext\nCells(i, 1).Value = i", "SetCellValue A3 {\"value\":3.0}"},
      {"For i = 1 To 2 Step 0\nNext", "error: unsupported VBA For at line 2: For Step cannot be zero"},
      {"For i = 1 To 257\nNext", "error: For loop exceeds the 256-iteration limit"},
      {loop256 + "\n" + loop256 + "\nCells(1, 1).Value = i", "SetCellValue A1 {\"value\":257.0}"},
      {loop256 + "\n" + loop256 + "\nFor j = 1 To 1\nNext",
       "error: expanded VBA loops exceed the 512-iteration procedure limit"},
      {wide256 + "\n" + wide256, "error: expanded VBA procedure exceeds the 2000-line execution limit"},
      {"For i = 1 To 20\nFor j = 1 To i\nNext j\nNext i\nCells(1, 1).Value = j", "SetCellValue A1 {\"value\":21.0}"},
      {"For a = 1 To 1\nFor b = 1 To 1\nFor c = 1 To 1\nFor d = 1 To 1\nFor e = 1 To 1\nNext\nNext\nNext\nNext\nNext",
       "error: For nesting exceeds the 4-level limit"},
      {"For i = 1 To 2\nNext j", "error: Next `j` does not match For `i`"},
      {"For i = 1 To 2\nNext I\nCells(1, 1).Value = i", "SetCellValue A1 {\"value\":3.0}"},
      {"For i = 1 To 2\ni = 5\nNext", "error: For body cannot assign to its control variable `i`"},
      {"Dim x\nFor i = 1 To 2\nIf x Then i = 5\nNext", "error: For body cannot assign to its control variable `i`"},
      {"Dim x\nFor i = 1 To 2\nIf x Then Exit For\nNext",
       "error: conditional Exit For and Exit Sub are not supported inside counted loops (line 4)"},
      {"For i = 1 To 2\nExit For\nCells(1, 1).Value = 1\nNext",
       "error: Exit For must be the last executable statement before Next in this subset"},
      {"For i = 1 To 5\nCells(i, 1).Value = i\nExit For\nNext\nCells(2, 2).Value = i",
       "SetCellValue A1 {\"value\":1.0}; SetCellValue B2 {\"value\":1.0}"},
      {"For i = 1 To 2\nCells(i, 1).Value = _\n 1\nNext",
       "error: line continuations inside counted For loops are not supported (line 3)"},
      {"For i = 1 To 2\nCells(i, 1).Value = 1: Cells(i, 2).Value = 2\nNext",
       "error: colon-separated statements inside counted For loops are not supported (line 3)"},
      {"For i = 1 To 2\nDim i\nNext", "error: For counter `i` must be declared before its first loop use"},
      {"Dim n\nn = 3\nFor i = 1 To n\nNext", "error: unsupported VBA For at line 4: For bounds and Step must be bounded "
                                             "arithmetic over finite numeric literals or earlier numeric Const values"},
      {"Const n = 2\nFor i = 1 To n\nCells(i, 1).Value = 1\nNext",
       "SetCellValue A1 {\"value\":1.0}; SetCellValue A2 {\"value\":1.0}"},
      {"Next", "error: Next at line 2 has no matching For"},
      {"For i = 1 To 2", "error: For `i` is missing its matching Next"},
      {"Dim x\nConst c = CStr(x)", "error: unsupported VBA Const at line 3: Const supports a scalar literal, an earlier "
                                   "local variable, or a bounded numeric arithmetic expression"},
  };
  // Bounds may come from literals or an earlier Const, but not from a Dim variable, even one set
  // to 3 on the line before. A body may not assign its own counter, not even behind an inline If,
  // and `Next I` matches `For i` because case is ignored.
  for (const Case& c : cases) EXPECT_EQ(plan_of(c.text), c.expected) << c.text;
}

// Conditions are decided while planning, and only the chosen branch adds operations. Both branches
// still count towards the limits: 3000 bold cells under If and 3000 under Else are refused at
// 4096, although just one branch could run. When no branch is chosen and nothing else is assigned,
// the procedure is refused for having no assignments.
TEST(VbaPlanner, Procedures) {
  // Inside With, a leading dot stands for the block's range, whose address is trimmed and put in
  // upper case. For B2:C3, `.Cells(2, 1)` is B3 and `.Offset(1, 1)` is C3:D4. Colons split a line
  // into statements: one after the last statement is refused, and an inline If is accepted only at
  // the end of the line.
  const Case cases[] = {
      {"Dim x\nx = 1: Cells(1, 1).Value = x", "SetCellValue A1 {\"value\":1.0}"},
      {"Dim x\nx = 1: Cells(1, 1).Value = x:", "error: unsupported statement at line 3: empty colon-delimited statement"},
      {"x = 1: Cells(1, 1).Value = x",
       "error: unsupported statement at line 2: `x` must be declared with Dim or Const before assignment"},
      {"Dim x\nCells(1, 1).Value = x",
       "error: unsupported statement at line 3: Range.Value supports a scalar literal, an earlier local variable, or "
       "bounded numeric arithmetic"},
      {"Dim flag\nflag = True\nIf flag Then Cells(1, 1).Value = 1 Else Cells(2, 1).Value = 2",
       "SetCellValue A1 {\"value\":1.0}"},
      {"Dim flag\nflag = False\nIf flag Then\nCells(1, 1).Value = 1\nElseIf Not flag Then\nCells(2, 1).Value = 2\nElse\n"
       "Cells(3, 1).Value = 3\nEnd If",
       "SetCellValue A2 {\"value\":2.0}"},
      {"Dim flag\nflag = False\nIf flag Then\nRange(\"A1:A3000\").Font.Bold = True\nElse\n"
       "Range(\"B1:B3000\").Font.Bold = True\nEnd If",
       "error: VBA procedure exceeds the 4096-cell Font.Bold execution limit"},
      {"Dim flag\nflag = False\nIf flag Then Cells(1, 1).Value = 1",
       "error: selected Sub has no supported literal cell assignments"},
      {"With Range(\" b2:c3 \")\n.Value = 1 : .Cells(2, 1).Font.Bold = True\n.Offset(1, 1).Value = 2\nEnd With",
       "FillValue B2:C3 {\"value\":1.0}; FontBold B3 {\"on\":true}; FillValue C3:D4 {\"value\":2.0}"},
      {"Dim x\nWith Range(\"A1\")\nx = 1\nEnd With",
       "error: unsupported statement at line 4: With members must be supported dot-prefixed worksheet assignments"},
      {"With Range(\"A:A\")\nEnd With", "error: unsupported With at line 2: With supports only finite cell rectangles"},
      {"With Range(\"A1\")\nWith Range(\"B1\")", "error: nested With blocks are not supported (line 3)"},
      {"Dim f\nf = True\nIf f Then\nWith Range(\"A1\")",
       "error: With blocks inside conditional blocks are not supported (line 5)"},
      {"With Range(\"A1\")\nIf 1 = 1 Then", "error: unsupported statement at line 3: If comparisons require at least one "
                                            "initialized local variable"},
      {"Dim f\nf = True\nWith Range(\"A1\")\nIf f Then", "error: conditional blocks inside With are not supported (line 5)"},
      {"Dim f\nf = True\nIf f Then\nDim y", "error: unsupported statement at line 5: local declarations and assignments "
                                             "inside a block If are not supported"},
      {"Cells(1, 1).Value = _\n  5", "SetCellValue A1 {\"value\":5.0}"},
      {"Cells(1, 1).Value = _\n\n5",
       "error: VBA line continuation at line 3 is followed by a blank or comment line"},
      {"Dim f\nf = True\nIf f Then\nCells(1, 1).Value = _\nEnd If",
       "error: VBA line continuation before line 6 has no continued statement"},
      {"Cells(1, 1).Value = 1\nExit Sub\n' done\n", "SetCellValue A1 {\"value\":1.0}"},
      {"Cells(1, 1).Value = 1\nExit Sub\nCells(2, 1).Value = 1",
       "error: Exit Sub at line 4 must be the last executable statement before End Sub"},
      {"Else", "error: unsupported statement at line 2: Else has no matching block If"},
      {"Dim f\nf = True\nIf f Then\nIf f Then", "error: unsupported statement at line 5: nested block If statements are "
                                                 "not supported"},
      {"Dim f\nf = True\nIf f Then Dim y", "error: unsupported statement at line 4: inline If must contain a cell assignment"},
      {"Dim f\nf = True\nIf f Then Cells(1, 1).Value = 1: Cells(2, 1).Value = 2",
       "error: unsupported statement at line 4: an inline If must be the last colon-delimited statement on its line"},
      {"Cells(1, 1).Value = 1\nDim f\nf = True\nCells(2, 1).Value = 2: If f Then Cells(3, 1).Value = 3",
       "SetCellValue A1 {\"value\":1.0}; SetCellValue A2 {\"value\":2.0}; SetCellValue A3 {\"value\":3.0}"},
      {"Dim f\nf = True\nIf f Then Dim g", "error: unsupported statement at line 4: inline If must contain a cell "
                                             "assignment"},
      {"Range(\"A1\").Value = 1", "SetCellValue A1 {\"value\":1.0}"},
  };
  // Several bodies stop in the middle of an open With or If. Their expected message names the
  // inner statement, so that refusal has to come before the complaint about the missing end. After
  // `Exit Sub` a comment may follow, but no further statement.
  for (const Case& c : cases) EXPECT_EQ(plan_of(c.text), c.expected) << c.text;
}

// Case and a blank before the parentheses do not matter in a header. A header with parameters is
// found and then refused, whereas `Public Static Sub` is not recognised as a header at all and
// ends in the message that no such Sub exists.
TEST(VbaPlanner, HeadersAndLimits) {
  EXPECT_EQ(plan_of("Cells(1, 1).Value = 1", "sub GO ()"), "SetCellValue A1 {\"value\":1.0}");
  EXPECT_EQ(plan_of("Cells(1, 1).Value = 1", "Private Sub Go(x)"), "error: the selected Sub must have no parameters");
  EXPECT_EQ(plan_of("Cells(1, 1).Value = 1", "Public Static Sub Go()"), "error: no Sub named `go` was found");
  // The body closes the first Sub and opens a second with the same name, which `plan_of` then
  // closes. Both are complete, so the duplicate name is the only thing left to refuse.
  EXPECT_EQ(plan_of("Cells(1, 1).Value = 1\nEnd Sub\nSub Go()"), "error: duplicate procedure name; the target is ambiguous");
  // Calls the planner directly, because `plan_of` would add the `End Sub` whose absence is tested.
  EXPECT_EQ(run_vba_procedure("Sub Go()\nCells(1, 1).Value = 1\n", "Go").error(), "selected Sub is missing End Sub");
  EXPECT_EQ(run_vba_procedure("Sub Go()\nCells(1, 1).Value = _\n", "Go").error(),
            "VBA line continuation at line 2 has no following statement");

  // Each statement formats the same single cell. That keeps the source at 257 cells and far below
  // 2000 lines, so only the limit of 256 assignments can be the one that refuses it.
  std::string many;
  for (int i = 0; i < 257; ++i) many += "Cells(1, 1).Font.Bold = True\n";
  EXPECT_EQ(plan_of(many), "error: VBA procedure exceeds the 256-assignment execution limit");

  // The admission limits count the whole module.
  std::string source = "Sub Go()\nCells(1, 1).Value = 1\nEnd Sub\n";
  // Fills the module with blanks after `End Sub` to exactly 65536 bytes, which is the last
  // accepted size. Text outside the procedure counts as well, so one more blank is refused.
  std::string padded = source + std::string(65536 - source.size(), ' ');
  // The second run in the message is evaluated only when the check fails, so `error()` is not read
  // from a successful result.
  EXPECT_TRUE(run_vba_procedure(padded, "Go").ok()) << run_vba_procedure(padded, "Go").error();
  EXPECT_EQ(run_vba_procedure(padded + " ", "Go").error(), "VBA procedure source exceeds the 64 KiB execution limit");
  // Lets the planner's own line splitter decide when 2000 lines are reached, so the test need not
  // know how a final line break is counted. The comment lines add about 4 KB, which keeps the size
  // limit out of play. The next added line is refused.
  std::string lines = source;
  while (split_vba_lines(lines).size() < 2000) lines += "'\n";
  EXPECT_TRUE(run_vba_procedure(lines, "Go").ok());
  EXPECT_EQ(run_vba_procedure(lines + "'\n", "Go").error(), "VBA module exceeds the 2000-line execution limit");
}

}  // namespace
}  // namespace tabloom::engine
