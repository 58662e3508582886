// Data for typing formulas: the words offered for completion (worksheet
// functions and the workbook's defined names) and the texts of argument hints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/language.h"
#include "gui/i18n/language.h"

namespace tabloom::model {
struct Workbook;
struct DefinedName;
}  // namespace tabloom::model

namespace tabloom::gui {

inline constexpr std::size_t kMaxCompletions = 12;

// The parameter names of a LAMBDA formula ("=LAMBDA(x, y, x+y)" gives x, y);
// none when the text is not a LAMBDA definition (an immediately called one
// included).
std::optional<std::vector<std::string>> lambda_parameters(std::string_view formula);
// Not hidden, scoped to the workbook or the sheet, and a LAMBDA.
bool is_lambda_name(const model::DefinedName& name, std::uint64_t sheet);
// Catalog function names and the defined names the sheet sees (not hidden;
// a sheet's own name hides the workbook's of the same spelling), sorted
// ignoring case, each once.
std::vector<std::string> completion_candidates(const model::Workbook& workbook, std::uint64_t sheet);
// Whether taking the completed word opens a call: a function or LAMBDA
// name does, a name of cells or a constant does not.
bool completion_opens_call(const model::Workbook& workbook, std::uint64_t sheet, std::string_view word);
// The first 12 candidates whose lower-case form, or one of its parts
// between characters that are neither letters nor digits, begins with the
// word; nothing when the only one left is the word itself (in any case).
std::vector<std::string> matching_completions(const std::vector<std::string>& candidates,
                                              std::string_view word);
// "NAME(a, b)" ("NAME(a; b)" where the formula language separates
// arguments with ";") and the comment of a LAMBDA name; none for other names.
std::optional<std::pair<std::string, std::string>> lambda_signature(const model::Workbook& workbook,
                                                                    std::uint64_t sheet,
                                                                    std::string_view name,
                                                                    formula::FormulaLanguage lang);
// The hint of a function or LAMBDA name in the formula language: its
// signature and its description, a worksheet function's in the interface
// language `ui` (none for a LAMBDA name's blank comment).
std::optional<std::string> hint_signature(const model::Workbook& workbook, std::uint64_t sheet,
                                          std::string_view name, formula::FormulaLanguage lang);
std::optional<std::string> hint_description(const model::Workbook& workbook, std::uint64_t sheet,
                                            std::string_view name, formula::FormulaLanguage lang,
                                            i18n::Language ui);

}  // namespace tabloom::gui
