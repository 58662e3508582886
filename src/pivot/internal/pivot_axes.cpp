// Pivot axes: field and filter resolution, the source pass, item trees and
// the row and column entries of the three layout forms.
#include "pivot/internal/pivot_axes.h"

#include <algorithm>
#include <deque>

#include "core/unicode.h"
#include "pivot/pivot_source.h"

namespace tabloom::pivot {

using core::Value;
using model::PivotLayout;
using model::PivotSort;

// ---- fields, filters and items ----

std::uint32_t ItemRegistry::intern(const model::Workbook& workbook, const Value& value,
                                   model::PivotDateGroup group, std::string_view number_format,
                                   std::uint64_t record) {
  std::string key = pivot_item_key(workbook, value, group);
  const auto it = index_.find(key);
  if (it != index_.end()) return it->second;
  const auto index = static_cast<std::uint32_t>(items_.size());
  items_.push_back(make_pivot_item(workbook, value, group, number_format, record).item);
  index_.emplace(std::move(key), index);
  return index;
}

bool item_collapsed(const AxisField& field, bool deeper_field, const PivotItem& item) {
  return deeper_field && !field.collapsed.empty() &&
         field.collapsed.contains(core::to_ascii_lower(item.label));
}

std::vector<AxisField> resolve_axis_fields(std::span<const model::PivotField> fields,
                                           const PivotSource& source) {
  std::vector<AxisField> out;
  for (const model::PivotField& f : fields) {
    const std::optional<std::size_t> column = find_source_field(source.field_names, f.source_col);
    if (!column) continue;
    AxisField a;
    a.field = f;
    a.column = *column;
    a.number_format = std::string(source.format_of(*column));
    for (const std::string& label : f.collapsed_items) a.collapsed.insert(core::to_ascii_lower(label));
    for (const std::string& label : f.item_order) a.rank.try_emplace(core::to_ascii_lower(label), a.rank.size());
    out.push_back(std::move(a));
  }
  return out;
}

std::vector<AxisFilter> resolve_filters(const model::PivotTable& pivot, const PivotSource& source) {
  std::vector<AxisFilter> out;
  for (const model::PivotFilter& f : pivot.filters) {
    const std::optional<std::size_t> column = find_source_field(source.field_names, f.source_col);
    if (!column) continue;
    AxisFilter a;
    a.filter = f;
    a.column = *column;
    const model::PivotField* same = nullptr;
    for (const model::PivotField& r : pivot.rows) {
      if (same == nullptr && core::equals_ascii_ci(r.source_col, f.source_col)) same = &r;
    }
    for (const model::PivotField& c : pivot.columns) {
      if (same == nullptr && core::equals_ascii_ci(c.source_col, f.source_col)) same = &c;
    }
    if (same != nullptr) {
      a.group = same->date_group;
      a.on_axis = true;
    }
    out.push_back(std::move(a));
  }
  return out;
}

// ---- the source pass ----

namespace {

struct FilterTest {
  const AxisFilter* filter;
  ItemSelection selection;
};

void intern_key(const model::Workbook& workbook, std::span<const AxisField> fields,
                std::vector<ItemRegistry>& registries, std::span<const Value> record, std::uint64_t number,
                ItemPath& key) {
  static const Value kEmpty;
  key.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Value& v = fields[i].column < record.size() ? record[fields[i].column] : kEmpty;
    key.push_back(
        registries[i].intern(workbook, v, fields[i].field.date_group, fields[i].number_format, number));
  }
}

}  // namespace

