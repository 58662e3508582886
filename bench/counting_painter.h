// A painter that only counts what it is asked to draw: a frame's own work
// in the painting benchmarks, without the cost of pixels or recording.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "view/painter.h"

namespace tabloom::bench {

class CountingPainter final : public view::Painter {
 public:
  std::size_t shapes = 0;
  void fill_rect(const view::RectF&, view::Rgba) override { ++shapes; }
  void fill_polygon(std::span<const view::PointF>, view::Rgba) override { ++shapes; }
  void line(view::PointF, view::PointF, const view::Stroke&) override { ++shapes; }
  void draw_text(const view::TextRun&) override { ++shapes; }
  void draw_image(const view::RectF&, const view::ImageView&) override { ++shapes; }
  void push_clip(const view::RectF& r) override { clips_.push_back(clips_.empty() ? r : clips_.back().intersect(r)); }
  void pop_clip() override {
    if (!clips_.empty()) clips_.pop_back();
  }
  view::RectF clip() const override { return clips_.empty() ? view::RectF{0, 0, 1e6f, 1e6f} : clips_.back(); }

 private:
  std::vector<view::RectF> clips_;
};

}  // namespace tabloom::bench
