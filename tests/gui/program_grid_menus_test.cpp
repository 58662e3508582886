// The real program under Xvfb: every entry of the cell menu, the column
// header's menu and the row header's menu, each opened by a right-click on
// a fresh workbook and clicked where it is drawn, with what it did read
// back: the command it ran (the journal keeps only commands that
// succeeded) and the cells, sizes or sheets that command changed, or the
// dialog it opened; no entry may end in a message.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// The reply comes back as control_call gives it. gm_command goes through the client's own call
// instead, because it needs the Result to tell a refused command from a run one.
JsonValue gm_ask(mcp::ControlClient& c, std::string_view method, std::string_view params = "{}") {
  return test::control_call(c, method, params);
}

// "id {params}": a command run as the ribbon would.
void gm_command(mcp::ControlClient& c, std::string_view line) {
  const std::size_t space = line.find(' ');
  const std::string id(line.substr(0, space));
  // A line without a space is a bare id and runs with an empty object.
  const std::string params = space == std::string_view::npos ? "{}" : std::string(line.substr(space + 1));
  core::Result<JsonValue> r =
      c.call("command", core::json::parse(R"({"command":")" + id + R"(","params":)" + params + "}").value());
  // A failed command is recorded with its whole line, but the run goes on, so a broken setup shows
  // up first here and then in the checks that follow it.
  EXPECT_TRUE(r.ok()) << line << ": " << (r.ok() ? "" : r.error());
}

// Input is waited for before the frames, so that the frames counted come after the input took
// effect and the report describes what they drew.
JsonValue gm_settled(mcp::ControlClient& c) {
  test::wait_input_handled(c);
  test::wait_frames(c, 2);
  return gm_ask(c, "ui.inspect");
}

// A reply without a text string is returned whole as JSON, so the comparison in gm_run fails with
// the reply in its message.
std::string gm_cell(mcp::ControlClient& c, std::string_view a1) {
  const JsonValue r = gm_ask(c, "cell.get", R"({"cell":")" + std::string(a1) + R"("})");
  const JsonValue* t = r.find("text");
  return t != nullptr && t->is_string() ? t->as_string() : core::json::to_string(r);
}

// A cell without a box counts as a failure and yields a default box, so the caller can carry on
// without testing for it.
test::CellBox gm_box(mcp::ControlClient& c, std::string_view a1) {
  const std::optional<test::CellBox> b = test::cell_box(c, a1);
  EXPECT_TRUE(b.has_value()) << a1;
  return b.value_or(test::CellBox{});
}

// The extra text is pasted as raw JSON before the closing brace, so it must start with a comma, as
// in ,"button":"right".
void gm_click(mcp::ControlClient& c, float x, float y, std::string_view extra = "") {
  gm_ask(c, "ui.click", R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + std::string(extra) + "}");
}

// The pointer leads into the report passed in and dies with it: keep that report alive and
// unassigned while the row is in use. Null means either that no menu is open or that no row has
// exactly this label, and rows whose label is not a string are passed over.
const JsonValue* gm_row(const JsonValue& inspect, std::string_view label) {
  const JsonValue* open = inspect.find("popup")->find("open");
  if (open == nullptr || open->is_null()) return nullptr;
  for (const JsonValue& row : open->find("rows")->items())
    if (row.find("label")->is_string() && row.find("label")->as_string() == label) return &row;
  return nullptr;
}

// The journal's length goes out through count and the newest command's name is returned, empty for
// an empty journal. The name alone can't show that something new ran, so gm_run compares lengths
// as well.
std::string gm_last_command(mcp::ControlClient& c, std::size_t& count) {
  const JsonValue j = gm_ask(c, "engine.journal");
  count = j.items().size();
  return j.items().empty() ? std::string() : j.items().back().find("command")->as_string();
}

// What an entry left, for the checks a cell text cannot make.
struct GmAfter {
  test::CellBox before;  // the watched cell's box before the menu opened
  test::CellBox after;
  JsonValue document;    // document.inspect
};

