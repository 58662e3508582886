// Where the cell store's blocks live: the heap, or a large arena that a
// write-back of many results fills. A write-back that copies thousands of
// chunks shared with a snapshot would otherwise take them from memory the
// heap has never touched, a page fault every few chunks; an arena is one
// aligned mapping the system may back with a single large page. A block is
// freed to the arena it lies in, found by its address, or to the heap; an
// arena is unmapped (or kept for the next one) once its last block is freed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace tabloom::model::cellmap {

class Arena;

// A block of `bytes` (aligned to 16) from the arena of the ArenaScope open
// on this thread, or from the heap when none is open, the arena has not
// been enabled yet or the block is too large for one.
void* block_allocate(std::size_t bytes);
// Frees a block of `bytes` from block_allocate, whichever thread frees it.
void block_free(void* block, std::size_t bytes) noexcept;
// True when the block lies in an arena (for tests and measurements).
bool block_in_arena(const void* block) noexcept;

// True where arenas can be mapped with large pages; elsewhere every block
// comes from the heap.
bool arenas_available();
// Arenas mapped and not yet unmapped, counting the spare ones, and the
// spare ones alone (for tests of their lifetime).
std::size_t arenas_mapped() noexcept;
std::size_t arenas_spare() noexcept;
// Unmaps the spare arenas.
void release_spare_arenas() noexcept;

// A std allocator over block_allocate: stateless, so every container using
// it compares equal and moves its buffer as a std::vector would.
template <class T>
struct BlockAllocator {
  using value_type = T;
  using is_always_equal = std::true_type;
  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= 16);
    return static_cast<T*>(block_allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { block_free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const BlockAllocator<U>&) const noexcept {
    return true;
  }
};

// The arenas one writer fills, one after the other. The first
// kHeapBytes it is asked for come from the heap, so that a write-back of a
// few blocks never maps an arena; after that each arena is filled before
// the next is mapped. The writer's hold on its current arena ends with
// it; the arena lives on while blocks in it do.
class ArenaSource {
 public:
  static constexpr std::size_t kHeapBytes = std::size_t{512} << 10;

  ArenaSource() = default;
  ArenaSource(const ArenaSource&) = delete;
  ArenaSource& operator=(const ArenaSource&) = delete;
  ArenaSource(ArenaSource&& o) noexcept;
  ArenaSource& operator=(ArenaSource&& o) noexcept;
  ~ArenaSource();

  // Room for `bytes` (a multiple of 16), or null when the block is to come
  // from the heap.
  void* allocate(std::size_t bytes);
  // Bytes asked of this source so far.
  std::size_t asked() const { return asked_; }

 private:
  void drop() noexcept;

  Arena* arena_ = nullptr;
  std::size_t asked_ = 0;
  bool failed_ = false;  // mapping failed: the heap from then on
};

// While open, the blocks this thread allocates through block_allocate come
// from the source, or from the heap when it is null (scopes nest; the
// innermost one counts).
class ArenaScope {
 public:
  explicit ArenaScope(ArenaSource* source) noexcept;
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;
  ~ArenaScope();

 private:
  ArenaSource* previous_;
};

// Blocks allocated through block_allocate: the store's chunks and bands.
struct BlockAllocated {
  static void* operator new(std::size_t bytes) { return block_allocate(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { block_free(block, bytes); }
};

}  // namespace tabloom::model::cellmap
