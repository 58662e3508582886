// The window system's events started without a session bus start that can
// only fail: when that start is left out, and that the environment the
// program's children see is the one it was given.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "gui/shell/internal/window.h"
#include "gui/shell/internal/session_bus.h"

namespace tabloom::gui {
namespace {

struct BusCase {
  const char* name;
  std::map<std::string, std::string> variables;
  std::set<std::string> files;
  bool stand_in;
};

TEST(SessionBus, TheStartOfABusIsLeftOutOnlyWhereItCouldOnlyFail) {
  const std::map<std::string, std::string> display{{"DISPLAY", ":1"}, {"PATH", "/usr/local/bin:/usr/bin:/bin"}};
  const auto with = [&display](std::map<std::string, std::string> more) {
    more.insert(display.begin(), display.end());
    return more;
  };
  const BusCase cases[] = {
      {"no bus named and no launcher", display, {}, true},
      {"a bus named", with({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"}}), {}, false},
      {"a bus named empty", with({{"DBUS_SESSION_BUS_ADDRESS", ""}}), {}, false},
      {"no display", {{"PATH", "/usr/bin"}}, {}, false},
      {"an empty display", {{"DISPLAY", ""}, {"PATH", "/usr/bin"}}, {}, false},
      {"a bus in the runtime folder", with({{"XDG_RUNTIME_DIR", "/run/user/1000"}}), {"/run/user/1000/bus"}, false},
      {"a runtime folder without a bus", with({{"XDG_RUNTIME_DIR", "/run/user/1000"}}), {"/run/user/1000/x"}, true},
      {"the launcher where the library looks first", display, {"/usr/bin/dbus-launch"}, false},
      {"the launcher in the last folder of PATH", display, {"/bin/dbus-launch"}, false},
      {"the launcher in a folder not on PATH", display, {"/opt/bus/bin/dbus-launch"}, true},
      {"PATH unset: the system's folders", {{"DISPLAY", ":1"}}, {"/bin/dbus-launch"}, false},
      {"PATH unset, no launcher", {{"DISPLAY", ":1"}}, {"/usr/local/bin/dbus-launch"}, true},
      {"an empty folder of PATH is the current one", {{"DISPLAY", ":1"}, {"PATH", "/opt:"}}, {"./dbus-launch"},
       false},
  };
  for (const BusCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> stand_in = session_bus_stand_in(
        [&c](const char* name) -> std::optional<std::string> {
          const auto found = c.variables.find(name);
          if (found == c.variables.end()) return std::nullopt;
          return found->second;
        },
        [&c](const std::string& file) { return c.files.count(file) != 0; });
    EXPECT_EQ(stand_in.has_value(), c.stand_in);
    if (stand_in) {
      EXPECT_EQ(*stand_in, kNoSessionBus);
    }
  }
}

// The variable as a program started from this one sees it.
std::string child_sees_bus() {
  FILE* out = popen("printf '%s' \"${DBUS_SESSION_BUS_ADDRESS-unset}\"", "r");
  if (out == nullptr) return "no child";
  std::string text;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  pclose(out);
  return text;
}

// Sets or removes a variable for the test's span and gives back its old value.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Starts the window's events and ends the process: 0 when the events run
// and the variable, here and in a program started afterwards, is `given`.
[[noreturn]] void start_events_and_exit(const std::optional<std::string>& given) {
  start_window_events();
  const std::string expected = given.value_or("unset");
  const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string here = now != nullptr ? now : "unset";
  const std::string child = child_sees_bus();
  const bool started = SDL_WasInit(SDL_INIT_EVENTS) == SDL_INIT_EVENTS;
  std::fprintf(stderr, "events %s; here %s, in a child %s, given %s\n", started ? "started" : SDL_GetError(),
               here.c_str(), child.c_str(), expected.c_str());
  std::_Exit(started && here == expected && child == expected ? 0 : 1);
}

TEST(SessionBus, ProgramsStartedLaterSeeTheEnvironmentAsItWas) {
  // The library looks there before PATH: a real launcher would start a bus.
  if (std::filesystem::exists("/usr/bin/dbus-launch")) GTEST_SKIP() << "dbus-launch is installed";
  // The window system library connects to the buses once in a process:
  // each start runs in a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "yxo-session-bus-test";
  std::filesystem::create_directories(dir / "empty");
  // A launcher of its own on PATH: the bus library's start of a bus, where
  // it goes ahead, runs it (and gets no bus from it).
  const std::filesystem::path ran = dir / "launcher-ran";
  {
    std::ofstream launcher(dir / "dbus-launch");
    launcher << "#!/bin/sh\necho ran > '" << ran.string() << "'\n";
  }
  std::filesystem::permissions(dir / "dbus-launch", std::filesystem::perms::owner_all);
  struct Start {
    const char* name;
    std::optional<std::string> address;  // as the program was given it
    std::string path;
    bool launcher_runs;
  };
  const Start starts[] = {
      {"no bus, no launcher", std::nullopt, (dir / "empty").string(), false},
      {"a bus named", "unix:path=" + (dir / "their-bus").string(), dir.string(), false},
      {"no bus, a launcher", std::nullopt, dir.string() + ":/usr/bin:/bin", true},
  };
  // Without the machine's id the library starts no bus at all.
  const bool can_launch =
      std::filesystem::exists("/etc/machine-id") || std::filesystem::exists("/var/lib/dbus/machine-id");
  for (const Start& s : starts) {
    SCOPED_TRACE(s.name);
    std::filesystem::remove(ran);
    const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", s.address);
    const ScopedVariable display("DISPLAY", std::string(":97"));
    const ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
    const ScopedVariable path("PATH", s.path);
    EXPECT_EXIT(start_events_and_exit(s.address), testing::ExitedWithCode(0), "");
    // Only where a launcher is there does the library's own start of a bus go ahead.
    if (can_launch || !s.launcher_runs) {
      EXPECT_EQ(std::filesystem::exists(ran), s.launcher_runs);
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tabloom::gui
