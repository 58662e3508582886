// A database function's large area read as its stored cells: the header
// row and the records and columns that store a cell, with their layout.
#pragma once

#include <optional>

#include "calc/eval.h"
#include "core/value.h"
#include "functions/held_database.h"

namespace tabloom::calc {

struct HeldDatabaseRead {
  // The table of the layout, or the error that ends the call.
  core::Value table;
  functions::HeldDatabaseLayout layout;
};

// An area larger than kUnclippedReadCells given as a database, read as its
// stored cells in work that grows with them. None when it is read the
// ordinary way (mostly filled, or its table would not be smaller).
std::optional<HeldDatabaseRead> read_held_database(Evaluator& evaluator, const SheetRange& area);

}  // namespace tabloom::calc
