// Fuzz target: the heuristic review of VBA source text taken from a file.
// Whatever the text, the review ends, keeps every list within its cap, and
// reports only line numbers the text has, ascending within each indicator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "engine/scripts/vba_review.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  using core::json::JsonValue;
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (const char c : source) lines += c == '\n' ? 1 : 0;
  const JsonValue review = engine::review_vba_source(source);
  FUZZ_CHECK(review.find("procedures")->items().size() <= 256, "too many procedure names");
  FUZZ_CHECK(review.find("procedureLocations")->items().size() <= 64, "too many procedure locations");
  FUZZ_CHECK(review.find("nativeDeclarations")->items().size() <= 64, "too many declarations");
  FUZZ_CHECK(review.find("indicators")->items().size() <= 64, "too many indicators");
  for (const JsonValue& at : review.find("indicatorLocations")->items()) {
    const auto& found = at.find("lines")->items();
    FUZZ_CHECK(!found.empty() && found.size() <= 32, "an indicator with " << found.size() << " lines");
    std::uint64_t previous = 0;
    for (const JsonValue& line : found) {
      const std::uint64_t n = line.as_number().u;
      FUZZ_CHECK(n > previous && n <= lines, "line " << n << " after " << previous << " of " << lines);
      previous = n;
    }
  }
  std::string line(source.substr(0, source.find('\n')));
  const std::size_t before = line.size();
  engine::cut_rem_statement(line);
  FUZZ_CHECK(line.size() <= before, "cutting a Rem statement made the line longer");
  return 0;
}
