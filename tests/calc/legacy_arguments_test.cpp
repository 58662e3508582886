// Every catalog function in a legacy formula (one computed with implicit
// intersection), each argument in turn given a range: an argument the
// function takes as an array is read whole, as the same formula computes as
// an array formula; one it takes as a single value, or an expression where it
// takes a reference, is cut to the formula's row, as the formula computes with
// the range's cell in that row written out. The program's own registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calc_test_util.h"
#include "functions/catalog.h"

namespace tabloom::calc {
namespace legacy_arguments_test {
namespace {

using functions::LegacyArgument;
using namespace testing;

// A1:A5 letters, B1:B5 and C1:C5 numbers; formulas stand in row 3, where the
// cut picks B3.
model::Workbook data_book() {
  model::Workbook wb = workbook_with_sheets({"Sheet1"});
  const char* letters[] = {"a", "b", "c", "d", "e"};
  const double b[] = {1, 4, 2, 8, 5};
  const double c[] = {3, 1, 7, 2, 6};
  for (int i = 0; i < 5; ++i) {
    const std::string row = std::to_string(i + 1);
    put(wb, 0, "A" + row, txt(letters[i]));
    put(wb, 0, "B" + row, num(b[i]));
    put(wb, 0, "C" + row, num(c[i]));
  }
  return wb;
}

bool worth_a_formula(const functions::CatalogRow& row) {
  if (row.is_volatile || row.route == functions::CallRoute::External) return false;
  // The evaluator's own forms (LET, OFFSET, TEXT ...) read their arguments
  // as they are in both kinds of formula.
  if (row.arg_kinds.empty()) return false;
  return row.category != functions::FunctionCategory::Cube && row.name != "WEBSERVICE";
}

struct Probe {
  std::string function;
  std::size_t position = 0;
  std::string given;  // the argument written there
  LegacyArgument kind = LegacyArgument::Reference;
  std::string legacy;    // the formula, computed as a legacy formula
  std::string expected;  // what it must give, computed without the cut
  bool telling = false;  // the whole and the cut reading differ
};

std::string call_text(const functions::CatalogRow& row, std::size_t position, const std::string& given) {
  const std::size_t count = std::max<std::uint64_t>(row.min_args, position + 1);
  std::string text = "=" + std::string(row.name) + "(";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ",";
    if (i == position) {
      text += given;
    } else {
      text += functions::legacy_argument(row, i) == LegacyArgument::Single ? "2" : "C1:C5";
    }
  }
  return text + ")";
}

// The formula read as an array formula, then as a legacy formula's result
// is: a reference stands for its cell in row 3 (column Z for a row), any
// other array for its first element.
std::string whole_reading(const model::Workbook& wb, const std::string& text) {
  auto parsed = formula::parse_formula(text);
  if (!parsed.ok()) return "<no parse>";
  std::uint64_t state = kOneOffRandomState;
  RecalcContext context(wb, state, 45000.0);
  Evaluator ev(context, 0, 2, 25);
  const EvalResult full = ev.evaluate(parsed.value());
  if (!full.is_reference()) return show(ev.to_value(full).to_scalar());
  if (full.reference().size() != 1) return show(err(CellError::Value));
  const core::RangeRef r = full.reference().front().range;
  core::CellRef in_line = r.start;
  if (r.start.col == r.end.col && r.start.row <= 2 && 2 <= r.end.row) {
    in_line.row = 2;
  } else if (r.start.row == r.end.row && r.start.col <= 25 && 25 <= r.end.col) {
    in_line.col = 25;
  } else if (!r.is_single_cell()) {
    return show(err(CellError::Value));
  }
  return show(eval_at(wb, "=" + core::RangeRef::make(in_line.row, in_line.col, in_line.row, in_line.col).to_a1(),
                      "Z3"));
}

std::vector<Probe> probes(const model::Workbook& wb) {
  struct Given {
    const char* range;
    const char* cut;
    bool expression;
  };
  const Given forms[] = {{"(B1:B5*1)", "(B3*1)", true}, {"B1:B5", "B3", false}};
  std::vector<Probe> out;
  for (const functions::CatalogRow& row : functions::function_catalog()) {
    if (!worth_a_formula(row)) continue;
    const std::size_t count = std::max<std::uint64_t>(row.min_args, 1);
    for (std::size_t position = 0; position < count; ++position) {
      const LegacyArgument kind = functions::legacy_argument(row, position);
      for (const Given& form : forms) {
        Probe p;
        p.function = std::string(row.name);
        p.position = position;
        p.given = form.range;
        p.kind = kind;
        const std::string text = call_text(row, position, form.range);
        // Read whole: the array formula's value, taken as a legacy formula's
        // result is. Cut: the formula with B3 written.
        const std::string whole = whole_reading(wb, text);
        const std::string cut = show(eval_at(wb, call_text(row, position, form.cut), "Z3", 0, true));
        const bool read_whole =
            kind == LegacyArgument::Array || (kind == LegacyArgument::Reference && !form.expression);
        p.legacy = show(eval_at(wb, text, "Z3", 0, true));
        p.expected = read_whole ? whole : cut;
        p.telling = whole != cut;
        out.push_back(std::move(p));
      }
    }
  }
  return out;
}

TEST(LegacyArguments, EveryCatalogFunctionReadsEachArgumentByItsKind) {
  const model::Workbook wb = data_book();
  const std::vector<Probe> all = probes(wb);
  std::size_t telling[3] = {};
  for (const Probe& p : all) {
    EXPECT_EQ(p.legacy, p.expected) << p.function << " with " << p.given << " at " << p.position;
    if (p.telling) ++telling[static_cast<int>(p.kind)];
  }
  // The table tells the readings apart for many functions of every kind.
  EXPECT_GE(telling[static_cast<int>(LegacyArgument::Single)], 100u);
  EXPECT_GE(telling[static_cast<int>(LegacyArgument::Reference)], 40u);
  EXPECT_GE(telling[static_cast<int>(LegacyArgument::Array)], 30u);
}

}  // namespace
}  // namespace legacy_arguments_test
}  // namespace tabloom::calc
