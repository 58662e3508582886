// The desktop tests' global operator new, which counts the allocations made
// while a test counts them (see counted_allocations.h).
#include "counted_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_allocations{0};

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

namespace tabloom::allocations {

void start_counting() {
  g_allocations = 0;
  g_counting = true;
}

std::size_t stop_counting() {
  g_counting = false;
  return g_allocations.load();
}

}  // namespace tabloom::allocations
