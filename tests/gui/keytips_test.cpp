// The keytip table and its queries: the table's shape, the prefix and scope
// rules, and the badge choices of the ribbon.
#include "gui/keytips/internal/keytips.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

namespace tabloom::gui {
namespace {

using Views = std::vector<std::string_view>;

TEST(Keytips, TableShape) {
  const std::span<const Keytip> table = keytip_table();
  ASSERT_EQ(table.size(), 418u);
  std::set<std::string_view> keys;
  std::map<KeytipKind, int> kinds;
  std::map<std::size_t, int> lengths;
  for (const Keytip& row : table) {
    EXPECT_TRUE(keys.insert(row.keys).second) << row.keys;
    ++kinds[row.kind];
    ++lengths[row.keys.size()];
    for (char c : row.keys) {
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || std::string_view("0123569").find(c) != std::string_view::npos)
          << row.keys;
    }
    EXPECT_EQ(row.target.empty(), row.kind == KeytipKind::Prefix) << row.keys;
  }
  // Four sequences named commands that exist nowhere (MSP, AFC, AWT, DT):
  // they open the Paste Name, Forecast Sheet and Data Table dialogs. AWS
  // opens the Scenario Manager rather than listing scenarios. Nine more
  // (AD, AQ, HFDP, MW, AK, AO, APS, WMR, WMV) open the Consolidate and
  // Advanced Filter dialogs, the Selection and Watch panes, Local Queries
  // and Macros rather than running a command that needs what they ask for.
  // PI opens the Print Titles form: the bare command would clear the titles.
  // The Paste menu's five paste options have keys of their own (HVV, HVF,
  // HVR, HVT, HVN), as the border presets share out the sixteen HB keys
  // (HBM opens Format Cells on its Border tab). NU, NZS and NNS open the
  // Symbol and Icons galleries, where the symbol or icon is picked. PGB
  // asks for the sheet background's picture before it sets it.
  EXPECT_EQ(kinds[KeytipKind::Command], 242);
  EXPECT_EQ(kinds[KeytipKind::Dialog], 74);
  EXPECT_EQ(kinds[KeytipKind::CatalogCommand], 32);
  EXPECT_EQ(kinds[KeytipKind::Picker], 26);
  EXPECT_EQ(kinds[KeytipKind::Tab], 11);
  EXPECT_EQ(kinds[KeytipKind::Prefix], 33);
  EXPECT_EQ((std::map<std::size_t, int>{{1, 11}, {2, 136}, {3, 230}, {4, 38}, {5, 3}}), lengths);
  // Every Prefix row leads somewhere.
  for (const Keytip& row : table) {
    if (row.kind == KeytipKind::Prefix) {
      EXPECT_TRUE(keytip_continues(row.keys)) << row.keys;
    }
  }
}

TEST(Keytips, TargetsAndPrefixes) {
  EXPECT_EQ(keytip_target("HB")->kind, KeytipKind::Prefix);
  const std::optional<KeytipTarget> paste = keytip_target("HVP");
  ASSERT_TRUE(paste);
  EXPECT_EQ(paste->kind, KeytipKind::Command);
  EXPECT_EQ(paste->target, "edit.paste");
  EXPECT_EQ(keytip_target("JI")->target, "Draw");
  // The Symbol and Icons keys open their galleries.
  for (const auto& [keys, gallery] : {std::pair{"NU", "insert.symbol"}, std::pair{"NZS", "insert.symbol"},
                                      std::pair{"NNS", "insert.iconGallery"}}) {
    const std::optional<KeytipTarget> t = keytip_target(keys);
    ASSERT_TRUE(t) << keys;
    EXPECT_EQ(t->kind, KeytipKind::Picker) << keys;
    EXPECT_EQ(t->target, gallery) << keys;
  }
  EXPECT_FALSE(keytip_target("HFD"));
  EXPECT_FALSE(keytip_target("hvp"));  // case matters

  struct Case {
    std::string_view keys;
    bool prefix;
  };
  for (const Case& c : {Case{"HB", true}, Case{"HFD", true}, Case{"H", false}, Case{"Y", false},
                        Case{"NZT", false}, Case{"NZK", true}, Case{"ZZ", false}, Case{"", true}}) {
    EXPECT_EQ(is_keytip_prefix(c.keys), c.prefix) << c.keys;
  }
  EXPECT_TRUE(keytip_continues(""));
  EXPECT_TRUE(keytip_continues("Y"));
  EXPECT_TRUE(keytip_continues("NZT"));
  EXPECT_FALSE(keytip_continues("HVP"));
}

TEST(Keytips, TabScopeAndTabKeys) {
  for (std::string_view in : {"", "JI", "EAA", "H", "O", "\xC3\xA9"}) EXPECT_TRUE(keytip_in_tab_scope(in)) << in;
  for (std::string_view out : {"F", "Q", "TUA", "IR", "DFF", "V"}) EXPECT_FALSE(keytip_in_tab_scope(out)) << out;
  EXPECT_EQ(tab_keytip("Home"), "H");
  EXPECT_EQ(tab_keytip("Draw"), "JI");
  EXPECT_EQ(tab_keytip("Developer"), "Y");
  EXPECT_FALSE(tab_keytip("Automate"));
  EXPECT_FALSE(tab_keytip("home"));
}

TEST(Keytips, CommandMatching) {
  auto row = [](std::string_view keys) {
    for (const Keytip& r : keytip_table()) {
      if (r.keys == keys) return r;
    }
    return Keytip{};
  };
  EXPECT_TRUE(row("HFC").matches_command("home.fontColor"));
  EXPECT_TRUE(row("Q").matches_command("ui.search"));
  EXPECT_TRUE(row("HVS").matches_command("dialog:pasteSpecial"));
  EXPECT_FALSE(row("HVS").matches_command("pasteSpecial"));
  EXPECT_FALSE(row("H").matches_command("Home"));
  EXPECT_FALSE(row("HB").matches_command(""));

  // A row of an action with parameters of its own (a border preset) is that
  // action's alone, not every row of the command it runs.
  EXPECT_EQ(keytips_for_command("home.borders"), (Views{"HBY"}));
  EXPECT_EQ(keytips_for_command("home.borders:bottom"), (Views{"HBO"}));
  EXPECT_FALSE(row("HBO").matches_command("home.borders"));
  EXPECT_TRUE(row("HBM").matches_command("dialog:formatCells:border"));
  EXPECT_FALSE(row("HBM").matches_command("dialog:formatCells"));
  EXPECT_EQ(keytip_target("HBO")->action, "home.borders:bottom");
  EXPECT_TRUE(keytip_target("HBY")->action.empty());
  EXPECT_EQ(keytips_for_command("dialog:pasteSpecial"), (Views{"HVS", "ES"}));
  EXPECT_TRUE(keytips_for_command("pasteSpecial").empty());
  EXPECT_EQ(keytips_for_command("formulas.autoSum").size(), 9u);
  EXPECT_TRUE(keytips_for_command("no.such").empty());
}

TEST(Keytips, SharedKeysCountWholeCharactersWithTheirCase) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t keys;
    std::size_t bytes;
  };
  for (const Case c : {Case{"AB", "ABC", 2, 2}, Case{"A", "B", 0, 0}, Case{"ab", "AB", 0, 0}, Case{"", "A", 0, 0},
                       Case{"\xC3\xA9" "A", "\xC3\xA9" "B", 1, 2}, Case{"\xC3\xA9", "\xC3\xA8", 0, 0}}) {
    const SharedKeys got = keytip_shared_keys(c.a, c.b);
    EXPECT_EQ(got.keys, c.keys) << c.a << " / " << c.b;
    EXPECT_EQ(got.bytes, c.bytes) << c.a << " / " << c.b;
  }
}

