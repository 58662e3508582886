// Cell pictures as rich values: written parts read back through the chain,
// the sharing of pictures, the warnings of damaged chains, the limits of
// the writer, and a real workbook's in-cell picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../zip/raw_zip.h"
#include "package/opc/package.h"
#include "package/opc/relationships.h"
#include "package/richdata/rich_data_reader.h"
#include "package/richdata/rich_data_writer.h"
#include "test_images.h"

namespace tabloom::package {
namespace rich_data_test {
namespace {

using testing::jpeg_image;
using testing::png_image;

// Each call makes a new object, even for equal bytes. The index tells pictures apart by object, so
// two calls give two entries while one pointer used twice gives one.
SharedCellPicture picture(Bytes bytes, std::string alt = "") {
  auto p = std::make_shared<model::CellPicture>();
  p->data = model::make_shared_bytes(std::move(bytes));
  p->mime = "image/x-anything";  // the writer and reader go by the bytes
  p->alt = std::move(alt);
  return p;
}

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A minimal JPEG of 32 x 16 pixels: one frame header, with height 0x0010 stored ahead of width
// 0x0020.
const Bytes kJpeg = jpeg_image({0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20, 0x03, 0x01, 0x22, 0x00, 0x02,
                                0x11, 0x01, 0x03, 0x11, 0x01});

// A package holding what the writer produced, with the workbook's relationships.
struct WrittenPackage {
  Bytes archive;
  // Filled by read() in the order the reader reports them. It is not cleared between reads, so a
  // second read() on the same object would add to the first one's list.
  std::vector<std::string> warnings;

  // Builds the archive at once from the writer's output. Each pair in replace swaps the whole
  // content of the part with that name; a name matching no part is ignored without a failure, so a
  // misspelt one would leave the package undamaged.
  explicit WrittenPackage(const RichDataOutput& out, std::vector<std::pair<std::string, std::string>> replace = {}) {
    auto writer = new_zip_writer();
    std::string rels = "<Relationships>";
    // The ids begin at rId10 and are local to this helper; the writer's output supplies only type
    // and target for each relationship.
    int id = 10;
    for (const auto& r : out.workbook_relationships) {
      rels += "<Relationship Id=\"rId" + std::to_string(id++) + "\" Type=\"" + r.type + "\" Target=\"" + r.target +
              "\"/>";
    }
    rels += "</Relationships>";
    EXPECT_TRUE(write_zip_entry(writer, "xl/_rels/workbook.xml.rels", Bytes(rels.begin(), rels.end())).ok());
    for (const auto& part : out.parts) {
      // A copy, because out is const and callers may reuse it after the replacement.
      Bytes bytes = part.bytes;
      for (const auto& [name, content] : replace) {
        if (name == part.name) bytes.assign(content.begin(), content.end());
      }
      EXPECT_TRUE(write_zip_entry(writer, part.name, bytes).ok());
    }
    archive = std::move(finish_zip_writer(writer)).value();
  }

