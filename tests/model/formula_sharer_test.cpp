// Stored formulas that share one tree: moving a body, what FormulaSharer
// shares while a sheet is read and what it keeps apart.
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/addr.h"

#include "formula/ast.h"
#include "formula/parser.h"
#include "model/cell.h"
#include "model/store.h"

namespace tabloom::model {
namespace {

SavedFormula fields(std::string text) { return SavedFormula(std::move(text), {}, std::nullopt, false); }

TEST(FormulaSharerTest, MovedFormulaPrintsAndParsesAsTheCopiedText) {
  const SavedFormula base = SavedFormula::from_text("=SUM($A$1:A1)+B$2*C3+Other!D4+SUM(E:E)");
  struct Case {
    std::int64_t rows, cols;
    const char* text;
  };
  for (const Case& c : {Case{1, 0, "SUM($A$1:A2)+B$2*C4+Other!D5+SUM(E:E)"},
                        Case{5, 2, "SUM($A$1:C6)+D$2*E8+Other!F9+SUM(G:G)"},
                        Case{0, 1, "SUM($A$1:B1)+C$2*D3+Other!E4+SUM(F:F)"}}) {
    const std::optional<SavedFormula> moved = base.moved_by(c.rows, c.cols);
    ASSERT_TRUE(moved.has_value()) << c.text;
    EXPECT_EQ(moved->text(), c.text);
    EXPECT_EQ(moved->body_id(), base.body_id());
    const auto parsed = formula::parse_formula(c.text);
    ASSERT_TRUE(parsed.ok());
    EXPECT_TRUE(formula::Expr::equals(*moved->expr_view(), parsed.value())) << c.text;
    EXPECT_EQ(*moved, SavedFormula::from_text(c.text));
    // Moving back gives the base's text again.
    EXPECT_EQ(moved->moved_by(-c.rows, -c.cols)->text(), base.text());
  }
}

TEST(FormulaSharerTest, NoMoveTakesAReferenceOffTheSheet) {
  const SavedFormula base = SavedFormula::from_text("=A2+$B$1");
  EXPECT_TRUE(base.moved_by(-1, 0).has_value());
  EXPECT_FALSE(base.moved_by(-2, 0).has_value());
  EXPECT_FALSE(base.moved_by(0, -1).has_value());
  EXPECT_FALSE(base.moved_by(1048576, 0).has_value());
  EXPECT_FALSE(SavedFormula::from_text("=1+").moved_by(1, 0).has_value());  // no tree
}

TEST(FormulaSharerTest, ChangedFieldsOfAMovedFormulaStandAtItsPlace) {
  const SavedFormula moved = *SavedFormula::from_text("=A1*2").moved_by(3, 1);
  const SavedFormula arrayed = moved.with_array(core::RangeRef::parse_a1("B4:B5"));
  EXPECT_EQ(arrayed.text(), "B4*2");
  EXPECT_EQ(arrayed.row_offset(), 0);
  EXPECT_NE(arrayed.body_id(), moved.body_id());
  EXPECT_TRUE(formula::Expr::equals(*arrayed.cached_expr(), *moved.expr_view()));
}

TEST(FormulaSharerTest, FilledFormulasShareOneBody) {
  FormulaSharer sharer;
  std::vector<SavedFormula> read;
  for (std::uint32_t r = 1; r < 50; ++r) {
    const std::string n = std::to_string(r);
    read.push_back(sharer.share(fields("A" + n + "+LOG10(B" + n + ")&\"C1\""), core::CellRef{r, 2}));
  }
  EXPECT_EQ(sharer.body_count(), 1u);
  for (std::uint32_t r = 1; r < 50; ++r) {
    const std::string n = std::to_string(r);
    EXPECT_EQ(read[r - 1].text(), "A" + n + "+LOG10(B" + n + ")&\"C1\"");
    EXPECT_EQ(read[r - 1].body_id(), read[0].body_id());
  }
}

TEST(FormulaSharerTest, KeepsApartWhatIsNotTheSameFormulaMoved) {
  struct Case {
    const char* name;
    SavedFormula first, second;
  };
  FileFunctions prefixed{{"SORT", {FileFunctionPrefix::Xlfn}}};
  const Case cases[] = {
      // The texts in quotes differ although the references move alike.
      {"text", fields("A1&\"A1\""), fields("A2&\"A2\"")},
      // Not the canonical form: kept as written, so never printed from a tree.
      {"lower case", fields("a1+1"), fields("a2+1")},
      {"spaces", fields("A1 + 1"), fields("A2 + 1")},
      // Bytes of its own that spell what the key makes of the first one's A1.
      {"marker bytes", fields("A1+1"), fields("\x01" "c-1r0\x02+1")},
      {"prefixes", fields("SORT(A1)"), SavedFormula("SORT(A2)", prefixed, std::nullopt, false)},
      {"flags", fields("A1+1"), SavedFormula("A2+1", {}, std::nullopt, true)},
      {"array", SavedFormula("A1+1", {}, core::RangeRef::parse_a1("B1:B2"), false),
       SavedFormula("A2+1", {}, core::RangeRef::parse_a1("B2:B3"), false)},
  };
  for (const Case& c : cases) {
    FormulaSharer sharer;
    const SavedFormula a = sharer.share(c.first, core::CellRef{0, 1});
    const SavedFormula b = sharer.share(c.second, core::CellRef{1, 1});
    EXPECT_NE(a.body_id(), b.body_id()) << c.name;
    EXPECT_EQ(b.text(), c.second.text()) << c.name;
    EXPECT_EQ(b.file_functions(), c.second.file_functions()) << c.name;
    EXPECT_EQ(b.legacy_implicit(), c.second.legacy_implicit()) << c.name;
    EXPECT_EQ(b.array(), c.second.array()) << c.name;
  }
}

// Formula texts built from random pieces, written as they stand at a cell:
// references in every spelling (relative, absolute, mixed, ranges, whole rows
// and columns, other sheets, spills), and text that only looks like
// references (names, strings, table columns, numbers, lower case, leading
// zeros, marker bytes, blanks).
class SharerTextMaker {
 public:
  explicit SharerTextMaker(std::uint32_t seed) : random_(seed) {}

