// Rendering of laid-out pages: blocks of cells through the view's sheet
// painter, headings, sheet objects, headers and footers, and the job's
// warnings.
#include "engine/print/render.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/unicode.h"
#include "engine/format/cond_format_eval.h"
#include "engine/print/header_footer_codes.h"
#include "engine/print/internal/print_job.h"
#include "engine/print/pdf_painter.h"
#include "formula/printer.h"
#include "model/alignment.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "numfmt/number_format.h"
#include "pdf/document.h"
#include "view/sheet_geometry.h"
#include "view/sheet_paint.h"
#include "view/text_measure.h"

namespace tabloom::engine::print {
namespace {

// Turns page layouts into a PDF, one sheet after another and one page at a time. A page is cut
// into up to four blocks, repeated title rows and columns before the body, and each block goes
// through the screen's cell painter with its scroll and zoom set to fit the paper. Headings are
// added beside the blocks, objects go over the body block alone, and headers and footers come
// last. What goes wrong on a page is gathered in one `JobNotes` for the whole job and becomes
// sentences only at the end. Page numbers advance for pages outside the requested range too, so a
// partial print keeps the numbering of the full one.
constexpr pdf::PdfColor kHeadingFill{242, 242, 242};
constexpr pdf::PdfColor kHeadingLine{160, 160, 160};
constexpr pdf::PdfColor kHeadingText{64, 64, 64};
// How many cells a warning names: this one for characters printed as "?", the next for characters
// printed as boxes.
constexpr std::size_t kNamedCells = 3;
constexpr std::size_t kNamedMissingCells = 10;

// What painting one sheet's pages shares: the sheet as painted (gridlines
// come from the page setup and are drawn by the job), its axes, its
// conditional formats and in-cell pictures.
struct SheetJob {
  const model::Sheet& original;
  // A copy, since the constructor changes a setting that the caller's const sheet must keep.
  model::Sheet sheet;
  view::SheetGeometry geometry;
  // `visuals` is constructed with this cache, and members are initialised in the order they are
  // declared, so it has to stay above `visuals`.
  CfStatsCache stats;
  PrintCellVisuals visuals;
  PrintCellPictures pictures;

