// The per-run cell tables against the standard containers they stand in
// for: random insertions, overwrites, removals and reused value slots give
// the same contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "calc/run_cells.h"

namespace tabloom::calc {
namespace {

CellKey random_cell(std::mt19937& rng) {
  // Few distinct keys, so that overwrites and removals of present keys are common.
  return CellKey{rng() % 3, static_cast<std::uint32_t>(rng() % 40), static_cast<std::uint32_t>(rng() % 5)};
}

TEST(RunCellsTest, ValueMapAndSetMatchStandardContainers) {
  std::mt19937 rng(7);
  CellValueMap values;
  CellSet cells;
  std::unordered_map<CellKey, double, CellKeyHash> expected_values;
  std::unordered_set<CellKey, CellKeyHash> expected_cells;
  for (int step = 0; step < 20000; ++step) {
    const CellKey key = random_cell(rng);
    const double number = static_cast<double>(step);
    switch (rng() % 4) {
      case 0:
      case 1:
        values.insert_or_assign(key, core::Value::number(number));
        expected_values[key] = number;
        EXPECT_EQ(cells.insert(key), expected_cells.insert(key).second);
        break;
      case 2: {
        const std::optional<core::Value> taken = values.take(key);
        const auto it = expected_values.find(key);
        ASSERT_EQ(taken.has_value(), it != expected_values.end());
        if (taken) {
          EXPECT_EQ(*taken, core::Value::number(it->second));
          expected_values.erase(it);
        }
        break;
      }
      default:
        EXPECT_EQ(cells.erase(key), expected_cells.erase(key));
        break;
    }
    ASSERT_EQ(values.size(), expected_values.size());
    ASSERT_EQ(cells.size(), expected_cells.size());
  }
  for (std::uint64_t s = 0; s < 3; ++s) {
    for (std::uint32_t r = 0; r < 40; ++r) {
      for (std::uint32_t c = 0; c < 5; ++c) {
        const CellKey key{s, r, c};
        const core::Value* found = values.find(key);
        const auto it = expected_values.find(key);
        ASSERT_EQ(found != nullptr, it != expected_values.end());
        if (found != nullptr) {
          EXPECT_EQ(*found, core::Value::number(it->second));
        }
        EXPECT_EQ(cells.count(key), expected_cells.count(key));
      }
    }
  }
  std::size_t visited = 0;
  cells.for_each([&](const CellKey& key) {
    ++visited;
    EXPECT_EQ(expected_cells.count(key), 1u);
  });
  EXPECT_EQ(visited, expected_cells.size());
}

TEST(RunCellsTest, FormulaMapKeepsTheFirstFormulaAndTheOrderOfStoring) {
  RunCells formulas;
  const model::FormulaRef first = std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("1+1"));
  const model::FormulaRef second = std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("2+2"));
  const std::vector<CellKey> keys{{0, 9, 1}, {1, 0, 0}, {0, 2, 3}};
  for (const CellKey& key : keys) formulas.emplace(key, first.get());
  formulas.emplace(keys[0], second.get());
  formulas.emplace(CellKey{0, 5, 5}, nullptr);
  EXPECT_EQ(formulas.size(), 4u);
  ASSERT_NE(formulas.find(keys[0]), nullptr);
  EXPECT_EQ(formulas.find(keys[0])->formula, first.get());
  ASSERT_NE(formulas.find(CellKey{0, 5, 5}), nullptr);
  EXPECT_EQ(formulas.find(CellKey{0, 5, 5})->formula, nullptr);
  EXPECT_EQ(formulas.find(CellKey{0, 5, 6}), nullptr);
  std::vector<CellKey> order;
  formulas.for_each_key([&](const CellKey& key) { order.push_back(key); });
  const std::vector<CellKey> stored{keys[0], keys[1], keys[2], CellKey{0, 5, 5}};
  EXPECT_EQ(order, stored);
  std::vector<CellKey> walked;
  formulas.for_each([&](const CellKey& key, const RunCell& cell) {
    walked.push_back(key);
    EXPECT_FALSE(formulas.computed(cell));
    EXPECT_FALSE(cell.in_progress());
  });
  EXPECT_EQ(walked, stored);
}

