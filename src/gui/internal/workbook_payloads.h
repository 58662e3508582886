// Workbooks handed to the application object as a file name and bytes by a
// host without a file system; any thread pushes, the frame drains.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tabloom::gui {

struct WorkbookPayload {
  std::string name;   // the file name, which tells the engine the format
  std::string bytes;  // the file's content
};

class WorkbookPayloadQueue {
 public:
  void push(WorkbookPayload payload) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(std::move(payload));
  }
  // Everything waiting, oldest first; never blocks on the sender.
  std::vector<WorkbookPayload> drain() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(waiting_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<WorkbookPayload> waiting_;
};

}  // namespace tabloom::gui
