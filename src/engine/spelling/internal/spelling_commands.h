// The handlers of the spelling module's four commands (the table is in
// cmd/spelling_table.cpp).
#pragma once

#include "core/json.h"
#include "engine/command_error.h"

namespace tabloom::engine {

class Engine;

inline constexpr std::size_t kMaxSpellingIssues = 500;

// review.spelling {range?, sheet?} -> {"done", "issues": [{cell, suggestions, word}]}.
CommandResult<core::json::JsonValue> check_spelling(Engine& engine, const core::json::JsonValue& params);
// review.addToDictionary {word} -> null.
CommandResult<core::json::JsonValue> add_to_dictionary(Engine& engine, const core::json::JsonValue& params);
// review.changeSpelling {cell, word, to, all?} -> the result of cell.set or edit.replace.
CommandResult<core::json::JsonValue> change_spelling(Engine& engine, const core::json::JsonValue& params);
// review.thesaurus {word} -> related words.
CommandResult<core::json::JsonValue> thesaurus(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
