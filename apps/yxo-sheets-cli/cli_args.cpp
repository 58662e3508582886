// The argument parser, the usage text and the version line.
#include "cli_args.h"

#include <algorithm>

namespace tabloom::cli {

const std::string_view kUsage =
    "usage:\n"
    "  yxo-sheets-cli info <file> [--json] [--text] [--password-file F]  sheets, used ranges, tables, charts, names\n"
    "  yxo-sheets-cli convert <in> <out> [--sheet NAME] [--text] [--password-file F]  xlsx/csv/tsv/json/pdf by extension\n"
    "  yxo-sheets-cli eval <formula> [--in FILE] [--sheet S] [--cell A1] [--json] [--password-file F]\n"
    "  yxo-sheets-cli cat <file> [--range A1:D20] [--sheet S] [--formulas] [--csv] [--text] [--password-file F]\n"
    "  yxo-sheets-cli check <file-or-dir>... [--json] [--tolerance 1e-9] [--max-report N]\n"
    "                     cached-value calc oracle + XLSX round-trip fidelity (exit 1 on any difference)\n"
    "  yxo-sheets-cli run [--in FILE | --sample NAME] [--cmd 'id={json}']... [--script FILE.jsonl]\n"
    "                     [--out FILE] [--print RANGE] [--quiet] [--text] [--password-file F]\n"
    "                     closing stdout early does not cancel commands or saving\n"
    "  yxo-sheets-cli commands [--json] [--search X]\n"
    "  yxo-sheets-cli functions [--json] [--search X] [--category C]\n"
    "  yxo-sheets-cli mcp [--connect PORT] [--in FILE] [--automation-read-root DIR]\n"
    "                    [--automation-write-root DIR] [--allow-commands LIST|@FILE]\n"
    "                     optional roots limit file access; --allow-commands limits MCP commands\n"
    "                     (ids or group.*; @FILE reads a bounded command list). Headless only.\n"
    "  yxo-sheets-cli send <port> <method> [json]\n"
    "  yxo-sheets-cli version\n"
    "  yxo-sheets-cli help <subcommand>                          a subcommand's usage and options";

namespace {

// Each subcommand's usage and options, as `help SUBCOMMAND` and
// `SUBCOMMAND --help` print them.
constexpr std::string_view kPasswordOption =
    "  --password-file F    the password of an encrypted workbook: the first line of file F,\n"
    "                       or of standard input for \"-\" (at most 64 KiB)\n";

struct SubcommandHelp {
  std::string_view name;
  std::string_view usage;
  std::string_view options;
  bool password = false;
};

constexpr SubcommandHelp kSubcommandHelp[] = {
    {"info", "yxo-sheets-cli info <file> [options]\n  sheets, used ranges, tables, charts and names of a workbook\n",
     "  --json               the report as JSON\n"
     "  --text               read delimited text as text, without typing its values\n",
     true},
    {"convert", "yxo-sheets-cli convert <in> <out> [options]\n  writes <in> as <out>, the format by <out>'s extension\n"
     "  (xlsx, xlsm, csv, tsv, json, html)\n",
     "  --sheet NAME         the sheet written to a one-sheet format\n"
     "  --text               read delimited text as text, without typing its values\n",
     true},
    {"eval", "yxo-sheets-cli eval <formula> [options]\n  the value of a formula, alone or over a workbook\n",
     "  --in FILE            the workbook the formula reads\n"
     "  --sheet S            the sheet it is evaluated on (name or 0-based number)\n"
     "  --cell A1            the cell it is evaluated at\n"
     "  --json               the value as JSON\n",
     true},
    {"cat", "yxo-sheets-cli cat <file> [options]\n  the cells of a sheet as text\n",
     "  --range A1:D20       only these cells\n"
     "  --sheet S            the sheet (name or 0-based number)\n"
     "  --formulas           formulas instead of their values\n"
     "  --csv                comma-separated output\n"
     "  --text               read delimited text as text, without typing its values\n",
     true},
    {"check", "yxo-sheets-cli check <file-or-dir>... [options]\n"
     "  compares cached values with a recalculation and checks an XLSX round trip;\n"
     "  exit 1 on any difference, 2 on a usage error\n",
     "  --json               the report as JSON\n"
     "  --tolerance T        the largest difference of numbers taken as equal (1e-9)\n"
     "  --max-report N       at most N differences listed per file\n",
     false},
    {"run", "yxo-sheets-cli run [options]\n  runs commands over a workbook, then saves or prints it;\n"
     "  closing stdout early does not cancel commands or saving\n",
     "  --in FILE            the workbook to start from (else a new one)\n"
     "  --sample NAME        a built-in sample workbook to start from\n"
     "  --cmd 'id={json}'    one command with its parameters (repeatable)\n"
     "  --script FILE.jsonl  commands, one JSON object a line\n"
     "  --out FILE           save the result\n"
     "  --print RANGE        print these cells at the end\n"
     "  --sheet S            the sheet the commands start on\n"
     "  --csv, --formulas    how --print writes the cells\n"
     "  --quiet              no line per command\n"
     "  --text               read delimited text as text, without typing its values\n",
     true},
    {"commands", "yxo-sheets-cli commands [options]\n  the commands of the engine\n",
     "  --json               the list as JSON\n"
     "  --search X           only commands whose id or title holds X\n",
     false},
    {"functions", "yxo-sheets-cli functions [options]\n  the worksheet functions\n",
     "  --json               the list as JSON\n"
     "  --search X           only functions whose name or description holds X\n"
     "  --category C         only functions of category C\n",
     false},
    {"mcp", "yxo-sheets-cli mcp [options]\n  the MCP server on standard input and output\n",
     "  --connect PORT       drive the desktop program listening on PORT\n"
     "  --in FILE            the workbook to start with (headless)\n"
     "  --sample NAME        a built-in sample workbook to start with (headless)\n"
     "  --automation-read-root DIR   files are read only under DIR\n"
     "  --automation-write-root DIR  files are written only under DIR\n"
     "  --allow-commands LIST|@FILE  only these commands (ids or group.*)\n",
     false},
    {"send", "yxo-sheets-cli send <port> <method> [json]\n"
     "  one request to the control channel of the desktop program listening on <port>\n",
     "", false},
    {"version", "yxo-sheets-cli version\n  the program's version\n", "", false},
    {"help", "yxo-sheets-cli help [subcommand]\n  the usage of every subcommand, or of one\n", "", false},
};

}  // namespace

std::optional<std::string> subcommand_usage(std::string_view name) {
  for (const SubcommandHelp& help : kSubcommandHelp) {
    if (help.name != name) continue;
    std::string out = "usage: ";
    out += help.usage;
    if (!help.options.empty() || help.password) {
      out += "options:\n";
      out += help.options;
      if (help.password) out += kPasswordOption;
    }
    if (out.back() == '\n') out.pop_back();
    return out;
  }
  return std::nullopt;
}

bool quiet_warnings = false;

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
    } else if ((listed(flags, name) || name == "quiet") && !inline_value) {
      // Every subcommand takes --quiet: warnings that are not about lost
      // data stay unsaid.
      if (name == "quiet") quiet_warnings = true;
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
