// The brush-textures part: the image checks, the strict Base64 decoder, the
// writer's text, order and refusals, the reader's warnings and limits, a
// round trip of textures and ink styles, and the part inside a whole read.
#include "io/xlsx/internal/ink_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../image/image_fixtures.h"
#include "io/xlsx/preserve/internal/passthrough.h"
#include "io/xlsx/read_context.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/drawing.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx {
namespace ink_textures_test {
namespace {

using io::testing::make_jpeg;
using io::testing::make_png;
using model::InkTexture;
using xlsx::testing::as_bytes;
using xlsx::testing::make_package;
using xlsx::testing::PartList;

// The writer test compares the whole part as one string and the reader tests build their input
// from it, so this must match the writer's own first line byte for byte, newline included.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Derives size and id from the bytes, so a texture built here is consistent unless a test alters a
// field afterwards. Where no image size can be read the sides become 1 x 1, which gives the "no
// header" case non-zero dimensions and leaves the refusal to the image check itself.
InkTexture texture_of(std::vector<std::uint8_t> data, std::string mime, std::string name = "brush") {
  InkTexture t;
  const std::optional<model::ImageSize> size = model::read_image_size(mime, data);
  t.width = size ? size->width : 1;
  t.height = size ? size->height : 1;
  // The id must be taken before the data is moved out below; after the move the bytes would no
  // longer be there to derive it from.
  t.id = model::ink_texture_id(data);
  t.name = std::move(name);
  t.mime = std::move(mime);
  t.data = std::move(data);
  return t;
}

// Equal arguments give equal bytes and so an equal id. Several tests rely on this and call the
// function again just to name the id of a texture made earlier; another shade gives other bytes
// and another id.
InkTexture png_texture(std::uint8_t shade = 0, std::uint32_t side = 2) {
  return texture_of(make_png(side, side, shade), "image/png");
}

std::string key(std::uint64_t n) { return model::ink_guid_from_counter(n); }

// The key and the texture id are taken as they come, so tests can also build strokes with a
// malformed key or with the id of a texture the workbook does not have.
model::Shape ink_shape(std::string stroke_key, std::optional<std::string> texture, float scale = 1.0f) {
  model::Shape shape;
  shape.kind = model::ShapeKind::Ink;
  shape.ink = model::InkStyle{};
  shape.ink->key = std::move(stroke_key);
  shape.ink->texture = std::move(texture);
  shape.ink->scale = scale;
  return shape;
}

// Sets the list directly and checks nothing, which lets duplicates, too many textures and unsound
// ones get as far as the writer under test.
model::Workbook with_textures(const std::vector<InkTexture>& textures) {
  model::Workbook wb;
  wb.ink_textures = model::Cow<std::vector<InkTexture>>(textures);
  return wb;
}

// Returns an empty string both when the writer fails and when it has no part to write. Only the
// failure is reported, so this is for workbooks that are expected to have a part.
std::string written(const model::Workbook& wb) {
  package::XlsxResult<std::optional<std::string>> part = write_ink_textures_part(wb);
  EXPECT_TRUE(part.ok()) << (part.ok() ? "" : part.error().text);
  return part.ok() && part->has_value() ? **part : std::string();
}

// Each faulty texture breaks one thing and keeps the rest consistent, so the text that comes back
// shows which check stopped it.
TEST(CheckTextureImage, AcceptsSoundImagesAndNamesTheFirstProblem) {
  InkTexture wrong_id = png_texture();
  // A well-formed id that belongs to other bytes: only comparing it with the content can find the
  // difference.
  wrong_id.id = png_texture(9).id;
  InkTexture wrong_size = png_texture();
  wrong_size.width = 3;
  // The eight bytes of the PNG signature, filled up to 40 with zeros. The signature check passes,
  // but no image header follows from which a size could be read.
  std::vector<std::uint8_t> no_header = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  no_header.resize(40, 0);
  // A PNG closes with a 12-byte IEND chunk, so dropping 20 bytes removes that chunk and the end of
  // the one before it. The header at the front is intact and the id is computed from the shortened
  // bytes, which leaves decoding as the only step that can notice.
  std::vector<std::uint8_t> cut = make_png(16, 16, 7);
  cut.resize(cut.size() - 20);
  // The type is changed after the texture is built, so size and id still fit the JPEG bytes and
  // only the signature disagrees with the type.
  InkTexture jpeg_as_png = texture_of(make_jpeg(8, 8), "image/jpeg");
  jpeg_as_png.mime = "image/png";
  struct Case {
    const char* what;
    InkTexture texture;
    std::optional<std::string> problem;
  };
  // The two 1900 x 1900 JPEGs differ in coding only. At four bytes a pixel the decoded image takes
  // 14,440,000 bytes, below the 16,777,216 of 16 MiB, so the baseline file passes; the progressive
  // one is refused for what decoding has to hold at once.
  const std::vector<Case> cases = {
      {"png", png_texture(), std::nullopt},
      {"jpeg", texture_of(make_jpeg(8, 16), "image/jpeg"), std::nullopt},
      {"jpeg bytes called png", jpeg_as_png, "texture signature does not match PNG/JPEG MIME type"},
      {"id of other bytes", wrong_id, "texture id does not match its content"},
      {"size not the header's", wrong_size, "brush texture dimensions do not match the image"},
      {"no header", texture_of(no_header, "image/png"), "invalid brush texture dimensions"},
      {"damaged pixels", texture_of(cut, "image/png"), "brush texture cannot decode within 16 MiB"},
      {"large baseline jpeg", texture_of(make_jpeg(1900, 1900, 50), "image/jpeg"), std::nullopt},
      // 1900 x 1900 x 3 coefficients of 2 bytes: more than 16 MiB held at once.
      {"large progressive jpeg", texture_of(make_jpeg(1900, 1900, 50, true), "image/jpeg"),
       "brush texture cannot decode within 16 MiB"},
  };
  for (const Case& c : cases) EXPECT_EQ(check_texture_image(c.texture), c.problem) << c.what;
}

TEST(InkBase64, DecodesOnlyStrictPaddedText) {
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  };
  // In "Zh==" the values are 25 and 33, or 011001 100001 in bits; the first eight give 0x66, "f",
  // and the last four are dropped. "Zg==" is the form the encoder writes for the same byte.
  // "Zm9\n" has a length divisible by four, so a check of the length alone would let it through.
  const std::vector<Case> cases = {
      {"", ""},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zh==", "f"},  // low bits the last group does not fill are ignored
      {"Zm9", std::nullopt},
      {"Zm9vY", std::nullopt},
      {"Zm=v", std::nullopt},
      {"Z===", std::nullopt},
      {"====", std::nullopt},
      {"Zm9v\nYg==", std::nullopt},
      {"Zm9\n", std::nullopt},
      {"Zm9-", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<model::Bytes> decoded = ink_base64_decode(c.text);
    // The bytes become a string so that a failure prints readable text. The optional stays,
    // because empty input decodes to an empty value while refused input gives no value at all.
    const std::optional<std::string> got =
        decoded ? std::optional<std::string>(std::string(decoded->begin(), decoded->end())) : std::nullopt;
    EXPECT_EQ(got, c.bytes) << c.text;
  }
  const std::vector<std::pair<std::string, std::string>> encoded = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, text] : encoded)
    EXPECT_EQ(ink_base64_encode(model::Bytes(plain.begin(), plain.end())), text) << plain;
  // Each group of three 0xFF bytes becomes four times the value 63, which is "/", so 3000 bytes
  // make 4000 characters. At this length an encoder that wraps its lines would show it.
  EXPECT_EQ(ink_base64_encode(model::Bytes(3000, 0xFF)), std::string(4000, '/')) << "no line breaks";
  // Lengths 0 to 5 meet each remainder of a division by three twice, and with it each form of
  // padding: none, two signs and one.
  for (std::size_t n = 0; n < 6; ++n) {
    const model::Bytes bytes(n, 0xA5);
    EXPECT_EQ(ink_base64_decode(ink_base64_encode(bytes)), bytes) << n;
  }
  // 4 MiB is 5,592,408 characters ending in "=="; the same length without
  // padding decodes to two bytes too many.
  std::string at_limit(5'592'406, 'A');
  // 5,592,408 characters are 1,398,102 groups of four, or 4,194,306 bytes, and the two padding
  // signs take off two: exactly 4,194,304, the largest size accepted.
  EXPECT_EQ(ink_base64_decode(at_limit + "==")->size(), 4'194'304u);
  // This text is well formed, with whole groups and valid characters, so the size limit is the
  // only reason to refuse it.
  EXPECT_EQ(ink_base64_decode(at_limit + "AA"), std::nullopt);
}

