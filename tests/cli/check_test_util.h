// Packages for the tests of `check`: a ZIP made from named parts, and the
// parts of an existing package, so that a test can change one and zip again.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tabloom::cli::test {

using Parts = std::vector<std::pair<std::string, std::string>>;

std::string zip_of(const Parts& parts);
Parts package_parts(const std::string& bytes);

}  // namespace tabloom::cli::test