core::Result<SourcePass> run_source_pass(const model::Workbook& workbook, const PivotSource& source,
                                         const SourcePassInput& input, PivotCellTable& cells) {
  SourcePass pass;
  pass.row_registries.resize(input.rows.size());
  pass.column_registries.resize(input.columns.size());
  std::vector<FilterTest> tests;
  for (const AxisFilter& f : input.filters) {
    if (!f.filter.selected) continue;
    tests.push_back(FilterTest{&f, ItemSelection(*f.filter.selected, workbook, source, f.column, f.group)});
  }

  // Keys are told apart by the ids the cell table gives their paths.
  std::unordered_set<std::uint32_t> row_set;
  std::unordered_set<std::uint32_t> column_set;
  std::unordered_set<std::uint32_t> visible_columns;
  PivotCellTable::RecordIds ids;
  ItemPath row_key;
  ItemPath column_key;
  const std::uint64_t value_columns = std::max<std::uint64_t>(input.value_count, 1);
  const std::uint64_t accumulators = std::max<std::uint64_t>(cells.accumulators_per_cell(), 1);
  static const Value kEmpty;

  for (std::size_t r = 0; r < source.records.size(); ++r) {
    const std::vector<Value>& record = source.records[r];
    bool keep = true;
    for (FilterTest& t : tests) {
      const Value& v = t.filter->column < record.size() ? record[t.filter->column] : kEmpty;
      if (!t.selection.contains(workbook, v)) {
        keep = false;
        break;
      }
    }
    if (!keep || input.empty) continue;

    intern_key(workbook, input.rows, pass.row_registries, record, r, row_key);
    intern_key(workbook, input.columns, pass.column_registries, record, r, column_key);
    cells.collect(row_key, column_key, record, ids);

    std::size_t visible = column_key.size();
    for (std::size_t level = 0; level < column_key.size(); ++level) {
      const PivotItem& item = pass.column_registries[level].items()[column_key[level]];
      if (item_collapsed(input.columns[level], level + 1 < column_key.size(), item)) {
        visible = level + 1;
        break;
      }
    }
    visible_columns.insert(ids.column_prefixes[visible]);
    if (row_set.insert(ids.row).second) pass.row_keys.push_back(row_key);
    if (column_set.insert(ids.column_prefixes.back()).second) pass.column_keys.push_back(column_key);

    if (!input.columns.empty()) {
      const std::uint64_t groups = visible_columns.size() + (input.grand_totals_rows ? 1 : 0);
      if (groups * value_columns > kMaxPivotColumns) return core::make_error(std::string(kPivotWontFit));
    }
    if (cells.cell_count() > kMaxCollectingCells || cells.cell_count() * accumulators > kMaxAccumulators) {
      return core::make_error(std::string(kPivotTooLarge));
    }
  }
  return pass;
}

// ---- item trees ----

ItemPath AxisTree::path_of(std::uint32_t node) const {
  ItemPath path;
  for (std::uint32_t n = node; n != kNoParent && n < nodes.size(); n = nodes[n].parent) {
    path.push_back(nodes[n].item);
  }
  std::reverse(path.begin(), path.end());
  return path;
}

AxisTree build_axis_tree(std::span<const ItemPath> keys, std::span<const AxisField> fields,
                         std::span<const ItemRegistry> registries) {
  AxisTree tree;
  if (fields.empty()) return tree;
  struct Pending {
    std::uint32_t node;
    std::vector<std::uint32_t> keys;
    std::size_t level;
  };
  struct Group {
    std::uint32_t item;
    std::vector<std::uint32_t> keys;
  };
  // Level by level, so each parent's children land side by side and no
  // call nests per level.
  std::deque<Pending> queue;
  Pending root{AxisTree::kNoParent, {}, 0};
  root.keys.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) root.keys.push_back(static_cast<std::uint32_t>(i));
  queue.push_back(std::move(root));

  while (!queue.empty()) {
    Pending p = std::move(queue.front());
    queue.pop_front();
    const std::size_t level = p.level;
    const std::vector<PivotItem>& items = registries[level].items();
    std::vector<Group> groups;
    std::unordered_map<std::uint32_t, std::size_t> group_of;
    for (const std::uint32_t k : p.keys) {
      if (keys[k].size() <= level) continue;
      const std::uint32_t item = keys[k][level];
      auto [it, added] = group_of.try_emplace(item, groups.size());
      if (added) groups.push_back(Group{item, {}});
      groups[it->second].keys.push_back(k);
    }
    switch (fields[level].field.sort) {
      case PivotSort::Asc:
        std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
          return compare_pivot_items(items[a.item], items[b.item]) < 0;
        });
        break;
      case PivotSort::Desc:
        std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
          return compare_pivot_items(items[b.item], items[a.item]) < 0;
        });
        break;
      case PivotSort::None: {
        // The field's own order first, then the data's.
        const auto& rank = fields[level].rank;
        const auto rank_of = [&](const Group& g) {
          if (rank.empty()) return std::size_t{0};
          const auto found = rank.find(core::to_ascii_lower(items[g.item].label));
          return found == rank.end() ? rank.size() : found->second;
        };
        std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
          const std::size_t ra = rank_of(a);
          const std::size_t rb = rank_of(b);
          if (ra != rb) return ra < rb;
          return items[a.item].first_record < items[b.item].first_record;
        });
        break;
      }
    }
    const auto first = static_cast<std::uint32_t>(tree.nodes.size());
    const auto count = static_cast<std::uint32_t>(groups.size());
    for (const Group& g : groups) tree.nodes.push_back(AxisTree::Node{g.item, p.node, 0, 0});
    if (p.node == AxisTree::kNoParent) {
      tree.top_first = first;
      tree.top_count = count;
    } else {
      tree.nodes[p.node].first_child = first;
      tree.nodes[p.node].child_count = count;
    }
    if (level + 1 < fields.size()) {
      for (std::uint32_t i = 0; i < count; ++i)
        queue.push_back(Pending{first + i, std::move(groups[i].keys), level + 1});
    }
  }
  return tree;
}

