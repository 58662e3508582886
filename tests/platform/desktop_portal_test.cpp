// The portal's file chooser against a portal of the test's own on a private
// session bus (dbus-daemon): the call's title, filters and proposed name as
// the portal receives them, and the chosen URI's local path, a cancel, and
// no bus at all. Also file URIs read as local paths.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/desktop_portal.h"

namespace tabloom::platform {
namespace {

// Checks the portal client from both ends: the test thread makes the real call while a second
// thread answers it on a bus daemon started for that test. The fixture points
// DBUS_SESSION_BUS_ADDRESS at the daemon, and ask() starts the serving thread, waits for its ready
// flag, makes the call and joins. What the serving thread saw travels back in a Seen, which is
// read only after that join. The URI table needs no bus.
TEST(FileUriPath, LocalFileUrisReadAsPathsAndOthersAreRefused) {
  struct Case {
    std::string_view uri;
    std::optional<std::string> want;
  };
  // The host may be empty or localhost, and the scheme's case does not matter. %C3%A9 decodes to
  // the two UTF-8 bytes of é, and ?x=1 is dropped as a query. %00 is refused because a path cannot
  // hold a NUL, while %2 and %zz are not two hex digits.
  const Case cases[] = {
      {"file:///home/ana/Sales.xlsx", "/home/ana/Sales.xlsx"},
      {"file:///home/ana/Q1%20Sales%C3%A9.xlsx", "/home/ana/Q1 Salesé.xlsx"},
      {"FILE://localhost/tmp/a.csv", "/tmp/a.csv"},
      {"file:///tmp/a.xlsx?x=1", "/tmp/a.xlsx"},
      {"file://server/share/a.xlsx", std::nullopt},  // another machine's file
      {"https://example.com/a.xlsx", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},
      {"file:///tmp/a%2", std::nullopt},
      {"file:///tmp/a%zz", std::nullopt},
      {"file:///tmp/%ff%fe", std::nullopt},  // not UTF-8
      {"file://", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(file_uri_path(c.uri), c.want) << c.uri;
}

// A session bus of the test's own, stopped with the object.
class PrivateBus {
 public:
  // Its configuration names no service folders, so no portal of the
  // machine's can be started on it.
  PrivateBus() {
    // The process id keeps test programs running at the same time from sharing one configuration
    // file.
    config_ = std::filesystem::temp_directory_path() / ("yxo-portal-bus-" + std::to_string(::getpid()) + ".conf");
    std::ofstream(config_) << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
    // With --fork the daemon goes to the background, so the shell ends and pclose returns. Its
    // address and process id come through the pipe.
    const std::string command =
        "dbus-daemon --config-file=" + config_.string() + " --fork --print-address=1 --print-pid=1 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) return;
    char line[512];
    // Without dbus-daemon there is nothing to read: address_ stays empty, which SetUp takes as the
    // sign to skip, and pid_ stays 0.
    if (std::fgets(line, sizeof line, out) != nullptr) address_ = line;
    if (std::fgets(line, sizeof line, out) != nullptr) pid_ = std::atoi(line);
    ::pclose(out);
    while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
  }
  ~PrivateBus() {
    // A pid of 0 would make kill signal the test's own process group, so the guard matters when no
    // daemon was started.
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    std::error_code ec;
    std::filesystem::remove(config_, ec);
  }
  const std::string& address() const { return address_; }

 private:
  std::filesystem::path config_;
  std::string address_;
  int pid_ = 0;
};

// What the portal of the test saw of one call.
struct Seen {
  // Filled by the serving thread without a lock; the join in ask() is what makes it ready to read.
  // first_filter holds the first filter's label, then each of its globs after a space.
  std::string method, title, current_name, first_filter;
  std::size_t filters = 0;
};

// Reads the a{sv} options of an OpenFile or SaveFile call.
void read_options(DBusMessageIter* options, Seen& seen, std::string& token) {
  DBusMessageIter dict;
  dbus_message_iter_recurse(options, &dict);
  // The argument type turns invalid past the last entry, which ends the loop. Keys other than the
  // three handled below are ignored.
  for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
    DBusMessageIter entry, variant;
    dbus_message_iter_recurse(&dict, &entry);
    const char* key = nullptr;
    // The pointer leads into the message itself, so every text kept is copied into a std::string
    // before the message is released.
    dbus_message_iter_get_basic(&entry, &key);
    dbus_message_iter_next(&entry);
    dbus_message_iter_recurse(&entry, &variant);
    const std::string k = key;
    if (k == "handle_token" || k == "current_name") {
      const char* v = nullptr;
      dbus_message_iter_get_basic(&variant, &v);
      (k == "handle_token" ? token : seen.current_name) = v;
    } else if (k == "filters") {
      // The value is an array of (label, array of (kind, glob)) structs, so each level needs its
      // own iterator.
      DBusMessageIter list, filter, patterns, pattern;
      dbus_message_iter_recurse(&variant, &list);
      for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&list)) {
        ++seen.filters;
        // Later filters are only counted; continue still moves the list on.
        if (seen.filters > 1) continue;
        dbus_message_iter_recurse(&list, &filter);
        const char* label = nullptr;
        dbus_message_iter_get_basic(&filter, &label);
        seen.first_filter = label;
        dbus_message_iter_next(&filter);
        dbus_message_iter_recurse(&filter, &patterns);
        for (; dbus_message_iter_get_arg_type(&patterns) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&patterns)) {
          dbus_message_iter_recurse(&patterns, &pattern);
          // Steps over the number that comes before the glob in each pattern.
          dbus_message_iter_next(&pattern);
          const char* glob = nullptr;
          dbus_message_iter_get_basic(&pattern, &glob);
          seen.first_filter += std::string(" ") + glob;
        }
      }
    }
  }
}

