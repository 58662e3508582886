// TextPool: one shared text block per distinct text met by a reader.
#include "model/text_pool.h"

#include <optional>
#include <utility>

namespace tabloom::model {

core::Value TextPool::share(core::Value value) {
  const std::optional<std::string_view> text = value.as_text();
  if (!text) return value;
  if (const auto it = pool_.find(*text); it != pool_.end()) return it->second;
  if (pool_.size() < kMaxPooled) pool_.emplace(*text, value);
  return value;
}

}  // namespace tabloom::model
