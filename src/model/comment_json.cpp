// JSON form of the comment record: seven keys, the replies as two-element
// arrays, `dates` left out when empty.
#include "core/json.h"
#include "model/comment.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

namespace rc = record_codec;
using rc::FieldKind;

// A reply: a JSON array of exactly two texts, author first.
using Reply = rc::Pair<rc::Str, rc::Str>;

constexpr auto kCommentSchema = rc::schema<Comment>(
    "struct Comment", rc::field<&Comment::author, rc::Str>("author"),
    rc::field<&Comment::text, rc::Str>("text"), rc::field<&Comment::replies, rc::List<Reply>>("replies"),
    rc::field<&Comment::threaded, rc::Bool>("threaded"), rc::field<&Comment::resolved, rc::Bool>("resolved"),
    rc::field<&Comment::visible, rc::Bool>("visible"),
    rc::field<&Comment::dates, rc::List<rc::Str>, rc::IfEmpty>("dates", FieldKind::Default));

}  // namespace

void Comment::write_json(core::json::Writer& w) const { kCommentSchema.write(w, *this); }

core::Result<Comment> Comment::read_json(core::json::Source& src) { return kCommentSchema.read(src); }

}  // namespace tabloom::model
