// review.workbookStatistics, review.checkAccessibility and
// review.checkPerformance: read-only reports on the active workbook.
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/review/internal/checks.h"
#include "engine/review/internal/review_handlers.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

// Three thin handlers that fetch the active document, or return its error, and hand its workbook
// to the report functions in checks.h. None of them edits the workbook.
ReviewResult workbook_statistics(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // workbook_statistics_json dereferences the active sheet unchecked, so this test must come
  // first.
  if (doc->workbook->active() == nullptr) return CommandError::no_workbook();
  return workbook_statistics_json(*doc->workbook);
}

ReviewResult check_accessibility(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  return accessibility_issues(*doc->workbook);
}

ReviewResult check_performance(Engine& engine, const JsonValue& params) {
  // A missing limit becomes 500; performance_report clamps whatever is given to 1..5000.
  const std::uint64_t limit = arg_u32(params, "limit").value_or(kDefaultPerformanceLimit);
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  return performance_report(*doc->workbook, limit);
}

}  // namespace tabloom::engine
