// The argument parser, the usage text and the version line.
#include "cli_args.h"

#include <algorithm>
#include <vector>

#include "core/unicode.h"
#include "core/version.h"
#include "io/codecs.h"

namespace tabloom::cli {

namespace {

// The general usage; "{formats}" stands for the output formats.
constexpr std::string_view kUsageTemplate =
    "usage:\n"
    "  yxo-sheets-cli info <file> [--json] [--text] [--password-file F]  sheets, used ranges, tables, charts, names\n"
    "  yxo-sheets-cli convert <in> <out> [--sheet S] [--text] [--force] [--password-file F]\n"
    "                     the format by <out>'s extension: {formats}\n"
    "  yxo-sheets-cli eval <formula> [--in FILE] [--sheet S] [--cell A1] [--json] [--password-file F]\n"
    "  yxo-sheets-cli cat <file> [--range A1:D20] [--sheet S] [--formulas] [--csv] [--text] [--password-file F]\n"
    "  yxo-sheets-cli check <file-or-dir>... [--json] [--tolerance 1e-9] [--max-report N]\n"
    "                     cached-value calc oracle + XLSX round-trip fidelity (exit 1 on any difference)\n"
    "  yxo-sheets-cli run [--in FILE | --sample NAME] [--cmd 'id={json}']... [--script FILE.jsonl]\n"
    "                     [--sheet S] [--out FILE] [--force] [--print RANGE] [--quiet] [--text] [--password-file F]\n"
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

// The text with its "{formats}" replaced by the output formats.
std::string with_formats(std::string_view text) {
  // Works on a copy and replaces the first placeholder found, so a text may hold at most one; a
  // second would be printed as it stands.
  std::string out(text);
  const std::size_t at = out.find("{formats}");
  // 9 is the length of "{formats}", braces included, and has to change with the placeholder. A
  // text without it comes back unchanged, which lets every subcommand's help pass through here.
  if (at != std::string::npos) out.replace(at, 9, output_formats_text());
  return out;
}

}  // namespace

// Built from the codec table at each call, in the table's order, so an added writer shows up in
// the usage, in the help of convert and run, and in the unknown-format error without an edit here.
std::string output_formats_text() {
  std::vector<std::string_view> extensions;
  for (const io::CodecRow& row : io::format_codecs().rows) {
    // A row counts as an output format when it has either of the two writers; a row with neither
    // can only be read and is left out.
    if (row.write == nullptr && row.write_to == nullptr) continue;
    for (std::string_view extension : row.extensions) extensions.push_back(extension);
  }
  // Without this case the sentences built around the list would end in nothing.
  if (extensions.empty()) return "none (no writer is installed)";
  std::string text;
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    // The separator goes before each extension but the first, and the last one gets " or ": three
    // extensions a, b and c give ".a, .b or .c", two give ".a or .b", and one gives ".a" alone.
    if (i > 0) text += i + 1 == extensions.size() ? " or " : ", ";
    text += '.';
    text += extensions[i];
  }
  return text;
}

// Looks the row up by the path alone and touches no file, so a caller can refuse a bad extension
// before doing any work. The error lists the formats but carries no usage hint, as it is made with
// make_error and not usage_error.
core::Result<const io::CodecRow*> output_format_row(const std::string& out) {
  const io::CodecRow* row = io::codec_row_for_path(out);
  if (row == nullptr) return core::make_error(out + ": unknown output format (use " + output_formats_text() + ")");
  return row;
}

std::string usage_text() { return with_formats(kUsageTemplate); }

