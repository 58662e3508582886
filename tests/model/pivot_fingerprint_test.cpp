// PivotTable report fingerprints: the source checksum over a small in-memory
// sheet, its limits and encodings, and the definition text.
#include "model/pivot_fingerprint.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "model/digest.h"

namespace tabloom::model {
namespace pivot_fingerprint_test {
namespace {

using core::RangeRef;
using core::Value;

struct FakeCell {
  Value value;
  std::string formula;
};

class FakeSheet : public PivotSourceSheet {
 public:
  void set(std::uint32_t row, std::uint32_t col, Value v, std::string formula = "") {
    // Setting a cell again replaces the value and the formula together, so a call without a
    // formula clears an earlier one.
    cells_[{row, col}] = FakeCell{std::move(v), std::move(formula)};
  }
  PivotSourceCell cell_at(std::uint32_t row, std::uint32_t col) const override {
    ++reads;
    auto it = cells_.find({row, col});
    // Cells that were never set read as empty, so a large range can be hashed without filling it.
    if (it == cells_.end()) return {};
    return PivotSourceCell{it->second.value, it->second.formula};
  }
  // Mutable because cell_at is const; public so that a test can set it back to zero between calls.
  mutable std::uint64_t reads = 0;

 private:
  std::map<std::pair<std::uint32_t, std::uint32_t>, FakeCell> cells_;
};

class FakeBook : public PivotSourceWorkbook {
 public:
  std::vector<FakeSheet> sheets;
  // The pointer refers into the vector, so resizing sheets makes it invalid; the tests size the
  // vector before they use it.
  const PivotSourceSheet* sheet_at(std::size_t index) const override {
    return index < sheets.size() ? &sheets[index] : nullptr;
  }
};

std::string checksum(const FakeBook& book, RangeRef range, std::size_t sheet = 0) {
  // No digest can equal "none", since a digest is 64 hexadecimal characters.
  return pivot_source_checksum(book, sheet, range).value_or("none");
}

TEST(PivotChecksum, EncodingOfEachKind) {
  // One cell of each kind, hashed by hand per the encoding.
  FakeBook book;
  book.sheets.resize(1);
  FakeSheet& s = book.sheets[0];
  s.set(0, 1, Value::boolean(true));
  s.set(0, 2, Value::number(1.5), "A1*3");
  s.set(0, 3, Value::text("h\u00e9"));
  s.set(0, 4, Value::error(core::CellError::Div0));
  std::vector<std::uint8_t> expected;
  // Appends eight bytes with the lowest first, so 4 becomes 04 followed by seven zero bytes.
  auto u64 = [&](std::uint64_t v) {
    for (int i = 0; i < 8; ++i) expected.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto bytes = [&](std::string_view t) { expected.insert(expected.end(), t.begin(), t.end()); };
  // Each cell starts with a byte for its kind and ends with the formula's byte length and text. A
  // cell without a formula ends with a zero length.
  expected.push_back(0x00);  // empty
  u64(0);
  expected.insert(expected.end(), {0x01, 0x01});
  u64(0);
  expected.push_back(0x02);
  // The bit pattern of the double 1.5. Hashing bits and not printed digits is what keeps 0.0 and
  // -0.0 apart.
  u64(0x3FF8000000000000ull);
  u64(4);
  bytes("A1*3");
  expected.push_back(0x03);
  // The length counts UTF-8 bytes, not characters: the accented letter takes two, so this text has
  // 3.
  u64(3);
  bytes("h\u00e9");
  u64(0);
  expected.push_back(0x04);
  // The error text follows its kind byte with no length before it, unlike ordinary text.
  bytes("#DIV/0!");
  u64(0);
  EXPECT_EQ(checksum(book, RangeRef::make(0, 0, 0, 4)),
            to_lower_hex(digest_bytes(DigestAlgorithm::Sha256, expected)));
}

TEST(PivotChecksum, WhatChangesTheChecksum) {
  FakeBook a, b;
  a.sheets.resize(1);
  b.sheets.resize(1);
  RangeRef r = RangeRef::make(0, 0, 1, 1);
  a.sheets[0].set(0, 0, Value::number(1));
  // The values are equal and the formula alone differs, which must be enough to change the
  // checksum.
  b.sheets[0].set(0, 0, Value::number(1), "0+1");
  EXPECT_NE(checksum(a, r), checksum(b, r));
  a.sheets[0].set(0, 0, Value::number(1), "0+1");
  EXPECT_EQ(checksum(a, r), checksum(b, r));
  a.sheets[0].set(0, 0, Value::text("1"), "0+1");
  EXPECT_NE(checksum(a, r), checksum(b, r));
  // number_as_read keeps the sign of a negative zero. Both cells lose their formula here, so the
  // sign is the one difference left.
  a.sheets[0].set(0, 0, Value::number_as_read(-0.0));
  b.sheets[0].set(0, 0, Value::number_as_read(0.0));
  EXPECT_NE(checksum(a, r), checksum(b, r));
  // The addresses and the shape are not hashed, only the row-major sequence.
  FakeBook wide, tall;
  wide.sheets.resize(1);
  tall.sheets.resize(1);
  // The numbers 0 to 5 go into two rows of three and, from row 10 and column 20, into three rows
  // of two. For i = 4 that is row 1, column 1 in the first sheet and row 12, column 20 in the
  // second.
  for (std::uint32_t i = 0; i < 6; ++i) {
    wide.sheets[0].set(i / 3, i % 3, Value::number(i));
    tall.sheets[0].set(10 + i / 2, 20 + i % 2, Value::number(i));
  }
  EXPECT_EQ(checksum(wide, RangeRef::make(0, 0, 1, 2)), checksum(tall, RangeRef::make(10, 20, 12, 21)));
  // Reading the wide sheet as three rows of two gives 0, 1, 3, 4 and two empty cells, which is
  // another sequence.
  EXPECT_NE(checksum(wide, RangeRef::make(0, 0, 1, 2)), checksum(wide, RangeRef::make(0, 0, 2, 1)));
}

TEST(PivotChecksum, Limits) {
  FakeBook book;
  book.sheets.resize(1);
  // 2,000,000 cells are hashed; one more is refused before any cell is read.
  std::string full = checksum(book, RangeRef::make(0, 0, 1999, 999));
  EXPECT_EQ(full.size(), 64u);
  EXPECT_EQ(full.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(book.sheets[0].reads, 2000000u);
  book.sheets[0].reads = 0;
  EXPECT_EQ(checksum(book, RangeRef::make(0, 0, 2000000, 0)), "none");
  EXPECT_EQ(checksum(book, RangeRef::whole_sheet()), "none");
  EXPECT_EQ(book.sheets[0].reads, 0u);
  // The book has one sheet, so index 1 gives a null sheet and no checksum.
  EXPECT_EQ(checksum(book, RangeRef::make(0, 0, 0, 0), 1), "none");
  // An array value anywhere gives none, even after earlier cells were hashed.
  book.sheets[0].set(3, 0, Value::from_array(core::Array::from_row({Value::number(1), Value::number(2)})));
  EXPECT_EQ(checksum(book, RangeRef::make(0, 0, 5, 0)), "none");
  // The array sits in A4. A1:A3 stops just above it and still gets a checksum, so an array outside
  // the range does no harm.
  EXPECT_NE(checksum(book, RangeRef::make(0, 0, 2, 0)), "none");
}

class FakePivot : public PivotDefinitionSource {
 public:
  std::vector<std::string> rows{"Region"}, columns{"Year"};
  bool show_headers = true;
  // Writes elements into an array the caller has already opened, so it closes just the lists it
  // began itself. Five lists are written: rows, columns and three empty ones.
  void write_field_lists(core::json::Writer& w) const override {
    for (const auto* list : {&rows, &columns}) {
      w.begin_array();
      for (const std::string& f : *list) w.string(f);
      w.end_array();
    }
    for (int i = 0; i < 3; ++i) {
      w.begin_array();
      w.end_array();
    }
  }
  // Adds eight values to the open array. The header setting comes last, after four fixed true
  // values.
  void write_layout_settings(core::json::Writer& w) const override {
    w.string("Compact");
    w.boolean(false);
    w.string("Columns");
    for (int i = 0; i < 4; ++i) w.boolean(true);
    w.boolean(show_headers);
  }
};

TEST(PivotDefinition, CompactTextOfTheTwoArrays) {
  FakePivot p;
  std::string text = pivot_definition_text(p);
  EXPECT_EQ(text, R"([[["Region"],["Year"],[],[],[]],["Compact",false,"Columns",true,true,true,true,true]])");
  // The same two fields stay in use, but Region moves from rows to columns, so the text must
  // differ by placement alone.
  FakePivot moved;
  moved.rows.clear();
  moved.columns = {"Region", "Year"};
  EXPECT_NE(pivot_definition_text(moved), text);
  FakePivot no_headers;
  no_headers.show_headers = false;
  EXPECT_NE(pivot_definition_text(no_headers), text);
}

}  // namespace
}  // namespace pivot_fingerprint_test
}  // namespace tabloom::model
