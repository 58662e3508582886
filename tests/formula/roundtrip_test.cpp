// Round trips of formula text: whatever the parser builds, the printer writes
// as text that parses back to the same tree and prints the same again.
// Checked over a hand-collected list and a few thousand formulas from a small
// deterministic generator over the grammar.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formula/parser.h"
#include "formula/printer.h"

namespace tabloom::formula {
namespace roundtrip_test {
namespace {

// Parses `source`; when it parses, checks parse(print(tree)) == tree and that
// printing is stable. Returns whether the source parsed.
bool check_round_trip(const std::string& source) {
  // A source the parser refuses ends here with false and records no failure. HandCollected turns
  // that false into an error, while the two random tests only leave the text uncounted.
  auto first = parse_formula(source);
  if (!first) return false;
  std::string printed = print_formula(*first);
  auto second = parse_formula(printed);
  // The function returns bool, so ASSERT_TRUE, which returns void on failure, cannot be used.
  // EXPECT_TRUE records the failure and the next line leaves by hand.
  EXPECT_TRUE(second.ok()) << "source: " << source << "\nprinted: " << printed << "\nerror: "
                           << (second ? "" : second.error().message);
  // Without a second tree there is nothing to dereference below. The result is still true because
  // it only says whether the source parsed; the broken round trip is already recorded.
  if (!second) return true;
  // Comparing trees catches what comparing texts would miss. A printer that wrote (1+2)*3 as 1+2*3
  // would print that same text again on the second pass, yet the trees differ.
  EXPECT_TRUE(*second == *first) << "source: " << source << "\nprinted: " << printed << "\nreprinted: "
                                 << print_formula(*second);
  // The second print is compared with the first, not with the source, because a source may use
  // another spelling of the same tree, such as 1E+20 against 1e20 or a lower-case function name.
  EXPECT_EQ(print_formula(*second), printed) << "source: " << source;
  return true;
}

// Each source here has to parse, so a refusal is a failure and not a skip. The rows group related
// edge cases: quoted sheet names, table references with escapes, number extremes, arrays, ranges
// with dots beside the colon, and the _xlfn and _xleta spellings.
TEST(FormulaRoundTrip, HandCollected) {
  const char* cases[] = {
      "=SUM(A1:B2, 'My Sheet'!C3)*2",
      "=A1:'Sheet2'!B2",
      "=Sheet1!A1:'Sheet1'!B2",
      "=A1.:'Sheet2'!B2",
      "=(A1):.Sheet2!B2",
      "=x:'Jan:Mar'!B2",
      "='.5a'!A1+'TRUE'!B1+'A1'!C1+R1C1!D1+'It''s'!E1+'Sheet 1'!F1+'2024'!G1",
      "='Jan 1:Mar'!A1+Jan:Mar!A1",
      "='[Book1]Sheet1'!A1",
      "='My Sheet'!Total",
      "='a!b'!x",
      "=''!x",
      "=Table1[Col]+Table1[[#Headers],[A]:[B]]+[@Price]+Table1[@[Unit Price]]+Table1[#All]",
      "=Table1[[#This Row],[x'#y]]+Table1['@x]+Table1[[@x]]+Table1[[ lead]]+Table1[[]]",
      "=Table1[[#Headers],[#This Row],[Col]]+Table1[[#This Row],[#This Row]]+Table1[[#This Row],[]]",
      "=Table1[@[x'[1']]]+Table1[@'@x]+Table1[[#This Row],Price]",
      "=1e15+1E+20+0.1+.5+123456789012345678901234+0.000000000001234",
      "=1.7976931348623157e308+2.2250738585072014E-308+4.9e-324",
      "={1,-2;+3,TRUE}+{\"a\"\"b\",#N/A;-0,FALSE}",
      "=\"\"&\"a\"\"b\"&\"é\"",
      "=-2^2+2^-1+-5%+@A1%+2^50%",
      "=A1:B2:C3+A1:3+(A:3)",
      "=$A:$C+3:1+$1:3+A1:B2 B2:C3",
      "=SUM((A1,B1),(A1:B2 B1:C3))",
      "=(A1,B1%)+(A1 B1)%",
      "=IF(A1,,2)+F(,)+F(1,)+F()",
      "=LAMBDA(x,x+1)(2)+(A1)(2)+F(1)(2)(3)",
      "=LET(x,1,y,x+1,LAMBDA(a,b,a*b)(x,y))",
      "=A1.:.B5+A1:.B5+A1.:B5+1:.5+1.:5+1.:.5+A.:C+$A:.$C",
      "=A1.:B1.:C1.:D1",
      "=_xlfn._TRO_ALL(A1)+_xlfn._TRO_LEADING(x:B1)+_xlfn._TRO_TRAILING(A1:'S'!B2)",
      "=_xlfn._TRO_LEADING(_xlfn.SINGLE(A1):B1)+_xlfn._TRO_ALL(1:A1)+_xlfn._TRO_LEADING(1:3:A1)",
      "=_xlfn._TRO_TRAILING(TRUE:A1)+_xlfn._TRO_ALL(A1:-B1)+_xlfn._TRO_LEADING(A1%:B1)",
      "=_xlfn.SINGLE(A1):B1+_xlfn.SINGLE(A1:A3)+_xlfn.SINGLE(-A1)%+_xlfn.SINGLE(A1+1)",
      "=A1:_xlfn.ANCHORARRAY(B1)+_xlfn.ANCHORARRAY(B2)+_xlfn.ANCHORARRAY(B2:C3)+B2#",
      "=A1:_xlfn._TRO_LEADING(B1:C1)+_xlfn._TRO_LEADING((A1):B1):C1",
      "=_xleta.A1+_xleta.TRUE+_xleta.1X+_xleta.+_xleta._xleta.q+_xleta..5",
      "=_xleta.A:_xleta.C+_xleta.$5:3+_xleta.A.:B1+A1:_xleta..X+Sheet1!A:_xleta.C",
      "=Sheet1!A:_xleta.A .:1e3^-C_xleta.B1",
      "=BYROW(A1:B2,_xleta.SUM)",
      "=_xlfn._xlfn.x(1)+_xlfn._xlws.sort(A1:A3)+_xludf.mine(1)+_xlws._xlws.y()",
      "=A1(2)+TRUE()+R1C1+Año+Data.2024+_foo\\bar?",
      "=1<>2<=3>=4=5&\"x\"",
      "=A1 #REF!+Sheet1!#REF!",
      "=#NULL!+#DIV/0!+#VALUE!+#REF!+#NAME?+#NUM!+#N/A+#GETTING_DATA+#SPILL!+#CALC!",
  };
  for (const char* source : cases) {
    // GoogleTest builds the streamed message only when the expectation fails, so error() is asked
    // for only when check_round_trip has returned false for this source.
    EXPECT_TRUE(check_round_trip(source)) << "does not parse: " << source << ": "
                                          << parse_formula(source).error().message;
  }
}

// A small random generator over the formula grammar. Many of its texts are
// not formulas (the grammar below is looser than the parser); those are
// skipped and only counted.
class Generator {
 public:
  // The same seed repeats the same run with one toolchain. The formulas may differ between
  // standard libraries, because uniform_int_distribution may map the engine's output differently,
  // so a failing index is only meaningful on the platform that reported it.
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  std::string formula() { return "=" + expr(4); }

