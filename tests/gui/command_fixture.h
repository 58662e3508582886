// A test fixture over a window-less application object that sets up
// workbooks through the engine's commands.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "app_harness.h"
#include "engine/executor.h"

namespace tabloom::gui::test {

class CommandFixture : public ::testing::Test {
 protected:
  // Runs an engine command directly (not through the interface's router).
  void run(std::string_view id, std::string_view params) {
    core::Result<core::json::JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
    ASSERT_TRUE(r.ok()) << id << ": " << r.error();
  }

  Harness h;
};

}  // namespace tabloom::gui::test
