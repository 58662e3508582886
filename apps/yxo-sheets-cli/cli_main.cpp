// The entry of the command line: picks the subcommand, runs it and turns
// its outcome into the exit code and one error line.
#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "cli.h"
#include "cli_args.h"
#include "cli_output.h"
#include "cli_text.h"

namespace tabloom::cli {

namespace {

core::Status check_arguments_are_text(std::span<const std::string> args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!is_valid_utf8(args[i])) {
      return core::make_error("argument " + std::to_string(i + 1) + " is not valid UTF-8 text");
    }
  }
  return core::ok_status();
}

// "unknown subcommand `x`", the nearest subcommand when one is near, and
// the hint at the general help.
core::Error unknown_subcommand(std::string_view sub) {
  std::string message = "unknown subcommand `" + std::string(sub) + "`";
  std::string_view name = sub;
  while (name.starts_with('-')) name.remove_prefix(1);
  if (const std::optional<std::string_view> near = nearest_name(name, subcommand_names())) {
    message += "; did you mean `" + std::string(*near) + "`?";
  }
  set_usage_subcommand("");
  return usage_error(message);
}

core::Status dispatch(std::string_view sub, std::span<const std::string> rest) {
  if (sub == "info") return cmd_info(rest);
  if (sub == "convert") return cmd_convert(rest);
  if (sub == "eval") return cmd_eval(rest);
  if (sub == "cat") return cmd_cat(rest);
  if (sub == "run") return cmd_run(rest);
  if (sub == "commands") return cmd_commands(rest);
  if (sub == "functions") return cmd_functions(rest);
  if (sub == "mcp") return cmd_mcp(rest);
  if (sub == "send") return cmd_send(rest);
  return unknown_subcommand(sub);
}

}  // namespace

int cli_main(std::span<const std::string> args) {
  core::Status outcome = check_arguments_are_text(args);
  if (outcome.ok()) {
    if (args.empty()) {
      outcome = core::make_error(usage_text());
    } else {
      const std::string_view sub = args.front();
      // SUBCOMMAND --help (or -h) anywhere among its arguments.
      const bool asks_help = std::any_of(args.begin() + 1, args.end(),
                                         [](const std::string& a) { return a == "--help" || a == "-h"; });
      if (asks_help) {
        if (const std::optional<std::string> usage = subcommand_usage(sub)) {
          print_out(*usage);
          return 0;
        }
      }
      if (sub == "--version" || sub == "-V" || sub == "version") {
        print_out(version_text());
        return 0;
      }
      if (sub == "--help" || sub == "-h" || sub == "help") {
        if (args.size() < 2) {
          print_out(usage_text());
          return 0;
        }
        if (const std::optional<std::string> usage = subcommand_usage(args[1])) {
          print_out(*usage);
          return 0;
        }
        print_err("yxo-sheets-cli: " + unknown_subcommand(args[1]).message);
        return 1;
      }
      set_usage_subcommand(sub);
      // check has exit statuses of its own (2 for a usage error).
      if (sub == "check") return check_main(args.subspan(1));
      outcome = dispatch(sub, args.subspan(1));
    }
  }
  if (outcome.ok()) return 0;
  print_err("yxo-sheets-cli: " + outcome.error());
  return 1;
}

int cli_main_guarded(std::span<const std::string> args) {
  try {
    return cli_main(args);
  } catch (const std::bad_alloc&) {
    // What was allocated has been given back by the unwinding: the line fits.
    if (!stderr_closed) (void)write_all(Stream::Err, "yxo-sheets-cli: out of memory\n");
    return 1;
  }
}

}  // namespace tabloom::cli