 private:
  // n must be at least 1, since n - 1 wraps around for 0. The result lies in 0 to n - 1 and can
  // index a list of n entries directly.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  // pick(100) gives 0 to 99, so chance(80) is true for the 80 values 0 to 79.
  bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }
  // N is deduced from the array, so an option can be added to any list below without a count to
  // update.
  template <std::size_t N>
  std::string one_of(const char* const (&options)[N]) {
    return options[pick(N)];
  }

  // Each nested call passes a smaller depth and primary() takes none, so the recursion ends.
  // Operands are joined without added parentheses, so the parsed tree need not follow the nesting
  // of these calls. C++ leaves open which operand of + draws first, so another compiler may build
  // other texts from the same seed.
  std::string expr(int depth) {
    if (depth <= 0) return primary();
    switch (pick(12)) {
      case 0:
      case 1: {
        static const char* const kOps[] = {"+", "-", "*", "/", "^", "&", "=", "<>", "<", ">", "<=", ">=", ":", " "};
        return expr(depth - 1) + one_of(kOps) + expr(depth - 1);
      }
      case 2: {
        static const char* const kPrefix[] = {"-", "+", "@", "--"};
        return one_of(kPrefix) + expr(depth - 1);
      }
      case 3: return expr(depth - 1) + (chance(80) ? "%" : "%%");
      // A comma directly inside parentheses is the union operator, as in (A1,B1), and not an
      // argument separator.
      case 4: return "(" + expr(depth - 1) + (chance(40) ? "," + expr(depth - 1) : "") + ")";
      case 5: return call(depth);
      case 6: return lambda_or_let(depth);
      case 7: return trim_range();
      case 8: return file_form(depth);
      default: return primary();
    }
  }

