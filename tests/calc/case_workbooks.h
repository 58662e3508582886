// The workbooks that formula-case files name with "@workbook": built in C++
// so that cells, styles and names are set exactly as the cases expect.
#pragma once

#include <optional>
#include <string_view>

#include "model/workbook.h"

namespace tabloom::calc::testing {

// The workbook of that name; none for an unknown name.
std::optional<model::Workbook> case_workbook(std::string_view name);

}  // namespace tabloom::calc::testing
