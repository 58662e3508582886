// The print pipeline against a real IPP printer: ippeveprinter on
// 127.0.0.1 at a free port, spooling what it receives into a temporary
// folder. It needs DNS-SD even on localhost, so the fixture starts a system
// D-Bus and avahi when none runs, stops what it started, and skips with a
// message when it cannot. One test holds every scenario, so that parallel
// test processes never share the daemons.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/print_backend.h"
#include "print/submit.h"
#include "support/pdf_builder.h"

// Sends PDFs through the CUPS backend to a separate printer process and judges the result by the
// returned status, the spooled files and the printer's log. DnsSd has to be up before an
// IppPrinter is made, and the test declares it first so that it is torn down last. Each scenario
// has a block of its own, so one printer process has ended before the next starts. The second test
// needs neither helper: a listening socket that is never served plays the printer.
extern char** environ;

namespace tabloom::print {
namespace {

namespace fs = std::filesystem;

std::string find_program(const std::string& name) {
  // A fixed list instead of PATH, because daemons often live in sbin folders that a user's PATH
  // leaves out. The first executable match wins; an empty string means that none was found.
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/bin", "/usr/local/sbin"}) {
    const fs::path p = fs::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

// Runs a program to its end; its exit status, or -1.
int run(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::string command;
  // The command goes through a shell, so each argument is put in single quotes to keep spaces and
  // characters such as $ as they are.
  for (const std::string& a : args) command += "'" + a + "' ";
  // Error text joins the output, because start() puts that output into the reason for skipping.
  command += "2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buf[512];
  std::string out;
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
  const int status = ::pclose(pipe);
  if (output != nullptr) *output = out;
  // A program ended by a signal gives -1, while one the shell cannot find gives the shell's own
  // status 127; callers treat both as failure since they compare with 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool system_bus_answers() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", "/run/dbus/system_bus_socket");
  // Connecting proves more than the socket file's existence: a file left behind by a bus that has
  // ended refuses the connection.
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

bool port_answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  // The port stays 0 in the address, which asks the kernel to pick an unused one; getsockname then
  // reads back which it was. The socket is closed before returning so that the printer can bind
  // that port itself.
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The system bus and avahi, started only when missing, stopped in reverse.
class DnsSd {
 public:
  // Empty when DNS-SD runs; otherwise why it cannot.
  std::string start() {
    if (!system_bus_answers()) {
      const std::string dbus = find_program("dbus-daemon");
      if (dbus.empty()) return "dbus-daemon is not installed";
      // A pid file left by a bus that is gone would stop a new one.
      if (fs::exists("/run/dbus/pid")) {
        const std::string pid = read_text("/run/dbus/pid");
        // Signal 0 delivers nothing and only asks whether the process exists. The files are
        // removed only when the call fails, so a bus that is still starting keeps its own.
        if (::kill(std::atoi(pid.c_str()), 0) != 0) {
          std::error_code ec;
          fs::remove("/run/dbus/pid", ec);
          fs::remove("/run/dbus/system_bus_socket", ec);
        }
      }
      std::string out;
      if (run({dbus, "--system", "--fork", "--print-pid"}, &out) != 0) return "dbus-daemon did not start: " + out;
      // With --fork the command returns while the daemon lives on, and --print-pid gives the
      // daemon's id as text. It is stored only on this path, so the destructor leaves alone a bus
      // that was already running.
      dbus_pid_ = std::atoi(out.c_str());
      // At most 50 pauses of 100 ms, about five seconds, because the daemon may not accept
      // connections yet when the command returns.
      for (int i = 0; i < 50 && !system_bus_answers(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!system_bus_answers()) return "the system bus did not come up";
    }
    const std::string avahi = find_program("avahi-daemon");
    if (avahi.empty()) return "avahi-daemon is not installed";
    // With -c avahi-daemon starts nothing and exits with 0 when a daemon is already running; -D
    // below starts one in the background.
    if (run({avahi, "-c"}) != 0) {
      std::string out;
      if (run({avahi, "-D"}, &out) != 0) return "avahi-daemon did not start: " + out;
      // Set only after a successful start, so that the destructor's -k never stops an avahi that
      // belongs to the system.
      started_avahi_ = true;
      for (int i = 0; i < 50 && run({avahi, "-c"}) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }
  // Also runs when start() gave up halfway and the test is skipped, so each step checks what was
  // really started. Avahi goes first because it uses the bus.
  ~DnsSd() {
    if (started_avahi_) run({find_program("avahi-daemon"), "-k"});
    if (dbus_pid_ > 0) {
      ::kill(dbus_pid_, SIGTERM);
      std::error_code ec;
      // The daemon detached itself and is no child of this process, so waitpid cannot wait for it.
      // Its id is polled instead, for about three seconds at most, before its files are removed.
      for (int i = 0; i < 30 && ::kill(dbus_pid_, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      fs::remove("/run/dbus/pid", ec);
      fs::remove("/run/dbus/system_bus_socket", ec);
    }
  }

 private:
  int dbus_pid_ = 0;
  bool started_avahi_ = false;
};

// One ippeveprinter, spooling into its own folder.
class IppPrinter {
 public:
  IppPrinter(const std::string& name, bool two_sided, const std::string& command) : name_(name) {
    // The process id keeps parallel test processes apart, and the counter keeps apart the printers
    // made within one process.
    spool_ = fs::temp_directory_path() / ("yxo-ipp-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
    fs::create_directories(spool_);
    port_ = free_port();
    // The log lies beside the spool folder and not in it, so the destructor has to remove it
    // separately.
    log_ = spool_.string() + ".log";
    // With -k the printer keeps the received documents after a job, which spooled() depends on; -c
    // names the program run for each document, whose exit status decides how the job ends.
    std::vector<std::string> args{find_program("ippeveprinter"), "-n", "localhost", "-p", std::to_string(port_),
                                  "-f", "application/pdf", "-k", "-d", spool_.string(), "-c", command};
    if (two_sided) args.emplace_back("-2");
    args.push_back(name);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change or go away before the
    // spawn. posix_spawn finds the end of the list by the null pointer added after the loop.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in this order: descriptor 1 is opened on the log first, then 2
    // is made a copy of it. The other way round, error output would still go to the test's own
    // output.
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A pid_ of 0 stands for no process; running() and the destructor both test for it.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    // Waits up to about ten seconds for the port to accept connections, and stops early if the
    // process ends.
    for (int i = 0; i < 100 && pid_ > 0 && !port_answers(port_); ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // waitpid has just reaped the process, so its id may be given to another one. Clearing it
        // keeps the destructor from signalling a stranger.
        pid_ = 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~IppPrinter() {
    // The process is waited for as well as signalled, so that it writes nothing more into the
    // folder while that is being removed.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(spool_, ec);
    fs::remove(log_, ec);
  }
  bool running() const { return pid_ > 0 && port_answers(port_); }
  std::string log() const { return read_text(log_); }
  platform::PrinterDestination destination() const {
    return {name_, "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print", true};
  }
  // The PDF files spooled so far.
  std::vector<fs::path> spooled() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(spool_)) {
      if (e.path().extension() == ".pdf") out.push_back(e.path());
    }
    return out;
  }

 private:
  static inline int count_ = 0;
  std::string name_;
  fs::path spool_;
  std::string log_;
  int port_ = 0;
  pid_t pid_ = 0;
};

// US Letter in points, 72 to the inch: 8.5 x 72 = 612 and 11 x 72 = 792.
constexpr double kLetterW = 612;
constexpr double kLetterH = 792;

TEST(IppPrinter, PrintsThroughCups) {
  // Checked before DnsSd starts, so that no daemon is launched for a test that cannot run.
  if (find_program("ippeveprinter").empty()) GTEST_SKIP() << "ippeveprinter (cups-ipp-utils) is not installed";
  DnsSd dns_sd;
  if (const std::string why = dns_sd.start(); !why.empty()) GTEST_SKIP() << "no DNS-SD for ippeveprinter: " << why;
  // The first value is how long to wait for a job's final state; the last scenario uses a much
  // shorter one to force the timeout.
  const NativePrintTiming timing{std::chrono::milliseconds(20'000), std::chrono::milliseconds(250)};

  {
    SCOPED_TRACE("a two-sided printer prints a three-page job with progress");
    IppPrinter printer("Duplex Printer", true, "/bin/true");
    ASSERT_TRUE(printer.running()) << printer.log();
    auto backend = platform::cups_print_backend({printer.destination()}, std::chrono::seconds(10));
    // Only the last entry is compared, since the machine's own print queues may be listed too.
    EXPECT_EQ(list_printers(*backend).back(), (PrinterInfo{"Duplex Printer", true}));
    const std::string pdf = tabloom::testing::simple_pdf(3, kLetterW, kLetterH);
    PrintOptions options;
    options.document_name = "Quarterly report";
    options.duplex = Duplex::TwoSidedLongEdge;
    std::vector<PrintProgress> events;
    core::Result<std::string> r = print_pdf_cancellable(
        *backend, pdf, options, [&](const PrintProgress& p) { events.push_back(p); }, CancelToken(), timing);
    ASSERT_TRUE(r.ok()) << r.error() << "\n" << printer.log();
    EXPECT_EQ(*r, "spooled 3 sheet(s)");
    // The exact list is expected: a start event with 0 of 3, then one for each sheet, with no
    // repeats and no gaps.
    EXPECT_EQ(events, (std::vector<PrintProgress>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    const std::vector<fs::path> files = printer.spooled();
    // Three sheets arrive as a single document, so a job split by page would fail here.
    ASSERT_EQ(files.size(), 1u) << printer.log();
    // The job's name in the queue is the spool file's name (the printer keeps it in lower case, "_" for others).
    EXPECT_NE(files[0].filename().string().find("quarterly_report_pdf"), std::string::npos) << files[0];
    std::string check;
    // qpdf and pdfinfo only add checks on the spooled file; where they are missing, the scenario
    // still counts.
    if (!find_program("qpdf").empty()) {
      EXPECT_EQ(run({find_program("qpdf"), "--check", files[0].string()}, &check), 0) << check;
    }
    if (!find_program("pdfinfo").empty()) {
      std::string info;
      run({find_program("pdfinfo"), files[0].string()}, &info);
      const std::size_t at = info.find("Pages:");
      ASSERT_NE(at, std::string::npos) << info;
      // The number starts after the six characters of "Pages:", and atoi skips the spaces in
      // between.
      EXPECT_EQ(std::atoi(info.c_str() + at + 6), 3) << info;
    }
  }
  {
    SCOPED_TRACE("a one-sided printer refuses a two-sided request, and an early cancel sends nothing");
    IppPrinter printer("Simplex Printer", false, "/bin/true");
    ASSERT_TRUE(printer.running()) << printer.log();
    auto backend = platform::cups_print_backend({printer.destination()}, std::chrono::seconds(10));
    const std::string pdf = tabloom::testing::simple_pdf(1, kLetterW, kLetterH);
    PrintOptions two_sided;
    two_sided.duplex = Duplex::TwoSidedShortEdge;
    EXPECT_EQ(print_pdf_cancellable(*backend, pdf, two_sided, {}, CancelToken(), timing).error(),
              "the printer's driver did not retain the requested simplex/duplex setting; nothing was sent");
    CancelToken cancelled;
    // Cancelled before the call, so the job must stop before its first byte is sent.
    cancelled.cancel();
    EXPECT_EQ(print_pdf_cancellable(*backend, pdf, PrintOptions{}, {}, cancelled, timing).error(), kCancelledText);
    // Covers both calls above: neither the refused request nor the cancelled one may leave a file.
    EXPECT_TRUE(printer.spooled().empty());
  }
  {
    SCOPED_TRACE("a printer whose command fails aborts the job");
    // /bin/false exits with a failure status for each document, which makes the printer abort a
    // job it had received in full.
    IppPrinter printer("Failing Printer", false, "/bin/false");
    ASSERT_TRUE(printer.running()) << printer.log();
    auto backend = platform::cups_print_backend({printer.destination()}, std::chrono::seconds(10));
    core::Result<std::string> r = print_pdf_cancellable(*backend, tabloom::testing::simple_pdf(1, kLetterW, kLetterH),
                                                        PrintOptions{}, {}, CancelToken(), timing);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().starts_with("Print job failed, was canceled, or timed out: ")) << r.error();
  }
  {
    SCOPED_TRACE("a job that never completes times out and is cancelled");
    const fs::path script = fs::temp_directory_path() / ("yxo-ipp-sleep-" + std::to_string(::getpid()) + ".sh");
    // The stream is a temporary, closed at the end of this statement. The script is therefore
    // complete, and no longer open for writing, when the printer runs it.
    std::ofstream(script) << "#!/bin/sh\nsleep 30\n";
    fs::permissions(script, fs::perms::owner_all);
    IppPrinter printer("Slow Printer", false, script.string());
    ASSERT_TRUE(printer.running()) << printer.log();
    auto backend = platform::cups_print_backend({printer.destination()}, std::chrono::seconds(10));
    // 1500 ms is far below the script's 30 seconds of sleep, so the wait must run out first. The
    // message expected below says 1 because it counts whole seconds, rounded down.
    const NativePrintTiming short_wait{std::chrono::milliseconds(1500), std::chrono::milliseconds(250)};
    core::Result<std::string> r = print_pdf_cancellable(*backend, tabloom::testing::simple_pdf(1, kLetterW, kLetterH),
                                                        PrintOptions{}, {}, CancelToken(), short_wait);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Print job failed, was canceled, or timed out: no final state within 1 seconds");
    // Gives the printer process time to write the cancel request to its log, which is read from
    // disk next.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NE(printer.log().find("Cancel"), std::string::npos) << printer.log();
    fs::remove(script);
  }
}

}  // namespace
}  // namespace tabloom::print

namespace tabloom::print {
namespace {

// A printer that accepts the connection and never answers: every request
// gives up after the backend's timeout instead of waiting for ever.
TEST(IppTimeouts, APrinterThatNeverAnswersTimesOut) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Nothing calls accept, yet clients connect, because the kernel completes connections into the
  // listen queue by itself. The request is then sent and no reply ever comes.
  ASSERT_EQ(::listen(fd, 8), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  const platform::PrinterDestination mute{"Mute", "ipp://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/ipp/print",
                                          true};
  auto backend = platform::cups_print_backend({mute}, std::chrono::milliseconds(1000));
  const auto start = std::chrono::steady_clock::now();
  core::Result<platform::PrinterAttributes> a = backend->attributes(mute);
  const auto took = std::chrono::steady_clock::now() - start;
  ::close(fd);
  EXPECT_FALSE(a.ok());
  // A loose bound: the timeout is one second, but a call may make more than one attempt. It only
  // has to rule out an endless wait.
  EXPECT_LT(took, std::chrono::seconds(20));
  // The socket is closed by now, so this call meets a port where nobody listens, and the failure
  // must surface as a ticket provider error.
  core::Result<std::string> r = print_pdf_file(*backend, tabloom::testing::simple_pdf(1), PrintOptions{});
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().starts_with("Failed to open print ticket provider: ")) << r.error();
}

}  // namespace
}  // namespace tabloom::print
