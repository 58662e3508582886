// The view registry: every row can open and be drawn, an unknown id is an
// error naming it, panes open as panes, and the control channel's OK and
// Cancel go through the row.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app_harness.h"
#include "engine/executor.h"
#include "gui/actions/internal/actions.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;
using test::reply_error;
using test::reply_ok;

// A dialog drawn by a body of its own keeps its values in a typed state of
// its own; a form keeps its command's parameters under its fields' names.
TEST(ViewRegistry, EveryDialogThatOpensKeepsATypedStateOrIsAForm) {
  std::vector<std::string> typed, forms, untyped;
  for (const ViewRow& row : view_registry()) {
    if (row.kind != ViewKind::Dialog) continue;
    Harness h;
    h.app.run_command("range.setValues", object_of(R"({"range":"A1:B3","values":[[1,2],[3,4],[5,6]]})"));
    if (!open_view(h.ctx(), row.id, JsonValue::object()).ok() || !h.app.dialog) continue;
    const DialogState& d = *h.app.dialog;
    if (d.model != nullptr) {
      typed.emplace_back(row.id);
      EXPECT_TRUE(d.values.members().empty()) << row.id << ": a typed dialog keeps nothing beside its state";
    } else if (!d.fields.empty() || row.form) {
      forms.emplace_back(row.id);
    } else {
      untyped.emplace_back(row.id);
    }
  }
  EXPECT_TRUE(untyped.empty()) << "dialogs with neither a typed state nor fields: " << ::testing::PrintToString(untyped);
  // Most dialogs open on an empty book; the typed ones include the large ones.
  for (const char* id : {"sort", "find", "goalSeek", "formatCells", "macros", "fileChooser"}) {
    EXPECT_NE(std::find(typed.begin(), typed.end(), id), typed.end()) << id;
  }
  EXPECT_GE(typed.size(), 30u) << ::testing::PrintToString(typed);
  EXPECT_GE(forms.size(), 40u) << ::testing::PrintToString(forms);
}

TEST(ViewRegistry, RowsAreCompleteAndUnique) {
  std::set<std::string_view> ids;
  std::set<std::string_view> panes;
  for (const ViewRow& row : view_registry()) {
    EXPECT_TRUE(ids.insert(row.id).second) << row.id;
    EXPECT_FALSE(row.title.empty()) << row.id;
    EXPECT_NE(row.open, nullptr) << row.id;
    // Only what is drawn elsewhere has no body in the shell: a pane draws
    // in its frame, a dialog in the host's window (a form by the form body
    // where it has none of its own).
    const ViewBody* body = find_view_body(row.id);
    if (row.kind == ViewKind::Handoff) {
      EXPECT_EQ(body, nullptr) << row.id;
      EXPECT_FALSE(row.form) << row.id;
    }
    if (row.kind == ViewKind::Pane) {
      ASSERT_NE(body, nullptr) << row.id;
      EXPECT_NE(body->pane, nullptr) << row.id;
      EXPECT_EQ(body->dialog, nullptr) << row.id;
    }
    if (row.kind == ViewKind::Dialog) {
      EXPECT_TRUE(row.form || (body != nullptr && body->dialog != nullptr)) << row.id;
      if (body != nullptr) {
        EXPECT_EQ(body->pane, nullptr) << row.id;
      }
    }
    EXPECT_EQ(row.pane.empty(), row.kind != ViewKind::Pane) << row.id;
    if (row.kind == ViewKind::Pane) {
      EXPECT_TRUE(panes.insert(row.pane).second) << row.pane;
      EXPECT_EQ(find_pane(row.pane), &row);
    }
    EXPECT_EQ(find_view(row.id), &row);
  }
  EXPECT_EQ(find_view("FormatCells"), nullptr);  // ids are exact
  EXPECT_EQ(find_pane("formatChart")->id, "formatChart");
  EXPECT_EQ(find_pane("selection")->id, "selectionPane");
}

