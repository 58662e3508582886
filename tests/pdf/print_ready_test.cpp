// The print-ready PDF reader: cross-reference chains, object streams, the
// page tree with inherited attributes, and the bounds.
#include "pdf/print_ready.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/document.h"
#include "support/pdf_builder.h"

namespace tabloom::pdf {
namespace {

using testing::PdfBuilder;

// Boils a parse down to one comparable string: ok, or the error without the reader's prefix. An
// error that lacks the prefix comes back unchanged.
std::string reason(std::string_view data) {
  core::Result<PrintReadyPdf> r = parse_print_pdf(data);
  if (r.ok()) return "ok";
  const std::string& e = r.error();
  return e.starts_with(kPdfReaderPrefix) ? e.substr(kPdfReaderPrefix.size()) : e;
}

// A catalog and a page tree whose page dictionary text is `page`.
std::string one_page(const std::string& page, const std::string& parent_extra = "") {
  PdfBuilder b;
  b.object(1, "<</Type/Catalog/Pages 2 0 R>>");
  // The extra text lands in the parent node, which is how the cases test inherited attributes.
  b.object(2, "<</Type/Pages/Kids[3 0 R]/Count 1" + parent_extra + ">>");
  b.object(3, page);
  // The content stream is written whether or not the page refers to it, so 4 0 R resolves in every
  // case and 9 0 R in none.
  b.stream(4, "", "0 0 m");
  return b.finish_table("/Root 1 0 R");
}

TEST(PrintReadyPdf, ReadsTheProgramsOwnWriter) {
  PdfDocument doc;
  doc.add_page(612, 792).text(72, 72, 12, StandardFont::Helvetica, PdfColor{}, "one");
  doc.add_page(842, 595).text(72, 72, 12, StandardFont::Helvetica, PdfColor{}, "two");
  const std::string bytes = std::move(doc).finish();
  core::Result<PrintReadyPdf> r = parse_print_pdf(bytes);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->pages.size(), 2u);
  EXPECT_EQ(r->pages[1].media_box.x1, 842);
  EXPECT_TRUE(r->pages[0].id.has_value());
  EXPECT_FALSE(r->xref_is_stream);
  // A catalog, a page tree node and two pages are four objects, and Size also counts object 0, so
  // it is at least 5.
  EXPECT_GT(r->size, 4u);
}

TEST(PrintReadyPdf, BoxesRotationAndAnnotations) {
  struct Case {
    std::string page;
    std::string parent;
    // Corners are put in order, so [612 792 0 0] reads as 0 0 612 792. A missing or zero-width
    // media box falls back to 612 by 792. The crop box is cut to the media box: [-10 -10 300 300]
    // becomes 0 0 300 300. One that lies wholly outside, as [700 700 900 900] does, is replaced by
    // the media box.
    PdfRect media, crop;
    // Multiples of 90 are brought into 0 to 270: -90 gives 270, and 450, inherited from the
    // parent, gives 90. Both 45 and 90.0 give 0; the latter matches as_integer, which has no value
    // for a number written with a point.
    std::uint32_t rotate;
    // Flag value 4 is Print alone, while 6 adds Hidden and so clears print_only. An empty Annots
    // array counts as no annotations and leaves print_only true.
    bool print_only, has_annotations;
  } cases[] = {
      {"<</Type/Page/Parent 2 0 R/CropBox[-10 -10 300 300]/Contents 4 0 R>>", "/MediaBox[0 0 595 842]",
       {0, 0, 595, 842}, {0, 0, 300, 300}, 0, true, false},
      {"<</Type/Page/MediaBox[612 792 0 0]/CropBox[700 700 900 900]>>", "", {0, 0, 612, 792}, {0, 0, 612, 792}, 0,
       true, false},
      {"<</Type/Page/MediaBox[0 0 0 792]/Rotate -90>>", "", {0, 0, 612, 792}, {0, 0, 612, 792}, 270, true, false},
      {"<</Type/Page/Rotate 45/Annots[]>>", "", {0, 0, 612, 792}, {0, 0, 612, 792}, 0, true, false},
      {"<</Type/Page/Rotate 90.0/Annots[<</F 4>>]>>", "", {0, 0, 612, 792}, {0, 0, 612, 792}, 0, true, true},
      {"<</Type/Page/Annots[<</F 6>>]>>", "/Rotate 450", {0, 0, 612, 792}, {0, 0, 612, 792}, 90, false, true},
  };
  for (const Case& c : cases) {
    core::Result<PrintReadyPdf> r = parse_print_pdf(one_page(c.page, c.parent));
    ASSERT_TRUE(r.ok()) << c.page << ": " << r.error();
    const SourcePage& p = r->pages.at(0);
    EXPECT_EQ(std::tie(p.media_box.x0, p.media_box.y0, p.media_box.x1, p.media_box.y1),
              std::tie(c.media.x0, c.media.y0, c.media.x1, c.media.y1))
        << c.page;
    EXPECT_EQ(std::tie(p.crop_box.x0, p.crop_box.y0, p.crop_box.x1, p.crop_box.y1),
              std::tie(c.crop.x0, c.crop.y0, c.crop.x1, c.crop.y1))
        << c.page;
    EXPECT_EQ(p.rotate, c.rotate) << c.page;
    EXPECT_EQ(p.annotations_print_only, c.print_only) << c.page;
    EXPECT_EQ(p.has_annotations, c.has_annotations) << c.page;
  }
}

TEST(PrintReadyPdf, RefusalsNameTheirReason) {
  struct Case {
    std::string data;
    // A file without startxref has no table at all, while one whose offset leads to something else
    // has a damaged table. UserUnit is accepted as the real 1.0, but an explicit null is refused
    // instead of being treated as absent. Contents has to reach its streams by reference, so a
    // number in the array or a direct dictionary is an error.
    std::string reason;
  } cases[] = {
      {"%PDF-1.7\nnothing here", "no cross-reference table"},
      {"%PDF-1.7\nstartxref\n5\n%%EOF", "the cross-reference table is damaged"},
      {one_page("<</Type/Page/UserUnit 2>>"), "nondefault or invalid UserUnit is not supported"},
      {one_page("<</Type/Page/UserUnit null>>"), "nondefault or invalid UserUnit is not supported"},
      {one_page("<</Type/Page/UserUnit 1.0/Contents[4 0 R]>>"), "ok"},
      {one_page("<</Type/Page/Contents 9 0 R>>"), "page content is missing"},
      {one_page("<</Type/Page/Contents[4 0 R 5]>>"), "a content array must contain stream references"},
      {one_page("<</Type/Page/Contents<</Length 0>>>>"), "page content must be a stream or an array of streams"},
  };
  for (const Case& c : cases) EXPECT_EQ(reason(c.data), c.reason) << c.data;

  PdfBuilder loop;
  loop.object(1, "<</Type/Catalog/Pages 2 0 R>>");
  // Object 3 is not its own ancestor here, yet listing it twice is reported as a loop: nodes are
  // remembered for the whole walk, not just along the current branch.
  loop.object(2, "<</Type/Pages/Kids[3 0 R 3 0 R]/Count 2>>");
  loop.object(3, "<</Type/Page>>");
  EXPECT_EQ(reason(loop.finish_table("/Root 1 0 R")), "the page tree loops");

  PdfBuilder empty;
  empty.object(1, "<</Type/Catalog/Pages 2 0 R>>");
  empty.object(2, "<</Type/Pages/Kids[]/Count 0>>");
  // Compared whole with the constant, without the prefix stripping that reason() does.
  EXPECT_EQ(parse_print_pdf(empty.finish_table("/Root 1 0 R")).error(), kPdfNoPages);

  PdfBuilder bare;  // neither Type nor Kids: the node itself is the page
  bare.object(1, "<</Type/Catalog/Pages 2 0 R>>");
  bare.object(2, "<</MediaBox[0 0 100 100]>>");
  core::Result<PrintReadyPdf> one = parse_print_pdf(bare.finish_table("/Root 1 0 R"));
  ASSERT_TRUE(one.ok()) << one.error();
  EXPECT_EQ(one->pages.size(), 1u);
}

TEST(PrintReadyPdf, ThePageTreeIsBounded) {
  // 66 levels of intermediate nodes.
  PdfBuilder deep;
  deep.object(1, "<</Type/Catalog/Pages 2 0 R>>");
  // Objects 2 to 67 each name the next one as their only kid. None of them states a Count, so the
  // bound has to come from the walk itself.
  for (std::uint32_t n = 2; n < 68; ++n) deep.object(n, "<</Type/Pages/Kids[" + std::to_string(n + 1) + " 0 R]>>");
  deep.object(68, "<</Type/Page>>");
  EXPECT_EQ(reason(deep.finish_table("/Root 1 0 R")), "the page tree is too deep or too large");

  // 100,001 pages under five intermediate nodes: the reader stops at 100,000.
  PdfBuilder wide;
  wide.object(1, "<</Type/Catalog/Pages 2 0 R>>");
  // Splitting the pages keeps each Kids array well below the 32,001 items that a single parser
  // refuses in object_test.cpp. One flat array would run into that limit before the page bound.
  wide.object(2, "<</Type/Pages/Kids[3 0 R 4 0 R 5 0 R 6 0 R 7 0 R]>>");
  std::uint32_t next = 8;
  for (std::uint32_t node = 3; node <= 7; ++node) {
    std::string kids;
    // Four nodes of 20,000 and one of 20,001 make 100,001 pages, one more than allowed.
    const std::uint32_t count = node == 7 ? 20'001 : 20'000;
    for (std::uint32_t i = 0; i < count; ++i) kids += std::to_string(next + i) + " 0 R ";
    wide.object(node, "<</Type/Pages/Kids[" + kids + "]>>");
    // An empty dictionary is enough for a page, because a node with neither Type nor Kids is taken
    // as one. It also keeps the item count of the document low.
    for (std::uint32_t i = 0; i < count; ++i) wide.object(next + i, "<<>>");
    // Moves on only after both loops, since the kid references and the page objects must use the
    // same numbers.
    next += count;
  }
  EXPECT_EQ(reason(wide.finish_table("/Root 1 0 R")), "the page tree is too deep or too large");
}

TEST(PrintReadyPdf, InlinePagesHaveNoIdAndInheritResources) {
  PdfBuilder b;
  b.object(1, "<</Type/Catalog/Pages 2 0 R>>");
  // The first kid is a dictionary written directly into the array, so it has no object number to
  // report. The second is an ordinary reference.
  b.object(2, "<</Type/Pages/Resources<</Font<<>>>>/Kids[<</Type/Page>> 3 0 R]>>");
  b.object(3, "<</Type/Page/Resources 99 0 R>>");  // a reference to a missing object is not usable
  core::Result<PrintReadyPdf> r = parse_print_pdf(b.finish_table("/Root 1 0 R"));
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->pages.size(), 2u);
  EXPECT_FALSE(r->pages[0].id.has_value());
  EXPECT_EQ(r->pages[1].id, (ObjectId{3, 0}));
  // The second page has a Resources entry of its own, but it leads nowhere, so the parent's
  // dictionary still applies.
  ASSERT_TRUE(r->pages[0].inherited_resources && r->pages[1].inherited_resources);
  EXPECT_EQ(r->pages[0].inherited_resources.get(), r->pages[1].inherited_resources.get());  // shared, not copied
}

