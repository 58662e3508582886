// Opening workbook bytes: encrypted packages with the user's password, the
// reader of the codec table chosen from the extension and the content, the
// sheet name of a text import, and row heights fitted after every open. No
// recalculation happens here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/command_error.h"
#include "io/codecs.h"
#include "model/workbook.h"

namespace tabloom::engine {

struct OpenedWorkbook {
  model::Workbook workbook;
  std::vector<std::string> warnings;
  // The warnings that say damaged content was skipped: the workbook is a
  // salvaged copy of the file.
  std::vector<std::string> losses = {};
};

// The password the OOXML encryption uses when the maker set none of its own.
inline constexpr std::string_view kDefaultPackagePassword = "VelvetSweatshop";

inline constexpr std::string_view kPasswordNote =
    "This workbook was password-protected. YXO Sheets saves it without the password.";

// The whole open of one workbook's bytes. `name` (a file name or a full
// path) decides the extension, appears in messages and names the sheet of a
// text import. A password given for plain bytes is ignored.
CommandResult<OpenedWorkbook> open_workbook_bytes(std::string_view name, std::string_view bytes,
                                                  const std::optional<std::string>& password, bool csv_as_text);
// Plain (not encrypted) bytes with the reader the extension and content
// choose, and that reader's after-steps; no row fitting.
CommandResult<OpenedWorkbook> open_by_format(std::string_view name, std::string_view bytes, bool csv_as_text);

// The most bytes of a file worth reading for open_workbook_bytes, from its
// name and its first bytes (io::kDetectSampleBytes of them, or all of a
// shorter file): the text import's own limit when they choose it, else the
// open limit. Packages and compound files are read whole within the open
// limit, since their readers need the end of the file.
std::uint64_t open_read_limit(std::string_view name, std::string_view head);
// The workbook file at `path`, read within open_read_limit: a text file too
// large to import is refused from its size, without reading it.
CommandResult<std::string> read_workbook_file(std::string_view path);

// The open of a file that its name and first bytes give to the JSON
// workbook reader, with the text streamed from the file instead of read
// whole; the same outcome as read_workbook_file and open_workbook_bytes.
// Nothing when another reader is chosen, or when the strict streamed read
// fails (the whole read then repairs or tells why).
CommandResult<std::optional<OpenedWorkbook>> open_json_file_streamed(std::string_view path);

// Which rows fit_rows_after_open fits: only those holding a cell that can
// make a row taller than the default, or (the general walk, with the same
// outcome) every row that holds a cell.
enum class RowFitWalk { rows_that_can_grow, every_row };
// Rows grow to fit their contents but never shrink below a stored height.
void fit_rows_after_open(model::Workbook& workbook, RowFitWalk walk = RowFitWalk::rows_that_can_grow);
// Names the first sheet after the file stem, without * / : ? [ \ ], at most
// 31 characters, apostrophes trimmed; "History" and an empty result keep
// the sheet's name.
void name_sheet_after_file(model::Workbook& workbook, std::string_view name);
std::string encryption_error_message(std::string_view name, const io::DecryptError& error);
// The message of a password that does not open the workbook, as typed into the program.
inline constexpr std::string_view kWrongPasswordMessage =
    "The password is incorrect. Check that Caps Lock is off and try again.";

// The `_zq_scripts` store holds at least one script.
bool workbook_has_scripts(const model::Workbook& workbook);
// How many scripts the `_zq_scripts` store holds.
std::size_t workbook_script_count(const model::Workbook& workbook);

// Warnings for the formulas of an opened workbook that are beyond the
// formula length or nesting limit, so that they show #NAME?: the first few
// by sheet and cell with the reason, then how many more there are.
void warn_formulas_beyond_limits(const model::Workbook& workbook, std::vector<std::string>& warnings);

}  // namespace tabloom::engine
