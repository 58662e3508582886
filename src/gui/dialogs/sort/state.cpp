// The Sort dialog's levels and OK.
#include "gui/dialogs/sort/internal/state.h"

#include "core/addr.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/selection.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Works out which columns a sort may use, holds the dialog's levels, and builds the command that
// sorts. Opening fills a SortDialog from the parameters and, when they give no levels, starts the
// one level on the first column sort_columns finds. The dialog state then owns that model, and
// later calls reach it through the typed lookup. On OK each level is copied, normalised and
// written as JSON into the keys of one `data.sort` call, so loosely read levels are put right at
// that point.
SortLevel level_on(std::string column) {
  SortLevel level;
  level.column = std::move(column);
  return level;
}

// The range `data.sort` works on when the dialog sends the one it holds, or
// none: the table at the active cell (without its totals row), the region
// around a single active cell, else the selection within the used range.
std::optional<core::RangeRef> sort_range(const engine::Document& doc, const model::Sheet& sheet,
                                         std::string_view given) {
  if (!given.empty()) {
    // The cut is after the last "!", so "Sheet1!B2:D9" is parsed as "B2:D9", and a "!" inside a
    // sheet name does not end up in the cell part.
    if (const std::size_t bang = given.rfind('!'); bang != std::string_view::npos) given.remove_prefix(bang + 1);
    return core::RangeRef::parse_a1(given);
  }
  const core::CellRef active = doc.selection.active;
  if (const model::Table* table = sheet.table_at(active.row, active.col)) {
    // The range starts at the table's own first row, not at the data's, because sort_columns reads
    // the headers from the top row. Only the end comes from the data range.
    if (const std::optional<core::RangeRef> data = table->data_range()) return core::RangeRef{table->range.start, data->end};
    return table->range;
  }
  const core::RangeRef primary = doc.selection.primary_range();
  if (primary.is_single_cell()) return engine::current_region(sheet, active.row, active.col);
  // On a sheet with nothing used, the active cell alone is the range. A selection that lies wholly
  // outside the used cells has no intersection and is taken as it is.
  const std::optional<core::RangeRef> used = sheet.used_range();
  if (!used) return core::RangeRef::from_cell(active);
  return primary.intersection(*used).value_or(primary);
}

}  // namespace

std::vector<SortColumn> sort_columns(const engine::Engine& engine, const SortDialog& d) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return {};
  const std::optional<core::RangeRef> range = sort_range(*doc, *sheet, d.range.value_or(""));
  // The order check comes before the subtraction, which would wrap round on unsigned columns. The
  // difference is one less than the count: A to IV differs by 255 and lists 256 columns, while A
  // to IW differs by 256 and gives none.
  if (!range || range->end.col < range->start.col ||
      range->end.col - range->start.col >= kMaxSortColumnsListed) {
    return {};
  }
  std::vector<SortColumn> out;
  for (std::uint32_t col = range->start.col; col <= range->end.col; ++col) {
    // The header text is read from the range's top row whether or not the dialog's `header` is
    // set.
    out.push_back(SortColumn{core::column_letters(col), model::display_text(*doc->workbook, *sheet, range->start.row, col)});
  }
  return out;
}

core::Status open_sort_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  SortDialog sort;
  bool given_levels = false;
  if (params.is_object()) {
    for (const char* key : {"header", "levels", "range"}) {
      const JsonValue* v = params.find(key);
      if (v == nullptr) continue;
      // A value the model refuses ends the opening here, before ctx.dialog is assigned, so
      // whatever dialog was there stays as it was.
      if (core::Status set = sort.set(key, *v); !set.ok()) return set;
      given_levels = given_levels || std::string_view(key) == "levels";
    }
  }
  // The first level starts on the range's first column, not on a column the
  // sort would refuse as outside its range.
  if (!given_levels) {
    // This has to follow the loop above, since sort_columns reads the `range` set there. When no
    // columns come back, the default level on "A" stays.
    if (const std::vector<SortColumn> columns = sort_columns(ctx.engine, sort); !columns.empty()) {
      sort.levels = {level_on(columns.front().letters)};
    }
  }
  ctx.dialog = DialogState::custom(row.id, row.title, JsonValue::object());
  ctx.dialog->model = std::make_unique<SortDialog>(std::move(sort));
  return core::ok_status();
}

SortDialog* sort_dialog_of(DialogState& dialog) { return dialog.typed<SortDialog>(); }

JsonValue to_json(const SortLevel& level) {
  JsonValue out = JsonValue::object();
  out.set("column", level.column);
  out.set("by", level.by);
  // The member is left out when there is no list, which from_json reads back as none.
  if (level.custom_list) out.set("customList", static_cast<std::uint64_t>(*level.custom_list));
  out.set("order", level.order);
  return out;
}

