// The steps of the worksheet-level preservation, open to tests: the query
// tables of table parts, the controls and embedded objects with their VML
// drawing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/xlsx/preserve/internal/passthrough.h"
#include "model/sheet.h"

namespace tabloom::io::xlsx {

struct KeptLegacyDrawing {
  PassthroughPart drawing;             // the VML text without its note shapes
  std::vector<PassthroughPart> parts;  // the graph of its relationships
};

void keep_query_tables(PassthroughBudget& budget, WorkbookReadContext& context, Passthrough& record,
                       KeptNameSet& kept, const std::vector<Relationship>& sheet_relationships,
                       std::string_view sheet_name, const model::Sheet& sheet);

void keep_sheet_controls(PassthroughBudget& budget, WorkbookReadContext& context, Passthrough& record,
                         KeptNameSet& kept, std::string_view part_name,
                         const std::vector<Relationship>& sheet_relationships, std::string_view sheet_name);

// The sheet's VML drawing named by `drawing_id`, or why it cannot be kept.
core::Result<KeptLegacyDrawing> keep_legacy_drawing(PassthroughBudget& budget, WorkbookReadContext& context,
                                                    const std::vector<Relationship>& sheet_relationships,
                                                    const std::optional<std::string>& drawing_id,
                                                    KeptNameSet& kept);

}  // namespace tabloom::io::xlsx
