// The rules list and its edits.
#include "gui/dialogs/rules_manager/internal/state.h"

#include <memory>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/i18n/translate.h"
#include "gui/internal/app_commands.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_model.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "model/cond_format.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// A rule's JSON form as one line: its kind, then its members' values in
// order (its format left out), nested objects flattened, nulls and empty
// texts left out.
void describe(const JsonValue& v, std::string& out) {
  if (v.is_object()) {
    for (const JsonValue::Member& m : v.members()) {
      // Formatting members are skipped at every depth, since the recursion passes through here for
      // each nested object.
      if (m.first == "style" || m.first == "dxf") continue;
      // An object whose one member holds another object is taken as a kind with its body, so the
      // key is written out. {"K":{"p":1,"q":"x"}} gives "K 1 x": "K" is named, while "p" and "q"
      // contribute just their values.
      if (v.members().size() == 1 && m.second.is_object()) out += (out.empty() ? "" : " ") + m.first;
      describe(m.second, out);
    }
    return;
  }
  if (v.is_array()) {
    for (const JsonValue& item : v.items()) describe(item, out);
    return;
  }
  // Returning before the separator is added keeps skipped values from leaving double spaces.
  if (v.is_null() || (v.is_string() && v.as_string().empty())) return;
  if (!out.empty()) out += " ";
  // Texts go in bare; passing them through `to_string` would put JSON quotes around them.
  out += v.is_string() ? v.as_string() : core::json::to_string(v);
}

// The words double as the keys that `rule_text` passes to `translate`, so changing one here also
// changes which translation is looked up. An operator not in the table comes back unchanged.
std::string_view operator_words(std::string_view op) {
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"Between", "between"},      {"NotBetween", "not between"},
      {"Equal", "equal to"},       {"NotEqual", "not equal to"},
      {"Greater", "greater than"}, {"Less", "less than"},
      {"GreaterOrEqual", "greater than or equal to"}, {"LessOrEqual", "less than or equal to"}};
  for (const auto& [name, words] : kWords) {
    if (name == op) return words;
  }
  return op;
}

// A missing or non-boolean member reads as false, which makes a rule without flags a plain "Top"
// one counted in items.
bool flag_of(const JsonValue& body, std::string_view key) {
  const JsonValue* v = body.find(key);
  return v != nullptr && v->is_bool() && v->as_bool();
}

// "Top 10 items", "Bottom 5 %": the rank and which end, in `language`.
std::string top10_text(const JsonValue& body, i18n::Language language) {
  const JsonValue* rank = body.find("rank");
  // A missing or non-numeric rank is shown as 10.
  const std::string n = rank != nullptr && rank->is_number() ? core::json::to_string(*rank) : std::string("10");
  const bool bottom = flag_of(body, "bottom"), percent = flag_of(body, "percent");
  // Each combination is a whole sentence, so a translation can order its words freely. Rank 5 with
  // `percent` set and `bottom` not gives "Top 5 %" in English.
  const std::string_view key = bottom ? (percent ? "Bottom {rank} %" : "Bottom {rank} {rank|item|items}")
                                      : (percent ? "Top {rank} %" : "Top {rank} {rank|item|items}");
  return i18n::translate_with_args(language, key, {{"rank", n}});
}

// "Cell value greater than 100", "Cell value between 1 and 9", "Top 10
// items"; other kinds by their name and values.
std::string rule_text(const JsonValue& rule, i18n::Language language) {
  // A kind is recognised by the rule being an object with exactly one member of that name. A
  // "Top10" whose body is not an object fails this test and is flattened by `describe` at the end.
  if (rule.is_object() && rule.members().size() == 1 && rule.members()[0].first == "Top10" &&
      rule.members()[0].second.is_object()) {
    return top10_text(rule.members()[0].second, language);
  }
  if (rule.is_object() && rule.members().size() == 1 && rule.members()[0].first == "CellIs") {
    const JsonValue& body = rule.members()[0].second;
    const JsonValue* op = body.find("op");
    const JsonValue* a = body.find("a");
    const JsonValue* b = body.find("b");
    const std::string words =
        op != nullptr && op->is_string() ? std::string(i18n::translate(language, operator_words(op->as_string()))) : "";
    const std::string first = a != nullptr && a->is_string() ? a->as_string() : "";
    // The presence of a text in "b" picks the two-value sentence, not the operator. With op
    // "NotBetween", a "2" and b "8" the English line reads "Cell value not between 2 and 8".
    if (b != nullptr && b->is_string()) {
      return i18n::translate_with_args(language, "Cell value {operator} {value} and {other}",
                                       {{"operator", words}, {"value", first}, {"other", b->as_string()}});
    }
    return i18n::translate_with_args(language, "Cell value {operator} {value}", {{"operator", words}, {"value", first}});
  }
  std::string out;
  describe(rule, out);
  return out;
}

}  // namespace

// Line i describes `cond_formats[i]`, in the sheet's order and with no rule skipped, so a line's
// position is also the rule's index. Without a document or active sheet the list is empty.
std::vector<RuleLine> rule_lines(const engine::Engine& engine, i18n::Language language) {
  std::vector<RuleLine> lines;
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return lines;
  for (std::size_t i = 0; i < sheet->cond_formats.size(); ++i) {
    const model::CondFormat& f = sheet->cond_formats[i];
    const std::string rule = rule_text(f.rule.to_json_value(), language);
    std::string ranges;
    for (const core::RangeRef& r : f.ranges) ranges += (ranges.empty() ? "" : ",") + r.to_a1();
    // The number shown starts at 1 while the index starts at 0: the line "3." is the rule at index
    // 2.
    lines.push_back({i18n::translate_with_args(language, "{n}. {rule}  applies to {ranges}",
                                               {{"n", std::to_string(i + 1)}, {"rule", rule}, {"ranges", ranges}})});
  }
  return lines;
}

// The edit's name becomes the key and the index its value: "moveUp" on the third rule sends
// {"moveUp":2}. The index is not checked against the rules here.
void edit_rule(AppCommands& commands, std::string_view edit, std::size_t index) {
  JsonValue p = JsonValue::object();
  p.set(std::string(edit), static_cast<std::uint64_t>(index));
  commands.execute_and_report("home.manageRules", std::move(p));
}

core::Status open_rules_manager(const DialogContext& ctx, const ViewRow& row, const JsonValue&) {
  // The rules are read from the workbook each frame.
  ctx.dialog = DialogState::custom(row.id, row.title, JsonValue::object());
  // Set after the assignment above, which replaces the whole dialog state and with it any earlier
  // model.
  ctx.dialog->model = std::make_unique<ValuelessDialog>();
  return core::ok_status();
}

}  // namespace tabloom::gui
