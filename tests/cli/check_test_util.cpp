// Packages for the tests of `check`, over the program's own ZIP reader and
// writer.
#include "check_test_util.h"

#include <gtest/gtest.h>

#include <span>

#include "package/zip/zip_reader.h"
#include "package/zip/zip_writer.h"

namespace tabloom::cli::test {

// Parts are written in the order given. A failure is recorded against the running test without
// stopping it, and a package that can't be finished comes back as an empty string.
std::string zip_of(const Parts& parts) {
  package::zip::ZipWriter writer;
  for (const auto& [name, text] : parts) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    EXPECT_TRUE(writer.add(name, bytes).ok()) << name;
  }
  auto done = writer.finish();
  EXPECT_TRUE(done.ok());
  return done.ok() ? std::string(done->begin(), done->end()) : std::string();
}

Parts package_parts(const std::string& bytes) {
  const std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto archive = package::zip::ZipArchive::open(in, 10'000);
  EXPECT_TRUE(archive.ok());
  Parts parts;
  // The expectation above only records the failure, so this return keeps the loop from using an
  // archive that isn't there.
  if (!archive.ok()) return parts;
  for (std::size_t i = 0; i < archive->size(); ++i) {
    const std::string& name = archive->entry(i).name;
    // Names ending in a slash are folders, which hold no content of their own.
    if (name.ends_with('/')) continue;
    auto read = archive->read(i, 1 << 26, 1 << 16);
    EXPECT_TRUE(read.ok()) << name;
    // An unreadable part fails the test and is left out of the result.
    if (read.ok()) parts.emplace_back(name, std::string(read->bytes.begin(), read->bytes.end()));
  }
  return parts;
}

}  // namespace tabloom::cli::test
