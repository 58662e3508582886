// Formula texts moved from one cell to another and rectangles cut out of
// rectangles: the services that validation rules, paste and the data
// commands share when cells move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_test_util.h"
#include "engine/clipboard/internal/paste_apply.h"
#include "engine/edit/internal/clear_cells.h"

namespace tabloom::engine::data_test {
namespace {

using test_util::at;
using test_util::rng;

TEST(MovedFormulaText, RelativePartsFollowAndUnchangedTextsKeepTheirSpelling) {
  const struct {
    std::string_view text, from, to, expected;
  } cases[] = {
      {"=A1+$B$1", "C1", "C3", "=A3+$B$1"}, {"=sum( $a$1 )", "C1", "F9", "=sum( $a$1 )"},
      {"=A1", "B2", "B1", "=#REF!"},        {"hello", "A1", "B2", "hello"},
      {"=SUM(", "A1", "B2", "=SUM("},       {"A1+2", "A1", "A2", "A2+2"},
      {"=A1", "C3", "C3", "=A1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(translate_formula_text(c.text, at(c.from), at(c.to)), c.expected) << c.text;
  }
}

TEST(SubtractRange, PiecesInTopBottomLeftRightOrder) {
  auto cut = [](std::string_view a, std::string_view b) {
    std::vector<core::RangeRef> out;
    subtract_range(rng(a), rng(b), out);
    std::string text;
    for (const core::RangeRef& r : out) text += (text.empty() ? "" : ",") + r.to_a1();
    return text;
  };
  EXPECT_EQ(cut("A1:D4", "B2:C3"), "A1:D1,A4:D4,A2:A3,D2:D3");
  EXPECT_EQ(cut("A1:D4", "A1:D4"), "");
  EXPECT_EQ(cut("A1:B2", "C3:D4"), "A1:B2");
}

}  // namespace
}  // namespace tabloom::engine::data_test