namespace {

// Each subcommand's usage and options, as `help SUBCOMMAND` and
// `SUBCOMMAND --help` print them.
constexpr std::string_view kPasswordOption =
    "  --password-file F    the password of an encrypted workbook: the first line of file F,\n"
    "                       or of standard input for \"-\" (at most 64 KiB)\n";

// The parts of one help text, joined by subcommand_usage without separators of its own: `usage`
// and a non-empty `options` must therefore end in a line feed, or the next part would run on in
// the same line.
struct SubcommandHelp {
  std::string_view name;
  std::string_view usage;
  std::string_view options;
  // True appends the shared password paragraph after `options`, so that its wording is kept in one
  // place.
  bool password = false;
};

// The names here are the same as in subcommand_names, which keeps a list of its own: a new
// subcommand needs a row here and an entry there, else its help is not found or its name is not
// listed. Each row holds "{formats}" at most once over its usage and options together.
constexpr SubcommandHelp kSubcommandHelp[] = {
    {"info", "yxo-sheets-cli info <file> [options]\n  sheets, used ranges, tables, charts and names of a workbook\n",
     "  --json               the report as JSON\n"
     "  --text               read delimited text as text, without typing its values\n",
     true},
    {"convert", "yxo-sheets-cli convert <in> <out> [options]\n  writes <in> as <out>, the format by <out>'s extension:\n"
     "  {formats}\n",
     "  --sheet S            the sheet written to a one-sheet format (name or 0-based number)\n"
     "  --text               read delimited text as text, without typing its values\n"
     "  --force              write over the file a damaged workbook was salvaged from\n",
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
     "  --script FILE.jsonl  commands, one JSON object a line (repeatable)\n"
     "  --out FILE           save the result as FILE, the format by its extension:\n"
     "                       {formats}\n"
     "  --force              let --out write over the file a damaged workbook was salvaged from\n"
     "  --print RANGE        print these cells at the end (repeatable)\n"
     "  --sheet S            the sheet the commands start on and --print reads (name or 0-based number)\n"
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
     "  --category C         only functions of category C (any case); given last without C,\n"
     "                       lists the categories\n",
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

// Exact, case-sensitive match on the name. The text is put together from the row's parts first and
// the formats are filled in last.
std::optional<std::string> subcommand_usage(std::string_view name) {
  for (const SubcommandHelp& help : kSubcommandHelp) {
    if (help.name != name) continue;
    std::string out = "usage: ";
    out += help.usage;
    // The heading is left out when nothing would follow it, as for send, version and help.
    if (!help.options.empty() || help.password) {
      out += "options:\n";
      out += help.options;
      if (help.password) out += kPasswordOption;
    }
    // One final line feed is dropped, so that the text ends like usage_text, without one. The
    // string is never empty here, since it starts with "usage: ", so back() is valid.
    if (out.back() == '\n') out.pop_back();
    // Done on the joined text because the placeholder may be in either part: convert has it in its
    // usage, run in its options.
    return with_formats(out);
  }
  return std::nullopt;
}

// Shared by the whole process: parse_cli_args turns it on and print_warnings in the engine layer
// reads it. Parsing never turns it off, so it stays on for later parses in the same process.
bool quiet_warnings = false;

namespace {

// Read by usage_hint at the moment an error is built, so it has to be set before the arguments are
// parsed; an error made earlier points at the general help.
std::string usage_subcommand;

// Edits (insertions, deletions, substitutions, swaps of neighbours) between
// two texts, letters compared in ASCII lower case.
std::size_t edit_distance(std::string_view a_text, std::string_view b_text) {
  // Both texts are lowered once up front, so "--JSON" is at distance 0 from "json" and gets the
  // suggestion although the parser itself compares case.
  const std::string a = core::to_ascii_lower(a_text);
  const std::string b = core::to_ascii_lower(b_text);
  const std::size_t width = b.size() + 1;
  // One flat table, row by row: d[i * width + j] is the distance between the first i characters of
  // a and the first j of b. The extra row and column stand for the empty prefixes.
  std::vector<std::size_t> d((a.size() + 1) * width);
  // Turning i characters into nothing takes i deletions, and the row below likewise j insertions;
  // all other cells build on these.
  for (std::size_t i = 0; i <= a.size(); ++i) d[i * width] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      // The cheapest of deleting a character of a, inserting one of b, and pairing the two, which
      // is free when they are equal.
      std::size_t best = std::min({d[(i - 1) * width + j] + 1, d[i * width + j - 1] + 1,
                                   d[(i - 1) * width + j - 1] + cost});
      // Two neighbours swapped count as one edit instead of two substitutions: "jsno" against
      // "json" reaches i = 4, j = 4 with "no" facing "on" and takes the distance of "js" to "js"
      // plus 1, so 1. The tests for i and j above 1 come first because the indexes are unsigned
      // and would wrap.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        best = std::min(best, d[(i - 2) * width + j - 2] + 1);
      }
      d[i * width + j] = best;
    }
  }
  return d[a.size() * width + b.size()];
}

}  // namespace

// Keeps a copy, so the caller's text need not outlive the call.
void set_usage_subcommand(std::string_view name) { usage_subcommand = std::string(name); }

std::string usage_hint() {
  if (usage_subcommand.empty()) return "(see `yxo-sheets-cli help`)";
  return "(see `yxo-sheets-cli " + usage_subcommand + " --help`)";
}

core::Error usage_error(std::string_view message) { return core::make_error(std::string(message) + " " + usage_hint()); }

std::optional<std::string_view> nearest_name(std::string_view given, std::span<const std::string_view> names) {
  // A long text is no slip of the keyboard (and its table would be large).
  if (given.size() > 64) return std::nullopt;
  // Holds the best name so far even if it is far off; whether it is near enough is decided once,
  // after the loop.
  std::optional<std::string_view> best;
  std::size_t best_distance = 0;
  for (std::string_view name : names) {
    const std::size_t distance = edit_distance(given, name);
    // The first name is taken whatever its distance, later ones only when strictly nearer, so on a
    // tie the earlier name in `names` wins and the caller's order matters.
    if (!best || distance < best_distance) {
      best = name;
      best_distance = distance;
    }
  }
  // Near enough to be a slip: one edit in a name of up to four letters, two in a longer one.
  if (!best || best_distance > (best->size() <= 4 ? 1u : 2u)) return std::nullopt;
  // The limit goes by the length of the name found, not of the text given. Among the subcommands
  // "ct" is one edit from "cat" and is accepted, while "t" is two edits from it and is refused, as
  // "cat" has only three letters.
  return best;
}

