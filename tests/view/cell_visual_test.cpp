// A conditional format's font over a cell's own: the fields its file
// stated replace the cell's (a flag turned off too), the others only add.
#include "view/cell_visual.h"

#include <gtest/gtest.h>

#include <string>

#include "model/font.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::view {
namespace cell_visual_test {
namespace {

// Runs cell_visual on A1 of a new workbook, with a stored style of Arial, bold and single
// underline, against a stub source that answers every row and column with one fixed style. Each
// table entry pairs a format's font with the four font fields expected after the merge, and its
// name labels a failure. The source is built anew for each entry and handed over by pointer, so it
// has to outlive the call.
class OneFormat final : public CellVisualSource {
 public:
  explicit OneFormat(model::Style style) : style_(std::move(style)) {}
  std::optional<ConditionalVisual> conditional(std::uint32_t, std::uint32_t) override {
    ConditionalVisual v;
    v.style = style_;
    return v;
  }

 private:
  model::Style style_;
};

TEST(CellVisual, StatedFontFieldsOfAConditionalFormatReplaceTheCells) {
  model::Workbook workbook;
  model::Style own;
  own.font.name = "Arial";
  own.font.bold = true;
  own.font.underline = model::Underline::Single;
  const model::StyleId stored = workbook.styles.intern(own);
  struct Case {
    const char* name;
    model::Font font;  // of the format
    bool bold;
    bool italic;
    std::string font_name;
    model::Underline underline;
  };
  // Formats made here name no font unless they say so.
  const auto font = [](auto edit) {
    model::Font f;
    // Clearing the name lets the entries that state no name expect the cell's Arial to survive.
    f.name.clear();
    edit(f);
    return f;
  };
  // The stated mask decides what an off flag means. Both of the first two fonts have bold off:
  // with nothing stated the cell stays bold, with kFontBold stated it becomes regular.
  const Case cases[] = {
      {"bold not stated", font([](model::Font&) {}), true, false, "Arial", model::Underline::Single},
      {"bold turned off", font([](model::Font& f) { f.stated = model::kFontBold; }), false, false, "Arial",
       model::Underline::Single},
      {"italic on, nothing stated", font([](model::Font& f) { f.italic = true; }), true, true, "Arial",
       model::Underline::Single},
      {"a name stated", font([](model::Font& f) {
         f.name = "Cambria";
         // Bold is left out of this mask, so the cell's bold stays on while the name changes.
         f.stated = model::kFontName | model::kFontItalic;
       }),
       true, false, "Cambria", model::Underline::Single},
      {"underline turned off", font([](model::Font& f) { f.stated = model::kFontUnderline; }), true, false,
       "Arial", model::Underline::None},
  };
  const model::Sheet& sheet = *workbook.sheet(0);
  for (const Case& c : cases) {
    model::Style format;
    format.font = c.font;
    OneFormat source(format);
    const CellVisual v = cell_visual(workbook, sheet, 0, 0, &source, stored);
    EXPECT_EQ(v.style.font.bold, c.bold) << c.name;
    EXPECT_EQ(v.style.font.italic, c.italic) << c.name;
    EXPECT_EQ(v.style.font.name, c.font_name) << c.name;
    EXPECT_EQ(v.style.font.underline, c.underline) << c.name;
  }
}

}  // namespace
}  // namespace cell_visual_test
}  // namespace tabloom::view
