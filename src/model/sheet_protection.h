// Sheet protection (the permissions of a protected sheet and its password)
// and allow-edit ranges, with password checks and the JSON forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/result.h"
#include "model/password.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

// The older 64-bit digest of a password kept in `password_hash`: FNV-1a over
// the UTF-8 bytes with the program's own start value. Not a security
// measure; kept only to unprotect sheets saved with it.
std::uint64_t legacy_sheet_password_digest(std::string_view password);

// Present on a protected sheet. Every flag grants a permission: true means
// the action is allowed while the sheet is protected.
struct SheetProtection {
  std::optional<PasswordHash> password;
  std::optional<std::uint64_t> password_hash;  // consulted only without `password`
  bool select_locked = true;
  bool select_unlocked = true;
  bool format_cells = false;
  bool format_columns = false;
  bool format_rows = false;
  bool insert_columns = false;
  bool insert_rows = false;
  bool delete_columns = false;
  bool delete_rows = false;
  bool sort = false;
  bool autofilter = false;

  bool operator==(const SheetProtection&) const = default;

  // Whether `password` unprotects the sheet: checked against `password`
  // when present, else against `password_hash`; any text passes when
  // neither is set. An unusable stored hash is an error.
  core::Result<bool> accepts_password(std::string_view given) const;

  // "password" and "password_hash" left out when absent.
  void write_json(core::json::Writer& w) const;
  // The eleven flags required.
  static core::Result<SheetProtection> read_json(core::json::Source& src);
};

// Cells that stay editable on a protected sheet, with or without a password.
struct EditRange {
  std::string title;
  std::vector<core::RangeRef> ranges;
  std::optional<PasswordHash> password;
  std::optional<std::string> security_descriptor;  // kept as read, not interpreted

  bool operator==(const EditRange&) const = default;

  // True when one of `ranges` holds the cell (bounds inclusive).
  bool contains(std::uint32_t row, std::uint32_t col) const;

  // "password" always (null when absent), "security_descriptor" only when present.
  void write_json(core::json::Writer& w) const;
  // "title" and "ranges" required.
  static core::Result<EditRange> read_json(core::json::Source& src);
};

}  // namespace tabloom::model
