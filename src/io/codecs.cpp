// The installed format table and its per-thread test override.
#include "io/codecs.h"

#include <atomic>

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

ScopedFormatCodecsOverride::ScopedFormatCodecsOverride(const FormatCodecs& codecs) : previous_(t_override) {
  t_override = &codecs;
}

ScopedFormatCodecsOverride::~ScopedFormatCodecsOverride() { t_override = previous_; }

}  // namespace tabloom::io
