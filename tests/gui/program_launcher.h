// Starting the built desktop program under Xvfb with a control port, its
// own settings folders and extra arguments, and connecting to it once its
// token file appears. Tests skip when Xvfb or OpenGL is missing.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/json.h"
#include "mcp/control_client.h"
#include "platform/tcp_listener.h"
#include "scratch_dir.h"

namespace tabloom::gui::test {

// The first display number xvfb-run tries: its own search for a free one is
// not atomic, so tests starting servers at the same moment (ctest -j) would
// otherwise pick the same display and see each other's windows and
// clipboard. Each test process starts its search somewhere of its own.
inline std::string xvfb_first_display() { return std::to_string(100 + ::getpid() % 30000); }

// A free port for the program's control channel, below the kernel's range
// of ephemeral ports: a port the kernel handed out and this test released
// could go to the next outgoing connection of any test running beside it
// before the program binds it. Tried ports are checked free; where the
// range leaves no room below it, the kernel's choice.
inline std::uint16_t free_control_port() {
  int low = 32768;
  if (std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range"); range) range >> low;
  const int first = 10000;
  if (low - first > 1000) {
    std::uint32_t seed = static_cast<std::uint32_t>(::getpid()) * 2654435761u ^
                         static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 50; ++attempt) {
      seed = seed * 1664525u + 1013904223u;
      const auto port = static_cast<std::uint16_t>(first + (seed >> 8) % static_cast<std::uint32_t>(low - first));
      if (platform::TcpListener::bind_loopback(port).ok()) return port;
    }
  }
  core::Result<platform::TcpListener> probe = platform::TcpListener::bind_loopback(0);
  return probe.ok() ? probe.value().port() : 0;
}

// Whether the program's log says its control port was taken when it came to bind it.
inline bool control_port_was_taken(const std::string& log) {
  return log.find("control channel on port") != std::string::npos && log.find("in use") != std::string::npos;
}

// Whether the program ended because the machine has no display or no
// OpenGL: status 1 with the window shell's own error line.
inline bool ended_without_graphics(const std::optional<int>& ended, const std::string& log) {
  if (!ended || *ended != 1) return false;
  return log.find("Error: no display") != std::string::npos ||
         log.find("Error: OpenGL is not available") != std::string::npos;
}

// How long a test waits for what the program is expected to do (draw a
// frame, handle input, show what a request asked for): generous, so that a
// loaded machine only makes the tests slower. A wait that runs out fails
// the test, saying what never came.
inline constexpr int kProgramWaitMs = 60000;

// A folder of links to every program of the PATH but the desktop's dialog
// helpers, so the program finds neither.
inline std::string path_without_dialog_helpers(const ScratchDir& dir) {
  const std::filesystem::path bin = dir.path() / "bin";
  std::filesystem::create_directories(bin);
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "/usr/bin:/bin";
  std::set<std::string> seen{"zenity", "kdialog"};
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string folder = rest.substr(0, colon);
    rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!seen.insert(name).second) continue;
      std::error_code link_ec;
      std::filesystem::create_symlink(it->path(), bin / name, link_ec);
    }
  }
  return bin.string();
}

