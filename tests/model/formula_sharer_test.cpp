// Stored formulas that share one tree: moving a body, what FormulaSharer
// shares while a sheet is read and what it keeps apart.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/addr.h"

#include "formula/ast.h"
#include "formula/parser.h"
#include "model/cell.h"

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
    switch (pick(7)) {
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

}  // namespace
}  // namespace tabloom::model
