// The style galleries' sample cells, built on a private engine.
#include "gui/ribbon/internal/gallery_samples.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "core/json.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/i18n/shown_text.h"
#include "gui/i18n/translate.h"
#include "gui/widgets/internal/interface_palette.h"
#include "gui/grid/internal/cell_visuals.h"
#include "model/table.h"
#include "model/workbook.h"
#include "view/cell_layout.h"
#include "view/layout_cache.h"
#include "view/sheet_paint.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

std::uint64_t g_builds = 0;

// What the samples depend on: the document, its theme, its cell styles and
// the interface language the cells name their styles in.
struct SampleKey {
  std::uint64_t document = 0;
  std::string theme;
  std::size_t cell_styles = 0;
  i18n::Language language = i18n::Language::en;
  bool operator==(const SampleKey&) const = default;
};

SampleKey key_of(const engine::Engine& app_engine) {
  SampleKey k;
  k.language = i18n::frame_language();
  if (const engine::Document* doc = app_engine.active_document()) {
    k.document = doc->id;
    k.theme = doc->workbook->theme.name;
    k.cell_styles = doc->workbook->cell_styles.size();
  }
  return k;
}

void run(engine::Engine& e, std::string_view id, JsonValue params) { (void)engine::execute(e, id, std::move(params)); }

// A private engine whose workbook takes the active one's theme and cell styles.
engine::Engine sample_engine(const engine::Engine& app_engine) {
  engine::Engine e;
  e.new_workbook();
  run(e, "view.gridlines", core::json::parse(R"({"on":false})").value());  // a tile shows the style alone
  if (const engine::Document* doc = app_engine.active_document()) {
    engine::Document& sample = e.documents_mut()[0];
    model::Workbook w = *sample.workbook;
    w.theme = doc->workbook->theme;
    w.cell_styles = doc->workbook->cell_styles;
    sample.workbook = std::make_shared<const model::Workbook>(std::move(w));
  }
  return e;
}

std::string a1(std::uint32_t row, std::uint32_t col) { return core::CellRef{row, col}.to_a1(); }

GallerySamples finish(engine::Engine& e, std::vector<std::pair<std::string, core::RangeRef>> blocks) {
  GallerySamples s;
  // A tile shows the style alone, without the tables' filter buttons.
  model::Workbook w = *e.documents()[0].workbook;
  if (model::Sheet* sheet = w.sheet_mut(0)) {
    for (model::Table& t : sheet->tables) t.filter_button = false;
  }
  s.workbook = std::make_shared<const model::Workbook>(std::move(w));
  s.geometry = std::make_shared<const view::SheetGeometry>(view::SheetGeometry::of_sheet(*s.workbook->sheet(0)));
  s.blocks = std::move(blocks);
  ++g_builds;
  return s;
}

GallerySamples build_table_samples(const engine::Engine& app_engine) {
  engine::Engine e = sample_engine(app_engine);
  // Four narrow columns and five rows: the shape of a gallery tile.
  run(e, "home.columnWidth", core::json::parse(R"({"cols":"A:D","width":27})").value());
  std::vector<std::pair<std::string, core::RangeRef>> blocks;
  const std::vector<std::string> styles = built_in_table_styles();
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const std::uint32_t top = static_cast<std::uint32_t>(i) * 6;
    const core::RangeRef block = core::RangeRef::make(top, 0, top + 4, 3);
    JsonValue rows = JsonValue::array();
    for (int r = 0; r < 5; ++r) {
      JsonValue row = JsonValue::array();
      for (int c = 0; c < 4; ++c) row.push_back(r == 0 ? JsonValue(std::string(1, static_cast<char>('A' + c))) : JsonValue());
      rows.push_back(std::move(row));
    }
    JsonValue values = JsonValue::object();
    values.set("range", block.to_a1());
    values.set("values", std::move(rows));
    run(e, "range.setValues", std::move(values));
    JsonValue table = JsonValue::object();
    table.set("range", block.to_a1());
    table.set("style", styles[i]);
    run(e, "home.formatAsTable", std::move(table));
    blocks.emplace_back(styles[i], block);
  }
  return finish(e, std::move(blocks));
}

