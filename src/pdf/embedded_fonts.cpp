// Embedded TrueType fonts: the codes pages use, and at the end the subset
// of the used glyphs (HarfBuzz's subsetter), their widths, the code-to-glyph
// map and the ToUnicode CMap.
#include "pdf/internal/embedded_fonts.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/unicode.h"
#include "pdf/internal/append.h"

namespace tabloom::pdf::internal {

// Collects the glyphs that pages draw with each TrueType font and builds the pieces a PDF needs to
// embed it. font_index opens a font program and numbers it, code then hands out a code for each
// glyph and text pair, and parts is called last, because it covers only the codes given out before
// it. A code is a position in the font's codes list plus one, and the widths, glyph map and text
// map are all written in that order, so entries must not be moved or removed. The deleters let
// unique_ptr release the HarfBuzz objects.
struct HbBlobDeleter {
  void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct HbFaceDeleter {
  void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct HbFontDeleter {
  void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};
using BlobPtr = std::unique_ptr<hb_blob_t, HbBlobDeleter>;
using FacePtr = std::unique_ptr<hb_face_t, HbFaceDeleter>;
using FontPtr = std::unique_ptr<hb_font_t, HbFontDeleter>;

namespace {

// HarfBuzz returns an empty blob for a table the face lacks, so the length tells the two cases
// apart. BlobPtr drops the reference taken here.
bool has_table(hb_face_t* face, hb_tag_t tag) {
  const BlobPtr table(hb_face_reference_table(face, tag));
  return hb_blob_get_length(table.get()) > 0;
}

// Writes the highest digit first and pads with zeros: 0x41 with 4 digits gives 0041. Bits above
// the requested digits are dropped.
void append_hex(std::string& out, unsigned v, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

// Writes UTF-16 code units, since ToUnicode text is given in that form. The loop relies on
// decode_utf8 to move pos forward.
void append_utf16_hex(std::string& out, std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = core::decode_utf8(utf8, pos);
    if (cp >= 0x10000) {
      // Characters above U+FFFF become a surrogate pair. For U+1F600, v is 0xF600, its upper bits
      // 0x3D give D83D and its lower ten bits 0x200 give DE00.
      const char32_t v = cp - 0x10000;
      append_hex(out, 0xD800 + (v >> 10), 4);
      append_hex(out, 0xDC00 + (v & 0x3FF), 4);
    } else {
      append_hex(out, cp, 4);
    }
  }
}

void append_int(std::string& out, long long v) {
  if (v < 0) {
    out += '-';
    v = -v;
  }
  append_uint(out, static_cast<std::uint64_t>(v));
}

// A PostScript name of printable ASCII without delimiters, at most 63 bytes.
std::string clean_name(std::string_view name) {
  std::string out;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (ok) out += c;
    // 56 characters plus the six tag letters and the plus sign that parts puts in front make the
    // 63 bytes.
    if (out.size() == 56) break;
  }
  return out.empty() ? std::string("Font") : out;
}

std::string postscript_name(hb_face_t* face) {
  char buf[128];
  unsigned len = sizeof buf;
  const unsigned got = hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &len, buf);
  if (got == 0 || len == 0) {
    // The call above overwrote len with the length it wrote, so the buffer size must be set again
    // before the family name is tried.
    len = sizeof buf;
    // With neither name present the length is zero, and clean_name then supplies its default.
    if (hb_ot_name_get_utf8(face, HB_OT_NAME_ID_FONT_FAMILY, HB_LANGUAGE_INVALID, &len, buf) == 0) len = 0;
  }
  return clean_name(std::string_view(buf, len));
}

// Six capital letters from the font's number and the glyphs it uses.
std::string subset_tag(std::uint32_t font, const std::vector<std::uint32_t>& glyphs) {
  // The hash depends on the order of the glyphs. parts passes them sorted and without duplicates,
  // so the tag does not change with the order in which pages used them. The multiplication wraps,
  // which is defined for unsigned values.
  std::uint64_t h = 1469598103934665603ull ^ font;
  for (std::uint32_t g : glyphs) h = (h ^ g) * 1099511628211ull;
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    // Takes base-26 digits from the low end of the hash, one letter each.
    tag += static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return tag;
}

}  // namespace

struct EmbeddedFonts::Font {
  // Holds the font file in memory for as long as the blob, which points into these bytes without
  // copying them. Members are destroyed in reverse order, so the HarfBuzz objects go first.
  std::shared_ptr<const FontProgram> program;
  BlobPtr blob;
  FacePtr face;
  FontPtr font;
  unsigned upem = 1000;
  struct Code {
    std::uint32_t glyph;
    std::string text;
    float advance;  // 1/1000 em
  };
  std::vector<Code> codes;  // code n + 1 (code 0 is the missing glyph, never used)
  // Keyed by the glyph number's bytes followed by the text, so one glyph standing for two
  // different texts gets two codes.
  std::unordered_map<std::string, std::uint16_t> by_key;
  // The earliest code of each glyph, which code falls back on once the font is full.
  std::unordered_map<std::uint32_t, std::uint16_t> first_of_glyph;
};

// The constructor and destructor are defined here because destroying a unique_ptr to Font needs
// the complete type, which the header only declares.
EmbeddedFonts::EmbeddedFonts() = default;
EmbeddedFonts::~EmbeddedFonts() = default;

// Programs are recognised by the address of their bytes and the face index, not by content: two
// programs sharing one byte string get the same number, while equal bytes in separate strings are
// embedded twice. Refusals are remembered too, so a bad font is not opened again.
std::optional<std::uint32_t> EmbeddedFonts::font_index(const std::shared_ptr<const FontProgram>& program) {
  if (!program || !program->bytes) return std::nullopt;
  const auto key = std::make_pair(program->bytes.get(), program->face_index);
  if (auto it = by_program_.find(key); it != by_program_.end()) {
    if (it->second == UINT32_MAX) return std::nullopt;
    return it->second;
  }
  by_program_[key] = UINT32_MAX;  // refused unless it reads below
  const std::string& bytes = *program->bytes;
  // The upper limit also guarantees that the size fits the unsigned length HarfBuzz takes below.
  if (bytes.empty() || bytes.size() > kMaxFontProgramBytes) return std::nullopt;
  auto f = std::make_unique<Font>();
  f->program = program;
  f->blob.reset(hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                               nullptr));
  // Data that HarfBuzz cannot read as a font has no faces, so this refuses it as well as an index
  // past the last face.
  if (program->face_index >= hb_face_count(f->blob.get())) return std::nullopt;
  f->face.reset(hb_face_create(f->blob.get(), program->face_index));
  // Only TrueType outlines go into a CIDFontType2 font.
  if (!has_table(f->face.get(), HB_TAG('g', 'l', 'y', 'f')) || !has_table(f->face.get(), HB_TAG('l', 'o', 'c', 'a')))
    return std::nullopt;
  // The lower bound keeps the later divisions by upem away from zero.
  f->upem = std::max(hb_face_get_upem(f->face.get()), 16u);
  f->font.reset(hb_font_create(f->face.get()));
  // With the scale equal to upem, HarfBuzz reports positions in font units, which code and parts
  // convert with 1000 / upem.
  hb_font_set_scale(f->font.get(), static_cast<int>(f->upem), static_cast<int>(f->upem));
  const auto index = static_cast<std::uint32_t>(fonts_.size());
  fonts_.push_back(std::move(f));
  // The refusal mark is replaced only now, after every check has passed and the font has its place
  // in fonts_.
  by_program_[key] = index;
  return index;
}

