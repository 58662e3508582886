// PivotTable definition: enumeration names, equality, the "Σ Values"
// position and the definition key fed through the fingerprint interface.
#include "model/pivot_table.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/json.h"
#include "core/unicode.h"
#include "model/internal/enum_names.h"
#include "model/pivot_fingerprint.h"
#include "model/workbook.h"

namespace tabloom::model {

namespace {

// Maps the pivot enumerations to their OOXML names and back, compares definitions, picks ids and
// names for new PivotTables and builds the definition key. Both name directions share one table
// per enumeration, with the enumerator's number as the index. For the key, a PivotTableDefinition
// wraps the PivotTable and is handed to pivot_definition_text, which takes the field lists and
// layout settings from it.
constexpr std::array<std::string_view, 11> kFuncOoxml = {
    "sum", "count", "average", "max", "min", "product", "countNums", "stdDev", "stdDevp", "var", "varp"};
constexpr std::array<std::string_view, 6> kShowAsOoxml = {"normal",       "percentOfTotal", "percentOfCol",
                                                          "percentOfRow", "runTotal",       "rankDescending"};

// The cast holds only while a table lists its names in enumerator order: "countNums" is found at
// index 6, which is PivotFunc::CountNumbers. An unknown name, or one in another case, gives none.
template <class E, std::size_t N>
std::optional<E> index_of(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

// The definition's field lists and layout settings in their JSON forms.
class PivotTableDefinition final : public PivotDefinitionSource {
 public:
  // Keeps a reference, so the PivotTable must outlive this object.
  explicit PivotTableDefinition(const PivotTable& pivot) : p_(pivot) {}

  // The key is compared with the one in a stored report, so changing the order or the set of lists
  // here makes reports stored earlier no longer current.
  void write_field_lists(core::json::Writer& w) const override {
    write_records(w, p_.rows);
    write_records(w, p_.columns);
    write_records(w, p_.values);
    write_records(w, p_.filters);
    write_records(w, p_.calculated_fields);
  }

  void write_layout_settings(core::json::Writer& w) const override {
    w.string(as_str(p_.layout));
    w.boolean(p_.values_on_rows);
    // The position is written as stored, not as effective_values_position gives it. With two row
    // fields, none and 5 both put the values last but yield different keys. The null keeps the
    // later settings in their places.
    if (p_.values_position) {
      w.number(*p_.values_position);
    } else {
      w.null();
    }
    w.boolean(p_.grand_totals_rows);
    w.boolean(p_.grand_totals_cols);
    w.boolean(p_.subtotals);
    w.boolean(p_.subtotals_top);
    w.boolean(p_.show_headers);
  }

 private:
  template <class T>
  static void write_records(core::json::Writer& w, const std::vector<T>& list) {
    w.begin_array();
    for (const T& r : list) r.write_json(w);
    w.end_array();
  }

  const PivotTable& p_;
};

}  // namespace

std::string_view ooxml_name(PivotFunc v) { return name_at(kFuncOoxml, static_cast<std::uint8_t>(v)); }
std::string_view ooxml_name(PivotShowAs v) { return name_at(kShowAsOoxml, static_cast<std::uint8_t>(v)); }

std::optional<PivotFunc> pivot_func_from_ooxml(std::string_view name) {
  return index_of<PivotFunc>(kFuncOoxml, name);
}

std::optional<PivotShowAs> pivot_show_as_from_ooxml(std::string_view name) {
  return index_of<PivotShowAs>(kShowAsOoxml, name);
}

bool PivotTable::operator==(const PivotTable& o) const {
  // Copies share one report, so equal pointers settle most of the work without a deep comparison.
  // Two nulls are equal; a null and a report are not.
  const bool same_report = report == o.report || (report && o.report && *report == *o.report);
  // Members are listed by hand, so a new one is ignored by equality until it is added here.
  return same_report && id == o.id && name == o.name && source == o.source && anchor == o.anchor &&
         rows == o.rows && columns == o.columns && values == o.values && filters == o.filters &&
         layout == o.layout && grand_totals_rows == o.grand_totals_rows &&
         grand_totals_cols == o.grand_totals_cols && subtotals == o.subtotals &&
         subtotals_top == o.subtotals_top && style == o.style && show_headers == o.show_headers &&
         enable_show_details == o.enable_show_details && last_range == o.last_range &&
         calculated_fields == o.calculated_fields && values_on_rows == o.values_on_rows &&
         values_position == o.values_position && cache_id == o.cache_id;
}

std::size_t PivotTable::effective_values_position() const {
  // With three row fields, none, 3 and 9 all give 3, while 1 gives 1. The bound is tested on the
  // 64-bit number, before the cast.
  if (!values_position || *values_position >= rows.size()) return rows.size();
  return static_cast<std::size_t>(*values_position);
}

// With PivotTable ids 4 and 9 the loop reaches 10; an object id of 12 then wins, one of 7 does
// not. An id at the 32-bit maximum is not incremented, as it would wrap to 0.
core::Result<std::uint32_t> next_pivot_id(const Workbook& workbook) {
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t next = 1;
  for (const SheetBlock& s : workbook.sheets)
    for (const PivotTable& p : s->pivots) next = std::max(next, p.id == kMax ? kMax : p.id + 1);
  YXO_ASSIGN_OR_RETURN(std::uint32_t object_id, workbook.next_object_id());
  return std::max(next, object_id);
}

// Gaps are filled: with "pivottable1" and "PivotTable3" present the result is "PivotTable2". The
// loop ends because the workbook holds a finite number of names.
std::string unused_pivot_name(const Workbook& workbook) {
  for (std::uint64_t n = 1;; ++n) {
    const std::string candidate = "PivotTable" + std::to_string(n);
    bool taken = false;
    for (const SheetBlock& s : workbook.sheets)
      for (const PivotTable& p : s->pivots) taken = taken || core::equals_ascii_ci(p.name, candidate);
    if (!taken) return candidate;
  }
}

std::optional<std::string> pivot_definition_key(const PivotTable& pivot) {
  return pivot_definition_text(PivotTableDefinition(pivot));
}

}  // namespace tabloom::model
