// The real program under Xvfb, its interface in Japanese or German from the
// start: what opening a file says (the notice bar's row, the message box,
// the accessibility tree's nodes and what it announces) is in that language,
// notes the open adds of its own and a reader's reason for refusing a file
// included, with no English sentence left. Screenshots stay in the build
// folder (open-notes-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"

namespace tabloom::gui {
namespace {
// A namespace of its own: the unity build puts this file beside others.
namespace open_notes {

using core::json::JsonValue;

struct OpenNotesCase {
  const char* name;
  const char* language;
  std::string file;    // opened at start
  std::string notice;  // the notice bar's text as the tree names it, or empty
  std::string box;     // the message box's text
  std::string joint;   // how the box's title is joined to its text when it is announced
  std::vector<std::string> english;  // words of the English that must not be left anywhere
};

// The sheet tabs' buttons, the sheet view's words and the title bar's Undo
// and Redo as the language names them.
struct TreeNames {
  std::string all_sheets, new_sheet, worksheet, undo, redo;
};

TreeNames tree_names(std::string_view language) {
  if (language == "ja")
    return {"\u3059\u3079\u3066\u306e\u30b7\u30fc\u30c8", "\u65b0\u3057\u3044\u30b7\u30fc\u30c8",
            "\u30ef\u30fc\u30af\u30b7\u30fc\u30c8 ", "\u5143\u306b\u623b\u3059", "\u3084\u308a\u76f4\u3057"};
  return {"Alle Bl\u00e4tter", "Neues Blatt", "Arbeitsblatt ", "R\u00fcckg\u00e4ngig", "Wiederholen"};
}

std::string outside_fixture(const char* name) {
  return std::string(YXO_SOURCE_ROOT) + "/../shared/fixtures/outside/" + name;
}

// The names and texts of the tree's nodes, and what it announced.
struct TreeWords {
  std::vector<std::string> nodes, said;
};

TreeWords spoken_of(const JsonValue& report) {
  TreeWords out;
  const JsonValue* access = report.find("accessibility");
  if (access == nullptr) return out;
  for (const JsonValue& n : access->find("nodes")->items()) {
    out.nodes.push_back(n.find("name")->as_string());
    if (const JsonValue* t = n.find("text"); t != nullptr && t->is_string()) out.nodes.push_back(t->as_string());
  }
  for (const JsonValue& a : access->find("announcements")->items()) out.said.push_back(a.as_string());
  return out;
}

bool holds(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

std::string listed(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) out += "[" + s + "]";
  return out;
}

class ProgramOpenNotesLanguage : public ::testing::TestWithParam<OpenNotesCase> {};

TEST_P(ProgramOpenNotesLanguage, WhatTheOpenSaysIsInTheInterfaceLanguage) {
  const OpenNotesCase& c = GetParam();
  test::ScratchDir dir(std::string("program-open-notes-") + c.name);
  std::filesystem::create_directories(dir.path() / "config/YXOSheets");
  std::ofstream(dir.str("config/YXOSheets/ui.json")) << R"({"language": ")" << c.language << "\"}";
  std::string file = c.file;
  std::string box = c.box;
  if (file.empty()) {
    // Comma-separated text under a workbook's extension: read as text, with a note.
    file = dir.str("liste.xls");
    std::ofstream(file, std::ios::binary) << "Name,Menge\nBirnen,3\n";
    const std::size_t at = box.find("{path}");
    box.replace(at, 6, file);
  }
  test::StartedProgram started = test::start_program(dir, {file});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":true})");
  test::wait_frames(client, 3);
  const std::vector<std::string> drawn = test::drawn_text_list(test::control_call(client, "ui.drawnTexts"));
  (void)test::control_call(client, "ui.drawnTexts", R"({"record":false})");
  const JsonValue report = test::control_call(client, "ui.inspect");
  (void)test::control_call(client, "ui.screenshot",
                           R"({"path":")" +
                               (std::filesystem::path(YXO_BINARY_DIR) / (std::string("open-notes-") + c.name + ".png")).string() +
                               "\"}");
  const TreeWords tree = spoken_of(report);
  const JsonValue* language = test::report_member(report, {"ui", "language"});
  ASSERT_TRUE(language != nullptr && language->is_string());
  EXPECT_EQ(language->as_string(), c.language);
  if (!c.notice.empty()) {
    EXPECT_TRUE(holds(tree.nodes, c.notice)) << "no notice node reads it: " << listed(tree.nodes);
    EXPECT_TRUE(holds(tree.said, c.notice)) << "not announced: " << listed(tree.said);
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const std::string& t) {
      return t == c.notice || (t.ends_with("\u2026") && c.notice.starts_with(t.substr(0, t.size() - 3)));
    })) << "the notice bar does not draw it: " << listed(drawn);
  }
  EXPECT_TRUE(holds(tree.nodes, box)) << "the box's text node does not read it: " << listed(tree.nodes);
  EXPECT_TRUE(holds(tree.said, "YXO Sheets" + c.joint + box)) << "the box is not announced so: " << listed(tree.said);
  // The sheet tabs' buttons and the sheet view are named in the language too.
  const TreeNames names = tree_names(c.language);
  EXPECT_TRUE(holds(tree.nodes, names.all_sheets)) << listed(tree.nodes);
  EXPECT_TRUE(holds(tree.nodes, names.new_sheet)) << listed(tree.nodes);
  EXPECT_TRUE(std::any_of(tree.nodes.begin(), tree.nodes.end(),
                          [&](const std::string& n) { return n.starts_with(names.worksheet); }))
      << listed(tree.nodes);
  EXPECT_TRUE(holds(tree.nodes, names.undo)) << listed(tree.nodes);
  EXPECT_TRUE(holds(tree.nodes, names.redo)) << listed(tree.nodes);
  for (const std::string& n : tree.nodes) {
    EXPECT_FALSE(n.starts_with("Worksheet ")) << n;
    // Nor an English name, nor a control's id for a name.
    for (const char* english : {"All sheets", "New sheet", "Undo", "Redo", "Font Size", "Number Format", "dialog:start",
                                "pane:comments"}) {
      EXPECT_NE(n, english);
    }
  }
  // No English of what the open said is left, drawn or spoken.
  for (const std::vector<std::string>* texts : {&drawn, &tree.nodes, &tree.said}) {
    for (const std::string& t : *texts) {
      for (const std::string& english : c.english) EXPECT_EQ(t.find(english), std::string::npos) << t;
    }
  }
  (void)test::control_call(client, "app.quit");
  (void)started.program->wait_exit(10000);
}

