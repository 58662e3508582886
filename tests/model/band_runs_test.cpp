// Tests of reading a store's bands in runs on several threads: whatever the
// split, the text given whole or streamed, the store read is the one read
// band by band, and a text that fails fails with the same message at the
// same line and column.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/json.h"
#include "support/stepped_reader.h"
#include "model/cell.h"
#include "model/internal/cellmap_json.h"
#include "model/sheet.h"
#include "model/store.h"
#include "model/workbook.h"

namespace tabloom::model {
namespace band_runs_test {
namespace {

using core::Value;
using cellmap::BandReading;

// Sets the split while a test runs.
class ScopedBandReading {
 public:
  explicit ScopedBandReading(BandReading reading) : previous_(cellmap::band_reading()) {
    cellmap::set_band_reading(reading);
  }
  ~ScopedBandReading() { cellmap::set_band_reading(previous_); }
  ScopedBandReading(const ScopedBandReading&) = delete;
  ScopedBandReading& operator=(const ScopedBandReading&) = delete;

 private:
  BandReading previous_;
};

using test_support::SteppedReader;

std::string pretty(const CellStore& store) {
  core::json::Writer w(core::json::Layout::Pretty, 2);
  store.write_json(w);
  return w.take();
}

auto read_store = [](core::json::Source& src) { return CellStore::read_json(src); };

// The store read from `text` with the split, whole (step 0) or streamed
// `step` bytes at a time through a window of `window` bytes.
core::Result<CellStore> read_with(std::string_view text, BandReading split, std::size_t step = 0,
                                  std::size_t window = 64) {
  ScopedBandReading scoped(split);
  if (step == 0) return core::json::read_document(text, read_store);
  SteppedReader reader(text, step);
  core::json::TextSource src(reader, window);
  return core::json::read_document_from(src, read_store);
}

// Formula cells of every kind the reader shares between cells: relative,
// absolute and mixed references, ranges, names, other sheets, texts that
// hold addresses, and formulas whose relative form is the same as their
// neighbours' but whose references would go off the sheet's edge.
CellStore sample_store() {
  CellStore s;
  const std::vector<std::string> formulas = {"A1+1",         "$A$1*2",          "A$1+$B2",      "SUM(A1:B3)",
                                             "Rate*C1",      "Other!A1+'My Sheet'!$B$2", "\"A1\"&B1",
                                             "A1048576+1",   "XFD1-1",          "LOG10(A1)",    "(1"};
  for (std::uint32_t r = 0; r < 700; r += (r % 7 == 3 ? 5 : 1)) {
    for (std::uint32_t c = 0; c < 4; ++c) {
      if ((r + c) % 5 == 0) continue;
      if (c == 0) {
        s.insert(r, c, Cell::from_value(Value::number(r * 1.5)));
      } else if (c == 1) {
        s.insert(r, c, Cell{Value::text(r % 3 == 0 ? "north" : "row " + std::to_string(r)), nullptr, r % 4});
      } else {
        const std::string& text = formulas[(r * 3 + c) % formulas.size()];
        s.insert(r, c, Cell::with_formula(SavedFormula::from_text(text)));
      }
    }
  }
  // Rows at the sheet's far end, and a wide row.
  s.insert(1048575, 16383, Cell::with_formula(SavedFormula::from_text("A1")));
  s.insert(1048575, 0, Cell::with_formula(SavedFormula::from_text("XFD1048576")));
  for (std::uint32_t c = 0; c < 300; ++c) s.insert(900, c, Cell::from_value(Value::number(c)));
  return s;
}

void expect_same_store(const CellStore& expected, const CellStore& read, const std::string& what) {
  EXPECT_TRUE(CellStore::diff(expected, read).empty()) << what;
  EXPECT_EQ(read.len(), expected.len()) << what;
  for (auto [pos, cell] : expected.iter()) {
    auto other = read.get(pos.row, pos.col);
    ASSERT_TRUE(other) << what << " " << pos.to_a1();
    const bool formula = cell.formula() != nullptr;
    ASSERT_EQ(other->formula() != nullptr, formula) << what << " " << pos.to_a1();
    if (formula) {
      EXPECT_EQ(other->formula()->text(), cell.formula()->text()) << what << " " << pos.to_a1();
    }
  }
}

TEST(BandRuns, EverySplitReadsTheStoreReadBandByBand) {
  const CellStore store = sample_store();
  const std::string text = pretty(store);
  auto serial = read_with(text, {1, 0});
  ASSERT_TRUE(serial.ok()) << serial.error();
  expect_same_store(store, *serial, "serial");
  struct Case {
    BandReading split;
    std::size_t step;
    std::size_t window;
  };
  const Case cases[] = {
      {{2, 1}, 0, 0},          {{3, 512}, 0, 0},        {{4, 4096}, 0, 0},     {{8, 1 << 20}, 0, 0},
      {{3, 120000}, 1000, 64}, {{4, 200000}, 4093, 256}, {{2, 100000}, 333, 64}, {{5, 300000}, 65536, 1024},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.split.parts) + " parts over " + std::to_string(c.split.bytes) +
                             ", step " + std::to_string(c.step);
    const std::size_t runs_before = cellmap::band_runs_read();
    auto read = read_with(text, c.split, c.step, c.window);
    ASSERT_TRUE(read.ok()) << what << ": " << read.error();
    EXPECT_GT(cellmap::band_runs_read(), runs_before + 1) << what;
    expect_same_store(store, *read, what);
    EXPECT_EQ(pretty(*read), text) << what;
  }
}

// In a workbook's text the bands of each sheet stand at the same
// indentation: runs cut past one sheet's bands are dropped there.
TEST(BandRuns, EachSheetsBandsAreReadIntoItsOwnStore) {
  Workbook book = Workbook::without_sheets();
  for (int i = 0; i < 3; ++i) {
    Sheet sheet = Sheet::new_named("S" + std::to_string(i));
    sheet.cells = sample_store();
    sheet.cells.insert(2000 + i, 1, Cell::from_value(Value::text("sheet " + std::to_string(i))));
    book.push_sheet(std::move(sheet));
  }
  const std::string text = book.to_json_bytes();
  auto read_book = [](core::json::Source& src) { return Workbook::read_json(src); };
  for (const BandReading& split : {BandReading{1, 0}, BandReading{2, 1}, BandReading{4, 20000}}) {
    ScopedBandReading scoped(split);
    auto read = core::json::read_document(text, read_book);
    ASSERT_TRUE(read.ok()) << split.parts << ": " << read.error();
    ASSERT_EQ(read->sheet_count(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      expect_same_store(book.sheet(i)->cells, read->sheet(i)->cells, "sheet " + std::to_string(i));
    }
    EXPECT_EQ(read->to_json_bytes(), text) << split.parts;
  }
}

// Texts broken at and around the places where runs are cut (the comma and
// line before a band's key, the band's closing brace) and inside bands:
// each fails, or reads, as it does band by band.
TEST(BandRuns, BrokenTextsFailAsTheyDoBandByBand) {
  const std::string text = pretty(sample_store());
  std::vector<std::size_t> places;
  const std::string band_line = "\n    \"";
  for (std::size_t at = text.find(band_line); at != std::string::npos; at = text.find(band_line, at + 1)) {
    places.push_back(at);
  }
  ASSERT_GT(places.size(), 10u);
  struct Edit {
    const char* name;
    std::ptrdiff_t offset;  // from the line feed before a band's key
    std::size_t erase;
    const char* insert;
  };
  const Edit edits[] = {
      {"comma dropped", -1, 1, ""},
      {"comma doubled", -1, 0, ","},
      {"brace before the comma dropped", -2, 1, ""},
      {"key's quote dropped", 5, 1, ""},
      {"band key not a number", 6, 1, "x"},
      {"text after the key", 8, 0, " ?"},
      {"line feed dropped", 0, 1, ""},
      {"row far off the sheet", 40, 0, "9"},
      {"cell broken inside a band", 120, 1, "}"},
      {"text cut short", 0, std::string::npos, ""},
  };
  const BandReading splits[] = {{2, 1}, {3, 700}, {4, 5000}, {3, 120000}};
  for (const Edit& e : edits) {
    for (std::size_t k = 0; k < places.size(); k += 3) {
      std::string broken = text;
      const auto at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(places[k]) + e.offset);
      broken.replace(at, std::min(e.erase, broken.size() - at), e.insert);
      auto serial = read_with(broken, {1, 0});
      for (const BandReading& split : splits) {
        for (std::size_t step : {std::size_t{0}, std::size_t{97}, std::size_t{4093}}) {
          const std::string what = std::string(e.name) + " at band line " + std::to_string(k) + ", " +
                                   std::to_string(split.parts) + " parts over " + std::to_string(split.bytes) +
                                   ", step " + std::to_string(step);
          auto read = read_with(broken, split, step, 128);
          ASSERT_EQ(read.ok(), serial.ok()) << what << ": " << (read.ok() ? serial.error() : read.error());
          if (!serial.ok()) {
            EXPECT_EQ(read.error(), serial.error()) << what;
          } else {
            expect_same_store(*serial, *read, what);
          }
        }
      }
    }
  }
}

// Bands whose rows come out of order, more than once, under other bands'
// numbers or with blank cells (which remove what an earlier run read) give
// the store read band by band, whichever run each lands in.
TEST(BandRuns, RowsInAnyOrderAcrossRunsGiveTheStoreReadBandByBand) {
  std::mt19937 rng(4242);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  for (int round = 0; round < 24; ++round) {
    core::json::JsonValue bands = core::json::JsonValue::object();
    for (std::uint32_t b = 0; b < 30; ++b) {
      core::json::JsonValue rows = core::json::JsonValue::object();
      for (std::uint32_t r = 0; r < 1 + pick(6); ++r) {
        // Mostly each band's own rows in order; in some rounds rows anywhere.
        const std::uint32_t row = round % 3 == 0 ? pick(400) : b * 64 + r * 3 + pick(3);
        core::json::JsonValue cells = core::json::JsonValue::object();
        for (std::uint32_t c = 0; c < 1 + pick(4); ++c) {
          core::json::Writer w;
          const bool blank = round % 2 == 1 && pick(5) == 0;
          Cell cell = blank ? Cell{} : Cell::from_value(Value::number(round * 1000 + b * 10 + c));
          cell.write_json(w);
          cells.members().emplace_back(std::to_string(pick(6)), *core::json::parse(w.str()));
        }
        rows.members().emplace_back(std::to_string(row), std::move(cells));
      }
      core::json::JsonValue band = core::json::JsonValue::object();
      band.set("rows", std::move(rows));
      bands.members().emplace_back(std::to_string(round % 4 == 0 ? pick(8) : b), std::move(band));
    }
    core::json::JsonValue doc = core::json::JsonValue::object();
    doc.set("bands", std::move(bands));
    doc.set("len", core::json::JsonValue(0));
    const std::string text = core::json::to_string(doc, core::json::Layout::Pretty, 2);
    auto serial = read_with(text, {1, 0});
    ASSERT_TRUE(serial.ok()) << round << ": " << serial.error();
    for (const BandReading& split : {BandReading{3, 1}, BandReading{5, 2000}, BandReading{8, 1}}) {
      const std::string what = "round " + std::to_string(round) + ", " + std::to_string(split.parts) + " parts";
      auto read = read_with(text, split);
      ASSERT_TRUE(read.ok()) << what << ": " << read.error();
      expect_same_store(*serial, *read, what);
      EXPECT_EQ(pretty(*read), pretty(*serial)) << what;
    }
  }
}

// A text without line breaks offers no cuts: it is read band by band.
TEST(BandRuns, CompactTextIsReadBandByBand) {
  const CellStore store = sample_store();
  core::json::Writer w;
  store.write_json(w);
  const std::size_t runs_before = cellmap::band_runs_read();
  auto read = read_with(w.str(), {4, 1});
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(cellmap::band_runs_read(), runs_before);
  expect_same_store(store, *read, "compact");
}

}  // namespace
}  // namespace band_runs_test
}  // namespace tabloom::model