// The members from then on have defaults, so a plain entry stops after its cells. The cell texts
// are read after then has run, or after the dialog was cancelled, not straight after the click.
struct GmEntry {
  const char* label;
  std::vector<const char*> setup;  // commands on the fresh workbook before the right-click
  // Matched whole against the journal's last command. With the prefix, the rest is the dialog's
  // reported name: "dialog:rowHeight" expects rowHeight.
  const char* reaches;             // the command the journal ends with, or "dialog:<name>"
  std::vector<std::pair<const char*, const char*>> cells;  // texts afterwards
  const char* then = nullptr;  // a command after the entry (the paste of what it cut or copied)
  std::function<void(mcp::ControlClient&, const GmAfter&)> check = nullptr;
};

// The menu's setup runs before the entry's own, so an entry can copy, hide or overwrite what the
// menu put there. The click position is a function because it has to be worked out from the boxes
// of each freshly set up sheet.
struct GmMenu {
  const char* name;
  std::vector<const char*> setup;
  const char* watched;  // the cell whose box the checks compare
  // Where the right-click goes.
  std::function<std::pair<float, float>(mcp::ControlClient&)> at;
};

void gm_run(mcp::ControlClient& c, const GmMenu& menu, const std::vector<GmEntry>& entries) {
  for (const GmEntry& e : entries) {
    SCOPED_TRACE(std::string(menu.name) + ": " + e.label);
    gm_command(c, "file.new {}");
    for (const char* line : menu.setup) gm_command(c, line);
    for (const char* line : e.setup) gm_command(c, line);
    gm_settled(c);
    GmAfter after;
    // Taken after both setups, so a size set there is the baseline: AutoFit Row Height starts from
    // the row already made 60 high.
    after.before = gm_box(c, menu.watched);
    const auto [x, y] = menu.at(c);
    gm_click(c, x, y, R"(,"button":"right")");
    JsonValue r = gm_settled(c);
    const JsonValue* row = gm_row(r, e.label);
    if (row == nullptr) {
      ADD_FAILURE() << "no entry in " << core::json::to_string(*r.find("popup")).substr(0, 600);
      // Closes whatever menu did open; the loop then goes on with the next entry.
      gm_ask(c, "ui.key", R"({"key":"Escape"})");
      continue;
    }
    // Counted after the setup and the right-click, so that a growth seen later belongs to the
    // click on the entry.
    std::size_t before = 0;
    (void)gm_last_command(c, before);
    // The click lands 20 right of and 8 below the row's reported position. This has to come before
    // r is assigned again, because row points into the old report.
    gm_click(c, static_cast<float>(row->find("x")->as_number().as_f64()) + 20,
             static_cast<float>(row->find("y")->as_number().as_f64()) + 8);
    r = gm_settled(c);
    EXPECT_TRUE(r.find("popup")->find("open")->is_null());
    EXPECT_TRUE(r.find("message")->is_null()) << core::json::to_string(*r.find("message"));
    const std::string_view reaches(e.reaches);
    if (reaches.starts_with("dialog:")) {
      // The next line reads the dialog's name, so there must be one. This assertion returns from
      // gm_run, and the later entries of the part are then not tried, unlike a missing menu row,
      // which skips just its own entry.
      ASSERT_TRUE(r.find("dialog")->is_object());
      // Seven is the length of "dialog:".
      EXPECT_EQ(r.find("dialog")->find("name")->as_string(), reaches.substr(7));
      // Cancelled before the cells are read: Paste Special with C2's 3 copied must still leave C3
      // at 1.
      gm_ask(c, "ui.dialog.cancel");
    } else {
      std::size_t count = 0;
      EXPECT_EQ(gm_last_command(c, count), reaches);
      // Without this, a command of the same name run by the setup could pass for the entry's.
      EXPECT_GT(count, before);
      EXPECT_TRUE(r.find("dialog")->is_null());
    }
    // Must follow the journal check, because this command would become the journal's last: after
    // Cut the journal has to end with edit.cut, not with the edit.paste that proves what was cut.
    if (e.then != nullptr) gm_command(c, e.then);
    for (const auto& [cell, text] : e.cells) EXPECT_EQ(gm_cell(c, cell), text) << cell;
    if (e.check) {
      // The entry's follow-up may have changed the layout, so the boxes are measured on newly
      // drawn frames.
      gm_settled(c);
      after.after = gm_box(c, menu.watched);
      after.document = gm_ask(c, "document.inspect");
      e.check(c, after);
    }
  }
}

std::size_t gm_sheets(const GmAfter& a) { return a.document.find("sheets")->items().size(); }

