// The local data query editor's body.
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/general_number.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/desktop_theme.h"
#include "gui/state/internal/window_state.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/local_queries/internal/state.h"
#include "gui/internal/ui_state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/short_body_above_buttons.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/shell/internal/widgets.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// A text row, its field at `column` and 320 points wide, or as wide as the
// window leaves it there: an edit (of at most 1024 bytes) drops the last
// answer.
void query_text_row(DialogState& d, float column, const char* key, const char* label, std::string& value) {
  ui::field_label(ui::tr(label));
  ImGui::SameLine(column);
  std::string text = value;
  const std::string id = std::string("##") + key;
  const float width = std::min(320 * ImGui::GetIO().FontGlobalScale, ImGui::GetContentRegionAvail().x);
  if (edit_text(id.c_str(), text, width) && text.size() <= 1024) {
    value = std::move(text);
    d.result.reset();
  }
}

void query_text_row(DialogState& d, float column, const char* key, const char* label,
                    std::optional<std::string>& value) {
  std::string text = value.value_or("");
  query_text_row(d, column, key, label, text);
  if (text != value.value_or("")) value = std::move(text);
}

// A choice: its stored value and what the list shows for it.
using QueryChoice = std::pair<std::string, ui::ShownText>;

// A choice row: the value chosen, the first option while none is. The box
// is wide enough for the longest label, and 200 points at least, where the
// window leaves it that much.
std::string query_choice_row(const char* key, std::string current, const std::vector<QueryChoice>& options) {
  if (current.empty() && !options.empty()) current = options.front().first;
  std::optional<std::size_t> chosen;
  std::vector<ui::ShownText> labels;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i].first == current) chosen = i;
    labels.push_back(options[i].second);
  }
  const ui::ShownText shown = chosen ? options[*chosen].second : ui::as_is(std::string(current), ui::AsIs::Name);
  ImGui::SetNextItemWidth(
      std::min(combo_width_for(labels, 200 * ImGui::GetIO().FontGlobalScale), ImGui::GetContentRegionAvail().x));
  ComboList list(std::string("query.") + key, shown, options.size(), chosen);
  for (std::size_t i = 0; list && i < options.size(); ++i) {
    if (list.row(i, options[i].second, options[i].first)) current = options[i].first;
  }
  return current;
}

// The editor's own choices, drawn in the interface language.
std::vector<QueryChoice> query_option_choices(std::string_view key) {
  std::vector<QueryChoice> out;
  for (const QueryOption& o : query_options(key)) out.emplace_back(std::string(o.value), ui::tr(o.label));
  return out;
}

// A preview value as the grid shows it: a text unchanged, a number in the
// General format (900, not 900.0), empty for nothing, anything else as JSON.
std::string query_preview_text(const JsonValue& v) {
  if (v.is_number()) return core::format_general_number(v.as_number().as_f64());
  return value_as_text(&v);
}

// The preview box's height in pixels: 150 points, or from the dialog's
// first step of giving way to a short window on, no taller than what it
// held in the last frame (`content`, negative when unknown) and `room`,
// never less than two rows: the box scrolls its own rows.
float query_preview_height(const DialogFrame& f, float room, float content) {
  float natural = 150 * ImGui::GetIO().FontGlobalScale;
  if (f.dialog.fields_fit.step == 0) return natural;
  if (content > 0) natural = std::min(natural, content);
  const float least = std::min(natural, 2 * ImGui::GetFrameHeightWithSpacing());
  return std::clamp(room, least, natural);
}

