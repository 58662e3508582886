// Stream compression through libdeflate's zlib format.
#include "pdf/internal/flate.h"

#include <libdeflate.h>

#include <memory>

namespace tabloom::pdf::internal {

namespace {

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

std::string flate_compress(std::string_view bytes) {
  if (bytes.empty()) return {};
  // Level 9 costs little more than 6 on page-sized streams and shrinks font programs further.
  const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(9));
  if (!compressor) return {};
  std::string out(libdeflate_zlib_compress_bound(compressor.get(), bytes.size()), '\0');
  const std::size_t n = libdeflate_zlib_compress(compressor.get(), bytes.data(), bytes.size(), out.data(), out.size());
  out.resize(n);
  return out;
}

}  // namespace tabloom::pdf::internal
