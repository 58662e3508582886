// Formula texts of sheet-feature records (conditional formats, validations,
// table columns) turned from their stored OOXML form into the program's form.
#pragma once

#include <string>
#include <string_view>

namespace tabloom::io::xlsx {

// A leading "=" dropped and the "_xlfn.", "_xlws." and "_xlpm." forms of
// newer function and parameter names made plain, outside quoted texts.
// Stands in for the shared stored-formula converter until the readers can
// call it; no failure.
std::string ooxml_formula_text(std::string_view stored);

}  // namespace tabloom::io::xlsx
