// The Page Layout view: paper, cells through the view's cell painter,
// header and footer bands through the print code's expansion, rulers and
// the margin drag.
#include "gui/page_layout/internal/page_layout_view.h"

#include <algorithm>
#include <cmath>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/print/header_footer_codes.h"
#include "gui/editor/internal/formula_layout.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/grid/input/internal/drag_preview.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/i18n/shown_text.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/events.h"
#include "gui/internal/ui_state.h"
#include "gui/objects/internal/object_drag.h"
#include "gui/objects/internal/objects_layer.h"
#include "gui/page_layout/internal/header_text.h"
#include "gui/page_layout/internal/margins.h"
#include "gui/page_layout/internal/page_cells.h"
#include "gui/page_layout/internal/page_gestures.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "gui/widgets/internal/fixed_colours.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "view/sheet_paint.h"

namespace tabloom::gui::page_layout {

namespace {

// The view's colours: the palette's roles for the desk the pages lie on,
// their shadow, the rulers (their ground, a page's span, its printable span
// between the margins, ticks and numbers, the border towards the cells) and
// the headings, as the grid's headers take them; the selection as the
// grid's. What lies on the paper is the sheet's own (fixed_colours.h).
struct PagePalette {
  view::Rgba desk, shadow, ruler, ruler_page, ruler_printable, ruler_ink, ruler_border;
  view::Rgba heading_back, heading_text, heading_line, heading_lit, heading_lit_text, heading_marker;
  view::Rgba selection_tint, selection_frame, paper, gridline;
  view::Rgba tip_fill, tip_outline, tip_text;
};
PagePalette page_palette(const Palette& p) {
  PagePalette c;
  c.desk = view_colour(p.sheet.page_surround);
  c.shadow = view_colour(p.shadow);
  c.ruler = view_colour(p.chrome_bg);
  c.ruler_page = view_colour(p.headers.highlight_bg);
  c.ruler_printable = view_colour(p.headers.background);
  c.ruler_ink = view_colour(p.headers.text);
  c.ruler_border = view_colour(p.headers.border);
  c.heading_back = view_colour(p.headers.background);
  c.heading_text = view_colour(p.headers.text);
  c.heading_line = view_colour(p.headers.border);
  c.heading_lit = view_colour(p.headers.highlight_bg);
  c.heading_lit_text = view_colour(p.headers.highlight_text);
  c.heading_marker = view_colour(p.accent);
  c.selection_tint = view_colour(p.sheet.selection_fill);
  c.selection_frame = view_colour(p.sheet.selection_border);
  c.paper = view_colour(p.sheet.background);
  c.gridline = view_colour(p.sheet.gridline);
  c.tip_fill = view_colour(p.window_bg);
  c.tip_outline = view_colour(p.input_border);
  c.tip_text = view_colour(p.text);
  return c;
}
PagePalette palette_of(const PageLayoutState& s) { return page_palette(s.palette); }

// All four channels scaled: the ruler's ticks are its ink at 60 %.
view::Rgba scaled(view::Rgba c, float k) {
  auto f = [k](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(static_cast<float>(v) * k)); };
  return view::Rgba{f(c.r), f(c.g), f(c.b), f(c.a)};
}
constexpr std::size_t kMaxPagesPainted = 96;
constexpr std::size_t kMaxPagesShown = 2000;

// A ruler's strip holds the point; a hidden ruler holds none.
bool on_strip(const view::RectF& strip, view::PointF at) { return !strip.empty() && strip.contains(at); }

view::RectF screen_of(const PageLayoutState& s, const view::SheetRect& r) {
  const float l = s.origin_x + static_cast<float>(r.x) * s.zoom;
  const float t = s.origin_y + static_cast<float>(r.y) * s.zoom;
  return view::RectF{l, t, l + static_cast<float>(r.width) * s.zoom, t + static_cast<float>(r.height) * s.zoom};
}

void text_at(view::Painter& p, const view::TextMeasure& m, std::string_view text, const view::FontSpec& font, float x,
             float baseline, view::Rgba colour, int align) {
  if (text.empty()) return;
  view::TextRun run;
  run.text = text;
  run.font = font;
  run.width = m.advance(text, font);
  run.origin = {align == 0 ? x : align == 1 ? x - run.width / 2 : x - run.width, baseline};
  run.color = colour;
  p.draw_text(run);
}

// Points of paper per sheet unit, from the paper the pages were laid out for.
float points_per_unit(const model::Sheet& sheet, const view::PageLayoutGeometry& g) {
  const double width = g.page_width();
  if (width > 0.5 && g.paper().paper_width > 0) return static_cast<float>(g.paper().paper_width / width);
  return 0.75f * std::max<float>(sheet.print.scale, 10) / 100.0f;
}

// The margins the pages show: the stored ones, or the dragged one's value while a drag runs.
const std::array<float, 6>& shown_margins(const PageLayoutState& s, const model::Sheet& sheet) {
  return s.drag ? s.drag->now : sheet.print.margins;
}

// The editor's font: the 10 points a band prints without a size of its own.
constexpr float kBandPoints = 10.0f;

// How a section's text looks, from its own codes: the family &"family,style"
// names (the band font otherwise), its size (10 points without one, 1 to 72)
// at `point` screen points per point of paper held to 4 to 120, bold and
// italic, and the lines under or through it.
struct BandStyle {
  view::FontSpec font;
  bool underline = false, double_underline = false, strikethrough = false;
};
BandStyle band_style(const engine::print::HeaderFooterSection& s, float point) {
  BandStyle out;
  out.font = view::FontSpec{s.font.empty() ? std::string("Calibri") : s.font,
                            std::clamp(std::clamp(s.size.value_or(kBandPoints), 1.0f, 72.0f) * point, 4.0f, 120.0f), s.bold,
                            s.italic};
  out.underline = s.underline;
  out.double_underline = s.double_underline;
  out.strikethrough = s.strikethrough;
  return out;
}

// The style a section's editor text is written in: its codes as typed (the
// fields' tags read as nothing), so "&B&14" shows the text bold at 14 points.
BandStyle typed_band_style(std::string_view display, float point) {
  const std::string codes = engine::print::header_footer_display_to_codes(display);
  return band_style(engine::print::format_header_footer_sections(codes, engine::print::HeaderFooterFields{})[1], point);
}

// One line of a band in its style: the text, then a line under it (two for
// a double underline) and one through it as its codes ask.
void band_line(view::Painter& p, const view::TextMeasure& m, std::string_view text, const BandStyle& style,
               const view::FontMetrics& fm, float x, float baseline, int align) {
  text_at(p, m, text, style.font, x, baseline, view::kBlack, align);
  if (text.empty() || !(style.underline || style.double_underline || style.strikethrough)) return;
  const float w = m.advance(text, style.font);
  const float left = align == 0 ? x : align == 1 ? x - w / 2 : x - w;
  const float thick = std::max(1.0f, style.font.size / 14.0f);
  const auto rule = [&](float y) { p.fill_rect(view::RectF{left, y, left + w, y + thick}, view::kBlack); };
  const float under = baseline + std::max(1.0f, fm.descent * 0.35f);
  if (style.underline || style.double_underline) rule(under);
  if (style.double_underline) rule(under + 2 * thick);
  if (style.strikethrough) rule(baseline - fm.ascent * 0.3f - thick / 2);
}

// Section `i` (0 left, 1 centre, 2 right) of a page's header or footer band
// on the screen: a third of the printable width, from the page's edge to
// its printable area, 3 points in at the top and the bottom.
view::RectF band_section_rect(const view::RectF& page, const view::RectF& inner, bool footer, int i) {
  const float third = inner.width() / 3;
  const float top = footer ? inner.bottom : page.top, bottom = footer ? page.bottom : inner.top;
  return view::RectF{inner.left + third * static_cast<float>(i), top + 3, inner.left + third * static_cast<float>(i + 1),
                     std::max(bottom - 3, top + 4)};
}

// One section of the band being edited: a white box over the section with
// its text as it prints, its formatting codes hidden and written in the
// section's own style, fields as their tags, 3 points in from the side it
// aligns to and 2 below the top, line under line 1.2 times the size apart;
// a header's box grows down and a footer's up when the lines need more
// room. The caret stops are kept for clicks; the active section is framed
// in the selection's green and shows the caret.
void edit_band_section(view::Painter& p, const view::TextMeasure& m, HeaderEditor& edit, std::size_t at, bool footer,
                       view::RectF box, const BandStyle& style, view::Rgba frame) {
  const std::vector<HeaderShownLine> lines = header_shown_lines(edit.text[at]);
  const view::FontSpec& font = style.font;
  const view::FontMetrics fm = m.metrics(font);
  const float step = font.size * 1.2f;
  const float needed = 2 + fm.ascent + step * static_cast<float>(lines.size() - 1) + fm.descent + 2;
  if (footer) {
    box.top = std::min(box.top, box.bottom - needed);
  } else {
    box.bottom = std::max(box.bottom, box.top + needed);
  }
  const bool active = static_cast<int>(at) == edit.section;
  p.fill_rect(box, view::kWhite);
  p.stroke_rect(box, view::Stroke{active ? 1.5f : 1.0f, active ? frame : fixed_colours::kSectionIdle});
  edit.boxes[at] = box;
  edit.stops[at].clear();
  const float first = box.top + 2 + fm.ascent;
  const std::size_t caret = header_caret_stop(edit.text[at], edit.caret);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = lines[k].text;
    const float w = m.advance(line, font);
    const float x = at == 0 ? box.left + 3 : at == 1 ? (box.left + box.right - w) / 2 : box.right - 3 - w;
    const float y = first + step * static_cast<float>(k);
    band_line(p, m, line, style, fm, x, y, 0);
    // The caret's places on the line, for clicks and for the caret.
    for (const auto& [display_at, shown_at] : lines[k].stops) {
      const float sx = x + m.advance(line.substr(0, shown_at), font);
      edit.stops[at].push_back(CaretStop{display_at, sx, y - (fm.ascent - fm.descent) / 2});
      if (active && display_at == caret)
        p.line({sx + 0.5f, y - fm.ascent}, {sx + 0.5f, y + fm.descent}, view::Stroke{1.0f, view::kBlack});
    }
  }
}

