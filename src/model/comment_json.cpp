// JSON form of the comment record: seven keys, the replies as two-element
// arrays, `dates` left out when empty.
#include <array>

#include "core/json.h"
#include "model/comment.h"
#include "model/record_json.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Peek;
using core::json::Source;
using core::json::Writer;
using record_json::Field;
using record_json::FieldKind;

constexpr std::array<Field, 7> kFields = {{{"author"},
                                           {"text"},
                                           {"replies"},
                                           {"threaded"},
                                           {"resolved"},
                                           {"visible"},
                                           {"dates", FieldKind::Default}}};

// A reply: a JSON array of exactly two texts, author first.
Result<CommentReply> read_reply(Source& src) {
  CommentReply out;
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Array) return src.invalid_type("a tuple of size 2");
  YXO_TRY(src.begin_array());
  for (std::size_t i = 0; i < 2; ++i) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) {
      (void)src.end_array();
      return src.invalid_length(i, "a tuple of size 2");
    }
    YXO_ASSIGN_OR_RETURN((i == 0 ? out.first : out.second), src.read_string());
  }
  YXO_TRY(src.end_array());
  return out;
}

using record_json::read_list;

Status read_into(Source& in, std::string& out) {
  YXO_ASSIGN_OR_RETURN(out, in.read_string());
  return core::ok_status();
}

Status read_into(Source& in, bool& out) {
  YXO_ASSIGN_OR_RETURN(out, in.read_bool());
  return core::ok_status();
}

}  // namespace

void Comment::write_json(Writer& w) const {
  w.begin_object();
  w.key("author");
  w.string(author);
  w.key("text");
  w.string(text);
  w.key("replies");
  w.begin_array();
  for (const auto& [who, said] : replies) {
    w.begin_array();
    w.string(who);
    w.string(said);
    w.end_array();
  }
  w.end_array();
  w.key("threaded");
  w.boolean(threaded);
  w.key("resolved");
  w.boolean(resolved);
  w.key("visible");
  w.boolean(visible);
  if (!dates.empty()) {
    w.key("dates");
    w.begin_array();
    for (const std::string& d : dates) w.string(d);
    w.end_array();
  }
  w.end_object();
}

Result<Comment> Comment::read_json(Source& src) {
  Comment out;
  YXO_TRY(record_json::read_record(src, "struct Comment", kFields, [&](std::size_t i, Source& in) -> Status {
    switch (i) {
      case 0:
        return read_into(in, out.author);
      case 1:
        return read_into(in, out.text);
      case 2: {
        YXO_ASSIGN_OR_RETURN(out.replies, read_list<CommentReply>(in, read_reply));
        return core::ok_status();
      }
      case 3:
        return read_into(in, out.threaded);
      case 4:
        return read_into(in, out.resolved);
      case 5:
        return read_into(in, out.visible);
      default: {
        YXO_ASSIGN_OR_RETURN(out.dates,
                             read_list<std::string>(in, [](Source& s) { return s.read_string(); }));
        return core::ok_status();
      }
    }
  }));
  return out;
}

}  // namespace tabloom::model
