// Data validations as written: which rules, their attributes and formulas,
// and the reader giving the rules back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feature_test_util.h"
#include "io/xlsx/internal/sheet_features.h"
#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {
namespace validation_writer_test {
namespace {

using testing::xml;

// Builds validations in the model, compares the XML written for them with exact text, and passes
// that text through the reader to see that the same rule returns. Rules start from one helper,
// which covers B2:B9 and turns the three flags for blanks, prompt and error off, so an expected
// string holds only the attributes that its case sets. The helper leaves the in-cell list alone,
// and a test that wants it off sets that itself. Sheet-level writing is checked only for which
// rules it takes and for the count.
model::Validation rule(model::ValidationKind kind, model::CfOperator op, std::string f1) {
  model::Validation v;
  v.ranges = {*core::RangeRef::parse_a1("B2:B9")};
  v.kind = kind;
  v.op = op;
  v.f1 = std::move(f1);
  v.allow_blank = false;
  v.show_input = false;
  v.show_error = false;
  return v;
}

// A rule without ranges has no cells to name in sqref, so the writer has to drop it. When no rule
// is left the result is empty text, not an empty dataValidations element.
TEST(ValidationWriter, OnlyRulesWithRangesAreWrittenAndCounted) {
  model::Sheet sheet("S");
  model::Validation no_range = rule(model::ValidationKind::Whole, model::CfOperator::Equal, "1");
  no_range.ranges.clear();
  sheet.validations = {no_range};
  EXPECT_EQ(write_data_validations(sheet), "");
  sheet.validations.push_back(rule(model::ValidationKind::Whole, model::CfOperator::Equal, "1"));
  // The sheet now holds two validations, but the expected count is 1: it must be taken from the
  // rules written, not from the size of the list.
  const std::string text = write_data_validations(sheet);
  EXPECT_TRUE(text.starts_with(R"(<dataValidations count="1"><dataValidation type="whole")")) << text;
}

TEST(ValidationWriter, WritesTheAttributesTheRulesCall) {
  using model::CfOperator;
  using model::ValidationKind;
  // The formula is given as "=1" and expected as <formula1>1</formula1>, so the leading equals
  // sign belongs to the model and not to the file.
  model::Validation everything = rule(ValidationKind::Decimal, CfOperator::NotBetween, "=1");
  everything.f2 = "10";
  everything.error_style = model::ErrorStyle::Warning;
  everything.allow_blank = everything.show_input = everything.show_error = true;
  // The file's attribute has the opposite sense: showDropDown="1" is written when the in-cell list
  // is off, and nothing when it is on.
  everything.in_cell_dropdown = false;
  everything.error_title = "Bad";
  everything.error_message = "line 1\nline \"2\"";
  everything.input_title = "Hint";
  everything.input_message = "<type>";
  // An empty first formula must not hold back the second: the expected text has formula2 alone,
  // with no empty formula1 before it.
  model::Validation empty_f1 = rule(ValidationKind::TextLength, CfOperator::Between, "");
  empty_f1.f2 = "5";
  model::Validation no_dropdown = rule(ValidationKind::Custom, CfOperator::Greater, "=B2>0");
  no_dropdown.in_cell_dropdown = false;
  struct Case {
    const char* what;
    model::Validation validation;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"between writes no operator", rule(ValidationKind::Whole, CfOperator::Between, "1"),
       R"(<dataValidation type="whole" sqref="B2:B9"><formula1>1</formula1></dataValidation>)"},
      {"the in-cell list off", no_dropdown,
       R"(<dataValidation type="custom" showDropDown="1" sqref="B2:B9"><formula1>B2&gt;0</formula1>)"
       R"(</dataValidation>)"},
      {"greater", rule(ValidationKind::Whole, CfOperator::Greater, "1"),
       R"(<dataValidation type="whole" operator="greaterThan" sqref="B2:B9"><formula1>1</formula1>)"
       R"(</dataValidation>)"},
      {"a list never writes its operator", rule(ValidationKind::List, CfOperator::Less, "=$A$1:$A$5"),
       R"(<dataValidation type="list" sqref="B2:B9"><formula1>$A$1:$A$5</formula1></dataValidation>)"},
      {"a quoted item list keeps its quotes", rule(ValidationKind::List, CfOperator::Between, " \"a,<b>\" "),
       R"(<dataValidation type="list" sqref="B2:B9"><formula1>"a,&lt;b&gt;"</formula1></dataValidation>)"},
      {"any kind", rule(ValidationKind::Any, CfOperator::Equal, ""),
       R"(<dataValidation type="none" sqref="B2:B9"></dataValidation>)"},
      {"every flag and text", everything,
       R"(<dataValidation type="decimal" errorStyle="warning" operator="notBetween" allowBlank="1" )"
       R"(showDropDown="1" showInputMessage="1" showErrorMessage="1" errorTitle="Bad" )"
       R"(error="line 1&#10;line &quot;2&quot;" promptTitle="Hint" prompt="&lt;type&gt;" sqref="B2:B9">)"
       R"(<formula1>1</formula1><formula2>10</formula2></dataValidation>)"},
      {"only formula2", empty_f1,
       R"(<dataValidation type="textLength" sqref="B2:B9"><formula2>5</formula2></dataValidation>)"},
  };
  // The whole string is compared, so the order of the attributes is checked as well as their
  // values. A change that only reorders them fails here.
  for (const Case& c : cases) EXPECT_EQ(write_data_validation(c.validation), c.expected) << c.what;
}

TEST(ValidationWriter, TheReaderGivesTheRulesBack) {
  using model::CfOperator;
  using model::ValidationKind;
  // The kinds that write no operator use Between here, because that is what the reader gives when
  // the attribute is absent; with another operator the comparison below would fail. Only the list
  // that refers to cells carries an equals sign: the writer takes it off and the reader has to put
  // it back, while "LEN(C1)" and the quoted list return as they are.
  std::vector<model::Validation> rules = {
      rule(ValidationKind::Whole, CfOperator::GreaterOrEqual, "10"),
      rule(ValidationKind::Decimal, CfOperator::Between, "1.5"),
      rule(ValidationKind::List, CfOperator::Between, "=$D$1:$D$4"),
      rule(ValidationKind::List, CfOperator::Between, "\"Yes,No\""),
      rule(ValidationKind::Date, CfOperator::LessOrEqual, "45000"),
      rule(ValidationKind::Time, CfOperator::NotEqual, "0.5"),
      rule(ValidationKind::TextLength, CfOperator::Less, "LEN(C1)"),
      rule(ValidationKind::Custom, CfOperator::Between, "ISNUMBER(B2)"),
      rule(ValidationKind::Any, CfOperator::Between, ""),
  };
  rules[1].f2 = "9.75";
  rules[1].allow_blank = true;
  rules[2].in_cell_dropdown = false;
  rules[3].show_input = rules[3].show_error = true;
  rules[3].input_title = "Pick";
  // An XML parser turns a raw line break or tab in an attribute into a space. The text returns
  // unchanged only if the writer puts these characters out as character references, as with &#10;
  // in the test above.
  rules[3].input_message = "one\r\nof two";
  rules[4].error_style = model::ErrorStyle::Information;
  rules[4].error_title = "Date";
  rules[4].error_message = "tab\there & \"quoted\"";
  rules[5].error_style = model::ErrorStyle::Warning;
  // Three ranges share one sqref: a single cell, a whole column and whole rows. The last two must
  // return as the same ranges that parse_a1 gives for "C:C" and "7:8".
  rules[6].ranges = {*core::RangeRef::parse_a1("A1"), *core::RangeRef::parse_a1("C:C"),
                     *core::RangeRef::parse_a1("7:8")};
  for (const model::Validation& written : rules) {
    const std::string text = write_data_validation(written);
    const auto read = read_data_validation(xml(text));
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(*read, written) << text;
  }
}

}  // namespace
}  // namespace validation_writer_test
}  // namespace tabloom::io::xlsx
