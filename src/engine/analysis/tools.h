// The analysis tools `data.analysisToolPak` runs: each tool's id and the name
// its list shows, in the order the list shows them.
#pragma once

#include <array>
#include <string_view>

namespace tabloom::engine {

struct AnalysisTool {
  std::string_view id;
  std::string_view label;
};
extern const std::array<AnalysisTool, 19> kAnalysisTools;

}  // namespace tabloom::engine
