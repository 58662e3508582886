// The JSON descriptions of the inspection commands: cell values, sheets,
// tables, charts with their error bars and trend lines, defined names and
// in-cell pictures.
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "calc/eval.h"
#include "core/json.h"
#include "core/unicode.h"
#include "core/value.h"
#include "engine/inspect.h"
#include "model/chart.h"
#include "model/features.h"
#include "model/names.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::Value;
using core::json::JsonValue;

namespace {

// Converts everything except arrays, which value_to_json handles before calling this; an array
// that did arrive here would become null.
JsonValue scalar_to_json(const Value& value) {
  switch (value.kind()) {
    case core::ValueKind::Number: {
      const double x = value.number_value();
      // JSON has no notation for NaN or infinity, so such numbers become null.
      return std::isfinite(x) ? JsonValue(x) : JsonValue();
    }
    case core::ValueKind::Text:
      return JsonValue(value.text_value());
    case core::ValueKind::Bool:
      return JsonValue(value.bool_value());
    case core::ValueKind::Error: {
      // Errors are wrapped in an object so that a client can tell them from a text cell with the
      // same characters.
      JsonValue out = JsonValue::object();
      out.set_ordered("error", core::as_str(value.error_value()));
      return out;
    }
    case core::ValueKind::Empty:
    case core::ValueKind::Array:
      break;
  }
  return JsonValue();
}

// A 32-bit float as the shortest decimal that reads back as that float.
JsonValue float_json(float x) {
  // Widening the float directly would expose its rounding: 0.1f as a double prints as
  // 0.10000000149011612. Going through the shortest text "0.1" gives the double 0.1 instead.
  if (!std::isfinite(x)) return JsonValue();
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  double d = 0.0;
  // to_chars writes no terminating zero, so r.ptr is the only valid end of the text.
  std::from_chars(buf, r.ptr, d);
  return JsonValue(d);
}

// A number as the amount texts write it: shortest form, ".0" on whole numbers.
std::string amount_number(double x) {
  // Non-finite values are spelled out here, before format_f64 is reached, because the result goes
  // into a text and need not be a JSON number.
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  return core::json::format_f64(x);
}

// Some("text") with quotes and backslashes escaped, or None.
std::string optional_text(const std::optional<std::string>& text) {
  // The wrapper keeps a missing text apart from one that reads "None", which comes out as
  // Some("None"). The text a"b becomes Some("a\"b").
  if (!text) return "None";
  std::string out = "Some(\"";
  for (char c : *text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += "\")";
  return out;
}

// Builds the text from the type tag and only the fields that belong to it: value for the first
// three, plus and minus for Custom, nothing for StdErr. A fixed amount of 5 gives "Fixed(5.0)"; a
// custom one with only a plus range gives "Custom { plus: Some("A1:A3"), minus: None }".
std::string amount_text(const model::ErrorAmount& amount) {
  using Type = model::ErrorAmount::Type;
  switch (amount.type) {
    case Type::Fixed:
      return "Fixed(" + amount_number(amount.value) + ")";
    case Type::Percentage:
      return "Percentage(" + amount_number(amount.value) + ")";
    case Type::StdDev:
      return "StdDev(" + amount_number(amount.value) + ")";
    case Type::StdErr:
      return "StdErr";
    case Type::Custom:
      return "Custom { plus: " + optional_text(amount.plus) + ", minus: " + optional_text(amount.minus) + " }";
  }
  // Reached only if the type holds a value outside the listed cases.
  return "StdErr";
}

// Only two kinds carry a parameter: order is read for Polynomial and period for MovingAverage, so
// an order of 3 gives "Polynomial(3)". The other kinds ignore both fields.
std::string trendline_text(const model::TrendlineKind& kind) {
  using Type = model::TrendlineKind::Type;
  switch (kind.type) {
    case Type::Linear:
      return "Linear";
    case Type::Exponential:
      return "Exponential";
    case Type::Logarithmic:
      return "Logarithmic";
    case Type::Power:
      return "Power";
    case Type::Polynomial:
      return "Polynomial(" + std::to_string(kind.order) + ")";
    case Type::MovingAverage:
      return "MovingAverage(" + std::to_string(kind.period) + ")";
  }
  return "Linear";
}

JsonValue optional_range(const std::optional<core::RangeRef>& range) {
  return range ? JsonValue(range->to_a1()) : JsonValue();
}

}  // namespace

// An array becomes a list of rows, even when it has a single row. A 1 by 3 array holding 1, a
// nested 2 by 1 array of 5 and 6, and 3 gives [[1,[[5],[6]],3]].
JsonValue value_to_json(const Value& value) {
  if (!value.is_array()) return scalar_to_json(value);
  // A result is written out cell by cell, as a spill would write it, and
  // under the same bound: past it the result is the error a spill shows,
  // never a smaller array.
  if (value.array_value().cell_count() > calc::kMaxRangeReadCells) {
    return scalar_to_json(Value::error(core::CellError::Num));
  }
  // Nested arrays are filled from a work list: each slot is sized before any
  // of its elements is converted, so the slots never move.
  JsonValue root;
  // Each entry pairs a source array, borrowed from the value, with the slot in root that will
  // receive it. The work list replaces recursion, so deep nesting does not use up the call stack.
  std::vector<std::pair<const core::Array*, JsonValue*>> pending{{&value.array_value(), &root}};
  while (!pending.empty()) {
    // The pair is copied out before pop_back, since a reference to it would dangle. The last entry
    // is taken first, which does not affect the output because each entry fills its own slot.
    auto [array, slot] = pending.back();
    pending.pop_back();
    *slot = JsonValue::array();
    std::vector<JsonValue>& rows = slot->items();
    rows.resize(array->rows());
    for (std::size_t r = 0; r < array->rows(); ++r) {
      rows[r] = JsonValue::array();
      std::vector<JsonValue>& row = rows[r].items();
      row.resize(array->cols());
      for (std::size_t c = 0; c < array->cols(); ++c) {
        const Value* element = array->get(r, c);
        // The slot keeps its default from resize, so a missing element appears as null.
        if (element == nullptr) continue;
        // The bound applies to each nested array on its own. One that is too large becomes an
        // error in its slot, and the rest of the outer array is still written.
        if (element->is_array() && element->array_value().cell_count() > calc::kMaxRangeReadCells) {
          row[c] = scalar_to_json(Value::error(core::CellError::Num));
        } else if (element->is_array()) {
          // The slot stays null until the work list reaches it. Its address holds because neither
          // rows nor row is resized again.
          pending.emplace_back(&element->array_value(), &row[c]);
        } else {
          row[c] = scalar_to_json(*element);
        }
      }
    }
  }
  return root;
}

JsonValue describe_table(const model::Table& table) {
  JsonValue columns = JsonValue::array();
  for (const model::TableColumn& column : table.columns) columns.push_back(column.name);
  JsonValue out = JsonValue::object();
  out.set_ordered("columns", std::move(columns));
  out.set_ordered("name", table.name);
  out.set_ordered("range", table.range.to_a1());
  out.set_ordered("style", table.style);
  out.set_ordered("totals", table.totals_row);
  return out;
}

// The series argument is the zero-based position of the owning series in the chart. It links the
// entry back to its series, since describe_chart puts the bars of all series in one list.
JsonValue describe_error_bars(std::size_t series, const model::ErrorBars& bars) {
  JsonValue out = JsonValue::object();
  out.set_ordered("amount", amount_text(bars.amount));
  out.set_ordered("dash", bars.dash ? JsonValue(model::variant_name(*bars.dash)) : JsonValue());
  out.set_ordered("direction", model::variant_name(bars.direction));
  out.set_ordered("display", model::variant_name(bars.sides));
  // The model stores the negative flag, so the value is inverted here.
  out.set_ordered("endCap", !bars.no_end_cap);
  out.set_ordered("series", static_cast<std::uint64_t>(series));
  // The width is a float, hence float_json: 1.2f is reported as 1.2.
  out.set_ordered("width", bars.width ? float_json(*bars.width) : JsonValue());
  return out;
}

// Flattens the error bars and trend lines of all series into two lists, in series order. If series
// 0 has one set of bars and series 1 has two, their "series" entries read 0, 1, 1. Trend lines are
// plain texts and carry no such index.
JsonValue describe_chart(const model::Chart& chart) {
  JsonValue error_bars = JsonValue::array();
  JsonValue trendlines = JsonValue::array();
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    for (const model::ErrorBars& bars : chart.series[i].error_bars) error_bars.push_back(describe_error_bars(i, bars));
    for (const model::Trendline& line : chart.series[i].trendlines) trendlines.push_back(trendline_text(line.kind));
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("at", chart.anchor.cell.to_a1());
  out.set_ordered("errorBars", std::move(error_bars));
  out.set_ordered("id", chart.id);
  out.set_ordered("kind", model::variant_name(chart.kind));
  // This is the number of series, whereas "series" inside an error bar entry is an index.
  out.set_ordered("series", static_cast<std::uint64_t>(chart.series.size()));
  out.set_ordered("title", chart.title ? JsonValue(*chart.title) : JsonValue());
  out.set_ordered("trendlines", std::move(trendlines));
  return out;
}

JsonValue describe_defined_name(const model::DefinedName& name) {
  // The model may keep a leading "=" on a formula; it is not doubled.
  const std::string_view formula = name.formula;
  JsonValue out = JsonValue::object();
  out.set_ordered("name", name.name);
  // Both "A1" and "=A1" are reported as "=A1", so a client can rely on exactly one added sign. The
  // view above borrows from the name, hence the copies into strings.
  out.set_ordered("refersTo", formula.starts_with('=') ? std::string(formula) : "=" + std::string(formula));
  out.set_ordered("scope", name.scope ? JsonValue(*name.scope) : JsonValue());
  return out;
}

JsonValue describe_cell_picture(const model::CellPicture& picture) {
  JsonValue out = JsonValue::object();
  out.set_ordered("alt", picture.alt);
  // Only the size of the image data is reported, which keeps the data itself out of the cell
  // report.
  out.set_ordered("bytes", static_cast<std::uint64_t>(picture.bytes().size()));
  out.set_ordered("mime", picture.mime);
  return out;
}

// Describes charts, merges and tables in full, but gives only counts for comments, conditional
// formats, images, shapes and validations. The workbook is needed just for its theme, which the
// tab colour is resolved against.
JsonValue describe_sheet(const model::Workbook& workbook, const model::Sheet& sheet) {
  JsonValue charts = JsonValue::array();
  for (const model::Chart& chart : sheet.charts) charts.push_back(describe_chart(chart));
  JsonValue merges = JsonValue::array();
  for (const core::RangeRef& merge : sheet.merges) merges.push_back(merge.to_a1());
  JsonValue tables = JsonValue::array();
  for (const model::Table& table : sheet.tables) tables.push_back(describe_table(table));
  // Stays null when nothing is frozen; otherwise it becomes a list of exactly two entries, the
  // pair's first and then its second.
  JsonValue freeze;
  if (sheet.freeze) {
    freeze = JsonValue::array();
    freeze.push_back(sheet.freeze->first);
    freeze.push_back(sheet.freeze->second);
  }
  std::optional<std::string> tab_color;
  if (sheet.tab_color) tab_color = sheet.tab_color->to_hex(workbook.theme);

  JsonValue out = JsonValue::object();
  // The number matches the set_ordered calls that follow and should move with them; a new member
  // would otherwise outgrow the reservation.
  out.members().reserve(17);  // the members below: a workbook may have tens of thousands of sheets
  out.set_ordered("autofilter", sheet.autofilter ? JsonValue(sheet.autofilter->range.to_a1()) : JsonValue());
  out.set_ordered("cells", sheet.cells.len());
  out.set_ordered("charts", std::move(charts));
  out.set_ordered("comments", static_cast<std::uint64_t>(sheet.comments.size()));
  out.set_ordered("conditionalFormats", static_cast<std::uint64_t>(sheet.cond_formats.size()));
  out.set_ordered("freeze", std::move(freeze));
  out.set_ordered("images", static_cast<std::uint64_t>(sheet.images.size()));
  out.set_ordered("merges", std::move(merges));
  out.set_ordered("name", sheet.name);
  out.set_ordered("protected", sheet.is_protected());
  out.set_ordered("shapes", static_cast<std::uint64_t>(sheet.shapes.size()));
  out.set_ordered("tabColor", tab_color ? JsonValue(*tab_color) : JsonValue());
  out.set_ordered("tables", std::move(tables));
  out.set_ordered("usedRange", optional_range(sheet.used_range()));
  out.set_ordered("validations", static_cast<std::uint64_t>(sheet.validations.size()));
  out.set_ordered("visibility", model::as_str(sheet.visibility));
  out.set_ordered("zoom", static_cast<unsigned>(sheet.zoom));
  return out;
}

// The caller must pass the search text already in lower case; an upper-case ASCII letter in it
// would match nothing. Only ASCII letters are folded, and the text may occur anywhere in the id or
// label, so "cell" finds "cell.get".
bool command_matches_search(std::string_view id, std::string_view label, std::string_view lowered_search) {
  if (core::to_ascii_lower(id).find(lowered_search) != std::string::npos) return true;
  return core::to_ascii_lower(label).find(lowered_search) != std::string::npos;
}

}  // namespace tabloom::engine
