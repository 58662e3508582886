// The saved local data query record: the source block, the destination, the
// ordered transformation steps and the block the last refresh wrote, with
// its JSON form (the command parameter, the text stored in the workbook and
// the reply of the read-back command) and the conversion of step operands
// into cell values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "core/value.h"

namespace tabloom::model::local_query {

enum class StepOp : std::uint8_t { Select, Rename, Trim, Replace, Filter, Sort, Distinct, RemoveBlankRows };
enum class Comparison : std::uint8_t { Eq, Ne, Gt, Gte, Lt, Lte };

// One step; which members count depends on `op` (the others keep their
// defaults and are neither read nor written).
struct Step {
  StepOp op = StepOp::Select;
  std::vector<std::string> columns;  // select, trim, distinct
  std::string column;                // rename, replace, filter, sort
  std::string to;                    // rename: the new header
  core::json::JsonValue from;        // replace: the operand replaced
  core::json::JsonValue replacement; // replace: its "to" operand
  Comparison comparison = Comparison::Eq;
  core::json::JsonValue value;  // filter: the operand compared with
  bool descending = false;      // sort

  bool operator==(const Step&) const = default;
};

struct Definition {
  std::string source_sheet;
  std::string range;  // A1 text of the source block, header row included
  std::string destination_sheet;
  std::string at;  // A1 text of the output's top-left cell
  std::vector<Step> steps;
  std::optional<std::string> output_range;  // the block the last refresh wrote

  bool operator==(const Definition&) const = default;

  // Compact text, keys in declaration order, "outputRange" only when set.
  std::string write_json() const;
  // The same content as a document (keys in byte order when written out).
  core::json::JsonValue to_json_value() const;
  // Reads a parsed document; a key given twice counts with its last value.
  // The failure is the reader's one message.
  static core::Result<Definition> read_json(const core::json::JsonValue& document);
};

// The "op" names in variant order, and the comparison names.
std::string_view step_op_name(StepOp op);
std::string_view comparison_name(Comparison comparison);

// A step operand as a cell value: null Empty, a boolean Bool, a finite
// number Number, a text of at most 32,767 UTF-16 units Text (unchanged);
// "Use a finite number" or "Use a scalar text, number, boolean or null value"
// otherwise.
core::Result<core::Value> json_scalar_to_value(const core::json::JsonValue& operand);

}  // namespace tabloom::model::local_query
