// Comments: constructors, date stamps and the in-memory JSON value.
#include "model/comment.h"

#include "core/json.h"

namespace tabloom::model {

namespace {

core::json::JsonValue string_array(const std::vector<std::string>& list) {
  core::json::JsonValue arr = core::json::JsonValue::array();
  for (const std::string& s : list) arr.push_back(core::json::JsonValue(s));
  return arr;
}

}  // namespace

Comment Comment::note(std::string author, std::string text) {
  Comment c;
  c.author = std::move(author);
  c.text = std::move(text);
  return c;
}

Comment Comment::thread(std::string author, std::string text) {
  // Starting from note() leaves replies and dates empty and the other flags false, so only the
  // threaded flag tells a new thread from a new note.
  Comment c = note(std::move(author), std::move(text));
  c.threaded = true;
  return c;
}

// The view points into dates, so it must not outlive the comment or a change to that vector. With
// one stamp and two replies, date_of(2) is past the end and comes back empty, just like a stored
// "".
std::string_view Comment::date_of(std::size_t index) const {
  return index < dates.size() ? std::string_view(dates[index]) : std::string_view();
}

core::json::JsonValue Comment::to_json_value() const {
  using core::json::JsonValue;
  JsonValue obj = JsonValue::object();
  // Nothing here sorts the members, so the order of the calls below is the key order. A new key
  // has to go in at its sorted place: "replies" precedes "resolved" because p comes before s.
  auto& m = obj.members();
  // Keys in ascending byte order.
  m.emplace_back("author", JsonValue(author));
  if (!dates.empty()) m.emplace_back("dates", string_array(dates));
  JsonValue reply_list = JsonValue::array();
  for (const auto& [who, said] : replies) {
    JsonValue pair = JsonValue::array();
    pair.push_back(JsonValue(who));
    pair.push_back(JsonValue(said));
    reply_list.push_back(std::move(pair));
  }
  m.emplace_back("replies", std::move(reply_list));
  m.emplace_back("resolved", JsonValue(resolved));
  m.emplace_back("text", JsonValue(text));
  m.emplace_back("threaded", JsonValue(threaded));
  m.emplace_back("visible", JsonValue(visible));
  return obj;
}

}  // namespace tabloom::model