// Formulas stored unchecked are asked for their tree when first looked up
// or taken up: those whose text does not parse are then no run cells, by
// every route (beside the last cell found, by halves, by the hash table of
// cells out of order) and from then on, while those that parse keep their
// formula, stored value and progress as cells stored checked do.
TEST(RunCellsTest, UncheckedFormulasWithoutATreeAreNoRunCells) {
  const model::FormulaRef parses = std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("=A1+1"));
  const model::FormulaRef broken = std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("=SUM("));
  ASSERT_NE(parses->expr_view(), nullptr);
  ASSERT_EQ(broken->cached_expr(), nullptr);
  ASSERT_EQ(broken->expr_view(), nullptr);
  for (const bool in_order : {true, false}) {
    SCOPED_TRACE(in_order ? "in order" : "out of order");
    std::mt19937 rng(in_order ? 5 : 6);
    RunCells cells;
    std::vector<CellKey> keys;
    for (std::uint32_t r = 0; r < 400; ++r) keys.push_back(CellKey{r / 200, r % 200, r % 3});
    std::sort(keys.begin(), keys.end());
    if (!in_order) std::shuffle(keys.begin(), keys.end(), rng);
    std::vector<core::Value> stored(keys.size());
    std::map<CellKey, bool> has_tree;  // every cell stored, and whether it parses
    for (std::size_t i = 0; i < keys.size(); ++i) {
      stored[i] = core::Value::number(static_cast<double>(i));
      const bool tree = rng() % 4 != 0;
      has_tree.emplace(keys[i], tree);
      cells.emplace_unchecked(keys[i], tree ? parses.get() : broken.get(), &stored[i]);
    }
    // Stored again: the first formula stays.
    cells.emplace_unchecked(keys[0], has_tree[keys[0]] ? broken.get() : parses.get(), &stored[0]);
    ASSERT_EQ(cells.size(), keys.size());
    // Half are first taken up in the stored order, the rest first looked up.
    for (std::size_t i = 0; i < keys.size(); i += 2) {
      const RunCell* taken = cells.take_up(i);
      EXPECT_EQ(taken != nullptr, has_tree[cells.key_at(i)]) << i;
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (std::uint32_t r = 0; r < 420; ++r) {
        for (std::uint32_t c = 0; c < 3; ++c) {
          const CellKey key{r / 200, r % 200, c};
          const auto it = has_tree.find(key);
          const bool run_cell = it != has_tree.end() && it->second;
          const RunCell* cell = cells.find(key);
          ASSERT_EQ(cell != nullptr, run_cell) << pass << " " << key.sheet << "!" << key.row << "," << key.col;
          EXPECT_EQ(cells.count(key), run_cell ? 1u : 0u);
          EXPECT_FALSE(cells.is_computed(key));
          if (cell == nullptr) continue;
          EXPECT_EQ(cell->formula, parses.get());
          const std::size_t index = static_cast<std::size_t>(
              std::find(keys.begin(), keys.end(), key) - keys.begin());
          EXPECT_EQ(cell->stored(), &stored[index]);
        }
      }
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(cells.take_up(i) != nullptr, has_tree[cells.key_at(i)]) << i;
    }
    // The cells that parse go through their progress as any run cell.
    std::size_t computed = 0;
    for (const auto& [key, tree] : has_tree) {
      if (!tree) continue;
      RunCell& cell = *cells.find(key);
      cells.begin_evaluation(cell, key);
      EXPECT_TRUE(cells.in_progress(key));
      cells.end_evaluation(cell, key);
      cells.set_computed(cell, core::Value::number(1));
      ++computed;
    }
    EXPECT_EQ(cells.computed_count(), computed);
    for (const auto& [key, tree] : has_tree) EXPECT_EQ(cells.is_computed(key), tree);
  }
}