// A menu and its entries, each entry tried on a fresh workbook.
struct GmSweep {
  GmMenu menu;
  std::vector<GmEntry> entries;
};

// C3 is the cell clicked and holds 1, between 3 and 2. The three values differ, so a paste, a
// clear or either sort leaves texts that can't be mistaken for the starting ones.
GmSweep cell_menu() {
  const GmMenu menu{"cell menu",
                    {R"(range.setValues {"range":"C2:C4","values":[[3],[1],[2]]})"},
                    "C3",
                    [](mcp::ControlClient& c) {
                      const test::CellBox b = gm_box(c, "C3");
                      return std::make_pair(b.x + b.w / 2, b.y + b.h / 2);
                    }};
  // C2's 3 differs from C3's 1, so a paste shows in C3. The setups keep bare pointers beyond this
  // function's return, which works because these are string literals; a string built here would
  // dangle.
  const char* copy_c2 = R"(edit.copy {"range":"C2"})";
  // The target lies on the same sheet and away from C3, so opening the link is seen as the
  // selection moving to E20.
  const char* link = R"(insert.link {"cell":"C3","target":"#E20"})";
  const std::vector<GmEntry> entries = {
      {"Cut", {}, "edit.cut", {{"E3", "1"}, {"C3", ""}}, R"(edit.paste {"at":"E3"})"},
      {"Copy", {}, "edit.copy", {{"E3", "1"}, {"C3", "1"}}, R"(edit.paste {"at":"E3"})"},
      {"Paste", {copy_c2}, "edit.paste", {{"C3", "3"}, {"C2", "3"}}},
      {"Paste Special\u2026", {copy_c2}, "dialog:pasteSpecial", {{"C3", "1"}}},
      {"Insert Copied Cells\u2026", {copy_c2}, "dialog:insertPaste", {{"C3", "1"}}},
      {"Insert\u2026", {}, "dialog:insertCells", {{"C3", "1"}}},
      {"Delete\u2026", {}, "dialog:deleteCells", {{"C3", "1"}}},
      {"Clear Contents", {}, "edit.clearContents", {{"C3", ""}, {"C2", "3"}}},
      {"Filter by Selected Cell's Value", {}, "data.filterBy", {{"C3", "1"}}, nullptr,
       [](mcp::ControlClient&, const GmAfter& a) {
         // Filtering by C3's value keeps C3's text as it was, so the filter itself is looked for
         // on the first sheet.
         EXPECT_FALSE(a.document.find("sheets")->items()[0].find("autofilter")->is_null());
       }},
      {"Sort A to Z", {R"(selection.set {"range":"C2:C4"})"}, "data.sortAscending", {{"C2", "1"}, {"C3", "2"}, {"C4", "3"}}},
      {"Sort Z to A", {R"(selection.set {"range":"C2:C4"})"}, "data.sortDescending", {{"C2", "3"}, {"C3", "2"}, {"C4", "1"}}},
      {"New Comment", {}, "dialog:comment", {}},
      {"New Note", {}, "dialog:note", {}},
      {"Format Cells\u2026", {}, "dialog:formatCells", {}},
      {"Pick From Drop-down List\u2026", {}, "dialog:pickList", {}},
      {"Define Name\u2026", {}, "dialog:defineName", {}},
      {"Link\u2026", {}, "dialog:insertLink", {}},
      {"Edit Hyperlink", {link}, "dialog:editLink", {}},
      {"Open Hyperlink", {link}, "edit.goTo", {}, nullptr,
       [](mcp::ControlClient&, const GmAfter& a) { EXPECT_EQ(a.document.find("selection")->as_string(), "E20"); }},
      {"Remove Hyperlink", {link}, "edit.clearHyperlinks", {{"C3", "1"}}},
      {"Show Details",
       {R"(range.setValues {"range":"A6:B9","values":[["Fruit","Qty"],["apple",3],["pear",4],["apple",5]]})",
        R"(insert.pivotTable {"range":"A6:B9","destination":"Sheet1!B2","rows":["Fruit"],"values":["Qty"],"replace":true})"},
       "pivot.showDetails", {}, nullptr,
       [](mcp::ControlClient&, const GmAfter& a) { EXPECT_EQ(gm_sheets(a), 2u); }},
  };
  return {menu, entries};
}