// What the bands name, as printing names it: the sheet, the document's
// name and path, and the date and time now when the sheet prints a header
// or footer at all (no clock is read otherwise).
engine::print::HeaderFooterFields band_fields(const engine::Engine& engine, const model::Workbook& workbook,
                                              const model::Sheet& sheet) {
  engine::print::HeaderFooterFields fields;
  fields.sheet_name = sheet.name;
  if (const engine::Document* doc = engine.active_document()) {
    fields.file_name = doc->display_name();
    fields.path = doc->path.value_or("");
  }
  if (sheet.print.has_header_footer()) {
    const engine::print::HeaderFooterClock clock = engine::print::header_footer_context(workbook);
    fields.date = clock.date;
    fields.time = clock.time;
  }
  return fields;
}

// A header or footer as printing expands it for this page, at the size
// printing gives it (`point`: screen points per point of paper): each
// section's lines 1.2 × its size apart, a header's first line hanging from
// the header margin `edge`, a footer's last line standing on the footer
// margin. The printable area stays as it is, however many lines there are.
void paint_band(view::Painter& p, const view::TextMeasure& m, engine::print::HeaderFooterFields fields,
                const std::string& stored, const view::RectF& inner, float edge, bool footer, float point,
                std::int64_t page, std::uint64_t pages) {
  if (stored.empty()) return;
  fields.page = page;
  fields.pages = pages;
  const auto sections = engine::print::format_header_footer_sections(stored, fields);
  const float xs[3] = {inner.left, (inner.left + inner.right) / 2, inner.right};
  for (int i = 0; i < 3; ++i) {
    const engine::print::HeaderFooterSection& s = sections[static_cast<std::size_t>(i)];
    if (core::trim_white_space(s.text).empty()) continue;
    const BandStyle style = band_style(s, point);
    const view::FontMetrics fm = m.metrics(style.font);
    const std::vector<std::string_view> lines = engine::print::header_footer_lines(s.text);
    const float step = 1.2f * style.font.size, last = static_cast<float>(lines.size() - 1);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const float at = static_cast<float>(k);
      const float baseline = footer ? edge - fm.descent - (last - at) * step : edge + fm.ascent + at * step;
      band_line(p, m, lines[k], style, fm, xs[i], baseline, i);
    }
  }
}

// The selection over one page's cells: a tint over its ranges (the active
// cell left clear) and the active cell's frame.
void paint_page_selection(view::Painter& p, const view::ViewportGeometry& pv, const engine::Selection& sel,
                          const model::Sheet& sheet, const PagePalette& c) {
  const view::Rgba tint = c.selection_tint;
  const core::RangeRef active_area = sheet.merge_at(sel.active.row, sel.active.col)
                                         .value_or(core::RangeRef::make(sel.active.row, sel.active.col, sel.active.row, sel.active.col));
  const view::RectF active = pv.range_rect(active_area);
  for (const core::RangeRef& r : sel.ranges) {
    // A lone cell shows only its frame; a cell among several ranges is tinted too.
    if (r.start == r.end && sel.ranges.size() == 1) continue;
    const view::RectF box = pv.range_rect(r);
    const view::RectF i = box.intersect(active);
    if (i.empty()) {
      p.fill_rect(box, tint);
      continue;
    }
    p.fill_rect(view::RectF{box.left, box.top, box.right, i.top}, tint);
    p.fill_rect(view::RectF{box.left, i.bottom, box.right, box.bottom}, tint);
    p.fill_rect(view::RectF{box.left, i.top, i.left, i.bottom}, tint);
    p.fill_rect(view::RectF{i.right, i.top, box.right, i.bottom}, tint);
  }
  p.stroke_rect(view::RectF{active.left - 1, active.top - 1, active.right + 1, active.bottom + 1},
                view::Stroke{2.0f, c.selection_frame});
}

std::string column_letters(std::uint32_t column) {
  std::string a1 = core::CellRef{0, column}.to_a1();
  a1.pop_back();
  return a1;
}

