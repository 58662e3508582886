// Template filling and the language, region and theme helpers.
#include "gui/internal/ui_helpers.h"

#include "gui/internal/ui_state.h"
#include "platform/environment.h"

namespace tabloom::gui {

namespace {

// Appends `piece` while the output stays within the limit; false when it
// did not fit, after ending the output with "…".
bool append_bounded(std::string& out, std::string_view piece) {
  if (out.size() + piece.size() <= kMaxFilledBytes) {
    out.append(piece);
    return true;
  }
  static constexpr std::string_view kEllipsis = "\u2026";
  std::size_t room = kMaxFilledBytes - out.size();
  // Whole characters of the piece that fit, then cut back so "…" fits too.
  std::size_t take = 0;
  while (take < piece.size()) {
    std::size_t next = take + 1;
    while (next < piece.size() && (static_cast<unsigned char>(piece[next]) & 0xC0) == 0x80) ++next;
    if (next > room) break;
    take = next;
  }
  out.append(piece.substr(0, take));
  while (out.size() + kEllipsis.size() > kMaxFilledBytes && !out.empty()) {
    std::size_t cut = out.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.erase(cut);
  }
  out.append(kEllipsis);
  return false;
}

}  // namespace

std::string translate(std::string_view /*language*/, std::string_view text) { return std::string(text); }

std::string translate_with_args(std::string_view language, std::string_view text,
                                const std::vector<std::pair<std::string, std::string>>& pairs) {
  return fill_placeholders(translate(language, text), pairs);
}

std::string fill_placeholders(std::string_view text,
                              const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  out.reserve(text.size() < kMaxFilledBytes ? text.size() : kMaxFilledBytes);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) {
      append_bounded(out, text.substr(pos));
      break;
    }
    if (!append_bounded(out, text.substr(pos, open - pos))) return out;
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) {
      append_bounded(out, text.substr(open));
      break;
    }
    const std::string_view key = text.substr(open + 1, close - open - 1);
    std::string_view piece = text.substr(open, close - open + 1);
    if (!key.empty()) {
      for (const auto& [name, value] : pairs) {
        if (name == key) {
          piece = value;
          break;
        }
      }
    }
    if (!append_bounded(out, piece)) return out;
    pos = close + 1;
  }
  return out;
}

core::Region detect_format_region() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> value = platform::env_var(name);
    if (!value || value->empty()) continue;
    return core::region_from_locale_name(*value);
  }
  return core::Region::EnUS;
}

std::string_view theme_mode_name(const UiState& state) {
  return state.system_theme ? "system" : (state.dark ? "dark" : "light");
}

float interface_zoom_factor(const UiState& state) {
  const std::uint16_t p =
      state.interface_scale < 75 ? 75 : (state.interface_scale > 200 ? 200 : state.interface_scale);
  return static_cast<float>(p) / 100.0f;
}

}  // namespace tabloom::gui
