// Reading the function catalog: category texts, lookup by name and the
// expansion of argument-kind patterns.
#include "functions/catalog.h"

#include <cstddef>
#include <unordered_map>

namespace tabloom::functions {

std::string_view category_text(FunctionCategory category) {
  switch (category) {
    case FunctionCategory::Financial: return "Financial";
    case FunctionCategory::Logical: return "Logical";
    case FunctionCategory::Text: return "Text";
    case FunctionCategory::DateTime: return "DateTime";
    case FunctionCategory::Lookup: return "Lookup";
    case FunctionCategory::MathTrig: return "MathTrig";
    case FunctionCategory::Statistical: return "Statistical";
    case FunctionCategory::Engineering: return "Engineering";
    case FunctionCategory::Information: return "Information";
    case FunctionCategory::Database: return "Database";
    case FunctionCategory::Compatibility: return "Compatibility";
    case FunctionCategory::Web: return "Web";
    case FunctionCategory::Cube: return "Cube";
    case FunctionCategory::AddIn: return "AddIn";
    case FunctionCategory::Special: return "Special";
  }
  // Reached only by a value outside the enumerators, since each enumerator returns from its own
  // case.
  return "";
}

std::string_view file_prefix_text(FilePrefix prefix) {
  switch (prefix) {
    case FilePrefix::None: return "";
    case FilePrefix::Future: return "_xlfn.";
    case FilePrefix::FutureWorksheet: return "_xlfn._xlws.";
  }
  return "";
}

// The index is built on the first call and kept for the program's life. Its keys are views of the
// rows' own names and its values point at the rows, so the catalog's storage must neither move nor
// end. If two rows shared a name, emplace would keep the earlier one.
const CatalogRow* find_catalog_row(std::string_view name) {
  static const std::unordered_map<std::string_view, const CatalogRow*> index = [] {
    std::unordered_map<std::string_view, const CatalogRow*> map;
    map.reserve(function_catalog().size());
    for (const CatalogRow& row : function_catalog()) map.emplace(row.name, &row);
    return map;
  }();
  const auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

namespace {

// The most kinds a row carries: one per argument a call may have, and one
// more so that the pattern's last kind is the one that repeats.
constexpr std::size_t kMaxKinds = 256;

// 'R' counts as Array here; only legacy_argument tells the two apart.
ArgKind kind_of(char letter) { return letter == 'S' ? ArgKind::Scalar : ArgKind::Array; }

}  // namespace

// "R(RS)" gives Array, then Array, Scalar, Array, Scalar and so on up to kMaxKinds. Without a
// group there is one kind per letter, and repeating the last is left to the reader of the list.
std::vector<ArgKind> expand_arg_kinds(std::string_view pattern) {
  std::vector<ArgKind> kinds;
  const std::size_t open = pattern.find('(');
  // Without a parenthesis, open is npos and substr takes the whole pattern.
  for (char letter : pattern.substr(0, open)) kinds.push_back(kind_of(letter));
  if (open == std::string_view::npos) return kinds;
  std::string_view group = pattern.substr(open + 1);
  if (group.ends_with(')')) group.remove_suffix(1);
  // Also keeps the modulo below from dividing by zero.
  if (group.empty()) return kinds;
  // The bound counts the fixed letters too, while i starts at the group's first letter.
  for (std::size_t i = 0; kinds.size() < kMaxKinds; ++i) kinds.push_back(kind_of(group[i % group.size()]));
  return kinds;
}

namespace {

// The letter of a non-empty pattern that stands for the argument at position.
char letter_at(std::string_view pattern, std::size_t position) {
  // Finds one letter without building the list, so positions are not capped at kMaxKinds. In
  // "R(RS)" position 0 is the fixed R, and position 4 gives (4 - 1) % 2 = 1, the S.
  const std::size_t open = pattern.find('(');
  const std::string_view fixed = pattern.substr(0, open);
  if (position < fixed.size()) return fixed[position];
  // back() needs a letter, which is why both callers deal with an empty pattern first.
  if (open == std::string_view::npos) return fixed.back();
  std::string_view group = pattern.substr(open + 1);
  if (group.ends_with(')')) group.remove_suffix(1);
  if (group.empty()) return fixed.empty() ? 'A' : fixed.back();
  return group[(position - fixed.size()) % group.size()];
}

}  // namespace

bool takes_argument_whole(const CatalogRow& row, std::size_t position) {
  if (row.arg_kinds.empty()) return true;
  return kind_of(letter_at(row.arg_kinds, position)) == ArgKind::Array;
}

LegacyArgument legacy_argument(const CatalogRow& row, std::size_t position) {
  if (row.arg_kinds.empty()) return LegacyArgument::Reference;
  // Switches on the letter itself, because kind_of would merge 'R' with 'A'.
  switch (letter_at(row.arg_kinds, position)) {
    case 'S':
      return LegacyArgument::Single;
    case 'R':
      return LegacyArgument::Reference;
    default:
      return LegacyArgument::Array;
  }
}

}  // namespace tabloom::functions
