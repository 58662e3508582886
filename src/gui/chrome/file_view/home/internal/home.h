// The Home and New pages' templates: the blank workbook and the three
// sample workbooks, the bars of a sample's little picture, and what
// choosing one does. Toolkit-free.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "gui/state/internal/file_view_state.h"

namespace tabloom::gui {

class AppCommands;

struct SampleTemplate {
  std::string_view key;    // the "sample" of "file.new"
  std::string_view label;  // the tile's caption, in English
};
inline constexpr std::array<SampleTemplate, 3> kSampleTemplates{{
    {"budget", "Household Budget"},
    {"sales", "Quarterly Sales Dashboard"},
    {"grades", "Gradebook"},
}};
// The Home page lists this many recent workbooks, and links to the Open page for more.
inline constexpr std::size_t kHomeRecentRows = 8;

// The fractions of the full bar width of rows 1 to 6 of a sample's
// picture (the bar drawn is a quarter of it more than that share).
std::array<float, 6> template_bar_fractions(std::uint32_t sample_index);

// A new workbook, blank (no sample) or from the sample at the index; the
// view closes once it was made, a failure is reported and keeps it open.
void choose_template(AppCommands& commands, std::optional<std::size_t> sample, FileViewNav& nav);

}  // namespace tabloom::gui
