// The dialogs' rows in the view registry: the form dialogs of the
// catalogue, the dialogs with bodies of their own, the data tools and the
// handoffs to the file dialogs and the File view. The application adds them
// as it starts, before any view is opened or any action's label is read.
#pragma once

namespace tabloom::gui {

// Adds the rows once; later calls add nothing.
void add_dialog_views();

}  // namespace tabloom::gui
