// JSON form of the cell store: bands keyed by number, rows by absolute row
// index and cells by column. Reading rebuilds the store row by row, so
// band numbers and the count in the file are never trusted.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "model/internal/cellmap_json.h"
#include "model/record_codec.h"
#include "model/store.h"
#include "model/text_pool.h"
#include "platform/thread.h"

namespace tabloom::model {

using namespace cellmap;
using core::json::Peek;
using core::json::Source;
using core::json::Writer;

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

using RowCells = std::vector<std::pair<std::uint32_t, Cell>>;

// Rows read for a store elsewhere, in order: the cells of every row one
// after another, and each row with the end of its cells. Their room is
// kept from one use to the next, so that a thread reading them allocates
// little on a heap it shares.
struct KeptRows {
  RowCells cells;
  std::vector<std::pair<std::uint32_t, std::size_t>> rows;

  void clear() {
    cells.clear();
    rows.clear();
  }
  // Each row into the store, in order.
  void put_into(CellStore& store) {
    std::size_t start = 0;
    for (const auto& [row, end] : rows) {
      store.put_row(row, RowCells(std::make_move_iterator(cells.begin() + static_cast<std::ptrdiff_t>(start)),
                                  std::make_move_iterator(cells.begin() + static_cast<std::ptrdiff_t>(end))));
      start = end;
    }
    clear();
  }
};

// What reading a store carries from row to row: where the cells go (the
// store, or rows kept for it) and the cells of the row being read, whose
// room the next row reuses.
struct StoreReading {
  CellStore* into = nullptr;
  TextPool* texts = nullptr;
  FormulaSharer* sharer = nullptr;
  RowCells row_cells;
  KeptRows* kept = nullptr;
};

// The cells of one row: {"col": cell, ...}, stored together once the row is
// read (a row's chunk then grows once per row, not once per cell). Each cell
// replaces or adds, a blank one removes and the last of a column counts, as
// storing them one by one would leave.
core::Status read_row_cells(Source& src, std::uint32_t row, StoreReading& reading) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Object) return src.invalid_type("a map");
  YXO_TRY(src.begin_object());
  std::vector<std::pair<std::uint32_t, Cell>>& cells = reading.row_cells;
  cells.clear();
  for (;;) {
    YXO_ASSIGN_OR_RETURN(std::optional<std::string_view> key, src.next_key_view());
    if (!key) break;
    YXO_ASSIGN_OR_RETURN(std::uint32_t col, parse_index_key(src, *key));
    if (col >= core::kMaxCols)
      return src.invalid_value("integer `" + std::to_string(col) + "`", "a column index below 16384");
    YXO_ASSIGN_OR_RETURN(Cell cell, Cell::read_json(src, core::CellRef{row, col}, *reading.sharer));
    cell.value = reading.texts->share(std::move(cell.value));
    cells.emplace_back(col, std::move(cell));
  }
  YXO_TRY(src.end_object());
  if (cells.empty()) return core::ok_status();
  if (reading.kept != nullptr) {
    RowCells& kept = reading.kept->cells;
    kept.insert(kept.end(), std::make_move_iterator(cells.begin()), std::make_move_iterator(cells.end()));
    reading.kept->rows.emplace_back(row, kept.size());
    cells.clear();
    return core::ok_status();
  }
  const std::size_t width = cells.size();
  reading.into->put_row(row, std::move(cells));
  // Rows are mostly alike: room for as many cells as this one had.
  cells = {};
  cells.reserve(width);
  return core::ok_status();
}

// A band's "rows" object: {"row": {...}, ...}. The row decides where its
// cells go, whatever band it was filed under.
core::Status read_rows(Source& src, StoreReading& reading) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Object) return src.invalid_type("a map");
  YXO_TRY(src.begin_object());
  for (;;) {
    YXO_ASSIGN_OR_RETURN(std::optional<std::string_view> key, src.next_key_view());
    if (!key) break;
    YXO_ASSIGN_OR_RETURN(std::uint32_t row, parse_index_key(src, *key));
    if (row >= core::kMaxRows)
      return src.invalid_value("integer `" + std::to_string(row) + "`", "a row index below 1048576");
    YXO_TRY(read_row_cells(src, row, reading));
  }
  return src.end_object();
}

namespace rc = record_codec;

// A band as its record sees it: the cells written from its block, or the
// store that its cells are read into.
struct BandRecord {
  std::uint32_t number = 0;
  const Band* band = nullptr;         // writing
  StoreReading* reading = nullptr;    // reading
};

struct BandRows {
  static core::Status read(Source& s, BandRecord& r) { return read_rows(s, *r.reading); }
  static void write(Writer& w, const BandRecord& r) { write_band_rows(w, r.number, *r.band); }
};

constexpr auto kBandSchema = rc::schema<BandRecord>("struct Band", rc::entry<BandRecord, BandRows>("rows"));

// The store as its record sees it: the bands written, or the store that
// reading fills cell by cell; the count is read for its type only, as the
// store counts what it holds.
struct StoreRecord {
  std::span<const BandSlot> bands;   // writing
  StoreReading* reading = nullptr;   // reading
  std::uint64_t len = 0;
};

