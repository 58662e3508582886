// How each page of the print-ready PDF meets the job's paper: a quarter turn
// where only the orientation differs, a reduction and centring inside the
// printable part of the paper with shrink-to-fit, or a refusal naming both
// sizes without it. The rewriting in pdf/rewrite writes the decisions back.
#pragma once

#include <utility>
#include <vector>

#include "core/result.h"
#include "pdf/print_ready.h"
#include "pdf/rewrite.h"

namespace tabloom::print {

// The page's crop box as displayed: turned when its rotation is a quarter.
std::pair<double, double> displayed_page_size(const pdf::SourcePage& page);
bool sizes_match(double w, double h, double paper_w, double paper_h);

core::Result<std::vector<pdf::PageFit>> fit_pages_to_paper(const std::vector<pdf::SourcePage>& pages,
                                                           double paper_width, double paper_height, bool shrink_to_fit,
                                                           double margin);
core::Status check_annotations_printable(const pdf::PrintReadyPdf& pdf);

}  // namespace tabloom::print
