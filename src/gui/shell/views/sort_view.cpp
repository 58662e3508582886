// The Sort dialog's body: one row per level.
#include <imgui.h>

#include <algorithm>

#include "engine/engine.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/form/form.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/sort/internal/state.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/view_bodies.h"
#include "gui/shell/internal/widgets.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// What the column box shows for a column of a list with headers: its
// header's text, or "Column B" for an empty header cell.
ui::ShownText header_caption(const SortColumn& c) {
  if (c.header.empty()) return ui::tr_args("Column {column}", {{"column", c.letters}});
  return ui::as_is(c.header, ui::AsIs::CellContent);
}

// The level's column: with headers, a list of the range's columns by their
// header texts; otherwise a box for the column's letters.
void sort_column_box(SortLevel& level, const std::vector<SortColumn>& headers, std::size_t list_count) {
  const std::string column = level.column;
  if (headers.empty()) {
    std::string typed = column;
    if (edit_text("##column", typed, 50 * ImGui::GetIO().FontGlobalScale)) {
      level.column = typed;
      normalise_sort_level(level, list_count);
    }
    return;
  }
  std::optional<std::size_t> chosen;
  for (std::size_t c = 0; c < headers.size(); ++c) {
    if (headers[c].letters == column) chosen = c;
  }
  std::vector<ui::ShownText> captions;
  for (const SortColumn& h : headers) captions.push_back(header_caption(h));
  ImGui::SetNextItemWidth(combo_width_for(captions, 140 * ImGui::GetIO().FontGlobalScale));
  const ui::ShownText preview = chosen ? header_caption(headers[*chosen]) : ui::as_is(column, ui::AsIs::Reference);
  ComboList list("column", preview, headers.size(), chosen);
  for (std::size_t c = 0; list && c < headers.size(); ++c) {
    if (list.row(c, header_caption(headers[c]), headers[c].letters)) level.column = headers[c].letters;
  }
}

void sort_level_row(std::size_t i, SortLevel& level, const std::vector<std::vector<std::string>>& lists,
                    const std::vector<SortColumn>& headers, std::optional<std::size_t>& pending_delete) {
  ImGui::PushID(static_cast<int>(i));
  normalise_sort_level(level, lists.size());
  // The caption sits on the boxes' text line, not at their top edge.
  ImGui::AlignTextToFramePadding();
  ui::label(ui::tr(i == 0 ? "Sort by" : "Then by"));
  // The boxes line up after the wider of the two captions in this language.
  const float captions = std::max(ui::text_width(ui::tr("Sort by")), ui::text_width(ui::tr("Then by")));
  const float boxes_x = std::max(70.0f * ImGui::GetIO().FontGlobalScale,
                                 ImGui::GetStyle().WindowPadding.x + captions + ImGui::GetStyle().ItemSpacing.x);
  ImGui::SameLine(boxes_x);
  sort_column_box(level, headers, lists.size());
  ImGui::SameLine();
  const std::string by = level.by;
  {
    const std::vector<SortChoice>& all = sort_by_choices();
    std::vector<ui::ShownText> labels;
    for (const SortChoice& c : all) labels.push_back(ui::tr(c.label));
    ImGui::SetNextItemWidth(combo_width_for(labels, 100 * ImGui::GetIO().FontGlobalScale));
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].value == by) chosen = i;
    ComboList list("by", ui::tr(std::string(sort_by_label(by))), all.size(), chosen);
    for (std::size_t i = 0; list && i < all.size(); ++i) {
      if (list.row(i, labels[i], all[i].value)) level.by = all[i].value;
    }
  }
  normalise_sort_level(level, lists.size());
  if (level.by == "values") {
    ImGui::SameLine();
    const std::vector<CustomListChoice> choices = custom_list_choices(lists);
    const std::size_t chosen = level.custom_list.value_or(0);
    // List 0 is the cells' own values in their own order: named for that,
    // not "Cell Values" again, which the basis box beside it already shows.
    const auto caption = [](std::size_t n) {
      return n == 0 ? ui::tr("No Custom List") : ui::tr_args("Custom List {n}", {{"n", std::to_string(n)}});
    };
    std::vector<ui::ShownText> labels;
    for (const CustomListChoice& c : choices) labels.push_back(caption(c.list.value_or(0)));
    ImGui::SetNextItemWidth(combo_width_for(labels, 110 * ImGui::GetIO().FontGlobalScale));
    const ui::ShownText preview = caption(chosen);
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i < choices.size(); ++i)
      if (choices[i].list.value_or(0) == chosen) at = i;
    ComboList combo("sort_custom_list", preview, choices.size(), at);
    for (std::size_t i = 0; combo && i < choices.size(); ++i) {
      const CustomListChoice& c = choices[i];
      if (combo.row(i, labels[i], c.label)) level.custom_list = c.list;
      if (!c.hover.empty()) ui::item_tooltip(ui::as_is(c.hover, ui::AsIs::CellContent));
    }
  }
  // The order's choices go on to the next line where a language's words do
  // not fit, lined up under the level's boxes.
  const auto beside = [&](const ui::ShownText& text, bool box) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float w = box ? ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ui::text_width(text)
                        : ui::text_width(text) + 2 * style.FramePadding.x;
    ImGui::SameLine();
    if (ImGui::GetCursorPosX() + w > ImGui::GetWindowContentRegionMax().x) {
      ImGui::NewLine();
      ImGui::SetCursorPosX(boxes_x);
    }
  };
  beside(ui::tr("A to Z"), true);
  const bool desc = level.order == "desc";
  if (ui::radio_button(ui::tr("A to Z"), !desc, "asc")) level.order = "asc";
  beside(ui::tr("Z to A"), true);
  if (ui::radio_button(ui::tr("Z to A"), desc, "desc")) level.order = "desc";
  beside(ui::tr("Delete"), false);
  if (ui::small_button(ui::tr("Delete"), "delete")) pending_delete = i;
  ImGui::PopID();
}

}  // namespace

void draw_sort_dialog(DialogFrame& f) {
  DialogState& d = f.dialog;
  SortDialog* sort = sort_dialog_of(d);
  if (sort == nullptr) return;
  ui::checkbox(ui::tr("My list has headers"), &sort->header);
  std::optional<std::size_t> pending_delete;
  const std::vector<std::vector<std::string>>& lists = f.ctx.engine.prefs.custom_lists;
  // The columns by their headers, while the list has a header row that says something.
  std::vector<SortColumn> headers = sort->header ? sort_columns(f.ctx.engine, *sort) : std::vector<SortColumn>{};
  if (std::none_of(headers.begin(), headers.end(), [](const SortColumn& c) { return !c.header.empty(); })) headers.clear();
  for (std::size_t i = 0; i < sort->levels.size(); ++i) sort_level_row(i, sort->levels[i], lists, headers, pending_delete);
  if (pending_delete) (void)delete_sort_level(*sort, *pending_delete);
  if (ui::button(ui::tr("+ Add Level"))) add_sort_level(*sort);
  bool ok = false;
  dialog_ok_cancel_row(f, ok, f.outcome.keep_open);
  if (ok && sort_ok(f.ctx, d).ok()) f.outcome.keep_open = false;
}

}  // namespace tabloom::gui
