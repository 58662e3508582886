// The printing layer's parts without a print system: capabilities made from
// IPP attributes and their lookups, the builder's merge and validation, job
// attributes, the settings check and device readings, placement, prefix
// matching and the completion source.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "fake_backend.h"
#include "print/builder.h"
#include "print/capabilities.h"
#include "print/completion.h"
#include "print/placement.h"
#include "print/prefix_match.h"
#include "print/schema/reader.h"
#include "print/settings_check.h"

namespace tabloom::print {
namespace {

using testing::office_printer;

// Needs at least one medium, as media[0] is taken without a check. If reading fails, the test is
// marked failed and an empty document is returned, so the caller never dereferences an error.
PrintCapabilitiesDocument caps_of(const platform::PrinterAttributes& a) {
  SchemaResult<PrintCapabilitiesDocument> c = read_print_capabilities(capabilities_xml(a, &a.media[0]));
  EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error().text());
  return c.ok() ? std::move(*c) : PrintCapabilitiesDocument{};
}

TEST(PrintCapabilities, MadeFromIppAttributes) {
  const PrintCapabilitiesDocument caps = caps_of(office_printer());
  const std::vector<FeatureOptionPack> papers = page_media_sizes(caps);
  ASSERT_EQ(papers.size(), 2u);
  // Sizes are in micrometres: 210 mm × 297 mm is 210000 × 297000.
  EXPECT_EQ(media_size_feature(papers[0]), (std::pair<std::int32_t, std::int32_t>{210000, 297000}));
  EXPECT_EQ(papers[1].option.name, QName::keyword("NorthAmericaLetter"));
  // Names are compared by namespace and local name, not by prefix. The unfamiliar prefix "other"
  // still finds both papers, while the usual "psk" bound to another namespace finds none.
  EXPECT_EQ(feature_options(caps, QName::make("PageMediaSize", kPskNamespace, "other")).size(), 2u);
  EXPECT_TRUE(feature_options(caps, QName::make("PageMediaSize", "urn:else", "psk")).empty());
  // Asking for the same name twice must not return its definition twice.
  EXPECT_EQ(parameter_defs_named(caps, {QName::keyword("JobCopiesAllDocuments"),
                                        QName::keyword("JobCopiesAllDocuments")})
                .size(),
            1u);
  // 4233 micrometres is 12 points: 4233 / 25400 × 72 = 12.0. The pointer goes into a temporary
  // printer, which lives just until the end of this full expression.
  EXPECT_EQ(unprintable_margin(capabilities_xml(office_printer(), &office_printer().media[0])), 4233u);
  const DeviceAbilities abilities = read_device_abilities(capabilities_xml(office_printer(), nullptr));
  EXPECT_EQ(abilities.duplex, true);
  EXPECT_EQ(abilities.colour, true);
  EXPECT_EQ(abilities.collate, true);
  platform::PrinterAttributes plain = office_printer();
  // Empty attribute lists are read as a definite false.
  plain.sides.clear();
  plain.color_modes = {"monochrome"};
  plain.document_handling.clear();
  const DeviceAbilities none = read_device_abilities(capabilities_xml(plain, nullptr));
  EXPECT_EQ(none.duplex, false);
  EXPECT_EQ(none.colour, false);
  EXPECT_EQ(none.collate, false);
  // A document that says nothing about duplex gives no value, which is different from false. The
  // settings check depends on that difference between unknown and unable.
  EXPECT_FALSE(read_device_abilities("<x/>").duplex.has_value());
}

TEST(PrintTicketBuilder, MergesAsADriverWould) {
  // The exact length is pinned, so a character added to or dropped from the empty ticket fails
  // here.
  EXPECT_EQ(empty_base_ticket().size(), 319u);
  testing::FakeBackend backend;
  // The printer is made weaker than the ticket merged below, which asks for two-sided printing and
  // 50 copies.
  backend.printer.sides = {"one-sided"};
  backend.printer.copies_max = 10;
  core::Outcome<PrintTicketBuilder, PrintFailure> builder =
      PrintTicketBuilder::create(backend, PrinterDevice::from(backend.printers[0]));
  ASSERT_TRUE(builder.ok());
  PrintOptions o;
  o.copies = 50;
  o.duplex = Duplex::TwoSidedLongEdge;
  // No value means the merge succeeded. Settings the printer can't meet are no failure at this
  // stage; they are replaced during validation, and comparing the result with the request is left
  // to check_job_settings.
  ASSERT_FALSE(builder->merge_and_validate_ticket(PrintTicket::from_xml(
      "<psf:PrintTicket xmlns:psf=\"" + std::string(kPsfNamespace) + "\" xmlns:psk=\"" + std::string(kPskNamespace) +
      "\" xmlns:xsi=\"" + std::string(kXsiNamespace) + "\" xmlns:xsd=\"" + std::string(kXsdNamespace) +
      "\"><psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">50</psf:Value>"
      "</psf:ParameterInit><psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Option "
      "name=\"psk:TwoSidedLongEdge\"/></psf:Feature><psf:Feature name=\"psk:PageOutputColor\"><psf:Option "
      "name=\"psk:Monochrome\"/></psf:Feature></psf:PrintTicket>")));
  const std::string before = builder->base();
  std::optional<PrintFailure> bad = builder->merge_and_validate_ticket(PrintTicket::from_xml("not a ticket"));
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(bad->display, "Failed to merge print tickets");
  EXPECT_EQ(builder->base(), before);  // unchanged by a failed merge
  // build() is called on the moved builder, so base() has to be compared before this line.
  const PrintTicket merged = std::move(*builder).build();
  SchemaResult<PrintTicketDocument> doc = read_print_ticket_document(merged.as_bytes());
  ASSERT_TRUE(doc.ok());
  const platform::JobAttributes job = *job_attributes_for(merged, backend.printer);
  // 50 copies were asked for and copies_max is 10, so 10 remain.
  EXPECT_EQ(job.copies, 10);              // the printer's most
  EXPECT_EQ(job.sides, "one-sided");       // the printer's default in place of what it lacks
  EXPECT_EQ(job.color_mode, "monochrome");
  EXPECT_EQ(job.media, "iso_a4_210x297mm");
  EXPECT_EQ(job.document_handling, "separate-documents-collated-copies");

  // The printer is asked for its attributes when the builder is created, so the failure appears
  // there and not at the first merge.
  backend.attributes_fail = true;
  core::Outcome<PrintTicketBuilder, PrintFailure> none =
      PrintTicketBuilder::create(backend, PrinterDevice::from(backend.printers[0]));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().joined(), "Failed to open print ticket provider: the printer did not answer");
}

