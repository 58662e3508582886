// Formula translation between the formula languages and the canonical form.
#include "formula/translate.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "formula/parser.h"
#include "formula/printer.h"

namespace tabloom::formula {
namespace translate_test {
namespace {

using L = FormulaLanguage;

// Records a failure and hands back a missing expression, so a caller always gets a tree and the
// rest of its test can run. The leading = is optional in the text, and the tree is moved out of
// the result.
Expr parse(std::string_view text) {
  auto result = parse_formula(text);
  EXPECT_TRUE(result.ok()) << text << ": " << (result.ok() ? "" : result.error().message);
  return result.ok() ? std::move(result).value() : Expr::missing();
}

// Errors come back as text too, so a test can compare an expected refusal in the same way as an
// expected formula.
std::string shown(std::string_view canonical, L lang) {
  auto result = print_local_formula(parse(canonical), lang);
  if (!result) return "error: " + result.error().message;
  return result.value();
}

// The canonical text of a local formula, or its error and position.
std::string read(std::string_view local, L lang) {
  auto result = parse_local_formula(local, lang);
  // The expected positions count from after the leading =. In =A1,B1 the comma follows the two
  // characters of A1 and is reported at 2.
  if (!result) return "error: " + result.error().message + " @" + std::to_string(result.error().position);
  return print_formula(result.value());
}

// Function names, boolean and error words, the decimal mark and the separators are translated
// separately. Ukrainian changes only marks here, so SUM(A1:A3,1.5) becomes SUM(A1:A3;1,5). Quoted
// text stays as it is, and an unknown function keeps its name while its arguments are still
// translated. In Spanish DECIMAL is the local name of FIXED, and the canonical DECIMAL is shown as
// CONV.DECIMAL.
TEST(TranslateTest, PrintsLocalText) {
  // The literal for #ÜBERLAUF! is split after its escapes because a hex escape takes in all hex
  // digits that follow, and B and E are hex digits.
  struct Case {
    std::string_view canonical;
    L lang;
    std::string_view want;
  } cases[] = {
      {"SUM(A1:A3,1.5)", L::German, "SUMME(A1:A3;1,5)"},
      {"SUM(A1:A3,1.5)", L::Ukrainian, "SUM(A1:A3;1,5)"},
      {"SUM(A1:A3,1.5)", L::English, "SUM(A1:A3,1.5)"},
      {"{1.5,2;3,4}", L::Spanish, "{1,5\\2;3\\4}"},
      {"{1.5,2;3,4}", L::Ukrainian, "{1,5\\2;3\\4}"},
      {"{TRUE,FALSE;#N/A,\"a,b\"}", L::Spanish, "{VERDADERO\\FALSO;#N/A\\\"a,b\"}"},
      {"TRUE", L::Spanish, "VERDADERO"},
      {"TRUE", L::Ukrainian, "TRUE"},
      {"NOT(FALSE)", L::German, "NOT(FALSCH)"},
      {"#N/A", L::German, "#N/V"},
      {"#N/A", L::Spanish, "#N/A"},
      {"IFERROR(#VALUE!,#REF!)+#DIV/0!+#SPILL!", L::German,
       "WENNFEHLER(#WERT!;#BEZUG!)+#DIV/0!+#\xC3\x9C"
       "BERLAUF!"},
      {"SUM((A1,B1),1E+20,0.001)", L::Spanish, "SUMA((A1;B1);1E+20;0,001)"},
      {"IF(A1,,\"1.5;2\")", L::Spanish, "SI(A1;;\"1.5;2\")"},
      {"YEAR(TODAY())&FIXED(1.25,1)&DECIMAL(\"FF\",16)", L::Spanish,
       "A\xC3\x91O(HOY())&DECIMAL(1,25;1)&CONV.DECIMAL(\"FF\";16)"},
      {"'My Sheet'!A1+Sheet1:Sheet3!B2+Table1[[#Headers],[A]:[B]]", L::German,
       "'My Sheet'!A1+Sheet1:Sheet3!B2+Table1[[#Headers],[A]:[B]]"},
      {"MYFUNC(1)+_xludf.MINE(2.5)", L::Spanish, "MYFUNC(1)+_xludf.MINE(2,5)"},
      {"TRUE()+FALSE()", L::German, "WAHR()+FALSCH()"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.canonical, c.lang), c.want) << c.canonical;
}

// Local words are read in any letter case, and English words are still accepted, as TRUE is in
// German. A word of another language is left alone: SUMA under Ukrainian stays an unknown
// function, and WAHR under English stays a name.
TEST(TranslateTest, ReadsLocalText) {
  struct Case {
    std::string_view local;
    L lang;
    std::string_view want;
  } cases[] = {
      {"=SUMA(1;2)", L::Spanish, "SUM(1,2)"},
      {"=verdadero", L::Spanish, "TRUE"},
      {"=VERDADERO()", L::Spanish, "TRUE()"},
      {"=summe(1,5;{1\\2;WAHR\\falsch})", L::German, "SUM(1.5,{1,2;TRUE,FALSE})"},
      {"=a\xC3\xB1o(hoy())", L::Spanish, "YEAR(TODAY())"},
      {"=DECIMAL(1;2)+CONV.DECIMAL(\"A\";16)", L::Spanish, "FIXED(1,2)+DECIMAL(\"A\",16)"},
      {"=#WERT!+#value!+#N/V", L::German, "#VALUE!+#VALUE!+#N/A"},
      {"=SUMA(1;2)", L::Ukrainian, "SUMA(1,2)"},
      {"=WAHR", L::English, "WAHR"},
      {"=TRUE+true", L::German, "TRUE+TRUE"},
      {"=(A1;B1)", L::German, "(A1,B1)"},
      // Beside an intersection a boolean word stays a name (a boolean could not read back).
      {"=A1 FALSCH", L::German, "A1 FALSCH"},
      // So does one at the end of a range beside the blank; the far end does not.
      {"=A1 VERDADERO:C3", L::Spanish, "A1 VERDADERO:C3"},
      {"=C3:VERDADERO A1", L::Spanish, "C3:VERDADERO A1"},
      {"=A1 B1 WAHR:C3", L::German, "A1 B1 WAHR:C3"},
      {"=VERDADERO:C3 A1", L::Spanish, "TRUE:C3 A1"},
      {"=A1 C3:FALSCH", L::German, "A1 C3:FALSE"},
      {"=(A1;WAHR)", L::German, "(A1,TRUE)"},
      {"=WAHR+A1 B1", L::German, "TRUE+A1 B1"},
      // Errors of the parser and the lexer pass through with their positions.
      {"=A1,B1", L::German, "error: unexpected character `,` @2"},
      {"=SUMA(1;", L::Spanish, "error: unexpected end of formula @0"},
      {"=1+\"x", L::Spanish, "error: unterminated text @2"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.local, c.lang), c.want) << c.local;
}

TEST(TranslateTest, LetAndLambdaNamesShadowFunctions) {
  // SUMME is a local value inside this LET, so writing the call as SUMME(SUMME) would make it call
  // that value. The printer keeps the canonical SUM for the call, and reading the text back has to
  // give the same tree.
  const Expr let = parse("LET(SUMME,1,SUM(SUMME))");
  auto text = print_local_formula(let, L::German);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), "LET(SUMME;1;SUM(SUMME))");
  auto back = parse_local_formula(text.value(), L::German);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), let);

  // A LAMBDA parameter named like a boolean word stays a name in the body.
  EXPECT_EQ(read("=LAMBDA(falso;falso+1)", L::Spanish), "LAMBDA(falso,falso+1)");
  // The parameter covers only the LAMBDA itself. The falso in the second pair of parentheses is an
  // argument of the call, outside that scope, and so becomes FALSE.
  EXPECT_EQ(read("=LAMBDA(falso;falso+1)(falso)", L::Spanish), "LAMBDA(falso,falso+1)(FALSE)");
  // A LET-bound name called as a function is not turned into SUM.
  EXPECT_EQ(read("=LET(suma;LAMBDA(x;x+1);suma(2))", L::Spanish), "LET(suma,LAMBDA(x,x+1),SUMA(2))");
  // The binding covers only the later values and the calculation.
  EXPECT_EQ(read("=LET(x;verdadero;verdadero;x;verdadero)", L::Spanish), "LET(x,TRUE,verdadero,x,verdadero)");
  // LET with an even number of arguments binds nothing and is translated as a call.
  EXPECT_EQ(read("=LET(suma;1;suma(2);3)", L::Spanish), "LET(suma,1,SUM(2),3)");
  // A local boolean word keeps the boolean canonical.
  EXPECT_EQ(shown("LET(WAHR,1,AND(TRUE,WAHR))", L::German), "LET(WAHR;1;AND(TRUE;WAHR))");
  // Shadowing affects only the name. The separators and the decimal mark are still localised, so
  // the argument 1.5 is written 1,5.
  EXPECT_EQ(shown("LAMBDA(SUMA,SUM(SUMA)+SUMA)(1.5)", L::Spanish), "LAMBDA(SUMA;SUM(SUMA)+SUMA)(1,5)");
  // Falling back to the canonical name does not work for this one function: DECIMAL written in a
  // Spanish formula would be read back as FIXED. Printing therefore fails instead of changing the
  // meaning.
  EXPECT_EQ(
      shown("LET(CONV.DECIMAL,1,DECIMAL(CONV.DECIMAL))", L::Spanish),
      "error: DECIMAL cannot be shown in the selected formula language while CONV.DECIMAL names a local "
      "value");
}

