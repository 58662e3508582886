// The eval subcommand (one formula evaluated without changing anything) and
// the run subcommand (engine commands from --cmd values and JSON Lines
// scripts, then saving and printing), with the command-line form of one
// command.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "cli_args.h"
#include "cli_engine.h"
#include "cli_output.h"
#include "cli_text.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/formula_entry.h"
#include "engine/file/file_io.h"
#include "engine/progress.h"
#include "formula/parser.h"
#include "io/codecs.h"
#include "platform/process.h"

namespace tabloom::cli {

using core::json::JsonValue;

namespace {

struct RunStep {
  JsonCommand command;
  std::string source;
};

// A JSON error of a fragment that starts `offset` bytes into its line: the
// message without its " at line L column C", and the column within the line.
// (A script line holds no line break, so the fragment's line is always 1.)
std::string json_error_in_line(std::string message, std::size_t offset, std::size_t* error_column) {
  constexpr std::string_view kAt = " at line ";
  constexpr std::string_view kColumn = " column ";
  const std::size_t at = message.rfind(kAt);
  const std::size_t column = message.rfind(kColumn);
  if (at == std::string::npos || column == std::string::npos || column < at) return message;
  std::size_t value = 0;
  const std::string_view digits = std::string_view(message).substr(column + kColumn.size());
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos || digits.size() > 9) {
    return message;
  }
  for (char c : digits) value = value * 10 + static_cast<std::size_t>(c - '0');
  if (error_column != nullptr) *error_column = offset + value;
  message.resize(at);
  if (error_column == nullptr) message += " at column " + std::to_string(offset + value);
  return message;
}

core::Result<JsonCommand> parse_object_command(std::string_view line, std::size_t offset,
                                               std::size_t* error_column) {
  core::Result<JsonValue> parsed = core::json::parse(line);
  if (!parsed.ok()) return core::make_error("bad JSON: " + json_error_in_line(parsed.error(), offset, error_column));
  const JsonValue& object = parsed.value();
  const JsonValue* id = object.is_object() ? object.find("command") : nullptr;
  if (id == nullptr && object.is_object()) id = object.find("id");
  if (id == nullptr || !id->is_string()) return core::make_error("JSON command needs a `command` field");
  const JsonValue* params = object.find("params");
  return JsonCommand{id->as_string(), params != nullptr ? *params : JsonValue::object()};
}

core::Result<JsonCommand> parse_short_command(std::string_view line, std::size_t offset,
                                              std::size_t* error_column) {
  const std::size_t split = line.find_first_of("= \t");
  if (split == std::string_view::npos) return JsonCommand{std::string(line), JsonValue::object()};
  const std::string id(line.substr(0, split));
  const std::string_view rest = core::trim_white_space(line.substr(split + 1));
  if (rest.empty()) return JsonCommand{id, JsonValue::object()};
  core::Result<JsonValue> params = core::json::parse(rest);
  if (!params.ok()) {
    const std::size_t rest_offset = offset + static_cast<std::size_t>(rest.data() - line.data());
    return core::make_error(id + ": bad JSON params: " + json_error_in_line(params.error(), rest_offset, error_column));
  }
  return JsonCommand{id, std::move(params).value()};
}

// A script file's text, whose lines are parsed twice: once to find a bad
// line before any step of the file runs, and again one at a time as they
// run. No parsed line outlives its use, so memory follows the text, not the
// command trees of every line.
class Script {
 public:
  static core::Result<Script> read(const std::string& path) {
    engine::CommandResult<std::string> bytes = engine::read_regular_file(path, kMaxScriptBytes);
    if (!bytes.ok()) return core::make_error(bytes.error().text());
    if (!is_valid_utf8(bytes.value())) return core::make_error(path + ": stream did not contain valid UTF-8");
    return Script(path, std::move(bytes).value());
  }

  // Each line's command in order, with its source "<path>:<line>"; stops at
  // the first line that does not parse ("<path>:<line>: <error>") or the
  // first failure of `use`.
  template <typename Use>
  core::Status for_each_step(Use&& use) const {
    std::size_t start = 0;
    for (std::uint64_t number = 1; start <= text_.size(); ++number) {
      std::size_t end = text_.find('\n', start);
      if (end == std::string::npos) end = text_.size();
      std::string_view line = std::string_view(text_).substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      std::size_t column = 0;
      core::Result<std::optional<JsonCommand>> command = parse_json_command(line, &column);
      const std::string source = path_ + ":" + std::to_string(number);
      if (!command.ok()) {
        return core::make_error(source + (column != 0 ? ":" + std::to_string(column) : "") + ": " + command.error());
      }
      if (command.value()) YXO_TRY(use(RunStep{std::move(*command.value()), source}));
      start = end + 1;
    }
    return core::ok_status();
  }

