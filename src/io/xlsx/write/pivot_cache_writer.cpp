// The texts of the pivot cache definition and records parts, with the item
// elements, date-time texts and date-group item labels they hold.
#include <array>

#include "core/date.h"
#include "core/general_number.h"
#include "core/unicode.h"
#include "io/xlsx/package_writer.h"
#include "io/xlsx/write/internal/formula_out.h"
#include "io/xlsx/write/internal/pivot_cache_plan.h"
#include "io/xlsx/write/internal/pivot_xml.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

using pivot_xml::kDeclaration;
using pivot_xml::kMainNs;
using pivot_xml::push_attr;
using pivot_xml::push_count;
// Builds the XML texts of a pivot cache from a finished plan. The definition writer goes through
// the plan's fields, giving each its value summary, optional item list and optional date grouping;
// the records writer only wraps row markup the plan already holds. Serials become text through
// cache_datetime_text, which yields nothing for a serial that is no date, and callers then omit
// the attribute or fall back to a number. Nothing is kept between calls, so the plan's counts and
// texts must agree before either writer runs.
constexpr std::int32_t kMaxGroupYears = 10'000;
constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// February has 29 days so that the day groups number 366 in total and a day's position does not
// depend on the year.
constexpr std::array<int, 12> kLeapMonthLengths = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The sign stands outside the width, and longer numbers are never cut: 987 at width 4 gives 0987,
// and -5 at width 2 gives -05.
void push_padded(std::string& out, std::int64_t value, int width) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out.push_back('-');
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out.push_back('0');
  out += digits;
}

// M/D/YYYY, or the General number text of a serial that is not a date.
std::string boundary_label(double serial, core::DateSystem system) {
  const auto parts = core::serial_to_datetime(system, serial);
  if (!parts) return core::format_general_number(serial);
  return std::to_string(parts->month) + "/" + std::to_string(parts->day) + "/" + std::to_string(parts->year);
}

// "years" ... "days", or "range" for any other grouping.
std::string group_by_word(model::PivotDateGroup group_by) {
  const std::string_view label = date_group_label(group_by);
  return label.empty() ? std::string("range") : core::to_ascii_lower(label);
}

void push_number_attr(std::string& out, std::string_view name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  package::format_xml_number_into(out, value);
  out += '"';
}

void write_shared_items(std::string& out, const CacheField& field, core::DateSystem system) {
  const FieldStats& stats = field.stats;
  out += "<sharedItems";
  // A grouped field is described as dates only, with its bounds as date texts. They are written as
  // a pair or not at all, so one bound that is no date drops both.
  if (field.group) {
    out += " containsSemiMixedTypes=\"0\" containsNonDate=\"0\" containsDate=\"1\" containsString=\"0\"";
    if (stats.blank) out += " containsBlank=\"1\"";
    const auto min_text = cache_datetime_text(stats.min, system);
    const auto max_text = cache_datetime_text(stats.max, system);
    if (stats.number && min_text && max_text) {
      push_attr(out, "minDate", *min_text);
      push_attr(out, "maxDate", *max_text);
    }
  } else {
    // The format assumes strings and semi-mixed content unless told otherwise, hence the explicit
    // zeros. Whole numbers from 1 to 5 without blanks give containsSemiMixedTypes="0",
    // containsString="0", containsNumber="1", containsInteger="1" and the two bounds. One blank
    // among them removes the first of these and adds containsBlank.
    if (!stats.string_like() && !stats.blank) out += " containsSemiMixedTypes=\"0\"";
    if (!stats.string_like()) out += " containsString=\"0\"";
    if (stats.blank) out += " containsBlank=\"1\"";
    if (stats.string_like() && stats.number) out += " containsMixedTypes=\"1\"";
    if (stats.number) {
      out += " containsNumber=\"1\"";
      if (!stats.fraction) out += " containsInteger=\"1\"";
      push_number_attr(out, "minValue", stats.min);
      push_number_attr(out, "maxValue", stats.max);
    }
    if (stats.long_text) out += " longText=\"1\"";
  }
  // Without a written item list the element is only a summary and carries no count.
  if (!field.write_items) {
    out += "/>";
    return;
  }
  push_count(out, "count", field.shared_items.size());
  out += '>';
  for (const core::Value& item : field.shared_items) write_pivot_cache_item(out, item, system, false);
  out += "</sharedItems>";
}