// Row and column headings beside the pages: each painted page's columns
// above it and its rows to its left, the selected ones lit.
void paint_page_headings(view::Painter& p, const view::TextMeasure& m, const PageLayoutState& s,
                         const engine::print::PageLayoutFrame& frame, const engine::Selection& sel) {
  if (s.column_headings.empty() || s.row_headings.empty()) return;
  const PagePalette& pal = palette_of(s);
  p.fill_rect(s.column_headings, pal.heading_back);
  p.fill_rect(s.row_headings, pal.heading_back);
  const view::SheetGeometry& sg = frame.sheet_geometry();
  const view::FontSpec font{"", std::clamp(11.5f * s.zoom / 0.8f, 7.0f, 16.0f), false, false};
  const view::FontMetrics fm = m.metrics(font);
  auto lit_column = [&sel](std::uint32_t c) {
    return std::any_of(sel.ranges.begin(), sel.ranges.end(), [c](const core::RangeRef& r) { return r.start.col <= c && c <= r.end.col; });
  };
  auto lit_row = [&sel](std::uint32_t row) {
    return std::any_of(sel.ranges.begin(), sel.ranges.end(), [row](const core::RangeRef& r) { return r.start.row <= row && row <= r.end.row; });
  };
  p.line({s.column_headings.left, s.column_headings.bottom - 0.5f}, {s.column_headings.right, s.column_headings.bottom - 0.5f},
         view::Stroke{1.0f, pal.heading_line});
  p.line({s.row_headings.right - 0.5f, s.row_headings.top}, {s.row_headings.right - 0.5f, s.row_headings.bottom},
         view::Stroke{1.0f, pal.heading_line});
  std::vector<std::size_t> columns_done, rows_done;
  for (const PageBlock& b : s.blocks) {
    if (std::find(columns_done.begin(), columns_done.end(), b.page_column) == columns_done.end()) {
      columns_done.push_back(b.page_column);
      view::ClipScope clip(p, view::RectF{b.rect.left, s.column_headings.top, b.rect.right, s.column_headings.bottom});
      float x = b.rect.left;
      for (std::uint32_t c = b.first_column; c <= b.last_column && x < b.rect.right; ++c) {
        const float w = sg.columns.size(c) * s.zoom;
        if (!(w > 0)) continue;
        const view::RectF cell{x, s.column_headings.top, x + w, s.column_headings.bottom};
        const bool lit = lit_column(c);
        if (lit) {
          p.fill_rect(cell, pal.heading_lit);
          p.fill_rect(view::RectF{cell.left, cell.bottom - 2.5f, cell.right, cell.bottom}, pal.heading_marker);
        }
        p.line({cell.right - 0.5f, cell.top + 3}, {cell.right - 0.5f, cell.bottom}, view::Stroke{1.0f, pal.heading_line});
        const std::string label = column_letters(c);
        if (m.advance(label, font) < w - 1)
          text_at(p, m, label, font, (cell.left + cell.right) / 2, (cell.top + cell.bottom + fm.ascent - fm.descent) / 2,
                  lit ? pal.heading_lit_text : pal.heading_text, 1);
        x += w;
      }
    }
    if (std::find(rows_done.begin(), rows_done.end(), b.page_row) == rows_done.end()) {
      rows_done.push_back(b.page_row);
      view::ClipScope clip(p, view::RectF{s.row_headings.left, b.rect.top, s.row_headings.right, b.rect.bottom});
      float y = b.rect.top;
      for (std::uint32_t r = b.first_row; r <= b.last_row && y < b.rect.bottom; ++r) {
        const float h = sg.rows.size(r) * s.zoom;
        if (!(h > 0)) continue;
        const view::RectF cell{s.row_headings.left, y, s.row_headings.right, y + h};
        const bool lit = lit_row(r);
        if (lit) {
          p.fill_rect(cell, pal.heading_lit);
          p.fill_rect(view::RectF{cell.right - 2.5f, cell.top, cell.right, cell.bottom}, pal.heading_marker);
        }
        p.line({cell.left + 3, cell.bottom - 0.5f}, {cell.right, cell.bottom - 0.5f}, view::Stroke{1.0f, pal.heading_line});
        if (fm.ascent + fm.descent < h + 2)
          text_at(p, m, std::to_string(r + 1), font, (cell.left + cell.right) / 2,
                  (cell.top + cell.bottom + fm.ascent - fm.descent) / 2, lit ? pal.heading_lit_text : pal.heading_text, 1);
        y += h;
      }
    }
  }
}

// A sheet of paper on a soft shadow 1.5 points to the right and 2 down.
void paint_paper(view::Painter& p, const view::RectF& page, const PagePalette& c) {
  p.fill_rect(view::RectF{page.left + 1.5f, page.top + 2, page.right + 1.5f, page.bottom + 2}, c.shadow);
  p.fill_rect(page, c.paper);
}

