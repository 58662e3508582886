// The checks other command modules share with this one, with their messages.
#include "engine/extra/internal/service_checks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/typed_input.h"
#include "core/unicode.h"
#include "engine/internal/args.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;
using core::json::Number;

// Validates and normalises parameters for scripts, VBA source lines, the Solver and print ranges.
// The functions share no state and mostly follow one of two styles: the ones returning a command
// result refuse bad input with a message, while the Solver option readers drop an unusable number,
// so the default stays, and pull a usable one into range. Only the function that saves Solver
// names changes anything, and it works directly on the workbook it is given.
bool is_vba_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Clamping comes before the cast because converting a double outside the 32-bit range is
// undefined. With limits 10 and 1000, 12.9 gives 12 and 3 gives 10. The value must not be NaN,
// which solver_number_option filters out.
std::uint32_t clamp_whole(double v, double lo, double hi) {
  return static_cast<std::uint32_t>(std::trunc(std::clamp(v, lo, hi)));
}

}  // namespace

CommandResult<std::uint32_t> token_offset_position(const JsonValue& params, std::string_view command,
                                                   std::string_view token, std::string_view key,
                                                   std::uint32_t base, std::uint32_t last) {
  const JsonValue* v = params.is_object() ? params.find(key) : nullptr;
  std::int64_t offset = 0;
  // An integer may be held as signed or unsigned, so both kinds are accepted. An unsigned value
  // too large for a signed 64-bit integer gets the same error as a fraction, a text or a missing
  // key.
  if (v != nullptr && v->is_number() && v->as_number().kind == Number::Kind::I64) {
    offset = v->as_number().i;
  } else if (v != nullptr && v->is_number() && v->as_number().kind == Number::Kind::U64 &&
             v->as_number().u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    offset = static_cast<std::int64_t>(v->as_number().u);
  } else {
    return CommandError::invalid_params(command,
                                        "a `" + std::string(token) + "` " + std::string(key) + " must be a signed integer");
  }
  std::int64_t position = 0;
  // The overflow test must come first, since a huge offset could wrap back into range. With base 5
  // and last 9, offset -3 gives 2, while -6 and 5 are refused. Once past this test the position
  // fits the 32-bit return type.
  if (__builtin_add_overflow(static_cast<std::int64_t>(base), offset, &position) || position < 0 ||
      position > static_cast<std::int64_t>(last)) {
    return CommandError::invalid_params(command, "a `" + std::string(token) + "` offset leaves the worksheet bounds");
  }
  return static_cast<std::uint32_t>(position);
}

CommandStatus check_numeric_nesting(std::uint32_t depth) {
  if (depth > kMaxNumericNesting) return CommandError::failed("numeric expression exceeds the 32-level nesting limit");
  return CommandOk{};
}

std::string_view vba_code_part(std::string_view line) {
  bool in_string = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      // A doubled quote inside a string is skipped as a pair and leaves the string open. In `x =
      // "it's" ' note` the first apostrophe is inside the string, so the cut falls at the second.
      if (in_string && i + 1 < line.size() && line[i + 1] == '"') {
        ++i;
      } else {
        in_string = !in_string;
      }
    } else if (c == '\'' && !in_string) {
      return line.substr(0, i);
    }
  }
  std::size_t start = 0;
  while (start < line.size() && is_vba_blank(line[start])) ++start;
  const std::string_view rest = line.substr(start);
  // The character after the word is checked so that a name such as `Remark` still counts as code.
  if (rest.size() >= 3 && core::equals_ascii_ci(rest.substr(0, 3), "rem") &&
      (rest.size() == 3 || is_vba_blank(rest[3]) || rest[3] == ':')) {
    return line.substr(0, 0);
  }
  return line;
}

// Gives nothing for an absent key, another JSON type, unreadable text, an infinity or NaN, so
// callers can't tell these cases apart. With `percent` set, trailing percent signs are dropped
// without dividing by 100: "5%" reads as 5.
std::optional<double> solver_number_option(const JsonValue& params, std::string_view key, bool percent) {
  const JsonValue* v = params.is_object() ? params.find(key) : nullptr;
  if (v == nullptr) return std::nullopt;
  std::optional<double> number;
  if (v->is_number()) {
    number = v->as_number().as_f64();
  } else if (v->is_string()) {
    std::string_view text = core::trim_white_space(v->as_string());
    if (percent) {
      while (!text.empty() && text.back() == '%') text.remove_suffix(1);
    }
    number = core::parse_numeric_text_default(text);
  }
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

// Each field keeps its default unless its option yields a usable value. Numbers out of range are
// moved to the nearest limit, not refused: a mutationRate of 1.5 becomes 1.
EvolutionaryOptions read_evolutionary_options(const JsonValue& params) {
  EvolutionaryOptions o;
  if (auto v = solver_number_option(params, "populationSize")) o.population_size = clamp_whole(*v, 10, 1000);
  if (auto v = solver_number_option(params, "mutationRate")) o.mutation_rate = std::clamp(*v, 0.0, 1.0);
  // The upper limit is the largest value a 32-bit unsigned integer holds.
  if (auto v = solver_number_option(params, "randomSeed")) o.random_seed = clamp_whole(*v, 0, 4294967295.0);
  if (auto v = solver_number_option(params, "convergence")) o.convergence = std::clamp(*v, 0.0, 1.0);
  if (auto v = solver_number_option(params, "generationsWithoutImprovement"))
    o.generations_without_improvement = clamp_whole(*v, 1, 100000);
  if (std::optional<bool> b = arg_bool(params, "requireBounds")) o.require_bounds = *b;
  return o;
}

void save_solver_model_names(model::Workbook& workbook, std::uint64_t sheet, std::span<const SolverName> names) {
  // Old entries go first so that saving again replaces them. The scope test keeps names of the
  // same spelling that belong to another sheet or to the whole workbook.
  std::erase_if(workbook.names, [&](const model::DefinedName& n) {
    return n.scope == sheet &&
           std::any_of(names.begin(), names.end(), [&](const SolverName& s) { return s.name == n.name; });
  });
  for (const SolverName& s : names) {
    model::DefinedName entry;
    entry.name = s.name;
    entry.scope = sheet;
    entry.formula = s.formula;
    entry.hidden = true;
    workbook.names.push_back(std::move(entry));
  }
}

CommandResult<std::optional<PrintRangeOption>> parse_print_range_option(const JsonValue& params,
                                                                        std::string_view command) {
  const std::optional<std::string> given = arg_str(params, "range");
  if (!given) return std::optional<PrintRangeOption>();
  const std::string_view text = core::trim_white_space(*given);
  if (text.empty()) return std::optional<PrintRangeOption>();
  auto [sheet, rest] = split_sheet_prefix(text);
  const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(rest);
  if (!range) return CommandError::invalid_params(command, "not a range: `" + std::string(text) + "`");
  // The sheet name is passed on as split off; whether such a sheet exists isn't checked here.
  return std::optional<PrintRangeOption>(PrintRangeOption{std::move(sheet), *range});
}

}  // namespace tabloom::engine
