#include "model/cellmap_arena.h"

#include <fstream>
#include <mutex>
#include <string>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define YXO_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define YXO_ARENA_ASAN 1
#endif
#endif
#if defined(YXO_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
#define YXO_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define YXO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define YXO_POISON(p, n) ((void)(p), (void)(n))
#define YXO_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace tabloom::model::cellmap {

namespace {

// The size of an arena and of the large page it is aligned to.
constexpr std::size_t kArenaShift = 21;
constexpr std::size_t kArenaBytes = std::size_t{1} << kArenaShift;
// A block larger than this goes to the heap: an arena holds many.
constexpr std::size_t kLargestInArena = kArenaBytes / 8;
// Arenas kept mapped once empty, for the next write-back to fill.
constexpr std::size_t kSpareArenas = 2;
// Arenas lie below this address (where a process's mappings do).
constexpr std::uintptr_t kAddressLimit = std::uintptr_t{1} << 47;

constexpr std::size_t round_up(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

thread_local ArenaSource* current_source = nullptr;

// One bit per arena-sized stretch of the address space, set while an arena
// is mapped there: a block is freed to its arena or to the heap by its
// address alone, so heap blocks carry nothing extra and the heap sees the
// same requests as without arenas. The map is reserved, not committed:
// only the words read are ever touched, and those of stretches no arena
// was mapped in read as zero.
std::atomic<std::atomic<std::uint64_t>*> arena_bits{nullptr};

bool is_arena_address(const void* p) noexcept {
  const std::atomic<std::uint64_t>* bits = arena_bits.load(std::memory_order_acquire);
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  if (bits == nullptr || at >= kAddressLimit) return false;
  const std::uintptr_t stretch = at >> kArenaShift;
  return (bits[stretch / 64].load(std::memory_order_relaxed) >> (stretch % 64) & 1) != 0;
}

void mark_arena(const void* base, bool mapped) noexcept {
  const std::uintptr_t stretch = reinterpret_cast<std::uintptr_t>(base) >> kArenaShift;
  const std::uint64_t bit = std::uint64_t{1} << (stretch % 64);
  std::atomic<std::uint64_t>& word = arena_bits.load(std::memory_order_relaxed)[stretch / 64];
  if (mapped) {
    word.fetch_or(bit, std::memory_order_relaxed);
  } else {
    word.fetch_and(~bit, std::memory_order_relaxed);
  }
}

}  // namespace

// The head of an arena's mapping: one count per live block, plus one while
// a source fills it; the blocks follow.
class Arena {
 public:
  static Arena* map();
  static Arena* of(void* block) {
    return reinterpret_cast<Arena*>(reinterpret_cast<std::uintptr_t>(block) & ~(std::uintptr_t{kArenaBytes} - 1));
  }
  void* take(std::size_t bytes) {
    if (used_ + bytes > kArenaBytes) return nullptr;
    void* at = reinterpret_cast<char*>(this) + used_;
    used_ += bytes;
    refs_.fetch_add(1, std::memory_order_relaxed);
    YXO_UNPOISON(at, bytes);
    return at;
  }
  void release() noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) recycle(this);
  }

 private:
  static void recycle(Arena* arena) noexcept;
  static constexpr std::size_t kHead = 64;

  std::atomic<std::uint32_t> refs_{1};
  std::size_t used_ = kHead;
};

namespace {

std::atomic<std::size_t> mapped_count{0};

struct SparePool {
  std::mutex mutex;
  Arena* arenas[kSpareArenas] = {};
  std::size_t count = 0;
};
SparePool& spare_pool() {
  static SparePool* pool = new SparePool;  // never destroyed: frees may run at exit
  return *pool;
}

void unmap(void* base) noexcept {
#if defined(__linux__)
  mark_arena(base, false);
  munmap(base, kArenaBytes);
  mapped_count.fetch_sub(1, std::memory_order_relaxed);
#else
  (void)base;
#endif
}

}  // namespace