  SheetJob(PrintJob& job, std::size_t index, const model::Sheet& s, float f)
      : original(s),
        sheet(s),
        geometry(view::SheetGeometry::of_sheet(s)),
        visuals(job.workbook, index, stats),
        pictures(job, s, f) {
    // Keeps the cell painter from drawing gridlines of its own; `paint_block` draws them when the
    // page setup asks.
    sheet.show_gridlines = false;
  }
};

// What the job reports when it is done.
struct JobNotes {
  // Counts characters, not cells, over all pages. `replaced_cells` stops at `kNamedCells`, and
  // `more_cells` says that a further one was found.
  std::size_t replaced = 0;
  std::vector<std::size_t> replaced_pages;
  std::vector<std::string> replaced_cells;
  bool more_cells = false;
  // Each character once for the whole job, wherever it was drawn.
  MissingGlyphs missing;
  // Cells whose drawn text holds characters no font has, each once with
  // those characters (the first kNamedMissingCells), how many more there
  // were, and the characters found in some cell.
  std::vector<std::pair<std::string, MissingGlyphs>> missing_cells;
  std::size_t more_missing_cells = 0;
  // Compared with `missing` at the end: a character that is there but not here was drawn outside
  // the cells.
  MissingGlyphs missing_in_cells;
  std::vector<std::size_t> cut_pages;
  std::size_t left_out = 0;
};

// Places a block with its top left at (x, y) in points. Spans include their last line, so three
// columns of 64 units at a factor of 0.75 make a block 144 points wide.
PageBlock make_block(const SheetJob& sj, LineSpan rows, LineSpan cols, float x, float y, float f) {
  PageBlock b;
  b.rows = rows;
  b.cols = cols;
  b.x = x;
  b.y = y;
  b.f = f;
  b.width = static_cast<float>(sj.geometry.columns.offset(cols.second + 1) - sj.geometry.columns.offset(cols.first)) * f;
  b.height = static_cast<float>(sj.geometry.rows.offset(rows.second + 1) - sj.geometry.rows.offset(rows.first)) * f;
  return b;
}

void paint_block(view::Painter& painter, const pdf::PdfPage& page, PrintJob& job, SheetJob& sj, const PageBlock& b,
                 bool gridlines, float scale) {
  // A block whose rows or columns are all hidden has no size and draws nothing.
  if (!(b.width > 0) || !(b.height > 0)) return;
  view::ViewportSpec spec;
  // The page is treated as a window scrolled to the block's first cell and zoomed by `f`, so the
  // screen painter puts that cell exactly at (`b.x`, `b.y`) without knowing about paper.
  spec.cells_rect = view::RectF{b.x, b.y, b.x + b.width, b.y + b.height};
  spec.view_rect = spec.cells_rect;
  spec.scroll_x = sj.geometry.columns.offset(b.cols.first);
  spec.scroll_y = sj.geometry.rows.offset(b.rows.first);
  spec.zoom = b.f;
  const view::ViewportGeometry viewport(sj.geometry, spec);
  const view::SheetPaintContext ctx{job.workbook, sj.sheet,      viewport,   job.measure, job.layouts,
                                    &sj.visuals,  {},            kPrintGridline, view::kWhite, &sj.pictures};
  // Text may overflow its cell, so without the clip it could run into the margins or a
  // neighbouring block. Gridlines are drawn before the cells, so that cell fills cover them.
  view::ClipScope clip(painter, spec.cells_rect);
  if (gridlines) paint_block_gridlines(painter, sj.sheet, b, scale);
  // Both counts are widened before multiplying: a full sheet of 1,048,576 rows by 16,384 columns
  // has 2^34 positions, too many for 32 bits.
  const std::uint64_t positions =
      std::uint64_t{b.rows.second - b.rows.first + 1} * std::uint64_t{b.cols.second - b.cols.first + 1};
  // Visiting every position of a huge, mostly empty block would take too long, so such blocks go
  // to the sparse painter.
  if (positions > kMaxBlockPositions) {
    paint_sparse_block(painter, ctx, b, page);
  } else {
    view::paint_cells(painter, ctx, b.rows.first, b.rows.second, b.cols.first, b.cols.second);
  }
}

// Column letters above the block and row numbers left of it, in grey boxes.
void paint_headings(pdf::PdfPage& page, const SheetJob& sj, const PageBlock& b, bool columns, bool rows, float x0,
                    float y0, float hw, float hh, float scale) {
  const float size = 9 * std::max(scale, 0.1f);
  const float line = std::clamp(scale * 0.35f, 0.1f, 0.5f);
  const auto font = pdf::StandardFont::Helvetica;
  // The label is centred by its measured width. Page y grows downwards, so adding 0.35 of the font
  // size drops the baseline below the middle and centres the letters by eye.
  auto box = [&](float x, float y, float w, float h, const std::string& label) {
    page.fill_rect(x, y, w, h, kHeadingFill);
    page.stroke_rect(x, y, w, h, kHeadingLine, line);
    const float lw = pdf::text_width_points(font, size, label);
    page.text(x + (w - lw) * 0.5f, y + h * 0.5f + size * 0.35f, size, font, kHeadingText, label);
  };
  // Offsets are subtracted as doubles and only the small difference becomes a float, which keeps
  // precision far down or across a large sheet.
  const double left = sj.geometry.columns.offset(b.cols.first);
  const double top = sj.geometry.rows.offset(b.rows.first);
  if (columns) {
    for (std::uint32_t c = b.cols.first; c <= b.cols.second; ++c) {
      const float x1 = b.x + static_cast<float>(sj.geometry.columns.offset(c) - left) * b.f;
      const float x2 = b.x + static_cast<float>(sj.geometry.columns.offset(c + 1) - left) * b.f;
      // Boxes too narrow to tell apart (hidden columns among them) are left out.
      if (!(x2 - x1 >= 0.01f)) continue;
      box(x1, y0, x2 - x1, hh, core::column_letters(c));
      // Once the page's content has passed its limit, further boxes are pointless; this leaves the
      // function, so the row numbers are skipped as well.
      if (page.content().size() > pdf::kMaxContentBytes) return;
    }
  }
  if (rows) {
    for (std::uint32_t r = b.rows.first; r <= b.rows.second; ++r) {
      const float y1 = b.y + static_cast<float>(sj.geometry.rows.offset(r) - top) * b.f;
      const float y2 = b.y + static_cast<float>(sj.geometry.rows.offset(r + 1) - top) * b.f;
      if (!(y2 - y1 >= 0.01f)) continue;
      // Rows are counted from 0 in the model and from 1 on paper.
      box(x0, y1, hw, y2 - y1, std::to_string(r + 1));
      if (page.content().size() > pdf::kMaxContentBytes) return;
    }
  }
}

// The lines a section's codes draw under (&U, two for &E) or through (&S)
// one printed line of text whose baseline starts at (x, y).
void paint_header_footer_rules(pdf::PdfPage& page, const HeaderFooterSection& section, float x, float y, float w,
                               float size) {
  if (w <= 0) return;
  const float thick = std::max(size / 16.0f, 0.5f);
  const pdf::PdfColor black{0, 0, 0};
  if (section.underline || section.double_underline) page.line(x, y + size * 0.12f, x + w, y + size * 0.12f, black, thick);
  if (section.double_underline) page.line(x, y + size * 0.12f + 2 * thick, x + w, y + size * 0.12f + 2 * thick, black, thick);
  if (section.strikethrough) page.line(x, y - size * 0.28f, x + w, y - size * 0.28f, black, thick);
}

// `kind` picks which of the sheet's texts applies to this page. Text goes through the painter,
// which can use any family, while underlines are drawn straight on the page; both must belong to
// the same page.
void paint_header_footer(pdf::PdfPage& page, PdfPainter& painter, const SheetPages& layout,
                         model::HeaderFooterPage kind, const HeaderFooterFields& fields, std::string_view default_family) {
  for (const bool footer : {false, true}) {
    const std::string& text = layout.settings.header_footer_text(kind, footer);
    if (text.empty()) continue;
    const std::array<HeaderFooterSection, 3> sections = format_header_footer_sections(text, fields);
    for (std::size_t s = 0; s < sections.size(); ++s) {
      const HeaderFooterSection& section = sections[s];
      // A section of nothing but white space is skipped whole, so its underline is not drawn
      // either.
      if (core::trim_white_space(section.text).empty()) continue;
      const float size = std::clamp(section.size.value_or(10.0f), 1.0f, 72.0f);
      // The family a section's &"family,style" code names, else the workbook's font.
      const view::FontSpec font{section.font.empty() ? std::string(default_family) : section.font, size, section.bold,
                                section.italic};
      const std::vector<std::string_view> lines = header_footer_lines(section.text);
      const float n = static_cast<float>(lines.size());
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const float w = view::shared_shaping_text().advance(lines[i], font);
        // The sections are left, centre and right in that order. The centre is that of the paper,
        // not of the area between the margins.
        const float x = s == 0 ? layout.margins[0] : s == 1 ? (layout.page_width - w) / 2 : layout.page_width - layout.margins[1] - w;
        const float fi = static_cast<float>(i);
        // Header lines grow down from the header margin, footer lines up from the footer margin,
        // so the last footer line stays put. At size 10, page height 792 and margins of 21.6, two
        // footer lines have baselines at 756.2 and 768.2, and two header lines at 29.6 and 41.6.
        const float y = footer ? layout.page_height - layout.margins[5] - size * 0.22f - (n - 1 - fi) * size * 1.2f
                               : layout.margins[4] + size * 0.8f + fi * size * 1.2f;
        view::TextRun run;
        run.text = lines[i];
        run.font = font;
        run.origin = view::PointF{x, y};
        run.width = w;
        painter.draw_text(run);
        paint_header_footer_rules(page, section, x, y, w, size);
      }
    }
  }
}

// Line breaks are passed over because they separate lines and are not drawn as characters.
bool shows_in_standard_fonts(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = core::decode_utf8(text, pos);
    if (cp != U'\n' && cp != U'\r' && !pdf::win_ansi_shows(cp)) return false;
  }
  return true;
}