TEST(TranslateTest, WorkbookNames) {
  auto conv_decimal = [](std::string_view name) { return names_equal_ignore_case(name, "CONV.DECIMAL"); };
  const Expr decimal = parse("DECIMAL(1)");
  // Names defined in the workbook come in through a predicate and shadow local function names just
  // as LET bindings do. Here the clash is the same Spanish one, but no LET is involved.
  auto failed = print_local_formula(decimal, L::Spanish, conv_decimal);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(),
            (ParseError{"DECIMAL cannot be shown in the selected formula language while CONV.DECIMAL names a "
                        "local value",
                        0}));
  EXPECT_EQ(decimal, parse("DECIMAL(1)"));  // the caller's tree is untouched

  auto wahr = [](std::string_view name) { return names_equal_ignore_case(name, "Wahr"); };
  // Only TRUE clashes with the workbook name, so it keeps its canonical spelling while FALSE is
  // still translated to FALSCH.
  EXPECT_EQ(print_local_formula(parse("TRUE+FALSE"), L::German, wahr).value(), "TRUE+FALSCH");
  // On reading, both spellings match the workbook name regardless of case and stay names instead
  // of becoming booleans.
  EXPECT_EQ(parse_local_formula("=WAHR+wahr", L::German, wahr).value(), parse("WAHR+wahr"));
  // A workbook name called as a function keeps its name.
  auto summe = [](std::string_view name) { return name == "SUMME"; };
  EXPECT_EQ(parse_local_formula("=SUMME(1)", L::German, summe).value(), parse("SUMME(1)"));
  // The opposite direction follows the same rule: SUMME belongs to the workbook, so the built-in
  // function is written as SUM.
  EXPECT_EQ(print_local_formula(parse("SUM(1)"), L::German, summe).value(), "SUM(1)");
}