// The two-line cells in sheet units: two lines of an 11-point name with the
// room above and below them, in the shape of a tile (82 by 24).
constexpr double kTwoLineHeight = 39;
constexpr double kTwoLineWidth = kTwoLineHeight * 82 / 24;

// The name broken at its space nearest the middle, counted in characters;
// none when it holds no space.
std::optional<std::array<std::string, 2>> broken_at_middle(std::string_view name) {
  const auto characters = [](std::string_view t) {
    return static_cast<double>(std::count_if(t.begin(), t.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  };
  const double middle = characters(name) / 2;
  std::optional<std::size_t> best;
  for (std::size_t i = name.find(' '); i != std::string_view::npos; i = name.find(' ', i + 1)) {
    if (i == 0 || i + 1 == name.size()) continue;
    if (!best || std::abs(characters(name.substr(0, i)) + 0.5 - middle) <
                     std::abs(characters(name.substr(0, *best)) + 0.5 - middle))
      best = i;
  }
  if (!best) return std::nullopt;
  return std::array<std::string, 2>{std::string(name.substr(0, *best)), std::string(name.substr(*best + 1))};
}

GallerySamples build_cell_samples(const engine::Engine& app_engine) {
  engine::Engine e = sample_engine(app_engine);
  run(e, "home.columnWidth", core::json::parse(R"({"cols":"A:A","width":82})").value());
  std::vector<std::pair<std::string, core::RangeRef>> blocks;
  std::uint32_t row = 0;
  for (const auto& [section, names] : gallery_cell_styles()) {
    for (const char* name : names) {
      JsonValue text = JsonValue::object();
      text.set("cell", a1(row, 0));
      // The cell shows the name in the interface language; the style it
      // takes keeps its stored English name.
      text.set("input", "'" + shown_cell_style_name(i18n::frame_language(), name));
      run(e, "cell.set", std::move(text));
      JsonValue style = JsonValue::object();
      style.set("range", a1(row, 0));
      style.set("name", std::string(name));
      run(e, "home.cellStyle", std::move(style));
      // A name longer than its tile is drawn smaller, whole.
      JsonValue shrink = JsonValue::object();
      shrink.set("range", a1(row, 0));
      shrink.set("on", true);
      run(e, "home.shrinkToFit", std::move(shrink));
      blocks.emplace_back(name, core::RangeRef::from_cell(core::CellRef{row, 0}));
      ++row;
    }
  }
  // The names with a space once more, each on two lines in column B.
  JsonValue width = JsonValue::object();
  width.set("cols", "B:B");
  width.set("width", kTwoLineWidth);
  run(e, "home.columnWidth", std::move(width));
  std::vector<GallerySamples::TwoLines> two_lines;
  for (const auto& [section, names] : gallery_cell_styles()) {
    for (const char* name : names) {
      const std::string shown = shown_cell_style_name(i18n::frame_language(), name);
      const std::optional<std::array<std::string, 2>> lines = broken_at_middle(shown);
      if (!lines) continue;
      JsonValue text = JsonValue::object();
      text.set("cell", a1(row, 1));
      text.set("input", "'" + (*lines)[0] + "\n" + (*lines)[1]);
      run(e, "cell.set", std::move(text));
      JsonValue style = JsonValue::object();
      style.set("range", a1(row, 1));
      style.set("name", std::string(name));
      run(e, "home.cellStyle", std::move(style));
      JsonValue wrap = JsonValue::object();
      wrap.set("range", a1(row, 1));
      wrap.set("on", true);
      run(e, "home.wrapText", std::move(wrap));
      // Centred both ways, so the lines keep clear of the tile's edges and
      // of a style's thick border.
      for (const char* align : {"home.alignMiddle", "home.alignCenter"}) {
        JsonValue centred = JsonValue::object();
        centred.set("range", a1(row, 1));
        run(e, align, std::move(centred));
      }
      JsonValue height = JsonValue::object();
      height.set("rows", std::to_string(row + 1) + ":" + std::to_string(row + 1));
      height.set("height", kTwoLineHeight);
      run(e, "home.rowHeight", std::move(height));
      two_lines.push_back({name, core::CellRef{row, 1}, shown, *lines});
      ++row;
    }
  }
  GallerySamples samples = finish(e, std::move(blocks));
  samples.two_lines = std::move(two_lines);
  return samples;
}

// The size the text of a one-cell sample is drawn at in `tile`: the style's
// font at the tile's zoom, made as much smaller as its widest line needs to
// fit the cell's width; 0 for lines too many for the cell's height.
float sample_text_size(const GallerySamples& samples, const view::TextMeasure& measure, core::CellRef cell,
                       std::span<const std::string> lines, const view::RectF& tile) {
  const model::Sheet& sheet = *samples.workbook->sheet(0);
  const view::SheetGeometry& g = *samples.geometry;
  const auto bw = static_cast<float>(g.columns.offset(cell.col + 1) - g.columns.offset(cell.col));
  const auto bh = static_cast<float>(g.rows.offset(cell.row + 1) - g.rows.offset(cell.row));
  if (!(bw > 0) || !(bh > 0)) return 0;
  const float zoom = std::min((tile.right - tile.left) / bw, (tile.bottom - tile.top) / bh);
  const view::FontSpec font = view::cell_font(samples.workbook->styles.get(sheet.style_at(cell.row, cell.col)).font, zoom);
  // Lines that run past the cell's top or bottom are cut: that draws no name whole.
  if (lines.size() > 1 &&
      measure.metrics(font).line_height * static_cast<float>(lines.size()) + 3 * zoom > bh * zoom)
    return 0;
  float widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, measure.advance(line, font));
  const float room = bw * zoom - 2 * view::kCellTextPadding * zoom;
  return widest > room && widest > 0 ? font.size * room / widest : font.size;
}

// The smallest a tile's name is drawn, in pixels at the interface's size
// of 100 % (a tile 82 points wide): below it the name ends in an ellipsis.
constexpr float kSmallestNamePixels = 8;

// Hands every drawing on to `inner`, except that a text the cell painter
// shrank below `floor` pixels is drawn at `floor`, as much of it as reaches
// no further right than `right` followed by an ellipsis.
class FlooredText final : public view::Painter {
 public:
  FlooredText(view::Painter& inner, const view::TextMeasure& measure, float floor, float right)
      : inner_(inner), measure_(measure), floor_(floor), right_(right) {}
  void fill_rect(const view::RectF& rect, view::Rgba color) override { inner_.fill_rect(rect, color); }
  void fill_polygon(std::span<const view::PointF> points, view::Rgba color) override {
    inner_.fill_polygon(points, color);
  }
  void line(view::PointF a, view::PointF b, const view::Stroke& stroke) override { inner_.line(a, b, stroke); }
  void draw_text(const view::TextRun& run) override {
    std::string shown;
    inner_.draw_text(floored(run, shown));
  }
  void draw_text_in(const view::TextRun& run, const view::RectF& box) override {
    std::string shown;
    inner_.draw_text_in(floored(run, shown), box);
  }
  void draw_image(const view::RectF& dest, const view::ImageView& image) override { inner_.draw_image(dest, image); }
  void push_clip(const view::RectF& rect) override { inner_.push_clip(rect); }
  void pop_clip() override { inner_.pop_clip(); }
  view::RectF clip() const override { return inner_.clip(); }

 private:
  // The run as drawn; `shown` holds its text when that changed.
  view::TextRun floored(const view::TextRun& run, std::string& shown) const {
    if (!(run.font.size < floor_) || run.text.empty()) return run;
    view::TextRun r = run;
    r.font.size = floor_;
    const float room = right_ - run.origin.x;
    const auto fits = [&](std::string_view t) { return measure_.advance(t, r.font) <= room; };
    if (fits(run.text)) {
      shown = std::string(run.text);
    } else {
      std::size_t low = 0, high = run.text.size();
      while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (fits(std::string(core::utf8_prefix(run.text, mid)) + "\u2026")) {
          low = mid;
        } else {
          high = mid - 1;
        }
      }
      shown = std::string(core::utf8_prefix(run.text, low)) + "\u2026";
    }
    r.text = shown;
    r.width = measure_.advance(shown, r.font);
    return r;
  }

  view::Painter& inner_;
  const view::TextMeasure& measure_;
  float floor_, right_;
};

