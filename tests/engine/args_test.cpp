// Shared command routines: typed parameters, sheet, range and cell targets,
// and anchor modes.
#include "engine/internal/args.h"

#include <gtest/gtest.h>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine_test_util.h"
#include "model/sheet.h"

namespace tabloom::engine {
namespace args_test {
namespace {

using namespace test_util;

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;

// Checks how a command's JSON parameters become typed values, sheet indexes, ranges and cells.
// Parameter text goes through `parse` into the routine under test, and the value or the exact
// error text is compared, so a changed message breaks these tests as surely as a changed result.
// The fixture gives each test its own engine with one open document. The resolvers fall back to
// that document's active sheet and selection when a parameter is absent, so tests that change
// engine state affect only the calls after them.
JsonValue parse(std::string_view text) { return js(text); }

class ArgsTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override {
    // A new workbook already holds one sheet, so `Data` lands at index 1 and `Q1 '24` at index 2.
    // The expected indexes below rest on this order.
    model::Workbook wb;
    wb.push_sheet(model::Sheet::new_named("Data"));
    wb.push_sheet(model::Sheet::new_named("Q1 '24"));
    engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  }
  // Folds both outcomes into one string, "ok 2" or the error text, so one table can hold successes
  // and refusals.
  std::string sheet_error(std::string_view params) {
    auto r = resolve_sheet(engine, parse(params));
    return r.ok() ? "ok " + std::to_string(r.value()) : r.error().text();
  }
};

TEST_F(ArgsTest, TypedParameters) {
  const JsonValue p =
      parse(R"({"s": "x", "b": true, "i": 3, "f": 2.5, "e": 3e0, "big": 1000000000000, "neg": -1})");
  EXPECT_EQ(arg_str(p, "s"), "x");
  EXPECT_EQ(arg_str(p, "b"), std::nullopt);
  EXPECT_EQ(arg_bool(p, "b"), true);
  EXPECT_EQ(arg_f64(p, "i"), 3.0);
  EXPECT_EQ(arg_f64(p, "f"), 2.5);
  EXPECT_EQ(arg_u32(p, "i"), 3u);
  // 1000000000000 is above the 32-bit maximum, so it is clamped to 4294967295, while -1 yields no
  // value instead of clamping to 0.
  EXPECT_EQ(arg_u32(p, "big"), 4294967295u);
  EXPECT_EQ(arg_u32(p, "neg"), std::nullopt);
  EXPECT_EQ(arg_u32(p, "f"), std::nullopt);
  // `3e0` equals 3 but is not written as an integer, so it is refused here, although
  // `resolve_sheet` takes `2e0` as sheet 2.
  EXPECT_EQ(arg_u32(p, "e"), std::nullopt);
  EXPECT_EQ(arg_u32(p, "missing"), std::nullopt);
  EXPECT_EQ(arg_str(JsonValue(), "s"), std::nullopt);
}

TEST_F(ArgsTest, SheetPrefixes) {
  // The outer quotes go and the doubled apostrophe becomes one: `'Q1 ''24'` is the sheet name `Q1
  // '24`.
  EXPECT_EQ(split_sheet_prefix("'Q1 ''24'!A1:B2"),
            std::make_pair(std::optional<std::string>("Q1 '24"), std::string("A1:B2")));
  EXPECT_EQ(split_sheet_prefix("Data!C3"),
            std::make_pair(std::optional<std::string>("Data"), std::string("C3")));
  // Without a `!` the sheet part is absent, which differs from an empty name.
  EXPECT_EQ(split_sheet_prefix("C3"), std::make_pair(std::optional<std::string>(), std::string("C3")));
}

TEST_F(ArgsTest, ResolveSheet) {
  struct Case {
    const char* params;
    const char* expected;
  };
  // Sheets 0 to 2 exist, so 3 is the first index out of range. Names match without regard to case.
  // An explicit `sheet` wins over a prefix: sheet 0 with `Data!A1` gives 0, not 1. A bad prefix in
  // `cell` is still reported under `range`.
  const Case cases[] = {
      {R"({"sheet": 2})", "ok 2"},
      {R"({"sheet": 3})", "invalid parameters for `sheet`: no such sheet"},
      // A value that names no sheet is refused, never read as the active sheet.
      {R"({"sheet": -1})", "invalid parameters for `sheet`: `-1` is not a sheet name or a 0-based sheet index"},
      {R"({"sheet": 1.5})", "invalid parameters for `sheet`: `1.5` is not a sheet name or a 0-based sheet index"},
      {R"({"sheet": true})", "invalid parameters for `sheet`: `true` is not a sheet name or a 0-based sheet index"},
      {R"({"sheet": [1]})", "invalid parameters for `sheet`: `[1]` is not a sheet name or a 0-based sheet index"},
      {R"({"sheet": {}})", "invalid parameters for `sheet`: `{}` is not a sheet name or a 0-based sheet index"},
      {R"({"sheet": 1.0})", "ok 1"},
      {R"({"sheet": 2e0})", "ok 2"},
      {R"({"sheet": null})", "ok 0"},
      {R"({"sheet": "data"})", "ok 1"},
      {R"({"sheet": "Nope"})", "invalid parameters for `sheet`: no sheet named `Nope`"},
      {R"({"range": "'Q1 ''24'!A1"})", "ok 2"},
      {R"({"cell": "Nope!A1"})", "invalid parameters for `range`: no sheet named `Nope`"},
      {R"({"sheet": 0, "range": "Data!A1"})", "ok 0"},
      {R"({})", "ok 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(sheet_error(c.params), c.expected) << c.params;
  // With no document there is no active sheet to fall back on, so even empty parameters fail.
  Engine empty;
  EXPECT_EQ(resolve_sheet(empty, parse("{}")).error().text(), "no workbook open");
}

TEST_F(ArgsTest, ResolveSelectionAndRange) {
  auto two = resolve_selection(engine, parse(R"({"range": "Data!A1:B2, D4"})"));
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(two.value(), (std::vector<RangeRef>{rng("A1:B2"), rng("D4")}));
  // The trailing comma leaves an empty last part, which fails the whole selection even though
  // `A1:B2` is valid.
  auto bad = resolve_selection(engine, parse(R"({"range": "A1:B2,"})"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text(), "invalid parameters for `range`: not a range: ``");
  // A space after a comma is accepted in valid parts, but the error quotes the part as typed, with
  // its leading space.
  EXPECT_EQ(resolve_selection(engine, parse(R"({"range": "A1, ZZZZ9"})")).error().text(),
            "invalid parameters for `range`: not a range: ` ZZZZ9`");

  // With no range given, the document's selection is the answer. Setting it to C3:D4 makes that
  // fallback visible, and shows that a `cell` parameter overrides it.
  engine.active_document_mut()->selection = Selection::from_range(rng("C3:D4"));
  EXPECT_EQ(resolve_selection(engine, parse(R"({"sheet": 1})")).value(), std::vector<RangeRef>{rng("C3:D4")});
  EXPECT_EQ(resolve_range(engine, parse(R"({"cell": "E5"})")).value(), rng("E5"));
}

TEST_F(ArgsTest, ResolveCell) {
  // A null parameter is a success holding no value, so callers must test the inner optional as
  // well as the result.
  auto absent = resolve_cell(engine, parse(R"({"cell": null})"), "cell", 0);
  ASSERT_TRUE(absent.ok());
  EXPECT_EQ(absent.value(), std::nullopt);
  // Text rows count from 1 and stored ones from 0: `$B$7` is row 6, column 1, and the dollar signs
  // change nothing.
  EXPECT_EQ(resolve_cell(engine, parse(R"({"at": "$B$7"})"), "at", 0).value(), (CellRef{6, 1}));
  EXPECT_EQ(resolve_cell(engine, parse(R"({"at": "Data!B7"})"), "at", 1).value(), (CellRef{6, 1}));
  EXPECT_EQ(resolve_cell(engine, parse(R"({"at": 5})"), "at", 0).error().text(),
            "invalid parameters for `cell`: invalid cell reference `5` for `at`");
  EXPECT_EQ(resolve_cell(engine, parse(R"({"at": "B0"})"), "at", 0).error().text(),
            "invalid parameters for `cell`: invalid cell reference `B0` for `at`");
  // The same text passed above with sheet 1. Here the command works on sheet 0, so a prefix naming
  // `Data` is refused rather than silently redirected.
  EXPECT_EQ(resolve_cell(engine, parse(R"({"at": "Data!B7"})"), "at", 0).error().text(),
            "invalid parameters for `cell`: `Data!B7` for `at` names a sheet other than the one this command "
            "works on");
  EXPECT_FALSE(resolve_cell(engine, parse(R"({"at": "Gone!B7"})"), "at", 0).ok());
  EXPECT_EQ(resolve_cell_on_active_sheet(engine, parse(R"({"cell": "C2"})"), "cell").value(),
            (CellRef{1, 2}));
}

TEST_F(ArgsTest, WorkbookHelpers) {
  model::Workbook wb;
  EXPECT_FALSE(sheet_mut_checked(wb, 1).ok());
  EXPECT_EQ(sheet_mut_checked(wb, 1).error().text(), "no such sheet");
  store_active_cell(wb, 3, 4);
  EXPECT_EQ(wb.sheet(0)->view_active, (CellRef{3, 4}));
  // Index 5 has no sheet behind it. Storing a cell must then do nothing, and comparing whole
  // workbooks catches a change anywhere.
  wb.active_sheet = 5;
  const model::Workbook before = wb;
  store_active_cell(wb, 1, 1);
  EXPECT_TRUE(wb == before);
}

TEST_F(ArgsTest, AnchorModes) {
  struct Case {
    const char* text;
    std::optional<model::AnchorMode> mode;
  };
  const Case cases[] = {
      {"Move and size", model::AnchorMode::MoveAndSize},
      {"move-and-size", model::AnchorMode::MoveAndSize},
      {"twoCell", model::AnchorMode::MoveAndSize},
      {"One Cell", model::AnchorMode::MoveOnly},
      {"Move but don't size", model::AnchorMode::MoveOnly},
      {"Don't move or size", model::AnchorMode::Absolute},
      {"none", model::AnchorMode::Absolute},
      {"sideways", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_anchor_mode(c.text), c.mode) << c.text;
  EXPECT_EQ(arg_anchor_mode(parse(R"({"anchorMode": "absolute"})")), model::AnchorMode::Absolute);
  // A `mode` that is present but unknown settles the answer: the valid `anchorMode` beside it is
  // not used as a fallback.
  EXPECT_EQ(arg_anchor_mode(parse(R"({"mode": "sideways", "anchorMode": "absolute"})")), std::nullopt);
  EXPECT_EQ(anchor_mode_name(model::AnchorMode::MoveOnly), "moveOnly");
}

}  // namespace
}  // namespace args_test
}  // namespace tabloom::engine