  struct Ref {
    std::int64_t row, col;  // offset from the cell when relative, else the place
    bool row_abs, col_abs;
  };
  // A piece: fixed text, or a reference corner (a `Ref`), or a whole-row or
  // whole-column part (rows and cols use `row` or `col` of their Ref alone).
  struct Piece {
    enum Kind { Text, Cell, Row, Col } kind;
    std::string text;
    Ref ref;
  };
  using Template = std::vector<Piece>;

  Template make() {
    Template t;
    const int terms = 1 + pick(4);
    for (int i = 0; i < terms; ++i) {
      if (i > 0) text(t, one_of({"+", "-", "*", "&", ",", " + ", "=", " ", ":"}));
      term(t, 0);
    }
    return t;
  }

  // The template's text at `at`; relative parts that leave the sheet wrap
  // around it as the printer's do.
  static std::string write(const Template& t, core::CellRef at) {
    std::string out;
    for (const Piece& p : t) {
      switch (p.kind) {
        case Piece::Text: out += p.text; break;
        case Piece::Cell:
          if (p.ref.col_abs) out += '$';
          out += core::column_letters(place(p.ref.col, p.ref.col_abs, at.col, core::kMaxCols));
          if (p.ref.row_abs) out += '$';
          out += std::to_string(place(p.ref.row, p.ref.row_abs, at.row, core::kMaxRows) + 1);
          out += p.text;  // a spelling change after the corner ("" or a suffix)
          break;
        case Piece::Row:
          if (p.ref.row_abs) out += '$';
          out += std::to_string(place(p.ref.row, p.ref.row_abs, at.row, core::kMaxRows) + 1);
          break;
        case Piece::Col:
          if (p.ref.col_abs) out += '$';
          out += core::column_letters(place(p.ref.col, p.ref.col_abs, at.col, core::kMaxCols));
          break;
      }
    }
    return out;
  }

