// JSON form of the filter records: date items, the seven criterion variants
// with their contents, the (column, criterion) pairs and the AutoFilter.
#include <array>

#include "core/json.h"
#include "model/autofilter.h"
#include "model/feature_json.h"
#include "model/record_json.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
namespace fj = feature_json;
namespace rj = record_json;
using rj::FieldKind;

constexpr std::array<std::string_view, 6> kGroupingNames = {"Year", "Month",  "Day",
                                                            "Hour", "Minute", "Second"};
constexpr std::array<std::string_view, 7> kFilterNames = {"Values",    "Custom",    "Top10", "AboveAverage",
                                                          "FillColor", "FontColor", "Icon"};

constexpr std::array<rj::Field, 7> kDateItemFields = {{{"grouping", FieldKind::Required},
                                                       {"year", FieldKind::Required},
                                                       {"month", FieldKind::Required},
                                                       {"day", FieldKind::Required},
                                                       {"hour", FieldKind::Required},
                                                       {"minute", FieldKind::Required},
                                                       {"second", FieldKind::Required}}};
constexpr std::array<rj::Field, 3> kValuesFields = {
    {{"values", FieldKind::Required}, {"blanks", FieldKind::Required}, {"dates", FieldKind::Default}}};
constexpr std::array<rj::Field, 3> kCustomFields = {
    {{"a", FieldKind::Required}, {"b", FieldKind::Optional}, {"and", FieldKind::Required}}};
constexpr std::array<rj::Field, 3> kTop10Fields = {
    {{"bottom", FieldKind::Required}, {"percent", FieldKind::Required}, {"count", FieldKind::Required}}};
constexpr std::array<rj::Field, 2> kIconFields = {
    {{"set", FieldKind::Required}, {"id", FieldKind::Optional}}};
constexpr std::array<rj::Field, 2> kAutoFilterFields = {
    {{"range", FieldKind::Required}, {"criteria", FieldKind::Required}}};

// ---- writing ----

void write_condition(Writer& w, const FilterCondition& c) {
  w.begin_array();
  w.string(c.op);
  w.string(c.value);
  w.end_array();
}

void write_content(Writer& w, const ValuesFilter& f) {
  w.begin_object();
  w.key("values");
  w.begin_array();
  for (const std::string& v : f.values) w.string(v);
  w.end_array();
  w.key("blanks");
  w.boolean(f.blanks);
  w.key("dates");
  w.begin_array();
  for (const DateGroupItem& d : f.dates) d.write_json(w);
  w.end_array();
  w.end_object();
}

void write_content(Writer& w, const CustomFilter& f) {
  w.begin_object();
  w.key("a");
  write_condition(w, f.a);
  w.key("b");
  if (f.b) {
    write_condition(w, *f.b);
  } else {
    w.null();
  }
  w.key("and");
  w.boolean(f.and_);
  w.end_object();
}

void write_content(Writer& w, const Top10Filter& f) {
  w.begin_object();
  w.key("bottom");
  w.boolean(f.bottom);
  w.key("percent");
  w.boolean(f.percent);
  w.key("count");
  w.number(f.count);
  w.end_object();
}

void write_content(Writer& w, const AboveAverageFilter& f) { w.boolean(f.above); }
void write_content(Writer& w, const FillColorFilter& f) { f.color.write_json(w); }
void write_content(Writer& w, const FontColorFilter& f) { f.color.write_json(w); }

void write_content(Writer& w, const IconFilter& f) {
  w.begin_object();
  w.key("set");
  w.string(f.set);
  w.key("id");
  fj::write_optional_u32(w, f.id);
  w.end_object();
}

// ---- reading ----

Result<FilterCondition> read_condition(Source& src) {
  FilterCondition c;
  YXO_TRY(fj::read_tuple2(src, [&](std::size_t i, Source& in) -> Status {
    YXO_ASSIGN_OR_RETURN(std::string text, in.read_string());
    (i == 0 ? c.op : c.value) = std::move(text);
    return core::ok_status();
  }));
  return c;
}

