// Rules of defined names used by the name commands: which texts are valid
// names, names made from labels, the scope argument, matching of names
// without letter case, and the rewrite of formulas when a name is renamed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::model {
struct Workbook;
struct DefinedName;
}  // namespace tabloom::model

namespace tabloom::engine {

inline constexpr std::size_t kMaxDefinedNameChars = 255;

// An optional R/r with digits, then an optional C/c with digits, nothing else.
bool is_r1c1_like_name(std::string_view text);
// Starts with a letter, "_" or "\"; at most 255 characters; letters, digits,
// ".", "?", "\" and "_" only; neither an A1 cell address nor R1C1-like.
bool is_valid_defined_name(std::string_view text);
// A name made from a row or column label, or none when the label gives none.
std::optional<std::string> name_from_label(std::string_view label);

// Defined names are one name whatever their letter case, by the rule
// calculation finds them with (Workbook::defined_name: ASCII letters folded),
// so a name the commands keep apart is one that formulas can tell apart.
bool same_defined_name(std::string_view a, std::string_view b);
// The definition's name and scope equal the given ones (names without case).
bool defines(const model::DefinedName& definition, std::string_view name, std::optional<std::uint64_t> scope);

// The scope argument: absent, null or "Workbook" -> workbook level (none);
// a sheet name or {"sheet": name} -> that sheet's index.
CommandResult<std::optional<std::uint64_t>> parse_scope_arg(const model::Workbook& workbook,
                                                            const core::json::JsonValue* value,
                                                            std::string_view command_id);

// After the definition (old_name, scope) was removed: every formula that
// referred to it, in any letter case, names new_name instead. Text literals
// are never touched.
void rename_name_references(model::Workbook& workbook, std::string_view old_name, std::optional<std::uint64_t> scope,
                            std::string_view new_name);

}  // namespace tabloom::engine
