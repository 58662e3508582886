// The classification of reader warnings by the words that say what was lost.
#include "io/warning_kinds.h"

#include <array>
#include <span>

#include "core/unicode.h"

namespace tabloom::io {

namespace {

// Words of a warning that content was kept only as its value.
constexpr std::array<std::string_view, 7> kValueOnlyWords = {
    "kept as values", "kept as value",        "kept their values",  "kept the cached value",
    "values were kept", "kept their scalar fallback", "kept as plain cells"};

// Words of a warning that content is not in the workbook.
constexpr std::array<std::string_view, 10> kSkippedWords = {
    "skipped",    "dropped",   "left out",          "not kept",         "not preserved",
    "may be lost", "were lost", "could not be read", "are not imported", "is not saved"};

bool holds_any(std::string_view lower, std::span<const std::string_view> words) {
  for (std::string_view w : words) {
    if (lower.find(w) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

ImportWarningKind classify_import_warning(std::string_view text) {
  const std::string lower = core::to_ascii_lower(text);
  if (holds_any(lower, kValueOnlyWords)) return ImportWarningKind::ValueOnly;
  if (holds_any(lower, kSkippedWords)) return ImportWarningKind::Skipped;
  return ImportWarningKind::Note;
}

std::vector<std::string> content_loss_warnings(const std::vector<std::string>& warnings) {
  std::vector<std::string> out;
  for (const std::string& w : warnings) {
    if (is_content_loss(classify_import_warning(w))) out.push_back(w);
  }
  return out;
}

}  // namespace tabloom::io
