// The job ticket's pure parts: units, the spool file's name, the printer
// choice, the delta ticket, the paper choice and the paper check.
#include "print/job_ticket.h"

#include <gtest/gtest.h>

#include <cmath>

#include "print/schema/reader.h"

namespace tabloom::print {
namespace {

// Checks the ticket helpers on plain values and XML strings, with no printer or backend involved.
// The tests follow a job's preparation: converting sizes, naming the spool file, choosing the
// printer, writing the requested settings as a ticket, matching a paper, and judging the ticket a
// driver hands back. For that last step validated(), media() and kPortrait build small tickets, so
// that each case can leave out or alter one feature.
const std::string kJobPsf(kPsfNamespace);
const std::string kJobPsk(kPskNamespace);

TEST(JobTicket, Units) {
  EXPECT_EQ(points_to_microns(612), 215900u);
  // 595.28 x 25400 / 72 is 210001.56, so the expected 210002 shows rounding to the nearest micron,
  // not cutting off.
  EXPECT_EQ(points_to_microns(595.28), 210002u);
  // 14400 points are 200 inches, and a value just above is refused. Zero, negative, infinite and
  // NaN sizes give no value either.
  for (double bad : {0.0, -1.0, 14400.5, std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_FALSE(points_to_microns(bad).has_value()) << bad;
  }
  EXPECT_NEAR(microns_to_points(215900), 612, 1e-9);
}

TEST(JobTicket, SpoolFileNames) {
  // Only the endings .pdf and .PDF count as the extension, so "Budget.Pdf" gets a second one.
  // Windows device names get an underscore in any letter case and even with an extension, while
  // LPT10 is not such a name. The limit of 100 characters applies before .pdf is added.
  struct Case {
    std::string in, out;
  } cases[] = {{"", "Print.pdf"},         {"Budget.pdf", "Budget.pdf"},   {"Budget.PDF", "Budget.pdf"},
               {"Budget.Pdf", "Budget.Pdf.pdf"}, {"con", "_con.pdf"},     {"COM1.txt", "_COM1.txt.pdf"},
               {"COM0", "_COM0.pdf"},     {"LPT10", "LPT10.pdf"},         {"a/b:c", "a_b_c.pdf"},
               {"Report. . .", "Report.pdf"}, {"  x", "x.pdf"},            {"Été", "Été.pdf"},
               {std::string(150, 'n'), std::string(100, 'n') + ".pdf"}};
  for (const Case& c : cases) EXPECT_EQ(job_file_name(c.in), c.out) << c.in;
}

TEST(JobTicket, PrinterChoice) {
  const std::vector<PrinterDevice> devices{PrinterDevice::from({"Office", "", false}),
                                           PrinterDevice::from({"Lab", "", true})};
  // With no name asked for, the default's name decides, although Office comes first in the list.
  EXPECT_EQ(select_printer_device(devices, std::nullopt, "Lab")->name, "Lab");
  EXPECT_EQ(select_printer_device(devices, "Office", "Lab")->name, "Office");
  // Names are compared with their letter case, and a requested printer that is missing is an
  // error; it must not fall back to the default and print elsewhere.
  EXPECT_EQ(select_printer_device(devices, "office", "Lab").error(),
            "the printer is not available: office (reopen Print to refresh the list)");
  EXPECT_EQ(select_printer_device(devices, std::nullopt, std::nullopt).error(),
            "there is no default printer; choose a printer");
}

TEST(JobTicket, TheDeltaTicket) {
  PrintOptions o;
  // Below the allowed range on purpose: the ticket must still ask for 1 copy.
  o.copies = 0;
  const std::string plain = delta_ticket_xml(o, false);
  // Compared as a whole, so the order of the features and the spacing are fixed as well. Options
  // left at their defaults write no duplex or colour feature at all.
  EXPECT_EQ(plain,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<psf:PrintTicket version=\"1\" xmlns:psf=\"" + kJobPsf +
                "\" xmlns:psk=\"" + kJobPsk +
                "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n <psf:ParameterInit "
                "name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value></psf:"
                "ParameterInit>\n <psf:Feature name=\"psk:DocumentCollate\"><psf:Option "
                "name=\"psk:Collated\"/></psf:Feature>\n <psf:Feature name=\"psk:PageScaling\"><psf:Option "
                "name=\"psk:None\"/></psf:Feature>\n <psf:Feature name=\"psk:PageOrientation\"><psf:Option "
                "name=\"psk:Portrait\"/></psf:Feature>\n</psf:PrintTicket>");
  // Above the range: 1500 copies are written as 999.
  o.copies = 1500;
  o.collate = false;
  o.duplex = Duplex::TwoSidedShortEdge;
  o.grayscale = true;
  const std::string full = delta_ticket_xml(o, true);
  EXPECT_NE(full.find(">999<"), std::string::npos);
  // One string spans three features, which also checks that collation, duplex and colour stand
  // next to each other in this order.
  EXPECT_NE(full.find("psk:Uncollated\"/></psf:Feature>\n <psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\">"
                      "<psf:Option name=\"psk:TwoSidedShortEdge\"/></psf:Feature>\n <psf:Feature "
                      "name=\"psk:PageOutputColor\"><psf:Option name=\"psk:Monochrome\"/>"),
            std::string::npos);
  EXPECT_NE(full.find("psk:Landscape"), std::string::npos);
  // The project's own reader has to accept what the builder writes.
  EXPECT_TRUE(read_print_ticket_document(full).ok());
}

TEST(JobTicket, PaperChoice) {
  const MediaCandidate a4_plain{"Plain A4 paper", 210000, 297000, true};
  const MediaCandidate a4_named{"A4 (210 x 297 mm)", 210000, 297000, false};
  // 100 microns off A4 on each side: near enough to match, but worse than an exact size.
  const MediaCandidate a4_keyword{std::nullopt, 210100, 297100, true};
  const MediaCandidate letter{"Letter", 215900, 279400, true};
  EXPECT_EQ(pick_media_option({a4_plain, a4_named, letter}, 595.28, 841.89), 1u);  // the display name wins
  EXPECT_EQ(pick_media_option({a4_keyword, a4_plain}, 595.28, 841.89), 1u);        // then the smaller score
  // 842 x 595 points are about 297039 x 209903 microns, which fits A4 once the sides are swapped.
  EXPECT_EQ(pick_media_option({letter, a4_plain}, 842, 595), 1u);                   // landscape matches portrait
  // "Letterhead" has the same size and comes first, but merely starting with the word Letter does
  // not count as the paper's name.
  EXPECT_EQ(pick_media_option({{"Letterhead", 215900, 279400, true}, letter}, 612, 792), 1u);
  // The tolerance is 250 microns for each side by itself: 250 off on both sides still matches,
  // while 251 on one side alone does not.
  const MediaCandidate off250{std::nullopt, 215900 + 250, 279400 + 250, true};
  const MediaCandidate off251{std::nullopt, 215900 + 251, 279400, true};
  EXPECT_EQ(pick_media_option({off250}, 612, 792), 0u);
  EXPECT_FALSE(pick_media_option({off251}, 612, 792).has_value());
  EXPECT_FALSE(pick_media_option({letter}, 0, 792).has_value());
}

std::string validated(const std::string& features) {
  // The keyword namespace is bound to the prefix k here, not psk as in the delta ticket, so a
  // check that compared prefixes as text would fail these cases.
  return "<psf:PrintTicket xmlns:psf=\"" + kJobPsf + "\" xmlns:k=\"" + kJobPsk +
         "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">" +
         features + "</psf:PrintTicket>";
}

std::string media(int w, int h) {
  // The option is named ISOA4 whatever the numbers are, so the cases show that the confirmed size
  // is taken from the width and height, not from the name.
  return "<psf:Feature name=\"k:PageMediaSize\"><psf:Option name=\"k:ISOA4\"><psf:ScoredProperty "
         "name=\"k:MediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">" +
         std::to_string(w) +
         "</psf:Value></psf:ScoredProperty><psf:ScoredProperty name=\"k:MediaSizeHeight\"><psf:Value "
         "xsi:type=\"xsd:integer\">" +
         std::to_string(h) + "</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>";
}

const std::string kPortrait = "<psf:Feature name=\"k:PageOrientation\"><psf:Option name=\"k:Portrait\"/></psf:Feature>";

TEST(JobTicket, ThePaperTheDriverConfirmed) {
  // The size asked for, in microns; the check returns the size found in the ticket, which may have
  // the two sides swapped.
  const auto a4 = std::pair<std::uint32_t, std::uint32_t>{210000, 297000};
  // Most refused tickets differ from the accepted first one in a single feature, which ties each
  // message to its cause. A ticket without PageScaling is accepted, but one without
  // PageOrientation is refused. The option other:None is not in the keyword namespace and is not
  // taken as a request to scale.
  struct Case {
    std::string ticket;
    std::string result;
  } cases[] = {
      {validated(media(210000, 297000) + kPortrait), "210000x297000"},
      {validated(media(297000, 210000) + kPortrait), "297000x210000"},  // swapped is accepted as it stands
      {validated(kPortrait), "the printer's driver did not confirm the paper size; nothing was sent"},
      {validated(media(0, 297000) + kPortrait),
       "the printer's driver gave a paper without a size (a roll?); nothing was sent"},
      {validated(media(215900, 279400) + kPortrait),
       "the printer's driver changed the paper size; nothing was sent (choose a paper size it has)"},
      {validated(media(210000, 297000)), "the printer's driver changed the orientation; nothing was sent"},
      {validated(media(210000, 297000) + kPortrait +
                 "<psf:Feature name=\"k:PageScaling\"><psf:Option name=\"k:FitApplicationBleedSizeToPageImageableSize\"/></psf:Feature>"),
       "the printer's driver would scale the sheets; nothing was sent"},
      {validated(media(210000, 297000) + kPortrait +
                 "<psf:Feature name=\"k:PageScaling\"><psf:Option name=\"other:None\"/></psf:Feature>"),
       "210000x297000"},
  };
  for (const Case& c : cases) {
    core::Result<std::pair<std::uint32_t, std::uint32_t>> r = check_ticket_paper(c.ticket, a4, false);
    // A size and a refusal both become text, so one table column can hold either outcome.
    const std::string got = r.ok() ? std::to_string(r->first) + "x" + std::to_string(r->second) : r.error();
    EXPECT_EQ(got, c.result) << c.ticket;
  }
  // Unprefixed names are no keywords.
  EXPECT_FALSE(check_ticket_paper(validated("<psf:Feature name=\"PageMediaSize\"/>"), a4, false).ok());
}

}  // namespace
}  // namespace tabloom::print
