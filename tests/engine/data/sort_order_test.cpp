// The order the sort gives over random mixed columns equals a plain stable
// sort by the value order of each key (blanks last in both directions), so
// the shortcuts it takes for numbers and short texts change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "core/value.h"
#include "engine/data/sort.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace sort_order_test {
namespace {

using core::Ordering;
using core::Value;

// A linear congruential step that writes the new state back to the caller's `seed`, so each call
// goes on from the last. Unsigned overflow wraps by definition. The shift drops the lowest bits,
// which repeat after very few steps in such a generator.
Value random_value(std::uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  const std::uint32_t r = seed >> 8;
  static const char* const kTexts[] = {"apple", "Apple", "APPLE", "banana", "b", "",
                                       "a longer text than sixteen bytes one", "a longer text than sixteen bytes two",
                                       "\xC3\xA9t\xC3\xA9", "Zulu", "zulu", "0010"};
  // The remainder picks the kind of value and the quotient the value itself. For r = 15, 15 % 7 =
  // 1 gives a text and 15 / 7 = 2 gives "APPLE".
  switch (r % 7) {
    case 0: return Value();
    case 1: return Value::text(kTexts[(r / 7) % 12]);
    case 2: return Value::boolean((r / 7) % 2 == 0);
    // Quarter steps from -2.0 to 2.75, only twenty values, so equal keys are frequent and the
    // later keys get to decide.
    case 3: return Value::number(static_cast<double>((r / 7) % 20) / 4.0 - 2.0);
    case 4: return Value::number(0.1 + 0.2 - static_cast<double>((r / 7) % 2) * 1e-16);  // nearly equal numbers
    case 5: return Value::text(kTexts[(r / 11) % 12]);
    default: return Value::number(static_cast<double>(r % 1000));
  }
}

TEST(SortOrder, RandomMixedColumnsOrderAsTheValueOrderSays) {
  for (std::uint32_t round = 0; round < 24; ++round) {
    // A fixed seed for each round makes a failing round repeat exactly. The row counts grow from
    // 200 to 1051.
    std::uint32_t seed = 77 + round;
    const std::uint32_t rows = 200 + round * 37;
    model::Workbook workbook = model::Workbook::without_sheets();
    model::Sheet sheet("Data");
    // A copy kept beside the sheet, which is moved into the workbook below; the expected order is
    // worked out from this copy.
    std::vector<std::vector<Value>> values(rows, std::vector<Value>(3));
    for (std::uint32_t row = 0; row < rows; ++row) {
      for (std::uint32_t col = 0; col < 3; ++col) {
        values[row][col] = random_value(seed);
        if (!values[row][col].is_empty()) sheet.set_cell(row, col, model::Cell::from_value(values[row][col]));
      }
    }
    workbook.push_sheet(std::move(sheet));
    // The second column leads, then the first, then the third, so the order of the keys cannot be
    // confused with that of the columns. Rounds 0 to 3 already give all four pairs of directions
    // for the first two keys.
    const std::vector<SortKey> keys{SortKey{"values", std::nullopt, 1, round % 2 == 1},
                                    SortKey{"values", std::nullopt, 0, round % 3 == 0},
                                    SortKey{"values", std::nullopt, 2, false}};
    const std::vector<std::uint32_t> got = sort_permutation(
        workbook, *workbook.sheet(0), core::RangeRef::make(0, 0, rows - 1, 2), keys, SortOrientation::Rows, false);
    std::vector<std::uint32_t> expected(rows);
    // Starts from the original row order, so the stable sort leaves rows that tie on all three
    // keys as they were. The result of the command lists old row numbers in the same way.
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
      for (const SortKey& key : keys) {
        const Value& va = values[a][key.index];
        const Value& vb = values[b][key.index];
        Ordering o = Value::sort_compare(va, vb);  // blanks last
        // Only a pair of filled cells is turned round. Turning a comparison with a blank as well
        // would bring the blanks to the top in a descending sort.
        if (key.descending && !va.is_empty() && !vb.is_empty()) {
          o = o == Ordering::Less ? Ordering::Greater : (o == Ordering::Greater ? Ordering::Less : o);
        }
        if (o != Ordering::Equal) return o == Ordering::Less;
      }
      // Rows that tie on every key must not count as less than each other, or `std::stable_sort`
      // would have no valid ordering to work with.
      return false;
    });
    ASSERT_EQ(got, expected) << "round " << round;
  }
}

}  // namespace
}  // namespace sort_order_test
}  // namespace tabloom::engine
