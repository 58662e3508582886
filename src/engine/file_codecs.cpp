// The format table this build ships, and its per-thread test override. The
// JSON workbook form is read and written by the file layer itself and needs
// no entry; the other formats are recognised but their libraries are not
// part of this build yet, so their entries are empty.
#include "engine/file_codecs.h"

namespace tabloom::engine {

namespace {

thread_local const FormatCodecs* t_override = nullptr;

}  // namespace

const FormatCodecs& built_in_format_codecs() {
  static const FormatCodecs codecs{};
  return codecs;
}

const FormatCodecs& format_codecs() { return t_override != nullptr ? *t_override : built_in_format_codecs(); }

ScopedFormatCodecsOverride::ScopedFormatCodecsOverride(const FormatCodecs& codecs) : previous_(t_override) {
  t_override = &codecs;
}

ScopedFormatCodecsOverride::~ScopedFormatCodecsOverride() { t_override = previous_; }

std::string_view format_words(FileFormat format) {
  switch (format) {
    case FileFormat::Xlsx:
      return "OOXML workbooks";
    case FileFormat::Xls:
      return "97-2003 (.xls) workbooks";
    case FileFormat::Xlsb:
      return "XLSB workbooks";
    case FileFormat::Ods:
      return "ODS spreadsheets";
    case FileFormat::Csv:
      return "CSV files";
    case FileFormat::Tsv:
      return "tab-separated text files";
    case FileFormat::Json:
      return "JSON workbooks";
    case FileFormat::Html:
      return "web pages";
  }
  return "this format";
}

}  // namespace tabloom::engine
