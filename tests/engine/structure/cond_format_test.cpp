// Conditional-format rules: the other rule types read from their JSON form,
// new rules first in priority, rules cleared from ranges with their formulas
// re-anchored, and the listing, deletion and reordering of rules. The Cell
// Value rules' operators and operands are in cond_format.cases.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/document.h"
#include "engine/engine.h"
#include "model/cond_format.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "structure_test_util.h"

namespace tabloom::engine {
namespace structure_cf_test {
namespace {

using structure_test_util::run;
using test_util::rng;

// The selection matters: a rule sent without a "range" is applied to A1:C3.
Engine empty_book() {
  Engine engine;
  engine.add_document(Document::make_new(model::Workbook(), std::nullopt, "Book1"));
  engine.active_document_mut()->selection = Selection::from_range(rng("A1:C3"));
  return engine;
}

// The list belongs to the workbook that is active at the time of the call, and a command may put
// another in its place. The tests therefore finish with a rule taken from here before they run the
// next command, then call again.
const std::vector<model::CondFormat>& rules(const Engine& engine) {
  return engine.active_document()->workbook->sheet(0)->cond_formats;
}

TEST(StructureCondFormats, OtherRuleTypes) {
  Engine engine = empty_book();
  // All equals signs at the front are dropped, not just one, so "==A1>2" is stored as "A1>2".
  ASSERT_EQ(run(engine, "home.conditionalFormat", R"j({"rule":{"type":"expression","formula":"==A1>2"}})j"),
            R"j({"rules":1})j");
  EXPECT_EQ(std::get<model::cf::Expression>(rules(engine)[0].rule.v).formula, "A1>2");
  // A colour that cannot be read is skipped rather than refused. Two of the three remain, so the
  // scale has two stops and green stands at the maximum, not at a midpoint.
  ASSERT_EQ(run(engine, "home.conditionalFormat",
                R"j({"rule":{"type":"colorScale","colors":["#FF0000","bogus","#00FF00"]}})j"),
            R"j({"rules":2})j");
  const auto& scale = std::get<model::cf::ColorScale>(rules(engine)[0].rule.v);
  ASSERT_EQ(scale.stops.size(), 2u);
  EXPECT_EQ(scale.stops[0].second, model::Color::rgb(255, 0, 0));
  EXPECT_EQ(scale.stops[1].first, model::CfValueKind::max());
  // With no colours given, the scale falls back to three stops, the middle one at the 50th
  // percentile.
  ASSERT_EQ(run(engine, "home.conditionalFormat", R"j({"rule":{"type":"colorScale"}})j"), R"j({"rules":3})j");
  const auto& three = std::get<model::cf::ColorScale>(rules(engine)[0].rule.v);
  ASSERT_EQ(three.stops.size(), 3u);
  EXPECT_EQ(three.stops[1].first, model::CfValueKind::percentile(50));
  EXPECT_EQ(three.stops[1].second, model::Color::from_rgb_value(0xFFEB84));
  // Only the lower end is given; the upper end, colour and gradient take their defaults.
  ASSERT_EQ(run(engine, "home.conditionalFormat",
                R"j({"rule":{"type":"dataBar","min":{"type":"percent","value":10}}})j"),
            R"j({"rules":4})j");
  const auto& bar = std::get<model::cf::DataBar>(rules(engine)[0].rule.v);
  EXPECT_EQ(bar.min, model::CfValueKind::percent(10));
  EXPECT_EQ(bar.max, model::CfValueKind::max());
  EXPECT_EQ(bar.color, model::Color::from_rgb_value(0x638EC6));
  EXPECT_TRUE(bar.gradient);
  // A preset name is turned into a full style, checked here by its font colour.
  ASSERT_EQ(run(engine, "home.conditionalFormat",
                R"j({"rule":{"type":"top10","rank":3,"bottom":true,"preset":"greenFill"}})j"),
            R"j({"rules":5})j");
  const auto& top = std::get<model::cf::Top10>(rules(engine)[0].rule.v);
  EXPECT_EQ(top.rank, 3u);
  EXPECT_TRUE(top.bottom);
  EXPECT_EQ(top.style.font.color, model::Color::from_rgb_value(0x006100));
  ASSERT_EQ(
      run(engine, "home.conditionalFormat", R"j({"rule":{"type":"blanks","style":{"font":{"bold":true}}}})j"),
      R"j({"rules":6})j");
  EXPECT_TRUE(std::get<model::cf::Blanks>(rules(engine)[0].rule.v).style.font.bold);
  // Newest first, priorities 1 to 6 in list order.
  for (std::size_t i = 0; i < rules(engine).size(); ++i) EXPECT_EQ(rules(engine)[i].priority, i + 1);
  // The text "yes" is no boolean, so the command is refused as a whole. The absent type is not the
  // reason, because an empty rule object is accepted in the next test.
  EXPECT_NE(run(engine, "home.conditionalFormat", R"j({"rule":{"style":{"font":{"bold":"yes"}}}})j")
                .find("invalid parameters"),
            std::string::npos);
  // Without a rule the command answers null in place of a rule count and leaves one request for
  // the host to take.
  EXPECT_EQ(run(engine, "home.conditionalFormat", "{}"), "null");
  EXPECT_EQ(engine.take_host_requests().size(), 1u);
}

TEST(StructureCondFormats, ClearingDropsWholeRangesAndReanchorsFormulas) {
  Engine engine = empty_book();
  // The formula is written for A1, the top left cell of the first range, and its relative parts
  // are read from there.
  ASSERT_EQ(run(engine, "home.conditionalFormat",
                R"j({"range":"A1:C3,E1:E9","rule":{"type":"expression","formula":"A1>B$1"}})j"),
            R"j({"rules":1})j");
  ASSERT_EQ(run(engine, "home.conditionalFormat", R"j({"range":"A1:C3","rule":{}})j"), R"j({"rules":2})j");
  // B2 touches A1:C3, so that whole range is dropped from both rules instead of being split around
  // the cell. The newer rule has no range left and disappears; the older one keeps E1:E9.
  ASSERT_EQ(run(engine, "home.clearRules", R"j({"range":"B2"})j"), "null");
  ASSERT_EQ(rules(engine).size(), 1u);
  EXPECT_EQ(rules(engine)[0].ranges, std::vector<core::RangeRef>{rng("E1:E9")});
  // The anchor went from A1 to E1, four columns to the right, so A1 becomes E1 and B$1 becomes
  // F$1. Otherwise the rule would compare other cells than before.
  EXPECT_EQ(std::get<model::cf::Expression>(rules(engine)[0].rule.v).formula, "E1>F$1");
  EXPECT_EQ(rules(engine)[0].priority, 2u);  // not renumbered
  // The range is still read when the whole sheet is asked for, so one that makes no sense does not
  // give the usual null answer.
  EXPECT_EQ(run(engine, "home.clearRules", R"j({"sheet":true,"range":"nowhere"})j").find("null"),
            std::string::npos);
  ASSERT_EQ(run(engine, "home.clearRules", R"j({"sheet":true})j"), "null");
  EXPECT_TRUE(rules(engine).empty());
}

TEST(StructureCondFormats, ManagingListsDeletesAndReorders) {
  Engine engine = empty_book();
  for (std::string_view t : {"blanks", "errors", "unique"}) {
    ASSERT_NE(run(engine, "home.conditionalFormat", R"j({"rule":{"type":")j" + std::string(t) + R"j("}})j")
                  .find("rules"),
              std::string::npos);
  }
  // unique, errors, blanks
  const std::string listing = run(engine, "home.manageRules");
  // A find result of 0 means the listing starts with this text, so the newest rule comes first.
  EXPECT_EQ(listing.find(R"j({"rules":[{"ranges":["A1:C3"],"rule":{"Unique")j"), 0u) << listing;
  // The three steps come from the three additions; listing the rules adds none.
  EXPECT_EQ(engine.active_document()->undo.size(), 3u);
  // The deletion comes before the move, and both indexes are 0. Unique goes first, leaving errors
  // and blanks, and moving the new first rule down gives blanks, errors. The other order would
  // have left unique and blanks.
  ASSERT_EQ(run(engine, "home.manageRules", R"j({"delete":0,"moveDown":0})j"), "null");
  EXPECT_TRUE(std::holds_alternative<model::cf::Blanks>(rules(engine)[0].rule.v));
  EXPECT_TRUE(std::holds_alternative<model::cf::Errors>(rules(engine)[1].rule.v));
  EXPECT_EQ(rules(engine)[1].priority, 2u);
  // A rule already at the top cannot move up and index 99 does not exist; both requests are passed
  // over without an error.
  ASSERT_EQ(run(engine, "home.manageRules", R"j({"moveUp":0,"delete":99})j"), "null");
  EXPECT_EQ(rules(engine).size(), 2u);
}

TEST(StructureCondFormats, AProtectedSheetThatForbidsFormattingRefusesRules) {
  Engine engine = empty_book();
  model::Workbook wb = *engine.active_document()->workbook;
  // A default protection object does not permit formatting, which is enough to have the rule
  // commands refused.
  wb.sheet_mut(0)->protection = model::SheetProtection{};
  engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));
  const std::string refused = "The cell or chart you're trying to change is on a protected sheet.";
  EXPECT_EQ(run(engine, "home.conditionalFormat", R"j({"rule":{}})j"), refused);
  EXPECT_EQ(run(engine, "home.clearRules", R"j({"sheet":true})j"), refused);
  // Protection is tested before the index: the sheet has no rules, yet deleting rule 0 gives the
  // refusal rather than null. The plain listing below changes nothing and still works.
  EXPECT_EQ(run(engine, "home.manageRules", R"j({"delete":0})j"), refused);
  EXPECT_EQ(run(engine, "home.manageRules"), R"j({"rules":[]})j");
}

}  // namespace
}  // namespace structure_cf_test
}  // namespace tabloom::engine
