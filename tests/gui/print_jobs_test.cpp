// Print jobs and printer discovery on their own threads with a fake
// spooler: one result per job, copies held in range, the exit wait.
#include "gui/print/internal/print_jobs.h"

#include "gui/print/internal/print_panel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <chrono>
#include <thread>

namespace tabloom::gui {
namespace {

class FakePipeline final : public PrintPipeline {
 public:
  std::mutex mutex;
  std::vector<platform::PrintOptions> jobs;
  std::vector<std::size_t> sizes;
  std::vector<PrinterEntry> printers;
  bool fail = false;
  std::atomic<bool> hold{false};

  core::Result<std::string> print_pdf(const std::string& pdf, const platform::PrintOptions& o,
                                      const print::ProgressCallback&, const print::CancelToken&) override {
    while (hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard<std::mutex> lock(mutex);
    jobs.push_back(o);
    sizes.push_back(pdf.size());
    if (fail) return core::make_error("The printer is out of paper.");
    return "request id is Office-" + std::to_string(jobs.size());
  }
  std::vector<PrinterEntry> list_printers() override { return printers; }
};

PrintJobResult wait_result(PrintResultChannel& channel) {
  channel.wait_closed();
  std::optional<PrintJobResult> r = channel.try_take();
  return r ? std::move(*r) : PrintJobResult(core::make_error("no result"));
}

TEST(PrintJobs, OptionsOfEveryJob) {
  struct Case {
    std::uint32_t copies, expected;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{5, 5}, Case{999, 999}, Case{5000, 999}}) {
    PrintJobRequest r;
    r.copies = c.copies;
    EXPECT_EQ(print_options_for(r).copies, c.expected) << c.copies;
  }
  PrintJobRequest r;
  r.printer = "Office";
  r.grayscale = true;
  r.duplex = Duplex::ShortEdge;
  const platform::PrintOptions o = print_options_for(r);
  EXPECT_EQ(o.document_name, "YXO Sheets document");
  EXPECT_EQ(o.printer, "Office");
  EXPECT_TRUE(o.grayscale && o.fit_to_page && o.collate);
  EXPECT_EQ(o.sides, "two-sided-short-edge");
  EXPECT_FALSE(print_options_for(PrintJobRequest{}).sides.has_value());
}

// What the panel asks reaches the print pipeline: the paper is fitted,
// collation is the panel's and each duplex choice maps to its request.
TEST(PrintJobs, OptionsReachThePrintPipeline) {
  struct Case {
    std::optional<Duplex> panel;
    std::optional<print::Duplex> pipeline;
    bool collate;
  } cases[] = {{std::nullopt, std::nullopt, true},
               {Duplex::OneSided, print::Duplex::OneSided, false},
               {Duplex::LongEdge, print::Duplex::TwoSidedLongEdge, true},
               {Duplex::ShortEdge, print::Duplex::TwoSidedShortEdge, false}};
  for (const Case& c : cases) {
    PrintJobRequest r;
    r.printer = "Office";
    r.copies = 3;
    r.grayscale = true;
    r.duplex = c.panel;
    r.collate = c.collate;
    const print::PrintOptions o = pipeline_options(print_options_for(r));
    EXPECT_EQ(o.duplex, c.pipeline);
    EXPECT_EQ(o.document_name, "YXO Sheets document");
    EXPECT_EQ(o.printer, "Office");
    EXPECT_EQ(o.copies, 3u);
    EXPECT_TRUE(o.fit_to_paper && o.grayscale);
    EXPECT_EQ(o.collate, c.collate);
  }
}

TEST(PrintJobs, OneResultPerJobAndTheExitWait) {
  auto pipeline = std::make_shared<FakePipeline>();
  pipeline->hold = true;
  PrintJobRequest request;
  request.copies = 0;
  std::shared_ptr<PrintResultChannel> first = print_submit_worker(pipeline, std::string(1000, 'p'), request);
  // The UI thread never waits: nothing has arrived while the spooler holds the job.
  EXPECT_FALSE(first->try_take().has_value());
  EXPECT_FALSE(first->closed());
  pipeline->hold = false;
  const PrintJobResult done = wait_result(*first);
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_EQ(done.value(), "request id is Office-1");
  EXPECT_FALSE(first->try_take().has_value());  // exactly one message

  // A failed job sends its text; the thread ends normally.
  pipeline->fail = true;
  std::shared_ptr<PrintResultChannel> second = print_submit_worker(pipeline, "pdf", PrintJobRequest{});
  const PrintJobResult failed = wait_result(*second);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "The printer is out of paper.");
  // The second submission pruned the finished first one (at most the two are tracked).
  EXPECT_LE(tracked_print_workers(), 2u);
  stop_print_workers();
  EXPECT_EQ(tracked_print_workers(), 0u);
  {
    std::lock_guard<std::mutex> lock(pipeline->mutex);
    ASSERT_EQ(pipeline->jobs.size(), 2u);
    EXPECT_EQ(pipeline->jobs[0].copies, 1u);
    EXPECT_EQ(pipeline->sizes[0], 1000u);
  }
}

TEST(PrintJobs, ExitWaitsForAJobInFlight) {
  auto pipeline = std::make_shared<FakePipeline>();
  pipeline->hold = true;
  std::shared_ptr<PrintResultChannel> job = print_submit_worker(pipeline, "pdf", PrintJobRequest{});
  std::thread release([&pipeline] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pipeline->hold = false;
  });
  stop_print_workers();  // returns only once the job has ended
  EXPECT_TRUE(job->closed());
  EXPECT_TRUE(job->try_take().has_value());
  release.join();
}

