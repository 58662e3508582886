// Criteria matching end to end: COUNTIF with the real function registry
// over one column holding every kind of value, one criterion per case.
#include <string>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace engineering_criteria_test {
namespace {

using namespace testing;

model::Workbook column_of_every_kind() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const Value values[] = {
      num(5),       txt("5"),       num(6),        txt("five"),      num(7),
      txt("7"),     Value(),        txt(""),       boolean(true),    boolean(false),
      err(CellError::NA), err(CellError::Div0), txt("apple"), txt("APPLE"), txt("Apple pie"),
      txt("*"),     txt("c"),       num(0),
  };
  for (std::size_t i = 0; i < std::size(values); ++i) {
    if (!values[i].is_empty()) put(wb, 0, "A" + std::to_string(i + 1), values[i]);
  }
  return wb;
}

TEST(EngineeringCriteriaTest, CountsOverEveryKindOfValue) {
  const model::Workbook wb = column_of_every_kind();
  const std::string range = "A1:A18";
  struct Case {
    std::string criterion;  // formula text of the criterion argument
    double count;
  };
  const Case cases[] = {
      {"5", 2},              // the number 5 and the text 5
      {"\"5\"", 2},
      {"\">=5\"", 3},         // numbers only: not the text 7
      {"\"\"", 2},            // the empty cell and the empty text
      {"\"=\"", 1},           // the empty cell only
      {"\"<>\"", 17},         // everything else, the empty text too
      {"C1", 1},              // an empty criteria cell: the number 0
      {"\"apple\"", 2},       // letter case ignored, whole text
      {"\"a*\"", 3},
      {"\"~*\"", 1},
      {"\"<>apple\"", 16},    // every other value of any kind
      {"\">b\"", 2},          // the texts five and c
      {"TRUE", 1},
      {"\"true\"", 1},
      {"\"#N/A\"", 1},
      {"\"<>#N/A\"", 17},
      {"\"=#div/0!\"", 1},
      {"\">=#NULL!\"", 2},    // by error type code
      {"\"<FALSE\"", 0},
      {"\"<=FALSE\"", 1},
      {"\"<7\"", 3},          // 5, 6 and 0
      {"\"?\"", 4},           // the one-character texts 5, 7, * and c
      {"\"" + std::string(255, 'q') + "\"", 0},
  };
  for (const Case& c : cases) {
    const std::string formula = "=COUNTIF(" + range + "," + c.criterion + ")";
    EXPECT_EQ(eval_at(wb, formula), num(c.count)) << c.criterion;
  }
  EXPECT_EQ(eval_at(wb, "=COUNTIF(A1:A18,\"" + std::string(256, 'q') + "\")"), err(CellError::Value));
}

}  // namespace
}  // namespace engineering_criteria_test
}  // namespace tabloom::calc
