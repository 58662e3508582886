// Start-up of the desktop program.
#include "gui/start/launch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "engine/executor.h"
#include "engine/file/program_codecs.h"
#include "gui/app/internal/app.h"
#include "gui/internal/refusal_text.h"
#include "gui/state/internal/chooser_words.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/open_job.h"
#include "gui/state/internal/settings.h"
#include "gui/chrome/internal/startup_helpers.h"
#include "gui/app/internal/accessibility_tree.h"
#include "gui/control/control_server.h"
#include "gui/control/control_token.h"
#include "gui/internal/desktop_services.h"
#include "gui/internal/log.h"
#include "gui/shell/internal/window.h"
#include "gui/print/internal/print_jobs.h"
#include "mcp/confinement.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace tabloom::gui {

namespace {

// Turns the command line into launch options, then runs one desktop session in a fixed order:
// policy, environment writes, log, engine, first workbook, settings, files, window, shutdown. The
// parser does no I/O and hands a bad port back as data, so app_main decides what is printed,
// logged or refused. The options and the loaded settings stay in app_main's frame for the entire
// run: the window callback reads the options by reference, and the final save takes the settings
// again. The control server starts only inside that callback, where a repaint handle exists.
void log_line(const std::string& text, LogLevel level = LogLevel::Info, std::string_view target = "tabloom") {
  log_record(level, target, text);
}

// The log file in the settings folder's "logs", or standard error only.
void open_program_log() {
  Logger& logger = program_logger();
  // With settings disabled the folder is not looked up, so that case and an unknown folder take
  // the same branch: the buffer is dropped and no file is opened.
  std::optional<std::string> dir = platform::settings_enabled() ? platform::settings_dir() : std::nullopt;
  if (!dir) {
    logger.discard_buffer();
    return;
  }
  core::Result<std::string> opened = logger.open_log_file(*dir + "/logs");
  if (opened.ok()) {
    log_line(std::string(kVersionText) + ", log file " + opened.value());
  } else {
    // A log that cannot be opened is a warning; the start goes on.
    log_line("no log file: " + opened.error(), LogLevel::Warn);
  }
}

// A list that does not parse returns its error from the macro, before the roots are set. Without
// the option `commands` stays nullopt, which keeps "no list given" distinct from a list that was
// given.
core::Result<engine::AutomationPolicyRef> control_policy_of(const LaunchOptions& options) {
  std::optional<engine::CommandAllowList> commands;
  if (options.allow_commands) {
    YXO_ASSIGN_OR_RETURN(engine::CommandAllowList list, mcp::parse_allowed_commands(*options.allow_commands));
    commands = std::move(list);
  }
  return mcp::set_automation_roots(options.read_root, options.write_root, std::move(commands));
}

// The print workers over the system's spooler.
void add_desktop_print_workers(HostServices& host) {
  // Both workers capture this pointer by value, so the pipeline lives as long as either function
  // is held.
  std::shared_ptr<PrintPipeline> pipeline = desktop_print_pipeline();
  host.print_submit_worker = [pipeline](std::string pdf, PrintJobRequest request) {
    return print_submit_worker(pipeline, std::move(pdf), std::move(request));
  };
  host.printer_discovery_worker = [pipeline] { return printer_discovery_worker(pipeline); };
}

}  // namespace

