// Bounded streaming inflate (ISA-L) and the CRC-32 of the ZIP layer: the
// output limit is checked after every step, so data that expands without
// end is stopped one step past the limit.
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "package/zip/zip_format.h"
#include "package/zip/zip_reader.h"

namespace tabloom::package::zip {

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  return crc32_gzip_refl(crc, bytes.data(), bytes.size());
}

namespace {

// Asks for huge pages under a large buffer before it is first written: one
// page fault per 2 MiB instead of one per 4 KiB, which on a large part costs
// more than the inflate itself. Only a hint; nothing changes when refused.
void prefer_huge_pages(std::vector<std::uint8_t>& buffer) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (buffer.capacity() < 2 * kHuge) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (begin + buffer.capacity()) & ~(kHuge - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)buffer;
#endif
}

}  // namespace

XlsxResult<std::uint64_t> inflate_bounded(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out,
                                          std::uint64_t keep, std::uint64_t stop_after,
                                          std::uint64_t first_reserve, const InflateWatch* watch) {
  // The stream fields are 32-bit: input and output go in steps of at most 1 GiB.
  constexpr std::uint64_t kStep = std::uint64_t{1} << 30;
  constexpr std::size_t kScratch = 64 * 1024;
  constexpr std::uint64_t kWindow = 256 * 1024;
  auto state = std::make_unique<inflate_state>();
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_DEFLATE;
  std::array<std::uint8_t, kScratch> scratch;
  out.clear();
  out.reserve(static_cast<std::size_t>(std::min(keep, first_reserve)));
  prefer_huge_pages(out);
  std::uint64_t in_pos = 0;
  std::uint64_t kept = 0;
  std::uint64_t counted = 0;  // bytes past `keep`, not stored
  while (true) {
    if (state->avail_in == 0 && in_pos < data.size()) {
      const std::uint64_t n = std::min<std::uint64_t>(data.size() - in_pos, kStep);
      state->next_in = const_cast<std::uint8_t*>(data.data() + in_pos);
      state->avail_in = static_cast<std::uint32_t>(n);
      in_pos += n;
    }
    std::uint8_t* dest;
    std::uint32_t room;
    const bool keeping = kept < keep;
    if (keeping) {
      if (kept == out.capacity()) {
        const std::uint64_t grown =
            std::min<std::uint64_t>(keep, std::max<std::uint64_t>(out.capacity() * 2, 4096));
        out.reserve(static_cast<std::size_t>(grown));
        prefer_huge_pages(out);
      }
      // The vector zero-fills what it grows by: it grows one cache-sized
      // window at a time, just ahead of the inflate that overwrites it, so
      // the bytes are written to memory once, not zeroed there first.
      const std::uint64_t window =
          std::min<std::uint64_t>({out.capacity() - kept, kWindow, kStep});
      out.resize(static_cast<std::size_t>(kept + window));
      dest = out.data() + kept;
      room = static_cast<std::uint32_t>(window);
    } else {
      dest = scratch.data();
      room = kScratch;
    }
    state->next_out = dest;
    state->avail_out = room;
    const std::uint32_t in_before = state->avail_in;
    const int rc = isal_inflate(state.get());
    const std::uint32_t made = room - state->avail_out;
    (keeping ? kept : counted) += made;
    if (rc < 0) {
      out.clear();
      return XlsxError::zip("damaged deflate data");
    }
    if (watch != nullptr && keeping && made != 0) {
      if (std::optional<XlsxError> stop = (*watch)(std::span<const std::uint8_t>(dest, made))) {
        out.clear();
        out.shrink_to_fit();
        return std::move(*stop);
      }
    }
    if (kept + counted > stop_after) break;
    if (state->block_state == ISAL_BLOCK_FINISH) break;
    if (made == 0 && state->avail_in == in_before) {
      out.clear();
      return XlsxError::zip("deflate data ends early");
    }
  }
  out.resize(static_cast<std::size_t>(kept));
  return kept + counted;
}

}  // namespace tabloom::package::zip