// The text a cell shows: its text, or its number as its format shows it.
std::string shown_text(const model::Workbook& wb, const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const core::Value v = sheet.value_at(row, col);
  if (v.is_text()) return std::string(v.text_value());
  // Logical values, errors and empty cells give no text, so the warnings never name them.
  if (!v.is_number()) return {};
  const model::Style& style = wb.styles.get(sheet.style_at(row, col));
  return numfmt::format_value_plain(v, numfmt::NumberFormat::cached(style.num_fmt.code()), wb.date_system).text;
}

// Calls `visit(name, shown)` for each cell of the blocks with its
// "Sheet!A1" name and shown text, until it returns false.
template <typename Visit>
void visit_block_cells(const model::Workbook& wb, const model::Sheet& sheet, const std::vector<PageBlock>& blocks,
                       Visit&& visit) {
  for (const PageBlock& b : blocks) {
    const core::RangeRef range = core::RangeRef::make(b.rows.first, b.cols.first, b.rows.second, b.cols.second);
    // Only cells present in the sheet are walked, which keeps large empty blocks cheap.
    for (auto [pos, cell] : sheet.cells.iter_range(range)) {
      (void)cell;
      const std::string shown = shown_text(wb, sheet, pos.row, pos.col);
      if (shown.empty()) continue;
      // Returns from the function, not just the loop, so one false ends the visit for all
      // remaining blocks.
      if (!visit(formula::quote_sheet_name(sheet.name) + "!" + core::CellRef{pos.row, pos.col}.to_a1(), shown)) return;
    }
  }
}

