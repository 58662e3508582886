// Conversion of OpenDocument typed cell values, with the date, date-time
// and duration parsers.
#include "io/ods/ods_values.h"

#include <charconv>
#include <cmath>

#include "core/date.h"
#include "core/unicode.h"
#include "core/value.h"

namespace tabloom::io::ods {

namespace {

constexpr std::string_view kFallbackWarning =
    "Some ODS values or formula caches were unsupported or missing; their displayed text (or raw value) was kept "
    "as text. A formula without either is marked [Unavailable ODS formula result].";
// What a cell shows whose value could not be read and had no text to show
// in its place.
constexpr std::string_view kUnsupportedValue = "[Unsupported ODS value]";
// The warning of such cells.
constexpr std::string_view kLostValueWarning =
    "Some ODS cells held values that could not be read and no displayed text; they were imported as "
    "[Unsupported ODS value].";
constexpr double kMaxDurationDays = 2'958'465;

// The whole text as a decimal number, exponents accepted, no trimming.
std::optional<double> parse_decimal(std::string_view text) {
  double out = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::general);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(out)) return std::nullopt;
  return out;
}

std::optional<std::uint64_t> digits_value(std::string_view text) {
  const std::optional<std::string_view> digits = ascii_digits(text);
  if (!digits) return std::nullopt;
  std::uint64_t out = 0;
  for (char c : *digits) {
    if (out > (UINT64_MAX - 9) / 10) return std::nullopt;
    out = out * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return out;
}

struct Converted {
  core::Value value;
  std::string_view format;  // empty: none
};

std::optional<Converted> convert(const OdsCellInput& cell) {
  const std::string_view type = cell.value_type ? std::string_view(*cell.value_type) : std::string_view();
  const std::optional<std::string>& attr = cell.value;
  if (!cell.value_type) {
    if (cell.has_formula) return std::nullopt;
    if (cell.text.empty()) return Converted{};
    return Converted{core::Value::text(cell.text), {}};
  }
  if (type == "float" || type == "percentage" || type == "currency") {
    if (!attr) return std::nullopt;
    const std::optional<double> number = parse_decimal(*attr);
    if (!number) return std::nullopt;
    return Converted{core::Value::number(*number), type == "percentage" ? kPercentFormat : std::string_view()};
  }
  if (type == "boolean") {
    if (attr == "true" || attr == "1") return Converted{core::Value::boolean(true), {}};
    if (attr == "false" || attr == "0") return Converted{core::Value::boolean(false), {}};
    return std::nullopt;
  }
  if (type == "string") {
    if (!attr && cell.paragraph_count == 0 && cell.has_formula) return std::nullopt;
    return Converted{core::Value::text(attr ? *attr : cell.text), {}};
  }
  if (type == "void") {
    if (cell.has_formula) return std::nullopt;
    return Converted{};
  }
  if (type == "date") {
    if (!attr) return std::nullopt;
    const auto date = parse_ods_date(*attr);
    if (!date) return std::nullopt;
    return Converted{core::Value::number(date->first), date->second};
  }
  if (type == "time") {
    if (!attr) return std::nullopt;
    const std::optional<double> days = parse_ods_duration(*attr);
    if (!days) return std::nullopt;
    return Converted{core::Value::number(*days), kDurationFormat};
  }
  if (type == "error") {
    std::string_view source = cell.text;
    if (attr && !core::trim_white_space(*attr).empty()) source = *attr;
    const std::optional<core::CellError> error = core::parse_cell_error(core::trim_white_space(source));
    if (!error) return std::nullopt;
    return Converted{core::Value::error(*error), {}};
  }
  return std::nullopt;
}

model::StyleId format_style(std::string_view code, model::StyleTable& styles, OdsFormatStyles& cache) {
  for (const auto& [cached, id] : cache) {
    if (cached == code) return id;
  }
  model::Style style = styles.get(0);
  style.num_fmt = model::NumFmt(code);
  const model::StyleId id = styles.intern(std::move(style));
  cache.emplace_back(std::string(code), id);
  return id;
}

}  // namespace

std::optional<std::string_view> ascii_digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return text;
}

std::optional<double> parse_ods_seconds(std::string_view text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    if (!ascii_digits(text)) return std::nullopt;
  } else if (!ascii_digits(text.substr(0, dot)) || !ascii_digits(text.substr(dot + 1))) {
    return std::nullopt;
  }
  return parse_decimal(text);
}