// Column C is clicked, with B and D named in row 1 as neighbours, so a shift shows in the
// headings: inserting a copy of B before C gives bee in C1 and moves sea to D1 and the 1 to D3. C3
// is watched for the column's width and for the grid moving down when an outline is added by
// Group.
GmSweep column_menu() {
  const GmMenu menu{"column menu",
                    {R"(range.setValues {"range":"B1:D1","values":[["bee","sea","dee"]]})",
                     R"(range.setValues {"range":"C2:C4","values":[[3],[1],[2]]})"},
                    "C3",
                    [](mcp::ControlClient& c) {
                      // C1 is measured rather than the watched C3 because the header lies right
                      // above row 1; 8 above the cell's top is inside it.
                      const test::CellBox b = gm_box(c, "C1");
                      return std::make_pair(b.x + b.w / 2, b.y - 8);
                    }};
  // The long text the entry puts in C5 has to widen the column by more than 20, well beyond
  // rounding.
  auto wider = [](mcp::ControlClient&, const GmAfter& a) { EXPECT_GT(a.after.w, a.before.w + 20); };
  const std::vector<GmEntry> entries = {
      {"Cut", {}, "edit.cut", {{"F3", "1"}, {"C3", ""}}, R"(edit.paste {"at":"F1"})"},
      {"Copy", {}, "edit.copy", {{"F3", "1"}, {"C3", "1"}}, R"(edit.paste {"at":"F1"})"},
      {"Paste", {R"(edit.copy {"range":"B:B"})"}, "edit.paste", {{"C1", "bee"}, {"C3", ""}}},
      {"Insert Copied Cells", {R"(edit.copy {"range":"B:B"})"}, "home.insertCopiedCells",
       {{"C1", "bee"}, {"D1", "sea"}, {"D3", "1"}}},
      {"Insert Cut Cells", {R"(edit.cut {"range":"D:D"})"}, "home.insertCopiedCells", {{"C1", "dee"}, {"D1", "sea"}}},
      {"Insert", {}, "home.insertColumns", {{"C1", ""}, {"D1", "sea"}, {"D3", "1"}}},
      {"Delete", {}, "home.deleteColumns", {{"C1", "dee"}, {"C3", ""}}},
      {"Clear Contents", {}, "edit.clearContents", {{"C1", ""}, {"C3", ""}, {"B1", "bee"}}},
      {"Column Width\u2026", {}, "dialog:columnWidth", {}},
      {"AutoFit Column Width", {R"(cell.set {"cell":"C5","input":"a text much wider than its column"})"},
       "home.autofitColumnWidth", {}, nullptr, wider},
      {"Hide", {}, "home.hideColumns", {}, nullptr, [](mcp::ControlClient&, const GmAfter& a) { EXPECT_LT(a.after.w, 1.0f); }},
      {"Unhide", {R"(home.hideColumns {"cols":"D:D"})", R"(selection.set {"range":"C:E"})"}, "home.unhideColumns",
       {}, nullptr,
       [](mcp::ControlClient& c, const GmAfter&) { EXPECT_GT(gm_box(c, "D1").w, 20.0f); }},
      {"Sort A to Z", {}, "data.sortAscending", {{"C1", "sea"}, {"C2", "1"}, {"C4", "3"}}},
      {"Group", {}, "data.group", {}, nullptr, [](mcp::ControlClient&, const GmAfter& a) { EXPECT_GT(a.after.y, a.before.y + 4); }},
  };
  return {menu, entries};
}

