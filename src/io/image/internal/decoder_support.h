// What both picture readers hand the decoding libraries: for libpng, one
// row-by-row reader (decoder_support.cpp) whose allocations count against
// a budget, whose errors jump back to it and whose warnings are silent; for
// libjpeg, the same jump and silence and the bound on progressive scans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <csetjmp>
#include <span>

#include <jpeglib.h>
#include <png.h>

namespace tabloom::io {

// What one PNG read does with the picture. As stored (rgba false): every
// row of every pass is read into `row`, overwriting the one before, so only
// the decoder's own memory counts. As 8-bit RGBA (rgba true): the header
// must give width × height, each row of the picture is handed to `on_row`
// once, and an interlaced picture is gathered in `whole` (4 × width ×
// height bytes, or null to refuse one) before its rows are handed over.
struct PngRowTarget {
  bool rgba = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  png_bytep row = nullptr;  // at least row_size bytes
  std::size_t row_size = 0;  // the widest row taken
  png_bytep whole = nullptr;
  std::uint64_t whole_size = 0;
  void (*on_row)(void* sink, const std::uint8_t* row) = nullptr;
  void* sink = nullptr;
};

// Reads the PNG under the size and memory limits into the target; false
// when it fails to decode, breaks a limit or does not fit the target.
bool png_read_rows(std::span<const std::uint8_t> bytes, std::uint32_t max_width, std::uint32_t max_height,
                   std::uint64_t max_bytes, const PngRowTarget& target);

// A progressive JPEG may hold any number of scans, each a pass over the
// whole image; real files use a dozen or so.
inline constexpr int kMaxJpegScans = 1000;

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] inline void jpeg_fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

inline void jpeg_silent(j_common_ptr, int) {}

inline void jpeg_count_scans(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) jpeg_fail(info);
}

// Errors of the decompressor jump to failure.jump (which the caller sets
// next, in its own frame) and warnings are silent.
inline void jpeg_route_errors(jpeg_decompress_struct& info, JpegFailure& failure) {
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpeg_fail;
  failure.manager.emit_message = jpeg_silent;
}

// After jpeg_create_decompress: the memory the pools may take, the bound on
// scans, and the bytes to read.
inline void jpeg_read_from(jpeg_decompress_struct& info, jpeg_progress_mgr& progress, std::uint64_t max_memory,
                           std::span<const std::uint8_t> bytes) {
  info.mem->max_memory_to_use = static_cast<long>(max_memory);
  progress.progress_monitor = jpeg_count_scans;
  info.progress = &progress;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
}

}  // namespace tabloom::io