// A bare function name is translated only where the called function takes a lambda. The SUM inside
// SUM(A1,SUM) is an ordinary name, so it stays while the outer call becomes SUMA.
TEST(TranslateTest, FunctionNamesAsLambdaArguments) {
  struct Case {
    std::string_view canonical, spanish;
  } cases[] = {
      {"BYROW(A1:C3,SUM)", "BYROW(A1:C3;SUMA)"},
      {"BYCOL(A1:C3,MAX)", "BYCOL(A1:C3;MAX)"},
      {"MAP(A1:A3,B1:B3,AVERAGE)", "MAP(A1:A3;B1:B3;PROMEDIO)"},
      {"MAP(SUM,A1:A3)", "MAP(SUM;A1:A3)"},  // only the last argument of MAP
      {"REDUCE(0,A1:A3,SUM)", "REDUCE(0;A1:A3;SUMA)"},
      {"SCAN(SUM,A1:A3)", "SCAN(SUM;A1:A3)"},  // too few arguments
      {"MAKEARRAY(2,2,PRODUCT)", "MAKEARRAY(2;2;PRODUCTO)"},
      {"GROUPBY(A1:A9,B1:B9,SUM)", "AGRUPARPOR(A1:A9;B1:B9;SUMA)"},
      {"PIVOTBY(A1:A9,B1:B9,C1:C9,COUNT)", "PIVOTARPOR(A1:A9;B1:B9;C1:C9;CONTAR)"},
      {"BYROW(A1:C3,MyLambda)", "BYROW(A1:C3;MyLambda)"},
      {"BYROW(A1:C3,DECIMAL)", "BYROW(A1:C3;CONV.DECIMAL)"},
      {"SUM(A1,SUM)", "SUMA(A1;SUM)"},
  };
  // Each row is checked both ways. Reading the Spanish text has to give back the tree itself, so a
  // name translated in only one direction is caught.
  for (const Case& c : cases) {
    const Expr tree = parse(c.canonical);
    EXPECT_EQ(print_local_formula(tree, L::Spanish).value(), c.spanish) << c.canonical;
    auto back = parse_local_formula(c.spanish, L::Spanish);
    ASSERT_TRUE(back.ok()) << c.spanish;
    EXPECT_EQ(back.value(), tree) << c.spanish;
  }
  // A bare boolean word at the position stays a boolean, not a name.
  EXPECT_EQ(read("=BYROW(A1;verdadero)", L::Spanish), "BYROW(A1,TRUE)");
  EXPECT_EQ(read("=BYROW(A1;summe)", L::German), "BYROW(A1,SUM)");
  // Positions count from 0, so the last of four MAP arguments is 3. Three arguments are too few
  // for PIVOTBY, whose function comes fourth in the table above, and the list is empty. The
  // function name matches in any letter case.
  EXPECT_EQ(lambda_argument_positions("map", 4), std::vector<std::size_t>{3});
  EXPECT_EQ(lambda_argument_positions("MAP", 0), std::vector<std::size_t>{});
  EXPECT_EQ(lambda_argument_positions("PIVOTBY", 3), std::vector<std::size_t>{});
  EXPECT_EQ(lambda_argument_positions("SUM", 3), std::vector<std::size_t>{});
}

