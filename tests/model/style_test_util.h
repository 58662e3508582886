// Test helpers for the style, colour, hash and texture records: write a
// record to compact JSON, and read JSON text through both the streaming text
// source and the tree source, expecting the same outcome from each.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::model::style_testing {

template <class T>
std::string to_json(const T& v) {
  core::json::Writer w(core::json::Layout::Compact);
  v.write_json(w);
  return w.take();
}

template <class T>
using Reader = core::Result<T> (*)(core::json::Source&);

template <class T>
std::pair<core::Result<T>, core::Result<T>> read_both(std::string_view text, Reader<T> read) {
  core::Result<T> from_text = core::json::read_document(text, read);
  core::Result<core::json::JsonValue> tree = core::json::parse(text);
  if (!tree.ok()) return {std::move(from_text), core::make_error("tree parse failed: " + tree.error())};
  core::json::TreeSource src(*tree);
  core::Result<T> from_tree = read(src);
  return {std::move(from_text), std::move(from_tree)};
}

// Reads through both sources; both must succeed and agree. A failed read
// fails the test (an exception ends it when the text source failed).
template <class T>
T read_ok(std::string_view text, Reader<T> read) {
  auto [from_text, from_tree] = read_both(text, read);
  EXPECT_TRUE(from_tree.ok()) << text << ": " << from_tree.error();
  if (!from_text.ok()) {
    ADD_FAILURE() << text << ": " << from_text.error();
    throw std::runtime_error("read failed");
  }
  if (from_tree.ok()) {
    EXPECT_TRUE(*from_text == *from_tree) << text;
  }
  return *from_text;
}

// Both sources fail: the text source with `message` and its position, the
// tree source with `message` alone.
template <class T>
void expect_read_error(std::string_view text, Reader<T> read, std::string_view message) {
  SCOPED_TRACE(std::string(text));
  auto [from_text, from_tree] = read_both(text, read);
  ASSERT_FALSE(from_text.ok());
  EXPECT_EQ(from_text.error().substr(0, message.size() + 9), std::string(message) + " at line ");
  ASSERT_FALSE(from_tree.ok());
  EXPECT_EQ(from_tree.error(), message);
}

// The text source's message without its position.
template <class T>
std::string text_error(std::string_view text, Reader<T> read) {
  core::Result<T> r = core::json::read_document(text, read);
  if (r.ok()) return "ok";
  std::string m = r.error();
  std::size_t at = m.rfind(" at line ");
  return at == std::string::npos ? m : m.substr(0, at);
}

}  // namespace tabloom::model::style_testing
