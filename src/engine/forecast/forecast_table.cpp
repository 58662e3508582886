// The forecast command table: the Forecast Sheet.
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/forecast/forecast.h"
#include "engine/registry.h"

namespace tabloom::engine {

// Binds data.forecastSheet to forecast_sheet and supplies the label, menu path and parameter
// descriptions that go with it. Every parameter is declared as Any with handler_checks set, since
// several take more than one form, such as confidence as 0.95 or 95 and seasonality as auto or a
// number. The descriptor therefore does not say which values or combinations are valid; that is
// left to the handler.
std::vector<CommandDescriptor> forecast_commands() {
  using enum CommandFlags;
  using T = ParamType;
  // default_json holds JSON text rather than a C++ value, so the quoted true and false are JSON
  // booleans. The notes list the columns in the order write_forecast_sheet fills them, so a change
  // to those columns or to the statistics block needs the wording here changed too.
  return built_commands({
      {.id = "data.forecastSheet",
       .label = "Forecast Sheet",
       .menu = {"Data", "Forecast"},
       .notes = "\xE2\x86\x92 {sheet, table, chart, history, periods}. Inserts a sheet before the active one: timeline, values, Forecast (FORECAST.ETS), Lower/Upper Confidence Bound (FORECAST.ETS.CONFINT), optional FORECAST.ETS.STAT table, and a chart.",
       .param_specs = {{.name = "timeline", .type = T::Any, .description = "the timeline range", .handler_checks = true},
                       {.name = "values", .type = T::Any, .description = "the values range", .handler_checks = true},
                       {.name = "range", .type = T::Any, .description = "timeline and values side by side", .handler_checks = true},
                       {.name = "end", .type = T::Any, .description = "the last time to forecast", .handler_checks = true},
                       {.name = "periods", .type = T::Any, .description = "forecast steps", .handler_checks = true},
                       {.name = "forecastStart", .type = T::Any, .description = "a history time to forecast from", .handler_checks = true},
                       {.name = "confidenceInterval", .type = T::Any, .default_json = "true", .handler_checks = true},
                       {.name = "confidence", .type = T::Any, .description = "0.95 or 95", .handler_checks = true},
                       {.name = "seasonality", .type = T::Any, .description = "auto, 0 or 2 to 8,760", .handler_checks = true},
                       {.name = "fillMissing", .type = T::Any, .description = "interpolate or zeros", .handler_checks = true},
                       {.name = "aggregate", .type = T::Any, .description = "how duplicate times combine", .handler_checks = true},
                       {.name = "statistics", .type = T::Any, .default_json = "false", .handler_checks = true},
                       {.name = "chart", .type = T::Any, .description = "line or column", .handler_checks = true}},
       .handler = forecast_sheet,
       .flags = Recordable | Undoable},
  });
}

}  // namespace tabloom::engine
