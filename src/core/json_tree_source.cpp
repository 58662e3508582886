// TreeSource: the Source interface over an in-memory JsonValue, for values
// that were buffered before they could be interpreted. It mirrors the text
// reader's protocol and messages; positions come from the text source that
// buffered the value, when one is given.
#include <cassert>

#include "core/json.h"

namespace tabloom::core::json {

// Steps through a JsonValue tree it does not own, using a stack of open containers instead of
// recursion. Impl::next() finds the value that is due, a read checks its kind, and consume() then
// moves the cursor past it; begin_object and begin_array also push a frame, which the matching end
// call pops. Inside an object next_key must come before each value, while in an array next_element
// only tells whether one is left. A read that fails leaves the cursor where it was. The frames
// hold plain pointers, so the tree must outlive this object and must not change meanwhile.
struct TreeSource::Impl {
  const JsonValue* root;
  // May be null, and then error() gives the bare message. Only the pointer is kept, so a source
  // passed here must outlive this one.
  const Source* position_from;
  bool root_taken = false;
  struct Frame {
    const JsonValue* container;
    std::size_t index = 0;    // next element, or the member whose key was given
    bool key_given = false;   // objects: next_key gave members[index]'s key
  };
  std::vector<Frame> frames;

  // The value that the next read takes, or nullptr when there is none.
  const JsonValue* next() const {
    if (frames.empty()) return root_taken ? nullptr : root;
    const Frame& f = frames.back();
    if (f.container->is_array())
      return f.index < f.container->items().size() ? &f.container->items()[f.index] : nullptr;
    // Without a key from next_key an object has no value to offer, so reading out of turn ends in
    // "expected value".
    if (!f.key_given || f.index >= f.container->members().size()) return nullptr;
    return &f.container->members()[f.index].second;
  }