TEST(PrintReadyPdf, CrossReferenceStreamsAndObjectStreams) {
  // The catalog and the page tree live in a compressed object stream.
  const std::string members = "1 0 2 30 ";
  // The first dictionary is 29 bytes long and two spaces follow, so the second starts at 31. Its
  // listed offset of 30 falls on a space, which the parser skips.
  const std::string objects = "<</Type/Catalog/Pages 2 0 R>>  <</Type/Pages/Kids[3 0 R]/Count 1>>";
  // The number and offset pairs take 9 bytes and are padded to 12. First takes this padded length,
  // and member offsets count from there.
  const std::string header = members + std::string(12 - members.size(), ' ');
  PdfBuilder b;
  b.object(3, "<</Type/Page/MediaBox[0 0 200 300]>>");
  b.stream(4, "/Type/ObjStm/N 2/First " + std::to_string(header.size()) + "/Filter/FlateDecode",
           testing::deflate_bytes(header + objects.substr(0, 30) + objects.substr(30)));
  // Each pair names the containing stream and the index within it: object 1 is member 0 of stream
  // 4, object 2 is member 1.
  const std::string data = b.finish_xref_stream(5, "/Root 1 0 R", {{1, {4, 0}}, {2, {4, 1}}}, true);
  core::Result<PrintReadyPdf> r = parse_print_pdf(data);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->xref_is_stream);
  ASSERT_EQ(r->pages.size(), 1u);
  EXPECT_EQ(r->pages[0].media_box.y1, 300);
}

