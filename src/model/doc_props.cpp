// Document properties: field table and JSON form.
#include "model/doc_props.h"

#include "core/json.h"
#include "model/record_json.h"

namespace tabloom::model {

namespace {

constexpr std::array<std::string_view, DocProps::kFieldCount> kKeys = {
    "title",    "subject",      "author",  "company",  "keywords", "description",    "last_modified_by",
    "revision", "last_printed", "created", "modified", "category", "content_status", "identifier",
    "language", "version"};

constexpr std::array<record_json::Field, DocProps::kFieldCount> make_fields() {
  std::array<record_json::Field, DocProps::kFieldCount> fields{};
  for (std::size_t i = 0; i < kKeys.size(); ++i) fields[i] = {kKeys[i], record_json::FieldKind::Default};
  return fields;
}

constexpr auto kFields = make_fields();

}  // namespace

const std::array<std::string_view, DocProps::kFieldCount>& DocProps::keys() { return kKeys; }

std::string& DocProps::field(std::size_t index) {
  return const_cast<std::string&>(static_cast<const DocProps&>(*this).field(index));
}

const std::string& DocProps::field(std::size_t index) const {
  const std::string* const all[kFieldCount] = {&title,          &subject,     &author,           &company,
                                               &keywords,       &description, &last_modified_by, &revision,
                                               &last_printed,   &created,     &modified,         &category,
                                               &content_status, &identifier,  &language,         &version};
  return *all[index < kFieldCount ? index : 0];
}

void DocProps::write_json(core::json::Writer& w) const {
  w.begin_object();
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    w.key(kKeys[i]);
    w.string(field(i));
  }
  w.end_object();
}

core::Result<DocProps> DocProps::read_json(core::json::Source& src) {
  DocProps props;
  YXO_TRY(record_json::read_record(src, "struct DocProps", kFields,
                                   [&](std::size_t index, core::json::Source& in) -> core::Status {
                                     YXO_ASSIGN_OR_RETURN(props.field(index), in.read_string());
                                     return core::ok_status();
                                   }));
  return props;
}

core::json::JsonValue DocProps::to_json_value() const {
  core::json::JsonValue obj = core::json::JsonValue::object();
  for (std::size_t i = 0; i < kFieldCount; ++i) obj.members().emplace_back(std::string(kKeys[i]), field(i));
  return obj;
}

}  // namespace tabloom::model
