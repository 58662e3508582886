// The built-in number formats looked up by id and by code.
#include "io/xlsx/internal/num_formats.h"

#include <gtest/gtest.h>

namespace tabloom::io::xlsx {
namespace num_formats_test {
namespace {

TEST(BuiltinNumFmt, IdsWithCodesAreZeroToTwentyTwoAndThirtySevenToFortyNine) {
  std::size_t count = 0;
  for (std::uint32_t id = 0; id < 200; ++id) {
    const bool expected = id <= 22 || (id >= 37 && id <= 49);
    EXPECT_EQ(builtin_num_fmt_code(id).has_value(), expected) << id;
    if (expected) ++count;
  }
  EXPECT_EQ(count, 36u);
}

TEST(BuiltinNumFmt, CodesOfSampleIds) {
  const std::pair<std::uint32_t, std::string_view> cases[] = {
      {0, "General"},
      {5, R"("$"#,##0_);\("$"#,##0\))"},
      {13, R"(# ??/??)"},
      {14, "m/d/yyyy"},
      {22, "m/d/yyyy h:mm"},
      {38, "#,##0 ;[Red](#,##0)"},
      {44, R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))"},
      {46, "[h]:mm:ss"},
      {47, "mmss.0"},
      {49, "@"},
  };
  for (const auto& [id, code] : cases) EXPECT_EQ(builtin_num_fmt_code(id), code) << id;
}

TEST(BuiltinNumFmt, IdOfEveryCodeExceptTheDollarFormats) {
  for (std::uint32_t id = 0; id <= 49; ++id) {
    const std::optional<std::string_view> code = builtin_num_fmt_code(id);
    if (!code) continue;
    const bool dollar = id >= 5 && id <= 8;
    EXPECT_EQ(builtin_num_fmt_id(*code), dollar ? std::nullopt : std::optional<std::uint32_t>(id)) << *code;
  }
}

TEST(BuiltinNumFmt, IdNeedsTheExactCode) {
  for (const char* code : {"mm/dd/yyyy", "general", "GENERAL", " 0", "0.00 ", ""}) {
    EXPECT_EQ(builtin_num_fmt_id(code), std::nullopt) << code;
  }
}

}  // namespace
}  // namespace num_formats_test
}  // namespace tabloom::io::xlsx
