// The control server's threads: accepting, authenticating, serving lines.
#include "gui/control/control_server.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "gui/control/control_protocol.h"
#include "gui/control/control_token.h"
#include "gui/internal/log.h"
#include "platform/tcp_listener.h"

namespace tabloom::gui {

using core::json::JsonValue;

void answer_control_request(const std::shared_ptr<std::promise<core::json::JsonValue>>& reply,
                            core::json::JsonValue value) {
  try {
    reply->set_value(std::move(value));
  } catch (const std::future_error&) {
    // Already answered: the second answer goes nowhere.
  }
}

bool ControlQueue::push(PendingControlRequest request) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return false;
  items_.push_back(std::move(request));
  return true;
}

std::optional<PendingControlRequest> ControlQueue::try_pop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (items_.empty()) return std::nullopt;
  PendingControlRequest r = std::move(items_.front());
  items_.pop_front();
  return r;
}

bool ControlQueue::has_waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !items_.empty();
}

void ControlQueue::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  for (PendingControlRequest& r : items_) r.reply->set_value(control_error_reply("the program is closing"));
  items_.clear();
}

namespace {

std::mutex g_token_mutex;
std::unique_ptr<ServerControlToken> g_token;

// The connections of one server and which of them have not authenticated
// yet: a new client that finds every slot taken closes the oldest of those,
// so connections that never authenticate cannot lock real clients out.
class ConnectionSlots {
 public:
  // A slot for a new connection; false when every slot is held by an
  // authenticated client. A slot taken from an unauthenticated connection is
  // handed over at once: that connection's reads fail and its thread ends.
  bool take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ < kMaxControlConnections) {
      ++count_;
      return true;
    }
    if (waiting_.empty()) return false;
    platform::shutdown_stream(*waiting_.front().second);
    waiting_.pop_front();
    ++count_;
    return true;
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    --count_;
  }
  // The connection is authenticating; `id` names it until done() .
  std::uint64_t waiting(platform::TcpStream& conn) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.emplace_back(++next_id_, &conn);
    return next_id_;
  }
  // Its handshake is over (either way): it can no longer be closed for
  // another. Called before the connection's stream goes.
  void done(std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
      if (it->first == id) {
        waiting_.erase(it);
        return;
      }
    }
  }

 private:
  std::mutex mutex_;
  std::uint32_t count_ = 0;
  std::uint64_t next_id_ = 0;
  std::deque<std::pair<std::uint64_t, platform::TcpStream*>> waiting_;  // oldest first
};

// Reads the authentication line within one deadline for the whole
// handshake: each read waits at most for the time left, so a client that
// sends a byte now and then cannot stretch it.
bool read_auth_line(platform::TcpStream& conn, int handshake_ms, std::string& line) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(handshake_ms);
  while (line.size() <= kAuthLineLimit) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !platform::set_read_timeout(conn, static_cast<int>(left)).ok()) return false;
    // One byte a call: each call waits at most once.
    core::Result<std::string> read = conn.read_line(1);
    if (!read.ok() || read.value().empty()) return false;
    if (read.value() == "\n") return true;
    line += read.value();
  }
  return false;
}

// The handshake ends (`slots.done`) before the reply is written: a client
// that has read "authenticated" must hold its slot, never be the waiting
// connection a newcomer closes.
bool authenticate(platform::TcpStream& conn, std::uint64_t id, ConnectionSlots& slots, const std::string& token,
                  int handshake_ms) {
  std::string line;
  const bool ok = read_auth_line(conn, handshake_ms, line) && check_auth_request(line, token);
  slots.done(id);
  if (!ok) {
    (void)conn.write_all(reply_line(auth_reply(false)));
    return false;
  }
  if (!conn.write_all(reply_line(auth_reply(true))).ok()) return false;
  return platform::set_read_timeout(conn, 0).ok();
}

JsonValue wait_for_reply(std::future<JsonValue>& future) {
  if (future.wait_for(std::chrono::milliseconds(kControlReplyWaitMs)) == std::future_status::ready) {
    try {
      return future.get();
    } catch (const std::future_error&) {
      // The UI dropped the request without answering.
    }
  }
  return control_error_reply("timed out waiting for the UI (is the window minimised?)");
}

