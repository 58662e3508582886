// AutoComplete of cell entries from the column, and its use when a typed
// entry is stored.
#include "gui/internal/autocomplete.h"

#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"

namespace tabloom::gui {
namespace {

using test::Harness;
using test::object_of;

void put(Harness& h, const char* cell, const char* input) {
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("cell", cell);
  p.set("input", input);
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", std::move(p)).ok()) << cell;
}

std::optional<std::string> suggest(Harness& h, std::uint32_t row, std::string_view typed) {
  return column_autocomplete(*h.app.engine.active_document()->workbook->active(), row, 0, typed);
}

TEST(AutoComplete, ColumnRules) {
  Harness h;
  put(h, "A1", "Apple");
  put(h, "A2", "7");
  put(h, "A4", "Apricot");
  // From A5 the empty A3 hides Apple; from A3 the number in A2 does not.
  EXPECT_EQ(suggest(h, 4, "app"), std::nullopt);
  EXPECT_EQ(suggest(h, 2, "app"), "Apple");
  EXPECT_EQ(suggest(h, 2, "ap"), std::nullopt);     // Apple above, Apricot below: ambiguous
  EXPECT_EQ(suggest(h, 2, "apple"), std::nullopt);  // must be longer than the typed text
  EXPECT_EQ(suggest(h, 2, "2.5"), std::nullopt);
  EXPECT_EQ(suggest(h, 2, "-7"), std::nullopt);
  EXPECT_EQ(suggest(h, 2, "=ap"), std::nullopt);
  put(h, "A4", "APPLE");
  EXPECT_EQ(suggest(h, 2, "ap"), "Apple");  // differs only in letter case: the nearest above
}

TEST(AutoComplete, StoredWhenTheTypedTextStillLeadsToIt) {
  Harness h;
  put(h, "A1", "Apple");
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", object_of(R"({"range":"A2"})")).ok());
  h.app.control.injected_input.push_back({InputEvent::text_event("app")});
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Enter, true, {})});
  h.frames(2);
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->input_text_at(1, 0), "Apple");
  h.app.control.injected_input.push_back({InputEvent::text_event("apx")});
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Enter, true, {})});
  h.frames(2);
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->input_text_at(2, 0), "apx");
  h.app.ui_state.autocomplete = false;
  h.app.control.injected_input.push_back({InputEvent::text_event("app")});
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Enter, true, {})});
  h.frames(2);
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->input_text_at(3, 0), "app");
}

}  // namespace
}  // namespace tabloom::gui
