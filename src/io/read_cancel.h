// A stop request for the read running on this thread. A host that reads a
// large file on a worker sets it for the span of the read, and the readers
// ask between their parts and rows whether to give up, so that a cancelled
// read ends soon instead of reading on to the end of the file.
#pragma once

#include <functional>
#include <string_view>

namespace tabloom::io {

// The error text of a read given up on request.
inline constexpr std::string_view kReadCancelledMessage = "the read was cancelled";

// Sets this thread's stop request while it lives (the one before comes
// back after it).
class ReadCancelScope {
 public:
  explicit ReadCancelScope(std::function<bool()> cancelled);
  ~ReadCancelScope();
  ReadCancelScope(const ReadCancelScope&) = delete;
  ReadCancelScope& operator=(const ReadCancelScope&) = delete;

 private:
  std::function<bool()> previous_;
};

// Whether the read on this thread was asked to stop; false without a scope.
bool read_cancelled();

}  // namespace tabloom::io
