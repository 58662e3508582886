// The test-only compound file writer.
#include "cfb_builder.h"

#include <algorithm>
#include <stdexcept>

namespace tabloom::package::testing {
namespace {

// Builds a compound file in memory from a tree of named nodes. `stream` and `storage` only add
// nodes to `nodes_`; `build` does the layout and leaves the tree unchanged, so one builder can
// build repeatedly. It numbers the nodes, packs short streams into the mini stream, sizes the FAT,
// hands out sectors and then fills in the directory, FAT and header, which depend on the sector
// numbers given out. The result also carries the directory ids and offsets that callers use to
// patch the bytes.
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
// Also stands for "no sibling" and "no child" in directory entries.
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kFatMark = 0xFFFFFFFD;

// Little-endian. The buffer must already reach past the written bytes, because [] neither grows it
// nor checks the index.
void put16(TestBytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(TestBytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// 65 bytes in units of 64 give 2, and 0 bytes give 0. The divisor must not be 0.
std::size_t ceil_div(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

}  // namespace

TestBytes cfb_bytes(const std::string& text) { return TestBytes(text.begin(), text.end()); }

void BuiltCfb::put_u16(std::size_t offset, std::uint16_t value) { put16(bytes, offset, value); }
void BuiltCfb::put_u32(std::size_t offset, std::uint32_t value) { put32(bytes, offset, value); }

// Walks down from the root at index 0, adding a storage for each name not found, and returns the
// index of the last one. An empty path returns the root.
std::size_t CfbBuilder::ensure_storage(const std::vector<std::string>& path) {
  std::size_t current = 0;
  for (const std::string& name : path) {
    auto& kids = nodes_[current].children;
    auto it = std::find_if(kids.begin(), kids.end(), [&](std::size_t k) { return nodes_[k].name == name; });
    if (it != kids.end()) {
      current = *it;
      continue;
    }
    // This push may move all the nodes and leave `kids` dangling, which is why the next line
    // reaches the child list through `nodes_` again.
    nodes_.push_back(Node{name, 1, {}, {}});
    nodes_[current].children.push_back(nodes_.size() - 1);
    current = nodes_.size() - 1;
  }
  return current;
}

CfbBuilder& CfbBuilder::storage(const std::vector<std::string>& path) {
  ensure_storage(path);
  return *this;
}

// The path must hold at least the stream's name. No lookup is made for that name, so adding the
// same path twice gives two entries.
CfbBuilder& CfbBuilder::stream(const std::vector<std::string>& path, TestBytes data) {
  const std::size_t parent = ensure_storage(std::vector<std::string>(path.begin(), path.end() - 1));
  nodes_.push_back(Node{path.back(), 2, std::move(data), {}});
  nodes_[parent].children.push_back(nodes_.size() - 1);
  return *this;
}

CfbBuilder& CfbBuilder::stream(const std::vector<std::string>& path, const std::string& text) {
  return stream(path, cfb_bytes(text));
}

BuiltCfb CfbBuilder::build() const {
  const std::size_t sector = std::size_t{1} << sector_shift_;
  const std::size_t per = sector / 4;

  // Directory order: depth first from the root; sibling lists chained
  // through the right pointers.
  std::vector<std::size_t> order;
  std::vector<std::string> paths;
  // The root has an empty path, so its children get no leading slash.
  std::vector<std::pair<std::size_t, std::string>> stack = {{0, ""}};
  while (!stack.empty()) {
    auto [node, path] = stack.back();
    stack.pop_back();
    order.push_back(node);
    paths.push_back(path);
    const auto& kids = nodes_[node].children;
    // Children are pushed in reverse so that the first one is popped first and ids follow the
    // order of insertion.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      stack.push_back({*it, path.empty() ? nodes_[*it].name : path + "/" + nodes_[*it].name});
    }
  }
  // Directory pointers hold positions in `order`, not indices into `nodes_`; this table
  // translates. The root is visited first and so gets id 0.
  std::vector<std::uint32_t> id_of(nodes_.size());
  for (std::size_t i = 0; i < order.size(); ++i) id_of[order[i]] = static_cast<std::uint32_t>(i);

  // Mini stream contents and each stream's start.
  TestBytes mini;
  std::vector<std::uint32_t> mini_fat;
  std::vector<std::uint32_t> start(nodes_.size(), kEnd);
  std::vector<std::size_t> big;
  for (std::size_t node : order) {
    const Node& n = nodes_[node];
    if (n.type != 2) continue;
    // A stream of exactly the cutoff size counts as large.
    if (n.data.size() >= mini_cutoff_) {
      big.push_back(node);
      continue;
    }
    if (n.data.empty()) continue;
    // Each stream is padded to 64 bytes, so this division is exact. Streams of 100 and 1 bytes
    // take mini sectors 0 to 1 and 2, and the mini stream is then 192 bytes long.
    const std::size_t first = mini.size() / 64;
    const std::size_t count = ceil_div(n.data.size(), 64);
    start[node] = static_cast<std::uint32_t>(first);
    mini.insert(mini.end(), n.data.begin(), n.data.end());
    mini.resize((first + count) * 64, 0);
    for (std::size_t i = 0; i < count; ++i) {
      mini_fat.push_back(i + 1 < count ? static_cast<std::uint32_t>(first + i + 1) : kEnd);
    }
  }

  const std::size_t dir_sectors = ceil_div(order.size() * 128, sector);
  const std::size_t mini_fat_sectors = ceil_div(mini_fat.size() * 4, sector);
  const std::size_t mini_sectors = ceil_div(mini.size(), sector);
  std::size_t other = dir_sectors + mini_fat_sectors + mini_sectors;
  for (std::size_t node : big) other += ceil_div(nodes_[node].data.size(), sector);
  // The FAT must describe its own sectors too, so its size is raised until it fits. With 128
  // entries per sector, 127 other sectors need one FAT sector, but 128 others need two.
  std::size_t fat_sectors = 1;
  while (fat_sectors * per < other + fat_sectors) ++fat_sectors;
  // The header has 109 slots for FAT sectors, and no DIFAT sectors are written to extend them.
  if (fat_sectors > 109) throw std::length_error("test compound file too large");

  const std::size_t total = fat_sectors + other;
  // The header takes one sector's length in front, so sector n starts at (n + 1) * sector.
  TestBytes out((total + 1) * sector, 0);
  std::vector<std::uint32_t> fat(fat_sectors * per, kFree);
  std::size_t next = 0;
  // Takes the next `count` sectors as one consecutive chain and returns the first, or kEnd for
  // none. A size of 0 reserves the sectors without copying.
  auto place = [&](std::size_t count, const std::uint8_t* data, std::size_t size) -> std::uint32_t {
    if (count == 0) return kEnd;
    const std::size_t first = next;
    for (std::size_t i = 0; i < count; ++i) fat[first + i] = i + 1 < count ? static_cast<std::uint32_t>(first + i + 1) : kEnd;
    if (size > 0) std::copy(data, data + size, out.begin() + static_cast<std::ptrdiff_t>((first + 1) * sector));
    next += count;
    return static_cast<std::uint32_t>(first);
  };
  for (std::size_t i = 0; i < fat_sectors; ++i) fat[next++] = kFatMark;

  // Directory bytes.
  TestBytes dir(dir_sectors * sector, 0);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::size_t at = i * 128;
    put32(dir, at + 68, kFree);
    put32(dir, at + 72, kFree);
    put32(dir, at + 76, kFree);
  }
  // Slots after the last entry get empty pointers too, since a zero there would point at the root.
  for (std::size_t i = dir_sectors * sector / 128; i-- > order.size();) {
    put32(dir, i * 128 + 68, kFree);
    put32(dir, i * 128 + 72, kFree);
    put32(dir, i * 128 + 76, kFree);
  }
  // Only reserved here: the entries need stream starts that are not known yet, so the bytes are
  // copied in later.
  const std::uint32_t dir_start = place(dir_sectors, nullptr, 0);
  // The 0xFF filling makes unused mini FAT entries read as kFree.
  TestBytes mini_fat_bytes(mini_fat_sectors * sector, 0xFF);
  for (std::size_t i = 0; i < mini_fat.size(); ++i) put32(mini_fat_bytes, i * 4, mini_fat[i]);
  const std::uint32_t mini_fat_start = place(mini_fat_sectors, mini_fat_bytes.data(), mini_fat_bytes.size());
  const std::uint32_t mini_start = place(mini_sectors, mini.data(), mini.size());
  for (std::size_t node : big) {
    const TestBytes& data = nodes_[node].data;
    start[node] = place(ceil_div(data.size(), sector), data.data(), data.size());
  }
  // The root entry's start and size describe the mini stream.
  start[0] = mini_start;

  BuiltCfb built;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Node& n = nodes_[order[i]];
    const std::size_t at = i * 128;
    // The name field has 32 units, one of them for the terminator. The stored length is in bytes
    // and includes it: "Root Entry" gives 22.
    const std::size_t units = std::min<std::size_t>(n.name.size(), 31);
    for (std::size_t u = 0; u < units; ++u) put16(dir, at + 2 * u, static_cast<std::uint8_t>(n.name[u]));
    put16(dir, at + 64, static_cast<std::uint16_t>((units + 1) * 2));
    dir[at + 66] = n.type;
    dir[at + 67] = 1;
    if (!n.children.empty()) put32(dir, at + 76, id_of[n.children.front()]);
    // Siblings form a plain list through their right pointers. Each parent writes the pointers of
    // its children, so an entry's own pass must not reset them.
    for (std::size_t k = 0; k + 1 < n.children.size(); ++k) {
      put32(dir, id_of[n.children[k]] * 128 + 72, id_of[n.children[k + 1]]);
    }
    put32(dir, at + 116, start[order[i]]);
    const std::uint64_t size = order[i] == 0 ? mini.size() : n.data.size();
    put32(dir, at + 120, static_cast<std::uint32_t>(size));
    put32(dir, at + 124, static_cast<std::uint32_t>(size >> 32));
    built.ids[paths[i]] = static_cast<std::uint32_t>(i);
  }
  std::copy(dir.begin(), dir.end(), out.begin() + static_cast<std::ptrdiff_t>((dir_start + 1) * sector));

  // FAT sectors come first in the file.
  for (std::size_t i = 0; i < fat.size(); ++i) put32(out, sector + i * 4, fat[i]);

  static constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(std::begin(kSignature), std::end(kSignature), out.begin());
  put16(out, 24, 0x3E);
  put16(out, 26, major_);
  put16(out, 28, 0xFFFE);
  put16(out, 30, sector_shift_);
  put16(out, 32, 6);
  put32(out, 44, static_cast<std::uint32_t>(fat_sectors));
  put32(out, 48, dir_start);
  put32(out, 56, mini_cutoff_);
  put32(out, 60, mini_fat_start);
  put32(out, 64, static_cast<std::uint32_t>(mini_fat_sectors));
  put32(out, 68, kEnd);
  for (std::size_t i = 0; i < 109; ++i) put32(out, 76 + i * 4, i < fat_sectors ? static_cast<std::uint32_t>(i) : kFree);

  built.bytes = std::move(out);
  built.directory_offset = (dir_start + 1) * sector;
  built.sector_size = static_cast<std::uint32_t>(sector);
  return built;
}

}  // namespace tabloom::package::testing
