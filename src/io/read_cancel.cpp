// The stop request of the read on this thread.
#include "io/read_cancel.h"

#include <utility>

namespace tabloom::io {

namespace {

thread_local std::function<bool()> t_cancelled;

}  // namespace

ReadCancelScope::ReadCancelScope(std::function<bool()> cancelled) : previous_(std::move(t_cancelled)) {
  t_cancelled = std::move(cancelled);
}

ReadCancelScope::~ReadCancelScope() { t_cancelled = std::move(previous_); }

bool read_cancelled() { return t_cancelled && t_cancelled(); }

}  // namespace tabloom::io
