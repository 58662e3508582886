// The Comments pane's row: opening it asks the engine to show comments,
// which is what keeps the pane up. Its id is "commentsPane"; "comments"
// is the dialog that lists the active sheet's comments as JSON.
#include "gui/views/comments/comments.h"

#include "gui/app/internal/app.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

namespace {

core::Status open_comments(GuiApp& app, const ViewRow&, const core::json::JsonValue&) {
  app.panes.open_pane.reset();
  core::json::JsonValue on = core::json::JsonValue::object();
  on.set("on", true);
  app.execute_and_report("review.showComments", std::move(on));
  return core::ok_status();
}

}  // namespace

const ViewRow& comments_pane_view() {
  static const ViewRow row{.id = "commentsPane",
                           .kind = ViewKind::Pane,
                           .title = "Comments",
                           .pane = "comments",
                           .open = open_comments};
  return row;
}

}  // namespace tabloom::gui
