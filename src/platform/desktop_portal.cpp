// The portal's FileChooser over libdbus: OpenFile or SaveFile on a private
// connection to the session bus, then the Request object's Response signal
// read on that connection until it comes.
#include "platform/desktop_portal.h"

#include <dbus/dbus.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/random.h"

namespace tabloom::platform {

namespace {

// The first two address the portal service and its object. The chooser interface takes the method
// call; the request interface sends the answer later as a signal.
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

// A private connection, closed and released with the object.
class Bus {
 public:
  // Any failure leaves conn_ null, which is the only sign of it; callers must test get() before
  // use.
  Bus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') return;  // never start a bus of our own
    DBusError error;
    dbus_error_init(&error);
    conn_ = dbus_connection_open_private(address, &error);
    // Registering gives the connection its unique name, which request_path() needs, and must come
    // before other messages to the bus.
    if (conn_ != nullptr && !dbus_bus_register(conn_, &error)) close();
    dbus_error_free(&error);
    // With this flag set, libdbus ends the whole process when the bus goes away; here that must
    // only end the wait for an answer.
    if (conn_ != nullptr) dbus_connection_set_exit_on_disconnect(conn_, false);
  }
  ~Bus() { close(); }
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;
  DBusConnection* get() const { return conn_; }

 private:
  void close() {
    if (conn_ == nullptr) return;
    // A private connection must be closed by its owner before the last reference is dropped; unref
    // alone does not do it.
    dbus_connection_close(conn_);
    dbus_connection_unref(conn_);
    conn_ = nullptr;
  }
  DBusConnection* conn_ = nullptr;
};

// Owns one reference to a message, or null. Copying is ruled out because two owners would release
// the same reference twice.
struct Message {
  DBusMessage* m = nullptr;
  explicit Message(DBusMessage* message) : m(message) {}
  ~Message() {
    if (m != nullptr) dbus_message_unref(m);
  }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
};

// Asks the bus itself which services it can start on demand. An installed portal that is not
// running yet is found this way. No reply within 2 seconds counts as no.
bool portal_is_activatable(DBusConnection* conn) {
  Message call(dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                            "ListActivatableNames"));
  if (call.m == nullptr) return false;
  DBusError error;
  dbus_error_init(&error);
  Message reply(dbus_connection_send_with_reply_and_block(conn, call.m, 2000, &error));
  // The error's text is not needed, as a null reply already tells of the failure; it must still be
  // freed.
  dbus_error_free(&error);
  DBusMessageIter it, names;
  if (reply.m == nullptr || !dbus_message_iter_init(reply.m, &it) ||
      dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY) {
    return false;
  }
  dbus_message_iter_recurse(&it, &names);
  // At the end of the array the type becomes invalid, which ends the loop.
  for (; dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING; dbus_message_iter_next(&names)) {
    const char* name = nullptr;
    // The text belongs to the reply and is valid only while the reply lives, so it is compared at
    // once and not kept.
    dbus_message_iter_get_basic(&names, &name);
    if (name != nullptr && std::string(name) == kPortalName) return true;
  }
  return false;
}

// One {sv} entry of an options dictionary; `fill` writes the variant's value.
template <typename Fill>
void dict_entry(DBusMessageIter* dict, const char* key, const char* signature, Fill fill) {
  // `signature` must describe exactly what `fill` appends, such as "b" for one boolean. Containers
  // are closed in reverse order of opening, the variant before its entry.
  DBusMessageIter entry, variant;
  dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
  fill(&variant);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(dict, &entry);
}

void append_string(DBusMessageIter* it, const std::string& text) {
  // libdbus wants the address of the pointer to the text, not the text itself, hence the local
  // variable.
  const char* s = text.c_str();
  dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &s);
}

