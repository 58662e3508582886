// The worksheet functions' descriptions in the interface languages: every
// language's table against the function catalog, and the description the
// formula editor and Insert Function are given in each language.
#include "gui/i18n/function_words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "formula/language.h"
#include "functions/catalog.h"
#include "gui/editor/internal/formula_language.h"

namespace tabloom::gui {
namespace {

using formula::FormulaLanguage;
using i18n::Language;

TEST(I18nFunctionWords, EveryLanguageDescribesExactlyTheCatalogsFunctionsInItsOwnWords) {
  std::set<std::string_view> catalog;
  for (const functions::CatalogRow& row : functions::function_catalog()) catalog.insert(row.name);
  ASSERT_GT(catalog.size(), 500u);
  std::size_t described = 0;
  for (Language language : i18n::kAllLanguages) {
    const std::string code(i18n::code(language));
    SCOPED_TRACE(code);
    const auto rows = i18n::function_words(language);
    // English shows the catalog's rows; Ukrainian has no table yet.
    if (language == Language::en || language == Language::uk) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    ++described;
    std::set<std::string_view> names;
    for (const i18n::FunctionWords& row : rows) {
      EXPECT_TRUE(names.insert(row.name).second) << row.name << " is described twice";
      EXPECT_TRUE(catalog.contains(row.name)) << row.name << " is no function of the catalog";
      EXPECT_FALSE(row.description.empty()) << row.name;
      const functions::CatalogRow* english = functions::find_catalog_row(row.name);
      if (english != nullptr) {
        EXPECT_NE(row.description, english->description) << row.name << " is left in English";
      }
      // Each row is found by its name.
      EXPECT_EQ(i18n::function_description_in(language, row.name), row.description) << row.name;
    }
    for (std::string_view name : catalog) EXPECT_TRUE(names.contains(name)) << name << " has no description";
  }
  EXPECT_EQ(described, 10u);
}

TEST(I18nFunctionWords, TheDescriptionFollowsTheInterfaceLanguageAndTheNameTheFormulaLanguage) {
  const functions::CatalogRow* sum = functions::find_catalog_row("SUM");
  ASSERT_NE(sum, nullptr);
  const std::string english(sum->description);
  // English and Ukrainian show the catalog's row; an unknown name has none.
  EXPECT_EQ(localized_function_description("sum", FormulaLanguage::English, Language::en), english);
  EXPECT_EQ(localized_function_description("SUM", FormulaLanguage::English, Language::uk), english);
  EXPECT_EQ(localized_function_description("NOSUCHFUNCTION", FormulaLanguage::English, Language::de), std::nullopt);
  for (Language language : {Language::de, Language::ru}) {
    SCOPED_TRACE(std::string(i18n::code(language)));
    const std::optional<std::string_view> own = i18n::function_description_in(language, "SUM");
    ASSERT_TRUE(own.has_value());
    EXPECT_NE(*own, english);
    EXPECT_EQ(localized_function_description("SUM", FormulaLanguage::English, language), std::string(*own));
  }
  // German formulas name the function in German; the description is the
  // German interface's, and the signature keeps German separators.
  EXPECT_EQ(localized_function_description("summe", FormulaLanguage::German, Language::de),
            std::string(*i18n::function_description_in(Language::de, "SUM")));
  const std::optional<std::string> signature = localized_function_signature("SUMME", FormulaLanguage::German);
  ASSERT_TRUE(signature.has_value());
  EXPECT_EQ(signature->find(','), std::string::npos) << *signature;
}

// A description that names another function names it as formulas in the
// formula language write it, and leaves other capitals alone.
TEST(I18nFunctionWords, ADescriptionNamesOtherFunctionsAsTheFormulaLanguageDoes) {
  for (const auto& [function, other] : {std::pair<std::string_view, std::string_view>{"LEFTB", "LEFT"},
                                        std::pair<std::string_view, std::string_view>{"USDOLLAR", "DOLLAR"}}) {
    SCOPED_TRACE(std::string(function));
    const std::optional<std::string_view> own = i18n::function_description_in(Language::es, function);
    ASSERT_TRUE(own.has_value());
    ASSERT_NE(own->find(other), std::string_view::npos) << "the table no longer names " << other;
    const std::string local(formula::localize_function_name(FormulaLanguage::Spanish, other));
    ASSERT_NE(local, other);
    const std::optional<std::string> shown = localized_function_description(
        formula::localize_function_name(FormulaLanguage::Spanish, function), FormulaLanguage::Spanish, Language::es);
    ASSERT_TRUE(shown.has_value());
    EXPECT_NE(shown->find(local), std::string::npos) << *shown;
    // Every mention is renamed.
    EXPECT_EQ(shown->find(other), std::string::npos) << *shown;
    // English formulas keep the table's text as it stands.
    EXPECT_EQ(localized_function_description(function, FormulaLanguage::English, Language::es), std::string(*own));
  }
  // "#N/A", the language's own logical words and capitals the catalog does
  // not know are never renamed.
  const std::optional<std::string_view> isna = i18n::function_description_in(Language::es, "ISNA");
  ASSERT_TRUE(isna.has_value());
  EXPECT_EQ(localized_function_description(formula::localize_function_name(FormulaLanguage::Spanish, "ISNA"),
                                           FormulaLanguage::Spanish, Language::es),
            std::string(*isna));
}

}  // namespace
}  // namespace tabloom::gui
