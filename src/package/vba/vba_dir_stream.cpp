// The records of a decompressed VBA dir stream: project information,
// references (read past), and the module records this reader keeps.
#include <algorithm>
#include <string>

#include "package/vba/internal/hex_id.h"
#include "package/vba/vba_compression.h"
#include "package/vba/vba_project.h"

namespace tabloom::package {
namespace {

using Span = std::span<const std::uint8_t>;

// Reads a dir stream strictly in sequence with one shared cursor: project information, references,
// the module count, then that many modules and a terminator. Optional records are found by peeking
// at the next id, so a record out of its place fails at the next expected id. The code page picked
// up in the first part is needed later to decode module names, which ties the two steps to this
// order. Of the references nothing is kept, but each must be walked correctly for the cursor to
// land on the modules.
std::uint32_t le_u32(Span b) {
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}
std::uint16_t le_u16(Span b) { return static_cast<std::uint16_t>(b[0] | (b[1] << 8)); }

// False at the end of the input too, since an empty optional equals no id.
bool next_is(const VbaRecordReader& r, std::uint16_t id) { return r.peek_u16() == id; }

core::Status skip_project_information(VbaRecordReader& r, std::uint16_t& code_page) {
  YXO_TRY(r.expect_fixed_record(0x0001, 4));
  if (next_is(r, 0x004A)) YXO_TRY(r.expect_fixed_record(0x004A, 4));
  YXO_TRY(r.expect_fixed_record(0x0002, 4));
  YXO_TRY(r.expect_fixed_record(0x0014, 4));
  YXO_ASSIGN_OR_RETURN(const Span page, r.expect_fixed_record(0x0003, 2));
  code_page = le_u16(page);
  YXO_TRY(r.expect_record(0x0004));
  YXO_TRY(r.expect_record_pair(0x0005, 0x0040));
  YXO_TRY(r.expect_record_pair(0x0006, 0x003D));
  YXO_TRY(r.expect_fixed_record(0x0007, 4));
  YXO_TRY(r.expect_fixed_record(0x0008, 4));
  // No sized body here: after the id, ten bytes are taken as a fixed block, so expect_record would
  // not fit.
  YXO_TRY(r.expect_id(0x0009));
  YXO_TRY(r.take(10));
  if (next_is(r, 0x000C)) YXO_TRY(r.expect_record_pair(0x000C, 0x003C));
  return core::ok_status();
}

core::Status skip_reference_name(VbaRecordReader& r) {
  YXO_TRY(r.expect_record(0x0016));
  if (next_is(r, 0x003E)) YXO_TRY(r.expect_record(0x003E));
  return core::ok_status();
}

// The id, a size that is not checked, then `libids` u32-sized libids and 6 bytes.
core::Status skip_libid_record(VbaRecordReader& r, std::uint16_t id, int libids) {
  YXO_TRY(r.expect_id(id));
  YXO_TRY(r.read_u32());
  for (int i = 0; i < libids; ++i) YXO_TRY(r.read_sized_bytes());
  YXO_TRY(r.take(6));
  return core::ok_status();
}

core::Status skip_references(VbaRecordReader& r) {
  std::size_t count = 0;
  // Stops in front of 0x000F without consuming it; parse_vba_dir_stream reads that record for the
  // module count.
  while (!next_is(r, 0x000F)) {
    // Counts turns of the loop, so a name record and the reference after it use up two. The
    // 1,025th turn fails.
    if (++count > kVbaMaxReferences) return core::make_error("too many VBA references");
    const std::optional<std::uint16_t> id = r.peek_u16();
    // Fewer than two bytes are left, so 0x000F can no longer come.
    if (!id) return core::make_error("VBA module directory is missing");
    switch (*id) {
      case 0x0016: YXO_TRY(skip_reference_name(r)); break;
      case 0x0033: YXO_TRY(r.expect_record(0x0033)); break;
      case 0x000D: YXO_TRY(skip_libid_record(r, 0x000D, 1)); break;
      case 0x000E: YXO_TRY(skip_libid_record(r, 0x000E, 2)); break;
      case 0x002F:
        // The one reference made of two parts: a libid record, an optional name, then a second
        // part under id 0x0030 with its own sized libid and 26 closing bytes. All of it counts as
        // one turn.
        YXO_TRY(skip_libid_record(r, 0x002F, 1));
        if (next_is(r, 0x0016)) YXO_TRY(skip_reference_name(r));
        YXO_TRY(r.expect_id(0x0030));
        YXO_TRY(r.read_u32());
        YXO_TRY(r.read_sized_bytes());
        YXO_TRY(r.take(26));
        break;
      default: return core::make_error("unsupported VBA reference record " + hex_id(*id));
    }
  }
  return core::ok_status();
}

bool valid_module_names(const std::string& name, const std::string& stream) {
  if (name.empty() || stream.empty()) return false;
  if (name.size() > kVbaMaxNameBytes || stream.size() > kVbaMaxNameBytes) return false;
  // The explicit length 3 keeps the NUL in the set; built from the bare literal, the view would
  // end before it.
  if (stream.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) return false;
  return name.find('\0') == std::string::npos;
}

core::Result<VbaDirModule> read_module(VbaRecordReader& r, std::uint16_t code_page,
                                       const std::vector<VbaDirModule>& earlier) {
  VbaDirModule module;
  YXO_ASSIGN_OR_RETURN(const Span name_bytes, r.expect_record(0x0019));
  // When the Unicode name is there, name_bytes is left undecoded, so a code page that
  // decode_vba_text rejects does not fail the module at this point.
  if (next_is(r, 0x0047)) {
    YXO_ASSIGN_OR_RETURN(const Span unicode, r.expect_record(0x0047));
    YXO_ASSIGN_OR_RETURN(module.name, decode_vba_utf16(unicode));
  } else {
    YXO_ASSIGN_OR_RETURN(module.name, decode_vba_text(name_bytes, code_page));
  }
  YXO_ASSIGN_OR_RETURN(const auto stream_names, r.expect_record_pair(0x001A, 0x0032));
  // Only the second record of the pair, the UTF-16 one, is used; read_vba_project opens the
  // module's stream by this name.
  YXO_ASSIGN_OR_RETURN(module.stream, decode_vba_utf16(stream_names.second));
  if (!valid_module_names(module.name, module.stream)) return core::make_error("invalid VBA module name");
  // A clash in either name is enough to reject. `earlier` holds the modules accepted so far.
  const bool duplicate = std::any_of(earlier.begin(), earlier.end(), [&](const VbaDirModule& m) {
    return m.name == module.name || m.stream == module.stream;
  });
  if (duplicate) return core::make_error("duplicate VBA module name");

  YXO_TRY(r.expect_record_pair(0x001C, 0x0048));
  YXO_ASSIGN_OR_RETURN(const Span offset, r.expect_fixed_record(0x0031, 4));
  module.text_offset = le_u32(offset);
  YXO_TRY(r.expect_fixed_record(0x001E, 4));
  YXO_TRY(r.expect_fixed_record(0x002C, 2));
  // One of the two empty marker records has to be present; it carries its meaning by its id alone.
  if (next_is(r, 0x0021)) {
    YXO_TRY(r.expect_fixed_record(0x0021, 0));
    module.kind = VbaModuleKind::Procedural;
  } else if (next_is(r, 0x0022)) {
    YXO_TRY(r.expect_fixed_record(0x0022, 0));
    module.kind = VbaModuleKind::ClassOrDocument;
  } else {
    return core::make_error("invalid VBA module type");
  }
  // Both flags are optional, but their order is fixed: 0x0025 after 0x0028 would meet the check
  // for 0x002B and fail.
  if (next_is(r, 0x0025)) {
    YXO_TRY(r.expect_fixed_record(0x0025, 0));
    module.read_only = true;
  }
  if (next_is(r, 0x0028)) {
    YXO_TRY(r.expect_fixed_record(0x0028, 0));
    module.is_private = true;
  }
  YXO_TRY(r.expect_fixed_record(0x002B, 0));
  return module;
}

}  // namespace

core::Result<VbaDirStream> parse_vba_dir_stream(std::span<const std::uint8_t> bytes) {
  VbaRecordReader r(bytes);
  VbaDirStream dir;
  YXO_TRY(skip_project_information(r, dir.code_page));
  YXO_TRY(skip_references(r));
  YXO_ASSIGN_OR_RETURN(const Span count_bytes, r.expect_fixed_record(0x000F, 2));
  const std::uint16_t count = le_u16(count_bytes);
  // Checked before the count is used to reserve memory or to drive the loop.
  if (count > kVbaMaxModules) return core::make_error("VBA project exceeds the 256-module inspection limit");
  YXO_TRY(r.expect_fixed_record(0x0013, 2));
  dir.modules.reserve(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    YXO_ASSIGN_OR_RETURN(VbaDirModule module, read_module(r, dir.code_page, dir.modules));
    dir.modules.push_back(std::move(module));
  }
  YXO_TRY(r.expect_fixed_record(0x0010, 0));
  // Bytes after the terminator fail the whole parse, even though every module has been read by
  // then.
  if (!r.at_end()) return core::make_error("unexpected trailing VBA directory bytes");
  return dir;
}

}  // namespace tabloom::package