  // Follows the route of a load: open the archive, take the workbook's relationships, then let the
  // reader walk the chain from them. On a reader error it records a failure and returns an empty
  // list, so callers assert the size before they index into the result.
  std::vector<SharedCellPicture> read() {
    auto package = open_package(archive);
    EXPECT_TRUE(package.ok());
    auto rels = read_part_relationships(*package, "xl/workbook.xml");
    EXPECT_TRUE(rels.ok());
    auto pictures = read_rich_data_parts(*package, *rels, [&](std::string_view w) { warnings.emplace_back(w); });
    // The streamed message is evaluated only when the expectation fails, so error() is not called
    // on a good result.
    EXPECT_TRUE(pictures.ok()) << pictures.error().message();
    return pictures.ok() ? std::move(pictures).value() : std::vector<SharedCellPicture>();
  }
};

// The number handed out is one-based and stays with the object: a keeps 1 even after b has been
// given 2. Equal content does not merge entries, since b has the same bytes as a.
TEST(CellPictureIndex, NumbersSharedObjectsOnceInFirstUseOrder) {
  CellPictureIndex index;
  const auto a = picture(png_image(2, 2));
  const auto b = picture(png_image(2, 2));  // equal bytes, another object
  EXPECT_TRUE(index.is_empty());
  EXPECT_EQ(index.intern(a), 1u);
  EXPECT_EQ(index.intern(a), 1u);
  EXPECT_EQ(index.intern(b), 2u);
  EXPECT_EQ(index.intern(a), 1u);
  EXPECT_EQ(index.size(), 2u);
  // take() hands over the collected pictures and leaves the index empty.
  EXPECT_EQ(index.take().size(), 2u);
  EXPECT_TRUE(index.is_empty());
}

TEST(RichData, WrittenPicturesReadBackThroughTheChain) {
  CellPictureIndex index;
  const auto jpeg = picture(kJpeg, "a < b & c");
  const auto png = picture(png_image(3, 4), "");
  // The order of interning fixes the media file numbers: the JPEG becomes cellImage1 and the PNG
  // cellImage2.
  index.intern(jpeg);
  index.intern(png);
  auto out = write_rich_data_parts(index, false);
  ASSERT_TRUE(out.ok());
  // Writing drains the index, so it cannot be written a second time without interning the pictures
  // again.
  EXPECT_TRUE(index.is_empty());
  std::vector<std::string> names;
  for (const auto& p : out->parts) names.push_back(p.name);
  // The order matters here, not just the set of names: the checks below reach the rich values as
  // parts[2] and the relationships as parts[5].
  EXPECT_EQ(names, (std::vector<std::string>{"xl/media/cellImage1.jpeg", "xl/media/cellImage2.png",
                                             "xl/richData/rdrichvalue.xml", "xl/richData/rdrichvaluestructure.xml",
                                             "xl/richData/richValueRel.xml", "xl/richData/_rels/richValueRel.xml.rels",
                                             "xl/metadata.xml"}));
  // One content-type default for each extension in use, in the order the extensions first appear.
  ASSERT_EQ(out->defaults.size(), 2u);
  EXPECT_EQ(out->defaults[0].extension, "jpeg");
  EXPECT_EQ(out->defaults[1].content_type, "image/png");
  // The metadata relationship comes last. The test that moves relationships to other parts depends
  // on this position too.
  EXPECT_EQ(out->workbook_relationships.back().target, "metadata.xml");
  const std::string data = text(out->parts[2].bytes);
  // In each record the first value is the zero-based place of the image in the relationship list,
  // so the second picture has 1. The third is the alt text with its markup characters escaped; an
  // empty alt text still gets its own empty element, which keeps the number of values the same.
  EXPECT_NE(data.find("<rv s=\"0\"><v>0</v><v>5</v><v>a &lt; b &amp; c</v></rv><rv s=\"0\"><v>1</v><v>5</v><v></v>"),
            std::string::npos)
      << data;
  EXPECT_NE(text(out->parts[5].bytes).find("Id=\"rId2\""), std::string::npos);

  WrittenPackage written(*out);
  const auto pictures = written.read();
  ASSERT_EQ(pictures.size(), 2u);
  ASSERT_TRUE(pictures[0] && pictures[1]);
  // The type comes from the image bytes: picture() had set a meaningless one, and it does not
  // survive the trip.
  EXPECT_EQ(pictures[0]->mime, "image/jpeg");
  EXPECT_EQ(pictures[0]->alt, "a < b & c");
  EXPECT_EQ(*pictures[0]->data, kJpeg);
  EXPECT_EQ(pictures[1]->mime, "image/png");
  EXPECT_TRUE(written.warnings.empty());
  // The vm number is one-based, so 2 selects pictures[1]. Zero and a number past the end (3 for
  // two pictures) both give null rather than an error.
  EXPECT_EQ(cell_picture_for_vm(pictures, 2), pictures[1]);
  EXPECT_EQ(cell_picture_for_vm(pictures, 0), nullptr);
  EXPECT_EQ(cell_picture_for_vm(pictures, 3), nullptr);
}

// In an rc element, t is the one-based number of a metadata type and v the zero-based record.
// Without dynamic arrays the rich-value type is number 1; with them XLDAPR is listed first and
// pushes it to 2, so t has to follow the flag or a cell would point at the wrong type.
TEST(RichData, MetadataTypeNumberFollowsTheDynamicArrayFlag) {
  const std::string plain = metadata_part_xml(2, false);
  const std::string dyn = metadata_part_xml(1, true);
  // rfind with start position 0 can match only at the beginning, so this checks that the text
  // starts with the declaration and the root element.
  EXPECT_EQ(plain.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<metadata ", 0), 0u);
  EXPECT_NE(plain.find("<valueMetadata count=\"2\"><bk><rc t=\"1\" v=\"0\"/></bk><bk><rc t=\"1\" v=\"1\"/></bk>"),
            std::string::npos);
  EXPECT_EQ(plain.find("XLDAPR"), std::string::npos);
  EXPECT_NE(dyn.find("<metadataTypes count=\"2\"><metadataType name=\"XLDAPR\""), std::string::npos);
  EXPECT_NE(dyn.find("assign=\"1\" coerce=\"1\" cellMeta=\"1\"/><metadataType name=\"XLRICHVALUE\""),
            std::string::npos);
  EXPECT_NE(dyn.find("<cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata>"), std::string::npos);
  EXPECT_NE(dyn.find("<valueMetadata count=\"1\"><bk><rc t=\"2\" v=\"0\"/></bk>"), std::string::npos);
  // The reader finds the rich-value type at number 2 as well.
  CellPictureIndex index;
  index.intern(picture(png_image(5, 5)));
  auto out = write_rich_data_parts(index, true);
  ASSERT_TRUE(out.ok());
  WrittenPackage written(*out);
  const auto pictures = written.read();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_TRUE(pictures[0]);
}

// Gives two rich values that refer to a single image. Both pictures are interned as separate
// objects, so the writer emits two media files; afterwards the second entry of the relationship
// list is turned from rId2 to rId1. Both ids have four characters, and cellImage2.png stays in the
// package with no rich value using it.
RichDataOutput two_cells_one_image(const std::string& alt1, const std::string& alt2) {
  CellPictureIndex index;
  index.intern(picture(png_image(2, 2), alt1));
  index.intern(picture(png_image(2, 2), alt2));
  RichDataOutput out = std::move(write_rich_data_parts(index, false)).value();
  // Point the second rich value at the first image.
  for (auto& part : out.parts) {
    if (part.name != "xl/richData/richValueRel.xml") continue;
    std::string t = text(part.bytes);
    t.replace(t.find("rId2"), 4, "rId1");
    part.bytes.assign(t.begin(), t.end());
  }
  return out;
}

// The reader shares one object between cells when both the image and the alt text agree, which the
// pointer comparison shows. With "x" and "y" it must make two objects, because the alt text is
// stored in the picture itself and sharing would give one cell the other's text.
TEST(RichData, SameImageAndAltGiveOneSharedPicture) {
  WrittenPackage same(two_cells_one_image("x", "x"));
  auto pictures = same.read();
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0], pictures[1]);
  WrittenPackage different(two_cells_one_image("x", "y"));
  pictures = different.read();
  ASSERT_EQ(pictures.size(), 2u);
  ASSERT_TRUE(pictures[0] && pictures[1]);
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_EQ(pictures[1]->alt, "y");
}

// The smallest sound chain, which other tests then damage or rearrange. Its one image is named
// xl/media/cellImage1.png, a name the tests below use to replace it.
RichDataOutput one_picture() {
  CellPictureIndex index;
  index.intern(picture(png_image(2, 2), "a"));
  return std::move(write_rich_data_parts(index, false)).value();
}

// Two depths of damage are told apart. A broken rich value or image leaves a null entry in its
// place, so the numbering of the other entries holds; broken metadata or a wrong root element
// gives an empty list. In neither case does the read itself fail.
TEST(RichData, DamagedChainsWarnAndKeepFallbacks) {
  const std::string rv = "xl/richData/rdrichvalue.xml";
  const std::string md = "xl/metadata.xml";
  // The collective warning for unusable values. In the image case it follows the more specific
  // one, so both are expected there, in that order.
  const std::string some =
      "some rich values are unsupported or malformed; their scalar fallbacks were retained (cell pictures may be "
      "missing)";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> replace;
    std::vector<std::string> warnings;
    // The length of the returned list. With 1 and picture set to false, the entry exists but is
    // null; with 0 there is no entry to look at.
    std::size_t entries;
    bool picture;
  };
  // A count of 2 over three records only warns, and the picture still loads; one entry comes back
  // because the untouched metadata has one value record. A number may have blanks and a plus sign,
  // so " +0 " is read as 0. An rc with t="2" where only one type is listed is not a rich value, so
  // it gives a null entry without a warning. The extension uri is accepted in lower case.
  const Case cases[] = {
      {"count disagrees",
       {{rv, "<rvData count=\"2\"><rv s=\"0\"><v>0</v><v>5</v><v>a</v></rv><rv s=\"0\"><v>0</v><v>5</v><v>a</v></rv>"
             "<rv s=\"0\"><v>0</v><v>5</v><v>a</v></rv></rvData>"}},
       {"cell-picture rvData count does not match its records"},
       1,
       true},
      {"too few values", {{rv, "<rvData><rv s=\"0\"><v>0</v><v>5</v></rv></rvData>"}}, {some}, 1, false},
      {"value not a number", {{rv, "<rvData><rv s=\"0\"><v>x</v><v>5</v><v>a</v></rv></rvData>"}}, {some}, 1, false},
      {"value with plus and blanks", {{rv, "<rvData><rv s=\"0\"><v> +0 </v><v>5</v><v>a</v></rv></rvData>"}}, {}, 1, true},
      {"no future metadata",
       {{md, "<metadata><metadataTypes><metadataType name=\"XLRICHVALUE\"/></metadataTypes>"
             "<valueMetadata><bk><rc t=\"1\" v=\"0\"/></bk></valueMetadata></metadata>"}},
       {"missing XLRICHVALUE future metadata; cell pictures were not loaded"},
       0,
       false},
      {"rc of another type",
       {{md, "<metadata><metadataTypes><metadataType name=\"XLRICHVALUE\"/></metadataTypes>"
             "<futureMetadata name=\"XLRICHVALUE\"><bk><extLst><ext uri=\"{3e2802c4-a4d2-4d8b-9148-e3be6c30e623}\">"
             "<rvb i=\"0\"/></ext></extLst></bk></futureMetadata>"
             "<valueMetadata><bk><rc t=\"2\" v=\"0\"/></bk></valueMetadata></metadata>"}},
       {},
       1,
       false},
      {"lower-case extension uri",
       {{md, "<metadata><metadataTypes><metadataType name=\"XLRICHVALUE\"/></metadataTypes>"
             "<futureMetadata name=\"XLRICHVALUE\"><bk><extLst><ext uri=\"{3e2802c4-a4d2-4d8b-9148-e3be6c30e623}\">"
             "<rvb i=\"0\"/></ext></extLst></bk></futureMetadata>"
             "<valueMetadata><bk><rc t=\"1\" v=\"0\"/></bk></valueMetadata></metadata>"}},
       {},
       1,
       true},
      {"duplicate types",
       {{md, "<metadata><metadataTypes><metadataType name=\"XLRICHVALUE\"/><metadataType name=\"XLRICHVALUE\"/>"
             "</metadataTypes></metadata>"}},
       {"duplicate XLRICHVALUE metadata types; cell pictures were not loaded"},
       0,
       false},
      {"wrong root", {{rv, "<other/>"}}, {"invalid cell-picture part xl/richData/rdrichvalue.xml"}, 0, false},
      {"not a picture", {{"xl/media/cellImage1.png", "GIF89a"}},
       {"a cell picture is not a supported PNG/JPEG or exceeds 8192 pixels per side / 16 million pixels; kept its "
        "scalar fallback",
        some},
       1,
       false},
  };
  for (const Case& c : cases) {
    WrittenPackage written(one_picture(), c.replace);
    const auto pictures = written.read();
    // The whole list is compared, so an extra, missing or reordered warning fails the case too.
    EXPECT_EQ(written.warnings, c.warnings) << c.what;
    ASSERT_EQ(pictures.size(), c.entries) << c.what;
    // Cases expecting an empty list have no first entry to examine.
    if (c.entries) {
      EXPECT_EQ(pictures[0] != nullptr, c.picture) << c.what;
    }
  }
}

// The reader has to follow relationships from the metadata part and from the rich-value data part,
// not only from the workbook. The chain here is workbook to metadata.xml, to rdrichvalue.xml, and
// from there to the structure and relationship parts.
TEST(RichData, RichPartsMayBeRelatedFromTheMetadataAndDataParts) {
  RichDataOutput out = one_picture();
  // Only sheetMetadata from the workbook; rdRichValue from metadata.xml; the
  // structure and relationship parts from the rich-value data part.
  std::vector<RichDataOutput::WorkbookRelationship> moved(out.workbook_relationships.begin(),
                                                          out.workbook_relationships.end() - 1);
  // Keeps only the last relationship, the one to metadata.xml. The others must have been copied to
  // moved before this, as their types are needed for the new relationship parts.
  out.workbook_relationships.erase(out.workbook_relationships.begin(), out.workbook_relationships.end() - 1);
  // This target is relative to the folder of metadata.xml, so it resolves to
  // xl/richData/rdrichvalue.xml.
  std::string md_rels = "<Relationships><Relationship Id=\"a\" Type=\"" + moved[0].type +
                        "\" Target=\"richData/rdrichvalue.xml\"/></Relationships>";
  // Covers both forms of target: the first is relative to xl/richData, the second starts with a
  // slash and counts from the package root.
  std::string rv_rels = "<Relationships><Relationship Id=\"b\" Type=\"" + moved[1].type +
                        "\" Target=\"rdrichvaluestructure.xml\"/><Relationship Id=\"c\" Type=\"" + moved[2].type +
                        "\" Target=\"/xl/richData/richValueRel.xml\"/></Relationships>";
  out.parts.push_back({"xl/_rels/metadata.xml.rels", Bytes(md_rels.begin(), md_rels.end()), ""});
  out.parts.push_back({"xl/richData/_rels/rdrichvalue.xml.rels", Bytes(rv_rels.begin(), rv_rels.end()), ""});
  WrittenPackage written(out);
  const auto pictures = written.read();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_TRUE(pictures[0]);
  EXPECT_TRUE(written.warnings.empty());
}

// The same excess size has two outcomes. An image that is too large costs only its own cell
// picture and is reported as a warning, while a rich-data part that is too large makes the whole
// read fail.
TEST(RichData, OversizedImageWarnsAndOversizedRichPartFails) {
  const std::string rel_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  RichDataOutput out = one_picture();
  // Rebuilds the package of one_picture with the part named big swapped for an entry that expands
  // to 16,777,217 bytes, one more than 16 MiB (16,777,216). The remaining parts are stored
  // unchanged, so any difference in the result comes from that single part.
  auto build = [&](const std::string& big) {
    std::vector<testing::RawEntry> entries;
    std::string rels = "<Relationships>";
    int id = 0;
    for (const auto& r : out.workbook_relationships) {
      rels += "<Relationship Id=\"r" + std::to_string(id++) + "\" Type=\"" + r.type + "\" Target=\"" + r.target +
              "\"/>";
    }
    rels += "</Relationships>";
    entries.push_back(testing::stored("xl/_rels/workbook.xml.rels", rels));
    for (const auto& p : out.parts) {
      if (p.name == big) {
        entries.push_back(testing::zero_bomb(p.name, 10, 16'777'217));
      } else {
        entries.push_back(testing::stored(p.name, text(p.bytes)));
      }
    }
    return testing::build_raw_zip(entries);
  };
  const Bytes image_big = build("xl/media/cellImage1.png");
  auto package = open_package(image_big);
  ASSERT_TRUE(package.ok());
  std::vector<std::string> warnings;
  auto rels = read_part_relationships(*package, "xl/workbook.xml");
  ASSERT_TRUE(rels.ok());
  auto pictures = read_rich_data_parts(*package, *rels, [&](std::string_view w) { warnings.emplace_back(w); });
  ASSERT_TRUE(pictures.ok());
  // The entry is still there, but null, so the cell's number remains valid and its scalar value
  // can be shown.
  ASSERT_EQ(pictures->size(), 1u);
  EXPECT_FALSE((*pictures)[0]);
  ASSERT_FALSE(warnings.empty());
  // Only the first warning is compared; the reader may report more after it.
  EXPECT_EQ(warnings[0],
            "missing, damaged or oversized cell picture xl/media/cellImage1.png: the file is too large: "
            "xl/media/cellImage1.png expands to 16777217 bytes; kept its scalar fallback");

  const Bytes data_big = build("xl/richData/rdrichvalue.xml");
  auto package2 = open_package(data_big);
  ASSERT_TRUE(package2.ok());
  auto rels2 = read_part_relationships(*package2, "xl/workbook.xml");
  ASSERT_TRUE(rels2.ok());
  // The warning callback does nothing, since the result is expected to carry the error itself.
  auto failed = read_rich_data_parts(*package2, *rels2, [](std::string_view) {});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), XlsxError::too_large("xl/richData/rdrichvalue.xml expands to 16777217 bytes"));
}