struct Cached {
  std::optional<SampleKey> key;
  GallerySamples samples;
};

const GallerySamples& cached(Cached& c, const engine::Engine& app_engine,
                             GallerySamples (*build)(const engine::Engine&)) {
  const SampleKey k = key_of(app_engine);
  if (!c.key || !(*c.key == k)) {
    c.samples = build(app_engine);
    c.key = k;
  }
  return c.samples;
}

}  // namespace

const core::RangeRef* GallerySamples::block(std::string_view style) const {
  for (const auto& [name, range] : blocks) {
    if (name == style) return &range;
  }
  return nullptr;
}

const GallerySamples::TwoLines* GallerySamples::two_line_sample(std::string_view style) const {
  for (const TwoLines& t : two_lines) {
    if (t.style == style) return &t;
  }
  return nullptr;
}

std::vector<std::string> built_in_table_styles() {
  std::vector<std::string> out;
  for (const auto& [family, count] : {std::pair<const char*, int>{"Light", 21}, {"Medium", 28}, {"Dark", 11}}) {
    for (int n = 1; n <= count; ++n) out.push_back(std::string("TableStyle") + family + std::to_string(n));
  }
  return out;
}

const std::vector<std::pair<const char*, std::vector<const char*>>>& gallery_cell_styles() {
  static const std::vector<std::pair<const char*, std::vector<const char*>>> kSections = {
      {"Good, Bad and Neutral", {"Normal", "Bad", "Good", "Neutral"}},
      {"Data and Model",
       {"Calculation", "Check Cell", "Explanatory Text", "Input", "Linked Cell", "Note", "Output", "Warning Text"}},
      {"Titles and Headings", {"Heading 1", "Heading 2", "Heading 3", "Heading 4", "Title", "Total"}},
      {"Themed Cell Styles",
       {"20% - Accent1", "20% - Accent2", "20% - Accent3", "20% - Accent4", "20% - Accent5", "20% - Accent6",
        "40% - Accent1", "40% - Accent2", "40% - Accent3", "40% - Accent4", "40% - Accent5", "40% - Accent6",
        "60% - Accent1", "60% - Accent2", "60% - Accent3", "60% - Accent4", "60% - Accent5", "60% - Accent6",
        "Accent1", "Accent2", "Accent3", "Accent4", "Accent5", "Accent6"}},
      {"Cell Styles|Number Format", {"Comma", "Comma [0]", "Currency", "Currency [0]", "Percent"}},
  };
  return kSections;
}

