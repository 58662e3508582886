// Font files for the toolkit's atlas: read once and shared, checked with
// the toolkit's own parser before the atlas sees them (a face it cannot
// parse stops the whole build), and their vertical measures.
#include <stb_truetype.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "gui/chrome/fonts/internal/font_registry.h"
#include "gui/internal/log.h"
#include "gui/shell/internal/fonts.h"
#include "view/font_choice.h"

namespace tabloom::gui {

namespace {

std::optional<std::uint32_t> font_u32_at(std::string_view bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// The parser trusts the file's offsets: the face's table directory, and
// every table it lists, must lie inside the bytes.
bool font_tables_inside(std::string_view bytes, std::uint32_t face) {
  const std::optional<std::uint32_t> tag = font_u32_at(bytes, 0);
  if (!tag) return false;
  std::size_t start = 0;
  if (*tag == 0x74746366) {  // "ttcf": a collection and the offset of each face
    const std::optional<std::uint32_t> count = font_u32_at(bytes, 8);
    if (!count || face >= *count) return false;
    const std::optional<std::uint32_t> at = font_u32_at(bytes, 12 + 4 * static_cast<std::size_t>(face));
    if (!at) return false;
    start = *at;
  } else if (face != 0) {
    return false;
  }
  const std::optional<std::uint32_t> head = font_u32_at(bytes, start + 4);
  if (!head) return false;
  const std::uint32_t tables = *head >> 16;
  if (tables == 0) return false;
  for (std::uint32_t i = 0; i < tables; ++i) {
    const std::size_t entry = start + 12 + 16 * static_cast<std::size_t>(i);
    const std::optional<std::uint32_t> offset = font_u32_at(bytes, entry + 8);
    const std::optional<std::uint32_t> length = font_u32_at(bytes, entry + 12);
    if (!offset || !length || std::uint64_t{*offset} + *length > bytes.size()) return false;
  }
  return true;
}

bool init_font_info(std::string_view bytes, std::uint32_t face, stbtt_fontinfo& info) {
  if (bytes.size() < 12 || face > static_cast<std::uint32_t>(INT_MAX) || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    return false;
  }
  if (!font_tables_inside(bytes, face)) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const int offset = stbtt_GetFontOffsetForIndex(data, static_cast<int>(face));
  return offset >= 0 && stbtt_InitFont(&info, data, offset) != 0;
}

// The file's bytes in one read of its size (a font file is read at start,
// before the first frame: a stream copied through a growing buffer costs
// several times as much); none when it cannot be read whole.
std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::uint64_t>(size) > view::kMaxFontFileBytes) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size) || in.gcount() != size) return std::nullopt;
  return bytes;
}

}  // namespace

bool is_readable_font(std::string_view bytes, std::uint32_t face) {
  stbtt_fontinfo info;
  return init_font_info(bytes, face, info);
}

std::optional<FontVerticalMetrics> font_vertical_metrics(std::string_view bytes, std::uint32_t face) {
  stbtt_fontinfo info;
  if (!init_font_info(bytes, face, info)) return std::nullopt;
  int ascender = 0, descender = 0, line_gap = 0;
  stbtt_GetFontVMetrics(&info, &ascender, &descender, &line_gap);
  // The parser gives the em's size only as a scale: 1 / units per em.
  const float per_unit = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
  if (!std::isfinite(per_unit) || !(per_unit > 0)) return std::nullopt;
  return vertical_metrics_from_units(ascender, descender, line_gap, static_cast<int>(std::lround(1.0f / per_unit)));
}

std::shared_ptr<const std::string> font_file_bytes(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const std::string>, std::less<>> read;
  const std::lock_guard lock(mutex);
  if (const auto found = read.find(path); found != read.end()) return found->second;
  std::optional<std::string> bytes = read_whole_file(path);
  if (!bytes) return nullptr;
  auto shared = std::make_shared<const std::string>(std::move(*bytes));
  read.emplace(path, shared);
  return shared;
}

std::optional<LoadedFontFile> load_first_readable_font(const std::vector<FontCandidate>& candidates) {
  for (const FontCandidate& c : candidates) {
    std::shared_ptr<const std::string> bytes = font_file_bytes(c.path);
    if (!bytes) continue;  // not there: the next one
    if (!is_readable_font(*bytes, c.face)) {
      log_record(LogLevel::Warn, "tabloom",
                 c.path + " (face " + std::to_string(c.face) + ") is not a font file the toolkit can read");
      continue;
    }
    return LoadedFontFile{c, std::move(bytes)};
  }
  return std::nullopt;
}

std::vector<std::string> drop_unreadable_fonts(FontDefinitions& defs) {
  std::vector<std::string> dropped;
  for (auto it = defs.data.begin(); it != defs.data.end();) {
    const bool readable = it->second.bytes != nullptr && is_readable_font(*it->second.bytes, it->second.index);
    if (readable) {
      ++it;
      continue;
    }
    log_record(LogLevel::Warn, "tabloom", "font " + it->first + " is left out: the toolkit cannot parse it");
    dropped.push_back(it->first);
    it = defs.data.erase(it);
  }
  if (dropped.empty()) return dropped;
  const auto gone = [&dropped](const std::string& name) {
    return std::find(dropped.begin(), dropped.end(), name) != dropped.end();
  };
  for (auto it = defs.families.begin(); it != defs.families.end();) {
    std::erase_if(it->second, gone);
    it = it->second.empty() ? defs.families.erase(it) : std::next(it);
  }
  std::erase_if(defs.proportional, gone);
  return dropped;
}

}  // namespace tabloom::gui
