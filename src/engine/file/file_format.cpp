// The encoder choice for a save path, dispatched through the codec table.
#include "engine/file/file_format.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include "core/json.h"
#include "engine/file/file_io.h"
#include "io/codecs.h"
#include "model/workbook.h"
#include "platform/confined_open.h"

namespace tabloom::engine {

namespace {

using io::FileFormat;
using io::FormatCodecs;

constexpr std::size_t kCsvOutputLimit = 536'870'912;
constexpr std::size_t kHtmlOutputLimit = 268'435'456;
constexpr std::size_t kHtmlMergedCellLimit = 250'000;

CommandError save_not_available(std::string_view path, FileFormat format) {
  return CommandError::failed(io::format_message_name(path) + ": saving " + std::string(io::format_words(format)) +
                              " is not available in this build");
}

CommandResult<std::string> from_encoder(core::Result<std::string> encoded) {
  if (!encoded.ok()) return CommandError::failed(encoded.error());
  return std::move(encoded).value();
}

// A file of no sheet would be an empty file or a package that opens as
// nothing: such a save is refused rather than reported as written.
CommandError no_sheet(std::string_view path) {
  return CommandError::failed(io::format_message_name(path) + ": the workbook has no sheet to save; nothing was written");
}

CommandResult<std::string> delimited(const model::Workbook& workbook, std::string_view path, FileFormat format,
                                     std::uint8_t delimiter) {
  const FormatCodecs& codecs = io::format_codecs();
  if (codecs.write_delimited_text == nullptr) return save_not_available(path, format);
  return from_encoder(codecs.write_delimited_text(workbook, workbook.active_sheet, delimiter, kCsvOutputLimit));
}

// Hands a writer's chunks to an open file, keeping the first error number.
class DescriptorSink final : public core::json::Sink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  bool write(std::string_view bytes) override {
    error_ = platform::write_all_to(fd_, bytes);
    if (error_ == 0) written_ += bytes.size();
    return error_ == 0;
  }
  int error() const { return error_; }
  std::uint64_t written() const { return written_; }

 private:
  int fd_;
  int error_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace

bool streams_save(FileFormat format) {
  const FormatCodecs& codecs = io::format_codecs();
  return (format == FileFormat::Json && codecs.write_json_to != nullptr) ||
         (format == FileFormat::Xlsx && codecs.write_xlsx_to != nullptr);
}

CommandResult<StreamedSave> save_streamed(const model::Workbook& workbook, std::string_view path, FileFormat format,
                                          const std::optional<std::filesystem::path>& expected,
                                          std::vector<std::string>* warnings) {
  const FormatCodecs& codecs = io::format_codecs();
  if (!streams_save(format)) return save_not_available(path, format);
  if (workbook.sheets.empty()) return no_sheet(path);
  std::optional<std::string> writer_error;
  std::uint64_t written = 0;
  auto write_content = [&](int fd) {
    DescriptorSink sink(fd);
    const core::Status status =
        format == FileFormat::Json
            ? codecs.write_json_to(workbook, sink)
            : codecs.write_xlsx_to(workbook, io::package_kind_for_path(path), sink, warnings);
    written = sink.written();
    if (sink.error() != 0) return sink.error();
    if (status.ok()) return 0;
    // Not the file's fault: the save fails with the writer's own text.
    writer_error = status.error();
    return EIO;
  };
  CommandResult<std::filesystem::path> saved = save_workbook_file_with(path, write_content, expected);
  if (writer_error) return CommandError::failed(*writer_error);
  if (!saved.ok()) return std::move(saved).take_error();
  return StreamedSave{std::move(saved).value(), written};
}

CommandResult<std::string> save_format_for_path(const model::Workbook& workbook, std::string_view path,
                                                std::vector<std::string>* warnings) {
  const std::optional<FileFormat> format = io::file_format_for_extension(path);
  const io::CodecRow* row = format ? nullptr : io::codec_row_for_path(path);
  if (row != nullptr && row->write != nullptr) {
    if (workbook.sheets.empty()) return no_sheet(path);
    return from_encoder(row->write(workbook, warnings));
  }
  if (!format) {
    return CommandError::failed(io::format_message_name(path) +
                                ": unknown file format. Save as " + io::savable_extensions_text() + ".");
  }
  return check_save_format(workbook, path, *format, warnings);
}

CommandResult<std::string> check_save_format(const model::Workbook& workbook, std::string_view path,
                                             FileFormat format, std::vector<std::string>* warnings) {
  const FormatCodecs& codecs = io::format_codecs();
  switch (format) {
    case FileFormat::Xls:
      return CommandError::failed(
          "97-2003 (.xls) is supported for import only. Save as .xlsx or another supported export format.");
    case FileFormat::Xlsb:
      return CommandError::failed(
          "XLSB is supported for data import only. Save as .xlsx or another supported export format.");
    case FileFormat::Ods:
      return CommandError::failed(
          "ODS is supported for data import only. Save as .xlsx or another supported export format.");
    default:
      break;
  }
  // Every written format holds a sheet; the text and page formats hold the
  // active one.
  const bool one_sheet = format == FileFormat::Csv || format == FileFormat::Tsv || format == FileFormat::Html;
  if (workbook.sheets.empty() || (one_sheet && workbook.active() == nullptr)) return no_sheet(path);
  switch (format) {
    case FileFormat::Csv:
      return delimited(workbook, path, format, workbook.csv_delimiter.value_or(','));
    case FileFormat::Tsv:
      return delimited(workbook, path, format, '\t');
    case FileFormat::Json:
      if (codecs.write_json == nullptr) return save_not_available(path, format);
      return from_encoder(codecs.write_json(workbook));
    case FileFormat::Html:
      if (codecs.export_html == nullptr) return save_not_available(path, format);
      return from_encoder(codecs.export_html(workbook, kHtmlOutputLimit, kHtmlMergedCellLimit));
    default:
      break;
  }
  if (codecs.write_xlsx == nullptr) return save_not_available(path, FileFormat::Xlsx);
  return from_encoder(codecs.write_xlsx(workbook, io::package_kind_for_path(path), warnings));
}

CommandResult<std::string> workbook_bytes_for_path(const model::Workbook& workbook, std::string_view path,
                                                   std::vector<std::string>* warnings) {
  core::Result<std::filesystem::path> dest = resolve_destination_path(path);
  if (!dest.ok()) return CommandError::failed(std::string(path) + ": " + dest.error());
  return save_format_for_path(workbook, dest->string(), warnings);
}

}  // namespace tabloom::engine
