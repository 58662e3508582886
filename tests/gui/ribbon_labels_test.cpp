// Every text the ribbon shows from its layout (tab captions, group
// captions, control captions, also the one a control shows instead while
// its state holds, tooltips, drop-down entries and sub-menu captions) is a
// key of every interface language's catalogue, so no caption stays English
// in another language. Names are shown as written: the languages in the
// language picker, the themes, and texts without a word ("100%", "A4").
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "gui/actions/internal/actions.h"
#include "gui/i18n/translate.h"
#include "gui/ribbon/internal/ribbon_layout.h"

namespace tabloom::gui {
namespace {

bool labels_is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A text with a word in it: two letters in a row.
bool labels_need_key(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (labels_is_letter(text[i - 1]) && labels_is_letter(text[i])) return true;
  }
  return false;
}

// What the ribbon shows for an action: its label, its tooltip, and the
// same for the action it stands for while checked.
void labels_add_action(std::map<std::string, std::string>& texts, std::string_view action_id, std::string_view where) {
  const UiAction* a = find_ui_action(action_id);
  if (a == nullptr || action_id.starts_with("app.language:") || action_id.starts_with("pageLayout.theme:")) return;
  for (const UiAction* shown : {a, a->when_checked.empty() ? nullptr : find_ui_action(a->when_checked)}) {
    if (shown == nullptr) continue;
    texts.emplace(action_label(*shown), std::string(where) + " " + std::string(shown->id));
    if (!shown->tooltip.empty()) texts.emplace(std::string(shown->tooltip), std::string(where) + " tooltip");
  }
}

bool labels_drawn_by_control(RibbonKind k) {
  return k == RibbonKind::Button || k == RibbonKind::Toggle || k == RibbonKind::Split || k == RibbonKind::Menu;
}

std::map<std::string, std::string> ribbon_shown_texts() {
  std::map<std::string, std::string> texts;  // text -> where it shows
  for (std::string_view tab : fixed_ribbon_tabs()) texts.emplace(std::string(tab), "tab");
  for (const ContextualTab& t : contextual_tab_rows()) texts.emplace(std::string(t.caption), "tab");
  for (const RibbonRow& r : all_ribbon_rows()) {
    texts.emplace(std::string(r.group), std::string(r.tab) + " group");
    if (labels_drawn_by_control(r.kind)) labels_add_action(texts, r.action, r.tab);
  }
  for (const RibbonMenu& m : ribbon_menus()) {
    if (!m.label.empty()) texts.emplace(std::string(m.label), "sub-menu " + std::string(m.id));
    for (std::string_view e : m.entries) {
      if (e == "-" || e.starts_with("menu:")) continue;
      labels_add_action(texts, e, "menu " + std::string(m.id));
    }
  }
  std::erase_if(texts, [](const auto& t) { return !labels_need_key(t.first); });
  return texts;
}

TEST(RibbonLabels, EveryShownTextIsInEveryLanguagesCatalogue) {
  const std::map<std::string, std::string> texts = ribbon_shown_texts();
  EXPECT_GT(texts.size(), 400u);
  for (i18n::Language language : i18n::kAllLanguages) {
    if (language == i18n::Language::en || language == i18n::Language::uk) continue;  // no table of their own
    const std::vector<std::string_view> keys = i18n::translated_keys(language);
    const std::set<std::string_view> known(keys.begin(), keys.end());
    std::string missing;
    for (const auto& [text, where] : texts) {
      if (!known.contains(text)) missing += "  \"" + text + "\" (" + where + ")\n";
    }
    EXPECT_EQ(missing, "") << code(language) << " lacks:\n" << missing;
  }
}

}  // namespace
}  // namespace tabloom::gui