// A workbook without rich data is the ordinary case: no relationships lead to metadata, and the
// result is an empty list with no warning, not an error.
TEST(RichData, WorkbookWithoutMetadataGivesNothingQuietly) {
  const Bytes archive = testing::build_raw_zip({testing::stored("xl/workbook.xml", "<workbook/>")});
  auto package = open_package(archive);
  ASSERT_TRUE(package.ok());
  int warnings = 0;
  auto pictures = read_rich_data_parts(*package, {}, [&](std::string_view) { ++warnings; });
  ASSERT_TRUE(pictures.ok());
  EXPECT_TRUE(pictures->empty());
  EXPECT_EQ(warnings, 0);
}

// The limits are applied when the parts are written; intern() accepts these pictures without
// complaint, and the save is what reports the error.
TEST(RichDataWriter, LimitsFailTheSave) {
  struct Case {
    const char* what;
    std::vector<SharedCellPicture> pictures;
    XlsxError error;
  };
  // One message serves both the limit for a single image and the one for the whole workbook, so
  // the first two cases expect the same error.
  const XlsxError size_error = XlsxError::too_large("cell pictures exceed the 16 MiB image or 128 MiB workbook limit");
  const XlsxError kind_error =
      XlsxError::invalid("cell pictures must be PNG/JPEG with at most 8192 pixels per side and 16 million pixels");
  std::vector<SharedCellPicture> nine;
  // Each image is below 16 MiB, so only the sum can fail: nine make 135,000,000 bytes, over the
  // 134,217,728 of 128 MiB, where eight would make 120,000,000.
  for (int i = 0; i < 9; ++i) nine.push_back(picture(png_image(10, 10, 15'000'000)));
  // The constructor fills the vector with one shared pointer, which the index would count as a
  // single picture. The loop after it gives each slot its own object, so that 100,001 entries
  // really arise.
  std::vector<SharedCellPicture> too_many(100'001, picture(png_image(1, 1)));
  for (auto& p : too_many) p = std::make_shared<model::CellPicture>(*p);
  // The 9000-wide PNG has just 90,000 pixels, so it is the side limit that refuses it. The padded
  // PNG of 16,777,217 bytes has a valid header and fails on size alone.
  const Case cases[] = {
      {"one byte over 16 MiB", {picture(png_image(10, 10, 16'777'217))}, size_error},
      {"nine of 15,000,000 bytes", nine, size_error},
      {"GIF", {picture({'G', 'I', 'F', '8', '9', 'a'})}, kind_error},
      {"PNG 9000 wide", {picture(png_image(9000, 10))}, kind_error},
      {"100,001 pictures", too_many, XlsxError::too_large("too many cell pictures")},
  };
  for (const Case& c : cases) {
    CellPictureIndex index;
    for (const auto& p : c.pictures) index.intern(p);
    auto out = write_rich_data_parts(index, false);
    ASSERT_FALSE(out.ok()) << c.what;
    EXPECT_EQ(out.error(), c.error) << c.what;
  }
}

// The largest number allowed, one below the failing case above. Each turn of the loop makes a new
// object, so equal bytes are not merged.
TEST(RichDataWriter, WritesOneHundredThousandPictures) {
  CellPictureIndex index;
  const Bytes png = png_image(1, 1);
  for (int i = 0; i < 100'000; ++i) index.intern(picture(png));
  auto out = write_rich_data_parts(index, false);
  ASSERT_TRUE(out.ok());
  // The media files come to 100,000, and five XML parts follow them: values, structure,
  // relationship list, its relationships, and metadata. As the images come first, index 99,999 is
  // the last of them.
  EXPECT_EQ(out->parts.size(), 100'005u);
  EXPECT_EQ(out->parts[99'999].name, "xl/media/cellImage100000.png");
}

TEST(RichData, RealWorkbookCellPicture) {
  const std::filesystem::path file = std::filesystem::path(YXO_SHARED_FIXTURES_DIR) / "picture_richdata.xlsx";
  // The test is skipped, not failed, where the fixture file is absent, so a passing run does not
  // prove that the real workbook was read.
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no shared fixtures";
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first argument keep the line from being parsed as a function
  // declaration.
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto package = open_package(bytes);
  ASSERT_TRUE(package.ok());
  auto rels = read_part_relationships(*package, "xl/workbook.xml");
  ASSERT_TRUE(rels.ok());
  std::vector<std::string> warnings;
  auto pictures = read_rich_data_parts(*package, *rels, [&](std::string_view w) { warnings.emplace_back(w); });
  ASSERT_TRUE(pictures.ok());
  ASSERT_EQ(pictures->size(), 1u);
  ASSERT_TRUE((*pictures)[0]);
  EXPECT_EQ((*pictures)[0]->mime, "image/png");
  EXPECT_EQ((*pictures)[0]->alt, "");  // the structure has no Text key
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace rich_data_test
}  // namespace tabloom::package
