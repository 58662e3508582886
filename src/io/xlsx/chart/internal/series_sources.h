// The data sources of chart series: a series text (a reference, a defined
// name, an array literal or another formula) written as the reference or
// literal elements of a chart part with a cache of the current cell values,
// and the reference services behind them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/value.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

// A reference range holding more cells than this gets no cache.
inline constexpr std::uint64_t kMaxSeriesCacheCells = 100'000;
// A custom error-bar text longer than this is not accepted.
inline constexpr std::size_t kMaxErrorBarSourceBytes = 8'192;

struct SeriesRef {
  std::size_t sheet = 0;
  core::RangeRef range;
  bool operator==(const SeriesRef&) const = default;
};

// `sheet_index` is the chart's sheet: references and names without a sheet
// refer to it.

// The sheet and range of a text whose formula is a reference; none otherwise
// or when the sheet it names does not exist.
std::optional<SeriesRef> resolve_series_ref(const model::Workbook& workbook, std::size_t sheet_index,
                                            std::string_view text);
// The values of the resolved range row by row (whole columns and rows cut
// at the used range); none when unresolved or above the cache limit.
std::optional<std::vector<core::Value>> series_ref_values(const model::Workbook& workbook, std::size_t sheet_index,
                                                          std::string_view text);

struct DefinedNameText {
  enum class Kind { NotAName, SheetQualified, Plain };
  Kind kind = Kind::NotAName;
  std::size_t sheet = 0;  // SheetQualified: the sheet named before "!"
  std::string name;       // the name without its sheet
  const model::DefinedName* found = nullptr;
};
DefinedNameText resolve_defined_name_text(const model::Workbook& workbook, std::size_t sheet_index,
                                          std::string_view text);
bool names_defined_name(const model::Workbook& workbook, std::size_t sheet_index, std::string_view text);

// The text of c:f (no leading "=", not escaped): the OOXML storage form of
// the formula, a name qualified by its sheet, or "[0]!" and a workbook-level name.
std::string series_ref_formula(const model::Workbook& workbook, std::size_t sheet_index, std::string_view text);

// True when the text parses as a formula whose root is a reference.
bool is_reference_text(std::string_view text);
// True for a number array literal or a reference, at most 8,192 bytes.
bool is_error_bar_source(std::string_view text);
// The items of a text array literal's inside (quotes, doubled quotes,
// "," and ";" separators); at least one item.
std::vector<std::string> split_text_literal(std::string_view inside);

// <c:{element}> with c:numLit or c:numRef: "val", "xVal", "yVal",
// "bubbleSize", "plus", "minus".
std::string write_number_source(std::string_view element, std::optional<std::string_view> text,
                                const model::Workbook& workbook, std::size_t sheet_index);
// <c:{element}> with c:strLit or c:strRef: "tx", "cat".
std::string write_text_source(std::string_view element, std::string_view text, const model::Workbook& workbook,
                              std::size_t sheet_index);
// c:cat: multi-level categories when the ranges' shapes call for them, else text.
std::string write_category_source(std::string_view categories, std::string_view values,
                                  const model::Workbook& workbook, std::size_t sheet_index);
std::optional<std::string> write_multilevel_categories(std::string_view categories, std::string_view values,
                                                       const model::Workbook& workbook, std::size_t sheet_index);

}  // namespace tabloom::io::xlsx