bool from_json(const JsonValue& json, SortLevel& level) {
  if (!json.is_object()) return false;
  // Reading into a fresh level means a missing member gets its default, not what `level` held
  // before. A non-object leaves `level` untouched.
  SortLevel read;
  if (const JsonValue* column = json.find("column"); column != nullptr && column->is_string()) read.column = column->as_string();
  if (const JsonValue* by = json.find("by"); by != nullptr && by->is_string()) read.by = by->as_string();
  if (const JsonValue* list = json.find("customList"); list != nullptr && list->is_number()) {
    const double n = list->as_number().as_f64();
    // The bounds are tested before the cast, because converting a double that does not fit in a
    // long is undefined. 3 is kept; 2.5 becomes 2, differs and is dropped; 0 fails the lower
    // bound.
    if (n >= 1 && n <= 1e9 && n == static_cast<double>(static_cast<long>(n))) read.custom_list = static_cast<std::size_t>(n);
  }
  if (const JsonValue* order = json.find("order"); order != nullptr && order->is_string()) read.order = order->as_string();
  level = std::move(read);
  return true;
}

const std::vector<SortChoice>& sort_by_choices() {
  static const std::vector<SortChoice> choices = {
      {"values", "Cell Values"}, {"cellColor", "Cell Color"}, {"fontColor", "Font Color"}};
  return choices;
}

// An unknown basis falls through to "Cell Values". The labels must match those in sort_by_choices,
// because normalise_sort_level goes from one to the other.
std::string_view sort_by_label(std::string_view by) {
  if (by == "cellColor") return "Cell Color";
  if (by == "fontColor") return "Font Color";
  return "Cell Values";
}

std::vector<CustomListChoice> custom_list_choices(const std::vector<std::vector<std::string>>& lists) {
  std::vector<CustomListChoice> out = {{std::nullopt, "Cell Values", {}}};
  for (std::size_t i = 0; i < lists.size(); ++i) {
    std::string hover;
    for (const std::string& entry : lists[i]) hover += (hover.empty() ? "" : ", ") + entry;
    // The first list, with entries "Mon" and "Tue", becomes list 1, label "Custom List 1", hover
    // "Mon, Tue".
    out.push_back({i + 1, "Custom List " + std::to_string(i + 1), std::move(hover)});
  }
  return out;
}

void normalise_sort_level(SortLevel& level, std::size_t custom_list_count) {
  if (level.column.empty()) level.column = "A";
  for (char& c : level.column) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // The basis goes to its label and back to a value, which turns an unknown one into "values":
  // "size" gives "Cell Values", then "values", while "cellColor" comes back unchanged.
  const std::string_view basis = sort_by_label(level.by);
  std::string by_value = "values";
  for (const SortChoice& c : sort_by_choices()) {
    if (c.label == basis) by_value = c.value;
  }
  level.by = std::move(by_value);
  // This relies on `by` being settled just above. With two saved lists, 2 is kept and 3 is
  // dropped.
  if (level.custom_list && (level.by != "values" || *level.custom_list > custom_list_count)) level.custom_list.reset();
  if (level.order != "desc") level.order = "asc";
}

void add_sort_level(SortDialog& d) { d.levels.push_back(level_on("B")); }

bool delete_sort_level(SortDialog& d, std::size_t index) {
  if (d.levels.size() <= 1 || index >= d.levels.size()) return false;
  d.levels.erase(d.levels.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

core::Result<JsonValue> sort_ok(const DialogContext& ctx, DialogState& d) {
  const SortDialog* sort = d.typed<SortDialog>();
  if (sort == nullptr) return core::make_error("the Sort dialog is not open");
  JsonValue keys = JsonValue::array();
  // Each level is taken by value, so normalising changes what is sent and not what the dialog
  // holds.
  for (SortLevel level : sort->levels) {
    normalise_sort_level(level, ctx.engine.prefs.custom_lists.size());
    keys.push_back(to_json(level));
  }
  JsonValue p = JsonValue::object();
  p.set("header", sort->header);
  p.set("keys", std::move(keys));
  // An empty range is left out like a missing one, in step with sort_range, which treats both as
  // not given.
  if (sort->range && !sort->range->empty()) p.set("range", *sort->range);
  return run_tool_command(ctx, d, "data.sort", std::move(p));
}

core::Result<JsonValue> confirm_sort_dialog(const DialogContext& ctx) { return confirm_tool_dialog(ctx, sort_ok); }

}  // namespace tabloom::gui
