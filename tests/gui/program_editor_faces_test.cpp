// The real program under Xvfb edits a draft in the faces its cell draws it
// in: a text typed into a Calibri cell, and the same text opened again with
// F2, draws each run in the face the grid draws the committed cell's run
// in (Hebrew, Arabic, Thai, Vietnamese, Yoruba, Japanese), nothing drawn
// anywhere as a missing glyph (the bar's copy included), and the cell
// holds exactly what was typed. The caret steps, stops and lands on a click
// between character clusters only, a table of cases in four scripts. The
// interface's own texts (a sheet's tab, the Name Box, the AutoFilter list)
// draw Hebrew, Arabic and Devanagari in the faces a cell takes for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "program_launcher.h"
#include "program_screenshot.h"
#include "view/layout_cache.h"
#include "view/text_measure.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// A run as the window drew it: the face's family and the text its glyphs stand for.
struct FaceRun {
  std::string family;
  std::string text;
  bool operator==(const FaceRun&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FaceRun& r) { return out << r.family << ": " << r.text; }

class ProgramEditorFaces : public test::ProgramFixture {
 protected:
  ProgramEditorFaces() : ProgramFixture("editor-faces-") {}

  void SetUp() override {
    ProgramFixture::SetUp();
    if (!started()) return;
    (void)test::control_call(client(), "ui.drawnTexts", R"({"record":true})");
  }

  void command(const std::string& name, const JsonValue& params) {
    JsonValue c = JsonValue::object();
    c.set("command", name);
    c.set("params", params);
    (void)test::control_call(client(), "command", core::json::to_string(c));
  }
  void set_cell(const std::string& cell, const std::string& input) {
    JsonValue p = JsonValue::object();
    p.set("cell", cell);
    p.set("input", input);
    command("cell.set", p);
  }
  void select(const std::string& cell) {
    JsonValue p = JsonValue::object();
    p.set("cell", cell);
    command("selection.set", p);
  }
  void key(const std::string& name) {
    JsonValue p = JsonValue::object();
    p.set("key", name);
    (void)test::control_call(client(), "ui.key", core::json::to_string(p));
    test::wait_input_handled(client());
  }
  void type(const std::string& text) {
    JsonValue p = JsonValue::object();
    p.set("text", text);
    (void)test::control_call(client(), "ui.text", core::json::to_string(p));
    test::wait_input_handled(client());
  }
  void click(double x, double y) {
    JsonValue p = JsonValue::object();
    p.set("x", x);
    p.set("y", y);
    (void)test::control_call(client(), "ui.click", core::json::to_string(p));
    test::wait_input_handled(client());
  }
  std::string cell_input(const std::string& cell) {
    JsonValue p = JsonValue::object();
    p.set("cell", cell);
    JsonValue c = JsonValue::object();
    c.set("command", "cell.get");
    c.set("params", p);
    const JsonValue r = test::control_call(client(), "command", core::json::to_string(c));
    const JsonValue* result = r.find("result") != nullptr ? r.find("result") : &r;
    const JsonValue* input = result->find("input");
    return input != nullptr && input->is_string() ? input->as_string() : core::json::to_string(r);
  }
  // The report once the frames asked for their glyph pictures and drew them.
  JsonValue settled_report() {
    (void)test::wait_glyphs_arrived(client());
    test::wait_frames(client(), 4);
    return test::control_call(client(), "ui.inspect");
  }
  // The runs drawn in the faces of their page on a surface (of one line
  // when `line` is given), and whether any drew a missing glyph.
  static std::vector<FaceRun> runs_on(const JsonValue& report, const std::string& surface, bool* missing,
                                  const std::string* line = nullptr) {
    std::vector<FaceRun> out;
    const JsonValue* runs = report.find("faceRuns");
    if (runs == nullptr || !runs->is_array()) return out;
    for (const JsonValue& r : runs->items()) {
      if (r.find("surface")->as_string() != surface) continue;
      if (line != nullptr && r.find("line")->as_string() != *line) continue;
      if (r.find("missingGlyph")->as_bool()) *missing = true;
      out.push_back(FaceRun{r.find("family")->as_string(), r.find("text")->as_string()});
    }
    return out;
  }
  std::vector<std::string> missing_drawn() {
    const JsonValue fonts = test::control_call(client(), "command", R"({"command":"ui.fonts"})");
    std::vector<std::string> out;
    const JsonValue* glyphs = fonts.find("glyphs");
    const JsonValue* missing = glyphs != nullptr ? glyphs->find("missingDrawn") : nullptr;
    if (missing == nullptr || !missing->is_array()) return {"(no report)"};
    for (const JsonValue& c : missing->items()) out.push_back(c.as_string());
    return out;
  }
  // The open editor: its caret, caret places and draft.
  struct Editor {
    std::size_t cursor = 0;
    std::vector<std::pair<double, double>> carets;
    std::string text;
  };
  std::optional<Editor> editor() {
    test::wait_frames(client(), 2);
    const JsonValue r = test::control_call(client(), "ui.inspect");
    const JsonValue* e = r.find("editor");
    if (e == nullptr || !e->is_object()) return std::nullopt;
    Editor out;
    out.cursor = static_cast<std::size_t>(e->find("cursor")->as_number().as_f64());
    out.text = e->find("text")->as_string();
    for (const JsonValue& at : e->find("carets")->items()) {
      out.carets.emplace_back(at.items()[0].as_number().as_f64(), at.items()[1].as_number().as_f64());
    }
    return out;
  }
  // A surface's editor as last drawn ("cellLayout" or "barLayout"): the
  // text of each line (the spaces at a break left out, as a cell's lines
  // leave them out), the box and the face.
  struct DrawnLines {
    std::vector<std::string> lines;
    std::vector<std::size_t> begins;  // where each line starts in the draft (bytes)
    double x = 0, y = 0, w = 0, h = 0;
    double wrap_width = 0;
    std::string face_family;
    double face_size = 0;
  };
  std::optional<DrawnLines> drawn_lines(const char* surface) {
    const JsonValue r = test::control_call(client(), "ui.inspect");
    const JsonValue* e = r.find("editor");
    const JsonValue* layout = e != nullptr && e->is_object() ? e->find(surface) : nullptr;
    if (layout == nullptr || !layout->is_object()) return std::nullopt;
    const std::string text = e->find("text")->as_string();
    DrawnLines out;
    for (const JsonValue& line : layout->find("lines")->items()) {
      const auto begin = static_cast<std::size_t>(line.items()[0].as_number().as_f64());
      const auto end = static_cast<std::size_t>(line.items()[1].as_number().as_f64());
      out.lines.push_back(trimmed(text.substr(begin, end - begin)));
      out.begins.push_back(begin);
    }
    const std::vector<JsonValue>& area = layout->find("area")->items();
    out.x = area[0].as_number().as_f64();
    out.y = area[1].as_number().as_f64();
    out.w = area[2].as_number().as_f64();
    out.h = area[3].as_number().as_f64();
    out.wrap_width = layout->find("wrapWidth")->as_number().as_f64();
    out.face_family = layout->find("faceFamily")->as_string();
    out.face_size = layout->find("faceSize")->as_number().as_f64();
    return out;
  }
  static std::string trimmed(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::size_t lead = 0;
    while (lead < line.size() && line[lead] == ' ') ++lead;
    return line.substr(lead);
  }
  // A cell's text as the grid painted it: each line's runs left to right
  // (top to bottom by their boxes), and the box they are cut to.
  struct PaintedCell {
    std::vector<std::vector<std::string>> lines;
    double left = 0, right = 0;
  };
  PaintedCell painted(const std::string& cell) {
    JsonValue p = JsonValue::object();
    p.set("range", cell);
    const JsonValue r = test::control_call(client(), "ui.inspect", core::json::to_string(p));
    PaintedCell out;
    std::vector<std::pair<double, std::pair<double, std::string>>> runs;  // (top, (x, text))
    for (const JsonValue& s : r.find("sheetView")->find("displayList")->items()) {
      if (s.find("kind")->as_string() != "text") continue;
      const std::vector<JsonValue>& box = s.find("rect")->items();
      const std::vector<JsonValue>& clip = s.find("clip")->items();
      out.left = clip[0].as_number().as_f64();
      out.right = out.left + clip[2].as_number().as_f64();
      runs.push_back({box[1].as_number().as_f64(), {s.find("x")->as_number().as_f64(), s.find("text")->as_string()}});
    }
    std::sort(runs.begin(), runs.end());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (i == 0 || runs[i].first > runs[i - 1].first + 0.5) out.lines.emplace_back();
      out.lines.back().push_back(runs[i].second.second);
    }
    return out;
  }
};

