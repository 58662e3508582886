// JSON form of SheetProtection and EditRange.
#include "core/json.h"
#include "model/record_codec.h"
#include "model/sheet_protection.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::json::Source;
using core::json::Writer;
namespace rc = record_codec;
using rc::FieldKind;

using Prot = SheetProtection;
// Gives sheet protection and allow-edit ranges their JSON form, each through one constant table
// that its write and read methods share, so the two directions use the same keys. Entries without
// a field kind are required on reading. A protected sheet is written with 11 to 13 keys: the
// flags, plus each kind of password that is set. If neither is present, accepts_password later
// takes any text.
constexpr auto kProtectionSchema = rc::schema<Prot>(
    "struct SheetProtection",
    rc::field<&Prot::password, rc::Opt<rc::Json>, rc::IfAbsent>("password", FieldKind::Default),
    rc::field<&Prot::password_hash, rc::Opt<rc::U64>, rc::IfAbsent>("password_hash", FieldKind::Default),
    rc::field<&Prot::select_locked, rc::Bool>("select_locked"),
    rc::field<&Prot::select_unlocked, rc::Bool>("select_unlocked"),
    rc::field<&Prot::format_cells, rc::Bool>("format_cells"),
    rc::field<&Prot::format_columns, rc::Bool>("format_columns"),
    rc::field<&Prot::format_rows, rc::Bool>("format_rows"),
    rc::field<&Prot::insert_columns, rc::Bool>("insert_columns"),
    rc::field<&Prot::insert_rows, rc::Bool>("insert_rows"),
    rc::field<&Prot::delete_columns, rc::Bool>("delete_columns"),
    rc::field<&Prot::delete_rows, rc::Bool>("delete_rows"), rc::field<&Prot::sort, rc::Bool>("sort"),
    rc::field<&Prot::autofilter, rc::Bool>("autofilter"));

using E = EditRange;
// The password entry has no leave-out rule, so its key is written even when unset. A range with
// neither password nor descriptor has three keys, title, ranges and a null password; a descriptor
// adds a fourth.
constexpr auto kEditRangeSchema = rc::schema<E>(
    "struct EditRange", rc::field<&E::title, rc::Str>("title"),
    rc::field<&E::ranges, rc::List<rc::Json>>("ranges"),
    rc::field<&E::password, rc::Opt<rc::Json>>("password", FieldKind::Optional),
    rc::field<&E::security_descriptor, rc::Opt<rc::Str>, rc::IfAbsent>("security_descriptor",
                                                                          FieldKind::Default));

}  // namespace

void SheetProtection::write_json(Writer& w) const { kProtectionSchema.write(w, *this); }

Result<SheetProtection> SheetProtection::read_json(Source& src) { return kProtectionSchema.read(src); }

void EditRange::write_json(Writer& w) const { kEditRangeSchema.write(w, *this); }

Result<EditRange> EditRange::read_json(Source& src) { return kEditRangeSchema.read(src); }

}  // namespace tabloom::model
