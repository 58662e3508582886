// What both picture readers hand the decoding libraries: for libpng,
// allocations counted against a budget (each block carries its size in
// front so that freeing gives it back), errors that jump back to the
// reader, silence for warnings and reading from memory; for libjpeg, the
// same jump and silence and the bound on progressive scans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <csetjmp>
#include <cstring>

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

}  // namespace tabloom::io
