// JSON form of the cell store: bands keyed by number, rows by absolute row
// index and cells by column. Reading rebuilds the store cell by cell, so
// band numbers and the count in the file are never trusted.
#include <array>
#include <charconv>

#include "core/json.h"
#include "model/cellmap_json.h"
#include "model/record_json.h"
#include "model/store.h"

namespace tabloom::model {

using namespace cellmap;
using core::json::Peek;
using core::json::Source;
using core::json::Writer;
namespace rj = record_json;

void cellmap::write_index_key(Writer& w, std::uint32_t index) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, index);
  w.key(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

core::Result<std::uint32_t> cellmap::parse_index_key(const Source& src, std::string_view key) {
  const bool digits = !key.empty() && key.find_first_not_of("0123456789") == std::string_view::npos &&
                      (key.size() == 1 || key.front() != '0');
  if (!digits) return src.error("invalid value: expected key to be a number in quotes");
  std::uint64_t value = 0;
  const auto r = std::from_chars(key.data(), key.data() + key.size(), value);
  if (r.ec != std::errc() || value > UINT32_MAX) {
    return src.invalid_value("integer `" + std::string(key) + "`", "u32");
  }
  return static_cast<std::uint32_t>(value);
}

namespace {

// Writes the cells of one band as its "rows" object.
void write_band_rows(Writer& w, std::uint32_t number, const Band& band) {
  const std::uint32_t base = number << kBandShift;
  w.begin_object();
  for (const Ref<Chunk>& chunk : band.chunks) {
    const Chunk& c = *chunk;
    std::size_t i = 0;
    while (i < c.size()) {
      const std::uint32_t r = key_row_offset(c.keys[i]);
      write_index_key(w, base + r);
      w.begin_object();
      for (; i < c.size() && key_row_offset(c.keys[i]) == r; ++i) {
        write_index_key(w, key_col(c.keys[i]));
        write_cell_json(w, c.values[i], c.formula_at(i), c.style_at(i));
      }
      w.end_object();
    }
  }
  w.end_object();
}

// The cells of one row: {"col": cell, ...}.
core::Status read_row_cells(Source& src, std::uint32_t row, CellStore& store) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Object) return src.invalid_type("a map");
  YXO_TRY(src.begin_object());
  for (;;) {
    YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, src.next_key());
    if (!key) break;
    YXO_ASSIGN_OR_RETURN(std::uint32_t col, parse_index_key(src, *key));
    if (col >= core::kMaxCols)
      return src.invalid_value("integer `" + std::to_string(col) + "`", "a column index below 16384");
    YXO_ASSIGN_OR_RETURN(Cell cell, Cell::read_json(src));
    store.insert(row, col, std::move(cell));
  }
  return src.end_object();
}

// A band's "rows" object: {"row": {...}, ...}. The row decides where its
// cells go, whatever band it was filed under.
core::Status read_rows(Source& src, CellStore& store) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Object) return src.invalid_type("a map");
  YXO_TRY(src.begin_object());
  for (;;) {
    YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, src.next_key());
    if (!key) break;
    YXO_ASSIGN_OR_RETURN(std::uint32_t row, parse_index_key(src, *key));
    if (row >= core::kMaxRows)
      return src.invalid_value("integer `" + std::to_string(row) + "`", "a row index below 1048576");
    YXO_TRY(read_row_cells(src, row, store));
  }
  return src.end_object();
}

core::Status read_band(Source& src, CellStore& store) {
  static constexpr std::array<rj::Field, 1> kFields = {{{"rows", rj::FieldKind::Required}}};
  return rj::read_record(src, "struct Band", kFields,
                         [&store](std::size_t, Source& s) { return read_rows(s, store); });
}

core::Status read_bands(Source& src, CellStore& store) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Object) return src.invalid_type("a map");
  YXO_TRY(src.begin_object());
  for (;;) {
    YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, src.next_key());
    if (!key) break;
    YXO_TRY(parse_index_key(src, *key));
    YXO_TRY(read_band(src, store));
  }
  return src.end_object();
}

}  // namespace

void CellStore::write_json(Writer& w) const {
  w.begin_object();
  w.key("bands");
  w.begin_object();
  for (const BandSlot& slot : bands_) {
    write_index_key(w, slot.number);
    w.begin_object();
    w.key("rows");
    write_band_rows(w, slot.number, *slot.band);
    w.end_object();
  }
  w.end_object();
  w.key("len");
  w.number(len_);
  w.end_object();
}

core::Result<CellStore> CellStore::read_json(Source& src) {
  static constexpr std::array<rj::Field, 2> kFields = {
      {{"bands", rj::FieldKind::Required}, {"len", rj::FieldKind::Required}}};
  CellStore store;
  YXO_TRY(rj::read_record(src, "struct CellStore", kFields, [&store](std::size_t i, Source& s) -> core::Status {
    if (i == 0) return read_bands(s, store);
    // The count is checked for its type only: the store counts what it holds.
    YXO_TRY(s.read_u64());
    return core::ok_status();
  }));
  return store;
}

}  // namespace tabloom::model
