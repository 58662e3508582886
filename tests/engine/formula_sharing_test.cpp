// Formulas that share one tree (as the JSON and OOXML readers share filled
// formulas) against the same formulas each with a tree of its own: the same
// texts, values and saved bytes after opening, recalculating and editing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "calc/dep_graph.h"
#include "calc/state.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "formula/ast.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/workbook.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace {

using test_util::js;

constexpr std::uint32_t kSharingRows = 60;

// Formula columns written for row r (1-based): relative, absolute and mixed
// references, ranges, another sheet, whole columns, a text that looks like a
// reference and a function whose name looks like one.
std::string sharing_formula(std::size_t kind, std::uint32_t r) {
  const std::string n = std::to_string(r);
  const std::string next = std::to_string(r + 1);
  const std::string prev = std::to_string(r > 1 ? r - 1 : 1);
  switch (kind) {
    case 0: return "=A" + n + "+B" + n + "*2";
    case 1: return "=SUM($A$1:A" + n + ")";
    case 2: return "=IF(A" + n + ">50,\"B7\",C" + n + ")";
    case 3: return "=Other!B" + n + "-A" + next;
    case 4: return "=A" + n + "&\"x\"&B$1";
    case 5: return "=SUM(A:A)/A" + n;
    case 6: return "=AVERAGE(A" + n + ":C" + next + ")";
    case 7: return "=D" + prev + "+1";
    case 8: return "=LOG10(A" + n + ")+$C" + n;
    default: return "=ROW()+COUNT(B" + n + ":B$" + std::to_string(kSharingRows) + ")";
  }
}
constexpr std::size_t kSharingKinds = 10;

// A workbook of random numbers in A:C (and on Other) with formula columns
// filled down D:I, each column drawing its kind at random, every formula
// with its own tree; with `raw_texts`, two formulas written in a form that
// is not the canonical one (which the OOXML reader does not keep). The
// formulas are stored from the last row up and the last column left, so
// that none finds beside it the formula it would share; with `in_order`,
// from the first down, each sharing the body of the formula above or on
// the left when it is that formula moved.
model::Workbook sharing_workbook(std::uint32_t seed, bool raw_texts = true, bool in_order = false) {
  std::mt19937 rng(seed);
  model::Workbook wb;
  wb.push_sheet(model::Sheet::new_named("Other"));
  model::Sheet& s = *wb.sheet_mut(0);
  model::Sheet& other = *wb.sheet_mut(1);
  for (std::uint32_t row = 0; row < kSharingRows + 2; ++row) {
    for (std::uint32_t col = 0; col < 3; ++col) {
      s.set_cell(row, col, model::Cell::from_value(core::Value::number(static_cast<double>(rng() % 100) + 1)));
    }
    other.set_cell(row, 1, model::Cell::from_value(core::Value::number(static_cast<double>(rng() % 10))));
  }
  std::vector<std::pair<core::CellRef, std::string>> formulas;
  for (std::uint32_t col = 3; col < 9; ++col) {
    const std::size_t kind = rng() % kSharingKinds;
    for (std::uint32_t r = 1; r <= kSharingRows; ++r) {
      // A few cells break the column's pattern.
      const std::size_t k = rng() % 8 == 0 ? rng() % kSharingKinds : kind;
      formulas.emplace_back(core::CellRef{r - 1, col}, sharing_formula(k, r));
    }
  }
  std::sort(formulas.begin(), formulas.end(), [in_order](const auto& a, const auto& b) {
    const auto key = [](core::CellRef at) { return std::pair{at.row, at.col}; };
    return in_order ? key(a.first) < key(b.first) : key(b.first) < key(a.first);
  });
  for (const auto& [at, text] : formulas)
    s.set_cell(at.row, at.col, model::Cell::with_formula(model::SavedFormula::from_text(text)));
  if (raw_texts) {
    s.set_cell(kSharingRows + 1, 3, model::Cell::with_formula(model::SavedFormula("a6 +  1", {}, std::nullopt, false)));
    s.set_cell(kSharingRows, 3, model::Cell::with_formula(model::SavedFormula("a5 +  1", {}, std::nullopt, false)));
  }
  calc::CalcState state;
  state.recalc_all(wb);
  return wb;
}

// Every formula of both workbooks: the same text, the same tree where it
// stands, and the same value.
void expect_same_formulas(const model::Workbook& shared, const model::Workbook& own) {
  ASSERT_EQ(shared.sheet_count(), own.sheet_count());
  for (std::size_t i = 0; i < own.sheet_count(); ++i) {
    for (const model::CellEntry& e : own.sheet(i)->cells.iter()) {
      const std::optional<model::CellView> mine = shared.sheet(i)->cell(e.pos);
      ASSERT_TRUE(mine.has_value()) << e.pos.to_a1();
      EXPECT_EQ(mine->value(), e.cell.value()) << e.pos.to_a1();
      if (!e.cell.has_formula()) continue;
      ASSERT_TRUE(mine->has_formula()) << e.pos.to_a1();
      EXPECT_EQ(mine->formula()->text(), e.cell.formula()->text()) << e.pos.to_a1();
      const model::ExprRef a = mine->formula()->expr_view();
      const model::ExprRef b = e.cell.formula()->expr_view();
      ASSERT_EQ(a == nullptr, b == nullptr) << e.pos.to_a1();
      if (a) {
        EXPECT_TRUE(formula::Expr::equals(*a, *b)) << e.pos.to_a1();
      }
    }
  }
}

