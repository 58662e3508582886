// Case files whose sections are tests of their own: the sections are only
// named when the tests are registered (each test program lists them all but
// runs one), and a section's test reads its file whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tabloom::test_support {

// A section as its test is registered: its file, its place in the file and its name.
struct SectionPlace {
  std::filesystem::path file;
  std::size_t index = 0;
  std::string name;
};

// gtest prints a failing test's parameter: its name is enough.
inline void PrintTo(const SectionPlace& place, std::ostream* os) { *os << place.name; }

// The place of each section of `files`, in order; `read_names(file)` gives a
// file's sections, of which only the `name` is read.
template <class ReadNames>
std::vector<SectionPlace> section_places(const std::vector<std::filesystem::path>& files, ReadNames read_names) {
  std::vector<SectionPlace> places;
  for (const std::filesystem::path& file : files) {
    const auto sections = read_names(file);
    for (std::size_t i = 0; i < sections.size(); ++i) places.push_back({file, i, sections[i].name});
  }
  return places;
}

}  // namespace tabloom::test_support
