// Extended chart layout ids and their chart kinds, in one table for both
// directions.
#include "io/xlsx/chart/internal/chartex_layout.h"

#include <array>
#include <utility>

namespace tabloom::io::xlsx {
namespace chartex_layout {
namespace {

// Each extended layout id is paired with one chart kind, and both lookups scan this one table, so
// reading and writing cannot disagree on a pairing. Names are compared exactly, including case.
constexpr std::array<std::pair<std::string_view, model::ChartKind>, 6> kLayouts{{
    {"clusteredColumn", model::ChartKind::Histogram},
    {"waterfall", model::ChartKind::Waterfall},
    {"funnel", model::ChartKind::Funnel},
    {"treemap", model::ChartKind::Treemap},
    {"sunburst", model::ChartKind::Sunburst},
    {"boxWhisker", model::ChartKind::BoxWhisker},
}};

}  // namespace
}  // namespace chartex_layout

std::string_view chartex_layout_of_kind(model::ChartKind kind) {
  for (const auto& [layout, layout_kind] : chartex_layout::kLayouts) {
    if (layout_kind == kind) return layout;
  }
  // The front entry doubles as the fallback: a kind missing from the table, such as Pie, gets
  // "clusteredColumn", so that entry has to stay first.
  return chartex_layout::kLayouts.front().first;
}

std::optional<model::ChartKind> chartex_kind_of_layout(std::string_view layout) {
  for (const auto& [name, kind] : chartex_layout::kLayouts) {
    if (name == layout) return kind;
  }
  return std::nullopt;
}

}  // namespace tabloom::io::xlsx
