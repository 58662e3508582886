// Sheet protection, protected (allow-edit) ranges and the password hashes
// they carry, also read for the workbook's structure protection.
#include <charconv>
#include <string>

#include "core/unicode.h"
#include "io/xlsx/internal/sheet_features.h"

namespace tabloom::io::xlsx {
namespace {

// Turns protection attributes into the model's protection, edit ranges and password hashes.
// read_sheet_protection and read_protected_ranges both get their password through
// read_password_hash, which prefers the hashed form and falls back to the short hexadecimal
// verifier parsed here. A prefix lets the same reader serve elements whose attribute names carry
// one. Malformed values raise no error: they become empty or default fields, or the range is
// skipped.
std::optional<std::uint16_t> legacy_verifier(std::string_view text) {
  text = core::trim_white_space(text);
  std::uint16_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must be hexadecimal and fit 16 bits. "CC1A" gives 52250; "1FFFF" overflows, and
  // "0x1A" stops at the x, so both are rejected.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// Joins in camel case: "workbook" and "hashValue" give "workbookHashValue". With an empty prefix
// the name is returned unchanged.
std::string prefixed_attr_name(std::string_view prefix, std::string_view name) {
  if (prefix.empty() || name.empty()) return std::string(prefix) + std::string(name);
  std::string out(prefix);
  const char first = name.front();
  out += (first >= 'a' && first <= 'z') ? static_cast<char>(first - 'a' + 'A') : first;
  out += name.substr(1);
  return out;
}

std::optional<model::PasswordHash> read_password_hash(const XmlElement& element, std::string_view prefix) {
  const auto attr = [&](std::string_view name) { return element.attr(prefixed_attr_name(prefix, name)); };
  const auto algorithm = attr("algorithmName");
  const auto hash = attr("hashValue");
  // Either attribute alone selects the hashed form, and a password attribute beside it is then
  // ignored.
  if (!algorithm && !hash) {
    const auto password = attr("password");
    if (!password) return std::nullopt;
    if (const auto verifier = legacy_verifier(*password))
      return model::PasswordHash(model::LegacyPasswordHash{*verifier});
    // A password that can't be parsed yields an empty hash rather than no value, so the element
    // still counts as having a password.
    return model::PasswordHash(model::IteratedPasswordHash{});
  }
  model::IteratedPasswordHash iterated;
  iterated.algorithm = std::string(algorithm.value_or(""));
  iterated.hash = std::string(hash.value_or(""));
  iterated.salt = std::string(attr("saltValue").value_or(""));
  iterated.spin_count = element.attr_u32(prefixed_attr_name(prefix, "spinCount")).value_or(0);
  return model::PasswordHash(std::move(iterated));
}

void read_sheet_protection(const XmlElement& element, model::Sheet& sheet) {
  // Without a true sheet attribute the other settings are ignored and sheet.protection is left as
  // it was.
  if (!element.attr_bool_or("sheet", false)) return;
  model::SheetProtection protection;
  protection.password = read_password_hash(element, "");
  // Each attribute says the action is locked; the model says it is allowed.
  const auto allowed = [&](std::string_view name, bool locked_by_default) {
    return !element.attr_bool_or(name, locked_by_default);
  };
  // The second argument is the locked state when the attribute is absent. Selecting cells is then
  // allowed and everything below is not: a missing formatCells gives false, while formatCells="0"
  // gives true.
  protection.select_locked = allowed("selectLockedCells", false);
  protection.select_unlocked = allowed("selectUnlockedCells", false);
  protection.format_cells = allowed("formatCells", true);
  protection.format_columns = allowed("formatColumns", true);
  protection.format_rows = allowed("formatRows", true);
  protection.insert_columns = allowed("insertColumns", true);
  protection.insert_rows = allowed("insertRows", true);
  protection.delete_columns = allowed("deleteColumns", true);
  protection.delete_rows = allowed("deleteRows", true);
  protection.sort = allowed("sort", true);
  protection.autofilter = allowed("autoFilter", true);
  sheet.protection = std::move(protection);
}

void read_protected_ranges(const XmlElement& protected_ranges, model::Sheet& sheet) {
  for (const XmlElement& element : protected_ranges.children_named("protectedRange")) {
    model::EditRange range;
    range.ranges = parse_sqref(element.attr("sqref"));
    // A range that covers no cells is dropped along with its password.
    if (range.ranges.empty()) continue;
    range.title = std::string(element.attr("name").value_or(""));
    range.password = read_password_hash(element, "");
    // Set only when the attribute exists, so an absent descriptor stays distinct from an empty
    // one.
    if (const auto descriptor = element.attr("securityDescriptor"))
      range.security_descriptor = std::string(*descriptor);
    sheet.edit_ranges.push_back(std::move(range));
  }
}

}  // namespace tabloom::io::xlsx
