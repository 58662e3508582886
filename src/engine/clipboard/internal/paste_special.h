// Paste and Paste Special: choosing between the engine clipboard and outside
// text, the paste of outside text, what a paste carries (`what`), how it
// combines numbers (`operation`), and how a block repeats over a larger
// selection.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/addr.h"
#include "engine/command_error.h"
#include "io/tsv/clipboard_text.h"

namespace tabloom::core::json {
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::engine {

class Engine;

enum class PasteWhat : std::uint8_t {
  All,
  Formulas,
  Values,
  Formats,
  Comments,
  Validation,
  AllExceptBorders,
  ColumnWidths,
  FormulasAndNumberFormats,
  ValuesAndNumberFormats,
};
// Exact, case-sensitive; "notes" is read as Comments.
std::optional<PasteWhat> parse_paste_what(std::string_view text);

// Most cells a repeated paste may write.
inline constexpr std::uint64_t kMaxTiledPasteCells = 10'000'000;

struct TilingPlan {
  std::uint64_t row_repeats = 1;
  std::uint64_t col_repeats = 1;
  bool tiled = false;
  bool operator==(const TilingPlan&) const = default;
};
// How often a block of rows x cols (after transposition), laid every
// step_rows x step_cols, repeats over the destination range.
TilingPlan plan_tiling(const core::RangeRef& destination, std::uint64_t rows, std::uint64_t cols,
                       std::uint64_t step_rows, std::uint64_t step_cols, bool transposed, bool at_given,
                       bool move);

// edit.pasteSpecial: {"pasted": selection} for the engine clipboard, the
// outside-text results otherwise.
CommandResult<core::json::JsonValue> paste_special(Engine& engine, const core::json::JsonValue& params);
// edit.paste: outside text when `text` is not the program's own last copy,
// else the engine clipboard with "all".
CommandResult<core::json::JsonValue> paste_from_clipboard(Engine& engine,
                                                          const core::json::JsonValue& params);
// The rows of outside text entered as typed input at `at` (else the top
// left of the selection's current area), refined by the `html` flavour's
// agreeing cells; one edit. {"cols", "rows"}.
CommandResult<core::json::JsonValue> paste_external_text(Engine& engine, const core::json::JsonValue& params,
                                                         const io::TextGrid& grid, bool skip_blanks);

}  // namespace tabloom::engine