TEST(PrintReadyPdf, AHybridFileReadsItsStreamEntries) {
  // Object 2 is free in the table and stands in an object stream that the XRefStm lists.
  PdfBuilder b;
  b.object(1, "<</Type/Catalog/Pages 2 0 R>>");
  b.object(3, "<</Type/Page/CropBox[10 10 300 400]>>");
  b.stream(4, "/Type/ObjStm/N 1/First 4", "2 0 <</Type/Pages/Kids[3 0 R]/Count 1>>");
  // One entry with the widths 1, 4 and 2: type 2, container object 4, index 0. The explicit length
  // of 7 is needed because the row contains zero bytes.
  const std::string row = std::string("\x02\x00\x00\x00\x04\x00\x00", 7);
  // Taken before the append, so it is the offset at which the text 5 0 obj begins.
  const std::size_t xs = b.text().size();
  b.text() += "5 0 obj\n<</Type/XRef/Size 6/W[1 4 2]/Index[2 1]/Length 7>>\nstream\n" + row + "\nendstream\nendobj\n";
  // XRefStm only adds entries to the table. The main section remains a classic one, which is why
  // xref_is_stream is false below.
  const std::string data = b.finish_table("/Root 1 0 R/XRefStm " + std::to_string(xs));
  core::Result<PrintReadyPdf> r = parse_print_pdf(data);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->pages.size(), 1u);
  EXPECT_EQ(r->pages[0].crop_box.x0, 10);
  EXPECT_FALSE(r->xref_is_stream);
}

