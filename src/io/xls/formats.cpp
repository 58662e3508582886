// FONT and XF records, parent-style inheritance, colours and styles.
#include "io/xls/formats.h"

#include <algorithm>

#include "core/unicode.h"
#include "io/xlsx/internal/colors.h"
#include "io/xlsx/internal/num_formats.h"

namespace tabloom::io::xls {

namespace {


// Parses FONT and XF records into raw structs and ends by turning each XF into a style id of the
// workbook's table. The structs keep font, parent and colour references as plain indexes, so
// fonts, custom palette and parent formats need not be known while a record is being read. Parents
// are filled in over the whole XF list, because a parent is found by its position there. Only
// after that should xf_style_id run, since it looks at one XF and never at its parent. Colour
// indexes become real colours in that last step.
model::Color color_of(std::uint16_t index, const std::optional<Palette>& palette) {
  const auto rgb = xls_color(index, palette);
  return rgb ? model::Color::from_rgb_value(*rgb) : model::Color::automatic();
}

// 0 to 90 pass through as upward angles, and 91 to 180 become downward ones, so 135 gives 90 - 135
// = -45. 255 is a special marker kept as it is, and 181 to 254 fall back to no rotation.
std::int16_t rotation_from_biff(std::uint8_t r) {
  if (r <= 90) return r;
  if (r <= 180) return static_cast<std::int16_t>(90 - r);
  if (r == 255) return 255;
  return 0;
}

// The position in the table is the file's pattern code, so the order must not change. The code
// comes from a 6-bit field and can reach 63, while the table ends at 18; anything above reads as
// no pattern.
model::PatternType pattern_from_biff(std::uint8_t p) {
  using P = model::PatternType;
  static constexpr P kPatterns[] = {P::None,          P::Solid,          P::Gray50,       P::Gray75,
                                    P::Gray25,        P::DarkHorizontal, P::DarkVertical, P::DarkDown,
                                    P::DarkUp,        P::DarkGrid,       P::DarkTrellis,  P::LightHorizontal,
                                    P::LightVertical, P::LightDown,      P::LightUp,      P::LightGrid,
                                    P::LightTrellis,  P::Gray125,        P::Gray0625};
  return p < std::size(kPatterns) ? kPatterns[p] : P::None;
}

}  // namespace

// The BIFF8 default colour table is the 64-entry indexed palette that
// OOXML styles inherited from it: eight fixed colours, then the 56 of
// indexes 8 to 63.
const Palette& default_palette() {
  // Built once on first use and then shared. Slot 0 holds the colour of index 8, so the source
  // table must have at least 64 entries for the copy.
  static const Palette palette = [] {
    Palette p{};
    const std::vector<std::uint32_t>& table = xlsx::default_indexed_colors();
    std::copy(table.begin() + 8, table.begin() + 64, p.begin());
    return p;
  }();
  return palette;
}

std::optional<std::uint32_t> xls_color(std::uint16_t index, const std::optional<Palette>& palette) {
  // Indexes above 63 have no RGB value here; color_of turns the empty result into the automatic
  // colour.
  if (index > 63) return std::nullopt;
  // The first eight colours are fixed: a custom palette cannot replace them.
  if (index < 8) return xlsx::default_indexed_colors()[index];
  // The palette starts at index 8, so index 8 reads slot 0 and index 63 reads slot 55, the last
  // one.
  if (palette) return (*palette)[index - 8u];
  return xlsx::default_indexed_colors()[index];
}

// Looked up by position, as with the patterns. Callers pass 4-bit values, so 14 and 15 can arrive
// although the table ends at 13; they give no border.
model::BorderStyle border_style_from_biff(std::uint8_t style) {
  using B = model::BorderStyle;
  static constexpr B kStyles[] = {B::None,         B::Thin,          B::Medium,     B::Dashed,
                                  B::Dotted,       B::Thick,         B::Double,     B::Hair,
                                  B::MediumDashed, B::DashDot,       B::MediumDashDot, B::DashDotDot,
                                  B::MediumDashDotDot, B::SlantDashDot};
  return style < std::size(kStyles) ? kStyles[style] : B::None;
}

// Reads the fixed fields in record order, then the name. `long_name` is only ever set, never
// cleared, so one flag can collect the answer over many fonts.
XlsxResult<XlsFont> read_font_record(RecordCursor& cursor, ImportBudget& budget, bool& long_name) {
  std::uint16_t height = 0, color = 0, weight = 0, script = 0;
  std::uint8_t flags = 0, underline = 0, family = 0, charset = 0, ignored = 0;
  YXO_XLSX_TRY(read_into(cursor.read_u16(), height));
  YXO_XLSX_TRY(read_into(cursor.read_u8(), flags));
  YXO_XLSX_TRY(read_into(cursor.read_u8(), ignored));
  YXO_XLSX_TRY(read_into(cursor.read_u16(), color));
  YXO_XLSX_TRY(read_into(cursor.read_u16(), weight));
  YXO_XLSX_TRY(read_into(cursor.read_u16(), script));
  YXO_XLSX_TRY(read_into(cursor.read_u8(), underline));
  YXO_XLSX_TRY(read_into(cursor.read_u8(), family));
  YXO_XLSX_TRY(read_into(cursor.read_u8(), charset));
  YXO_XLSX_TRY(read_into(cursor.read_u8(), ignored));
  auto name = read_short_string(cursor);
  if (!name.ok()) return std::move(name).take_error();
  // The budget is charged by the byte size of the decoded name, while the length limit below
  // counts UTF-16 units.
  YXO_XLSX_TRY(budget.charge_text(name->size()));
  if (core::utf16_length(*name) > 31) long_name = true;

  XlsFont out;
  model::Font& f = out.font;
  // Height is in twentieths of a point: 220 gives 11. Zero keeps the default size of model::Font,
  // and extreme values are clamped, so 10 gives 1 rather than 0.5.
  if (height != 0) f.size = std::clamp(static_cast<float>(height) / 20.0f, 1.0f, 409.55f);
  f.bold = weight > 699;
  f.italic = (flags & 0x02) != 0;
  f.strike = (flags & 0x08) != 0;
  f.vert = script == 1 ? model::VertAlign::Superscript
           : script == 2 ? model::VertAlign::Subscript
                         : model::VertAlign::Baseline;
  switch (underline) {
    case 1: f.underline = model::Underline::Single; break;
    case 2: f.underline = model::Underline::Double; break;
    case 0x21: f.underline = model::Underline::SingleAccounting; break;
    case 0x22: f.underline = model::Underline::DoubleAccounting; break;
    default: f.underline = model::Underline::None; break;
  }
  f.family = family;
  f.charset = charset;
  // An empty name leaves the default font name in place.
  if (!name->empty()) f.name = std::move(*name);
  out.color_index = color;
  return out;
}

// Reads every field first and unpacks the bits afterwards, so a short record fails before any
// XlsXf is built.
XlsxResult<XlsXf> read_xf_record(RecordCursor& cursor) {
  std::uint16_t font = 0, format = 0, prot = 0, pattern_colors = 0;
  std::uint8_t align = 0, rotation = 0, indent = 0, used = 0;
  std::uint32_t border1 = 0, border2 = 0;
  YXO_XLSX_TRY(read_into(cursor.read_u16(), font));
  YXO_XLSX_TRY(read_into(cursor.read_u16(), format));
  YXO_XLSX_TRY(read_into(cursor.read_u16(), prot));
  YXO_XLSX_TRY(read_into(cursor.read_u8(), align));
  YXO_XLSX_TRY(read_into(cursor.read_u8(), rotation));
  YXO_XLSX_TRY(read_into(cursor.read_u8(), indent));
  YXO_XLSX_TRY(read_into(cursor.read_u8(), used));
  YXO_XLSX_TRY(read_into(cursor.read_u32(), border1));
  YXO_XLSX_TRY(read_into(cursor.read_u32(), border2));
  YXO_XLSX_TRY(read_into(cursor.read_u16(), pattern_colors));

  XlsXf xf;
  xf.font_index = font;
  xf.format_id = format;
  xf.locked = (prot & 0x1) != 0;
  xf.hidden = (prot & 0x2) != 0;
  xf.style_xf = (prot & 0x4) != 0;
  // The low four bits hold flags and the upper twelve the parent index. 0xFFF5 gives locked, style
  // XF and parent 0xFFF, which means no parent.
  xf.parent = static_cast<std::uint16_t>(prot >> 4);
  // The two lowest bits are dropped, which lines the flags up with the bit numbers documented on
  // the field: 0x08 becomes 0x02, the font bit.
  xf.used = static_cast<std::uint8_t>(used >> 2);
  xf.align.h = static_cast<model::HAlign>(align & 0x7);
  xf.align.wrap = (align & 0x8) != 0;
  const std::uint8_t v = (align >> 4) & 0x7;
  // Three bits can hold 5 to 7, which have no matching alignment and read as bottom.
  xf.align.v = v <= 4 ? static_cast<model::VAlign>(v) : model::VAlign::Bottom;
  xf.align.rotation = rotation_from_biff(rotation);
  xf.align.indent = indent & 0xF;
  xf.align.shrink = (indent & 0x10) != 0;
  xf.borders.left.style = border_style_from_biff(border1 & 0xF);
  xf.borders.right.style = border_style_from_biff((border1 >> 4) & 0xF);
  xf.borders.top.style = border_style_from_biff((border1 >> 8) & 0xF);
  xf.borders.bottom.style = border_style_from_biff((border1 >> 12) & 0xF);
  // The file stores one style for both diagonals; two flag bits in the other border word say which
  // are drawn. With neither flag set the style is dropped.
  const model::BorderStyle diagonal = border_style_from_biff((border2 >> 21) & 0xF);
  if (border1 & 0x40000000u) xf.borders.diag_down.style = diagonal;
  if (border1 & 0x80000000u) xf.borders.diag_up.style = diagonal;
  xf.fill.pattern = pattern_from_biff(static_cast<std::uint8_t>((border2 >> 26) & 0x3F));
  // Seven colour indexes of seven bits each, spread over three words. The order must match the
  // slot order that inherit_parent_xf and xf_style_id rely on.
  xf.colors = {static_cast<std::uint8_t>((border1 >> 16) & 0x7F), static_cast<std::uint8_t>((border1 >> 23) & 0x7F),
               static_cast<std::uint8_t>(border2 & 0x7F),         static_cast<std::uint8_t>((border2 >> 7) & 0x7F),
               static_cast<std::uint8_t>((border2 >> 14) & 0x7F), static_cast<std::uint8_t>(pattern_colors & 0x7F),
               static_cast<std::uint8_t>((pattern_colors >> 7) & 0x7F)};
  return xf;
}

// Goes up one level only: a style XF is returned unchanged, as is a cell XF without a parent. A
// clear bit in `used` means that group of attributes comes from the parent.
XlsXf inherit_parent_xf(const std::vector<XlsXf>& xfs, const XlsXf& xf, bool& missing) {
  if (xf.style_xf || xf.parent == 0xFFF) return xf;
  if (xf.parent >= xfs.size() || !xfs[xf.parent].style_xf) {
    missing = true;
    return xf;
  }
  const XlsXf& p = xfs[xf.parent];
  XlsXf out = xf;
  if (!(xf.used & 0x01)) out.format_id = p.format_id;
  if (!(xf.used & 0x02)) out.font_index = p.font_index;
  if (!(xf.used & 0x04)) out.align = p.align;
  if (!(xf.used & 0x08)) {
    out.borders = p.borders;
    // Border colours live apart from the border styles, so slots 0 to 4 have to move with them;
    // slots 5 and 6 follow the fill below.
    std::copy(p.colors.begin(), p.colors.begin() + 5, out.colors.begin());
  }
  if (!(xf.used & 0x10)) {
    out.fill = p.fill;
    out.colors[5] = p.colors[5];
    out.colors[6] = p.colors[6];
  }
  if (!(xf.used & 0x20)) {
    out.locked = p.locked;
    out.hidden = p.hidden;
  }
  return out;
}

// Looks parents up in the untouched input and writes to a new vector, so the result does not
// depend on XF order and each XF keeps its index. However many parents are missing, one warning is
// given.
std::vector<XlsXf> resolve_xf_parents(const std::vector<XlsXf>& xfs, ImportWarnings& warnings) {
  std::vector<XlsXf> out;
  out.reserve(xfs.size());
  bool missing = false;
  for (const XlsXf& xf : xfs) out.push_back(inherit_parent_xf(xfs, xf, missing));
  if (missing)
    warnings.push_str(
        "Some .xls cell formats referenced a missing or non-style parent XF; their direct formatting was kept.");
  return out;
}

model::StyleId xf_style_id(const XlsXf& xf, const std::map<std::uint16_t, std::string>& formats,
                           const std::vector<std::optional<XlsFont>>& fonts, const std::optional<Palette>& palette,
                           model::StyleTable& table) {
  model::Style style;
  // A format defined in the file wins over the built-in one with the same id. If neither exists,
  // the default number format stays.
  if (auto it = formats.find(xf.format_id); it != formats.end()) {
    style.num_fmt = model::NumFmt(it->second);
  } else if (auto code = xlsx::builtin_num_fmt_code(xf.format_id)) {
    style.num_fmt = model::NumFmt(*code);
  }
  style.borders = xf.borders;
  model::BorderLine* edges[] = {&style.borders.left, &style.borders.right, &style.borders.top,
                                &style.borders.bottom, &style.borders.diag_down, &style.borders.diag_up};
  // Both diagonals share colour slot 4.
  static constexpr std::size_t kEdgeColor[] = {0, 1, 2, 3, 4, 4};
  for (std::size_t i = 0; i < 6; ++i) {
    // An edge without a line gets the automatic colour, so a leftover index in the record does not
    // reach the style.
    edges[i]->color = edges[i]->is_none() ? model::Color::automatic() : color_of(xf.colors[kEdgeColor[i]], palette);
  }
  style.fill = xf.fill;
  if (xf.fill.pattern != model::PatternType::None) {
    style.fill.fg = color_of(xf.colors[5], palette);
    style.fill.bg = color_of(xf.colors[6], palette);
  }
  // An index past the end or an empty slot leaves the default font.
  if (xf.font_index < fonts.size() && fonts[xf.font_index]) {
    style.font = fonts[xf.font_index]->font;
    style.font.color = color_of(fonts[xf.font_index]->color_index, palette);
  }
  style.align = xf.align;
  style.protection.locked = xf.locked;
  style.protection.hidden = xf.hidden;
  // The default style is answered with id 0 directly and is not interned.
  if (style == model::Style::shared_default()) return 0;
  return table.intern(std::move(style));
}

}  // namespace tabloom::io::xls