Result<ValuesFilter> read_values(Source& src) {
  ValuesFilter f;
  YXO_TRY(rj::read_record(
      src, "struct variant FilterCriterion::Values", kValuesFields, [&](std::size_t i, Source& in) -> Status {
        switch (i) {
          case 0: {
            YXO_ASSIGN_OR_RETURN(f.values, fj::read_string_list(in));
            break;
          }
          case 1: {
            YXO_ASSIGN_OR_RETURN(f.blanks, in.read_bool());
            break;
          }
          default: {
            YXO_ASSIGN_OR_RETURN(f.dates, fj::read_list<DateGroupItem>(in, DateGroupItem::read_json));
            break;
          }
        }
        return core::ok_status();
      }));
  return f;
}

Result<CustomFilter> read_custom(Source& src) {
  CustomFilter f;
  YXO_TRY(rj::read_record(
      src, "struct variant FilterCriterion::Custom", kCustomFields, [&](std::size_t i, Source& in) -> Status {
        switch (i) {
          case 0: {
            YXO_ASSIGN_OR_RETURN(f.a, read_condition(in));
            break;
          }
          case 1: {
            YXO_ASSIGN_OR_RETURN(f.b, rj::read_optional<FilterCondition>(in, read_condition));
            break;
          }
          default: {
            YXO_ASSIGN_OR_RETURN(f.and_, in.read_bool());
            break;
          }
        }
        return core::ok_status();
      }));
  return f;
}

Result<Top10Filter> read_top10(Source& src) {
  Top10Filter f;
  YXO_TRY(rj::read_record(src, "struct variant FilterCriterion::Top10", kTop10Fields,
                          [&](std::size_t i, Source& in) -> Status {
                            switch (i) {
                              case 0: {
                                YXO_ASSIGN_OR_RETURN(f.bottom, in.read_bool());
                                break;
                              }
                              case 1: {
                                YXO_ASSIGN_OR_RETURN(f.percent, in.read_bool());
                                break;
                              }
                              default: {
                                YXO_ASSIGN_OR_RETURN(f.count, in.read_u32());
                                break;
                              }
                            }
                            return core::ok_status();
                          }));
  return f;
}

Result<IconFilter> read_icon(Source& src) {
  IconFilter f;
  YXO_TRY(rj::read_record(src, "struct variant FilterCriterion::Icon", kIconFields,
                          [&](std::size_t i, Source& in) -> Status {
                            if (i == 0) {
                              YXO_ASSIGN_OR_RETURN(f.set, in.read_string());
                            } else {
                              YXO_ASSIGN_OR_RETURN(f.id, fj::read_optional_u32(in));
                            }
                            return core::ok_status();
                          }));
  return f;
}

Result<FilterCriterion> read_content(Source& src, FilterKind kind) {
  switch (kind) {
    case FilterKind::Values: {
      YXO_ASSIGN_OR_RETURN(ValuesFilter f, read_values(src));
      return FilterCriterion(std::move(f));
    }
    case FilterKind::Custom: {
      YXO_ASSIGN_OR_RETURN(CustomFilter f, read_custom(src));
      return FilterCriterion(std::move(f));
    }
    case FilterKind::Top10: {
      YXO_ASSIGN_OR_RETURN(Top10Filter f, read_top10(src));
      return FilterCriterion(f);
    }
    case FilterKind::AboveAverage: {
      YXO_ASSIGN_OR_RETURN(bool above, src.read_bool());
      return FilterCriterion(AboveAverageFilter{above});
    }
    case FilterKind::FillColor: {
      YXO_ASSIGN_OR_RETURN(Color c, Color::read_json(src));
      return FilterCriterion(FillColorFilter{c});
    }
    case FilterKind::FontColor: {
      YXO_ASSIGN_OR_RETURN(Color c, Color::read_json(src));
      return FilterCriterion(FontColorFilter{c});
    }
    case FilterKind::Icon: {
      YXO_ASSIGN_OR_RETURN(IconFilter f, read_icon(src));
      return FilterCriterion(std::move(f));
    }
  }
  return FilterCriterion();
}

bool has_named_fields(FilterKind kind) {
  return kind == FilterKind::Values || kind == FilterKind::Custom || kind == FilterKind::Top10 ||
         kind == FilterKind::Icon;
}

}  // namespace

std::string_view variant_name(DateGrouping grouping) {
  auto i = static_cast<std::size_t>(grouping);
  return i < kGroupingNames.size() ? kGroupingNames[i] : kGroupingNames[0];
}

