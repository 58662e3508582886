// The format table this build ships, and the one call a program makes at
// start-up to put it in force.
#pragma once

#include "io/codecs.h"

namespace tabloom::io {

// Every codec built into the io library; formats whose libraries are not
// part of this build keep empty entries.
const FormatCodecs& builtin_format_codecs();

// set_format_codecs(builtin_format_codecs()).
void install_builtin_codecs();

}  // namespace tabloom::io
