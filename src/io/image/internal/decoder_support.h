// What both picture readers hand the decoding libraries: for libpng,
// allocations counted against a budget (each block carries its size in
// front so that freeing gives it back), errors that jump back to the
// reader, silence for warnings and reading from memory; for libjpeg, the
// same jump and silence and the bound on progressive scans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <cstring>
#include <span>

#include <jpeglib.h>
#include <png.h>

namespace tabloom::io {

struct PngBudget {
  std::uint64_t used = 0;
  std::uint64_t limit = 0;
};

inline constexpr std::size_t kPngBlockHeader = alignof(std::max_align_t);

inline png_voidp png_budget_malloc(png_structp png, png_alloc_size_t size) {
  auto* budget = static_cast<PngBudget*>(png_get_mem_ptr(png));
  if (size > budget->limit || budget->used > budget->limit - size) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kPngBlockHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  budget->used += size;
  return block + kPngBlockHeader;
}

inline void png_budget_free(png_structp png, png_voidp pointer) {
  if (pointer == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(pointer) - kPngBlockHeader;
  png_alloc_size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  static_cast<PngBudget*>(png_get_mem_ptr(png))->used -= size;
  std::free(block);
}

[[noreturn]] inline void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

inline void png_silent(png_structp, png_const_charp) {}

struct PngSource {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
};

inline void png_read_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->size - source->at) png_error(png, "read past the end of the data");
  std::memcpy(out, source->data + source->at, length);
  source->at += length;
}

// A read struct whose memory counts against `budget`, and its info struct;
// false, with nothing left to destroy, when either cannot be made.
inline bool png_open_reader(PngBudget& budget, png_structp& png, png_infop& info) {
  png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_silent, &budget, png_budget_malloc,
                                 png_budget_free);
  if (png == nullptr) return false;
  info = png_create_info_struct(png);
  if (info != nullptr) return true;
  png_destroy_read_struct(&png, nullptr, nullptr);
  return false;
}

// After the caller's setjmp: the bytes to read and the size and memory limits.
inline void png_read_within(png_structp png, PngSource& source, std::uint32_t max_width, std::uint32_t max_height,
                            std::uint64_t max_bytes) {
  png_set_read_fn(png, &source, png_read_memory);
  png_set_user_limits(png, max_width, max_height);
  png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(max_bytes));
}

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
