// Document properties: sixteen plain texts, empty when unset, with their
// JSON form (also handed out as an in-memory JSON value).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tabloom::core::json {
class Writer;
class Source;
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::model {

struct DocProps {
  std::string title;
  std::string subject;
  std::string author;  // the creator
  std::string company;
  std::string keywords;
  std::string description;
  std::string last_modified_by;
  std::string revision;
  std::string last_printed;
  std::string created;
  std::string modified;
  std::string category;
  std::string content_status;
  std::string identifier;
  std::string language;
  std::string version;

  static constexpr std::size_t kFieldCount = 16;
  // The JSON keys, in field order.
  static const std::array<std::string_view, kFieldCount>& keys();
  // The field at a position of keys().
  std::string& field(std::size_t index);
  const std::string& field(std::size_t index) const;

  bool operator==(const DocProps&) const = default;
  bool equals(const DocProps& other) const { return *this == other; }

  void write_json(core::json::Writer& w) const;
  // Every key optional (missing reads as empty); null is refused.
  static core::Result<DocProps> read_json(core::json::Source& src);
  // An object with the same sixteen string members, in field order.
  core::json::JsonValue to_json_value() const;
};

}  // namespace tabloom::model