// Builds the tree directly, without the parser, so that the depth test measures only the limit of
// the printer.
Expr nested_parens(int count) {
  Expr tree = Expr::number(1);
  for (int i = 0; i < count; ++i) tree = Expr::paren(std::move(tree));
  return tree;
}

TEST(TranslateTest, DepthLimit) {
  for (L lang : {L::English, L::Spanish, L::German, L::Ukrainian}) {
    // 256 nested parentheses are the deepest that print and 257 are refused, so the pair pins the
    // exact limit. It holds for English too, where no word needs translating.
    EXPECT_TRUE(print_local_formula(nested_parens(256), lang).ok());
    auto deep = print_local_formula(nested_parens(257), lang);
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error(), (ParseError{"formula is nested too deeply", 0}));
  }
  // Left-nested chains cost no depth.
  Expr chain = Expr::number(1);
  // Each step moves the old chain into the left operand, which avoids copying a growing tree 1800
  // times. The chain is far longer than 256 links but has to pass, because only nesting other than
  // on the left counts as depth.
  for (int i = 0; i < 1800; ++i) chain = Expr::binary(BinaryOp::Add, std::move(chain), Expr::number(0.5));
  auto text = print_local_formula(chain, L::German);
  ASSERT_TRUE(text.ok());
  // Twelve characters cover the 1, two complete +0,5 links and the start of a third, enough to
  // show the decimal comma.
  EXPECT_EQ(text.value().substr(0, 12), "1+0,5+0,5+0,");
  auto back = parse_local_formula(text.value(), L::German);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), chain);
  // A deep right operand counts.
  Expr right = Expr::number(1);
  // The same operator nested on the right 257 times goes over the limit, unlike the much longer
  // left chain above.
  for (int i = 0; i < 257; ++i) right = Expr::binary(BinaryOp::Add, Expr::number(1), std::move(right));
  EXPECT_FALSE(print_local_formula(right, L::English).ok());
}

// ---------------------------------------------------------------------------
// Print-then-parse identity over generated formulas.