void write_field_group(std::string& out, const CacheFieldGroup& group, core::DateSystem system) {
  out += "<fieldGroup";
  if (group.par) push_count(out, "par", *group.par);
  push_count(out, "base", group.base);
  out += "><rangePr groupBy=\"";
  out += group_by_word(group.group_by);
  out += '"';
  const auto start = cache_datetime_text(group.start_date, system);
  const auto end = cache_datetime_text(group.end_date, system);
  if (start && end) {
    push_attr(out, "startDate", *start);
    push_attr(out, "endDate", *end);
  }
  out += "/><groupItems";
  push_count(out, "count", group.items.size());
  out += '>';
  // Items are referred to by position, so they must be written in the order the plan gives them.
  for (const std::string& item : group.items) {
    out += "<s";
    push_attr(out, "v", item);
    out += "/>";
  }
  out += "</groupItems></fieldGroup>";
}

void write_cache_field(std::string& out, const CacheField& field, core::DateSystem system) {
  out += "<cacheField";
  push_attr(out, "name", field.name);
  out += field.group ? " numFmtId=\"14\"" : " numFmtId=\"0\"";
  if (field.formula) push_attr(out, "formula", formula_to_ooxml(*field.formula));
  // A field with no source column is marked as not coming from the source data, and it gets no
  // sharedItems either.
  if (!field.source_column) out += " databaseField=\"0\"";
  out += '>';
  if (field.source_column) write_shared_items(out, field, system);
  if (field.group) write_field_group(out, *field.group, system);
  out += "</cacheField>";
}

}  // namespace

// Gives text such as 2024-03-07T09:05:00, with no time zone. An empty result means the serial has
// no date in this date system, which callers must handle.
std::optional<std::string> cache_datetime_text(double serial, core::DateSystem system) {
  const auto parts = core::serial_to_datetime(system, serial);
  if (!parts) return std::nullopt;
  std::string out;
  push_padded(out, parts->year, 4);
  out += '-';
  push_padded(out, parts->month, 2);
  out += '-';
  push_padded(out, parts->day, 2);
  out += 'T';
  push_padded(out, parts->hour, 2);
  out += ':';
  push_padded(out, parts->minute, 2);
  out += ':';
  push_padded(out, parts->second, 2);
  return out;
}

// The first and last items stand for values before the start and from the end on, so the real
// groups begin at position 1. Quarters give 6 items, months 14 and days 368.
std::vector<std::string> date_group_items(core::DateSystem system, model::PivotDateGroup group_by,
                                          double start_date, double end_date) {
  std::vector<std::string> items;
  items.push_back("<" + boundary_label(start_date, system));
  switch (group_by) {
    case model::PivotDateGroup::Years: {
      const auto start = core::serial_to_datetime(system, start_date);
      const std::int32_t first = start ? start->year : 1900;
      // The last year is that of the last day before end_date.
      const auto last_day = core::serial_to_datetime(system, end_date - 1);
      // end_date is exclusive. A start of 1/15/2022 with an end of 1/1/2024 has 12/31/2023 as its
      // last day and lists 2022 and 2023. An end before the start, or one that is no date, still
      // leaves the first year.
      std::int32_t last = last_day && last_day->year >= first ? last_day->year : first;
      // Bounds the list at 10,001 years, since both ends are included.
      if (last - first > kMaxGroupYears) last = first + kMaxGroupYears;
      for (std::int32_t year = first; year <= last; ++year) items.push_back(std::to_string(year));
      break;
    }
    case model::PivotDateGroup::Quarters:
      for (int q = 1; q <= 4; ++q) items.push_back("Qtr" + std::to_string(q));
      break;
    case model::PivotDateGroup::Months:
      for (std::string_view month : kMonthNames) items.emplace_back(month);
      break;
    // Labels run from 1-Jan to 31-Dec. With the lower bound at position 0, 29-Feb lands at 60 and
    // 1-Mar at 61.
    case model::PivotDateGroup::Days:
      for (std::size_t m = 0; m < kMonthNames.size(); ++m)
        for (int d = 1; d <= kLeapMonthLengths[m]; ++d)
          items.push_back(std::to_string(d) + "-" + std::string(kMonthNames[m]));
      break;
    // Any other grouping has only the two boundary items.
    default:
      break;
  }
  items.push_back(">" + boundary_label(end_date, system));
  return items;
}