// The characters of a text in code point order, which a line's runs share
// with the line whatever their order on the screen.
std::u32string characters_of(std::string_view text) {
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = core::decode_utf8(text, pos);
    if (c != ' ') out.push_back(c);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Whether `part` is found in `whole` in order (other runs may come between),
// the spaces at either end of a run aside: the editor keeps the spaces at
// a break in its lines, where the cell leaves them out.
bool in_order_within(const std::vector<FaceRun>& part, const std::vector<FaceRun>& whole) {
  const auto bare = [](FaceRun r) {
    while (!r.text.empty() && r.text.back() == ' ') r.text.pop_back();
    while (!r.text.empty() && r.text.front() == ' ') r.text.erase(0, 1);
    return r;
  };
  std::size_t at = 0;
  for (const FaceRun& r : part) {
    while (at < whole.size() && !(bare(whole[at]) == bare(r))) ++at;
    if (at == whole.size()) return false;
    ++at;
  }
  return true;
}

struct FacedText {
  const char* name;
  std::string text;
};

const std::vector<FacedText>& faced_texts() {
  static const std::vector<FacedText> texts = {
      {"Hebrew", "\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05DC\u05DD"},   // שָׁלוֹם עולם
      {"Arabic", "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"},  // مرحبا بالعالم
      {"Thai", "\u0E19\u0E49\u0E33\u0E43\u0E08 \u0E1C\u0E39\u0E49\u0E43\u0E2B\u0E0D\u0E48"},  // น้ำใจ ผู้ใหญ่
      {"Vietnamese", "Ti\u1EBFng Vi\u1EC7t"},
      {"Yoruba", "\u1EB8\u0300k\u1ECD\u0301 \u1ECC\u0300y\u1ECD\u0301"},
      {"Japanese", "\u6771\u4EAC\u90FD\u3001\u304B\u306A"},  // 東京都、かな
  };
  return texts;
}

// Each draft, typed into its cell and opened again with F2, draws the runs
// the grid draws for the committed cell: the same faces, run by run, over
// the same characters; no run draws a missing glyph and no frame draws one
// anywhere (the formula bar shows the draft too). Enter stores exactly
// what was typed.
TEST_F(ProgramEditorFaces, ADraftDrawsInTheFacesOfItsCell) {
  if (!started()) return;
  command("home.columnWidth", core::json::parse(R"({"cols":"B:B","width":260})").value());
  int row = 2;
  for (const FacedText& t : faced_texts()) {
    SCOPED_TRACE(t.name);
    const std::string cell = "B" + std::to_string(row++);
    select(cell);
    test::wait_frames(client(), 2);
    type(t.text);
    JsonValue report = settled_report();
    bool missing = false;
    const std::vector<FaceRun> typed = runs_on(report, "cellEditor", &missing);
    const std::vector<FaceRun> bar = runs_on(report, "formulaBar", &missing);
    (void)test::kept_screenshot(client(), std::string("gui-editor-faces-") + t.name + ".png");
    key("Enter");
    EXPECT_EQ(cell_input(cell), t.text);
    select(cell);
    report = settled_report();
    const std::vector<FaceRun> grid = runs_on(report, "grid", &missing, &t.text);
    // The bar shows the stored text whole too, outside an edit.
    std::vector<FaceRun> shown = runs_on(report, "formulaBar", &missing, &t.text);
    for (const FaceRun& r : runs_on(report, "interface", &missing, &t.text)) shown.push_back(r);
    key("F2");
    report = settled_report();
    const std::vector<FaceRun> reopened = runs_on(report, "cellEditor", &missing);
    EXPECT_FALSE(missing) << "a run drew its face's missing glyph";
    EXPECT_EQ(missing_drawn(), std::vector<std::string>{});
    EXPECT_EQ(typed, grid);
    EXPECT_EQ(reopened, grid);
    // The scripts shaped as a whole, and letters a Calibri cell cannot
    // show, draw from the faces' pictures; those the interface font has no
    // letters for, in the bar too.
    const std::string name = t.name;
    if (name != "Vietnamese") {
      EXPECT_FALSE(grid.empty());
    }
    if (name != "Vietnamese") {
      EXPECT_FALSE(bar.empty());
      EXPECT_FALSE(shown.empty());
    }
    std::string bar_text;
    for (const FaceRun& r : bar) bar_text += r.text;
    if (!bar.empty()) {
      std::string sorted_bar = bar_text, sorted_text = t.text;
      std::sort(sorted_bar.begin(), sorted_bar.end());
      std::sort(sorted_text.begin(), sorted_text.end());
      EXPECT_EQ(sorted_bar, sorted_text) << "the bar draws each character of the draft once";
    }
    key("Escape");
    EXPECT_EQ(cell_input(cell), t.text);
  }
}

// A caret case: a cell's text, the character index of each caret stop
// (every place between two character clusters), and the arrow that walks
// from the end back to the start (Right in a right-to-left draft).
struct CaretCase {
  const char* name;
  std::string text;
  std::vector<std::size_t> stops;
  std::string back;
};

TEST_F(ProgramEditorFaces, TheCaretStandsOnlyBetweenCharacterClusters) {
  if (!started()) return;
  const CaretCase cases[] = {
      // Ẹ̀ k ọ́: each dotted vowel with its tone is one cluster.
      {"Yoruba", "\u1EB8\u0300k\u1ECD\u0301", {0, 2, 3, 5}, "ArrowLeft"},
      // น้ำ ใ จ: the consonant with its tone mark and SARA AM.
      {"Thai", "\u0E19\u0E49\u0E33\u0E43\u0E08", {0, 3, 4, 5}, "ArrowLeft"},
      // हिं दी: each consonant with its vowel sign (and nasal mark).
      {"Devanagari", "\u0939\u093F\u0902\u0926\u0940", {0, 3, 5}, "ArrowLeft"},
      // שָׁ ל וֹ ם, read from the right: Right walks back to its start.
      {"Hebrew", "\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD", {0, 3, 4, 6, 7}, "ArrowRight"},
  };
  command("home.columnWidth", core::json::parse(R"({"cols":"B:B","width":200})").value());
  command("home.fontSize", core::json::parse(R"({"range":"B2","size":24})").value());
  command("home.rowHeight", core::json::parse(R"({"rows":"2:2","height":40})").value());
  for (const CaretCase& c : cases) {
    SCOPED_TRACE(c.name);
    set_cell("B2", c.text);
    select("B2");
    test::wait_frames(client(), 2);
    key("F2");
    (void)settled_report();
    std::optional<Editor> e = editor();
    ASSERT_TRUE(e.has_value());
    const std::size_t n = c.stops.back();
    ASSERT_EQ(e->carets.size(), n + 1);
    ASSERT_EQ(e->cursor, n);
    (void)test::kept_screenshot(client(), std::string("gui-editor-carets-") + c.name + ".png");
    // Shift and the arrow select the last cluster whole: the selection's
    // fill (the light set's soft accent, #DFF1E6) spans the places of its
    // two ends, and no more.
    const bool rtl = c.back == "ArrowRight";
    {
      JsonValue p = JsonValue::object();
      p.set("key", c.back);
      p.set("shift", true);
      (void)test::control_call(client(), "ui.key", core::json::to_string(p));
      test::wait_input_handled(client());
      e = editor();
      ASSERT_TRUE(e.has_value());
      const std::size_t last = c.stops[c.stops.size() - 2];
      EXPECT_EQ(e->cursor, last);
      const double a = e->carets[last].first, b = e->carets[n].first, top = e->carets[n].second;
      const double lo = std::min(a, b), hi = std::max(a, b);
      const io::testing::DecodedImage shot =
          test::kept_screenshot(client(), std::string("gui-editor-selection-") + c.name + ".png");
      double filled_lo = 1e9, filled_hi = -1e9;
      for (int x = static_cast<int>(lo) - 12; x < static_cast<int>(hi) + 12; ++x) {
        for (int y = static_cast<int>(top) + 1; y < static_cast<int>(top) + 20; ++y) {
          const auto px = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
          if (std::abs(px[0] - 0xDF) < 8 && std::abs(px[1] - 0xF1) < 8 && std::abs(px[2] - 0xE6) < 8) {
            filled_lo = std::min(filled_lo, static_cast<double>(x));
            filled_hi = std::max(filled_hi, static_cast<double>(x + 1));
            break;
          }
        }
      }
      // (A neighbour's ink may cover the fill's edge column.)
      EXPECT_NEAR(filled_lo, lo, 2.5);
      EXPECT_NEAR(filled_hi, hi, 2.5);
      key(rtl ? "ArrowLeft" : "ArrowRight");  // the caret back at the end, nothing selected
      e = editor();
      ASSERT_TRUE(e.has_value());
      ASSERT_EQ(e->cursor, n);
    }
    // The stops' places run across the draft in its reading order.
    for (std::size_t i = 1; i < c.stops.size(); ++i) {
      const double before = e->carets[c.stops[i - 1]].first, after = e->carets[c.stops[i]].first;
      EXPECT_GT(rtl ? before - after : after - before, 2.0) << "stop " << c.stops[i];
    }
    // The arrow walks the stops back, one cluster a press, and stays at the start.
    std::vector<std::size_t> walked{e->cursor};
    for (std::size_t i = 0; i < c.stops.size(); ++i) {
      key(c.back);
      e = editor();
      ASSERT_TRUE(e.has_value());
      walked.push_back(e->cursor);
    }
    std::vector<std::size_t> want(c.stops.rbegin(), c.stops.rend());
    want.push_back(0);
    EXPECT_EQ(walked, want);
    // A click a third of the way across a cluster puts the caret before it,
    // two thirds of the way after it (in reading order).
    const std::vector<std::pair<double, double>> carets = e->carets;
    for (std::size_t i = 1; i < c.stops.size(); ++i) {
      const double from = carets[c.stops[i - 1]].first, to = carets[c.stops[i]].first;
      const double y = carets[0].second + 10;
      click(from + (to - from) / 3, y);
      e = editor();
      ASSERT_TRUE(e.has_value());
      EXPECT_EQ(e->cursor, c.stops[i - 1]) << "a third of the way into cluster " << i;
      click(from + (to - from) * 2 / 3, y);
      e = editor();
      ASSERT_TRUE(e.has_value());
      EXPECT_EQ(e->cursor, c.stops[i]) << "two thirds of the way into cluster " << i;
    }
    // Delete at the start takes the first cluster whole; Enter stores the rest.
    key("Home");
    if (rtl) {
      e = editor();
      ASSERT_TRUE(e.has_value());
      ASSERT_EQ(e->cursor, 0u);
    }
    key("Delete");
    e = editor();
    ASSERT_TRUE(e.has_value());
    const std::string rest = e->text;
    EXPECT_EQ(rest, c.text.substr(std::string_view(c.text).size() - rest.size()));
    key("Enter");
    EXPECT_EQ(cell_input("B2"), rest);
  }
}

// The lines of a draft as the expanded formula bar drew them in faces, top
// to bottom (each line of one direction is one piece: the runs of a line
// share its text).
std::vector<std::string> bar_lines(const JsonValue& report) {
  std::vector<std::string> out;
  const JsonValue* runs = report.find("faceRuns");
  if (runs == nullptr || !runs->is_array()) return out;
  for (const JsonValue& r : runs->items()) {
    if (r.find("surface")->as_string() != "formulaBar") continue;
    const std::string line = r.find("line")->as_string();
    if (out.empty() || out.back() != line) out.push_back(line);
  }
  return out;
}

// The expanded formula bar wraps a draft drawn in faces where the grid and
// the printed page break a cell's text: a Japanese draft never starts a
// line with "、" (so each line ends with one here, as each ideograph is
// followed by one), a Thai draft breaks between character clusters, a Latin
// sentence at its spaces; the lines hold the draft whole.
TEST_F(ProgramEditorFaces, TheExpandedBarBreaksADraftWhereACellsTextBreaks) {
  if (!started()) return;
  command("view.expandFormulaBar", core::json::parse(R"({"on":true})").value());
  std::string japanese;
  for (char32_t k = 0; k < 240; ++k) {
    core::append_utf8(japanese, 0x4E00 + 37 * k);
    japanese += "\u3001";
  }
  const std::vector<std::string> thai_words = {"\u0E19\u0E49\u0E33\u0E43\u0E08",  // น้ำใจ
                                               "\u0E1C\u0E39\u0E49\u0E43\u0E2B\u0E0D\u0E48",  // ผู้ใหญ่
                                               "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"};  // สวัสดี
  std::string thai;
  for (std::size_t k = 0; k < 200; ++k) thai += thai_words[(k * k + k / 3) % thai_words.size()];
  std::string latin;
  for (int k = 0; k < 30; ++k) latin += "A long sentence " + std::to_string(k) + " of \u1EB8\u0300k\u1ECD\u0301 ";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {{"Japanese", japanese}, {"Thai", thai}, {"Latin", latin}};
  int row = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    select("B" + std::to_string(row++));
    test::wait_frames(client(), 2);
    type(c.text);
    const std::vector<std::string> lines = bar_lines(settled_report());
    (void)test::kept_screenshot(client(), std::string("gui-editor-bar-lines-") + c.name + ".png");
    key("Escape");
    ASSERT_GT(lines.size(), 2U);
    std::string whole;
    for (const std::string& l : lines) whole += l;
    EXPECT_EQ(whole, c.text);
    const std::vector<std::size_t> clusters = core::grapheme_cluster_starts(c.text);
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(lines[i]);
      EXPECT_TRUE(std::binary_search(clusters.begin(), clusters.end(), at)) << "a line starts inside a cluster";
      const std::string& l = lines[i];
      const std::string name = c.name;
      if (name == "Japanese") {
        EXPECT_NE(l.rfind("\u3001", 0), 0U) << "a line starts with a comma";
        if (i + 1 < lines.size()) {
          EXPECT_TRUE(l.size() >= 3 && l.compare(l.size() - 3, 3, "\u3001") == 0);
        }
      }
      if (name == "Latin" && i + 1 < lines.size()) {
        EXPECT_EQ(l.back(), ' ');
        EXPECT_NE(lines[i + 1].front(), ' ');
      }
      at += l.size();
    }
  }
}