void paint_page(view::Painter& p, const grid::GridParts& parts, const view::TextMeasure& m,
                PageLayoutState& s, const engine::print::PageLayoutFrame& frame, const model::Workbook& wb,
                const model::Sheet& sheet, const grid::GridViewport& v, const engine::Selection& sel,
                std::size_t pr, std::size_t pc) {
  const view::PageLayoutGeometry& g = frame.geometry();
  const view::RectF page = screen_of(s, g.page_rect(pr, pc));
  paint_paper(p, page, palette_of(s));
  const view::SheetRect inner_units = g.printable_rect(pr, pc);
  const view::RectF inner = screen_of(s, inner_units);
  const std::optional<std::pair<std::size_t, std::size_t>> number = g.page_number(pr, pc);
  // The cells of the page, painted through a viewport whose origin is the page's first cell.
  const std::uint32_t r0 = g.row_at(inner_units.y + 0.01);
  const std::uint32_t c0 = g.column_at(inner_units.x + 0.01);
  const std::uint32_t r1 = g.row_at(inner_units.y + inner_units.height - 0.01);
  const std::uint32_t c1 = g.column_at(inner_units.x + inner_units.width - 0.01);
  const view::SheetGeometry& sg = frame.sheet_geometry();
  view::ViewportSpec spec;
  spec.view_rect = v.view_rect;
  spec.cells_rect = inner;
  spec.scroll_x = sg.columns.offset(c0);
  spec.scroll_y = sg.rows.offset(r0);
  spec.zoom = s.zoom;
  const view::ViewportGeometry pv(sg, spec);
  // Only whole lines of this page: the next page holds the rest.
  const float right = std::min(inner.right, inner.left + static_cast<float>(sg.columns.offset(c1 + 1) - sg.columns.offset(c0)) * s.zoom);
  const float bottom = std::min(inner.bottom, inner.top + static_cast<float>(sg.rows.offset(r1 + 1) - sg.rows.offset(r0)) * s.zoom);
  const view::RectF cells = view::RectF{inner.left, inner.top, right, bottom};
  if (!cells.intersect(s.paper).empty()) s.blocks.push_back(PageBlock{pr, pc, r0, r1, c0, c1, cells.intersect(s.paper)});
  grid::GridState& gs = parts.grid;
  objects::ScreenCellPictures pictures(objects::object_layer(parts.objects).pictures, sheet, s.zoom);
  const view::SheetPaintContext ctx{wb,
                                    sheet,
                                    pv,
                                    m,
                                    gs.layouts,
                                    &gs.visuals,
                                    grid::interface_display_options(parts.ui),
                                    palette_of(s).gridline,
                                    palette_of(s).paper,
                                    &pictures,
                                    &gs.paint_stats,
                                    grid::frame_shown_formulas(gs, parts.engine, parts.ui)};
  {
    view::ClipScope clip(p, cells);
    view::paint_cells(p, ctx, r0, r1, c0, c1);
  }
  if (!number) {
    // A page past the data: its cells washed out, the hint over them.
    p.fill_rect(inner, fixed_colours::kBlankPageWash);
    const view::FontSpec hint_font{"Calibri", std::clamp(s.zoom * 14.0f / 0.8f, 8.0f, 22.0f), false, false};
    const view::FontMetrics fm = m.metrics(hint_font);
    const std::string hint(i18n::tr("Click to add data").shown());
    text_at(p, m, hint, hint_font, (page.left + page.right) / 2, (page.top + page.bottom + fm.ascent) / 2,
            fixed_colours::kBlankPageHint, 1);
    ++s.painted.blank_pages;
    if (!s.painted.first_blank) s.painted.first_blank = page;
  } else {
    ++s.painted.pages;
    if (!s.painted.first_page) {
      s.painted.first_page = page;
      s.painted.first_printable = inner;
    }
  }
  {
    view::ClipScope clip(p, view::RectF{cells.left - 3, cells.top - 3, cells.right + 3, cells.bottom + 3}.intersect(page));
    paint_page_selection(p, pv, sel, sheet, palette_of(s));
    // The grid's gesture previews (the fill handle, a fill's target, a move's
    // landing, a resize's line, copied cells) through this page's viewport;
    // a fill's tip on the page where its target ends.
    if (const std::optional<grid::GridViewport> gesture = page_viewport(parts.view(), pr, pc)) {
      bool tip = true;
      if (const auto* fill = std::get_if<grid::input::FillHandle>(&grid::input::current_drag(parts.grid));
          fill && fill->target)
        tip = page_of_cell(parts.view(), fill->target->end) == std::make_pair(pr, pc);
      grid::input::paint_gesture_preview(parts, p, m, *gesture, sel, s.palette, tip);
    }
  }
  // The band under the pointer shows its three sections, on blank pages too.
  const auto outline_hovered_band = [&](bool footer) {
    if (!s.hover_band || s.hover_band->footer != footer || s.hover_band->page_row != pr || s.hover_band->page_column != pc)
      return false;
    for (int i = 0; i < 3; ++i)
      p.stroke_rect(band_section_rect(page, inner, footer, i), view::Stroke{1.0f, fixed_colours::kSectionPointed});
    return true;
  };
  if (!number) {
    // A blank page prints nothing in its bands and invites no text.
    for (const bool footer : {false, true}) (void)outline_hovered_band(footer);
    return;
  }
  // The header and footer bands, as the print code expands them for this page.
  const float ppu = points_per_unit(sheet, g);
  const std::array<float, 6>& margins = shown_margins(s, sheet);
  const float header_y = page.top + margins[4] * 72.0f / ppu * s.zoom;
  const float footer_y = page.bottom - margins[5] * 72.0f / ppu * s.zoom;
  const view::FontMetrics fm = m.metrics(view::FontSpec{"Calibri", kBandPoints * s.zoom / 0.75f, false, false});
  const model::HeaderFooterPage kind = sheet.print.page_kind(number->first == 1, number->first);
  const engine::print::HeaderFooterFields fields = band_fields(parts.engine, wb, sheet);
  for (const bool footer : {false, true}) {
    const float baseline = footer ? footer_y - fm.descent : header_y + fm.ascent;
    const HeaderEditor* ed = s.header_editor && s.header_editor->footer == footer && s.header_editor->page_row == pr &&
                                     s.header_editor->page_column == pc
                                 ? &*s.header_editor
                                 : nullptr;
    if (ed == nullptr) {
      const std::string& text = sheet.print.header_footer_text(kind, footer);
      if (outline_hovered_band(footer) && text.empty()) {
        // An empty band under the pointer invites a text.
        const view::FontSpec font{"", 10.0f * s.zoom / 0.75f, false, false};
        text_at(p, m, std::string(i18n::tr(footer ? "Add footer" : "Add header").shown()), font,
                (inner.left + inner.right) / 2, baseline, fixed_colours::kBandInvite, 1);
      }
      paint_band(p, m, fields, text, inner, footer ? footer_y : header_y, footer, s.zoom / ppu,
                 static_cast<std::int64_t>(number->first), number->second);
      continue;
    }
    // The band being edited: its three sections' boxes with their text as typed, the current one framed with a caret.
    HeaderEditor& edit = *s.header_editor;
    for (int i = 0; i < 3; ++i) {
      const auto at = static_cast<std::size_t>(i);
      edit_band_section(p, m, edit, at, footer, band_section_rect(page, inner, footer, i),
                        typed_band_style(edit.text[at], s.zoom / ppu), palette_of(s).selection_frame);
    }
  }
}

// The rulers count in centimetres unless the interface speaks English.
bool ruler_in_centimetres() { return i18n::frame_language() != i18n::Language::en; }

// A ruler along the pages' columns (top) or rows (left): each page's span,
// its printable span between the margins lighter, and the units numbered
// from the printable start (the margin) at least 22 points apart, with
// quarter inch (or half centimetre) ticks between them where they have room.
void paint_ruler(view::Painter& p, const view::TextMeasure& m, const PageLayoutState& s, const view::PageLayoutGeometry& g,
                 bool top, std::size_t first, std::size_t last, float ppu, bool from_right = false) {
  const PagePalette& c = palette_of(s);
  const view::RectF bar = top ? s.top_ruler : s.left_ruler;
  p.fill_rect(bar, c.ruler);
  view::ClipScope clip(p, bar);
  const RulerScale scale = ruler_scale(72.0f / ppu * s.zoom, ruler_in_centimetres());
  const view::FontSpec font{"ui", 9.5f, false, false};
  const view::FontMetrics fm = m.metrics(font);
  const view::Rgba tick_ink = scaled(c.ruler_ink, 0.6f);
  // Ticks stand on the ruler's edge that faces the pages.
  const bool pages_left = bar.left > s.paper.left;
  for (std::size_t i = first; i <= last && i <= first + 200; ++i) {
    const view::RectF page = screen_of(s, g.page_rect(top ? 0 : i, top ? i : 0));
    const view::RectF inner = screen_of(s, g.printable_rect(top ? 0 : i, top ? i : 0));
    const float a = top ? page.left : page.top, b = top ? page.right : page.bottom;
    const float ia = top ? inner.left : inner.top, ib = top ? inner.right : inner.bottom;
    auto span = [&](float from, float to, view::Rgba colour) {
      p.fill_rect(top ? view::RectF{from, bar.top + 2, to, bar.bottom - 2} : view::RectF{bar.left + 2, from, bar.right - 2, to},
                  colour);
    };
    span(a, b, c.ruler_page);
    span(ia, ib, c.ruler_printable);
    // Counted from the printable start: the right margin on a right-to-left sheet.
    for (const RulerTick& t : ruler_ticks(scale, ib - ia)) {
      const float at = from_right ? ib - t.offset : ia + t.offset;
      if (t.label > 0) {
        const std::string label = std::to_string(t.label);
        if (top) {
          text_at(p, m, label, font, at, (bar.top + bar.bottom + fm.ascent - fm.descent) / 2, c.ruler_ink, 1);
        } else {
          text_at(p, m, label, font, (bar.left + bar.right) / 2, at + (fm.ascent - fm.descent) / 2, c.ruler_ink, 1);
        }
        continue;
      }
      const view::Stroke ink{1.0f, tick_ink};
      const float len = t.length;
      if (top) {
        p.line({at, bar.bottom - 2 - len}, {at, bar.bottom - 2}, ink);
      } else if (pages_left) {
        p.line({bar.left + 2, at}, {bar.left + 2 + len, at}, ink);
      } else {
        p.line({bar.right - 2 - len, at}, {bar.right - 2, at}, ink);
      }
    }
  }
}