  // The text changed in one small way, or unchanged.
  std::string spoil(std::string text) {
    if (text.empty()) return text;
    const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(text.size())));
    switch (pick(8)) {
      case 0: text.insert(at, " "); break;
      case 1: text[at] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at]))); break;
      case 2:
        if (at > 0 && std::isalpha(static_cast<unsigned char>(text[at - 1])) &&
            std::isdigit(static_cast<unsigned char>(text[at])))
          text.insert(at, "0");  // a leading zero in a row number
        break;
      case 3: text[at] = one_of({"1", "2", "$", "A", "B"})[0]; break;
      case 4: text.erase(at, 1); break;
      case 5: text.insert(at, "\x01"); break;
      // A longer word: a row or column with one more digit or letter.
      case 6: text.insert(at, one_of({"7", "C"})); break;
      default: break;
    }
    return text;
  }

  int pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }

 private:
  static std::uint32_t place(std::int64_t v, bool absolute, std::uint32_t at, std::uint32_t limit) {
    std::int64_t p = absolute ? v : std::int64_t{at} + v;
    p %= std::int64_t{limit};
    if (p < 0) p += limit;
    return static_cast<std::uint32_t>(p);
  }

  std::string one_of(std::initializer_list<const char*> options) {
    return *(options.begin() + pick(static_cast<int>(options.size())));
  }

  static void text(Template& t, std::string s) { t.push_back(Piece{Piece::Text, std::move(s), {}}); }

  Ref ref() {
    return Ref{pick(9) - 4, pick(7) - 3, pick(4) == 0, pick(4) == 0};
  }

  void cell(Template& t, std::string suffix = {}) {
    Ref r = ref();
    if (r.row_abs) r.row = pick(30);
    if (r.col_abs) r.col = pick(30);
    t.push_back(Piece{Piece::Cell, std::move(suffix), r});
  }

  void sheet(Template& t) {
    if (pick(3) == 0) text(t, one_of({"Sheet2!", "'My Sheet'!", "'AB1'!", "Sheet1:Sheet3!", "'R1C1'!"}));
  }

  void term(Template& t, int depth) {
    switch (pick(depth > 2 ? 9 : 12)) {
      case 0: sheet(t); cell(t); break;
      case 1: sheet(t); cell(t); text(t, ":"); cell(t); break;
      case 2: {
        // Whole columns or rows.
        Ref a = ref(), b = ref();
        if (a.col_abs) a.col = pick(30);
        if (b.col_abs) b.col = pick(30);
        if (a.row_abs) a.row = pick(30);
        if (b.row_abs) b.row = pick(30);
        const auto kind = pick(2) ? Piece::Col : Piece::Row;
        sheet(t);
        t.push_back(Piece{kind, {}, a});
        text(t, ":");
        t.push_back(Piece{kind, {}, b});
        break;
      }
      case 3: text(t, one_of({"\"A1\"", "\"x,B$2\"", "\"say \"\"C3\"\"\"", "\"\"", "\"\x01" "c0r0\x02\""})); break;
      case 4: text(t, one_of({"1E3", "1.5E+3", "0.5", "10", "1E-3", "2%", "TRUE", "#REF!", "#N/A"})); break;
      case 5: text(t, one_of({"Tax", "R1C1", "RC", "R2C3", "A1B", "_A1", "TAX2019", "XFE1", "ABCD1", "a1", "A01"})); break;
      case 6: text(t, one_of({"Table1[A1]", "Table1[[#This Row],[B2]]", "Table1[@C3]"})); break;
      case 7:
        switch (pick(3)) {
          case 0: cell(t, "#"); break;  // a spill reference
          case 1: cell(t, "(5)"); break;  // a call of what the cell holds
          default:
            // A table column named like a cell: written moved, it reads as a
            // moved reference would, but it never moves.
            text(t, "Table1[");
            cell(t, "]");
            break;
        }
        break;
      case 8: cell(t); break;
      default: {
        const std::string name = one_of({"SUM(", "LOG10(", "IF(", "INDEX(", "LAMBDA(x,x+1)(", "ABS(", "sum("});
        text(t, name);
        const int args = 1 + pick(3);
        for (int i = 0; i < args; ++i) {
          if (i > 0) text(t, one_of({",", ", "}));
          term(t, depth + 1);
        }
        text(t, ")");
        break;
      }
    }
  }

  std::mt19937 random_;
};

