// Sheet protection, allow-edit ranges and the password-verifier attributes
// they share with the workbook's structure protection.
#include "io/xlsx/internal/sheet_features.h"
#include "io/xlsx/write/internal/feature_xml.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {

std::string write_password_attributes(const model::PasswordHash& hash, std::string_view prefix) {
  std::string out;
  if (const model::IteratedPasswordHash* iterated = hash.iterated()) {
    feature_xml::push_attr(out, prefixed_attr_name(prefix, "algorithmName"), iterated->algorithm);
    feature_xml::push_attr(out, prefixed_attr_name(prefix, "hashValue"), iterated->hash);
    feature_xml::push_attr(out, prefixed_attr_name(prefix, "saltValue"), iterated->salt);
    feature_xml::push_number_attr(out, prefixed_attr_name(prefix, "spinCount"), iterated->spin_count);
    return out;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::uint16_t verifier = hash.legacy() != nullptr ? hash.legacy()->verifier : 0;
  std::string digits;
  for (int shift = 12; shift >= 0; shift -= 4) digits += kHex[(verifier >> shift) & 0xF];
  feature_xml::push_attr(out, prefixed_attr_name(prefix, "password"), digits);
  return out;
}

std::string write_sheet_protection(const model::Sheet& sheet) {
  if (!sheet.protection) return {};
  const model::SheetProtection& p = *sheet.protection;
  std::string out = "<sheetProtection sheet=\"1\" objects=\"1\" scenarios=\"1\"";
  // An allowed action is written unlocked; the file's default locks it.
  const std::pair<bool, std::string_view> allowed[] = {
      {p.format_cells, "formatCells"}, {p.format_columns, "formatColumns"},
      {p.format_rows, "formatRows"},   {p.insert_columns, "insertColumns"},
      {p.insert_rows, "insertRows"},   {p.delete_columns, "deleteColumns"},
      {p.delete_rows, "deleteRows"},   {p.sort, "sort"},
      {p.autofilter, "autoFilter"},
  };
  for (const auto& [flag, name] : allowed) {
    if (!flag) continue;
    out += ' ';
    out += name;
    out += "=\"0\"";
  }
  if (!p.select_locked) out += " selectLockedCells=\"1\"";
  if (!p.select_unlocked) out += " selectUnlockedCells=\"1\"";
  if (p.password) out += write_password_attributes(*p.password, "");
  out += "/>";
  return out;
}

std::string write_protected_ranges(const model::Sheet& sheet) {
  std::string items;
  for (const model::EditRange& range : sheet.edit_ranges) {
    if (range.ranges.empty()) continue;
    items += "<protectedRange";
    feature_xml::push_attr(items, "name", range.title);
    feature_xml::push_attr(items, "sqref", sqref_text(range.ranges));
    if (range.password) items += write_password_attributes(*range.password, "");
    if (range.security_descriptor)
      feature_xml::push_attr(items, "securityDescriptor", *range.security_descriptor);
    items += "/>";
  }
  if (items.empty()) return {};
  return "<protectedRanges>" + items + "</protectedRanges>";
}

}  // namespace tabloom::io::xlsx
