// Finding, removing and merging VML shapes by text search.
#include "io/xlsx/preserve/internal/vml.h"

#include <algorithm>
#include <limits>

#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// Treats VML as plain text and works by substring search, so bytes outside the edited spots pass
// through unchanged. vml_shape_ranges supplies the spans that both the note removal and the merge
// walk. The merge also collects the shape numbers of the kept drawing, picks the id block above
// the largest, and splices the renumbered written shapes in before the closing root tag. No state
// is held between calls.
constexpr std::string_view kShapeStart = "<v:shape";
constexpr std::string_view kShapeEnd = "</v:shape>";
constexpr std::string_view kShapeIdPrefix = "_x0000_s";
constexpr std::string_view kNoteMarker = "ObjectType=\"Note\"";

bool is_vml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A byte offset that does not split a UTF-8 sequence.
bool on_char_boundary(std::string_view text, std::size_t at) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so the mask tells them from a first byte. The
  // size test comes first because the end of the text counts as a boundary but cannot be indexed.
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

// The ranges are ascending and do not overlap, because each search resumes at the end of the last
// shape; callers rely on this to copy the text in between. An unterminated shape ends the scan,
// and the shapes found before it are still returned.
std::vector<VmlShapeRange> vml_shape_ranges(std::string_view text) {
  std::vector<VmlShapeRange> ranges;
  std::size_t p = 0;
  while (true) {
    const std::size_t start = text.find(kShapeStart, p);
    if (start == std::string_view::npos) break;
    const std::size_t after = start + kShapeStart.size();
    // The prefix also matches longer element names: "<v:shapetype" has a "t" here and is skipped.
    if (after < text.size() && !is_vml_space(text[after]) && text[after] != '>' && text[after] != '/') {
      p = after;
      continue;
    }
    const std::size_t gt = text.find('>', start);
    if (gt == std::string_view::npos) break;
    std::size_t end = 0;
    if (text[gt - 1] == '/') {
      end = gt + 1;
    } else {
      const std::size_t close = text.find(kShapeEnd, gt);
      if (close == std::string_view::npos) break;
      end = close + kShapeEnd.size();
    }
    ranges.emplace_back(start, end);
    p = end;
  }
  return ranges;
}

std::string remove_note_shapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (const auto& [start, end] : vml_shape_ranges(text)) {
    const bool boundaries = on_char_boundary(text, start) && on_char_boundary(text, end);
    const std::string_view shape = boundaries ? text.substr(start, end - start) : std::string_view();
    // A shape that stays does not move `copied`, so it goes out with the next stretch of text.
    if (shape.find(kNoteMarker) == std::string_view::npos) continue;
    out += text.substr(copied, start - copied);
    copied = end;
  }
  out += text.substr(copied);
  return out;
}

std::vector<std::uint32_t> vml_shape_numbers(std::string_view text) {
  std::vector<std::uint32_t> numbers;
  std::size_t p = 0;
  while ((p = text.find(kShapeIdPrefix, p)) != std::string_view::npos) {
    p += kShapeIdPrefix.size();
    std::size_t digits = 0;
    std::uint64_t value = 0;
    // Eighteen digits stay below 10^18, so the 64-bit value cannot overflow before the range
    // check.
    while (p + digits < text.size() && digits < 18 && text[p + digits] >= '0' && text[p + digits] <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(text[p + digits] - '0');
      ++digits;
    }
    if (digits > 0 && value <= std::numeric_limits<std::uint32_t>::max()) {
      numbers.push_back(static_cast<std::uint32_t>(value));
    }
  }
  return numbers;
}

std::string merge_vml_drawings(std::string_view kept, std::string_view written) {
  const std::size_t root_end = kept.rfind("</xml>");
  // With no closing root tag there is nowhere to insert, so the written drawing stands alone.
  if (root_end == std::string_view::npos) return std::string(written);
  const auto numbers = vml_shape_numbers(kept);
  const std::uint64_t largest = numbers.empty() ? 0 : *std::max_element(numbers.begin(), numbers.end());
  // Ids are grouped in blocks of 1024. With a largest number of 3000, 3000 / 1024 + 1 gives block
  // 3, whose base 3072 lies above every kept number.
  const std::uint64_t block = largest / 1024 + 1;

  std::string inserted;
  if (kept.find("id=\"_x0000_t202\"") == std::string_view::npos) {
    const std::size_t type_start = written.find("<v:shapetype");
    if (type_start != std::string_view::npos) {
      const std::size_t type_end = written.find("</v:shapetype>", type_start);
      if (type_end != std::string_view::npos) {
        inserted +=
            written.substr(type_start, type_end + std::string_view("</v:shapetype>").size() - type_start);
      }
    }
  }
  std::uint64_t index = 0;
  for (const auto& [start, end] : vml_shape_ranges(written)) {
    const std::string_view shape = written.substr(start, end - start);
    const std::size_t id_at = shape.find("id=\"_x0000_s");
    // Moves past `id=` to the opening quote. A missing id carries npos through to `close`, and the
    // shape is then inserted unchanged.
    const std::size_t open = id_at == std::string_view::npos ? id_at : id_at + 3;
    const std::size_t close = open == std::string_view::npos ? open : shape.find('"', open + 1);
    if (close == std::string_view::npos) {
      inserted += shape;
    } else {
      const std::uint64_t base = block > std::numeric_limits<std::uint64_t>::max() / 1024
                                     ? std::numeric_limits<std::uint64_t>::max()
                                     : block * 1024;
      // In block 3 the first written shape gets 3072 + 0 + 1 = 3073, so id="_x0000_s1025" becomes
      // id="_x0000_s3073".
      const std::uint64_t number = base > std::numeric_limits<std::uint64_t>::max() - index - 1
                                       ? std::numeric_limits<std::uint64_t>::max()
                                       : base + index + 1;
      inserted += shape.substr(0, open + 1);
      inserted += kShapeIdPrefix;
      package::push_decimal_u64(inserted, number);
      inserted += shape.substr(close);
    }
    ++index;
  }

  std::string prefix(kept.substr(0, root_end));
  // The new block must be listed in the id map as well: data="1" becomes data="1,3" for block 3.
  // Without an id map the prefix stays as it is.
  const std::size_t idmap = prefix.find("<o:idmap");
  if (idmap != std::string::npos) {
    const std::size_t data = prefix.find("data=\"", idmap);
    if (data != std::string::npos) {
      const std::size_t quote = prefix.find('"', data + 6);
      if (quote != std::string::npos) {
        std::string block_text = ",";
        package::push_decimal_u64(block_text, block);
        prefix.insert(quote, block_text);
      }
    }
  }
  std::string out = std::move(prefix);
  out += inserted;
  out += kept.substr(root_end);
  return out;
}

}  // namespace tabloom::io::xlsx
