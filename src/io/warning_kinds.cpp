// The classification of reader warnings by the words that say what was lost.
#include "io/warning_kinds.h"

#include <array>
#include <span>

#include "core/unicode.h"
#include "io/reader_notes.h"

namespace tabloom::io {

namespace {

// Words of a warning that content was kept only as its value.
constexpr std::array<std::string_view, 11> kValueOnlyWords = {
    "kept as values",        "kept as value",        "kept their values",     "kept the cached value",
    "values were kept",      "scalar fallback",      "kept as plain cells",   "become their saved results",
    "was kept as text",      "imported as [",        "their values were kept"};

// Words of a warning that content of the file is not in the workbook.
constexpr std::array<std::string_view, 28> kSkippedWords = {
    "skipped",        "dropped",          "left out",       "not kept",         "not preserved",
    "may be lost",    "were lost",        "could not be",   "not imported",     "not supported",
    "ignored",        "not loaded",       "may be missing", "left empty",       "not be retained",
    "not saved",      "unavailable",      "damaged",        "were cut",         "only the first",
    "does not match", "is unsupported",   "has an unsupported", "is missing",   "was missing",
    "missing part",   "malformed",        "invalid"};

bool holds_any(std::string_view lower, std::span<const std::string_view> words) {
  for (std::string_view w : words) {
    if (lower.find(w) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

ImportWarningKind classify_import_warning(std::string_view text) {
  if (is_declared_note(text)) return ImportWarningKind::Note;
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
