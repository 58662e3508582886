// The workbook JSON stores: reading tolerates every damaged or missing
// store, and writing replaces every same-named entry with one hidden
// workbook-level name at the end of the list.
#include "engine/file/internal/json_store.h"

#include <gtest/gtest.h>

#include "../engine_test_util.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace json_store_test {
namespace {

using core::json::JsonValue;
using test_util::js;

// Builds a name entry as a store keeps it: the formula is a quoted text literal holding the JSON.
// Without a scope the name belongs to the workbook.
model::DefinedName named(std::string name, std::string formula,
                         std::optional<std::uint64_t> scope = std::nullopt) {
  model::DefinedName n;
  n.name = std::move(name);
  n.formula = std::move(formula);
  n.scope = scope;
  return n;
}

TEST(JsonStore, ReadsWhatItCanAndAnEmptyObjectOtherwise) {
  model::Workbook wb;
  EXPECT_EQ(read_json_store(wb, kWatchStore), JsonValue::object());
  wb.names.push_back(named("_zq_watch", R"("[1,2]")"));
  // Three kinds of damage: a lone quote that cannot both open and close the literal, a quoted text
  // that is not JSON, and JSON without the quotes.
  wb.names.push_back(named("_zq_one_quote", R"(")"));
  wb.names.push_back(named("_zq_not_json", R"("{x")"));
  wb.names.push_back(named("_zq_bare", R"([1])"));
  EXPECT_EQ(read_json_store(wb, "_zq_watch"), js("[1,2]"));
  // The array is a valid store, but this reader accepts only an object and falls back to an empty
  // one.
  EXPECT_EQ(read_json_store_object(wb, "_zq_watch"), JsonValue::object());
  // The last name differs from an existing store only in case, so it shows that names match
  // exactly.
  for (std::string_view store : {"_zq_one_quote", "_zq_not_json", "_zq_bare", "_ZQ_WATCH"}) {
    EXPECT_EQ(read_json_store(wb, store), JsonValue::object()) << store;
  }
}

TEST(JsonStore, WritingReplacesEveryEntryAndReadsBackEqual) {
  model::Workbook wb;
  wb.names.push_back(named("_zq_custom_views", R"("{}")", 0));
  wb.names.push_back(named("Other", "1"));
  wb.names.push_back(named("_zq_custom_views", R"("{""a"":1}")"));
  EXPECT_EQ(read_json_store(wb, kCustomViewsStore), JsonValue::object());  // the earlier, sheet-scoped one
  const JsonValue value = js(R"({"z": "say \"hi\"", "a": ["é", null, 1.5]})");
  write_json_store(wb, kCustomViewsStore, value);
  // Three entries become two: both same-named ones go, whatever their scope, and one new entry
  // follows "Other".
  ASSERT_EQ(wb.names.size(), 2u);
  EXPECT_EQ(wb.names[0].name, "Other");
  const model::DefinedName& store = wb.names[1];
  EXPECT_EQ(store.name, "_zq_custom_views");
  EXPECT_TRUE(store.hidden);
  EXPECT_EQ(store.scope, std::nullopt);
  // Keys are written sorted, and each quote is doubled after JSON escaping: "hi" becomes \"hi\"
  // and then \""hi\"".
  EXPECT_EQ(store.formula, R"("{""a"":[""é"",null,1.5],""z"":""say \""hi\""""}")");
  // The store holds sorted keys, so the value read back is compared with a sorted copy.
  JsonValue ordered = value;
  ordered.order_keys_deep();
  EXPECT_EQ(read_json_store(wb, kCustomViewsStore), ordered);
  // Writing again moves the store to the end.
  wb.names.push_back(named("Later", "2"));
  write_json_store(wb, kCustomViewsStore, JsonValue::array());
  EXPECT_EQ(wb.names.back().name, "_zq_custom_views");
  EXPECT_EQ(wb.names.back().formula, R"("[]")");
}

}  // namespace
}  // namespace json_store_test
}  // namespace tabloom::engine
