// Paper placement: turns, scales and the mixed-size refusal.
#include "print/placement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "print/job_ticket.h"

namespace tabloom::print {

// Works out how pages sit on one paper size, starting from the crop box as seen after the page's
// own rotation: 612 by 792 with a rotation of 90 counts as 792 by 612. Pages may be turned to suit
// the paper, and are then either required to match it or shrunk and centred.
std::pair<double, double> displayed_page_size(const pdf::SourcePage& page) {
  const double w = page.crop_box.width();
  const double h = page.crop_box.height();
  return page.rotate % 180 == 90 ? std::pair{h, w} : std::pair{w, h};
}

bool sizes_match(double w, double h, double paper_w, double paper_h) {
  return std::abs(w - paper_w) <= 0.5 && std::abs(h - paper_h) <= 0.5;
}

// The result lists just the pages that need a turn or a placement, by index; a page without an
// entry prints as it is.
core::Result<std::vector<pdf::PageFit>> fit_pages_to_paper(const std::vector<pdf::SourcePage>& pages, double W,
                                                           double H, bool shrink, double margin) {
  if (!std::isfinite(W) || !std::isfinite(H) || W <= 0 || H <= 0) {
    return core::make_error("the printer reported a paper size that is not usable");
  }
  std::vector<pdf::PageFit> fits;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const pdf::SourcePage& page = pages[i];
    const auto [w, h] = displayed_page_size(page);
    std::uint32_t turn = 0;
    // The half-point slack keeps nearly square pages and papers from being turned.
    if (W > H + 0.5 && h > w + 0.5) {
      turn = 90;
    } else if (H > W + 0.5 && w > h + 0.5) {
      turn = 270;
    }
    const std::uint32_t rotation = (page.rotate + turn) % 360;
    const double pw = turn != 0 ? h : w;
    const double ph = turn != 0 ? w : h;
    std::optional<pdf::PagePlacement> placement;
    if (!shrink) {
      if (!sizes_match(pw, ph, W, H)) {
        return core::make_error("printing takes one paper size per job: sheet " + std::to_string(i + 1) + " is " +
                                inches_text(pw) + " \u00d7 " + inches_text(ph) + " in, the job's paper " +
                                inches_text(W) + " \u00d7 " + inches_text(H) +
                                " in; print the sheets of each size separately");
      }
    } else {
      const double m = std::isfinite(margin) && margin > 0 && 2 * margin < std::min(W, H) ? margin : 0.0;
      // The cap of 1.0 means small pages are centred, not enlarged. A Letter page with an 18 pt
      // margin scales by 576/612, about 0.94.
      const double s = std::min({(W - 2 * m) / pw, (H - 2 * m) / ph, 1.0});
      if (!(s >= 1 && sizes_match(pw, ph, W, H))) {
        const pdf::PdfRect& c = page.crop_box;
        const double cw = c.width();
        const double ch = c.height();
        const bool quarter = rotation % 180 == 90;
        // The media box is given before rotation, so its sides swap when the page ends up a
        // quarter turn round.
        const double B = quarter ? H : W;
        const double C = quarter ? W : H;
        pdf::PagePlacement p;
        p.clip_x = c.x0;
        p.clip_y = c.y0;
        p.clip_width = cw;
        p.clip_height = ch;
        p.media_width = B;
        p.media_height = C;
        // Centres the crop box: 400 wide from x0 10 on 612 at scale 1 shifts by 96, leaving 106 on
        // both sides.
        p.matrix = {s, 0, 0, s, (B - s * cw) / 2 - s * c.x0, (C - s * ch) / 2 - s * c.y0};
        placement = p;
      }
    }
    if (turn != 0 || placement) fits.push_back({placement, i, rotation});
  }
  return fits;
}

core::Status check_annotations_printable(const pdf::PrintReadyPdf& pdf) {
  for (const pdf::SourcePage& p : pdf.pages) {
    if (!p.annotations_print_only) {
      return core::make_error(
          "flatten annotation print visibility into page content before printing; nothing was sent");
    }
  }
  return {};
}

}  // namespace tabloom::print
