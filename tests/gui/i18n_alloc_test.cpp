// The lookup of interface texts allocates nothing: it runs many times in
// every frame. This program's global operator new is replaced so that the
// test can count the allocations made while it looks texts up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "gui/i18n/internal/tables.h"
#include "gui/i18n/translate.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_allocations{0};

}  // namespace

namespace {

void* counted_malloc(std::size_t size) noexcept {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = counted_malloc(size)) return p;
  throw std::bad_alloc();
}
// The nothrow form too (std::stable_sort's buffer), which the plain delete
// below frees: a sanitizer's own nothrow new would not match it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_malloc(size); }
// Not inlined into callers, so the compiler sees the pairing of this
// operator new and delete rather than malloc against a new-expression.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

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
  g_allocations = 0;
  g_counting = true;
  for (int round = 0; round < 3; ++round) {
    for (Language language : kAllLanguages) {
      for (const std::string& text : texts) shown_bytes += translate(language, text).size();
    }
  }
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0u);
  EXPECT_GT(shown_bytes, 0u);

  // The counter does count: filling a template allocates its result.
  g_counting = true;
  const std::string filled = translate_with_args(Language::de, "Picture: {alt}", {{"alt", "x"}});
  g_counting = false;
  EXPECT_GT(g_allocations.load(), 0u);
  EXPECT_EQ(filled, "Bild: x");
}

}  // namespace
}  // namespace tabloom::gui::i18n