// Adds the first cells of the blocks whose shown text holds a character the
// standard fonts cannot show.
void note_replaced_cells(const model::Workbook& wb, const model::Sheet& sheet, const std::vector<PageBlock>& blocks,
                         JobNotes& notes) {
  visit_block_cells(wb, sheet, blocks, [&](std::string name, const std::string& shown) {
    if (shows_in_standard_fonts(shown)) return true;
    // Title rows come back on every page and must not fill the list with the same name.
    if (std::find(notes.replaced_cells.begin(), notes.replaced_cells.end(), name) != notes.replaced_cells.end()) return true;
    // Finding a further cell, not merely filling the list, is what sets `more_cells`, so exactly
    // three cells are named without "and others". Returning false then ends the scan.
    if (notes.replaced_cells.size() == kNamedCells) {
      notes.more_cells = true;
      return false;
    }
    notes.replaced_cells.push_back(std::move(name));
    return true;
  });
}

// The cell beside a block on one of its rows whose text may run into the
// block, as the sheet painter looks for it: the nearest filled cell within
// 20 columns left of the block (right of it for text aligned to the right)
// that does not wrap. Calls `visit(row, col)` for each found.
template <typename Visit>
void visit_overflow_sources(const model::Workbook& wb, const model::Sheet& sheet, const PageBlock& b, Visit&& visit) {
  constexpr std::uint32_t kReach = 20;
  // Text aligned left spills to the right, so it enters a block only from its left side, and the
  // reverse holds for right-aligned text. General and centred text may come from either side.
  const auto reaches = [&](std::uint32_t row, std::uint32_t col, bool from_left) {
    const model::Alignment& align = wb.styles.get(sheet.style_at(row, col)).align;
    if (align.wrap) return false;
    const model::HAlign h = align.h;
    if (h == model::HAlign::General || h == model::HAlign::Center || h == model::HAlign::CenterAcross) return true;
    return h == (from_left ? model::HAlign::Left : model::HAlign::Right);
  };
  for (std::uint32_t row = b.rows.first; row <= b.rows.second; ++row) {
    // `k <= b.cols.first` keeps the unsigned column from wrapping below 0; a block starting at
    // column A has nothing to its left.
    for (std::uint32_t k = 1; k <= kReach && k <= b.cols.first; ++k) {
      const std::uint32_t col = b.cols.first - k;
      const core::Value* v = sheet.value_ref(row, col);
      if (v == nullptr || v->is_empty()) continue;
      if (reaches(row, col, true)) visit(row, col);
      // Leaves the loop whether or not the cell was visited, because a filled cell stops the text
      // of any cell behind it.
      break;
    }
    for (std::uint32_t k = 1; k <= kReach && b.cols.second + k <= core::kLastCol; ++k) {
      const std::uint32_t col = b.cols.second + k;
      const core::Value* v = sheet.value_ref(row, col);
      if (v == nullptr || v->is_empty()) continue;
      if (reaches(row, col, false)) visit(row, col);
      break;
    }
  }
}

