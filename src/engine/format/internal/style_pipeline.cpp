// The style application pipeline: target and protection, the restyling body
// over blocks and whole lines, and the helpers the formatting commands share.
#include "engine/format/internal/style_pipeline.h"

#include <cmath>
#include <unordered_map>
#include <utility>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/internal/args.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::RangeRef;
using core::json::JsonValue;

namespace {

// Old style id to new, computed once per id for the whole command.
class StyleMemo {
 public:
  StyleMemo(const StyleChange& change, bool protected_sheet) : change_(change), protected_(protected_sheet) {}

  // The change must depend only on the style it is handed, because its result is reused for every
  // later cell with the same id. The protection check runs once per id too: a pair that passes is
  // stored, so a hit returns without checking again, while a refused pair is not stored.
  CommandResult<model::StyleId> map(model::Workbook& workbook, model::StyleId old_id) {
    if (auto it = memo_.find(old_id); it != memo_.end()) return it->second;
    model::Style copy = workbook.styles.get(old_id);
    change_(copy);
    const model::StyleId new_id = workbook.styles.intern(std::move(copy));
    YXO_CMD_TRY(check_cell_protection(workbook, protected_, old_id, new_id));
    memo_.emplace(old_id, new_id);
    return new_id;
  }

 private:
  // Held by reference, so the change must outlive the memo; restyle_selection keeps its memo as a
  // local for this reason.
  const StyleChange& change_;
  bool protected_;
  std::unordered_map<model::StyleId, model::StyleId> memo_;
};

CommandStatus restyle_block(EditContext& ctx, const RestyleTarget& target, const RangeRef& range, StyleMemo& memo) {
  if (range.cell_count() > kMaxFormatBlockCells) {
    return CommandError::invalid_params("format", "selection too large to format cell by cell");
  }
  // Rows are listed whether or not a style in them ends up changing. A block of exactly 100,000
  // rows still lists them; one more row and none are listed.
  if (range.row_count() <= kMaxFittedFormatRows) {
    for (std::uint32_t row = range.start.row; row <= range.end.row; ++row) {
      if (!target.hidden_rows.contains(row)) ctx.rows_to_fit.emplace_back(target.sheet, row);
    }
  }
  // Stays null until the first cell whose style id really changes, so a block already in the
  // wanted style never asks for the sheet for writing. From then on styles are read through the
  // writable sheet.
  model::Sheet* sheet = nullptr;
  for (std::uint32_t row = range.start.row; row <= range.end.row; ++row) {
    if (target.hidden_rows.contains(row)) continue;
    for (std::uint32_t col = range.start.col; col <= range.end.col; ++col) {
      const model::StyleId old_id =
          (sheet != nullptr ? sheet : ctx.workbook.sheet(target.sheet))->style_at(row, col);
      YXO_CMD_ASSIGN_OR_RETURN(const model::StyleId new_id, memo.map(ctx.workbook, old_id));
      if (new_id == old_id) continue;
      if (sheet == nullptr) {
        YXO_CMD_ASSIGN_OR_RETURN(sheet, sheet_mut_checked(ctx.workbook, target.sheet));
      }
      sheet->set_style_at(row, col, new_id);
    }
  }
  return CommandOk{};
}

// Whole rows or whole columns: the line records, then the cells stored in them.
CommandStatus restyle_lines(EditContext& ctx, const RestyleTarget& target, const RangeRef& range, StyleMemo& memo) {
  // A range that counts as both whole rows and whole columns is handled as columns. Filtered-out
  // rows are skipped only in the row case; formatting whole columns also reaches the cells stored
  // in those rows.
  const bool by_cols = range.is_whole_columns();
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, target.sheet));
  model::LineMap& lines = by_cols ? sheet->cols : sheet->rows;
  const std::uint32_t first = by_cols ? range.start.col : range.start.row;
  const std::uint32_t last = by_cols ? range.end.col : range.end.row;
  for (std::uint32_t line = first; line <= last; ++line) {
    if (!by_cols && target.hidden_rows.contains(line)) continue;
    model::LineInfo& info = lines[line];
    // A line without a style of its own starts from style id 0, and the result is written to its
    // record even when the id is unchanged.
    YXO_CMD_ASSIGN_OR_RETURN(const model::StyleId new_id, memo.map(ctx.workbook, info.style.value_or(0)));
    info.style = new_id;
  }
  struct Stored {
    std::uint32_t row, col;
    model::StyleId style;
  };
  // Positions and styles are gathered first so that set_style_at never runs while iter_range is
  // still walking the same cells.
  std::vector<Stored> stored;
  for (const model::CellEntry entry : sheet->cells.iter_range(range)) {
    if (!by_cols && target.hidden_rows.contains(entry.pos.row)) continue;
    stored.push_back({entry.pos.row, entry.pos.col, entry.cell.style()});
  }
  // A row is listed for fitting once per stored cell, so three stored cells in one row list it
  // three times.
  for (const Stored& s : stored) {
    YXO_CMD_ASSIGN_OR_RETURN(const model::StyleId new_id, memo.map(ctx.workbook, s.style));
    sheet->set_style_at(s.row, s.col, new_id);
    ctx.rows_to_fit.emplace_back(target.sheet, s.row);
  }
  return CommandOk{};
}

