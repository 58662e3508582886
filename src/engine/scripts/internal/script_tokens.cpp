// Run inputs and parameter tokens. The saved steps are never changed: the
// walk returns a resolved copy, and the first bad token ends the request
// before any command runs.
#include "engine/scripts/internal/script_tokens.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/scripts/internal/script_steps.h"

namespace tabloom::engine {

using core::json::JsonValue;
using core::json::Number;

namespace {

// Checks the input values of a run and builds a copy of a step's parameters in which the tokens
// are replaced. The walk goes down through arrays and objects, passes other values through, and
// turns an object with a token key into an input value or into an A1 text worked out from the
// anchor cell. Each offset must be a whole number and must land on the sheet when added to the
// anchor. Failures are handed up through the returned results, so a bad token discards the partial
// copy. Input names are plain ASCII: tax_2024 passes, 2024_tax does not.
bool is_input_name(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [&letter](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// A JSON integer as a signed 64-bit value; none for a fraction, an exponent or an overflow.
std::optional<std::int64_t> signed_integer(const JsonValue* value) {
  if (value == nullptr || !is_json_integer(*value)) return std::nullopt;
  const Number& n = value->as_number();
  // Past the integer test, a value not held as signed is read from the unsigned member.
  // 9223372036854775807 still converts, and one more gives none.
  if (n.kind == Number::Kind::I64) return n.i;
  if (n.u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  return static_cast<std::int64_t>(n.u);
}

bool has_exactly(const JsonValue& object, std::string_view a, std::string_view b) {
  // Two members with both names found leave no room for a third, so this also rejects unknown
  // extra keys.
  if (!object.is_object() || object.members().size() != 2) return false;
  return object.find(a) != nullptr && object.find(b) != nullptr;
}

// Position plus offset within 0..last; none outside.
std::optional<std::uint32_t> moved(std::uint32_t base, std::int64_t offset, std::uint32_t last) {
  // The clamp keeps the sum from overflowing 64 bits. It cannot change the answer, because 2^40
  // exceeds any 32-bit position: such an offset is out of bounds with or without it. From position
  // 4, an offset of -4 gives 0 and -5 gives none.
  const std::int64_t at = static_cast<std::int64_t>(base) + std::clamp<std::int64_t>(offset, -(1LL << 40), 1LL << 40);
  if (at < 0 || at > static_cast<std::int64_t>(last)) return std::nullopt;
  return static_cast<std::uint32_t>(at);
}

CommandError token_error(std::string_view command, std::string message) {
  return CommandError::invalid_params(command, std::move(message));
}

}  // namespace

// Checks the names and the total size, not the values, which may be of any JSON type and may nest.
// An absent member means no inputs, whereas a null one is refused as not being an object.
CommandResult<JsonValue> parse_run_inputs(const JsonValue& params, std::string_view command) {
  const JsonValue* inputs = params.is_object() ? params.find("inputs") : nullptr;
  if (inputs == nullptr) return JsonValue::object();
  if (!inputs->is_object()) return token_error(command, "`inputs` must be a JSON object");
  if (inputs->members().size() > kMaxRunInputs || core::json::to_string(*inputs).size() > kMaxRunInputBytes)
    return token_error(command, "`inputs` is limited to 32 names and 64 KiB of JSON");
  std::vector<std::string_view> names;
  for (const JsonValue::Member& m : inputs->members()) names.push_back(m.first);
  // Sorted so that the name reported does not depend on the order in the request: with "b-" and
  // "a-" both invalid, the error names "a-". The views point into the request's keys, which
  // outlive this function's loop.
  std::sort(names.begin(), names.end());
  for (std::string_view name : names) {
    if (!is_input_name(name)) {
      return token_error(command, "invalid script input name `" + std::string(name) +
                                      "`; use 1\u201364 ASCII letters, digits, and underscores, starting with a "
                                      "letter or underscore");
    }
  }
  return *inputs;
}

// Serves `$cell` once and `$range` twice; the label lets the error say which token or which end is
// wrong. With the anchor at row 4, column 2 (C5, counting from 0), rowOffset -1 and columnOffset 3
// give row 3, column 5, which is F4.
CommandResult<core::CellRef> resolve_range_token(const JsonValue& offsets, std::uint32_t anchor_row,
                                                 std::uint32_t anchor_col, std::string_view label,
                                                 std::string_view command) {
  const std::string name(label);
  if (!offsets.is_object())
    return token_error(command, "a `" + name + "` token must contain an object with `rowOffset` and `columnOffset` integers");
  if (!has_exactly(offsets, "rowOffset", "columnOffset"))
    return token_error(command, "a `" + name + "` token must contain only `rowOffset` and `columnOffset` integers");
  const std::optional<std::int64_t> row = signed_integer(offsets.find("rowOffset"));
  if (!row) return token_error(command, "a `" + name + "` rowOffset must be a signed integer");
  const std::optional<std::int64_t> col = signed_integer(offsets.find("columnOffset"));
  if (!col) return token_error(command, "a `" + name + "` columnOffset must be a signed integer");
  const std::optional<std::uint32_t> r = moved(anchor_row, *row, core::kLastRow);
  const std::optional<std::uint32_t> c = moved(anchor_col, *col, core::kLastCol);
  if (!r || !c) return token_error(command, "a `" + name + "` offset leaves the worksheet bounds");
  return core::CellRef{*r, *c};
}

// The flag picks the axis, and the other anchor coordinate then plays no part. Each end is checked
// against the bounds by itself, before the two are put in order.
CommandResult<core::RangeRef> resolve_rows_columns_token(const JsonValue& offsets, std::uint32_t anchor_row,
                                                         std::uint32_t anchor_col, bool rows, std::string_view label,
                                                         std::string_view command) {
  const std::string name(label);
  if (!offsets.is_object())
    return token_error(command, "a `" + name + "` token must contain `startOffset` and `endOffset` integers");
  if (!has_exactly(offsets, "startOffset", "endOffset"))
    return token_error(command, "a `" + name + "` token must contain only `startOffset` and `endOffset`");
  std::uint32_t ends[2] = {0, 0};
  const char* keys[2] = {"startOffset", "endOffset"};
  for (int i = 0; i < 2; ++i) {
    const std::optional<std::int64_t> offset = signed_integer(offsets.find(keys[i]));
    if (!offset) return token_error(command, "a `" + name + "` " + keys[i] + " must be a signed integer");
    const std::optional<std::uint32_t> at =
        rows ? moved(anchor_row, *offset, core::kLastRow) : moved(anchor_col, *offset, core::kLastCol);
    if (!at) return token_error(command, "a `" + name + "` offset leaves the worksheet bounds");
    ends[i] = *at;
  }
  // The ends may come in either order. From row 9, offsets 2 and -1 give 11 and 8, so the result
  // covers rows 8 to 11, written 9:12 in A1 form.
  const std::uint32_t low = std::min(ends[0], ends[1]);
  const std::uint32_t high = std::max(ends[0], ends[1]);
  return rows ? core::RangeRef::whole_rows(low, high) : core::RangeRef::whole_columns(low, high);
}

CommandResult<JsonValue> resolve_parameter_tokens(const JsonValue& value, const JsonValue& inputs,
                                                  std::uint32_t anchor_row, std::uint32_t anchor_col,
                                                  std::string_view command) {
  if (value.is_array()) {
    JsonValue out = JsonValue::array();
    for (const JsonValue& item : value.items()) {
      YXO_CMD_ASSIGN_OR_RETURN(JsonValue resolved,
                               resolve_parameter_tokens(item, inputs, anchor_row, anchor_col, command));
      out.push_back(std::move(resolved));
    }
    return out;
  }
  // Text is never searched for tokens: a string "$cell" stays a string, since a token is an object
  // with that key.
  if (!value.is_object()) return value;
  // A token replaces its whole object, so neighbouring members would be lost; the checks below
  // report them as an error instead. `$input` is looked for first, so an object with both `$input`
  // and `$cell` gets the `$input` message.
  const bool alone = value.members().size() == 1;
  if (const JsonValue* input = value.find("$input")) {
    if (!alone) return token_error(command, "a `$input` token must be the only property in its object");
    if (!input->is_string()) return token_error(command, "a `$input` token must contain an input name string");
    const JsonValue* given = inputs.is_object() ? inputs.find(input->as_string()) : nullptr;
    if (given == nullptr) return token_error(command, "missing typed script input `" + input->as_string() + "`");
    // Inserted as given, keeping its JSON type, and not walked again: an object shaped like a
    // token inside an input value stays plain data.
    return *given;
  }
  if (const JsonValue* cell = value.find("$cell")) {
    if (!alone) return token_error(command, "a `$cell` token must be the only property in its object");
    YXO_CMD_ASSIGN_OR_RETURN(const core::CellRef at,
                             resolve_range_token(*cell, anchor_row, anchor_col, "$cell", command));
    return JsonValue(at.to_a1());
  }
  if (const JsonValue* range = value.find("$range")) {
    if (!alone) return token_error(command, "a `$range` token must be the only property in its object");
    if (!range->is_object())
      return token_error(command, "a `$range` token must contain `start` and `end` relative cell offsets");
    if (!has_exactly(*range, "start", "end"))
      return token_error(command, "a `$range` token must contain only `start` and `end` offsets");
    // Both lookups can be dereferenced because has_exactly has just confirmed the two keys.
    YXO_CMD_ASSIGN_OR_RETURN(const core::CellRef a, resolve_range_token(*range->find("start"), anchor_row, anchor_col,
                                                                        "$range.start", command));
    YXO_CMD_ASSIGN_OR_RETURN(const core::CellRef b, resolve_range_token(*range->find("end"), anchor_row, anchor_col,
                                                                        "$range.end", command));
    // The two cells may be any opposite corners. From anchor D5, a start 2 rows down and an end 2
    // columns left give D7 and B5, which become B5:D7.
    const core::RangeRef spanned = core::RangeRef::make(std::min(a.row, b.row), std::min(a.col, b.col),
                                                        std::max(a.row, b.row), std::max(a.col, b.col));
    return JsonValue(spanned.to_a1());
  }
  // The two keys share one shape and differ in axis alone, so a single body serves both.
  for (const auto& [key, is_rows] : {std::pair<std::string_view, bool>{"$rows", true}, {"$columns", false}}) {
    if (const JsonValue* span = value.find(key)) {
      if (!alone) return token_error(command, "a `" + std::string(key) + "` token must be the only property in its object");
      YXO_CMD_ASSIGN_OR_RETURN(const core::RangeRef lines, resolve_rows_columns_token(*span, anchor_row, anchor_col,
                                                                                      is_rows, key, command));
      return JsonValue(lines.to_a1());
    }
  }
  JsonValue out = JsonValue::object();
  for (const JsonValue::Member& m : value.members()) {
    YXO_CMD_ASSIGN_OR_RETURN(JsonValue resolved,
                             resolve_parameter_tokens(m.second, inputs, anchor_row, anchor_col, command));
    // Appended in the order of the source object, so the copy keeps its member order and keys.
    out.members().emplace_back(m.first, std::move(resolved));
  }
  return out;
}

}  // namespace tabloom::engine
