// The warnings a file reader collects while it opens a workbook: plain
// sentences shown to the user once each, in the order they arose.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tabloom::io {

class ImportWarnings {
 public:
  // Beyond this many sentences a reader adds nothing more: a damaged file
  // can raise one warning per cell, and the user reads the first ones.
  static constexpr std::size_t kMaxWarnings = 1000;

  // Adds the sentence unless it is already listed or the list is full.
  void push(std::string text);
  void push_str(std::string_view text) { push(std::string(text)); }
  // A warning that damaged content was skipped: the workbook read is a
  // salvaged copy, not the whole file. Also listed among the warnings.
  void push_loss(std::string text);
  // The loss warnings, in order.
  const std::vector<std::string>& losses() const { return losses_; }

  const std::vector<std::string>& texts() const { return texts_; }
  std::vector<std::string> take() && {
    seen_.clear();
    return std::move(texts_);
  }
  bool empty() const { return texts_.empty(); }
  std::size_t size() const { return texts_.size(); }
  bool contains(std::string_view text) const;
  // Where the list stands, and going back there: for a reader whose work
  // since then is thrown away.
  struct Mark {
    std::size_t texts = 0;
    std::size_t losses = 0;
  };
  Mark mark() const { return {texts_.size(), losses_.size()}; }
  void roll_back(Mark mark);

 private:
  std::vector<std::string> texts_;
  std::vector<std::string> losses_;
  // The same sentences, so that a reader warning once per cell stays cheap.
  std::unordered_set<std::string> seen_;
};

}  // namespace tabloom::io

namespace tabloom::model {
struct Workbook;
}

namespace tabloom::io {

// Adds the long-text warning when a cell's own text value or a shape's text
// passes 32,767 UTF-16 units (kept whole; other programs may refuse it).
void warn_long_texts(const model::Workbook& workbook, ImportWarnings& warnings);

}  // namespace tabloom::io
