// The Macros dialog's VBA inspector in process: nothing is read before
// "Inspect VBA source", each answer of the engine stored as the section
// draws it (the module listing, one module's source and review, a refusal),
// the static review's rows, and the 64,000-character preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../package/vba/vba_test_support.h"
#include "app_harness.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/dialogs/macros/internal/macros_dialog.h"
#include "gui/dialogs/macros/internal/state.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

// Gives the first open document a project with one module, named Module1. The document holds its
// workbook through a pointer to const, so the workbook is copied, changed and put back as a new
// one instead of being edited in place. No command runs, so the dialog learns of the change when
// it next asks the engine.
void vi_set_project(Harness& h, const std::string& source) {
  engine::Document& doc = h.app.engine.documents_mut()[0];
  model::Workbook w = *doc.workbook;
  w.vba_project =
      std::make_shared<const std::vector<std::uint8_t>>(package::testing::one_module_project("Module1", source));
  doc.workbook = std::make_shared<const model::Workbook>(std::move(w));
}

// Sets one of the Macros dialog's values by its name, as the control channel does.
void vi_put(DialogState& d, std::string_view key, JsonValue value) {
  EXPECT_TRUE(set_dialog_value(d, key, std::move(value)).ok()) << key;
}

// A key whose value is null counts as present. The tests rely on this to tell "answered, but with
// nothing" from "never answered".
bool vi_has(const JsonValue& values, std::string_view key) { return values.find(key) != nullptr; }

// A missing key and a value of another type both give the same marker text, so a failed comparison
// prints something readable instead of following a null pointer.
std::string vi_text(const JsonValue& values, std::string_view key) {
  const JsonValue* v = values.find(key);
  return v != nullptr && v->is_string() ? v->as_string() : std::string("(not text)");
}

// Each row as "look: text", the look one letter: H heading, P plain, W weak.
std::vector<std::string> vi_rows(const JsonValue& review) {
  std::vector<std::string> out;
  for (const VbaReviewRow& row : vba_review_rows(review)) {
    // Any look other than Heading or Weak becomes P.
    const char look = row.look == VbaReviewRow::Look::Heading ? 'H' : row.look == VbaReviewRow::Look::Weak ? 'W' : 'P';
    out.push_back(std::string(1, look) + ": " + std::string(row.text.shown()));
  }
  return out;
}

// These two rows open every review, even one made from an empty object, so each full row list
// expected below starts with them.
const char* const kHeading = "H: Static VBA review (heuristic; not a safety assessment)";
const char* const kDisclaimer =
    "P: This static review is heuristic and does not prove whether code is safe or unsafe. YXO Sheets never runs "
    "project or event procedures automatically.";

