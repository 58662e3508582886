// The command line's layer over the engine: the one runner of engine
// commands (which prints import warnings and refuses dialogs), opening an
// input, a blank engine, choosing a sheet and printing a range.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "engine/engine.h"
#include "io/codecs.h"

#include "cli_args.h"

namespace tabloom::cli {

// Runs one engine command and returns its result or its error text. After
// the command the engine's host requests are taken; a successful command
// that asked for the open or save-as dialog becomes an invalid-parameters
// error ("... programmatic calls never open dialogs"). The warnings of a
// successful file.open are printed to standard error as "Warning: " lines.
core::Result<core::json::JsonValue> print_cli_warnings(engine::Engine& engine, std::string_view id,
                                                       core::json::JsonValue params);

// How the input file is opened: delimited text kept as text, and the
// password of an encrypted workbook. The password is read from a file named
// by --password-file ("-": the first line of standard input), never taken
// from the command line, where other users of the machine could read it.
struct CliOpenOptions {
  bool csv_as_text = false;
  std::optional<std::string> password;
  // Where the password came from: the file --password-file names, or "-".
  std::string password_source;
};
core::Result<CliOpenOptions> cli_open_options(const ParsedArgs& parsed);

// A fresh engine with the file opened (its warnings printed).
core::Result<std::unique_ptr<engine::Engine>> open_cli_input(const std::string& path, const CliOpenOptions& options);
// The same with the options of the command line (--text, --password-file).
core::Result<std::unique_ptr<engine::Engine>> open_cli_input(const std::string& path, const ParsedArgs& parsed);
// A fresh engine with one new blank workbook open and active.
std::unique_ptr<engine::Engine> new_blank_engine();
// Keeps the engine, never freed, until the process ends: a command that
// ends the program once its work is done spares freeing a large workbook
// cell by cell, as the system takes the memory back whole.
void keep_until_exit(std::unique_ptr<engine::Engine> engine);

// The name of the sheet --sheet gives in the active workbook: a sheet's
// name, else (digits only) its 0-based position; a text that is neither
// fails naming the sheets. None stays none.
core::Result<std::optional<std::string>> cli_sheet_name(const engine::Engine& engine,
                                                        const std::optional<std::string>& sheet);
// Makes the sheet --sheet gives active (as cli_sheet_name reads it). No
// sheet: nothing happens.
core::Status select_cli_sheet(engine::Engine& engine, const std::optional<std::string>& sheet);

// What a file of a one-sheet format (CSV, text, a web page) leaves out of
// the workbook when it has other sheets: "<out>: only sheet ... was
// written ...", in the command line's words. None when nothing is left out.
std::optional<std::string> one_sheet_warning(const model::Workbook& workbook, const std::string& out,
                                             const io::CodecRow& row);

// Writes the active sheet as a paged document (PDF) at `out` with the codec
// row's writer, printing its warnings and what was written on standard error.
core::Status write_cli_pages(const engine::Engine& engine, const std::string& out, const io::CodecRow& row);

// Prints a range (none: the used range) of a sheet (by its name; none: the
// active one) as an aligned table or as CSV. A range of more cells than the
// largest CSV file has bytes, or a table that would print larger than it, is
// refused before anything is printed.
core::Status read_cli_range(engine::Engine& engine, const std::optional<std::string>& range,
                            const std::optional<std::string>& sheet, bool formulas, bool csv);

}  // namespace tabloom::cli