// The rulers' borders towards the cells: across the sheet area under the
// top ruler and along the side ruler's inner edge, its whole height.
void paint_ruler_borders(view::Painter& p, const PageLayoutState& s, const view::RectF& area) {
  const view::Stroke border{1.0f, palette_of(s).ruler_border};
  const float y = area.top + kRulerSize - 0.5f;
  p.line({area.left, y}, {area.right, y}, border);
  const bool pages_left = s.left_ruler.left > s.paper.left;
  const float x = pages_left ? s.left_ruler.left + 0.5f : s.left_ruler.right - 0.5f;
  p.line({x, area.top}, {x, area.bottom}, border);
}

// While a formula is typed into a cell on the pages, each range it refers
// to on this sheet is framed on the pages in that reference's colour, as
// the editor colours its text.
void paint_reference_frames(const grid::GridParts& parts, view::Painter& p, const model::Sheet& sheet) {
  if (!parts.editing.cell_editor || parts.editing.cell_editor->text.empty() ||
      parts.editing.cell_editor->text.front() != '=')
    return;
  const auto lang = static_cast<formula::FormulaLanguage>(parts.editing.cell_editor->formula_language);
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* editing =
      doc != nullptr ? doc->workbook->sheet(parts.editing.cell_editor->sheet) : nullptr;
  const std::string_view editing_name = editing != nullptr ? std::string_view(editing->name) : std::string_view(sheet.name);
  const std::vector<ReferenceFrame> frames =
      formula_reference_frames(parts.editing.cell_editor->text, lang, sheet.name, editing_name);
  if (frames.empty()) return;
  // On every page a range reaches, the part of it that page shows, cut at the page.
  for (const PageBlock& b : parts.pages->blocks) {
    std::optional<grid::GridViewport> page;
    for (const ReferenceFrame& frame : frames) {
      const core::RangeRef& r = frame.range;
      if (r.end.row < b.first_row || r.start.row > b.last_row || r.end.col < b.first_column || r.start.col > b.last_column)
        continue;
      if (!page) page = page_viewport(parts.view(), b.page_row, b.page_column);
      if (!page) break;
      view::ClipScope clip(p, b.rect);
      paint_reference_box(p, page->range_rect(r), frame.colour);
    }
  }
}

// The sheet's objects over each painted page, placed through a viewport of
// that page's cells and cut at its printable area, as printing cuts them.
void paint_objects_over_pages(const grid::GridParts& parts, view::Painter& p, const view::TextMeasure& m,
                              PageLayoutState& s, const grid::GridViewport& v) {
  const engine::Document* doc = parts.engine.active_document();
  if (doc == nullptr || s.blocks.empty()) return;
  objects::ObjectLayer& layer = objects::object_layer(parts.objects);
  objects::retain_open_documents_charts(layer, parts.engine);
  const view::SheetGeometry& sg = v.tables().geometry;
  const std::vector<std::uint32_t> selected = objects::selected_object_ids(parts.sheet_view);
  std::vector<objects::PlacedObject> placed;
  for (const PageBlock& b : s.blocks) {
    // The page's first cell stands at the printable area's corner, which the block may have cut.
    const view::RectF corner = screen_of(s, s.frame->geometry().printable_rect(b.page_row, b.page_column));
    view::ViewportSpec spec;
    spec.view_rect = v.view_rect;
    spec.cells_rect = view::RectF{corner.left, corner.top, b.rect.right, b.rect.bottom};
    spec.scroll_x = sg.columns.offset(b.first_column);
    spec.scroll_y = sg.rows.offset(b.first_row);
    spec.zoom = s.zoom;
    const grid::GridViewport page = grid::GridViewport::over_cells(v.shared_tables(), spec);
    view::ClipScope clip(p, b.rect);
    // An object dragged shows its outline where the release puts it, on every page it reaches.
    objects::ObjectGridExtras extras;
    if (!selected.empty()) extras.also_selected.assign(selected.begin() + 1, selected.end());
    grid::input::DragOutline preview =
        grid::input::drag_outline(grid::input::current_drag(parts.grid), page, *doc->workbook->active());
    extras.dragged = preview.object;
    extras.dragged_group = std::move(preview.group);
    extras.ink_stroke = std::move(preview.ink);
    extras.ink_clip = preview.ink_clip;
    extras.ink_width = 2.0f * page.zoom;
    extras.erased = std::move(preview.erased);
    // The box being edited leaves its text to its editor.
    if (parts.editing.text_box_edit &&
        is_editing_text_box(parts.editing, parts.engine, parts.editing.text_box_edit->shape_id))
      extras.edited_text_box = parts.editing.text_box_edit->shape_id;
    objects::paint_objects(p, layer,
                           objects::ObjectPaintInput{doc->workbook, doc->workbook->active_sheet, page, m,
                                                     parts.sheet_view.selected_chart, s.palette},
                           extras);
    for (const objects::PlacedObject& o : layer.placed) {
      objects::PlacedObject cut = o;
      cut.clip = o.clip.intersect(b.rect);
      placed.push_back(cut);
    }
  }
  s.painted.objects_placed = placed.size();
  layer.placed = std::move(placed);
}

// Where a margin's line stands on the screen along its ruler, for a page
// column (left, right) or page row (the others), at the margins given.
float margin_line_at(const PageLayoutState& s, const view::PageLayoutGeometry& g, float ppu, int margin, std::size_t page,
                     const std::array<float, 6>& m) {
  const float inch = 72.0f / ppu * s.zoom;
  const view::RectF box = screen_of(s, g.page_rect(margin <= 1 ? 0 : page, margin <= 1 ? page : 0));
  switch (margin) {
    case 0: return box.left + m[0] * inch;
    case 1: return box.right - m[1] * inch;
    case 2: return box.top + m[2] * inch;
    case 3: return box.bottom - m[3] * inch;
    case 4: return box.top + m[4] * inch;
    default: return box.bottom - m[5] * inch;
  }
}