// A spooler that fails inside the job's thread.
class FaultingPipeline final : public PrintPipeline {
 public:
  core::Result<std::string> print_pdf(const std::string&, const platform::PrintOptions&, const print::ProgressCallback&,
                                      const print::CancelToken&) override {
    throw std::runtime_error("driver fault");
  }
  std::vector<PrinterEntry> list_printers() override { return {}; }
};

TEST(PrintJobs, AFaultEndsOnlyItsJob) {
  testing::internal::CaptureStderr();
  std::shared_ptr<PrintResultChannel> job =
      print_submit_worker(std::make_shared<FaultingPipeline>(), "pdf", PrintJobRequest{});
  job->wait_closed();
  EXPECT_FALSE(job->try_take().has_value());  // closed without a result
  stop_print_workers();                      // still tracked: the shutdown record
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("the print worker stopped unexpectedly during shutdown"), std::string::npos) << log;
  EXPECT_NE(log.find("[print-submit]"), std::string::npos) << log;
}

// A spooler that reports a page of two, then waits: until it is let go it
// commits (the job begins to send) only when asked to.
class PagedPipeline final : public PrintPipeline {
 public:
  std::atomic<bool> commit{false};
  std::atomic<bool> go{false};
  std::atomic<bool> reported{false};
  std::atomic<std::uint8_t> token_seen{0};

  core::Result<std::string> print_pdf(const std::string&, const platform::PrintOptions&,
                                      const print::ProgressCallback& progress, const print::CancelToken& cancel) override {
    if (commit.load() && !print::commit_job(cancel).ok()) return core::make_error(std::string(print::kCancelledText));
    progress({0, 2});
    progress({1, 2});
    reported.store(true);
    while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    token_seen.store(cancel.value());
    if (!print::commit_job(cancel).ok()) return core::make_error(std::string(print::kCancelledText));
    progress({2, 2});
    return std::string("spooled 2 sheet(s)");
  }
  std::vector<PrinterEntry> list_printers() override { return {}; }
};

void wait_until(const std::atomic<bool>& flag) {
  for (int i = 0; i < 5000 && !flag.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The panel shows the pages sent while the job runs; Cancel before the job
// sends lets it go at once, and the job sends nothing; once it has begun to
// send, Cancel is refused and the job runs to its end.
TEST(PrintJobs, TheJobsProgressAndCancelReachThePanel) {
  {
    auto pipeline = std::make_shared<PagedPipeline>();
    PrintPanel panel;
    EXPECT_FALSE(panel.progress().has_value());
    EXPECT_FALSE(panel.cancellable());
    EXPECT_FALSE(panel.cancel_submission().ok());  // nothing to cancel
    ASSERT_TRUE(panel.begin_submission(print_submit_worker(pipeline, "pdf", PrintJobRequest{})).ok());
    wait_until(pipeline->reported);
    ASSERT_TRUE(panel.progress().has_value());
    EXPECT_EQ(panel.progress()->sent, 1u);
    EXPECT_EQ(panel.progress()->total, 2u);
    EXPECT_TRUE(panel.cancellable());
    ASSERT_TRUE(panel.cancel_submission().ok());
    EXPECT_FALSE(panel.is_submitting());  // let go at once
    EXPECT_FALSE(panel.progress().has_value());
    ASSERT_TRUE(panel.status.has_value());
    EXPECT_EQ(panel.status->kind, PrintStatusKind::Cancelled);
    EXPECT_EQ(print_status_text(*panel.status), "Print job cancelled; nothing was sent to the printer.");
    EXPECT_EQ(print_status_json(panel).find("status")->as_string(), "cancelled");
    pipeline->go.store(true);
    stop_print_workers();
    EXPECT_EQ(pipeline->token_seen.load(), 1);  // the job saw the cancel and sent nothing
    panel.poll();
    EXPECT_EQ(panel.status->kind, PrintStatusKind::Cancelled);  // the job's own end is not told
  }
  {
    auto pipeline = std::make_shared<PagedPipeline>();
    pipeline->commit.store(true);
    PrintPanel panel;
    ASSERT_TRUE(panel.begin_submission(print_submit_worker(pipeline, "pdf", PrintJobRequest{})).ok());
    wait_until(pipeline->reported);
    EXPECT_FALSE(panel.cancellable());
    EXPECT_EQ(panel.cancel_submission().error(),
              "The print job has begun to send to the printer and cannot be stopped.");
    EXPECT_TRUE(panel.is_submitting());
    pipeline->go.store(true);
    stop_print_workers();
    panel.poll();
    ASSERT_TRUE(panel.status.has_value());
    EXPECT_EQ(panel.status->kind, PrintStatusKind::Submitted);
    EXPECT_EQ(panel.status->text, "spooled 2 sheet(s)");
  }
}

TEST(PrintJobs, DiscoveryListsPrinters) {
  auto pipeline = std::make_shared<FakePipeline>();
  std::shared_ptr<PrinterListChannel> none = printer_discovery_worker(pipeline);
  none->wait_closed();
  std::optional<std::vector<PrinterEntry>> empty = none->try_take();
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  pipeline->printers = {{"Office", true}, {"Lab", false}};
  std::shared_ptr<PrinterListChannel> two = printer_discovery_worker(pipeline);
  two->wait_closed();
  EXPECT_EQ(two->try_take(), (std::vector<PrinterEntry>{{"Office", true}, {"Lab", false}}));
}

}  // namespace
}  // namespace tabloom::gui