bool arenas_available() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Large pages switched off leave an arena no better than the heap; the
  // address map is reserved once, here.
  static const bool available = [] {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    if (!std::getline(in, modes) || modes.find("[never]") != std::string::npos) return false;
    const std::size_t words = (kAddressLimit >> kArenaShift) / 64;
    void* bits = mmap(nullptr, words * sizeof(std::uint64_t), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (bits == MAP_FAILED) return false;
    arena_bits.store(static_cast<std::atomic<std::uint64_t>*>(bits), std::memory_order_release);
    return true;
  }();
  return available;
#else
  return false;
#endif
}

Arena* Arena::map() {
  if (!arenas_available()) return nullptr;
  {
    SparePool& pool = spare_pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.count > 0) {
      void* base = pool.arenas[--pool.count];
      YXO_UNPOISON(base, sizeof(Arena));
      return new (base) Arena;
    }
  }
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Twice the size, then trimmed to an aligned arena, so that one large
  // page covers it whole.
  void* raw = mmap(nullptr, 2 * kArenaBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kArenaBytes - 1) & ~(std::uintptr_t{kArenaBytes} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = start + 2 * kArenaBytes;
  if (end > aligned + kArenaBytes) munmap(reinterpret_cast<void*>(aligned + kArenaBytes), end - aligned - kArenaBytes);
  void* base = reinterpret_cast<void*>(aligned);
  if (aligned + kArenaBytes > kAddressLimit) {
    munmap(base, kArenaBytes);
    return nullptr;
  }
  madvise(base, kArenaBytes, MADV_HUGEPAGE);
  mapped_count.fetch_add(1, std::memory_order_relaxed);
  mark_arena(base, true);
  YXO_POISON(base, kArenaBytes);
  YXO_UNPOISON(base, sizeof(Arena));
  return new (base) Arena;
#else
  return nullptr;
#endif
}

void Arena::recycle(Arena* arena) noexcept {
  void* base = arena;
  arena->~Arena();
  YXO_POISON(base, kArenaBytes);
  {
    SparePool& pool = spare_pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.count < kSpareArenas) {
      pool.arenas[pool.count++] = static_cast<Arena*>(base);
      return;
    }
  }
  unmap(base);
}

void* block_allocate(std::size_t bytes) {
  if (current_source != nullptr && bytes <= kLargestInArena) {
    if (void* block = current_source->allocate(round_up(bytes))) return block;
  }
  return ::operator new(bytes);
}

void block_free(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (!is_arena_address(block)) {
    ::operator delete(block);
    return;
  }
  YXO_POISON(block, round_up(bytes));
  Arena::of(block)->release();
}

bool block_in_arena(const void* block) noexcept { return block != nullptr && is_arena_address(block); }

std::size_t arenas_mapped() noexcept { return mapped_count.load(std::memory_order_relaxed); }

std::size_t arenas_spare() noexcept {
  SparePool& pool = spare_pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.count;
}

void release_spare_arenas() noexcept {
  SparePool& pool = spare_pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  while (pool.count > 0) unmap(pool.arenas[--pool.count]);
}

// ---- sources and scopes ----

ArenaSource::ArenaSource(ArenaSource&& o) noexcept
    : arena_(std::exchange(o.arena_, nullptr)), asked_(std::exchange(o.asked_, 0)), failed_(o.failed_) {}

ArenaSource& ArenaSource::operator=(ArenaSource&& o) noexcept {
  if (this != &o) {
    drop();
    arena_ = std::exchange(o.arena_, nullptr);
    asked_ = std::exchange(o.asked_, 0);
    failed_ = o.failed_;
  }
  return *this;
}

ArenaSource::~ArenaSource() { drop(); }

void ArenaSource::drop() noexcept {
  if (arena_ != nullptr) arena_->release();
  arena_ = nullptr;
}

void* ArenaSource::allocate(std::size_t bytes) {
  asked_ += bytes;
  if (asked_ <= kHeapBytes || failed_) return nullptr;
  void* at = arena_ == nullptr ? nullptr : arena_->take(bytes);
  if (at == nullptr) {
    drop();
    arena_ = Arena::map();
    if (arena_ == nullptr) {
      failed_ = true;
      return nullptr;
    }
    at = arena_->take(bytes);
  }
  return at;
}

ArenaScope::ArenaScope(ArenaSource* source) noexcept : previous_(std::exchange(current_source, source)) {}

ArenaScope::~ArenaScope() { current_source = previous_; }

}  // namespace tabloom::model::cellmap
