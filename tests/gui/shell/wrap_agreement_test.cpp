// A wrapped cell breaks its lines at the same places in the grid and on its
// printed page: the grid's painter in the real interface atlas (its lines
// as recorded, measured as the window measures them) against the text the
// PDF reads back (pdftotext, run as a program), for Japanese text whose
// ideographic commas, full stops and small kana may never start a line.
// Right-to-left words print in the order the screen shows them, and each
// line of a wrapped cell of both directions in the cell's one direction.
// Hebrew, Arabic, Thai and Japanese cells break alike at a table of widths.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <map>
#include <optional>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "core/value.h"
#include "engine/print/export.h"
#include "gui/app/internal/app.h"
#include "gui/shell/internal/fonts.h"
#include "gui/shell/internal/shaped_text.h"
#include "gui/shell/internal/imgui_painter.h"
#include "gui/shell/internal/toolkit_input.h"
#include "model/alignment.h"
#include "model/cell.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pdf_page_text.h"
#include "rtl_words.h"
#include "support/one_cell_book.h"
#include "view/layout_cache.h"
#include "view/recording_painter.h"
#include "view/sheet_paint.h"

namespace tabloom::gui {
namespace {

namespace fs = std::filesystem;

// One sheet whose A1 holds the text wrapped, column A `width` pixels wide,
// in Calibri or Calibri bold, in the reading order given.
model::Workbook wrapped_book(const std::string& text, float width, bool bold = false,
                             std::optional<model::ReadingOrder> order = std::nullopt) {
  model::Style style;
  style.font.name = "Calibri";
  style.font.bold = bold;
  style.align.wrap = true;
  style.align.reading_order = order;
  return tabloom::testing::one_cell_book(text, style, width, 400);
}

// The text runs the grid draws A1's text in: their pen starts and texts.
std::vector<std::pair<view::PointF, std::string>> grid_runs(HeadlessToolkit& toolkit, const model::Workbook& wb) {
  const model::Sheet& sheet = *wb.sheets.front();
  const view::SheetGeometry geometry = view::SheetGeometry::of_sheet(sheet);
  view::ViewportSpec spec;
  spec.cells_rect = {0, 0, 800, 600};
  spec.view_rect = spec.cells_rect;
  spec.zoom = 1.0f;
  const view::ViewportGeometry vp(geometry, spec);
  std::vector<view::PaintedShape> shapes;
  toolkit.frame(InputBatch{}, [&] {
    // The grid's own font choice (the window's draw of the sheet).
    CellFontMemo cell_fonts;
    const ImFontResolver fonts = [&cell_fonts](const view::FontSpec& f, std::string_view text) -> ImFont* {
      return f.family.empty() ? nullptr : cell_fonts.font_for(f.family, f.bold, f.italic, text);
    };
    ImGuiPainter painter(ImGui::GetWindowDrawList(), fonts);
    view::RecordingPainter recording(&painter);
    const ImGuiTextMeasure measure(fonts);
    view::LayoutCache cache;
    view::paint_viewport(recording, view::SheetPaintContext{wb, sheet, vp, measure, cache, nullptr, view::DisplayOptions{}});
    shapes = recording.take();
  });
  std::vector<std::pair<view::PointF, std::string>> runs;
  for (const view::PaintedShape& s : shapes) {
    if (s.kind == view::PaintedShape::Kind::Text && !s.text.empty() && !s.points.empty()) {
      runs.emplace_back(s.points.front(), s.text);
    }
  }
  return runs;
}

// The lines the grid draws A1's text in, top to bottom.
std::vector<std::string> grid_lines(HeadlessToolkit& toolkit, const model::Workbook& wb) {
  std::vector<std::pair<float, std::string>> lines;
  for (auto& [at, text] : grid_runs(toolkit, wb)) lines.emplace_back(at.y, std::move(text));
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& l : lines) out.push_back(std::move(l.second));
  return out;
}

// The lines pdftotext reads from the printed page, the empty ones left out.
std::vector<std::string> pdf_lines(const model::Workbook& wb, const fs::path& file) {
  std::ofstream(file, std::ios::binary) << engine::print::export_pdf(wb, {}).bytes;
  std::istringstream text(engine::print::test::command_output("pdftotext '" + file.string() + "' -"));
  std::vector<std::string> out;
  for (std::string line; std::getline(text, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
    while (!line.empty() && line.front() == '\f') line.erase(0, 1);
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

// Whether the interface font holds every character of the text.
bool interface_font_holds(std::string_view text) {
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (atlas.Fonts.Size == 0) return false;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = core::decode_utf8(text, at);
    if (c > 0xFFFF || atlas.Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) return false;
  }
  return true;
}

// The atlas with the East Asian pictures the texts ask for, once the
// worker has drawn them (put into the room the build left for them, or
// the atlas built again, as the window does between frames), or already
// held from an earlier build; false when they never came.
bool build_with_glyphs_of(std::string_view text) {
  note_wanted_glyphs(text);
  rebuild_toolkit_fonts(FontBuild{});
  if (interface_font_holds(text)) return true;
  for (int tries = 0; tries < 400; ++tries) {
    if (const std::optional<FontBuild> build = font_build_for_wanted_glyphs()) {
      rebuild_toolkit_fonts(*build);
      return true;
    }
    if (atlas_took_pictures()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// The grid measures an ideograph at the em the page does (the fallback
// face's picture drawn at the interface font's em), so both break a wrapped
// cell at the same places: never before an ideographic comma or full stop,
// a small kana or the prolonged sound mark.
TEST(WrapAgreement, AWrappedJapaneseCellBreaksAtTheSamePlacesInTheGridAndThePdf) {
  if (!engine::print::test::tool_installed("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::vector<std::string> texts = {
      // 各部署、各担当者は確認してください。
      "\xE5\x90\x84\xE9\x83\xA8\xE7\xBD\xB2\xE3\x80\x81\xE5\x90\x84\xE6\x8B\x85\xE5\xBD\x93\xE8\x80\x85\xE3\x81\xAF"
      "\xE7\xA2\xBA\xE8\xAA\x8D\xE3\x81\x97\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82",
      // ウェブサーバーのキャッシュをチェックしょう
      "\xE3\x82\xA6\xE3\x82\xA7\xE3\x83\x96\xE3\x82\xB5\xE3\x83\xBC\xE3\x83\x90\xE3\x83\xBC\xE3\x81\xAE\xE3\x82\xAD"
      "\xE3\x83\xA3\xE3\x83\x83\xE3\x82\xB7\xE3\x83\xA5\xE3\x82\x92\xE3\x83\x81\xE3\x82\xA7\xE3\x83\x83\xE3\x82\xAF"
      "\xE3\x81\x97\xE3\x82\x87\xE3\x81\x86",
      // ショッピングカート、チェーン。 in a column two and three kana wide:
      // ショッ and チェー have no place a line may start inside them, so
      // both split them where the line is full.
      "\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\x83\xE3\x83\x94\xE3\x83\xB3\xE3\x82\xB0\xE3\x82\xAB\xE3\x83\xBC"
      "\xE3\x83\x88\xE3\x80\x81\xE3\x83\x81\xE3\x82\xA7\xE3\x83\xBC\xE3\x83\xB3\xE3\x80\x82",
  };
  // What may never start a line: 、。ゃゅょっャュョッェー.
  const std::vector<std::string> no_start = {"\xE3\x80\x81", "\xE3\x80\x82", "\xE3\x82\x83", "\xE3\x82\x85",
                                             "\xE3\x82\x87", "\xE3\x81\xA3", "\xE3\x83\xA3", "\xE3\x83\xA5",
                                             "\xE3\x83\xA7", "\xE3\x83\x83", "\xE3\x82\xA7", "\xE3\x83\xBC"};
  HeadlessToolkit toolkit(800, 600, false);
  ASSERT_TRUE(build_with_glyphs_of(texts[0] + texts[1] + texts[2])) << "the East Asian pictures never arrived";
  const fs::path dir = fs::temp_directory_path() / ("yxo_wrap_agreement_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Widths that put a break just before the comma, the full stop or a
  // small kana, and others between ideographs.
  int wrapped = 0;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const std::string& text = texts[t];
    // Two kana a line would part キャッ, which has no place to break.
    const std::vector<float> widths = t == 0   ? std::vector<float>{40, 48, 56, 64, 80, 100}
                                      : t == 1 ? std::vector<float>{56, 64, 72, 80, 100}
                                               : std::vector<float>{36, 50};
    // A bold cell's ideographs come from the same face at the same em.
    for (const float width : widths) {
      for (const bool bold : {false, true}) {
        SCOPED_TRACE(std::to_string(t) + " at " + std::to_string(width) + (bold ? " bold" : ""));
        const model::Workbook wb = wrapped_book(text, width, bold);
        const std::vector<std::string> grid = grid_lines(toolkit, wb);
        const std::vector<std::string> pdf =
            pdf_lines(wb, dir / ("w" + std::to_string(t) + "_" + std::to_string(static_cast<int>(width)) +
                                 (bold ? "b" : "") + ".pdf"));
        EXPECT_EQ(grid, pdf);
        std::string joined;
        for (const std::string& line : grid) {
          if (t < 2) {
            for (const std::string& mark : no_start) EXPECT_FALSE(line.starts_with(mark)) << line;
          }
          joined += line;
        }
        EXPECT_EQ(joined, text);
        if (grid.size() > 1) ++wrapped;
      }
    }
  }
  EXPECT_GE(wrapped, 20);  // the cases wrap
  fs::remove_all(dir);
}

std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) out.push_back(core::decode_utf8(text, at));
  return out;
}

// Where each word of the text starts on the printed page (pdftotext's
// boxes, run as a program), by the word's index in the text; a word the
// page does not show is left at -1. A right-to-left word reads back with
// its letters in the order drawn, so it is matched reversed too.
std::vector<double> printed_word_lefts(const std::vector<std::u32string>& words, const std::string& bbox) {
  std::vector<double> out(words.size(), -1.0);
  for (std::size_t at = bbox.find("<word "); at != std::string::npos; at = bbox.find("<word ", at + 1)) {
    const std::size_t x = bbox.find("xMin=\"", at);
    const std::size_t open = bbox.find('>', at);
    const std::size_t close = bbox.find("</word>", at);
    if (x == std::string::npos || open == std::string::npos || close == std::string::npos) break;
    const std::u32string word = code_points(bbox.substr(open + 1, close - open - 1));
    const std::u32string reversed(word.rbegin(), word.rend());
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (out[i] < 0 && (words[i] == word || words[i] == reversed)) {
        out[i] = std::stod(bbox.substr(x + 6));
        break;
      }
    }
  }
  return out;
}

// The words of a line in the order the screen shows them, left to right:
// the visual pieces the grid's shaper places, a right-to-left piece's
// characters from its end.
std::vector<std::size_t> shown_word_order(const std::string& line, const std::vector<std::size_t>& word_starts) {
  std::vector<std::size_t> chars;  // byte offsets in the order drawn
  for (const VisualPiece& piece : visual_pieces(line)) {
    std::vector<std::size_t> offsets;
    for (std::size_t at = piece.begin; at < piece.end;) {
      offsets.push_back(at);
      (void)core::decode_utf8(line, at);
    }
    if (piece.rtl) std::reverse(offsets.begin(), offsets.end());
    chars.insert(chars.end(), offsets.begin(), offsets.end());
  }
  std::vector<std::size_t> order;
  for (std::size_t at : chars) {
    const auto word = static_cast<std::size_t>(std::upper_bound(word_starts.begin(), word_starts.end(), at) -
                                               word_starts.begin()) - 1;
    if (line[at] != ' ' && std::find(order.begin(), order.end(), word) == order.end()) order.push_back(word);
  }
  return order;
}

// Multi-word Hebrew and Arabic cells, and right-to-left words inside
// left-to-right text and the reverse, print their words left to right in
// the order the grid shows them (the first Hebrew word rightmost).
TEST(WrapAgreement, RightToLeftWordsPrintInTheOrderTheScreenShowsThem) {
  if (!engine::print::test::tool_installed("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string& shalom = engine::print::test::kShalom;
  const std::string& olam = engine::print::test::kOlam;
  const std::string& yafe = engine::print::test::kYafe;
  const std::string marhaban = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // مرحبا
  const std::string bil_alam = "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85";  // بالعالم
  const std::vector<std::string> texts = {
      shalom + " " + olam + " " + yafe,
      marhaban + " " + bil_alam,
      "Hello " + shalom + " " + olam + " end",
      shalom + " ABC DEF " + olam,
      shalom + " 123 " + olam,
  };
  const fs::path dir = fs::temp_directory_path() / ("yxo_rtl_order_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const std::string& text = texts[t];
    SCOPED_TRACE(text);
    std::vector<std::size_t> starts;
    std::vector<std::u32string> words;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find(' ', at), text.size());
      starts.push_back(at);
      words.push_back(code_points(text.substr(at, end - at)));
      at = end + 1;
    }
    // A column wide enough for the whole text, a page of its own each.
    model::Workbook wb;
    wb.sheets.clear();
    model::Sheet sheet = model::Sheet::new_named("S");
    sheet.cols[0].size = 400;
    sheet.set_cell(0, 0, model::Cell::from_value(core::Value::text(text)));
    wb.push_sheet(std::move(sheet));
    const fs::path file = dir / ("order" + std::to_string(t) + ".pdf");
    std::ofstream(file, std::ios::binary) << engine::print::export_pdf(wb, {}).bytes;
    const std::vector<double> lefts =
        printed_word_lefts(words, engine::print::test::command_output("pdftotext -bbox '" + file.string() + "' -"));
    std::vector<std::size_t> printed(words.size());
    for (std::size_t i = 0; i < printed.size(); ++i) {
      printed[i] = i;
      EXPECT_GE(lefts[i], 0.0) << "word " << i << " is not on the page";
    }
    std::sort(printed.begin(), printed.end(), [&](std::size_t a, std::size_t b) { return lefts[a] < lefts[b]; });
    EXPECT_EQ(printed, shown_word_order(text, starts));
  }
  // The Hebrew sentence's first word is its rightmost.
  EXPECT_EQ(shown_word_order(texts[0], {0, shalom.size() + 1, shalom.size() + olam.size() + 2}),
            (std::vector<std::size_t>{2, 1, 0}));
  fs::remove_all(dir);
}

// A wrapped Korean cell ends its lines between words in the grid and on
// its printed page alike, at every width whose lines hold its longest
// word; a word wider than the column is split between its syllables at
// the same places on both, every letter kept.
TEST(WrapAgreement, AWrappedKoreanCellBreaksBetweenWordsAlikeInTheGridAndThePdf) {
  if (!engine::print::test::tool_installed("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string sentence = "오늘 회의 자료를 모두 정리해서 내일 아침까지 Table에서 팀장님께 보내 주세요.";
  const std::string long_word = "가나다라마바사아자차카타파하";
  HeadlessToolkit toolkit(800, 600, false);
  ASSERT_TRUE(build_with_glyphs_of(sentence + long_word)) << "the Korean pictures never arrived";
  const fs::path dir = fs::temp_directory_path() / ("yxo_wrap_korean_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The grid's lines, each its runs joined left to right.
  const auto joined_grid_lines = [&toolkit](const model::Workbook& wb) {
    std::map<float, std::vector<std::pair<float, std::string>>> by_line;
    for (auto& [at, text] : grid_runs(toolkit, wb)) by_line[at.y].emplace_back(at.x, std::move(text));
    std::vector<std::string> lines;
    for (auto& [y, runs] : by_line) {
      std::sort(runs.begin(), runs.end());
      std::string line;
      for (const auto& run : runs) line += run.second;
      lines.push_back(std::move(line));
    }
    return lines;
  };
  const auto without_spaces = [](std::vector<std::string> lines) {
    for (std::string& line : lines) std::erase(line, ' ');
    return lines;
  };
  int wrapped = 0;
  for (const float width : {90.0f, 105.0f, 120.0f, 140.0f, 200.0f}) {
    SCOPED_TRACE("the sentence at " + std::to_string(width));
    const model::Workbook wb = wrapped_book(sentence, width);
    const std::vector<std::string> grid = joined_grid_lines(wb);
    const std::vector<std::string> pdf =
        pdf_lines(wb, dir / ("k" + std::to_string(static_cast<int>(width)) + ".pdf"));
    EXPECT_EQ(without_spaces(grid), without_spaces(pdf));
    std::string joined;
    for (std::string line : grid) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      SCOPED_TRACE(line);
      const std::size_t at = sentence.find(line);
      ASSERT_NE(at, std::string::npos);
      EXPECT_TRUE(at == 0 || sentence[at - 1] == ' ') << "a line starts inside a word";
      EXPECT_TRUE(at + line.size() == sentence.size() || sentence[at + line.size()] == ' ')
          << "a line ends inside a word";
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, sentence);
    if (grid.size() > 2) ++wrapped;
  }
  EXPECT_GE(wrapped, 3);
  for (const float width : {60.0f, 90.0f}) {
    SCOPED_TRACE("the long word at " + std::to_string(width));
    const model::Workbook wb = wrapped_book(long_word, width);
    const std::vector<std::string> grid = joined_grid_lines(wb);
    EXPECT_EQ(grid, pdf_lines(wb, dir / ("w" + std::to_string(static_cast<int>(width)) + ".pdf")));
    EXPECT_GE(grid.size(), 2u);
    std::string joined;
    for (const std::string& line : grid) joined += line;
    EXPECT_EQ(joined, long_word);
  }
  fs::remove_all(dir);
}

// The words of a drawn text in the order the screen shows them, left to
// right, as code points in logical order.
std::vector<std::u32string> shown_words(const std::string& text) {
  std::vector<std::size_t> starts;
  std::vector<std::u32string> words;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) {
      starts.push_back(at);
      words.push_back(code_points(text.substr(at, end - at)));
    }
    at = end + 1;
  }
  std::vector<std::u32string> out;
  for (std::size_t i : shown_word_order(text, starts)) out.push_back(words[i]);
  return out;
}

std::u32string sorted_letters(std::u32string word) {
  std::sort(word.begin(), word.end());
  return word;
}

// The printed page's lines top to bottom (pdftotext's word boxes, a line
// by where its words stand), each its words left to right, each word's
// letters sorted.
std::vector<std::vector<std::u32string>> printed_line_words(const model::Workbook& wb, const fs::path& file) {
  std::ofstream(file, std::ios::binary) << engine::print::export_pdf(wb, {}).bytes;
  const std::string bbox = engine::print::test::command_output("pdftotext -bbox '" + file.string() + "' -");
  std::vector<std::tuple<double, double, std::u32string>> words;  // middle, left, letters
  for (std::size_t at = bbox.find("<word "); at != std::string::npos; at = bbox.find("<word ", at + 1)) {
    const auto number = [&](const char* name) {
      return std::stod(bbox.substr(bbox.find(std::string(name) + "=\"", at) + std::string(name).size() + 2));
    };
    const std::size_t open = bbox.find('>', at);
    const std::size_t close = bbox.find("</word>", at);
    words.emplace_back((number("yMin") + number("yMax")) / 2, number("xMin"),
                       sorted_letters(code_points(bbox.substr(open + 1, close - open - 1))));
  }
  std::sort(words.begin(), words.end());
  std::vector<std::vector<std::pair<double, std::u32string>>> page_lines;
  double middle = -100;
  for (const auto& [m, x, w] : words) {
    if (m - middle > 4) page_lines.emplace_back();
    middle = m;
    page_lines.back().emplace_back(x, w);
  }
  std::vector<std::vector<std::u32string>> page;
  for (auto& line : page_lines) {
    std::sort(line.begin(), line.end());
    std::vector<std::u32string>& out = page.emplace_back();
    for (auto& [x, w] : line) out.push_back(w);
  }
  return page;
}

// A cell of both directions, wrapped, shows each line's words in the same
// order in the grid (its drawn runs left to right, each as the screen
// orders it) and on its printed page: the order of the cell's one
// direction, whatever each line starts with.
TEST(WrapAgreement, AWrappedCellOfBothDirectionsShowsEachLineInTheSameOrderInTheGridAndThePdf) {
  if (!engine::print::test::tool_installed("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string& shalom = engine::print::test::kShalom;
  const std::string& olam = engine::print::test::kOlam;
  const std::string& yafe = engine::print::test::kYafe;
  const std::string& salam = engine::print::test::kSalam;
  const std::string& kitab = engine::print::test::kKitab;
  struct Case {
    std::string text;
    std::optional<model::ReadingOrder> order;
    std::vector<std::vector<std::string>> lines;  // each line's words left to right
  };
  const std::vector<Case> cases = {
      {shalom + " " + olam + " hello " + yafe, std::nullopt, {{olam, shalom}, {yafe, "hello"}}},
      {salam + " Sheet " + kitab, model::ReadingOrder::LeftToRight, {{salam, "Sheet"}, {kitab}}},
      {salam + " Sheet " + kitab, std::nullopt, {{"Sheet", salam}, {kitab}}},
  };
  HeadlessToolkit toolkit(800, 600, false);
  const fs::path dir = fs::temp_directory_path() / ("yxo_wrap_directions_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (std::size_t t = 0; t < cases.size(); ++t) {
    const Case& c = cases[t];
    SCOPED_TRACE(c.text);
    const model::Workbook wb = wrapped_book(c.text, 90, false, c.order);
    // The grid: runs grouped by baseline, left to right.
    std::map<float, std::vector<std::pair<float, std::string>>> by_line;
    for (auto& [at, text] : grid_runs(toolkit, wb)) by_line[at.y].emplace_back(at.x, std::move(text));
    std::vector<std::vector<std::u32string>> grid;
    for (auto& [y, runs] : by_line) {
      std::sort(runs.begin(), runs.end());
      std::vector<std::u32string>& line = grid.emplace_back();
      for (const auto& [x, text] : runs) {
        for (std::u32string& w : shown_words(text)) line.push_back(sorted_letters(std::move(w)));
      }
    }
    const std::vector<std::vector<std::u32string>> page = printed_line_words(wb, dir / ("d" + std::to_string(t) + ".pdf"));
    std::vector<std::vector<std::u32string>> expected;
    for (const std::vector<std::string>& line : c.lines) {
      std::vector<std::u32string>& out = expected.emplace_back();
      for (const std::string& w : line) out.push_back(sorted_letters(code_points(w)));
    }
    EXPECT_EQ(grid, expected);
    EXPECT_EQ(page, expected);
  }
  fs::remove_all(dir);
}

// The letters of each line, spaces left out, sorted: what a line holds
// whichever order a tool reads its words and letters in.
std::vector<std::u32string> line_letters(const std::vector<std::vector<std::u32string>>& lines) {
  std::vector<std::u32string> out;
  for (const std::vector<std::u32string>& line : lines) {
    std::u32string letters;
    for (const std::u32string& w : line) {
      for (const char32_t c : w) {
        if (c != U' ') letters.push_back(c);
      }
    }
    out.push_back(sorted_letters(std::move(letters)));
  }
  return out;
}

// Hebrew, Arabic, Thai and Japanese cells wrapped in columns of several
// widths break their lines at the same places in the grid (its drawn runs
// grouped by baseline) and on the printed page: each line holds the same
// letters on both. Thai has no spaces: its breaks come from the breaker's
// dictionary, the same on both.
TEST(WrapAgreement, CellsOfEachScriptBreakAtTheSamePlacesInTheGridAndThePdfAtEveryWidth) {
  if (!engine::print::test::tool_installed("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string& shalom = engine::print::test::kShalom;
  const std::string& olam = engine::print::test::kOlam;
  const std::string& yafe = engine::print::test::kYafe;
  const std::string& salam = engine::print::test::kSalam;
  const std::string& kitab = engine::print::test::kKitab;
  const std::string marhaban = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";                  // مرحبا
  const std::string bil_alam = "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85";  // بالعالم
  const std::vector<std::string> texts = {
      shalom + " " + olam + " " + yafe + " " + olam + " " + shalom + " " + yafe + " " + shalom,
      marhaban + " " + bil_alam + " " + salam + " " + kitab + " " + marhaban + " " + kitab,
      // น้ำใจ ผู้ใหญ่ ภาษาไทยเป็นภาษาที่สวยงาม
      "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3\xE0\xB9\x83\xE0\xB8\x88 "
      "\xE0\xB8\x9C\xE0\xB8\xB9\xE0\xB9\x89\xE0\xB9\x83\xE0\xB8\xAB\xE0\xB8\x8D\xE0\xB9\x88 "
      "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2"
      "\xE0\xB9\x80\xE0\xB8\x9B\xE0\xB9\x87\xE0\xB8\x99\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2"
      "\xE0\xB8\x97\xE0\xB8\xB5\xE0\xB9\x88\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xA2\xE0\xB8\x87\xE0\xB8\xB2"
      "\xE0\xB8\xA1",
      // 各部署、各担当者は確認してください。
      "\xE5\x90\x84\xE9\x83\xA8\xE7\xBD\xB2\xE3\x80\x81\xE5\x90\x84\xE6\x8B\x85\xE5\xBD\x93\xE8\x80\x85"
      "\xE3\x81\xAF\xE7\xA2\xBA\xE8\xAA\x8D\xE3\x81\x97\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95"
      "\xE3\x81\x84\xE3\x80\x82",
  };
  HeadlessToolkit toolkit(800, 600, false);
  ASSERT_TRUE(build_with_glyphs_of(texts[3])) << "the East Asian pictures never arrived";
  const fs::path dir = fs::temp_directory_path() / ("yxo_wrap_widths_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  int wrapped = 0;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    for (const float width : {60.0f, 75.0f, 90.0f, 105.0f, 140.0f}) {
      SCOPED_TRACE(std::to_string(t) + " at " + std::to_string(width));
      const model::Workbook wb = wrapped_book(texts[t], width);
      std::map<float, std::vector<std::u32string>> by_line;
      for (auto& [at, text] : grid_runs(toolkit, wb)) by_line[at.y].push_back(code_points(text));
      std::vector<std::vector<std::u32string>> grid;
      for (auto& [y, runs] : by_line) grid.push_back(std::move(runs));
      const std::vector<std::u32string> shown = line_letters(grid);
      const std::vector<std::u32string> printed = line_letters(printed_line_words(
          wb, dir / ("s" + std::to_string(t) + "_" + std::to_string(static_cast<int>(width)) + ".pdf")));
      EXPECT_EQ(shown, printed);
      if (shown.size() > 1) ++wrapped;
    }
  }
  EXPECT_GE(wrapped, 14);  // most of the cases wrap
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tabloom::gui
