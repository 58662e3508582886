// The print pipeline end to end over a fake print backend: receipts, the
// refusals raised before anything is sent, copies made by the job,
// progress, cancellation, the native job's failures and the spool folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fake_backend.h"
#include "pdf/print_ready.h"
#include "print/native_print.h"
#include "print/submit.h"
#include "support/pdf_builder.h"

namespace tabloom::print {
namespace {

using testing::FakeBackend;

// A4 in PDF points of 1/72 inch: 210 mm / 25.4 × 72 = 595.28 and 297 mm / 25.4 × 72 = 841.89.
constexpr double kA4W = 595.28;
constexpr double kA4H = 841.89;

// Points TMPDIR at a private folder for the test, so the spool folders can be counted.
class PipelineTest : public ::testing::Test {
 protected:
  // The system temp folder is read before TMPDIR is replaced, so dir_ lies under the original one.
  // An unset TMPDIR is stored as an empty string, which TearDown takes as the sign to unset it
  // again.
  void SetUp() override {
    old_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    // The test's name is part of the path, which keeps the tests of one run out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("yxo-print-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    ::setenv("TMPDIR", dir_.c_str(), 1);
  }
  // Looks for leftovers before remove_all would hide them. A test that puts its own file in dir_
  // must therefore delete it first. EXPECT is used because an ASSERT would return early and leave
  // TMPDIR pointing at the private folder.
  void TearDown() override {
    EXPECT_TRUE(std::filesystem::is_empty(dir_)) << "a spool folder was left behind";
    if (old_.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", old_.c_str(), 1);
    }
    std::filesystem::remove_all(dir_);
  }

  // Runs the whole pipeline on backend_. With events left null the progress callback drops what it
  // gets. The 2000 ms limit on waiting for a final state is the one that shows up in the timeout
  // message of AJobThatDoesNotCompleteIsReported.
  core::Result<std::string> print(const std::string& pdf, const PrintOptions& options,
                                  std::vector<PrintProgress>* events = nullptr, const CancelToken& token = {}) {
    return print_pdf_cancellable(
        backend_, pdf, options, [&](const PrintProgress& p) { if (events) events->push_back(p); }, token,
        NativePrintTiming{std::chrono::milliseconds(2000), std::chrono::milliseconds(1)});
  }