namespace {

// A mark glyph: of the mark class where the face classes its glyphs, else
// standing for nonspacing marks alone.
bool is_mark(hb_face_t* face, std::uint32_t glyph, std::string_view text) {
  // The face's own classes decide alone when they exist, even if the text consists of combining
  // characters.
  if (hb_ot_layout_has_glyph_classes(face)) return hb_ot_layout_get_glyph_class(face, glyph) == HB_OT_LAYOUT_GLYPH_CLASS_MARK;
  // Without this, empty text would pass the loop below and count as a mark.
  if (text.empty()) return false;
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
  for (std::size_t at = 0; at < text.size();) {
    const hb_unicode_general_category_t gc = hb_unicode_general_category(uf, core::decode_utf8(text, at));
    if (gc != HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK && gc != HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK) return false;
  }
  return true;
}

}  // namespace

// A known pair returns its existing code, a new pair is appended, and a full font falls back on a
// code the glyph already has. In each successful case advance is set to the width stored with the
// returned code, so the caller's positions agree with the /W array up to rounding.
std::optional<std::uint16_t> EmbeddedFonts::code(std::uint32_t font, std::uint32_t glyph, std::string_view text,
                                                 float& advance) {
  if (font >= fonts_.size()) return std::nullopt;
  Font& f = *fonts_[font];
  // Must happen before the key is built, so that glyph numbers outside the face share the codes of
  // glyph 0.
  if (glyph >= hb_face_get_glyph_count(f.face.get())) glyph = 0;
  // The number takes a fixed four bytes, so where the text begins is never ambiguous.
  std::string key(reinterpret_cast<const char*>(&glyph), sizeof glyph);
  key.append(text);
  if (auto it = f.by_key.find(key); it != f.by_key.end()) {
    advance = f.codes[it->second - 1].advance;
    return it->second;
  }
  // The limit keeps codes within 16 bits. The code reused here draws the right shape but carries
  // the text of the glyph's first use.
  if (f.codes.size() >= kMaxCodesPerFont) {
    auto it = f.first_of_glyph.find(glyph);
    if (it == f.first_of_glyph.end()) return std::nullopt;
    advance = f.codes[it->second - 1].advance;
    return it->second;
  }
  const float units = static_cast<float>(hb_font_get_glyph_h_advance(f.font.get(), glyph));
  // A mark advances nothing, as the shaper places it over its letter: the
  // page's text then has no gap or overlap where it stands.
  advance = is_mark(f.face.get(), glyph, text) ? 0.0f : units * 1000.0f / static_cast<float>(f.upem);
  f.codes.push_back(Font::Code{glyph, std::string(text), advance});
  // Taken after the push, so the first code is 1.
  const auto code = static_cast<std::uint16_t>(f.codes.size());
  f.by_key.emplace(std::move(key), code);
  // emplace leaves an existing entry alone, so the first code stays on record.
  f.first_of_glyph.emplace(glyph, code);
  return code;
}

