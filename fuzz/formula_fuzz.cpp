// Fuzz target: formula text. Whatever parses, in English or read as written
// in another formula language, must print as canonical text that parses back
// to the same tree and prints the same again, and must show in each other
// language as text that reads back there as the same tree; refusals must
// point inside the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formula/language.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "formula/translate.h"
#include "fuzz_check.h"
#include "fuzz_util.h"

namespace tabloom::fuzz {
namespace {

using formula::Expr;
using formula::FormulaLanguage;

// The canonical text of a tree (what a workbook stores) must read back as
// the tree and print the same again.
void check_stored_form(const Expr& tree, std::string_view source) {
  const std::string printed = formula::print_formula(tree);
  auto second = formula::parse_formula(printed);
  FUZZ_CHECK(second.ok(), "printed text does not parse: " << quote_bytes(source) << " printed "
                                                          << quote_bytes(printed) << " error "
                                                          << second.error().message);
  FUZZ_CHECK(second.value() == tree,
             "printed text parses to another tree: " << quote_bytes(source) << " printed "
                                                     << quote_bytes(printed) << " reprinted "
                                                     << quote_bytes(formula::print_formula(second.value())));
  const std::string reprinted = formula::print_formula(second.value());
  FUZZ_CHECK(reprinted == printed,
             "printing is not stable: " << quote_bytes(printed) << " then " << quote_bytes(reprinted));
}

void check_canonical_round_trip(std::string_view source) {
  auto first = formula::parse_formula(source);
  if (!first.ok()) {
    FUZZ_CHECK(first.error().position <= source.size(),
               "error position " << first.error().position << " past the text " << quote_bytes(source));
    FUZZ_CHECK(!first.error().message.empty(), "an empty parse error for " << quote_bytes(source));
    return;
  }
  check_stored_form(first.value(), source);
  FUZZ_CHECK(Expr::equals(first.value().clone_tree(), first.value()), "a copy differs from its tree");
}

// A tree shown in a language must read back, in that language, as itself;
// a tree whose names the language would read as something else is refused.
void check_language_round_trip(const Expr& tree, FormulaLanguage lang, std::string_view source) {
  auto local = formula::print_local_formula(tree, lang);
  if (!local.ok()) return;
  auto back = formula::parse_local_formula(local.value(), lang);
  FUZZ_CHECK(back.ok(), "local text does not read back: language "
                            << static_cast<int>(lang) << " source " << quote_bytes(source) << " local "
                            << quote_bytes(local.value()) << " error " << back.error().message);
  FUZZ_CHECK(back.value() == tree, "local text reads back as another tree: language "
                                       << static_cast<int>(lang) << " source " << quote_bytes(source)
                                       << " local " << quote_bytes(local.value()) << " canonical "
                                       << quote_bytes(formula::print_formula(tree)) << " back "
                                       << quote_bytes(formula::print_formula(back.value())));
}

constexpr FormulaLanguage kLocalLanguages[] = {FormulaLanguage::Spanish, FormulaLanguage::German,
                                               FormulaLanguage::Ukrainian};

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view source = fuzz::as_text(data, size);
  if (!fuzz::valid_utf8(source)) return 0;  // typed and stored formulas are UTF-8
  fuzz::check_canonical_round_trip(source);

  // The canonical tree of the text, shown in every language.
  if (auto tree = formula::parse_formula(source); tree.ok()) {
    for (formula::FormulaLanguage lang : fuzz::kLocalLanguages) {
      fuzz::check_language_round_trip(tree.value(), lang, source);
    }
  }
  // The text read as written in each language, shown back in it.
  for (formula::FormulaLanguage lang : fuzz::kLocalLanguages) {
    auto tree = formula::parse_local_formula(source, lang);
    if (!tree.ok()) {
      FUZZ_CHECK(tree.error().position <= source.size(),
                 "local error position past the text " << fuzz::quote_bytes(source));
      continue;
    }
    fuzz::check_stored_form(tree.value(), source);
    fuzz::check_language_round_trip(tree.value(), lang, source);
  }
  return 0;
}