// Row 3 is clicked, and each filled row spells its own number, so a text tells which row it came
// from: cutting row 5 and inserting it before row 3 gives five in A3 and three in A4. Unhide
// selects 3:5 around the hidden row 4 and then measures A4 itself, since the watched A3 was never
// hidden.
GmSweep row_menu() {
  const GmMenu menu{"row menu",
                    {R"(range.setValues {"range":"A2:A5","values":[["two"],["three"],["four"],["five"]]})"},
                    "A3",
                    [](mcp::ControlClient& c) {
                      // Ten left of A3's left edge falls in the row header, at the middle of the
                      // row's height.
                      const test::CellBox b = gm_box(c, "A3");
                      return std::make_pair(b.x - 10, b.y + b.h / 2);
                    }};
  const std::vector<GmEntry> entries = {
      {"Cut", {}, "edit.cut", {{"A10", "three"}, {"A3", ""}}, R"(edit.paste {"at":"A10"})"},
      {"Copy", {}, "edit.copy", {{"A10", "three"}, {"A3", "three"}}, R"(edit.paste {"at":"A10"})"},
      {"Paste", {R"(edit.copy {"range":"2:2"})"}, "edit.paste", {{"A3", "two"}, {"A4", "four"}}},
      {"Insert Copied Cells", {R"(edit.copy {"range":"2:2"})"}, "home.insertCopiedCells",
       {{"A3", "two"}, {"A4", "three"}}},
      {"Insert Cut Cells", {R"(edit.cut {"range":"5:5"})"}, "home.insertCopiedCells", {{"A3", "five"}, {"A4", "three"}}},
      {"Insert", {}, "home.insertRows", {{"A3", ""}, {"A4", "three"}}},
      {"Delete", {}, "home.deleteRows", {{"A3", "four"}}},
      {"Clear Contents", {}, "edit.clearContents", {{"A3", ""}, {"A4", "four"}}},
      {"Row Height\u2026", {}, "dialog:rowHeight", {}},
      {"AutoFit Row Height", {R"(home.rowHeight {"rows":"3:3","height":60})"}, "home.autofitRowHeight", {}, nullptr,
       [](mcp::ControlClient&, const GmAfter& a) { EXPECT_LT(a.after.h, a.before.h - 20); }},
      {"Hide", {}, "home.hideRows", {}, nullptr, [](mcp::ControlClient&, const GmAfter& a) { EXPECT_LT(a.after.h, 1.0f); }},
      {"Unhide", {R"(home.hideRows {"rows":"4:4"})", R"(selection.set {"range":"3:5"})"}, "home.unhideRows", {},
       nullptr, [](mcp::ControlClient& c, const GmAfter&) { EXPECT_GT(gm_box(c, "A4").h, 10.0f); }},
      {"Group", {}, "data.group", {}, nullptr, [](mcp::ControlClient&, const GmAfter& a) { EXPECT_GT(a.after.x, a.before.x + 4); }},
  };
  return {menu, entries};
}

// Each menu's entries in parts of a program each.
struct GmPart {
  const char* menu;
  GmSweep (*sweep)();
  int part, parts;
};

// Printed in the test's listing: the part's name, not its bytes.
void PrintTo(const GmPart& p, std::ostream* out) { *out << p.menu << " part " << p.part + 1 << " of " << p.parts; }

// The program fixture is not a parameterised one, so the parameter interface is added as a second
// base; GetParam comes from it.
class ProgramGridMenus : public test::ProgramFixture, public ::testing::WithParamInterface<GmPart> {
 protected:
  ProgramGridMenus() : ProgramFixture("program-grid-menus-") {}
};

// The sweep is held in a local because gm_run takes the menu and the entries by reference. A part
// runs its entries one after another in a single program, and file.new separates them.
TEST_P(ProgramGridMenus, EveryEntryDoesWhatItSays) {
  const GmSweep sweep = GetParam().sweep();
  gm_run(client(), sweep.menu, test::sweep_part(sweep.entries, GetParam().part, GetParam().parts));
}

// The listed menus are patterns whose part 0 is replaced in the loop: CellMenu with 3 parts
// becomes parts 0, 1 and 2, and with 2 for each header menu there are 7 tests. Raising a count
// here is enough to split a menu further.
std::vector<GmPart> gm_parts() {
  std::vector<GmPart> out;
  for (const GmPart& menu : {GmPart{"CellMenu", cell_menu, 0, 3}, GmPart{"ColumnHeaderMenu", column_menu, 0, 2},
                             GmPart{"RowHeaderMenu", row_menu, 0, 2}}) {
    for (int part = 0; part < menu.parts; ++part) out.push_back(GmPart{menu.menu, menu.sweep, part, menu.parts});
  }
  return out;
}

// GoogleTest accepts only unique names of letters, digits and underscores here, so the name is
// joined without spaces, for example CellMenuPart1.
std::string gm_part_name(const ::testing::TestParamInfo<GmPart>& info) {
  return std::string(info.param.menu) + "Part" + std::to_string(info.param.part + 1);
}

INSTANTIATE_TEST_SUITE_P(Menus, ProgramGridMenus, ::testing::ValuesIn(gm_parts()), gm_part_name);

}  // namespace
}  // namespace tabloom::gui
