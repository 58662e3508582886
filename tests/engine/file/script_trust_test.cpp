// A workbook's stored scripts open untrusted, and no automation client can
// trust them: not through an open parameter, not through the trust gate.
#include "engine/file/internal/script_trust.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../engine_test_util.h"
#include "engine/automation.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/file/internal/json_store.h"
#include "file_cmd_test_util.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace script_trust_test {
namespace {

namespace fs = std::filesystem;
using core::json::JsonValue;
using file_test_util::run;
using test_util::js;

// Both tests open the same scripts.json, a workbook holding one stored script, and differ only in
// whether an automation policy is installed on the engine. The directory is made anew for each
// test and removed after it.
class ScriptTrustTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "yxo-trust-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    // Resolves symbolic links in the temporary path, so the directory handed to the policy and the
    // path of the opened file are spelled alike.
    dir_ = fs::canonical(templ);
    model::Workbook wb;
    write_json_store(wb, kScriptsStore, js(R"({"Tidy": {"commands": []}})"));
    std::ofstream(dir_ / "scripts.json", std::ios::binary) << wb.to_json_bytes();
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  JsonValue open_params() const {
    JsonValue p = JsonValue::object();
    p.set("path", JsonValue((dir_ / "scripts.json").string()));
    return p;
  }
  fs::path dir_;
};

TEST_F(ScriptTrustTest, AnAutomationSessionCannotTrustScripts) {
  Engine engine;
  // Built from the test's own directory, so the plain open further down names a file inside it and
  // succeeds.
  core::Result<AutomationPolicy> policy = AutomationPolicy::make(std::nullopt, dir_.string(), std::nullopt);
  ASSERT_TRUE(policy.ok()) << policy.error();
  install_automation_policy(engine, std::make_shared<AutomationPolicy>(std::move(policy).value()));

  JsonValue asking = open_params();
  asking.set("trusted", JsonValue(true));
  // rfind with position 0 matches only at the start, so a result of 0 means the reply begins with
  // this text, whatever follows.
  EXPECT_EQ(run(engine, "file.open", asking)
                .rfind("invalid parameters for `file.open`: unknown parameter `trusted`", 0),
            0u);
  EXPECT_TRUE(engine.documents().empty());
  // An ASSERT, because the next line indexes the first document.
  ASSERT_EQ(run(engine, "file.open", open_params()).substr(0, 10), R"({"index":0)");
  EXPECT_FALSE(engine.documents()[0].scripts_trusted);

  CommandStatus granted = grant_script_trust(engine, 0);
  ASSERT_FALSE(granted.ok());
  EXPECT_EQ(granted.error().text(), kTrustNeedsUser);
  // Read again after the refusal: an error alone would not show that the flag stayed off.
  EXPECT_FALSE(engine.documents()[0].scripts_trusted);
}

TEST_F(ScriptTrustTest, TheUserOutsideAutomationCanTrustThem) {
  Engine engine;
  ASSERT_EQ(run(engine, "file.open", open_params()).substr(0, 10), R"({"index":0)");
  EXPECT_FALSE(engine.documents()[0].scripts_trusted);
  // One document is open, at index 0, so index 1 is already out of range.
  EXPECT_EQ(grant_script_trust(engine, 1).error().text(), "no such window");
  ASSERT_TRUE(grant_script_trust(engine, 0).ok());
  EXPECT_TRUE(engine.documents()[0].scripts_trusted);
}

}  // namespace
}  // namespace script_trust_test
}  // namespace tabloom::engine
