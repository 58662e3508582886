// The desktop program's entry: everything else is in the gui library.
#include "gui/start/launch.h"

int main(int argc, char** argv) { return tabloom::gui::app_main(argc, argv); }
