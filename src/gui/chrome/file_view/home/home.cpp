// The templates of the Home and New pages.
#include "gui/chrome/file_view/home/internal/home.h"

#include "gui/chrome/file_view/internal/file_view.h"

namespace tabloom::gui {

// Computes the bar lengths of a sample's picture from its index alone, so they are the same in
// each frame, and creates new workbooks.
std::array<float, 6> template_bar_fractions(std::uint32_t sample_index) {
  std::array<float, 6> out{};
  for (std::uint32_t r = 1; r <= 6; ++r) {
    // Yields tenths from 0.0 to 0.9; index 0 gives 0.4, 0.8, 0.2, 0.6, 0.0, 0.4.
    const std::uint32_t v = ((sample_index + 2) * r * 7 + sample_index * 3) % 10;
    out[r - 1] = static_cast<float>(v) / 10.0f;
  }
  return out;
}

void choose_template(AppCommands& commands, std::optional<std::size_t> sample, FileViewNav& nav) {
  core::json::JsonValue p = core::json::JsonValue::object();
  if (sample) {
    if (*sample >= kSampleTemplates.size()) return;
    p.set("sample", std::string(kSampleTemplates[*sample].key));
  }
  if (run_file_view_command(commands, "file.new", std::move(p))) nav.close = true;
}

}  // namespace tabloom::gui
