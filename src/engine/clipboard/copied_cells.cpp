// The clipboard's copied cells as the interface sees them.
#include "engine/copied_cells.h"

#include "engine/clipboard/internal/paste_payload.h"
#include "engine/engine.h"

namespace tabloom::engine {

// Turns the engine's clipboard slot into plain data, or nothing when the slot or its workbook is
// empty. A copy of one range stores no range list, so its selection before clipping is given.
std::optional<CopiedCells> copied_cells(const Engine& engine) {
  if (!engine.clipboard || !engine.clipboard->source_workbook) return std::nullopt;
  const ClipboardPayload& p = *engine.clipboard;
  CopiedCells out;
  out.document = p.document_id;
  out.sheet_identity = p.source_sheet_identity;
  out.ranges = p.source_ranges.empty() ? std::vector<core::RangeRef>{p.selected_range} : p.source_ranges;
  out.cut = p.is_cut;
  return out;
}

}  // namespace tabloom::engine
