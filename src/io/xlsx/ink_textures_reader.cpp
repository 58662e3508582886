// Reading the brush-textures part back: the entries streamed out of the XML
// as they complete, then the textures added to the workbook and the strokes'
// textures and scales set on the ink styles.
#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/unicode.h"
#include "io/xlsx/internal/ink_textures.h"
#include "io/xlsx/read_context.h"
#include "model/drawing.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

namespace {

// Restores brush textures and the strokes that use them from the workbook's own part, turning each
// problem into a warning. Entries are collected in InkTextureEntries while the XML is parsed, and
// the workbook is left untouched until the whole document has parsed and its root has been
// accepted. Textures are then added first, because an assignment counts only if its texture was
// really added. Last, the accepted assignments are matched by key to the ink styles of the shapes
// on every sheet.
constexpr std::size_t kMaxReadTags = 25'000;
// The Base64 length of 4 MiB.
constexpr std::size_t kMaxDataChars = 5'592'408;

// The entries of one part in document order, with the once-only warnings
// of entries skipped on the way.
class InkTextureEntries {
 public:
  explicit InkTextureEntries(ImportWarnings& warnings) : warnings_(warnings) {}

  // Takes one streamed `texture` or `stroke` element; never refuses it to
  // the XML reader.
  void handle_ink_texture_element(const XmlElement& element) {
    if (element.name == "texture") {
      take_texture(element);
    } else if (element.name == "stroke") {
      take_stroke(element);
    }
  }

  std::vector<model::InkTexture> textures;
  std::vector<InkTextureAssignment> assignments;

 private:
  void take_texture(const XmlElement& element) {
    // Tested before parsing, so entries past the limit cost no Base64 or image decoding. Only
    // accepted textures count towards it.
    if (textures.size() >= kMaxInkPartTextures) {
      warn_once(texture_limit_warned_,
                "extra YXO Sheets brush textures were skipped after the 16-texture limit");
      return;
    }
    std::optional<model::InkTexture> texture = parse_texture_entry(element);
    if (!texture) {
      warn_once(problem_warned_, "malformed YXO Sheets brush texture entries were skipped");
      return;
    }
    // The first texture with an id stays; later ones are dropped even if their name differs.
    if (std::any_of(textures.begin(), textures.end(),
                    [&](const model::InkTexture& t) { return t.id == texture->id; })) {
      warn_once(problem_warned_, "duplicate YXO Sheets brush texture ids were skipped");
      return;
    }
    textures.push_back(std::move(*texture));
  }

  void take_stroke(const XmlElement& element) {
    if (assignments.size() >= kMaxInkPartAssignments) {
      warn_once(assignment_limit_warned_,
                "extra YXO Sheets brush assignments were skipped after the 10,000-assignment limit");
      return;
    }
    const std::optional<std::string_view> key = element.attr("key");
    const std::optional<std::string_view> texture = element.attr("texture");
    const std::optional<double> scale = element.attr_f64("scale");
    // Both scale bounds are inclusive and match the range the writer emits. Whether the texture
    // exists is not tested here, since its element may come later in the part.
    if (!key || !model::parse_braced_guid(*key) || !texture || !scale || *scale < 0.1 || *scale > 10.0) {
      warn_once(problem_warned_, "malformed YXO Sheets brush assignments were skipped");
      return;
    }
    // The views point into the streamed element, which ends with the callback, so the text is
    // copied.
    assignments.push_back({std::string(*key), std::string(*texture), static_cast<float>(*scale)});
  }

  // Warns once per flag for the whole part. Because one flag covers several problems, a malformed
  // texture also silences a later warning about a malformed stroke.
  void warn_once(bool& flag, std::string_view text) {
    if (flag) return;
    flag = true;
    warnings_.push_str(text);
  }

  ImportWarnings& warnings_;
  bool texture_limit_warned_ = false;
  bool assignment_limit_warned_ = false;
  bool problem_warned_ = false;  // shared by the malformed and duplicate warnings
};

// Adds the textures within the decoded-data budget; the ids now known.
std::set<std::string, std::less<>> apply_textures(std::vector<model::InkTexture> textures,
                                                  ImportWarnings& warnings, model::Workbook& workbook) {
  std::set<std::string, std::less<>> known;
  std::uint64_t total = 0;
  for (model::InkTexture& texture : textures) {
    const std::uint64_t size = texture.decoded_size();
    // Comparing `size` first keeps the subtraction from wrapping. A texture that does not fit is
    // passed over without ending the loop: of 10, 8 and 5 MiB, the 8 is skipped and the 5 still
    // fits, for 15 in total.
    if (size > kMaxInkPartDecodedBytes || total > kMaxInkPartDecodedBytes - size) {
      warnings.push_str("YXO Sheets brush textures after the 16 MiB decoded-data limit were skipped");
      continue;
    }
    core::Result<std::string> id = workbook.add_ink_texture(std::move(texture));
    if (!id.ok()) {
      warnings.push_str("a YXO Sheets brush texture entry exceeded workbook limits and was skipped");
      continue;
    }
    // Only a texture the workbook accepted becomes known and uses up budget.
    known.insert(std::move(id).value());
    total += size;
  }
  return known;
}

// Sets texture and scale on every ink style whose key the part lists; a
// sheet is copied only when one of its shapes changes.
void apply_assignments(const std::map<std::string, std::pair<std::string, float>, std::less<>>& by_key,
                       model::Workbook& workbook) {
  const auto listed = [&](const model::Shape& shape) {
    return shape.ink && shape.ink->key && by_key.contains(*shape.ink->key);
  };
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
    const std::vector<model::Shape>& shapes = workbook.sheet(s)->shapes;
    // Looks through the read-only view first, because sheet_mut is what makes the sheet's copy.
    if (std::none_of(shapes.begin(), shapes.end(), listed)) continue;
    for (model::Shape& shape : workbook.sheet_mut(s)->shapes) {
      if (!listed(shape)) continue;
      // The lookup cannot miss, as `listed` has just found this key.
      const auto& [texture, scale] = by_key.find(*shape.ink->key)->second;
      shape.ink->texture = texture;
      shape.ink->scale = scale;
    }
  }
}

}  // namespace