// Cells whose keys are borrowed from a sorted list: the keys stored without
// a formula, and those whose formula has no tree, are no run cells, by every
// route a search may take (beside the last cell found, by halves, by the
// hash table); the rest are found with what was stored for them. Recycled,
// the table holds its own keys again and nothing of the list.
TEST(RunCellsTest, BorrowedKeysHoldOnlyTheCellsStoredWithAFormula) {
  const model::FormulaRef parses = std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("=A1+1"));
  const model::FormulaRef broken = std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("=SUM("));
  std::mt19937 rng(9);
  std::set<CellKey> listed;
  for (int i = 0; i < 3000; ++i) {
    listed.insert(CellKey{rng() % 2, static_cast<std::uint32_t>(rng() % 300), static_cast<std::uint32_t>(rng() % 12)});
  }
  std::vector<CellKey> keys(listed.begin(), listed.end());
  std::vector<core::Value> stored(keys.size());
  enum class Kind { NoFormula, Checked, UncheckedWithTree, UncheckedWithoutTree };
  std::map<CellKey, std::pair<Kind, std::size_t>> kinds;
  RunCells cells;
  cells.borrow_keys(keys);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Kind kind = static_cast<Kind>(rng() % 4);
    kinds.emplace(keys[i], std::make_pair(kind, i));
    if (kind == Kind::Checked) cells.emplace_at(i, parses.get(), &stored[i]);
    if (kind == Kind::UncheckedWithTree) cells.emplace_unchecked_at(i, parses.get(), &stored[i]);
    if (kind == Kind::UncheckedWithoutTree) cells.emplace_unchecked_at(i, broken.get(), &stored[i]);
  }
  cells.finish_borrowing();
  ASSERT_EQ(cells.size(), keys.size());
  std::vector<CellKey> with_formula;
  cells.for_each_key([&](const CellKey& key) { with_formula.push_back(key); });
  std::vector<CellKey> expected_with_formula;
  for (const auto& [key, kind] : kinds) {
    if (kind.first != Kind::NoFormula) expected_with_formula.push_back(key);
  }
  EXPECT_EQ(with_formula, expected_with_formula);
  const auto run_cell = [&](const CellKey& key) {
    const auto it = kinds.find(key);
    return it != kinds.end() && (it->second.first == Kind::Checked || it->second.first == Kind::UncheckedWithTree);
  };
  for (std::size_t i = 0; i < keys.size(); i += 3) {
    EXPECT_EQ(cells.take_up(i) != nullptr, run_cell(keys[i])) << i;
    EXPECT_EQ(cells.key_at(i), keys[i]);
  }
  auto check = [&](const CellKey& key) {
    const RunCell* cell = cells.find(key);
    ASSERT_EQ(cell != nullptr, run_cell(key)) << key.sheet << " " << key.row << " " << key.col;
    if (cell != nullptr) {
      EXPECT_EQ(cell->stored(), &stored[kinds.at(key).second]);
    }
  };
  for (const CellKey& key : keys) {
    check(key);
    check(CellKey{key.sheet, key.row, key.col + 1});
  }
  for (int i = 0; i < 20000; ++i) {
    check(CellKey{rng() % 3, static_cast<std::uint32_t>(rng() % 320), static_cast<std::uint32_t>(rng() % 14)});
  }
  cells.recycle(std::size_t{1} << 20);
  keys.assign(keys.size(), CellKey{7, 7, 7});  // the list changes once the table is done with it
  std::set<CellKey> next;
  for (std::uint32_t r = 0; r < 300; r += 2) next.insert(CellKey{1, r, 3});
  for (const CellKey& key : next) cells.emplace(key, parses.get());
  ASSERT_EQ(cells.size(), next.size());
  for (const CellKey& key : listed) ASSERT_EQ(cells.count(key), next.count(key)) << key.row << " " << key.col;
  EXPECT_EQ(cells.count(CellKey{7, 7, 7}), 0u);
}

// Cells stored in row order are found by every route a search may take
// (beside or near the last cell found, by halves, by the hash table built
// once the searches by halves grow many), and cells not stored are not found, also
// in columns and on sheets that hold no run cell.
TEST(RunCellsTest, CellsStoredInOrderAreFoundAsAStandardSetFindsThem) {
  std::mt19937 rng(5);
  std::set<CellKey> stored;
  // Dense blocks of formulas, about one cell in three filled.
  for (int i = 0; i < 3000; ++i) {
    stored.insert(CellKey{rng() % 2, static_cast<std::uint32_t>(rng() % 300), static_cast<std::uint32_t>(rng() % 12)});
  }
  RunCells cells;
  for (const CellKey& key : stored) cells.emplace(key, nullptr);
  cells.emplace(*stored.rbegin(), nullptr);  // already there, and still in order
  ASSERT_EQ(cells.size(), stored.size());
  std::vector<CellKey> order;
  cells.for_each_key([&](const CellKey& key) { order.push_back(key); });
  EXPECT_TRUE(std::equal(order.begin(), order.end(), stored.begin(), stored.end()));
  auto check = [&](const CellKey& key) {
    ASSERT_EQ(cells.count(key), stored.count(key)) << key.sheet << " " << key.row << " " << key.col;
  };
  // In order, as a run reads its formulas, each with the one before it.
  for (const CellKey& key : stored) {
    check(key);
    check(CellKey{key.sheet, key.row == 0 ? 0 : key.row - 1, key.col});
    // Cells of the same row a few columns either side, stored or not.
    check(CellKey{key.sheet, key.row, key.col + 3});
    check(CellKey{key.sheet, key.row, key.col > 2 ? key.col - 2 : 0});
  }
  // At random, far past the searches by halves allowed.
  for (int i = 0; i < 20000; ++i) {
    check(CellKey{rng() % 3, static_cast<std::uint32_t>(rng() % 320), static_cast<std::uint32_t>(rng() % 40)});
  }
  check(CellKey{1'000'000, 0, 0});
}