// Notes the cells of a page's blocks that hold characters the page drew as
// boxes, each cell once (a title row on every page is named once); a
// character no cell of the blocks holds is looked for in the text running
// into a block from a cell beside it.
void note_missing_cells(const model::Workbook& wb, const model::Sheet& sheet, const std::vector<PageBlock>& blocks,
                        const MissingGlyphs& drawn, JobNotes& notes) {
  std::vector<std::string> counted;  // cells past the named ones already counted
  MissingGlyphs placed;              // the characters found in a cell on this page
  const auto note = [&](std::string name, const std::string& shown) {
    // The characters of this cell that the page drew as boxes, each once, however often the cell
    // repeats them.
    MissingGlyphs held;
    for (std::size_t pos = 0; pos < shown.size();) {
      const char32_t cp = core::decode_utf8(shown, pos);
      if (drawn.find(cp) != std::u32string::npos && held.find(cp) == std::u32string::npos) held.push_back(cp);
    }
    if (held.empty()) return;
    // Both sets are filled before the tests on the name below, so a cell that is already named or
    // comes too late to be named still accounts for its characters.
    for (char32_t cp : held) {
      if (notes.missing_in_cells.find(cp) == std::u32string::npos) notes.missing_in_cells.push_back(cp);
      if (placed.find(cp) == std::u32string::npos) placed.push_back(cp);
    }
    const auto named = std::find_if(notes.missing_cells.begin(), notes.missing_cells.end(),
                                    [&](const auto& entry) { return entry.first == name; });
    if (named != notes.missing_cells.end()) return;
    if (notes.missing_cells.size() < kNamedMissingCells) {
      notes.missing_cells.emplace_back(std::move(name), std::move(held));
    } else if (std::find(counted.begin(), counted.end(), name) == counted.end()) {
      counted.push_back(std::move(name));
      ++notes.more_missing_cells;
    }
  };
  visit_block_cells(wb, sheet, blocks, [&](std::string name, const std::string& shown) {
    note(std::move(name), shown);
    return true;
  });
  // The search beside the blocks runs only if some character was found in none of their cells.
  // Usually all are placed by now and the extra walk is saved.
  if (std::all_of(drawn.begin(), drawn.end(), [&](char32_t cp) { return placed.find(cp) != std::u32string::npos; }))
    return;
  for (const PageBlock& b : blocks) {
    visit_overflow_sources(wb, sheet, b, [&](std::uint32_t row, std::uint32_t col) {
      note(formula::quote_sheet_name(sheet.name) + "!" + core::CellRef{row, col}.to_a1(), shown_text(wb, sheet, row, col));
    });
  }
}

