// The CLIPBOARD selection served and read over Xlib.
#include "gui/shell/internal/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>
#undef Status  // Xlib's macro would hide core::Status below

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tabloom::gui {

// Serves the CLIPBOARD selection to other programs from a background thread and reads it for this
// one, each over its own X connection. `set` leaves the text and a request flag under the mutex,
// wakes the thread through a pipe and waits for it to report whether the selection was taken. The
// thread turns in a loop over that flag, the pending X events and a short poll. `read` returns the
// stored text while this program owns the selection, and otherwise asks the owner and waits for
// its reply. Windows and atoms must exist before the thread starts, and the thread must end before
// its connection closes.
struct X11Clipboard::State {
  // The serving connection, used only by the serving thread.
  Display* serve = nullptr;
  Window serve_window = 0;
  // The reading connection, used only by the UI thread.
  Display* read = nullptr;
  Window read_window = 0;
  // Atoms are numbers of the X server, not of a connection, so one interned over either connection
  // holds on both.
  Atom clipboard = 0, targets = 0, utf8 = 0, html = 0, text = 0, property = 0, incr = 0;

  // Guards the two texts, `own_request`, `own_result` and `owned`; `stop` is atomic so that the
  // loop can test it without the lock.
  std::mutex mutex;
  std::condition_variable answered;
  std::string html_data, text_data;
  bool own_request = false;  // the UI asks the thread to take the selection
  // Empty until the thread has answered the current request; `set` clears it first, so an earlier
  // answer is not taken for the new one.
  std::optional<bool> own_result;
  bool owned = false;
  std::atomic<bool> stop{false};
  // The thread polls end 0; a byte written to end 1 cuts its poll short.
  int wake[2] = {-1, -1};
  std::thread server;

  void serve_loop();
  void answer(const XSelectionRequestEvent& request);
};

namespace {

Atom x11_atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

}  // namespace

void X11Clipboard::State::answer(const XSelectionRequestEvent& request) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = request.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  // None tells the requestor it was refused; only a branch that has written the data replaces it.
  reply.property = None;
  // Old clients may send no property; the convention is then to use the target atom as the
  // property's name.
  const Atom into = request.property != None ? request.property : request.target;
  std::lock_guard<std::mutex> lock(mutex);
  // Both limits count 4-byte units, and the extended one is 0 when the server lacks big requests.
  // The 256 bytes leave room for the request's own header: 65535 units give 262140 - 256 = 261884
  // bytes.
  const long max_bytes = XExtendedMaxRequestSize(serve) > 0 ? XExtendedMaxRequestSize(serve) * 4 - 256
                                                            : XMaxRequestSize(serve) * 4 - 256;
  if (owned && request.target == targets) {
    const Atom offered[] = {targets, utf8, text, XA_STRING, html};
    // Xlib takes format 32 data as an array of C longs, which is what Atom is, so the array goes
    // in unconverted even where a long has 64 bits.
    XChangeProperty(serve, request.requestor, into, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), 5);
    reply.property = into;
  } else if (owned && (request.target == utf8 || request.target == text || request.target == XA_STRING ||
                       request.target == html)) {
    const std::string& data = request.target == html ? html_data : text_data;
    // Larger answers would need the incremental protocol: refused, so the
    // reader falls back to what it can get.
    if (static_cast<long>(data.size()) < max_bytes) {
      XChangeProperty(serve, request.requestor, into, request.target == html ? html : utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
      reply.property = into;
    }
  }
  // Sent on refusal too, or the requestor would wait in vain. With an event mask of 0 it goes to
  // the client that created the window.
  XSendEvent(serve, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
  XFlush(serve);
}

void X11Clipboard::State::serve_loop() {
  const int fd = ConnectionNumber(serve);
  while (!stop.load()) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (own_request) {
        own_request = false;
        XSetSelectionOwner(serve, clipboard, serve_window, CurrentTime);
        // Setting the owner returns no verdict, so the server is asked who owns the selection now.
        owned = XGetSelectionOwner(serve, clipboard) == serve_window;
        own_result = owned;
        answered.notify_all();
      }
    }
    // The queue is emptied before the poll: events Xlib has already read off the socket would not
    // make it readable again.
    while (XPending(serve) > 0) {
      XEvent ev;
      XNextEvent(serve, &ev);
      if (ev.type == SelectionRequest) {
        answer(ev.xselectionrequest);
      } else if (ev.type == SelectionClear) {
        std::lock_guard<std::mutex> lock(mutex);
        owned = false;
      }
    }
    // The 200 ms limit bounds how long a pass can sleep when no byte or event arrives.
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
    if (::poll(fds, 2, 200) > 0 && (fds[1].revents & POLLIN) != 0) {
      char drain[16];
      (void)::read(wake[0], drain, sizeof drain);
    }
  }
}

