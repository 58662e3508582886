// The one PNG reader both picture readers use: libpng reading from memory,
// its allocations counted against a budget (each block carries its size in
// front so that freeing gives it back), its errors jumping back to the
// reader and its warnings silent.
#include "io/image/internal/decoder_support.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include <png.h>

namespace tabloom::io {

namespace {

struct PngBudget {
  std::uint64_t used = 0;
  std::uint64_t limit = 0;
};

constexpr std::size_t kPngBlockHeader = alignof(std::max_align_t);

png_voidp png_budget_malloc(png_structp png, png_alloc_size_t size) {
  auto* budget = static_cast<PngBudget*>(png_get_mem_ptr(png));
  if (size > budget->limit || budget->used > budget->limit - size) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kPngBlockHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  budget->used += size;
  return block + kPngBlockHeader;
}

void png_budget_free(png_structp png, png_voidp pointer) {
  if (pointer == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(pointer) - kPngBlockHeader;
  png_alloc_size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  static_cast<PngBudget*>(png_get_mem_ptr(png))->used -= size;
  std::free(block);
}

[[noreturn]] void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void png_silent(png_structp, png_const_charp) {}

struct PngSource {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
};

void png_read_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->size - source->at) png_error(png, "read past the end of the data");
  std::memcpy(out, source->data + source->at, length);
  source->at += length;
}

// A read struct whose memory counts against `budget`, and its info struct;
// false, with nothing left to destroy, when either cannot be made.
bool png_open_reader(PngBudget& budget, png_structp& png, png_infop& info) {
  png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_silent, &budget, png_budget_malloc,
                                 png_budget_free);
  if (png == nullptr) return false;
  info = png_create_info_struct(png);
  if (info != nullptr) return true;
  png_destroy_read_struct(&png, nullptr, nullptr);
  return false;
}

}  // namespace

// Only plain C objects live in this frame, so a jump out of the library
// leaves nothing to destroy; kept out of line so that no caller joins it.
[[gnu::noinline]] bool png_read_rows(std::span<const std::uint8_t> bytes, std::uint32_t max_width,
                                     std::uint32_t max_height, std::uint64_t max_bytes, const PngRowTarget& target) {
  PngBudget budget{0, max_bytes};
  PngSource source{bytes.data(), bytes.size(), 0};
  png_structp png = nullptr;
  png_infop info = nullptr;
  if (!png_open_reader(budget, png, info)) return false;
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, png_read_memory);
  png_set_user_limits(png, max_width, max_height);
  png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(max_bytes));
  png_read_info(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (target.rgba) {
    if (png_get_image_width(png, info) != target.width || height != target.height)
      png_error(png, "size differs from the header");
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  if (row_bytes > target.row_size) png_error(png, "row wider than the limit");
  if (target.rgba && row_bytes != std::size_t{target.width} * 4) png_error(png, "unexpected row layout");
  // An interlaced picture as RGBA is whole only after the last pass.
  const bool gather = target.rgba && passes > 1;
  if (gather && (target.whole == nullptr || target.whole_size < std::uint64_t{target.width} * height * 4))
    png_error(png, "interlaced picture too large");
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_bytep into = gather ? target.whole + std::size_t{y} * row_bytes : target.row;
      png_read_row(png, into, nullptr);
      if (target.rgba && !gather) target.on_row(target.sink, into);
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  if (gather)
    for (png_uint_32 y = 0; y < height; ++y) target.on_row(target.sink, target.whole + std::size_t{y} * row_bytes);
  return true;
}

}  // namespace tabloom::io