// The margin line within 4 points of a pointer on a ruler, the nearest (the
// first found on a tie: left before right; top, bottom, header, footer), with
// its page; over the visible pages, at most 200 of them.
std::optional<std::pair<int, std::size_t>> margin_under(const PageLayoutState& s, const view::PageLayoutGeometry& g,
                                                        const model::Sheet& sheet, float ppu, bool horizontal, float along) {
  const double x0 = (s.paper.left - s.origin_x) / s.zoom, y0 = (s.paper.top - s.origin_y) / s.zoom;
  const double x1 = (s.paper.right - s.origin_x) / s.zoom, y1 = (s.paper.bottom - s.origin_y) / s.zoom;
  const auto [pr0, pr1, pc0, pc1] = g.visible_pages(x0, y0, x1, y1);
  const std::size_t first = horizontal ? pc0 : pr0, last = std::min(horizontal ? pc1 : pr1, first + 200);
  std::optional<std::pair<int, std::size_t>> best;
  float nearest = 4.0f;
  for (std::size_t page = first; page <= last; ++page) {
    for (int margin = horizontal ? 0 : 2; margin <= (horizontal ? 1 : 5); ++margin) {
      const float d = std::abs(margin_line_at(s, g, ppu, margin, page, sheet.print.margins) - along);
      if (d < nearest || (!best && d <= nearest)) {
        nearest = d;
        best = std::pair<int, std::size_t>{margin, page};
      }
    }
  }
  return best;
}

// The value of the margin being dragged or pointed at, beside the pointer.
void paint_margin_tip(view::Painter& p, const view::TextMeasure& m, const PagePalette& c, int margin, float inches,
                      view::PointF at) {
  const bool centimetres = ruler_in_centimetres();
  const auto kind = static_cast<MarginKind>(margin);
  // The label and the value joined as the language joins them ("上：0.70 in").
  const std::string text(i18n::tr_args("{label}: {value}", {{"label", std::string(i18n::tr(margin_label(kind)).shown())},
                                                             {"value", margin_value_text(inches, centimetres)}})
                             .shown());
  const view::FontSpec font{"", 12.0f, false, false};
  const view::FontMetrics fm = m.metrics(font);
  const float w = m.advance(text, font);
  const view::RectF box{at.x + 12, at.y + 16, at.x + 12 + w + 10, at.y + 16 + fm.ascent + fm.descent + 6};
  p.fill_rect(box, c.tip_fill);
  p.stroke_rect(box, view::Stroke{1.0f, c.tip_outline});
  text_at(p, m, text, font, box.left + 5, box.top + 3 + fm.ascent, c.tip_text, 0);
}

}  // namespace

std::shared_ptr<const engine::print::PageLayoutFrame> margin_preview(
    MarginDrag& drag, const model::Workbook& workbook, std::size_t sheet,
    const std::shared_ptr<const engine::print::PageLayoutFrame>& laid_out) {
  const auto at = static_cast<std::size_t>(drag.margin);
  if (drag.preview && drag.preview_for == drag.now[at]) return drag.preview;
  if (!(std::abs(drag.now[at] - drag.start[at]) > 1.1920929e-7f)) return laid_out;
  // A copy of the workbook whose sheet has the dragged margin, laid out as far as the pages shown.
  model::Workbook copy = workbook;
  model::Sheet* changed = copy.sheet_mut(sheet);
  if (changed == nullptr) return laid_out;
  changed->print.margins[at] = drag.now[at];
  std::shared_ptr<const engine::print::PageLayoutFrame> frame =
      engine::print::PageLayoutFrame::build(copy, sheet, laid_out->last_row(), laid_out->last_col());
  if (!frame) return laid_out;
  drag.preview = std::move(frame);
  drag.preview_for = drag.now[at];
  ++drag.previews_built;
  return drag.preview;
}

PageLayoutState& page_layout_state(std::shared_ptr<PageLayoutState>& pages) {
  if (!pages) pages = std::make_shared<PageLayoutState>();
  return *pages;
}

std::pair<std::uint32_t, std::uint32_t> grown_extent(std::uint32_t rows, std::uint32_t columns) {
  auto up = [](std::uint64_t n, std::uint64_t step, std::uint64_t cap) {
    const std::uint64_t v = (n / step + 1) * step - 1;
    return static_cast<std::uint32_t>(std::min(v, cap));
  };
  return {up(rows, kGrowRows, core::kMaxRows - 1), up(columns, kGrowColumns, core::kMaxCols - 1)};
}

