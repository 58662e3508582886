// Formula records carved out of shared blocks: a reader or a fill makes
// hundreds of thousands of them in a row, and one heap block each (with the
// allocator's own header) cost more than the record itself.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "model/cell.h"

namespace tabloom::model {

namespace {

// Records are carved from 4 KiB blocks, each aligned to its size so that a
// record finds its block's header from its own address, and blocks come 31
// or 32 at a time out of one ordinary heap block (a slab): the heap's own
// aligned allocation would leave a fragment beside every block. A slab
// counts its live records and, while it is its thread's current slab, one
// more for the thread; the last release frees it. A slot is handed out
// again only when its record goes before the next is carved, so the slab
// size bounds what a few surviving records keep alive.
constexpr std::size_t kBlockBytes = 4096;
constexpr std::size_t kSlabBytes = 32 * kBlockBytes;

struct SlabHeader {
  std::atomic<std::uint32_t> live;
};
struct BlockHeader {
  SlabHeader* slab;
};

constexpr std::size_t kHeaderBytes = alignof(std::max_align_t);
static_assert(sizeof(SlabHeader) <= kHeaderBytes && sizeof(BlockHeader) <= kHeaderBytes);

std::uintptr_t block_start(std::uintptr_t address) { return address & ~std::uintptr_t{kBlockBytes - 1}; }

// Records may be released on any thread (snapshots travel): the count is
// atomic, and the last release frees the slab.
void release_slab(SlabHeader* slab) {
  if (slab->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    slab->~SlabHeader();
    std::free(slab);
  }
}

void release_record(void* p) {
  release_slab(reinterpret_cast<BlockHeader*>(block_start(reinterpret_cast<std::uintptr_t>(p)))->slab);
}

// The slab and block this thread carves records from.
class Arena;
// The thread's arena while it lives (a plain pointer, still readable while
// the thread's other objects are torn down after it).
thread_local Arena* t_arena = nullptr;

class Arena {
 public:
  Arena() { t_arena = this; }
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() {
    t_arena = nullptr;
    if (slab_ != nullptr) release_slab(slab_);
  }

  // Takes back the room of a released record of `bytes` at `p` when it was
  // the last one carved (a record made and dropped at once, as a store does
  // that gives a formula the body of the one beside it): the next record
  // takes its place.
  void give_back(const void* p, std::size_t bytes) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    if (slab_ != nullptr && at + bytes == next_) next_ = at;
  }

  // Room for one record of `bytes` (at most kBlockBytes - kHeaderBytes)
  // aligned to `align` (at most kHeaderBytes); null when the heap has no
  // slab to give.
  void* take(std::size_t bytes, std::size_t align) {
    std::uintptr_t at = (next_ + align - 1) & ~std::uintptr_t{align - 1};
    if (slab_ == nullptr || at + bytes > block_end_) {
      if (!next_block()) return nullptr;
      at = (next_ + align - 1) & ~std::uintptr_t{align - 1};
    }
    slab_->live.fetch_add(1, std::memory_order_relaxed);
    next_ = at + bytes;
    return reinterpret_cast<void*>(at);
  }

 private:
  // Moves to the slab's next block, or to a new slab after its last.
  bool next_block() {
    std::uintptr_t block = block_end_;
    if (slab_ == nullptr || block + kBlockBytes > slab_end_) {
      if (slab_ != nullptr) release_slab(slab_);
      slab_ = nullptr;
      void* raw = std::malloc(kSlabBytes);
      if (raw == nullptr) return false;
      slab_ = new (raw) SlabHeader{1};
      const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
      slab_end_ = start + kSlabBytes;
      block = block_start(start + kHeaderBytes + kBlockBytes - 1);
    }
    new (reinterpret_cast<void*>(block)) BlockHeader{slab_};
    block_end_ = block + kBlockBytes;
    next_ = block + kHeaderBytes;
    return true;
  }

  SlabHeader* slab_ = nullptr;
  std::uintptr_t slab_end_ = 0;
  std::uintptr_t block_end_ = 0;  // the current block's end
  std::uintptr_t next_ = 0;       // the first free byte in it
};

Arena& thread_arena() {
  thread_local Arena arena;
  return arena;
}

// What allocate_shared asks for: one object of the record and its counts
// together, from the thread's block.
template <class T>
struct BlockAllocator {
  using value_type = T;
  static_assert(sizeof(T) <= kBlockBytes / 8, "a record takes a small share of a block");
  static_assert(alignof(T) <= kHeaderBytes, "records are aligned within a block");

  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n == 1) {
      if (void* p = thread_arena().take(sizeof(T), alignof(T))) return static_cast<T*>(p);
    }
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t) noexcept {
    if (Arena* arena = t_arena) arena->give_back(p, sizeof(T));
    release_record(p);
  }

  template <class U>
  bool operator==(const BlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace

FormulaRef make_formula_ref(SavedFormula formula) {
  return std::allocate_shared<const SavedFormula>(BlockAllocator<SavedFormula>(), std::move(formula));
}

}  // namespace tabloom::model