// A draft of both directions reads in the one direction the grid gives its
// cell: a number first beside letters reads left to right, a Hebrew or
// Arabic letter first right to left. The caret before the draft's first
// character stands at its start (the left end, or the right end), and each
// piece the grid draws in faces is drawn so in the editor too, the same
// characters in the same face.
TEST_F(ProgramEditorFaces, AMixedDirectionDraftReadsInTheDirectionOfItsCell) {
  if (!started()) return;
  command("home.columnWidth", core::json::parse(R"({"cols":"B:B","width":260})").value());
  const struct {
    const char* name;
    std::string text;
    bool rtl;
  } cases[] = {
      {"Hebrew and Latin", "2024 \u05E9\u05DC\u05D5\u05DD world", false},  // 2024 שלום world
      {"Arabic and digits", "15 \u0645\u0631\u062D\u0628\u0627 2024", false},  // 15 مرحبا 2024
      {"Hebrew first", "\u05E9\u05DC\u05D5\u05DD world 2024", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_cell("B2", c.text);
    select("B2");
    JsonValue report = settled_report();
    bool missing = false;
    std::vector<FaceRun> grid;
    for (const FaceRun& r : runs_on(report, "grid", &missing)) grid.push_back(r);
    key("F2");
    report = settled_report();
    const std::vector<FaceRun> edited = runs_on(report, "cellEditor", &missing);
    const std::optional<Editor> e = editor();
    (void)test::kept_screenshot(client(), std::string("gui-editor-mixed-") + c.name + ".png");
    key("Escape");
    ASSERT_TRUE(e.has_value());
    ASSERT_GE(e->carets.size(), 2U);
    ASSERT_FALSE(grid.empty());
    double lo = e->carets.front().first, hi = lo;
    for (const auto& at : e->carets) {
      lo = std::min(lo, at.first);
      hi = std::max(hi, at.first);
    }
    EXPECT_DOUBLE_EQ(e->carets.front().first, c.rtl ? hi : lo);
    for (const FaceRun& r : grid) {
      EXPECT_NE(std::find(edited.begin(), edited.end(), r), edited.end()) << r;
    }
    EXPECT_FALSE(missing);
  }
}

// A draft typed into a cell that wraps its text breaks into the lines the
// committed cell shows: the same characters on each line, at the cell's
// width, the box staying the cell's width and growing downward. Each piece
// the grid draws in faces, the editor draws in the same face and in the
// same order: a wrapped line of a left-to-right paragraph ending in a
// Hebrew word and a full stop (which the whole paragraph's levels put
// left of that word, a line ordered by itself at its right end) reads as
// the cell reads it.
TEST_F(ProgramEditorFaces, ADraftInAWrappedCellBreaksAndOrdersItsLinesAsTheCellDoes) {
  if (!started()) return;
  command("home.columnWidth", core::json::parse(R"({"cols":"B:B","width":110})").value());
  command("home.rowHeight", core::json::parse(R"({"rows":"2:2","height":300})").value());
  command("home.wrapText", core::json::parse(R"({"range":"B2","on":true})").value());
  const std::string shalom = "\u05E9\u05DC\u05D5\u05DD";  // שלום
  const std::string olam = "\u05E2\u05D5\u05DC\u05DD";    // עולם
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"Latin", "The quick brown fox jumps over the lazy dog while a wrapped cell keeps its width"},
      {"Hebrew in Latin", "Peace is " + shalom + ". " + olam + " is world, and we say " + shalom + ". " + olam +
                              " " + shalom + " again and " + olam + "."},
      {"Hebrew", shalom + " " + olam + ", " + shalom + " " + olam + " " + shalom + ". " + olam + " " + shalom},
      {"Arabic", "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0645\u0631\u062D\u0628\u0627 "
                 "\u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0645\u0631\u062D\u0628\u0627"},
      {"Japanese", "\u6771\u4EAC\u90FD\u306F\u65E5\u672C\u306E\u9996\u90FD\u3067\u3042\u308A\u3001\u4EBA\u53E3\u304C"
                   "\u6700\u3082\u591A\u3044\u90FD\u5E02\u3067\u3059\u3002"},
      {"Thai", "\u0E19\u0E49\u0E33\u0E43\u0E08 \u0E1C\u0E39\u0E49\u0E43\u0E2B\u0E0D\u0E48 \u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 "
               "\u0E19\u0E49\u0E33\u0E43\u0E08 \u0E1C\u0E39\u0E49\u0E43\u0E2B\u0E0D\u0E48"},
  };
  bool stop_after_hebrew = false;  // a line ended with a Hebrew word and its full stop
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    select("B2");
    test::wait_frames(client(), 2);
    type(c.text);
    JsonValue report = settled_report();
    bool missing = false;
    const std::vector<FaceRun> edited = runs_on(report, "cellEditor", &missing);
    const std::optional<DrawnLines> drawn = drawn_lines("cellLayout");
    const std::optional<Editor> e = editor();
    (void)test::kept_screenshot(client(), std::string("gui-editor-wrapped-") + c.name + ".png");
    key("Enter");
    ASSERT_EQ(cell_input("B2"), c.text);
    select("C3");
    report = settled_report();
    const std::vector<FaceRun> grid = runs_on(report, "grid", &missing);
    const PaintedCell cell = painted("B2");
    (void)test::kept_screenshot(client(), std::string("gui-editor-wrapped-") + c.name + "-cell.png");
    ASSERT_TRUE(drawn.has_value());
    ASSERT_GT(cell.lines.size(), 1U) << "the cell's text does not wrap";
    ASSERT_EQ(drawn->lines.size(), cell.lines.size());
    for (std::size_t i = 0; i < cell.lines.size(); ++i) {
      std::string runs;
      for (const std::string& r : cell.lines[i]) runs += r;
      EXPECT_EQ(characters_of(drawn->lines[i]), characters_of(runs)) << "line " << i << ": " << drawn->lines[i];
      if (cell.lines[i].size() == 1) {
        EXPECT_EQ(drawn->lines[i], trimmed(cell.lines[i].front()));
      }
      const std::string& l = drawn->lines[i];
      if (l.size() > shalom.size() + 1 && l.back() == '.' && (l.compare(l.size() - 9, 8, shalom) == 0 ||
                                                              l.compare(l.size() - 9, 8, olam) == 0)) {
        stop_after_hebrew = true;
      }
    }
    // The box keeps the cell's width and holds every line, each character inside it.
    EXPECT_NEAR(drawn->w, cell.right - cell.left, 0.51);
    ASSERT_TRUE(e.has_value());
    for (const auto& [x, y] : e->carets) {
      EXPECT_GE(x, drawn->x);
      EXPECT_LE(x, drawn->x + drawn->w);
    }
    EXPECT_GE(drawn->h, static_cast<double>(drawn->lines.size()) * 14.0);
    EXPECT_TRUE(in_order_within(grid, edited))
        << "the editor's pieces differ from the cell's: " << ::testing::PrintToString(grid) << " against "
        << ::testing::PrintToString(edited);
    EXPECT_FALSE(missing);
  }
  EXPECT_TRUE(stop_after_hebrew) << "no line ended in a Hebrew word and its full stop";
}

