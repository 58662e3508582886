// The command modules' tables: each function returns its table's built rows.
// The registry lists them in its own order (all_command_specs, registry.cpp).
#pragma once

#include <vector>

#include "engine/registry.h"

namespace tabloom::engine {

// ---- the modules' tables, each in its feature's folder (the Insert tab's and the
// inspection rows in cmd/: insert_table.cpp, inspect.cpp)
std::vector<CommandDescriptor> file_commands();
std::vector<CommandDescriptor> custom_list_commands();
std::vector<CommandDescriptor> query_commands();
std::vector<CommandDescriptor> edit_commands();
std::vector<CommandDescriptor> sheet_commands();
std::vector<CommandDescriptor> formulas_commands();
std::vector<CommandDescriptor> inspect_commands();
std::vector<CommandDescriptor> spelling_commands();
std::vector<CommandDescriptor> pivot_commands();
std::vector<CommandDescriptor> slicer_commands();
std::vector<CommandDescriptor> solver_commands();
std::vector<CommandDescriptor> whatif_commands();
std::vector<CommandDescriptor> forecast_commands();
std::vector<CommandDescriptor> view_commands();
std::vector<CommandDescriptor> review_commands();
std::vector<CommandDescriptor> file_extra_commands();
std::vector<CommandDescriptor> print_commands();
std::vector<CommandDescriptor> data_commands();
std::vector<CommandDescriptor> analysis_commands();
std::vector<CommandDescriptor> format_commands();
std::vector<CommandDescriptor> insert_commands();
std::vector<CommandDescriptor> draw_commands();

// ---- tables beside their features' handlers
std::vector<CommandDescriptor> chart_design_commands();      // objects/chart_design_table.cpp
std::vector<CommandDescriptor> arrange_commands();           // objects/arrange_table.cpp
std::vector<CommandDescriptor> window_commands();            // view/window_table.cpp
std::vector<CommandDescriptor> script_commands();            // scripts/script_table.cpp
std::vector<CommandDescriptor> table_tool_commands();        // tables/table_tool_table.cpp
std::vector<CommandDescriptor> theme_style_commands();       // format/theme_style_table.cpp
std::vector<CommandDescriptor> function_library_commands();  // formulas/library_table.cpp

}  // namespace tabloom::engine
