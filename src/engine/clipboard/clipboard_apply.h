// Turning outside clipboard content into sheet cells: pairing HTML cells
// with the plain-text fields they agree with, the exact number and number
// format behind a formatted text, the HTML cell's style, formula (R1C1,
// converted to A1 at the destination) and inline CSS, the size check of
// outside text as a command error, and the paste of outside content as
// values only or formats only. The readers of the clipboard flavours
// themselves are in io/html and io/tsv.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/command_error.h"
#include "io/html/clipboard_html.h"
#include "io/tsv/clipboard_text.h"
#include "model/cell.h"

namespace tabloom::core::json {
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::formula {
class Expr;
}  // namespace tabloom::formula

namespace tabloom::model {
struct Workbook;
class StyleTable;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;

// io::check_external_text with its refusal as an InvalidParams error naming
// edit.pasteSpecial.
CommandResult<io::TextGrid> check_pasted_text(std::string_view text, const io::ExternalTextLimits& limits = {});

// U+00A0 read as a space, runs of white space made one space, the ends trimmed.
std::string normalize_clip_whitespace(std::string_view text);

// The HTML cell at (row, col) when there is one and its text agrees with
// the field's text after normalize_clip_whitespace; else null.
const io::ClipCell* agreeing_clip_cell(const io::ClipRows& rows, std::size_t row, std::size_t col,
                                   std::string_view text);

// For a cell that typed input made from `text`: a Text value (or a Number,
// when the clipboard number came from the outside service's value) takes
// the clipboard number unless the cell has a formula or the "@" format; the
// number format becomes the clipboard's, or one inferred from the text when
// the cell's format is General. Interns styles into `workbook`.
void apply_clip_number(model::Cell& cell, std::string_view text, const io::ClipCell* clip,
                       model::Workbook& workbook);
// The number apply_clip_number would give the cell, or none.
std::optional<double> clip_number_for(const model::Cell& cell, const io::ClipCell* clip,
                                      const model::StyleTable& styles);

// The clipboard cell's style (replacing the whole style), its formula
// (converted to A1 at the destination and kept only when it enters as a
// formula whose calls all resolve), then its inline CSS. A missing cell is
// created when one of them applies.
void apply_clip_cell(std::optional<model::Cell>& cell, const io::ClipCell& clip, std::uint64_t sheet,
                     std::uint32_t row, std::uint32_t col, model::Workbook& workbook);

// Every function the formula calls is a known worksheet function that is not
// an external-provider one, or a defined name visible from the sheet.
bool formula_names_resolve(const formula::Expr& expr, const model::Workbook& workbook, std::uint64_t sheet);

// R1C1 references ("R1C1", "R[-2]C", "RC[3]") made A1 ones relative to the
// destination; quoted runs copied unchanged. None when a reference leaves
// the sheet or a lone "R1", "C5" or "C[1]" token makes the text ambiguous.
std::optional<std::string> r1c1_formula_to_a1(std::string_view formula, std::uint32_t row, std::uint32_t col);

// The code ("#,##0.00", "\"$\"0", "0\" kg\"" ...) that renders the number
// as the display text, or none.
std::optional<std::string> infer_number_format(std::string_view display_text, double number);

enum class ExternalPasteMode : std::uint8_t { Values, Formats };

// Outside text pasted as values only or formats only at `at` (else the top
// left of the current selection area), reading `html` (at most 4 MiB) and
// `skipBlanks` from the parameters; one edit. The grid is assumed within the
// outside-text limits. {"rows": height, "cols": width}.
CommandResult<core::json::JsonValue> paste_external_values_or_formats(Engine& engine,
                                                                      const core::json::JsonValue& params,
                                                                      ExternalPasteMode mode,
                                                                      const io::TextGrid& grid);

}  // namespace tabloom::engine