  // Between 0 and 3 arguments are written, each left empty with a 15 percent chance. Three
  // arguments with the middle one empty give F(1,,2), and a single empty one gives the same text
  // as no arguments, F().
  std::string call(int depth) {
    static const char* const kNames[] = {"SUM", "if", "Max", "F", "A1", "_xlfn.XLOOKUP", "_xlws.sort", "_xludf.mine"};
    std::string out = one_of(kNames) + "(";
    std::size_t n = pick(4);
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) out += ",";
      if (!chance(15)) out += expr(depth - 1);
    }
    out += ")";
    // A second argument list calls the result of the first call, as in F(1)(2).
    if (chance(10)) out += "(" + expr(depth - 1) + ")";
    return out;
  }

  // The bound names are x and y, and primary() can also produce x, so nested expressions sometimes
  // refer to the binding around them.
  std::string lambda_or_let(int depth) {
    switch (pick(3)) {
      case 0: return "LET(x," + expr(depth - 1) + ",y,x+1," + expr(depth - 1) + ")";
      case 1: return "LAMBDA(x,y,x*y+" + expr(depth - 1) + ")(" + expr(depth - 1) + ",2)";
      default: return "BYROW(A1:B2,LAMBDA(r,SUM(r)))(1)";
    }
  }

  // One to three links join two to four cells, for example A1.:B$2:.Z99. The chain is built before
  // the two chance draws that may replace it with a row or column range, so its draws are used up
  // either way. Moving them would change the formulas that follow for the same seed.
  std::string trim_range() {
    static const char* const kTrim[] = {".:", ":.", ".:."};
    std::string out = cell(false);
    std::size_t links = 1 + pick(3);
    for (std::size_t i = 0; i < links; ++i) out += one_of(kTrim) + cell(false);
    if (chance(20)) return "1" + one_of(kTrim) + "5";
    if (chance(20)) return "A" + one_of(kTrim) + "$C";
    return out;
  }

  std::string file_form(int depth) {
    switch (pick(6)) {
      case 0: return "_xlfn.SINGLE(" + expr(depth - 1) + ")";
      case 1: return "_xlfn.ANCHORARRAY(" + cell(true) + ")";
      // Half the time no colon is added around the inner expression, so these wrappers are also
      // tried on arguments that are not ranges.
      case 2: {
        static const char* const kTro[] = {"_xlfn._TRO_LEADING(", "_xlfn._TRO_TRAILING(", "_xlfn._TRO_ALL("};
        return one_of(kTro) + expr(depth - 1) + (chance(50) ? ":" + expr(depth - 1) : "") + ")";
      }
      case 3: {
        static const char* const kNames[] = {"A1", "TRUE", "SUM", "A", "C", "$5", "3", ".X", "x.", "A.", "_xleta.q"};
        return "_xleta." + one_of(kNames);
      }
      case 4: return "_xlfn._xlfn.f(" + expr(depth - 1) + ")";
      default: return cell(true) + "#";
    }
  }

  // Each entry carries its own exclamation mark, so callers put the result straight in front of a
  // cell, range or name.
  std::string sheet() {
    static const char* const kSheets[] = {"Sheet1!",      "'My Sheet'!", "'It''s'!",  "'.5a'!",   "'TRUE'!",
                                          "'A1'!",        "R1C1!",       "Año!",      "'2024'!",  "Jan:Mar!",
                                          "'Jan 1:Mar'!", "''!",         "Data.2024!", "'[B]S'!", "'x:y'!"};
    return one_of(kSheets);
  }

  std::string cell(bool with_sheet) {
    static const char* const kCells[] = {"A1", "$A$1", "B$2", "$C3", "XFD1048576", "aa10", "Z99"};
    // With with_sheet false the && stops before chance(), so no random number is spent on the
    // prefix.
    std::string out = with_sheet && chance(30) ? sheet() : "";
    return out + one_of(kCells);
  }

