// A session bus of the test's own (dbus-daemon) with a desktop portal on it
// whose FileChooser answers each OpenFile or SaveFile call with the next of
// the files the test queued (a cancel when none is left) and notes what it
// was asked, so that the real program can be run on a desktop whose file
// dialog is the portal's.
#pragma once

#include <dbus/dbus.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tabloom::gui::test {

// The bus, stopped with the object. Its configuration names no service
// folders, so nothing of the machine's can be started on it.
class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    // The process id keeps test programs that run at the same time from writing over each other's
    // configuration.
    config_ = std::filesystem::temp_directory_path() / ("yxo-gui-bus-" + std::to_string(::getpid()) + ".conf");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the daemon reads it.
    std::ofstream(config_) << "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
    // With --fork the command ends once the daemon is in the background, so pclose does not wait
    // for the bus itself to end.
    const std::string command =
        "dbus-daemon --config-file=" + config_.string() + " --fork --print-address=1 --print-pid=1 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) return;
    char line[512];
    // The address comes first and the pid second. Without output both members keep their defaults,
    // an empty address and pid 0.
    if (std::fgets(line, sizeof line, out) != nullptr) address_ = line;
    if (std::fgets(line, sizeof line, out) != nullptr) pid_ = std::atoi(line);
    ::pclose(out);
    while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
  }
  ~PrivateSessionBus() {
    // Pid 0 stands for a daemon that did not start; kill(0, ...) would signal the test's own
    // process group.
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    std::error_code ec;
    std::filesystem::remove(config_, ec);
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
  // Empty when dbus-daemon could not be started.
  const std::string& address() const { return address_; }

 private:
  std::filesystem::path config_;
  std::string address_;
  int pid_ = 0;
};

// The D-Bus connection belongs to the thread that runs serve. The test's thread shares with it
// just the stop flag and the two lists behind mutex_.
class FakePortal {
 public:
  struct Call {
    std::string method;  // "OpenFile" or "SaveFile"
    std::string title;
  };

