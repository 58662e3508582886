// The view registry as the program has it once started: the dialogs' rows
// beside the panes of views/, for the tests that read the registry, open
// views or label actions without building an application.
#include <gtest/gtest.h>

#include "gui/dialogs/internal/dialog_views.h"

namespace {

class DialogViewsAdded final : public ::testing::Environment {
 public:
  void SetUp() override { tabloom::gui::add_dialog_views(); }
};

}  // namespace

::testing::Environment* const dialog_views_added = ::testing::AddGlobalTestEnvironment(new DialogViewsAdded);