const std::string kProtectedBook = outside_fixture("58616.xlsx");
const std::string kBiff5Book = outside_fixture("BOOK_in_capitals.xls");

INSTANTIATE_TEST_SUITE_P(
    Files, ProgramOpenNotesLanguage,
    ::testing::Values(
        // A workbook encrypted with the default password: the note that it is
        // saved without one comes first in the notice.
        OpenNotesCase{"ja_protected", "ja", kProtectedBook,
                      "\u3053\u306e\u30d5\u30a1\u30a4\u30eb\u306e 2 \u500b\u306e\u9805\u76ee\u306f\u7570\u306a\u308b"
                      "\u65b9\u6cd5\u3067\u51e6\u7406\u3055\u308c\u307e\u3057\u305f\u3002\u6700\u521d\u306e\u9805"
                      "\u76ee\uff1a\u3053\u306e\u30d6\u30c3\u30af\u306f\u30d1\u30b9\u30ef\u30fc\u30c9\u3067\u4fdd"
                      "\u8b77\u3055\u308c\u3066\u3044\u307e\u3057\u305f\u3002YXO Sheets \u306f\u30d1\u30b9\u30ef"
                      "\u30fc\u30c9\u306a\u3057\u3067\u4fdd\u5b58\u3057\u307e\u3059\u3002",
                      "\u30b5\u30dd\u30fc\u30c8\u3055\u308c\u3066\u3044\u306a\u3044\u30ef\u30fc\u30af\u30b7\u30fc"
                      "\u30c8\u306e\u62e1\u5f35\u30e1\u30bf\u30c7\u30fc\u30bf\uff08PLV\uff09\u304c\u691c\u51fa\u3055"
                      "\u308c\u307e\u3057\u305f\u3002\u30ec\u30b3\u30fc\u30c9\u306f\u4e0d\u900f\u660e\u306a XML "
                      "\u3068\u3057\u3066\u4fdd\u6301\u3055\u308c\u308b\u5834\u5408\u304c\u3042\u308a\u307e\u3059"
                      "\u304c\u3001\u6a5f\u80fd\u306e\u52d5\u4f5c\u306f\u4fdd\u5b58\u5f8c\u306b\u5931\u308f\u308c"
                      "\u308b\u53ef\u80fd\u6027\u304c\u3042\u308a\u307e\u3059\u3002",
                      "\uff1a",
                      {"password", "handled differently", "extension metadata"}},
        OpenNotesCase{"de_protected", "de", kProtectedBook,
                      "2 Elemente dieser Datei wurden anders behandelt. Zuerst: Diese Arbeitsmappe war "
                      "kennwortgesch\u00fctzt. YXO Sheets speichert sie ohne das Kennwort.",
                      "Nicht unterst\u00fctzte Metadaten von Arbeitsblatterweiterungen (PLV) wurden erkannt; die "
                      "Datens\u00e4tze bleiben m\u00f6glicherweise als undurchsichtiges XML erhalten, das Verhalten "
                      "der Funktionen \u00fcbersteht das Speichern aber m\u00f6glicherweise nicht.",
                      ": ", {"password", "handled differently", "extension metadata"}},
        // A file the reader refuses, with the reader's reason.
        OpenNotesCase{"ja_biff5", "ja", kBiff5Book, "",
                      "\u300c" + kBiff5Book +
                          "\u300d\u3092\u958b\u3051\u307e\u305b\u3093\uff1a\u30d5\u30a1\u30a4\u30eb\u306f\u6709\u52b9"
                          "\u306a\u30b9\u30d7\u30ec\u30c3\u30c9\u30b7\u30fc\u30c8\u3067\u306f\u3042\u308a\u307e\u305b"
                          "\u3093\uff1aXLS\uff1aBIFF5 (5.0/95) \u306e\u30d6\u30c3\u30af\u306f\u30b5\u30dd\u30fc\u30c8"
                          "\u3055\u308c\u3066\u3044\u307e\u305b\u3093\u3002\u4f5c\u6210\u3057\u305f\u30d7\u30ed\u30b0"
                          "\u30e9\u30e0\u3067\u30d5\u30a1\u30a4\u30eb\u3092 .xlsx \u3068\u3057\u3066\u4fdd\u5b58\u3057"
                          "\u3066\u304b\u3089\u3001\u3082\u3046\u4e00\u5ea6\u304a\u8a66\u3057\u304f\u3060\u3055\u3044"
                          "\u3002",
                      "\uff1a", {"not supported", "try again", "can't open"}},
        // Text under a workbook's extension, imported as text.
        OpenNotesCase{"de_text_as_xls", "de", "", "",
                      "\u201e{path}\u201c: Der Inhalt ist Text, nicht das, was die Erweiterung .xls angibt: Die "
                      "Datei wurde als Text mit Trennzeichen importiert",
                      ": ", {"its content", "delimited text", "extension"}}),
    [](const ::testing::TestParamInfo<OpenNotesCase>& info) { return std::string(info.param.name); });

}  // namespace open_notes
}  // namespace
}  // namespace tabloom::gui