SiblingLists build_sibling_lists(const AxisTree& tree) {
  SiblingLists lists;
  for (std::uint32_t i = 0; i < tree.top_count; ++i) lists.top.push_back(tree.nodes[tree.top_first + i].item);
  lists.children.emplace(std::string(), lists.top);
  for (std::uint32_t n = 0; n < tree.nodes.size(); ++n) {
    const AxisTree::Node& node = tree.nodes[n];
    if (node.child_count == 0) continue;
    std::string key;
    append_path_key(key, tree.path_of(n));
    std::vector<std::uint32_t>& items = lists.children[key];
    for (std::uint32_t c = 0; c < node.child_count; ++c)
      items.push_back(tree.nodes[node.first_child + c].item);
  }
  return lists;
}

// ---- row entries ----

std::pair<std::uint32_t, std::uint8_t> label_place(PivotLayout layout, std::size_t display_level) {
  if (layout == PivotLayout::Compact) {
    return {0, static_cast<std::uint8_t>(std::min<std::size_t>(display_level, 250))};
  }
  return {static_cast<std::uint32_t>(display_level), 0};
}

namespace {

// Lays out the row axis. Calls nest once per row level, and the levels are
// bounded by the 32-field limit checked before any tree is built.
class RowBuilder {
 public:
  RowBuilder(const AxisTree& tree, std::span<const AxisField> fields,
             std::span<const ItemRegistry> registries, const RowAxisOptions& options, RowEntries& out)
      : tree_(tree), fields_(fields), registries_(registries), o_(options), out_(out) {}

  void run() {
    if (fields_.empty() && !o_.values_field) {
      emit(std::nullopt, {}, true, true, AxisEntryKind::Item);
      return;
    }
    if (o_.layout == PivotLayout::Tabular) {
      tabular(tree_.top_first, tree_.top_count, 0, std::nullopt, {});
    } else {
      compact(tree_.top_first, tree_.top_count, 0, std::nullopt);
    }
    if (!o_.grand_totals_cols || fields_.empty()) return;
    if (o_.values_field) {
      for (std::size_t k = 0; k < o_.captions.size(); ++k) {
        emit(k, {text_label("Total " + o_.captions[k], 0, 0)}, false, true, AxisEntryKind::GrandTotal);
      }
    } else {
      emit(std::nullopt, {text_label("Grand Total", 0, 0)}, false, true, AxisEntryKind::GrandTotal);
    }
  }

 private:
  using VF = std::optional<std::size_t>;

  static AxisLabel text_label(std::string text, std::uint32_t column, std::uint8_t indent) {
    return AxisLabel{Value::text_from_string(std::move(text)), column, indent, std::nullopt};
  }

  void emit(VF vf, std::vector<AxisLabel> labels, bool leaf, bool has_values, AxisEntryKind kind) {
    if (out_.entries.size() >= o_.max_entries) {
      out_.overflow = true;
      return;
    }
    out_.entries.push_back(AxisEntry{vf, path_, std::move(labels), leaf, has_values, kind});
  }

