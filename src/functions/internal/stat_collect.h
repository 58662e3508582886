// The number collection shared by the statistical functions: one data-set
// argument as numbers, paired samples of two arguments, the numbers of the
// mode functions, a column result and an ascending sort. The list
// statistics (mean_of, sample_variance, median, percentiles, ...) are in
// aggregate.h, included here so that one header gives them all.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/value.h"
#include "functions/aggregate.h"
#include "functions/args.h"

namespace tabloom::functions {

// Two number lists of equal length: the i-th x belongs to the i-th y.
struct NumberPairs {
  std::vector<double> xs;
  std::vector<double> ys;
};

// The numbers of argument i read as one value (collect_numbers_of_value):
// a missing argument #VALUE!, an omitted one no numbers; text (typed or
// referenced) converted, logicals 1 or 0; an array gives its numbers in
// row-major order and stops at its first error. Whether the value came
// through a reference plays no part.
ArgResult<std::vector<double>> numbers_of_arg(ArgList args, std::size_t i);

// The numeric pairs of two values taken as arrays (a single value is a
// one-element array): element counts that differ give #N/A (shapes need not
// agree); the elements are walked together in row-major order, an error in
// the first array and then in the second stops the walk; a position where
// either side is not a number is dropped from both lists.
ArgResult<NumberPairs> number_pairs(const core::Value& first, const core::Value& second);
// number_pairs of arguments i and j (missing: #VALUE!, i checked first).
ArgResult<NumberPairs> number_pairs_of_args(ArgList args, std::size_t i, std::size_t j);

// The numbers of MODE and its kin: numbers taken, text and logicals skipped
// however given, an Empty argument (an omitted one) #VALUE!, the first error
// (argument order, then row-major inside arrays) the result.
ArgResult<std::vector<double>> collect_mode_numbers(ArgList args);

// An n x 1 array of the numbers in list order (an empty list gives #CALC!).
FunctionResult column_result(std::span<const double> list);

// The list sorted ascending (-0 and 0 compare equal and keep their order).
std::vector<double> sort_numbers(std::vector<double> list);

}  // namespace tabloom::functions
