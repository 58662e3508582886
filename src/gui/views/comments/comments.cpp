// The Comments pane's row: opening it asks the engine to show comments,
// which is what keeps the pane up. Its id is "commentsPane"; "comments"
// is the dialog that lists the active sheet's comments as JSON.
#include "gui/views/comments/comments.h"

#include "gui/internal/app_commands.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

namespace {

core::Status open_comments(const DialogContext& ctx, const ViewRow&, const core::json::JsonValue&) {
  ctx.commands.show_pane(std::nullopt);
  core::json::JsonValue on = core::json::JsonValue::object();
  on.set("on", true);
  ctx.commands.execute_and_report("review.showComments", std::move(on));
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
