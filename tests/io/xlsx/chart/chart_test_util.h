// Shared pieces of the chart part writer tests: the written text parsed back
// into an element tree, child names in order, and model charts and series
// built in one line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "io/xlsx/feature_test_util.h"
#include "model/chart.h"
#include "model/workbook.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx::chart_testing {

// Parsed back, as every written part must be well-formed.
using io::xlsx::testing::xml;

// A workbook with one sheet and every setting at its default.
inline const model::Workbook& default_workbook() {
  static const model::Workbook kWorkbook;
  return kWorkbook;
}

inline std::vector<std::string> child_names(const package::XmlElement& element) {
  std::vector<std::string> names;
  for (const auto& child : element.children) names.push_back(child.name);
  return names;
}

inline std::vector<const package::XmlElement*> all_named(const package::XmlElement& element,
                                                         std::string_view name) {
  std::vector<const package::XmlElement*> found;
  for (const auto& child : element.children_named(name)) found.push_back(&child);
  return found;
}

// The first child of that name; a test failure and an empty element when missing.
inline const package::XmlElement& must_child(const package::XmlElement& element, std::string_view name) {
  static const package::XmlElement kEmpty;
  const auto* found = element.child(name);
  EXPECT_NE(found, nullptr) << element.name << " has no " << name;
  return found ? *found : kEmpty;
}

inline std::string val_of(const package::XmlElement& element, std::string_view child) {
  return std::string(element.child_val(child).value_or("(none)"));
}

inline model::Series series_named(std::string name, std::string values = "{1,2,3}") {
  model::Series series;
  series.name = std::move(name);
  series.values = std::move(values);
  return series;
}

inline model::Chart chart_of(model::ChartKind kind, std::size_t series_count) {
  model::Chart chart;
  chart.kind = kind;
  for (std::size_t i = 0; i < series_count; ++i)
    chart.series.push_back(series_named("s" + std::to_string(i)));
  return chart;
}

}  // namespace tabloom::io::xlsx::chart_testing