// A table used again for another run finds only that run's cells, by every
// route a search may take, whatever the last run left (a hash table built,
// cells computed or under evaluation, columns and sheets of its own).
TEST(RunCellsTest, ARecycledTableHoldsNothingOfItsLastRun) {
  std::mt19937 rng(3);
  RunCells cells;
  std::set<CellKey> last;
  for (int i = 0; i < 500; ++i) {
    // Out of order, so that the hash table is built.
    const CellKey key{rng() % 3, static_cast<std::uint32_t>(rng() % 200), static_cast<std::uint32_t>(rng() % 30)};
    cells.emplace(key, nullptr);
    last.insert(key);
  }
  cells.set_computed(*cells.find(*last.begin()), core::Value::number(1));
  cells.begin_evaluation(*cells.find(*last.rbegin()), *last.rbegin());
  cells.recycle(1000);
  EXPECT_EQ(cells.size(), 0u);
  EXPECT_EQ(cells.computed_count(), 0u);
  EXPECT_TRUE(cells.in_progress_keys().empty());
  std::set<CellKey> next;
  for (std::uint32_t r = 0; r < 300; r += 2) next.insert(CellKey{1, r, 7});
  for (const CellKey& key : next) cells.emplace(key, nullptr);
  for (const CellKey& key : last) ASSERT_EQ(cells.count(key), next.count(key)) << key.row << " " << key.col;
  for (std::uint32_t r = 0; r < 300; ++r) {
    const CellKey key{1, r, 7};
    ASSERT_EQ(cells.count(key), next.count(key)) << r;
    EXPECT_FALSE(cells.is_computed(key));
    EXPECT_FALSE(cells.in_progress(key));
  }
  // A table grown past what may be kept is dropped whole.
  cells.recycle(10);
  EXPECT_EQ(cells.size(), 0u);
  EXPECT_EQ(cells.find(*next.begin()), nullptr);
}

// The progress of run formulas (pending, under evaluation as a stack,
// computed, made pending again) against a plain model kept beside it.
TEST(RunCellsTest, ProgressMatchesAPlainModel) {
  struct Expected {
    bool computed = false;
    double value = 0;
    const core::Value* stored = nullptr;
  };
  std::mt19937 rng(11);
  RunCells cells;
  std::map<CellKey, Expected> expected;
  // The stored values the cells point at (some cells know none): progress
  // marks must never disturb them.
  std::vector<core::Value> stored_values(60);
  for (int i = 0; i < 60; ++i) {
    const CellKey key = random_cell(rng);
    stored_values[i] = core::Value::number(-i);
    const core::Value* stored = i % 3 == 0 ? nullptr : &stored_values[i];
    cells.emplace(key, nullptr, stored);
    expected.emplace(key, Expected{false, 0, stored});
  }
  std::vector<CellKey> stack;
  std::size_t computed = 0;
  for (int step = 0; step < 20000; ++step) {
    const CellKey key = random_cell(rng);
    RunCell* cell = cells.find(key);
    const auto it = expected.find(key);
    ASSERT_EQ(cell != nullptr, it != expected.end());
    if (cell == nullptr) {
      EXPECT_FALSE(cells.is_computed(key));
      EXPECT_FALSE(cells.in_progress(key));
      continue;
    }
    switch (rng() % 4) {
      case 0:
        if (std::find(stack.begin(), stack.end(), key) == stack.end()) {
          cells.begin_evaluation(*cell, key);
          stack.push_back(key);
        }
        break;
      case 1:
        if (!stack.empty()) {
          const CellKey top = stack.back();
          stack.pop_back();
          cells.end_evaluation(*cells.find(top), top);
          if (!expected[top].computed) ++computed;
          expected[top].computed = true;
          expected[top].value = static_cast<double>(step);
          cells.set_computed(*cells.find(top), core::Value::number(step));
        }
        break;
      case 2: {
        const std::optional<core::Value> taken = cells.take_computed(key);
        ASSERT_EQ(taken.has_value(), it->second.computed);
        if (taken) {
          EXPECT_EQ(*taken, core::Value::number(it->second.value));
          it->second.computed = false;
          --computed;
        }
        break;
      }
      default:
        break;
    }
    ASSERT_EQ(cells.computed_count(), computed);
    ASSERT_EQ(cells.in_progress_keys(), stack);
    const core::Value* value = cells.computed_value(key);
    ASSERT_EQ(value != nullptr, it->second.computed);
    if (value != nullptr) {
      EXPECT_EQ(*value, core::Value::number(it->second.value));
    }
    EXPECT_EQ(cells.in_progress(key), std::find(stack.begin(), stack.end(), key) != stack.end());
    ASSERT_EQ(cells.find(key)->stored(), it->second.stored);
  }
}

}  // namespace
}  // namespace tabloom::calc
