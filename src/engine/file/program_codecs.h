// The codec table the programs install at start-up: io's built-in formats
// and the rows the engine adds (the PDF export).
#pragma once

#include "io/codecs.h"

namespace tabloom::engine {

const io::FormatCodecs& program_format_codecs();

// io::set_format_codecs(program_format_codecs()).
void install_program_codecs();

}  // namespace tabloom::engine