TEST(Keytips, BadgesForOneCommand) {
  EXPECT_EQ(keytip_badge_for_command("H", "home.alignRight"), "HAR");
  EXPECT_EQ(keytip_badge_for_command("H", "home.drawBorder"), "HB");
  EXPECT_FALSE(keytip_badge_for_command("HB", "home.drawBorder"));  // the common prefix is no longer
  EXPECT_FALSE(keytip_badge_for_command("", "home.alignRight"));
  EXPECT_FALSE(keytip_badge_for_command("F", "file.saveAs"));  // out of tab scope
  EXPECT_FALSE(keytip_badge_for_command("H", "no.such"));
  // "MUA", "MUC", "MUI", "MUM", "MUS" share "MU"; "MUF" is another command.
  EXPECT_EQ(keytip_badge_for_command("M", "formulas.autoSum"), "MU");

  EXPECT_TRUE(keytips_extending("", "home.alignRight").empty());
  EXPECT_TRUE(keytips_extending("E", "dialog:pasteSpecial").size() == 1);
  EXPECT_TRUE(keytips_extending("F", "file.saveAs").empty());
  EXPECT_EQ(keytips_extending("HB", "home.drawBorder"), (Views{"HBG", "HBW"}));

  EXPECT_EQ(keytip_final_step("", "ui.search"), "Q");
  EXPECT_EQ(keytip_final_step("HV", "edit.paste"), "HVP");
  EXPECT_FALSE(keytip_final_step("H", "edit.paste"));  // two keys to go
  EXPECT_FALSE(keytip_final_step("T", "formulas.removeArrows"));
}

TEST(Keytips, BadgesForSeveralCommandsAndNextKeys) {
  const std::array<std::string_view, 1> draw{"home.drawBorder"};
  EXPECT_EQ(keytip_badge_for_commands("HB", draw), "HBG");  // two equal candidates: the first
  const std::array<std::string_view, 3> paste{"edit.paste", "edit.pasteSpecial", "dialog:pasteSpecial"};
  EXPECT_EQ(keytip_badge_for_commands("H", paste), "HV");
  EXPECT_FALSE(keytip_badge_for_commands("", paste));
  EXPECT_EQ(keytip_next_keys("H", paste), (Views{"HV"}));
  // The candidate covering more sequences wins: "HB" holds 1 + 2, "HA" none here.
  const std::array<std::string_view, 2> mixed{"home.drawBorder", "home.borders"};
  EXPECT_EQ(keytip_badge_for_commands("H", mixed), "HB");
  // An exact one-key-longer entry is preferred to prefixes.
  const std::array<std::string_view, 2> copy_and_borders{"home.borders", "edit.copy"};
  EXPECT_EQ(keytip_badge_for_commands("H", copy_and_borders), "HC");
  const std::array<std::string_view, 1> none{"no.such"};
  EXPECT_FALSE(keytip_badge_for_commands("H", none));
  EXPECT_TRUE(keytip_next_keys("H", none).empty());
  EXPECT_TRUE(keytip_next_keys("F", paste).empty());
  // With nothing typed, the two-key prefixes of the Home tab's menus.
  const std::array<std::string_view, 2> fill{"edit.fillDown", "edit.fillUp"};
  EXPECT_EQ(keytip_next_keys("HF", fill), (Views{"HFI"}));
}

}  // namespace
}  // namespace tabloom::gui
