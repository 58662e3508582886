// A test-only writer of small compound files: storages and streams laid out
// as header, FAT, directory, mini FAT, mini stream and large streams, with
// the offsets that tests patch to damage them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tabloom::package::testing {

using TestBytes = std::vector<std::uint8_t>;

struct BuiltCfb {
  TestBytes bytes;
  std::map<std::string, std::uint32_t> ids;  // directory id by path joined with "/"
  std::size_t directory_offset = 0;          // file offset of directory entry 0
  std::uint32_t sector_size = 512;

  std::size_t entry_offset(std::uint32_t id) const { return directory_offset + id * 128u; }
  std::size_t sector_offset(std::uint32_t n) const { return (n + 1u) * static_cast<std::size_t>(sector_size); }
  // Overwrites a little-endian value.
  void put_u16(std::size_t offset, std::uint16_t value);
  void put_u32(std::size_t offset, std::uint32_t value);
};

class CfbBuilder {
 public:
  CfbBuilder& sector_shift(std::uint16_t shift) { sector_shift_ = shift; return *this; }
  CfbBuilder& major_version(std::uint16_t major) { major_ = major; return *this; }
  CfbBuilder& mini_cutoff(std::uint32_t cutoff) { mini_cutoff_ = cutoff; return *this; }
  // A stream at `path` (storages from the root down, then the stream name);
  // missing storages on the way are added.
  CfbBuilder& stream(const std::vector<std::string>& path, TestBytes data);
  CfbBuilder& stream(const std::vector<std::string>& path, const std::string& text);
  CfbBuilder& storage(const std::vector<std::string>& path);

  BuiltCfb build() const;

 private:
  struct Node {
    std::string name;
    std::uint8_t type = 1;
    TestBytes data;
    std::vector<std::size_t> children;  // indices into nodes_
  };
  std::size_t ensure_storage(const std::vector<std::string>& path);

  std::vector<Node> nodes_ = {Node{"Root Entry", 5, {}, {}}};
  std::uint16_t sector_shift_ = 9;
  std::uint16_t major_ = 3;
  std::uint32_t mini_cutoff_ = 4096;
};

TestBytes cfb_bytes(const std::string& text);

}  // namespace tabloom::package::testing
