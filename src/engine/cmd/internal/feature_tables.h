// The command tables kept beside their features' handlers. The registry
// lists them, in this order, where the other modules' tables stand
// (registry.cpp).
#pragma once

#include <vector>

#include "engine/registry.h"

namespace tabloom::engine {

std::vector<CommandDescriptor> chart_design_commands();      // objects/chart_design_table.cpp
std::vector<CommandDescriptor> arrange_commands();           // objects/arrange_table.cpp
std::vector<CommandDescriptor> window_commands();            // view/window_table.cpp
std::vector<CommandDescriptor> script_commands();            // scripts/script_table.cpp
std::vector<CommandDescriptor> table_tool_commands();        // tables/table_tool_table.cpp
std::vector<CommandDescriptor> theme_style_commands();       // format/theme_style_table.cpp
std::vector<CommandDescriptor> function_library_commands();  // formulas/library_table.cpp

}  // namespace tabloom::engine
