// The writer's drawing operations and the file it serialises: object
// numbering, resources, cross-reference offsets, pictures and the caps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/stream_decode.h"

namespace tabloom::pdf {
namespace {

// The tests build a small document, turn it into bytes with finish(), and pick those bytes apart
// again by object number. The object, stream_text and expect_offsets_right helpers do the picking:
// one cuts a body out, one inflates it, one follows the cross-reference table. Numbers 1 to 3 are
// the catalog, the page tree and the information dictionary; the fonts in use come next, then for
// each page its new pictures, its content and the page itself. Tests of single drawing operations
// read page.content() and need no file. finish() is called on an rvalue, so anything wanted from a
// page is read before it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Steps on by one character after a hit, so overlapping matches count too.
std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + 1)) ++n;
  return n;
}

// The body of object `number` (between "N 0 obj\n" and "\nendobj").
std::string object(const std::string& file, int number) {
  // The newline in front keeps a search for object 1 from stopping inside "11 0 obj".
  const std::string head = "\n" + std::to_string(number) + " 0 obj\n";
  const std::size_t start = file.find(head);
  if (start == std::string::npos) return {};
  const std::size_t body = start + head.size();
  // The search for the end starts at the body, so the "endobj" of an earlier object cannot be
  // taken.
  return file.substr(body, file.find("\nendobj\n", body) - body);
}

// The inflated body of a Flate-compressed stream object whose /Length is right.
std::string stream_text(const std::string& body) {
  // Failures come back as a text in parentheses, so the caller's EXPECT_EQ prints the reason next
  // to the content it wanted.
  const std::size_t length_at = body.find("<< /Length ");
  const std::size_t data = body.find(">>\nstream\n");
  // Searched from the back, because compressed bytes may happen to contain the same word.
  const std::size_t end = body.rfind("\nendstream");
  if (length_at != 0 || data == std::string::npos || end == std::string::npos) return "(not a stream)";
  if (body.find("/Filter /FlateDecode >>") == std::string::npos) return "(not compressed)";
  // ">>\nstream\n" is 10 bytes long, so the data starts right behind it.
  const std::size_t start = data + 10;
  // "<< /Length " takes 11 characters; stoul then reads the digits and stops at the first
  // character that is not one.
  if (std::stoul(body.substr(11)) != end - start) return "(wrong length)";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data() + start);
  const InflateOutcome out = inflate_bounded(std::span(bytes, end - start), true, 1u << 24);
  if (out.status != InflateStatus::Done) return "(does not inflate)";
  return std::string(out.output.begin(), out.output.end());
}