// Serves one FileChooser call on the bus: answers with the request's path,
// then sends its Response (`code`, and `uri` when not empty).
void serve_one_call(const std::string& address, std::atomic<bool>& ready, Seen& seen, dbus_uint32_t code,
                    const std::string& uri) {
  DBusError error;
  dbus_error_init(&error);
  // A private connection belongs to its opener, which is why it is closed explicitly at the end
  // before the last unref.
  DBusConnection* conn = dbus_connection_open_private(address.c_str(), &error);
  if (conn == nullptr || !dbus_bus_register(conn, &error)) return;
  dbus_bus_request_name(conn, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
  // Set only after the name was requested, so that the client's call finds an owner for it.
  ready = true;
  bool done = false;
  // At most 100 rounds of up to 100 ms, about 10 seconds, so the join in ask() returns even when
  // no call arrives. A lost connection ends the loop too.
  for (int waited = 0; !done && waited < 100 && dbus_connection_read_write(conn, 100); ++waited) {
    while (DBusMessage* m = dbus_connection_pop_message(conn)) {
      // The bus sends signals of its own, such as the one for an acquired name; these are passed
      // over.
      if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL &&
          std::string(dbus_message_get_interface(m)) == "org.freedesktop.portal.FileChooser") {
        seen.method = dbus_message_get_member(m);
        DBusMessageIter args;
        dbus_message_iter_init(m, &args);
        dbus_message_iter_next(&args);  // the parent window
        const char* title = nullptr;
        dbus_message_iter_get_basic(&args, &title);
        seen.title = title;
        dbus_message_iter_next(&args);
        std::string token;
        read_options(&args, seen, token);
        // The request path is built from the caller's unique name without its colon and with dots
        // as underscores: ":1.5" becomes "1_5", followed by the caller's token. The Response must
        // come from this same path for the caller to match it to its request.
        std::string sender = dbus_message_get_sender(m) + 1;
        for (char& c : sender) c = c == '.' ? '_' : c;
        const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
        DBusMessage* reply = dbus_message_new_method_return(m);
        const char* p = path.c_str();
        dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
        dbus_connection_send(conn, reply, nullptr);
        dbus_message_unref(reply);
        DBusMessage* response = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
        DBusMessageIter out, results, entry, variant, uris;
        dbus_message_iter_init_append(response, &out);
        dbus_message_iter_append_basic(&out, DBUS_TYPE_UINT32, &code);
        // The dictionary is written even when it stays empty, since the signal carries a number
        // and an a{sv} also for a cancel.
        dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &results);
        if (!uri.empty()) {
          dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
          const char* key = "uris";
          dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
          dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
          dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
          const char* u = uri.c_str();
          dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &u);
          // Containers close in the reverse order of opening, the innermost first.
          dbus_message_iter_close_container(&variant, &uris);
          dbus_message_iter_close_container(&entry, &variant);
          dbus_message_iter_close_container(&results, &entry);
        }
        dbus_message_iter_close_container(&out, &results);
        dbus_connection_send(conn, response, nullptr);
        // Sending only queues a message; the flush writes it out before the connection is closed
        // below.
        dbus_connection_flush(conn);
        dbus_message_unref(response);
        done = true;
      }
      dbus_message_unref(m);
    }
  }
  dbus_error_free(&error);
  dbus_connection_close(conn);
  dbus_connection_unref(conn);
}