std::shared_ptr<X11Clipboard> X11Clipboard::open() {
  auto s = std::make_unique<State>();
  s->serve = XOpenDisplay(nullptr);
  if (s->serve == nullptr) return nullptr;
  s->read = XOpenDisplay(nullptr);
  // The pipe is tried only once both connections are open, so this failure path has no pipe ends
  // to close.
  if (s->read == nullptr || ::pipe(s->wake) != 0) {
    if (s->read != nullptr) XCloseDisplay(s->read);
    XCloseDisplay(s->serve);
    return nullptr;
  }
  const Window root = DefaultRootWindow(s->serve);
  s->serve_window = XCreateSimpleWindow(s->serve, root, 0, 0, 1, 1, 0, 0, 0);
  s->read_window = XCreateSimpleWindow(s->read, DefaultRootWindow(s->read), 0, 0, 1, 1, 0, 0, 0);
  s->clipboard = x11_atom(s->serve, "CLIPBOARD");
  s->targets = x11_atom(s->serve, "TARGETS");
  s->utf8 = x11_atom(s->serve, "UTF8_STRING");
  s->html = x11_atom(s->serve, "text/html");
  s->text = x11_atom(s->serve, "TEXT");
  s->property = x11_atom(s->read, "TABLOOM_CLIPBOARD");
  s->incr = x11_atom(s->read, "INCR");
  XFlush(s->serve);
  // The thread keeps a plain pointer; it stays valid because moving the unique_ptr leaves the
  // State where it is.
  State* raw = s.get();
  s->server = std::thread([raw] { raw->serve_loop(); });
  return std::shared_ptr<X11Clipboard>(new X11Clipboard(std::move(s)));
}

X11Clipboard::X11Clipboard(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11Clipboard::~X11Clipboard() {
  // Set before the byte is written, so the woken thread finds it at its next loop test.
  state_->stop = true;
  (void)::write(state_->wake[1], "x", 1);
  state_->server.join();
  XDestroyWindow(state_->serve, state_->serve_window);
  XDestroyWindow(state_->read, state_->read_window);
  XCloseDisplay(state_->serve);
  XCloseDisplay(state_->read);
  ::close(state_->wake[0]);
  ::close(state_->wake[1]);
}

core::Status X11Clipboard::set(std::string html, std::string text) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->html_data = std::move(html);
  state_->text_data = std::move(text);
  state_->own_request = true;
  state_->own_result.reset();
  (void)::write(state_->wake[1], "x", 1);
  // Waiting releases the mutex, which the thread needs to see the request.
  if (!state_->answered.wait_for(lock, std::chrono::seconds(2), [this] { return state_->own_result.has_value(); }) ||
      !*state_->own_result) {
    return core::make_error("the clipboard could not be taken");
  }
  return core::ok_status();
}

std::optional<std::string> X11Clipboard::read(bool want_html) {
  Display* d = state_->read;
  const Atom target = want_html ? x11_atom(d, "text/html") : x11_atom(d, "UTF8_STRING");
  const Atom clipboard = x11_atom(d, "CLIPBOARD");
  // The server says who owns the clipboard now: the serving thread learns
  // that another program took it only when it gets round to the event, and
  // until then our own flag would hand back our old content.
  const Window owner = XGetSelectionOwner(d, clipboard);
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->owned && owner == state_->serve_window) return want_html ? state_->html_data : state_->text_data;
  }
  if (owner == None || owner == state_->serve_window) return std::nullopt;
  XConvertSelection(d, clipboard, target, state_->property, state_->read_window, CurrentTime);
  XFlush(d);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  XEvent ev;
  for (;;) {
    // Takes only this window's reply and never blocks; the short poll below just paces the loop so
    // the deadline gets checked.
    if (XCheckTypedWindowEvent(d, state_->read_window, SelectionNotify, &ev)) break;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    (void)::poll(&fd, 1, 20);
  }
  if (ev.xselection.property == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  // The length asked for below counts 4-byte units: (4 << 20) / 4 = 1048576 units make 4 MiB.
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  // At most 4 MiB, the budget of outside clipboard text.
  if (XGetWindowProperty(d, state_->read_window, state_->property, 0, (4L << 20) / 4, True, AnyPropertyType, &type,
                         &format, &count, &rest, &data) != Success) {
    return std::nullopt;
  }
  std::optional<std::string> out;
  // A property of type INCR announces a transfer in pieces and holds no text, so it gives nothing.
  if (type != state_->incr && format == 8 && data != nullptr) out = std::string(reinterpret_cast<char*>(data), count);
  if (data != nullptr) XFree(data);
  return out;
}

}  // namespace tabloom::gui