// The members of an object; absent keys first made null so that the
// pointers taken afterwards stay valid.
std::vector<JsonValue*> slots_for(JsonValue& base, const JsonValue& patch) {
  for (const JsonValue::Member& m : patch.members()) {
    if (base.find(m.first) == nullptr) base.set(m.first, JsonValue());
  }
  // Slots follow the order of the patch's members, which lets the caller pair slot i with member
  // i.
  std::vector<JsonValue*> slots;
  slots.reserve(patch.members().size());
  for (const JsonValue::Member& m : patch.members()) slots.push_back(base.find(m.first));
  return slots;
}

}  // namespace

CommandStatus check_cell_protection(const model::Workbook& workbook, bool protected_sheet, model::StyleId old_id,
                                    model::StyleId new_id) {
  // Equal ids mean equal styles, so no lookup is needed. Different ids pass as long as their
  // protection matches, for example when only the font changed.
  if (!protected_sheet || old_id == new_id) return CommandOk{};
  if (workbook.styles.get(old_id).protection != workbook.styles.get(new_id).protection) {
    return CommandError::failed(std::string(kCellProtectionMessage));
  }
  return CommandOk{};
}

CommandResult<RestyleTarget> resolve_format_target(const Engine& engine, const JsonValue& args) {
  RestyleTarget target;
  YXO_CMD_ASSIGN_OR_RETURN(target.sheet, resolve_sheet(engine, args));
  YXO_CMD_ASSIGN_OR_RETURN(target.ranges, resolve_selection(engine, args));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->sheet(target.sheet);
  if (sheet == nullptr) return CommandError::no_workbook();
  target.hidden_rows = sheet->row_infos();
  target.protected_sheet = sheet->protection.has_value();
  // A protected sheet that allows formatting gets past this point, but protected_sheet stays true,
  // so StyleMemo still refuses a change to the protection flags.
  if (sheet->protection && !sheet->protection->format_cells) {
    return CommandError::failed(std::string(kProtectedSheetMessage));
  }
  return target;
}

CommandResult<JsonValue> restyle_selection(EditContext& ctx, const RestyleTarget& target, const StyleChange& change) {
  // One memo serves all ranges, so a style met in several of them is changed and interned once.
  StyleMemo memo(change, target.protected_sheet);
  for (const RangeRef& range : target.ranges) {
    if (range.is_whole_rows() || range.is_whole_columns()) {
      YXO_CMD_TRY(restyle_lines(ctx, target, range, memo));
    } else {
      YXO_CMD_TRY(restyle_block(ctx, target, range, memo));
    }
  }
  return JsonValue();
}

