// The `c` element of one worksheet cell: constants through the shared
// strings, formula cells with their stored formula text and cached value,
// array and dynamic-array formulas, and the values a file cannot hold
// replaced by ones it can.
#include <string_view>
#include <utility>

#include "io/xlsx/write/internal/formula_out.h"
#include "io/xlsx/write/internal/worksheet_elements.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

// Literal texts as views: appended without measuring them at run time.
using namespace std::string_view_literals;

namespace {

bool is_circular(const core::Value& value) {
  return value.is_error() && value.error_value() == core::CellError::Circ;
}

// The one value of a cell that a file can store. A file has no text for
// these errors: #SPILL! and #CALC! become #VALUE!, a circular reference the
// number 0 (what a cycle shows without iteration).
core::Value storable(core::Value value) {
  if (value.is_array()) value = value.to_scalar();
  if (is_circular(value)) return core::Value::number(0);
  if (value.is_error()) {
    const core::CellError error = value.error_value();
    if (error == core::CellError::Spill || error == core::CellError::Calc) {
      return core::Value::error(core::CellError::Value);
    }
  }
  return value;
}

core::Value value_to_store(const SheetCellInput& input) {
  if (input.picture != nullptr) return core::Value::error(core::CellError::Value);
  if (input.header_text != nullptr) return core::Value::text(*input.header_text);
  if (input.spilled_value != nullptr) return storable(*input.spilled_value);
  if (input.cell) return storable(input.cell->value());
  return {};
}

void push_value_element(std::string& out, std::string_view text) {
  out += "<v>"sv;
  out += text;
  out += "</v>"sv;
}

void push_number_value(std::string& out, double number) {
  out += "<v>"sv;
  package::format_xml_number_into(out, number);
  out += "</v>"sv;
}

void write_constant(std::string& out, const core::Value& value, SheetCellContext& context) {
  switch (value.kind()) {
    case core::ValueKind::Number:
      out += '>';
      push_number_value(out, value.number_value());
      break;
    case core::ValueKind::Text:
      out += " t=\"s\"><v>"sv;
      package::push_decimal_u64(out, context.package.shared_strings.index_of(value.text_value()));
      out += "</v>"sv;
      break;
    case core::ValueKind::Bool:
      out += " t=\"b\">"sv;
      push_value_element(out, value.bool_value() ? "1" : "0");
      break;
    case core::ValueKind::Error:
      out += " t=\"e\">"sv;
      push_value_element(out, core::as_str(value.error_value()));
      break;
    default:
      out += "/>"sv;
      return;
  }
  out += "</c>"sv;
}

// The `vm` attribute of an in-cell picture: its 1-based number among the
// package's rich values. The sheet holds its pictures for the whole save, so
// the index takes a pointer that does not own the record; equal records in
// two cells are two rich values, as the sheet keeps them apart.
void push_picture_index(std::string& out, const model::CellPicture& picture, SheetCellContext& context) {
  const package::SharedCellPicture unowned(std::shared_ptr<const void>(), &picture);
  out += " vm=\""sv;
  package::push_decimal_u64(out, context.package.rich_values.intern(unowned));
  out += '"';
}

void write_formula_cell(std::string& out, const SheetCellInput& input, const model::SavedFormula& formula,
                        const core::Value& value, SheetCellContext& context) {
  if (input.picture != nullptr) {
    out += " t=\"e\""sv;
    push_picture_index(out, *input.picture, context);
  } else if (value.is_text()) {
    out += " t=\"str\""sv;
  } else if (value.is_bool()) {
    out += " t=\"b\""sv;
  } else if (value.is_error()) {
    out += " t=\"e\""sv;
  }
  out += '>';
  const std::optional<core::RangeRef>& range = formula.array() ? formula.array() : input.array_range;
  if (range) {
    out += "<f t=\"array\" ref=\""sv;
    out += range->to_a1();
    out += "\">"sv;
  } else {
    out += "<f>"sv;
  }
  if (context.filled_texts == nullptr || !context.filled_texts->append_escaped(formula, out)) {
    context.scratch.clear();
    cell_formula_to_ooxml(formula, context.workbook, context.sheet_index, context.scratch);
    push_xml_text_keeping_cr(out, context.scratch);
  }
  out += "</f>"sv;
  switch (value.kind()) {
    case core::ValueKind::Number:
      push_number_value(out, value.number_value());
      break;
    case core::ValueKind::Text:
      out += "<v>"sv;
      package::push_xml_escaped_text(out, package::escape_ooxml_text_and_cr(value.text_value()));
      out += "</v>"sv;
      break;
    case core::ValueKind::Bool:
      push_value_element(out, value.bool_value() ? "1" : "0");
      break;
    case core::ValueKind::Error:
      push_value_element(out, core::as_str(value.error_value()));
      break;
    default:
      context.package.needs_full_calc_on_load = true;
      break;
  }
  out += "</c>"sv;
}

}  // namespace

void write_sheet_cell(std::string& out, const SheetCellInput& input, SheetCellContext& context) {
  out += "<c r=\""sv;
  package::push_cell_ref_a1(out, input.row, input.col);
  out += '"';
  const std::uint32_t style = input.cell ? style_index_of(context.style_count, input.cell->style()) : 0;
  if (style != 0) {
    out += " s=\""sv;
    package::push_decimal_u64(out, style);
    out += '"';
  }
  const model::SavedFormula* formula = nullptr;
  if (input.cell && input.cell->has_formula() && input.header_text == nullptr)
    formula = input.cell->formula().get();
  if (input.picture != nullptr && formula == nullptr) {
    out += " t=\"e\""sv;
    push_picture_index(out, *input.picture, context);
    out += "><v>#VALUE!</v></c>"sv;
    return;
  }
  // A formula on a cycle has no result to cache: it is written without
  // one, so that whoever opens the file calculates it (and meets the cycle)
  // instead of taking the stand-in for a result.
  const bool on_cycle = formula != nullptr && input.picture == nullptr && input.spilled_value == nullptr &&
                        is_circular(input.cell->value().to_scalar());
  const core::Value value = on_cycle ? core::Value() : value_to_store(input);
  if (formula == nullptr) {
    write_constant(out, value, context);
    return;
  }
  if (input.array_range && !formula->array()) {
    out += " cm=\"1\""sv;
    context.package.uses_dynamic_arrays = true;
  }
  write_formula_cell(out, input, *formula, value, context);
}

}  // namespace tabloom::io::xlsx