TEST(VbaInspector, NothingIsReadBeforeInspectAndEachAnswerIsStoredAsItCame) {
  Harness h;
  vi_set_project(h, "Attribute VB_Name = \"Module1\"\r\nSub Go()\r\nRange(\"A1\").Value = 7\r\nEnd Sub\r\n");
  ASSERT_TRUE(open_view(h.ctx(), "macros", JsonValue::object()).ok());
  // The reference stays good while this dialog is open: inspecting and picking change its state in
  // place and do not open another one.
  DialogState& d = *h.app.dialog;
  // The dialog can tell on opening that there is a VBA macro, yet it holds no `vba` value and no
  // module names until the source is asked for.
  EXPECT_TRUE(lists_vba_macro(d));
  EXPECT_FALSE(vi_has(dialog_values(d), "vba"));
  EXPECT_TRUE(vba_module_names(d).empty());

  inspect_vba_source(h.app, d);
  EXPECT_EQ(vba_module_names(d), std::vector<std::string>{"Module1"});
  EXPECT_FALSE(vi_has(dialog_values(d), "vbaError"));
  // Inspecting fetches the list of modules alone. A module's source arrives when that module is
  // picked.
  EXPECT_FALSE(vba_shown_source(d));

  // The runner's values are filled in by hand, so that the pick below has something to clear.
  vi_put(d, "vbaRunProcedure", "Go");
  vi_put(d, "vbaRunResult", "an earlier run");
  pick_vba_module(h.app, d, "Module1");
  EXPECT_EQ(vi_text(dialog_values(d), "vbaModule"), "Module1");
  ASSERT_TRUE(vba_shown_source(d));
  EXPECT_NE(vba_shown_source(d)->find("Sub Go()"), std::string::npos);
  ASSERT_TRUE(vi_has(dialog_values(d), "vbaReview"));
  EXPECT_TRUE(JsonValue(dialog_value(d, "vbaReview")).is_object());
  // Another module resets the runner.
  EXPECT_FALSE(vi_has(dialog_values(d), "vbaRunProcedure"));
  EXPECT_FALSE(vi_has(dialog_values(d), "vbaRunResult"));

  // A module the project lacks: the refusal shows, the listing stays, the source goes.
  pick_vba_module(h.app, d, "Missing");
  // Just the end of the message is checked, which leaves the text before the colon open.
  EXPECT_TRUE(vi_text(dialog_values(d), "vbaError").ends_with(": No such VBA module."))
      << vi_text(dialog_values(d), "vbaError");
  EXPECT_FALSE(vba_shown_source(d));
  // After a refusal the module and its review are removed rather than set to null, so nothing of
  // Module1 stays on show under the error for another module.
  EXPECT_FALSE(vi_has(dialog_values(d), "vbaModule"));
  EXPECT_FALSE(vi_has(dialog_values(d), "vbaReview"));
  EXPECT_EQ(vba_module_names(d), std::vector<std::string>{"Module1"});

  // A good answer clears the refusal.
  pick_vba_module(h.app, d, "Module1");
  EXPECT_FALSE(vi_has(dialog_values(d), "vbaError"));

  // Inspect on a workbook without a project: the refusal, and the listing goes.
  engine::Document& doc = h.app.engine.documents_mut()[0];
  // The project is taken away while the dialog is open. The listing read earlier is then out of
  // date, and a refused inspect has to drop it, whereas a refused pick keeps it.
  model::Workbook w = *doc.workbook;
  w.vba_project.reset();
  doc.workbook = std::make_shared<const model::Workbook>(std::move(w));
  inspect_vba_source(h.app, d);
  EXPECT_TRUE(vi_text(dialog_values(d), "vbaError").ends_with(": This workbook has no preserved VBA project."))
      << vi_text(dialog_values(d), "vbaError");
  EXPECT_FALSE(vi_has(dialog_values(d), "vba"));
  EXPECT_FALSE(vba_shown_source(d));
}

TEST(VbaInspector, AnAnswerWithoutSourceOrReviewShowsNeither) {
  DialogState d;
  // The dialog's values live in its typed state, so one must be in place before an answer can be
  // stored. No application is needed, because the answer is handed over directly.
  d.model = std::make_unique<MacrosDialog>();
  store_vba_source_outcome(d, core::Result<JsonValue>(core::json::parse(R"({"modules":[]})").value()), "Module1");
  const JsonValue values = dialog_values(d);
  // Both keys must exist before they are read through find below. They are present but null, which
  // differs from the refusal above, where they are absent.
  ASSERT_TRUE(vi_has(values, "vbaSource") && vi_has(values, "vbaReview"));
  EXPECT_TRUE(values.find("vbaSource")->is_null());
  EXPECT_TRUE(values.find("vbaReview")->is_null());
  EXPECT_FALSE(vba_shown_source(d));
  EXPECT_TRUE(vba_source_preview(d).text.empty());
}

