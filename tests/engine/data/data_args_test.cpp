// The shared arguments of the data commands: the range a command works on
// (table, current region, clipped selection), the column argument and the
// header detection.
#include "engine/data/internal/data_args.h"

#include <gtest/gtest.h>

#include <string>

#include "data_test_util.h"
#include "engine/engine.h"
#include "model/style.h"
#include "model/table.h"

namespace tabloom::engine::data_test {
namespace {

using test_util::at;
using test_util::js;
using test_util::rng;

class DataArgsTest : public DataTest {
 protected:
  // Selects the range with its first cell active, resolves the command's range from the parameters
  // and turns either outcome into text, so a refusal can be compared like a range.
  std::string data_range(std::string_view selection, std::string_view params = "{}") {
    doc().selection = Selection::from_range(rng(selection));
    doc().selection.active = rng(selection).start;
    CommandResult<core::RangeRef> r = resolve_data_range(engine, js(params));
    return r.ok() ? r.value().to_a1() : "error: " + r.error().text();
  }
};

TEST_F(DataArgsTest, TablesRegionsAndSelections) {
  column("B2", {"h", "1", "2", "t"});
  add_table("B2:B5", true);
  // B3 lies in the table, whose last row holds totals: the header stays in the range and B5 is
  // left out.
  EXPECT_EQ(data_range("B3"), "B2:B4");
  add_table("D2:D2");
  EXPECT_EQ(data_range("D2"), "D2");
  column("F10", {"a", "b"});
  column("G12", {"c"});  // diagonal neighbour of F11
  EXPECT_EQ(data_range("F10"), "F10:G12");
  // A selection larger than the filled area shrinks to it; the next one touches no filled cell and
  // comes back unchanged.
  EXPECT_EQ(data_range("A1:Z1000"), "B2:G12");
  EXPECT_EQ(data_range("AA2000:AB2001"), "AA2000:AB2001");
  EXPECT_EQ(data_range("A1", R"({"range":"C3:D4"})"), "C3:D4");
  EXPECT_EQ(data_range("A1", R"({"range":"B2:"})").rfind("error: ", 0), 0u);
}

TEST_F(DataArgsTest, ColumnArgument) {
  // Text is read as column letters of the sheet, so "AA" is 26 whatever the range. A whole number
  // counts from the range's first column, here 5, so 2 gives 7. The largest 32-bit number has to
  // be refused, since adding 5 would wrap round to 4.
  const struct {
    std::string_view json;
    std::optional<std::uint32_t> column;
  } cases[] = {
      {R"("$c")", 2},
      {R"("AA")", 26},
      {"2", 7},
      {"0", 5},
      {"-1", std::nullopt},
      {R"("ABCD")", std::nullopt},
      {"2.0", std::nullopt},
      {"true", std::nullopt},
      {"[1]", std::nullopt},
      {"null", std::nullopt},
      {"4294967295", std::nullopt},
  };
  for (const auto& c : cases) {
    const core::json::JsonValue v = js(c.json);
    EXPECT_EQ(column_arg(&v, 5), c.column) << c.json;
  }
  EXPECT_EQ(column_arg(nullptr, 5), std::nullopt);
}

TEST_F(DataArgsTest, HeaderDetection) {
  column("A1", {"Name", "Ann"});
  column("B1", {"Age", "31"});
  EXPECT_TRUE(detect_header(*doc().workbook, sheet(), rng("A1:B2")));
  // Both cells of column A hold text, so nothing sets the first row apart until it is made bold
  // below; in A1:B2 "Age" stands above the number 31.
  EXPECT_FALSE(detect_header(*doc().workbook, sheet(), rng("A1:A2")));
  EXPECT_FALSE(detect_header(*doc().workbook, sheet(), rng("B1")));
  prepare([](model::Workbook& w, model::Sheet& s) {
    model::Style bold = w.styles.get(0);
    bold.font.bold = true;
    s.set_style_at(0, 0, w.styles.intern(std::move(bold)));
  });
  EXPECT_TRUE(detect_header(*doc().workbook, sheet(), rng("A1:A2")));
  add_table("D1:D3");
  prepare([](model::Workbook&, model::Sheet& s) { s.tables.back().header_row = false; });
  EXPECT_FALSE(detect_header(*doc().workbook, sheet(), rng("D1:D3")));
}

}  // namespace
}  // namespace tabloom::engine::data_test
