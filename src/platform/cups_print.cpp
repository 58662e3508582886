// The print backend over libcups: destinations from the scheduler (or by
// URI), printer attributes from cupsCopyDestInfo, and jobs made with
// cupsCreateDestJob, sent with cupsStartDestDocument and followed with
// Get-Job-Attributes. Every connection carries a timeout callback that ends a
// request which waits too long.
#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/print_backend.h"

namespace tabloom::platform {

namespace {

// libcups is opened on a backend's first call (or ahead of it, with
// open_print_library), not when the program starts: it brings some twenty
// libraries of its own (TLS, Kerberos, Avahi, D-Bus), which every program
// linking this library would otherwise load and link at its start, though
// most never print.
#define YXO_LIBCUPS_FUNCTIONS(X) \
  X(cupsAddIntegerOption) X(cupsAddOption) X(cupsCancelDestJob) X(cupsConnectDest) X(cupsCopyDestInfo) \
  X(cupsCreateDestJob) X(cupsDoRequest) X(cupsEncryption) X(cupsFindDestDefault) X(cupsFindDestSupported) \
  X(cupsFinishDestDocument) X(cupsFreeDestInfo) X(cupsFreeDests) X(cupsFreeOptions) X(cupsGetDestMediaByIndex) \
  X(cupsGetDestMediaCount) X(cupsGetDestMediaDefault) X(cupsGetDestWithURI) X(cupsGetDests2) X(cupsGetNamedDest) \
  X(cupsGetOption) X(cupsLastError) X(cupsLastErrorString) X(cupsServer) X(cupsStartDestDocument) X(cupsUser) \
  X(cupsWriteRequestData) X(httpClose) X(httpConnect2) X(httpSetTimeout) X(ippAddInteger) X(ippAddString) \
  X(ippAddStrings) X(ippDelete) X(ippErrorString) X(ippFindAttribute) X(ippGetCount) X(ippGetInteger) \
  X(ippGetRange) X(ippGetString) X(ippGetValueTag) X(ippNewRequest) X(ippPort)

// One pointer for each name in the list above, typed from the cups headers. decltype does not
// evaluate its operand, so naming a function here creates no link-time need for libcups. A
// function must be in the list before code can call it through this struct.
struct LibCups {
#define YXO_LIBCUPS_MEMBER(name) decltype(&::name) name = nullptr;
  YXO_LIBCUPS_FUNCTIONS(YXO_LIBCUPS_MEMBER)
#undef YXO_LIBCUPS_MEMBER
  std::string fault;  // why the library cannot be used; empty once it is loaded
  // False also when the library opened but lacks a single listed function. The other pointers may
  // then be set, so callers test this and not a pointer.
  bool loaded() const { return fault.empty(); }
};

// Does not fail outright: the reason is left in `fault`, and callers turn it into their own error.
LibCups open_libcups() {
  LibCups lib;
  // Never closed: its functions serve to the program's end.
  void* handle = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror may return null, and a std::string must not be built from a null pointer.
    const char* why = ::dlerror();
    lib.fault = std::string("printing needs libcups, which could not be loaded: ") + (why != nullptr ? why : "");
    return lib;
  }
// #name turns the function's name into the text dlsym looks up. Only the first missing function is
// recorded, for example "libcups has no cupsUser"; the loop over the list still runs to its end.
#define YXO_LIBCUPS_LOAD(name)                                              \
  lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  if (lib.name == nullptr && lib.fault.empty()) lib.fault = "libcups has no " #name;
  YXO_LIBCUPS_FUNCTIONS(YXO_LIBCUPS_LOAD)
#undef YXO_LIBCUPS_LOAD
#undef YXO_LIBCUPS_FUNCTIONS
  return lib;
}

// The library's functions, opened on the first call (from any thread).
const LibCups& libcups() {
  // A local static is initialised once, and other threads wait for it. A failed load is kept as
  // well, so it is not tried again in this process.
  static const LibCups lib = open_libcups();
  return lib;
}

// libcups calls this when a connection has waited its full timeout; returning 0 ends the request,
// while 1 would keep it waiting.
int cups_give_up(http_t*, void*) { return 0; }

// Describes the last request, so it must be called before another one replaces the result. When
// cups left no text, the name of the status code serves instead.
std::string cups_error_text() {
  const char* text = libcups().cupsLastErrorString();
  return text != nullptr && *text != '\0' ? std::string(text)
                                          : std::string(libcups().ippErrorString(libcups().cupsLastError()));
}

// The count of 1 fits a destination obtained singly; the array from cupsGetDests2 is freed with
// its own count in enumerate().
struct DestDeleter {
  void operator()(cups_dest_t* d) const { libcups().cupsFreeDests(1, d); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;
struct HttpDeleter {
  void operator()(http_t* h) const { libcups().httpClose(h); }
};
using HttpPtr = std::unique_ptr<http_t, HttpDeleter>;
struct InfoDeleter {
  void operator()(cups_dinfo_t* i) const { libcups().cupsFreeDestInfo(i); }
};
using InfoPtr = std::unique_ptr<cups_dinfo_t, InfoDeleter>;

// A connection to the printer itself (by URI) or to its queue on the scheduler.
HttpPtr connect_dest(cups_dest_t* dest, bool by_uri, std::chrono::milliseconds timeout) {
  char resource[1024];
  // The device flag connects straight to the printer's own address; without it the connection goes
  // to the queue on the scheduler.
  const unsigned flags = by_uri ? CUPS_DEST_FLAGS_DEVICE : CUPS_DEST_FLAGS_NONE;
  HttpPtr http(libcups().cupsConnectDest(dest, flags, static_cast<int>(timeout.count()), nullptr, resource,
                                         sizeof resource, nullptr, nullptr));
  // The limit given above covers connecting, in milliseconds; this one covers waits on the open
  // connection, in seconds. A timeout of 1500 ms becomes 1.5 here.
  if (http) libcups().httpSetTimeout(http.get(), static_cast<double>(timeout.count()) / 1000.0, cups_give_up, nullptr);
  return http;
}

// A job that already exists at the printer or scheduler, with the connection its document travels
// on. The order is write() any number of times, then finish(); state() and cancel() use a second
// connection and may come in between.
class CupsJob final : public PrintJob {
 public:
  CupsJob(DestPtr dest, HttpPtr http, InfoPtr info, int id, std::string name, bool by_uri,
          std::chrono::milliseconds timeout)
      : dest_(std::move(dest)), http_(std::move(http)), info_(std::move(info)), id_(id), name_(std::move(name)),
        by_uri_(by_uri), timeout_(timeout) {}
  ~CupsJob() override {
    // A job dropped before finish() succeeded is cancelled, so that a half-sent document does not
    // stay in the queue. The members are still alive here, as they are destroyed after this body.
    if (!finished_) cancel();
  }

  std::int32_t id() const override { return id_; }
  core::Result<void> write(std::string_view bytes) override;
  core::Result<void> finish() override;
  core::Result<PrintJobState> state() override;
  void cancel() override;

 private:
  http_t* status_connection();

  DestPtr dest_;
  HttpPtr http_;
  InfoPtr info_;
  // Separate from http_, which is in the middle of a request body between the first write() and
  // finish() and cannot carry another request then. Opened on first need.
  HttpPtr status_http_;
  int id_;
  std::string name_;
  // Kept so that the status connection goes the same way as the first, to the device or to the
  // queue.
  bool by_uri_;
  std::chrono::milliseconds timeout_;
  // True once the server has agreed to take the document.
  bool started_ = false;
  // True only after the server accepted the whole document; until then the destructor cancels the
  // job.
  bool finished_ = false;
  bool cancelled_ = false;
};

// Holds only the fixed list of printers given by URI and the timeout. Each method opens the
// connections it needs and closes them on return, except create_job(), which hands its connection
// to the job.
class CupsBackend final : public PrintBackend {
 public:
  CupsBackend(std::vector<PrinterDestination> by_uri, std::chrono::milliseconds timeout)
      : by_uri_(std::move(by_uri)), timeout_(timeout) {}

  // An unreachable scheduler is an error only when no printers by URI were given; otherwise those
  // alone are listed.
  core::Result<std::vector<PrinterDestination>> enumerate() override {
    if (!libcups().loaded()) return core::make_error(libcups().fault);
    std::vector<PrinterDestination> out;
    HttpPtr http = scheduler();
    if (http) {
      cups_dest_t* dests = nullptr;
      const int n = libcups().cupsGetDests2(http.get(), &dests);
      for (int i = 0; i < n; ++i) {
        if (dests[i].instance != nullptr) continue;  // an lpoptions instance of a queue listed already
        // The empty URI marks a queue of the scheduler. destination(), connect() and create_job()
        // choose their way by it.
        out.push_back({dests[i].name, "", dests[i].is_default != 0});
      }
      libcups().cupsFreeDests(n, dests);
    } else if (by_uri_.empty()) {
      return core::make_error(cups_error_text());
    }
    out.insert(out.end(), by_uri_.begin(), by_uri_.end());
    return out;
  }

  // Printers given by URI are searched first, so they win over a queue of the same name and are
  // found without libcups. None means an unknown name as well as an unreachable scheduler.
  std::optional<PrinterDestination> find(std::string_view name) override {
    for (const PrinterDestination& d : by_uri_) {
      if (d.name == name) return d;
    }
    if (!libcups().loaded()) return std::nullopt;
    HttpPtr http = scheduler();
    if (!http) return std::nullopt;
    // A string_view need not end in NUL, which the C function requires.
    const std::string n(name);
    cups_dest_t* d = libcups().cupsGetNamedDest(http.get(), n.c_str(), nullptr);
    if (d == nullptr) return std::nullopt;
    PrinterDestination out{d->name, "", d->is_default != 0};
    libcups().cupsFreeDests(1, d);
    return out;
  }

  std::optional<std::string> default_printer_name() override {
    // The scheduler's default comes first; the printers by URI are asked only when it is
    // unreachable or names none.
    HttpPtr http = libcups().loaded() ? scheduler() : nullptr;
    if (http) {
      // A null name asks for the default destination.
      cups_dest_t* d = libcups().cupsGetNamedDest(http.get(), nullptr, nullptr);
      if (d != nullptr) {
        std::string name = d->name;
        libcups().cupsFreeDests(1, d);
        if (!name.empty()) return name;
      }
    }
    for (const PrinterDestination& d : by_uri_) {
      if (d.is_default) return d.name;
    }
    return std::nullopt;
  }

  core::Result<PrinterAttributes> attributes(const PrinterDestination& printer) override {
    if (!libcups().loaded()) return core::make_error(libcups().fault);
    DestPtr dest = destination(printer);
    if (!dest) return core::make_error(cups_error_text());
    HttpPtr http = connect(dest.get(), printer);
    if (!http) return core::make_error(cups_error_text());
    // The queries below and cupsCreateDestJob work from this description of the printer, so
    // nothing can be asked before it has been fetched.
    InfoPtr info(libcups().cupsCopyDestInfo(http.get(), dest.get()));
    if (!info) return core::make_error(cups_error_text());
    PrinterAttributes a;
    // Appends each supported value of the option and, when `fallback` is given, sets it to the
    // first default value. An option the printer does not report leaves both as they were.
    auto strings = [&](const char* option, std::vector<std::string>& supported, std::string* fallback) {
      if (ipp_attribute_t* s = libcups().cupsFindDestSupported(http.get(), dest.get(), info.get(), option)) {
        for (int i = 0; i < libcups().ippGetCount(s); ++i) {
          if (const char* v = libcups().ippGetString(s, i, nullptr)) supported.emplace_back(v);
        }
      }
      if (fallback == nullptr) return;
      if (ipp_attribute_t* d = libcups().cupsFindDestDefault(http.get(), dest.get(), info.get(), option)) {
        if (const char* v = libcups().ippGetString(d, 0, nullptr)) *fallback = v;
      }
    };
    strings(CUPS_SIDES, a.sides, &a.sides_default);
    strings("print-color-mode", a.color_modes, &a.color_default);
    strings("multiple-document-handling", a.document_handling, nullptr);
    if (ipp_attribute_t* c = libcups().cupsFindDestSupported(http.get(), dest.get(), info.get(), CUPS_COPIES)) {
      // A range of 1 to 99 gives 99 and a plain integer 50 gives 50; a value of another type
      // leaves 1. When the printer reports nothing about copies, copies_max is not touched.
      int upper = 1;
      if (libcups().ippGetValueTag(c) == IPP_TAG_RANGE) {
        libcups().ippGetRange(c, 0, &upper);
      } else if (libcups().ippGetValueTag(c) == IPP_TAG_INTEGER) {
        upper = libcups().ippGetInteger(c, 0);
      }
      a.copies_max = std::max(1, upper);
    }
    const int count = libcups().cupsGetDestMediaCount(http.get(), dest.get(), info.get(), CUPS_MEDIA_FLAGS_DEFAULT);
    // At most the first 1000 media are read, however many the printer reports.
    for (int i = 0; i < count && i < 1000; ++i) {
      cups_size_t size{};
      // One entry that cannot be read is skipped and does not fail the whole query.
      if (!libcups().cupsGetDestMediaByIndex(http.get(), dest.get(), info.get(), i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
        continue;
      }
      // cups measures in hundredths of a millimetre, so ten times that is micrometres: A4, 21000
      // by 29700, becomes 210000 by 297000.
      a.media.push_back({size.media, size.width * 10, size.length * 10, size.left * 10, size.right * 10, size.top * 10,
                         size.bottom * 10});
    }
    cups_size_t def{};
    if (libcups().cupsGetDestMediaDefault(http.get(), dest.get(), info.get(), CUPS_MEDIA_FLAGS_DEFAULT, &def)) {
      a.media_default = def.media;
    }
    return a;
  }

  core::Result<std::unique_ptr<PrintJob>> create_job(const PrinterDestination& printer,
                                                     const JobAttributes& job) override {
    if (!libcups().loaded()) return core::make_error(libcups().fault);
    DestPtr dest = destination(printer);
    if (!dest) return core::make_error(cups_error_text());
    HttpPtr http = connect(dest.get(), printer);
    if (!http) return core::make_error(cups_error_text());
    InfoPtr info(libcups().cupsCopyDestInfo(http.get(), dest.get()));
    if (!info) return core::make_error(cups_error_text());
    cups_option_t* options = nullptr;
    int n = 0;
    // Each call returns the new count and may move the array, so both `n` and `options` must be
    // carried from call to call. A copy count below 1 is sent as 1.
    n = libcups().cupsAddIntegerOption(CUPS_COPIES, std::max(1, job.copies), n, &options);
    auto add = [&](const char* key, const std::string& value) {
      // An empty value is left out of the request, so the printer's own default applies.
      if (!value.empty()) n = libcups().cupsAddOption(key, value.c_str(), n, &options);
    };
    add("multiple-document-handling", job.document_handling);
    add(CUPS_SIDES, job.sides);
    add("print-color-mode", job.color_mode);
    add(CUPS_MEDIA, job.media);
    add("print-scaling", job.print_scaling);
    // Zero means no orientation was chosen, and none is sent.
    if (job.orientation != 0) n = libcups().cupsAddIntegerOption(CUPS_ORIENTATION, job.orientation, n, &options);
    int id = 0;
    const ipp_status_t status =
        libcups().cupsCreateDestJob(http.get(), dest.get(), info.get(), &id, job.job_name.c_str(), n, options);
    // Freed before the status is looked at, so the failing path does not leak them.
    libcups().cupsFreeOptions(n, options);
    // Codes up to this one are successes, including those where the printer ignored or substituted
    // an option or found a conflict. A job also needs a positive id, or it could not be followed
    // or cancelled.
    if (status > IPP_STATUS_OK_CONFLICTING || id <= 0) return core::make_error(cups_error_text());
    // The job takes over the destination, the connection and the description, because its document
    // must be sent with the same three.
    return std::unique_ptr<PrintJob>(
        new CupsJob(std::move(dest), std::move(http), std::move(info), id, job.job_name, !printer.uri.empty(), timeout_));
  }

  DestPtr destination(const PrinterDestination& printer) const {
    // Built from the address alone, without asking the scheduler, so such a printer works where no
    // scheduler runs.
    if (!printer.uri.empty()) return DestPtr(libcups().cupsGetDestWithURI(printer.name.c_str(), printer.uri.c_str()));
    // This connection serves the lookup only and closes on return. Null means no scheduler or no
    // such queue; the callers then report cups' last error.
    HttpPtr http = scheduler();
    if (!http) return nullptr;
    return DestPtr(libcups().cupsGetNamedDest(http.get(), printer.name.c_str(), nullptr));
  }

  HttpPtr connect(cups_dest_t* dest, const PrinterDestination& printer) const {
    return connect_dest(dest, !printer.uri.empty(), timeout_);
  }

  HttpPtr scheduler() const {
    const LibCups& cups = libcups();
    // Server, port and encryption come from cups' own settings. The 1 asks for a blocking
    // connection, and the timeout here limits only the connecting.
    HttpPtr http(cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC, cups.cupsEncryption(), 1,
                                   static_cast<int>(timeout_.count()), nullptr));
    if (http) cups.httpSetTimeout(http.get(), static_cast<double>(timeout_.count()) / 1000.0, cups_give_up, nullptr);
    return http;
  }

 private:
  std::vector<PrinterDestination> by_uri_;
  std::chrono::milliseconds timeout_;
};

core::Result<void> CupsJob::write(std::string_view bytes) {
  if (!started_) {
    // Opens the document on the first write. It is announced as PDF, bears the job's name and, by
    // the final 1, is the last document of the job.
    const http_status_t s = libcups().cupsStartDestDocument(http_.get(), dest_.get(), info_.get(), id_, name_.c_str(),
                                                            CUPS_FORMAT_PDF, 0, nullptr, 1);
    if (s != HTTP_STATUS_CONTINUE) return core::make_error(cups_error_text());
    // Set only after the server said to continue, so a write after a failed start tries to start
    // again.
    started_ = true;
  }
  // finish() relies on this: an empty write opens the document and sends nothing.
  if (bytes.empty()) return {};
  if (libcups().cupsWriteRequestData(http_.get(), bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    return core::make_error(cups_error_text());
  }
  return {};
}

core::Result<void> CupsJob::finish() {
  // A job without any written bytes still needs an opened document before it can be closed.
  if (!started_) {
    core::Result<void> s = write({});
    if (!s.ok()) return s;
  }
  const ipp_status_t status = libcups().cupsFinishDestDocument(http_.get(), dest_.get(), info_.get());
  // On failure finished_ stays false, so the destructor still cancels the job.
  if (status > IPP_STATUS_OK_CONFLICTING) return core::make_error(cups_error_text());
  finished_ = true;
  return {};
}

http_t* CupsJob::status_connection() {
  // A failed attempt leaves the pointer null, so the next call tries to connect again.
  if (!status_http_) status_http_ = connect_dest(dest_.get(), by_uri_, timeout_);
  return status_http_.get();
}

core::Result<PrintJobState> CupsJob::state() {
  http_t* http = status_connection();
  if (http == nullptr) return core::make_error(cups_error_text());
  // A scheduler queue carries its address under the first option; the device address is the second
  // choice.
  const char* uri = libcups().cupsGetOption("printer-uri-supported", dest_->num_options, dest_->options);
  if (uri == nullptr) uri = libcups().cupsGetOption("device-uri", dest_->num_options, dest_->options);
  if (uri == nullptr) return core::make_error("the printer has no address");
  const LibCups& cups = libcups();
  ipp_t* request = cups.ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  cups.ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id_);
  cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups.cupsUser());
  // Asking for the one attribute that is read keeps the answer small.
  static const char* const kWanted[] = {"job-state"};
  cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, kWanted);
  char resource[1024];
  std::strncpy(resource, "/", sizeof resource);
  // cupsDoRequest frees the request itself, also on failure, so only the response is deleted
  // below.
  ipp_t* response = cups.cupsDoRequest(http, request, resource);
  ipp_attribute_t* attr = response != nullptr ? cups.ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
  // Zero is no IPP job state (they start at 3), so a missing response or attribute ends in the
  // default branch as an error. The value is read before ippDelete because the attribute belongs
  // to the response.
  const int value = attr != nullptr ? cups.ippGetInteger(attr, 0) : 0;
  cups.ippDelete(response);
  switch (value) {
    case IPP_JSTATE_PENDING:
    // A held job is reported as pending too, since neither has begun to print.
    case IPP_JSTATE_HELD:
      return PrintJobState::Pending;
    case IPP_JSTATE_PROCESSING:
      return PrintJobState::Processing;
    case IPP_JSTATE_STOPPED:
      return PrintJobState::Stopped;
    case IPP_JSTATE_CANCELED:
      return PrintJobState::Canceled;
    case IPP_JSTATE_ABORTED:
      return PrintJobState::Aborted;
    case IPP_JSTATE_COMPLETED:
      return PrintJobState::Completed;
    default:
      return core::make_error(cups_error_text());
  }
}

void CupsJob::cancel() {
  if (cancelled_) return;
  // Set before the attempt, so the request is sent at most once, even if the destructor follows an
  // explicit call. The outcome is not reported.
  cancelled_ = true;
  // finished_ is not asked, so a fully sent job can still be cancelled while it waits or prints.
  if (http_t* http = status_connection()) libcups().cupsCancelDestJob(http, dest_.get(), id_);
}

}  // namespace

core::Status open_print_library() {
  // The first call does the loading; later ones return the remembered result.
  const LibCups& lib = libcups();
  if (!lib.loaded()) return core::make_error(lib.fault);
  return core::ok_status();
}

std::shared_ptr<PrintBackend> cups_print_backend(std::vector<PrinterDestination> by_uri,
                                                 std::chrono::milliseconds request_timeout) {
  // Does not touch libcups: a library that cannot be loaded shows up in the backend's methods.
  return std::make_shared<CupsBackend>(std::move(by_uri), request_timeout);
}

}  // namespace tabloom::platform