// What Preview answered. Under the buttons while the query's rows stand in
// the window; once they scroll in a part of their own (a short window),
// at the end of that part, so that the rows keep the part's whole height
// to be edited in: the box is then no taller than the part shows at once
// with its line above, and a new answer is scrolled into sight.
void query_result_view(const DialogFrame& f, bool in_scrolled_rows) {
  const DialogState& d = f.dialog;
  if (!d.result) return;
  const JsonValue& r = *d.result;
  const JsonValue* headers = r.is_object() ? r.find("headers") : nullptr;
  const JsonValue* rows = r.is_object() ? r.find("rows") : nullptr;
  if (headers == nullptr || rows == nullptr || !headers->is_array() || !rows->is_array()) {
    ui::label(ui::tr(query_answer_key(r)));
    return;
  }
  const JsonValue* total = r.find("totalRows");
  ui::label(ui::tr_args("{totalRows} {totalRows|result row|result rows}; preview shows up to 100",
                        {{"totalRows", total != nullptr ? core::json::to_string(*total) : std::string("null")}}));
  const ImGuiStyle& style = ImGui::GetStyle();
  // The spacing under the box, and a pixel, spared so that rounding does
  // not make the window scroll; in the scrolled part, the line above the
  // box shows with it.
  const float room = in_scrolled_rows
                         ? ImGui::GetWindowHeight() - ImGui::GetItemRectSize().y - style.ItemSpacing.y - 1.0f
                         : dialog_window_max_height(f.display, 0.0f) - ImGui::GetCursorPosY() - style.WindowPadding.y -
                               style.ItemSpacing.y - 1.0f;
  const int columns = std::max<int>(1, static_cast<int>(headers->items().size()));
  ImGuiStorage& kept = *ImGui::GetStateStorage();
  const ImGuiID content_key = ImGui::GetID("query_preview.content");
  const ImGuiID shown_key = ImGui::GetID("query_preview.shown");
  const ImGuiID since_key = ImGui::GetID("query_preview.since");
  float content = kept.GetFloat(content_key, -1.0f);
  if (ImGui::BeginChild("query_preview", ImVec2(0, query_preview_height(f, room, content)), true,
                        ImGuiWindowFlags_HorizontalScrollbar)) {
    if (ImGui::BeginTable("query_preview_grid", std::min(columns, 64), ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders)) {
      ImGui::TableNextRow();
      for (int c = 0; c < std::min(columns, 64); ++c) {
        ImGui::TableSetColumnIndex(c);
        const JsonValue* h = c < static_cast<int>(headers->items().size()) ? &headers->items()[static_cast<std::size_t>(c)] : nullptr;
        strong_text(ui::as_is(h != nullptr && h->is_string() ? h->as_string() : std::string(), ui::AsIs::CellContent));
      }
      for (const JsonValue& row : rows->items()) {
        if (!row.is_array()) continue;
        ImGui::TableNextRow();
        for (std::size_t c = 0; c < row.items().size() && c < 64; ++c) {
          ImGui::TableSetColumnIndex(static_cast<int>(c));
          ui::label(ui::as_is(query_preview_text(row.items()[c]), ui::AsIs::CellContent));
        }
      }
      ImGui::EndTable();
    }
    // How tall the box would be to hold its rows whole: the table, the
    // padding under it, and the scroll bar across when it has one.
    content = ImGui::GetCursorPosY() - style.ItemSpacing.y + style.WindowPadding.y +
              (ImGui::GetScrollMaxX() > 0 ? style.ScrollbarSize : 0.0f);
  }
  ImGui::EndChild();
  kept.SetFloat(content_key, content);
  // The box for the control channel, which tells whether it ends in sight,
  // while some of it is in sight.
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  if (ImGui::IsRectVisible(a, b)) note_dialog_control("###query_preview", a.x, a.y, b.x - a.x, b.y - a.y);
  // A new answer in the scrolled part is brought into sight for the first
  // frames it is drawn in (while the part grows to hold it).
  const int frame = ImGui::GetFrameCount();
  const int last = kept.GetInt(shown_key, -2);
  const int since = last == frame - 1 ? kept.GetInt(since_key, frame) : frame;
  kept.SetInt(shown_key, frame);
  kept.SetInt(since_key, since);
  if (in_scrolled_rows && frame - since < 3) ImGui::SetScrollHereY(1.0f);
}

}  // namespace