  // Owns the portal's name on the bus at `address` before it returns; false
  // from `serving` when it could not.
  explicit FakePortal(const std::string& address) {
    // This lives on the constructor's stack while serve holds a reference to it. That works
    // because the constructor waits for a value other than 0, and serve stores one once and does
    // not touch it again.
    std::atomic<int> state{0};  // 1 serving, -1 failed
    // Started in the body, not in an initializer: thread_ is declared before the mutex and the
    // lists, which must exist when serve first uses them.
    thread_ = std::thread([this, address, &state] { serve(address, state); });
    while (state == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    serving_ = state == 1;
  }
  ~FakePortal() {
    // serve looks at the flag between waits of at most 50 ms, so the join is short. It is needed
    // after a failed start too, as destroying a joinable thread ends the program.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  bool serving() const { return serving_; }
  // The file the next call is answered with.
  void answer(const std::filesystem::path& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(path.string());
  }
  std::vector<Call> calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

 private:
  void serve(const std::string& address, std::atomic<int>& state) {
    DBusError error;
    dbus_error_init(&error);
    // A private connection may be closed here, which libdbus forbids for a shared one. It has to
    // be registered with the bus before it can ask for a name.
    DBusConnection* conn = dbus_connection_open_private(address.c_str(), &error);
    if (conn == nullptr || !dbus_bus_register(conn, &error) ||
        dbus_bus_request_name(conn, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
      dbus_error_free(&error);
      if (conn != nullptr) {
        dbus_connection_close(conn);
        dbus_connection_unref(conn);
      }
      state = -1;
      return;
    }
    state = 1;
    // False means the connection is gone, so the loop also ends when the bus stops first. One read
    // can bring in several messages, hence the inner loop.
    while (!stop_ && dbus_connection_read_write(conn, 50)) {
      while (DBusMessage* m = dbus_connection_pop_message(conn)) {
        const char* interface = dbus_message_get_interface(m);
        // A method call may come without an interface, and a std::string must not be built from
        // null. Other traffic, such as the bus's NameAcquired signal, is dropped.
        if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL && interface != nullptr &&
            std::string(interface) == "org.freedesktop.portal.FileChooser") {
          answer_call(conn, m);
        }
        dbus_message_unref(m);
      }
    }
    dbus_error_free(&error);
    dbus_connection_close(conn);
    dbus_connection_unref(conn);
  }

  // The a{sv} options' handle_token.
  static std::string handle_token(DBusMessageIter* options) {
    DBusMessageIter dict;
    dbus_message_iter_recurse(options, &dict);
    for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
      DBusMessageIter entry, variant;
      dbus_message_iter_recurse(&dict, &entry);
      const char* key = nullptr;
      dbus_message_iter_get_basic(&entry, &key);
      dbus_message_iter_next(&entry);
      dbus_message_iter_recurse(&entry, &variant);
      // A value of another type is passed over, since get_basic would write something other than a
      // string pointer into v.
      if (key != nullptr && std::string(key) == "handle_token" &&
          dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
        const char* v = nullptr;
        dbus_message_iter_get_basic(&variant, &v);
        return v != nullptr ? v : "";
      }
    }
    return "";
  }

  void answer_call(DBusConnection* conn, DBusMessage* m) {
    Call call;
    call.method = dbus_message_get_member(m);
    DBusMessageIter args;
    dbus_message_iter_init(m, &args);
    dbus_message_iter_next(&args);  // the parent window
    const char* title = nullptr;
    dbus_message_iter_get_basic(&args, &title);
    call.title = title != nullptr ? title : "";
    dbus_message_iter_next(&args);
    const std::string token = handle_token(&args);
    std::string answer;
    {
      // Noted before the reply goes out, so a test that sees the program act on the answer already
      // finds the call in calls().
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(call);
      if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
      }
    }
    // The unique name loses its colon and its dots become underscores: ":1.42" with token "t"
    // gives /org/freedesktop/portal/desktop/request/1_42/t. The caller can work this path out
    // beforehand and listen on it before it calls.
    std::string sender = dbus_message_get_sender(m) + 1;
    for (char& c : sender) c = c == '.' ? '_' : c;
    const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    DBusMessage* reply = dbus_message_new_method_return(m);
    const char* p = path.c_str();
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
    // Queued ahead of the signal on the same connection, so the caller gets the request's path
    // before the Response.
    dbus_connection_send(conn, reply, nullptr);
    dbus_message_unref(reply);
    // 0: the person chose a file; 1: they cancelled.
    const dbus_uint32_t code = answer.empty() ? 1 : 0;
    DBusMessage* response = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
    DBusMessageIter out, results, entry, variant, uris;
    dbus_message_iter_init_append(response, &out);
    dbus_message_iter_append_basic(&out, DBUS_TYPE_UINT32, &code);
    // Opened for a cancel too: the signal's signature is ua{sv}, so the dictionary must be there
    // even when it is empty.
    dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &results);
    if (!answer.empty()) {
      const std::string uri = "file://" + answer;
      dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      const char* key = "uris";
      dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
      dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
      dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
      const char* u = uri.c_str();
      dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &u);
      // Containers close in the reverse of the order they were opened, each against its own
      // parent.
      dbus_message_iter_close_container(&variant, &uris);
      dbus_message_iter_close_container(&entry, &variant);
      dbus_message_iter_close_container(&results, &entry);
    }
    dbus_message_iter_close_container(&out, &results);
    dbus_connection_send(conn, response, nullptr);
    dbus_connection_flush(conn);
    dbus_message_unref(response);
  }

  std::thread thread_;
  std::atomic<bool> stop_{false};
  bool serving_ = false;
  // Guards answers_ and calls_; mutable because calls() is const and still has to lock it.
  mutable std::mutex mutex_;
  std::deque<std::string> answers_;
  std::vector<Call> calls_;
};

}  // namespace tabloom::gui::test
