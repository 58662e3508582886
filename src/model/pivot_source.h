// The workbook and its sheets seen through the cell-reading interfaces of
// the PivotTable source checksum.
#pragma once

#include <cstddef>
#include <vector>

#include "model/pivot_fingerprint.h"
#include "model/workbook.h"

namespace tabloom::model {

class SheetPivotSource final : public PivotSourceSheet {
 public:
  explicit SheetPivotSource(const Sheet& sheet) : sheet_(&sheet) {}
  PivotSourceCell cell_at(std::uint32_t row, std::uint32_t col) const override;

 private:
  const Sheet* sheet_;
};

// Views of the workbook's sheets; valid while the workbook is not changed.
class WorkbookPivotSource final : public PivotSourceWorkbook {
 public:
  explicit WorkbookPivotSource(const Workbook& workbook);
  const PivotSourceSheet* sheet_at(std::size_t index) const override;

 private:
  std::vector<SheetPivotSource> sheets_;
};

}  // namespace tabloom::model
