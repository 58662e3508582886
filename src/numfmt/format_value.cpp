// Formatting values: numbers through the chosen section, texts through the
// text section, the regional short-date patterns, and the TEXT-function form.
#include <array>
#include <cmath>

#include "core/typed_input.h"
#include "core/unicode.h"
#include "numfmt/internal/decimal.h"
#include "numfmt/internal/number_format_data.h"
#include "numfmt/internal/section_render.h"
#include "numfmt/number_format.h"

namespace tabloom::numfmt {

namespace {

// Shown for a date section that cannot display its number, and for General text that does not fit.
constexpr std::string_view kOverflowMark = "########";
// Limit for text results of the TEXT form, compared with the UTF-16 length where the text passes
// through without a section.
constexpr std::size_t kTextLimit = 32767;

// The region's own short date (and date-time) formats, compiled once.
const NumberFormat& region_pattern(core::Region region, bool with_time) {
  struct Patterns {
    std::array<NumberFormat, core::kRegionCount> date;
    std::array<NumberFormat, core::kRegionCount> date_time;
    Patterns() {
      for (core::Region r : core::all_regions()) {
        const auto i = static_cast<std::size_t>(r);
        date[i] = NumberFormat::compile(core::short_date_pattern(r));
        date_time[i] = NumberFormat::compile(core::date_time_pattern(r));
      }
    }
  };
  // Built on the first call for all regions together, and initialised once even with several
  // threads. The references handed out stay valid until program exit.
  static const Patterns kPatterns;
  const auto i = static_cast<std::size_t>(region);
  return with_time ? kPatterns.date_time[i] : kPatterns.date[i];
}

// Only these two exact codes follow the region; "mm/dd/yyyy", for example, is used as written. The
// result may be the argument itself, so it must not outlive `format`.
const NumberFormat& format_for_region(const NumberFormat& format, core::Region region) {
  if (region == core::Region::EnUS || format.is_general()) return format;
  if (format.code() == "m/d/yyyy") return region_pattern(region, false);
  if (format.code() == "m/d/yyyy h:mm") return region_pattern(region, true);
  return format;
}

// Leaves the text alone because callers either have just set it or still want its buffer. Without
// this, a reused `out` would keep the colour or fill of the previous value.
void clear_except_text(FormattedText& out) {
  out.fill.reset();
  out.fill_position = 0;
  out.colour.reset();
  out.numeric = false;
}

void set_plain(FormattedText& out, std::string_view text) {
  out.text.assign(text);
  clear_except_text(out);
}

// Eleven characters are enough for any finite number, since even the shortest exponent form with a
// three-digit exponent, such as "-1E-308", takes seven. The overflow mark therefore appears only
// for infinity or NaN. The width is measured with "." and the region's separator is swapped in
// afterwards: 1234.5 can become "1234,5".
void general_into(double x, core::Region region, SectionText& st) {
  DigitText s;
  if (!format_general_width_to(x, 11, s)) {
    st.text.append(kOverflowMark);
    return;
  }
  const std::size_t dot = s.view().find('.');
  if (region == core::Region::EnUS || dot == std::string_view::npos) {
    st.text.append(s.view());
    return;
  }
  st.text.append(s.view().substr(0, dot));
  st.text.append(encode_utf8(core::decimal_separator(region)).view());
  st.text.append(s.view().substr(dot + 1));
}

// Renders into `st` (reset here); returns the overflow flag and sets the
// colour and numeric flag of `out`.
bool render_number_parts(const NumberFormat& format, double x, core::DateSystem ds, core::Region region,
                         SectionText& st, FormattedText& out) {
  st.reset();
  clear_except_text(out);
  out.numeric = true;
  const std::optional<SectionChoice> choice = format.is_general() ? std::nullopt : format.select_section(x);
  if (!choice) {
    general_into(x, region, st);
    return false;
  }
  const FormatSection& section = *choice->section;
  out.colour = section.colour;
  // True only when the minus must be added here. A choice with carries_sign shows the sign through
  // the section itself, and the section is given the magnitude in both cases.
  const bool negative = x < 0 && !choice->carries_sign;
  const double magnitude = std::fabs(x);
  switch (section.kind) {
    case SectionKind::DateTime:
      // A date section has no form for a number that still needs a minus, so it overflows like one
      // the renderer refuses. This is the only path that returns true.
      if (negative || !render_date_time(section, magnitude, ds, region, st)) {
        st.reset();
        st.text.append(kOverflowMark);
        return true;
      }
      break;
    case SectionKind::Text: {
      DigitText s;
      // A number in a Text section is laid out as General text with a "." in every region. That
      // text already holds its own sign, hence the return before the minus step below.
      if (!format_general_width_to(x, 11, s)) s.clear();
      render_text(section, s.view(), st);
      return false;
    }
    case SectionKind::General:
      // The width drops to 10 for a negative number so that the minus added below still fits in 11
      // characters.
      render_general_section(section, magnitude, negative ? 10 : 11, region, st);
      break;
    case SectionKind::Numeric:
      render_numeric_section(section, magnitude, region, st);
      break;
  }
  // No minus goes in front of a result the renderer reports as zero, so a tiny negative number
  // rounded away does not read as minus zero. The insertion moves all text by one, and the fill
  // position has to move with it.
  if (negative && !st.zero_result) {
    st.text.insert(st.text.begin(), '-');
    if (st.fill) st.fill_position += 1;
  }
  return false;
}

// Leaves `st.text` moved from. The colour is not touched, because callers set it separately.
void take_section_text(SectionText& st, FormattedText& out) {
  out.text = std::move(st.text);
  out.fill = st.fill;
  out.fill_position = st.fill ? st.fill_position : 0;
}

void text_into(const NumberFormat& format, std::string_view text, FormattedText& out) {
  clear_except_text(out);
  const FormatSection* section = format.text_section();
  // Without a text section the text is shown unchanged, with no colour or fill.
  if (section == nullptr) {
    out.text.assign(text);
    return;
  }
  SectionText st;
  // Lends the old text buffer to the renderer; take_section_text hands it back.
  st.text = std::move(out.text);
  render_text(*section, text, st);
  take_section_text(st, out);
  out.colour = section->colour;
  if (out.text.empty()) clear_except_text(out);  // an empty display has no fill and no colour
}

}  // namespace

// Returns true when the value cannot be shown as a date, with the overflow mark as text. Passing
// the same `out` again lets its string buffer travel through instead of starting from a new one.
bool render_number_into(const NumberFormat& format, double x, core::DateSystem ds, core::Region region,
                        FormattedText& out) {
  SectionText st;
  st.text = std::move(out.text);
  const bool overflow = render_number_parts(format, x, ds, region, st, out);
  take_section_text(st, out);
  // An empty display (";;;") has no fill, no colour and is not numeric.
  if (out.text.empty()) clear_except_text(out);
  return overflow;
}

RenderedNumber render_number(const NumberFormat& format, double x, core::DateSystem ds, core::Region region) {
  RenderedNumber result;
  result.overflow = render_number_into(format, x, ds, region, result.formatted);
  return result;
}

// Uses no format code, so there is never a colour or fill. The result counts as numeric even when
// it is the overflow mark.
FormattedText render_general(double x, core::Region region) {
  SectionText st;
  general_into(x, region, st);
  FormattedText out;
  out.text = std::move(st.text);
  out.numeric = true;
  return out;
}

// Gives nothing when the number does not fit in `width`. The fit is decided with a one-character
// ".", before the separator is replaced.
std::optional<std::string> general_number_text(double x, std::int32_t width, core::Region region) {
  DigitText s;
  if (!format_general_width_to(x, width, s)) return std::nullopt;
  std::string text(s.view());
  if (region != core::Region::EnUS) {
    if (const std::size_t dot = text.find('.'); dot != std::string::npos) {
      text.replace(dot, 1, encode_utf8(core::decimal_separator(region)).view());
    }
  }
  return text;
}

FormattedText render_text_section(const NumberFormat& format, std::string_view text) {
  FormattedText out;
  text_into(format, text, out);
  return out;
}

void format_value_into(const core::Value& value, const NumberFormat& format, core::DateSystem ds,
                       core::Region region, FormattedText& out) {
  const NumberFormat& used = format_for_region(format, region);
  const core::Value* v = &value;
  if (v->is_array()) {
    const core::Value* first = v->array_value().first();
    // An array shows its first element, one level deep; an empty array or a nested one shows
    // nothing. From here on `v` is not an array.
    if (first == nullptr || first->is_array()) {
      set_plain(out, "");
      return;
    }
    v = first;
  }
  switch (v->kind()) {
    case core::ValueKind::Number: {
      const double x = v->number_value();
      // Caught before any section sees it, so infinity and NaN show as an error text whatever the
      // format.
      if (!std::isfinite(x)) {
        set_plain(out, "#NUM!");
        return;
      }
      render_number_into(used, x, ds, region, out);
      return;
    }
    case core::ValueKind::Text:
      text_into(used, v->text_value(), out);
      return;
    case core::ValueKind::Bool:
      set_plain(out, v->bool_value() ? "TRUE" : "FALSE");
      return;
    case core::ValueKind::Error:
      set_plain(out, core::as_str(v->error_value()));
      return;
    // An empty value displays nothing here, whereas format_for_text_function formats it as 0.
    case core::ValueKind::Empty:
    case core::ValueKind::Array:
      set_plain(out, "");
      return;
  }
}

FormattedText format_value(const core::Value& value, const NumberFormat& format, core::DateSystem ds,
                           core::Region region) {
  FormattedText out;
  format_value_into(value, format, ds, region, out);
  return out;
}

FormattedText format_value_plain(const core::Value& value, const NumberFormat& format, core::DateSystem ds) {
  return format_value(value, format, ds, core::Region::EnUS);
}

// Checks run in a fixed order: an empty code returns empty text before the value is looked at,
// even if the value is an error, and a bad code wins over an error value.
core::CellResult<std::string> format_for_text_function(const core::Value& value, std::string_view code,
                                                       core::DateSystem ds) {
  if (code.empty()) return std::string();
  if (count_code_chars(code) > 255) return core::CellError::Value;
  const NumberFormat format = NumberFormat::cached(code);
  if (format.is_unsupported()) return core::CellError::Value;

  // One level only: an array gives its first element, and an array found
  // there is refused below (Value::to_scalar would descend further).
  const core::Value* first = &value;
  if (value.is_array()) {
    // Static because `first` may point to it after this block ends. An empty array is thereby
    // treated like an empty value and formatted as 0.
    static const core::Value kEmpty;
    first = value.array_value().first();
    if (first == nullptr) first = &kEmpty;
  }
  const core::Value& scalar = *first;
  std::optional<double> number;
  std::string_view text;
  switch (scalar.kind()) {
    case core::ValueKind::Number:
      number = scalar.number_value();
      break;
    case core::ValueKind::Empty:
      number = 0.0;
      break;
    case core::ValueKind::Text:
      text = scalar.text_value();
      // Text that reads as a number is formatted as one: "1.5" with "0.00" gives "1.50". Otherwise
      // `number` stays empty and the text section applies. Booleans always take the text path.
      number = core::parse_numeric_text_default(text);
      break;
    case core::ValueKind::Error:
      return scalar.error_value();
    case core::ValueKind::Array:
      return core::CellError::Value;
    case core::ValueKind::Bool:
      text = scalar.bool_value() ? "TRUE" : "FALSE";
      break;
  }
  if (number) {
    if (!std::isfinite(*number)) return core::CellError::Num;
    FormattedText out;
    // Overflow becomes an error here instead of the mark shown in a cell.
    if (render_number_into(format, *number, ds, core::Region::EnUS, out)) return core::CellError::Value;
    return std::move(out.text);
  }
  const FormatSection* section = format.text_section();
  if (section == nullptr) {
    if (core::utf16_length(text) > kTextLimit) return core::CellError::Value;
    return std::string(text);
  }
  SectionText st;
  if (!render_text_limited(*section, text, kTextLimit, st)) return core::CellError::Value;
  return std::move(st.text);
}

}  // namespace tabloom::numfmt
