// Select Data's opening and its changes.
#include "gui/dialogs/select_data/internal/state.h"

#include <memory>
#include <utility>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/user_messages.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "model/chart.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// A series name as the legend shows it: a quoted literal without its
// quotes, a reference to one cell as that cell's text.
std::string series_name(const model::Workbook& wb, const std::optional<std::string>& name) {
  // An unnamed series gives an empty text, which series_caption later replaces with a numbered
  // one.
  if (!name) return {};
  std::string n = *name;
  if (!n.empty() && n.front() == '=') n.erase(0, 1);
  // The length check keeps a single quote character from counting as both the opening and the
  // closing quote.
  if (n.size() >= 2 && n.front() == '"' && n.back() == '"') return n.substr(1, n.size() - 2);
  // The last "!" is the separator, since a quoted sheet name may contain one itself. Without any
  // there is no sheet to look in, and the text is shown as it is.
  const std::size_t bang = n.rfind('!');
  if (bang == std::string::npos) return n;
  std::string sheet_name = n.substr(0, bang);
  if (sheet_name.size() >= 2 && sheet_name.front() == '\'' && sheet_name.back() == '\'') {
    std::string unquoted;
    // Drops the outer quotes and turns each doubled quote into one: 'Year''s end' becomes Year's
    // end. Stopping before the last character also keeps the i + 1 lookup in range.
    for (std::size_t i = 1; i + 1 < sheet_name.size(); ++i) {
      if (sheet_name[i] == '\'' && sheet_name[i + 1] == '\'') ++i;
      unquoted.push_back(sheet_name[i]);
    }
    sheet_name = std::move(unquoted);
  }
  const std::optional<core::CellRef> cell = core::CellRef::parse_a1(std::string_view(n).substr(bang + 1));
  // What does not parse as a cell, or names a sheet the workbook lacks, is shown as the reference
  // text without its "=".
  if (!cell) return n;
  for (const auto& sheet : wb.sheets) {
    if (sheet->name == sheet_name) return sheet->value_at(cell->row, cell->col).to_text();
  }
  return n;
}

}  // namespace

core::Status open_select_data(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  const JsonValue* id = params.is_object() ? params.find("chart") : nullptr;
  const engine::Document* doc = ctx.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const model::Chart* chart = nullptr;
  if (id != nullptr && id->is_number() && sheet != nullptr) {
    const double want = id->as_number().as_f64();
    for (const model::Chart& c : sheet->charts) {
      if (static_cast<double>(c.id) == want) chart = &c;
    }
  }
  if (chart == nullptr) {
    ctx.messages.message_box = MessageBox{"Select Data", "Select a chart first."};
    // Success, although no dialog opens: the message box has already told the user why.
    return core::ok_status();
  }
  SelectDataDialog select;
  select.chart = chart->id;
  select.range = chart->source ? "=" + *chart->source : std::string();
  select.range0 = select.range;
  // The first series' categories stand for the whole chart; without them the field starts empty.
  if (!chart->series.empty() && chart->series.front().categories)
    select.categories = "=" + *chart->series.front().categories;
  select.categories0 = select.categories;
  // One name per series in chart order, empty ones included, so an index into `names` is also the
  // series' index in the chart.
  for (const model::Series& s : chart->series) select.names.push_back(series_name(*doc->workbook, s.name));
  select.show_hidden_data = chart->show_hidden_data;
  select.show_hidden_data0 = chart->show_hidden_data;
  ctx.dialog = DialogState::custom(row.id, row.title, JsonValue::object());
  ctx.dialog->model = std::make_unique<SelectDataDialog>(std::move(select));
  return core::ok_status();
}

// An index past the end gets a numbered caption as well, instead of failing.
std::string series_caption(const SelectDataDialog& d, std::size_t index) {
  const std::string name = index < d.names.size() ? d.names[index] : std::string();
  return name.empty() ? "Series" + std::to_string(index + 1) : name;
}

std::optional<JsonValue> select_data_changes(const SelectDataDialog& d) {
  JsonValue p = JsonValue::object();
  p.set("chart", d.chart);
  const bool range_changed = d.range != d.range0;
  // The command reads plain range texts; the "=" is the dialog's.
  auto bare = [](std::string t) { return !t.empty() && t.front() == '=' ? t.substr(1) : t; };
  // A new range takes precedence over removals, whose indexes refer to the series the chart had at
  // opening.
  if (range_changed) {
    p.set("range", bare(d.range));
  } else if (!d.remove.empty()) {
    p.set("removeSeries", dialog_json::to_json(d.remove));
  }
  // Unchanged categories go along with a new range: if only the range is edited and the labels
  // read "=Sheet1!A2:A5", both are sent, each without its "=". Clearing the field sends an empty
  // text.
  if (d.categories != d.categories0 || (range_changed && !d.categories.empty())) p.set("categories", bare(d.categories));
  if (d.show_hidden_data != d.show_hidden_data0) p.set("showHiddenData", d.show_hidden_data);
  // `chart` is set in any case, so a single member means that nothing changed.
  if (p.members().size() == 1) return std::nullopt;
  return p;
}

}  // namespace tabloom::gui
