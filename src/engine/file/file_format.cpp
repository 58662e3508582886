// The encoder choice for a save path: the codec row its extension names.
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

CommandError save_not_available(std::string_view path, const io::CodecRow& row) {
  return CommandError::failed(io::format_message_name(path) + ": saving " + std::string(row.words) +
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

// The refusals every save of the row makes before its writer runs.
CommandStatus check_savable(const model::Workbook& workbook, std::string_view path, const io::CodecRow& row) {
  if (!row.save_refusal.empty()) return CommandError::failed(std::string(row.save_refusal));
  // Every written format holds a sheet; the text and page formats hold the
  // active one.
  if (workbook.sheets.empty() || (row.one_sheet && workbook.active() == nullptr)) return no_sheet(path);
  return CommandOk{};
}

io::WriteOptions write_options(std::string_view path, std::vector<std::string>* warnings) {
  io::WriteOptions options;
  options.package = io::package_kind_for_path(path);
  options.warnings = warnings;
  return options;
}

CommandResult<std::string> encode(const model::Workbook& workbook, std::string_view path, const io::CodecRow& row,
                                  const io::WriteOptions& options) {
  YXO_CMD_TRY(check_savable(workbook, path, row));
  if (row.write == nullptr) return save_not_available(path, row);
  return from_encoder(row.write(workbook, options));
}

}  // namespace

bool streams_save(const io::CodecRow& row) { return row.write_to != nullptr; }

CommandResult<StreamedSave> save_streamed(const model::Workbook& workbook, std::string_view path,
                                          const io::CodecRow& row,
                                          const std::optional<std::filesystem::path>& expected,
                                          std::vector<std::string>* warnings) {
  if (!streams_save(row)) return save_not_available(path, row);
  YXO_CMD_TRY(check_savable(workbook, path, row));
  const io::WriteOptions options = write_options(path, warnings);
  std::optional<std::string> writer_error;
  std::uint64_t written = 0;
  auto write_content = [&](int fd) {
    DescriptorSink sink(fd);
    const core::Status status = row.write_to(workbook, options, sink);
    written = sink.written();
    if (sink.error() != 0) return sink.error();
    if (status.ok()) return 0;
    // Not the file's fault: the save fails with the writer's own text.
    writer_error = status.error();
    return EIO;
  };
  std::vector<std::string> notes;
  CommandResult<std::filesystem::path> saved = save_workbook_file_with(path, write_content, expected, &notes);
  if (writer_error) return CommandError::failed(*writer_error);
  if (!saved.ok()) return std::move(saved).take_error();
  return StreamedSave{std::move(saved).value(), written, std::move(notes)};
}

CommandResult<std::string> save_format_for_path(const model::Workbook& workbook, std::string_view path,
                                                std::vector<std::string>* warnings) {
  const io::CodecRow* row = io::codec_row_for_path(path);
  // A paged document is an export of pages (write_paged_file), not a form
  // of the workbook.
  if (row == nullptr || row->paged) {
    return CommandError::failed(io::format_message_name(path) +
                                ": unknown file format. Save as " + io::savable_extensions_text() + ".");
  }
  return check_save_format(workbook, path, *row, warnings);
}

CommandResult<std::string> check_save_format(const model::Workbook& workbook, std::string_view path,
                                             const io::CodecRow& row, std::vector<std::string>* warnings) {
  return encode(workbook, path, row, write_options(path, warnings));
}

CommandResult<WrittenPages> write_paged_file(const model::Workbook& workbook, std::string_view path,
                                             const io::CodecRow& row, std::string_view document_name,
                                             std::string_view document_path) {
  WrittenPages written;
  io::WriteOptions options = write_options(path, &written.warnings);
  options.pages = &written.pages;
  options.document_name = document_name;
  options.document_path = document_path;
  YXO_CMD_ASSIGN_OR_RETURN(std::string bytes, encode(workbook, path, row, options));
  YXO_CMD_TRY(write_export_file(path, bytes, &written.notes));
  written.bytes = bytes.size();
  return written;
}

CommandResult<std::string> workbook_bytes_for_path(const model::Workbook& workbook, std::string_view path,
                                                   std::vector<std::string>* warnings) {
  core::Result<std::filesystem::path> dest = resolve_destination_path(path);
  if (!dest.ok()) return CommandError::failed(std::string(path) + ": " + dest.error());
  return save_format_for_path(workbook, dest->string(), warnings);
}

}  // namespace tabloom::engine
