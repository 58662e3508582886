// The PDF export as a codec row: saving under a ".pdf" name and the
// command-line conversion write the active sheet's pages through it.
#pragma once

#include "io/codecs.h"

namespace tabloom::engine::print {

// {format "pdf", extension pdf, a paged writer over export_pdf}; no reader.
io::CodecRow pdf_codec_row();

}  // namespace tabloom::engine::print