std::size_t distinct_bodies(const model::Workbook& wb) {
  std::set<const void*> bodies;
  std::size_t formulas = 0;
  for (std::size_t i = 0; i < wb.sheet_count(); ++i) {
    for (const model::CellEntry& e : wb.sheet(i)->cells.iter()) {
      if (!e.cell.has_formula()) continue;
      ++formulas;
      bodies.insert(e.cell.formula()->body_id());
    }
  }
  EXPECT_GT(formulas, 0u);
  return bodies.size();
}

TEST(FormulaSharingTest, JsonOpenSharesTreesAndChangesNothing) {
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    const model::Workbook own = sharing_workbook(seed);
    const std::string bytes = own.to_json_bytes();
    auto read = model::Workbook::from_json_bytes(bytes);
    ASSERT_TRUE(read.ok()) << read.error();
    // Six filled columns with a few odd cells each, not 362 trees.
    EXPECT_LT(distinct_bodies(*read), 120u);
    EXPECT_EQ(read->to_json_bytes(), bytes);
    expect_same_formulas(*read, own);
    model::Workbook recalculated = read->duplicate();
    calc::CalcState state;
    state.recalc_all(recalculated);
    expect_same_formulas(recalculated, own);
  }
}

TEST(FormulaSharingTest, XlsxOpenSharesTreesAndChangesNothing) {
  for (std::uint32_t seed = 11; seed <= 14; ++seed) {
    SCOPED_TRACE(seed);
    const model::Workbook own = sharing_workbook(seed, false);
    auto bytes = io::xlsx::write_xlsx_package(own, io::PackageKind::Xlsx);
    ASSERT_TRUE(bytes.ok());
    auto read = io::xlsx::read_xlsx_package(std::span<const std::uint8_t>(bytes.value()), nullptr);
    ASSERT_TRUE(read.ok());
    EXPECT_LT(distinct_bodies(read->workbook), 120u);
    calc::CalcState state;
    state.recalc_all(read->workbook);
    expect_same_formulas(read->workbook, own);
    auto again = io::xlsx::write_xlsx_package(read->workbook, io::PackageKind::Xlsx);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), bytes.value());
  }
}

// Formulas stored one at a time from the top share the body of the formula
// above or on the left where they are that formula moved, and are what they
// were with trees of their own.
TEST(FormulaSharingTest, FormulasStoredOneByOneShareTreesAndChangeNothing) {
  for (std::uint32_t seed = 41; seed <= 46; ++seed) {
    SCOPED_TRACE(seed);
    const model::Workbook own = sharing_workbook(seed);
    const model::Workbook in_order = sharing_workbook(seed, true, true);
    EXPECT_GT(distinct_bodies(own), 360u);
    EXPECT_LT(distinct_bodies(in_order), 120u);
    expect_same_formulas(in_order, own);
    EXPECT_EQ(in_order.to_json_bytes(), own.to_json_bytes());
  }
}

// The dependency graph reads a shared tree where the formula stands.
TEST(FormulaSharingTest, PrecedentsOfAMovedFormulaAreThoseOfItsText) {
  const model::Workbook wb = sharing_workbook(31);
  const model::SavedFormula base =
      model::SavedFormula::from_text("=SUMIF(A1:A3,\">2\",B2)+Other!C1+$D$1+SUM(E1:F2)+G:G");
  for (const auto& [rows, cols] : {std::pair{1, 0}, std::pair{7, 3}, std::pair{40, 1}}) {
    const std::optional<model::SavedFormula> moved = base.moved_by(rows, cols);
    ASSERT_TRUE(moved.has_value());
    const model::SavedFormula own = model::SavedFormula::from_text(moved->text());
    const auto from_shared = calc::collect_precedents(*moved, wb, 0, 9, 9);
    const auto from_own = calc::collect_precedents(own, wb, 0, 9, 9);
    ASSERT_TRUE(from_shared && from_own);
    EXPECT_EQ(*from_shared, *from_own) << moved->text();
  }
}