  void consume() {
    if (frames.empty()) {
      root_taken = true;
      return;
    }
    Frame& f = frames.back();
    ++f.index;
    f.key_given = false;
  }
};

TreeSource::TreeSource(const JsonValue& root, const Source* position_from)
    : impl_(std::make_unique<Impl>(Impl{&root, position_from, false, {}})) {}

TreeSource::~TreeSource() = default;

namespace {

Peek peek_of(const JsonValue& v) {
  switch (v.kind()) {
    case JsonValue::Kind::Null: return Peek::Null;
    case JsonValue::Kind::Bool: return Peek::Bool;
    case JsonValue::Kind::Number: return Peek::Number;
    case JsonValue::Kind::String: return Peek::String;
    case JsonValue::Kind::Array: return Peek::Array;
    case JsonValue::Kind::Object: return Peek::Object;
  }
  return Peek::Null;
}

}  // namespace

Result<Peek> TreeSource::peek() {
  const JsonValue* v = impl_->next();
  if (!v) return error("expected value");
  return peek_of(*v);
}

Status TreeSource::read_null() {
  const JsonValue* v = impl_->next();
  if (!v) return error("expected value");
  if (!v->is_null()) return invalid_type("unit");
  impl_->consume();
  return ok_status();
}

Result<bool> TreeSource::read_bool() {
  const JsonValue* v = impl_->next();
  if (!v) return error("expected value");
  if (!v->is_bool()) return invalid_type("a boolean");
  impl_->consume();
  return v->as_bool();
}

Result<Number> TreeSource::read_number() {
  const JsonValue* v = impl_->next();
  if (!v) return error("expected value");
  if (!v->is_number()) return invalid_type("a number");
  impl_->consume();
  return v->as_number();
}

Result<std::string> TreeSource::read_string() {
  const JsonValue* v = impl_->next();
  if (!v) return error("expected value");
  if (!v->is_string()) return invalid_type("a string");
  impl_->consume();
  return v->as_string();
}

Status TreeSource::begin_object() {
  const JsonValue* v = impl_->next();
  if (!v) return error("expected value");
  if (!v->is_object()) return invalid_type("a map");
  // Counts the containers already open, arrays and objects together, so at most kMaxDepth can be.
  // Testing before consume() leaves a refused container as the next value.
  if (impl_->frames.size() >= static_cast<std::size_t>(kMaxDepth)) return error("recursion limit exceeded");
  // Has to run before the push: consume() works on the innermost frame, so afterwards it would
  // skip the new container's first child and leave the parent pointing at this one.
  impl_->consume();
  impl_->frames.push_back(Impl::Frame{v});
  return ok_status();
}

// For {"a":1,"b":2} the first call gives "a" at index 0; reading 1 moves to index 1 and the next
// call gives "b". If 1 is never read, this call makes that move itself. An empty optional marks
// the end.
Result<std::optional<std::string>> TreeSource::next_key() {
  assert(!impl_->frames.empty() && impl_->frames.back().container->is_object());
  Impl::Frame& f = impl_->frames.back();
  if (f.key_given) ++f.index;  // the previous member's value was left unread
  if (f.index >= f.container->members().size()) {
    // Drops a last key whose value was left unread; otherwise end_object would refuse the object
    // and a repeated call would push the index further.
    f.key_given = false;
    return std::optional<std::string>();
  }
  f.key_given = true;
  return std::optional<std::string>(f.container->members()[f.index].first);
}

Status TreeSource::end_object() {
  assert(!impl_->frames.empty() && impl_->frames.back().container->is_object());
  Impl::Frame& f = impl_->frames.back();
  // As in text: a member whose key was read stands where '}' should
  // ("trailing characters"); a further member would follow a comma.
  if (f.key_given) return error("trailing characters");
  if (f.index < f.container->members().size()) return error("trailing comma");
  impl_->frames.pop_back();
  return ok_status();
}

Status TreeSource::begin_array() {
  const JsonValue* v = impl_->next();
  if (!v) return error("expected value");
  if (!v->is_array()) return invalid_type("a sequence");
  if (impl_->frames.size() >= static_cast<std::size_t>(kMaxDepth)) return error("recursion limit exceeded");
  impl_->consume();
  impl_->frames.push_back(Impl::Frame{v});
  return ok_status();
}

Result<bool> TreeSource::next_element() {
  assert(!impl_->frames.empty() && impl_->frames.back().container->is_array());
  const Impl::Frame& f = impl_->frames.back();
  return f.index < f.container->items().size();
}

Status TreeSource::end_array() {
  assert(!impl_->frames.empty() && impl_->frames.back().container->is_array());
  const Impl::Frame& f = impl_->frames.back();
  if (f.index < f.container->items().size()) return error("trailing characters");
  impl_->frames.pop_back();
  return ok_status();
}

// One step passes the whole subtree, since nested containers need no frame of their own here.
Status TreeSource::skip_value() {
  if (!impl_->next()) return error("expected value");
  impl_->consume();
  return ok_status();
}

Result<JsonValue> TreeSource::take_value() {
  const JsonValue* v = impl_->next();
  if (!v) return error("expected value");
  impl_->consume();
  return *v;
}

Error TreeSource::error(std::string_view message) const {
  if (impl_->position_from) return impl_->position_from->error(message);
  return Error{std::string(message)};
}

// Scalars are consumed as they are described, whereas an array or object returns early and stays
// next, to be opened or skipped.
Result<std::string> TreeSource::describe_next() {
  const JsonValue* v = impl_->next();
  if (!v) return error("expected value");
  switch (v->kind()) {
    case JsonValue::Kind::Array: return std::string("sequence");
    case JsonValue::Kind::Object: return std::string("map");
    default: break;
  }
  impl_->consume();
  switch (v->kind()) {
    case JsonValue::Kind::Null: return std::string("null");
    case JsonValue::Kind::Bool: return std::string(v->as_bool() ? "boolean `true`" : "boolean `false`");
    case JsonValue::Kind::Number: return describe_number(v->as_number());
    default: return describe_string(v->as_string());
  }
}

}  // namespace tabloom::core::json