// A validated ticket holding the given features and copies.
std::string answer(const std::string& features, int copies = 3) {
  // The features text is inserted as it stands, so it must be well-formed and use the prefixes
  // declared on this root. The default of 3 copies agrees with the options named three in the test
  // below.
  return "<psf:PrintTicket xmlns:psf=\"" + std::string(kPsfNamespace) + "\" xmlns:psk=\"" +
         std::string(kPskNamespace) + "\" xmlns:xsi=\"" + std::string(kXsiNamespace) + "\" xmlns:xsd=\"" +
         std::string(kXsdNamespace) + "\"><psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value " +
         "xsi:type=\"xsd:integer\">" + std::to_string(copies) + "</psf:Value></psf:ParameterInit>" + features +
         "</psf:PrintTicket>";
}

std::string feature(const std::string& name, const std::string& option) {
  // The result can be read only inside answer(), whose root element declares both psf and psk.
  return "<psf:Feature name=\"psk:" + name + "\"><psf:Option name=\"psk:" + option + "\"/></psf:Feature>";
}

TEST(PrintSettingsCheck, JudgesTheDriversAnswer) {
  PrintOptions three;
  three.copies = 3;
  // Holds no value for any ability, as when the capabilities don't mention them. The object below
  // holds false for all three. The same ticket is judged differently under each.
  const DeviceAbilities unknown;
  DeviceAbilities cannot;
  cannot.collate = false;
  cannot.duplex = false;
  cannot.colour = false;
  const std::string collated = feature("DocumentCollate", "Collated");
  EXPECT_TRUE(check_job_settings(answer(collated), three, 2, unknown).ok());
  EXPECT_EQ(check_job_settings(answer(collated, 2), three, 2, unknown).error(),
            "the printer's driver did not retain the requested copy count; nothing was sent");
  // The ticket is silent on collation in this case and the next. With the ability unknown, the
  // setting counts as not retained; with a known inability, the message can say so and suggest a
  // way out.
  EXPECT_EQ(check_job_settings(answer(""), three, 2, unknown).error(),
            "the printer's driver did not retain the requested collation; nothing was sent");
  EXPECT_EQ(check_job_settings(answer(""), three, 2, cannot).error(),
            "the printer's driver can't collate copies; nothing was sent (turn collation off, or print one copy at a "
            "time)");
  EXPECT_TRUE(check_job_settings(answer(""), three, 1, unknown).ok());  // one page: no collation to keep
  // Silence is not accepted as uncollated while the ability is unknown, because the printer might
  // collate. One known to be unable can only deliver uncollated copies, so the request is met.
  PrintOptions uncollated = three;
  uncollated.collate = false;
  EXPECT_FALSE(check_job_settings(answer(""), uncollated, 2, unknown).ok());
  EXPECT_TRUE(check_job_settings(answer(""), uncollated, 2, cannot).ok());
  PrintOptions one_sided;
  one_sided.duplex = Duplex::OneSided;
  // The same reasoning as for collation: a printer without duplex prints on one side whether or
  // not its ticket says so.
  EXPECT_TRUE(check_job_settings(answer("", 1), one_sided, 1, cannot).ok());
  PrintOptions two_sided;
  two_sided.duplex = Duplex::TwoSidedLongEdge;
  // Here the ticket does carry the two-sided setting, yet the known inability outweighs it and the
  // job is refused.
  EXPECT_EQ(check_job_settings(answer(feature("DocumentDuplex", "TwoSidedLongEdge"), 1), two_sided, 1, cannot).error(),
            "the printer's driver did not retain the requested simplex/duplex setting; nothing was sent");
  PrintOptions gray;
  gray.grayscale = true;
  // Without a colour setting in the ticket, an unknown printer might print in colour and is
  // refused. One known to have no colour can't break the grayscale request.
  EXPECT_FALSE(check_job_settings(answer("", 1), gray, 1, unknown).ok());
  EXPECT_TRUE(check_job_settings(answer("", 1), gray, 1, cannot).ok());
  EXPECT_TRUE(check_job_settings(answer(feature("PageOutputColor", "Grayscale"), 1), gray, 1, unknown).ok());
  // Collation matters only with several copies of several pages: 3 copies of 2 pages need it, 3
  // copies of 1 page do not.
  EXPECT_TRUE(needs_collated_copies(three, 2));
  EXPECT_FALSE(needs_collated_copies(three, 1));
  // Copying the pages into the file needs a definite inability. An unknown ability leaves
  // collation to the printer, and its ticket is then checked.
  EXPECT_TRUE(collate_by_copying(three, 2, cannot));
  EXPECT_FALSE(collate_by_copying(three, 2, unknown));
}