// Every cross-reference entry points at the start of its object.
void expect_offsets_right(const std::string& file) {
  const std::size_t xref = file.rfind("xref\n0 ");
  // An ASSERT in a helper leaves only the helper; the calling test goes on after it.
  ASSERT_NE(xref, std::string::npos);
  // The number after "xref\n0 " counts the free entry 0 as well, so the last object is size - 1.
  const int size = std::stoi(file.substr(xref + 7));
  // Each entry is exactly 20 bytes, line end included. Skipping the free entry lands on object 1,
  // and the loop can then step by 20.
  std::size_t entry = file.find("0000000000 65535 f \n", xref) + 20;
  for (int n = 1; n < size; ++n, entry += 20) {
    const std::size_t offset = std::stoul(file.substr(entry, 10));
    // " 0 obj" is 6 characters, added to the digits of n: 7 bytes are compared for object 4, 8 for
    // object 12.
    EXPECT_EQ(file.compare(offset, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
    EXPECT_EQ(file.substr(entry + 10, 10), " 00000 n \n");
  }
  const std::size_t startxref = file.find("startxref\n");
  EXPECT_EQ(std::stoul(file.substr(startxref + 10)), xref);
}

// With no page added, finish() supplies one of 612 by 792 points. No font is used, so the content
// is object 4 and the page object 5, and /Size is 6 because it counts entry 0. The empty content
// stream is written plain, with no filter.
TEST(PdfDocument, EmptyDocumentGetsOneLetterPage) {
  const std::string file = PdfDocument().finish();
  EXPECT_EQ(file.substr(0, 15), "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  EXPECT_EQ(object(file, 4), "<< /Length 0 >>\nstream\nendstream");
  EXPECT_NE(object(file, 5).find("/MediaBox [0 0 612 792]"), std::string::npos);
  EXPECT_NE(object(file, 5).find("/Font << >>"), std::string::npos);
  EXPECT_EQ(object(file, 3), "<< /Producer (Tabloom PDF) /Creator (Tabloom) >>");
  EXPECT_NE(file.find("trailer\n<< /Size 6 /Root 1 0 R /Info 3 0 R >>"), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - 6), "%%EOF\n");
  expect_offsets_right(file);
}

// Callers measure y downwards from the top of the page, while PDF measures it upwards: 841.89 - 72
// gives the 769.89 in the text matrix. The one font takes number 4, which moves the content to 5
// and the page to 6.
TEST(PdfDocument, OneHelveticaPageNumbersObjectsInOrder) {
  PdfDocument doc;
  doc.title = "Q1";
  doc.add_page(595.2756f, 841.89f).text(72, 72, 11, StandardFont::Helvetica, {0, 0, 0}, "Hello");
  const std::string file = std::move(doc).finish();
  EXPECT_EQ(object(file, 1), "<< /Type /Catalog /Pages 2 0 R >>");
  EXPECT_EQ(object(file, 2), "<< /Type /Pages /Kids [6 0 R] /Count 1 >>");
  EXPECT_EQ(object(file, 3), "<< /Producer (Tabloom PDF) /Creator (Tabloom) /Title (Q1) >>");
  EXPECT_EQ(object(file, 4), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const std::string content = "BT\n0 0 0 rg\n/F1 11 Tf\n1 0 0 1 72 769.89 Tm\n(Hello) Tj\nET\n";
  EXPECT_EQ(stream_text(object(file, 5)), content);
  EXPECT_EQ(object(file, 6),
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 841.89] /Resources << /ProcSet [/PDF /Text /ImageB "
            "/ImageC] /Font << /F1 4 0 R >> >> /Contents 5 0 R >>");
  EXPECT_NE(file.find("xref\n0 7\n"), std::string::npos);
  EXPECT_NE(file.find("/Size 7 "), std::string::npos);
  expect_offsets_right(file);
}

TEST(PdfDocument, ContentStreamsAreCompressed) {
  PdfDocument doc;
  PdfPage& page = doc.add_page(612, 792);
  for (int i = 0; i < 400; ++i) page.fill_rect(10, static_cast<float>(i), 100, 1, {200, 200, 200});
  // Copied before finish() consumes the document that owns the page.
  const std::string content = page.content();
  const std::string file = std::move(doc).finish();
  EXPECT_EQ(stream_text(object(file, 4)), content);
  // The object's size includes its dictionary and keywords, so the whole object has to be under a
  // fifth of the plain text.
  EXPECT_LT(object(file, 4).size() * 5, content.size());
  expect_offsets_right(file);
}

// Sides are held between 3 and 14400 points, so 0 and -5 become 3 and 20000 becomes 14400. NaN has
// no nearest bound and takes the default for its own side, 612 for the width or 792 for the
// height.
TEST(PdfDocument, PageSizesAreClamped) {
  const struct {
    float w, h;
    const char* box;
  } cases[] = {
      {0, kNaN, "[0 0 3 792]"},
      {20000, 595.2756f, "[0 0 14400 595.276]"},
      {kNaN, -5, "[0 0 612 3]"},
      {3, 14400, "[0 0 3 14400]"},
  };
  for (const auto& c : cases) {
    PdfDocument doc;
    doc.add_page(c.w, c.h);
    EXPECT_NE(std::move(doc).finish().find(std::string("/MediaBox ") + c.box), std::string::npos) << c.box;
  }
}

// Fonts are numbered in the order of the StandardFont values, not of first use: Courier-Bold is
// drawn first, yet Times-Italic gets object 4. The resource name is fixed by the font, so /F7
// stays /F7 even when it is the first one written. The third page has no text and still lists
// both, hence the count of 3.
TEST(PdfDocument, EveryPageListsEveryFontUsed) {
  PdfDocument doc;
  doc.add_page(200, 200).text(10, 10, 10, StandardFont::CourierBold, {}, "a");
  doc.add_page(200, 200).text(10, 10, 10, StandardFont::TimesItalic, {}, "b");
  doc.add_page(200, 200);
  const std::string file = std::move(doc).finish();
  EXPECT_NE(object(file, 4).find("/BaseFont /Times-Italic "), std::string::npos);
  EXPECT_NE(object(file, 5).find("/BaseFont /Courier-Bold "), std::string::npos);
  EXPECT_EQ(count(file, "/Font << /F7 4 0 R /F10 5 0 R >>"), 3u);
}

TEST(PdfPage, OperationFormats) {
  PdfDocument doc;
  PdfPage& page = doc.add_page(100, 200);
  // On a page 200 high the lower edge comes out at 200 - 20 - 40 = 140.
  page.fill_rect(10, 20, 30, 40, {255, 0, 0});
  // A negative line width is written as 0 and the rectangle is still drawn.
  page.stroke_rect(1, 2, 3, 4, {0, 0, 255}, -2);
  const float dashes[] = {3, 1};
  page.dashed_line(0, 0, 50, 50, {0, 0, 0}, 0.5f, dashes);
  const PdfPoint tri[] = {{0, 0}, {10, 0}, {5, 10}};
  page.polygon(tri, PdfColor{0, 255, 0}, PdfStroke{{0, 0, 0}, 1});
  page.polyline(tri, 2, {0, 0, 0}, {});
  // A negative width becomes 0 and the clip is still written. Its empty area hides what follows,
  // whereas leaving the clip out would show it.
  page.clip_rect(5, 5, -1, 10);
  // Four Bézier arcs, with control points 0.5523 of the radius from the ends of each arc: 100 +
  // 5.523 gives 105.523.
  page.circle(50, 100, 10, std::nullopt, PdfStroke{{0, 0, 0}, 1});
  // The size is limited to 10000. The matrix 0 -1 1 0 sends the text down the page, so a positive
  // angle turns clockwise. The cosine of the float angle is not quite zero, but rounding to three
  // decimals prints it as 0.
  page.rotated_text(10, 10, 20000, StandardFont::Helvetica, {0, 0, 0}, "x", static_cast<float>(M_PI / 2));
  // Two by two pixels of four bytes each make the 16 bytes. The q and Q around the picture keep
  // its scaling matrix away from later operations.
  page.draw_image(10, 20, 30, 40, std::vector<std::uint8_t>(16, 255), 2, 2);
  const std::string expected =
      "1 0 0 rg\n10 140 30 40 re f\n"
      "0 0 1 RG\n0 w [] 0 d\n1 194 3 4 re S\n"
      "0 0 0 RG\n0.5 w [3 1] 0 d\n0 200 m 50 150 l S\n"
      "0 1 0 rg\n0 0 0 RG\n1 w [] 0 d 1 j\n0 200 m 10 200 l 5 190 l h B\n"
      "0 0 0 RG\n2 w [] 0 d 1 j\n0 200 m 10 200 l 5 190 l S\n"
      "5 185 0 10 re W n\n"
      "0 0 0 RG\n1 w [] 0 d\n60 100 m 60 105.523 55.523 110 50 110 c 44.477 110 40 105.523 40 100 c "
      "40 94.477 44.477 90 50 90 c 55.523 90 60 94.477 60 100 c h S\n"
      "BT\n0 0 0 rg\n/F1 10000 Tf\n0 -1 1 0 10 190 Tm\n(x) Tj\nET\n"
      "q 30 0 0 40 10 140 cm /Im1 Do Q\n";
  EXPECT_EQ(page.content(), expected);
}

TEST(PdfPage, UnusableInputSkipsTheOperation) {
  PdfDocument doc;
  PdfPage& page = doc.add_page(100, 100);
  const PdfPoint one[] = {{1, 1}};
  // One unusable point discards the whole path; dropping just that point would draw a different
  // shape.
  const PdfPoint bad[] = {{1, 1}, {kNaN, 2}};
  page.fill_rect(0, 0, 0, 10, {});
  page.fill_rect(kNaN, 0, 10, 10, {});
  page.stroke_rect(0, 0, kNaN, 1, {}, 1);
  page.line(0, kNaN, 1, 1, {}, 1);
  page.polyline(one, 1, {}, {});
  page.polyline(bad, 1, {}, {});
  page.polygon(one, PdfColor{}, std::nullopt);
  page.polygon(bad, std::nullopt, std::nullopt);
  page.circle(5, 5, 0, PdfColor{}, std::nullopt);
  // With neither fill nor stroke there is nothing to paint, so no path is written either.
  page.circle(5, 5, 5, std::nullopt, std::nullopt);
  page.text(1, 1, 10, StandardFont::Helvetica, {}, "");
  page.text(1, 1, 0, StandardFont::Helvetica, {}, "x");
  page.draw_image(0, 0, 10, 10, std::vector<std::uint8_t>(15, 0), 2, 2);  // short buffer
  page.draw_image(0, 0, 10, 10, std::vector<std::uint8_t>(16, 0), 0, 4);
  page.draw_image(0, 0, 10, 10, {}, 40'000'001, 1);
  EXPECT_EQ(page.content(), "");
  // A skipped text must not mark its font as used, because every used font gets an object and a
  // place in each page's resources.
  EXPECT_FALSE(page.uses_font(StandardFont::Helvetica));
  EXPECT_TRUE(page.images().empty());
}

TEST(PdfPage, UnbalancedSavesAreClosedAndSurplusRestoresIgnored) {
  PdfDocument doc;
  PdfPage& page = doc.add_page(100, 100);
  // At depth 0 there is nothing to restore, and a Q written here would unbalance the stream.
  page.restore_state();
  page.save_state();
  page.save_state();
  page.restore_state();
  EXPECT_EQ(page.content(), "q\nq\nQ\n");
  EXPECT_EQ(page.depth(), 1u);
  const std::string file = std::move(doc).finish();
  // finish() adds the one Q still owed, as two saves met one counted restore. content() itself
  // stays without it.
  EXPECT_EQ(stream_text(object(file, 4)), "q\nq\nQ\nQ\n");
}

TEST(PdfPage, ReplacedCharactersAreCounted) {
  PdfDocument doc;
  PdfPage& page = doc.add_page(100, 100);
  // é has a WinAnsi byte; the two CJK characters and the newline have none, which makes three.
  // Characters are counted, not their UTF-8 bytes.
  page.text(1, 1, 10, StandardFont::Helvetica, {}, "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87\n");
  EXPECT_EQ(page.replaced_characters(), 3u);
}

TEST(PdfPage, ContentPastTheCapIsDroppedAndCounted) {
  PdfDocument doc;
  PdfPage& page = doc.add_page(100, 100);
  // One mebibyte a call reaches the cap quickly. The loop ends only once the content is larger
  // than kMaxContentBytes, so the operation that crosses the cap has to be written whole.
  const std::string big(1 << 20, 'x');
  while (page.content().size() <= kMaxContentBytes) page.text(1, 1, 10, StandardFont::Courier, {}, big);
  const std::size_t size = page.content().size();
  page.fill_rect(0, 0, 5, 5, {});
  // One pixel needs 4 bytes, so this picture is valid and only the cap can drop it.
  page.draw_image(0, 0, 10, 10, std::vector<std::uint8_t>(4, 0), 1, 1);
  EXPECT_EQ(page.content().size(), size);
  EXPECT_EQ(page.dropped_operations(), 2u);
  page.save_state();  // state operators are never dropped, so the file stays balanced
  EXPECT_EQ(page.content().size(), size + 2);
}

TEST(PdfDocument, OpaquePicturesHaveNoMaskTranslucentOnesTheNextNumber) {
  PdfDocument doc;
  PdfPage& page = doc.add_page(100, 100);
  // Colour and alpha are split. The six colour bytes hold no run, so they become length byte 5,
  // the six bytes and the end mark 0x80: 8 bytes in all.
  std::vector<std::uint8_t> opaque = {10, 20, 30, 255, 10, 20, 30, 255};
  std::vector<std::uint8_t> translucent = {1, 2, 3, 255, 4, 5, 6, 128};
  page.draw_image(0, 0, 10, 10, opaque, 2, 1);
  page.draw_image(0, 50, 10, 10, translucent, 1, 2);
  const std::string file = std::move(doc).finish();
  // Objects: 4 opaque picture, 5 translucent picture, 6 its mask, 7 content, 8 page.
  EXPECT_EQ(object(file, 4).find("/SMask"), std::string::npos);
  EXPECT_NE(object(file, 4).find("/Width 2 /Height 1 /ColorSpace /DeviceRGB"), std::string::npos);
  EXPECT_NE(object(file, 4).find("/Length 8 >>\nstream\n\x05\x0A\x14\x1E\x0A\x14\x1E\x80\nendstream"), std::string::npos);
  EXPECT_NE(object(file, 5).find("/BitsPerComponent 8 /SMask 6 0 R /Filter /RunLengthDecode"), std::string::npos);
  EXPECT_NE(object(file, 6).find("/ColorSpace /DeviceGray"), std::string::npos);
  // The mask holds the alphas 255 and 128 as a literal of two: length byte 1, FF, 80, then the end
  // mark 80.
  EXPECT_NE(object(file, 6).find(std::string("stream\n\x01\xFF\x80\x80\nendstream", 17)), std::string::npos);
  EXPECT_NE(object(file, 8).find("/XObject << /Im1 4 0 R /Im2 5 0 R >>"), std::string::npos);
  // Two pictures and one mask, since a mask is an image object too.
  EXPECT_EQ(count(file, "/Subtype /Image"), 3u);
  expect_offsets_right(file);
}

// Both pages are handed the same image pointer, and the picture is written with the first page
// that draws it. /Im names start again at 1 on each page, so object 4 is /Im1 on the first page
// and /Im2 on the second.
TEST(PdfDocument, APictureSharedByPagesIsWrittenOnce) {
  PdfDocument doc;
  const auto image = make_pdf_image(std::vector<std::uint8_t>{1, 2, 3, 255}, 1, 1);
  ASSERT_NE(image, nullptr);
  doc.add_page(100, 100).draw_shared_image(0, 0, 10, 10, image);
  PdfPage& second = doc.add_page(100, 100);
  second.draw_image(0, 0, 5, 5, std::vector<std::uint8_t>{9, 9, 9, 255}, 1, 1);
  second.draw_shared_image(20, 20, 10, 10, image);
  const std::string file = std::move(doc).finish();
  EXPECT_EQ(count(file, "/Subtype /Image"), 2u);
  // Page 1: picture 4, content 5, page 6; page 2: its own picture 7, content 8, page 9.
  EXPECT_NE(object(file, 6).find("/XObject << /Im1 4 0 R >>"), std::string::npos);
  EXPECT_NE(object(file, 9).find("/XObject << /Im1 7 0 R /Im2 4 0 R >>"), std::string::npos);
  expect_offsets_right(file);
}

// The title is cut to 1024 characters. The author is not pure ASCII and so becomes UTF-16 in hex
// behind the mark FEFF: 005A, 006F, 00EB. Setting creator replaces the default name, while the
// producer is not looked at here.
TEST(PdfDocument, InformationStringsAreCutAndEncoded) {
  PdfDocument doc;
  doc.title = std::string(2000, 'T');
  doc.author = "Zo\xC3\xAB";
  doc.creator = "Tool";
  const std::string info = object(std::move(doc).finish(), 3);
  EXPECT_NE(info.find("/Creator (Tool) /Title (" + std::string(1024, 'T') + ") /Author <FEFF005A006F00EB> >>"),
            std::string::npos);
}

}  // namespace
}  // namespace tabloom::pdf