std::string shown_cell_style_name(i18n::Language language, std::string_view name) {
  // "Heading 1" … "Heading 4", "Accent1" … "Accent6" and "20% - Accent1" …
  // "60% - Accent6" share one text each, their numbers filled in.
  const auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  constexpr std::string_view kHeading = "Heading ", kAccent = "Accent", kPercent = "% - Accent";
  if (name.starts_with(kHeading) && digits(name.substr(kHeading.size()))) {
    return i18n::translate_with_args(language, "Cell Style|Heading {n}",
                                     {{"n", std::string(name.substr(kHeading.size()))}});
  }
  if (name.starts_with(kAccent) && digits(name.substr(kAccent.size()))) {
    return i18n::translate_with_args(language, "Cell Style|Accent{n}",
                                     {{"n", std::string(name.substr(kAccent.size()))}});
  }
  if (const std::size_t at = name.find(kPercent);
      at != std::string_view::npos && digits(name.substr(0, at)) && digits(name.substr(at + kPercent.size()))) {
    return i18n::translate_with_args(
        language, "Cell Style|{percent}% - Accent{n}",
        {{"percent", std::string(name.substr(0, at))}, {"n", std::string(name.substr(at + kPercent.size()))}});
  }
  static constexpr std::string_view kNamed[] = {
      "Cell Style|Normal",      "Cell Style|Bad",          "Cell Style|Good",         "Cell Style|Neutral",
      "Cell Style|Calculation", "Cell Style|Check Cell",   "Cell Style|Explanatory Text",
      "Cell Style|Input",       "Cell Style|Linked Cell",  "Cell Style|Note",         "Cell Style|Output",
      "Cell Style|Warning Text", "Cell Style|Title",       "Cell Style|Total",        "Cell Style|Comma",
      "Cell Style|Comma [0]",   "Cell Style|Currency",     "Cell Style|Currency [0]", "Cell Style|Percent"};
  for (std::string_view key : kNamed) {
    if (key.substr(i18n::context_bar(key) + 1) == name) return std::string(i18n::translate(language, key));
  }
  return std::string(name);
}

