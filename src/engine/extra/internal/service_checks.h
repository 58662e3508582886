// Small checks that belong to operations of other command modules (the
// native script runner, the limited VBA runner, the Solver and the print
// and PDF options), kept in one place with their exact messages so that
// whoever builds those operations calls them rather than words them again.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/addr.h"
#include "core/json.h"
#include "engine/command_error.h"
#include "engine/solver/options.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// ---- native scripts ----
// The row or column a `$rows`/`$columns` token reaches: `base` plus the
// integer under `key` ("startOffset" or "endOffset"), within 0..`last`.
// Invalid parameters of `command`: "a `{token}` {key} must be a signed
// integer", "a `{token}` offset leaves the worksheet bounds".
CommandResult<std::uint32_t> token_offset_position(const core::json::JsonValue& params, std::string_view command,
                                                   std::string_view token, std::string_view key,
                                                   std::uint32_t base, std::uint32_t last);

// ---- limited VBA runner ----
inline constexpr std::uint32_t kMaxNumericNesting = 32;
// Passes up to 32 levels; "numeric expression exceeds the 32-level nesting limit" beyond.
CommandStatus check_numeric_nesting(std::uint32_t depth);
// The code part of a source line: up to an apostrophe outside a string
// (doubled quotes inside a string are one escaped quote); a line that is
// a Rem comment (Rem followed by the end, ASCII white space or a colon)
// has none.
std::string_view vba_code_part(std::string_view line);

// ---- print and PDF options ----
struct PrintRangeOption {
  std::optional<std::string> sheet;
  core::RangeRef range;
};
// The `range` option: trimmed, empty (or absent, or not a text) counts as
// none; else an optional sheet prefix and a range, or invalid parameters of
// `command`: "not a range: `{text}`".
CommandResult<std::optional<PrintRangeOption>> parse_print_range_option(const core::json::JsonValue& params,
                                                                        std::string_view command);

}  // namespace tabloom::engine
