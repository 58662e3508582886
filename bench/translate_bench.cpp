// The lookup of interface texts: a frame passes every text it draws through
// translate, so 2,000 lookups in the largest table (Portuguese) should take
// well under 50 µs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gui/i18n/translate.h"

namespace {

using tabloom::gui::i18n::Language;

// 2,000 texts as a frame passes them: copies of the table's keys (hits),
// with one in ten a text no table holds (a miss shown in English).
std::vector<std::string> frame_texts(Language language) {
  const std::vector<std::string_view> table = tabloom::gui::i18n::translated_keys(language);
  std::vector<std::string> texts;
  texts.reserve(2000);
  for (std::size_t i = 0; texts.size() < 2000; ++i) {
    std::string text(table[(i * 7) % table.size()]);
    if (i % 10 == 9) text += " (cell content)";
    texts.push_back(std::move(text));
  }
  return texts;
}

void BM_Translate2000Portuguese(benchmark::State& state) {
  const std::vector<std::string> texts = frame_texts(Language::pt);
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const std::string& text : texts) bytes += tabloom::gui::i18n::translate(Language::pt, text).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_Translate2000Portuguese)->Unit(benchmark::kMicrosecond);

}  // namespace