std::string_view variant_name(FilterKind kind) {
  auto i = static_cast<std::size_t>(kind);
  return i < kFilterNames.size() ? kFilterNames[i] : kFilterNames[0];
}

void DateGroupItem::write_json(Writer& w) const {
  w.begin_object();
  w.key("grouping");
  w.string(variant_name(grouping));
  w.key("year");
  w.number(std::int64_t{year});
  const std::pair<const char*, std::uint32_t> fields[] = {
      {"month", month}, {"day", day}, {"hour", hour}, {"minute", minute}, {"second", second}};
  for (const auto& [key, v] : fields) {
    w.key(key);
    w.number(v);
  }
  w.end_object();
}

Result<DateGroupItem> DateGroupItem::read_json(Source& src) {
  DateGroupItem d;
  YXO_TRY(
      rj::read_record(src, "struct DateGroupItem", kDateItemFields, [&](std::size_t i, Source& in) -> Status {
        switch (i) {
          case 0: {
            YXO_ASSIGN_OR_RETURN(std::size_t g, rj::read_unit_variant(in, kGroupingNames));
            d.grouping = static_cast<DateGrouping>(g);
            break;
          }
          case 1: {
            YXO_ASSIGN_OR_RETURN(d.year, in.read_i32());
            break;
          }
          default: {
            std::uint32_t* fields[] = {&d.month, &d.day, &d.hour, &d.minute, &d.second};
            YXO_ASSIGN_OR_RETURN(*fields[i - 2], in.read_u32());
            break;
          }
        }
        return core::ok_status();
      }));
  return d;
}

void FilterCriterion::write_json(Writer& w) const {
  w.begin_object();
  w.key(variant_name(kind()));
  std::visit([&w](const auto& content) { write_content(w, content); }, value);
  w.end_object();
}

Result<FilterCriterion> FilterCriterion::read_json(Source& src) {
  YXO_ASSIGN_OR_RETURN(rj::VariantHead head, rj::open_variant(src, kFilterNames));
  const auto kind = static_cast<FilterKind>(head.index);
  if (head.bare)
    return rj::unit_variant_given(src, has_named_fields(kind) ? "struct variant" : "newtype variant");
  YXO_ASSIGN_OR_RETURN(FilterCriterion out, read_content(src, kind));
  YXO_TRY(rj::close_variant(src));
  return out;
}

void write_filter_pairs_json(Writer& w, const std::vector<FilterPair>& pairs) {
  w.begin_array();
  for (const auto& [column, criterion] : pairs) {
    w.begin_array();
    w.number(column);
    criterion.write_json(w);
    w.end_array();
  }
  w.end_array();
}

Result<std::vector<FilterPair>> read_filter_pairs_json(Source& src) {
  return fj::read_list<FilterPair>(src, [](Source& in) -> Result<FilterPair> {
    FilterPair pair;
    YXO_TRY(fj::read_tuple2(in, [&](std::size_t i, Source& e) -> Status {
      if (i == 0) {
        YXO_ASSIGN_OR_RETURN(pair.first, e.read_u32());
      } else {
        YXO_ASSIGN_OR_RETURN(pair.second, FilterCriterion::read_json(e));
      }
      return core::ok_status();
    }));
    return pair;
  });
}

void AutoFilter::write_json(Writer& w) const {
  w.begin_object();
  w.key("range");
  range.write_json(w);
  w.key("criteria");
  write_filter_pairs_json(w, criteria);
  w.end_object();
}

Result<AutoFilter> AutoFilter::read_json(Source& src) {
  AutoFilter f;
  YXO_TRY(
      rj::read_record(src, "struct AutoFilter", kAutoFilterFields, [&](std::size_t i, Source& in) -> Status {
        if (i == 0) {
          YXO_ASSIGN_OR_RETURN(f.range, core::RangeRef::read_json(in));
        } else {
          YXO_ASSIGN_OR_RETURN(f.criteria, read_filter_pairs_json(in));
        }
        return core::ok_status();
      }));
  return f;
}

core::json::JsonValue AutoFilter::to_json_value() const {
  return fj::sorted_value([this](Writer& w) { write_json(w); });
}

}  // namespace tabloom::model