std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Five digits at most keep `v` at or below 99999, so it cannot overflow. "+8080" gives 8080 and
  // "00080" gives 80, while "000080" is refused for its length and "++1" at its second plus.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  // 65536 to 99999 pass the length check and are stopped here; 0 is accepted.
  if (v > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

const char kUsageText[] =
    "Usage: yxo-sheets [OPTION]... [FILE]...\n"
    "Open each FILE in the YXO Sheets window, or a new workbook when none is given.\n"
    "\n"
    "Options:\n"
    "  --sample [NAME]        start with a sample workbook: sales (the default), budget or grades\n"
    "  --control PORT         take control requests on 127.0.0.1:PORT (also TABLOOM_CONTROL_PORT)\n"
    "  --allow-commands LIST  let control requests run only the commands listed\n"
    "  --read-root DIR        let control requests read files only under DIR\n"
    "  --write-root DIR       let control requests write files only under DIR\n"
    "  -h, --help             print this help and exit\n"
    "  -V, --version          print the version and exit\n";

LaunchOptions parse_launch_options(const std::vector<std::string>& args,
                                   const std::optional<std::string>& env_port) {
  LaunchOptions o;
  // Version is looked for in all arguments before help is, so "--help --version" reports the
  // version. Either one returns at once with the other fields at their defaults.
  for (const std::string& a : args) {
    if (a == "--version" || a == "-V") {
      o.version = true;
      return o;
    }
  }
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    }
  }
  // Each call settles both fields, so exactly one of them is set afterwards and the latest call
  // wins: 9000 from the environment followed by "--control abc" leaves no port and "abc" as the
  // bad text.
  const auto take_port = [&o](const std::string& text) {
    o.control_port = parse_port(text);
    o.bad_control_port.reset();
    if (!o.control_port) o.bad_control_port = text;
  };
  // Taken before the arguments, so that --control overrides the environment.
  if (env_port) take_port(*env_port);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_next = i + 1 < args.size();
    if (a == "--control") {
      // A trailing --control passes empty text, which parse_port refuses, so it is reported as a
      // bad port.
      take_port(has_next ? args[i + 1] : std::string());
      ++i;
    } else if (a == "--sample") {
      // The next argument is the name whatever it looks like: "--sample budget a.xlsx" starts with
      // budget and keeps a.xlsx as a file.
      o.sample = has_next ? args[i + 1] : std::string("sales");
      ++i;
    } else if ((a == "--allow-commands" || a == "--read-root" || a == "--write-root") && has_next) {
      std::optional<std::string>& slot =
          a == "--allow-commands" ? o.allow_commands : (a == "--read-root" ? o.read_root : o.write_root);
      slot = args[++i];
    } else if (a.rfind("-psn_", 0) != 0) {
      // Arguments beginning with "-psn_", which macOS may add when the Finder starts a program,
      // are dropped; the rest keep their order.
      o.files.push_back(a);
    }
  }
  return o;
}