TEST(WriteInkTextures, AWorkbookWithoutTexturesHasNoPart) {
  model::Workbook wb;
  // The shape names a texture id, but the workbook's list is empty. The stroke alone must not
  // bring the part into being, and its absence is a success without a value, not an error.
  wb.sheet_mut(0)->shapes.push_back(ink_shape(key(1), png_texture().id));
  package::XlsxResult<std::optional<std::string>> part = write_ink_textures_part(wb);
  ASSERT_TRUE(part.ok());
  EXPECT_EQ(*part, std::nullopt);
}

TEST(WriteInkTextures, WritesTexturesThenStrokesInKeyOrder) {
  // The ampersand and the quotes would break the name attribute if they were written unescaped.
  const InkTexture brush = texture_of(make_png(1, 1, 3), "image/png", "Brush & \"co\"");
  model::Workbook wb = with_textures({brush});
  // The shape with the higher key is added first, so the expected text can only come out if the
  // writer sorts strokes by key instead of following the shapes.
  const std::string low = "{00000000-0000-4000-8000-000000000001}";
  const std::string high = "{00000000-0000-4000-8000-000000000002}";
  std::vector<model::Shape>& shapes = wb.sheet_mut(0)->shapes;
  // 0.3f is not exactly 0.3; widened to double it is about 0.300000012. The expected text "0.3"
  // therefore asks for the short form of the float.
  shapes.push_back(ink_shape(high, brush.id, 0.3f));
  shapes.push_back(ink_shape("not a key", brush.id));
  shapes.push_back(ink_shape(low, "unknown texture"));
  shapes.push_back(ink_shape(low, brush.id, 12.0f));  // out of range: left out
  // Two shapes with this key came before and were left out, one for its texture and one for its
  // scale. Neither may use up the key, so this third one is the stroke that gets written.
  shapes.push_back(ink_shape(low, brush.id, 1.5f));
  shapes.push_back(ink_shape(key(3), std::nullopt));
  model::Shape plain;
  shapes.push_back(plain);
  const std::string expected =
      kDeclaration + "<inkTextures xmlns=\"urn:yxo-sheets:ink-textures:v1\" version=\"1\"><texture id=\"" +
      brush.id + "\" name=\"Brush &amp; &quot;co&quot;\" mime=\"image/png\" width=\"1\" height=\"1\"><data>" +
      model::base64_encode(brush.data) + "</data></texture><stroke key=\"" + low + "\" texture=\"" +
      brush.id + "\" scale=\"1.5\"/><stroke key=\"" + high + "\" texture=\"" + brush.id +
      "\" scale=\"0.3\"/></inkTextures>";
  EXPECT_EQ(written(wb), expected);
}

