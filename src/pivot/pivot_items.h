// Pivot items: how one source value becomes an item of a field (its grouping
// key, label, shown value and ordering attributes, with date grouping into
// years, quarters, months and days), the total order of items, and the
// listing of a column's distinct items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/value.h"
#include "model/pivot_table.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::pivot {

struct PivotSource;

// The label of the empty item.
inline constexpr std::string_view kBlankItemLabel = "(blank)";
// field_items stops reading once more than this many distinct items are held.
inline constexpr std::size_t kMaxListedItems = 100'000;

enum class PivotItemKind : std::uint8_t { Number = 0, Text = 1, Logical = 2, Error = 3, Blank = 4 };

struct PivotItem {
  std::string label;
  std::string label_lower;  // full Unicode lower-casing of label
  core::Value value;        // what stands for the item in a report
  double sort_number = 0.0;
  std::uint64_t first_record = 0;
  bool plain_number = false;  // a number that is no date group
  PivotItemKind kind = PivotItemKind::Blank;
};

struct KeyedPivotItem {
  std::string key;  // two values share an item exactly when their keys are equal
  PivotItem item;
};

// The grouping key alone: cheap, no formatting.
std::string pivot_item_key(const model::Workbook& workbook, const core::Value& value,
                           model::PivotDateGroup group);
KeyedPivotItem make_pivot_item(const model::Workbook& workbook, const core::Value& value,
                               model::PivotDateGroup group, std::string_view number_format,
                               std::uint64_t record);
std::string pivot_item_label(const model::Workbook& workbook, const core::Value& value,
                             model::PivotDateGroup group, std::string_view number_format);

// Kind, then sort number, then lower-cased label byte by byte: negative,
// zero or positive.
int compare_pivot_items(const PivotItem& a, const PivotItem& b);

// A filter's selected labels, matched by item: values that form one item
// (texts differing in letter case) pass or fail together, by the label the
// item shows (that of its first record), compared exactly. No record of a
// selected item is lost, and a text "(blank)" is another item than an
// empty cell although both show the label "(blank)".
class ItemSelection {
 public:
  ItemSelection(std::span<const std::string> labels, const model::Workbook& workbook, const PivotSource& source,
                std::size_t column, model::PivotDateGroup group);
  bool contains(const model::Workbook& workbook, const core::Value& value) const;

 private:
  model::PivotDateGroup group_;
  std::unordered_map<std::string, bool> by_key_;  // per item key: selected
};

// The distinct items of one column without date grouping, fed value by
// value in record order: the items field_items finds over the same values,
// with no text built per value. Each kind of value is looked up by what
// makes it an item (a number's bits, a text as stored, then lower-cased),
// so a column of a million records costs one hash lookup a value.
class FieldItemSampler {
 public:
  FieldItemSampler(const model::Workbook& workbook, std::string_view number_format);
  // Holds more items than field_items reads on to: later values are ignored.
  bool full() const { return items_.size() > kMaxListedItems; }
  bool has_blank() const { return blank_.has_value(); }
  void add(const core::Value& value, std::uint64_t record);
  // The labels of the first `limit` items in item order.
  std::vector<std::string> labels(std::size_t limit) const;

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using TextIndex = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;
  void add_new(const core::Value& value, std::uint64_t record);

  const model::Workbook& workbook_;
  std::string number_format_;
  std::vector<PivotItem> items_;
  std::unordered_map<std::uint64_t, std::size_t> numbers_;  // by the number's bits
  TextIndex texts_;        // by the text as stored
  TextIndex lower_texts_;  // by the lower-cased text: what makes two texts one item
  TextIndex others_;       // errors and logicals by their label
  std::optional<std::size_t> blank_;
};

// The labels of a column's distinct items in item order, at most `limit`.
std::vector<std::string> field_items(const model::Workbook& workbook, const PivotSource& source,
                                     std::size_t column, model::PivotDateGroup group, std::size_t limit);

}  // namespace tabloom::pivot
