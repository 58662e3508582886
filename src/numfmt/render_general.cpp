// Rendering of General sections and of text sections.
#include <algorithm>

#include "core/region.h"
#include "numfmt/internal/decimal.h"
#include "numfmt/internal/section_render.h"

namespace tabloom::numfmt {

namespace {

// The first "." becomes the region's decimal mark (nothing to do in en-US).
void append_localised(std::string& out, std::string_view text, core::Region region) {
  // With a comma as the mark, "1234.5" is written as "1234", "," and "5"; text without a "." goes
  // out unchanged in every region.
  const std::size_t dot = text.find('.');
  if (region == core::Region::EnUS || dot == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.append(text.substr(0, dot));
  out.append(encode_utf8(core::decimal_separator(region)).view());
  out.append(text.substr(dot + 1));
}

// Adds the UTF-16 length of `text` to `count`; false once it passes `limit`.
bool count_units(std::string_view text, std::size_t& count, std::size_t limit) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // UTF-8 continuation bytes (10xxxxxx) add nothing. A lead byte of 0xF0 or more starts a
    // four-byte sequence, which UTF-16 stores as a surrogate pair, hence 2: a two-byte "é" counts
    // 1, a four-byte emoji 2.
    if ((b & 0xC0) == 0x80) continue;
    count += b >= 0xF0 ? 2 : 1;
    if (count > limit) return false;
  }
  return true;
}

}  // namespace

void render_general_section(const FormatSection& section, double x, std::int32_t width, core::Region region,
                            SectionText& out) {
  out.reset();
  for (const FormatToken& t : section.tokens) {
    if (t.kind == TokenKind::Fill) {
      out.record_fill(t.ch);
    } else if (t.kind == TokenKind::General) {
      DigitText s;
      if (format_general_width_to(x, width, s)) {
        append_localised(out.text, s.view(), region);
      } else {
        // A value that does not fit becomes a run of "#" whose length is kept within 1 to 11:
        // width 0 gives one mark, width 40 gives eleven.
        out.text.append(static_cast<std::size_t>(std::clamp(width, 1, 11)), '#');
      }
    } else {
      t.append_literal_text(out.text);
    }
  }
}

void render_text(const FormatSection& section, std::string_view text, SectionText& out) {
  out.reset();
  for (const FormatToken& t : section.tokens) {
    if (t.kind == TokenKind::Fill) {
      out.record_fill(t.ch);
    } else if (t.kind == TokenKind::TextPlaceholder) {
      out.text.append(text);
    } else {
      t.append_literal_text(out.text);
    }
  }
}

// Builds the same text as render_text but gives up as soon as the running UTF-16 length passes
// `limit`; a length equal to `limit` still succeeds. Fill tokens add nothing to the count.
bool render_text_limited(const FormatSection& section, std::string_view text, std::size_t limit,
                         SectionText& out) {
  out.reset();
  std::size_t count = 0;
  for (const FormatToken& t : section.tokens) {
    if (t.kind == TokenKind::Fill) {
      out.record_fill(t.ch);
      continue;
    }
    // Only the part added by this token is measured, so earlier text is not counted twice.
    const std::size_t before = out.text.size();
    if (t.kind == TokenKind::TextPlaceholder) {
      out.text.append(text);
    } else {
      t.append_literal_text(out.text);
    }
    if (!count_units(std::string_view(out.text).substr(before), count, limit)) {
      // A refused rendering leaves no partial text or recorded fill behind.
      out.reset();
      return false;
    }
  }
  return true;
}

}  // namespace tabloom::numfmt
