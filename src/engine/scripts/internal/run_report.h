// What a script changed: two workbook snapshots compared sheet position by
// sheet position, with the changed cell addresses capped per sheet and in all.
#pragma once

#include <cstddef>

#include "core/json.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

core::json::JsonValue build_run_report(const model::Workbook& before, const model::Workbook& after,
                                       std::size_t per_sheet_limit, std::size_t total_limit);
// 100 addresses per sheet, 1,000 in all.
core::json::JsonValue build_dry_run_report(const model::Workbook& before, const model::Workbook& after);
// The number of addresses a report lists.
std::size_t listed_addresses(const core::json::JsonValue& report);

}  // namespace tabloom::engine
