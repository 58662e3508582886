// Reading the criterion of a Filter Column call from its parameters.
#include "engine/data/internal/filter_args.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/internal/args.h"
#include "engine/data/internal/data_args.h"
#include "engine/edit/internal/cell_input.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;
using core::json::Number;

// Builds one column's filter criterion from JSON parameters. read_filter_criterion picks the kind
// by a fixed precedence: clear, then values, dates or blanks, then custom, top and aboveAverage.
// The list kind goes through values_criterion, which checks each date with read_date_item and can
// return an error; the other kinds fill in defaults for missing members.
constexpr std::string_view kCommand = "data.filterBy";

struct DateField {
  std::string_view key;
  std::uint32_t low;
  std::uint32_t high;
};
// Order runs from coarse to fine and is relied on twice: the index selects the slot in
// read_date_item's values array, and the number of fields present gives the grouping.
constexpr std::array<DateField, 6> kDateFields{{{"year", 1, 9999},
                                                {"month", 1, 12},
                                                {"day", 1, 31},
                                                {"hour", 0, 23},
                                                {"minute", 0, 59},
                                                {"second", 0, 59}}};

// A date group: a year, then an unbroken run of finer fields, each in bounds.
std::optional<model::DateGroupItem> read_date_item(const JsonValue& item) {
  if (!item.is_object()) return std::nullopt;
  // An unknown member rejects the whole item, so a misspelt field is not silently dropped, which
  // would widen the group.
  for (const JsonValue::Member& m : item.members()) {
    bool known = false;
    for (const DateField& f : kDateFields) known = known || m.first == f.key;
    if (!known) return std::nullopt;
  }
  std::array<std::uint32_t, 6> values{};
  std::size_t present = 0;
  // With year and day but no month, `present` is still 1 when i reaches 2, so the item is refused.
  for (std::size_t i = 0; i < kDateFields.size(); ++i) {
    const JsonValue* v = item.find(kDateFields[i].key);
    if (v == nullptr) continue;
    if (present != i) return std::nullopt;  // a gap in the run (or no year)
    if (!v->is_number() || v->as_number().kind != Number::Kind::U64) return std::nullopt;
    const std::uint64_t n = v->as_number().u;
    if (n < kDateFields[i].low || n > kDateFields[i].high) return std::nullopt;
    values[i] = static_cast<std::uint32_t>(n);
    ++present;
  }
  if (present == 0) return std::nullopt;
  model::DateGroupItem out;
  // Year alone gives grouping 0, and year with month gives 1, so the DateGrouping values must
  // follow the order of kDateFields. Finer fields that were absent stay 0 until normalized() runs.
  out.grouping = static_cast<model::DateGrouping>(present - 1);
  out.year = static_cast<std::int32_t>(values[0]);
  out.month = values[1];
  out.day = values[2];
  out.hour = values[3];
  out.minute = values[4];
  out.second = values[5];
  return out.normalized();
}

// Null counts as absent for both lists, while another non-list type is an error. Values and dates
// may be combined in one filter, along with blanks.
CommandResult<model::FilterCriterion> values_criterion(const JsonValue& params) {
  model::ValuesFilter filter;
  if (const JsonValue* values = param_value(params, "values"); values != nullptr && !values->is_null()) {
    if (!values->is_array()) return CommandError::invalid_params(kCommand, "`values` must be a list");
    for (const JsonValue& v : values->items()) filter.values.push_back(cell_value_text(v));
  }
  if (const JsonValue* dates = param_value(params, "dates"); dates != nullptr && !dates->is_null()) {
    if (!dates->is_array()) return CommandError::invalid_params(kCommand, "`dates` must be a list");
    // The cap is tested before any item is parsed, so an oversized list costs no parsing.
    if (dates->items().size() > kMaxFilterDateGroups) {
      return CommandError::invalid_params(kCommand, "`dates` contains too many groups");
    }
    for (const JsonValue& item : dates->items()) {
      std::optional<model::DateGroupItem> group = read_date_item(item);
      if (!group) {
        return CommandError::invalid_params(kCommand, "each `dates` item needs a year and valid calendar fields");
      }
      filter.dates.push_back(*group);
    }
  }
  filter.blanks = arg_bool(params, "blanks").value_or(false);
  return model::FilterCriterion{std::move(filter)};
}

// A missing member reads as empty text, so a custom condition without a value compares with "".
std::string text_of(const JsonValue& object, std::string_view key) {
  const JsonValue* v = param_value(object, key);
  return v == nullptr ? std::string() : cell_value_text(*v);
}

}  // namespace

// An empty optional is a success meaning no criterion; it results both from `clear` and from
// parameters that name no filter.
CommandResult<std::optional<model::FilterCriterion>> read_filter_criterion(const JsonValue& params) {
  using Out = std::optional<model::FilterCriterion>;
  if (arg_bool(params, "clear").value_or(false)) return Out();
  const JsonValue* values = param_value(params, "values");
  const JsonValue* dates = param_value(params, "dates");
  // An empty `values` list still counts as a criterion, one that lists no values, and differs from
  // leaving the member out.
  if ((values != nullptr && values->is_array()) || (dates != nullptr && !dates->is_null()) ||
      arg_bool(params, "blanks").value_or(false)) {
    YXO_CMD_ASSIGN_OR_RETURN(model::FilterCriterion criterion, values_criterion(params));
    return Out(std::move(criterion));
  }
  if (const JsonValue* custom = param_value(params, "custom"); custom != nullptr) {
    model::CustomFilter filter;
    // Without `op` the condition is equality. The second condition exists just when `op2` is
    // given, and the two are joined with "and" unless `and` is false.
    filter.a = model::FilterCondition{arg_str(*custom, "op").value_or("="), text_of(*custom, "value")};
    if (std::optional<std::string> op2 = arg_str(*custom, "op2")) {
      filter.b = model::FilterCondition{std::move(*op2), text_of(*custom, "value2")};
    }
    filter.and_ = arg_bool(*custom, "and").value_or(true);
    return Out(model::FilterCriterion{std::move(filter)});
  }
  if (const JsonValue* top = param_value(params, "top"); top != nullptr) {
    model::Top10Filter filter;
    filter.bottom = arg_bool(*top, "bottom").value_or(false);
    filter.percent = arg_bool(*top, "percent").value_or(false);
    // An absent count means 10, taken from the top and counted in items unless `bottom` or
    // `percent` says otherwise.
    filter.count = arg_u32(*top, "count").value_or(10);
    return Out(model::FilterCriterion{filter});
  }
  // Presence selects this filter, not truth: false is kept and passed on as the filter's
  // direction.
  if (std::optional<bool> above = arg_bool(params, "aboveAverage")) {
    return Out(model::FilterCriterion{model::AboveAverageFilter{*above}});
  }
  return Out();
}

}  // namespace tabloom::engine
