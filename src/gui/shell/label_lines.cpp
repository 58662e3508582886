// Line breaking of shaped labels over ICU's break rules.
#include "gui/shell/internal/label_lines.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>

#include "core/unicode.h"
#include "gui/shell/internal/shaped_text.h"
#include "view/line_breaks.h"

namespace tabloom::gui {

namespace {

// A break iterator over UTF-8 bytes: its positions are byte offsets.
class Breaks {
 public:
  Breaks(icu::BreakIterator* kind, std::string_view text) : it_(kind) {
    UErrorCode status = U_ZERO_ERROR;
    text_ = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (it_ != nullptr && U_SUCCESS(status)) it_->setText(text_, status);
    ok_ = it_ != nullptr && U_SUCCESS(status);
  }
  ~Breaks() { utext_close(text_); }
  Breaks(const Breaks&) = delete;
  Breaks& operator=(const Breaks&) = delete;

  // The first break after `at`, or npos.
  std::size_t after(std::size_t at) {
    if (!ok_) return std::string_view::npos;
    const int32_t next = it_->following(static_cast<int32_t>(at));
    return next == icu::BreakIterator::DONE ? std::string_view::npos : static_cast<std::size_t>(next);
  }
  bool ok() const { return ok_; }

 private:
  icu::BreakIterator* it_;
  UText* text_ = nullptr;
  bool ok_ = false;
};

// One line iterator for the thread, made on first use.
icu::BreakIterator* line_iterator() {
  thread_local std::unique_ptr<icu::BreakIterator> it = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return it.get();
}

// The end of the piece with its trailing spaces left out (they hang past
// the line's end).
std::size_t without_trailing_spaces(std::string_view text, std::size_t begin, std::size_t end) {
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return end;
}

// Breaks one paragraph [begin, end) of the text into `out`.
void break_paragraph(std::string_view text, std::size_t begin, std::size_t end, float width, bool rtl,
                     const LineWidth& measure, std::vector<LabelLine>& out) {
  const std::string_view para = text.substr(begin, end - begin);
  Breaks breaks(line_iterator(), para);
  const auto fits = [&](std::size_t from, std::size_t to) {
    const LabelLine line{begin + from, begin + without_trailing_spaces(para, from, to), rtl};
    return measure(label_line_text(text, line)) <= width;
  };
  // The furthest break after `start` whose line fits, or npos; inside a
  // Korean word only when `within_words`.
  const auto furthest = [&](std::size_t start, bool within_words) {
    std::size_t taken = std::string_view::npos;
    for (std::size_t b = breaks.after(start); b != std::string_view::npos && b <= para.size(); b = breaks.after(b)) {
      if (!within_words && view::inside_korean_word(para, b)) continue;
      if (!fits(start, b)) break;
      taken = b;
      if (b == para.size()) break;
    }
    return taken;
  };
  std::size_t start = 0;
  while (start < para.size()) {
    std::size_t taken = furthest(start, false);
    // A Korean word wider than the line: between its syllables, still never
    // before a closing mark.
    if (taken == std::string_view::npos) taken = furthest(start, true);
    if (!breaks.ok()) taken = para.size();
    if (taken == std::string_view::npos) {
      // Not even the first word fits: as many whole clusters as do, at
      // least one.
      const std::vector<std::size_t> clusters = core::grapheme_cluster_starts(para.substr(start));
      std::size_t cut = clusters.size() > 1 ? clusters[1] : para.size() - start;
      for (std::size_t i = 2; i < clusters.size() && fits(start, start + clusters[i]); ++i) cut = clusters[i];
      taken = start + cut;
    }
    out.push_back(LabelLine{begin + start, begin + without_trailing_spaces(para, start, taken), rtl});
    start = taken;
  }
}

}  // namespace

std::vector<LabelLine> label_lines(std::string_view text, float width, const LineWidth& measure) {
  std::vector<LabelLine> out;
  for (std::size_t start = 0;;) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
    const std::string_view para = text.substr(start, end - start);
    const bool rtl = first_strong_is_right_to_left(para);
    if (width <= 0 || para.empty() || measure(para) <= width) {
      out.push_back(LabelLine{start, end, rtl});
    } else {
      break_paragraph(text, start, end, width, rtl, measure, out);
    }
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return out;
}

std::string label_line_text(std::string_view text, const LabelLine& line) {
  const std::string_view piece = text.substr(line.begin, line.end - line.begin);
  std::string out;
  if (first_strong_is_right_to_left(piece) != line.rtl) out = line.rtl ? "\u200F" : "\u200E";
  out += piece;
  return out;
}

}  // namespace tabloom::gui
