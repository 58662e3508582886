// The installed format table and its per-thread test override.
#include "io/codecs.h"

#include <atomic>

#include "io/format.h"

namespace tabloom::io {

namespace {

const FormatCodecs kEmptyCodecs{};

std::atomic<const FormatCodecs*> g_installed{nullptr};

thread_local const FormatCodecs* t_override = nullptr;

}  // namespace

const FormatCodecs& format_codecs() {
  if (t_override != nullptr) return *t_override;
  const FormatCodecs* installed = g_installed.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : kEmptyCodecs;
}

void set_format_codecs(const FormatCodecs& codecs) { g_installed.store(&codecs, std::memory_order_release); }

const CodecRow* find_codec_row(std::string_view format) {
  for (const CodecRow& row : format_codecs().rows) {
    if (row.format == format) return &row;
  }
  return nullptr;
}

const CodecRow* codec_row_for_path(std::string_view path) {
  const std::optional<std::string> extension = path_extension(path);
  if (!extension) return nullptr;
  for (const CodecRow& row : format_codecs().rows) {
    for (std::string_view e : row.extensions) {
      if (e == *extension) return &row;
    }
  }
  return nullptr;
}

const CodecRow* codec_row_for_bytes(std::string_view bytes) {
  for (const CodecRow& row : format_codecs().rows) {
    if (row.probe != nullptr && row.probe(bytes)) return &row;
  }
  return nullptr;
}

ScopedFormatCodecsOverride::ScopedFormatCodecsOverride(const FormatCodecs& codecs) : previous_(t_override) {
  t_override = &codecs;
}

ScopedFormatCodecsOverride::~ScopedFormatCodecsOverride() { t_override = previous_; }

}  // namespace tabloom::io