  // Keeps its settings and recorded jobs across several print() calls in one test, so counts from
  // jobs() are totals for the test so far.
  FakeBackend backend_;
  std::filesystem::path dir_;
  std::string old_;
};

TEST_F(PipelineTest, AOnePageJobIsSentUnchanged) {
  const std::string pdf = tabloom::testing::simple_pdf(1, kA4W, kA4H);
  std::vector<PrintProgress> events;
  core::Result<std::string> r = print(pdf, PrintOptions{}, &events);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, "spooled 1 sheet(s)");
  const std::vector<testing::RecordedJob> jobs = backend_.jobs();
  ASSERT_EQ(jobs.size(), 1u);
  // The bytes must match exactly: with one copy on paper the printer has, nothing is appended or
  // rewritten.
  EXPECT_EQ(jobs[0].data, pdf);
  EXPECT_TRUE(jobs[0].finished);
  EXPECT_FALSE(jobs[0].cancelled);
  EXPECT_EQ(jobs[0].attributes.job_name, "Loom.pdf");
  EXPECT_EQ(jobs[0].attributes.media, "iso_a4_210x297mm");
  EXPECT_EQ(jobs[0].attributes.print_scaling, "none");
  // The pairs are sheets done and sheets in all: 0 of 1 at the start, then 1 of 1.
  EXPECT_EQ(events, (std::vector<PrintProgress>{{0, 1}, {1, 1}}));
}

// The cases run in order on one backend and most of their changes stay in force, so a new case has
// to allow for the settings left by those above it.
TEST_F(PipelineTest, RefusalsBeforeAnythingIsSent) {
  const std::string a4 = tabloom::testing::simple_pdf(2, kA4W, kA4H);
  // Printer names are matched with their case: "office" is refused, while the same document goes
  // through under the default name "Office".
  PrintOptions missing;
  missing.printer = "office";
  EXPECT_EQ(print(a4, missing).error(), "the printer is not available: office (reopen Print to refresh the list)");

  backend_.default_name.reset();
  EXPECT_EQ(print(a4, PrintOptions{}).error(), "there is no default printer; choose a printer");
  backend_.default_name = "Office";

  backend_.printer.sides = {"one-sided"};
  PrintOptions two_sided;
  two_sided.duplex = Duplex::TwoSidedLongEdge;
  EXPECT_EQ(print(a4, two_sided).error(),
            "the printer's driver did not retain the requested simplex/duplex setting; nothing was sent");
  // One-sided printing is something this printer can keep, so the request passes. This is the one
  // job that the count at the end of the test expects.
  PrintOptions one_sided;
  one_sided.duplex = Duplex::OneSided;
  EXPECT_TRUE(print(a4, one_sided).ok());

  backend_.printer.color_modes = {"color"};
  PrintOptions gray;
  gray.grayscale = true;
  EXPECT_EQ(print(a4, gray).error(), "the printer's driver did not retain the requested grayscale; nothing was sent");

  // The document built with the default size is 612 × 792 points, which is the 8.50 × 11.00 inches
  // in the message. Without fit_to_paper a missing paper is refused, not replaced by another.
  backend_.printer.media = {backend_.printer.media[0]};  // A4 only
  EXPECT_EQ(print(tabloom::testing::simple_pdf(1), PrintOptions{}).error(),
            "Office has no 8.50 \u00d7 11.00 inch paper; choose a paper size it has, or add this one in its driver");

  // The flag stays set for the mixed-size case below. Getting the size message there, and not this
  // one, is what shows that the sizes are checked first.
  backend_.no_scheduler = true;
  EXPECT_EQ(print(a4, PrintOptions{}).error(), "Failed to enum printer device: Bad file descriptor");
  // Mixed sizes are refused before any printer is asked.
  tabloom::testing::PdfBuilder b;
  b.object(1, "<</Type/Catalog/Pages 2 0 R>>");
  b.object(2, "<</Type/Pages/Kids[3 0 R 4 0 R]>>");
  // Both pages are 612 / 72 = 8.50 inches wide, but 792 / 72 = 11.00 and 1008 / 72 = 14.00 inches
  // high. The first page sets the job's paper, so sheet 2 is the one named.
  b.object(3, "<</Type/Page/MediaBox[0 0 612 792]>>");
  b.object(4, "<</Type/Page/MediaBox[0 0 612 1008]>>");
  EXPECT_EQ(print(b.finish_table("/Root 1 0 R"), PrintOptions{}).error(),
            "printing takes one paper size per job: sheet 2 is 8.50 \u00d7 14.00 in, the job's paper 8.50 \u00d7 "
            "11.00 in; print the sheets of each size separately");
  EXPECT_TRUE(backend_.jobs().size() == 1u);  // only the one-sided job above
}

TEST_F(PipelineTest, FitToPaperPlacesTheSheets) {
  // With A4 as the only paper, a letter document can print here just because fit_to_paper is set.
  backend_.printer.media = {backend_.printer.media[0]};
  const std::string letter = tabloom::testing::simple_pdf(1);
  PrintOptions fit;
  fit.fit_to_paper = true;
  core::Result<std::string> r = print(letter, fit);
  ASSERT_TRUE(r.ok()) << r.error();
  const std::string sent = backend_.jobs().at(0).data;
  // The placement is added behind the original bytes, which stay as they were. Parsing the result
  // must then find the later page data, with A4 as the media box in place of 612 × 792.
  ASSERT_TRUE(sent.starts_with(letter));
  core::Result<pdf::PrintReadyPdf> placed = pdf::parse_print_pdf(sent);
  ASSERT_TRUE(placed.ok()) << placed.error();
  EXPECT_NEAR(placed->pages[0].media_box.x1, kA4W, 0.01);
  EXPECT_NEAR(placed->pages[0].media_box.y1, kA4H, 0.01);
}

TEST_F(PipelineTest, CollatedCopiesMadeByTheJob) {
  // The printer can make copies but not collate them, so the pipeline has to put the pages in
  // collated order itself.
  backend_.printer.document_handling = {"separate-documents-uncollated-copies"};
  PrintOptions five;
  five.copies = 5;
  core::Result<std::string> r = print(tabloom::testing::simple_pdf(3, kA4W, kA4H), five);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, "spooled 3 sheet(s) 5 times, collated");
  const std::vector<testing::RecordedJob> jobs = backend_.jobs();
  ASSERT_EQ(jobs.size(), 1u);
  // The file already holds 3 × 5 = 15 pages. If the job also asked for 5 copies, 75 pages would
  // come out.
  EXPECT_EQ(jobs[0].attributes.copies, 1);
  core::Result<pdf::PrintReadyPdf> laid = pdf::parse_print_pdf(jobs[0].data);
  ASSERT_TRUE(laid.ok());
  EXPECT_EQ(laid->pages.size(), 15u);

  // A one-page document needs no collation: the printer makes the copies.
  core::Result<std::string> one = print(tabloom::testing::simple_pdf(1, kA4W, kA4H), five);
  ASSERT_TRUE(one.ok()) << one.error();
  // The message counts the sheets of the document, not the copies, which are left to the job
  // attribute.
  EXPECT_EQ(*one, "spooled 1 sheet(s)");
  EXPECT_EQ(backend_.jobs().back().attributes.copies, 5);
}

