// A workbook file read on a worker wakes the window when the read ends, so
// that the next frame takes the workbook in rather than the window's next
// tick of its progress bar.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "app_harness.h"
#include "engine/document.h"
#include "gui/state/internal/open_job.h"
#include "io/builtin_codecs.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

struct Wakes {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
};

TEST(OpenJobWake, TheWorkerWakesTheWindowOnceWhenTheReadEndsAndTheNextFrameTakesTheBookIn) {
  test::ScratchDir dir("open-job-wake");
  const std::string path = dir.str("wake.csv");
  {
    std::ofstream out(path, std::ios::binary);
    std::string chunk;
    for (int i = 1; i <= 60000; ++i) chunk += "Row " + std::to_string(i) + "," + std::to_string(i) + ".5,text\n";
    out << chunk;
  }
  ASSERT_TRUE(opens_on_worker(path)) << "the file must be large enough to be read on a worker";
  io::install_builtin_codecs();

  auto wakes = std::make_shared<Wakes>();
  set_open_job_wake([wakes] {
    const std::lock_guard<std::mutex> lock(wakes->mutex);
    ++wakes->count;
    wakes->changed.notify_all();
  });
  test::Harness h;
  h.app.open_workbook_payload(path);
  ASSERT_TRUE(open_job_active(h.app.workers));
  {
    std::unique_lock<std::mutex> lock(wakes->mutex);
    ASSERT_TRUE(wakes->changed.wait_for(lock, std::chrono::seconds(60), [&] { return wakes->count > 0; }))
        << "the worker ended its read without waking the window";
  }
  // Woken, the window has not taken the book in yet: its next frame does.
  EXPECT_TRUE(open_job_active(h.app.workers));
  h.frame();
  EXPECT_FALSE(open_job_active(h.app.workers));
  ASSERT_FALSE(h.app.messages.message_box) << h.app.messages.message_box->text;
  ASSERT_NE(h.app.engine.active_document(), nullptr);
  EXPECT_EQ(h.app.engine.active_document()->display_name(), "wake.csv");
  EXPECT_EQ(h.app.clock.opened_book_to_show, std::optional<std::string>("wake.csv"))
      << "the first frame painted with it says when";
  {
    const std::lock_guard<std::mutex> lock(wakes->mutex);
    EXPECT_EQ(wakes->count, 1);
  }
  set_open_job_wake(nullptr);
}

}  // namespace
}  // namespace tabloom::gui