// Random canonical formulas built from the parts that translation touches.
class FormulaGenerator {
 public:
  // The loop fills functions_ and shadow_names_ in step, so functions_[k] is the English name of
  // the local name shadow_names_[k]. Cases 6 and 7 of expr() rely on that pairing.
  explicit FormulaGenerator(unsigned seed) : rng_(seed) {
    for (L lang : {L::Spanish, L::German}) {
      for (const auto& row : function_name_table(lang)) {
        functions_.push_back(std::string(row.english));
        shadow_names_.push_back(std::string(row.local));
      }
    }
    // These two have no local name. They go after the loop so that they lengthen only functions_;
    // added before it, they would shift the pairing with shadow_names_.
    functions_.push_back("MYFUNC");
    functions_.push_back("_xludf.MINE");
  }

  // Starts without names in scope, so that nothing bound in one formula can appear in the next.
  std::string formula() {
    bound_.clear();
    return expr(0);
  }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  // Returns a reference into v, which must not be empty, as pick(0) has no valid range. That is
  // why leaf() tests bound_ before drawing from it.
  template <class T>
  const T& pick_of(const std::vector<T>& v) {
    return v[pick(v.size())];
  }

  std::string number() {
    static const std::vector<std::string> numbers = {"0",         "1",     "1.5",     "0.25",
                                                     "12345.678", "1E+20", "2.5E-10", "42"};
    return pick_of(numbers);
  }

  std::string leaf() {
    // The quoted text holds a semicolon, a comma and a backslash, so a translation that swapped
    // separators inside text would break the round trip. Several leaves are error words and
    // booleans, which have local spellings.
    static const std::vector<std::string> leaves = {"TRUE",
                                                    "FALSE",
                                                    "#N/A",
                                                    "#VALUE!",
                                                    "#REF!",
                                                    "#SPILL!",
                                                    "#DIV/0!",
                                                    "\"a;b,c\\d\"",
                                                    "\"\"",
                                                    "A1",
                                                    "$B$2:C3",
                                                    "Sheet2!A1",
                                                    "'My Sheet'!B:C",
                                                    "S1:S3!D4",
                                                    "3:5",
                                                    "Total",
                                                    "Table1[Col]",
                                                    "Table1[[#Headers],[A]:[B]]",
                                                    "A1#"};
    // While names are in scope, one leaf in three is one of them. Otherwise numbers and the list
    // above are equally likely.
    if (!bound_.empty() && pick(3) == 0) return pick_of(bound_);
    return pick(2) == 0 ? number() : pick_of(leaves);
  }

  // Builds 1 to 3 rows of equal length, such as {1.5,TRUE;-2,#N/A}. Its commas turn into
  // backslashes in Spanish, where the comma is already the decimal mark.
  std::string array() {
    const std::size_t rows = 1 + pick(3), cols = 1 + pick(3);
    static const std::vector<std::string> elements = {"1.5",  "-2",      "TRUE",  "FALSE",
                                                      "#N/A", "\"x,y\"", "0.125", "#VALUE!"};
    std::string out = "{";
    for (std::size_t r = 0; r < rows; ++r) {
      if (r > 0) out += ";";
      for (std::size_t c = 0; c < cols; ++c) {
        if (c > 0) out += ",";
        out += pick_of(elements);
      }
    }
    return out + "}";
  }

