// Read-only reports over a workbook: the workbook statistics, the
// accessibility issues and the performance check (blank cells stored only
// for a style), each as the JSON its command returns.
#pragma once

#include <cstdint>

#include "core/json.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// {"sheet": {...}, "workbook": {...}} for the active sheet and all sheets;
// the caller makes sure the workbook has an active sheet.
core::json::JsonValue workbook_statistics_json(const model::Workbook& workbook);

// Pictures without alternative text, sheets with merged cells, sheets with
// a default name, sheet by sheet.
core::json::JsonValue accessibility_issues(const model::Workbook& workbook);

// Budgets of the performance check.
struct PerformanceBudget {
  std::uint64_t scan_limit = 2'000'000;         // cells looked at in the whole workbook
  std::uint64_t range_check_limit = 2'000'000;  // range tests in the whole workbook
};

inline constexpr std::uint64_t kDefaultPerformanceLimit = 500;
inline constexpr std::uint64_t kMaxPerformanceLimit = 5000;

// The report of stored blank cells that carry only a locked style, with up
// to `limit` (1..5000) of them listed.
core::json::JsonValue performance_report(const model::Workbook& workbook, std::uint64_t limit,
                                         const PerformanceBudget& budget = {});

}  // namespace tabloom::engine
