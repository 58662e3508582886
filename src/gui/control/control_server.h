// The control channel's server: a listener on 127.0.0.1, one thread per
// connection (at most 32), each authenticating its client within one
// deadline and handing its requests to the UI thread through a queue that
// the frame polls.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui {

class ServerControlToken;

inline constexpr int kControlAuthTimeoutMs = 10'000;
inline constexpr int kControlReplyWaitMs = 60'000;
inline constexpr std::uint32_t kMaxControlConnections = 32;

// A request on its way to the UI thread; `reply` is used once.
struct PendingControlRequest {
  std::string method;
  core::json::JsonValue params;
  std::shared_ptr<std::promise<core::json::JsonValue>> reply;
};

// Answers a request; a second answer of the same reply goes nowhere.
void answer_control_request(const std::shared_ptr<std::promise<core::json::JsonValue>>& reply,
                            core::json::JsonValue value);

// Many senders (connection threads), one receiver (the UI thread).
class ControlQueue {
 public:
  // False when the receiver is gone.
  bool push(PendingControlRequest request);
  // The next request without waiting.
  std::optional<PendingControlRequest> try_pop();
  // Requests are waiting.
  bool has_waiting();
  // The receiver stops: later pushes fail.
  void close();

 private:
  std::mutex mutex_;
  std::deque<PendingControlRequest> items_;
  bool closed_ = false;
};

// Asks the shell for a frame, from any thread.
using RepaintHandle = std::function<void()>;

struct ControlServerStart {
  std::shared_ptr<ControlQueue> queue;
  std::string token_file;  // empty for an explicit token
};

// Binds 127.0.0.1:port, obtains the token (after the bind, so a stale file
// of a crashed run is replaced only by the program that now owns the port)
// and starts the accept thread. Port 0 is refused: the clients find the
// program by its port, so it has to be a known one. The token file is
// deleted when shutdown_control_server runs at exit. A client has
// `handshake_ms` in all to authenticate; when every slot is taken, a new
// client closes the oldest connection still authenticating.
core::Result<ControlServerStart> start_control_server(std::uint16_t port, RepaintHandle repaint,
                                                      int handshake_ms = kControlAuthTimeoutMs);
// Deletes the token file of the running server (at exit).
void shutdown_control_server();

}  // namespace tabloom::gui
