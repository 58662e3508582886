// The dialogs' rows, added to the view registry once.
#include "gui/dialogs/internal/dialog_views.h"

#include <mutex>
#include <vector>

#include "gui/dialogs/catalogue/internal/catalogue.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/handoffs/handoffs.h"
#include "gui/dialogs/internal/dedicated.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

// Collects the four groups of dialog rows and adds them to the view registry group by group, once
// per process, however often or from however many threads it is called.
void add_dialog_views() {
  static std::once_flag added;
  std::call_once(added, [] {
    for (const std::vector<ViewRow>& group :
         {catalogue_views(), dedicated_dialog_views(), data_tool_dialog_views(), handoff_views()}) {
      add_views(group);
    }
  });
}

}  // namespace tabloom::gui
