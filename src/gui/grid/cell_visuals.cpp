// Conditional formats and table looks from the engine, in the view's terms.
#include "gui/grid/internal/cell_visuals.h"

#include <algorithm>
#include <tuple>

#include "engine/format/cond_format_eval.h"
#include "engine/tables/table_look.h"
#include "model/cond_format.h"
#include "model/workbook.h"

namespace tabloom::gui::grid {

namespace {

// Supplies conditional format results and table styles for single cells, converted to the view's
// types. begin_frame must come first: it sets the workbook and sheet that later lookups read, and
// until then they return nothing. It also decides whether remembered results still hold, by
// comparing document, revision, sheet and workbook address with the previous frame. Conditional
// results go through a cache, whereas table styles are asked of the engine on each call.
view::Rgba opaque(model::RgbTriple c) { return view::Rgba{c.r, c.g, c.b, 255}; }

view::ConditionalVisual visual_of(const engine::CfResult& r) {
  view::ConditionalVisual v;
  v.style = r.style;
  v.hide_value = r.hide_value;
  if (r.scale_color) v.scale_color = opaque(*r.scale_color);
  if (r.bar) v.bar = view::DataBarVisual{r.bar->length, opaque(r.bar->color), r.bar->gradient};
  if (r.icon) v.icon = view::IconVisual{r.icon->set, r.icon->index};
  return v;
}

}  // namespace

// The cache's callback captures this State's address, so a State must stay where it was built.
// Holding it through a unique_ptr keeps that address fixed even if the owner's pointer is handed
// on.
struct EngineCellVisuals::State {
  const model::Workbook* workbook = nullptr;
  std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, const void*> key{0, 0, 0, nullptr};
  std::uint64_t sheet = 0;
  engine::CfStatsCache stats;
  view::ConditionalCache cache{[this](std::uint32_t row, std::uint32_t column) -> std::optional<view::ConditionalVisual> {
    if (workbook == nullptr) return std::nullopt;
    const std::optional<engine::CfResult> r = engine::evaluate_conditional_formats(*workbook, stats, sheet, row, column);
    if (!r) return std::nullopt;
    return visual_of(*r);
  }};
  std::uint64_t snapshots = 0;
};

EngineCellVisuals::EngineCellVisuals() : state_(std::make_unique<State>()) {}
EngineCellVisuals::~EngineCellVisuals() = default;

void EngineCellVisuals::begin_frame(const model::Workbook& workbook, std::uint64_t document, std::uint64_t revision,
                                    std::uint64_t sheet) {
  State& s = *state_;
  const auto key = std::make_tuple(document, revision, sheet, static_cast<const void*>(&workbook));
  // The count is zero only before the first frame, which forces a first snapshot even if the key
  // happens to equal the initial one. The statistics are replaced together with the snapshot
  // number, since both describe the same revision.
  if (key != s.key || s.snapshots == 0) {
    s.key = key;
    s.stats = engine::CfStatsCache();
    ++s.snapshots;
  }
  // Kept as a plain pointer without ownership, so the workbook must outlive the lookups made after
  // this call.
  s.workbook = &workbook;
  s.sheet = sheet;
  s.cache.begin_frame(s.snapshots);
}

std::optional<view::ConditionalVisual> EngineCellVisuals::conditional(std::uint32_t row, std::uint32_t column) {
  const model::Sheet* sheet = state_->workbook != nullptr ? state_->workbook->sheet(state_->sheet) : nullptr;
  if (sheet == nullptr || sheet->cond_formats.empty()) return std::nullopt;
  // Only cells inside a format's ranges are evaluated and remembered, so a
  // frame at a small zoom keeps no result for the many cells no rule covers.
  const bool covered = std::any_of(sheet->cond_formats.begin(), sheet->cond_formats.end(), [&](const model::CondFormat& cf) {
    return std::any_of(cf.ranges.begin(), cf.ranges.end(), [&](const core::RangeRef& r) { return r.contains(row, column); });
  });
  if (!covered) return std::nullopt;
  return state_->cache.conditional(row, column);
}

std::optional<model::Style> EngineCellVisuals::table_style(std::uint32_t row, std::uint32_t column) {
  if (state_->workbook == nullptr) return std::nullopt;
  const model::Sheet* sheet = state_->workbook->sheet(state_->sheet);
  if (sheet == nullptr || sheet->tables.empty()) return std::nullopt;
  return engine::table_look_at(*state_->workbook, state_->sheet, row, column);
}

std::size_t EngineCellVisuals::evaluations() const { return state_->cache.evaluations(); }

}  // namespace tabloom::gui::grid