std::optional<std::pair<double, std::string_view>> parse_ods_date(std::string_view text) {
  const std::size_t t = text.find('T');
  const std::string_view date = text.substr(0, t);
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  const std::optional<std::uint64_t> year = digits_value(date.substr(0, 4));
  const std::optional<std::uint64_t> month = digits_value(date.substr(5, 2));
  const std::optional<std::uint64_t> day = digits_value(date.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  std::int64_t y = static_cast<std::int64_t>(*year);
  std::int64_t m = static_cast<std::int64_t>(*month);
  std::int64_t d = static_cast<std::int64_t>(*day);
  if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1 || d > core::days_in_month(y, m)) return std::nullopt;
  if (t == std::string_view::npos) {
    const std::optional<double> serial = core::date_to_serial(core::DateSystem::D1900, y, m, d);
    if (!serial) return std::nullopt;
    return std::pair{*serial, kDateFormat};
  }
  const std::string_view time = text.substr(t + 1);
  const std::size_t c1 = time.find(':');
  const std::size_t c2 = c1 == std::string_view::npos ? c1 : time.find(':', c1 + 1);
  if (c2 == std::string_view::npos || time.find(':', c2 + 1) != std::string_view::npos) return std::nullopt;
  const std::string_view hh = time.substr(0, c1);
  const std::string_view mm = time.substr(c1 + 1, c2 - c1 - 1);
  const std::string_view ss = time.substr(c2 + 1);
  if (hh.size() != 2 || mm.size() != 2 || ss.substr(0, ss.find('.')).size() != 2) return std::nullopt;
  const std::optional<std::uint64_t> hours = digits_value(hh);
  const std::optional<std::uint64_t> minutes = digits_value(mm);
  const std::optional<double> seconds = parse_ods_seconds(ss);
  if (!hours || !minutes || !seconds) return std::nullopt;
  double fraction = 0;
  if (*hours == 24) {
    if (*minutes != 0 || *seconds != 0) return std::nullopt;
    if (++d > core::days_in_month(y, m)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        if (++y > 9999) return std::nullopt;
      }
    }
  } else {
    if (*hours > 23 || *minutes > 59 || *seconds >= 60) return std::nullopt;
    fraction = (static_cast<double>(*hours) * 3600 + static_cast<double>(*minutes) * 60 + *seconds) / 86'400;
  }
  const std::optional<double> serial = core::date_to_serial(core::DateSystem::D1900, y, m, d);
  if (!serial) return std::nullopt;
  return std::pair{*serial + fraction, kDateTimeFormat};
}

std::optional<double> parse_ods_duration(std::string_view text) {
  bool negative = false;
  if (text.starts_with('-')) {
    negative = true;
    text.remove_prefix(1);
  }
  if (!text.starts_with('P')) return std::nullopt;
  text.remove_prefix(1);
  bool any = false;
  double seconds = 0;
  for (char designator : {'Y', 'M'}) {
    const std::string_view date_part = text.substr(0, text.find('T'));
    const std::size_t at = date_part.find(designator);
    if (at == std::string_view::npos) continue;
    const std::optional<std::string_view> digits = ascii_digits(text.substr(0, at));
    if (!digits || digits->find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    text.remove_prefix(at + 1);
    any = true;
  }
  if (const std::size_t at = text.find('D'); at != std::string_view::npos) {
    const std::optional<std::uint64_t> days = digits_value(text.substr(0, at));
    if (!days) return std::nullopt;
    seconds += static_cast<double>(*days) * 86'400;
    text.remove_prefix(at + 1);
    any = true;
  }
  if (text.starts_with('T')) {
    text.remove_prefix(1);
    bool any_time = false;
    static constexpr std::pair<char, double> kUnits[] = {{'H', 3600}, {'M', 60}, {'S', 1}};
    for (const auto& [designator, factor] : kUnits) {
      const std::size_t at = text.find(designator);
      if (at == std::string_view::npos) continue;
      const std::string_view number = text.substr(0, at);
      std::optional<double> value;
      if (designator == 'S') {
        value = parse_ods_seconds(number);
      } else if (const std::optional<std::uint64_t> whole = digits_value(number)) {
        value = static_cast<double>(*whole);
      }
      if (!value) return std::nullopt;
      seconds += *value * factor;
      text.remove_prefix(at + 1);
      any_time = true;
    }
    if (!text.empty() || !any_time) return std::nullopt;
    any = true;
  } else if (!text.empty()) {
    return std::nullopt;
  }
  const double days = seconds / 86'400;
  if (!any || !std::isfinite(days) || days > kMaxDurationDays) return std::nullopt;
  return negative ? -days : days;
}

model::Cell ods_cell_value(const OdsCellInput& cell, model::StyleTable& styles, OdsFormatStyles& cache,
                           ImportWarnings& warnings) {
  std::optional<Converted> converted = convert(cell);
  if (!converted) {
    std::string_view text = kUnsupportedValue;
    if (!cell.text.empty()) {
      text = cell.text;
    } else if (cell.value) {
      text = *cell.value;
    } else if (cell.has_formula) {
      text = "[Unavailable ODS formula result]";
    } else {
      // Nothing of the value is left to show: it is lost.
      warnings.push_loss(std::string(kLostValueWarning));
      return model::Cell::from_value(core::Value::text(text));
    }
    warnings.push_str(kFallbackWarning);
    return model::Cell::from_value(core::Value::text(text));
  }
  model::Cell out = model::Cell::from_value(std::move(converted->value));
  if (!converted->format.empty()) out.style = format_style(converted->format, styles, cache);
  return out;
}

}  // namespace tabloom::io::ods
