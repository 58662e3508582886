// Test-only writers for VBA projects: a compressor into the VBA container
// format (literals and runs), a dir stream writer, and a vbaProject.bin builder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../cfb/cfb_builder.h"

namespace tabloom::package::testing {

// Chunks of at most 3,640 bytes, so that even all-literal chunks fit; runs
// of a repeated byte become copy tokens.
TestBytes compress_vba(const TestBytes& data);
TestBytes compress_vba(const std::string& text);

struct TestModule {
  std::string name;
  std::string stream;
  bool unicode_name = true;  // write MODULENAMEUNICODE
  std::uint16_t type_id = 0x0021;
  std::vector<std::uint16_t> marks;  // size-0 records after the type: 0x0025, 0x0028
  std::uint32_t text_offset = 0;
};

struct TestDir {
  std::uint16_t code_page = 1252;
  std::uint16_t first_id = 0x0001;  // PROJECTSYSKIND
  std::uint32_t code_page_size = 2;
  bool compat_version = true;
  TestBytes references;                        // raw reference records
  std::optional<std::uint16_t> module_count;  // else the number of modules
  std::vector<TestModule> modules;
  TestBytes trailing;  // after the terminator

  TestBytes encode() const;
};

// Little-endian record writers.
void put_u16(TestBytes& out, std::uint16_t v);
void put_u32(TestBytes& out, std::uint32_t v);
void put_record(TestBytes& out, std::uint16_t id, const TestBytes& body);
TestBytes utf16(const std::string& ascii);

// A vbaProject.bin: VBA/dir compressed, and each (stream, source) compressed
// after `text_offset` bytes of padding taken from the matching module.
TestBytes vba_project_bin(const TestDir& dir, const std::vector<std::pair<std::string, TestBytes>>& sources);

// The vbaProject.bin of one procedural module whose stream has its name,
// holding the source as given.
TestBytes one_module_project(const std::string& name, const std::string& source);

}  // namespace tabloom::package::testing