// While a wrapped cell's content is edited (F2), Up and Down move the caret
// to the nearest place across on the line drawn above or below, and stay on
// the first and the last line.
TEST_F(ProgramEditorFaces, UpAndDownMoveTheCaretBetweenTheLinesOfAWrappedDraft) {
  if (!started()) return;
  command("home.columnWidth", core::json::parse(R"({"cols":"B:B","width":110})").value());
  command("home.rowHeight", core::json::parse(R"({"rows":"2:2","height":120})").value());
  command("home.wrapText", core::json::parse(R"({"range":"B2","on":true})").value());
  set_cell("B2", "The quick brown fox jumps over the lazy dog while a wrapped cell keeps its width");
  select("B2");
  test::wait_frames(client(), 2);
  key("F2");
  std::optional<Editor> e = editor();
  ASSERT_TRUE(e.has_value());
  ASSERT_EQ(e->cursor, e->carets.size() - 1);
  std::vector<double> rows;  // the lines' places down the box
  for (const auto& at : e->carets) {
    if (std::find(rows.begin(), rows.end(), at.second) == rows.end()) rows.push_back(at.second);
  }
  std::sort(rows.begin(), rows.end());
  ASSERT_GT(rows.size(), 2U);
  // The nearest place across on a line.
  const auto nearest_on = [&](double row, double x) {
    std::size_t best = 0;
    double gap = 1e9;
    for (std::size_t i = 0; i < e->carets.size(); ++i) {
      if (e->carets[i].second != row || std::abs(e->carets[i].first - x) >= gap) continue;
      gap = std::abs(e->carets[i].first - x);
      best = i;
    }
    return best;
  };
  std::size_t at = e->cursor;
  for (std::size_t line = rows.size() - 1; line > 0; --line) {
    SCOPED_TRACE(line);
    const std::size_t want = nearest_on(rows[line - 1], e->carets[at].first);
    key("ArrowUp");
    const std::optional<Editor> up = editor();
    ASSERT_TRUE(up.has_value());
    EXPECT_EQ(up->cursor, want);
    at = up->cursor;
  }
  key("ArrowUp");
  EXPECT_EQ(editor()->cursor, at) << "Up on the first line moves the caret";
  const std::size_t below = nearest_on(rows[1], e->carets[at].first);
  key("ArrowDown");
  EXPECT_EQ(editor()->cursor, below);
  (void)test::kept_screenshot(client(), "gui-editor-wrapped-up-down.png");
  key("Escape");
}

