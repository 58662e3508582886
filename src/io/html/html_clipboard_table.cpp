// The HTML flavour of a copied range.
#include "io/html/html_clipboard_table.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/json.h"
#include "io/base64.h"
#include "io/html/internal/html_merge.h"
#include "io/html/internal/html_writer.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/style.h"
#include "model/workbook.h"

namespace tabloom::io {

namespace {

// Writes a range of a sheet as one HTML table that also carries the exact cell styles for pasting
// back. collect_styles first walks the visible rows and gives each cell an index into a list of
// distinct styles with theme colours resolved; style_payload packs that list into an attribute of
// the table tag. clipboard_html_table then walks the same cells in the same order, so both loops
// must visit identical cells or the indexes shift. Past a size limit the payload is left out,
// while any failed write gives up the whole table.
constexpr std::string_view kTableStyle =
    " style=\"border-collapse:collapse;font-family:Calibri,Carlito,Arial,sans-serif;font-size:11pt\"";
// Leaves the style attribute open: the cell's own CSS and the closing quote are added for each
// cell.
constexpr std::string_view kCellStyle =
    "<td style=\"border:1px solid #d4d4d4;padding:2px 4px;white-space:pre-wrap;";

// A colour that doesn't resolve becomes automatic, so no theme reference is left for a reader
// without this theme.
model::Color resolved(const model::Color& color, const model::Theme& theme) {
  const std::optional<model::RgbTriple> rgb = color.resolve(theme);
  return rgb ? model::Color::rgb(rgb->r, rgb->g, rgb->b) : model::Color::automatic();
}

// The distinct resolved styles of the visible cells in order of first use,
// and each visited cell's index (row-major over visible rows).
struct StyleList {
  std::vector<model::Style> styles;
  std::vector<std::uint32_t> cell_index;
};

// by_id spares resolving the same id twice. by_hash then joins different ids whose styles turn
// equal once resolved, such as a theme colour and the same colour given as RGB.
std::optional<StyleList> collect_styles(const model::Workbook& workbook, const model::Sheet& sheet,
                                        const core::RangeRef& range) {
  StyleList list;
  std::unordered_map<model::StyleId, std::uint32_t> by_id;
  std::unordered_multimap<std::uint64_t, std::uint32_t> by_hash;
  // The loops test for the end after the body, so an end at the largest 32-bit value can't wrap
  // round. The start must not lie past the end.
  for (std::uint32_t row = range.start.row;; ++row) {
    if (!sheet.row_hidden(row)) {
      for (std::uint32_t col = range.start.col;; ++col) {
        const model::StyleId id = sheet.style_at(row, col);
        auto known = by_id.find(id);
        if (known == by_id.end()) {
          model::Style style = resolve_style_colors(workbook.styles.get(id), workbook.theme);
          const std::uint64_t hash = style.hash();
          std::optional<std::uint32_t> found;
          // Different styles can share a hash, so equality decides.
          for (auto [it, end] = by_hash.equal_range(hash); it != end; ++it) {
            if (list.styles[it->second] == style) found = it->second;
          }
          if (!found) {
            if (list.styles.size() >= UINT32_MAX) return std::nullopt;
            found = static_cast<std::uint32_t>(list.styles.size());
            list.styles.push_back(std::move(style));
            by_hash.emplace(hash, *found);
          }
          known = by_id.emplace(id, *found).first;
        }
        // One entry for each cell, merged ones included: with three columns and no hidden rows,
        // the first cell of the second row is entry 3.
        list.cell_index.push_back(known->second);
        if (col == range.end.col) break;
      }
    }
    if (row == range.end.row) break;
  }
  return list;
}

// The Base64 of the compact JSON array, or none past either limit.
std::optional<std::string> style_payload(const std::vector<model::Style>& styles) {
  core::json::Writer w;
  w.begin_array();
  for (const model::Style& style : styles) style.write_json(w);
  w.end_array();
  // Checked before encoding to save the work, and again after it because Base64 turns 3 bytes into
  // 4 characters.
  if (w.str().size() > kMaxClipboardStylesBytes) return std::nullopt;
  std::string encoded = encode_base64(std::string_view(w.str()));
  if (encoded.size() > kMaxClipboardStylesBytes) return std::nullopt;
  return encoded;
}

}  // namespace

// Works on a copy; the workbook's style keeps its theme references.
model::Style resolve_style_colors(const model::Style& style, const model::Theme& theme) {
  model::Style out = style;
  out.font.color = resolved(out.font.color, theme);
  out.fill.fg = resolved(out.fill.fg, theme);
  out.fill.bg = resolved(out.fill.bg, theme);
  for (model::BorderLine* line : {&out.borders.left, &out.borders.right, &out.borders.top,
                                  &out.borders.bottom, &out.borders.diag_down, &out.borders.diag_up}) {
    line->color = resolved(line->color, theme);
  }
  if (out.fill.gradient) {
    model::LinearGradient& g = *out.fill.gradient;
    // Keeps the loop inside the stops array even if stop_count is too large.
    const std::size_t used = std::min<std::size_t>(g.stop_count, model::kMaxGradientStops);
    for (std::size_t i = 0; i < used; ++i) g.stops[i].color = resolved(g.stops[i].color, theme);
  }
  return out;
}

std::optional<std::string> clipboard_html_table(const model::Workbook& workbook, std::uint64_t sheet_index,
                                                const core::RangeRef& range, std::string_view plain_text,
                                                std::size_t text_limit, std::uint64_t merge_row_limit) {
  if (range.cell_count() > kMaxClipboardHtmlCells || plain_text.size() > text_limit) return std::nullopt;
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return std::nullopt;
  const std::optional<HtmlMergeLayout> layout = build_html_merge_layout(*sheet, range, merge_row_limit);
  if (!layout) return std::nullopt;
  const std::optional<StyleList> styles = collect_styles(workbook, *sheet, range);
  if (!styles) return std::nullopt;
  // None only means that the list is too big: the table is still written, without style indexes.
  const std::optional<std::string> payload = style_payload(styles->styles);

  HtmlWriter w(text_limit);
  if (!w.write("<table") || !w.write(html_sheet_dir_attribute(*sheet)) || !w.write(kTableStyle)) {
    return std::nullopt;
  }
  if (payload) {
    // Base64 has no quotes or "&", so the payload needs no escaping.
    if (!w.write(" ") || !w.write(kClipboardStylesAttribute) || !w.write("=\"") || !w.write(*payload) ||
        !w.write("\"")) {
      return std::nullopt;
    }
  }
  if (!w.write(">")) return std::nullopt;

  std::size_t cell_number = 0;
  std::string piece;
  for (std::uint32_t row = range.start.row;; ++row) {
    if (!sheet->row_hidden(row)) {
      if (!w.write("<tr>")) return std::nullopt;
      for (std::uint32_t col = range.start.col;; ++col) {
        // Advances before the merge test, because collect_styles also counted the cells a merge
        // covers.
        const std::uint32_t style_index = styles->cell_index[cell_number++];
        const HtmlMergeSpan* span = html_merge_at(*layout, row, col);
        // Cells under a merge but not at its anchor get no tag; the anchor's spans take their
        // place.
        if (span == nullptr || span->is_anchor(row, col)) {
          const std::string text = display_text_with_formulas(workbook, *sheet, row, col);
          const HtmlTextDirection direction = html_cell_direction(*sheet, row, col, text);
          piece.assign(kCellStyle);
          piece += write_html_cell_style(workbook, *sheet, row, col, direction);
          piece += '"';
          piece += html_dir_attribute(direction);
          if (span != nullptr) {
            // Hidden rows write no <tr>, so rowspan counts visible rows only, while colspan takes
            // the full width because the column loop skips none.
            piece += " rowspan=\"" + std::to_string(span->visible_rows) + "\" colspan=\"" +
                     std::to_string(span->range.col_count()) + "\"";
          }
          if (payload) {
            piece += " ";
            piece += kClipboardStyleIndexAttribute;
            piece += "=\"" + std::to_string(style_index) + "\"";
          }
          piece += '>';
          append_html_cell_text(piece, text, "<br>");
          piece += "</td>";
          if (!w.write(piece)) return std::nullopt;
        }
        if (col == range.end.col) break;
      }
      if (!w.write("</tr>")) return std::nullopt;
    }
    if (row == range.end.row) break;
  }
  if (!w.write("</table>")) return std::nullopt;
  return w.take();
}

// Supplies the fixed text and merge row limits for an ordinary copy.
std::optional<std::string> clipboard_html_for_copy(const model::Workbook& workbook, std::uint64_t sheet,
                                                   const core::RangeRef& range, std::string_view plain_text) {
  return clipboard_html_table(workbook, sheet, range, plain_text, kClipboardHtmlTextLimit,
                              kClipboardHtmlMergeRowLimit);
}

}  // namespace tabloom::io
