// The list of reader warnings: duplicates dropped, length bounded.
#include "io/import_warnings.h"

#include <algorithm>

#include "core/unicode.h"
#include "core/value.h"
#include "model/drawing.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::io {

bool ImportWarnings::contains(std::string_view text) const { return seen_.count(std::string(text)) != 0; }

void ImportWarnings::push(std::string text) {
  if (texts_.size() >= kMaxWarnings || !seen_.insert(text).second) return;
  texts_.push_back(std::move(text));
}

void ImportWarnings::roll_back(Mark mark) {
  while (texts_.size() > mark.texts) {
    seen_.erase(texts_.back());
    texts_.pop_back();
  }
  if (losses_.size() > mark.losses) losses_.resize(mark.losses);
}

void ImportWarnings::push_loss(std::string text) {
  // A reader may say it once per cell: the loss is listed once.
  if (losses_.size() < kMaxWarnings && std::find(losses_.begin(), losses_.end(), text) == losses_.end())
    losses_.push_back(text);
  push(std::move(text));
}

}  // namespace tabloom::io

namespace tabloom::io {

namespace {

bool too_long(std::string_view text) {
  // Only a text of more than 32,767 bytes can pass 32,767 UTF-16 units.
  return text.size() > core::kMaxTextUtf16 && core::utf16_length(text) > core::kMaxTextUtf16;
}

// Runs over every stored cell once, in the store's own order (no cursor).
bool has_long_text(const model::Sheet& sheet) {
  bool found = false;
  sheet.cells.for_each_cell_while([&found](const model::CellEntry& entry) {
    const core::Value& value = entry.cell.value();
    if (std::optional<std::string_view> text = value.as_text(); text && too_long(*text)) found = true;
    return !found;
  });
  if (found) return true;
  for (const model::Shape& shape : sheet.shapes)
    if (too_long(shape.text)) return true;
  return false;
}

}  // namespace

void warn_long_texts(const model::Workbook& workbook, ImportWarnings& warnings) {
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
    if (has_long_text(*workbook.sheet(s))) {
      warnings.push(
          "some imported cell or text-box values exceed the file format's 32,767 UTF-16-unit limit and were kept "
          "whole; other spreadsheet programs may refuse or repair the saved file");
      return;
    }
  }
}

}  // namespace tabloom::io