// One filter as (sa(us)): its label and glob patterns (kind 0).
void append_filter(DBusMessageIter* it, const FileDialogFilter& f) {
  DBusMessageIter filter, patterns;
  dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &filter);
  append_string(&filter, f.label);
  dbus_message_iter_open_container(&filter, DBUS_TYPE_ARRAY, "(us)", &patterns);
  for (const std::string& e : f.extensions) {
    DBusMessageIter pattern;
    dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &pattern);
    const dbus_uint32_t glob = 0;
    dbus_message_iter_append_basic(&pattern, DBUS_TYPE_UINT32, &glob);
    // The extension is given without its dot: "csv" becomes the pattern "*.csv".
    append_string(&pattern, "*." + e);
    dbus_message_iter_close_container(&patterns, &pattern);
  }
  dbus_message_iter_close_container(&filter, &patterns);
  dbus_message_iter_close_container(it, &filter);
}

// The object path the portal gives the request of this sender and token.
std::string request_path(DBusConnection* conn, const std::string& token) {
  // The colon is dropped and dots become underscores, as an object path allows neither. Sender
  // ":1.42" with token "yxo12345678" gives
  // /org/freedesktop/portal/desktop/request/1_42/yxo12345678.
  const char* unique = dbus_bus_get_unique_name(conn);
  std::string sender = unique != nullptr ? unique : "";
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// The first URI of a Response's results, none when there is none.
std::optional<std::string> first_uri(DBusMessageIter* results) {
  // `results` must stand on the dictionary that follows the response code. Each type is checked
  // before it is entered or read, because libdbus does not check this for its caller.
  if (dbus_message_iter_get_arg_type(results) != DBUS_TYPE_ARRAY) return std::nullopt;
  DBusMessageIter dict;
  dbus_message_iter_recurse(results, &dict);
  for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
    DBusMessageIter entry, variant, uris;
    dbus_message_iter_recurse(&dict, &entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    // Moving on from the key puts `entry` on its value; entries with other keys are passed over.
    if (key == nullptr || std::string(key) != "uris" || !dbus_message_iter_next(&entry)) continue;
    dbus_message_iter_recurse(&entry, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) return std::nullopt;
    dbus_message_iter_recurse(&variant, &uris);
    // An empty list has no string at its start, so it gives none. Of several URIs only the first
    // is taken.
    if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) return std::nullopt;
    const char* uri = nullptr;
    dbus_message_iter_get_basic(&uris, &uri);
    return uri != nullptr ? std::optional<std::string>(uri) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

bool desktop_portal_available() {
  Bus bus;
  if (bus.get() == nullptr) return false;
  DBusError error;
  dbus_error_init(&error);
  const bool running = dbus_bus_name_has_owner(bus.get(), kPortalName, &error);
  dbus_error_free(&error);
  // The list of startable services is fetched only when no portal is running at the moment.
  return running || portal_is_activatable(bus.get());
}

// Each early return before an answer has arrived gives back `answer` as it was constructed, with
// neither `reached` nor `path` set here.
PortalAnswer run_portal_file_dialog(const FileDialogRequest& request) {
  PortalAnswer answer;
  Bus bus;
  DBusConnection* conn = bus.get();
  if (conn == nullptr) return answer;
  std::uint8_t bytes[8] = {};
  (void)os_random_bytes(bytes);
  std::string token = "yxo";
  // Each byte adds one digit, so 137 adds "7" and the token is "yxo" with eight digits. It becomes
  // the last part of an object path, where only letters, digits and underscores may stand.
  for (const std::uint8_t b : bytes) token += std::to_string(b % 10);
  const std::string expected = request_path(conn, token);
  // Listened for before the call, so a quick answer is not missed.
  const std::string rule = "type='signal',interface='" + std::string(kRequest) + "',member='Response'";
  // Without an error argument this does not wait for the bus to reply. The order still holds,
  // since messages on one connection are sent in turn.
  dbus_bus_add_match(conn, rule.c_str(), nullptr);

  Message call(dbus_message_new_method_call(kPortalName, kPortalPath, kChooser, request.save ? "SaveFile" : "OpenFile"));
  if (call.m == nullptr) return answer;
  DBusMessageIter args, options;
  dbus_message_iter_init_append(call.m, &args);
  append_string(&args, "");
  append_string(&args, request.title);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
  // The portal builds the request's path from this token, which is what makes `expected` match it.
  dict_entry(&options, "handle_token", "s", [&](DBusMessageIter* v) { append_string(v, token); });
  dict_entry(&options, "modal", "b", [](DBusMessageIter* v) {
    const dbus_bool_t yes = TRUE;
    dbus_message_iter_append_basic(v, DBUS_TYPE_BOOLEAN, &yes);
  });
  if (!request.filters.empty()) {
    dict_entry(&options, "filters", "a(sa(us))", [&](DBusMessageIter* v) {
      DBusMessageIter list;
      dbus_message_iter_open_container(v, DBUS_TYPE_ARRAY, "(sa(us))", &list);
      for (const FileDialogFilter& f : request.filters) append_filter(&list, f);
      dbus_message_iter_close_container(v, &list);
    });
    // The filter selected at the start is written out in full again, built the same way as its
    // twin in the list, so that the portal can match the two.
    dict_entry(&options, "current_filter", "(sa(us))",
               [&](DBusMessageIter* v) { append_filter(v, request.filters.front()); });
  }
  // A suggested name makes sense only when saving; OpenFile has no such option.
  if (request.save && !request.initial_name.empty()) {
    dict_entry(&options, "current_name", "s", [&](DBusMessageIter* v) { append_string(v, request.initial_name); });
  }
  dbus_message_iter_close_container(&args, &options);

  DBusError error;
  dbus_error_init(&error);
  // The 10 seconds limit only the portal's acceptance of the request, which comes back as a
  // handle. The person's choice arrives later as a signal.
  Message reply(dbus_connection_send_with_reply_and_block(conn, call.m, 10000, &error));
  dbus_error_free(&error);
  if (reply.m == nullptr) return answer;
  // The handle in the reply may differ from the predicted path, so it takes its place here, while
  // the loop below accepts either.
  std::string handle = expected;
  DBusMessageIter out;
  if (dbus_message_iter_init(reply.m, &out) && dbus_message_iter_get_arg_type(&out) == DBUS_TYPE_OBJECT_PATH) {
    const char* path = nullptr;
    dbus_message_iter_get_basic(&out, &path);
    if (path != nullptr) handle = path;
  }
  // The person may take as long as they like; a bus that goes away ends it.
  while (dbus_connection_read_write(conn, 200)) {
    // One read may bring several messages, so the queue is emptied before waiting again.
    for (;;) {
      Message m(dbus_connection_pop_message(conn));
      if (m.m == nullptr) break;
      // The bus sends this connection other messages too, such as the notice of its own name; they
      // are dropped here.
      if (!dbus_message_is_signal(m.m, kRequest, "Response")) continue;
      const char* from = dbus_message_get_path(m.m);
      // The match rule names no path, so the answer to another request could arrive as well; the
      // path singles out this one.
      if (from == nullptr || (handle != from && expected != from)) continue;
      DBusMessageIter it;
      if (!dbus_message_iter_init(m.m, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_UINT32) return answer;
      dbus_uint32_t code = 2;
      dbus_message_iter_get_basic(&it, &code);
      // 0: a choice, 1: cancelled by the person; 2: the portal could not
      // show a chooser (none behind it), so another dialog may be tried.
      answer.reached = code != 2;
      // Only code 0 is followed by results worth reading. On a cancel the answer has `reached`
      // true and no path.
      if (code != 0 || !dbus_message_iter_next(&it)) return answer;
      // A choice that carries no URI leaves the path unset, though the portal was reached.
      if (std::optional<std::string> uri = first_uri(&it)) answer.path = file_uri_path(*uri);
      return answer;
    }
  }
  // The connection was lost before an answer came, so `reached` was never set.
  return answer;
}

}  // namespace tabloom::platform
