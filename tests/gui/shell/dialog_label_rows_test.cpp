// A label drawn beside a field or a button on one line (a text, or a radio
// button's label) sits on the field's text and left of it: their
// baselines, read from the glyphs the frame drew, lie within a pixel of
// each other, at 100 % and 200 % and in English and German.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../../package/vba/vba_test_support.h"
#include "../app_harness.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/dialogs/analysis/internal/state.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/dialogs/macros/internal/state.h"
#include "gui/i18n/language.h"
#include "gui/i18n/shown_text.h"
#include "gui/i18n/translate.h"
#include "gui/shell/internal/toolkit_input.h"
#include "gui/shell/internal/window.h"
#include "gui/views/internal/dialog_state.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

// A glyph of the frame's draw lists: its box, the baseline of the line it
// was drawn on (its top less the glyph's offset, plus the font's ascent, at
// the size it was drawn), and the window it was drawn in with its children.
struct DrawnGlyph {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float baseline = 0;
  std::string window;
};

std::vector<DrawnGlyph> drawn_glyphs() {
  std::map<std::pair<float, float>, std::pair<const ImFont*, const ImFontGlyph*>> by_corner;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    for (const ImFontGlyph& g : font->Glyphs) {
      if (g.Visible && g.Y1 > g.Y0) by_corner.emplace(std::make_pair(g.U0, g.V0), std::make_pair(font, &g));
    }
  }
  std::vector<DrawnGlyph> out;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data != nullptr && l < data->CmdListsCount; ++l) {
    const ImDrawList& list = *data->CmdLists[l];
    const std::string owner = list._OwnerName != nullptr ? list._OwnerName : "";
    const std::string window = owner.substr(0, owner.find('/'));
    const ImVector<ImDrawVert>& v = list.VtxBuffer;
    for (int i = 0; i + 3 < v.Size; ++i) {
      const auto at = by_corner.find({v[i].uv.x, v[i].uv.y});
      if (at == by_corner.end()) continue;
      const auto [font, g] = at->second;
      // A glyph's quad: its corners clockwise from the top left.
      if (v[i + 1].uv.x != g->U1 || v[i + 1].uv.y != g->V0 || v[i + 2].uv.x != g->U1 || v[i + 2].uv.y != g->V1 ||
          v[i + 3].uv.x != g->U0 || v[i + 3].uv.y != g->V1)
        continue;
      const float scale = (v[i + 2].pos.y - v[i].pos.y) / (g->Y1 - g->Y0);
      const float top = v[i].pos.y - g->Y0 * scale;
      out.push_back(
          DrawnGlyph{v[i].pos.x, v[i].pos.y, v[i + 2].pos.x, v[i + 2].pos.y, top + font->Ascent * scale, window});
      i += 3;
    }
  }
  return out;
}

