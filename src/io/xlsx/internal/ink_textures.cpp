// The brush-textures part: the image checks and Base64 coder both
// directions share, and the writer.
#include "io/xlsx/internal/ink_textures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "io/image/image_decode.h"
#include "model/drawing.h"
#include "model/workbook.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// Writes the brush-textures part and holds the image and Base64 checks that reading uses as well.
// write_ink_textures_part validates every texture before it emits text, then adds the strokes
// whose texture was among those written. A bad or excess texture fails the write, while a stroke
// with an unusable key or scale is merely left out. Textures and strokes are sorted, so the output
// does not depend on their order in the workbook.
constexpr float kMinBrushScale = 0.1f;
constexpr float kMaxBrushScale = 10.0f;

// "=" is left out on purpose: ink_base64_decode removes the padding before it tests the rest
// against this list.
constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The match is exact, so another spelling or letter case of the type counts as unsupported.
std::optional<ImageKind> kind_for_mime(std::string_view mime) {
  if (mime == "image/png") return ImageKind::Png;
  if (mime == "image/jpeg") return ImageKind::Jpeg;
  return std::nullopt;
}

package::XlsxError write_refusal(std::string_view text) { return package::XlsxError::invalid(std::string(text)); }

// The textured strokes of the workbook's shapes whose key is a braced
// identifier and whose texture is among `written`, in sheet and shape order.
std::vector<InkTextureAssignment> collect_assignments(const model::Workbook& workbook,
                                                      const std::set<std::string, std::less<>>& written) {
  std::vector<InkTextureAssignment> out;
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
    for (const model::Shape& shape : workbook.sheet(s)->shapes) {
      // A stroke needs both a texture and a key, because the key is how the reader finds its ink
      // style again.
      if (!shape.ink || !shape.ink->texture || !shape.ink->key) continue;
      if (!model::parse_braced_guid(*shape.ink->key) || !written.contains(*shape.ink->texture)) continue;
      out.push_back({*shape.ink->key, *shape.ink->texture, shape.ink->scale});
    }
  }
  return out;
}

void push_texture_element(std::string& out, const model::InkTexture& texture) {
  out += "<texture id=\"";
  package::push_xml_escaped_attr(out, texture.id);
  out += "\" name=\"";
  package::push_xml_escaped_attr(out, texture.name);
  out += "\" mime=\"";
  package::push_xml_escaped_attr(out, texture.mime);
  out += "\" width=\"";
  package::push_decimal_u64(out, texture.width);
  out += "\" height=\"";
  package::push_decimal_u64(out, texture.height);
  out += "\"><data>";
  // Base64 text has no characters that XML reserves, so it goes in without escaping.
  out += ink_base64_encode(texture.data);
  out += "</data></texture>";
}

void push_stroke_element(std::string& out, const InkTextureAssignment& assignment) {
  out += "<stroke key=\"";
  package::push_xml_escaped_attr(out, assignment.key);
  out += "\" texture=\"";
  package::push_xml_escaped_attr(out, assignment.texture);
  out += "\" scale=\"";
  package::format_xml_float_into(out, assignment.scale);
  out += "\"/>";
}

}  // namespace

// Returns a problem message, or none for a usable texture. The cheap signature, type and header
// checks come first, so the full decode runs only on an image that agrees with its record.
std::optional<std::string> check_texture_image(const model::InkTexture& texture) {
  if (std::optional<std::string> problem = model::check_texture_signature(texture)) return problem;
  const std::optional<ImageKind> kind = image_kind_of(texture.data);
  if (!kind) return "invalid brush texture image signature";
  const std::optional<ImageKind> expected = kind_for_mime(texture.mime);
  if (!expected) return "unsupported brush texture MIME type";
  if (*kind != *expected) return "brush texture MIME type does not match its image bytes";
  const std::optional<model::ImageSize> size = model::read_image_size(texture.mime, texture.data);
  if (!size) return "invalid brush texture dimensions";
  if (size->width != texture.width || size->height != texture.height)
    return "brush texture dimensions do not match the image";
  const ImageDecodeLimits limits{model::kMaxTextureSide, model::kMaxTextureSide, kMaxInkPartDecodedBytes};
  if (!decodes_within(*kind, texture.data, limits)) return "brush texture cannot decode within 16 MiB";
  return std::nullopt;
}