bool paint_page_layout_view(const grid::GridParts& parts, view::Painter& p, const view::TextMeasure& m,
                            const grid::GridViewport& v, const Palette& palette) {
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr || sheet->view != model::SheetViewMode::PageLayout) return false;
  PageLayoutState& s = page_layout_state(parts.pages);
  s.palette = palette;
  // The extent asked for grows in steps; the active cell is always laid out.
  const auto [need_rows, need_cols] = grown_extent(doc->selection.active.row, doc->selection.active.col);
  s.want_rows = std::max(s.want_rows, need_rows);
  s.want_columns = std::max(s.want_columns, need_cols);
  s.frame = s.cache.get(doc->workbook, doc->workbook->active_sheet, s.want_rows, s.want_columns);
  if (s.drag && s.frame) s.frame = margin_preview(*s.drag, *doc->workbook, doc->workbook->active_sheet, s.frame);
  const view::RectF& view = v.view_rect;
  // Rulers along the top and left edges, the headings inside them, the pages in the rest.
  float heading_w = 0, heading_h = 0;
  if (sheet->show_headings) {
    heading_h = view::column_header_height(v.scale);
    heading_w = view::row_header_width(v.scale, std::max<std::uint32_t>(doc->selection.active.row + 1, 9999));
  }
  // With the Ruler option off the headings and the pages take the rulers' strips.
  const bool rulers = !parts.engine.hide_ruler;
  const float ruler = rulers ? kRulerSize : 0.0f;
  const float top = view.top + ruler;
  if (sheet->right_to_left) {
    // The vertical ruler and the row headings stand at the right edge; the
    // pages keep their places, and the horizontal ruler counts from each
    // page's right edge.
    const float right = view.right - ruler;
    s.top_ruler = view::RectF{view.left, view.top, right - heading_w, top};
    s.left_ruler = view::RectF{right, top + heading_h, view.right, view.bottom};
    s.paper = view::RectF{view.left, top + heading_h, right - heading_w, view.bottom};
    s.row_headings = heading_w > 0 ? view::RectF{right - heading_w, s.paper.top, right, view.bottom} : view::RectF{};
  } else {
    const float left = view.left + ruler;
    s.top_ruler = view::RectF{left + heading_w, view.top, view.right, top};
    s.left_ruler = view::RectF{view.left, top + heading_h, left, view.bottom};
    s.paper = view::RectF{left + heading_w, top + heading_h, view.right, view.bottom};
    s.row_headings = heading_w > 0 ? view::RectF{left, s.paper.top, left + heading_w, view.bottom} : view::RectF{};
  }
  if (!rulers) {
    // Nothing left to point at or drag on: a drag under way ends without a word.
    s.top_ruler = s.left_ruler = view::RectF{};
    s.drag.reset();
    s.hover.reset();
  }
  s.column_headings = heading_h > 0 ? view::RectF{s.paper.left, top, s.paper.right, top + heading_h} : view::RectF{};
  // The cells shrink or grow with the print scale; the paper keeps its size on screen.
  s.zoom = v.zoom * (s.frame ? std::clamp(s.frame->geometry().paper().scale, 0.1f, 4.0f) : 1.0f);
  s.origin_x = s.paper.left + 12 - v.scroll_x * s.zoom;
  s.origin_y = s.paper.top + 12 - v.scroll_y * s.zoom;
  s.painted = {};
  s.blocks.clear();
  const engine::Selection sel = grid::input::shown_pending_selection(parts.grid).value_or(doc->selection);
  view::ClipScope whole(p, view);
  p.fill_rect(view, palette_of(s).desk);
  parts.grid.visuals.begin_frame(*doc->workbook, doc->id, doc->revision, doc->workbook->active_sheet);
  if (!s.frame) return true;
  const view::PageLayoutGeometry& g = s.frame->geometry();
  if (s.open_request) {
    // Insert › Header & Footer: the centre of the first printed page's header (or footer).
    s.open_request = false;
    std::pair<std::size_t, std::size_t> first{0, 0};
    for (std::size_t r = 0; r < 64 && first == std::pair<std::size_t, std::size_t>{0, 0}; ++r)
      for (std::size_t c = 0; c < 64; ++c)
        if (const auto n = g.page_number(r, c); n && n->first == 1) {
          first = {r, c};
          break;
        }
    (void)open_header_editor(parts, s.open_request_footer, 1, first.first, first.second);
  }
  const double x0 = (s.paper.left - s.origin_x) / s.zoom, y0 = (s.paper.top - s.origin_y) / s.zoom;
  const double x1 = (s.paper.right - s.origin_x) / s.zoom, y1 = (s.paper.bottom - s.origin_y) / s.zoom;
  const auto [pr0, pr1, pc0, pc1] = g.visible_pages(x0, y0, x1, y1);
  {
    view::ClipScope paper(p, s.paper);
    // The first pages in page-row order show their cells; past them, at
    // most a few thousand more are plain paper.
    std::size_t painted = 0;
    for (std::size_t pr = pr0; pr <= pr1 && painted < kMaxPagesShown; ++pr)
      for (std::size_t pc = pc0; pc <= pc1 && painted < kMaxPagesShown; ++pc, ++painted) {
        if (painted < kMaxPagesPainted) {
          paint_page(p, parts, m, s, *s.frame, *doc->workbook, *sheet, v, sel, pr, pc);
        } else {
          paint_paper(p, screen_of(s, g.page_rect(pr, pc)), palette_of(s));
        }
      }
    if (s.drag) {
      // Where the dragged margin will be, across every visible page.
      const float ppu = points_per_unit(*sheet, g);
      const bool side = s.drag->margin <= 1;
      for (std::size_t page = side ? pc0 : pr0; page <= (side ? pc1 : pr1); ++page) {
        const float at = margin_line_at(s, g, ppu, s.drag->margin, page, s.drag->now);
        if (side) {
          p.dashed_line({at, s.paper.top}, {at, s.paper.bottom}, view::Stroke{1.0f, palette_of(s).ruler_ink}, std::array<float, 2>{4, 3});
        } else {
          p.dashed_line({s.paper.left, at}, {s.paper.right, at}, view::Stroke{1.0f, palette_of(s).ruler_ink}, std::array<float, 2>{4, 3});
        }
      }
    }
  }
  {
    view::ClipScope paper(p, s.paper);
    paint_reference_frames(parts, p, *sheet);
  }
  paint_objects_over_pages(parts, p, m, s, v);
  paint_page_headings(p, m, s, *s.frame, sel);
  const float ppu = points_per_unit(*sheet, g);
  if (rulers) {
    paint_ruler(p, m, s, g, true, pc0, pc1, ppu, sheet->right_to_left);
    paint_ruler(p, m, s, g, false, pr0, pr1, ppu);
  }
  if (rulers) {
    // The header and footer margins marked on the vertical ruler, pointing at the pages.
    view::ClipScope clip(p, s.left_ruler);
    const bool right = s.left_ruler.left > s.paper.left;  // the ruler stands right of the pages
    const float base = right ? s.left_ruler.left + 2 : s.left_ruler.right - 2;
    const float tip = right ? base + 6 : base - 6;
    for (std::size_t pr = pr0; pr <= pr1; ++pr)
      for (const int margin : {4, 5}) {
        const float y = margin_line_at(s, g, ppu, margin, pr, shown_margins(s, *sheet));
        const view::PointF tri[] = {{base, y - 3.5f}, {base, y + 3.5f}, {tip, y}};
        p.fill_polygon(tri, palette_of(s).ruler_ink);
      }
  }
  if (s.drag) {
    const auto at = static_cast<std::size_t>(s.drag->margin);
    paint_margin_tip(p, m, palette_of(s), s.drag->margin, s.drag->now[at], s.drag->pointer);
  } else if (s.hover) {
    const auto at = static_cast<std::size_t>(s.hover->margin);
    paint_margin_tip(p, m, palette_of(s), s.hover->margin, sheet->print.margins[at], s.hover->pointer);
  }
  // The corners between the rulers and the headings.
  if (rulers) {
    const float side_left = std::min(s.left_ruler.left, s.row_headings.empty() ? s.left_ruler.left : s.row_headings.left);
    const float side_right = std::max(s.left_ruler.right, s.row_headings.empty() ? s.left_ruler.right : s.row_headings.right);
    p.fill_rect(view::RectF{side_left, view.top, side_right, top}, palette_of(s).ruler);
    p.fill_rect(view::RectF{s.left_ruler.left, top, s.left_ruler.right, s.paper.top}, palette_of(s).ruler);
    paint_ruler_borders(p, s, view);
  }
  if (heading_w > 0)
    p.fill_rect(view::RectF{s.row_headings.left, top, s.row_headings.right, s.paper.top}, palette_of(s).heading_back);
  // The view reaches past the pages laid out so far: lay out the next step.
  const auto [total_w, total_h] = g.total_size();
  const bool more_rows = y1 > total_h - g.page_height() && s.frame->last_row() < core::kMaxRows - 1;
  const bool more_cols = x1 > total_w - g.page_width() && s.frame->last_col() < core::kMaxCols - 1;
  if (more_rows || more_cols) {
    if (more_rows) s.want_rows = grown_extent(s.frame->last_row() + 1, 0).first;
    if (more_cols) s.want_columns = grown_extent(0, s.frame->last_col() + 1).second;
    ++s.growth_steps;
    parts.window.repaint_after_ms = 16.0;
  }
  return true;
}

core::json::JsonValue page_layout_report(const engine::Engine& engine, const PageLayoutState* pages) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr || sheet->view != model::SheetViewMode::PageLayout || pages == nullptr) return {};
  const PageLayoutState& s = *pages;
  auto rect = [](const std::optional<view::RectF>& r) {
    if (!r) return core::json::JsonValue();
    core::json::JsonValue a = core::json::JsonValue::array();
    for (float v : {r->left, r->top, r->right, r->bottom}) a.push_back(static_cast<double>(v));
    return a;
  };
  core::json::JsonValue out = core::json::JsonValue::object();
  out.set("pages", static_cast<std::uint64_t>(s.painted.pages));
  out.set("blankPages", static_cast<std::uint64_t>(s.painted.blank_pages));
  out.set("firstPage", rect(s.painted.first_page));
  out.set("firstPrintable", rect(s.painted.first_printable));
  out.set("firstBlank", rect(s.painted.first_blank));
  // Null while the Ruler option is off.
  const auto shown = [&rect](const view::RectF& r) { return r.empty() ? core::json::JsonValue() : rect(r); };
  out.set("topRuler", shown(s.top_ruler));
  out.set("sideRuler", shown(s.left_ruler));
  out.set("growthSteps", s.growth_steps);
  out.set("columnHeadings", shown(s.column_headings));
  out.set("rowHeadings", shown(s.row_headings));
  out.set("objectsPlaced", static_cast<std::uint64_t>(s.painted.objects_placed));
  out.set("headerEditor", header_editor_report(pages));
  core::json::JsonValue blocks = core::json::JsonValue::array();
  for (const PageBlock& b : s.blocks) {
    core::json::JsonValue o = core::json::JsonValue::object();
    o.set("pageRow", static_cast<std::uint64_t>(b.page_row));
    o.set("pageColumn", static_cast<std::uint64_t>(b.page_column));
    o.set("range", core::RangeRef::make(b.first_row, b.first_column, b.last_row, b.last_column).to_a1());
    o.set("rect", rect(std::optional<view::RectF>(b.rect)));
    blocks.push_back(std::move(o));
  }
  out.set("blocks", std::move(blocks));
  return out;
}

