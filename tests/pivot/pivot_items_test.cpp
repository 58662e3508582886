// Pivot items: keys, labels and kinds of every value kind, date groups,
// the item order, and the distinct items of a column with their limit.
#include "pivot/pivot_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/date.h"
#include "model/workbook.h"
#include "pivot/pivot_source.h"

namespace tabloom::pivot {
namespace pivot_items_test {
namespace {

using core::Value;
using model::PivotDateGroup;

// The dereference needs a valid date in the 1900 system.
double serial(int y, int m, int d) { return *core::date_to_serial(core::DateSystem::D1900, y, m, d); }

TEST(PivotItems, KeysLabelsAndKinds) {
  const model::Workbook wb;
  struct Case {
    Value value;
    PivotDateGroup group;
    std::string format;
    std::string key;
    std::string label;
    Value shown;
    PivotItemKind kind;
    double sort;
    bool plain;
  };
  // A key starts with a letter for the kind of item, so a text and a number cannot share one. Text
  // is lower-cased in the key but not in the label. A number format changes the label and leaves
  // the shown value a number. A grouped date is keyed by its group number instead: 29 February
  // gives 2 * 100 + 29 = 229, whatever the year, August gives quarter 3, and the time of day (the
  // .75) plays no part.
  const Case cases[] = {
      {Value(), PivotDateGroup::None, "General", "b", "(blank)", Value::text("(blank)"), PivotItemKind::Blank,
       0, false},
      {Value::error(core::CellError::NA), PivotDateGroup::None, "General", "e#N/A", "#N/A",
       Value::error(core::CellError::NA), PivotItemKind::Error, 0, false},
      {Value::boolean(true), PivotDateGroup::None, "General", "lTRUE", "TRUE", Value::boolean(true),
       PivotItemKind::Logical, 1, false},
      {Value::text("ApPle"), PivotDateGroup::None, "General", "tapple", "ApPle", Value::text("ApPle"),
       PivotItemKind::Text, 0, false},
      {Value::number(1), PivotDateGroup::None, "0.00", "n4607182418800017408", "1.00", Value::number(1),
       PivotItemKind::Number, 1, true},
      {Value::number(serial(2024, 2, 29)), PivotDateGroup::Days, "General", "g229", "29-Feb",
       Value::text("29-Feb"), PivotItemKind::Number, 229, false},
      {Value::number(serial(2024, 8, 9)), PivotDateGroup::Quarters, "General", "g3", "Qtr3",
       Value::text("Qtr3"), PivotItemKind::Number, 3, false},
      {Value::number(serial(2023, 5, 1) + 0.75), PivotDateGroup::Months, "General", "g5", "May",
       Value::text("May"), PivotItemKind::Number, 5, false},
      {Value::number(serial(2023, 12, 31)), PivotDateGroup::Years, "General", "g2023", "2023",
       Value::text("2023"), PivotItemKind::Number, 2023, false},
      // Not a date: an ordinary number item under a date group.
      {Value::number(-5), PivotDateGroup::Years, "General", "n13840687554816376832", "-5", Value::number(-5),
       PivotItemKind::Number, -5, true},
      {Value::text("x"), PivotDateGroup::Years, "General", "tx", "x", Value::text("x"), PivotItemKind::Text,
       0, false},
  };
  for (const Case& c : cases) {
    // 7 is an arbitrary record index that must come back as first_record.
    const KeyedPivotItem k = make_pivot_item(wb, c.value, c.group, c.format, 7);
    EXPECT_EQ(k.key, c.key) << c.label;
    // The functions that give just the key or just the label must agree with the full item, or
    // records would be looked up under other keys than they were stored with.
    EXPECT_EQ(pivot_item_key(wb, c.value, c.group), c.key) << c.label;
    EXPECT_EQ(k.item.label, c.label);
    EXPECT_EQ(pivot_item_label(wb, c.value, c.group, c.format), c.label);
    EXPECT_EQ(k.item.value, c.shown) << c.label;
    EXPECT_EQ(k.item.kind, c.kind) << c.label;
    EXPECT_EQ(k.item.sort_number, c.sort) << c.label;
    // True for ungrouped numbers alone. Grouped dates are of the Number kind as well, but their
    // shown value is a text.
    EXPECT_EQ(k.item.plain_number, c.plain) << c.label;
    EXPECT_EQ(k.item.first_record, 7u);
  }
  // An array groups by its first element.
  const Value array = Value::from_array(core::Array::from_row({Value::text("B"), Value::text("C")}));
  EXPECT_EQ(make_pivot_item(wb, array, PivotDateGroup::None, "General", 0).key, "tb");
}

TEST(PivotItems, Order) {
  const model::Workbook wb;
  // Numbers come first, then texts, logicals, errors and blanks. Texts compare without regard to
  // letter case: by character codes "Banana" would come before "apple".
  const std::vector<Value> in_order = {Value::number(-1),
                                       Value::number(2),
                                       Value::text("apple"),
                                       Value::text("Banana"),
                                       Value::text("cherry"),
                                       Value::boolean(false),
                                       Value::boolean(true),
                                       Value::error(core::CellError::Div0),
                                       Value::error(core::CellError::NA),
                                       Value()};
  // Each value is compared with its neighbour in both directions, which also catches a comparison
  // that is not symmetrical. The bound is written as i + 1 so that in_order[i + 1] stays inside
  // the list.
  for (std::size_t i = 0; i + 1 < in_order.size(); ++i) {
    const PivotItem a = make_pivot_item(wb, in_order[i], PivotDateGroup::None, "General", 0).item;
    const PivotItem b = make_pivot_item(wb, in_order[i + 1], PivotDateGroup::None, "General", 0).item;
    EXPECT_LT(compare_pivot_items(a, b), 0) << a.label << " " << b.label;
    EXPECT_GT(compare_pivot_items(b, a), 0);
    EXPECT_EQ(compare_pivot_items(a, a), 0);
  }
}

// Builds the source by hand, with one record of one value for each entry, so field_items can be
// tried without cells or a reference to read.
PivotSource one_column(std::vector<Value> values, std::string format = "General") {
  PivotSource s;
  s.field_names = {"F"};
  s.number_formats = {std::move(format)};
  for (Value& v : values) s.records.push_back({std::move(v)});
  return s;
}

TEST(PivotItems, DistinctItemsOfAColumn) {
  const model::Workbook wb;
  struct Case {
    std::vector<Value> values;
    PivotDateGroup group;
    std::string format;
    std::vector<std::string> labels;
  };
  // Merging goes by key, not by label. 0.1 + 0.2 and 0.3 are different doubles, so "0.30" is
  // listed twice, while 1 and 1.0 are the same number. Grouping by month joins January 2023 and
  // January 2024. Under a date group, values that are no dates remain ordinary items and sort
  // after the grouped ones.
  const Case cases[] = {
      {{Value::text("Apple"), Value::text("apple"), Value::text("APPLE")},
       PivotDateGroup::None,
       "General",
       {"Apple"}},
      {{Value::number(1), Value::number(1.0), Value::number(0.1 + 0.2), Value::number(0.3)},
       PivotDateGroup::None,
       "0.00",
       {"0.30", "0.30", "1.00"}},
      {{Value::number(serial(2024, 1, 1)), Value::number(serial(2023, 12, 31))},
       PivotDateGroup::Years,
       "General",
       {"2023", "2024"}},
      {{Value::number(serial(2023, 1, 9)), Value::number(serial(2024, 1, 20))},
       PivotDateGroup::Months,
       "General",
       {"Jan"}},
      {{Value::text("z"), Value::number(serial(2024, 3, 1)), Value(), Value::boolean(false)},
       PivotDateGroup::Quarters,
       "General",
       {"Qtr1", "z", "FALSE", "(blank)"}},
  };
  for (const Case& c : cases) {
    // The limit of 100 exceeds every list here, so nothing is cut. The first label identifies a
    // failing case, so no case may expect an empty list.
    EXPECT_EQ(field_items(wb, one_column(c.values, c.format), 0, c.group, 100), c.labels) << c.labels.front();
  }
}

TEST(PivotItems, ListingStopsAfterTheItemLimit) {
  const model::Workbook wb;
  std::vector<Value> values;
  // The values fall from 200,000 to 1, all different, so the smallest of the whole column stand at
  // its end, where reading no longer gets to.
  for (int i = 0; i < 200'000; ++i) values.push_back(Value::number(200'000 - i));
  // Reading stops once 100,001 distinct items are held (200,000 down to
  // 100,000): the five smallest of those, not of the whole column.
  EXPECT_EQ(field_items(wb, one_column(std::move(values)), 0, PivotDateGroup::None, 5),
            (std::vector<std::string>{"100000", "100001", "100002", "100003", "100004"}));
}

}  // namespace
}  // namespace pivot_items_test
}  // namespace tabloom::pivot
