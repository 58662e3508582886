// Display text through the number formats.
#include "view/cell_display.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "numfmt/format_cache.h"
#include "numfmt/number_format.h"

namespace tabloom::view {

namespace {

// Turns a cell's value into the text, colour and numeric flag it is drawn with. The overload given
// a digit width tries the cases in order, each returning early: formula, hidden zero, checkbox,
// General number, and last the cached number format, whose colour goes through section_color. The
// overload given a measuring function fits General numbers itself and passes the rest to the
// first.
Rgba section_color(const numfmt::SectionColour& c) {
  using numfmt::ColourKind;
  switch (c.kind) {
    case ColourKind::Blue: return Rgba{0, 0, 255, 255};
    case ColourKind::Cyan: return Rgba{0, 255, 255, 255};
    case ColourKind::Green: return Rgba{0, 128, 0, 255};
    case ColourKind::Magenta: return Rgba{255, 0, 255, 255};
    case ColourKind::Red: return Rgba{255, 0, 0, 255};
    case ColourKind::White: return Rgba{255, 255, 255, 255};
    case ColourKind::Yellow: return Rgba{255, 255, 0, 255};
    case ColourKind::Black:
    case ColourKind::Indexed: break;
  }
  // Black, Indexed and any kind without its own case end up here.
  return kBlack;
}

}  // namespace

CellDisplay cell_display_text(const core::Value& value, std::string_view format_code, const std::string* formula,
                              const DisplayOptions& options, float width, float digit_width) {
  CellDisplay out;
  if (options.show_formulas && formula != nullptr) {
    out.text = "=" + *formula;
    return out;
  }
  const bool is_number = value.is_number();
  // Tests the stored value, not its text, so 0.001 under a format that rounds it to 0 still shows.
  if (!options.show_zeros && is_number && value.number_value() == 0.0) return out;
  if (format_code == "checkbox" && (value.is_empty() || value.is_bool())) return out;
  if (format_code == "General" && is_number) {
    const float dw = std::max(digit_width, 1.0f);
    const float room = std::floor((width - 4.0f) / dw);
    // Width 64 with digits 7 wide gives floor(60 / 7) = 8 characters. Non-finite room and the
    // range are settled before the cast, which is undefined for values an integer cannot hold.
    const auto n = static_cast<std::int32_t>(std::clamp(std::isfinite(room) ? room : 1.0f, 1.0f, 1000.0f));
    out.numeric = true;
    if (auto text = numfmt::general_number_text(value.number_value(), std::min(n, 11), options.region)) {
      out.text = std::move(*text);
    } else {
      out.text.assign(static_cast<std::size_t>(n), '#');
    }
    return out;
  }
  const numfmt::FormattedText f =
      numfmt::format_value(value, numfmt::cached_number_format(format_code), options.date_system, options.region);
  out.text = f.text;
  out.numeric = f.numeric;
  if (f.colour) out.color = section_color(*f.colour);
  out.repeat_char = f.fill;
  out.repeat_at = f.fill_position;
  return out;
}

CellDisplay cell_display_text(const core::Value& value, std::string_view format_code, const std::string* formula,
                              const DisplayOptions& options, float room,
                              const std::function<float(std::string_view)>& text_width) {
  const bool general_number = format_code == "General" && value.is_number() &&
                              !(options.show_formulas && formula != nullptr) &&
                              (options.show_zeros || value.number_value() != 0.0);
  // The 1.0f is never used: a value failing the test above either returns before the other
  // overload's General branch or does not enter it.
  if (!general_number) return cell_display_text(value, format_code, formula, options, room, 1.0f);
  CellDisplay out;
  out.numeric = true;
  // Longest first, so the first text that fits keeps the most digits.
  for (std::int32_t n = 11; n >= 1; --n) {
    std::optional<std::string> text = numfmt::general_number_text(value.number_value(), n, options.region);
    if (!text) break;
    if (text_width(*text) <= room) {
      out.text = std::move(*text);
      return out;
    }
  }
  const float hash = std::max(text_width("#"), 1.0f);
  // Room 30 with "#" 7 wide gives 4; no 4 is taken off the room here, unlike above.
  const float n = std::floor(room / hash);
  out.text.assign(static_cast<std::size_t>(std::clamp(std::isfinite(n) ? n : 1.0f, 1.0f, 1000.0f)), '#');
  return out;
}

}  // namespace tabloom::view