  // Draws min to max arguments, both included, and leaves about one in eight empty, as in
  // SUM(1.5,,A1). The depth passed on is one more than that of the caller.
  std::string args(std::size_t depth, std::size_t min, std::size_t max) {
    const std::size_t n = min + pick(max - min + 1);
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) out += ",";
      if (pick(8) != 0) out += expr(depth + 1);  // else an omitted argument
    }
    return out;
  }

  // The depth counts upwards here. The recursive calls pass depth + 1, and anything beyond 4
  // becomes a leaf, so the recursion ends.
  std::string expr(std::size_t depth) {
    if (depth > 4) return leaf();
    switch (pick(12)) {
      case 0:
      case 1:
        return leaf();
      case 2:
        return array();
      case 3: {
        // The blank is the intersection operator, beside which a local boolean word is read as a
        // name. Generated formulas therefore reach that rule as well.
        static const std::vector<std::string> ops = {"+", "-", "*", "&", "<=", "^", " "};
        return expr(depth + 1) + pick_of(ops) + expr(depth + 1);
      }
      case 4:
        return "(" + expr(depth + 1) + ")";
      case 5:
        return "-" + expr(depth + 1) + "%";
      case 6: {
        // LET binding names that are local function names or boolean words.
        const std::size_t mark = bound_.size();
        std::string out = "LET(";
        const std::size_t pairs = 1 + pick(2);
        std::string shadowed_calls;
        for (std::size_t i = 0; i < pairs; ++i) {
          static const std::vector<std::string> words = {"VERDADERO", "WAHR", "FALSCH", "x"};
          std::string name;
          if (pick(4) == 0) {
            name = pick_of(words);
          } else {
            // The canonical function whose local name the LET takes is called in the body.
            const std::size_t k = pick(shadow_names_.size());
            name = shadow_names_[k];
            // Makes the clash certain. If the name drawn is SUMA and its value is 1, the text is
            // LET(SUMA,1,SUM(SUMA)&...), and the Spanish printer has to keep SUM for the call.
            shadowed_calls += functions_[k] + "(" + name + ")&";
          }
          out += name + "," + expr(depth + 1) + ",";
          // The name enters the scope only after its own value has been generated. Later values
          // and the body can use it, but its own value cannot, which matches the scope of LET.
          bound_.push_back(name);
        }
        out += shadowed_calls + expr(depth + 1) + ")";
        // Drops the names of this LET only. Outer bindings lie below mark and remain for the
        // expressions that follow.
        bound_.resize(mark);
        return out;
      }
      case 7: {
        const std::size_t mark = bound_.size();
        const std::size_t k = pick(shadow_names_.size());
        // The reference stays valid through the nested expr() calls because shadow_names_ does not
        // change after the constructor.
        const std::string& param = shadow_names_[k];
        bound_.push_back(param);
        // The body calls both the parameter and the function whose local name it takes, as in
        // LAMBDA(SUMA,SUMA(1)+SUM(2)). Translation has to keep the two apart in both directions.
        std::string out = "LAMBDA(" + param + "," + param + "(" + expr(depth + 1) + ")+" + functions_[k] +
                          "(" + expr(depth + 1) + "))";
        bound_.resize(mark);
        // The call argument is generated after the parameter has left bound_, since it lies
        // outside the LAMBDA.
        if (pick(2) == 0) out += "(" + expr(depth + 1) + ")";
        return out;
      }
      case 8: {
        static const std::vector<std::string> takers = {"BYROW", "MAP", "REDUCE", "SCAN", "MAKEARRAY"};
        // The optional 0 moves the function name by one place. BYROW(A1:B2,SUM) has it where BYROW
        // takes a function, while BYROW(A1:B2,0,SUM) has it one place further on.
        return pick_of(takers) + "(A1:B2," + (pick(2) ? "0," : "") + safe_function_name() + ")";
      }
      case 9:
        return "(" + expr(depth + 1) + "," + expr(depth + 1) + ")";
      default:
        return pick_of(functions_) + "(" + args(depth, 0, 3) + ")";
    }
  }

  // Redraws until a name fits. The loop can end because MYFUNC is in the list, and it is neither a
  // cell address nor dotted. Dotted names are passed over as well.
  std::string safe_function_name() {
    // A function name that reads as a name, not as a cell such as LOG10.
    for (;;) {
      const std::string& name = pick_of(functions_);
      if (!core::CellRef::parse_a1(name) && name.find('.') == std::string::npos) return name;
    }
  }

  std::mt19937 rng_;
  std::vector<std::string> functions_;
  std::vector<std::string> shadow_names_;
  // Works as a stack of the LET and LAMBDA names in scope at the current point of generation.
  // Cases 6 and 7 note its size, push names and cut it back, and leaf() reads from it.
  std::vector<std::string> bound_;
};

