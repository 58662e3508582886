// JSON form of SheetProtection and EditRange.
#include <array>

#include "core/json.h"
#include "model/feature_json.h"
#include "model/record_json.h"
#include "model/sheet_protection.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
namespace fj = feature_json;
namespace rj = record_json;
using rj::FieldKind;

constexpr std::array<rj::Field, 13> kProtectionFields = {{{"password", FieldKind::Default},
                                                          {"password_hash", FieldKind::Default},
                                                          {"select_locked", FieldKind::Required},
                                                          {"select_unlocked", FieldKind::Required},
                                                          {"format_cells", FieldKind::Required},
                                                          {"format_columns", FieldKind::Required},
                                                          {"format_rows", FieldKind::Required},
                                                          {"insert_columns", FieldKind::Required},
                                                          {"insert_rows", FieldKind::Required},
                                                          {"delete_columns", FieldKind::Required},
                                                          {"delete_rows", FieldKind::Required},
                                                          {"sort", FieldKind::Required},
                                                          {"autofilter", FieldKind::Required}}};

// The eleven permission flags in field order, from position 2.
constexpr bool SheetProtection::*kFlags[] = {
    &SheetProtection::select_locked,  &SheetProtection::select_unlocked, &SheetProtection::format_cells,
    &SheetProtection::format_columns, &SheetProtection::format_rows,     &SheetProtection::insert_columns,
    &SheetProtection::insert_rows,    &SheetProtection::delete_columns,  &SheetProtection::delete_rows,
    &SheetProtection::sort,           &SheetProtection::autofilter};

constexpr std::array<rj::Field, 4> kEditRangeFields = {{{"title", FieldKind::Required},
                                                        {"ranges", FieldKind::Required},
                                                        {"password", FieldKind::Optional},
                                                        {"security_descriptor", FieldKind::Default}}};

Result<std::optional<PasswordHash>> read_optional_password(Source& src) {
  return rj::read_optional<PasswordHash>(src, PasswordHash::read_json);
}

}  // namespace

void SheetProtection::write_json(Writer& w) const {
  w.begin_object();
  if (password) {
    w.key("password");
    password->write_json(w);
  }
  if (password_hash) {
    w.key("password_hash");
    w.number(*password_hash);
  }
  for (std::size_t i = 0; i < std::size(kFlags); ++i) {
    w.key(kProtectionFields[i + 2].name);
    w.boolean(this->*kFlags[i]);
  }
  w.end_object();
}

Result<SheetProtection> SheetProtection::read_json(Source& src) {
  SheetProtection p;
  YXO_TRY(rj::read_record(
      src, "struct SheetProtection", kProtectionFields, [&](std::size_t i, Source& in) -> Status {
        if (i == 0) {
          YXO_ASSIGN_OR_RETURN(p.password, read_optional_password(in));
        } else if (i == 1) {
          YXO_ASSIGN_OR_RETURN(p.password_hash,
                               rj::read_optional<std::uint64_t>(in, [](Source& s) { return s.read_u64(); }));
        } else {
          YXO_ASSIGN_OR_RETURN(p.*kFlags[i - 2], in.read_bool());
        }
        return core::ok_status();
      }));
  return p;
}

void EditRange::write_json(Writer& w) const {
  w.begin_object();
  w.key("title");
  w.string(title);
  w.key("ranges");
  w.begin_array();
  for (const core::RangeRef& r : ranges) r.write_json(w);
  w.end_array();
  w.key("password");
  if (password) {
    password->write_json(w);
  } else {
    w.null();
  }
  if (security_descriptor) {
    w.key("security_descriptor");
    w.string(*security_descriptor);
  }
  w.end_object();
}

Result<EditRange> EditRange::read_json(Source& src) {
  EditRange e;
  YXO_TRY(
      rj::read_record(src, "struct EditRange", kEditRangeFields, [&](std::size_t i, Source& in) -> Status {
        switch (i) {
          case 0: {
            YXO_ASSIGN_OR_RETURN(e.title, in.read_string());
            break;
          }
          case 1: {
            YXO_ASSIGN_OR_RETURN(e.ranges, fj::read_list<core::RangeRef>(in, core::RangeRef::read_json));
            break;
          }
          case 2: {
            YXO_ASSIGN_OR_RETURN(e.password, read_optional_password(in));
            break;
          }
          default: {
            YXO_ASSIGN_OR_RETURN(e.security_descriptor, fj::read_optional_string(in));
            break;
          }
        }
        return core::ok_status();
      }));
  return e;
}

}  // namespace tabloom::model
