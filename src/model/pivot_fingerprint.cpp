// PivotTable report fingerprints: the source checksum and the definition text.
#include "model/pivot_fingerprint.h"

#include <bit>

#include "core/json.h"
#include "model/digest.h"

namespace tabloom::model {

namespace {

void put_u64(Digest& d, std::uint64_t v) {
  std::uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  d.update(std::span<const std::uint8_t>(b, 8));
}

void put_byte(Digest& d, std::uint8_t v) { d.update(std::span<const std::uint8_t>(&v, 1)); }

// Feeds one value; false for an array, which ends the checksum.
bool put_value(Digest& d, const core::Value& v) {
  switch (v.kind()) {
    case core::ValueKind::Empty:
      put_byte(d, 0x00);
      return true;
    case core::ValueKind::Bool:
      put_byte(d, 0x01);
      put_byte(d, v.bool_value() ? 0x01 : 0x00);
      return true;
    case core::ValueKind::Number: {
      put_byte(d, 0x02);
      put_u64(d, std::bit_cast<std::uint64_t>(v.number_value()));
      return true;
    }
    case core::ValueKind::Text: {
      put_byte(d, 0x03);
      std::string_view text = v.text_value();
      put_u64(d, text.size());
      d.update(text);
      return true;
    }
    case core::ValueKind::Error:
      put_byte(d, 0x04);
      d.update(core::as_str(v.error_value()));
      return true;
    case core::ValueKind::Array:
      return false;
  }
  return false;
}

}  // namespace

std::optional<std::string> pivot_source_checksum(const PivotSourceWorkbook& workbook, std::size_t sheet_index,
                                                 const core::RangeRef& range) {
  if (range.cell_count() > kMaxPivotSourceCells) return std::nullopt;
  const PivotSourceSheet* sheet = workbook.sheet_at(sheet_index);
  if (sheet == nullptr) return std::nullopt;
  Digest d(DigestAlgorithm::Sha256);
  for (core::CellRef cell : range.cells()) {
    PivotSourceCell c = sheet->cell_at(cell.row, cell.col);
    if (!put_value(d, c.value)) return std::nullopt;
    put_u64(d, c.formula.size());
    d.update(c.formula);
  }
  return to_lower_hex(d.finish());
}

std::string pivot_definition_text(const PivotDefinitionSource& pivot) {
  core::json::Writer w(core::json::Layout::Compact);
  w.begin_array();
  w.begin_array();
  pivot.write_field_lists(w);
  w.end_array();
  w.begin_array();
  pivot.write_layout_settings(w);
  w.end_array();
  w.end_array();
  return w.take();
}

}  // namespace tabloom::model
