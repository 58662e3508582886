// The control server's threads: accepting, authenticating, serving lines.
#include "gui/internal/control_server.h"

#include <chrono>
#include <system_error>
#include <thread>
#include <variant>

#include "gui/control_protocol.h"
#include "gui/internal/control_token.h"
#include "gui/internal/log.h"
#include "platform/tcp_listener.h"

namespace tabloom::gui {

using core::json::JsonValue;

// Serves control requests over loopback connections and hands them to the interface through a
// locked queue. One detached thread accepts connections and gives each its own thread, which
// authenticates first and then handles one line at a time. For each request that thread queues a
// promise, wakes the interface and blocks on the future until an answer or the timeout, so replies
// leave in request order. Closing the queue answers what still waits in it and refuses later
// pushes.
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

void ControlQueue::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  // Each waiting connection thread gets an answer now instead of sitting out its timeout. A
  // request already popped is not in the list, so its answer remains with whoever took it.
  for (PendingControlRequest& r : items_) r.reply->set_value(control_error_reply("the program is closing"));
  items_.clear();
}

namespace {

std::mutex g_token_mutex;
std::unique_ptr<ServerControlToken> g_token;

bool take_connection_slot(std::atomic<std::uint32_t>& counter) {
  std::uint32_t n = counter.load(std::memory_order_acquire);
  while (n < kMaxControlConnections) {
    // A failed exchange reloads n, so the limit is tested again against the current count. Two
    // threads competing for the last slot therefore can't both take it.
    if (counter.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel, std::memory_order_acquire))
      return true;
  }
  return false;
}

bool authenticate(platform::TcpStream& conn, const std::string& token) {
  bool ok = platform::set_read_timeout(conn, kControlAuthTimeoutMs).ok();
  std::string line;
  if (ok) {
    // The extra byte is room for the newline: a line of exactly kAuthLineLimit bytes still passes,
    // while a longer one arrives without its newline and is refused below.
    core::Result<std::string> read = conn.read_line(kAuthLineLimit + 1);
    ok = read.ok() && !read.value().empty();
    if (ok) {
      line = std::move(read).value();
      if (!line.empty() && line.back() == '\n') {
        line.pop_back();
      } else if (line.size() > kAuthLineLimit) {
        ok = false;
      }
    }
  }
  ok = ok && check_auth_request(line, token);
  if (!ok) {
    (void)conn.write_all(reply_line(auth_reply(false)));
    return false;
  }
  if (!conn.write_all(reply_line(auth_reply(true))).ok()) return false;
  return platform::set_read_timeout(conn, 0).ok();
}

// Blocks the connection's thread, not the interface. A promise destroyed unanswered makes get()
// throw, and that case falls through to the same error reply as a timeout.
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

void serve_connection(platform::TcpStream conn, const std::shared_ptr<ControlQueue>& queue,
                      const RepaintHandle& repaint, const std::string& token) {
  if (!authenticate(conn, token)) return;
  for (;;) {
    core::Result<std::string> read = conn.read_line(kRequestLineLimit + 1);
    if (!read.ok()) return;  // nothing of a half line can be told apart here
    std::string line = std::move(read).value();
    if (line.empty()) return;
    // A last line that ends without a newline is still served if it is within the limit.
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
    // A malformed line ends the connection after its error reply, whereas a SkipLine above just
    // moves on to the next line.
    if (const ProtocolError* e = std::get_if<ProtocolError>(&parsed)) {
      JsonValue err = JsonValue::object();
      err.set("error", e->text);
      err.set("ok", false);
      (void)conn.write_all(reply_line(std::move(err)));
      return;
    }
    ControlRequest request = std::get<ControlRequest>(std::move(parsed));
    // Shared between this frame and the queued request, so a late answer after the timeout still
    // has a valid promise to set.
    auto promise = std::make_shared<std::promise<JsonValue>>();
    std::future<JsonValue> future = promise->get_future();
    if (!queue->push(PendingControlRequest{std::move(request.method), std::move(request.params), promise}))
      return;
    if (repaint) repaint();
    JsonValue reply = wait_for_reply(future);
    // The caller's id is put back here because the queued request carries only method and params.
    if (reply.is_object()) reply.set("id", std::move(request.id));
    if (!conn.write_all(reply_line(std::move(reply))).ok()) return;
  }
}

}  // namespace

core::Result<ControlServerStart> start_control_server(std::uint16_t port, RepaintHandle repaint) {
  if (port == 0) return core::make_error("control port 0 is not allowed; give a port from 1 to 65535");
  // The port is bound before the token is made, so a port that can't be bound returns early and
  // leaves the current token in place.
  YXO_ASSIGN_OR_RETURN(platform::TcpListener listener, platform::TcpListener::bind_loopback(port));
  YXO_ASSIGN_OR_RETURN(ServerControlToken token, server_control_token(port));
  ControlServerStart start;
  start.queue = std::make_shared<ControlQueue>();
  if (token.file_path()) start.token_file = *token.file_path();
  // Copied out before the token object is moved into g_token; the threads compare against this
  // copy and never touch the global.
  const std::string secret = token.secret();
  {
    std::lock_guard<std::mutex> lock(g_token_mutex);
    g_token = std::make_unique<ServerControlToken>(std::move(token));
  }
  auto counter = std::make_shared<std::atomic<std::uint32_t>>(0);
  std::shared_ptr<ControlQueue> queue = start.queue;
  // The accept thread runs for the life of the process and is never joined.
  try {
    // Everything is captured by value or moved in, because the thread outlives this call. The
    // queue and counter are shared pointers for the same reason.
    std::thread([listener = std::move(listener), queue, repaint, secret, counter]() mutable {
      set_log_thread_name("control");
      for (;;) {
        core::Result<platform::TcpStream> accepted = listener.accept();
        if (!accepted.ok()) continue;
        if (!take_connection_slot(*counter)) continue;  // closed at once, no byte written
        try {
          std::thread([conn = std::move(accepted).value(), queue, repaint, secret, counter]() mutable {
            set_log_thread_name("control-conn");
            serve_connection(std::move(conn), queue, repaint, secret);
            // Gives back the slot taken before the thread started; each taken slot is released
            // once, here or in the catch below when no thread could be created.
            counter->fetch_sub(1, std::memory_order_acq_rel);
          }).detach();
        } catch (const std::system_error&) {
          counter->fetch_sub(1, std::memory_order_acq_rel);  // no thread: the slot is free again
        }
      }
    }).detach();
  } catch (const std::system_error& e) {
    shutdown_control_server();  // no server: its token file goes
    return core::make_error(e.what());
  }
  return start;
}

// Drops only the token object, under the same lock that guards its replacement. The accept thread
// and open connections keep running, and a second call does nothing.
void shutdown_control_server() {
  std::lock_guard<std::mutex> lock(g_token_mutex);
  g_token.reset();
}

}  // namespace tabloom::gui
