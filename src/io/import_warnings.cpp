// The list of reader warnings: duplicates dropped, length bounded.
#include "io/import_warnings.h"

namespace tabloom::io {

bool ImportWarnings::contains(std::string_view text) const { return seen_.count(std::string(text)) != 0; }

void ImportWarnings::push(std::string text) {
  if (texts_.size() >= kMaxWarnings || !seen_.insert(text).second) return;
  texts_.push_back(std::move(text));
}

}  // namespace tabloom::io