  std::size_t display_level(std::size_t level) const {
    return level + (o_.values_field && o_.values_position <= level ? 1 : 0);
  }

  const PivotItem& item_of(std::size_t level, const AxisTree::Node& node) const {
    return registries_[level].items()[node.item];
  }

  AxisLabel item_label(std::size_t level, const PivotItem& item, std::uint32_t column,
                       std::uint8_t indent) const {
    AxisLabel label{item.value, column, indent, std::nullopt};
    if (item.plain_number) label.number_format = fields_[level].number_format;
    return label;
  }

  bool is_leaf(std::size_t level, const AxisTree::Node& node, const PivotItem& item) const {
    const bool deeper = level + 1 < fields_.size();
    return !deeper || item_collapsed(fields_[level], deeper, item) || node.child_count == 0;
  }

  void compact(std::uint32_t first, std::uint32_t count, std::size_t level, VF vf) {
    if (!vf && o_.values_field && o_.values_position == level) {
      value_rows(first, count, level);
      return;
    }
    const auto [column, indent] = label_place(o_.layout, display_level(level));
    const bool pending = !vf && o_.values_field;
    const bool deeper = level + 1 < fields_.size();
    for (std::uint32_t i = 0; i < count && !out_.overflow; ++i) {
      const AxisTree::Node& node = tree_.nodes[first + i];
      const PivotItem& item = item_of(level, node);
      path_.push_back(node.item);
      const AxisLabel label = item_label(level, item, column, indent);
      const bool leaf = is_leaf(level, node, item);
      if (leaf && !pending) {
        emit(vf, {label}, true, true, deeper ? AxisEntryKind::Group : AxisEntryKind::Item);
      } else if (leaf) {
        emit(vf, {label}, false, false, AxisEntryKind::Group);
        value_rows(0, 0, o_.layout == PivotLayout::Outline ? o_.values_position : level + 1);
      } else if (pending) {
        emit(vf, {label}, false, false, AxisEntryKind::Group);
        compact(node.first_child, node.child_count, level + 1, std::nullopt);
        if (o_.subtotals) value_subtotal_rows(column, indent, item.label);
      } else {
        emit(vf, {label}, false, o_.subtotals && o_.subtotals_top, AxisEntryKind::Group);
        compact(node.first_child, node.child_count, level + 1, vf);
        if (o_.subtotals && !o_.subtotals_top) {
          emit(vf, {text_label(item.label + " Total", column, indent)}, false, true, AxisEntryKind::Subtotal);
        }
      }
      path_.pop_back();
    }
  }

  void value_rows(std::uint32_t first, std::uint32_t count, std::size_t level) {
    const auto [column, indent] = label_place(o_.layout, level);
    for (std::size_t k = 0; k < o_.captions.size() && !out_.overflow; ++k) {
      const bool bare = count == 0;
      emit(k, {text_label(o_.captions[k], column, indent)}, bare, bare,
           bare ? AxisEntryKind::Item : AxisEntryKind::Group);
      if (!bare) compact(first, count, level, k);
    }
  }

  void value_subtotal_rows(std::uint32_t column, std::uint8_t indent, const std::string& label) {
    for (std::size_t k = 0; k < o_.captions.size(); ++k) {
      emit(k, {text_label(label + " " + o_.captions[k], column, indent)}, false, true,
           AxisEntryKind::Subtotal);
    }
  }

  void tabular(std::uint32_t first, std::uint32_t count, std::size_t level, VF vf,
               const std::vector<AxisLabel>& prefix) {
    if (!vf && o_.values_field && o_.values_position == level) {
      value_rows_tabular(first, count, level, prefix);
      return;
    }
    const auto column = static_cast<std::uint32_t>(level + (vf && o_.values_field ? 1 : 0));
    const bool pending = !vf && o_.values_field;
    for (std::uint32_t i = 0; i < count && !out_.overflow; ++i) {
      const AxisTree::Node& node = tree_.nodes[first + i];
      const PivotItem& item = item_of(level, node);
      path_.push_back(node.item);
      std::vector<AxisLabel> labels;
      if (i == 0) labels = prefix;
      labels.push_back(item_label(level, item, column, 0));
      if (is_leaf(level, node, item)) {
        if (pending) {
          value_rows_tabular(0, 0, o_.values_position, labels);
        } else {
          emit(vf, std::move(labels), true, true, AxisEntryKind::Item);
        }
      } else {
        tabular(node.first_child, node.child_count, level + 1, vf, labels);
        if (o_.subtotals) {
          if (pending) {
            value_subtotal_rows(column, 0, item.label);
          } else {
            emit(vf, {text_label(item.label + " Total", column, 0)}, false, true, AxisEntryKind::Subtotal);
          }
        }
      }
      path_.pop_back();
    }
  }