void write_pivot_cache_item(std::string& out, const core::Value& value, core::DateSystem system,
                            bool as_date) {
  switch (value.kind()) {
    case core::ValueKind::Empty:
      out += "<m/>";
      return;
    case core::ValueKind::Number:
      // A number that has no date text falls through to the plain number element, so the value is
      // kept even when dates were asked for.
      if (as_date) {
        if (auto text = cache_datetime_text(value.number_value(), system)) {
          out += "<d v=\"";
          // Appended without escaping, as the text holds only digits and date-time punctuation.
          out += *text;
          out += "\"/>";
          return;
        }
      }
      out += "<n";
      push_number_attr(out, "v", value.number_value());
      out += "/>";
      return;
    case core::ValueKind::Text:
      out += "<s";
      push_attr(out, "v", value.text_value());
      out += "/>";
      return;
    case core::ValueKind::Bool:
      out += value.bool_value() ? "<b v=\"1\"/>" : "<b v=\"0\"/>";
      return;
    case core::ValueKind::Error:
      out += "<e";
      push_attr(out, "v", core::as_str(value.error_value()));
      out += "/>";
      return;
    case core::ValueKind::Array:
      // An array is stored as its scalar. The recursion ends only because that scalar is expected
      // not to be an array itself.
      write_pivot_cache_item(out, value.to_scalar(), system, as_date);
      return;
  }
}

std::string write_pivot_cache_definition(const PivotCachePlan& plan,
                                         std::optional<std::string_view> records_relationship_id,
                                         core::DateSystem system) {
  std::string out(kDeclaration);
  out += "<pivotCacheDefinition xmlns=\"";
  out += kMainNs;
  out += "\" xmlns:r=\"";
  out += kOfficeDocumentRelationshipsNs;
  out += '"';
  // Both the relationship id and the records are needed before the definition points at a records
  // part. Otherwise saveData="0" says that none is stored, and refreshOnLoad below asks the
  // application to rebuild the data from the source.
  if (records_relationship_id && plan.records) {
    push_attr(out, "r:id", *records_relationship_id);
    push_count(out, "recordCount", plan.record_count);
  } else {
    out += " saveData=\"0\"";
  }
  out +=
      " refreshOnLoad=\"1\" refreshedBy=\"Tabloom\" createdVersion=\"6\" refreshedVersion=\"6\""
      " minRefreshableVersion=\"3\"><cacheSource type=\"worksheet\">";
  // Ready-made markup appended as it stands, so the plan must supply well-formed XML here.
  out += plan.worksheet_source;
  out += "</cacheSource><cacheFields";
  push_count(out, "count", plan.fields.size());
  out += '>';
  // The order of the fields is their numbering: a field group's base and par, and the field
  // indexes in the PivotTable parts, count positions in this list.
  for (const CacheField& field : plan.fields) write_cache_field(out, field, system);
  out += "</cacheFields></pivotCacheDefinition>";
  return out;
}

// The count comes from the plan, not from the text, so record_count must equal the number of rows
// in plan.records. The rows are appended unescaped.
std::string write_pivot_cache_records(const PivotCachePlan& plan) {
  std::string out(kDeclaration);
  out += "<pivotCacheRecords xmlns=\"";
  out += kMainNs;
  out += "\" xmlns:r=\"";
  out += kOfficeDocumentRelationshipsNs;
  out += '"';
  push_count(out, "count", plan.record_count);
  out += '>';
  if (plan.records) out += *plan.records;
  out += "</pivotCacheRecords>";
  return out;
}

}  // namespace tabloom::io::xlsx