// The glyphs a label of this caption draws: one a character, spaces none.
std::size_t glyph_count(std::string_view caption) {
  std::size_t n = 0;
  for (const char c : caption) n += c != ' ' && (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A label's row as drawn: the label's baseline, and the baseline and left
// edge of the text drawn next on its row (the field's); none when either
// drew no glyph.
struct LabelRow {
  std::optional<float> label, field;
  float field_left = 0;
};

LabelRow label_row(const DialogControl& label, const std::vector<DrawnGlyph>& glyphs) {
  LabelRow out;
  const float right = label.x + label.width;
  auto inside = [&](const DrawnGlyph& g) {
    const float middle = (g.y0 + g.y1) / 2;
    return g.x0 >= label.x - 0.5f && g.x1 <= right + 0.5f && middle >= label.y && middle <= label.y + label.height;
  };
  // The label's window is the last drawn over its place: what other windows
  // drew under it (the grid) is not its field.
  std::optional<std::string> window;
  for (const DrawnGlyph& g : glyphs)
    if (inside(g)) window = g.window;
  if (!window) return out;
  // The row: half a line above the label to half a line below it, so that
  // the lines above and below (a heading, the next label) stay out of it.
  const float row_top = label.y - label.height / 2, row_bottom = label.y + 1.5f * label.height;
  std::size_t left_of_label = glyph_count(label.caption);
  for (const DrawnGlyph& g : glyphs) {
    const float middle = (g.y0 + g.y1) / 2;
    if (g.window != *window || middle < row_top || middle > row_bottom) continue;
    if (!out.label) {
      if (inside(g)) out.label = g.baseline;
      if (!out.label) continue;
    }
    // The label's own glyphs come first, then its field's.
    if (left_of_label > 0) {
      --left_of_label;
      continue;
    }
    out.field = g.baseline;
    out.field_left = g.x0;
    break;
  }
  return out;
}

struct LabelRowCase {
  const char* dialog;
  std::function<JsonValue(Harness&)> before;         // sets the workbook up; the params the dialog opens with
  std::function<void(Harness&, DialogState&)> fill;  // gives the fields a text to draw
  std::vector<const char*> labels;                   // English keys of the labels beside fields
  bool last = false;  // the labels are the last texts of their captions (the dialog shows a name twice)
};

// A workbook whose VBA project has one module with one procedure.
JsonValue with_vba_module(Harness& h) {
  engine::Document& doc = h.app.engine.documents_mut()[0];
  model::Workbook w = *doc.workbook;
  w.vba_project = std::make_shared<const std::vector<std::uint8_t>>(package::testing::one_module_project(
      "Module1", "Attribute VB_Name = \"Module1\"\r\nSub Go()\r\nRange(\"A1\").Value = 7\r\nEnd Sub\r\n"));
  doc.workbook = std::make_shared<const model::Workbook>(std::move(w));
  return JsonValue::object();
}

// A chart of one series whose name is long enough to reach past a fixed
// column at 200 %, opened in Select Data.
JsonValue chart_of_a_long_series(Harness& h) {
  const auto run = [&h](const char* command, const char* params) {
    ASSERT_TRUE(engine::execute(h.app.engine, command, core::json::parse(params).value()).ok()) << command;
  };
  run("range.setValues", R"({"range":"A1","values":[["Month","Net revenue by quarter"],["Jan",10],["Feb",20]]})");
  run("insert.chart", R"({"range":"A1:B3","type":"column","at":"E2"})");
  return core::json::parse(R"({"chart":1})").value();
}

TEST(DialogLabelRows, ALabelBesideAFieldSitsOnTheFieldsText) {
  // The frame's language outlives the frame: the tests after this one draw in English.
  struct EnglishAfter {
    ~EnglishAfter() { i18n::set_frame_language(i18n::Language::en); }
  } english_after;
  auto nothing = [](Harness&) { return JsonValue::object(); };
  const std::vector<LabelRowCase> cases = {
      {"macros", nothing,
       [](Harness&, DialogState& d) {
         ASSERT_TRUE(set_dialog_value(d, "scriptDescription", JsonValue("Sums the sales")).ok());
         ASSERT_TRUE(set_dialog_value(d, "scriptShortcut", JsonValue("Ctrl+Shift+M")).ok());
         ASSERT_TRUE(set_dialog_value(d, "scriptWatchInput", JsonValue("A1:B2")).ok());
       },
       {"Name", "Description", "Shortcut", "Watch cells"}},
      // The VBA runner's procedure box, once a module is shown.
      {"macros", with_vba_module,
       [](Harness& h, DialogState& d) {
         inspect_vba_source(h.app, d);
         pick_vba_module(h.app, d, "Module1");
         ASSERT_TRUE(set_dialog_value(d, "vbaRunProcedure", JsonValue("Go")).ok());
       },
       {"Procedure"}},
      {"goTo", nothing,
       [](Harness&, DialogState& d) { ASSERT_TRUE(set_dialog_value(d, "reference", JsonValue("B2")).ok()); },
       {"Reference:"}},
      {"find", nothing,
       [](Harness&, DialogState& d) { ASSERT_TRUE(set_dialog_value(d, "what", JsonValue("total")).ok()); },
       {"Find what:"}},
      {"find", nothing,
       [](Harness&, DialogState& d) {
         d.tab = "Replace";
         ASSERT_TRUE(set_dialog_value(d, "what", JsonValue("total")).ok());
         ASSERT_TRUE(set_dialog_value(d, "with", JsonValue("sum")).ok());
       },
       {"Find what:", "Replace with:"}},
      // The search box shows its hint while empty.
      {"insertFunction", nothing, [](Harness&, DialogState&) {}, {"Search:"}},
      {"solver", nothing,
       [](Harness&, DialogState& d) { ASSERT_TRUE(set_dialog_value(d, "objective", JsonValue("$B$4")).ok()); },
       {"Set Objective:", "To:", "Save at:", "Load from:"}},
      {"localQueries", nothing,
       [](Harness&, DialogState& d) {
         ASSERT_TRUE(set_dialog_value(d, "name", JsonValue("Sales")).ok());
         ASSERT_TRUE(set_dialog_value(d, "range", JsonValue("A1:C9")).ok());
         ASSERT_TRUE(set_dialog_value(d, "at", JsonValue("E1")).ok());
       },
       {"Query name", "Source sheet", "Source range, including headers", "Output starts at"}},
      // The output rows each start with a radio button.
      {"analysisToolPak", [](Harness&) { return core::json::parse(R"({"tool":"descriptive"})").value(); },
       [](Harness&, DialogState& d) {
         AnalysisDialog* analysis = analysis_dialog_of(d);
         ASSERT_TRUE(analysis != nullptr && analysis->form.has_value());
         analysis->form->output.output = "$E$1";
         analysis->form->output.new_sheet = "Summary";
       },
       {"Output Range:", "New Worksheet Ply:"}},
      // A series' name, then its Remove button.
      {"selectData", chart_of_a_long_series, [](Harness&, DialogState&) {}, {"Net revenue by quarter"}},
      // A saved script's name, then its Edit button.
      {"macros", nothing,
       [](Harness&, DialogState& d) {
         d.result = core::json::parse(R"([{"name":"Monthly totals by region","kind":"script","steps":2}])").value();
       },
       {"Monthly totals by region"}, true},
  };
  // A field's width in points, by language, case and label, at 100 %.
  std::map<std::string, float> points_at_100;
  for (const char* language : {"en", "de"}) {
    for (const std::uint16_t percent : {100, 200}) {
      for (std::size_t n = 0; n < cases.size(); ++n) {
        const LabelRowCase& c = cases[n];
        SCOPED_TRACE(std::string(c.dialog) + " in " + language + " at " + std::to_string(percent) + "%");
        Harness h;
        h.app.fonts.ready = true;
        // Tall enough that the Macros dialog's body shows the VBA runner at 200 %.
        h.app.display.window_size = {1440, 2400};
        h.app.ui_state.language = language;
        h.app.ui_state.interface_scale = percent;
        h.app.run_command(c.dialog, c.before(h));
        ASSERT_TRUE(h.app.dialog.has_value());
        c.fill(h, *h.app.dialog);
        HeadlessToolkit toolkit(1440, 2400, false);
        // The first frame lays the window out; the next draw it in place.
        for (int f = 0; f < 3; ++f) toolkit.frame({}, [&h] { draw_frame(h.app); });
        const std::vector<DrawnGlyph> glyphs = drawn_glyphs();
        ASSERT_FALSE(glyphs.empty());
        const i18n::Language shown = i18n::language_or_english(language);
        for (const char* key : c.labels) {
          const std::string caption(i18n::translate(shown, key));
          const std::optional<DialogControl> label = [&]() -> std::optional<DialogControl> {
            // A row starts with a text or with a radio button and its label.
            std::optional<DialogControl> found;
            for (const DialogControl& ctl : last_dialog_controls()) {
              if ((ctl.kind == DialogControl::Kind::Text || ctl.kind == DialogControl::Kind::RadioButton) &&
                  ctl.caption == caption) {
                found = ctl;
                if (!c.last) break;
              }
            }
            return found;
          }();
          ASSERT_TRUE(label.has_value()) << caption << " is not drawn";
          const LabelRow row = label_row(*label, glyphs);
          ASSERT_TRUE(row.label && row.field) << caption << ": no glyphs of the label or of its field";
          EXPECT_NEAR(*row.label, *row.field, 1.0f) << caption;
          EXPECT_GE(row.field_left, label->x + label->width - 0.5f) << caption << ": its field is drawn over it";
          // The field it reads grows with the interface size, as its text does.
          for (const DialogControl& ctl : last_dialog_controls()) {
            if (ctl.kind != DialogControl::Kind::TextField || ctl.caption != caption) continue;
            const std::string at = std::string(language) + "/" + std::to_string(n) + "/" + caption;
            const float points = ctl.width * 100.0f / static_cast<float>(percent);
            if (percent == 100) points_at_100[at] = points;
            if (percent != 100 && points_at_100.contains(at)) {
              EXPECT_NEAR(points, points_at_100[at], 1.0f) << caption << ": its field does not grow with the text";
            }
            break;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tabloom::gui
