// The handlers of the review module's commands (review/review_table.cpp):
// sheet and workbook protection and allow-edit ranges (review/review_cmds.cpp),
// and the read-only statistics, accessibility and performance checks
// (review/review_checks_cmds.cpp, computed by internal/checks.h), and stepping
// through comments with the notes switches (review/review_comment_nav_cmds.cpp).
#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "engine/registry.h"

namespace tabloom::engine {

using ReviewResult = CommandResult<core::json::JsonValue>;

ReviewResult protect_sheet(Engine& engine, const core::json::JsonValue& params);
ReviewResult unprotect_sheet(Engine& engine, const core::json::JsonValue& params);
ReviewResult protect_workbook(Engine& engine, const core::json::JsonValue& params);
ReviewResult allow_edit_ranges(Engine& engine, const core::json::JsonValue& params);
ReviewResult workbook_statistics(Engine& engine, const core::json::JsonValue& params);
ReviewResult check_accessibility(Engine& engine, const core::json::JsonValue& params);
ReviewResult check_performance(Engine& engine, const core::json::JsonValue& params);

// Comments and notes (review/review_comment_nav_cmds.cpp).
std::optional<std::string> comments_available(const Engine& engine);
ReviewResult previous_comment(Engine& engine, const core::json::JsonValue& params);
ReviewResult next_comment(Engine& engine, const core::json::JsonValue& params);
ReviewResult show_comments(Engine& engine, const core::json::JsonValue& params);
ReviewResult show_all_notes(Engine& engine, const core::json::JsonValue& params);
ReviewResult convert_notes_to_comments(Engine& engine, const core::json::JsonValue& params);

}  // namespace tabloom::engine
