// Shared routines of the command handlers.
#include "engine/internal/args.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "core/unicode.h"
#include "engine/registry.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;
using core::json::Number;

// Turns the loose JSON parameters of a command into typed values, sheet indexes, cells and ranges.
// The plain readers treat a missing key and a value of the wrong type alike, as absent, while the
// resolvers report bad input as an error and fall back to the active sheet or the selection only
// when nothing was given. Sheet and range are resolved separately from the same text: one routine
// reads the prefix before `!`, the other the part after it, so a handler that needs both calls
// both. Parameters that are not an object hold no members.
const JsonValue* param_member(const JsonValue& params, std::string_view key) {
  return params.is_object() ? params.find(key) : nullptr;
}

std::string backticked(std::string_view s) { return "`" + std::string(s) + "`"; }

core::RangeRef ordered_range(const core::RangeRef& r) {
  return core::RangeRef::make(r.start.row, r.start.col, r.end.row, r.end.col);
}

namespace {

// Whether `name` can be among `params`: false when they are the running
// command's parameters and its row does not declare the name (the executor
// refused it), so that the shared routines look up only what a caller can pass.
bool may_be_given(const JsonValue& params, std::string_view name) {
  // The parameters are compared by address, not by content. An object that a handler built for
  // itself is not the running command's, so the row says nothing about it and every name may be
  // looked up. The same holds for a row that declares no parameters or is flagged OpenParams.
  const RunningCommand now = running_command();
  if (now.command == nullptr || now.params != &params || now.command->param_specs.empty() ||
      has_flag(now.command->flags, CommandFlags::OpenParams)) {
    return true;
  }
  return find_param_spec(*now.command, name) != nullptr;
}

// The text of `range`, else of `cell`.
std::optional<std::string> range_or_cell_text(const JsonValue& params) {
  if (may_be_given(params, "range")) {
    // A `range` that is not a string counts as absent, so {"range": 5, "cell": "B2"} yields `B2`.
    if (std::optional<std::string> r = arg_str(params, "range")) return r;
  }
  if (!may_be_given(params, "cell")) return std::nullopt;
  return arg_str(params, "cell");
}

// A sheet index as a value may give it: a non-negative whole number, also
// one written with a fraction or an exponent (1.0), saturated beyond 64 bits.
std::optional<std::uint64_t> sheet_index_value(const JsonValue& value) {
  if (!value.is_number()) return std::nullopt;
  const Number& n = value.as_number();
  if (n.kind == Number::Kind::U64) return n.u;
  if (n.kind == Number::Kind::I64) return n.i >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(n.i))
                                                   : std::nullopt;
  // NaN, infinities, negatives and fractions are refused: 2.0 gives 2, but 2.5 gives nothing.
  if (!std::isfinite(n.f) || n.f < 0.0 || std::floor(n.f) != n.f) return std::nullopt;
  // The bound is 2^64. It must be tested before the cast, because converting a double outside the
  // target's range is undefined behaviour.
  if (n.f >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(n.f);
}

}  // namespace

// An empty string counts as given; callers that need text must test for that themselves.
std::optional<std::string> arg_str(const JsonValue& params, std::string_view key) {
  const JsonValue* v = param_member(params, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->as_string();
}

std::optional<bool> arg_bool(const JsonValue& params, std::string_view key) {
  const JsonValue* v = param_member(params, key);
  if (v == nullptr || !v->is_bool()) return std::nullopt;
  return v->as_bool();
}

std::optional<double> arg_f64(const JsonValue& params, std::string_view key) {
  const JsonValue* v = param_member(params, key);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->as_number().as_f64();
}

// Only numbers held as unsigned integers are accepted, so -1 and a number held as floating point
// both read as absent. Larger values are clamped rather than wrapped: 5000000000 becomes
// 4294967295.
std::optional<std::uint32_t> arg_u32(const JsonValue& params, std::string_view key) {
  const JsonValue* v = param_member(params, key);
  if (v == nullptr || !v->is_number() || v->as_number().kind != Number::Kind::U64) return std::nullopt;
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(v->as_number().u, std::numeric_limits<std::uint32_t>::max()));
}

// Splits at the first `!`: `'It''s'!B2` gives the name `It's` and the rest `B2`. Without a `!` the
// name is absent, whereas `!B2` gives a name that is present but empty. The rest is not checked
// here.
std::pair<std::optional<std::string>, std::string> split_sheet_prefix(std::string_view text) {
  const std::size_t bang = text.find('!');
  if (bang == std::string_view::npos) return {std::nullopt, std::string(text)};
  std::string_view name = text.substr(0, bang);
  while (!name.empty() && name.front() == '\'') name.remove_prefix(1);
  while (!name.empty() && name.back() == '\'') name.remove_suffix(1);
  std::string unquoted;
  for (std::size_t i = 0; i < name.size(); ++i) {
    unquoted += name[i];
    // A doubled quote inside the name stands for one, so its second half is skipped.
    if (name[i] == '\'' && i + 1 < name.size() && name[i + 1] == '\'') ++i;
  }
  return {std::move(unquoted), std::string(text.substr(bang + 1))};
}

