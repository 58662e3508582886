// Deflating ZIP entries ahead of their place in an archive, as a stream:
// ISA-L's igzip at its fastest level, the output grown in steps so that
// only the compressed bytes are held.
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "package/zip/internal/thread_spare.h"
#include "package/zip/zip_format.h"
#include "package/zip/zip_writer.h"

namespace tabloom::package::zip {

namespace {

// The first output buffer: enough for a small part, grown by doubling.
constexpr std::size_t kFirstOutput = 4 * 1024;
// igzip counts input and output in 32-bit units: feed it in slices.
constexpr std::size_t kSlice = std::size_t{1} << 30;

}  // namespace

// The compressor's scratch (276 KB), reused by the thread's next entry; it
// needs no zeroes. (Not in the anonymous namespace: the state of a
// deflater, declared in the header, holds one.)
struct DeflateLevelBuffer {
  std::uint8_t bytes[ISAL_DEF_LVL1_DEFAULT];
};

struct EntryDeflater::State {
  isal_zstream stream{};
  ThreadSpare<DeflateLevelBuffer>::Ptr level_buffer = ThreadSpare<DeflateLevelBuffer>::take();
  DeflatedEntry entry;
  std::size_t used = 0;  // bytes of entry.compressed written
  bool failed = false;

  // Runs the compressor until it has taken the whole input (or, at the end
  // of the stream, until it has written its last block).
  bool run(bool end) {
    stream.end_of_stream = end ? 1 : 0;
    for (;;) {
      if (entry.compressed.size() - used < 1024) {
        entry.compressed.resize(std::max(kFirstOutput, entry.compressed.size() * 2));
      }
      const std::size_t room = std::min(entry.compressed.size() - used, kSlice);
      stream.next_out = entry.compressed.data() + used;
      stream.avail_out = static_cast<std::uint32_t>(room);
      if (isal_deflate(&stream) != COMP_OK) return false;
      used += room - stream.avail_out;
      const bool done = end ? stream.internal_state.state == ZSTATE_END : stream.avail_in == 0;
      if (done) return true;
    }
  }
};

EntryDeflater::EntryDeflater() : state_(std::make_unique<State>()) {
  isal_deflate_init(&state_->stream);
  state_->stream.level = 1;
  state_->stream.level_buf = state_->level_buffer->bytes;
  state_->stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
  state_->stream.gzip_flag = IGZIP_DEFLATE;
  state_->stream.flush = NO_FLUSH;
}

EntryDeflater::~EntryDeflater() = default;
EntryDeflater::EntryDeflater(EntryDeflater&&) noexcept = default;
EntryDeflater& EntryDeflater::operator=(EntryDeflater&&) noexcept = default;

XlsxResult<void> EntryDeflater::add(std::span<const std::uint8_t> bytes) {
  State& s = *state_;
  if (s.failed) return XlsxError::zip("deflate failed");
  s.entry.crc = crc32(bytes, s.entry.crc);
  s.entry.uncompressed_size += bytes.size();
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), kSlice);
    s.stream.next_in = const_cast<std::uint8_t*>(bytes.data());
    s.stream.avail_in = static_cast<std::uint32_t>(n);
    if (!s.run(false)) {
      s.failed = true;
      return XlsxError::zip("deflate failed");
    }
    bytes = bytes.subspan(n);
  }
  return {};
}

XlsxResult<DeflatedEntry> EntryDeflater::finish() {
  State& s = *state_;
  s.stream.next_in = nullptr;
  s.stream.avail_in = 0;
  if (s.failed || !s.run(true)) {
    s.failed = true;
    return XlsxError::zip("deflate failed");
  }
  s.entry.compressed.resize(s.used);
  s.entry.compressed.shrink_to_fit();
  s.failed = true;  // spent
  return std::move(s.entry);
}

XlsxResult<DeflatedEntry> deflate_entry(std::span<const std::uint8_t> bytes) {
  EntryDeflater deflater;
  if (auto added = deflater.add(bytes); !added) return std::move(added).take_error();
  return deflater.finish();
}

}  // namespace tabloom::package::zip
