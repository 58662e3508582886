// The grid's source of conditional-format outcomes and table looks: the
// engine evaluates the sheet's rules and the view module paints them, each
// painted cell evaluated once per workbook snapshot and sheet, the rules'
// range statistics once per snapshot.
#pragma once

#include <cstdint>
#include <memory>

#include "view/cell_visual.h"

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::gui::grid {

class EngineCellVisuals final : public view::CellVisualSource {
 public:
  EngineCellVisuals();
  ~EngineCellVisuals() override;
  EngineCellVisuals(const EngineCellVisuals&) = delete;
  EngineCellVisuals& operator=(const EngineCellVisuals&) = delete;

  // Starts a frame over a snapshot and sheet: results of another
  // (document, revision, sheet) are dropped. The workbook must outlive the frame.
  void begin_frame(const model::Workbook& workbook, std::uint64_t document, std::uint64_t revision,
                   std::uint64_t sheet);
  std::optional<view::ConditionalVisual> conditional(std::uint32_t row, std::uint32_t column) override;
  std::optional<model::Style> table_style(std::uint32_t row, std::uint32_t column) override;
  // Cells evaluated since the snapshot changed.
  std::size_t evaluations() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tabloom::gui::grid
