// The typed state of a dialog with a body of its own, behind one small
// interface. A dialog keeps what the user edits as members of its own
// struct; the control channel, the record of an open dialog and the tests
// see those members as JSON under the names the dialog's command takes,
// through `values()` and `set()`, which a struct gets by listing its members
// once in `visit`:
//
//   struct SortDialog final : DialogModelOf<SortDialog> {
//     bool header = true;
//     std::vector<SortLevel> levels;
//     std::optional<std::string> range;
//     template <typename V> void visit(V&& v) { v("header", header); v("levels", levels); v("range", range); }
//   };
//
// A member of a type of the dialog's own (a sort level) is read and written
// by two functions beside it, found by argument-dependent lookup:
//   core::json::JsonValue to_json(const SortLevel&);
//   bool from_json(const core::json::JsonValue&, SortLevel&);
// A type that writes and reads its own JSON (`write_json(Writer&)` and a
// static `read_json(Source&)`, as the model's styles do) needs neither.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::gui {

class DialogModel {
 public:
  virtual ~DialogModel() = default;
  virtual std::unique_ptr<DialogModel> clone() const = 0;
  // The values under their names, as the control channel reports them.
  virtual core::json::JsonValue values() const = 0;
  // Sets the value of one name; an error names a name the dialog lacks or a
  // value of the wrong kind, and leaves the member as it was.
  virtual core::Status set(std::string_view key, const core::json::JsonValue& value) = 0;
  // Blanks every password the dialog holds, when it closes.
  virtual void clear_secrets() {}
};

namespace dialog_json {

using core::json::JsonValue;

inline JsonValue to_json(const JsonValue& v) { return v; }
inline JsonValue to_json(const std::string& v) { return JsonValue(v); }
inline JsonValue to_json(bool v) { return JsonValue(v); }
inline JsonValue to_json(double v) { return JsonValue(v); }
template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
JsonValue to_json(T v) {
  if constexpr (std::is_signed_v<T>) {
    return JsonValue(static_cast<std::int64_t>(v));
  } else {
    return JsonValue(static_cast<std::uint64_t>(v));
  }
}
// A type that writes and reads its own JSON.
template <typename T>
concept SelfJson = requires(const T& v, core::json::Writer& w, core::json::Source& src) {
  v.write_json(w);
  { T::read_json(src) } -> std::same_as<core::Result<T>>;
};
template <SelfJson T>
JsonValue to_json(const T& v) {
  core::json::Writer w;
  v.write_json(w);
  core::Result<JsonValue> parsed = core::json::parse(w.str());
  return parsed.ok() ? std::move(parsed).value() : JsonValue();
}
template <SelfJson T>
bool from_json(const JsonValue& j, T& out) {
  core::json::TreeSource src(j);
  core::Result<T> read = T::read_json(src);
  if (!read.ok()) return false;
  out = std::move(read).value();
  return true;
}
template <typename T>
JsonValue to_json(const std::optional<T>& v);
template <typename T>
JsonValue to_json(const std::vector<T>& v);
template <typename T>
bool from_json(const JsonValue& j, std::optional<T>& out);
template <typename T>
bool from_json(const JsonValue& j, std::vector<T>& out);

inline bool from_json(const JsonValue& j, JsonValue& out) {
  out = j;
  return true;
}
inline bool from_json(const JsonValue& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.as_string();
  return true;
}
inline bool from_json(const JsonValue& j, bool& out) {
  if (!j.is_bool()) return false;
  out = j.as_bool();
  return true;
}
inline bool from_json(const JsonValue& j, double& out) {
  if (!j.is_number()) return false;
  out = j.as_number().as_f64();
  return true;
}
template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
bool from_json(const JsonValue& j, T& out) {
  if (!j.is_number()) return false;
  const double d = j.as_number().as_f64();
  // A whole number the member can hold; anything else (a fraction, a number
  // out of its range) is refused before it is converted.
  const double bound = std::ldexp(1.0, std::numeric_limits<T>::digits);
  const double least = std::is_signed_v<T> ? -bound : 0.0;
  if (!std::isfinite(d) || d < least || d >= bound || std::trunc(d) != d) return false;
  out = static_cast<T>(d);
  return true;
}
template <typename T>
bool from_json(const JsonValue& j, std::optional<T>& out) {
  if (j.is_null()) {
    out.reset();
    return true;
  }
  T v{};
  if (!from_json(j, v)) return false;
  out = std::move(v);
  return true;
}
template <typename T>
bool from_json(const JsonValue& j, std::vector<T>& out) {
  if (!j.is_array()) return false;
  std::vector<T> items;
  items.reserve(j.items().size());
  for (const JsonValue& item : j.items()) {
    T v{};
    if (!from_json(item, v)) return false;
    items.push_back(std::move(v));
  }
  out = std::move(items);
  return true;
}

template <typename T>
JsonValue to_json(const std::optional<T>& v) {
  return v ? to_json(*v) : JsonValue();
}
template <typename T>
JsonValue to_json(const std::vector<T>& v) {
  JsonValue out = JsonValue::array();
  for (const T& item : v) out.push_back(to_json(item));
  return out;
}

// The visitors behind `DialogModelOf`.
struct Writer {
  JsonValue* out;
  template <typename T>
  void operator()(std::string_view key, const T& member) const {
    if constexpr (requires { member.has_value(); }) {
      if (!member.has_value()) return;  // an absent optional is no key at all
    }
    out->set(std::string(key), to_json(member));
  }
};
struct Reader {
  std::string_view key;
  const JsonValue* value;
  bool found = false;
  bool accepted = false;
  template <typename T>
  void operator()(std::string_view name, T& member) {
    if (found || name != key) return;
    found = true;
    T next = member;
    if (from_json(*value, next)) {
      member = std::move(next);
      accepted = true;
    }
  }
};

}  // namespace dialog_json

// The interface for a struct that lists its members in `visit`.
template <typename Derived>
class DialogModelOf : public DialogModel {
 public:
  std::unique_ptr<DialogModel> clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  core::json::JsonValue values() const override {
    core::json::JsonValue out = core::json::JsonValue::object();
    // visit takes its members by reference; writing reads them only.
    const_cast<Derived&>(static_cast<const Derived&>(*this)).visit(dialog_json::Writer{&out});
    return out;
  }
  core::Status set(std::string_view key, const core::json::JsonValue& value) override {
    dialog_json::Reader reader{key, &value};
    static_cast<Derived&>(*this).visit(reader);
    if (!reader.found) return core::make_error("this dialog has no field `" + std::string(key) + "`");
    if (!reader.accepted) return core::make_error("the value given for `" + std::string(key) + "` is not of its kind");
    return core::ok_status();
  }
};

// The state of a dialog that holds no values: what it shows is read afresh
// each frame (or kept in the dialog's `result`), and the control channel
// has nothing to set in it.
struct ValuelessDialog final : DialogModelOf<ValuelessDialog> {
  template <typename V>
  void visit(V&&) {}
};

}  // namespace tabloom::gui