CommandResult<JsonValue> apply_style_change(Engine& engine, const JsonValue& args, const StyleChange& change) {
  // Resolved before run_edit, so a bad target or a protected sheet is refused without starting an
  // edit.
  YXO_CMD_ASSIGN_OR_RETURN(const RestyleTarget target, resolve_format_target(engine, args));
  return run_edit(engine, [&](EditContext& ctx) { return restyle_selection(ctx, target, change); });
}

CommandResult<JsonValue> toggle_style_flag(Engine& engine, const JsonValue& args, bool (*get)(const model::Style&),
                                           void (*set)(model::Style&, bool)) {
  bool value = false;
  if (std::optional<bool> on = arg_bool(args, "on")) {
    value = *on;
  } else {
    YXO_CMD_ASSIGN_OR_RETURN(const model::Style current, style_at_active_cell(engine));
    // The value is settled once, before any restyling, so a mixed selection ends up uniform: with
    // a bold active cell and no `on`, every target cell loses bold.
    value = !get(current);
  }
  YXO_CMD_TRY(apply_style_change(engine, args, [&](model::Style& s) { set(s, value); }));
  JsonValue out = JsonValue::object();
  out.set("on", value);
  return out;
}

CommandResult<model::Style> style_at_active_cell(const Engine& engine) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  const core::CellRef at = doc->selection.active;
  return doc->workbook->styles.get(sheet->style_at(at.row, at.col));
}

JsonValue args_with_key(const JsonValue& args, std::string_view key, JsonValue value) {
  JsonValue out = args.is_object() ? args : JsonValue::object();
  out.set(std::string(key), std::move(value));
  return out;
}

JsonValue merge_json_patch(JsonValue base, const JsonValue& patch) {
  // An explicit stack: patches may nest as deep as their reader allows.
  std::vector<std::pair<JsonValue*, const JsonValue*>> work{{&base, &patch}};
  // Example: base {"a":{"x":1},"b":2} with patch {"a":{"y":3},"b":null} gives
  // {"a":{"x":1,"y":3},"b":null}. A null in the patch overwrites the value; it does not remove the
  // key.
  while (!work.empty()) {
    auto [slot, part] = work.back();
    work.pop_back();
    if (!slot->is_object() || !part->is_object()) {
      *slot = *part;
      continue;
    }
    std::vector<JsonValue*> slots = slots_for(*slot, *part);
    const auto& members = part->members();
    // Pushed last to first, so the members are popped in patch order.
    for (std::size_t i = members.size(); i-- > 0;) work.emplace_back(slots[i], &members[i].second);
  }
  return base;
}

std::optional<model::Color> parse_color_arg(const JsonValue* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_string()) {
    const std::string& text = value->as_string();
    // "none" yields the automatic colour, whereas an empty result means the argument could not be
    // read.
    if (core::equals_ascii_ci(text, "auto") || core::equals_ascii_ci(text, "automatic") ||
        core::equals_ascii_ci(text, "none")) {
      return model::Color::automatic();
    }
    return model::parse_hex_color(text);
  }
  if (!value->is_object()) return std::nullopt;
  const JsonValue* theme = value->find("theme");
  if (theme == nullptr || !theme->is_number()) return std::nullopt;
  const double index = theme->as_number().as_f64();
  // Written as a negated comparison so that NaN is refused along with negatives; 2.5 fails the
  // floor test.
  if (!(index >= 0) || index != std::floor(index)) return std::nullopt;
  double tint = 0.0;
  if (const JsonValue* t = value->find("tint"); t != nullptr && t->is_number()) tint = t->as_number().as_f64();
  // NaN would pass through clamp unchanged and has no defined conversion to an integer.
  if (std::isnan(tint)) tint = 0.0;
  tint = std::clamp(tint, -1.0, 1.0);
  // Indexes above 11 become 11 before the narrowing cast, so 300 cannot overflow the byte. Tint is
  // stored in thousandths, cut toward zero: 0.25 becomes 250, and 3 is first clamped to 1, giving
  // 1000.
  return model::Color::theme(static_cast<std::uint8_t>(std::min(index, 11.0)),
                             static_cast<std::int16_t>(std::trunc(tint * 1000.0)));
}

}  // namespace tabloom::engine