void draw_local_queries_dialog(DialogFrame& f) {
  DialogState& d = f.dialog;
  LocalQueriesDialog* found = local_queries_of(d);
  if (found == nullptr) return;
  LocalQueriesDialog& q = *found;
  // In a short window the query's rows, and what Preview answers, scroll
  // above the buttons that preview, save, refresh and delete it.
  ShortBodyPart rows(f, "query_rows");
  const bool scrolled = rows.begin_scrolled();
  ui::label_wrapped(ui::tr("Clean and reshape workbook data without changing the source cells."), 0.0f);
  ui::label(ui::tr("Saved queries:"));
  const std::vector<std::string> names = saved_query_names(f.ctx);
  for (std::size_t i = 0; i < names.size(); ++i) {
    same_line_if_button_fits(ui::as_is(names[i], ui::AsIs::Name));
    if (ui::button(ui::as_is(names[i], ui::AsIs::Name), "saved." + std::to_string(i)))
      load_saved_query(f.ctx, d, names[i]);
  }
  // The fields start past the widest label, at every interface size.
  const float column = label_column_width(
      {ui::tr("Query name"), ui::tr("Source sheet"), ui::tr("Source range, including headers"), ui::tr("Output sheet"),
       ui::tr("Output starts at"), ui::tr("Column names, separated by commas"), ui::tr("Column name"),
       ui::tr("New column name"), ui::tr("Match value"), ui::tr("Replacement text")},
      240);
  query_text_row(d, column, "name", "Query name", q.name);
  std::vector<QueryChoice> sheets;
  if (const engine::Document* doc = f.ctx.engine.active_document()) {
    for (const auto& sheet : doc->workbook->sheets)
      sheets.emplace_back(sheet->name, ui::as_is(std::string(sheet->name), ui::AsIs::Name));
  }
  ui::field_label(ui::tr("Source sheet"));
  ImGui::SameLine(column);
  q.source_sheet = query_choice_row("sourceSheet", q.source_sheet, sheets);
  query_text_row(d, column, "range", "Source range, including headers", q.range);
  ui::field_label(ui::tr("Output sheet"));
  ImGui::SameLine(column);
  q.destination_sheet = query_choice_row("destinationSheet", q.destination_sheet, sheets);
  query_text_row(d, column, "at", "Output starts at", q.at);
  ImGui::Separator();
  const std::vector<JsonValue> steps = q.steps;
  std::optional<std::size_t> remove;
  // The steps' list is 95 points high; in a short window no taller than
  // its steps were in the last frame, a row's height at least, so that the
  // rows around it keep the room.
  ImGuiStorage& kept = *ImGui::GetStateStorage();
  const ImGuiID steps_key = ImGui::GetID("query_steps.content");
  float steps_height = 95 * ImGui::GetIO().FontGlobalScale;
  if (const float held = kept.GetFloat(steps_key, -1.0f); d.fields_fit.step > 0 && held > 0) {
    const float least = ImGui::GetFrameHeightWithSpacing() + 2 * ImGui::GetStyle().WindowPadding.y;
    steps_height = std::clamp(held, std::min(least, steps_height), steps_height);
  }
  if (ImGui::BeginChild("query_steps", ImVec2(0, steps_height), true)) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // The operation in the interface language, the user's column names as they are.
      const QueryStepWords words = query_step_words(i, steps[i]);
      ui::field_label(ui::tr_args(words.key, words.values));
      ImGui::SameLine();
      if (ui::small_button(ui::tr("Remove"), "remove." + std::to_string(i))) remove = i;
    }
    // How tall the list would be to hold its steps whole.
    const ImGuiStyle& style = ImGui::GetStyle();
    kept.SetFloat(steps_key, ImGui::GetCursorPosY() - style.ItemSpacing.y + style.WindowPadding.y);
  }
  ImGui::EndChild();
  if (remove) remove_query_step(d, *remove);
  const auto choice = [](const char* key, std::optional<std::string>& value) {
    value = query_choice_row(key, value.value_or(""), query_option_choices(key));
  };
  choice("operation", q.operation);
  const std::string op = *q.operation;
  if (op == "select" || op == "trim" || op == "distinct") {
    query_text_row(d, column, "columns", "Column names, separated by commas", q.columns);
  } else if (op != "removeBlankRows") {
    query_text_row(d, column, "column", "Column name", q.column);
  }
  if (op == "rename") query_text_row(d, column, "renameTo", "New column name", q.rename_to);
  if (op == "sort") choice("direction", q.direction);
  if (op == "filter" || op == "replace") {
    if (op == "filter") choice("comparison", q.comparison);
    query_text_row(d, column, "matchValue", "Match value", q.match_value);
    choice("valueType", q.value_type);
    if (op == "replace") query_text_row(d, column, "replacement", "Replacement text", q.replacement);
  }
  ImGui::BeginDisabled(q.steps.size() >= kMaxQuerySteps);
  if (ui::button(ui::tr("Add step"))) (void)add_query_step(d);
  ImGui::EndDisabled();
  if (scrolled) query_result_view(f, true);
  rows.end();
  // The buttons wrap where the window is too narrow for their words.
  if (ui::button(ui::tr("Preview"))) (void)query_preview(f.ctx.commands, d);
  same_line_if_button_fits(ui::tr("Save query"));
  if (ui::button(ui::tr("Save query"))) (void)query_save(f.ctx.commands, d);
  same_line_if_button_fits(ui::tr("Refresh saved"));
  if (ui::button(ui::tr("Refresh saved"))) (void)query_refresh(f.ctx.commands, d);
  same_line_if_button_fits(ui::tr("Delete saved"));
  if (ui::button(ui::tr("Delete saved"))) (void)query_delete(f.ctx.commands, d);
  ui::item_tooltip(ui::tr("Keeps output cells"));
  if (const std::optional<std::string> question = query_replace_question(d)) {
    ui::label_wrapped(ui::tr_args("The output of {name} would overwrite existing cells. Replace them?",
                                  {{"name", q.name}}),
                      0.0f);
    if (ui::button(ui::tr("Replace"), "query.replace")) (void)query_refresh_replace(f.ctx.commands, d);
    ImGui::SameLine();
    if (ui::button(ui::tr("Cancel"), "query.cancelReplace")) q.ask_replace.reset();
  }
  if (const std::string error = q.error.value_or(""); !error.empty()) {
    alert_text(Palette::of(effective_dark(f.ctx.ui_state, f.display)), ui::tr_if_key(error, ui::AsIs::Message));
  }
  if (!scrolled) query_result_view(f, false);
}

}  // namespace tabloom::gui
