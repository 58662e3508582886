// The mcp and send subcommands: the MCP server on standard input and output
// over a headless engine (optionally confined) or a running program, and one
// control-channel request.
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "cli.h"
#include "cli_args.h"
#include "cli_engine.h"
#include "cli_output.h"
#include "cli_text.h"
#include "mcp/confinement.h"
#include "mcp/control_client.h"
#include "mcp/headless.h"
#include "mcp/server.h"
#include "platform/fd_file.h"
#include "platform/stdin_read.h"

namespace tabloom::cli {

using core::json::JsonValue;

namespace {

// The error of a command list without an entry.
constexpr std::string_view kEmptyCommandList = "the command list is empty";

// Feeds the server's read loop with whatever the platform read returns, bytes or error, and keeps
// no buffer of its own.
class StdinInput final : public mcp::ByteInput {
 public:
  core::Result<std::size_t> read(char* buffer, std::size_t size) override {
    return platform::read_standard_input(buffer, size);
  }
};

// Carries the server's replies to standard output. write_all hands the bytes straight to the
// descriptor, so no separate flush step is needed before returning ok.
class StdoutOutput final : public mcp::ByteOutput {
 public:
  core::Status write_and_flush(std::string_view text) override {
    const WriteOutcome outcome = write_all(Stream::Out, text);
    if (outcome.ok()) return core::ok_status();
    if (outcome.kind == WriteOutcome::Kind::BrokenPipe) {
      // Set only for a broken pipe; other write failures leave the flag alone and return the
      // system's description.
      stdout_closed = true;
      return core::make_error(platform::error_text(EPIPE));
    }
    return core::make_error(outcome.description);
  }
};

// Reads the file named by an `@` value. Kind, size and contents all come from the one opened
// handle, so they describe the same file even if the path is replaced meanwhile. Errors name the
// option and the path, not the contents.
core::Result<std::string> read_command_list_file(const std::string& path) {
  const std::string prefix = "--allow-commands: " + path;
  platform::OpenOutcome opened = platform::open_for_read(path);
  if (!opened.ok()) return core::make_error(prefix + ": " + platform::error_text(opened.error));
  const platform::NodeStatus status = platform::node_status(opened.handle);
  if (!status.ok()) return core::make_error(prefix + ": " + platform::error_text(status.error));
  if (status.info.kind != platform::NodeKind::Regular) return core::make_error(prefix + " is not a regular file");
  // Asks for one byte more than the limit: a file of exactly 262144 bytes passes, while a longer
  // one comes back as 262145 bytes and is refused below. The test rests on the bytes read, so a
  // file that grows after the status call is caught too.
  platform::ReadOutcome read =
      platform::read_at_most(opened.handle, mcp::kMaxCommandListBytes + 1, status.info.size);
  if (!read.ok()) return core::make_error(prefix + ": " + platform::error_text(read.error));
  if (read.bytes.size() > mcp::kMaxCommandListBytes) {
    return core::make_error(prefix + " is too long (more than 262144 bytes)");
  }
  if (!is_valid_utf8(read.bytes)) return core::make_error(prefix + " is not UTF-8 text");
  return std::move(read.bytes);
}

// What is wrong with a command list read from a file, naming the line but
// never quoting it: the file may be one that was not meant to be shown.
std::string command_list_file_error(const std::string& path, std::string_view text, const std::string& error) {
  std::size_t start = 0;
  for (std::uint64_t line = 1; start <= text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // A line alone reads as an empty list when it holds no entry.
    const core::Result<engine::CommandAllowList> alone = mcp::parse_allowed_commands(text.substr(start, end - start));
    // Blank lines are allowed within a list, so only an error other than the empty-list one marks
    // the line as bad.
    if (!alone.ok() && !(alone.error() == kEmptyCommandList)) {
      return "--allow-commands: " + path + ": line " + std::to_string(line) +
             " is not a list of command ids or `group.*` patterns (yxo-sheets-cli commands lists them)";
    }
    start = end + 1;
  }
  // Reached when no single line is at fault. The parser's error is only compared here, not copied
  // into the message, because it might quote the file.
  if (error == kEmptyCommandList) return "--allow-commands: " + path + " holds no command";
  return "--allow-commands: " + path + " is not a list of command ids or `group.*` patterns";
}

// None when no confinement option is given.
core::Result<engine::AutomationPolicyRef> parse_automation_options(const ParsedArgs& parsed) {
  YXO_ASSIGN_OR_RETURN(std::optional<std::string> read_root, parsed.single_option("automation-read-root"));
  YXO_ASSIGN_OR_RETURN(std::optional<std::string> write_root, parsed.single_option("automation-write-root"));
  YXO_ASSIGN_OR_RETURN(std::optional<std::string> list_text, parsed.single_option("allow-commands"));
  std::optional<engine::CommandAllowList> commands;
  if (list_text) {
    // A value beginning with two dashes is taken for the next option, as in `--allow-commands
    // --in`. compare stops at the end of a shorter string, so an empty value goes on to the
    // parser.
    if (list_text->compare(0, 2, "--") == 0) return usage_error("--allow-commands needs a value");
    std::optional<std::string> file;
    if (!list_text->empty() && list_text->front() == '@') {
      // For `@list.txt`, file becomes `list.txt` and list_text is replaced by its contents, so one
      // parse serves both forms. A set file later selects the error that does not quote.
      file = list_text->substr(1);
      YXO_ASSIGN_OR_RETURN(*list_text, read_command_list_file(*file));
    }
    core::Result<engine::CommandAllowList> list = mcp::parse_allowed_commands(*list_text);
    if (!list.ok()) {
      if (file) return core::make_error(command_list_file_error(*file, *list_text, list.error()));
      return core::make_error("--allow-commands: " + list.error());
    }
    commands = std::move(list).value();
  }
  // commands is still nullopt when --allow-commands was absent, which keeps "no list given"
  // distinct from a parsed list.
  core::Result<engine::AutomationPolicyRef> policy =
      mcp::set_automation_roots(read_root, write_root, std::move(commands));
  if (!policy.ok()) return core::make_error("mcp: " + policy.error());
  return std::move(policy).value();
}

core::Result<std::unique_ptr<mcp::Backend>> connected_backend(const std::string& target) {
  const std::string address = mcp::control_address(target);
  core::Result<std::unique_ptr<mcp::ControlClient>> client = mcp::connect_to_app(address);
  if (!client.ok()) {
    return core::make_error("cannot connect to the YXO Sheets app at " + address + ": " + client.error() +
                            " (start it with `yxo-sheets --control PORT`)");
  }
  // Goes to standard error because standard output carries the protocol, and is printed only once
  // the connection has succeeded.
  print_err("yxo-sheets-cli: automation confinement does not apply to a connected server: the app runs what it "
            "is sent, with its own user's access to files");
  return std::unique_ptr<mcp::Backend>(std::move(client).value());
}

core::Result<std::unique_ptr<mcp::Backend>> headless_backend(const ParsedArgs& parsed,
                                                             engine::AutomationPolicyRef policy) {
  auto engine = std::make_unique<engine::Engine>();
  // Installed before anything runs, so that opening --in is confined too.
  if (policy) {
    engine::install_automation_policy(*engine, policy);
    print_err("yxo-sheets-cli: " + mcp::confinement_notice(*policy));
  } else {
    print_err("yxo-sheets-cli: " + mcp::unconfined_notice());
  }
  const std::optional<std::string> in = parsed.option("in");
  const std::optional<std::string> sample = parsed.option("sample");
  if (in) {
    JsonValue params = JsonValue::object();
    params.set_ordered("csvAsText", false);
    params.set_ordered("path", *in);
    // Runs through the same function the backend gets below. A failure returns from here, so no
    // server starts without the requested workbook.
    YXO_TRY(print_cli_warnings(*engine, "file.open", std::move(params)));
  } else if (sample) {
    JsonValue params = JsonValue::object();
    params.set_ordered("sample", *sample);
    YXO_TRY(print_cli_warnings(*engine, "file.new", std::move(params)));
  } else {
    engine->new_workbook();
  }
  // The engine's ownership moves into the backend, so any setup through `*engine` has to come
  // before this line.
  auto backend = std::make_unique<mcp::HeadlessBackend>(std::move(engine), print_cli_warnings);
  backend->with_policy(std::move(policy));
  return std::unique_ptr<mcp::Backend>(std::move(backend));
}

}  // namespace

core::Status cmd_mcp(std::span<const std::string> args) {
  static constexpr std::string_view kOptions[] = {"connect", "in", "sample", "automation-read-root",
                                                  "automation-write-root", "allow-commands"};
  YXO_ASSIGN_OR_RETURN(const ParsedArgs parsed, parse_cli_args(args, kOptions, {}));
  YXO_ASSIGN_OR_RETURN(engine::AutomationPolicyRef policy, parse_automation_options(parsed));
  YXO_TRY(parsed.no_extra_positionals(0));
  // Checked only without --connect; with it, either option gets the more specific refusal below.
  if (!parsed.option("connect") && parsed.option("in") && parsed.option("sample"))
    return usage_error("give --in or --sample, not both");
  std::unique_ptr<mcp::Backend> backend;
  if (const std::optional<std::string> target = parsed.option("connect")) {
    // Refused rather than ignored, since the flags would have no effect on the connected app.
    if (policy) {
      return core::make_error(
          "mcp: automation confinement flags apply only to the headless server and cannot be used with --connect");
    }
    // The connected program works on its own workbooks: a file or sample
    // given here would be quietly left unopened.
    if (parsed.option("in") || parsed.option("sample"))
      return usage_error("--in and --sample open a workbook for the headless server and cannot be used with --connect");
    // Checked before connecting, so a malformed target gets its own error instead of a failed
    // connection.
    YXO_TRY(mcp::check_control_target(*target));
    YXO_ASSIGN_OR_RETURN(backend, connected_backend(*target));
  } else {
    YXO_ASSIGN_OR_RETURN(backend, headless_backend(parsed, std::move(policy)));
  }
  // describe() has to be called before the next line moves the backend into the server.
  print_err("yxo-sheets-cli: MCP server on stdio (" + backend->describe() + ")");
  mcp::McpServer server(std::move(backend));
  StdinInput input;
  StdoutOutput output;
  return mcp::mcp_read_loop(server, input, output);
}

// Takes its arguments strictly by position: port, method, then optional JSON params, which default
// to an empty object. All argument errors are reported before a connection is tried, and bad JSON
// is reported ahead of a surplus argument.
core::Status cmd_send(std::span<const std::string> args) {
  if (args.empty()) return usage_error("missing <port>");
  if (args.size() < 2) return usage_error("missing <method>");
  JsonValue params = JsonValue::object();
  if (args.size() >= 3) {
    core::Result<JsonValue> parsed = core::json::parse(args[2]);
    if (!parsed.ok()) return core::make_error("bad JSON params: " + parsed.error());
    params = std::move(parsed).value();
  }
  if (args.size() >= 4) return usage_error("unexpected argument `" + args[3] + "`");
  YXO_TRY(mcp::check_control_target(args[0]));
  const std::string address = mcp::control_address(args[0]);
  core::Result<std::unique_ptr<mcp::ControlClient>> client = mcp::connect_to_app(address);
  if (!client.ok()) {
    return core::make_error("cannot connect to the YXO Sheets app at " + address + ": " + client.error() +
                            " (start it with `yxo-sheets --control " + args[0] + "`)");
  }
  // A failed call returns its error unchanged and prints nothing to standard output.
  YXO_ASSIGN_OR_RETURN(JsonValue result, client.value()->call(args[1], std::move(params)));
  print_out(cli_pretty_json(result), true);
  return core::ok_status();
}

}  // namespace tabloom::cli
