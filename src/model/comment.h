// Notes and threaded comments attached to one cell: author, text, replies,
// the thread and display flags and the file's date stamps; the JSON form
// and the in-memory value that cell inspection results carry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace tabloom::core::json {
class Writer;
class Source;
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::model {

// A reply of a thread: (author, text).
using CommentReply = std::pair<std::string, std::string>;

struct Comment {
  std::string author;  // of the note, or of the thread's first message
  std::string text;
  std::vector<CommentReply> replies;  // empty for a note
  bool threaded = false;
  bool resolved = false;  // threads only
  bool visible = false;   // notes only: shown at all times
  // Stamps as the file gave them: entry 0 the comment's, 1 + n reply n's;
  // "" where a message had none; may be shorter than the thread.
  std::vector<std::string> dates;

  static Comment note(std::string author, std::string text);
  static Comment thread(std::string author, std::string text);

  // The stamp of message `index` (0 the comment, 1 + n reply n), empty when none.
  std::string_view date_of(std::size_t index) const;

  bool operator==(const Comment&) const = default;

  // Seven keys; `dates` left out when empty.
  void write_json(core::json::Writer& w) const;
  // Every key required but `dates`; object or array of six or seven values.
  static core::Result<Comment> read_json(core::json::Source& src);
  // The same form as an in-memory value (keys in byte order).
  core::json::JsonValue to_json_value() const;
};

}  // namespace tabloom::model
