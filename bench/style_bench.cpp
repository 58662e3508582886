// Benchmarks of the style records: interning into a large style table,
// resolving tinted theme colours, Base64 decoding and a new password hash.
#include <benchmark/benchmark.h>

#include <string>

#include "model/b64.h"
#include "model/color.h"
#include "model/password.h"
#include "model/style.h"
#include "model/theme.h"

// Private to this file: benchmarks compile together in unity batches.
namespace style_bench {

namespace {

using namespace tabloom::model;

// Interning a style already present costs the same whatever the table size.
void BM_StyleInternHit(benchmark::State& state) {
  StyleTable table;
  for (int i = 0; i < state.range(0); ++i) {
    Style s;
    s.num_fmt = NumFmt("0." + std::string(static_cast<std::size_t>(i % 20), '0') + std::to_string(i));
    table.intern(s);
  }
  Style probe;
  probe.num_fmt = NumFmt("0.5");
  table.intern(probe);
  for (auto _ : state) benchmark::DoNotOptimize(table.intern(probe));
}
BENCHMARK(BM_StyleInternHit)->Arg(16)->Arg(4096)->Arg(65536);

void BM_ResolveTintedThemeColor(benchmark::State& state) {
  Theme theme = Theme::default_theme();
  int tint = -1000;
  for (auto _ : state) {
    Color c = Color::theme(static_cast<std::uint8_t>(tint & 7), static_cast<std::int16_t>(tint));
    benchmark::DoNotOptimize(c.resolve(theme));
    tint = tint == 1000 ? -1000 : tint + 1;
  }
}
BENCHMARK(BM_ResolveTintedThemeColor);

void BM_Base64Decode1MiB(benchmark::State& state) {
  Bytes data(1 << 20);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131);
  std::string text = base64_encode(data);
  for (auto _ : state) benchmark::DoNotOptimize(base64_decode(text, kBase64NoLimit));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64Decode1MiB);

// 100,001 SHA-512 computations: the cost of protecting a sheet.
void BM_NewPasswordHash(benchmark::State& state) {
  PasswordSalt salt = derive_password_salt("bench");
  for (auto _ : state) benchmark::DoNotOptimize(PasswordHash::new_iterated("correct horse", salt));
}
BENCHMARK(BM_NewPasswordHash)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace style_bench
