// The workbook globals of the .xls reader: palette, number formats, names,
// link tables, fonts and cell formats with their parent styles and colours.
#include <gtest/gtest.h>

#include <algorithm>

#include "io/xls/globals.h"
#include "io/xls/xls_reader.h"
#include "model/workbook.h"
#include "xls_test_util.h"

namespace tabloom::io::xls {
namespace xls_globals_test {
namespace {

using namespace testing;

// These tests build a workbook globals stream from hand-made records, parse it with
// read_xls_globals and check the parsed tables next to the warnings raised. Small builders write
// the PALETTE, FONT and XF records, and globals() frames them and returns this pair. The cell
// format tests go further: parsed XFs first take what they lack from their parent style, then
// become ids in a model style table. That order matters, since the second step sees one XF at a
// time.
struct Globals {
  XlsGlobals g;
  ImportWarnings warnings;
};

// Frames the records with BOF and EOF and parses them. A failed parse is reported as a test
// failure but does not stop the test, which then goes on with empty globals.
Globals globals(const Bytes& records) {
  const Bytes stream = cat({testing::bof(5), records, testing::eof()});
  Globals out;
  ImportBudget budget;
  auto r = read_xls_globals(stream, budget, out.warnings);
  EXPECT_TRUE(r.ok()) << r.error().text;
  if (r.ok()) out.g = std::move(r).value();
  return out;
}

// Writes a count, then that many entries of red, green, blue and a zero byte, all of the same
// colour.
Bytes palette(std::uint32_t count, std::uint32_t first_rgb) {
  B b;
  b.u16(count);
  for (std::uint32_t i = 0; i < count; ++i) b.u8(first_rgb >> 16).u8(first_rgb >> 8).u8(first_rgb).u8(0);
  return rec(0x0092, b);
}

// The height is in twentieths of a point, so 200 gives 10.0. The byte after the underline is the
// font family, fixed at 2 here.
Bytes font(std::uint16_t height, std::uint16_t weight, std::string_view name, std::uint16_t color = 0x7FFF,
           std::uint8_t flags = 0, std::uint16_t script = 0, std::uint8_t underline = 0) {
  return rec(
      0x0031,
      B().u16(height).u8(flags).u8(0).u16(color).u16(weight).u16(script).u8(underline).u8(2).u8(0).u8(0).sstr(
          name));
}

// XF: font, format, protection word (bit 2 style, parent << 4), alignment
// bytes, used-attribute byte, borders, fill.
Bytes xf(std::uint16_t font_index, std::uint16_t format, std::uint16_t prot, std::uint8_t used = 0,
         std::uint32_t border1 = 0, std::uint32_t border2 = 0, std::uint16_t pattern_colors = 0,
         std::uint8_t align = 0x20, std::uint8_t rotation = 0) {
  // In border1 the low four bits are the left line style, bits 16 to 22 its colour and the top two
  // bits the diagonal directions. In border2 bits 21 to 24 are the diagonal style and bits 26 to
  // 31 the fill pattern. pattern_colors holds the foreground in its low seven bits and the
  // background in the next seven.
  return rec(0x00E0, B().u16(font_index)
                         .u16(format)
                         .u16(prot)
                         .u8(align)
                         .u8(rotation)
                         .u8(0)
                         .u8(used)
                         .u32(border1)
                         .u32(border2)
                         .u16(pattern_colors));
}

TEST(XlsGlobals, PaletteAndFormats) {
  // A palette of zero entries is valid and leaves the default colours, without a warning.
  Globals r = globals(palette(0, 0));
  ASSERT_TRUE(r.g.palette);
  EXPECT_EQ(*r.g.palette, default_palette());
  EXPECT_TRUE(r.warnings.empty());
  // The palette has 56 places, so 57 entries are refused as a whole; the second record still
  // applies and replaces just its two entries, leaving index 2 at its default.
  r = globals(cat({palette(57, 0x112233), palette(2, 0x445566)}));
  EXPECT_TRUE(r.warnings.contains("An invalid .xls custom color palette was ignored."));
  ASSERT_TRUE(r.g.palette);
  EXPECT_EQ((*r.g.palette)[1], 0x445566u);
  EXPECT_EQ((*r.g.palette)[2], default_palette()[2]);
  // 10 declared 16-bit characters, 7 bytes present: 3 characters.
  r = globals(cat({rec(0x041E, B().u16(164).u16(10).u8(1).u16('0').u16('.').u16('0').u8(0)),
                   rec(0x041E, B().u16(165).u16(10).u8(1).u16('#'))}));
  // The seventh byte is half a character and is dropped.
  EXPECT_EQ(r.g.number_formats[164], "0.0");
  EXPECT_EQ(r.g.number_formats[165], "#");
  // Both formats are cut short, yet they share one warning.
  EXPECT_EQ(r.warnings.size(), 1u);
}

TEST(XlsGlobals, NamesLinksAndFlags) {
  // Option bit 0x20 marks a built-in name, whose single character is a code: 6 stands for
  // Print_Area.
  Globals r = globals(cat({
      rec(0x0018, B().u16(0x20).u8(0).u8(1).u16(3).u16(0).u16(0).u32(0).u8(0).u8(0x06).u8(0x1E).u16(1)),
      rec(0x0018, B().u16(0).u8(0).u8(1).u16(50).u16(0).u16(2).u32(0).u8(0).ascii("n").u8(0x1E).u16(1)),
      rec(0x0017, B().u16(5).u16(0).u16(0).u16(0).u16(0).u16(1).u16(1).u16(0).u16(2).u16(2)),
      rec(0x0023, B().u16(0).u32(0).sstr("dropped")),
      rec(0x01AE, B().u16(0).u16(0x3A01)),
      rec(0x0023, B().u16(0).u32(0).sstr("ADDIN")),
      rec(0x0022, B().u16(1)),
      rec(0x000E, B().u16(0)),
  }));
  ASSERT_EQ(r.g.names.size(), 2u);
  EXPECT_EQ(r.g.names[0].name, "Print_Area");
  EXPECT_EQ(r.g.names[0].builtin_code, 6);
  // The record declares 50 formula bytes but holds 3; the length is cut to what is there, and the
  // name is still not flagged as skipped.
  EXPECT_EQ(r.g.names[1].formula.rgce.size(), 3u);
  EXPECT_TRUE(r.g.names[1].formula.extra.empty());
  EXPECT_EQ(r.g.names[1].sheet_index, 2);
  // Five links are declared, but the bytes hold three of 6 bytes each.
  EXPECT_EQ(r.g.links.sheet_links.size(), 3u);
  ASSERT_EQ(r.g.links.workbooks.size(), 1u);
  EXPECT_TRUE(r.g.links.workbooks[0].is_addin);
  // An external name belongs to the link table record before it. "dropped" comes before any such
  // record and has no owner, while "ADDIN" follows the add-in one.
  EXPECT_EQ(r.g.links.workbooks[0].external_names, std::vector<std::string>{"ADDIN"});
  EXPECT_TRUE(r.g.date1904);
  // The record stores full precision as 1, so its 0 turns precision as displayed on.
  EXPECT_TRUE(r.g.precision_as_displayed);
  EXPECT_EQ(r.g.links.skipped, (std::vector<bool>{false, false}));
  // A name whose own formula fails is flagged skipped.
  r = globals(
      rec(0x0018, B().u16(0).u8(0).u8(1).u16(2).u16(0).u16(0).u32(0).u8(0).ascii("x").u8(0x1C).u8(0x99)));
  // The formula is an error token with 0x99, which is no known error code. The name keeps its
  // place in the list and is only marked.
  EXPECT_EQ(r.g.links.skipped, std::vector<bool>{true});
}

TEST(XlsGlobals, FontsAndTheMissingFourthSlot) {
  // The format has no font index 4, so the fifth record lands at index 5 and slot 4 stays empty.
  Globals r = globals(cat({font(200, 400, "Arial"), font(0, 699, ""), font(1, 700, "B"),
                           font(20'000, 400, "C"), font(240, 400, "Italic", 10, 0x0A, 2, 0x22)}));
  ASSERT_EQ(r.g.fonts.size(), 6u);
  EXPECT_FALSE(r.g.fonts[4].has_value());
  EXPECT_EQ(r.g.fonts[0]->font.size, 10.0f);
  EXPECT_EQ(r.g.fonts[0]->font.name, "Arial");
  // A height of 0 and an empty name fall back to 11 points and Calibri; weight 699 is just below
  // the bold limit of 700.
  EXPECT_EQ(r.g.fonts[1]->font.size, 11.0f);
  EXPECT_EQ(r.g.fonts[1]->font.name, "Calibri");
  EXPECT_FALSE(r.g.fonts[1]->font.bold);
  // Sizes are held within 1 to 409.55 points: a height of 1 would be 0.05 and 20,000 would be
  // 1000.
  EXPECT_EQ(r.g.fonts[2]->font.size, 1.0f);
  EXPECT_TRUE(r.g.fonts[2]->font.bold);
  EXPECT_EQ(r.g.fonts[3]->font.size, 409.55f);
  const model::Font& italic = r.g.fonts[5]->font;
  // Flags 0x0A combine italic (0x02) and strikeout (0x08).
  EXPECT_TRUE(italic.italic);
  EXPECT_TRUE(italic.strike);
  EXPECT_EQ(italic.vert, model::VertAlign::Subscript);
  EXPECT_EQ(italic.underline, model::Underline::DoubleAccounting);
  EXPECT_EQ(italic.family, std::optional<std::uint8_t>(2));
  EXPECT_EQ(r.g.fonts[5]->color_index, 10);
}

// Other programs write font names past the 31 characters of the format:
// the name is kept and the file opens with a warning.
TEST(XlsGlobals, LongFontNamesAreKept) {
  const std::string name(40, 'F');
  Globals r = globals(font(200, 400, name));
  EXPECT_EQ(r.g.fonts[0]->font.name, name);
  EXPECT_TRUE(r.warnings.contains("Some font names are longer than 31 characters; they were kept whole."));
}

// Short FONT, XF and NAME records keep their index, so the records after
// them keep theirs; a shared-string table cut short keeps the strings before
// the cut.
TEST(XlsGlobals, ShortRecordsKeepTheIndexesOfLaterOnes) {
  Globals r = globals(
      cat({font(200, 400, "A"), rec(0x0031, B().u16(200)), font(200, 700, "C"), xf(0, 0, 0x0001),
           rec(0x00E0, B().u16(0)), xf(2, 7, 0x0001), rec(0x0018, B().u16(0)),
           rec(0x0018, B().u16(0).u8(0).u8(1).u16(3).u16(0).u16(0).u32(0).u8(0).ascii("n").u8(0x1E).u16(1)),
           rec(0x00FC, B().u32(3).u32(3).ustr("one").u16(9).u8(0).ascii("tw")), rec(0x0085, B().u32(7))}));
  // The two-byte FONT leaves an empty slot, so index 2, which the last XF uses, is still the bold
  // font.
  ASSERT_EQ(r.g.fonts.size(), 3u);
  EXPECT_FALSE(r.g.fonts[1].has_value());
  EXPECT_TRUE(r.g.fonts[2]->font.bold);
  ASSERT_EQ(r.g.xfs.size(), 3u);
  // The short XF also fills a place; without it, format 7 would move to index 1 and cells would
  // pick the wrong format.
  EXPECT_EQ(r.g.xfs[2].format_id, 7);
  ASSERT_EQ(r.g.links.defined_names.size(), 2u);
  EXPECT_EQ(r.g.links.defined_names[1], "n");
  // The second string declares 9 characters and has 2, so reading stops there and "one" is kept,
  // whatever count the table declares.
  EXPECT_EQ(r.g.shared_strings.size(), 1u);
  // A short sheet record, unlike the short ones above, leaves no entry.
  EXPECT_TRUE(r.g.sheets.empty());
  EXPECT_TRUE(r.warnings.contains(kShortRecordWarning));
}

TEST(XlsColors, IndexesAndPalette) {
  // Palette entry 0 is colour index 8. Indexes 0 to 7 are fixed colours, which is why index 2
  // stays red with a custom palette.
  std::optional<Palette> custom = default_palette();
  (*custom)[0] = 0x123456;
  EXPECT_EQ(xls_color(8, std::nullopt), std::optional<std::uint32_t>(0x000000));
  EXPECT_EQ(xls_color(8, custom), std::optional<std::uint32_t>(0x123456));
  EXPECT_EQ(xls_color(2, custom), std::optional<std::uint32_t>(0xFF0000));
  EXPECT_EQ(xls_color(63, std::nullopt), std::optional<std::uint32_t>(0x333333));
  EXPECT_EQ(xls_color(16, std::nullopt), std::optional<std::uint32_t>(0x800000));
  // The palette ends at index 63; 64 and 65 are system colours with no RGB value of their own.
  for (std::uint16_t none : {64, 65, 127, 300}) EXPECT_FALSE(xls_color(none, std::nullopt)) << none;
  EXPECT_EQ(border_style_from_biff(5), model::BorderStyle::Thick);
  EXPECT_EQ(border_style_from_biff(13), model::BorderStyle::SlantDashDot);
  // 13 is the last line style, and a number past it reads as no line.
  EXPECT_EQ(border_style_from_biff(14), model::BorderStyle::None);
}

TEST(XlsCellFormats, RecordFields) {
  Globals r = globals(xf(0, 0, 0x0001, 0, 0x40000000u | (10u << 16) | 0x1, (3u << 21) | (1u << 26),
                         0x0A | (9u << 7), 0x2B, 135));
  ASSERT_EQ(r.g.xfs.size(), 1u);
  const XlsXf& f = r.g.xfs[0];
  EXPECT_TRUE(f.locked);
  EXPECT_EQ(f.parent, 0);
  // Alignment byte 0x2B splits into 3 (right) in the low three bits, the wrap bit 0x08, and 2
  // (bottom) in the bits from 0x10 up.
  EXPECT_EQ(f.align.h, model::HAlign::Right);
  EXPECT_TRUE(f.align.wrap);
  EXPECT_EQ(f.align.v, model::VAlign::Bottom);
  // Rotations above 90 turn downwards, as 90 minus the value: 90 - 135 = -45.
  EXPECT_EQ(f.align.rotation, -45);
  EXPECT_EQ(f.borders.left.style, model::BorderStyle::Thin);
  // Only one direction bit is set in border1, so the dashed style goes to that diagonal and the
  // other stays empty.
  EXPECT_EQ(f.borders.diag_down.style, model::BorderStyle::Dashed);
  EXPECT_EQ(f.borders.diag_up.style, model::BorderStyle::None);
  EXPECT_EQ(f.fill.pattern, model::PatternType::Solid);
  EXPECT_EQ(f.colors[0], 10);
  EXPECT_EQ(f.colors[5], 10);
  EXPECT_EQ(f.colors[6], 9);
  Globals vertical = globals(xf(0, 0, 0, 0, 0, 0, 0, 0x20, 200));
  // 200 lies outside the range 0 to 180 and reads as no rotation; 255 is the mark for stacked text
  // and is kept.
  EXPECT_EQ(vertical.g.xfs[0].align.rotation, 0);
  EXPECT_EQ(globals(xf(0, 0, 0, 0, 0, 0, 0, 0x20, 255)).g.xfs[0].align.rotation, 255);
}

TEST(XlsCellFormats, ParentStylesAndStyleIds) {
  Globals r = globals(cat({
      font(200, 700, "Arial", 10),
      font(200, 400, "Arial"),
      font(200, 400, "Arial"),
      font(200, 400, "Arial"),
      rec(0x041E, B().u16(164).u16(4).u8(0).ascii("0.0%")),
      // 0: style XF with a format, bold red font, borders, fill, unlocked.
      xf(0, 164, 0x0004 | 0xFFF0, 0, 0x1 | (12u << 16), 1u << 26, 0x0B | (64u << 7), 0x22),
      // 1: cell XF with nothing of its own: takes everything from 0.
      xf(1, 0, 0x0001, 0x00),
      // 2: keeps its own number format (byte 9 = 0x04).
      xf(1, 2, 0x0001, 0x04),
      // 3: parent past the list; 4: parent not a style XF.
      xf(1, 0, 0x0001 | (40u << 4), 0xFC),
      xf(1, 0, 0x0001 | (1u << 4), 0xFC),
      // 5 and 6: font index 4 (the empty slot) and identical styles.
      xf(4, 0, 0x0001 | 0xFFF0, 0xFC),
      xf(4, 0, 0x0001 | 0xFFF0, 0xFC),
      // 7: border line None with a colour stays Auto.
      xf(4, 0, 0x0001 | 0xFFF0, 0xFC, 10u << 16),
  }));
  ImportWarnings warnings;
  // Parents must be resolved first, because xf_style_id gets one XF without the list and could not
  // look up a parent.
  const std::vector<XlsXf> resolved = resolve_xf_parents(r.g.xfs, warnings);
  // XF 3 and XF 4 fail for different reasons but give one warning between them.
  EXPECT_EQ(warnings.texts(),
            std::vector<std::string>{"Some .xls cell formats referenced a missing or non-style "
                                     "parent XF; their direct formatting was kept."});
  model::StyleTable table;
  std::vector<model::StyleId> ids;
  for (const XlsXf& f : resolved)
    ids.push_back(xf_style_id(f, r.g.number_formats, r.g.fonts, r.g.palette, table));
  // XF 1 points at a plain font and format 0, so the bold font and "0.0%" can only come from the
  // parent. Colour indexes 10, 12 and 11 give red, blue and green, and the background index 64
  // gives the automatic colour.
  const model::Style& inherited = table.get(ids[1]);
  EXPECT_EQ(inherited.num_fmt.code(), "0.0%");
  EXPECT_TRUE(inherited.font.bold);
  EXPECT_EQ(inherited.font.color, model::Color::from_rgb_value(0xFF0000));
  EXPECT_EQ(inherited.borders.left.style, model::BorderStyle::Thin);
  EXPECT_EQ(inherited.borders.left.color, model::Color::from_rgb_value(0x0000FF));
  EXPECT_EQ(inherited.fill.pattern, model::PatternType::Solid);
  EXPECT_EQ(inherited.fill.fg, model::Color::from_rgb_value(0x00FF00));
  EXPECT_EQ(inherited.fill.bg, model::Color::automatic());
  EXPECT_EQ(inherited.align.h, model::HAlign::Center);
  EXPECT_FALSE(inherited.protection.locked);
  const model::Style& own_format = table.get(ids[2]);
  EXPECT_EQ(own_format.num_fmt.code(), "0.00");
  // Bit 0x04 covers the number format alone, so the font still comes from the parent.
  EXPECT_TRUE(own_format.font.bold);
  EXPECT_EQ(resolved[3].format_id, 0);
  // Equal styles share one entry in the table, and a font index that leads to an empty slot gives
  // the default font.
  EXPECT_EQ(ids[5], ids[6]);
  EXPECT_EQ(table.get(ids[5]).font, model::Font::default_font());
  EXPECT_EQ(table.get(ids[7]).borders.left.color, model::Color::automatic());
  // The default style maps to 0.
  XlsXf plain;
  plain.locked = true;
  plain.align = model::Alignment{};
  // The format and font lists are empty here, so the lookups fall back to defaults; the result has
  // to be id 0 even though the table already holds other styles.
  EXPECT_EQ(xf_style_id(plain, {}, {}, std::nullopt, table), 0u);
}

}  // namespace
}  // namespace xls_globals_test
}  // namespace tabloom::io::xls