// Three items give "A, B and C", or "A, B, C and others" when `more` is set. No items and no more
// give an empty string.
std::string joined(const std::vector<std::string>& items, bool more) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += (i + 1 == items.size() && !more) ? " and " : ", ";
    out += items[i];
  }
  if (more) out += " and others";
  return out;
}

// Names at most ten pages: twelve of them end in "and others", a single one reads "page 4".
std::string page_list(const std::vector<std::size_t>& pages) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < pages.size() && i < 10; ++i) items.push_back(std::to_string(pages[i]));
  return (pages.size() == 1 ? "page " : "pages ") + joined(items, pages.size() > 10);
}

std::string count_text(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "U+0E3F" and the character itself.
std::string character_name(char32_t cp) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "U+";
  // Characters past U+FFFF take six digits, others four. The loop starts at the highest digit and
  // shifts down four bits at a time.
  const int digits = cp > 0xFFFF ? 6 : 4;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
  // Control characters are given by number alone, since putting them in the message would garble
  // it.
  if (cp >= 0x20 && cp != 0x7F) {
    out += " \"";
    core::append_utf8(out, cp);
    out += '"';
  }
  return out;
}

// Each kind of trouble makes at most one sentence, always in the same order, and a job without
// trouble returns an empty list.
std::vector<std::string> job_warnings(const JobNotes& notes, const PrintPictures& pictures) {
  std::vector<std::string> out;
  if (notes.replaced > 0) {
    std::string w = count_text(notes.replaced, "character", "characters") +
                    " that the standard PDF fonts cannot show printed as \"?\" on " + page_list(notes.replaced_pages);
    if (!notes.replaced_cells.empty()) w += ", first in " + joined(notes.replaced_cells, notes.more_cells);
    out.push_back(w + ".");
  }
  if (!notes.missing.empty()) {
    auto names_of = [](const MissingGlyphs& chars) {
      std::vector<std::string> names;
      for (char32_t cp : chars) names.push_back(character_name(cp));
      return joined(names, false);
    };
    std::vector<std::string> places;
    // Pairs each named cell with its own characters, so the reader can tell which cell needs
    // another font.
    for (const auto& [cell, chars] : notes.missing_cells) places.push_back(names_of(chars) + " in " + cell);
    if (notes.more_missing_cells > 0)
      places.push_back("and in " + count_text(notes.more_missing_cells, "other cell", "other cells"));
    MissingGlyphs elsewhere;  // drawn in a header, footer, shape or chart
    for (char32_t cp : notes.missing) {
      // A character found in a cell is reported there only, even if a header or chart shows it as
      // well.
      if (notes.missing_in_cells.find(cp) == std::u32string::npos) elsewhere.push_back(cp);
    }
    if (!elsewhere.empty()) {
      // Caps the names at ten; the count at the start of the sentence still covers all of them.
      MissingGlyphs shown = elsewhere.substr(0, 10);
      places.push_back(names_of(shown) + (elsewhere.size() > 10 ? " and others" : "") +
                       " in a header, footer, shape or chart");
    }
    std::string list;
    for (std::size_t i = 0; i < places.size(); ++i) list += (i > 0 ? "; " : "") + places[i];
    out.push_back(count_text(notes.missing.size(), "character has", "characters have") +
                  " no glyph in any installed font and printed as a box: " + list + ".");
  }
  if (!notes.cut_pages.empty()) {
    // The sizes in this text and in the picture budget text below are written out, unlike
    // `kMaxPrintPages`, so they must be changed along with the limits they describe.
    out.push_back(count_text(notes.cut_pages.size(), "page was", "pages were") +
                  " cut short: a page's content passed 64 MiB (" + page_list(notes.cut_pages) + ").");
  }
  if (notes.left_out > 0) {
    out.push_back(count_text(notes.left_out, "page was", "pages were") + " left out: at most " +
                  std::to_string(kMaxPrintPages) + " pages are printed.");
  }
  if (pictures.unreadable() > 0) {
    out.push_back(count_text(pictures.unreadable(), "picture was", "pictures were") +
                  " left out: not a readable PNG or JPEG picture within the size limits.");
  }
  if (pictures.over_budget() > 0) {
    out.push_back(count_text(pictures.over_budget(), "picture was", "pictures were") +
                  " left out: the pictures of one job may take at most 256 MiB once decoded.");
  }
  return out;
}

}  // namespace

