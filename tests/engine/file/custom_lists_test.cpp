// The Custom Lists commands: an item over the byte limit, the count and
// total size limits and the import from cells. Adding, replacing, deleting
// and listing, and the other item and index refusals (each leaving the lists
// as they were) are in custom_lists.cases.
#include "engine/file/internal/custom_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_test_util.h"
#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "file_cmd_test_util.h"

namespace tabloom::engine {
namespace custom_lists_test {
namespace {

using core::json::JsonValue;
using file_test_util::run;
using file_test_util::type_into;
using test_util::js;

// An item over 4,096 bytes is refused and the list stays as it was. The
// other refusals are in custom_lists.cases.
TEST(CustomLists, AnItemOverTheByteLimitIsRefused) {
  Engine engine;
  ASSERT_EQ(run(engine, "options.addCustomList", js(R"({"items": ["a"]})")), R"({"index":1})");
  const std::string big(4097, 'x');
  EXPECT_EQ(run(engine, "options.addCustomList", js(R"({"items": [")" + big + R"("]})")),
            "invalid parameters for `options.addCustomList`: items must contain 1 to 4096 bytes");
  EXPECT_EQ(run(engine, "options.customLists"), R"([["a"]])");
}

TEST(CustomLists, CountAndTotalSizeLimits) {
  Engine engine;
  engine.prefs.custom_lists.assign(254, std::vector<std::string>{"item"});
  EXPECT_EQ(run(engine, "options.addCustomList", js(R"({"items": ["last"]})")), R"({"index":255})");
  EXPECT_EQ(run(engine, "options.addCustomList", js(R"({"items": ["more"]})")),
            "invalid parameters for `options.addCustomList`: at most 255 Custom Lists are supported");
  EXPECT_EQ(run(engine, "options.replaceCustomList", js(R"({"index": 255, "items": ["again"]})")), "null");

  // Two lists of 100 items of 4,000 bytes fit in the 1 MiB; a third does
  // not, but it may take the place of one of them.
  Engine sized;
  JsonValue items = JsonValue::array();
  for (int i = 0; i < 100; ++i) items.push_back(JsonValue(std::string(4000, 'a' + i % 26)));
  JsonValue params = JsonValue::object();
  params.set("items", items);
  ASSERT_EQ(run(sized, "options.addCustomList", params), R"({"index":1})");
  ASSERT_EQ(run(sized, "options.addCustomList", params), R"({"index":2})");
  EXPECT_EQ(
      run(sized, "options.addCustomList", params),
      "invalid parameters for `options.addCustomList`: saved Custom Lists may use at most 1 MiB of text");
  params.set("index", JsonValue(2));
  EXPECT_EQ(run(sized, "options.replaceCustomList", params), "null");
  EXPECT_EQ(sized.prefs.custom_lists.size(), 2u);
  // A replacement larger than the room beside the other list does not fit.
  for (int i = 0; i < 162; ++i) params.find("items")->push_back(JsonValue(std::string(4000, 'z')));
  EXPECT_EQ(
      run(sized, "options.replaceCustomList", params),
      "invalid parameters for `options.replaceCustomList`: saved Custom Lists may use at most 1 MiB of text");
  EXPECT_EQ(sized.prefs.custom_lists[1].size(), 100u);
}

TEST(CustomLists, ImportTakesOneRowOrColumnOfTexts) {
  Engine engine;
  engine.new_workbook();
  type_into(engine, "A1", "  East ");
  type_into(engine, "A3", "West");
  type_into(engine, "B1", "7");
  EXPECT_EQ(run(engine, "options.importCustomList", js(R"({"range": "A1:A4"})")), R"({"index":1})");
  EXPECT_EQ(engine.prefs.custom_lists.back(), (std::vector<std::string>{"East", "West"}));
  const std::string id = "invalid parameters for `options.importCustomList`: ";
  EXPECT_EQ(run(engine, "options.importCustomList", js(R"({"range": "A1:B2"})")),
            id + "select one row or column");
  EXPECT_EQ(run(engine, "options.importCustomList", js(R"({"range": "A1:B1"})")),
            id + "selected cells must contain text or be blank");
  EXPECT_EQ(run(engine, "options.importCustomList", js(R"({"range": "C1:C9"})")),
            id + "the selection contains no text items");
  EXPECT_EQ(run(engine, "options.importCustomList", js(R"({"range": "D1:D10001"})")),
            id + "the selection may contain at most 10000 cells");
  EXPECT_EQ(engine.prefs.custom_lists.size(), 1u);
  Engine none;
  EXPECT_EQ(run(none, "options.importCustomList"),
            "command `options.importCustomList` is not available right now: no workbook open");
}

}  // namespace
}  // namespace custom_lists_test
}  // namespace tabloom::engine
