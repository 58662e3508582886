// Placeholder until the series data sources land.
#include "io/xlsx/chart/series_sources.h"

namespace tabloom::io::xlsx {

// Answers the chart writer's questions about series data sources without looking at the workbook:
// each function ignores its workbook and sheet index. Lookups and source writers come back empty
// and the yes/no tests return false, while series_ref_formula and split_text_literal hand their
// text back as given.
std::optional<SeriesRef> resolve_series_ref(const model::Workbook&, std::size_t, std::string_view) { return {}; }
std::optional<std::vector<core::Value>> series_ref_values(const model::Workbook&, std::size_t, std::string_view) {
  return {};
}
DefinedNameText resolve_defined_name_text(const model::Workbook&, std::size_t, std::string_view) { return {}; }
bool names_defined_name(const model::Workbook&, std::size_t, std::string_view) { return false; }
std::string series_ref_formula(const model::Workbook&, std::size_t, std::string_view text) { return std::string(text); }
bool is_reference_text(std::string_view) { return false; }
bool is_error_bar_source(std::string_view) { return false; }
// The whole text becomes one piece whatever separators it holds: "a,b" gives one element, and
// empty text gives one empty string rather than an empty list.
std::vector<std::string> split_text_literal(std::string_view inside) { return {std::string(inside)}; }
std::string write_number_source(std::string_view, std::optional<std::string_view>, const model::Workbook&,
                                std::size_t) {
  return {};
}
std::string write_text_source(std::string_view, std::string_view, const model::Workbook&, std::size_t) { return {}; }
std::string write_category_source(std::string_view, std::string_view, const model::Workbook&, std::size_t) {
  return {};
}
// Returns nullopt, which a caller can tell apart from an empty string of XML.
std::optional<std::string> write_multilevel_categories(std::string_view, std::string_view, const model::Workbook&,
                                                       std::size_t) {
  return {};
}

}  // namespace tabloom::io::xlsx