TEST(PrintSettingsCheck, TwoSidedTickets) {
  struct Case {
    std::string features;
    // No value stands for a ticket whose use of the sheets can't be told as plainly one-sided or
    // two-sided, such as a booklet, stapling or two pages per sheet. Stapling set to None counts
    // as no stapling.
    std::optional<bool> two_sided;
  } cases[] = {
      {"", false},
      {feature("JobDuplexAllDocumentsContiguously", "OneSided"), false},
      {feature("JobDuplexAllDocumentsContiguously", "TwoSidedShortEdge"), true},
      {feature("DocumentDuplex", "Booklet"), std::nullopt},
      {feature("JobStapleAllDocuments", "StapleTopLeft"), std::nullopt},
      {feature("JobStapleAllDocuments", "None"), false},
      {"<psf:Feature name=\"psk:DocumentNUp\"><psf:Option><psf:ScoredProperty name=\"psk:PagesPerSheet\"><psf:Value "
       "xsi:type=\"xsd:integer\">2</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>",
       std::nullopt},
  };
  // The features text is printed on failure, since it is the only thing that tells the cases
  // apart.
  for (const Case& c : cases) EXPECT_EQ(ticket_two_sided(answer(c.features)), c.two_sided) << c.features;
  EXPECT_FALSE(ticket_two_sided("<unclosed").has_value());
}

