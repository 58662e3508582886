// data.flashFill runs edit.flashFill: the same cells and result, with one
// journal entry and one undo step for the whole action, and the inner
// command's refusal passed on unchanged.
#include <gtest/gtest.h>

#include "data_test_util.h"
#include "engine/document.h"

namespace tabloom::engine {
namespace flash_fill_forward_test {
namespace {

class FlashForwardTest : public data_test::DataTest {};

TEST_F(FlashForwardTest, DataFlashFillIsJournaledAndUndoneOnce) {
  column("A1", {"Red Apple", "Green Pear", "Big Yellow Lemon"});
  column("B1", {"Apple"});
  engine.journal.clear();
  const std::size_t undo_before = doc().undo.size();
  EXPECT_EQ(run("data.flashFill", R"({"range":"B2"})"), R"({"filled":2})");
  EXPECT_EQ(shown("B2:B3"), "Pear|Yellow");
  ASSERT_EQ(engine.journal.size(), 1u);
  EXPECT_EQ(engine.journal[0].id, "data.flashFill");
  EXPECT_EQ(core::json::to_string(engine.journal[0].args), R"({"range":"B2"})");
  ASSERT_EQ(doc().undo.size(), undo_before + 1);
  EXPECT_EQ(doc().undo.back().label, "Flash Fill");
  ASSERT_FALSE(run("edit.undo", "{}").starts_with("error"));
  EXPECT_EQ(shown("B2:B3"), "");  // both empty again
}

TEST_F(FlashForwardTest, DataFlashFillPassesTheRefusalOn) {
  column("A1", {"Red Apple", "Green Pear"});
  const std::string inner = run("edit.flashFill", R"({"range":"B1"})");
  ASSERT_TRUE(inner.starts_with("error")) << inner;
  engine.journal.clear();
  EXPECT_EQ(run("data.flashFill", R"({"range":"B1"})"), inner);
  EXPECT_TRUE(engine.journal.empty());
  EXPECT_EQ(run("data.flashFill", R"({"sheet":0})").substr(0, 40), "error: invalid parameters for `data.flas");
}

}  // namespace
}  // namespace flash_fill_forward_test
}  // namespace tabloom::engine
