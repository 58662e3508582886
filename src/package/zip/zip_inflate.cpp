// Bounded streaming inflate (ISA-L) and the CRC-32 of the ZIP layer: the
// output limit is checked after every step, so data that expands without
// end is stopped one step past the limit.
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "package/zip/internal/thread_spare.h"
#include "package/zip/zip_format.h"
#include "package/zip/zip_reader.h"

namespace tabloom::package::zip {

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  return crc32_gzip_refl(crc, bytes.data(), bytes.size());
}

// The inflater's state (87 KB) is reused by the thread's next read;
// isal_inflate_init sets every field a read uses.
using Inflater = ThreadSpare<inflate_state>::Ptr;

Inflater take_inflater() {
  Inflater state = ThreadSpare<inflate_state>::take();
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_DEFLATE;
  return state;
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
  const Inflater state = take_inflater();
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

namespace tabloom::package::zip {

struct EntryStreamState {
  std::span<const std::uint8_t> data;
  bool stored = false;
  std::uint64_t declared = 0;
  std::uint64_t limit = 0;
  std::uint64_t keep = 0;  // bytes given out at most
  std::uint32_t expected_crc = 0;
  std::uint32_t crc = 0;
  std::uint64_t produced = 0;  // bytes the data expanded to so far
  std::uint64_t in_pos = 0;
  bool finished = false;
  bool inflate_done = false;
  bool over_limit = false;
  std::optional<XlsxError> failure;  // a stream that failed gives the same error again
  Inflater inflater;
};

EntryStream::EntryStream() = default;
EntryStream::EntryStream(EntryStream&&) noexcept = default;
EntryStream& EntryStream::operator=(EntryStream&&) noexcept = default;
EntryStream::~EntryStream() = default;

bool EntryStream::over_limit() const { return state_ && state_->over_limit; }
std::uint64_t EntryStream::produced() const { return state_ ? std::min(state_->produced, state_->keep) : 0; }

namespace {

XlsxError entry_damaged(std::string what) { return XlsxError::zip(std::move(what)); }

// The checks once every byte has arrived: those of ZipArchive::read, in its order.
std::optional<XlsxError> end_checks(EntryStreamState& s) {
  if (!s.stored && s.produced > s.declared && s.declared < s.limit) {
    return entry_damaged("entry expands to more than the " + std::to_string(s.declared) +
                         " bytes its directory record says");
  }
  if (s.produced > s.limit) {
    s.over_limit = true;
    return std::nullopt;
  }
  if (s.produced != s.declared) {
    return entry_damaged("entry expands to " + std::to_string(s.produced) + " bytes, not the " +
                         std::to_string(s.declared) + " its directory record says");
  }
  if (s.crc != s.expected_crc) return entry_damaged("CRC mismatch");
  return std::nullopt;
}

}  // namespace

XlsxResult<std::size_t> EntryStream::read(std::uint8_t* dest, std::size_t room) {
  EntryStreamState& s = *state_;
  if (s.failure) return *s.failure;
  if (s.finished || room == 0) return std::size_t{0};
  const auto fail = [&s](XlsxError error) -> XlsxResult<std::size_t> {
    s.failure = error;
    return error;
  };
  const auto finish = [&s, &fail]() -> XlsxResult<std::size_t> {
    s.finished = true;
    if (std::optional<XlsxError> error = end_checks(s)) return fail(std::move(*error));
    return std::size_t{0};
  };
  if (s.stored) {
    if (s.produced >= s.data.size()) return finish();
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(room, s.data.size() - s.produced));
    std::memcpy(dest, s.data.data() + s.produced, n);
    s.crc = crc32(std::span<const std::uint8_t>(dest, n), s.crc);
    s.produced += n;
    return n;
  }
  // Past the bytes kept, inflating goes on into scratch only to count one
  // step further, as the whole read does, and then ends.
  if (s.inflate_done) return finish();
  constexpr std::uint64_t kStep = std::uint64_t{1} << 30;
  inflate_state& z = *s.inflater;
  std::array<std::uint8_t, 4096> scratch;
  for (;;) {
    if (z.avail_in == 0 && s.in_pos < s.data.size()) {
      const std::uint64_t n = std::min<std::uint64_t>(s.data.size() - s.in_pos, kStep);
      z.next_in = const_cast<std::uint8_t*>(s.data.data() + s.in_pos);
      z.avail_in = static_cast<std::uint32_t>(n);
      s.in_pos += n;
    }
    const bool keeping = s.produced < s.keep;
    std::uint8_t* out = keeping ? dest : scratch.data();
    const std::uint64_t cap =
        keeping ? std::min<std::uint64_t>({room, s.keep - s.produced, kStep}) : std::uint64_t{scratch.size()};
    z.next_out = out;
    z.avail_out = static_cast<std::uint32_t>(cap);
    const std::uint32_t in_before = z.avail_in;
    const int rc = isal_inflate(&z);
    const auto made = static_cast<std::uint32_t>(cap - z.avail_out);
    if (rc < 0) return fail(entry_damaged("damaged deflate data"));
    s.produced += made;
    if (keeping && made != 0) s.crc = crc32(std::span<const std::uint8_t>(out, made), s.crc);
    if (z.block_state == ISAL_BLOCK_FINISH || s.produced > s.keep) s.inflate_done = true;
    if (keeping && made != 0) return std::size_t{made};
    if (s.inflate_done) return finish();
    if (made == 0 && z.avail_in == in_before) return fail(entry_damaged("deflate data ends early"));
  }
}

XlsxResult<EntryStream> ZipArchive::stream(std::size_t i, std::uint64_t limit) const {
  auto data = open_entry(i);
  YXO_XLSX_TRY(data);
  const ZipEntry& e = entries_[i];
  EntryStream stream;
  stream.state_ = std::make_unique<EntryStreamState>();
  EntryStreamState& s = *stream.state_;
  s.data = *data;
  s.stored = e.method == kMethodStored;
  s.declared = e.uncompressed_size;
  s.limit = limit;
  s.expected_crc = e.crc;
  if (s.stored) {
    s.keep = s.data.size();
    // What the whole read finds before reading: the stored bytes are all there.
    if (s.data.size() > limit) {
      s.finished = true;
      s.over_limit = true;
    } else if (s.data.size() != e.uncompressed_size) {
      s.failure = entry_damaged("entry expands to " + std::to_string(s.data.size()) + " bytes, not the " +
                                std::to_string(e.uncompressed_size) + " its directory record says");
    }
    return stream;
  }
  s.keep = std::min(e.uncompressed_size, limit);
  s.inflater = take_inflater();
  return stream;
}

}  // namespace tabloom::package::zip