int app_main(int argc, char** argv) {
  // Read first, so that the start time covers the work below. Microseconds are divided by 1000 to
  // keep a fraction: 1500 become 1.5 ms.
  const double started_at_ms = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                       std::chrono::system_clock::now().time_since_epoch())
                                                       .count()) /
                               1000.0;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const LaunchOptions options = parse_launch_options(args, platform::env_var("TABLOOM_CONTROL_PORT"));
  if (options.version) {
    std::printf("%.*s\n", static_cast<int>(kVersionText.size()), kVersionText.data());
    return 0;
  }
  if (options.help) {
    std::fputs(kUsageText, stdout);
    return 0;
  }
  // Checked before any log, thread or window exists, so a bad confinement option ends the program
  // with status 1 and nothing to undo.
  core::Result<engine::AutomationPolicyRef> policy = control_policy_of(options);
  if (!policy.ok()) {
    std::fprintf(stderr, "Error: %s\n", policy.error().c_str());
    return 1;
  }
  // Everything that writes the environment happens here, before the first
  // thread: the C library's environment is not safe to change while another
  // thread reads it (the desktop-theme thread reads it at once), and such a
  // race can crash the program as it starts.
  keep_control_token_from_environment();
  set_window_class_environment(WindowOptions{}.app_id);
  start_window_events();
  set_log_thread_name("main");
  (void)program_logger();
  install_fault_hook();
  open_program_log();
  engine::install_program_codecs();
  engine::Engine engine;
  if (options.sample) {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("sample", *options.sample);
    core::Result<core::json::JsonValue> made = engine::execute(engine, "file.new", std::move(p));
    // A sample that fails is only logged; the check below then supplies a new workbook.
    if (!made.ok()) log_line("sample " + *options.sample + ": " + made.error(), LogLevel::Warn);
  }
  if (engine.active_document() == nullptr) engine.new_workbook();
  // The local engine is moved from here on; later code must use app.engine.
  GuiApp app(std::move(engine));
  // Replaces the whole host, so the choosers and print workers have to be added after it.
  app.host = desktop_host_services();
  // The desktop's choosers are asked in the interface language.
  add_desktop_services(app.host, chooser_request_in_frame_language);
  add_desktop_print_workers(app.host);
  // Null when the thread could not start; poll_desktop_theme then does nothing.
  app.display.desktop_theme = spawn_desktop_theme_thread();
  app.control.policy = policy.value();
  app.drain_host_requests();
  const SettingsFiles settings = load_settings(app.engine, app.ui_state, app.host);
  open_workbook_paths(app, options.files);
  // A damaged settings file is told at once: it is set aside at exit, not overwritten.
  if (settings.prefs.state == engine::PrefsFileState::Damaged) {
    std::string told = engine::damaged_prefs_message(settings.prefs.path);
    // Opening the files may already have put up a message box; it is kept, and this message
    // becomes a notice instead.
    if (!app.messages.message_box) {
      app.messages.message_box = MessageBox{"YXO Sheets", std::move(told)};
    } else {
      app.messages.notice = Notice{std::move(told), true, std::nullopt, false};
    }
  }

  WindowOptions window;
  window.started_at_ms = started_at_ms;
  // The print library is opened once the window shows, off the start's path;
  // a printer list asked for sooner waits for it.
  std::jthread print_library;
  // The handle belongs to app_main, so the callback returns at once and the thread is joined when
  // app_main returns normally.
  window.on_shown = [&print_library] { print_library = open_print_library_ahead(); };
  const ShellResult result = run_window(app, window, [&app, &options](RepaintHandle repaint) {
    // These two get their copies of the handle first, because the returns below skip only the
    // control channel.
    set_accessibility_wake(accessibility_layer_of(app), repaint);
    set_open_job_wake(repaint);
    if (options.bad_control_port) {
      // Refused as port 0 is: the window runs, the log says why there is no
      // control channel.
      log_line("control channel on port \"" + *options.bad_control_port +
                   "\": not a port; give a port from 1 to 65535",
               LogLevel::Error);
      return;
    }
    if (!options.control_port) return;
    core::Result<ControlServerStart> started =
        start_control_server(*options.control_port, std::move(repaint));
    // A server that does not start leaves the window running without a control channel.
    if (!started.ok()) {
      log_line("control channel on port " + std::to_string(*options.control_port) + ": " + started.error(),
               LogLevel::Error);
      return;
    }
    // Set only on success, so a null queue means there is no channel.
    app.control.requests = started.value().queue;
    // An empty file name means the token came from the environment and no file has to be named.
    log_line(started.value().token_file.empty() ? "control channel authentication uses TABLOOM_CONTROL_TOKEN"
                                                : "control channel token file: " + started.value().token_file,
             LogLevel::Info, "tabloom::control_server");
    log_line("control channel listening on 127.0.0.1:" + std::to_string(*options.control_port),
             LogLevel::Info, "tabloom::control_server");
  });
  // Runs before the result is looked at, so the server is also stopped when the window failed.
  shutdown_control_server();
  // This path returns without saving the settings.
  if (result.kind != ShellResult::Kind::Closed) {
    std::fprintf(stderr, "Error: %s\n", result.error.c_str());
    return 1;
  }
  stop_print_workers();
  core::Status saved = save_settings(app.engine, app.ui_state, app.host, settings);
  // A failed save is logged but does not change the exit status.
  if (!saved.ok()) log_line("settings not saved: " + saved.error(), LogLevel::Warn);
  if (open_workers_running()) {
    // A workbook file whose open was cancelled (or the window closed) may
    // still be read by its worker; what it reads is thrown away, so the
    // program ends without waiting for it.
    log_line("ending while an abandoned open still reads its file");
    // _Exit runs no destructors and need not flush stdio, so the streams are flushed here; the
    // settings were saved above.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return 0;
}

}  // namespace tabloom::gui
