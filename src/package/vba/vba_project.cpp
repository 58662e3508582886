// Reading a VBA project: the compound file, its dir stream, then each
// module's source, decompressed and decoded within the inspection budgets.
#include "package/vba/vba_project.h"

#include <algorithm>
#include <limits>
#include <string>

#include "package/cfb/compound_file.h"
#include "package/text_decode.h"
#include "package/vba/vba_compression.h"
#include "package/xml/utf8.h"

namespace tabloom::package {

namespace {

// Takes a project from raw bytes to decoded module sources. read_vba_project opens the compound
// file, decompresses and parses VBA/dir, then uses each entry's stream name and text offset to
// find, decompress and decode that module's source. The code page from the dir stream applies to
// every module, and one text budget shrinks from module to module. The first failure ends the read
// with an error, so no partial project is returned.
std::string_view as_chars(std::span<const std::uint8_t> bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

std::string_view vba_module_kind_name(VbaModuleKind kind) {
  return kind == VbaModuleKind::Procedural ? "procedural" : "classOrDocument";
}

core::Result<std::string> decode_vba_utf16(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 2 != 0) return core::make_error("odd-sized VBA Unicode string");
  // Odd sizes are gone by now, so an empty result means an unpaired surrogate.
  std::optional<std::string> text = decode_utf16le_strict(bytes);
  if (!text) return core::make_error("invalid VBA Unicode string");
  return std::move(*text);
}

core::Result<std::string> decode_vba_text(std::span<const std::uint8_t> bytes, std::uint16_t code_page) {
  switch (code_page) {
    case 65001:
      // The bytes are already in the output encoding, so they are checked and then copied
      // unchanged.
      if (find_invalid_utf8(as_chars(bytes)) != std::string_view::npos) return core::make_error("invalid UTF-8 VBA source");
      return std::string(bytes.begin(), bytes.end());
    case 1200: return decode_vba_utf16(bytes);
    case 1252: return decode_windows1252(bytes);
    case 20127:
      // Below 0x80 the Windows-1252 decoder copies bytes one to one. A single higher byte leads to
      // the unsupported code page error instead.
      if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; })) {
        return decode_windows1252(bytes);
      }
      break;
    default: break;
  }
  return core::make_error("VBA source code page " + std::to_string(code_page) +
                          " is not supported; the original project remains preserved");
}

core::Result<VbaProject> read_vba_project(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kVbaProjectLimit) return core::make_error("VBA project exceeds the 32 MiB inspection limit");
  YXO_ASSIGN_OR_RETURN(const CompoundFile file, CompoundFile::open(bytes));
  YXO_ASSIGN_OR_RETURN(const std::optional<Bytes> dir_stream, file.open_stream({"VBA", "dir"}, kVbaDirLimit));
  if (!dir_stream) return core::make_error("VBA/dir stream is missing");
  YXO_ASSIGN_OR_RETURN(const Bytes dir_bytes, decompress_vba_container(*dir_stream, kVbaDirLimit));
  YXO_ASSIGN_OR_RETURN(VbaDirStream dir, parse_vba_dir_stream(dir_bytes));

  const std::uint64_t count = dir.modules.size();
  // The product is capped at the maximum instead of wrapping, and count != 0 guards the division.
  // A project of 32 MiB with 8 modules comes to exactly 268,435,456 and passes; with 9 it fails.
  const std::uint64_t work = count != 0 && bytes.size() > std::numeric_limits<std::uint64_t>::max() / count
                                 ? std::numeric_limits<std::uint64_t>::max()
                                 : bytes.size() * count;
  if (work > kVbaWorkLimit) return core::make_error("VBA stream inspection work budget exceeded");

  VbaProject project;
  project.code_page = dir.code_page;
  project.modules.reserve(dir.modules.size());
  // Shared by all modules and charged in decoded bytes: two sources of 8 MiB use it up, and after
  // that only an empty source fits.
  std::size_t budget = kVbaSourceTextLimit;
  for (VbaDirModule& entry : dir.modules) {
    YXO_ASSIGN_OR_RETURN(const std::optional<Bytes> stream,
                         file.open_stream({"VBA", entry.stream}, kVbaModuleStreamLimit));
    if (!stream) return core::make_error("VBA module stream " + entry.stream + " is missing");
    // An offset equal to the size passes here, but leaves an empty span, which the decompressor
    // rejects for want of a signature byte.
    if (entry.text_offset > stream->size()) return core::make_error("VBA source offset is out of range");
    const std::span<const std::uint8_t> compressed = std::span<const std::uint8_t>(*stream).subspan(entry.text_offset);
    YXO_ASSIGN_OR_RETURN(const Bytes source_bytes,
                         decompress_vba_container(compressed, std::min(kVbaModuleTextLimit, budget)));
    YXO_ASSIGN_OR_RETURN(std::string source, decode_vba_text(source_bytes, dir.code_page));
    // Checked again after decoding because text can grow: a Windows-1252 byte 0x80 becomes three
    // bytes of UTF-8, so 3 MiB of them would make 9 MiB.
    if (source.size() > kVbaModuleTextLimit) return core::make_error("decoded VBA module exceeds the 8 MiB budget");
    if (source.size() > budget) return core::make_error("decoded VBA source exceeds the 16 MiB budget");
    budget -= source.size();
    // The names are moved out only now, as the stream name was still needed above to open the
    // stream and to word its error.
    project.modules.push_back(VbaModule{std::move(entry.name), std::move(entry.stream), entry.kind,
                                        std::move(source), entry.read_only, entry.is_private});
  }
  return project;
}

}  // namespace tabloom::package