TEST_F(PipelineTest, CopiesAsJobsOfTheirOwnWithProgressAcrossPasses) {
  backend_.printer.document_handling = {"separate-documents-uncollated-copies"};
  // Print-only annotations keep the copies out of one file: each copy is a job.
  const std::string pdf = tabloom::testing::simple_pdf(3, kA4W, kA4H, "/Annots[<</F 4>>]");
  PrintOptions two;
  two.copies = 2;
  std::vector<PrintProgress> events;
  core::Result<std::string> r = print(pdf, two, &events);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, "spooled 3 sheet(s) as 2 jobs, one per collated copy");
  // The total is 3 sheets × 2 copies = 6. The second pass counts on from 3, and 3 of 6 appears
  // twice because it is both the end of the first pass and the start of the second.
  EXPECT_EQ(events, (std::vector<PrintProgress>{{0, 6}, {1, 6}, {2, 6}, {3, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}));

  // One copy is already out when the failure comes, so the error gives the number sent ahead of
  // the printer's own text. A plain failure would read as if nothing had been printed.
  backend_.fail_job_number = 3;  // the second copy of the next submission
  EXPECT_EQ(print(pdf, two).error(),
            "1 of 2 copies were sent, each as a job of its own, and the next was not: Failed to start job: "
            "client-error-not-possible");
}

TEST_F(PipelineTest, CancellationBeforeTheCommitSendsNothing) {
  CancelToken token;
  // Cancelled before the call, so the pipeline stops ahead of even the first 0 of 1 progress
  // event.
  token.cancel();
  std::vector<PrintProgress> events;
  EXPECT_EQ(print(tabloom::testing::simple_pdf(1, kA4W, kA4H), PrintOptions{}, &events, token).error(),
            kCancelledText);
  EXPECT_TRUE(backend_.jobs().empty());
  EXPECT_TRUE(events.empty());
  // A committed token stays committed: a later cancel changes nothing.
  CancelToken committed;
  ASSERT_TRUE(commit_job(committed).ok());
  committed.cancel();
  EXPECT_TRUE(commit_job(committed).ok());
}

TEST_F(PipelineTest, AJobThatDoesNotCompleteIsReported) {
  backend_.final_state = platform::PrintJobState::Aborted;
  EXPECT_EQ(print(tabloom::testing::simple_pdf(1, kA4W, kA4H), PrintOptions{}).error(),
            "Print job failed, was canceled, or timed out: the printer aborted the job");
  // This case really waits out the 2000 ms set in print(). The job is still open at that point,
  // and the pipeline cancels it before reporting the timeout.
  backend_.final_state = platform::PrintJobState::Processing;  // never final: the wait times out
  EXPECT_EQ(print(tabloom::testing::simple_pdf(1, kA4W, kA4H), PrintOptions{}).error(),
            "Print job failed, was canceled, or timed out: no final state within 2 seconds");
  EXPECT_TRUE(backend_.jobs().back().cancelled);
}

TEST_F(PipelineTest, TheFileIsCheckedBeforeAJobIsCreated) {
  const PrinterDevice device = PrinterDevice::from(backend_.printers[0]);
  const PageProgress ignore = [](std::uint32_t, std::uint32_t) {};
  // An empty optional means success here, so a value is the failure. The call goes straight to the
  // lower function, past the checks that print() would run first.
  std::optional<PrintFailure> empty = print_pdf_with_ticket(backend_, device, "", PrintTicket{}, ignore);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->joined(), "Invalid path: cannot make an empty path absolute");
  const std::filesystem::path not_pdf = dir_ / "note.pdf";
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the file is opened for printing.
  std::ofstream(not_pdf) << "not a PDF";
  std::optional<PrintFailure> bad = print_pdf_with_ticket(backend_, device, not_pdf.string(), PrintTicket{}, ignore);
  // Removed before the assertion, since a failed ASSERT returns at once and TearDown would then
  // also report a leftover in dir_.
  std::filesystem::remove(not_pdf);
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(bad->display, "Failed to open the document");
  EXPECT_TRUE(backend_.jobs().empty());
}

TEST_F(PipelineTest, ThePrinterList) {
  // Covers order and duplicates together: the default printer comes first and the rest follow by
  // name. The two "Office" entries become one, which keeps the default mark although the second
  // lacks it.
  backend_.printers = {{"b", "", false}, {"Office", "", true}, {"a", "", false}, {"Office", "", false}};
  EXPECT_EQ(list_printers(backend_),
            (std::vector<PrinterInfo>{{"Office", true}, {"a", false}, {"b", false}}));
  // A missing scheduler gives an empty list here, whereas print() reports it as an error.
  backend_.no_scheduler = true;
  EXPECT_TRUE(list_printers(backend_).empty());
}

}  // namespace
}  // namespace tabloom::print
