// The VBA keyword helpers.
#include "engine/file/internal/file_b64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabloom::engine {
namespace file_b64_test {
namespace {

TEST(StripKeyword, NeedsWhitespaceAfterTheKeyword) {
  struct Case {
    std::string text;
    std::optional<std::string> want;
  };
  // The keyword matches in any case, after leading whitespace that may include a no-break space.
  // At least one whitespace character must follow it, so `Dim` alone, `Dim(x)` and `Dim:x` give
  // nothing. The whole run after the keyword is dropped but trailing blanks stay: "dim   x  "
  // gives "x  ".
  const std::vector<Case> cases = {
      {"  Dim x", "x"},        {"DIM\tx", "x"},          {"dim   x  ", "x  "}, {"Dimension x", std::nullopt},
      {"Dim", std::nullopt},   {"Dim(x)", std::nullopt}, {"Di", std::nullopt}, {"\u00A0Dim x", "x"},
      {"Dim:x", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> got = strip_keyword(c.text, "dim");
    // The result is a view, copied into a string so that it can be compared with the optional
    // string of the case.
    EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : std::nullopt, c.want) << c.text;
  }
}

TEST(ParseVbaProcedureHeader, ReadsSubDeclarations) {
  struct Case {
    std::string line;
    std::optional<VbaProcedureHeader> want;
  };
  // One modifier may stand before Sub, in any case, but two are refused, and a modifier must be a
  // whole word: `Publicity` is none. The name is required but not checked as an identifier, so
  // `1st` passes, and the parentheses may be missing, as after Tidy.
  const std::vector<Case> cases = {
      {"Public Sub Macro1()", VbaProcedureHeader{"Macro1", true}},
      {"sub  Build_Report ( )", VbaProcedureHeader{"Build_Report", false}},
      {"Private Sub Calc(x As Long)", VbaProcedureHeader{"Calc", false}},
      {"Sub 1st()", VbaProcedureHeader{"1st", true}},
      {"  static sub Tidy  ", VbaProcedureHeader{"Tidy", true}},
      {"Friend Sub F ()", VbaProcedureHeader{"F", true}},
      {"Public Static Sub X()", std::nullopt},
      {"Function F()", std::nullopt},
      {"Sub ()", std::nullopt},
      {"Publicity Sub X()", std::nullopt},
      {"Property Get P()", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_vba_procedure_header(c.line), c.want) << c.line;
}

}  // namespace
}  // namespace file_b64_test
}  // namespace tabloom::engine