pdf::SourcePage page(double w, double h, std::uint32_t rotate = 0) {
  // The crop box equals the media box and starts at the origin, so a placement's offsets need no
  // correction for either.
  pdf::SourcePage p;
  p.media_box = {0, 0, w, h};
  p.crop_box = p.media_box;
  p.rotate = rotate;
  return p;
}

TEST(PaperPlacement, TurnsScalesAndRefusals) {
  auto fit = [](std::vector<pdf::SourcePage> pages, double W, double H, bool shrink, double margin) {
    return fit_pages_to_paper(pages, W, H, shrink, margin);
  };
  // An empty list means that the pages go out as they are. Differences of 0.4 point are within
  // tolerance; the 0.6 point case further down is refused.
  EXPECT_TRUE(fit({page(612, 792), page(612.4, 791.6)}, 612, 792, false, 0)->empty());
  // A portrait page on landscape paper is turned, not scaled, so it gets a rotation and no
  // placement.
  const auto turned = fit({page(612, 792)}, 792, 612, false, 0);
  ASSERT_EQ(turned->size(), 1u);
  EXPECT_EQ((*turned)[0].rotate, 90u);
  EXPECT_FALSE((*turned)[0].placement.has_value());
  // The page's own rotation counts: 612 × 792 turned by 90 already shows as 792 × 612, so there is
  // nothing to add.
  EXPECT_TRUE(fit({page(612, 792, 90)}, 792, 612, false, 0)->empty());
  EXPECT_EQ((*fit({page(792, 612)}, 612, 792, false, 0))[0].rotate, 270u);
  // 595.6 / 72 = 8.27 and 595 / 72 = 8.26 inches, so two decimals are just enough for the message
  // to show the difference.
  EXPECT_EQ(fit({page(595.6, 792)}, 595, 792, false, 0).error(),
            "printing takes one paper size per job: sheet 1 is 8.27 \u00d7 11.00 in, the job's paper 8.26 \u00d7 "
            "11.00 in; print the sheets of each size separately");

  const auto a4 = fit({page(595.28, 841.89)}, 612, 792, true, 18);
  ASSERT_EQ(a4->size(), 1u);
  const pdf::PagePlacement& p = *(*a4)[0].placement;
  // The margin of 18 on both sides leaves 612 − 36 = 576 by 792 − 36 = 756. The ratios are about
  // 0.968 and 0.898, and the smaller one makes both sides fit. The page is then centred: the
  // bottom offset is (792 − 756) / 2 = 18 and the left one about 38.7.
  const double s = std::min(576 / 595.28, 756 / 841.89);
  EXPECT_NEAR(p.matrix[0], s, 1e-12);
  EXPECT_NEAR(p.matrix[4], (612 - s * 595.28) / 2, 1e-9);
  EXPECT_NEAR(p.matrix[5], (792 - s * 841.89) / 2, 1e-9);
  // 300 × 400 fits within 576 × 756 with room to spare. The scale stays at exactly 1, so small
  // pages are never enlarged.
  EXPECT_NEAR((*fit({page(300, 400)}, 612, 792, true, 18))[0].placement->matrix[0], 1, 0);
  EXPECT_TRUE(fit({page(612, 792)}, 612, 792, true, 0)->empty());
  // The page has the size of the paper, but the margin still forces a shrink to 576 / 612, about
  // 0.94. Without a margin, as in the line above, it is left alone.
  EXPECT_LT((*fit({page(612, 792)}, 612, 792, true, 18))[0].placement->matrix[0], 1);
  EXPECT_TRUE(fit({page(612, 792)}, 612, 792, true, 400)->empty());  // a margin that does not fit is ignored
  // A margin that is not a number is treated like one that is too large: the page is placed as if
  // there were none.
  EXPECT_TRUE(fit({page(612, 792)}, 612, 792, true, std::nan(""))->empty());
  // The paper size is checked even when there are no pages, since a width of 0 would give a
  // meaningless scale.
  EXPECT_EQ(fit({}, 0, 792, true, 0).error(), "the printer reported a paper size that is not usable");
}

