// Real .xls workbooks and an encrypted workbook open as compound files and
// give up their streams; the VBA project inside one of them reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cfb_builder.h"
#include "package/cfb/compound_file.h"
#include "package/vba/vba_compression.h"
#include "package/vba/vba_project.h"

#ifndef YXO_SHARED_FIXTURES_DIR
#define YXO_SHARED_FIXTURES_DIR YXO_FIXTURES_DIR "/../../../shared/fixtures/workbooks"
#endif

namespace tabloom::package {
namespace real_files_test {
namespace {

namespace fs = std::filesystem;
using testing::TestBytes;

const fs::path kWorkbooks = YXO_SHARED_FIXTURES_DIR;

TestBytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TestBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of a storage's children, walked without relying on the tree order.
std::vector<std::uint32_t> children_of(const CompoundFile& file, std::uint32_t storage) {
  std::vector<std::uint32_t> out;
  std::vector<std::uint32_t> stack = {file.directory()[storage].child};
  std::set<std::uint32_t> seen;
  while (!stack.empty()) {
    const std::uint32_t id = stack.back();
    stack.pop_back();
    if (id >= file.directory().size() || !seen.insert(id).second) continue;
    out.push_back(id);
    stack.push_back(file.directory()[id].left);
    stack.push_back(file.directory()[id].right);
  }
  return out;
}

TEST(RealCompoundFiles, XlsWorkbooksOpenAndTheirWorkbookStreamReads) {
  // Damaged files (cut short, or with a FAT shifted by missing bytes): each
  // must give an error or read, never crash.
  const std::set<std::string> damaged = {"OOM_alloc.xls", "OOM_alloc2.xls", "too_small.xls", "issue219.xls"};
  std::size_t read = 0;
  for (const auto& entry : fs::directory_iterator(kWorkbooks)) {
    if (entry.path().extension() != ".xls") continue;
    const std::string name = entry.path().filename().string();
    const TestBytes bytes = read_file(entry.path());
    auto file = CompoundFile::open(bytes);
    if (damaged.count(name)) {
      if (file.ok()) {
        for (const char* stream : {"Workbook", "Book"}) (void)file->read_stream(stream);
      }
      continue;
    }
    ASSERT_TRUE(file.ok()) << name << ": " << file.error();
    EXPECT_FALSE(is_encrypted_ooxml_container(bytes)) << name;
    const char* stream_name = file->has_stream("Workbook") ? "Workbook" : "Book";
    if (name == "capitalized_wbook_stream.xls") {
      EXPECT_FALSE(file->has_stream("Workbook")) << "names are compared exactly";
      EXPECT_TRUE(file->has_stream("BOOK"));
      stream_name = "BOOK";
    }
    auto stream = file->read_stream(stream_name);
    ASSERT_TRUE(stream.ok()) << name << ": " << stream.error();
    ASSERT_TRUE(stream->has_value()) << name;
    // A BIFF workbook stream starts with a BOF record (0x0809 in BIFF8, 0x0809 or 0x0409 before).
    const TestBytes& data = **stream;
    ASSERT_GE(data.size(), 4u) << name;
    const unsigned bof = data[0] | (data[1] << 8);
    EXPECT_TRUE(bof == 0x0809 || bof == 0x0409 || bof == 0x0209) << name << " starts with " << bof;
    ++read;
  }
  EXPECT_GE(read, 20u);
}

TEST(RealCompoundFiles, EncryptedWorkbookEnvelope) {
  const TestBytes bytes = read_file(kWorkbooks / "pass_protected.xlsx");
  EXPECT_TRUE(is_encrypted_ooxml_container(bytes));
  auto file = CompoundFile::open(bytes);
  ASSERT_TRUE(file.ok()) << file.error();
  for (const char* name : {"EncryptionInfo", "EncryptedPackage"}) {
    auto stream = file->read_stream(name);
    ASSERT_TRUE(stream.ok()) << name << ": " << stream.error();
    ASSERT_TRUE(stream->has_value()) << name;
    EXPECT_FALSE((*stream)->empty()) << name;
  }
}

// The bytes of directory entry `id`, read through the public chain readers.
TestBytes entry_bytes(const CompoundFile& file, std::uint32_t id) {
  const CompoundEntry& entry = file.directory()[id];
  TestBytes out;
  if (entry.size < file.mini_cutoff()) {
    const CompoundEntry& root = file.directory()[0];
    auto mini = file.read_chain(root.start_sector, root.size);
    if (!mini.ok()) return {};
    auto chain = file.read_mini_chain(*mini, entry.start_sector, entry.size);
    if (chain.ok()) out = *chain;
  } else if (auto chain = file.read_chain(entry.start_sector, entry.size); chain.ok()) {
    out = *chain;
  }
  out.resize(std::min<std::size_t>(out.size(), entry.size));
  return out;
}

TEST(RealCompoundFiles, DamagedVbaProjectOfAnXlsWorkbookIsRefused) {
  // The workbook's storage _VBA_PROJECT_CUR points into damaged directory
  // slots, and the FAT chain of its mini stream skips a sector, so the dir
  // stream starts six bytes late. Found by name and copied into a file laid
  // out as vbaProject.bin is, the project is refused with an error.
  const TestBytes bytes = read_file(kWorkbooks / "optional_records.xls");
  auto file = CompoundFile::open(bytes);
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(file->open_stream({"_VBA_PROJECT_CUR", "VBA", "dir"}, kVbaDirLimit).error(),
            "compound directory index is out of range");

  std::uint32_t vba = 0;
  for (std::uint32_t id = 0; id < file->directory().size(); ++id) {
    if (file->directory()[id].name == "VBA" && file->directory()[id].object_type == 1) vba = id;
  }
  ASSERT_NE(vba, 0u);
  testing::CfbBuilder builder;
  std::set<std::string> names;
  for (std::uint32_t id : children_of(*file, vba)) {
    names.insert(file->directory()[id].name);
    builder.stream({"VBA", file->directory()[id].name}, entry_bytes(*file, id));
  }
  EXPECT_EQ(names, (std::set<std::string>{"Sheet15", "_VBA_PROJECT", "dir"}));
  auto project = read_vba_project(builder.build().bytes);
  ASSERT_FALSE(project.ok());
  EXPECT_EQ(project.error(), "invalid VBA compressed-container signature");
}

}  // namespace
}  // namespace real_files_test
}  // namespace tabloom::package