TEST(ViewRegistry, EveryDialogRowOpensItsOwnDialog) {
  Harness h;
  for (const ViewRow& row : view_registry()) {
    if (row.kind != ViewKind::Dialog) continue;
    h.app.dialog.reset();
    // Insert Chart needs data to recommend charts for: it tells why it does not open.
    if (row.id == "recommendedCharts") {
      EXPECT_FALSE(open_view(h.ctx(), row.id, object_of(R"({"name":"x"})")).ok());
      EXPECT_FALSE(h.app.dialog.has_value());
      continue;
    }
    ASSERT_TRUE(open_view(h.ctx(), row.id, object_of(R"({"name":"x","tab":"Font"})")).ok()) << row.id;
    // Select Data needs a chart of the active sheet and says so instead.
    if (row.id == "selectData") {
      EXPECT_FALSE(h.app.dialog.has_value());
      ASSERT_TRUE(h.app.messages.message_box.has_value());
      EXPECT_EQ(h.app.messages.message_box->text, "Select a chart first.");
      continue;
    }
    ASSERT_TRUE(h.app.dialog.has_value()) << row.id;
    EXPECT_EQ(h.app.dialog->kind, row.id);
    EXPECT_EQ(h.app.dialog->title, row.title);
  }
}

TEST(ViewRegistry, AnUnknownIdIsAnErrorNamingIt) {
  Harness h;
  ASSERT_TRUE(engine::execute(h.app.engine, "edit.copy", object_of(R"({"range":"A1"})")).ok());
  h.app.run_command("pasteSpecial", JsonValue::object());
  ASSERT_TRUE(h.app.dialog.has_value());
  h.app.run_command("FormatCells", JsonValue::object());
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text, "There is no dialog or pane named \u201cFormatCells\u201d.");
  // The dialog that was open is not replaced by an empty window.
  EXPECT_EQ(h.app.dialog->kind, "pasteSpecial");

  Harness c;
  const JsonValue reply = c.call("ui.dialog", object_of(R"({"name":"fromatCells"})"));
  EXPECT_EQ(reply_error(reply), "There is no dialog or pane named \u201cfromatCells\u201d.");
  EXPECT_FALSE(c.app.dialog.has_value());
  EXPECT_FALSE(c.app.messages.message_box.has_value());
}

TEST(ViewRegistry, PanesOpenAsPanesAndCloseTheDialog) {
  struct Case {
    std::string_view id;
    std::optional<std::string> pane;
  };
  for (const Case& c : {Case{"watch", "watch"}, Case{"selectionPane", "selection"},
                        Case{"formatChart", "formatChart"}, Case{"commentsPane", std::nullopt}}) {
    Harness h;
    h.app.run_command("find", JsonValue::object());
    h.app.run_command(c.id, JsonValue::object());
    EXPECT_FALSE(h.app.dialog.has_value()) << c.id;
    EXPECT_EQ(h.app.panes.open_pane, c.pane) << c.id;
  }
  Harness h;
  h.app.run_command("commentsPane", JsonValue::object());
  EXPECT_TRUE(h.app.engine.show_comments);
  EXPECT_EQ(find_pane("comments")->id, "commentsPane");
  // The PivotTable Fields pane follows the active cell; asked for by id it says so.
  h.app.run_command("pivotFields", JsonValue::object());
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_NE(h.app.messages.message_box->text.find("active cell is in a PivotTable"), std::string::npos);
}

// The ids in `marker("...")` calls of the sources under `folder`.
std::vector<std::string> ids_named_in(const std::string& folder, const std::string& marker) {
  std::vector<std::string> ids;
  const std::filesystem::path root = std::filesystem::path(YXO_SOURCE_ROOT) / "src" / folder;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
      const std::size_t start = at + marker.size();
      const std::size_t end = text.find('"', start);
      if (end != std::string::npos) ids.push_back(text.substr(start, end - start));
    }
  }
  return ids;
}

TEST(ViewRegistry, EveryDialogTheEngineOrTheInterfaceAsksForIsRegistered) {
  const std::vector<std::string> engine_ids = ids_named_in("engine", "open_dialog(\"");
  const std::vector<std::string> gui_ids = ids_named_in("gui", "run_command(\"");
  EXPECT_FALSE(engine_ids.empty());
  EXPECT_FALSE(gui_ids.empty());
  for (const std::vector<std::string>* ids : {&engine_ids, &gui_ids}) {
    for (const std::string& id : *ids) EXPECT_NE(find_view(id), nullptr) << id;
  }
}

TEST(ViewRegistry, EveryDialogTheActionsOpenIsRegistered) {
  for (const UiAction& a : ui_actions()) {
    if (a.kind == ActionKind::Dialog) {
      EXPECT_NE(find_view(a.target), nullptr) << a.id;
    }
  }
}

}  // namespace
}  // namespace tabloom::gui