// The key of a text only picks an earlier body; whether the body is taken
// must be exactly the answer of printing it at the new cell, and a body taken
// must print the text read.
TEST(FormulaSharerTest, SharingAgreesWithPrintingTheMovedBody) {
  SharerTextMaker maker(20261218);
  int shared = 0, kept_apart = 0;
  for (int round = 0; round < 4000; ++round) {
    const SharerTextMaker::Template t = maker.make();
    const core::CellRef first{static_cast<std::uint32_t>(maker.pick(40)), static_cast<std::uint32_t>(maker.pick(40))};
    FormulaSharer sharer;
    FormulaSharer printing(FormulaSharer::Confirm::Printing);
    const std::string first_text = SharerTextMaker::write(t, first);
    const SavedFormula base = sharer.share(fields(first_text), first);
    printing.share(fields(first_text), first);
    for (int move = 0; move < 4; ++move) {
      core::CellRef at{static_cast<std::uint32_t>(maker.pick(40)), static_cast<std::uint32_t>(maker.pick(40))};
      if (maker.pick(8) == 0) at.row = core::kLastRow - static_cast<std::uint32_t>(maker.pick(3));
      if (maker.pick(8) == 0) at.col = core::kLastCol - static_cast<std::uint32_t>(maker.pick(3));
      // The text moved as a copy would move it, or spoiled, or not moved at all.
      std::string text = SharerTextMaker::write(t, maker.pick(5) == 0 ? first : at);
      if (maker.pick(3) == 0) text = maker.spoil(std::move(text));
      const std::optional<SavedFormula> found = sharer.find_text(text, at);
      const std::optional<SavedFormula> printed = printing.find_text(text, at);
      ASSERT_EQ(found.has_value(), printed.has_value()) << first_text << " -> " << text;
      if (found) {
        EXPECT_EQ(found->text(), text);
        EXPECT_EQ(found->body_id(), base.body_id());
        const std::optional<SavedFormula> moved =
            base.moved_by(std::int64_t{at.row} - first.row, std::int64_t{at.col} - first.col);
        ASSERT_TRUE(moved.has_value());
        EXPECT_EQ(moved->text(), text);
      }
      (found ? shared : kept_apart) += 1;
    }
  }
  // Both answers are met often enough to mean something.
  EXPECT_GT(shared, 2000);
  EXPECT_GT(kept_apart, 2000);
}

// Formulas read down columns as a sheet is read: each row takes one of a
// few shapes, moved there, spoiled or not moved, so that a column's
// formula mostly repeats the one above it and sometimes does not. Every
// answer is the one printing the moved body gives.
TEST(FormulaSharerTest, ColumnsReadDownAgreeWithPrintingTheMovedBody) {
  SharerTextMaker maker(20261229);
  int shared = 0, kept_apart = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<SharerTextMaker::Template> shapes;
    for (int i = 0; i < 3; ++i) shapes.push_back(maker.make());
    FormulaSharer sharer;
    FormulaSharer printing(FormulaSharer::Confirm::Printing);
    for (std::uint32_t row = 0; row < 40; ++row) {
      for (std::uint32_t col = 0; col < 3; ++col) {
        // Some columns start where their rows gain a digit on the way down.
        const std::uint32_t first_row = round % 4 == 0 ? 85 : (round % 4 == 1 ? 9985 : 0);
        const core::CellRef at{first_row + row, col + static_cast<std::uint32_t>(round % 5)};
        // Mostly the column's own shape; now and then another one.
        const SharerTextMaker::Template& t = shapes[maker.pick(6) == 0 ? maker.pick(3) : col];
        std::string text = SharerTextMaker::write(t, maker.pick(9) == 0 ? core::CellRef{0, 0} : at);
        if (maker.pick(7) == 0) text = maker.spoil(std::move(text));
        const std::optional<SavedFormula> found = sharer.find_text(text, at);
        const std::optional<SavedFormula> printed = printing.find_text(text, at);
        ASSERT_EQ(found.has_value(), printed.has_value()) << text << " at " << row << "," << at.col;
        if (found) {
          EXPECT_EQ(found->text(), text);
          ++shared;
          continue;
        }
        ++kept_apart;
        // Not found: the text parsed is remembered by both.
        const SavedFormula parsed = fields(text).with_parsed_tree();
        const SavedFormula kept = sharer.share_tree(parsed, at);
        printing.share_tree(parsed, at);
        EXPECT_EQ(kept.text(), text);
      }
    }
    EXPECT_EQ(sharer.body_count(), printing.body_count());
  }
  EXPECT_GT(shared, 5000);
  EXPECT_GT(kept_apart, 5000);
}

}  // namespace
}  // namespace tabloom::model

