// The command line's entry and its subcommands. Each subcommand takes the
// arguments after its name and returns success or the error text that the
// entry prints after "yxo-sheets-cli: ".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::cli {

// The arguments without the program name; returns the exit code.
int cli_main(std::span<const std::string> args);
// The same, where running out of memory anywhere ends the run with one
// error line and exit code 1 instead of an abort.
int cli_main_guarded(std::span<const std::string> args);

core::Status cmd_info(std::span<const std::string> args);
core::Status cmd_convert(std::span<const std::string> args);
core::Status cmd_cat(std::span<const std::string> args);
core::Status cmd_eval(std::span<const std::string> args);
core::Status cmd_run(std::span<const std::string> args);
core::Status cmd_commands(std::span<const std::string> args);
core::Status cmd_functions(std::span<const std::string> args);
core::Status cmd_mcp(std::span<const std::string> args);
core::Status cmd_send(std::span<const std::string> args);

// Largest command script `run --script` reads.
inline constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;

// One command of a script line or a --cmd value.
struct JsonCommand {
  std::string id;
  core::json::JsonValue params;
};

// None for a line without a command (blank, "#" or "//" comment). A JSON
// error's message ends without its position; the column within `line`
// (from 1) goes to `error_column` when given.
core::Result<std::optional<JsonCommand>> parse_json_command(std::string_view line,
                                                            std::size_t* error_column = nullptr);

}  // namespace tabloom::cli
