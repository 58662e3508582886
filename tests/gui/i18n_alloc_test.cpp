// The lookup of interface texts allocates nothing: it runs many times in
// every frame. The allocations made while it looks texts up are counted
// (counted_allocations.h).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "gui/i18n/internal/tables.h"
#include "gui/i18n/translate.h"
#include "counted_allocations.h"

namespace tabloom::gui::i18n {
namespace {

TEST(I18nAllocation, LookupsAllocateNothing) {
  // The texts are made before counting starts: every key of every table,
  // misses with and without a context prefix, and the empty text.
  std::vector<std::string> texts;
  for (Language language : kAllLanguages) {
    for (const CatalogueEntry& e : detail::table_for(language)) texts.emplace_back(e.key);
  }
  for (std::string_view k : detail::common_keys()) texts.emplace_back(std::string(k) + " (not a key)");
  texts.emplace_back("Options|Editing");
  texts.emplace_back("a|b|c");
  texts.emplace_back("");
  ASSERT_GT(texts.size(), 4000u);

  std::size_t shown_bytes = 0;
  allocations::start_counting();
  for (int round = 0; round < 3; ++round) {
    for (Language language : kAllLanguages) {
      for (const std::string& text : texts) shown_bytes += translate(language, text).size();
    }
  }
  EXPECT_EQ(allocations::stop_counting(), 0u);
  EXPECT_GT(shown_bytes, 0u);

  // The counter does count: filling a template allocates its result.
  allocations::start_counting();
  const std::string filled = translate_with_args(Language::de, "Picture: {alt}", {{"alt", "x"}});
  EXPECT_GT(allocations::stop_counting(), 0u);
  EXPECT_EQ(filled, "Bild: x");
}

}  // namespace
}  // namespace tabloom::gui::i18n
