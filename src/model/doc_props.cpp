// Document properties: field table and JSON form.
#include "model/doc_props.h"

#include <array>
#include <utility>

#include "core/json.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

namespace rc = record_codec;

// Each field with its JSON key, in field order: the keys, the fields by
// position and the JSON rows all come from this one table.
struct PropEntry {
  // Drives the keys, positional access and JSON form of the document properties from one
  // compile-time table. Keys and schema are both derived from it by index, so keys(), field(),
  // reading, writing and the in-memory JSON value share one order.
  std::string_view key;
  // A pointer to member names the field without an object; field() applies it to the instance at
  // hand.
  std::string DocProps::*member;
};

// Reordering the rows changes what each index means to callers of field() and the order of the
// JSON members.
constexpr std::array<PropEntry, DocProps::kFieldCount> kEntries = {
    {{"title", &DocProps::title},
     {"subject", &DocProps::subject},
     {"author", &DocProps::author},
     {"company", &DocProps::company},
     {"keywords", &DocProps::keywords},
     {"description", &DocProps::description},
     {"last_modified_by", &DocProps::last_modified_by},
     {"revision", &DocProps::revision},
     {"last_printed", &DocProps::last_printed},
     {"created", &DocProps::created},
     {"modified", &DocProps::modified},
     {"category", &DocProps::category},
     {"content_status", &DocProps::content_status},
     {"identifier", &DocProps::identifier},
     {"language", &DocProps::language},
     {"version", &DocProps::version}}};

constexpr std::array<std::string_view, DocProps::kFieldCount> make_keys() {
  std::array<std::string_view, DocProps::kFieldCount> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = kEntries[i].key;
  return keys;
}

constexpr auto kKeys = make_keys();

// Every field is text and may be left out.
template <std::size_t... I>
constexpr auto make_schema(std::index_sequence<I...>) {
  // The member pointer is a template argument and must be a constant expression, so the table is
  // expanded over an index pack; a loop variable could not serve.
  return rc::schema<DocProps>(
      "struct DocProps", rc::field<kEntries[I].member, rc::Str>(kEntries[I].key, rc::FieldKind::Default)...);
}

constexpr auto kPropsSchema = make_schema(std::make_index_sequence<DocProps::kFieldCount>());

}  // namespace

const std::array<std::string_view, DocProps::kFieldCount>& DocProps::keys() { return kKeys; }

std::string& DocProps::field(std::size_t index) {
  // An index of 16 or more selects entry 0, the title, instead of reading past the table, so a
  // write through such an index changes the title.
  return this->*kEntries[index < kFieldCount ? index : 0].member;
}

const std::string& DocProps::field(std::size_t index) const {
  return this->*kEntries[index < kFieldCount ? index : 0].member;
}

void DocProps::write_json(core::json::Writer& w) const { kPropsSchema.write(w, *this); }

core::Result<DocProps> DocProps::read_json(core::json::Source& src) { return kPropsSchema.read(src); }

core::json::JsonValue DocProps::to_json_value() const {
  core::json::JsonValue obj = core::json::JsonValue::object();
  // The same i picks both key and field, and unset fields are included as empty strings.
  for (std::size_t i = 0; i < kFieldCount; ++i) obj.members().emplace_back(std::string(kKeys[i]), field(i));
  return obj;
}

}  // namespace tabloom::model
