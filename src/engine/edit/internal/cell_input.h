// Cell entry: the one routine that turns text a user or an agent typed into
// a stored cell (number, text, boolean, error, date or formula, with the
// number format the typing implies), with its companions: literal text
// entry, the text of a JSON parameter, the `literal` and `numberFormat`
// parameters, the argument-count check of formulas and the in-cell
// sparkline a SPARKLINE formula describes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/addr.h"
#include "engine/command_error.h"
#include "model/cell.h"
#include "model/sparkline.h"

namespace tabloom::core::json {
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::formula {
class Expr;
}  // namespace tabloom::formula

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

struct EditContext;

// Formula text that still fails to parse after this many ")" are appended
// is refused.
inline constexpr int kMaxSuppliedParens = 8;
// Longest numberFormat parameter, in Unicode scalar values.
inline constexpr std::size_t kMaxNumberFormatChars = 255;
// Positions of an array-entry area that are emptied before the anchor is written.
inline constexpr std::uint64_t kMaxArrayClearPositions = 1'000'000;
// Longest in-cell sparkline data text, in bytes.
inline constexpr std::size_t kMaxSparklineSourceBytes = 1024;

// The cell typed text makes at (sheet, row, col) of the edit's working
// workbook; none when the position ends up blank. Derived styles (implied
// formats, wrap text) are interned into the working workbook; nothing is
// stored. Fails on a formula that does not parse even with closing
// parentheses supplied, and on a refused argument count.
CommandResult<std::optional<model::Cell>> enter_cell_input(std::string_view text, std::uint64_t sheet,
                                                           std::uint32_t row, std::uint32_t col,
                                                           EditContext& context);
CommandResult<std::optional<model::Cell>> enter_cell_input(std::string_view text, std::uint64_t sheet,
                                                           std::uint32_t row, std::uint32_t col,
                                                           model::Workbook& workbook);

// The text stored as it is (cut to the cell-text limit), with the style in
// force there and wrap text switched on when the text holds a line feed.
// Even an empty text gives a cell.
model::Cell literal_cell_input(std::string_view text, std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                               EditContext& context);
model::Cell literal_cell_input(std::string_view text, std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                               model::Workbook& workbook);

// The warning of an entry whose text was cut to the cell-text limit.
inline constexpr std::string_view kEnteredTextCutWarning =
    "texts longer than 32,767 characters were cut to fit in a cell";
// True when the cell made from `input` holds its text cut to the limit (a
// typed input's leading apostrophe is not part of the text).
bool entered_text_was_cut(std::string_view input, bool literal, const std::optional<model::Cell>& cell);
// Adds the warning to a command's result object as {"warnings": [text]}.
void add_text_cut_warning(core::json::JsonValue& result);

// The text entered for a JSON parameter value: null "", booleans
// "TRUE"/"FALSE", numbers their JSON text, strings themselves, arrays and
// objects their compact JSON text.
std::string cell_value_text(const core::json::JsonValue& value);

// `literal`: absent or null false, a boolean its value, anything else an
// InvalidParams error of the command.
CommandResult<bool> arg_literal(const core::json::JsonValue& params, std::string_view command_id);

// Gives a plain number cell the number format `format` (interned into the
// workbook). No format: nothing happens. Fails for a format longer than 255
// characters, then for any cell that is not a plain number.
CommandStatus apply_number_format_param(model::Cell& cell, model::Workbook& workbook,
                                        const std::optional<std::string>& format, std::string_view command_id);

// The first call (pre-order, left to right) of a worksheet function with a
// number of arguments it refuses fails with "{name} has too few|many
// arguments. Use {signature}". Names that are no worksheet function pass.
CommandStatus check_function_arity(const formula::Expr& expr);

// The in-cell sparkline a cell's SPARKLINE(data[, options]) formula
// describes, or none.
std::optional<model::Sparkline> derive_cell_sparkline(std::uint32_t row, std::uint32_t col,
                                                      const model::Cell& cell);

// Stores an entered cell the way cell.set does: the position's in-cell
// sparkline records are replaced by the one the cell describes, the cell is
// stored (none removes the stored cell) and the position is noted as
// changed. The sheet must exist.
void store_entered_cell(EditContext& context, std::uint64_t sheet, core::CellRef pos,
                        std::optional<model::Cell> cell);

}  // namespace tabloom::engine