 private:
  Script(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)) {}

  std::string path_;
  std::string text_;
};

// The starting engine of run: the input file, a sample, or a blank workbook.
core::Result<std::unique_ptr<engine::Engine>> run_engine(const ParsedArgs& parsed) {
  const std::optional<std::string> in = parsed.option("in");
  const std::optional<std::string> sample = parsed.option("sample");
  if (in && sample) return usage_error("give --in or --sample, not both");
  if (in) return open_cli_input(*in, parsed);
  if (!sample) return new_blank_engine();
  auto engine = std::make_unique<engine::Engine>();
  JsonValue params = JsonValue::object();
  params.set_ordered("sample", *sample);
  YXO_TRY(print_cli_warnings(*engine, "file.new", std::move(params)));
  return engine;
}

class StepRunner {
 public:
  StepRunner(engine::Engine& engine, bool quiet) : engine_(engine), quiet_(quiet) {}

  core::Status run(const RunStep& step) {
    ++counter_;
    core::Result<JsonValue> result = print_cli_warnings(engine_, step.command.id, step.command.params);
    if (!result.ok()) {
      // An error that already quotes the command (an unknown one) is not
      // preceded by it once more.
      const bool quoted = result.error().find("`" + step.command.id + "`") != std::string::npos;
      return core::make_error("step " + std::to_string(counter_) + " (" + step.source +
                              (quoted ? std::string() : ", " + step.command.id) + "): " + result.error());
    }
    if (!quiet_ && !result.value().is_null()) {
      JsonValue line = JsonValue::object();
      line.set_ordered("command", step.command.id);
      line.set_ordered("result", std::move(result).value());
      print_out(cli_compact_json(line), true);
    }
    return core::ok_status();
  }

 private:
  engine::Engine& engine_;
  bool quiet_;
  std::uint64_t counter_ = 0;
};

// While a run is going, the first Ctrl+C asks the running command to stop
// (a stopped command changes nothing and fails); a second one ends the
// program as usual.
std::atomic<engine::StopFlagSink*> interrupt_sink{nullptr};

void stop_on_interrupt() {
  if (engine::StopFlagSink* sink = interrupt_sink.load()) sink->request_stop();
}

class StopOnInterrupt {
 public:
  explicit StopOnInterrupt(engine::Engine& engine) : sink_(std::make_shared<engine::StopFlagSink>()) {
    engine.progress = sink_;
    interrupt_sink.store(sink_.get());
    platform::call_on_first_interrupt(stop_on_interrupt);
  }
  ~StopOnInterrupt() {
    platform::restore_default_interrupt();
    interrupt_sink.store(nullptr);
  }
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

 private:
  std::shared_ptr<engine::StopFlagSink> sink_;
};

// --out: a paged document (PDF) is written as convert writes it; any other
// format is a save of the workbook.
core::Status save_output(engine::Engine& engine, const std::string& out, const io::CodecRow& row, bool force) {
  if (row.paged) return write_cli_pages(engine, out, row);
  JsonValue params = JsonValue::object();
  params.set_ordered("path", out);
  if (force) params.set_ordered("overwrite", true);
  core::Result<JsonValue> result = print_cli_warnings(engine, "file.save", std::move(params));
  // The engine's way to go on names its parameter; here it is the flag.
  if (!result.ok()) {
    std::string message = result.error();
    constexpr std::string_view kOverwrite = "save with overwrite: true";
    if (const std::size_t at = message.find(kOverwrite); at != std::string::npos)
      message.replace(at, kOverwrite.size(), "give --force");
    return core::make_error(message);
  }
  const JsonValue saved = std::move(result).value();
  const JsonValue* bytes = saved.is_object() ? saved.find("bytes") : nullptr;
  print_err("wrote " + out + " (" + cli_compact_json(bytes != nullptr ? *bytes : JsonValue()) + " bytes)");
  return core::ok_status();
}

// The formula text eval evaluates: as cell entry takes it (with the closing
// parentheses entry supplies), or refused as entry refuses it (a text that
// does not parse, a function given too few or too many arguments) rather
// than answered with #NAME? or #VALUE!. The length and nesting limits are
// left to the evaluation, which refuses them with their own messages.
core::Result<std::string> formula_to_evaluate(const engine::Engine& engine, const std::string& text) {
  const std::string body = text.starts_with('=') ? text.substr(1) : text;
  if (formula::formula_limit_error(body)) return "=" + body;
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return "=" + body;
  engine::CommandResult<std::string> entered = engine::formula_as_entered(*doc->workbook, body);
  if (!entered.ok()) return core::make_error(entered.error().text());
  return std::move(entered).value();
}

}  // namespace

