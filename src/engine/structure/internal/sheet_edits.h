// The edit bodies of the sheet-level commands that reach across the whole
// workbook: inserting, moving, copying, renaming and deleting a sheet. Each
// keeps defined-name scopes, the active sheet and every reference in step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/edit/internal/edit.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// The new sheet goes to min(position, count); gives the position.
std::uint64_t insert_sheet_edit(EditContext& ctx, std::uint64_t position, const std::string& name);
// Moves (or copies) sheet `from` so that it stands at `to`.
EditResult move_sheet_edit(EditContext& ctx, std::uint64_t from, std::uint64_t to, bool copy);
EditResult rename_sheet_edit(EditContext& ctx, std::uint64_t index, const std::string& new_name);
EditResult delete_sheet_edit(EditContext& ctx, std::uint64_t index);

// "Budget (2)", "Budget (3)"...: the first that no sheet bears, cut to 31 characters.
std::string copy_sheet_name(const model::Workbook& workbook, std::string_view source);
// A drawing or cell link into the workbook ("#Sheet1!A1" or "Sheet1!A1") that
// names `old_name` (ASCII case), pointed at `new_name`; none otherwise.
std::optional<std::string> rename_sheet_in_link_target(std::string_view target, std::string_view old_name,
                                                       std::string_view new_name);
// The sheet a link target names, apostrophes removed; none without "!".
std::optional<std::string> link_target_sheet(std::string_view target);

}  // namespace tabloom::engine