TEST(WriteInkTextures, OrdersTexturesById) {
  std::vector<InkTexture> textures = {png_texture(1), png_texture(2),
                                      texture_of(make_jpeg(4, 4), "image/jpeg")};
  // Ids follow from the image bytes, so the expected order is worked out here by sorting them. The
  // places where the ids are found in the text must then rise in the same order.
  std::vector<std::string> ids;
  for (const InkTexture& t : textures) ids.push_back(t.id);
  std::sort(ids.begin(), ids.end());
  const std::string text = written(with_textures(textures));
  std::vector<std::size_t> positions;
  for (const std::string& id : ids) positions.push_back(text.find("id=\"" + id + "\""));
  EXPECT_NE(positions.front(), std::string::npos);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

TEST(WriteInkTextures, RefusesWhatCannotBeWritten) {
  std::vector<InkTexture> seventeen;
  // Each shade gives a different id and a 1 x 1 image takes almost no room, so neither the
  // duplicate check nor a size limit can be what refuses these; only the count is over.
  for (std::uint8_t i = 0; i < 17; ++i) seventeen.push_back(png_texture(i, 1));
  InkTexture wrong_id = png_texture();
  wrong_id.id = png_texture(5).id;
  std::vector<InkTexture> padded;
  // Padding brings each file to about 4,000,000 bytes, below the 4,194,304 of 4 MiB. Seven make
  // 28,000,000, above the 25,165,824 of 24 MiB even before Base64 adds a third. Decoded they are
  // single pixels, so the decoded-data limit plays no part.
  for (std::uint8_t i = 0; i < 7; ++i)
    padded.push_back(texture_of(make_png(1, 1, i, 4'000'000), "image/png"));
  model::Workbook many_strokes = with_textures({png_texture()});
  // The first stroke has a scale that the writer leaves out, so only 10,000 could be written. The
  // refusal is still expected: a stroke counts towards the limit before its scale drops it.
  for (std::uint64_t i = 0; i < 10'001; ++i)
    many_strokes.sheet_mut(0)->shapes.push_back(ink_shape(key(i), png_texture().id, i == 0 ? 12.0f : 1.0f));
  struct Case {
    const char* what;
    model::Workbook workbook;
    std::string error;
  };
  // For the decoded-data case one 2000 x 2000 image takes 16,000,000 bytes at four a pixel, below
  // the limit of 16,777,216, and two take 32,000,000. Each texture is sound by itself and only the
  // sum is refused.
  const std::vector<Case> cases = {
      {"17 textures", with_textures(seventeen), "too many YXO Sheets brush textures"},
      {"one texture twice", with_textures({png_texture(), png_texture()}),
       "duplicate YXO Sheets brush texture id"},
      {"unsound texture", with_textures({wrong_id}), "texture id does not match its content"},
      {"32 MB decoded", with_textures({png_texture(1, 2000), png_texture(2, 2000)}),
       "YXO Sheets brush textures exceed the decoded-data limit"},
      {"28 MB of images", with_textures(padded), "YXO Sheets brush texture part exceeds 24 MiB"},
      {"10,001 strokes", many_strokes,
       "YXO Sheets brush texture part exceeds the 10,000-stroke assignment limit"},
  };
  for (const Case& c : cases) {
    package::XlsxResult<std::optional<std::string>> part = write_ink_textures_part(c.workbook);
    // An assertion and not an expectation, because the error is read next and exists only when the
    // call failed.
    ASSERT_FALSE(part.ok()) << c.what;
    EXPECT_EQ(part.error(), package::XlsxError::invalid(c.error)) << c.what;
  }
}

// The target is the full part name inside the package, while the raw target is the text relative
// to the workbook. The id and target can be set so that one package can have two such
// relationships.
Relationship ink_relationship(std::string id = "rId9", std::string target = "xl/inkTextures.xml") {
  Relationship r;
  r.id = std::move(id);
  r.type = std::string(kInkTexturesRelationshipType);
  r.kind = "inkTextures";
  r.target = std::move(target);
  r.raw_target = "inkTextures.xml";
  return r;
}

struct ReadOutcome {
  model::Workbook workbook;
  std::vector<std::string> warnings;
};

// Runs only the reader of this part on a workbook the test supplies, without reading sheets. The
// workbook is taken by value, so the caller's copy stays as it was and can be compared with the
// result.
ReadOutcome read_into(model::Workbook workbook, const PartList& parts,
                      const std::vector<Relationship>& relationships = {ink_relationship()}) {
  const std::string bytes = make_package(parts);
  package::XlsxResult<Package> package = package::open_package(as_bytes(bytes));
  EXPECT_TRUE(package.ok());
  WorkbookReadContext context(*package);
  read_ink_textures_part(context, relationships, workbook);
  return {std::move(workbook), context.warnings.texts()};
}

// The version argument is the whole attribute with its leading space, so an empty string leaves
// the attribute out altogether. The root name goes into both tags, which keeps the XML well formed
// under another root.
std::string part_text(const std::string& body, const std::string& version = " version=\"1\"",
                      const std::string& root = "inkTextures") {
  return kDeclaration + "<" + root + " xmlns=\"urn:yxo-sheets:ink-textures:v1\"" + version + ">" + body +
         "</" + root + ">";
}

// The data is passed as text, apart from the texture's own bytes, so a test can put white space
// into it. The name is not escaped here and must contain no XML special characters.
std::string texture_xml(const InkTexture& t, const std::string& data) {
  return "<texture id=\"" + t.id + "\" name=\"" + t.name + "\" mime=\"" + t.mime + "\" width=\"" +
         std::to_string(t.width) + "\" height=\"" + std::to_string(t.height) + "\"><data>" + data +
         "</data></texture>";
}

std::string texture_xml(const InkTexture& t) { return texture_xml(t, model::base64_encode(t.data)); }

// The scale is text, which lets a test state the exact spelling and also values out of range.
std::string stroke_xml(const std::string& stroke_key, const std::string& texture, const std::string& scale) {
  return "<stroke key=\"" + stroke_key + "\" texture=\"" + texture + "\" scale=\"" + scale + "\"/>";
}

// Keeps the order of the workbook's list, so comparing the result also checks the order in which
// the reader took the textures in.
std::vector<std::string> texture_ids(const model::Workbook& wb) {
  std::vector<std::string> ids;
  for (const InkTexture& t : wb.ink_textures.get()) ids.push_back(t.id);
  return ids;
}

TEST(ReadInkTextures, RoundTripsTexturesAndInkStyles) {
  const InkTexture a = texture_of(make_png(4, 3, 10), "image/png", "chalk");
  const InkTexture b = texture_of(make_jpeg(8, 8, 200), "image/jpeg", "canvas");
  model::Workbook original = with_textures({b, a});
  original.push_sheet(model::Sheet::new_named("Two"));
  // The shapes with "no key" and with the texture "gone" are the ones the writer leaves out. The
  // scale of 10 on the second sheet is still accepted, whereas 10.5 is refused in a later test.
  original.sheet_mut(0)->shapes = {ink_shape(key(1), a.id, 1.5f), ink_shape(key(2), b.id, 0.3f),
                                   ink_shape("no key", a.id, 2.0f)};
  original.sheet_mut(1)->shapes = {ink_shape(key(3), a.id, 10.0f), ink_shape(key(4), "gone", 2.0f)};

  // The workbook as the reader has it before this part: shapes without textures.
  model::Workbook opened = original;
  // Replaces the list in the copy only; the original still needs its textures for the writer and
  // for the comparison.
  opened.ink_textures = model::Cow<std::vector<InkTexture>>();
  for (std::size_t s = 0; s < opened.sheet_count(); ++s) {
    for (model::Shape& shape : opened.sheet_mut(s)->shapes) {
      shape.ink->texture.reset();
      shape.ink->scale = 1.0f;
    }
  }
  const ReadOutcome read = read_into(opened, {{"xl/inkTextures.xml", written(original)}});
  // The streamed part runs only when the expectation fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();

  std::vector<InkTexture> got = read.workbook.ink_textures.get();
  std::vector<InkTexture> want = original.ink_textures.get();
  // The writer puts textures in id order while the original has them as the test listed them, so
  // both sides are sorted before they are compared.
  const auto by_id = [](const InkTexture& x, const InkTexture& y) { return x.id < y.id; };
  std::sort(got.begin(), got.end(), by_id);
  std::sort(want.begin(), want.end(), by_id);
  EXPECT_EQ(got, want);
  // The strokes that were written come back; the others keep the style they had.
  const std::vector<model::Shape>& first = read.workbook.sheet(0)->shapes;
  EXPECT_EQ(first[0].ink, original.sheet(0)->shapes[0].ink);
  EXPECT_EQ(first[1].ink, original.sheet(0)->shapes[1].ink);
  // Compared with the opened workbook and not the original: this stroke was never written, so it
  // must still have no texture and a scale of 1, not the original's 2.
  EXPECT_EQ(first[2].ink, opened.sheet(0)->shapes[2].ink);
  const std::vector<model::Shape>& second = read.workbook.sheet(1)->shapes;
  EXPECT_EQ(second[0].ink, original.sheet(1)->shapes[0].ink);
  EXPECT_EQ(second[1].ink, opened.sheet(1)->shapes[1].ink);
}

TEST(ReadInkTextures, EndsWithAWarningWhenThePartCannotBeUsed) {
  const InkTexture a = png_texture();
  // This body is usable as it stands and its stroke fits the shape set up below. Where a case uses
  // it, what goes wrong is the relationship, the root or the version, and nothing may be applied
  // in spite of the good content.
  const std::string good = texture_xml(a) + stroke_xml(key(1), a.id, "2");
  std::string many_tags;
  for (int i = 0; i < 25'001; ++i) many_tags += "<x/>";
  struct Case {
    const char* what;
    PartList parts;
    std::vector<Relationship> relationships;
    std::string warning;  // empty: none
  };
  // With no relationship, or an external one, the workbook has no part of its own to read, and the
  // reader stays silent. A relationship to a part that is not in the package is a warning.
  const std::vector<Case> cases = {
      {"no relationship", {{"xl/inkTextures.xml", part_text(good)}}, {}, ""},
      {"external",
       {{"xl/inkTextures.xml", part_text(good)}},
       {[] {
         Relationship r = ink_relationship();
         r.external = true;
         return r;
       }()},
       ""},
      {"missing part",
       {{"xl/other.xml", "<a/>"}},
       {ink_relationship()},
       "YXO Sheets brush texture part is missing"},
      {"too many tags",
       {{"xl/inkTextures.xml", part_text(many_tags)}},
       {ink_relationship()},
       "YXO Sheets brush texture part contains too many XML tags and was skipped"},
      {"version 2",
       {{"xl/inkTextures.xml", part_text(good, " version=\"2\"")}},
       {ink_relationship()},
       "YXO Sheets brush texture part has an unsupported root or version"},
      {"no version",
       {{"xl/inkTextures.xml", part_text(good, "")}},
       {ink_relationship()},
       "YXO Sheets brush texture part has an unsupported root or version"},
      {"other root",
       {{"xl/inkTextures.xml", part_text(good, " version=\"1\"", "brushes")}},
       {ink_relationship()},
       "YXO Sheets brush texture part has an unsupported root or version"},
  };
  for (const Case& c : cases) {
    model::Workbook wb;
    wb.sheet_mut(0)->shapes.push_back(ink_shape(key(1), std::nullopt));
    const ReadOutcome read = read_into(wb, c.parts, c.relationships);
    // An empty text stands for no warnings at all, not for a warning without words.
    const std::vector<std::string> warnings =
        c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning};
    EXPECT_EQ(read.warnings, warnings) << c.what;
    EXPECT_TRUE(read.workbook.ink_textures.get().empty()) << c.what;
    EXPECT_EQ(read.workbook.sheet(0)->shapes[0].ink->texture, std::nullopt) << c.what;
  }
}

TEST(ReadInkTextures, DamagedOrOversizedPartsAreSkippedWithTheReadersText) {
  // The second text is 27,262,976 spaces, which is not XML either. The expected warning speaks of
  // size, so the size must be checked before anything is parsed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {kDeclaration + "<inkTextures version=\"1\"><texture id=\"x",
       "YXO Sheets brush texture part is malformed (the file contains invalid XML: "},
      {std::string(26u << 20, ' '), "YXO Sheets brush texture part was skipped (the file is too large: "},
  };
  for (const auto& [text, start] : cases) {
    const ReadOutcome read = read_into(model::Workbook(), {{"xl/inkTextures.xml", text}});
    ASSERT_EQ(read.warnings.size(), 1u) << start;
    // Only the start and the closing bracket are compared, because the text between them comes
    // from the general reader and may go into details.
    EXPECT_EQ(read.warnings[0].substr(0, start.size()), start);
    EXPECT_EQ(read.warnings[0].back(), ')');
  }
}

