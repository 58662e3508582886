// The worksheet-record dispatch of the .xls reader: cell values, formulas
// with their cached results, STRING results and the shared and array
// formula records.
#include <bit>

#include "io/xls/internal/sheet_context.h"
#include "package/biff/biff_helpers.h"

namespace tabloom::io::xls {

namespace {

// Turns worksheet records into cells, saved values and formulas. read_sheet_record picks a reader
// by record type, and the readers share an XlsSheetContext, so record order matters: a formula
// record leaves its position in last_formula_cell for the array or shared definition that follows,
// and in pending_string when its text result comes in a STRING record. Formulas that only point to
// another cell go to pending_shared for the end of the sheet. Plain values go through store;
// formula cells are inserted directly.
struct CellHeader {
  std::uint16_t row = 0;
  std::uint16_t col = 0;
  std::uint16_t xf = 0;
};

XlsxResult<CellHeader> read_cell_header(RecordCursor& c) {
  CellHeader h;
  YXO_XLSX_TRY(read_into(c.read_u16(), h.row));
  YXO_XLSX_TRY(read_into(c.read_u16(), h.col));
  YXO_XLSX_TRY(read_into(c.read_u16(), h.xf));
  return h;
}

XlsxResult<void> store(XlsSheetContext& ctx, ImportBudget& budget, const CellHeader& h, core::Value value) {
  auto put = ctx.put_value(budget, h.row, h.col, h.xf, std::move(value));
  if (!put.ok()) return std::move(put).take_error();
  return {};
}

XlsxResult<void> read_value_cell(std::uint16_t type, RecordCursor& c, XlsSheetContext& ctx,
                                 ImportBudget& budget, ImportWarnings& warnings) {
  auto header = read_cell_header(c);
  if (!header.ok()) return std::move(header).take_error();
  const CellHeader& h = *header;
  switch (type) {
    case 0x0201:
      return store(ctx, budget, h, core::Value());
    case 0x0203: {
      double v = 0;
      YXO_XLSX_TRY(read_into(c.read_f64(), v));
      return store(ctx, budget, h, core::Value::number(v));
    }
    case 0x027E: {
      std::uint32_t rk = 0;
      YXO_XLSX_TRY(read_into(c.read_u32(), rk));
      return store(ctx, budget, h, decode_rk(rk));
    }
    case 0x0205: {
      std::uint8_t value = 0, is_error = 0;
      YXO_XLSX_TRY(read_into(c.read_u8(), value));
      YXO_XLSX_TRY(read_into(c.read_u8(), is_error));
      // The second byte decides: 01 00 is the value TRUE, while with a nonzero second byte the
      // first is an error code.
      return store(ctx, budget, h,
                   is_error ? core::Value::error(package::biff_cell_error_or_na(value))
                            : core::Value::boolean(value != 0));
    }
    case 0x0204: {
      std::string text;
      YXO_XLSX_TRY(read_into(read_unicode_string(c), text));
      YXO_XLSX_TRY(budget.charge_text(text.size()));
      return store(ctx, budget, h, core::Value::text_from_string(std::move(text)));
    }
    default: {  // LABELSST
      std::uint32_t index = 0;
      YXO_XLSX_TRY(read_into(c.read_u32(), index));
      if (index >= ctx.globals.shared_strings.size()) {
        warnings.push_loss("Some cells refer to missing shared strings and were left empty.");
        return {};
      }
      return store(ctx, budget, h, ctx.globals.shared_strings[index]);
    }
  }
}

// MULRK (entries of XF and RK) and MULBLANK (entries of XF).
XlsxResult<void> read_multiple_cells(bool rk, RecordCursor& c, XlsSheetContext& ctx, ImportBudget& budget) {
  std::uint16_t row = 0, first = 0;
  YXO_XLSX_TRY(read_into(c.read_u16(), row));
  YXO_XLSX_TRY(read_into(c.read_u16(), first));
  const std::uint64_t left = c.remaining();
  const std::uint64_t entry = rk ? 6 : 2;
  // The two bytes at the end hold the last column and aren't read as an entry. Three MULRK cells
  // leave 3 * 6 + 2 = 20 bytes, and (20 - 2) / 6 = 3. With fewer than 2 bytes left the subtraction
  // would wrap, so the count is 0.
  const std::uint64_t count = left < 2 ? 0 : (left - 2) / entry;
  for (std::uint64_t i = 0; i < count; ++i) {
    // Capped so that a column past 65,535 can't wrap to 0 in the cast and land at the start of the
    // row.
    CellHeader h{row, static_cast<std::uint16_t>(std::min<std::uint64_t>(first + i, 65'535)), 0};
    YXO_XLSX_TRY(read_into(c.read_u16(), h.xf));
    core::Value value;
    if (rk) {
      std::uint32_t v = 0;
      YXO_XLSX_TRY(read_into(c.read_u32(), v));
      value = decode_rk(v);
    }
    YXO_XLSX_TRY(store(ctx, budget, h, std::move(value)));
  }
  return {};
}

XlsxResult<void> read_string_record(RecordCursor& c, XlsSheetContext& ctx, ImportBudget& budget) {
  const std::optional<PendingString> target = ctx.pending_string;
  // Cleared before any read can fail, so that one formula takes at most one STRING record.
  ctx.pending_string.reset();
  if (!target) return {};
  std::string text;
  YXO_XLSX_TRY(read_into(read_unicode_string(c), text));
  YXO_XLSX_TRY(budget.charge_text(text.size()));
  core::Value value = core::Value::text_from_string(std::move(text));
  // Only the value is set on an existing cell, because read_formula_record may already have given
  // it a formula.
  if (auto cell = ctx.sheet.cells.get_mut(target->row, target->col)) {
    cell->set_value(std::move(value));
  } else {
    ctx.sheet.cells.insert(target->row, target->col, model::Cell{std::move(value), nullptr, target->style});
  }
  return {};
}

XlsxResult<void> read_array_or_shared(bool array, RecordCursor& c, XlsSheetContext& ctx) {
  std::optional<core::RangeRef> range;
  if (array) {
    std::uint16_t r1 = 0, r2 = 0;
    std::uint8_t c1 = 0, c2 = 0;
    YXO_XLSX_TRY(read_into(c.read_u16(), r1));
    YXO_XLSX_TRY(read_into(c.read_u16(), r2));
    YXO_XLSX_TRY(read_into(c.read_u8(), c1));
    YXO_XLSX_TRY(read_into(c.read_u8(), c2));
    YXO_XLSX_TRY(c.skip(6));
    range = core::RangeRef::make(r1, c1, std::max(r1, r2), std::max(c1, c2));
  } else {
    // The range isn't kept: the cells that use a shared formula name its anchor themselves.
    YXO_XLSX_TRY(c.skip(8));
  }
  auto formula = read_parsed_formula(c);
  if (!formula.ok()) return std::move(formula).take_error();
  // A definition with no formula cell before it has no anchor and is dropped.
  if (!ctx.last_formula_cell) return {};
  if (array) {
    ctx.array_formulas[*ctx.last_formula_cell] = {*range, std::move(*formula)};
  } else {
    ctx.shared_formulas[*ctx.last_formula_cell] = std::move(*formula);
  }
  return {};
}

// The cached result of a FORMULA record; `string_follows` for type 0.
core::Value formula_result(const std::uint8_t (&b)[8], bool& string_follows) {
  string_follows = false;
  // As a double these top bytes would be a NaN, so no ordinary number is mistaken for a tagged
  // result. Bytes 01 00 01 00 00 00 FF FF give TRUE.
  if (b[6] == 0xFF && b[7] == 0xFF) {
    switch (b[0]) {
      case 0:
        string_follows = true;
        return core::Value();
      case 1:
        return core::Value::boolean(b[2] != 0);
      case 2:
        return core::Value::error(package::biff_cell_error_or_na(b[2]));
      case 3:
        return core::Value::text("");
      default:
        return core::Value();
    }
  }
  std::uint64_t bits = 0;
  // Builds the little-endian double from its last byte down: 00 00 00 00 00 00 F0 3F becomes
  // 0x3FF0000000000000, which is 1.0.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  return core::Value::number(std::bit_cast<double>(bits));
}

}  // namespace

// An RK number packs a value in 30 bits with two flags below: bit 1 for a signed integer instead
// of the top bits of a double, bit 0 for division by 100. 0xC0E7 is 49,383; shifted right by 2 it
// gives 12,345, then 123.45. 0x3FF00000 has neither flag and gives 1.0.
core::Value decode_rk(std::uint32_t rk) {
  double v = 0;
  if (rk & 0x2) {
    // The shift is done on the signed type to keep negative numbers: 0xFFFFFFFE gives -1.
    v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    v = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
  }
  if (rk & 0x1) v /= 100.0;
  return core::Value::number(v);
}

XlsxResult<void> read_formula_record(RecordCursor& c, XlsSheetContext& ctx, ImportBudget& budget) {
  auto header = read_cell_header(c);
  if (!header.ok()) return std::move(header).take_error();
  std::uint8_t result[8];
  for (std::uint8_t& b : result) YXO_XLSX_TRY(read_into(c.read_u8(), b));
  std::uint16_t options = 0;
  YXO_XLSX_TRY(read_into(c.read_u16(), options));
  YXO_XLSX_TRY(c.skip(4));
  auto formula = read_parsed_formula(c);
  if (!formula.ok()) return std::move(formula).take_error();
  bool string_follows = false;
  core::Value cached = formula_result(result, string_follows);
  const auto pos = ctx.cell_position(header->row, header->col);
  if (!pos) return {};
  YXO_XLSX_TRY(budget.count_cell());
  const model::StyleId style = ctx.style_for_xf(header->xf);
  // The saved result is stored before the formula is tried, so it remains when the formula can't
  // be placed.
  ctx.sheet.cells.insert(pos->first, pos->second, model::Cell{std::move(cached), nullptr, style});
  ctx.last_formula_cell = *pos;
  if (string_follows) ctx.pending_string = PendingString{pos->first, pos->second, style};
  const std::vector<std::uint8_t>& rgce = formula->rgce;
  // A five-byte formula starting with 0x01 holds only the anchor: 01 04 00 02 00 means row 4,
  // column 2. It waits in the queue because the definition may come in a later record.
  if (rgce.size() == 5 && rgce[0] == 0x01) {
    const auto anchor_row =
        static_cast<std::uint32_t>(package::formula_byte(rgce, 1) | (package::formula_byte(rgce, 2) << 8));
    const auto anchor_col =
        static_cast<std::uint32_t>(package::formula_byte(rgce, 3) | (package::formula_byte(rgce, 4) << 8));
    ctx.pending_shared.push_back(PendingSharedCell{pos->first, pos->second, anchor_row, anchor_col});
    return {};
  }
  if (!ctx.put_formula(pos->first, pos->second, *formula, FormulaContext::Cell, std::nullopt, &budget))
    ctx.warn("formula text beyond the 256 MB text budget");
  return {};
}

XlsxResult<void> read_sheet_record(const BiffRecord& record, XlsSheetContext& ctx, ImportBudget& budget,
                                   ImportWarnings& warnings) {
  const std::uint16_t type = record.record_type;
  // These four types are the STRING record itself or may stand between it and its formula;
  // anything else ends the wait, so that a stray STRING can't write into an earlier formula's
  // cell.
  if (type != 0x0207 && type != 0x0221 && type != 0x0236 && type != 0x04BC) ctx.pending_string.reset();
  // Validation records return before the close below, so that neighbours stay in one run.
  if (type == 0x01B2 || type == 0x01BE) {
    read_validation_record(record, ctx, budget, warnings);
    return {};
  }
  close_validation_run(ctx, warnings);
  RecordCursor c(record.fragments);
  switch (type) {
    case 0x0006:
    // Some writers give a formula the record number of an older version
    // (BIFF3, BIFF4) while storing it in this version's layout.
    case 0x0206:
    case 0x0406:
      return read_formula_record(c, ctx, budget);
    case 0x00BD:
      return read_multiple_cells(true, c, ctx, budget);
    case 0x00BE:
      return read_multiple_cells(false, c, ctx, budget);
    case 0x00FD:
    case 0x0201:
    case 0x0203:
    case 0x0204:
    case 0x0205:
    case 0x027E:
      return read_value_cell(type, c, ctx, budget, warnings);
    case 0x0207:
      return read_string_record(c, ctx, budget);
    case 0x0221:
      return read_array_or_shared(true, c, ctx);
    case 0x04BC:
      return read_array_or_shared(false, c, ctx);
    default: {
      auto layout = read_layout_record(record, ctx, warnings);
      if (!layout.ok()) return std::move(layout).take_error();
      return {};
    }
  }
}

}  // namespace tabloom::io::xls
