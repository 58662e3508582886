// Keeping what the model does not represent, from open to save: the entry
// points the package reader calls. The records and the walk of kept part
// graphs live beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/xlsx/read_context.h"
#include "model/shared.h"
#include "model/sheet.h"

namespace tabloom::io::xlsx {

// What one read may keep, built from the package's content types, shared by
// every preservation call of that read.
struct PassthroughBudget {
  static constexpr std::uint64_t kInitialBytes = 268'435'456;
  static constexpr std::uint64_t kInitialParts = 4'096;

  // The package's declared content types (the read's own, which outlives
  // the budget); null when there are none.
  const DeclaredContentTypes* types = nullptr;
  std::uint64_t remaining_bytes = kInitialBytes;
  std::uint64_t remaining_parts = kInitialParts;
  bool preserve = false;
  // The package uses the Strict relationship namespaces.
  bool strict = false;
};

PassthroughBudget read_passthrough_budget(WorkbookReadContext& context);

// The sheet's kept content (null when nothing was kept).
XlsxResult<model::OpaqueRef> preserve_sheet_unmodelled_parts(PassthroughBudget& budget,
                                                             WorkbookReadContext& context,
                                                             std::string_view part_name,
                                                             std::string_view sheet_name,
                                                             const model::Sheet& sheet);

// The workbook's kept content. `sheet_index_map` has one entry per `sheet`
// element of the workbook part: the index of the sheet it became, or none.
XlsxResult<model::OpaqueRef> preserve_unmodelled_parts(
    PassthroughBudget& budget, WorkbookReadContext& context, std::string_view workbook_part,
    const XmlElement& workbook_root, const std::vector<std::optional<std::size_t>>& sheet_index_map);

}  // namespace tabloom::io::xlsx