// `id`: the connection's entry among those authenticating, made when it
// was accepted.
void serve_connection(platform::TcpStream& conn, std::uint64_t id, const std::shared_ptr<ControlQueue>& queue,
                      const RepaintHandle& repaint, const std::string& token, ConnectionSlots& slots,
                      int handshake_ms) {
  if (!authenticate(conn, id, slots, token, handshake_ms)) return;
  for (;;) {
    core::Result<std::string> read = conn.read_line(kRequestLineLimit + 1);
    if (!read.ok()) return;  // nothing of a half line can be told apart here
    std::string line = std::move(read).value();
    if (line.empty()) return;
    if (line.back() == '\n') {
      line.pop_back();
    } else if (line.size() > kRequestLineLimit) {
      JsonValue err = JsonValue::object();
      err.set("error", "request too large (over " + std::to_string(kRequestLineLimit) +
                           " bytes); closing the connection");
      err.set("ok", false);
      (void)conn.write_all(reply_line(std::move(err)));
      return;
    }
    ParsedLine parsed = parse_control_request(line);
    if (std::holds_alternative<SkipLine>(parsed)) continue;
    if (const ProtocolError* e = std::get_if<ProtocolError>(&parsed)) {
      JsonValue err = JsonValue::object();
      err.set("error", e->text);
      err.set("ok", false);
      (void)conn.write_all(reply_line(std::move(err)));
      return;
    }
    ControlRequest request = std::get<ControlRequest>(std::move(parsed));
    auto promise = std::make_shared<std::promise<JsonValue>>();
    std::future<JsonValue> future = promise->get_future();
    if (!queue->push(PendingControlRequest{std::move(request.method), std::move(request.params), promise}))
      return;
    if (repaint) repaint();
    JsonValue reply = wait_for_reply(future);
    if (reply.is_object()) reply.set("id", std::move(request.id));
    if (!conn.write_all(reply_line(std::move(reply))).ok()) return;
  }
}

}  // namespace

core::Result<ControlServerStart> start_control_server(std::uint16_t port, RepaintHandle repaint,
                                                      int handshake_ms) {
  if (port == 0) return core::make_error("control port 0 is not allowed; give a port from 1 to 65535");
  YXO_ASSIGN_OR_RETURN(platform::TcpListener listener, platform::TcpListener::bind_loopback(port));
  YXO_ASSIGN_OR_RETURN(ServerControlToken token, server_control_token(port));
  ControlServerStart start;
  start.queue = std::make_shared<ControlQueue>();
  if (token.file_path()) start.token_file = *token.file_path();
  const std::string secret = token.secret();
  {
    std::lock_guard<std::mutex> lock(g_token_mutex);
    g_token = std::make_unique<ServerControlToken>(std::move(token));
  }
  auto slots = std::make_shared<ConnectionSlots>();
  std::shared_ptr<ControlQueue> queue = start.queue;
  // The accept thread runs for the life of the process and is never joined.
  try {
    std::thread([listener = std::move(listener), queue, repaint, secret, slots, handshake_ms]() mutable {
      set_log_thread_name("control");
      for (;;) {
        core::Result<platform::TcpStream> accepted = listener.accept();
        if (!accepted.ok()) continue;
        if (!slots->take()) continue;  // closed at once, no byte written
        // Listed as authenticating from the start, so that a later client
        // can close it even before its thread runs.
        auto conn = std::make_shared<platform::TcpStream>(std::move(accepted).value());
        const std::uint64_t id = slots->waiting(*conn);
        try {
          std::thread([conn, id, queue, repaint, secret, slots, handshake_ms]() mutable {
            set_log_thread_name("control-conn");
            serve_connection(*conn, id, queue, repaint, secret, *slots, handshake_ms);
            conn.reset();
            slots->release();
          }).detach();
        } catch (const std::system_error&) {
          slots->done(id);
          slots->release();  // no thread: the slot is free again
        }
      }
    }).detach();
  } catch (const std::system_error& e) {
    shutdown_control_server();  // no server: its token file goes
    return core::make_error(e.what());
  }
  return start;
}

void shutdown_control_server() {
  std::lock_guard<std::mutex> lock(g_token_mutex);
  g_token.reset();
}

}  // namespace tabloom::gui
