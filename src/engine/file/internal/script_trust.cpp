// The one gate through which a document's scripts become trusted.
#include "engine/file/internal/script_trust.h"

#include "engine/automation.h"
#include "engine/document.h"
#include "engine/engine.h"

namespace tabloom::engine {

// Decides whether a document's scripts may be marked trusted; one of the three automation signs is
// enough to refuse.
bool under_automation(const Engine& engine) {
  return engine.automation_session || engine.automation_policy != nullptr || current_automation_policy() != nullptr;
}

CommandStatus grant_script_trust(Engine& engine, std::size_t document) {
  if (under_automation(engine)) return CommandError::failed(std::string(kTrustNeedsUser));
  // This check must precede the subscript below: with two documents open, index 2 is refused.
  if (document >= engine.documents().size()) return CommandError::failed("no such window");
  engine.documents_mut()[document].scripts_trusted = true;
  return CommandOk{};
}

}  // namespace tabloom::engine
