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

// A block holds its live records and, while it is its thread's current
// block, one more count for the thread. Blocks are aligned to their size,
// so a record finds its block's count from its own address. A block whose
// records all went is freed; its slots are never handed out twice, so the
// block size bounds what a few surviving records keep alive.
constexpr std::size_t kBlockBytes = 4096;

struct BlockHeader {
  std::atomic<std::uint32_t> live;
};

constexpr std::size_t kHeaderBytes = alignof(std::max_align_t) > sizeof(BlockHeader)
                                         ? alignof(std::max_align_t)
                                         : sizeof(BlockHeader);

BlockHeader* header_of(void* p) {
  return static_cast<BlockHeader*>(
      reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{kBlockBytes - 1}));
}

// Records may be released on any thread (snapshots travel): the count is
// atomic, and the last release frees the block.
void release_block(BlockHeader* header) {
  if (header->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    header->~BlockHeader();
    std::free(header);
  }
}

// The block this thread carves records from.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() {
    if (block_ != nullptr) release_block(block_);
  }

  // Room for one record of `bytes` (a multiple of `align`, at most
  // kBlockBytes - kHeaderBytes); null when no block can be had.
  void* take(std::size_t bytes, std::size_t align) {
    used_ = (used_ + align - 1) & ~(align - 1);
    if (block_ == nullptr || used_ + bytes > kBlockBytes) {
      if (block_ != nullptr) release_block(block_);
      block_ = nullptr;
      void* raw = std::aligned_alloc(kBlockBytes, kBlockBytes);
      if (raw == nullptr) return nullptr;
      block_ = new (raw) BlockHeader{1};
      used_ = (kHeaderBytes + align - 1) & ~(align - 1);
    }
    block_->live.fetch_add(1, std::memory_order_relaxed);
    void* out = reinterpret_cast<char*>(block_) + used_;
    used_ += bytes;
    return out;
  }

 private:
  BlockHeader* block_ = nullptr;
  std::size_t used_ = 0;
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
  void deallocate(T* p, std::size_t) noexcept { release_block(header_of(p)); }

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