// A draft of a cell that does not wrap grows to the right until the cell
// area ends, then breaks between words at the box's width and grows
// downward, every line inside the cell area.
TEST_F(ProgramEditorFaces, ADraftReachingTheEdgeOfTheCellAreaBreaksBetweenWordsAndGrowsDownward) {
  if (!started()) return;
  std::string text;
  for (int k = 0; k < 12; ++k) text += "words keep whole " + std::to_string(k) + " ";
  select("U3");
  test::wait_frames(client(), 2);
  type(text);
  (void)settled_report();
  const std::optional<DrawnLines> drawn = drawn_lines("cellLayout");
  const std::optional<Editor> e = editor();
  JsonValue p = JsonValue::object();
  p.set("range", "U3");
  const JsonValue report = test::control_call(client(), "ui.inspect", core::json::to_string(p));
  (void)test::kept_screenshot(client(), "gui-editor-at-the-edge.png");
  key("Escape");
  ASSERT_TRUE(drawn.has_value());
  ASSERT_GT(drawn->lines.size(), 1U);
  const std::vector<JsonValue>& cells = report.find("sheetView")->find("viewport")->find("cells")->items();
  EXPECT_LE(drawn->x + drawn->w, cells[0].as_number().as_f64() + cells[2].as_number().as_f64() + 0.5);
  EXPECT_GE(drawn->h, static_cast<double>(drawn->lines.size()) * 14.0);
  for (std::size_t i = 1; i < drawn->begins.size(); ++i) {
    EXPECT_EQ(text[drawn->begins[i] - 1], ' ') << "line " << i << " starts inside a word: " << drawn->lines[i];
  }
  ASSERT_TRUE(e.has_value());
  for (const auto& [x, y] : e->carets) EXPECT_LE(x, drawn->x + drawn->w) << "a character lies past the box";
}

// Where a draft ends in a run of the other direction, the caret after its
// last character stands at the paragraph's end (the right end of a
// left-to-right line, the left end of a right-to-left one), where the next
// character typed goes, not where that run ends inside the line.
TEST_F(ProgramEditorFaces, TheCaretAfterALastRunOfTheOtherDirectionStandsAtTheParagraphsEnd) {
  if (!started()) return;
  command("home.columnWidth", core::json::parse(R"({"cols":"B:B","width":260})").value());
  const struct {
    const char* name;
    std::string text;
    bool rtl;
  } cases[] = {
      {"Latin then Hebrew", "abc \u05E9\u05DC\u05D5\u05DD", false},        // abc שלום
      {"Latin then Arabic", "word \u0645\u0631\u062D\u0628\u0627", false},  // word مرحبا
      {"Hebrew then Latin", "\u05E9\u05DC\u05D5\u05DD abc", true},          // שלום abc
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    select("B2");
    test::wait_frames(client(), 2);
    type(c.text);
    (void)settled_report();
    const std::optional<Editor> e = editor();
    const JsonValue report = test::control_call(client(), "ui.inspect");
    (void)test::kept_screenshot(client(), std::string("gui-editor-end-caret-") + c.name + ".png");
    key("Escape");
    ASSERT_TRUE(e.has_value());
    const std::size_t n = e->carets.size() - 1;
    ASSERT_EQ(e->cursor, n);
    double lo = e->carets.front().first, hi = lo;
    for (const auto& at : e->carets) {
      lo = std::min(lo, at.first);
      hi = std::max(hi, at.first);
    }
    const double end = e->carets[n].first;
    EXPECT_DOUBLE_EQ(end, c.rtl ? lo : hi);
    // The other run's own end lies inside the line, a letter's width or more away.
    EXPECT_GT(std::abs(e->carets[n - 1].first - end), 5.0);
    // The caret is drawn there, and the input method's window is placed there.
    const JsonValue* ime = report.find("inputMethodCaret");
    ASSERT_TRUE(ime != nullptr && ime->is_array());
    EXPECT_NEAR(ime->items()[0].as_number().as_f64(), end, 0.01);
  }
}

