// The package writer: relationship Ids and their part text, the
// content-types part, the ZIP order by part class, shared strings, parts
// deflated as they are added, and parts too large for a reader refused.
#include "io/xlsx/package_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xlsx_test_util.h"

namespace tabloom::io::xlsx {
namespace package_writer_test {
namespace {

// Expected texts are compared whole, so this declaration has to match byte for byte, including the
// newline that ends it.
constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

using testing::unzip_package;

// One counter serves all four ways of adding, which is why the Ids run from rId1 to rId6 without a
// gap. The short type names do not share one prefix: worksheet and hyperlink get the
// officeDocument namespace, core-properties the package metadata one and vbaProject the Microsoft
// one.
TEST(Relationships, IdsCountEveryFormOfAddingAndThePartTextEscapesTargets) {
  Relationships rels;
  EXPECT_EQ(rels.add("worksheet", "worksheets/sheet1.xml"), "rId1");
  // A type given in full is written as it stands apart from escaping: the ampersand becomes &amp;
  // in both type and target, and the quote in the target becomes &quot;, since either would break
  // the attribute.
  EXPECT_EQ(rels.add_typed("http://example.com/t?a&b", "a&b\"c.xml"), "rId2");
  EXPECT_EQ(rels.add_external("hyperlink", "http://example.com/?q=1&r=2"), "rId3");
  // With false as the last argument no TargetMode attribute appears, whereas add_external above
  // yields TargetMode="External".
  EXPECT_EQ(rels.add_with_mode("urn:x", "y.xml", false), "rId4");
  EXPECT_EQ(rels.add("core-properties", "docProps/core.xml"), "rId5");
  EXPECT_EQ(rels.add("vbaProject", "vbaProject.bin"), "rId6");
  EXPECT_EQ(
      rels.to_xml(),
      std::string(kDecl) +
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/>"
          "<Relationship Id=\"rId2\" Type=\"http://example.com/t?a&amp;b\" Target=\"a&amp;b&quot;c.xml\"/>"
          "<Relationship Id=\"rId3\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
          "Target=\"http://example.com/?q=1&amp;r=2\" TargetMode=\"External\"/>"
          "<Relationship Id=\"rId4\" Type=\"urn:x\" Target=\"y.xml\"/>"
          "<Relationship Id=\"rId5\" "
          "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
          "Target=\"docProps/core.xml\"/>"
          "<Relationship Id=\"rId6\" "
          "Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" "
          "Target=\"vbaProject.bin\"/>"
          "</Relationships>");
}

// Defaults come out sorted by extension (added as vml, xml, png, rels; written as png, rels, vml,
// xml), while overrides keep the order in which parts were added.
TEST(ContentTypes, DefaultsByExtensionFirstRegistrationWinsOverridesInOrderOfAddition) {
  PackageWriter writer;
  writer.add_default_content_type("vml", "application/vnd.openxmlformats-officedocument.vmlDrawing");
  writer.add_default_content_type("xml", "application/xml");
  writer.add_default_content_type("png", "image/png");
  // The extension is already registered, so this call changes nothing and image/png stays in the
  // output.
  writer.add_default_content_type("png", "image/other");
  writer.add_default_content_type("rels", "application/vnd.openxmlformats-package.relationships+xml");
  writer.add_part("xl/b.xml", "b", "type/b");
  // A part without a content type gets no Override element and is covered by the Default for its
  // extension, here rels.
  writer.add_part("xl/_rels/b.xml.rels", "r", std::nullopt);
  writer.add_part("xl/a&.xml", "a", "type/a\"");
  EXPECT_EQ(content_types_xml(writer),
            std::string(kDecl) +
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                "<Default Extension=\"rels\" "
                "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"vml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/xl/b.xml\" ContentType=\"type/b\"/>"
                "<Override PartName=\"/xl/a&amp;.xml\" ContentType=\"type/a&quot;\"/>"
                "</Types>");
}

// Class 0 needs the exact name, as "_rels/.rels2" falls through to 4, and the docProps match is
// case-sensitive, as "docprops/core.xml" does too. Worksheets and styles share class 4, so only
// their order of addition separates them.
TEST(PartOrder, ClassesOfPartNames) {
  const std::vector<std::pair<std::string_view, int>> cases = {
      {"_rels/.rels", 0},
      {"docProps/core.xml", 1},
      {"docProps/custom.xml", 1},
      {"xl/workbook.xml", 2},
      {"xl/_rels/workbook.xml.rels", 3},
      {"xl/worksheets/sheet1.xml", 4},
      {"xl/styles.xml", 4},
      {"_rels/.rels2", 4},
      {"docprops/core.xml", 4},
  };
  for (const auto& [name, cls] : cases) EXPECT_EQ(part_order_class(name), cls) << name;
}

// The sort has to be stable. The parts are added almost in reverse, yet core.xml stays before
// app.xml inside class 1, and sheet1.xml, styles.xml and vbaProject.bin keep their order inside
// class 4.
TEST(PartOrder, TheZipHoldsContentTypesFirstThenPartsByClassInOrderOfAddition) {
  for (const bool compress : {false, true}) {
    PackageWriter writer;
    writer.set_compress_on_add(compress);
    writer.add_default_content_type("xml", "application/xml");
    const std::vector<std::string> added = {
        "xl/worksheets/sheet1.xml",   "xl/styles.xml",     "xl/workbook.xml",  "xl/vbaProject.bin",
        "xl/_rels/workbook.xml.rels", "docProps/core.xml", "docProps/app.xml", "_rels/.rels"};
    for (const std::string& name : added) writer.add_part(name, "<x>" + name + "</x>", std::nullopt);
    // A compressing writer keeps no plain text in bytes, so code that reads parts() cannot rely on
    // finding the content there. The comparison after unzipping shows that the text still reaches
    // the right entry once the parts are reordered.
    if (compress) {
      for (const WrittenPart& part : writer.parts()) EXPECT_TRUE(part.bytes.empty()) << part.name;
    }
    auto zipped = zip_package(writer);
    ASSERT_TRUE(zipped.ok()) << zipped.error().message();
    const auto entries = unzip_package(*zipped);
    std::vector<std::string> names;
    for (const auto& [name, text] : entries) {
      names.push_back(name);
      if (name != "[Content_Types].xml") {
        EXPECT_EQ(text, "<x>" + name + "</x>");
      }
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "docProps/core.xml",
                                        "docProps/app.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                        "xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/vbaProject.bin"}));
    EXPECT_EQ(entries.front().second, content_types_xml(writer));
  }
}

// add_part gives the caller no error here; the writer remembers the failure and zip_package
// reports it. Both modes must give the same message, although a compressing writer no longer holds
// the plain bytes.
TEST(PartLimit, APartLargerThanAReaderAcceptsFailsTheZipNamingThePart) {
  for (const bool compress : {false, true}) {
    PackageWriter writer;
    writer.set_compress_on_add(compress);
    writer.set_part_limit(10);
    // Exactly 10 bytes pass, so the limit is inclusive; the 11 bytes of the next part are the
    // first size refused.
    writer.add_part("xl/small.xml", "0123456789", std::nullopt);
    EXPECT_FALSE(writer.failure());
    writer.add_part("xl/worksheets/sheet1.xml", "0123456789A", "type/ws");
    // A second oversized part does not replace the first failure: the message below still names
    // sheet1.xml with 11 bytes, not big2.xml with 12.
    writer.add_part("xl/big2.xml", "0123456789AB", std::nullopt);
    ASSERT_TRUE(writer.failure());
    auto zipped = zip_package(writer);
    ASSERT_FALSE(zipped.ok());
    EXPECT_EQ(zipped.error().kind, package::XlsxErrorKind::TooLarge);
    EXPECT_EQ(zipped.error().message(),
              "the file is too large: xl/worksheets/sheet1.xml would be 11 bytes, more than the 10 bytes a "
              "part may "
              "hold");
  }
  // Tying the writer's limit to the reader's default keeps a save from producing a part that a
  // reader with default settings would refuse.
  EXPECT_EQ(kMaxWrittenPartBytes, package::kDefaultPartLimit);
}

TEST(PartStream, APartWrittenPieceByPieceIsDeflatedAsItGoesOrKeptWholeByAScratchWriter) {
  for (const bool compress : {false, true}) {
    PackageWriter writer;
    writer.set_compress_on_add(compress);
    PartStream part = writer.begin_part();
    std::string whole;
    for (int row = 0; row < 1000; ++row) {
      const std::string piece = "<row r=\"" + std::to_string(row + 1) + "\"/>";
      part.text() += piece;
      whole += piece;
      // The argument is a threshold on the pending text. Flushing after each piece is what bounds
      // the buffer, because text() itself just grows with whatever is appended.
      part.flush(100);
      // A compressing writer never holds much more than the threshold.
      if (compress) {
        EXPECT_LT(part.text().size(), 100u + piece.size());
      }
    }
    // size() counts the bytes already deflated as well as those still pending, so it equals the
    // full length in both modes.
    EXPECT_EQ(part.size(), whole.size());
    // The stream is moved into the writer, which then owns the content; text still pending after
    // the last flush must reach the part too, as the unzipped comparison shows.
    writer.add_part("xl/worksheets/sheet1.xml", std::move(part), "type/ws");
    EXPECT_EQ(writer.parts()[0].bytes, compress ? "" : whole);
    auto zipped = zip_package(writer);
    ASSERT_TRUE(zipped.ok()) << zipped.error().message();
    const auto entries = unzip_package(*zipped);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], (std::pair<std::string, std::string>{"xl/worksheets/sheet1.xml", whole}));
    EXPECT_NE(
        entries[0].second.find("<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"type/ws\"/>"),
        std::string::npos);
  }
}

// A threshold of 1 makes every four-byte piece eligible for flushing. The third piece takes the
// total to 12, past the limit of 10, but counting goes on, so the message gives the full 16 bytes.
// It is read from the error's text field, which lacks the "the file is too large: " prefix that
// message() adds.
TEST(PartStream, AStreamedPartLargerThanTheLimitIsRefusedWithItsWholeSize) {
  PackageWriter writer;
  writer.set_compress_on_add(true);
  writer.set_part_limit(10);
  PartStream part = writer.begin_part();
  for (int i = 0; i < 4; ++i) {
    part.text() += "0123";
    part.flush(1);
  }
  writer.add_part("xl/big.xml", std::move(part), std::nullopt);
  auto zipped = zip_package(writer);
  ASSERT_FALSE(zipped.ok());
  EXPECT_EQ(zipped.error().text, "xl/big.xml would be 16 bytes, more than the 10 bytes a part may hold");
}

// Looking up a text also adds it when it is new. Four calls give four uses but three texts, since
// the repeated "a" returns index 0 again; "A" gets its own index because case counts.
TEST(SharedStrings, FirstUseOrderAndCountOfUses) {
  SharedStringTable table;
  EXPECT_EQ(table.index_of("a"), 0u);
  EXPECT_EQ(table.index_of("b"), 1u);
  EXPECT_EQ(table.index_of("a"), 0u);
  EXPECT_EQ(table.index_of("A"), 2u);
  EXPECT_EQ(table.uses(), 4u);
  EXPECT_EQ(table.texts(), (std::vector<std::string>{"a", "b", "A"}));
}

}  // namespace
}  // namespace package_writer_test
}  // namespace tabloom::io::xlsx
