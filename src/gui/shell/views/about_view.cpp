// The About dialog's body: the product, its version and its notices.
#include <imgui.h>

#include "gui/dialogs/about/internal/state.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"

namespace tabloom::gui {

// Draws the About text from fixed strings and the constants kAboutVersion and kAboutPublisher. The
// frame parameter is unnamed because no dialog state is read or changed here. Product and
// publisher names go through ui::as_is, while the sentences go through ui::tr.
void draw_about_dialog(DialogFrame&) {
  strong_text(ui::as_is("YXO Sheets", ui::AsIs::Product));
  // The version fills the named {version} slot, so the placeholder and the argument key must stay
  // the same.
  ui::label(ui::tr_args("Version {version}", {{"version", std::string(kAboutVersion)}}));
  vertical_gap(4);
  ui::label(ui::as_is(std::string(kAboutPublisher), ui::AsIs::Name));
  ui::label_wrapped(ui::tr("A desktop spreadsheet for the YXO office applications."), 0.0f);
  ui::label_wrapped(ui::tr("Development preview. VBA projects are preserved; selected procedures can run only in a "
                           "limited, explicitly opted-in subset."),
                    0.0f);
  ui::label_wrapped(ui::tr("Open-source licenses and required notices are included with this application."), 0.0f);
}

}  // namespace tabloom::gui
