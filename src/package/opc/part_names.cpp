// Normalising and splitting part names.
#include "package/opc/part_names.h"

#include <algorithm>

namespace tabloom::package {

std::string normalize_part_name(std::string_view name) {
  std::string out(name);
  // Runs before the erase so that leading backslashes are dropped too: "\xl\a.xml" gives
  // "xl/a.xml".
  std::replace(out.begin(), out.end(), '\\', '/');
  // A name made only of slashes has no other character to find and becomes empty.
  out.erase(0, out.find_first_not_of('/') == std::string::npos ? out.size() : out.find_first_not_of('/'));
  return out;
}

bool same_part_name_ignoring_case(std::string_view a, std::string_view b) {
  auto strip = [](std::string_view& name) {
    const std::size_t first = name.find_first_not_of("/\\");
    name.remove_prefix(first == std::string_view::npos ? name.size() : first);
  };
  strip(a);
  strip(b);
  // Folding maps one character to one character, so names of unequal length cannot match.
  if (a.size() != b.size()) return false;
  auto folded = [](char c) {
    if (c == '\\') return '/';
    // Bytes outside A to Z compare as they are, so non-ASCII letters must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (folded(a[i]) != folded(b[i])) return false;
  }
  return true;
}

PartPath split_part_path(std::string_view name) {
  const std::size_t first = name.find_first_not_of('/');
  name.remove_prefix(first == std::string_view::npos ? name.size() : first);
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(name)};
  // A trailing slash leaves the file empty: "a/b/" gives {"a/b", ""}.
  return {std::string(name.substr(0, slash)), std::string(name.substr(slash + 1))};
}

}  // namespace tabloom::package
