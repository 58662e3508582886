// .xls fonts, cell formats (XF records) and colours: the raw records, the
// completion of a cell format from its parent style, the colour palette and
// the conversion of every XF into a style of the workbook's table.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "io/import_warnings.h"
#include "io/xls/records.h"
#include "model/style.h"

namespace tabloom::io::xls {

struct XlsFont {
  model::Font font;  // colour Auto; the index below is resolved with the XF
  std::uint16_t color_index = 0;
};

struct XlsXf {
  std::uint16_t font_index = 0;
  std::uint16_t format_id = 0;
  bool locked = false;
  bool hidden = false;
  bool style_xf = false;
  std::uint16_t parent = 0xFFF;
  std::uint8_t used = 0;  // bit 0 number format, 1 font, 2 alignment, 3 borders, 4 fill, 5 protection
  model::Alignment align;
  model::Borders borders;
  model::Fill fill;
  // left, right, top, bottom, diagonal, pattern foreground, pattern background
  std::array<std::uint8_t, 7> colors{};
};

using Palette = std::array<std::uint32_t, 56>;

// Fails on a short record, a font name over the budget; a font name longer
// than 31 characters is kept whole and noted in `long_name`.
XlsxResult<XlsFont> read_font_record(RecordCursor& cursor, ImportBudget& budget, bool& long_name);
XlsxResult<XlsXf> read_xf_record(RecordCursor& cursor);

// The RGB value of a colour index through the custom palette (indexes 8 to
// 63) or the default table; none for automatic and system colours.
std::optional<std::uint32_t> xls_color(std::uint16_t index, const std::optional<Palette>& palette);
// The 56 default colours of indexes 8 to 63.
const Palette& default_palette();

model::BorderStyle border_style_from_biff(std::uint8_t style);

// The XF completed from its parent style XF (looked up in `xfs` as read);
// sets `missing` when the parent is absent or not a style XF.
XlsXf inherit_parent_xf(const std::vector<XlsXf>& xfs, const XlsXf& xf, bool& missing);
std::vector<XlsXf> resolve_xf_parents(const std::vector<XlsXf>& xfs, ImportWarnings& warnings);

model::StyleId xf_style_id(const XlsXf& xf, const std::map<std::uint16_t, std::string>& formats,
                           const std::vector<std::optional<XlsFont>>& fonts, const std::optional<Palette>& palette,
                           model::StyleTable& table);

}  // namespace tabloom::io::xls