class LaunchedProgram {
 public:
  // `prefix`: a command that runs the rest (a session bus around it);
  // `server_args`: more of the X server's own options.
  LaunchedProgram(const ScratchDir& dir, std::vector<std::string> extra_args, std::vector<std::string> prefix = {},
                  const std::string& server_args = {})
      : log_(dir.str("launched.log")), xauthority_(dir.str("xauthority")) {
    port_ = free_control_port();
    token_file_ = dir.str("state/YXOSheets/control-" + std::to_string(port_) + ".token");
    // The server's cookie goes to a file of the test's own, so that other X
    // clients of the test (xdotool) may talk to it.
    std::vector<std::string> args{"xvfb-run", "-a", "-n", xvfb_first_display(), "-f", xauthority_, "-s",
                                  "-screen 0 1600x1000x24" + (server_args.empty() ? "" : " " + server_args), YXO_GUI_PATH,
                                  "--control", std::to_string(port_)};
    for (std::string& a : extra_args) args.push_back(std::move(a));
    args.insert(args.begin(), prefix.begin(), prefix.end());
    const std::string config = dir.str("config"), state = dir.str("state");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      const int fd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      ::setenv("XDG_STATE_HOME", state.c_str(), 1);
      ::unsetenv("TABLOOM_CONTROL_TOKEN");
      ::unsetenv("TABLOOM_CONTROL_PORT");
      // Mesa's software rasteriser starts a thread per core in every
      // program; with a program per test and the tests side by side, those
      // threads only wait on each other (about a tenth of the desktop tests'
      // CPU time). One thread draws the same pixels. A value given outside wins.
      ::setenv("LP_NUM_THREADS", "1", 0);
      // Under AddressSanitizer the leak check at exit passes over what the
      // system's D-Bus, X11 and GL libraries keep for themselves, named in the
      // suppressions; the preloaded library keeps the GL driver loaded to
      // the end, so that its allocations can be told from ours. Memory errors
      // and our own leaks end the program with a failure.
#if defined(YXO_KEEP_MODULES_LOADED) && defined(YXO_LEAK_SUPPRESSIONS)
      const auto add_option = [](const char* variable, const std::string& option) {
        const char* given = std::getenv(variable);
        ::setenv(variable, given != nullptr && *given != '\0' ? (std::string(given) + ":" + option).c_str()
                                                             : option.c_str(), 1);
      };
      add_option("ASAN_OPTIONS", "verify_asan_link_order=0");
      add_option("LSAN_OPTIONS", "suppressions=" YXO_LEAK_SUPPRESSIONS);
      ::setenv("LD_PRELOAD", YXO_KEEP_MODULES_LOADED, 1);
#endif
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::setpgid(pid_, pid_);
  }
  ~LaunchedProgram() {
    if (pid_ > 0 && !exited_) {
      ::kill(-pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  LaunchedProgram(const LaunchedProgram&) = delete;
  LaunchedProgram& operator=(const LaunchedProgram&) = delete;

  // The exit status once the program has ended within the time, else none.
  std::optional<int> wait_exit(int ms) {
    for (int waited = 0; waited <= ms; waited += 20) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  // A client once the token file is there; none when the program ended
  // first (`ended` then holds its status) or never wrote the file.
  std::unique_ptr<mcp::ControlClient> connect(std::optional<int>& ended) {
    for (int waited = 0; waited < kProgramWaitMs && !std::filesystem::exists(token_file_); waited += 50) {
      if ((ended = wait_exit(0))) return nullptr;
      if (waited % 500 == 0 && control_port_was_taken(log())) return nullptr;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(token_file_);
    std::string token;
    std::getline(in, token);
    core::Result<std::unique_ptr<mcp::ControlClient>> opened =
        mcp::ControlClient::open("127.0.0.1:" + std::to_string(port_), token);
    return opened.ok() ? std::move(opened).value() : nullptr;
  }

  const std::string& token_file() const { return token_file_; }
  // The X authority file of the program's server, whose entry names its display.
  const std::string& xauthority() const { return xauthority_; }

  std::string log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  std::uint16_t port_ = 0;
  std::string log_;
  std::string token_file_;
  std::string xauthority_;
};

// Whether a `ui.inspect` report says the Print page's page list is still
// being laid out on its worker (the page fields and the preview wait for it).
inline bool print_preview_busy(const core::json::JsonValue& report) {
  const core::json::JsonValue* view = report.find("fileView");
  const core::json::JsonValue* print = view != nullptr ? view->find("print") : nullptr;
  const core::json::JsonValue* busy = print != nullptr ? print->find("previewBusy") : nullptr;
  return busy != nullptr && busy->as_bool();
}

// The `ui.inspect` report once the window has drawn its grid: the first
// frames build the interface fonts and draw nothing, so a report asked for
// at once may have no grid yet. The last report, and a failure, when no
// grid came within the wait or the channel refused the request.
inline core::json::JsonValue inspect_when_drawn(mcp::ControlClient& client) {
  core::json::JsonValue report;
  for (int waited = 0; waited < kProgramWaitMs; waited += 20) {
    core::Result<core::json::JsonValue> r = client.call("ui.inspect", core::json::JsonValue::object());
    if (!r.ok()) {
      ADD_FAILURE() << "ui.inspect was refused while waiting for the grid to be drawn: " << r.error();
      return report;
    }
    report = std::move(r).value();
    const core::json::JsonValue* grid = report.find("grid");
    if (grid != nullptr && grid->is_array()) return report;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the window drew no grid within " << kProgramWaitMs / 1000 << " s";
  return report;
}

// Waits until the window has handled every injected key, click and text: a
// fixed sleep is too short on a loaded machine, and two keys handled in one
// frame count once for the toolkit. Fails the test when input is still
// pending after the wait.
inline void wait_input_handled(mcp::ControlClient& client) {
  for (int waited = 0; waited < kProgramWaitMs; waited += 10) {
    core::Result<core::json::JsonValue> r = client.call("ui.inspect", core::json::JsonValue::object());
    if (!r.ok()) {
      ADD_FAILURE() << "ui.inspect was refused while waiting for input to be handled: " << r.error();
      return;
    }
    const core::json::JsonValue* pending = r.value().find("pendingInput");
    if (pending == nullptr || !pending->is_number() || pending->as_number().as_f64() == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "the window had not handled the injected input after " << kProgramWaitMs / 1000 << " s";
}

// Waits until the window has drawn `frames` more frames: what a frame asks
// for (a dialog's field taking the keyboard, a pane laid out) takes effect
// in the frame after it, and several requests may be served in one frame.
// Fails the test when the frames never come.
inline void wait_frames(mcp::ControlClient& client, int frames = 2) {
  auto drawn = [&]() -> double {
    core::Result<core::json::JsonValue> r = client.call("ui.inspect", core::json::JsonValue::object());
    if (!r.ok()) return -1;
    const core::json::JsonValue* perf = r.value().find("perf");
    const core::json::JsonValue* n = perf != nullptr ? perf->find("framesDrawn") : nullptr;
    return n != nullptr && n->is_number() ? n->as_number().as_f64() : -1;
  };
  const double start = drawn();
  if (start < 0) {
    ADD_FAILURE() << "ui.inspect gave no count of frames drawn";
    return;
  }
  for (int waited = 0; waited < kProgramWaitMs; waited += 10) {
    const double now = drawn();
    if (now < 0) {
      ADD_FAILURE() << "ui.inspect gave no count of frames drawn";
      return;
    }
    if (now >= start + frames) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "the window drew fewer than " << frames << " frames in " << kProgramWaitMs / 1000 << " s";
}

// Waits until the East Asian glyphs that texts drawn so far
// asked for are in the font atlas and drawn: a worker rasterises them
// while the window goes on drawing. The `glyphs` of `ui.fonts` then, null
// when the program never settled.
inline core::json::JsonValue wait_glyphs_arrived(mcp::ControlClient& client) {
  wait_frames(client, 2);
  core::json::JsonValue glyphs;
  const core::json::JsonValue ask = core::json::parse(R"({"command":"ui.fonts"})").value();
  for (int waited = 0; waited < kProgramWaitMs; waited += 20) {
    core::Result<core::json::JsonValue> r = client.call("command", ask);
    if (!r.ok()) break;
    const core::json::JsonValue* g = r.value().find("glyphs");
    const core::json::JsonValue* pending = g != nullptr ? g->find("pending") : nullptr;
    if (pending != nullptr && pending->is_bool() && !pending->as_bool()) {
      glyphs = *g;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  wait_frames(client, 2);
  return glyphs;
}

// The texts of a `ui.drawnTexts` reply, in drawing order.
inline std::vector<std::string> drawn_text_list(const core::json::JsonValue& reply) {
  std::vector<std::string> out;
  const core::json::JsonValue* texts = reply.find("texts");
  if (texts == nullptr || !texts->is_array()) return out;
  for (const core::json::JsonValue& t : texts->items()) {
    const core::json::JsonValue* s = t.find("text");
    if (s != nullptr && s->is_string()) out.push_back(s->as_string());
  }
  return out;
}

// The member of a report reached through the keys of `path` in turn
// ("bottom", "menuFrame"), or null when one of them is missing or its value
// is not an object: what a frame has not drawn yet is absent from its
// report, and a test reads it as missing, never past the report's end.
inline const core::json::JsonValue* report_member(const core::json::JsonValue& report,
                                                  std::initializer_list<std::string_view> path) {
  const core::json::JsonValue* at = &report;
  for (const std::string_view key : path) {
    if (!at->is_object()) return nullptr;
    at = at->find(key);
    if (at == nullptr) return nullptr;
  }
  return at;
}

// The `count` numbers of an array of numbers (a rectangle's x, y, width and
// height), none when the value is missing or is not such an array.
inline std::optional<std::vector<float>> report_numbers(const core::json::JsonValue* value, std::size_t count) {
  if (value == nullptr || !value->is_array() || value->items().size() != count) return std::nullopt;
  std::vector<float> out;
  for (const core::json::JsonValue& v : value->items()) {
    if (!v.is_number()) return std::nullopt;
    out.push_back(static_cast<float>(v.as_number().as_f64()));
  }
  return out;
}

// A control call with its parameters as JSON text; a refused call fails the
// test and gives null.
inline core::json::JsonValue control_call(mcp::ControlClient& client, std::string_view method,
                                          std::string_view params = "{}") {
  core::Result<core::json::JsonValue> r = client.call(method, core::json::parse(params).value());
  EXPECT_TRUE(r.ok()) << method << " " << params << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : core::json::JsonValue();
}

// `ui.inspect` once the input is handled and three frames are drawn, then
// again until `ready` holds, for what lands a frame or two after the input
// (real keys from another X client land later still). The last report when
// `ready` never held within the wait: the caller's assertions on it fail.
inline core::json::JsonValue inspect_until(mcp::ControlClient& client,
                                           const std::function<bool(const core::json::JsonValue&)>& ready) {
  wait_input_handled(client);
  wait_frames(client, 3);
  core::json::JsonValue r = control_call(client, "ui.inspect");
  for (int waited = 0; waited < kProgramWaitMs && !ready(r); waited += 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    r = control_call(client, "ui.inspect");
  }
  return r;
}

// The first `ui.inspect` report in which `place` gives something (a popup
// that has appeared: its frame or an entry's rectangle), checked against the
// frames drawn after it: a popup stands at its one place and size from the
// first frame the report shows it, so what is asserted on that report holds
// for every later picture too.
inline core::json::JsonValue inspect_first_placed(mcp::ControlClient& client,
                                                  const std::function<std::string(const core::json::JsonValue&)>& place) {
  core::json::JsonValue first = control_call(client, "ui.inspect");
  for (int waited = 0; waited < kProgramWaitMs && place(first).empty(); waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    first = control_call(client, "ui.inspect");
  }
  EXPECT_FALSE(place(first).empty()) << "the popup never appeared";
  wait_input_handled(client);
  wait_frames(client, 3);
  EXPECT_EQ(place(control_call(client, "ui.inspect")), place(first)) << "the popup moved or changed its size after its first frame";
  return first;
}

// Whether the open dialog of a `ui.inspect` report is still giving way to a
// body too tall for its window: it tries a tighter layout every few frames,
// so that what it shows may stay the same over a few frames and still not
// be where it comes to rest.
inline bool dialog_fitting(const core::json::JsonValue& report) {
  const core::json::JsonValue* fitting = report_member(report, {"dialog", "fitting"});
  return fitting != nullptr && fitting->is_bool() && fitting->as_bool();
}

// The `ui.inspect` report once what `layout` gives of it (a window's box and
// the boxes of its controls) has stayed the same over three more frames. A
// window that sizes itself to its body comes to rest over several frames: a
// dialog too tall for the screen pairs its fields, then takes its new size
// and is centred again. Three frames after the input are not enough where
// frames are slow (a loaded machine), and a picture taken a few frames later
// would not show what such an early report says. The last report, and a
// failure naming `what`, when the layout never came to rest within the wait.
inline core::json::JsonValue inspect_when_still(mcp::ControlClient& client, std::string_view what,
                                                const std::function<std::string(const core::json::JsonValue&)>& layout) {
  wait_input_handled(client);
  wait_frames(client, 3);
  core::json::JsonValue r = control_call(client, "ui.inspect");
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProgramWaitMs);
  while (std::chrono::steady_clock::now() < until) {
    wait_frames(client, 3);
    core::json::JsonValue next = control_call(client, "ui.inspect");
    const bool still = layout(next) == layout(r) && !dialog_fitting(next);
    r = std::move(next);
    if (still) return r;
  }
  ADD_FAILURE() << what << " never came to rest within " << kProgramWaitMs / 1000 << " s";
  return r;
}

// The open dialog of a `ui.inspect` report as it lies on the screen: its
// window's box, whether its body scrolls, and the box of the window and of
// each control in the accessibility tree. Empty when no dialog is open; the
// same text for two reports when nothing of the dialog moved between them.
inline std::string open_dialog_layout(const core::json::JsonValue& report) {
  const core::json::JsonValue* d = report.find("dialog");
  if (d == nullptr || !d->is_object()) return {};
  std::string out = d->find("name")->as_string();
  if (const core::json::JsonValue* w = d->find("window")) out += " " + core::json::to_string(*w);
  if (const core::json::JsonValue* tall = d->find("contentTooTall")) out += " " + core::json::to_string(*tall);
  const std::string id = "dialog:" + d->find("name")->as_string();
  const core::json::JsonValue* access = report.find("accessibility");
  const core::json::JsonValue* nodes = access != nullptr ? access->find("nodes") : nullptr;
  if (nodes == nullptr || !nodes->is_array()) return out;
  for (const core::json::JsonValue& n : nodes->items()) {
    const core::json::JsonValue* node_id = n.find("id");
    const core::json::JsonValue* parent = n.find("parent");
    const core::json::JsonValue* rect = n.find("rect");
    if (node_id == nullptr || !node_id->is_string() || rect == nullptr) continue;
    const bool in_dialog = node_id->as_string() == id || (parent != nullptr && parent->is_string() && parent->as_string() == id);
    if (in_dialog) out += "\n" + node_id->as_string() + " " + core::json::to_string(*rect);
  }
  return out;
}

// A cell's screen rectangle as the program lays it out now (ui.cell.rect).
struct CellBox {
  float x = 0, y = 0, w = 0, h = 0;
  bool visible = false;
};
inline std::optional<CellBox> cell_box(mcp::ControlClient& client, std::string_view cell) {
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("cell", std::string(cell));
  core::Result<core::json::JsonValue> r = client.call("ui.cell.rect", std::move(p));
  if (!r.ok()) return std::nullopt;
  const core::json::JsonValue& v = r.value();
  auto num = [&](std::string_view k) {
    const core::json::JsonValue* m = v.find(k);
    return m != nullptr && m->is_number() ? static_cast<float>(m->as_number().as_f64()) : 0.0f;
  };
  const core::json::JsonValue* vis = v.find("visible");
  return CellBox{num("x"), num("y"), num("w"), num("h"), vis != nullptr && vis->is_bool() && vis->as_bool()};
}

// A started program and its control client; `skip` says why the test
// cannot run on this machine (no Xvfb, no display or no OpenGL).
struct StartedProgram {
  std::unique_ptr<LaunchedProgram> program;
  std::unique_ptr<mcp::ControlClient> client;
  std::string skip;
};

inline StartedProgram start_program(const ScratchDir& dir, std::vector<std::string> extra_args = {},
                                    std::vector<std::string> prefix = {}, const std::string& server_args = {}) {
  StartedProgram started;
  if (::access("/usr/bin/xvfb-run", X_OK) != 0) {
    started.skip = "xvfb-run is not installed";
    return started;
  }
  std::optional<int> ended;
  // Another process may still take the port between the check and the
  // program's bind; the program then runs without a channel, and a new one
  // is started on another port.
  for (int attempt = 0; attempt < 3; ++attempt) {
    started.program.reset();
    started.program = std::make_unique<LaunchedProgram>(dir, extra_args, prefix, server_args);
    started.client = started.program->connect(ended);
    if (started.client || ended || !control_port_was_taken(started.program->log())) break;
  }
  if (ended_without_graphics(ended, started.program->log())) started.skip = "no display or OpenGL: " + started.program->log();
  return started;
}

// The running test's name as a folder name: a test of a table is named
// "Test/Case", which would be a folder inside another.
inline std::string scratch_name_of_test() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '-');
  return name;
}

// A sweep over many cases split into tests of a table, each with a program
// of its own: `part` of `parts` holds the cases from part * n / parts up to
// (part + 1) * n / parts, so that together the parts hold every case once.
template <class T>
std::vector<T> sweep_part(const std::vector<T>& all, int part, int parts) {
  const std::size_t n = all.size();
  const auto at = [&](int k) { return n * static_cast<std::size_t>(k) / static_cast<std::size_t>(parts); };
  return std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(at(part)),
                        all.begin() + static_cast<std::ptrdiff_t>(at(part + 1)));
}

// The name of a part's test: "Part1" for the first.
inline std::string part_name(const ::testing::TestParamInfo<int>& info) { return "Part" + std::to_string(info.param + 1); }

// The texts drawn over the next three frames, in drawing order.
inline std::vector<std::string> drawn_texts_of(mcp::ControlClient& client) {
  (void)control_call(client, "ui.drawnTexts", R"({"record":true})");
  wait_frames(client, 3);
  const core::json::JsonValue r = control_call(client, "ui.drawnTexts");
  (void)control_call(client, "ui.drawnTexts", R"({"record":false})");
  return drawn_text_list(r);
}

// The texts drawn on `screen` over the next three frames that run more
// than a pixel past their box; fails when nothing is drawn there.
inline std::vector<std::string> cut_texts_of(mcp::ControlClient& client, std::string_view screen) {
  (void)control_call(client, "ui.drawnTexts", R"({"record":true})");
  wait_frames(client, 3);
  const core::json::JsonValue drawn = control_call(client, "ui.drawnTexts");
  (void)control_call(client, "ui.drawnTexts", R"({"record":false})");
  std::vector<std::string> cut;
  int seen = 0;
  for (const core::json::JsonValue& t : drawn.find("texts")->items()) {
    if (t.find("screen")->as_string() != screen) continue;
    ++seen;
    const core::json::JsonValue* overrun = t.find("overrun");
    if (overrun != nullptr && overrun->as_number().as_f64() > 1.0) cut.push_back(t.find("text")->as_string());
  }
  EXPECT_GT(seen, 0) << "nothing drawn on " << screen;
  return cut;
}

// What a fixture's tests ask of the started program's screen, through its
// client: the state once the input has taken effect, a dialog come to rest,
// the texts drawn and those cut.
class ProgramLooks {
 public:
  virtual ~ProgramLooks() = default;

 protected:
  virtual mcp::ControlClient& client() = 0;
  // `ui.inspect` once the injected input is handled and three frames are drawn.
  core::json::JsonValue settled() {
    wait_input_handled(client());
    wait_frames(client(), 3);
    return control_call(client(), "ui.inspect");
  }
  // `ui.inspect` once the injected input is handled and the open dialog has
  // come to rest (`inspect_when_still`): what a picture taken next shows.
  core::json::JsonValue dialog_settled() { return inspect_when_still(client(), "the open dialog", open_dialog_layout); }
  // The texts drawn over the next three frames, in drawing order.
  std::vector<std::string> drawn_texts() { return drawn_texts_of(client()); }
  // The texts drawn on `screen` over the next three frames that run past their box.
  std::vector<std::string> cut_texts(std::string_view screen) { return cut_texts_of(client(), screen); }
};

// A program started for each test of a fixture, its first frame drawn, and
// asked to quit when the test ends; skipped where Xvfb or OpenGL is missing.
// The scratch folder is named after the prefix and the test.
class ProgramFixture : public ::testing::Test, public ProgramLooks {
 protected:
  explicit ProgramFixture(const std::string& prefix) : dir_(prefix + scratch_name_of_test()) {}
  void SetUp() override {
    started_ = start_program(dir_);
    if (!started_.skip.empty()) GTEST_SKIP() << started_.skip;
    ASSERT_TRUE(started_.client) << started_.program->log();
    (void)inspect_when_drawn(*started_.client);
  }
  void TearDown() override {
    if (started_.client) {
      (void)started_.client->call("app.quit", core::json::JsonValue::object());
      (void)started_.program->wait_exit(10000);
    }
  }
  // Whether the program is up for the test (not skipped, nothing fatal yet).
  bool started() const { return started_.client != nullptr && !IsSkipped() && !HasFatalFailure(); }
  mcp::ControlClient& client() override { return *started_.client; }

  ScratchDir dir_;
  StartedProgram started_;
};

}  // namespace tabloom::gui::test