std::optional<model::InkTexture> parse_texture_entry(const XmlElement& element) {
  const XmlElement* data = element.child("data");
  if (data == nullptr) return std::nullopt;
  const std::string_view text = core::trim_white_space(data->text);
  // The length is bounded before decoding, so oversized text is refused without allocating its
  // bytes.
  if (text.empty() || text.size() > kMaxDataChars) return std::nullopt;
  std::optional<model::Bytes> bytes = ink_base64_decode(text);
  if (!bytes) return std::nullopt;
  const std::optional<std::string_view> name = element.attr("name");
  const std::optional<std::string_view> mime = element.attr("mime");
  const std::optional<std::uint32_t> width = element.attr_u32("width");
  const std::optional<std::uint32_t> height = element.attr_u32("height");
  if (!name || !mime || !width || !height) return std::nullopt;
  core::Result<model::InkTexture> texture =
      model::InkTexture::create(std::string(*name), std::string(*mime), *width, *height, std::move(*bytes));
  if (!texture.ok()) return std::nullopt;
  // create() is not given the stored id, so the id compared here is the record's own. A missing
  // attribute compares unequal and is refused as well.
  if (element.attr("id") != std::optional<std::string_view>(texture.value().id)) return std::nullopt;
  // A returned value is a problem message, so having one means refusal; the text itself is
  // dropped.
  if (check_texture_image(texture.value())) return std::nullopt;
  return std::move(texture).value();
}

void read_ink_textures_part(WorkbookReadContext& context,
                            const std::vector<Relationship>& workbook_relationships,
                            model::Workbook& workbook) {
  ImportWarnings& warnings = context.warnings;
  std::vector<const Relationship*> found;
  for (const Relationship& r : workbook_relationships)
    if (r.kind == "inkTextures" && !r.external) found.push_back(&r);
  if (found.empty()) return;
  if (found.size() > 1)
    warnings.push_str("multiple YXO Sheets brush texture parts were found; extra parts were ignored");

  // With several matching relationships, the first in relationship order is the one read.
  XlsxResult<std::optional<package::Bytes>> read =
      package::read_package_part(context.package, found.front()->target, kMaxInkPartBytes);
  if (!read.ok()) {
    warnings.push("YXO Sheets brush texture part was skipped (" + read.error().message() + ")");
    return;
  }
  if (!read->has_value()) {
    warnings.push_str("YXO Sheets brush texture part is missing");
    return;
  }
  const package::Bytes& bytes = **read;
  // Counting "<" bounds the element count cheaply before any parsing. The writer's largest part
  // needs about 10,067: four for each of 16 textures, one for each of 10,000 strokes, and three
  // for the declaration and root.
  if (static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '<')) > kMaxReadTags) {
    warnings.push_str("YXO Sheets brush texture part contains too many XML tags and was skipped");
    return;
  }

  InkTextureEntries entries(warnings);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // `texture` and `stroke` elements go to the callback as they complete. It returns success even
  // for a bad entry, so one such entry does not stop the parse.
  XlsxResult<XmlElement> root =
      XmlElement::parse_with_limits(text, {"texture", "stroke"}, [&](XmlElement element) -> XlsxResult<void> {
        entries.handle_ink_texture_element(element);
        return {};
      });
  if (!root.ok()) {
    warnings.push("YXO Sheets brush texture part is malformed (" + root.error().message() + ")");
    return;
  }
  // The root is known only once parsing ends, so entry warnings may already have been given for a
  // part refused here.
  if (root->name != "inkTextures" || root->attr("version") != std::optional<std::string_view>("1")) {
    warnings.push_str("YXO Sheets brush texture part has an unsupported root or version");
    return;
  }

  const std::set<std::string, std::less<>> known =
      apply_textures(std::move(entries.textures), warnings, workbook);
  std::map<std::string, std::pair<std::string, float>, std::less<>> by_key;
  for (InkTextureAssignment& assignment : entries.assignments) {
    // This also catches assignments whose texture was in the part but was skipped as malformed,
    // over budget or refused by the workbook.
    if (!known.contains(assignment.texture)) {
      warnings.push_str("a YXO Sheets brush assignment with a missing texture was skipped");
      continue;
    }
    // try_emplace keeps the first assignment of a repeated key and ignores later ones.
    by_key.try_emplace(std::move(assignment.key), std::move(assignment.texture), assignment.scale);
  }
  apply_assignments(by_key, workbook);
}

}  // namespace tabloom::io::xlsx
