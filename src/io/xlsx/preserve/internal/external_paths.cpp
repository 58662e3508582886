// Splitting file paths into folders, rebasing relative link targets onto a
// new folder, and the percent escapes of relationship targets.
#include "io/xlsx/preserve/internal/external_paths.h"

#include <algorithm>
#include <memory>

#include "core/ascii.h"
#include "core/unicode.h"
#include "io/xlsx/preserve/internal/passthrough.h"
#include "package/xml/utf8.h"

namespace tabloom::io::xlsx {

namespace {

// Rewrites the relative targets of external links so that they name the same files after a
// workbook is saved into another folder. The old and new file paths are each split into a root and
// folder names; a target is then resolved against the old folder and expressed again from the new
// one, as a relative path when the roots match and as a file URI otherwise. Resolving works on
// decoded names, while relative results use the escaped spelling. An empty result means that the
// target, or the whole workbook, stays as it is.
bool is_path_separator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

// The length of a Windows prefix: "X:" or "\\server\share".
std::size_t windows_prefix_length(std::string_view path) {
  if (path.size() >= 2 && core::is_ascii_letter(path[0]) && path[1] == ':') return 2;
  // A share counts only when both server and share names are present: "\\srv\share\a" gives 11,
  // the length of "\\srv\share", while "\\srv" and "\\srv\" give 0.
  if (path.size() >= 2 && is_path_separator(path[0], PathStyle::Windows) &&
      is_path_separator(path[1], PathStyle::Windows)) {
    std::size_t at = 2;
    for (int part = 0; part < 2; ++part) {
      const std::size_t start = at;
      while (at < path.size() && !is_path_separator(path[at], PathStyle::Windows)) ++at;
      if (at == start) return 0;
      if (part == 0) {
        if (at == path.size()) return 0;
        ++at;
      }
    }
    return at;
  }
  return 0;
}

int percent_hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One path step in two spellings: `plain` is decoded, for comparing with folder names and for file
// URIs, and `written` is the escaped text that goes into a relative target.
struct TargetEntry {
  std::string plain;
  std::string written;
};

}  // namespace

std::optional<PathFolder> folder_components(std::string_view path, PathStyle style) {
  PathFolder folder;
  std::size_t at = style == PathStyle::Windows ? windows_prefix_length(path) : 0;
  folder.root = std::string(path.substr(0, at));
  if (at < path.size() && is_path_separator(path[at], style)) {
    // Either slash is stored as the style's own one, so "C:/" and "C:\" yield equal roots. A path
    // such as "C:book.xlsx" keeps the root "C:", which differs from "C:\".
    folder.root += style == PathStyle::Windows ? '\\' : '/';
    ++at;
  }
  std::vector<std::string_view> components;
  while (at < path.size()) {
    std::size_t end = at;
    while (end < path.size() && !is_path_separator(path[end], style)) ++end;
    if (end > at) components.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  if (components.empty()) return std::nullopt;
  // The last component is the file itself and goes before dots are resolved:
  // "C:\data\..\x\book.xlsx" becomes root "C:\" with the single folder "x".
  components.pop_back();
  for (std::string_view c : components) {
    if (c == ".") continue;
    if (c == "..") {
      if (!folder.names.empty()) folder.names.pop_back();
      continue;
    }
    folder.names.emplace_back(c);
  }
  return folder;
}

bool is_relative_target(std::string_view target) {
  if (target.empty() || target[0] == '/' || target[0] == '\\') return false;
  const std::size_t colon = target.find(':');
  if (colon == std::string_view::npos || colon == 0 || !core::is_ascii_letter(target[0])) return true;
  // Text before the colon counts as a scheme only if all its characters are allowed in one:
  // "C:\a.xlsx" is not relative, but "my file:1.xlsx" is, because of the space.
  const bool scheme =
      std::all_of(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return core::is_ascii_letter(c) || core::is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
      });
  return !scheme;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An incomplete or non-hexadecimal escape is copied literally. Decoded output is not scanned
    // again, so "%2541" becomes "%41" and not "A".
    if (text[i] == '%' && i + 2 < text.size() && percent_hex_value(text[i + 1]) >= 0 &&
        percent_hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(percent_hex_value(text[i + 1]) * 16 + percent_hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  // One bad sequence discards the decoding of the whole text, so "a%20%FF" comes back with its
  // "%20" intact.
  if (package::find_invalid_utf8(out) != std::string::npos) return std::string(text);
  return out;
}

std::string percent_encode_path(std::string_view text) {
  static constexpr std::string_view kKept = "-._~!$&'()+,;=@";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of multi-byte UTF-8 characters pass through unescaped. A slash or percent sign is
    // escaped, so this takes a single path segment and not a whole path.
    if (byte >= 0x80 || core::is_ascii_letter(c) || core::is_ascii_digit(c) ||
        kKept.find(c) != std::string_view::npos) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

// With the old folder /a/b, the new folder /a/d/e and the target "../c/x.xlsx", the entries become
// a, c, x.xlsx. Only "a" is shared, so two steps up lead to "../../c/x.xlsx".
std::optional<std::string> rebase_external_path(std::string_view target, const PathFolder& old_folder,
                                                const PathFolder& new_folder) {
  if (!is_relative_target(target)) return std::nullopt;
  std::vector<TargetEntry> entries;
  for (const std::string& name : old_folder.names) entries.push_back({name, percent_encode_path(name)});
  std::size_t at = 0;
  while (at <= target.size()) {
    std::size_t end = target.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = target.size();
    const std::string_view segment = target.substr(at, end - at);
    at = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // The target climbs above the old root, so no file can be named and the caller keeps it
      // unchanged.
      if (entries.empty()) return std::nullopt;
      entries.pop_back();
      continue;
    }
    entries.push_back({percent_decode(segment), std::string(segment)});
  }
  if (entries.empty()) return std::nullopt;
  std::string out;
  if (core::equals_ascii_ci(old_folder.root, new_folder.root)) {
    std::size_t common = 0;
    // The last entry is never matched as a folder, so the result always names something: old
    // folder /a, target "b" and new folder /a/b give "../b".
    while (common + 1 < entries.size() && common < new_folder.names.size() &&
           entries[common].plain == new_folder.names[common]) {
      ++common;
    }
    for (std::size_t i = common; i < new_folder.names.size(); ++i) out += "../";
    for (std::size_t i = common; i < entries.size(); ++i) {
      if (i > common) out += '/';
      out += entries[i].written;
    }
    return out;
  }
  const char separator = old_folder.root.find('\\') != std::string::npos ? '\\' : '/';
  // A root that is itself a slash already gives the URI's third slash.
  out = old_folder.root.starts_with('/') ? "file://" : "file:///";
  out += old_folder.root;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += separator;
    out += entries[i].plain;
  }
  return out;
}

std::optional<model::Workbook> rebase_external_link_paths(const model::Workbook& workbook,
                                                          const std::filesystem::path& destination,
                                                          PathStyle style) {
  const Passthrough* kept = passthrough_of(workbook.preserved_parts);
  const auto& recorded = workbook.absolute_path ? workbook.absolute_path : workbook.file_path;
  if (!kept || !recorded) return std::nullopt;
  const auto old_folder = folder_components(recorded->string(), style);
  const auto new_folder = folder_components(destination.string(), style);
  // Saving into the same folder leaves each relative target valid, so the copying below is
  // avoided.
  if (!old_folder || !new_folder || *old_folder == *new_folder) return std::nullopt;
  std::vector<PassthroughPart> parts = kept->parts;
  bool changed = false;
  for (PassthroughPart& part : parts) {
    for (Relationship& r : part.relationships) {
      if (!r.external || !core::equals_ascii_ci(r.kind, "externalLinkPath")) continue;
      if (auto rebased = rebase_external_path(r.target, *old_folder, *new_folder)) {
        // The copy has to come before the move, which empties the string. Both fields end up with
        // the same text.
        r.target = *rebased;
        r.raw_target = std::move(*rebased);
        changed = true;
      }
    }
  }
  if (!changed) return std::nullopt;
  // The stored record is shared and constant, so the changed parts go into a new record on a
  // duplicate, and the caller's workbook keeps its old targets.
  Passthrough copy = *kept;
  copy.parts = std::move(parts);
  model::Workbook out = workbook.duplicate();
  out.preserved_parts = std::make_shared<const Passthrough>(std::move(copy));
  return out;
}

}  // namespace tabloom::io::xlsx