// Where a draft mixes directions, Home then Right press by press takes the
// drawn caret across its line from left to right through every edge of
// its glyphs as the shaper placed them, once each, the two edges where the
// directions meet included (there the space before a Hebrew word ends
// where the word's last letter, drawn at its left end, begins), and End
// then Left back through the same edges; every caret place of a character
// is one of them. A letter typed where the caret stands after a space, at
// the left end of the right-to-left word, goes after that space.
TEST_F(ProgramEditorFaces, TheArrowsTakeTheCaretThroughEveryEdgeWhereDirectionsMeet) {
  if (!started()) return;
  command("home.columnWidth", core::json::parse(R"({"cols":"B:B","width":300})").value());
  const struct {
    const char* name;
    std::string text;
    std::size_t presses;  // Right presses from Home to the stop after the first space
    std::string typed;    // the draft with "X" typed there
  } cases[] = {
      {"Hebrew amid Latin", "ab שלום cd", 3, "ab Xשלום cd"},
      {"Arabic amid Latin", "xy مرحبا z", 3, "xy Xمرحبا z"},
      {"Latin amid Hebrew", "שלום ab עולם", 0, ""},
  };
  const auto caret_x = [&]() {
    test::wait_frames(client(), 2);
    const JsonValue report = test::control_call(client(), "ui.inspect");
    const JsonValue* ime = report.find("inputMethodCaret");
    return ime != nullptr && ime->is_array() ? ime->items()[0].as_number().as_f64() : -1.0;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_cell("B2", c.text);
    select("B2");
    test::wait_frames(client(), 2);
    key("F2");
    const JsonValue drawn = settled_report();
    const std::optional<Editor> e = editor();
    ASSERT_TRUE(e.has_value());
    const std::size_t clusters = core::grapheme_cluster_starts(c.text).size() - 1;
    // The edges of the glyphs the editor drew, where the shaper put them.
    std::vector<double> edges;
    for (const JsonValue& r : drawn.find("faceRuns")->items()) {
      if (r.find("surface")->as_string() != "cellEditor") continue;
      for (const JsonValue& pen : r.find("pens")->items()) {
        for (const JsonValue& at : pen.items()) edges.push_back(at.as_number().as_f64());
      }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end(), [](double a, double b) { return b - a < 0.5; }), edges.end());
    ASSERT_EQ(edges.size(), clusters + 1) << "one glyph for each character of these texts";
    ASSERT_EQ(e->carets.size(), clusters + 1);  // one character per cluster in these texts
    // Left to right from the line's left end.
    key(e->carets.front().first > e->carets.back().first ? "End" : "Home");
    std::vector<double> across = {caret_x()};
    for (std::size_t i = 0; i < clusters + 3; ++i) {
      key("ArrowRight");
      const double x = caret_x();
      if (std::abs(x - across.back()) < 0.01) break;  // the line's right end
      across.push_back(x);
    }
    (void)test::kept_screenshot(client(), std::string("gui-editor-mixed-carets-") + c.name + ".png");
    EXPECT_EQ(across.size(), clusters + 1) << "not every edge reached once";
    EXPECT_TRUE(std::is_sorted(across.begin(), across.end()));
    // Each stop is drawn at a glyph's edge, and each glyph edge is a stop.
    for (std::size_t i = 0; i < across.size() && i < edges.size(); ++i) {
      EXPECT_NEAR(across[i], edges[i], 0.5) << "stop " << i;
    }
    for (const auto& caret : e->carets) {
      const double x = caret.first;
      EXPECT_TRUE(std::any_of(across.begin(), across.end(), [x](double a) { return std::abs(a - x) < 0.01; }))
          << "the caret place at " << x << " was never reached";
    }
    // And back from the right end, through the same edges.
    std::vector<double> back = {across.back()};
    for (std::size_t i = 0; i < clusters + 3; ++i) {
      key("ArrowLeft");
      const double x = caret_x();
      if (std::abs(x - back.back()) < 0.01) break;
      back.push_back(x);
    }
    std::reverse(back.begin(), back.end());
    ASSERT_EQ(back.size(), across.size());
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], across[i], 0.01) << "edge " << i;
    if (c.presses > 0) {
      key("Home");
      for (std::size_t i = 0; i < c.presses; ++i) key("ArrowRight");
      EXPECT_NEAR(caret_x(), across[c.presses], 0.01);
      type("X");
      test::wait_frames(client(), 2);
      const std::optional<Editor> typed = editor();
      ASSERT_TRUE(typed.has_value());
      EXPECT_EQ(typed->text, c.typed);
    }
    key("Escape");
  }
}

// The expanded formula bar breaks a draft drawn in faces line for line as
// the program's layout of a cell's text breaks the same text in the same
// face and size at the same width, measured as a cell drawn in faces is
// measured (the page's shaping of each line).
TEST_F(ProgramEditorFaces, TheExpandedBarBreaksADraftLineForLineAsACellOfItsFaceAndWidth) {
  if (!started()) return;
  command("view.expandFormulaBar", core::json::parse(R"({"on":true})").value());
  std::string japanese;
  for (char32_t k = 0; k < 320; ++k) {
    core::append_utf8(japanese, 0x4E00 + 37 * k);
    if (k % 7 == 6) japanese += "\u3001";
  }
  std::string thai;
  const std::vector<std::string> thai_words = {"\u0E19\u0E49\u0E33\u0E43\u0E08",  // น้ำใจ
                                               "\u0E1C\u0E39\u0E49\u0E43\u0E2B\u0E0D\u0E48",  // ผู้ใหญ่
                                               "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"};  // สวัสดี
  for (std::size_t k = 0; k < 200; ++k) thai += thai_words[(k * k + k / 3) % thai_words.size()] + (k % 4 == 3 ? " " : "");
  std::string hebrew;
  for (int k = 0; k < 90; ++k) hebrew += k % 3 == 2 ? "\u05E2\u05D5\u05DC\u05DD. " : "\u05E9\u05DC\u05D5\u05DD ";
  const struct {
    const char* name;
    std::string text;
    bool rtl;
  } cases[] = {{"Japanese", japanese, false}, {"Thai", thai, false}, {"Hebrew", hebrew, true}};
  int row = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    select("B" + std::to_string(row++));
    test::wait_frames(client(), 2);
    type(c.text);
    (void)settled_report();
    const std::optional<DrawnLines> bar = drawn_lines("barLayout");
    (void)test::kept_screenshot(client(), std::string("gui-editor-bar-cell-") + c.name + ".png");
    key("Escape");
    ASSERT_TRUE(bar.has_value());
    ASSERT_GT(bar->lines.size(), 2U);
    ASSERT_FALSE(bar->face_family.empty()) << "the bar did not draw the draft in faces";
    ASSERT_GT(bar->wrap_width, 100.0);
    const view::FontSpec font{bar->face_family, static_cast<float>(bar->face_size), false, false};
    const view::MeasuredText cell =
        view::measure_text(c.text, font, static_cast<float>(bar->wrap_width), view::shared_shaping_text(),
                           c.rtl ? view::TextDirection::RightToLeft : view::TextDirection::LeftToRight);
    std::vector<std::string> cell_lines;
    for (const view::MeasuredLine& line : cell.lines) cell_lines.push_back(line.text);
    EXPECT_EQ(bar->lines, cell_lines);
  }
  // A draft the interface font shows whole breaks with the same breaker:
  // between words, never inside one.
  std::string latin;
  for (int k = 0; k < 40; ++k) latin += "Sentences wrap between words number " + std::to_string(k) + " ";
  select("B9");
  test::wait_frames(client(), 2);
  type(latin);
  (void)settled_report();
  const std::optional<DrawnLines> bar = drawn_lines("barLayout");
  (void)test::kept_screenshot(client(), "gui-editor-bar-latin-words.png");
  key("Escape");
  ASSERT_TRUE(bar.has_value());
  EXPECT_TRUE(bar->face_family.empty());
  ASSERT_GT(bar->lines.size(), 2U);
  for (std::size_t i = 1; i < bar->begins.size(); ++i) {
    EXPECT_EQ(latin[bar->begins[i] - 1], ' ') << "line " << i << " starts inside a word: " << bar->lines[i];
  }
}

