// The command line's argument parser (long options only, with the value
// options and flags each subcommand declares), its accessors, the usage text
// and the version line.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace tabloom::io {
struct CodecRow;
}  // namespace tabloom::io

namespace tabloom::cli {

// The usage text, no line feed after the last line.
std::string usage_text();
// One subcommand's usage and options; none for a name that is no subcommand.
std::optional<std::string> subcommand_usage(std::string_view name);
// The extensions convert and run --out write, as the usage, convert --help
// and the unknown-format error name them: ".xlsx, .xlsm, ... or .pdf".
std::string output_formats_text();
// The format row `out` is written with, by its extension; an extension
// that is none of the output formats fails naming them.
core::Result<const io::CodecRow*> output_format_row(const std::string& out);
// The subcommand names, in the usage's order.
std::span<const std::string_view> subcommand_names();

// The subcommand whose --help a usage error points at (set by the entry
// before it runs one); empty: the general help.
void set_usage_subcommand(std::string_view name);
// "(see `yxo-sheets-cli SUB --help`)", or "(see `yxo-sheets-cli help`)".
std::string usage_hint();
// The message and the hint, as one line.
core::Error usage_error(std::string_view message);
// The name nearest to `given` (letter case aside) when it is near enough to
// be a slip of the keyboard; none otherwise.
std::optional<std::string_view> nearest_name(std::string_view given, std::span<const std::string_view> names);

// "yxo-sheets-cli " and the build's version number.
std::string version_text();

class ParsedArgs {
 public:
  // True when the flag was given at least once.
  bool has_flag(std::string_view name) const;
  // The value of the option's last occurrence.
  std::optional<std::string> option(std::string_view name) const;
  // None when absent, the value when given once, "--<name> given twice" otherwise.
  core::Result<std::optional<std::string>> single_option(std::string_view name) const;
  // The positional at the index, else "missing <what>" with the usage hint.
  core::Result<std::string> positional(std::size_t index, std::string_view what) const;
  // At most `count` positionals, else "unexpected argument `<a>`" naming the
  // first extra one, with the usage hint.
  core::Status no_extra_positionals(std::size_t count) const;

  const std::vector<std::string>& positionals() const { return positionals_; }
  // (name, value) of every value option in command-line order.
  const std::vector<std::pair<std::string, std::string>>& options() const { return options_; }
  const std::vector<std::string>& flags() const { return flags_; }

 private:
  friend core::Result<ParsedArgs> parse_cli_args(std::span<const std::string> args,
                                                 std::span<const std::string_view> value_options,
                                                 std::span<const std::string_view> flags,
                                                 std::span<const std::string_view> repeatable);
  std::vector<std::string> positionals_;
  std::vector<std::pair<std::string, std::string>> options_;
  std::vector<std::string> flags_;
};

// Set by --quiet, which every subcommand takes: only warnings about lost
// data are printed.
extern bool quiet_warnings;

// Reads the arguments after the subcommand name against the subcommand's
// value options and flags (names without "--", --quiet always among them).
// A value option given twice is refused ("--out given twice") unless it is
// among `repeatable`. The first problem ends parsing with its message.
core::Result<ParsedArgs> parse_cli_args(std::span<const std::string> args,
                                        std::span<const std::string_view> value_options,
                                        std::span<const std::string_view> flags,
                                        std::span<const std::string_view> repeatable = {});

}  // namespace tabloom::cli