core::Result<std::optional<JsonCommand>> parse_json_command(std::string_view line, std::size_t* error_column) {
  const std::string_view trimmed = core::trim_white_space(line);
  const std::size_t offset = static_cast<std::size_t>(trimmed.data() - line.data());
  line = trimmed;
  if (line.empty() || line.front() == '#' || line.substr(0, 2) == "//") return std::optional<JsonCommand>();
  core::Result<JsonCommand> command = line.front() == '{' ? parse_object_command(line, offset, error_column)
                                                          : parse_short_command(line, offset, error_column);
  if (!command.ok()) return std::move(command).take_error();
  return std::optional<JsonCommand>(std::move(command).value());
}

core::Status cmd_eval(std::span<const std::string> args) {
  static constexpr std::array<std::string_view, 4> kOptions = {"in", "sheet", "cell", "password-file"};
  static constexpr std::array<std::string_view, 1> kFlags = {"json"};
  YXO_ASSIGN_OR_RETURN(const ParsedArgs parsed, parse_cli_args(args, kOptions, kFlags));
  YXO_ASSIGN_OR_RETURN(const std::string formula, parsed.positional(0, "<formula>"));
  YXO_TRY(parsed.no_extra_positionals(1));
  std::unique_ptr<engine::Engine> engine;
  if (const std::optional<std::string> in = parsed.option("in")) {
    YXO_ASSIGN_OR_RETURN(engine, open_cli_input(*in, parsed));
  } else {
    engine = new_blank_engine();
  }
  YXO_TRY(select_cli_sheet(*engine, parsed.option("sheet")));
  JsonValue params = JsonValue::object();
  if (const std::optional<std::string> cell = parsed.option("cell")) params.set_ordered("cell", *cell);
  YXO_ASSIGN_OR_RETURN(std::string evaluated, formula_to_evaluate(*engine, formula));
  params.set_ordered("formula", std::move(evaluated));
  YXO_ASSIGN_OR_RETURN(const JsonValue value, print_cli_warnings(*engine, "formulas.evaluate", std::move(params)));
  const bool json = parsed.has_flag("json");
  print_out(json ? cli_compact_json(value) : format_cli_value(value), json);
  return core::ok_status();
}

core::Status cmd_run(std::span<const std::string> args) {
  static constexpr std::array<std::string_view, 8> kOptions = {"in",    "sample", "cmd",  "script",
                                                               "out",   "print",  "sheet", "password-file"};
  static constexpr std::array<std::string_view, 5> kFlags = {"quiet", "csv", "formulas", "text", "force"};
  static constexpr std::array<std::string_view, 3> kRepeatable = {"cmd", "script", "print"};
  YXO_ASSIGN_OR_RETURN(const ParsedArgs parsed, parse_cli_args(args, kOptions, kFlags, kRepeatable));
  YXO_TRY(parsed.no_extra_positionals(0));
  // The output format is checked before anything is read or run.
  const io::CodecRow* out_row = nullptr;
  if (const std::optional<std::string> out = parsed.option("out")) {
    YXO_ASSIGN_OR_RETURN(out_row, output_format_row(*out));
  }
  YXO_ASSIGN_OR_RETURN(const std::unique_ptr<engine::Engine> engine, run_engine(parsed));
  YXO_TRY(select_cli_sheet(*engine, parsed.option("sheet")));
  const StopOnInterrupt interrupt_guard(*engine);
  StepRunner runner(*engine, parsed.has_flag("quiet"));
  for (const auto& [name, value] : parsed.options()) {
    if (name == "cmd") {
      YXO_ASSIGN_OR_RETURN(const std::optional<JsonCommand> command, parse_json_command(value));
      if (command) YXO_TRY(runner.run(RunStep{*command, "--cmd"}));
    } else if (name == "script") {
      YXO_ASSIGN_OR_RETURN(const Script script, Script::read(value));
      YXO_TRY(script.for_each_step([](const RunStep&) { return core::ok_status(); }));
      YXO_TRY(script.for_each_step([&runner](const RunStep& step) { return runner.run(step); }));
    }
  }
  if (const std::optional<std::string> out = parsed.option("out")) {
    YXO_TRY(save_output(*engine, *out, *out_row, parsed.has_flag("force")));
  }
  for (const auto& [name, value] : parsed.options()) {
    if (name != "print") continue;
    YXO_ASSIGN_OR_RETURN(const std::optional<std::string> sheet, cli_sheet_name(*engine, parsed.option("sheet")));
    const std::optional<std::string> range =
        value.empty() || value == "used" ? std::nullopt : std::optional<std::string>(value);
    YXO_TRY(read_cli_range(*engine, range, sheet, parsed.has_flag("formulas"), parsed.has_flag("csv")));
  }
  return core::ok_status();
}

}  // namespace tabloom::cli