// Takes the first source that is given: the `sheet` parameter, then a sheet prefix in `range` or
// `cell`, then the active sheet. With `sheet` 0 and `range` `Sheet2!A1` the result is 0, and the
// prefix is not looked at. A null `sheet` counts as not given.
CommandResult<std::uint64_t> resolve_sheet(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  if (const JsonValue* sheet = param_member(params, "sheet")) {
    if (std::optional<std::uint64_t> index = sheet_index_value(*sheet)) {
      // This check also catches indexes saturated by sheet_index_value.
      if (*index < wb.sheet_count()) return *index;
      return CommandError::invalid_params("sheet", "no such sheet");
    }
    // Text is looked up only as a name, so "1" means a sheet called 1, not the second sheet.
    if (sheet->is_string()) {
      if (std::optional<std::size_t> index = wb.sheet_index_by_name(sheet->as_string())) return *index;
      return CommandError::invalid_params("sheet", "no sheet named " + backticked(sheet->as_string()));
    }
    // A value that names no sheet is never taken for the active one.
    if (!sheet->is_null()) {
      return CommandError::invalid_params(
          "sheet", backticked(core::json::to_string(*sheet)) + " is not a sheet name or a 0-based sheet index");
    }
  }
  if (std::optional<std::string> text = range_or_cell_text(params)) {
    auto [prefix, local] = split_sheet_prefix(*text);
    if (prefix) {
      if (std::optional<std::size_t> index = wb.sheet_index_by_name(*prefix)) return *index;
      return CommandError::invalid_params("range", "no sheet named " + backticked(*prefix));
    }
  }
  return wb.active_sheet;
}

// Returns the ranges of a comma-separated text, or the document's selection when neither `range`
// nor `cell` is given. `A1:B2,D4` gives two ranges in that order. The sheet prefix is dropped, so
// the caller must get the sheet from resolve_sheet.
CommandResult<std::vector<RangeRef>> resolve_selection(const Engine& engine, const JsonValue& params) {
  const std::optional<std::string> text = range_or_cell_text(params);
  if (!text) {
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    return doc->selection.ranges;
  }
  const std::string local = split_sheet_prefix(*text).second;
  std::vector<RangeRef> ranges;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = local.find(',', start);
    const std::string piece =
        local.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::optional<RangeRef> range = RangeRef::parse_a1(piece);
    // One bad piece fails the whole list, so a caller never works on part of what was asked for.
    if (!range) return CommandError::invalid_params("range", "not a range: " + backticked(piece));
    ranges.push_back(*range);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ranges;
}

CommandResult<RangeRef> resolve_range(const Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<RangeRef> ranges, resolve_selection(engine, params));
  // Only a selection without ranges can be empty here, since parsed text yields at least one
  // range. A1 then stands in.
  if (ranges.empty()) return RangeRef::from_cell(CellRef{0, 0});
  return ranges.front();
}

// Success has two forms: an empty optional when the key is missing or null, and a cell when the
// text parses. Callers must test the optional before using it. Other values are errors rather than
// being ignored.
CommandResult<std::optional<CellRef>> resolve_cell(const Engine& engine, const JsonValue& params,
                                                   std::string_view key, std::uint64_t sheet) {
  const JsonValue* v = param_member(params, key);
  if (v == nullptr || v->is_null()) return std::optional<CellRef>();
  if (!v->is_string()) {
    return CommandError::invalid_params(
        "cell",
        "invalid cell reference " + backticked(core::json::to_string(*v)) + " for " + backticked(key));
  }
  const std::string& text = v->as_string();
  auto [prefix, local] = split_sheet_prefix(text);
  std::optional<CellRef> cell = CellRef::parse_a1(local);
  if (!cell) {
    return CommandError::invalid_params(
        "cell", "invalid cell reference " + backticked(text) + " for " + backticked(key));
  }
  // The result carries no sheet, so a prefix naming another one has to fail; otherwise `Sheet2!B5`
  // would be applied to B5 of the sheet being worked on. The document is needed only for this
  // check.
  if (prefix) {
    YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
    const std::optional<std::size_t> named = doc->workbook->sheet_index_by_name(*prefix);
    if (!named || *named != sheet) {
      return CommandError::invalid_params("cell",
                                          backticked(text) + " for " + backticked(key) +
                                              " names a sheet other than the one this command works on");
    }
  }
  return cell;
}

CommandResult<std::optional<CellRef>> resolve_cell_on_active_sheet(const Engine& engine,
                                                                   const JsonValue& params,
                                                                   std::string_view key) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  return resolve_cell(engine, params, key, doc->workbook->active_sheet);
}

std::uint64_t active_sheet_index(const model::Workbook& workbook) { return workbook.active_sheet; }