namespace tabloom::model {
namespace {

// A column (or row) of formulas stored one cell at a time, as typing or a
// reader that does not share them stores them.
struct Entered {
  const char* name;
  std::vector<SavedFormula> formulas;  // for rows 0, 1, ... (or columns with `across`)
  bool across = false;
  std::size_t bodies;                   // distinct bodies once stored
};

std::vector<SavedFormula> texts(std::initializer_list<const char*> list) {
  std::vector<SavedFormula> out;
  for (const char* t : list) out.push_back(SavedFormula::from_text(t));
  return out;
}

// Each formula stored beside the formula it is moved takes that one's body;
// any other keeps its own, and every formula keeps its text, tree and fields.
TEST(FormulaSharerTest, FormulasStoredOneByOneShareTheBodyOfTheFormulaBeside) {
  FileFunctions prefixed{{"SORT", {FileFunctionPrefix::Xlfn}}};
  const Entered cases[] = {
      {"chain down", texts({"=A1+1", "=A2+1", "=A3+1", "=A4+1"}), false, 1},
      {"along a row", texts({"=A1*2", "=B1*2", "=C1*2"}), true, 1},
      {"absolute only", texts({"=$A$1+1", "=$A$1+1", "=$A$1+1"}), false, 1},
      {"no reference", texts({"=1+2", "=1+2"}), false, 1},
      {"other sheet and ranges", texts({"=SUM(Other!A1:B2)+$C1", "=SUM(Other!A2:B3)+$C2"}), false, 1},
      {"whole columns stay", texts({"=SUM(A:A)", "=SUM(A:A)"}), false, 1},
      {"whole rows move", texts({"=SUM(1:1)", "=SUM(2:2)"}), false, 1},
      {"whole rows typed alike", texts({"=SUM(1:1)", "=SUM(1:1)"}), false, 2},
      {"the same text is not the formula moved", texts({"=A1+1", "=A1+1"}), false, 2},
      {"alternating", texts({"=A1+1", "=A2*2", "=A3+1", "=A4*2"}), false, 4},
      {"quoted texts differ", texts({"=A1&\"A1\"", "=A2&\"A2\""}), false, 2},
      {"off the sheet above", texts({"=B1048576", "=B1"}), false, 2},
      {"as written, not canonical",
       {SavedFormula("a1 + 1", {}, std::nullopt, false).with_parsed_tree(),
        SavedFormula("a2 + 1", {}, std::nullopt, false).with_parsed_tree()},
       false, 2},
      {"prefixes", {SavedFormula("SORT(A1)", prefixed, std::nullopt, false).with_parsed_tree(),
                    SavedFormula("SORT(A2)", {}, std::nullopt, false).with_parsed_tree()},
       false, 2},
      {"flags", {SavedFormula::from_text("=A1+1"), SavedFormula("A2+1", {}, std::nullopt, true).with_parsed_tree()},
       false, 2},
      {"arrays", {SavedFormula::from_text("=A1+1").with_array(core::RangeRef::parse_a1("B1:B1")),
                  SavedFormula::from_text("=A2+1").with_array(core::RangeRef::parse_a1("B2:B2"))},
       false, 2},
      {"no tree", {SavedFormula("A1+", {}, std::nullopt, false), SavedFormula("A2+", {}, std::nullopt, false)},
       false, 2},
  };
  for (const Entered& c : cases) {
    SCOPED_TRACE(c.name);
    CellStore store;
    std::vector<core::CellRef> at;
    for (std::size_t i = 0; i < c.formulas.size(); ++i) {
      const auto n = static_cast<std::uint32_t>(i);
      at.push_back(c.across ? core::CellRef{4, n} : core::CellRef{n, 1});
      store.insert(at.back(), Cell::with_formula(c.formulas[i]));
    }
    std::set<const void*> bodies;
    for (std::size_t i = 0; i < c.formulas.size(); ++i) {
      const FormulaRef& stored = store.get(at[i])->formula();
      bodies.insert(stored->body_id());
      EXPECT_EQ(stored->text(), c.formulas[i].text()) << i;
      EXPECT_EQ(*stored, c.formulas[i]) << i;
      const ExprRef a = stored->expr_view();
      const ExprRef b = c.formulas[i].expr_view();
      ASSERT_EQ(a == nullptr, b == nullptr) << i;
      if (a) {
        EXPECT_TRUE(formula::Expr::equals(*a, *b)) << i;
      }
      EXPECT_EQ(stored->file_functions(), c.formulas[i].file_functions()) << i;
      EXPECT_EQ(stored->legacy_implicit(), c.formulas[i].legacy_implicit()) << i;
      EXPECT_EQ(stored->array(), c.formulas[i].array()) << i;
    }
    EXPECT_EQ(bodies.size(), c.bodies);
  }
}

// An edit stores a new formula over a shared one; the copy taken before
// (an undo snapshot) keeps every formula as it was.
TEST(FormulaSharerTest, AnEditAmongSharedFormulasChangesOnlyItsCell) {
  CellStore store;
  for (std::uint32_t r = 0; r < 50; ++r)
    store.insert(r, 0, Cell::with_formula(SavedFormula::from_text("=B" + std::to_string(r + 1) + "*2")));
  const CellStore before = store;
  store.insert(20, 0, Cell::with_formula(SavedFormula::from_text("=C21-1")));
  store.insert(21, 0, Cell::with_formula(SavedFormula::from_text("=B22*2")));
  for (std::uint32_t r = 0; r < 50; ++r) {
    const std::string n = std::to_string(r + 1);
    EXPECT_EQ(before.get(r, 0)->formula()->text(), "B" + n + "*2");
    EXPECT_EQ(store.get(r, 0)->formula()->text(), r == 20 ? "C21-1" : "B" + n + "*2");
  }
  EXPECT_EQ(before.get(49, 0)->formula()->body_id(), before.get(0, 0)->formula()->body_id());
  EXPECT_NE(store.get(20, 0)->formula()->body_id(), store.get(0, 0)->formula()->body_id());
}

// Formulas made from random pieces, stored beside one another: a formula
// shares the body of the one beside it exactly when it is that one copied
// to its cell (the same text and tree as the copy).
TEST(FormulaSharerTest, FormulasStoredBesideShareExactlyWhenTheyAreTheCopy) {
  SharerTextMaker maker(20261228);
  int shared = 0, kept_apart = 0;
  for (int round = 0; round < 3000; ++round) {
    const SharerTextMaker::Template t = maker.make();
    const bool across = maker.pick(2) == 0;
    const core::CellRef first{static_cast<std::uint32_t>(maker.pick(30)), static_cast<std::uint32_t>(maker.pick(30))};
    const core::CellRef next = across ? core::CellRef{first.row, first.col + 1} : core::CellRef{first.row + 1, first.col};
    std::string text = SharerTextMaker::write(t, maker.pick(5) == 0 ? first : next);
    if (maker.pick(3) == 0) text = maker.spoil(std::move(text));
    const SavedFormula base = SavedFormula::from_text("=" + SharerTextMaker::write(t, first));
    const SavedFormula typed = SavedFormula::from_text("=" + text);
    CellStore store;
    store.insert(first, Cell::with_formula(base));
    store.insert(next, Cell::with_formula(typed));
    const FormulaRef& stored = store.get(next)->formula();
    const std::optional<SavedFormula> copy = base.moved_by(across ? 0 : 1, across ? 1 : 0);
    const bool is_copy = copy && typed.cached_expr() && copy->text() == typed.text() &&
                         formula::Expr::equals(*copy->expr_view(), *typed.cached_expr());
    EXPECT_EQ(stored->body_id() == store.get(first)->formula()->body_id(), is_copy) << base.text() << " / " << text;
    EXPECT_EQ(stored->text(), typed.text());
    (is_copy ? shared : kept_apart) += 1;
  }
  EXPECT_GT(shared, 600);
  EXPECT_GT(kept_apart, 600);
}

}  // namespace
}  // namespace tabloom::model