// A sheet named in Hebrew, Arabic or Devanagari shows on its tab, and a
// name defined in them shows in the Name Box, in the faces a cell holding
// the same text draws it in; nothing is drawn as a missing glyph.
TEST_F(ProgramEditorFaces, ASheetTabAndTheNameBoxDrawHebrewArabicAndDevanagariInTheFacesOfACell) {
  if (!started()) return;
  const struct {
    const char* script;
    std::string sheet, name, named_cell;
  } cases[] = {
      {"Hebrew", "\u05E9\u05DC\u05D5\u05DD", "\u05E2\u05D5\u05DC\u05DD", "B4"},  // שלום, עולם
      {"Arabic", "\u0645\u0631\u062D\u0628\u0627", "\u0639\u0627\u0644\u0645", "B5"},  // مرحبا, عالم
      {"Devanagari", "\u0928\u092E\u0938\u094D\u0924\u0947", "\u0915\u092E\u0932", "B6"},  // नमस्ते, कमल
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    JsonValue p = JsonValue::object();
    p.set("name", c.sheet);
    command("sheet.rename", p);
    set_cell("B2", c.sheet);
    set_cell("B3", c.name);
    select(c.named_cell);
    JsonValue n = JsonValue::object();
    n.set("name", c.name);
    command("formulas.defineName", n);
    select(c.named_cell);
    const JsonValue report = settled_report();
    EXPECT_EQ(report.find("nameBox")->as_string(), c.name);
    for (const std::string& text : {c.sheet, c.name}) {
      SCOPED_TRACE(text);
      bool missing = false;
      const std::vector<FaceRun> grid = runs_on(report, "grid", &missing, &text);
      const std::vector<FaceRun> shown = runs_on(report, "interface", &missing, &text);
      ASSERT_FALSE(grid.empty());
      ASSERT_FALSE(shown.empty()) << "not drawn in the faces of its letters";
      EXPECT_EQ(shown.front(), grid.front());
      EXPECT_FALSE(missing);
    }
    EXPECT_EQ(missing_drawn(), std::vector<std::string>{});
    (void)test::kept_screenshot(client(), std::string("gui-editor-faces-tab-") + c.script + ".png");
  }
}

// The bytes of a text, sorted: what the glyphs of a line's runs stand for
// holds each of the line's bytes once, in whatever order the runs read.
std::string sorted_bytes(std::string text) {
  std::sort(text.begin(), text.end());
  return text;
}

// The single-line fields the program's own code and the toolkit draw (the
// Name Box while a name is typed, a sheet tab being renamed, the Find box
// of a dialog) draw each script's letters in the faces of their letters,
// every character of the draft drawn by a glyph and none as a missing
// glyph; the caret steps over a character cluster (a letter with its
// marks, a Thai or Devanagari syllable) as one: Left, then a letter typed,
// puts it before the whole last cluster, and Delete at the start takes the
// whole first cluster. What was typed is what the field holds.
TEST_F(ProgramEditorFaces, TextFieldsDrawEachScriptInTheFacesOfItsLettersAndStepByCluster) {
  if (!started()) return;
  const struct {
    const char* script;
    std::string text;
  } cases[] = {
      {"Hebrew", "\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD"},  // שָׁלוֹם
      {"Arabic", "\u0645\u0631\u062D\u0628\u0627"},              // مرحبا
      {"Thai", "\u0E19\u0E49\u0E33\u0E43\u0E08"},                // น้ำใจ
      {"Devanagari", "\u0928\u092E\u0938\u094D\u0924\u0947"},   // नमस्ते
      {"Yoruba", "\u1EB8\u0300k\u1ECD\u0301"},
      {"Vietnamese", "Ti\u1EBFng Vi\u1EC7t"},
  };
  // Every character of the draft drawn in faces on the surface, none missing.
  const auto drawn_whole = [&](const JsonValue& report, const std::string& text, const char* where) {
    SCOPED_TRACE(where);
    bool missing = false;
    std::string bytes;
    for (const FaceRun& r : runs_on(report, "field", &missing, &text)) bytes += r.text;
    EXPECT_EQ(sorted_bytes(bytes), sorted_bytes(text)) << "not every character drawn in the faces of its letters";
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing_drawn(), std::vector<std::string>{});
  };
  const auto centre_of = [](const JsonValue* rect) {
    const std::vector<JsonValue>& r = rect->items();
    return std::make_pair(r[0].as_number().as_f64() + r[2].as_number().as_f64() / 2,
                          r[1].as_number().as_f64() + r[3].as_number().as_f64() / 2);
  };
  command("home.insertSheet", core::json::parse(R"({"name":"Second"})").value());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // "X" before the last cluster, and then the first cluster taken away.
    const std::vector<std::size_t> clusters = core::grapheme_cluster_starts(c.text);
    ASSERT_GE(clusters.size(), 3u);
    std::string stepped = c.text;
    stepped.insert(clusters[clusters.size() - 2], "X");
    const std::string deleted = stepped.substr(clusters[1]);
    // The Name Box: a click starts a draft, typed text replaces the name.
    JsonValue report = settled_report();
    const std::vector<JsonValue>& box = report.find("nameBoxArea")->items();
    click(box[0].as_number().as_f64() + 20, box[1].as_number().as_f64() + box[3].as_number().as_f64() / 2);
    type(c.text);
    report = settled_report();
    drawn_whole(report, c.text, "name box");
    (void)test::kept_screenshot(client(), std::string("gui-field-faces-namebox-") + c.script + ".png");
    key("Escape");
    // The second sheet's tab renamed from its menu.
    report = settled_report();
    const std::vector<JsonValue>& tabs = report.find("bottom")->find("tabs")->items();
    ASSERT_EQ(tabs.size(), 2u);
    const std::pair<double, double> tab = centre_of(tabs[1].find("rect"));
    JsonValue right = JsonValue::object();
    right.set("x", tab.first);
    right.set("y", tab.second);
    right.set("button", "right");
    (void)test::control_call(client(), "ui.click", core::json::to_string(right));
    test::wait_input_handled(client());
    report = settled_report();
    std::optional<std::pair<double, double>> entry;
    for (const JsonValue& row : report.find("bottom")->find("menu")->items()) {
      if (row.find("label")->as_string() == "Rename") entry = centre_of(row.find("rect"));
    }
    ASSERT_TRUE(entry.has_value()) << core::json::to_string(*report.find("bottom")->find("menu"));
    click(entry->first, entry->second);
    for (int i = 0; i < 24; ++i) key("Backspace");
    type(c.text);
    report = settled_report();
    EXPECT_TRUE(report.find("bottom")->find("renaming")->is_string());
    drawn_whole(report, c.text, "sheet tab");
    (void)test::kept_screenshot(client(), std::string("gui-field-faces-tab-") + c.script + ".png");
    key("ArrowLeft");
    type("X");
    key("Home");
    key("Delete");
    key("Enter");
    report = settled_report();
    const std::vector<JsonValue>& renamed = report.find("bottom")->find("tabs")->items();
    ASSERT_EQ(renamed.size(), 2u);
    EXPECT_EQ(renamed[1].find("name")->as_string(), deleted);
    // The Find box of the Find and Replace dialog, which the toolkit draws.
    (void)test::control_call(client(), "ui.dialog", R"({"name":"find"})");
    test::wait_frames(client(), 3);
    type(c.text);
    report = settled_report();
    ASSERT_TRUE(report.find("dialog")->is_object());
    EXPECT_EQ(report.find("dialog")->find("values")->find("what")->as_string(), c.text);
    drawn_whole(report, c.text, "find box");
    (void)test::kept_screenshot(client(), std::string("gui-field-faces-find-") + c.script + ".png");
    key("ArrowLeft");
    type("X");
    test::wait_frames(client(), 2);
    report = test::control_call(client(), "ui.inspect");
    EXPECT_EQ(report.find("dialog")->find("values")->find("what")->as_string(), stepped);
    key("Home");
    key("Delete");
    test::wait_frames(client(), 2);
    report = test::control_call(client(), "ui.inspect");
    EXPECT_EQ(report.find("dialog")->find("values")->find("what")->as_string(), deleted);
    (void)test::control_call(client(), "ui.dialog.cancel");
    test::wait_frames(client(), 2);
  }
}

