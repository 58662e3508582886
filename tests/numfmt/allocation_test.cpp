// The display hot path allocates nothing for the common codes once the
// caller reuses its result and the format is cached. Counts calls of the
// global operator new made by this thread while a check is running.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "numfmt/number_format.h"

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

// Kept out of line: inlined into callers, the malloc and free inside them
// would look mismatched with new and delete to the compiler's checks.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tabloom::numfmt {
namespace allocation_test {
namespace {

using core::DateSystem;
using core::Region;
using core::Value;

long allocations_while(const auto& body) {
  allocations = 0;
  counting = true;
  body();
  counting = false;
  return allocations;
}

TEST(HotPathAllocation, CommonCodesRenderWithoutHeap) {
  struct Case {
    const char* code;
    double x;
    Region region;
  };
  const Case cases[] = {
      {"General", 1234.5678, Region::EnUS},
      {"General", 1.0 / 3.0, Region::DeDE},
      {"0.00", -2.675, Region::EnUS},
      {"#,##0", 1234567, Region::FrFR},
      {"#,##0.00", 1234567.891, Region::DeDE},
      {"0.00%", 0.1234, Region::EnUS},
      {"0.00E+00", 12345.678, Region::EnUS},
      {"yyyy-mm-dd hh:mm", 45356.75, Region::EnUS},
      {"m/d/yyyy", 45356, Region::DeDE},
      {"d-mmm-yy", 45356, Region::EnGB},
      {"[h]:mm:ss", 1.25, Region::EnUS},
      {"# ?/?", 3.75, Region::EnUS},
      {"$#,##0.00_);[Red]($#,##0.00);\"-\";@", -1234.5, Region::EnUS},
  };
  FormattedText out;
  out.text.reserve(64);
  for (const Case& c : cases) {
    const NumberFormat warm = NumberFormat::cached(c.code);
    format_value_into(Value::number(c.x), warm, DateSystem::D1900, c.region, out);
    const long count = allocations_while([&] {
      const NumberFormat f = NumberFormat::cached(c.code);
      format_value_into(Value::number(c.x), f, DateSystem::D1900, c.region, out);
    });
    EXPECT_EQ(count, 0) << c.code << " -> " << out.text;
  }
}

TEST(HotPathAllocation, CounterSeesAllocations) {
  // Guards the check above against a counter that never counts.
  const long count = allocations_while([] { (void)NumberFormat::compile("0.000"); });
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace allocation_test
}  // namespace tabloom::numfmt