  std::string primary() {
    switch (pick(14)) {
      case 0:
      case 1: return cell(true);
      // Only the first end may carry a sheet; the second is written bare, as in Sheet1!A1:B$2.
      case 2: return cell(true) + ":" + cell(false);
      case 3: {
        // Reversed ranges such as 7:3 and XFD:A sit beside ordered ones, and 1048576 and XFD are
        // the last row and column of an Excel sheet.
        static const char* const kLines[] = {"3:5", "$1:$3", "7:3", "A:C", "$A:B", "XFD:A", "1:1048576"};
        return (chance(30) ? sheet() : "") + one_of(kLines);
      }
      case 4: {
        static const char* const kNames[] = {"x", "Total", "_foo", "Año", "a.b", "R1C1", "Sales2024", "q?"};
        return (chance(20) ? sheet() : "") + one_of(kNames);
      }
      case 5: {
        // Some literals have more digits than a double can hold, so they need not come back digit
        // for digit. The check only asks that the printed form is stable and gives the same tree.
        static const char* const kNumbers[] = {"0",     "1",       "42",        "3.5",      ".5",
                                               "1e3",   "1E+20",   "2.5e-7",    "1e-10",    "0.1",
                                               "12345678901234567890", "0.000123456789012345678", "1E308"};
        return one_of(kNumbers);
      }
      case 6: {
        static const char* const kTexts[] = {"\"\"", "\"a\"", "\"a\"\"b\"", "\"é ü\"", "\"1+2\"", "\"'\""};
        return one_of(kTexts);
      }
      case 7: {
        static const char* const kErrors[] = {"#N/A", "#REF!", "#DIV/0!", "#VALUE!", "#name?", "#SPILL!", "#CALC!"};
        return one_of(kErrors);
      }
      case 8: return chance(50) ? "TRUE" : "false";
      case 9: {
        static const char* const kArrays[] = {"{1,2;3,4}", "{\"a\",-1,TRUE,#N/A}", "{+1.5;-0;1E+20}", "{FALSE}"};
        return one_of(kArrays);
      }
      case 10: {
        static const char* const kTables[] = {"Table1[Col]",
                                              "Table1[[#Headers],[A]:[B]]",
                                              "[@Price]",
                                              "Table1[@[Unit Price]]",
                                              "Table1[#All]",
                                              "Table1[[#This Row],[x'#y]]",
                                              "Table1['@x]",
                                              "Table1[ Price ]",
                                              "T[[#Data],[#Totals]]",
                                              "T[[#This Row],Price]",
                                              "T[]",
                                              "T[@]",
                                              "T[[]]",
                                              "T[[#Headers],[#This Row],[c]]",
                                              "T[a'[1']]"};
        return one_of(kTables);
      }
      case 11: return "Sheet1!#REF!";
      default: return cell(false);
    }
  }

  // The other helpers draw through pick() from this one engine, so adding or removing a draw
  // anywhere shifts the later formulas.
  std::mt19937_64 rng_;
};

TEST(FormulaRoundTrip, GeneratedFormulas) {
  Generator generator(20240611);
  int parsed = 0;
  for (int i = 0; i < 6000; ++i) {
    std::string source = generator.formula();
    if (check_round_trip(source)) ++parsed;
    // HasFailure looks at the whole current test, so the loop ends at the first bad formula and
    // does not flood the log. The index counts from 0.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "stopped at formula " << i;
      break;
    }
  }
  // The generator is looser than the grammar; most of its texts must parse.
  EXPECT_GT(parsed, 3000);
}

// Random runs of tokens that sit badly next to each other: most are no
// formula, but the few thousand that parse put words, numbers, names, file
// forms and operators side by side in ways the grammar generator does not.
TEST(FormulaRoundTrip, TokenSoup) {
  // Several pieces are incomplete alone, such as F( or Sheet1!, and become a formula only if later
  // pieces happen to complete them.
  static const char* const kPieces[] = {
      ":", ".:", ":.", ".:.", " ", "A1", "B2", "1", "3", "$1", "$A", "A", "C", "x", "X.", ".X", "(", ")", ",", "%",
      "@", "-", "#", "Sheet1!", "'a b'!", "T[c]", "[@c]", "_xleta.A", "_xleta.B1", "_xleta.X.", "_xleta..Y",
      "_xlfn.SINGLE(", "_xlfn.ANCHORARRAY(", "_xlfn._TRO_ALL(", "_xlfn._TRO_LEADING(", "_xlfn._TRO_TRAILING(",
      "1E+20", "1e3", "0.5", "TRUE", "#REF!", "#N/A", "\"t\"", "{1,2}", "F(", "^", "&", "Jan:Mar!", "'.5'!",
      "Sheet1!A:", "1:3", "A:C", "$A$1", "XFD1", "1048576", "_xlfn.ANCHORARRAY(A1)", "LAMBDA(", "$5", "R1C1",
      "TRUE(", "'It''s'!", "A1#", "_xlws.", "_xlfn.", ".", "_xleta.", "''!"};
  // The engine is used directly with the remainder operator and no distribution. Its output is
  // laid down by the C++ standard, so these texts are the same with any standard library.
  std::mt19937_64 rng(7);
  int parsed = 0;
  for (int i = 0; i < 60000 && !::testing::Test::HasFailure(); ++i) {
    std::string source;
    // One to ten pieces are joined with nothing between them; a blank appears only when the blank
    // piece itself is drawn.
    std::size_t length = 1 + rng() % 10;
    for (std::size_t k = 0; k < length; ++k) source += kPieces[rng() % std::size(kPieces)];
    if (check_round_trip(source)) ++parsed;
  }
  // Only about one text in twenty has to parse here, 3000 of 60000, but without that minimum the
  // loop could pass with no round trip checked.
  EXPECT_GT(parsed, 3000);
}

}  // namespace
}  // namespace roundtrip_test
}  // namespace tabloom::formula
