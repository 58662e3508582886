// The VBA project reader: lists the modules of a vbaProject.bin and returns
// each module's decompressed and decoded source, within fixed budgets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tabloom::package {

enum class VbaModuleKind : std::uint8_t { Procedural, ClassOrDocument };

// "procedural" or "classOrDocument".
std::string_view vba_module_kind_name(VbaModuleKind kind);

struct VbaModule {
  std::string name;    // the Unicode name when the dir stream has one, else the code-page name
  std::string stream;  // the module's stream inside the storage "VBA"
  VbaModuleKind kind = VbaModuleKind::Procedural;
  std::string source;
  bool read_only = false;
  bool is_private = false;
  bool operator==(const VbaModule&) const = default;
};

struct VbaProject {
  std::uint16_t code_page = 0;
  std::vector<VbaModule> modules;  // in the order of the dir stream
};

// What the dir stream says of one module.
struct VbaDirModule {
  std::string name;
  std::string stream;
  VbaModuleKind kind = VbaModuleKind::Procedural;
  std::uint32_t text_offset = 0;  // where the compressed source starts in the module stream
  bool read_only = false;
  bool is_private = false;
};

struct VbaDirStream {
  std::uint16_t code_page = 0;
  std::vector<VbaDirModule> modules;
};

// The inspection limits.
inline constexpr std::size_t kVbaProjectLimit = 32u << 20;
inline constexpr std::size_t kVbaDirLimit = 4u << 20;
inline constexpr std::size_t kVbaModuleStreamLimit = 16u << 20;
inline constexpr std::size_t kVbaModuleTextLimit = 8u << 20;
inline constexpr std::size_t kVbaSourceTextLimit = 16u << 20;
inline constexpr std::size_t kVbaMaxReferences = 1024;
inline constexpr std::size_t kVbaMaxModules = 256;
inline constexpr std::size_t kVbaMaxNameBytes = 1024;
inline constexpr std::uint64_t kVbaWorkLimit = 268435456;

// Reads the bytes of xl/vbaProject.bin.
core::Result<VbaProject> read_vba_project(std::span<const std::uint8_t> bytes);

// Parses a decompressed dir stream: the code page and the modules.
core::Result<VbaDirStream> parse_vba_dir_stream(std::span<const std::uint8_t> bytes);

// Text in the project's code page (65001, 1200, 1252, or 20127 when ASCII).
core::Result<std::string> decode_vba_text(std::span<const std::uint8_t> bytes, std::uint16_t code_page);
// Strict UTF-16LE.
core::Result<std::string> decode_vba_utf16(std::span<const std::uint8_t> bytes);

}  // namespace tabloom::package
