// Base64 at the command interface (padding, whitespace, data URIs, limits)
// and the VBA keyword helpers.
#include "engine/file_b64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabloom::engine {
namespace {

TEST(EncodeBase64, PadsTheLastGroup) {
  EXPECT_EQ(encode_base64(std::string_view("abc")), "YWJj");
  EXPECT_EQ(encode_base64(std::string_view("ab")), "YWI=");
  EXPECT_EQ(encode_base64(std::string_view("a")), "YQ==");
  EXPECT_EQ(encode_base64(std::string_view("")), "");
  EXPECT_EQ(encode_base64(std::string_view("\xFF\xFE\x00", 3)), "//4A");
  EXPECT_EQ(encode_base64(std::string(100, 'x')).find('\n'), std::string::npos);
}

TEST(DecodeBase64, AcceptsWhitespacePaddingAnywhereAndDataUris) {
  struct Case {
    std::string text;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {"YWJj", "abc"},
      {"YW Jj", "abc"},
      {"YW\r\nJj", "abc"},
      {"YWJj==", "abc"},
      {"YW=Jj", "abc"},
      {"YQ", "a"},
      {"YWJ", "ab"},
      {"", ""},
      {"data:text/plain;base64,YWJj", "abc"},
      {"data:,YWJj", "abc"},
      {"text/plain;base64,YWJj", std::nullopt},
      {" data:text/plain;base64,YWJj", std::nullopt},
      {"Data:text/plain;base64,YWJj", std::nullopt},
      {"YW-j", std::nullopt},
      {"YW_j", std::nullopt},
      {"YW\vJj", std::nullopt},
      {"YWJj\x80", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_base64(c.text), c.want) << c.text;
}

TEST(DecodeBase64Limited, RefusesAnOversizedResultBeforeDecoding) {
  EXPECT_EQ(decode_base64_limited("YWJj", 2), std::nullopt);
  EXPECT_EQ(decode_base64_limited("YWI=", 2), "ab");
  EXPECT_EQ(decode_base64_limited("YWJj", 3), "abc");
  EXPECT_EQ(decode_base64_limited("", 0), "");
  const std::string big = encode_base64(std::string(3000, 'z'));
  EXPECT_EQ(decode_base64_limited(big, 2999), std::nullopt);
  EXPECT_EQ(decode_base64_limited(big, 3000), std::string(3000, 'z'));
}

TEST(StripKeyword, NeedsWhitespaceAfterTheKeyword) {
  struct Case {
    std::string text;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {"  Dim x", "x"},       {"DIM\tx", "x"},         {"dim   x  ", "x  "},  {"Dimension x", std::nullopt},
      {"Dim", std::nullopt},  {"Dim(x)", std::nullopt}, {"Di", std::nullopt}, {"\u00A0Dim x", "x"},
      {"Dim:x", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> got = strip_keyword(c.text, "dim");
    EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : std::nullopt, c.want) << c.text;
  }
}

TEST(ParseVbaProcedureHeader, ReadsSubDeclarations) {
  struct Case {
    std::string line;
    std::optional<VbaProcedureHeader> want;
  };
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
}  // namespace tabloom::engine
