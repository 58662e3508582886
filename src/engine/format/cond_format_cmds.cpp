// The conditional-format commands: home.conditionalFormat adds a rule first
// in priority over the selected ranges, home.clearRules removes rules from
// ranges or from the sheet, home.manageRules lists, deletes and reorders
// them. None of them changes a sheet whose protection forbids formatting.
#include <algorithm>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/typed_input.h"
#include "engine/cmd/internal/insert_handlers.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/format/internal/style_pipeline.h"
#include "engine/internal/args.h"
#include "engine/structure/internal/ref_sites.h"
#include "formula/adjust.h"
#include "model/cond_format.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;

namespace {

// Adds, clears, lists and reorders the entries of a sheet's cond_formats. A rule arrives as JSON
// and read_rule turns it into a typed CfRule, with rule_style supplying its formatting. The
// commands that change something resolve their targets and check protection first, then fetch the
// sheet again for writing inside run_edit. A new rule goes to the front with priority 1, and
// managing rules renumbers them by position, so list order and priority go together.
constexpr std::string_view kCfCommandId = "home.conditionalFormat";
constexpr const char kCfProtected[] = "The cell or chart you're trying to change is on a protected sheet.";

// Null means either that the value is not an object or that the key is absent, so callers need no
// type test of their own. The pointer refers into the JSON passed in and lives no longer than it
// does.
const JsonValue* cf_member(const JsonValue& v, std::string_view key) {
  return v.is_object() ? v.find(key) : nullptr;
}

model::Style preset_style(std::string_view name) {
  model::Style s;
  auto fill = [&](std::uint32_t rgb) { s.fill = model::Fill::solid(model::Color::from_rgb_value(rgb)); };
  auto font = [&](std::uint32_t rgb) { s.font.color = model::Color::from_rgb_value(rgb); };
  if (name == "redText") {
    font(0x9C0006);
  } else if (name == "yellowFill" || name == "yellowFillDarkYellowText") {
    fill(0xFFEB9C);
    font(0x9C5700);
  } else if (name == "greenFill" || name == "greenFillDarkGreenText") {
    fill(0xC6EFCE);
    font(0x006100);
  } else if (name == "lightRedFill") {
    fill(0xFFC7CE);
  } else if (name == "redBorder") {
    const model::BorderLine line{model::BorderStyle::Thin, model::Color::from_rgb_value(0xC00000)};
    s.borders.left = s.borders.right = s.borders.top = s.borders.bottom = line;
  } else {
    // Any other name ends here, including lightRedFillDarkRedText, the default passed by
    // rule_style. An unknown preset is therefore not an error.
    fill(0xFFC7CE);
    font(0x9C0006);
  }
  return s;
}

CommandResult<model::Style> rule_style(const JsonValue& rule) {
  const JsonValue* style = cf_member(rule, "style");
  // A style object takes precedence over a preset, which is read only when no such object is
  // given.
  if (style == nullptr || !style->is_object())
    return preset_style(arg_str(rule, "preset").value_or("lightRedFillDarkRedText"));
  core::json::Writer w;
  // The given style may be partial. A default style is written out as JSON, the given members are
  // merged over it and the result is read back, so members left out keep their default values.
  model::Style{}.write_json(w);
  core::Result<JsonValue> base = core::json::parse(w.str());
  if (!base.ok()) return CommandError::invalid_params(kCfCommandId, base.error());
  JsonValue merged = std::move(base).value();
  merged = merge_json_patch(std::move(merged), *style);
  const std::string text = core::json::to_string(merged);
  core::json::TextSource src(text);
  core::Result<model::Style> read = model::Style::read_json(src);
  if (!read.ok()) return CommandError::invalid_params(kCfCommandId, read.error());
  return std::move(read).value();
}

// A cellIs operand as formula text: numbers and "=" texts as written, other
// texts as quoted literals.
std::string operand_text(const JsonValue* v) {
  std::string text;
  // A missing or null operand becomes an empty text, which leaves this function as a pair of
  // quotes, the formula literal for an empty string.
  if (v == nullptr || v->is_null()) {
    text = "";
  } else if (v->is_bool()) {
    text = v->as_bool() ? "TRUE" : "FALSE";
  } else if (v->is_string()) {
    text = v->as_string();
  } else {
    text = core::json::to_string(*v);
  }
  // Leading equals signs are stripped because the rule stores the bare expression: =A1+1 becomes
  // A1+1, and a text of nothing but equals signs becomes empty.
  if (text.starts_with('='))
    return text.substr(text.find_first_not_of('=') == std::string::npos ? text.size()
                                                                        : text.find_first_not_of('='));
  if (v != nullptr && v->is_number()) return text;
  // A string that reads as a number stays unquoted, so the JSON string 12 and the JSON number 12
  // give the same operand.
  if (!text.empty() && core::parse_numeric_text_default(text)) return text;
  std::string quoted = "\"";
  for (char c : text) {
    quoted += c;
    // Formula text escapes a quote by doubling it, so 5" pipe becomes "5"" pipe".
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

// The fallback applies when the end is missing or is not an object. Within an object, a missing or
// unknown type is treated as num, and a missing value as 0.
model::CfValueKind bar_end(const JsonValue* v, model::CfValueKind fallback) {
  if (v == nullptr || !v->is_object()) return fallback;
  const std::string type = arg_str(*v, "type").value_or("num");
  const double value = arg_f64(*v, "value").value_or(0.0);
  if (type == "min") return model::CfValueKind::min();
  if (type == "max") return model::CfValueKind::max();
  if (type == "percent") return model::CfValueKind::percent(value);
  if (type == "percentile") return model::CfValueKind::percentile(value);
  if (type == "formula") return model::CfValueKind::from_formula(arg_str(*v, "value").value_or(""));
  return model::CfValueKind::num(value);
}

// Several operators have a short and a long name, such as less and lessThan. The match is
// case-sensitive, and an unknown name gives nullopt, which read_rule turns into an error.
std::optional<model::CfOperator> operator_named(std::string_view op) {
  using enum model::CfOperator;
  const std::pair<std::string_view, model::CfOperator> names[] = {{"between", Between},
                                                                  {"notBetween", NotBetween},
                                                                  {"equal", Equal},
                                                                  {"notEqual", NotEqual},
                                                                  {"greater", Greater},
                                                                  {"greaterThan", Greater},
                                                                  {"less", Less},
                                                                  {"lessThan", Less},
                                                                  {"greaterOrEqual", GreaterOrEqual},
                                                                  {"greaterThanOrEqual", GreaterOrEqual},
                                                                  {"lessOrEqual", LessOrEqual},
                                                                  {"lessThanOrEqual", LessOrEqual}};
  for (const auto& [name, value] : names) {
    if (name == op) return value;
  }
  return std::nullopt;
}

CommandResult<model::CfRule> read_rule(const JsonValue& rule) {
  // The style is read before the type is examined, so an invalid style fails the command even for
  // color scales, data bars and icon sets, which do not use it.
  YXO_CMD_ASSIGN_OR_RETURN(model::Style style, rule_style(rule));
  const std::string type = arg_str(rule, "type").value_or("cellIs");
  const std::string text = arg_str(rule, "text").value_or("");
  namespace cf = model::cf;
  if (type == "cellIs") {
    const std::string op = arg_str(rule, "operator").value_or("greater");
    const std::optional<model::CfOperator> parsed = operator_named(op);
    if (!parsed) return CommandError::invalid_params(kCfCommandId, "unknown operator `" + op + "`");
    // The second operand stays unset when value2 is absent, which differs from an operand holding
    // an empty text.
    std::optional<std::string> b;
    if (const JsonValue* v2 = cf_member(rule, "value2")) b = operand_text(v2);
    return model::CfRule(cf::CellIs{*parsed, operand_text(cf_member(rule, "value")), b, style});
  }
  if (type == "expression") {
    std::string f = arg_str(rule, "formula").value_or("");
    // find_first_not_of gives npos when nothing but equals signs remains, and min caps that at the
    // size, so such a text is emptied; ==A1>5 becomes A1>5.
    f.erase(0, std::min(f.find_first_not_of('='), f.size()));
    return model::CfRule(cf::Expression{f, style});
  }
  if (type == "containsText") return model::CfRule(cf::ContainsText{text, style});
  if (type == "notContainsText") return model::CfRule(cf::NotContainsText{text, style});
  if (type == "beginsWith") return model::CfRule(cf::BeginsWith{text, style});
  if (type == "endsWith") return model::CfRule(cf::EndsWith{text, style});
  if (type == "blanks") return model::CfRule(cf::Blanks{style});
  if (type == "noBlanks") return model::CfRule(cf::NoBlanks{style});
  if (type == "errors") return model::CfRule(cf::Errors{style});
  if (type == "noErrors") return model::CfRule(cf::NoErrors{style});
  if (type == "duplicate") return model::CfRule(cf::Duplicate{style});
  if (type == "unique") return model::CfRule(cf::Unique{style});
  if (type == "top10") {
    // Without options this is the top 10 items, counted and not taken as a percentage.
    return model::CfRule(cf::Top10{arg_bool(rule, "bottom").value_or(false),
                                   arg_bool(rule, "percent").value_or(false),
                                   arg_u32(rule, "rank").value_or(10), style});
  }
  if (type == "aboveAverage")
    return model::CfRule(cf::AboveAverage{arg_bool(rule, "below").value_or(false), false, 0, style});
  if (type == "timePeriod")
    return model::CfRule(cf::TimePeriod{arg_str(rule, "period").value_or("today"), style});
  if (type == "colorScale") {
    std::vector<model::Color> colors;
    const JsonValue* list = cf_member(rule, "colors");
    if (list != nullptr && list->is_array()) {
      for (const JsonValue& item : list->items()) {
        // Entries that do not parse as a color are dropped, and the number left decides the scale:
        // three entries with one unreadable give a two-color scale.
        if (std::optional<model::Color> c = parse_color_arg(&item)) colors.push_back(*c);
      }
    } else {
      colors = {model::Color::from_rgb_value(0xF8696B), model::Color::from_rgb_value(0xFFEB84),
                model::Color::from_rgb_value(0x63BE7B)};
    }
    cf::ColorScale scale;
    // Guards the index, since the three-stop branch also runs for fewer than two colors; a stop
    // without a color becomes automatic. Colors after the third are not used.
    auto at = [&](std::size_t i) { return i < colors.size() ? colors[i] : model::Color::automatic(); };
    if (colors.size() == 2) {
      scale.stops = {{model::CfValueKind::min(), at(0)}, {model::CfValueKind::max(), at(1)}};
    } else {
      scale.stops = {{model::CfValueKind::min(), at(0)},
                     {model::CfValueKind::percentile(50), at(1)},
                     {model::CfValueKind::max(), at(2)}};
    }
    return model::CfRule(scale);
  }
  if (type == "dataBar") {
    cf::DataBar bar;
    bar.min = bar_end(cf_member(rule, "min"), model::CfValueKind::min());
    bar.max = bar_end(cf_member(rule, "max"), model::CfValueKind::max());
    const JsonValue* color = cf_member(rule, "color");
    // A color that cannot be parsed gets the same default as a missing one.
    bar.color = (color != nullptr ? parse_color_arg(color) : std::nullopt)
                    .value_or(model::Color::from_rgb_value(0x638EC6));
    bar.gradient = arg_bool(rule, "gradient").value_or(true);
    return model::CfRule(bar);
  }
  if (type == "iconSet") {
    cf::IconSet icons;
    icons.set = arg_str(rule, "set").value_or("3TrafficLights1");
    icons.reverse = arg_bool(rule, "reverse").value_or(false);
    return model::CfRule(icons);
  }
  return CommandError::invalid_params(kCfCommandId, "unknown rule type `" + type + "`");
}

// Formatting rules are refused where the sheet's protection forbids formatting.
CommandStatus check_formatting_allowed(const Engine& engine, std::uint64_t sheet) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* s = doc->workbook->sheet(sheet);
  // Formatting is refused only when protection is present and does not permit it. A sheet that is
  // not found passes here and is left to the lookup inside the edit.
  if (s != nullptr && s->protection && !s->protection->format_cells)
    return CommandError::failed(kCfProtected);
  return CommandOk{};
}

// Finds the start cell that comes first by row, then by column, which clear_rules_command takes as
// the origin of the rule's relative references. For B5:B9 and D2:D3 it is D2, because the row
// decides first. No ranges give nullopt.
std::optional<CellRef> cf_rule_anchor(const std::vector<RangeRef>& ranges) {
  std::optional<CellRef> out;
  for (const RangeRef& r : ranges) {
    if (!out || r.start.row < out->row || (r.start.row == out->row && r.start.col < out->col)) out = r.start;
  }
  return out;
}

}  // namespace

CommandResult<JsonValue> conditional_format_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<RangeRef> ranges, resolve_selection(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  const JsonValue* rule = cf_member(params, "rule");
  // Without a rule the command only asks the host to open the dialog and changes nothing. The
  // ranges and the sheet are resolved before this, so a bad reference fails and no dialog opens.
  if (rule == nullptr) {
    engine.push_host_request(HostRequest::open_dialog("newFormattingRule", JsonValue::object()));
    return ok_null();
  }
  YXO_CMD_ASSIGN_OR_RETURN(model::CfRule parsed, read_rule(*rule));
  YXO_CMD_TRY(check_formatting_allowed(engine, sheet_index));
  std::size_t count = 0;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    for (model::CondFormat& f : sheet->cond_formats) {
      // Existing rules move down one place to free priority 1: priorities 1 and 2 become 2 and 3.
      // The limit stops the largest value from wrapping to 0, which would put that rule ahead of
      // the new one.
      if (f.priority < UINT32_MAX) ++f.priority;
    }
    model::CondFormat format;
    format.ranges = ranges;
    format.rule = parsed;
    format.priority = 1;
    sheet->cond_formats.insert(sheet->cond_formats.begin(), std::move(format));
    // Taken inside the edit, where the sheet pointer is at hand, and read after run_edit has
    // succeeded.
    count = sheet->cond_formats.size();
    return ok_null();
  }));
  JsonValue out = JsonValue::object();
  out.set_ordered("rules", static_cast<std::uint64_t>(count));
  return out;
}