std::optional<grid::input::GridCursor> ruler_cursor(const engine::Engine& engine, const PageLayoutState* pages,
                                                    view::PointF screen) {
  if (!page_layout_shown(engine, pages)) return std::nullopt;
  const PageLayoutState& s = *pages;
  const auto resize = [](int margin) {
    return is_side_margin(static_cast<MarginKind>(margin)) ? grid::input::GridCursor::HorizontalResize
                                                           : grid::input::GridCursor::VerticalResize;
  };
  if (s.drag) return resize(s.drag->margin);
  const bool on_top = on_strip(s.top_ruler, screen);
  if (!on_top && !on_strip(s.left_ruler, screen)) return std::nullopt;
  const engine::Document* doc = engine.active_document();
  const view::PageLayoutGeometry& g = s.frame->geometry();
  const model::Sheet& sheet = *doc->workbook->active();
  if (const auto hit = margin_under(s, g, sheet, points_per_unit(sheet, g), on_top, on_top ? screen.x : screen.y))
    return resize(hit->first);
  return grid::input::GridCursor::Arrow;
}

bool page_layout_pointer_input(const grid::GridParts& parts, const InputEvent& e) {
  if (!parts.pages || !parts.pages->frame) return false;
  PageLayoutState& s = *parts.pages;
  const engine::Document* doc = parts.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr || sheet->view != model::SheetViewMode::PageLayout) {
    s.drag.reset();
    s.hover.reset();
    return false;
  }
  const view::PageLayoutGeometry& g = s.frame->geometry();
  const float ppu = points_per_unit(*sheet, g);
  if (e.kind == InputEvent::Kind::PointerButton && e.button == PointerButton::Primary && e.pressed) {
    const view::PointF at{e.x, e.y};
    const bool on_top = on_strip(s.top_ruler, at), on_left = on_strip(s.left_ruler, at);
    if (!on_top && !on_left) {
      if (!s.paper.contains(at)) return false;
      const std::optional<view::HeaderFooterHit> band =
          g.header_footer_at((e.x - s.origin_x) / s.zoom, (e.y - s.origin_y) / s.zoom);
      if (band && g.page_number(band->page_row, band->page_column)) {
        if (s.header_editor && s.header_editor->footer == band->footer && s.header_editor->page_row == band->page_row &&
            s.header_editor->page_column == band->page_column) {
          // A click in the open band: the section under it, the caret at the nearest character boundary.
          HeaderEditor& ed = *s.header_editor;
          ed.section = band->section;
          const auto at = static_cast<std::size_t>(band->section);
          ed.caret = nearest_stop(ed.stops[at], e.x, e.y, ed.text[at].size());
          parts.window.repaint_soon = true;
          return true;
        }
        (void)open_header_editor(parts, band->footer, band->section, band->page_row, band->page_column);
        return true;
      }
      // A click elsewhere stores what was typed; a refusal keeps the editor.
      if (s.header_editor) return !store_header_editor(parts);
      return false;
    }
    const std::optional<std::pair<int, std::size_t>> hit = margin_under(s, g, *sheet, ppu, on_top, on_top ? e.x : e.y);
    if (!hit) return true;  // the ruler takes the press
    s.hover.reset();
    MarginDrag drag;
    drag.margin = hit->first;
    drag.page = hit->second;
    drag.start = drag.now = sheet->print.margins;
    drag.press = on_top ? e.x : e.y;
    drag.pointer = at;
    s.drag = std::move(drag);
    return true;
  }
  if (!s.drag) {
    // Resting on a margin mark shows its value.
    if (e.kind != InputEvent::Kind::PointerMoved) return false;
    const view::PointF at{e.x, e.y};
    // Resting on a header or footer band outlines its sections.
    std::optional<view::HeaderFooterHit> band;
    if (s.paper.contains(at)) band = g.header_footer_at((e.x - s.origin_x) / s.zoom, (e.y - s.origin_y) / s.zoom);
    const auto same_band = [](const std::optional<view::HeaderFooterHit>& a, const std::optional<view::HeaderFooterHit>& b) {
      return a.has_value() == b.has_value() &&
             (!a || (a->footer == b->footer && a->page_row == b->page_row && a->page_column == b->page_column));
    };
    if (!same_band(band, s.hover_band)) parts.window.repaint_soon = true;
    s.hover_band = band;
    const bool on_top = on_strip(s.top_ruler, at), on_left = on_strip(s.left_ruler, at);
    std::optional<MarginHover> hover;
    if (on_top || on_left) {
      if (const auto hit = margin_under(s, g, *sheet, ppu, on_top, on_top ? e.x : e.y)) hover = MarginHover{hit->first, at};
    }
    if (hover.has_value() != s.hover.has_value() || hover) parts.window.repaint_soon = true;
    s.hover = hover;
    return false;
  }
  if (e.kind == InputEvent::Kind::PointerMoved) {
    MarginDrag& d = *s.drag;
    d.pointer = view::PointF{e.x, e.y};
    const auto kind = static_cast<MarginKind>(d.margin);
    // The pointer's place inside the grabbed page, in points of paper.
    const bool side = is_side_margin(kind);
    const double units = side ? (e.x - s.origin_x) / s.zoom - g.page_left(d.page) : (e.y - s.origin_y) / s.zoom - g.page_top(d.page);
    const double extent = (side ? g.page_width() : g.page_height()) * ppu;
    if (const std::optional<float> value = margin_from_pointer(kind, units * ppu, extent, d.start))
      d.now[static_cast<std::size_t>(d.margin)] = *value;
    parts.window.repaint_soon = true;
    return true;
  }
  if (e.kind == InputEvent::Kind::PointerButton && !e.pressed) {
    const MarginDrag drag = *s.drag;
    s.drag.reset();
    const auto at = static_cast<std::size_t>(drag.margin);
    if (!(std::abs(drag.now[at] - drag.start[at]) > 1.1920929e-7f)) return true;  // no move sends nothing
    core::json::JsonValue margins = core::json::JsonValue::object();
    margins.set(std::string(margin_key(static_cast<MarginKind>(drag.margin))), static_cast<double>(drag.now[at]));
    core::json::JsonValue params = core::json::JsonValue::object();
    params.set("margins", std::move(margins));
    parts.commands.execute_and_report("pageLayout.pageSetup", std::move(params));
    return true;
  }
  return false;
}

}  // namespace tabloom::gui::page_layout