TEST(VbaInspector, TheReviewShowsTwelveProceduresThenTheirCountAndEachIndicatorsLines) {
  JsonValue review = JsonValue::object();
  JsonValue procedures = JsonValue::array();
  for (int i = 1; i <= 13; ++i) {
    JsonValue at = JsonValue::object();
    at.set("kind", "workbook_event");
    at.set("line", static_cast<std::uint64_t>(2 * i));
    at.set("name", "p" + std::to_string(i));
    procedures.push_back(std::move(at));
  }
  // The list is copied in, not moved, because its entries are used again for the twelve-entry case
  // below.
  review.set("procedureLocations", procedures);
  review.set("indicatorLocations",
             core::json::parse(R"([{"name":"shell","lines":[3,9,40],"truncated":true},{"name":"kill","lines":[5]}])")
                 .value());
  // The two flags lead to different rows: this one adds the "Procedure findings" row right after
  // the count, the next one adds the last row of the review.
  review.set("procedureLocationsTruncated", true);
  review.set("proceduresTruncated", true);
  std::vector<std::string> want = {kHeading, kDisclaimer, "P: Recognized event and auto-run procedures"};
  for (int i = 1; i <= 12; ++i)
    want.push_back("P: p" + std::to_string(i) + " \u2014 workbook_event, line " + std::to_string(2 * i));
  for (const char* row : {"W: Showing 12 of 13 recognized procedures.",
                          "W: Procedure findings are truncated; more matches may exist.",
                          "P: Likely-sensitive identifier indicators (review manually)",
                          "P: shell \u2014 lines 3, 9, 40 (line list truncated)", "P: kill \u2014 line 5",
                          "W: Procedure names are truncated; more declarations may exist."})
    want.push_back(row);
  EXPECT_EQ(vi_rows(review), want);

  // Twelve entries show whole, with no count.
  JsonValue twelve = review;
  JsonValue list = JsonValue::array();
  // Twelve entries are exactly the limit, which pins the count row to "more than twelve" rather
  // than "twelve or more".
  for (std::size_t i = 0; i < 12; ++i) list.push_back(procedures.items()[i]);
  twelve.set("procedureLocations", std::move(list));
  const std::vector<std::string> rows = vi_rows(twelve);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.starts_with("W: Showing"); }),
            0);

  // Missing members take their defaults; empty lists say so.
  EXPECT_EQ(vi_rows(core::json::parse(R"({"procedureLocations":[{}],"indicatorLocations":[{}]})").value()),
            (std::vector<std::string>{kHeading, kDisclaimer, "P: Recognized event and auto-run procedures",
                                      "P: (unnamed) \u2014 procedure, line 0",
                                      "P: Likely-sensitive identifier indicators (review manually)",
                                      "P: (unknown) \u2014 lines "}));
  // Lists that are absent altogether are treated as empty ones, and each gets its own weak row.
  EXPECT_EQ(vi_rows(JsonValue::object()),
            (std::vector<std::string>{kHeading, kDisclaimer,
                                      "W: No recognized event or auto-run procedure names found in this module.",
                                      "W: No likely-sensitive identifier indicators found in this module."}));
}

// The engine's own review of a module, through the dialog.
TEST(VbaInspector, AModulesReviewNamesItsAutoMacroAndItsShellLine) {
  Harness h;
  vi_set_project(h, "Attribute VB_Name = \"Module1\"\r\nSub Auto_Open()\r\nShell \"calc\"\r\nEnd Sub\r\n");
  ASSERT_TRUE(open_view(h.ctx(), "macros", JsonValue::object()).ok());
  DialogState& d = *h.app.dialog;
  inspect_vba_source(h.app, d);
  pick_vba_module(h.app, d, "Module1");
  ASSERT_TRUE(vi_has(dialog_values(d), "vbaReview"));
  const std::vector<std::string> rows = vi_rows(dialog_value(d, "vbaReview"));
  // Looks for a row anywhere in the list, so other findings and their order do not matter here.
  auto has = [&rows](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
  EXPECT_TRUE(has("P: auto_open \u2014 auto_macro, line 2")) << ::testing::PrintToString(rows);
  EXPECT_TRUE(has("P: shell \u2014 line 3")) << ::testing::PrintToString(rows);
}

TEST(VbaInspector, ThePreviewHoldsAtMost64000CharactersAndSaysWhenItIsCut) {
  struct Case {
    std::size_t characters;
    bool cut;
  };
  // The limit itself, one character over it, and a short source: the cut must begin at 64,001.
  for (const Case c : {Case{64'000, false}, Case{64'001, true}, Case{10, false}}) {
    SCOPED_TRACE(c.characters);
    std::string source;
    // The two-byte é alternates with a one-byte x, so 64,000 characters take 96,000 bytes. A limit
    // counted in bytes would cut the first case, which must stay whole.
    for (std::size_t i = 0; i < c.characters; ++i) source += i % 2 == 0 ? "\xC3\xA9" : "x";  // é counts as one
    DialogState d;
    d.model = std::make_unique<MacrosDialog>();
    vi_put(d, "vbaSource", source);
    const VbaPreview preview = vba_source_preview(d);
    EXPECT_EQ(preview.cut, c.cut);
    const std::size_t shown = std::min<std::size_t>(c.characters, 64'000);
    // Two characters take 3 bytes, and an odd one left over would be an é of 2. Ten characters
    // therefore give 5 * 3 = 15 bytes, and 64,000 give 96,000, so the cut falls between
    // characters.
    EXPECT_EQ(preview.text, source.substr(0, shown / 2 * 3 + (shown % 2) * 2));
    // Cutting the preview leaves the stored source alone: with 64,001 characters all 96,002 bytes
    // are still there.
    EXPECT_EQ(vba_shown_source(d), source);  // what Copy full source copies
  }
}

}  // namespace
}  // namespace tabloom::gui