TEST(TranslateTest, PrintThenParseIsIdentity) {
  // Without workbook names, and with workbook names that take local function
  // names and boolean words.
  auto no_names = [](std::string_view) { return false; };
  // The names mix Spanish and German function and boolean words with Total, which is also a leaf
  // of the generator. CONV.DECIMAL among them makes printing DECIMAL fail in Spanish even without
  // a LET.
  auto some_names = [](std::string_view name) {
    for (std::string_view bound :
         {"SUMA", "WAHR", "VERDADERO", "PROMEDIO", "SUMME", "Total", "CONV.DECIMAL"}) {
      if (names_equal_ignore_case(name, bound)) return true;
    }
    return false;
  };
  for (int variant = 0; variant < 2; ++variant) {
    // The same predicate goes to the printer and to the reader below. With different ones, a word
    // kept as a name on one side could be translated on the other.
    const WorkbookNameTest names = variant == 0 ? WorkbookNameTest(no_names) : WorkbookNameTest(some_names);
    FormulaGenerator gen(20240611 + variant);
    std::size_t checked = 0, failed_to_print = 0;
    for (int i = 0; i < 3000; ++i) {
      const std::string text = gen.formula();
      auto parsed = parse_formula(text);
      if (!parsed) continue;  // a generated name that reads as a cell, or a too long formula
      const Expr& tree = parsed.value();
      // English and Ukrainian change no function names in the tables above, so they show whether
      // separators and scoping alone keep the tree intact.
      for (L lang : {L::Spanish, L::German, L::Ukrainian, L::English}) {
        auto local = print_local_formula(tree, lang, names);
        if (!local) {
          // Only the Spanish DECIMAL can be refused, and only while CONV.DECIMAL is bound.
          EXPECT_EQ(lang, L::Spanish) << text;
          EXPECT_NE(local.error().message.find("CONV.DECIMAL"), std::string::npos) << text;
          // A refused formula is counted and skipped, as there is no local text to read back. The
          // count is limited after the loop.
          ++failed_to_print;
          continue;
        }
        auto back = parse_local_formula(local.value(), lang, names);
        // ASSERT ends the test at the first text that cannot be read, because back has no value to
        // compare after that.
        ASSERT_TRUE(back.ok()) << text << " -> " << local.value() << ": " << back.error().message;
        EXPECT_EQ(back.value(), tree)
            << text << " -> " << local.value() << " -> " << print_formula(back.value());
        ++checked;
      }
    }
    // Each variant can check at most 3000 formulas in four languages, 12000 in all. Unparsed texts
    // and refusals are skipped, so this minimum shows that enough of them were really compared.
    EXPECT_GT(checked, 8000u);
    EXPECT_LT(failed_to_print, 200u);
  }
}

// Goes through the complete Spanish and German name tables, where the random test only samples
// them. A local name shared by two functions would show up here, since reading it back could
// return only one of them.
TEST(TranslateTest, EveryTableNameRoundTrips) {
  for (L lang : {L::Spanish, L::German}) {
    for (const auto& row : function_name_table(lang)) {
      const std::string english(row.english), local(row.local);
      // The arguments 1.5 and A1 bring in both the decimal mark and the separator, so each call
      // checks the name together with the punctuation.
      const Expr call = parse(english + "(1.5,A1)");
      EXPECT_EQ(print_local_formula(call, lang).value(), local + "(1,5;A1)");
      // The local name is lowered first, which also checks that letters beyond ASCII, such as the
      // Ñ of AÑO, are matched without regard to case.
      EXPECT_EQ(parse_local_formula(core::to_lower_full(local) + "(1,5;A1)", lang).value(), call) << local;
      // The local name bound by LET: the call keeps its canonical name, or
      // fails only for the Spanish DECIMAL.
      auto let = parse_formula("LET(" + local + ",1," + english + "(" + local + "))");
      // The binding is tested only if the local name was read as a name. The text starts with
      // LET(, so the top node is taken as a function call, and its first argument shows how the
      // word was read.
      if (!let || !let.value().get_if<FunctionNode>()->args[0].get_if<NameNode>())
        continue;  // e.g. LOG10, a cell
      auto shown_let = print_local_formula(let.value(), lang);
      // DECIMAL is the one row that cannot fall back to its canonical name in Spanish, so a
      // refusal is the expected result and there is no text to compare.
      if (lang == L::Spanish && english == "DECIMAL") {
        EXPECT_FALSE(shown_let.ok());
        continue;
      }
      ASSERT_TRUE(shown_let.ok()) << english;
      // The bound name appears unchanged at its binding and as the argument, while the call keeps
      // its English name. Only the separators differ from the canonical text.
      EXPECT_EQ(shown_let.value(), "LET(" + local + ";1;" + english + "(" + local + "))");
      EXPECT_EQ(parse_local_formula(shown_let.value(), lang).value(), let.value()) << english;
    }
  }
}

}  // namespace
}  // namespace translate_test
}  // namespace tabloom::formula