// A sheet tab's name is centred in its tab as it is drawn: the ink of a
// Hebrew, a Devanagari and a Japanese name (tabs not chosen, so drawn
// regular on the strip) stands within a pixel of its tab's middle.
TEST_F(ProgramEditorFaces, ASheetTabsNameIsCentredInItsTabInEveryScript) {
  if (!started()) return;
  const std::vector<std::string> names = {"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",  // שלום עולם
                                          "\u0928\u092E\u0938\u094D\u0924\u0947",                // नमस्ते
                                          "\u6771\u4EAC\u90FD\u306E\u8868"};                      // 東京都の表
  for (const std::string& name : names) {
    JsonValue p = JsonValue::object();
    p.set("name", name);
    command("home.insertSheet", p);
  }
  command("sheet.activate", core::json::parse(R"({"sheet":0})").value());
  (void)settled_report();
  test::wait_frames(client(), 4);
  const JsonValue report = test::control_call(client(), "ui.inspect");
  const io::testing::DecodedImage shot = test::kept_screenshot(client(), "gui-editor-faces-tab-centred.png");
  std::size_t checked = 0;
  for (const JsonValue& t : report.find("bottom")->find("tabs")->items()) {
    const std::string name = t.find("name")->as_string();
    if (std::find(names.begin(), names.end(), name) == names.end()) continue;
    SCOPED_TRACE(name);
    const std::vector<JsonValue>& r = t.find("rect")->items();
    const double x = r[0].as_number().as_f64(), y = r[1].as_number().as_f64();
    const double w = r[2].as_number().as_f64(), h = r[3].as_number().as_f64();
    // The columns of the tab holding the name's ink (darker than the strip).
    int left = -1, right = -1;
    for (int px = static_cast<int>(std::ceil(x)); px < static_cast<int>(x + w); ++px) {
      for (int py = static_cast<int>(y + 3); py < static_cast<int>(y + h - 5); ++py) {
        const auto c = shot.pixel(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
        if (c[0] + c[1] + c[2] < 3 * 150) {
          if (left < 0) left = px;
          right = px;
          break;
        }
      }
    }
    ASSERT_GE(left, 0) << "no ink in the tab";
    const double ink_middle = (left + right + 1) / 2.0;
    EXPECT_NEAR(ink_middle, x + w / 2, 1.0) << "ink " << left << ".." << right << " in the tab " << x << " + " << w;
    ++checked;
  }
  EXPECT_EQ(checked, names.size());
}

// The AutoFilter list of a column of Hebrew and Arabic values draws each
// value in the faces its cell draws it in.
TEST_F(ProgramEditorFaces, TheFilterListDrawsHebrewAndArabicValuesInTheFacesOfTheirCells) {
  if (!started()) return;
  const std::vector<std::string> values = {"\u05E9\u05DC\u05D5\u05DD",  // שלום
                                           "\u0645\u0631\u062D\u0628\u0627"};  // مرحبا
  set_cell("A1", "Words");
  set_cell("A2", values[0]);
  set_cell("A3", values[1]);
  command("data.filter", core::json::parse(R"({"range":"A1:A3"})").value());
  select("C5");
  JsonValue report = settled_report();
  std::vector<std::vector<FaceRun>> cells;
  bool missing = false;
  for (const std::string& v : values) cells.push_back(runs_on(report, "grid", &missing, &v));
  const std::optional<test::CellBox> a1 = test::cell_box(client(), "A1");
  ASSERT_TRUE(a1.has_value());
  click(a1->x + a1->w - 8, a1->y + a1->h / 2);  // the filter button inside A1's right edge
  report = settled_report();
  const JsonValue* open = report.find("popup")->find("open");
  ASSERT_TRUE(open != nullptr && open->is_object()) << core::json::to_string(*report.find("popup"));
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(values[i]);
    const std::vector<FaceRun> listed = runs_on(report, "interface", &missing, &values[i]);
    ASSERT_FALSE(cells[i].empty());
    ASSERT_FALSE(listed.empty()) << "the list's value is not drawn in the faces of its letters";
    EXPECT_EQ(listed.front(), cells[i].front());
  }
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing_drawn(), std::vector<std::string>{});
  (void)test::kept_screenshot(client(), "gui-editor-faces-filter.png");
  key("Escape");
}

}  // namespace
}  // namespace tabloom::gui