TEST(PrefixMatching, RewritesPrivatePrefixesOnly) {
  const std::string psf(kPsfNamespace);
  // Holds two traps for a plain text search: the prefix BB, which begins like B, and a quoted
  // value that contains "xmlns:B". Neither may be changed.
  const std::string head = "<psf:PrintTicket xmlns:psf=\"" + psf + "\" xmlns:xsi=\"" + std::string(kXsiNamespace) +
                           "\" xmlns:BB=\"urn:bb\" data=\"xmlns:B x\" ";
  // Both tickets bind urn:driver, under B here and A in the driver's. The rename must reach
  // attribute values and QName text, keeping the space before B:Value. The property named just "B"
  // has no colon, so it is no prefixed name and stays.
  const std::string job = head + "xmlns:B=\"urn:driver\"><psf:Feature name=\"B:Stapling\"><psf:Option "
                                 "name=\"BB:x\" constrained=\"B:Yes\"/></psf:Feature><psf:Property name=\"B\">"
                                 "<psf:Value xsi:type=\"xsd:QName\"> B:Value</psf:Value></psf:Property></psf:PrintTicket>";
  const std::string driver = "<psf:PrintTicket xmlns:psf=\"" + psf + "\" xmlns:A=\"urn:driver\"/>";
  const std::optional<std::string> out = match_driver_prefixes(job, driver);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, head + "xmlns:A=\"urn:driver\"><psf:Feature name=\"A:Stapling\"><psf:Option name=\"BB:x\" "
                         "constrained=\"A:Yes\"/></psf:Feature><psf:Property name=\"B\"><psf:Value "
                         "xsi:type=\"xsd:QName\"> A:Value</psf:Value></psf:Property></psf:PrintTicket>");
  // The prefixes already agree, so there is nothing to rewrite and no value is returned.
  EXPECT_FALSE(match_driver_prefixes(job, "<psf:PrintTicket xmlns:psf=\"" + psf + "\" xmlns:B=\"urn:driver\"/>"));
  // A prefix already taken on the root, or a redeclaration below it: unchanged.
  const std::string taken = "<psf:PrintTicket xmlns:psf=\"" + psf + "\" xmlns:A=\"urn:other\" xmlns:B=\"urn:driver\"/>";
  EXPECT_FALSE(match_driver_prefixes(taken, driver));
  const std::string below = "<psf:PrintTicket xmlns:psf=\"" + psf +
                            "\" xmlns:B=\"urn:driver\"><psf:Feature xmlns:B=\"urn:driver\" name=\"B:x\"/></psf:PrintTicket>";
  EXPECT_FALSE(match_driver_prefixes(below, driver));
  // A prefix used on an element's own name, not just inside values, also leaves the ticket
  // unchanged.
  const std::string element = "<psf:PrintTicket xmlns:psf=\"" + psf + "\" xmlns:B=\"urn:driver\"><B:Extra/></psf:PrintTicket>";
  EXPECT_FALSE(match_driver_prefixes(element, driver));
  const auto decls = xmlns_declarations(job, 0);
  ASSERT_EQ(decls.size(), 4u);  // psf, xsi, BB and B; not the one inside the quoted value
  EXPECT_EQ(decls[3].second, "B");
}

TEST(PrintCompletion, TheFirstFinalStateWins) {
  PrintCompletionSource source;
  source.update_from_state(platform::PrintJobState::Processing);
  // Processing is not a final state, so the wait runs out and returns no value.
  EXPECT_FALSE(source.wait_timeout(std::chrono::milliseconds(1)).has_value());
  // The update may come before or during the wait below, and it must be seen in both cases. The 10
  // seconds are only an upper limit.
  std::thread later([&] { source.update_from_state(platform::PrintJobState::Completed); });
  const std::optional<CompletionState> done = source.wait_timeout(std::chrono::seconds(10));
  // Joined before the assertion: a failed ASSERT returns, and destroying a thread that is still
  // joinable ends the program.
  later.join();
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->kind, CompletionKind::Succeeded);
  source.update_from_state(platform::PrintJobState::Aborted);
  // A wait of 0 ms still returns a state that is already settled, and the late Aborted has not
  // replaced it.
  EXPECT_EQ(source.wait_timeout(std::chrono::milliseconds(0))->kind, CompletionKind::Succeeded);
  PrintCompletionSource cancelled;
  cancelled.update_from_state(platform::PrintJobState::Canceled);
  EXPECT_EQ(cancelled.current()->reason, "the job was cancelled");
}

}  // namespace
}  // namespace tabloom::print