// One member of the bands object into `reading`; false when none is left.
core::Result<bool> read_band(Source& s, StoreReading& reading) {
  YXO_ASSIGN_OR_RETURN(std::optional<std::string_view> key, s.next_key_view());
  if (!key) return false;
  YXO_TRY(parse_index_key(s, *key));
  BandRecord band{0, nullptr, &reading};
  YXO_TRY(kBandSchema.read(s, band));
  return true;
}

std::atomic<std::size_t> g_band_parts{0};  // 0: the default
std::atomic<std::size_t> g_band_bytes{0};
std::atomic<std::size_t> g_band_runs{0};

// Runs of bands read at once, each into rows kept in order for the store.
// Run 0 is read on the store reader's thread with its texts and formulas;
// each other run has its own, kept from one batch of runs to the next. The
// rows of a batch go into the store on that thread while the next batch's
// other runs are read, so each run keeps two sets of rows in turn.
class BandRuns final : public core::json::MemberRunReader {
 public:
  BandRuns(StoreReading& main, std::size_t parts) : main_(main), runs_(parts) {
    for (std::size_t i = 1; i < parts; ++i) {
      runs_[i].texts = std::make_unique<TextPool>();
      runs_[i].sharer = std::make_unique<FormulaSharer>();
      runs_[i].reading.texts = runs_[i].texts.get();
      runs_[i].reading.sharer = runs_[i].sharer.get();
    }
    runs_[0].reading.texts = main_.texts;
    runs_[0].reading.sharer = main_.sharer;
  }

  bool read_run(std::size_t index, Source& src) override {
    if (index == 0) store_pending();
    Run& run = runs_[index];
    KeptRows& rows = run.rows[turn_];
    rows.clear();
    run.reading.kept = &rows;
    for (;;) {
      core::Result<bool> more = read_band(src, run.reading);
      if (!more.ok()) return false;
      if (!*more) return true;
    }
  }

  // The first `count` runs of the batch just read go into the store next
  // (run 0 of the next batch puts them there).
  void taken(std::size_t count) {
    g_band_runs.fetch_add(count, std::memory_order_relaxed);
    pending_ = count;
    turn_ ^= 1;
  }

  // The rows of the last batch taken, into the store in order.
  void store_pending() {
    for (std::size_t i = 0; i < pending_; ++i) runs_[i].rows[turn_ ^ 1].put_into(*main_.into);
    pending_ = 0;
  }

 private:
  struct Run {
    std::unique_ptr<TextPool> texts;
    std::unique_ptr<FormulaSharer> sharer;
    StoreReading reading;
    KeptRows rows[2];
  };
  StoreReading& main_;
  std::vector<Run> runs_;
  unsigned turn_ = 0;        // which set of rows the runs read into
  std::size_t pending_ = 0;  // runs of the other set not yet in the store
};

// {"number": band, ...}; the numbers read are checked and otherwise unused.
// From indented text, runs of bands are read at once while the text allows.
struct Bands {
  static core::Status read(Source& s, StoreRecord& r) {
    YXO_ASSIGN_OR_RETURN(Peek kind, s.peek());
    if (kind != Peek::Object) return s.invalid_type("a map");
    YXO_TRY(s.begin_object());
    auto* text = dynamic_cast<core::json::TextSource*>(&s);
    const BandReading split = band_reading();
    if (text != nullptr && split.parts > 1) {
      BandRuns runs(*r.reading, split.parts);
      while (std::size_t taken = text->read_member_runs(split.parts, split.bytes, runs)) runs.taken(taken);
      runs.store_pending();
    }
    for (;;) {
      YXO_ASSIGN_OR_RETURN(bool more, read_band(s, *r.reading));
      if (!more) break;
    }
    return s.end_object();
  }
  static void write(Writer& w, const StoreRecord& r) {
    w.begin_object();
    for (const BandSlot& slot : r.bands) {
      write_index_key(w, slot.number);
      kBandSchema.write(w, BandRecord{slot.number, slot.band.get(), nullptr});
    }
    w.end_object();
  }
};

constexpr auto kStoreSchema = rc::schema<StoreRecord>(
    "struct CellStore", rc::entry<StoreRecord, Bands>("bands"), rc::field<&StoreRecord::len, rc::U64>("len"));

}  // namespace

void CellStore::write_json(Writer& w) const { kStoreSchema.write(w, StoreRecord{bands_, nullptr, len_}); }

BandReading cellmap::band_reading() {
  const std::size_t parts = g_band_parts.load(std::memory_order_relaxed);
  if (parts != 0) return {parts, g_band_bytes.load(std::memory_order_relaxed)};
  return {std::clamp<std::size_t>(platform::usable_processors(), 1, 6), std::size_t{4} << 20};
}

void cellmap::set_band_reading(BandReading reading) {
  g_band_bytes.store(reading.bytes, std::memory_order_relaxed);
  g_band_parts.store(std::max<std::size_t>(reading.parts, 1), std::memory_order_relaxed);
}

std::size_t cellmap::band_runs_read() { return g_band_runs.load(std::memory_order_relaxed); }

core::Result<CellStore> CellStore::read_json(Source& src) {
  CellStore store;
  TextPool texts;
  FormulaSharer sharer;
  StoreReading reading{&store, &texts, &sharer, {}};
  StoreRecord record{{}, &reading, 0};
  YXO_TRY(kStoreSchema.read(src, record));
  return store;
}

}  // namespace tabloom::model
