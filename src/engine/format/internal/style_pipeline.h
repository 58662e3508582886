// The style application pipeline of the formatting commands: a StyleChange
// applied once per distinct style id of the target, whole rows and columns
// formatted through their line records, the sheet-protection rules, and the
// small shared helpers (style at the active cell, colour arguments, the
// deep JSON merge of Format Cells).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "engine/command_error.h"
#include "model/color.h"
#include "model/style.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

class Engine;
struct EditContext;

// What a formatting command does to one style (run on a copy).
using StyleChange = std::function<void(model::Style&)>;

// Most cells of one block range formatted cell by cell.
inline constexpr std::uint64_t kMaxFormatBlockCells = 4'000'000;
// Blocks taller than this add no rows to fit.
inline constexpr std::uint32_t kMaxFittedFormatRows = 100'000;

inline constexpr std::string_view kProtectedSheetMessage =
    "The cell or chart you're trying to change is on a protected sheet.";
inline constexpr std::string_view kCellProtectionMessage =
    "You can't change cell protection on a protected sheet. Unprotect it first.";

// What restyle_selection works on.
struct RestyleTarget {
  std::vector<core::RangeRef> ranges;
  std::set<std::uint32_t> hidden_rows;  // rows a filter hides
  std::uint64_t sheet = 0;
  bool protected_sheet = false;
};

// The target sheet and ranges of a formatting command, refused (before any
// change) on a protected sheet that does not allow formatting cells.
CommandResult<RestyleTarget> resolve_format_target(const Engine& engine, const core::json::JsonValue& args);
// The edit body: every affected style id rewritten through the change.
CommandResult<core::json::JsonValue> restyle_selection(EditContext& ctx, const RestyleTarget& target,
                                                       const StyleChange& change);
// Resolves the target, refuses protected sheets and runs restyle_selection
// in one edit transaction.
CommandResult<core::json::JsonValue> apply_style_change(Engine& engine, const core::json::JsonValue& args,
                                                        const StyleChange& change);

// The shared body of the on/off commands: the value is `on` when it is a
// boolean, else the negation of the flag at the active cell of the active
// sheet; every target cell gets it. Result {"on": value}.
CommandResult<core::json::JsonValue> toggle_style_flag(Engine& engine, const core::json::JsonValue& args,
                                                       bool (*get)(const model::Style&),
                                                       void (*set)(model::Style&, bool));
// A copy of the style in force at the active cell of the active sheet.
CommandResult<model::Style> style_at_active_cell(const Engine& engine);
// A copy of args (an empty object when not an object) with key set to value.
core::json::JsonValue args_with_key(const core::json::JsonValue& args, std::string_view key,
                                    core::json::JsonValue value);
// Objects merge key by key, recursively; anything else is replaced by the patch.
core::json::JsonValue merge_json_patch(core::json::JsonValue base, const core::json::JsonValue& patch);
// "auto"/"automatic"/"none", six hex digits (optional "#", an eight-digit
// form drops its alpha pair) or {theme, tint}; none for anything else.
std::optional<model::Color> parse_color_arg(const core::json::JsonValue* value);

// On a protected sheet, fails when the two styles' protection flags differ.
CommandStatus check_cell_protection(const model::Workbook& workbook, bool protected_sheet, model::StyleId old_id,
                                    model::StyleId new_id);

}  // namespace tabloom::engine