TEST(ReadInkTextures, UsesTheFirstOfSeveralParts) {
  const InkTexture a = png_texture(1);
  const InkTexture b = png_texture(2);
  // Both parts are sound, so the second is dropped for its place in the relationships and not for
  // its content. None of its textures may be merged in.
  const ReadOutcome read = read_into(
      model::Workbook(),
      {{"xl/inkTextures.xml", part_text(texture_xml(a))}, {"xl/more.xml", part_text(texture_xml(b))}},
      {ink_relationship(), ink_relationship("rId10", "xl/more.xml")});
  EXPECT_EQ(read.warnings,
            std::vector<std::string>{
                "multiple YXO Sheets brush texture parts were found; extra parts were ignored"});
  EXPECT_EQ(texture_ids(read.workbook), std::vector<std::string>{a.id});
}

TEST(ReadInkTextures, SkipsFaultyEntriesWithOneWarningPerKind) {
  const InkTexture a = png_texture(1);
  const InkTexture b = png_texture(2);
  InkTexture wrong_id = png_texture(3);
  // The id is that of another real texture, so it is well formed and only fails against the
  // content.
  wrong_id.id = b.id;
  const std::string b64 = model::base64_encode(a.data);
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> warnings;
    std::vector<std::string> ids;
    // Without a value the shape must keep the missing texture and the scale of 1 it started with.
    std::optional<std::string> applied;  // the texture on the shape of key(1)
    float scale = 1.0f;
  };
  const std::string malformed_textures = "malformed YXO Sheets brush texture entries were skipped";
  // Malformed textures and malformed strokes share one warning: after a bad texture, the bad
  // stroke key adds no second text. A stroke whose texture is missing counts as a separate kind,
  // so the line-break case has two warnings, the second because its texture was skipped. A
  // repeated key is passed over without a warning. White space is accepted around the Base64 text
  // but not inside it.
  const std::vector<Case> cases = {
      {"same data twice",
       texture_xml(a) + texture_xml(a) + stroke_xml(key(1), a.id, "2"),
       {"duplicate YXO Sheets brush texture ids were skipped"},
       {a.id},
       a.id,
       2.0f},
      {"bad texture then bad stroke",
       texture_xml(wrong_id) + texture_xml(a) + stroke_xml("{bad}", a.id, "2"),
       {malformed_textures},
       {a.id},
       std::nullopt},
      {"line break in the data",
       texture_xml(a, b64.substr(0, 8) + "\n" + b64.substr(8)) + stroke_xml(key(1), a.id, "2"),
       {malformed_textures, "a YXO Sheets brush assignment with a missing texture was skipped"},
       {},
       std::nullopt},
      {"white space around the data",
       texture_xml(a, "\n  " + b64 + "\n") + stroke_xml(key(1), a.id, "0.5"),
       {},
       {a.id},
       a.id,
       0.5f},
      {"no data element",
       "<texture id=\"" + a.id + "\" name=\"x\" mime=\"image/png\" width=\"2\" height=\"2\"/>",
       {malformed_textures},
       {},
       std::nullopt},
      {"first stroke of a key wins",
       texture_xml(a) + texture_xml(b) + stroke_xml(key(1), b.id, "3") + stroke_xml(key(1), a.id, "4"),
       {},
       {a.id, b.id},
       b.id,
       3.0f},
      {"stroke scale out of range",
       texture_xml(a) + stroke_xml(key(1), a.id, "10.5"),
       {"malformed YXO Sheets brush assignments were skipped"},
       {a.id},
       std::nullopt},
      {"stroke without texture",
       texture_xml(a) + "<stroke key=\"" + key(1) + "\" scale=\"1\"/>",
       {"malformed YXO Sheets brush assignments were skipped"},
       {a.id},
       std::nullopt},
      {"stroke of a missing texture",
       texture_xml(a) + stroke_xml(key(1), b.id, "2"),
       {"a YXO Sheets brush assignment with a missing texture was skipped"},
       {a.id},
       std::nullopt},
  };
  for (const Case& c : cases) {
    model::Workbook wb;
    // The second shape has a key that no stroke names, which shows that a stroke reaches only the
    // shape with its own key.
    wb.sheet_mut(0)->shapes = {ink_shape(key(1), std::nullopt), ink_shape(key(2), std::nullopt)};
    const ReadOutcome read = read_into(wb, {{"xl/inkTextures.xml", part_text(c.body)}});
    EXPECT_EQ(read.warnings, c.warnings) << c.what;
    EXPECT_EQ(texture_ids(read.workbook), c.ids) << c.what;
    const std::vector<model::Shape>& shapes = read.workbook.sheet(0)->shapes;
    EXPECT_EQ(shapes[0].ink->texture, c.applied) << c.what;
    EXPECT_EQ(shapes[0].ink->scale, c.scale) << c.what;
    EXPECT_EQ(shapes[1].ink->texture, std::nullopt) << c.what;
  }
}