std::string ink_base64_encode(std::span<const std::uint8_t> bytes) { return model::base64_encode(bytes); }

std::optional<model::Bytes> ink_base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // Counts at most two trailing "=". For "====" the body is still "==", which the alphabet test
  // below refuses.
  if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  const std::string_view body = text.substr(0, text.size() - padding);
  if (body.find_first_not_of(kBase64Alphabet) != std::string_view::npos) return std::nullopt;
  // Computes the decoded size from the length alone: "QUI=" gives 3 - 1 = 2 bytes, and 5,592,408
  // characters with two "=" give exactly 4 MiB. Non-empty text has at least four characters here,
  // so the subtraction cannot wrap.
  if (text.size() / 4 * 3 - padding > model::kMaxTextureBytes) return std::nullopt;
  core::Result<model::Bytes> decoded = model::base64_decode(text, model::kMaxTextureBytes);
  if (!decoded.ok()) return std::nullopt;
  return std::move(decoded).value();
}

package::XlsxResult<std::optional<std::string>> write_ink_textures_part(const model::Workbook& workbook) {
  const std::vector<model::InkTexture>& textures = workbook.ink_textures.get();
  // Without textures there is no part at all, even if strokes still name one.
  if (textures.empty()) return std::optional<std::string>();
  if (textures.size() > kMaxInkPartTextures) return write_refusal("too many YXO Sheets brush textures");

  std::vector<const model::InkTexture*> ordered;
  for (const model::InkTexture& texture : textures) ordered.push_back(&texture);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const model::InkTexture* a, const model::InkTexture* b) { return a->id < b->id; });
  std::set<std::string, std::less<>> written;
  std::uint64_t total = 0;
  for (const model::InkTexture* texture : ordered) {
    if (std::optional<std::string> problem = check_texture_image(*texture)) return write_refusal(*problem);
    if (!written.insert(texture->id).second) return write_refusal("duplicate YXO Sheets brush texture id");
    const std::uint64_t size = texture->decoded_size();
    // The sum sticks at the largest value instead of wrapping, so a huge total cannot pass the
    // limit test after the loop.
    total = size > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                      : total + size;
  }
  if (total > kMaxInkPartDecodedBytes) return write_refusal("YXO Sheets brush textures exceed the decoded-data limit");

  constexpr std::string_view kTooLarge = "YXO Sheets brush texture part exceeds 24 MiB";
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<inkTextures xmlns=\"";
  out += kInkTexturesNamespace;
  out += "\" version=\"1\">";
  for (const model::InkTexture* texture : ordered) {
    push_texture_element(out, *texture);
    // Tested after each element, so the text stops growing soon after it passes the limit.
    if (out.size() > kMaxInkPartBytes) return write_refusal(kTooLarge);
  }

  std::vector<InkTextureAssignment> assignments = collect_assignments(workbook, written);
  // Counted before the scale test below, so strokes later left out for their scale still count
  // towards the limit.
  if (assignments.size() > kMaxInkPartAssignments)
    return write_refusal("YXO Sheets brush texture part exceeds the 10,000-stroke assignment limit");
  std::stable_sort(assignments.begin(), assignments.end(),
                   [](const InkTextureAssignment& a, const InkTextureAssignment& b) {
                     // The reader keeps the first entry of a repeated key, so when two strokes
                     // share a key the lower texture id is listed first and takes precedence.
                     return a.key != b.key ? a.key < b.key : a.texture < b.texture;
                   });
  for (const InkTextureAssignment& assignment : assignments) {
    // A scale the reader would refuse is left out without failing the save; such a stroke gets no
    // entry in the part.
    if (!std::isfinite(assignment.scale) || assignment.scale < kMinBrushScale ||
        assignment.scale > kMaxBrushScale)
      continue;
    push_stroke_element(out, assignment);
    if (out.size() > kMaxInkPartBytes) return write_refusal(kTooLarge);
  }
  out += "</inkTextures>";
  return std::optional<std::string>(std::move(out));
}

}  // namespace tabloom::io::xlsx
