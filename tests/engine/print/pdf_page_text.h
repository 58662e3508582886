// Reading back what printed pages say, for the print tests: each page's
// content stream inflated, with every text object in an embedded font
// followed by a line "(its text) Tj" decoded through the font's ToUnicode
// map, so tests can look for texts as they print.
#pragma once

#include <string>
#include <vector>

namespace tabloom::engine::print::test {

// The content streams of the pages, in page order.
std::vector<std::string> page_streams(const std::string& pdf);
// The objects' inflated stream bodies, by object number (empty when none).
std::vector<std::string> stream_bodies(const std::string& pdf);

// Whether the program is on the path (the test-only PDF tools).
bool tool_installed(const char* program);
// The standard output of a command line (the file names are the tests' own).
std::string command_output(const std::string& command);

}  // namespace tabloom::engine::print::test