// Turns a null sheet into a command error, so handlers can pass it on instead of testing the
// pointer. The workbook keeps ownership of the sheet.
CommandResult<model::Sheet*> sheet_mut_checked(model::Workbook& workbook, std::uint64_t sheet) {
  model::Sheet* s = workbook.sheet_mut(sheet);
  if (s == nullptr) return CommandError::failed("no such sheet");
  return s;
}

// Does nothing when the active index names no sheet.
void store_active_cell(model::Workbook& workbook, std::uint32_t row, std::uint32_t col) {
  if (model::Sheet* s = workbook.sheet_mut(workbook.active_sheet)) s->view_active = CellRef{row, col};
}

std::string_view anchor_mode_name(model::AnchorMode mode) {
  switch (mode) {
    case model::AnchorMode::MoveAndSize:
      return "moveAndSize";
    case model::AnchorMode::MoveOnly:
      return "moveOnly";
    case model::AnchorMode::Absolute:
      return "absolute";
  }
  // Reached only by a value outside the three enumerators.
  return "moveAndSize";
}

// Case, spaces, hyphens, underscores and apostrophes are dropped before comparing, so `Don't move
// or size` becomes `dontmoveorsize` and gives Absolute. The spellings listed below must therefore
// be lower-case and free of those characters. Each name from anchor_mode_name parses back to its
// own mode.
std::optional<model::AnchorMode> parse_anchor_mode(std::string_view text) {
  std::string compact;
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '_' || c == '\'') continue;
    compact += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (std::string_view s : {"moveandsize", "moveandsizeandcells", "twocell"}) {
    if (compact == s) return model::AnchorMode::MoveAndSize;
  }
  for (std::string_view s : {"moveonly", "movebutdontsize", "movebutdontsizewithcells", "onecell"}) {
    if (compact == s) return model::AnchorMode::MoveOnly;
  }
  for (std::string_view s : {"absolute", "dontmoveorsize", "dontmoveorsizewithcells", "none"}) {
    if (compact == s) return model::AnchorMode::Absolute;
  }
  return std::nullopt;
}

// A string in `mode` decides alone: if it is not recognised, `anchorMode` is not tried. An empty
// result means either that nothing was given or that the text was unknown.
std::optional<model::AnchorMode> arg_anchor_mode(const JsonValue& params) {
  if (std::optional<std::string> mode = arg_str(params, "mode")) return parse_anchor_mode(*mode);
  if (std::optional<std::string> mode = arg_str(params, "anchorMode")) return parse_anchor_mode(*mode);
  return std::nullopt;
}

// Finds an open document by `id:` and number, or else by title. Finding none is a success holding
// a null pointer, so callers must test the pointer as well as the error. The document stays owned
// by the engine.
CommandResult<const Document*> find_open_workbook(const Engine& engine, std::string_view from,
                                                  std::string_view command) {
  constexpr std::string_view kIdPrefix = "id:";
  if (from.starts_with(kIdPrefix)) {
    std::string_view digits = from.substr(kIdPrefix.size());
    // The id may be followed by a dash and more text, which is cut off: `id:7 — Budget` leaves
    // `7`.
    if (const std::size_t dash = digits.find(" \u2014 "); dash != std::string_view::npos) digits = digits.substr(0, dash);
    std::uint64_t uid = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), uid);
    // The whole text must be digits that fit 64 bits; `7x`, an empty id and an overflowing number
    // are all errors rather than a partial match.
    if (digits.empty() || digits.front() == '+' || ec != std::errc() || end != digits.data() + digits.size()) {
      return CommandError::invalid_params(command, "invalid workbook id");
    }
    for (const Document& doc : engine.documents()) {
      if (doc.id == uid) return &doc;
    }
    return static_cast<const Document*>(nullptr);
  }
  const Document* found = nullptr;
  for (const Document& doc : engine.documents()) {
    if (!core::equals_ascii_ci(doc.display_name(), from)) continue;
    // The loop goes on after the first match so that a second title, equal but for ASCII case, is
    // reported instead of the first document being picked.
    if (found != nullptr) {
      return CommandError::invalid_params(command, "more than one open workbook has that title; choose its id");
    }
    found = &doc;
  }
  return found;
}

// Accepts what parse_a1 reads, and also a lone column or row: `C` with `columns` set becomes
// `C:C`, and `5` without it becomes `5:5`. A lone `5` is not expanded when columns are wanted, nor
// a lone `C` when rows are.
std::optional<core::RangeRef> parse_lines_text(std::string_view text, bool columns) {
  if (std::optional<core::RangeRef> r = core::RangeRef::parse_a1(text)) return r;
  const std::string trimmed(core::trim_white_space(text));
  // The emptiness test is needed because all_of is true for an empty text, which would otherwise
  // be expanded to `:`.
  const bool lone = !trimmed.empty() && std::all_of(trimmed.begin(), trimmed.end(), [&](char c) {
    return columns ? ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) : (c >= '0' && c <= '9');
  });
  if (!lone) return std::nullopt;
  return core::RangeRef::parse_a1(trimmed + ":" + trimmed);
}

}  // namespace tabloom::engine
