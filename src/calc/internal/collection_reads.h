// Large, sparsely filled areas read as the collections of values some
// functions need instead of cell by cell: one area on its own, or the
// areas of a call that pair their cells position by position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "calc/eval.h"
#include "core/value.h"

namespace tabloom::calc {

// Whether argument i of a call of `name` with `count` arguments, given as
// one area, may be read as a collection (read_collection).
bool reads_as_collection(std::string_view name, std::size_t count, std::size_t i);

// A large, sparsely filled area read as a collection: its non-blank stored
// cells in row-major order. For a function that counts blank cells
// (`keeps_blanks`) they stand at the start of a row as long as the area,
// the rest of which reads as blank without being held; for one that skips
// blanks they are the whole value. The work and the cells charged grow with
// the stored cells, not with the area. None when the area is read the
// ordinary way.
std::optional<core::Value> read_collection(Evaluator& evaluator, const SheetRange& area, bool keeps_blanks);

// Whether a call of `name` with `count` arguments pairs the cells of some of
// its range arguments position by position (SUMPRODUCT, the -IFS functions,
// CORREL and its kin), so that its arguments are evaluated together and
// handed to read_paired_collections.
bool pairs_range_arguments(std::string_view name, std::size_t count);

// For such a call whose paired arguments are all single areas of one shape,
// large and sparsely filled: each paired argument read as a row that holds
// the cells of its area at every position where any of the areas stores a
// value, in the same order for each, so that the cells still pair; for a
// function that counts blank positions the row is as long as the area and
// reads as blank beyond them. Entries for the other arguments are empty,
// and the whole list is empty when the call is read the ordinary way.
std::vector<std::optional<core::Value>> read_paired_collections(Evaluator& evaluator, std::string_view name,
                                                                std::span<const EvalResult> evaluated);

// A stored non-blank cell by its row-major position in the area read.
struct StoredCell {
  std::uint64_t position;
  core::Value value;
};

// The non-blank stored cells of an area larger than kUnclippedReadCells, by
// ascending position, when they are few: all of a small used block, at most
// a quarter of a large one. None otherwise, or when the area cannot be
// walked; nothing is charged.
std::optional<std::vector<StoredCell>> read_stored_cells(Evaluator& evaluator, const SheetRange& area);

// Whether argument i of a call of `name` fails at the first element that is
// not a number (MMULT, MDETERM, MINVERSE), so that a large area may be read
// by read_leading_cells.
bool reads_leading_cells(std::string_view name, std::size_t i);

// An area larger than kUnclippedReadCells as a row of its cells in row-major
// order up to and including the first blank one: all that a function failing
// at the first blank member reads. None when the area is read the ordinary
// way (mostly filled, or without a blank cell).
std::optional<core::Value> read_leading_cells(Evaluator& evaluator, const SheetRange& area);

// For XNPV and XIRR, whose amounts and dates pair and fail at the first
// blank amount: when both are single areas of one size larger than
// kUnclippedReadCells, each read as a row of its first cells up to and
// including that blank amount's position. Entries for the other arguments
// are empty, and the whole list is empty when the call is read the
// ordinary way.
bool pairs_leading_cells(std::string_view name);
std::vector<std::optional<core::Value>> read_leading_pairs(Evaluator& evaluator, std::string_view name,
                                                           std::span<const EvalResult> evaluated);

}  // namespace tabloom::calc