std::span<const std::string_view> subcommand_names() {
  // Static, because the returned span only points at the array and must stay valid after the call.
  static constexpr std::string_view kNames[] = {"info",     "convert",   "eval", "cat",  "check",   "run",
                                                "commands", "functions", "mcp",  "send", "version", "help"};
  return kNames;
}

std::string version_text() { return "yxo-sheets-cli " + std::string(core::kProductVersion); }

namespace {

bool listed(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

core::Result<ParsedArgs> parse_cli_args(std::span<const std::string> args,
                                        std::span<const std::string_view> value_options,
                                        std::span<const std::string_view> flags,
                                        std::span<const std::string_view> repeatable) {
  // Filled from left to right; options and positionals may be mixed, and each kind keeps its own
  // order.
  ParsedArgs parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Everything that is not "--" plus at least one character is a positional: "-" for standard
    // input, a single-dash "-5", and also a bare "--", which does not end the options here.
    if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0) {
      parsed.positionals_.push_back(arg);
      continue;
    }
    const std::string_view body = std::string_view(arg).substr(2);
    // Only the first "=" splits, so later ones stay in the value: "--cmd=cell.set={}" gives the
    // name "cmd" and the value "cell.set={}". Without one, substr takes the whole body as the
    // name.
    const std::size_t eq = body.find('=');
    const std::string name(body.substr(0, eq));
    // Kept optional to tell "--out=", an empty value that was given, from "--out", whose value is
    // the next argument.
    std::optional<std::string> inline_value;
    if (eq != std::string_view::npos) inline_value = std::string(body.substr(eq + 1));
    if (listed(value_options, name)) {
      if (!inline_value) {
        // The next argument is taken as it is, even when it starts with dashes: "--sheet --json"
        // names a sheet "--json". The ++i below steps over it, so that it is not read again as an
        // argument of its own.
        if (i + 1 >= args.size()) return usage_error("--" + name + " needs a value");
        inline_value = args[++i];
      }
      // A second value for a one-value option is a slip, not a choice of the last.
      if (!listed(repeatable, name) && parsed.option(name)) return usage_error("--" + name + " given twice");
      // Stored only after the check for a second value, which searches options_ and would
      // otherwise find this very entry.
      parsed.options_.emplace_back(name, std::move(*inline_value));
    } else if ((listed(flags, name) || name == "quiet") && !inline_value) {
      // Every subcommand takes --quiet: warnings that are not about lost
      // data stay unsaid.
      if (name == "quiet") quiet_warnings = true;
      // A flag given twice is stored twice, which is harmless to has_flag, as it only asks for
      // presence.
      parsed.flags_.push_back(name);
    } else {
      // Reached by a name that is not known, or by a flag written with a value. The list serves
      // both to tell these apart and to find a suggestion.
      std::vector<std::string_view> known(value_options.begin(), value_options.end());
      known.insert(known.end(), flags.begin(), flags.end());
      known.insert(known.end(), {"quiet", "help"});
      std::string message = "unknown option --" + name;
      if (listed(known, name)) {
        // A known flag with "=" after it, such as "--json=1"; value options were all handled in
        // the first branch.
        message = "--" + name + " takes no value";
      } else if (const std::optional<std::string_view> near = nearest_name(name, known)) {
        message += "; did you mean --" + std::string(*near) + "?";
      }
      return usage_error(message);
    }
  }
  // Nothing is said yet of missing or surplus positionals: the subcommand asks for those through
  // positional and no_extra_positionals.
  return parsed;
}

bool ParsedArgs::has_flag(std::string_view name) const {
  return std::find(flags_.begin(), flags_.end(), name) != flags_.end();
}

std::optional<std::string> ParsedArgs::option(std::string_view name) const {
  // Searched from the end so that the last value wins. The parser refuses a second value unless
  // the option is repeatable, so the direction matters only for those; options() gives all of
  // their values.
  for (auto it = options_.rbegin(); it != options_.rend(); ++it) {
    if (it->first == name) return it->second;
  }
  return std::nullopt;
}

// For an option that was parsed as repeatable but may be given just once in the case at hand. The
// whole list is read, as a second occurrence can be anywhere.
core::Result<std::optional<std::string>> ParsedArgs::single_option(std::string_view name) const {
  std::optional<std::string> found;
  for (const auto& [key, value] : options_) {
    if (key != name) continue;
    // Tests whether a value was stored, not whether it is empty, so an empty first value still
    // counts as given.
    if (found) return usage_error("--" + std::string(name) + " given twice");
    found = value;
  }
  return found;
}

core::Result<std::string> ParsedArgs::positional(std::size_t index, std::string_view what) const {
  if (index < positionals_.size()) return positionals_[index];
  return usage_error("missing " + std::string(what));
}

// An upper bound only; too few arguments are reported by positional.
core::Status ParsedArgs::no_extra_positionals(std::size_t count) const {
  if (positionals_.size() <= count) return core::ok_status();
  // More than `count` positionals exist here, so index `count` is in range and is the first extra
  // one: with a count of 1, the arguments "a.xlsx b.xlsx" name "b.xlsx".
  return usage_error("unexpected argument `" + positionals_[count] + "`");
}

}  // namespace tabloom::cli
