// When the CUPS backend opens libcups: not when a backend is made (the
// desktop program makes one at its start), but on the backend's first call
// or when it is asked to ahead of that.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "platform/print_backend.h"

namespace tabloom::platform {
namespace {

bool libcups_loaded() {
  void* handle = ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  ::dlclose(handle);  // only the reference NOLOAD took
  return true;
}

bool libcups_installed() {
  void* handle = ::dlopen("libcups.so.2", RTLD_LAZY);
  if (handle == nullptr) return false;
  ::dlclose(handle);
  return true;
}

struct OpeningCase {
  const char* name;
  // What opens the library, given a backend made before.
  std::function<void(PrintBackend&)> open;
};

void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

class PrintLibraryOpening : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(PrintLibraryOpening, MakingABackendLeavesTheLibraryClosedUntilItIsOpened) {
  if (libcups_loaded()) GTEST_SKIP() << "an earlier test of this process opened libcups";
  std::shared_ptr<PrintBackend> backend = cups_print_backend({}, std::chrono::milliseconds(500));
  ASSERT_NE(backend, nullptr);
  EXPECT_FALSE(libcups_loaded()) << "making the backend opened the library";
  GetParam().open(*backend);
  const bool loaded = libcups_loaded();
  // Asked afterwards: looking for the library loads it where it is installed.
  EXPECT_EQ(loaded, libcups_installed());
}

INSTANTIATE_TEST_SUITE_P(
    Openers, PrintLibraryOpening,
    ::testing::Values(
        OpeningCase{"TheBackendsFirstCall", [](PrintBackend& b) { (void)b.default_printer_name(); }},
        OpeningCase{"OpeningItAhead", [](PrintBackend&) { (void)open_print_library(); }},
        OpeningCase{"OpeningItAheadOnAWorkerWhileAPrinterListIsAskedFor",
                    [](PrintBackend& b) {
                      std::thread ahead([] { (void)open_print_library(); });
                      (void)b.enumerate();
                      ahead.join();
                    }}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

TEST(PrintLibrary, OpeningItAgainSaysTheSame) {
  const core::Status first = open_print_library();
  const core::Status again = open_print_library();
  EXPECT_EQ(first.ok(), again.ok());
  EXPECT_EQ(first.ok(), libcups_installed());
  if (!first.ok()) {
    EXPECT_EQ(first.error(), again.error());
    EXPECT_NE(first.error().find("libcups"), std::string::npos) << first.error();
  }
}

}  // namespace
}  // namespace tabloom::platform
