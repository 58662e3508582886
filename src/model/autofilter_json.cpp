// JSON form of the filter records: date items, the seven criterion variants
// with their contents, the (column, criterion) pairs and the AutoFilter.
#include <array>

#include "core/json.h"
#include "model/autofilter.h"
#include "model/feature_json.h"
#include "model/record_codec.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
namespace fj = feature_json;
namespace rc = record_codec;
using rc::FieldKind;

constexpr std::array<std::string_view, 6> kGroupingNames = {"Year", "Month",  "Day",
                                                            "Hour", "Minute", "Second"};
constexpr std::array<std::string_view, 7> kFilterNames = {"Values",    "Custom",    "Top10", "AboveAverage",
                                                          "FillColor", "FontColor", "Icon"};

using Condition = rc::Tuple2<&FilterCondition::op, rc::Str, &FilterCondition::value, rc::Str>;

using DG = DateGroupItem;
constexpr auto kDateItemSchema = rc::schema<DG>(
    "struct DateGroupItem", rc::field<&DG::grouping, rc::Enum<kGroupingNames, true>>("grouping"),
    rc::field<&DG::year, rc::I32>("year"), rc::field<&DG::month, rc::U32>("month"),
    rc::field<&DG::day, rc::U32>("day"), rc::field<&DG::hour, rc::U32>("hour"),
    rc::field<&DG::minute, rc::U32>("minute"), rc::field<&DG::second, rc::U32>("second"));

constexpr auto kValuesSchema = rc::schema<ValuesFilter>(
    "struct variant FilterCriterion::Values", rc::field<&ValuesFilter::values, rc::List<rc::Str>>("values"),
    rc::field<&ValuesFilter::blanks, rc::Bool>("blanks"),
    rc::field<&ValuesFilter::dates, rc::List<rc::Json>>("dates", FieldKind::Default));

constexpr auto kCustomSchema = rc::schema<CustomFilter>(
    "struct variant FilterCriterion::Custom", rc::field<&CustomFilter::a, Condition>("a"),
    rc::field<&CustomFilter::b, rc::Opt<Condition>>("b", FieldKind::Optional),
    rc::field<&CustomFilter::and_, rc::Bool>("and"));

constexpr auto kTop10Schema = rc::schema<Top10Filter>(
    "struct variant FilterCriterion::Top10", rc::field<&Top10Filter::bottom, rc::Bool>("bottom"),
    rc::field<&Top10Filter::percent, rc::Bool>("percent"), rc::field<&Top10Filter::count, rc::U32>("count"));

constexpr auto kIconSchema = rc::schema<IconFilter>(
    "struct variant FilterCriterion::Icon", rc::field<&IconFilter::set, rc::Str>("set"),
    rc::field<&IconFilter::id, rc::Opt<rc::U32>>("id", FieldKind::Optional));

using FilterPairs = rc::List<rc::Pair<rc::U32, rc::Json>>;

constexpr auto kAutoFilterSchema =
    rc::schema<AutoFilter>("struct AutoFilter", rc::field<&AutoFilter::range, rc::Json>("range"),
                           rc::field<&AutoFilter::criteria, FilterPairs>("criteria"));

// In the order of FilterCriterion's alternatives and kFilterNames.
using CriterionCodec = rc::Variants<kFilterNames, kValuesSchema, kCustomSchema, kTop10Schema,
                                    rc::newtype<&AboveAverageFilter::above, rc::Bool>,
                                    rc::newtype<&FillColorFilter::color, rc::Json>,
                                    rc::newtype<&FontColorFilter::color, rc::Json>, kIconSchema>;

}  // namespace

std::string_view variant_name(DateGrouping grouping) {
  auto i = static_cast<std::size_t>(grouping);
  return i < kGroupingNames.size() ? kGroupingNames[i] : kGroupingNames[0];
}

std::string_view variant_name(FilterKind kind) {
  auto i = static_cast<std::size_t>(kind);
  return i < kFilterNames.size() ? kFilterNames[i] : kFilterNames[0];
}

void DateGroupItem::write_json(Writer& w) const { kDateItemSchema.write(w, *this); }

Result<DateGroupItem> DateGroupItem::read_json(Source& src) { return kDateItemSchema.read(src); }

void FilterCriterion::write_json(Writer& w) const { CriterionCodec::write(w, value); }

Result<FilterCriterion> FilterCriterion::read_json(Source& src) {
  FilterCriterion out;
  YXO_TRY(CriterionCodec::read(src, out.value));
  return out;
}

void write_filter_pairs_json(Writer& w, const std::vector<FilterPair>& pairs) {
  FilterPairs::write(w, pairs);
}

Result<std::vector<FilterPair>> read_filter_pairs_json(Source& src) {
  std::vector<FilterPair> pairs;
  YXO_TRY(FilterPairs::read(src, pairs));
  return pairs;
}

void AutoFilter::write_json(Writer& w) const { kAutoFilterSchema.write(w, *this); }

Result<AutoFilter> AutoFilter::read_json(Source& src) { return kAutoFilterSchema.read(src); }

core::json::JsonValue AutoFilter::to_json_value() const {
  return fj::sorted_value([this](Writer& w) { write_json(w); });
}

}  // namespace tabloom::model