TEST(PrintReadyPdf, NewerSectionsWinAndLoopsEndTheChain) {
  // An update replaces object 3; its Prev points at the first table.
  PdfBuilder b;
  b.object(1, "<</Type/Catalog/Pages 2 0 R>>");
  b.object(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>");
  b.object(3, "<</Type/Page/MediaBox[0 0 100 100]>>");
  std::string data = b.finish_table("/Root 1 0 R");
  // The leading line feed in the pattern keeps it from matching inside startxref. Adding 1 steps
  // over that line feed to the x.
  const std::size_t first = data.rfind("\nxref\n") + 1;
  // The offset of the replacement object, which the new table entry must give exactly.
  const std::size_t at = data.size();
  data += "3 0 obj\n<</Type/Page/MediaBox[0 0 500 500]>>\nendobj\n";
  const std::size_t xref = data.size();
  // Only object 3 is listed here; objects 1 and 2 are found through Prev in the first table. The
  // padded offset and the CR LF bring the entry to its fixed 20 bytes.
  data += "xref\n3 1\n" + PdfBuilder::pad(at, 10) + " 00000 n\r\ntrailer\n<</Size 4/Root 1 0 R/Prev " +
          std::to_string(first) + ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  core::Result<PrintReadyPdf> r = parse_print_pdf(data);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->pages[0].media_box.x1, 500);
  EXPECT_EQ(r->startxref, xref);

  // A table whose Prev points at itself reads normally.
  std::string self = b.text();
  const std::size_t own = self.rfind("\nxref\n") + 1;
  // The 13 bytes replaced are the Root entry with its closing brackets. They stand after the
  // table, so the longer text moves neither the objects nor the table, and startxref stays right.
  self.replace(self.find("/Root 1 0 R>>", own), 13, "/Root 1 0 R/Prev " + std::to_string(own) + ">>");
  EXPECT_EQ(reason(self), "ok");
}

// The objects in the oldest of `sections` tables, each newer one empty.
std::string chain_of(int sections) {
  PdfBuilder b;
  b.object(1, "<</Type/Catalog/Pages 2 0 R>>");
  b.object(2, "<</Type/Pages/Kids[3 0 R]>>");
  b.object(3, "<</Type/Page>>");
  std::string data = b.finish_table("/Root 1 0 R");
  std::size_t previous = data.rfind("\nxref\n") + 1;
  // Starts at 1 because the table from finish_table is the first section. Each round adds a
  // section with no entries that points back to the one before.
  for (int i = 1; i < sections; ++i) {
    const std::size_t at = data.size();
    data += "xref\n0 0\ntrailer\n<</Size 4/Root 1 0 R/Prev " + std::to_string(previous) + ">>\n";
    previous = at;
  }
  // The first table already ended with a startxref of its own. The last one in the file is the one
  // that counts.
  data += "startxref\n" + std::to_string(previous) + "\n%%EOF\n";
  return data;
}

TEST(PrintReadyPdf, AtMost256SectionsAreRead) {
  EXPECT_EQ(reason(chain_of(256)), "ok");
  // The oldest of the 257 tables is the only one that lists objects. Reading stops before it, so
  // the limit shows up as a missing catalog and not as an error of its own.
  EXPECT_EQ(reason(chain_of(257)), "no document catalog");
}

TEST(PrintReadyPdf, AStreamWithAWrongLengthIsStillRead) {
  // The object stream's Length is a reference: the search for endstream decides.
  const std::string header = "1 0 2 30 ";
  // A single space separates the two dictionaries here, so the listed offset 30 is exactly where
  // the second begins.
  const std::string objects = "<</Type/Catalog/Pages 2 0 R>> <</Type/Pages/Kids[<</Type/Page>>]>>";
  const std::string body = header + std::string(12 - header.size(), ' ') + objects;
  PdfBuilder b;
  // The stream is spelled out through object() so that Length can be a reference, and no object 99
  // exists to resolve it.
  b.object(4, "<</Type/ObjStm/N 2/First 12/Length 99 0 R>>\nstream\n" + body + "\r\nendstream");
  const std::string data = b.finish_xref_stream(5, "/Root 1 0 R", {{1, {4, 0}}, {2, {4, 1}}});
  EXPECT_EQ(reason(data), "ok");
}

}  // namespace
}  // namespace tabloom::pdf