CommandResult<JsonValue> clear_rules_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<RangeRef> targets, resolve_selection(engine, params));
  // `sheet` true means the whole sheet; a sheet reference picks the sheet.
  JsonValue sheet_params = params;
  const std::optional<bool> whole_given = arg_bool(params, "sheet");
  const bool whole = whole_given.value_or(false);
  // The same parameter can be a boolean or a sheet reference. A boolean is blanked in the copy so
  // that resolve_sheet is not handed true or false as a reference.
  if (whole_given && sheet_params.is_object()) sheet_params.set("sheet", JsonValue());
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, sheet_params));
  YXO_CMD_TRY(check_formatting_allowed(engine, sheet_index));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    if (whole) {
      sheet->cond_formats.clear();
      return ok_null();
    }
    for (model::CondFormat& f : sheet->cond_formats) {
      const std::optional<CellRef> before = cf_rule_anchor(f.ranges);
      // A range is dropped as a whole as soon as one target touches it: clearing B2 removes A1:C10
      // from the rule, while the rule's other ranges stay.
      std::erase_if(f.ranges, [&](const RangeRef& r) {
        return std::any_of(targets.begin(), targets.end(),
                           [&](const RangeRef& t) { return t.intersects(r); });
      });
      const std::optional<CellRef> after = cf_rule_anchor(f.ranges);
      // Relative references are read from the anchor, so they must move with it. If D2:D3 goes and
      // B5:B9 remains, the anchor moves from D2 to B5, the shift is 3 rows and -2 columns, and a
      // reference to D2 becomes B5. Signed 64-bit arithmetic allows the negative shift.
      if (before && after && *before != *after) {
        const std::int64_t dr = std::int64_t{after->row} - before->row;
        const std::int64_t dc = std::int64_t{after->col} - before->col;
        auto rewrite = [&](const formula::Expr& tree, const RefSite&) -> std::optional<formula::Expr> {
          return formula::offset_relative_refs(tree.clone_tree(), dr, dc);
        };
        rewrite_rule_formulas(f, sheet->name, rewrite);
      }
    }
    // Rules left without ranges go last, after the formulas are adjusted. Priorities are not
    // renumbered here; the gaps do not alter the order of the remaining rules.
    std::erase_if(sheet->cond_formats, [](const model::CondFormat& f) { return f.ranges.empty(); });
    return ok_null();
  });
}

