// File dialogs through the desktop's dialog helpers.
#include "platform/file_dialog.h"

#include "core/unicode.h"
#include "platform/run_program.h"

namespace tabloom::platform {

namespace {

// Extensions "png" and "jpg" give "*.png *.jpg"; a filter without extensions gives an empty
// string.
std::string dialog_pattern_list(const FileDialogFilter& f) {
  std::string out;
  for (const std::string& e : f.extensions) {
    if (!out.empty()) out += ' ';
    out += "*." + e;
  }
  return out;
}

}  // namespace

std::vector<std::vector<std::string>> file_dialog_commands(const FileDialogRequest& request) {
  // Each option is one element of the vector, so spaces or quotes in a title or label cannot split
  // it into several arguments.
  std::vector<std::string> zenity{"zenity", "--file-selection", "--title=" + request.title};
  if (request.save) {
    zenity.emplace_back("--save");
    zenity.emplace_back("--confirm-overwrite");
    if (!request.initial_name.empty()) zenity.push_back("--filename=" + request.initial_name);
  }
  for (const FileDialogFilter& f : request.filters) {
    zenity.push_back("--file-filter=" + f.label + " | " + dialog_pattern_list(f));
  }
  // Unlike zenity's one option per filter, kdialog gets all filters in a single argument, one per
  // line, such as "Images (*.png *.jpg)".
  std::string kde_filters;
  for (const FileDialogFilter& f : request.filters) {
    if (!kde_filters.empty()) kde_filters += '\n';
    kde_filters += f.label + " (" + dialog_pattern_list(f) + ")";
  }
  // The start location and the filters are told apart by position, so "." fills the place of an
  // empty name; without it the filters would be taken for the location.
  std::vector<std::string> kdialog{"kdialog", "--title", request.title,
                                   request.save ? "--getsavefilename" : "--getopenfilename",
                                   request.initial_name.empty() ? "." : request.initial_name, kde_filters};
  return {std::move(zenity), std::move(kdialog)};
}

std::optional<std::string> file_uri_path(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size() || core::to_ascii_lower(uri.substr(0, kScheme.size())) != kScheme) {
    return std::nullopt;
  }
  std::string_view rest = uri.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && core::to_ascii_lower(host) != "localhost") return std::nullopt;
  rest = rest.substr(slash);
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '?' || c == '#') break;  // a query or fragment is no part of the path
    if (c == '%') {
      // Both digits must lie inside the text, so a URI ending in "%4" is refused before rest[i +
      // 2] is read.
      if (i + 2 >= rest.size()) return std::nullopt;
      const int hi = hex(rest[i + 1]), lo = hex(rest[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // "%41" becomes 4 * 16 + 1 = 65, the letter A. An escaped "%3F" or "%23" stays in the path,
      // since the query and fragment test saw only the percent sign.
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Tested after decoding, so a raw NUL and "%00" are both caught; a C string would end there
    // and name another file.
    if (c == '\0') return std::nullopt;
    path.push_back(c);
  }
  // Checked on the whole path because one character may span several escapes, as in "%C3%A9".
  if (!core::is_valid_utf8(path)) return std::nullopt;
  return path;
}

bool file_dialog_helper_available() {
  // An empty request is enough here, as the program names do not depend on its fields.
  for (const std::vector<std::string>& argv : file_dialog_commands(FileDialogRequest{})) {
    if (program_on_path(argv.front())) return true;
  }
  return false;
}

std::optional<std::string> run_file_dialog(const FileDialogRequest& request) {
  for (const std::vector<std::string>& argv : file_dialog_commands(request)) {
    // A helper that cannot be started is skipped; one that ran and was
    // cancelled ends the choice.
    if (!program_on_path(argv.front())) continue;
    std::optional<ProgramOutput> ran = run_program(argv, false);
    if (!ran || ran->status != 0) return std::nullopt;
    std::optional<std::string> out = std::move(ran->output);
    while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
    if (out->empty() || !core::is_valid_utf8(*out)) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

}  // namespace tabloom::platform
