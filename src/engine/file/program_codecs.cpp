// The program's codec table: the built-in rows, then the PDF export's.
#include "engine/file/program_codecs.h"

#include "engine/print/pdf_codec.h"
#include "io/builtin_codecs.h"

namespace tabloom::engine {

namespace {

io::FormatCodecs make_program_codecs() {
  io::FormatCodecs codecs = io::builtin_format_codecs();
  codecs.rows.push_back(print::pdf_codec_row());
  return codecs;
}

}  // namespace

const io::FormatCodecs& program_format_codecs() {
  static const io::FormatCodecs codecs = make_program_codecs();
  return codecs;
}

void install_program_codecs() { io::set_format_codecs(program_format_codecs()); }

}  // namespace tabloom::engine
