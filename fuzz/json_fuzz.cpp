// Fuzz target: the JSON reader. A document that reads must write (compact
// and pretty) as text that reads back as the same value; the pull interface
// that typed readers use must give the same value over the text and over the
// tree; skipping it must succeed; every string read must be UTF-8; refusals
// must name a position.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "fuzz_check.h"
#include "fuzz_util.h"

namespace tabloom::fuzz {
namespace {

using core::json::JsonValue;
using core::json::Peek;
using core::json::Source;

// Builds the value through the pull interface, one call per token, without
// recursion: the way typed readers walk a document.
core::Result<JsonValue> pull_tree(Source& src) {
  // One container still open. The key stays empty for arrays; for objects it is held from next_key
  // until the member's value is complete.
  struct Frame {
    JsonValue value;
    std::string key;  // the member whose value is being read
  };
  // The open containers, outermost first. Nesting depth grows this vector instead of the call
  // stack, so deeply nested input can't overflow the stack here.
  std::vector<Frame> stack;
  for (;;) {
    YXO_ASSIGN_OR_RETURN(const Peek kind, src.peek());
    JsonValue done;
    // Set when this token opened a container: there is no finished value to place yet, so the loop
    // below must first ask for a child.
    bool opened = false;
    switch (kind) {
      case Peek::Null:
        YXO_TRY(src.read_null());
        break;
      case Peek::Bool: {
        YXO_ASSIGN_OR_RETURN(done, src.read_bool());
        break;
      }
      case Peek::Number: {
        YXO_ASSIGN_OR_RETURN(done, src.read_number());
        break;
      }
      case Peek::String: {
        YXO_ASSIGN_OR_RETURN(done, src.read_string());
        break;
      }
      case Peek::Array:
        YXO_TRY(src.begin_array());
        stack.push_back(Frame{JsonValue::array(), {}});
        opened = true;
        break;
      case Peek::Object:
        YXO_TRY(src.begin_object());
        stack.push_back(Frame{JsonValue::object(), {}});
        opened = true;
        break;
    }
    // Place finished values and close containers until one wants a value.
    bool want_value = false;
    // For [1], the first pass skips placing and next_element asks for the 1. After that number is
    // read, the loop appends it, finds no more elements, closes the array, and on its next turn
    // returns it because the stack is empty.
    while (!want_value) {
      if (!opened) {
        // No container is open, so the finished value is the root. Text after it is not examined
        // here; the caller has to call finish for that.
        if (stack.empty()) return done;
        Frame& top = stack.back();
        if (top.value.is_array()) {
          top.value.items().push_back(std::move(done));
        } else {
          // Appends without looking for an equal key, so repeated members stay separate and in
          // reading order.
          top.value.members().emplace_back(std::move(top.key), std::move(done));
        }
      }
      // Cleared so that a container that closes at once, such as [], is placed in its parent on
      // the next turn rather than skipped as newly opened.
      opened = false;
      Frame& top = stack.back();
      if (top.value.is_array()) {
        YXO_ASSIGN_OR_RETURN(const bool more, src.next_element());
        if (more) {
          want_value = true;
          continue;
        }
        YXO_TRY(src.end_array());
      } else {
        YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, src.next_key());
        if (key) {
          top.key = std::move(*key);
          want_value = true;
          continue;
        }
        YXO_TRY(src.end_object());
      }
      // A closed container becomes the finished value, and the loop goes round again to place it
      // in its parent. It must be moved out before pop_back destroys the frame that top refers to.
      done = std::move(top.value);
      stack.pop_back();
    }
  }
}

// Every key and string of the value is UTF-8 (iterative walk).
bool strings_valid(const JsonValue& root) {
  // Holds pointers into root, which stay valid because the walk changes nothing. Siblings are
  // visited last to first, which doesn't matter for a yes or no answer.
  std::vector<const JsonValue*> todo{&root};
  while (!todo.empty()) {
    const JsonValue* v = todo.back();
    todo.pop_back();
    if (v->is_string() && !valid_utf8(v->as_string())) return false;
    if (v->is_array()) {
      for (const JsonValue& item : v->items()) todo.push_back(&item);
    } else if (v->is_object()) {
      for (const auto& [key, item] : v->members()) {
        // Keys are plain strings beside the values, so the string test above never sees them.
        if (!valid_utf8(key)) return false;
        todo.push_back(&item);
      }
    }
  }
  return true;
}

// Expects value to be what parse gave for this same text; the later checks compare every other way
// of reading against it.
void check_json_document(std::string_view text, const JsonValue& value) {
  FUZZ_CHECK(strings_valid(value), "a string read is not UTF-8: " << quote_bytes(text));

  const std::string compact = core::json::to_string(value);
  core::Result<JsonValue> again = core::json::parse(compact);
  // The message is evaluated only when the condition fails, so error() is reached only on a failed
  // result, and value() below only on a good one.
  FUZZ_CHECK(again.ok(), "compact text does not read: " << quote_bytes(text) << " wrote "
                                                        << quote_bytes(compact) << ": " << again.error());
  FUZZ_CHECK(again.value() == value, "compact text reads as another value: " << quote_bytes(text) << " wrote "
                                                                             << quote_bytes(compact));
  // Equal values alone don't prove equal text, so the second writing is compared byte for byte as
  // well.
  FUZZ_CHECK(core::json::to_string(again.value()) == compact,
             "writing is not stable: " << quote_bytes(compact));

  const std::string pretty = core::json::to_string(value, core::json::Layout::Pretty, 2);
  core::Result<JsonValue> from_pretty = core::json::parse(pretty);
  FUZZ_CHECK(from_pretty.ok() && from_pretty.value() == value,
             "pretty text does not read back: " << quote_bytes(text) << " wrote " << quote_bytes(pretty));

  core::json::TextSource pulled_text(text);
  core::Result<JsonValue> pulled = pull_tree(pulled_text);
  FUZZ_CHECK(pulled.ok(),
             "the pull walk refuses what parse read: " << quote_bytes(text) << ": " << pulled.error());
  FUZZ_CHECK(pulled.value() == value, "the pull walk reads another value: " << quote_bytes(text));
  // The walk returns as soon as the root value is complete, so only finish can show that nothing
  // but the document was in the text.
  FUZZ_CHECK(pulled_text.finish().ok(), "the pull walk leaves trailing text: " << quote_bytes(text));

  core::json::TreeSource tree(value);
  core::Result<JsonValue> from_tree = pull_tree(tree);
  FUZZ_CHECK(from_tree.ok(),
             "the tree walk refuses a read value: " << quote_bytes(text) << ": " << from_tree.error());
  FUZZ_CHECK(from_tree.value() == value, "the tree walk reads another value: " << quote_bytes(text));

  // A new source over the same value, since the walk above has already consumed the other one.
  core::json::TreeSource tree_take(value);
  core::Result<JsonValue> taken = tree_take.take_value();
  FUZZ_CHECK(taken.ok() && taken.value() == value, "take_value of a tree differs: " << quote_bytes(text));

  core::json::TextSource skipping(text);
  // Starts again from the original text, as skipping has to cross the whole document by itself;
  // finish then shows that it stopped at the end.
  const core::Status skipped = skipping.skip_value();
  FUZZ_CHECK(skipped.ok(),
             "skip_value refuses a document that reads: " << quote_bytes(text) << ": " << skipped.error());
  FUZZ_CHECK(skipping.finish().ok(), "skip_value stops early: " << quote_bytes(text));
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  // The bytes go to the reader without a UTF-8 filter, so refusing badly encoded strings is left
  // to the reader and is part of what gets tested.
  const std::string_view text = fuzz::as_text(data, size);
  core::Result<core::json::JsonValue> value = core::json::parse(text);
  // A refusal is a normal outcome, provided its message carries a position; only accepted
  // documents go on to the round trips.
  if (!value.ok()) {
    const std::string& message = value.error();
    FUZZ_CHECK(message.find(" at line ") != std::string::npos, "a refusal without a position: " << message);
    return 0;
  }
  fuzz::check_json_document(text, value.value());
  return 0;
}
