// A password-protected workbook opened with its password has no path: a
// plain save asks the user for a destination, so it is written without
// its password only where the user names a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/document.h"
#include "engine/engine.h"
#include "file_cmd_test_util.h"
#include "io/format.h"

#ifndef YXO_SHARED_FIXTURES_DIR
#define YXO_SHARED_FIXTURES_DIR YXO_FIXTURES_DIR "/../../../shared/fixtures/workbooks"
#endif

namespace tabloom::engine {
namespace encrypted_save_test {
namespace {

namespace fs = std::filesystem;
using core::json::JsonValue;
using file_test_util::run;

TEST(EncryptedSave, ADecryptedWorkbookIsSavedOnlyWhereTheUserSays) {
  const fs::path book = fs::path(YXO_SHARED_FIXTURES_DIR) / "pass_protected.xlsx";
  if (!fs::exists(book)) GTEST_SKIP() << "the shared fixture pass_protected.xlsx is not on this machine";
  std::string templ = (fs::temp_directory_path() / "yxo-encrypted-XXXXXX").string();
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  const fs::path dir = fs::canonical(templ);
  fs::copy_file(book, dir / "locked.xlsx");

  Engine engine;
  JsonValue open = JsonValue::object();
  open.set("path", JsonValue((dir / "locked.xlsx").string()));
  open.set("password", JsonValue("123"));
  const std::string opened = run(engine, "file.open", open);
  ASSERT_EQ(opened.substr(0, 10), R"({"index":0)") << opened;
  EXPECT_EQ(engine.active_document()->path, std::nullopt);
  engine.take_host_requests();

  // Save without a destination: the host is asked; the locked file is untouched.
  const std::uintmax_t size = fs::file_size(dir / "locked.xlsx");
  EXPECT_EQ(run(engine, "file.save"), "null");
  std::vector<HostRequest> asked = engine.take_host_requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].name, "saveAs");
  EXPECT_EQ(fs::file_size(dir / "locked.xlsx"), size);

  // The file the user names gets the workbook without its password.
  JsonValue save = JsonValue::object();
  save.set("path", JsonValue((dir / "open.xlsx").string()));
  ASSERT_EQ(run(engine, "file.save", save).substr(0, 9), R"({"bytes":)");
  std::ifstream in(dir / "open.xlsx", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(io::detect_workbook_format(bytes.str()), io::WorkbookFormat::Xlsx);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace encrypted_save_test
}  // namespace tabloom::engine
