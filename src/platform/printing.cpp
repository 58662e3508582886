// Printing through CUPS's command-line programs.
#include "platform/printing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/run_program.h"

namespace tabloom::platform {

namespace {

// The first line of a program's output, for a message.
std::string printing_first_line(std::string_view text) {
  // Without a newline, end is npos and substr takes the whole text.
  const std::size_t end = text.find('\n');
  return std::string(text.substr(0, end));
}

// A private temporary file holding the bytes; removed by its owner.
class PrintTempFile {
 public:
  // Creates the file and writes the bytes at once; ok() tells whether all of them arrived, and
  // must be checked before path() is used.
  explicit PrintTempFile(const std::string& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "yxo-print-XXXXXX.pdf").string();
    // The 4 is the length of ".pdf", which stays behind the replaced X characters. The call writes
    // the real name into pattern.
    const int fd = ::mkstemps(pattern.data(), 4);  // 0600
    if (fd < 0) return;
    std::size_t written = 0;
    // One write may take fewer bytes than offered, so the loop goes on from where the last one
    // stopped.
    while (written < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Set even after a short write, so that the destructor removes the partial file. When no file
    // could be created the path stays empty and nothing is unlinked.
    path_ = pattern;
    complete_ = written == bytes.size();
  }
  ~PrintTempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  // A copy would hold the same path and delete the file while the other object still uses it.
  PrintTempFile(const PrintTempFile&) = delete;
  PrintTempFile& operator=(const PrintTempFile&) = delete;
  bool ok() const { return complete_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool complete_ = false;
};

}  // namespace

// Builds the argument list with the program name first. Two collated copies with no other choice
// give: lp -t NAME -n 2 -o collate=true -- FILE.
std::vector<std::string> lp_arguments(const PrintOptions& options, const std::string& file) {
  std::vector<std::string> a{"lp", "-t", options.document_name, "-n", std::to_string(options.copies)};
  if (options.printer) {
    a.emplace_back("-d");
    a.push_back(*options.printer);
  }
  a.emplace_back("-o");
  a.emplace_back(options.collate ? "collate=true" : "collate=false");
  if (options.fit_to_page) {
    a.emplace_back("-o");
    a.emplace_back("fit-to-page");
  }
  if (options.grayscale) {
    a.emplace_back("-o");
    a.emplace_back("print-color-mode=monochrome");
  }
  if (options.sides) {
    a.emplace_back("-o");
    a.push_back("sides=" + *options.sides);
  }
  // Ends the options, so a file name that starts with a dash is still read as a file.
  a.emplace_back("--");
  a.push_back(file);
  return a;
}

// Picks out two kinds of line and ignores the rest. "printer Office is idle." yields the name
// "Office", the text up to the next space.
std::vector<PrinterInfo> parse_lpstat(std::string_view output) {
  std::vector<PrinterInfo> printers;
  std::string default_name;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    // The last line may lack its newline; the rest then becomes empty and ends the loop.
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    constexpr std::string_view kPrinter = "printer ";
    constexpr std::string_view kDefault = "system default destination: ";
    if (line.starts_with(kPrinter)) {
      line.remove_prefix(kPrinter.size());
      printers.push_back({std::string(line.substr(0, line.find(' '))), false});
    } else if (line.starts_with(kDefault)) {
      default_name = std::string(line.substr(kDefault.size()));
    }
  }
  // Marked after the loop because the default's line may come after the printers' lines.
  for (PrinterInfo& p : printers) p.is_default = p.name == default_name;
  return printers;
}

// Returns the first line lp printed on success. The spooler is looked for before the document is
// written to disk.
core::Result<std::string> print_pdf_file(const std::string& pdf, const PrintOptions& options) {
  if (!program_on_path("lp")) return core::make_error("No print spooler is installed (CUPS's lp was not found).");
  // Lives until the function returns, so the file is still there while lp runs and is removed on
  // each way out.
  const PrintTempFile file(pdf);
  if (!file.ok()) return core::make_error("The print file could not be written.");
  const std::optional<ProgramOutput> ran = run_program(lp_arguments(options, file.path()), true);
  if (!ran) return core::make_error("The print spooler could not be started.");
  if (ran->status != 0) {
    return core::make_error("The printer did not accept the job: " + printing_first_line(ran->output));
  }
  return printing_first_line(ran->output);
}

// A missing or unstartable lpstat gives an empty list, just as a system without printers does.
std::vector<PrinterInfo> list_printers() {
  if (!program_on_path("lpstat")) return {};
  const std::optional<ProgramOutput> ran = run_program({"lpstat", "-p", "-d"}, false);
  if (!ran) return {};
  return parse_lpstat(ran->output);
}

}  // namespace tabloom::platform