  void value_rows_tabular(std::uint32_t first, std::uint32_t count, std::size_t level,
                          const std::vector<AxisLabel>& prefix) {
    for (std::size_t k = 0; k < o_.captions.size() && !out_.overflow; ++k) {
      std::vector<AxisLabel> labels;
      if (k == 0) labels = prefix;
      labels.push_back(text_label(o_.captions[k], static_cast<std::uint32_t>(level), 0));
      if (count == 0) {
        emit(k, std::move(labels), true, true, AxisEntryKind::Item);
      } else {
        tabular(first, count, level, k, labels);
      }
    }
  }

  const AxisTree& tree_;
  std::span<const AxisField> fields_;
  std::span<const ItemRegistry> registries_;
  const RowAxisOptions& o_;
  RowEntries& out_;
  ItemPath path_;
};

// Column entries; calls nest once per column level (at most 32).
void column_entries(const AxisTree& tree, std::span<const AxisField> fields,
                    std::span<const ItemRegistry> registries, bool subtotals, std::uint32_t first,
                    std::uint32_t count, std::size_t level, ItemPath& path, std::vector<ColumnEntry>& out) {
  const bool deeper = level + 1 < fields.size();
  for (std::uint32_t i = 0; i < count; ++i) {
    const AxisTree::Node& node = tree.nodes[first + i];
    const PivotItem& item = registries[level].items()[node.item];
    path.push_back(node.item);
    if (!deeper || item_collapsed(fields[level], deeper, item) || node.child_count == 0) {
      out.push_back(ColumnEntry{path, ColumnEntryKind::Item});
    } else {
      column_entries(tree, fields, registries, subtotals, node.first_child, node.child_count, level + 1, path,
                     out);
      if (subtotals) out.push_back(ColumnEntry{path, ColumnEntryKind::Subtotal});
    }
    path.pop_back();
  }
}

}  // namespace

RowEntries build_row_entries(const AxisTree& tree, std::span<const AxisField> fields,
                             std::span<const ItemRegistry> registries, const RowAxisOptions& options) {
  RowEntries out;
  RowBuilder(tree, fields, registries, options, out).run();
  return out;
}

std::vector<ColumnEntry> build_column_entries(const AxisTree& tree, std::span<const AxisField> fields,
                                              std::span<const ItemRegistry> registries, bool subtotals,
                                              bool grand_totals_rows) {
  std::vector<ColumnEntry> out;
  if (fields.empty()) {
    out.push_back(ColumnEntry{{}, ColumnEntryKind::Item});
    return out;
  }
  ItemPath path;
  column_entries(tree, fields, registries, subtotals, tree.top_first, tree.top_count, 0, path, out);
  if (grand_totals_rows) out.push_back(ColumnEntry{{}, ColumnEntryKind::GrandTotal});
  return out;
}

core::Result<std::vector<ColumnSlot>> build_column_slots(std::span<const ColumnEntry> entries,
                                                         std::size_t value_count, bool values_field,
                                                         bool column_fields) {
  std::vector<ColumnSlot> slots;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto entry = static_cast<std::uint32_t>(i);
    if (values_field) {
      slots.push_back(ColumnSlot{entry, std::nullopt});
    } else if (value_count > 0) {
      for (std::size_t k = 0; k < value_count; ++k) slots.push_back(ColumnSlot{entry, k});
    } else if (column_fields) {
      slots.push_back(ColumnSlot{entry, std::nullopt});
    }
    if (slots.size() > kMaxPivotColumns) return core::make_error(std::string(kPivotWontFit));
  }
  return slots;
}

}  // namespace tabloom::pivot