TEST(ReadInkTextures, KeepsTheLimitsOfCountAndDecodedSize) {
  std::string seventeen;
  std::vector<std::string> first_sixteen;
  for (std::uint8_t i = 0; i < 17; ++i) {
    const InkTexture t = png_texture(i, 1);
    seventeen += texture_xml(t);
    // The textures kept are the first sixteen in document order; the seventeenth is the one
    // dropped.
    if (i < 16) first_sixteen.push_back(t.id);
  }
  const ReadOutcome many = read_into(model::Workbook(), {{"xl/inkTextures.xml", part_text(seventeen)}});
  EXPECT_EQ(many.warnings, std::vector<std::string>{
                               "extra YXO Sheets brush textures were skipped after the 16-texture limit"});
  EXPECT_EQ(texture_ids(many.workbook), first_sixteen);

  // The first image takes 16,000,000 decoded bytes, and the second would bring the sum to
  // 32,000,000, past 16,777,216. The 2 x 2 image adds only 16, for 16,000,016, and is kept. So a
  // skipped texture is not added to the sum and does not end the reading.
  const InkTexture big = png_texture(1, 2000);
  const InkTexture bigger = png_texture(2, 2000);
  const InkTexture small = png_texture(3, 2);
  const ReadOutcome heavy = read_into(
      model::Workbook(),
      {{"xl/inkTextures.xml", part_text(texture_xml(big) + texture_xml(bigger) + texture_xml(small))}});
  EXPECT_EQ(
      heavy.warnings,
      std::vector<std::string>{"YXO Sheets brush textures after the 16 MiB decoded-data limit were skipped"});
  EXPECT_EQ(texture_ids(heavy.workbook), (std::vector<std::string>{big.id, small.id}));
}

