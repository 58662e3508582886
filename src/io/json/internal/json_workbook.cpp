// The JSON workbook form as a codec: the strict model reader with the
// repair of damaged array values, and the writer.
#include "io/json/internal/json_workbook.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "model/sheet.h"

namespace tabloom::io {

namespace {

using core::Value;
using core::json::JsonValue;

// A value is damaged when it is a malformed array, or holds one (or the
// marker text standing for one) at any depth.
bool is_damaged(const Value& value, std::string_view marker) {
  if (!value.is_array()) return !marker.empty() && value.is_text() && value.text_value() == marker;
  if (!value.is_well_formed()) return true;
  if (marker.empty()) return false;
  std::vector<const core::Array*> stack{value.as_array()};
  while (!stack.empty()) {
    const core::Array* a = stack.back();
    stack.pop_back();
    // The stored cells and, for a lazy array, the one value of all others.
    for (const Value& v : a->stored()) {
      if (v.is_text() && v.text_value() == marker) return true;
      if (v.is_array()) stack.push_back(v.as_array());
    }
    if (a->is_lazy() && a->fill().is_text() && a->fill().text_value() == marker) return true;
  }
  return false;
}

std::vector<std::string> repair_arrays(model::Workbook& workbook, std::string_view marker) {
  std::uint64_t count = 0;
  std::optional<std::pair<std::size_t, core::CellRef>> first;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    std::vector<core::CellRef> damaged;
    for (const auto& [pos, cell] : workbook.sheet(i)->cells.iter()) {
      if (is_damaged(cell.value(), marker)) damaged.push_back(pos);
    }
    if (damaged.empty()) continue;
    if (!first) first.emplace(i, damaged.front());
    count += damaged.size();
    model::Sheet* sheet = workbook.sheet_mut(i);
    for (const core::CellRef& pos : damaged) {
      if (std::optional<model::CellMut> cell = sheet->cells.get_mut(pos.row, pos.col)) cell->set_value(Value());
    }
  }
  if (count == 0) return {};
  return {"A damaged array value was dropped from " + std::to_string(count) + " cell(s); first at sheet " +
          std::to_string(first->first + 1) + "!" + first->second.to_a1() + ". Formula cells will recalculate."};
}

// The JSON form of an array value {"t": "Array", "v": {rows, cols, data}}
// whose shape is broken.
bool is_damaged_array_form(const JsonValue& v) {
  if (!v.is_object()) return false;
  const JsonValue* tag = v.find("t");
  const JsonValue* content = v.find("v");
  if (tag == nullptr || !tag->is_string() || tag->as_string() != "Array" || content == nullptr) return false;
  const JsonValue* rows = content->is_object() ? content->find("rows") : nullptr;
  const JsonValue* cols = content->is_object() ? content->find("cols") : nullptr;
  const JsonValue* data = content->is_object() ? content->find("data") : nullptr;
  if (content->is_array() && content->items().size() == 3) {
    rows = &content->items()[0];
    cols = &content->items()[1];
    data = &content->items()[2];
  }
  if (rows == nullptr || cols == nullptr || data == nullptr || !data->is_array()) return false;
  auto count = [](const JsonValue* n) -> std::optional<std::uint64_t> {
    if (!n->is_number() || n->as_number().kind != core::json::Number::Kind::U64) return std::nullopt;
    return n->as_number().u;
  };
  const std::optional<std::uint64_t> r = count(rows);
  const std::optional<std::uint64_t> c = count(cols);
  if (!r || !c) return false;
  std::uint64_t product = 0;
  return *r == 0 || *c == 0 || __builtin_mul_overflow(*r, *c, &product) || product != data->items().size();
}

// The strict reader refuses a file holding a malformed array value. To
// repair such a file, every malformed array value of the JSON text is
// replaced by a marker text no cell of the file holds, and the text is read
// again; the cells holding the marker are then repaired like damaged arrays.
std::optional<std::pair<model::Workbook, std::string>> read_with_marked_arrays(std::string_view bytes) {
  core::Result<JsonValue> tree = core::json::parse(bytes);
  if (!tree.ok()) return std::nullopt;
  std::string core_text;
  for (int n = 0;; ++n) {
    core_text = "yxo-damaged-array-" + std::to_string(n);
    if (bytes.find(core_text) == std::string_view::npos) break;
  }
  const std::string marker = "\x01" + core_text + "\x01";
  bool marked = false;
  std::vector<JsonValue*> stack{&tree.value()};
  while (!stack.empty()) {
    JsonValue* v = stack.back();
    stack.pop_back();
    if (is_damaged_array_form(*v)) {
      JsonValue replacement = JsonValue::object();
      replacement.set("t", JsonValue("Text"));
      replacement.set("v", JsonValue(marker));
      *v = std::move(replacement);
      marked = true;
    } else if (v->is_object()) {
      for (auto& member : v->members()) stack.push_back(&member.second);
    } else if (v->is_array()) {
      for (JsonValue& item : v->items()) stack.push_back(&item);
    }
  }
  if (!marked) return std::nullopt;
  const std::string text = core::json::to_string(tree.value());
  core::Result<model::Workbook> wb =
      core::json::read_document(text, [](core::json::Source& src) { return model::Workbook::read_json(src); });
  if (!wb.ok()) return std::nullopt;
  return std::make_pair(std::move(wb).value(), marker);
}

// The steps after a read: the style index, the repair of damaged arrays
// (cells holding `marker` among them), and the sheet shown.
ImportedWorkbook finish_json_open(model::Workbook workbook, std::string_view marker) {
  ImportedWorkbook opened{std::move(workbook), {}};
  model::Workbook& wb = opened.workbook;
  wb.styles.rebuild_index();
  opened.warnings = repair_arrays(wb, marker);
  if (wb.sheets.empty()) {
    opened.workbook = model::Workbook();
    return opened;
  }
  // Every command reads the active sheet; an index past the last sheet
  // would leave none, so the first sheet is shown instead.
  if (wb.active_sheet >= wb.sheets.size()) wb.active_sheet = 0;
  return opened;
}

}  // namespace

core::Result<ImportedWorkbook> read_json_workbook(std::string_view bytes) {
  core::Result<model::Workbook> parsed =
      core::json::read_document(bytes, [](core::json::Source& src) { return model::Workbook::read_json(src); });
  std::string marker;
  if (!parsed.ok()) {
    std::optional<std::pair<model::Workbook, std::string>> marked = read_with_marked_arrays(bytes);
    if (!marked) return core::make_error("not a YXO Sheets JSON workbook: " + parsed.error());
    parsed = std::move(marked->first);
    marker = std::move(marked->second);
  }
  return finish_json_open(std::move(parsed).value(), marker);
}

core::Result<ImportedWorkbook> read_json_workbook_streamed(core::json::ChunkReader& text) {
  core::Result<model::Workbook> parsed =
      core::json::read_document(text, [](core::json::Source& src) { return model::Workbook::read_json(src); });
  if (!parsed.ok()) return core::make_error("not a YXO Sheets JSON workbook: " + parsed.error());
  return finish_json_open(std::move(parsed).value(), {});
}

std::vector<std::string> repair_damaged_arrays(model::Workbook& workbook) { return repair_arrays(workbook, {}); }

core::Result<std::string> write_json_workbook(const model::Workbook& workbook) { return workbook.to_json_bytes(); }

core::Status write_json_workbook_to(const model::Workbook& workbook, core::json::Sink& sink) {
  if (!workbook.write_json_to(sink)) return core::make_error("the workbook's JSON text could not be written");
  return core::ok_status();
}

}  // namespace tabloom::io