const GallerySamples& table_style_samples(const engine::Engine& app_engine) {
  static Cached c;
  return cached(c, app_engine, build_table_samples);
}

const GallerySamples& cell_style_samples(const engine::Engine& app_engine) {
  static Cached c;
  return cached(c, app_engine, build_cell_samples);
}

bool paint_gallery_sample(view::Painter& painter, const view::TextMeasure& measure, const GallerySamples& samples,
                          std::string_view style, const view::RectF& tile) {
  const core::RangeRef* block = samples.block(style);
  if (block == nullptr || samples.workbook == nullptr || samples.geometry == nullptr) return false;
  const model::Sheet* sheet = samples.workbook->sheet(0);
  if (sheet == nullptr) return false;
  // Two lines where they draw the name larger than one line shrunk to fit.
  core::RangeRef two_line_block;
  if (const GallerySamples::TwoLines* two = samples.two_line_sample(style)) {
    const float one = sample_text_size(samples, measure, block->start, std::span(&two->one_line, 1), tile);
    const float both = sample_text_size(samples, measure, two->cell, two->lines, tile);
    if (both > one) {
      two_line_block = core::RangeRef::from_cell(two->cell);
      block = &two_line_block;
    }
  }
  const view::SheetGeometry& g = *samples.geometry;
  const float bw = static_cast<float>(g.columns.offset(block->end.col + 1) - g.columns.offset(block->start.col));
  const float bh = static_cast<float>(g.rows.offset(block->end.row + 1) - g.rows.offset(block->start.row));
  if (!(bw > 0) || !(bh > 0)) return false;
  const float zoom = std::min((tile.right - tile.left) / bw, (tile.bottom - tile.top) / bh);
  const float left = tile.left + ((tile.right - tile.left) - bw * zoom) / 2, top = tile.top + ((tile.bottom - tile.top) - bh * zoom) / 2;
  view::ViewportSpec spec;
  spec.cells_rect = view::RectF{left, top, left + bw * zoom, top + bh * zoom};
  spec.view_rect = spec.cells_rect;
  spec.scroll_x = g.columns.offset(block->start.col);
  spec.scroll_y = g.rows.offset(block->start.row);
  spec.zoom = zoom;
  const view::ViewportGeometry viewport(g, spec);
  view::LayoutCache layouts(64);
  grid::EngineCellVisuals visuals;
  visuals.begin_frame(*samples.workbook, 0, 0, 0);
  const view::SheetPaintContext ctx{*samples.workbook,
                                    *sheet,
                                    viewport,
                                    measure,
                                    layouts,
                                    &visuals,
                                    {},
                                    view_colour(Palette::light().sheet.gridline),
                                    view_colour(Palette::light().sheet.background)};
  // A cell style's name is drawn no smaller than the floor, 8 pixels at
  // 100 % in the tile's proportion; what the floor leaves no room for ends
  // in "…".
  const float floor = kSmallestNamePixels * (tile.right - tile.left) / 82;
  FlooredText floored(painter, measure, floor, spec.cells_rect.right - view::kCellTextPadding * zoom);
  // Only a cell style's one cell holds a name; a table style's block holds letters.
  view::Painter& out = block->start == block->end ? static_cast<view::Painter&>(floored) : painter;
  view::ClipScope clip(out, spec.cells_rect);
  out.fill_rect(spec.cells_rect, view_colour(Palette::light().sheet.background));
  view::paint_cells(out, ctx, block->start.row, block->end.row, block->start.col, block->end.col);
  return true;
}

std::uint64_t gallery_sample_builds() { return g_builds; }

}  // namespace tabloom::gui
