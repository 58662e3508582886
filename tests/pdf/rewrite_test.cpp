// The incremental update: placed and turned pages, copies, both kinds of
// cross-reference section, and the files checked by qpdf when it is there.
#include "pdf/rewrite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "support/pdf_builder.h"

namespace tabloom::pdf {
namespace {

// Returns a value, so it can't use an ASSERT macro, which needs a void function. A failed parse is
// recorded and the caller goes on with an empty result.
PrintReadyPdf read(const std::string& data) {
  core::Result<PrintReadyPdf> r = parse_print_pdf(data);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(*r) : PrintReadyPdf{};
}

// True when qpdf is missing or finds the file sound.
bool qpdf_accepts(const std::string& bytes) {
  if (std::system("command -v qpdf >/dev/null 2>&1") != 0) return true;
  // Test processes run side by side: each checks its own file.
  static int count = 0;
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("yxo-rewrite-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + ".pdf");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before qpdf opens it.
  std::ofstream(file, std::ios::binary) << bytes;
  const int rc = std::system(("qpdf --check " + file.string() + " >/dev/null 2>&1").c_str());
  std::filesystem::remove(file);
  // qpdf also exits with a nonzero status for warnings, so a file it merely warns about fails too.
  return rc == 0;
}

TEST(PdfRewrite, NumbersAndNames) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {{612, "612"}, {0.5, "0.5"}, {-12.25, "-12.25"}, {1.0 / 3, "0.3333"}, {841.889763, "841.8898"},
               {-0.00004, "0"}, {std::numeric_limits<double>::infinity(), "0"}};
  // Four decimals at most, with trailing zeros dropped. A value that rounds to zero loses its
  // minus sign, and infinity, which PDF syntax can't express, becomes 0.
  for (const Case& c : cases) EXPECT_EQ(format_pdf_real(c.x), c.text) << c.x;
  std::string out;
  write_pdf_name(out, "A B#\xC3\xA9");
  // The space, the number sign itself and each byte outside ASCII are escaped separately, so one
  // UTF-8 letter takes two escapes.
  EXPECT_EQ(out, "/A#20B#23#C3#A9");
  PdfDict page;
  page.append("Type", PdfObject::name("Page"));
  page.append("Parent", PdfObject::reference({3, 0}));
  page.append("Rotate", PdfObject::integer(90));
  // The writers append to the string they are given, so the name from above has to go first.
  out.clear();
  write_pdf_dict(out, page);
  EXPECT_EQ(out, "<</Type /Page/Parent 3 0 R/Rotate 90>>");
}

TEST(PdfRewrite, NothingToChangeGivesTheInputBack) {
  std::string data = testing::simple_pdf(1);
  // Without the final line feed, a writer that tidied the end of the file would be noticed.
  data.pop_back();  // no final line feed
  const PrintReadyPdf pdf = read(data);
  core::Result<std::string> out = rewrite_for_paper(pdf, {});
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(*out, data);
}

TEST(PdfRewrite, APlacedPageIsWrappedAndGetsTheNewBoxes) {
  const std::string data = testing::simple_pdf(2, 595.28, 841.89);
  const PrintReadyPdf pdf = read(data);
  PagePlacement p;
  p.clip_width = 595.28;
  p.clip_height = 841.89;
  p.media_width = 612;
  p.media_height = 792;
  // A scale of 0.898 makes 595.28 about 534.6 wide. On paper 612 wide that leaves 77.4, and the
  // shift of 38.7 centres the page.
  p.matrix = {0.898, 0, 0, 0.898, 38.7, 17.9};
  // The fields of an edit are the placement, the zero-based page and the rotation. The first page
  // is placed without a turn, the second only turned.
  core::Result<std::string> out = rewrite_for_paper(pdf, {{p, 0, 0}, {std::nullopt, 1, 90}});
  ASSERT_TRUE(out.ok()) << out.error();
  // The input has to stay as an untouched prefix, because the old cross-reference offsets are
  // still used through Prev.
  EXPECT_TRUE(out->starts_with(data));
  // The matrix comes before the clip, so the rectangle is given in the units of the original page
  // and is scaled along with it.
  EXPECT_NE(out->find("q 0.898 0 0 0.898 38.7 17.9 cm 0 0 595.28 841.89 re W n\n"), std::string::npos);
  EXPECT_NE(out->find("/MediaBox [0 0 612 792]/CropBox [0 0 612 792]/Contents ["), std::string::npos);
  // Every classic entry line is 20 bytes with CR LF; Size counts the two new streams.
  const std::size_t xref = out->rfind("\nxref\n");
  EXPECT_NE(out->find(" 00000 n\r\n", xref), std::string::npos);
  EXPECT_NE(out->find("/Size " + std::to_string(pdf.size + 2), xref), std::string::npos);
  EXPECT_NE(out->find("/Prev " + std::to_string(pdf.startxref), xref), std::string::npos);
  EXPECT_TRUE(qpdf_accepts(*out));

  // Reading the result back checks that the new page objects win over the old ones.
  const PrintReadyPdf again = read(*out);
  ASSERT_EQ(again.pages.size(), 2u);
  EXPECT_EQ(again.pages[0].media_box.x1, 612);
  EXPECT_EQ(again.pages[1].rotate, 90u);
}

TEST(PdfRewrite, RefusalsOfPlacement) {
  PagePlacement p;
  p.media_width = 612;
  p.media_height = 792;
  struct Case {
    std::string extra;
    std::string trailer;
    std::string error;
  } cases[] = {
      {"/Annots[<</F 4>>]", "", "the print-ready PDF can't be fitted to the paper: flatten page annotations before using shrink-to-fit"},
      {"", "/Encrypt<<>>", "the print-ready PDF can't be fitted to the paper: it is encrypted"},
  };
  for (const Case& c : cases) {
    testing::PdfBuilder b;
    b.object(1, "<</Type/Catalog/Pages 2 0 R>>");
    b.object(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>");
    b.object(3, "<</Type/Page" + c.extra + ">>");
    const std::string data = b.finish_table("/Root 1 0 R" + c.trailer);
    const PrintReadyPdf pdf = read(data);
    core::Result<std::string> out = rewrite_for_paper(pdf, {{p, 0, 0}});
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), c.error);
    if (!c.trailer.empty()) {
      // Encryption rules out a placement, which needs new streams, but not a plain turn.
      core::Result<std::string> turned = rewrite_for_paper(pdf, {{std::nullopt, 0, 90}});
      ASSERT_TRUE(turned.ok());
      // The search starts at the last trailer, because the old one still contains Encrypt. Readers
      // go by the newest trailer, so the entry has to be repeated there.
      EXPECT_NE(turned->find("/Encrypt", turned->rfind("trailer")), std::string::npos);
    }
  }
  const std::string one = testing::simple_pdf(1);
  const PrintReadyPdf pdf = read(one);
  EXPECT_EQ(rewrite_for_paper(pdf, {{std::nullopt, 5, 90}}).error(),
            "the print-ready PDF can't be fitted to the paper: no such sheet");
}

TEST(PdfRewrite, CollatedCopies) {
  struct Case {
    int pages;
    std::uint32_t copies;
    bool two_sided;
    // Two-sided copies of an odd page count need a blank so that the next copy starts on a front
    // side: 3 + 1 + 3 = 7. One-sided copies give 6, and an even count needs no blank: 4 + 4 = 8.
    std::int64_t leaves;
  } cases[] = {{3, 2, true, 7}, {3, 2, false, 6}, {4, 2, true, 8}};
  for (const Case& c : cases) {
    const std::string data = testing::simple_pdf(c.pages);
    const PrintReadyPdf pdf = read(data);
    core::Result<std::optional<std::string>> out = rewrite_with_copies(pdf, {}, {c.copies, c.two_sided});
    ASSERT_TRUE(out.ok() && out->has_value()) << c.pages;
    const PrintReadyPdf again = read(**out);
    EXPECT_EQ(static_cast<std::int64_t>(again.pages.size()), c.leaves) << c.pages;
    EXPECT_TRUE(qpdf_accepts(**out));
    if (c.two_sided) {
      // The blank page ends the first copy only.
      EXPECT_EQ(again.pages[static_cast<std::size_t>(c.pages)].dict.has("Contents"), c.pages % 2 == 0);
    }
  }
  const std::string annotated_data = testing::simple_pdf(2, 612, 792, "/Annots[<</F 4>>]");
  const PrintReadyPdf annotated = read(annotated_data);
  core::Result<std::optional<std::string>> declined = rewrite_with_copies(annotated, {}, {2, false});
  ASSERT_TRUE(declined.ok());
  // A successful result holding no value means the rewrite declined, which callers must keep apart
  // from an error. Annotated pages are not duplicated.
  EXPECT_FALSE(declined->has_value());
  const std::string two = testing::simple_pdf(2);
  core::Result<std::optional<std::string>> single = rewrite_with_copies(read(two), {}, {1, false});
  ASSERT_TRUE(single.ok() && single->has_value());
}

TEST(PdfRewrite, CrossReferenceStreamUpdatesListThemselves) {
  testing::PdfBuilder b;
  b.object(1, "<</Type/Catalog/Pages 2 0 R>>");
  b.object(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>");
  b.object(3, "<</Type/Page/MediaBox[0 0 612 792]>>");
  const std::string data = b.finish_xref_stream(4, "/Root 1 0 R");
  const PrintReadyPdf pdf = read(data);
  ASSERT_TRUE(pdf.xref_is_stream);
  core::Result<std::string> out = rewrite_for_paper(pdf, {{std::nullopt, 0, 90}});
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_NE(out->find("/W [1 2 2]"), std::string::npos);  // offsets below 65,536
  // Pairs of first number and count: the changed page is object 3, and the new cross-reference
  // stream takes the next free number, 5, and has an entry for itself.
  EXPECT_NE(out->find("/Index [3 1 5 1]"), std::string::npos);
  const PrintReadyPdf again = read(*out);
  EXPECT_EQ(again.pages.at(0).rotate, 90u);
  EXPECT_TRUE(qpdf_accepts(*out));
}

}  // namespace
}  // namespace tabloom::pdf
