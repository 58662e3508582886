// The process-wide number-format cache.
#include "numfmt/format_cache.h"

#include <mutex>
#include <string>
#include <map>

namespace tabloom::numfmt {

namespace {

// Compiles a number-format code on its first request and keeps the result in one map that all
// threads share. Lookup and insertion take the lock separately, with the compilation between them,
// so two threads may both compile a new code, and the later one overwrites the entry.
struct SharedCache {
  std::mutex lock;
  // The transparent comparator lets find take a string_view directly, without building a string.
  std::map<std::string, NumberFormat, std::less<>> entries;
};

SharedCache& shared_cache() {
  static SharedCache cache;
  return cache;
}

}  // namespace

NumberFormat cached_number_format(std::string_view code) {
  if (code.size() > kMaxSharedCodeBytes) return NumberFormat::general();
  SharedCache& cache = shared_cache();
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    if (auto it = cache.entries.find(code); it != cache.entries.end()) return it->second;
  }
  NumberFormat compiled = NumberFormat::compile(code);
  std::lock_guard<std::mutex> guard(cache.lock);
  if (cache.entries.size() > kMaxSharedCacheEntries) cache.entries.clear();
  cache.entries.insert_or_assign(std::string(code), compiled);
  return compiled;
}

std::size_t shared_format_cache_size() {
  SharedCache& cache = shared_cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  return cache.entries.size();
}

bool shared_format_cache_contains(std::string_view code) {
  SharedCache& cache = shared_cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  return cache.entries.find(code) != cache.entries.end();
}

}  // namespace tabloom::numfmt
