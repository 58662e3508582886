// The program's own brush-textures part, xl/inkTextures.xml: the workbook's
// PNG and JPEG brush textures with the strokes that paint with them, written
// at save and read back at open, with the image checks both sides share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/ink.h"
#include "package/opc/relationships.h"
#include "package/xlsx_error.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::package {
struct XmlElement;
}  // namespace tabloom::package

namespace tabloom::io::xlsx {

struct WorkbookReadContext;

inline constexpr std::string_view kInkTexturesPartName = "xl/inkTextures.xml";
// The relationship target from the workbook part.
inline constexpr std::string_view kInkTexturesTarget = "inkTextures.xml";
inline constexpr std::string_view kInkTexturesContentType = "application/vnd.yxo-sheets.ink-textures+xml";
// The reader knows the relationship by its last path segment alone.
inline constexpr std::string_view kInkTexturesRelationshipType =
    "https://yxo-sheets.org/openxml/relationships/inkTextures";
inline constexpr std::string_view kInkTexturesNamespace = "urn:yxo-sheets:ink-textures:v1";

// The part's limits, the same for writing and reading.
inline constexpr std::size_t kMaxInkPartTextures = 16;
inline constexpr std::size_t kMaxInkPartAssignments = 10'000;
inline constexpr std::uint64_t kMaxInkPartDecodedBytes = 16'777'216;
inline constexpr std::size_t kMaxInkPartBytes = 25'165'824;

// One stroke painted with a texture: the ink style's key, the texture id
// and the texture scale.
struct InkTextureAssignment {
  std::string key;
  std::string texture;
  float scale = 1.0f;
  bool operator==(const InkTextureAssignment&) const = default;
};

// None when the texture is sound: the record's rules, signature and id, the
// image kind against the MIME type, the header size against the record, and
// a whole decode within 4096 × 4096 pixels and 16 MiB. Else the first
// problem's message.
std::optional<std::string> check_texture_image(const model::InkTexture& texture);

// The part's text; none for a workbook without textures. Fails (ending the
// save) on more than 16 textures, one that fails check_texture_image, a
// repeated id, more than 16 MiB decoded in all, more than 10,000 textured
// strokes or a part over 24 MiB.
package::XlsxResult<std::optional<std::string>> write_ink_textures_part(const model::Workbook& workbook);

// Reads the part that the workbook part's relationships name, adding its
// textures to the workbook and setting texture and scale on the ink styles
// whose keys it lists. Never fails: every problem is a warning, and a part
// that cannot be used as a whole changes nothing.
void read_ink_textures_part(WorkbookReadContext& context,
                            const std::vector<package::Relationship>& workbook_relationships,
                            model::Workbook& workbook);

// A `texture` element as a sound texture whose stored id matches its data;
// none otherwise.
std::optional<model::InkTexture> parse_texture_entry(const package::XmlElement& element);

// Standard Base64 with padding and no line breaks.
std::string ink_base64_encode(std::span<const std::uint8_t> bytes);
// Its strict inverse: a multiple of four characters of the standard
// alphabet, "=" only as the last one or two, at most 4 MiB decoded.
std::optional<model::Bytes> ink_base64_decode(std::string_view text);

}  // namespace tabloom::io::xlsx
