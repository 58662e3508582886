// The cell selection of a document: its areas, active cell and anchor, and
// the geometry the selection commands use (Shift-extension, Enter/Tab
// stepping, Ctrl+arrow targets, merged-cell growth, the current region).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/addr.h"

namespace tabloom::model {
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::engine {

inline constexpr std::size_t kMaxSelectionRanges = 1024;

struct Selection {
  // Normalised areas in the order they were added; the last is the primary.
  std::vector<core::RangeRef> ranges;
  core::CellRef active;
  core::CellRef anchor;

  static Selection at_cell(std::uint32_t row, std::uint32_t col);
  static Selection from_range(const core::RangeRef& range);
  // A sheet's saved view: the active cell alone unless the last range holds
  // it; at most 1,024 areas (the first 1,023 and the last).
  static Selection from_ranges(core::CellRef active, std::vector<core::RangeRef> ranges);

  core::RangeRef primary_range() const;
  bool is_single_cell() const;
  bool contains(std::uint32_t row, std::uint32_t col) const;
  core::RangeRef bounding_range() const;
  // The primary range's corner opposite the anchor.
  core::CellRef far_corner() const;
  // "A1:B2,D4,C:C".
  std::string to_a1_text() const;
  // The areas to store in the sheet's saved view.
  std::vector<core::RangeRef> ranges_for_view() const;

  void extend_to(std::uint32_t row, std::uint32_t col);
  // The Shift+arrow step by (dr, dc), each -1, 0 or +1.
  void extend_by(const model::Sheet& sheet, int dr, int dc);
  void expand_to_merges(const model::Sheet& sheet);
  // Enter (by_row false) or Tab (by_row true) inside the primary range.
  void step_within(bool forward, bool by_row);

  bool operator==(const Selection&) const = default;
};

// A1, the selection of a new sheet.
inline Selection default_selection() { return Selection::at_cell(0, 0); }

// The range grown until it holds every merged range it touches; whole rows
// and whole columns unchanged.
core::RangeRef expand_range_to_merges(const model::Sheet& sheet, const core::RangeRef& range);
// The rectangle of occupied cells connected to the cell, diagonals included.
core::RangeRef current_region(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col);
// The Ctrl+arrow target from the cell with steps (row_step, col_step).
core::CellRef jump_target(const model::Sheet& sheet, core::CellRef cell, int row_step, int col_step);

}  // namespace tabloom::engine