class DesktopPortal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (bus_.address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    // Copied into a string at once, because the setenv below may invalidate the pointer. An unset
    // variable is kept apart from an empty one, so TearDown can restore either.
    const char* was = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    saved_ = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
  }
  void TearDown() override {
    if (saved_) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
    else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  // Plays one whole exchange. The thread takes ready and seen by reference, so it must be joined
  // before this returns. Its connection is closed by then, which gives up the portal name, and a
  // test can call ask() again.
  PortalAnswer ask(const FileDialogRequest& request, Seen& seen, dbus_uint32_t code, const std::string& uri) {
    std::atomic<bool> ready{false};
    std::thread portal(serve_one_call, bus_.address(), std::ref(ready), std::ref(seen), code, uri);
    // Waits up to 5 seconds (500 times 10 ms), then makes the call anyway.
    for (int i = 0; i < 500 && !ready; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    PortalAnswer answer = run_portal_file_dialog(request);
    portal.join();
    return answer;
  }
  PrivateBus bus_;
  std::optional<std::string> saved_;
};

TEST_F(DesktopPortal, SaveSendsTheTitleFiltersAndNameAndReadsTheChosenPath) {
  // Has to come before ask(), whose thread takes the portal name.
  EXPECT_FALSE(desktop_portal_available());  // nothing owns the name yet, nothing can start it
  FileDialogRequest request;
  request.save = true;
  request.title = "Save As";
  request.initial_name = "Book1.xlsx";
  // Filters are given as bare extensions; the portal is expected to receive them as globs, "xlsx"
  // as "*.xlsx".
  request.filters = {{"Workbook (.xlsx)", {"xlsx"}}, {"CSV UTF-8 (.csv)", {"csv"}}};
  Seen seen;
  const PortalAnswer answer = ask(request, seen, 0, "file:///tmp/My%20Sales.xlsx");
  EXPECT_TRUE(answer.reached);
  EXPECT_EQ(answer.path, "/tmp/My Sales.xlsx");
  EXPECT_EQ(seen.method, "SaveFile");
  EXPECT_EQ(seen.title, "Save As");
  EXPECT_EQ(seen.current_name, "Book1.xlsx");
  EXPECT_EQ(seen.filters, 2u);
  EXPECT_EQ(seen.first_filter, "Workbook (.xlsx) *.xlsx");
}

TEST_F(DesktopPortal, ACancelIsAnAnswerAndNoPortalIsNone) {
  // save is left at its default, which the test expects to arrive as OpenFile.
  FileDialogRequest request;
  request.title = "Open";
  Seen seen;
  // Code 1 is the user's cancel: the portal was reached but there is no path. Code 2 below counts
  // as not reached.
  const PortalAnswer cancelled = ask(request, seen, 1, "");
  EXPECT_EQ(seen.method, "OpenFile");
  EXPECT_TRUE(cancelled.reached);
  EXPECT_FALSE(cancelled.path.has_value());
  // A portal with no chooser behind it ends the request "some other way".
  const PortalAnswer without_chooser = ask(request, seen, 2, "");
  EXPECT_FALSE(without_chooser.reached);
  // No one serves the name now: the portal is not reached, so another dialog may be tried.
  EXPECT_FALSE(run_portal_file_dialog(request).reached);
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_FALSE(desktop_portal_available());
  EXPECT_FALSE(run_portal_file_dialog(request).reached);
}

}  // namespace
}  // namespace tabloom::platform
