/*
 * Gives seven chart drawing functions empty bodies: each takes the scene builder, the chart, its
 * resolved data and a plot rectangle, and returns without reading them or adding anything to the
 * scene.
 */
#include "chart/render/internal/render.h"
namespace tabloom::chart {
void render_xy_chart(SceneBuilder&, const model::Chart&, const ResolvedChart&, const PlotRect&) {}
void render_histogram_chart(SceneBuilder&, const model::Chart&, const ResolvedChart&, const PlotRect&) {}
void render_box_whisker_chart(SceneBuilder&, const model::Chart&, const ResolvedChart&, const PlotRect&) {}
void render_waterfall_chart(SceneBuilder&, const model::Chart&, const ResolvedChart&, const PlotRect&) {}
void render_funnel_chart(SceneBuilder&, const model::Chart&, const ResolvedChart&, const PlotRect&) {}
void render_treemap_chart(SceneBuilder&, const model::Chart&, const ResolvedChart&, const PlotRect&) {}
void render_stock_chart(SceneBuilder&, const model::Chart&, const ResolvedChart&, const PlotRect&) {}
}