// The same commands on a workbook whose formulas share trees and on one
// whose formulas each hold their own give the same workbooks.
TEST(FormulaSharingTest, EditsOfSharedFormulasMatchOwnTrees) {
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"home.insertRows", R"({"rows":"5:6"})"},
      {"home.deleteRows", R"({"rows":"12"})"},
      {"edit.copy", R"({"range":"D3:F5"})"},
      {"edit.paste", R"({"at":"K20"})"},
      {"edit.fillDown", R"({"range":"E30:E40"})"},
      {"edit.autoFill", R"({"source":"G2","target":"G2:G70"})"},
      {"home.insertRows", R"({"rows":"1"})"},
      {"data.sort", R"({"range":"A2:I40","header":false,"keys":[{"column":"B","order":"desc"}]})"},
      {"home.deleteRows", R"({"rows":"3:4"})"},
      {"cell.set", R"({"cell":"A10","input":"7"})"},
      {"cell.set", R"({"cell":"D8","input":"=A8+B8*2"})"},
      {"cell.set", R"({"cell":"D9","input":"=A9+B9*2"})"},
      {"home.insertRows", R"({"rows":"9"})"},
      {"edit.undo", "{}"},
      {"edit.undo", "{}"},
      {"edit.redo", "{}"},
  };
  for (std::uint32_t seed = 21; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    const model::Workbook own = sharing_workbook(seed);
    auto read = model::Workbook::from_json_bytes(own.to_json_bytes());
    ASSERT_TRUE(read.ok()) << read.error();
    const model::Workbook in_order = sharing_workbook(seed, true, true);
    Engine shared_engine;
    Engine own_engine;
    Engine in_order_engine;
    const model::Workbook& shared = *read;
    for (const std::pair<Engine*, const model::Workbook*>& p :
         {std::pair<Engine*, const model::Workbook*>{&shared_engine, &shared}, {&own_engine, &own},
          {&in_order_engine, &in_order}}) {
      p.first->new_workbook();
      Document& doc = *p.first->active_document_mut();
      doc.workbook = make_workbook_ref(p.second->duplicate());
      doc.calc->sync_dependencies(*doc.workbook);
    }
    for (const auto& [id, params] : commands) {
      SCOPED_TRACE(id + " " + params);
      auto a = dispatch_command(shared_engine, id, js(params));
      auto b = dispatch_command(own_engine, id, js(params));
      auto c = dispatch_command(in_order_engine, id, js(params));
      ASSERT_EQ(a.ok(), b.ok());
      ASSERT_EQ(c.ok(), b.ok());
      const model::Workbook& mine = *shared_engine.active_document()->workbook;
      const model::Workbook& theirs = *own_engine.active_document()->workbook;
      const model::Workbook& ordered = *in_order_engine.active_document()->workbook;
      ASSERT_EQ(mine.to_json_bytes(), theirs.to_json_bytes());
      ASSERT_EQ(ordered.to_json_bytes(), theirs.to_json_bytes());
      expect_same_formulas(mine, theirs);
      expect_same_formulas(ordered, theirs);
    }
  }
}

}  // namespace
}  // namespace tabloom::engine

namespace tabloom::engine {
namespace {

class FormulaSharingFillTest : public test_util::CommandTest {};

// AutoFill and paste move the source's tree to every target instead of
// building one per cell; a target whose reference would leave the sheet gets
// #REF! as before.
TEST_F(FormulaSharingFillTest, AutoFillAndPasteShareTheSourceTree) {
  ASSERT_EQ(set("B2", "=A1*2+$C$1"), "ok");
  ASSERT_EQ(set("D2", "=A1+1"), "ok");
  ASSERT_TRUE(dispatch_command(engine, "edit.autoFill", js(R"({"source":"B2","target":"B2:B40"})")).ok());
  ASSERT_TRUE(dispatch_command(engine, "edit.autoFill", js(R"({"source":"D2","target":"D2:D1"})")).ok());
  std::set<const void*> bodies;
  for (std::uint32_t r = 1; r < 40; ++r) {
    const std::optional<model::CellView> c = sheet().cell(r, 1);
    ASSERT_TRUE(c && c->has_formula());
    EXPECT_EQ(c->formula()->text(), "A" + std::to_string(r) + "*2+$C$1");
    bodies.insert(c->formula()->body_id());
  }
  EXPECT_EQ(bodies.size(), 1u);
  // A pasted copy shares the tree too.
  ASSERT_TRUE(dispatch_command(engine, "edit.copy", js(R"({"range":"B2:B3"})")).ok());
  ASSERT_TRUE(dispatch_command(engine, "edit.paste", js(R"({"at":"F10"})")).ok());
  for (std::uint32_t r = 9; r < 11; ++r) {
    const std::optional<model::CellView> c = sheet().cell(r, 5);
    ASSERT_TRUE(c && c->has_formula());
    EXPECT_EQ(c->formula()->text(), "E" + std::to_string(r) + "*2+$C$1");
    EXPECT_EQ(c->formula()->body_id(), *bodies.begin());
  }
  const std::optional<model::CellView> up = sheet().cell(0, 3);
  ASSERT_TRUE(up && up->has_formula());
  EXPECT_EQ(up->formula()->text(), "#REF!+1");
}

}  // namespace
}  // namespace tabloom::engine
