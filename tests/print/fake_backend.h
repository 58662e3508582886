// A print backend for unit tests: printers with chosen attributes, and jobs
// recorded with what they were asked and sent, whether they finished and
// whether they were cancelled.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/print_backend.h"

namespace tabloom::print::testing {

// Answers the print backend interface from public fields that a test sets, and keeps one record
// for each job it creates. create_job appends the record and returns a Job holding the record's
// index and a share of the storage, so that the job's writes, finish and cancel reach the right
// record even when the backend is gone. One mutex guards the records, and jobs() hands out a copy
// taken under it. The settings fields are read outside that rule, so a test sets them before
// another thread uses the backend.
struct RecordedJob {
  std::string printer;
  platform::JobAttributes attributes;
  std::string data;
  bool finished = false;
  bool cancelled = false;
};

inline platform::PrinterAttributes office_printer() {
  // Sizes are in thousandths of a millimetre: 210 mm is 210000, and 8.5 inches is 215900.
  platform::PrinterAttributes a;
  a.media = {{"iso_a4_210x297mm", 210000, 297000, 4233, 4233, 4233, 4233},
             {"na_letter_8.5x11in", 215900, 279400, 6350, 6350, 6350, 6350}};
  a.media_default = "iso_a4_210x297mm";
  a.sides = {"one-sided", "two-sided-long-edge", "two-sided-short-edge"};
  a.sides_default = "one-sided";
  a.color_modes = {"color", "monochrome"};
  a.color_default = "color";
  a.document_handling = {"separate-documents-collated-copies", "separate-documents-uncollated-copies"};
  a.copies_max = 999;
  return a;
}

class FakeBackend final : public platform::PrintBackend {
 public:
  std::vector<platform::PrinterDestination> printers{{"Office", "", true}};
  std::optional<std::string> default_name = "Office";
  bool no_scheduler = false;
  bool attributes_fail = false;
  platform::PrinterAttributes printer = office_printer();
  platform::PrintJobState final_state = platform::PrintJobState::Completed;
  int fail_job_number = -1;  // the job (counted from 0) whose creation fails

  std::vector<RecordedJob> jobs() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->jobs;
  }

  core::Result<std::vector<platform::PrinterDestination>> enumerate() override {
    if (no_scheduler) return core::make_error("Bad file descriptor");
    return printers;
  }
  std::optional<platform::PrinterDestination> find(std::string_view name) override {
    for (const auto& p : printers) {
      if (p.name == name) return p;
    }
    return std::nullopt;
  }
  std::optional<std::string> default_printer_name() override { return default_name; }
  core::Result<platform::PrinterAttributes> attributes(const platform::PrinterDestination&) override {
    if (attributes_fail) return core::make_error("the printer did not answer");
    return printer;
  }
  core::Result<std::unique_ptr<platform::PrintJob>> create_job(const platform::PrinterDestination& d,
                                                               const platform::JobAttributes& a) override {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // The count of records so far is the number of the job about to be made: with fail_job_number
    // = 1 the first job succeeds and the second is refused.
    if (static_cast<int>(shared_->jobs.size()) == fail_job_number) {
      // A refused job leaves no record, so the count stays the same; without this reset a retry
      // would be refused too.
      fail_job_number = -1;  // only once
      return core::make_error("client-error-not-possible");
    }
    shared_->jobs.push_back({d.name, a, {}, false, false});
    // final_state is copied into the job here, so a later change to the field affects only jobs
    // created afterwards.
    return std::unique_ptr<platform::PrintJob>(new Job(shared_, shared_->jobs.size() - 1, final_state));
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::vector<RecordedJob> jobs;
  };
  class Job final : public platform::PrintJob {
   public:
    Job(std::shared_ptr<Shared> s, std::size_t i, platform::PrintJobState end) : s_(std::move(s)), i_(i), end_(end) {}
    ~Job() override {
      // A job dropped before finish() shows up as cancelled in its record, which lets a test see
      // that an error path abandoned it.
      if (!finished_) cancel();
    }
    std::int32_t id() const override { return static_cast<std::int32_t>(i_ + 1); }
    core::Result<void> write(std::string_view bytes) override {
      std::lock_guard<std::mutex> lock(s_->mutex);
      // Reached by index, since a later push_back may move the records and would leave a pointer
      // dangling.
      s_->jobs[i_].data.append(bytes);
      return {};
    }
    core::Result<void> finish() override {
      std::lock_guard<std::mutex> lock(s_->mutex);
      s_->jobs[i_].finished = true;
      finished_ = true;
      return {};
    }
    // The end state is given at once, even before finish(), so a caller that polls never sees a
    // job in progress unless final_state is set to such a state.
    core::Result<platform::PrintJobState> state() override { return end_; }
    void cancel() override {
      std::lock_guard<std::mutex> lock(s_->mutex);
      s_->jobs[i_].cancelled = true;
    }

   private:
    std::shared_ptr<Shared> s_;
    std::size_t i_;
    platform::PrintJobState end_;
    bool finished_ = false;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace tabloom::print::testing
