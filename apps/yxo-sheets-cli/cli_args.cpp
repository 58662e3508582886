// The argument parser, the usage text and the version line.
#include "cli_args.h"

#include <algorithm>

namespace tabloom::cli {

const std::string_view kUsage =
    "usage:\n"
    "  yxo-sheets-cli info <file> [--json] [--text]             sheets, used ranges, tables, charts, names\n"
    "  yxo-sheets-cli convert <in> <out> [--sheet NAME] [--text]  xlsx/csv/tsv/json/pdf by extension\n"
    "  yxo-sheets-cli eval <formula> [--in FILE] [--sheet S] [--cell A1] [--json]\n"
    "  yxo-sheets-cli cat <file> [--range A1:D20] [--sheet S] [--formulas] [--csv] [--text]\n"
    "  yxo-sheets-cli check <file-or-dir>... [--json] [--tolerance 1e-9] [--max-report N]\n"
    "                     cached-value calc oracle + XLSX round-trip fidelity (exit 1 on any difference)\n"
    "  yxo-sheets-cli run [--in FILE | --sample NAME] [--cmd 'id={json}']... [--script FILE.jsonl]\n"
    "                     [--out FILE] [--print RANGE] [--quiet] [--text]\n"
    "                     closing stdout early does not cancel commands or saving\n"
    "  yxo-sheets-cli commands [--json] [--search X]\n"
    "  yxo-sheets-cli functions [--json] [--search X] [--category C]\n"
    "  yxo-sheets-cli mcp [--connect PORT] [--in FILE] [--automation-read-root DIR]\n"
    "                    [--automation-write-root DIR] [--allow-commands LIST|@FILE]\n"
    "                     optional roots limit file access; --allow-commands limits MCP commands\n"
    "                     (ids or group.*; @FILE reads a bounded command list). Headless only.\n"
    "  yxo-sheets-cli send <port> <method> [json]\n"
    "  yxo-sheets-cli version";

std::string version_text() { return std::string("yxo-sheets-cli ") + YXO_VERSION; }

namespace {

bool listed(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

core::Result<ParsedArgs> parse_cli_args(std::span<const std::string> args,
                                        std::span<const std::string_view> value_options,
                                        std::span<const std::string_view> flags) {
  ParsedArgs parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0) {
      parsed.positionals_.push_back(arg);
      continue;
    }
    const std::string_view body = std::string_view(arg).substr(2);
    const std::size_t eq = body.find('=');
    const std::string name(body.substr(0, eq));
    std::optional<std::string> inline_value;
    if (eq != std::string_view::npos) inline_value = std::string(body.substr(eq + 1));
    if (listed(value_options, name)) {
      if (!inline_value) {
        if (i + 1 >= args.size()) return core::make_error("--" + name + " needs a value");
        inline_value = args[++i];
      }
      parsed.options_.emplace_back(name, std::move(*inline_value));
    } else if (listed(flags, name) && !inline_value) {
      parsed.flags_.push_back(name);
    } else {
      return core::make_error("unknown option --" + name);
    }
  }
  return parsed;
}

bool ParsedArgs::has_flag(std::string_view name) const {
  return std::find(flags_.begin(), flags_.end(), name) != flags_.end();
}

std::optional<std::string> ParsedArgs::option(std::string_view name) const {
  for (auto it = options_.rbegin(); it != options_.rend(); ++it) {
    if (it->first == name) return it->second;
  }
  return std::nullopt;
}

core::Result<std::optional<std::string>> ParsedArgs::single_option(std::string_view name) const {
  std::optional<std::string> found;
  for (const auto& [key, value] : options_) {
    if (key != name) continue;
    if (found) return core::make_error("--" + std::string(name) + " given twice");
    found = value;
  }
  return found;
}

core::Result<std::string> ParsedArgs::positional(std::size_t index, std::string_view what) const {
  if (index < positionals_.size()) return positionals_[index];
  return core::make_error("missing " + std::string(what) + "\n" + std::string(kUsage));
}

core::Status ParsedArgs::no_extra_positionals(std::size_t count) const {
  if (positionals_.size() <= count) return core::ok_status();
  return core::make_error("unexpected argument `" + positionals_[count] + "`");
}

}  // namespace tabloom::cli