CommandResult<JsonValue> manage_rules_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  // The presence of one of these keys selects the editing path, whatever its value. Listing skips
  // the protection check, since it changes nothing.
  const bool edits =
      cf_member(params, "delete") || cf_member(params, "moveUp") || cf_member(params, "moveDown");
  if (!edits) {
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    const model::Sheet* sheet = doc->workbook->sheet(sheet_index);
    if (sheet == nullptr) return CommandError::failed("no such sheet");
    JsonValue rules = JsonValue::array();
    // Rules are listed in stored order, so an entry's position, counted from 0, is the index that
    // delete, moveUp and moveDown expect.
    for (const model::CondFormat& f : sheet->cond_formats) {
      JsonValue ranges = JsonValue::array();
      for (const RangeRef& r : f.ranges) ranges.push_back(r.to_a1());
      JsonValue entry = JsonValue::object();
      entry.set_ordered("ranges", std::move(ranges));
      entry.set_ordered("rule", f.rule.to_json_value());
      rules.push_back(std::move(entry));
    }
    JsonValue out = JsonValue::object();
    out.set_ordered("rules", std::move(rules));
    return out;
  }
  YXO_CMD_TRY(check_formatting_allowed(engine, sheet_index));
  const std::optional<std::uint32_t> del = arg_u32(params, "delete");
  const std::optional<std::uint32_t> up = arg_u32(params, "moveUp");
  const std::optional<std::uint32_t> down = arg_u32(params, "moveDown");
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    std::vector<model::CondFormat>& list = sheet->cond_formats;
    // The three steps run in this order, so the move indexes refer to the list after the deletion.
    // With A, B, C, D, delete 0 and moveUp 2 give B, C, D and then B, D, C. An index out of range
    // is ignored.
    if (del && *del < list.size()) list.erase(list.begin() + *del);
    if (up && *up > 0 && *up < list.size()) std::swap(list[*up], list[*up - 1]);
    // Widening before adding 1 keeps the largest 32-bit index from wrapping to 0 and passing the
    // bounds test.
    if (down && std::uint64_t{*down} + 1 < list.size()) std::swap(list[*down], list[*down + 1]);
    // Swapping entries carries their old priorities along, so all are rewritten from the positions
    // as 1, 2, 3 and so on. This also closes gaps left by clearing rules.
    for (std::size_t p = 0; p < list.size(); ++p) list[p].priority = static_cast<std::uint32_t>(p + 1);
    return ok_null();
  });
}

}  // namespace tabloom::engine