// With titles 0 to 1, a segment 40 to 79 gives both spans, while 0 to 39 gives itself alone
// because it already shows them. A segment 1 to 39 gives 0 to 0 and then itself, so no line prints
// twice. The segment comes last and is always there, which `render_pdf_document` relies on to find
// the body block.
std::vector<LineSpan> axis_segments(const std::optional<LineSpan>& titles, LineSpan segment) {
  std::vector<LineSpan> out;
  if (titles && titles->first < segment.first)
    out.push_back(LineSpan{titles->first, std::min(titles->second, segment.first - 1)});
  out.push_back(segment);
  return out;
}

// `layouts` are printed in order, and `only_pages`, if set, is an inclusive range of page numbers
// counted from 1 across all of them. An out-of-range request simply yields no pages.
RenderedPdf render_pdf_document(const model::Workbook& workbook, const std::vector<SheetPages>& layouts,
                                const PrintDocumentInfo& info, const std::optional<LineSpan>& only_pages) {
  pdf::PdfDocument doc;
  doc.title = workbook.props.title.empty() ? info.display_name : workbook.props.title;
  doc.author = workbook.props.author;
  PrintJob job(workbook);
  JobNotes notes;
  // Read once, so every page of the job shows the same date and time.
  const HeaderFooterClock clock = header_footer_context(workbook);
  const std::string default_family = workbook.styles.get(model::StyleId{}).font.name;
  // Added up before anything is drawn, since the first header may already need the page total. It
  // counts all laid-out pages, including those `only_pages` leaves out.
  std::uint64_t total = 0;
  for (const SheetPages& layout : layouts) total += layout.pages.size();
  std::size_t page_number = 0;
  for (const SheetPages& layout : layouts) {
    notes.left_out += layout.pages_left_out;
    const model::Sheet* sheet = workbook.sheet(layout.sheet);
    if (sheet == nullptr) continue;
    const float f = layout.units_to_points();
    // Copies the sheet and starts fresh caches, so it is made once per sheet and shared by its
    // pages.
    SheetJob sj(job, layout.sheet, *sheet, f);
    const auto [pw, ph] = layout.printable_size();
    const bool headings = layout.settings.headings;
    const float hw = layout.heading_width * f;
    const float hh = layout.heading_height * f;
    for (std::size_t k = 0; k < layout.pages.size(); ++k) {
      // Must come before the range test, or skipped pages would not count.
      ++page_number;
      if (only_pages && (page_number < only_pages->first || page_number > only_pages->second)) continue;
      const PrintPage& p = layout.pages[k];
      if (p.row_segment >= layout.row_segments.size() || p.col_segment >= layout.col_segments.size()) continue;
      const std::vector<LineSpan> rows = axis_segments(layout.title_rows, layout.row_segments[p.row_segment]);
      const std::vector<LineSpan> cols = axis_segments(layout.title_cols, layout.col_segments[p.col_segment]);
      // Size of everything on the page, headings included, needed before the first block can be
      // placed.
      float cw = hw;
      float ch = hh;
      for (const LineSpan& c : cols) cw += static_cast<float>(sj.geometry.columns.offset(c.second + 1) - sj.geometry.columns.offset(c.first)) * f;
      for (const LineSpan& r : rows) ch += static_cast<float>(sj.geometry.rows.offset(r.second + 1) - sj.geometry.rows.offset(r.first)) * f;
      // Centring 300 points of content in 500 moves it 100 to the right. Content larger than the
      // printable area would give a negative shift, so it starts at the margin.
      const float x0 = layout.margins[0] + (layout.settings.center_h ? std::max((pw - cw) * 0.5f, 0.0f) : 0.0f);
      const float y0 = layout.margins[2] + (layout.settings.center_v ? std::max((ph - ch) * 0.5f, 0.0f) : 0.0f);
      // Added only after the tests above, so skipped pages leave no blank sheet behind.
      pdf::PdfPage& page = doc.add_page(layout.page_width, layout.page_height);
      MissingGlyphs page_missing;
      // The painter records characters without a glyph in `page_missing`, which belongs to this
      // page alone; image data is shared through the job.
      PdfPainter painter(page, &job.images, &page_missing);
      std::vector<PageBlock> blocks;
      float y = y0 + hh;
      // Title spans come first on both axes, so blocks run from the top left and the body block is
      // the last one pushed.
      for (std::size_t i = 0; i < rows.size(); ++i) {
        float x = x0 + hw;
        // Declared outside the inner loop because its height moves `y` on once the row of blocks
        // is done.
        PageBlock b;
        for (std::size_t j = 0; j < cols.size(); ++j) {
          b = make_block(sj, rows[i], cols[j], x, y, f);
          paint_block(painter, page, job, sj, b, layout.settings.gridlines, layout.scale);
          // Column letters go above the top blocks only, and row numbers beside the leftmost ones
          // only.
          if (headings) paint_headings(page, sj, b, i == 0, j == 0, x0, y0, hw, hh, layout.scale);
          blocks.push_back(b);
          x += b.width;
        }
        y += b.height;
      }
      // Only the body block gets objects, so a picture over the title rows is not repeated on each
      // page.
      paint_sheet_objects(painter, job, layout.sheet, *sheet, blocks.back());
      if (headings) {
        page.fill_rect(x0, y0, hw, hh, kHeadingFill);
        page.stroke_rect(x0, y0, hw, hh, kHeadingLine, 0.3f);
      }
      HeaderFooterFields fields{sheet->name, info.display_name, info.path, clock.date, clock.time,
                                static_cast<std::int64_t>(page_number), total};
      // A sheet set to number its pages from its own first number does so.
      if (layout.settings.use_first_page_number && layout.settings.first_page_number)
        fields.page = static_cast<std::int64_t>(*layout.settings.first_page_number) + static_cast<std::int64_t>(k);
      // The kind of page depends on being the sheet's first and on the number as printed.
      paint_header_footer(page, painter, layout, layout.settings.page_kind(k == 0, static_cast<std::uint64_t>(fields.page)),
                          fields, default_family);
      if (page.replaced_characters() > 0) {
        notes.replaced += page.replaced_characters();
        notes.replaced_pages.push_back(page_number);
        // Looking for the cells means formatting their values again, so it stops once enough are
        // named.
        if (notes.replaced_cells.size() < kNamedCells && !notes.more_cells)
          note_replaced_cells(workbook, *sheet, blocks, notes);
      }
      if (!page_missing.empty()) {
        for (char32_t cp : page_missing) {
          if (notes.missing.find(cp) == std::u32string::npos) notes.missing.push_back(cp);
        }
        // Needs the set of this page alone, as it searches only this page's blocks.
        note_missing_cells(workbook, *sheet, blocks, page_missing, notes);
      }
      if (page.dropped_operations() > 0) notes.cut_pages.push_back(page_number);
    }
  }
  RenderedPdf out;
  out.warnings = job_warnings(notes, job.pictures);
  // The count has to be read before `finish`, which consumes the document.
  out.page_count = doc.page_count();
  out.bytes = std::move(doc).finish();
  return out;
}

}  // namespace tabloom::engine::print