std::optional<FontParts> EmbeddedFonts::parts(std::uint32_t font) const {
  if (font >= fonts_.size()) return std::nullopt;
  const Font& f = *fonts_[font];
  std::vector<std::uint32_t> glyphs;
  for (const Font::Code& c : f.codes) glyphs.push_back(c.glyph);
  std::sort(glyphs.begin(), glyphs.end());
  // Several codes can share a glyph, and unique removes only neighbours, hence the sort before it.
  glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());

  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (input == nullptr) return std::nullopt;
  hb_set_t* keep = hb_subset_input_glyph_set(input);
  // Glyph 0 is kept even when no code uses it, as the fallback for codes without a mapped glyph.
  hb_set_add(keep, 0);
  for (std::uint32_t g : glyphs) hb_set_add(keep, g);
  // The subset is chosen by glyph number alone, so no characters are requested.
  hb_set_clear(hb_subset_input_unicode_set(input));
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
  // Pages place every glyph themselves: the layout tables are not needed.
  hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                       HB_TAG('k', 'e', 'r', 'n'), HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'),
                       HB_TAG('M', 'A', 'T', 'H'), HB_TAG('m', 'o', 'r', 'x'), HB_TAG('D', 'S', 'I', 'G'),
                       HB_TAG('h', 'd', 'm', 'x'), HB_TAG('L', 'T', 'S', 'H'), HB_TAG('V', 'D', 'M', 'X')})
    hb_set_add(drop, tag);
  hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(f.face.get(), input);
  hb_subset_input_destroy(input);
  if (plan == nullptr) return std::nullopt;
  // The mapping belongs to the plan, so it must be read before the plan is destroyed.
  const hb_map_t* old_to_new = hb_subset_plan_old_to_new_glyph_mapping(plan);
  FontParts out;
  // Two zero bytes for each code from 0 up, so code 0 points at glyph 0 without being set.
  out.code_to_glyph.assign(2 * (f.codes.size() + 1), '\0');
  for (std::size_t i = 0; i < f.codes.size(); ++i) {
    const hb_codepoint_t mapped = hb_map_get(old_to_new, f.codes[i].glyph);
    const unsigned g = mapped == HB_MAP_VALUE_INVALID ? 0 : mapped;
    // High byte first: if code 3 maps to glyph 300, bytes 6 and 7 become 01 and 2C.
    out.code_to_glyph[2 * (i + 1)] = static_cast<char>(g >> 8);
    out.code_to_glyph[2 * (i + 1) + 1] = static_cast<char>(g & 0xFF);
  }
  const FacePtr subset(hb_subset_plan_execute_or_fail(plan));
  hb_subset_plan_destroy(plan);
  if (!subset) return std::nullopt;
  const BlobPtr blob(hb_face_reference_blob(subset.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob.get(), &length);
  if (data == nullptr || length == 0 || length > kMaxFontSubsetBytes) return std::nullopt;
  out.subset.assign(data, length);
  out.base_font = subset_tag(font, glyphs) + "+" + postscript_name(f.face.get());

  // Widths: runs of consecutive codes.
  out.widths = "[1 [";
  for (std::size_t i = 0; i < f.codes.size(); ++i) {
    if (i > 0) out.widths += ' ';
    append_int(out.widths, std::lround(f.codes[i].advance));
  }
  out.widths += "]]";

  out.to_unicode =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::size_t> with_text;
  for (std::size_t i = 0; i < f.codes.size(); ++i) {
    if (!f.codes[i].text.empty()) with_text.push_back(i);
  }
  // A bfchar block may hold at most 100 entries, so 250 codes are written as blocks of 100, 100
  // and 50. Codes without text get no entry.
  for (std::size_t start = 0; start < with_text.size(); start += 100) {
    const std::size_t n = std::min<std::size_t>(100, with_text.size() - start);
    append_uint(out.to_unicode, n);
    out.to_unicode += " beginbfchar\n";
    for (std::size_t k = start; k < start + n; ++k) {
      const std::size_t i = with_text[k];
      out.to_unicode += '<';
      append_hex(out.to_unicode, static_cast<unsigned>(i + 1), 4);
      out.to_unicode += "> <";
      append_utf16_hex(out.to_unicode, f.codes[i].text);
      out.to_unicode += ">\n";
    }
    out.to_unicode += "endbfchar\n";
  }
  out.to_unicode += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

  const float scale = 1000.0f / static_cast<float>(f.upem);
  auto em = [&](hb_position_t v) { return static_cast<int>(std::lround(static_cast<float>(v) * scale)); };
  hb_font_extents_t extents{};
  hb_font_get_h_extents(f.font.get(), &extents);
  out.ascent = em(extents.ascender);
  out.descent = em(extents.descender);
  hb_position_t cap = 0;
  // A face that gives no cap height uses its ascent instead.
  out.cap_height = hb_ot_metrics_get_position(f.font.get(), HB_OT_METRICS_TAG_CAP_HEIGHT, &cap) ? em(cap) : out.ascent;
  // The box of the glyphs used, from their extents.
  bool any = false;
  for (std::uint32_t g : glyphs) {
    hb_glyph_extents_t e{};
    if (!hb_font_get_glyph_extents(f.font.get(), g, &e)) continue;
    // HarfBuzz measures height downwards from the top, so it is normally negative and y0 is the
    // bottom edge. At 2048 units per em, a top of 1466 and a height of -1466 give y1 = 716 and y0
    // = 0.
    const int x0 = em(e.x_bearing), y1 = em(e.y_bearing), x1 = em(e.x_bearing + e.width), y0 = em(e.y_bearing + e.height);
    // The first box is copied rather than merged, since merging with the initial zeros would
    // stretch the result to the origin.
    if (!any) {
      out.bbox[0] = x0, out.bbox[1] = y0, out.bbox[2] = x1, out.bbox[3] = y1;
      any = true;
    } else {
      out.bbox[0] = std::min(out.bbox[0], x0), out.bbox[1] = std::min(out.bbox[1], y0);
      out.bbox[2] = std::max(out.bbox[2], x1), out.bbox[3] = std::max(out.bbox[3], y1);
    }
  }
  // With no glyph extents at all, the box is one em wide and runs from descent to ascent.
  if (!any) out.bbox[1] = out.descent, out.bbox[2] = 1000, out.bbox[3] = out.ascent;
  const float slant = hb_style_get_value(f.font.get(), HB_STYLE_TAG_SLANT_ANGLE);
  out.italic_angle = static_cast<int>(std::lround(slant));
  return out;
}

}  // namespace tabloom::pdf::internal
