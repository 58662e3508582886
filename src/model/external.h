// Cached results of external function calls, kept as hidden workbook-level
// defined names (a workbook-embedded store): the record, its compact JSON
// text, its key and the store's limits. Storing, finding and removing are
// Workbook members (workbook.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/value.h"

namespace tabloom::model {

struct ExternalFormulaResult {
  std::string call;                  // formula text of the call, without "="
  std::optional<std::string> sheet;  // given together with `cell` or not at all
  std::optional<std::string> cell;   // A1 address without "$"
  core::Value value;
  std::string provider;      // empty when not known
  std::string refreshed_at;  // JSON key "refreshedAt"; empty when not known

  bool operator==(const ExternalFormulaResult&) const = default;

  // Compact JSON text; sheet and cell left out when absent, provider and
  // refreshedAt when empty.
  std::string to_json_text() const;
  static core::Result<ExternalFormulaResult> from_json_text(std::string_view text);
};

inline constexpr std::string_view kExternalKeyPrefix = "_zq.external.";
inline constexpr std::size_t kMaxExternalCallBytes = 8192;
inline constexpr std::size_t kMaxExternalSheetChars = 31;
inline constexpr std::size_t kMaxExternalCellBytes = 10;
inline constexpr std::size_t kMaxExternalEntryBytes = 262144;
inline constexpr std::size_t kMaxExternalStoreBytes = 16777216;
inline constexpr std::size_t kMaxExternalEntries = 1024;

// "_zq.external." and the lowercase hex SHA-256 of call, NUL, sheet, NUL,
// cell (absent parts as empty): 77 characters.
std::string external_result_key(std::string_view call, std::optional<std::string_view> sheet,
                                std::optional<std::string_view> cell);

}  // namespace tabloom::model