TEST(ReadInkTextures, AWholePackageReadAppliesThePartAndDoesNotKeepIt) {
  const InkTexture a = png_texture(4);
  // The root element is left open here; each relationships part below adds its entries and closes
  // it.
  const std::string rels_head =
      "<?xml version=\"1.0\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const std::string doc = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const PartList parts = {
      {"_rels/.rels", rels_head + "<Relationship Id=\"rId1\" Type=\"" + doc +
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
           std::string(xlsx::testing::kRelNs) +
           "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       rels_head + "<Relationship Id=\"rId1\" Type=\"" + doc +
           "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
           std::string(kInkTexturesRelationshipType) + "\" Target=\"inkTextures.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"},
      {"xl/inkTextures.xml", part_text(texture_xml(a))},
  };
  const std::string bytes = make_package(parts);
  XlsxResult<XlsxReadOutcome> outcome = read_xlsx_package(as_bytes(bytes), nullptr);
  ASSERT_TRUE(outcome.ok()) << outcome.error().message();
  // Other warnings about this minimal package are allowed; only one about brushes would mean that
  // the part was not accepted.
  for (const std::string& warning : outcome->warnings.texts())
    EXPECT_EQ(warning.find("brush"), std::string::npos);
  EXPECT_EQ(texture_ids(outcome->workbook), std::vector<std::string>{a.id});
  // The textures now live in the model, so neither the part nor its relationship may also be among
  // the preserved ones. A null result means nothing was preserved, which satisfies this too.
  const Passthrough* kept = passthrough_of(outcome->workbook.preserved_parts);
  if (kept != nullptr) {
    for (const PassthroughPart& part : kept->parts) EXPECT_NE(part.name, "xl/inkTextures.xml");
    for (const Relationship& r : kept->relationships) EXPECT_NE(r.kind, "inkTextures");
  }
}

}  // namespace
}  // namespace ink_textures_test
}  // namespace tabloom::io::xlsx

namespace tabloom::io::xlsx {
namespace ink_textures_save_test {
namespace {

using io::testing::make_png;

TEST(SaveInkTextures, ASavedWorkbookKeepsItsBrushTextures) {
  model::Workbook workbook;
  // Goes through the model's own create and add functions, unlike the helpers above that fill the
  // fields directly. The stated 4 x 3 has to agree with the image made from the same numbers.
  auto texture = model::InkTexture::create("chalk", "image/png", 4, 3, make_png(4, 3, 10));
  ASSERT_TRUE(texture.ok()) << texture.error();
  ASSERT_TRUE(workbook.add_ink_texture(*texture).ok());
  auto saved = write_xlsx_package(workbook, PackageKind::Xlsx);
  ASSERT_TRUE(saved.ok()) << saved.error().message();
  auto read = read_xlsx_package(*saved, nullptr);
  ASSERT_TRUE(read.ok()) << read.error().message();
  // No shape uses the texture, so this also shows that a texture without strokes survives the
  // save. With a single texture the order of the list does not matter.
  EXPECT_EQ(read->workbook.ink_textures.get(), workbook.ink_textures.get());
}

}  // namespace
}  // namespace ink_textures_save_test
}  // namespace tabloom::io::xlsx
