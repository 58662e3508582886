// Tests of formula records carved out of shared blocks: each record keeps
// its own formula whatever happens to its neighbours, records outlive the
// thread that made them and may be released on another, and the blocks go
// back to the heap once their records are gone.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "model/cell.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator has handed out
// and not had back (GCC installs no header declaring it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace tabloom::model {
namespace formula_blocks_test {
namespace {

std::string chain_text(std::size_t i) { return "A" + std::to_string(i + 1) + "+" + std::to_string(i % 7); }

// Under AddressSanitizer its own allocator serves the heap and the C
// library's counts stay at zero.
std::size_t heap_bytes_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

std::vector<FormulaRef> make_records(std::size_t count) {
  std::vector<FormulaRef> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(make_formula_ref(SavedFormula::from_text(chain_text(i))));
  return out;
}

TEST(FormulaBlocks, EachRecordKeepsItsFormulaWhenItsNeighboursGo) {
  std::vector<FormulaRef> records = make_records(5000);
  // Every third record survives, with copies of some of them.
  std::vector<FormulaRef> kept;
  for (std::size_t i = 0; i < records.size(); i += 3) kept.push_back(records[i]);
  records.clear();
  for (std::size_t k = 0; k < kept.size(); ++k) {
    ASSERT_TRUE(kept[k]);
    EXPECT_EQ(kept[k]->text(), chain_text(k * 3)) << k;
    EXPECT_EQ(kept[k].use_count(), 1);
  }
  // New records made meanwhile never land on a surviving one.
  const std::vector<FormulaRef> more = make_records(3000);
  for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k]->text(), chain_text(k * 3)) << k;
  for (std::size_t i = 0; i < more.size(); ++i) EXPECT_EQ(more[i]->text(), chain_text(i)) << i;
}

TEST(FormulaBlocks, RecordsOutliveTheirThreadAndMayBeReleasedOnAnother) {
  std::vector<FormulaRef> made;
  std::thread maker([&made] { made = make_records(4000); });
  maker.join();
  ASSERT_EQ(made.size(), 4000u);
  for (std::size_t i = 0; i < made.size(); ++i) ASSERT_EQ(made[i]->text(), chain_text(i)) << i;
  // Two threads release alternate halves while this one reads the rest.
  std::vector<FormulaRef> first(made.begin(), made.begin() + 2000);
  std::vector<FormulaRef> second(made.begin() + 2000, made.end());
  std::vector<FormulaRef> copies(made.begin() + 1000, made.begin() + 3000);
  made.clear();
  std::thread a([&first] { first.clear(); });
  std::thread b([&second] { second.clear(); });
  for (std::size_t k = 0; k < copies.size(); ++k) EXPECT_EQ(copies[k]->text(), chain_text(k + 1000)) << k;
  a.join();
  b.join();
  for (std::size_t k = 0; k < copies.size(); ++k) EXPECT_EQ(copies[k]->text(), chain_text(k + 1000)) << k;
}

TEST(FormulaBlocks, RecordsSitSideBySideAndTheirBlocksGoBackToTheHeap) {
  // Copies of one formula share its body, so what they add is the records.
  const SavedFormula formula = SavedFormula::from_text("A1+1");
  constexpr std::size_t kCount = 50000;
  std::vector<FormulaRef> records;
  records.reserve(kCount);
  const std::size_t before = heap_bytes_in_use();
  for (std::size_t i = 0; i < kCount; ++i) records.push_back(make_formula_ref(formula));
  const std::size_t held = heap_bytes_in_use() - before;
  // The record and its counts take 40 bytes, plus the blocks' headers and
  // the slabs' alignment; a heap block of its own would take 48.
  EXPECT_LT(held, kCount * 44);
  EXPECT_GE(held, kCount * sizeof(SavedFormula));
  records.clear();
  // This thread's current slab (128 KiB) and the heap's own caches stay,
  // not the records' slabs.
  EXPECT_LT(heap_bytes_in_use(), before + held / 8) << "held " << held;
}

// A record released as soon as it was made (as a store releases a formula
// it gives the body of the formula beside it) leaves its room to the next:
// the records kept sit side by side as if it had never been made.
TEST(FormulaBlocks, ARecordDroppedAtOnceLeavesItsRoomToTheNext) {
  const SavedFormula formula = SavedFormula::from_text("A1+1");
  constexpr std::size_t kCount = 50000;
  std::vector<FormulaRef> records;
  records.reserve(kCount);
  const std::size_t before = heap_bytes_in_use();
  for (std::size_t i = 0; i < kCount; ++i) {
    FormulaRef dropped = make_formula_ref(formula);
    dropped.reset();
    records.push_back(make_formula_ref(formula));
  }
  EXPECT_LT(heap_bytes_in_use() - before, kCount * 44);
  for (const FormulaRef& r : records) ASSERT_EQ(r->text(), "A1+1");
  // A record released while a newer one lives keeps its room.
  FormulaRef older = make_formula_ref(formula);
  const FormulaRef newer = make_formula_ref(formula);
  const void* room = older.get();
  older.reset();
  const FormulaRef next = make_formula_ref(formula);
  EXPECT_NE(static_cast<const void*>(next.get()), room);
  EXPECT_EQ(newer->text(), "A1+1");
}

}  // namespace
}  // namespace formula_blocks_test
}  // namespace tabloom::model
