// Reading a sheet's PivotTable parts into model PivotTables: the cache each
// names (read once per workbook), the location, layout and switches, the
// row, column, page and data fields, calculated fields and the stored report.
#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "io/xlsx/formula_text.h"
#include "io/xlsx/internal/num_formats.h"
#include "io/xlsx/internal/pivot_names.h"
#include "io/xlsx/internal/pivot_reader.h"

namespace tabloom::io::xlsx {

namespace {

constexpr std::uint32_t kMaxId = std::numeric_limits<std::uint32_t>::max();

// Returns the current id and moves the counter on. At kMaxId the counter stays put instead of
// wrapping to 0, so later calls return kMaxId again.
std::uint32_t take_id(std::uint32_t& next) {
  const std::uint32_t id = next;
  if (next != kMaxId) ++next;
  return id;
}

// One entry of a pivotField's list. x is an index into the cache field's labels and may be absent.
// The defaults are those used when the item has no h or sd attribute.
struct DataItem {
  std::optional<std::uint32_t> x;
  bool hidden = false;
  bool expanded = true;
};

// The data items of a pivotField: `item` children that are not subtotals or other special items.
std::vector<DataItem> pivot_field_items(const XmlElement& pivot_field) {
  std::vector<DataItem> items;
  const XmlElement* list = pivot_field.child("items");
  if (list == nullptr) return items;
  for (const XmlElement& item : list->children_named("item")) {
    const std::optional<std::string_view> type = item.attr("t");
    // An item without a type counts as data, so only an explicit other type is skipped.
    if (type && *type != "data") continue;
    items.push_back({item.attr_u32("x"), item.attr_bool_or("h", false), item.attr_bool_or("sd", true)});
  }
  return items;
}

// A missing index and one past the end both give nullopt, which lets callers skip the item without
// a range check of their own.
std::optional<std::string> label_at(const LoadedCacheField& field, std::optional<std::uint32_t> index) {
  const std::vector<std::string>& labels = field.item_labels();
  if (!index || *index >= labels.size()) return std::nullopt;
  return labels[*index];
}

// The labels of the items that pass the test; items without a label are
// left out. In the order of the cache's items, not of the pivotField's list
// (which follows the display order of the program that wrote it): a save
// writes the list in cache order, so the labels read back the same.
template <typename Test>
std::vector<std::string> labels_where(const LoadedCacheField& field, const std::vector<DataItem>& items,
                                      Test test) {
  // The cache index travels with each label because the sort needs it. Items listed as x = 2, 0, 1
  // over labels a, b, c are gathered as c, a, b and come out as a, b, c.
  std::vector<std::pair<std::uint32_t, std::string>> found;
  for (const DataItem& item : items)
    if (test(item))
      if (auto label = label_at(field, item.x)) found.emplace_back(*item.x, std::move(*label));
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  out.reserve(found.size());
  for (auto& entry : found) out.push_back(std::move(entry.second));
  return out;
}

// The labels in the order the pivotField lists its items, when that is not
// the cache's order: the order a field without a sort shows them in.
std::vector<std::string> listed_order(const LoadedCacheField& field, const std::vector<DataItem>& items) {
  std::vector<std::string> out;
  bool cache_order = true;
  // Counts the labelled items seen so far, which is the index each must have for the list to be in
  // cache order. Indexes 0, 1, 2 pass and give an empty result; 1, 0, 2 fail at the first item and
  // all the labels are returned. A gap such as 0, 2 fails too.
  std::uint32_t next = 0;
  for (const DataItem& item : items) {
    if (auto label = label_at(field, item.x)) {
      cache_order = cache_order && *item.x == next++;
      out.push_back(std::move(*label));
    }
  }
  // Empty stands for cache order, so the caller stores no item order for such a field.
  if (cache_order) out.clear();
  return out;
}

bool any_hidden(const std::vector<DataItem>& items) {
  return std::any_of(items.begin(), items.end(), [](const DataItem& item) { return item.hidden; });
}

// What an index into the cache's fields comes down to in the model: a column name and, for a date
// group, its unit.
struct ResolvedField {
  std::string source_col;
  model::PivotDateGroup date_group = model::PivotDateGroup::None;
};

// Turns a cache field index into a source column. An index out of range is dropped quietly. Each
// other failure sets pivot_inexact, which makes read_pivot_table_definition give up the whole
// table at its end, so callers can skip the field and read on.
std::optional<ResolvedField> resolve_loaded_field(WorkbookReadContext& context, const LoadedPivotCache& cache,
                                                  std::int64_t index) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= cache.fields.size()) return std::nullopt;
  const LoadedCacheField& field = cache.fields[static_cast<std::size_t>(index)];
  if (field.formula) {
    context.warnings.push_str("calculated PivotTable fields are not supported");
    context.pivot_inexact = true;
    return std::nullopt;
  }
  // Without a group the field must be a column of the source itself, as the model has no other
  // place to take its items from.
  if (!field.group) {
    if (field.database_field) return ResolvedField{field.name, model::PivotDateGroup::None};
    context.warnings.push("PivotTable field \"" + field.name + "\" (grouped items) is not supported");
    context.pivot_inexact = true;
    return std::nullopt;
  }
  model::PivotDateGroup grouping = field.group->group_by;
  // A group that is not by date still resolves below, but the flag set here already keeps the
  // table out of the model.
  if (grouping == model::PivotDateGroup::None) {
    context.warnings.push("PivotTable grouping of \"" + field.name + "\" is not supported");
    context.pivot_inexact = true;
  }
  if (field.database_field) return ResolvedField{field.name, grouping};
  // A grouped field that is not in the source takes its column name from the base field it groups.
  // For example, a months field based on field 0 resolves to the name of field 0 with the months
  // grouping.
  const auto base = field.group->base;
  if (!base || *base >= cache.fields.size()) {
    context.pivot_inexact = true;
    return std::nullopt;
  }
  return ResolvedField{cache.fields[*base].name, grouping};
}

// Whether a field shows its items in ascending order: its pivotField lists
// them (the order they show in) ascending by label, by value when every
// label is a number, else as texts in any letter case. A field without a
// sort of its own that shows so keeps that order as its sort; left to the
// order of the data it could show them otherwise.
bool listed_ascending(const LoadedCacheField& field, const std::vector<DataItem>& items) {
  if (field.group) return false;  // date and range groups keep their own order
  std::vector<std::string> labels;
  for (const DataItem& item : items)
    if (auto label = label_at(field, item.x)) labels.push_back(std::move(*label));
  // Fewer than two labels show no direction, and a size mismatch means that some item had no
  // label, so the order cannot be judged as a whole.
  if (labels.size() < 2 || labels.size() != items.size()) return false;
  std::vector<double> numbers;
  for (const std::string& label : labels) {
    double x = 0;
    // The number must use up the whole label: "12 kg" stops at the space and counts as text. The
    // loop ends at the first such label, which leaves numbers shorter than labels.
    const auto [end, error] = std::from_chars(label.data(), label.data() + label.size(), x);
    if (error != std::errc() || end != label.data() + label.size()) break;
    numbers.push_back(x);
  }
  // Compared as numbers, 2 before 10 is ascending, though as texts "10" comes before "2". Equal
  // neighbours also pass.
  if (numbers.size() == labels.size()) return std::is_sorted(numbers.begin(), numbers.end());
  if (!numbers.empty()) return false;  // numbers and texts mixed
  std::vector<std::string> lower;
  for (const std::string& label : labels) lower.push_back(core::to_lower_full(label));
  return std::is_sorted(lower.begin(), lower.end());
}

// Collects the x values in document order and leaves out entries without one. Negative values are
// kept, because read_axis_fields needs the -2 that marks where the data fields stand.
std::vector<std::int64_t> axis_indexes(const XmlElement* axis) {
  std::vector<std::int64_t> indexes;
  if (axis == nullptr) return indexes;
  for (const XmlElement& field : axis->children)
    if (const auto x = field.attr_int("x")) indexes.push_back(*x);
  return indexes;
}

// marker is the count of fields read before the -2 entry, or empty if the axis has none.
struct AxisRead {
  std::vector<model::PivotField> fields;
  std::optional<std::size_t> marker;
};

// Builds one axis of the table. axis_filters is shared by the row and the column call, so a column
// that already has a filter from an earlier field does not get a second one.
AxisRead read_axis_fields(const LoadedPivotCache& cache, const std::vector<const XmlElement*>& pivot_fields,
                          WorkbookReadContext& context, const std::vector<std::int64_t>& indexes,
                          std::vector<model::PivotFilter>& axis_filters) {
  AxisRead out;
  for (const std::int64_t index : indexes) {
    if (index == -2) {
      // Counts the fields kept so far, not the entries passed: indexes 3, -2, 5 give marker 1, but
      // 0 if field 3 could not be resolved.
      out.marker = out.fields.size();
      continue;
    }
    if (index < 0) continue;
    const auto resolved = resolve_loaded_field(context, cache, index);
    if (!resolved) continue;
    model::PivotField field;
    field.source_col = resolved->source_col;
    field.date_group = resolved->date_group;
    field.sort = model::PivotSort::None;
    const auto at = static_cast<std::size_t>(index);
    // pivotField elements match cache fields by position. If the list is too short, the field
    // stays unsorted and gets no item order, collapsed items or filter.
    if (at < pivot_fields.size()) {
      const XmlElement& element = *pivot_fields[at];
      const std::optional<std::string_view> sort = element.attr("sortType");
      if (sort == "ascending") field.sort = model::PivotSort::Asc;
      if (sort == "descending") field.sort = model::PivotSort::Desc;
      const std::vector<DataItem> items = pivot_field_items(element);
      // Within range, because resolve_loaded_field has already checked the index against the
      // cache's fields.
      const LoadedCacheField& cache_field = cache.fields[at];
      // The derived sort applies only when sortType is absent. An explicit value such as "manual"
      // rules it out.
      if (!sort && listed_ascending(cache_field, items)) field.sort = model::PivotSort::Asc;
      // Must follow both sort decisions above: a field with a sort takes its order from that, so
      // the listed order is stored only when there is none.
      if (field.sort == model::PivotSort::None) field.item_order = listed_order(cache_field, items);
      field.collapsed_items =
          labels_where(cache_field, items, [](const DataItem& item) { return !item.expanded; });
      // Two date groups of one column, such as years and months, resolve to the same source_col.
      // Only the first of them with hidden items adds a filter.
      const bool known = std::any_of(
          axis_filters.begin(), axis_filters.end(),
          [&](const model::PivotFilter& f) { return same_field_name(f.source_col, field.source_col); });
      if (any_hidden(items) && !known) {
        // The filter names the items that stay visible, not the hidden ones.
        axis_filters.push_back({field.source_col, labels_where(cache_field, items, [](const DataItem& item) {
                                  return !item.hidden;
                                })});
      }
    }
    out.fields.push_back(std::move(field));
  }
  return out;
}

// Reads one page field as a filter. A chosen item gives a selection of one label, and without one
// any hidden items give the list of visible labels. In other cases selected stays unset, though
// the filter is still returned so that the field is kept.
std::optional<model::PivotFilter> read_page_filter(WorkbookReadContext& context,
                                                   const LoadedPivotCache& cache,
                                                   const std::vector<const XmlElement*>& pivot_fields,
                                                   const XmlElement& page_field) {
  const auto fld = page_field.attr_int("fld");
  if (!fld || *fld < 0) return std::nullopt;
  const auto resolved = resolve_loaded_field(context, cache, *fld);
  if (!resolved) return std::nullopt;
  const auto at = static_cast<std::size_t>(*fld);
  model::PivotFilter filter{resolved->source_col, std::nullopt};
  if (auto item = page_field.attr_u32("item")) {
    // A position in the pivotField's items list, which names the cache item.
    if (at < pivot_fields.size()) {
      const std::vector<DataItem> items = pivot_field_items(*pivot_fields[at]);
      // With listed items x = 2, 0, 1, item 1 becomes cache index 0. If the position is past the
      // list, the number itself is used as the cache index.
      if (*item < items.size()) item = items[*item].x;
    }
    if (auto label = label_at(cache.fields[at], item))
      filter.selected = std::vector<std::string>{std::move(*label)};
  } else if (at < pivot_fields.size()) {
    const std::vector<DataItem> items = pivot_field_items(*pivot_fields[at]);
    if (any_hidden(items))
      filter.selected =
          labels_where(cache.fields[at], items, [](const DataItem& item) { return !item.hidden; });
  }
  return filter;
}

// An extension's dataField takes precedence over showDataAs. Values that cannot be mapped add a
// warning and fall back to Normal, so the data field is still read.
model::PivotShowAs read_show_as(WorkbookReadContext& context, const XmlElement& data_field) {
  std::optional<std::string_view> word;
  bool from_extension = false;
  if (const XmlElement* ext_list = data_field.child("extLst")) {
    for (const XmlElement& ext : ext_list->children_named("ext")) {
      if (const XmlElement* inner = ext.child("dataField")) {
        word = inner->attr("pivotShowAs");
        from_extension = true;
        break;
      }
    }
  }
  // Once an extension entry is found, only its own word counts. Any word but rankDescending goes
  // on to the warning, and showDataAs is not consulted.
  if (from_extension) {
    if (word == "rankDescending") return model::PivotShowAs::Rank;
  } else {
    word = data_field.attr("showDataAs");
    if (!word) return model::PivotShowAs::Normal;
    // Rank is accepted from the extension alone, so a showDataAs that maps to it is treated as
    // unsupported.
    if (const auto show_as = model::pivot_show_as_from_ooxml(*word);
        show_as && *show_as != model::PivotShowAs::Rank)
      return *show_as;
  }
  context.warnings.push("PivotTable show-values-as " + std::string(word.value_or("")) + " is not supported");
  return model::PivotShowAs::Normal;
}

// Gives nullopt only when fld is missing or out of range. The column is not passed through
// resolve_loaded_field, so a calculated field can be a value without making the table inexact.
std::optional<model::PivotValue> read_data_field(WorkbookReadContext& context, const LoadedPivotCache& cache,
                                                 const XmlElement& data_field) {
  const auto fld = data_field.attr_u32("fld");
  if (!fld || *fld >= cache.fields.size()) return std::nullopt;
  const LoadedCacheField& field = cache.fields[*fld];
  // A value over a grouped field that is not in the source has no column to
  // aggregate in the model.
  if (field.group && !field.database_field) context.pivot_inexact = true;
  model::PivotValue value;
  if (const auto subtotal = data_field.attr("subtotal")) {
    if (const auto func = model::pivot_func_from_ooxml(*subtotal)) {
      value.func = *func;
    } else {
      context.warnings.push("PivotTable function " + std::string(*subtotal) + " is not supported; using Sum");
    }
  }
  value.show_as = read_show_as(context, data_field);
  // Id 0 leaves the number format unset. Other ids are looked up among the built-in codes first,
  // then the workbook's custom ones; an id found in neither also leaves it unset.
  if (const auto id = data_field.attr_u32("numFmtId"); id && *id != 0) {
    if (const auto code = builtin_num_fmt_code(*id)) {
      value.number_format = std::string(*code);
    } else if (const auto custom = context.custom_number_formats.find(*id);
               custom != context.custom_number_formats.end()) {
      value.number_format = custom->second;
    }
  }
  // Has to come after the function is set, since the default name is the function's caption, " of
  // " and the field's name.
  if (const auto name = data_field.attr("name"))
    value.name = std::string(*name);
  else
    value.name = std::string(pivot_func_caption(value.func)) + " of " + field.name;
  value.source_col = field.name;
  return value;
}

// Takes the fields that have a formula and a name that is not blank. Of several with the same name
// the first is kept.
std::vector<model::PivotCalcField> read_calculated_fields(const LoadedPivotCache& cache) {
  std::vector<model::PivotCalcField> out;
  for (const LoadedCacheField& field : cache.fields) {
    if (!field.formula || core::trim_white_space(field.name).empty()) continue;
    const bool known = std::any_of(out.begin(), out.end(), [&](const model::PivotCalcField& calc) {
      return same_field_name(calc.name, field.name);
    });
    if (known) continue;
    // The model's formula starts with "=", which is added here in front of the trimmed and
    // converted text.
    out.push_back({field.name, "=" + formula_from_ooxml(core::trim_white_space(*field.formula))});
  }
  return out;
}

// Null covers both no report and one that does not parse. Only the second adds a warning, and
// neither stops the table from being read.
std::shared_ptr<const model::PivotReport> read_report(WorkbookReadContext& context, const XmlElement& root,
                                                      std::string_view name) {
  const XmlElement* ext_list = root.child("extLst");
  if (ext_list == nullptr) return nullptr;
  const XmlElement* report = nullptr;
  for (const XmlElement& ext : ext_list->children_named("ext")) {
    if (ext.attr("uri") == std::optional<std::string_view>(model::kPivotReportExtUri)) {
      report = ext.child("pivotReport");
      // The search ends at the first extension with this uri, even if it has no pivotReport child.
      break;
    }
  }
  if (report == nullptr) return nullptr;
  if (auto parsed = model::PivotReport::from_ooxml_text(report->text))
    return std::make_shared<const model::PivotReport>(std::move(*parsed));
  context.warnings.push("PivotTable \"" + std::string(name) +
                        "\" has an invalid YXO report map; refresh the PivotTable to rebuild it");
  return nullptr;
}

// The first index that is not negative, among the row indexes, then the column indexes.
std::optional<std::int64_t> first_field_index(const std::vector<std::int64_t>& rows,
                                              const std::vector<std::int64_t>& columns) {
  // Skipping negative indexes keeps the -2 data marker from being taken for a field.
  for (const auto* list : {&rows, &columns})
    for (const std::int64_t index : *list)
      if (index >= 0) return index;
  return std::nullopt;
}

// The layout from the first row or column field, else from the root.
void read_layout(const XmlElement& root, const XmlElement* reference, model::PivotTable& pivot) {
  const bool compact =
      reference ? reference->attr_bool_or("compact", true) : root.attr_bool_or("compact", true);
  // The fallbacks differ: a field with only compact off becomes Outline, while a table without
  // such a field and only compact off becomes Tabular. Compact wins over outline when both are on.
  const bool outline =
      reference ? reference->attr_bool_or("outline", true) : root.attr_bool_or("outline", false);
  pivot.layout = compact   ? model::PivotLayout::Compact
                 : outline ? model::PivotLayout::Outline
                           : model::PivotLayout::Tabular;
  // These two settings are read from a field only, so without one the model's defaults remain.
  if (reference != nullptr) {
    pivot.subtotals = reference->attr_bool_or("defaultSubtotal", true);
    pivot.subtotals_top = reference->attr_bool_or("subtotalTop", true);
  }
}

}  // namespace

// Builds the model table from its definition and cache. Nullopt has two meanings that the caller
// tells apart by context.pivot_inexact: false means no valid location, true means a field the
// model cannot hold.
std::optional<model::PivotTable> read_pivot_table_definition(WorkbookReadContext& context,
                                                             const XmlElement& root,
                                                             const LoadedPivotCache& cache,
                                                             std::uint32_t id) {
  // The flag lives in the context shared by all tables, so one left set by an earlier table would
  // reject this one too.
  context.pivot_inexact = false;
  model::PivotTable pivot;
  pivot.id = id;
  pivot.cache_id = cache.cache_id;
  pivot.source = cache.source;
  const std::string_view root_name = root.attr("name").value_or("");
  pivot.name =
      core::trim_white_space(root_name).empty() ? "PivotTable" + std::to_string(id) : std::string(root_name);

  const XmlElement* location = root.child("location");
  std::string ref(location ? location->attr("ref").value_or("") : "");
  // Turns "$A$3:$C$9" into "A3:C9" before it is parsed.
  std::erase(ref, '$');
  const auto range = location ? core::RangeRef::parse_a1(ref) : std::nullopt;
  if (!range) {
    context.warnings.push("PivotTable \"" + pivot.name + "\" has no valid location; kept as plain cells");
    return std::nullopt;
  }

  // These pointers lead into root's tree and are used only during this call, while root is alive.
  std::vector<const XmlElement*> pivot_fields;
  if (const XmlElement* list = root.child("pivotFields"))
    for (const XmlElement& field : list->children_named("pivotField")) pivot_fields.push_back(&field);
  const std::vector<std::int64_t> row_indexes = axis_indexes(root.child("rowFields"));
  const std::vector<std::int64_t> column_indexes = axis_indexes(root.child("colFields"));
  std::vector<const XmlElement*> page_fields;
  if (const XmlElement* list = root.child("pageFields"))
    for (const XmlElement& field : list->children_named("pageField")) page_fields.push_back(&field);

  // Layout and subtotals come from one field: the first on the rows, or the first on the columns
  // if the rows have none.
  const XmlElement* reference = nullptr;
  if (const auto first = first_field_index(row_indexes, column_indexes);
      first && static_cast<std::uint64_t>(*first) < pivot_fields.size())
    reference = pivot_fields[static_cast<std::size_t>(*first)];
  read_layout(root, reference, pivot);
  // The pairs cross: colGrandTotals sets grand_totals_rows and rowGrandTotals sets
  // grand_totals_cols.
  pivot.grand_totals_rows = root.attr_bool_or("colGrandTotals", true);
  pivot.grand_totals_cols = root.attr_bool_or("rowGrandTotals", true);
  pivot.show_headers = root.attr_bool_or("showHeaders", true);
  pivot.enable_show_details = root.attr_bool_or("enableDrill", true);
  const XmlElement* style = root.child("pivotTableStyleInfo");
  pivot.style = std::string(style ? style->attr("name").value_or("") : "");
  const XmlElement* filters = root.child("filters");
  // Calculated items and these filters only add a warning; they do not make the table inexact.
  if (root.child("calculatedItems") || (filters && filters->child("filter")))
    context.warnings.push("PivotTable \"" + pivot.name +
                          "\": calculated items and label/value filters are not supported");

  std::vector<model::PivotFilter> page_filters;
  for (const XmlElement* page : page_fields)
    if (auto filter = read_page_filter(context, cache, pivot_fields, *page))
      page_filters.push_back(std::move(*filter));
  std::vector<model::PivotFilter> axis_filters;
  // Rows are read before columns, so when both axes hide items of one column, the row field's
  // filter is the one kept.
  AxisRead rows = read_axis_fields(cache, pivot_fields, context, row_indexes, axis_filters);
  AxisRead columns = read_axis_fields(cache, pivot_fields, context, column_indexes, axis_filters);
  pivot.rows = std::move(rows.fields);
  pivot.columns = std::move(columns.fields);
  // A marker on the rows decides first, then one on the columns. The dataOnRows attribute counts
  // only when neither axis has one.
  pivot.values_on_rows = rows.marker ? true : columns.marker ? false : root.attr_bool_or("dataOnRows", false);
  if (pivot.values_on_rows) {
    std::optional<std::uint64_t> position = rows.marker;
    if (!position) position = root.attr_u32("dataPosition");
    // A position at or past the last field is not stored. With three row fields, marker 1 is kept
    // and marker 3 leaves values_position unset.
    if (position && *position < pivot.rows.size()) pivot.values_position = position;
  }
  pivot.filters = std::move(page_filters);
  pivot.filters.insert(pivot.filters.end(), std::make_move_iterator(axis_filters.begin()),
                       std::make_move_iterator(axis_filters.end()));

  if (const XmlElement* list = root.child("dataFields"))
    for (const XmlElement& data_field : list->children_named("dataField"))
      if (auto value = read_data_field(context, cache, data_field)) pivot.values.push_back(std::move(*value));
  pivot.calculated_fields = read_calculated_fields(cache);

  pivot.anchor = range->start;
  core::RangeRef last = *range;
  if (!page_fields.empty()) {
    // One row for each page field and one more. Two page fields make 3, so a start row of 5
    // becomes 2; a start row of 2 becomes 0 instead of wrapping below zero.
    const std::uint64_t above = page_fields.size() + 1;
    last.start.row = above >= last.start.row ? 0 : static_cast<std::uint32_t>(last.start.row - above);
  }
  pivot.last_range = last;
  pivot.report = read_report(context, root, pivot.name);
  // Tested last because the filters, the axes and the data fields can each set the flag. The name
  // and cell area are left in inexact_report for read_pivot_table_part to store with the kept
  // parts.
  if (context.pivot_inexact) {
    context.inexact_report = model::KeptPivotReport{pivot.name, last};
    context.warnings.push("PivotTable \"" + pivot.name +
                          "\" uses fields YXO Sheets cannot represent; its cells are kept as plain values and "
                          "its definition is saved as it was read");
    return std::nullopt;
  }
  return pivot;
}

// Reads each internal pivotTable relationship of one sheet. A failure to read relationships, XML
// or a cache ends the call with that error, while a part that is empty, of the wrong kind or
// without a cache is skipped and the others go on.
XlsxResult<std::vector<model::PivotTable>> read_pivot_table_part(WorkbookReadContext& context,
                                                                 PivotReadState& state,
                                                                 std::string_view sheet_part,
                                                                 std::string_view sheet_name) {
  auto sheet_rels = package::read_part_relationships(context.package, sheet_part);
  if (!sheet_rels.ok()) return std::move(sheet_rels).take_error();
  std::vector<model::PivotTable> pivots;
  for (const Relationship& rel : *sheet_rels) {
    if (rel.kind != "pivotTable" || rel.external) continue;
    auto read = read_xml_part(context, rel.target);
    if (!read.ok()) return std::move(read).take_error();
    if (!read->has_value()) continue;
    const XmlElement& root = **read;
    if (root.name != "pivotTableDefinition") {
      context.warnings.push(rel.target + " is not a PivotTable definition; skipped");
      continue;
    }
    auto table_rels = package::read_part_relationships(context.package, rel.target);
    if (!table_rels.ok()) return std::move(table_rels).take_error();
    std::optional<std::string> cache_part;
    for (const Relationship& cache_rel : *table_rels) {
      if (cache_rel.kind == "pivotCacheDefinition" && !cache_rel.external) {
        cache_part = cache_rel.target;
        break;
      }
    }
    if (!cache_part) {
      const auto cache_id = root.attr_u32("cacheId");
      // Without a cache relationship of its own, the table is matched by cacheId through the parts
      // listed in state. No cacheId gives the end iterator, the same as an unknown one.
      const auto known = cache_id ? state.cache_parts.find(*cache_id) : state.cache_parts.end();
      if (known != state.cache_parts.end()) cache_part = known->second;
    }
    if (!cache_part) {
      context.warnings.push("PivotTable in " + rel.target + " has no cache; kept as plain cells");
      continue;
    }
    // Keyed by part name, so tables that share a cache share one loaded copy and its cache_id.
    auto loaded = state.loaded.find(*cache_part);
    if (loaded == state.loaded.end()) {
      auto cache = read_pivot_cache_definition(context, *cache_part, sheet_name);
      if (!cache.ok()) return std::move(cache).take_error();
      // An id is taken only if a cache was read. An empty result is stored as well, so the next
      // table naming that part does not read it again.
      if (cache->has_value()) (*cache)->cache_id = take_id(state.next_cache_id);
      loaded = state.loaded.emplace(*cache_part, std::move(cache).value()).first;
    }
    if (!loaded->second) continue;
    if (auto pivot = read_pivot_table_definition(context, root, *loaded->second, state.next_table_id)) {
      // The id is used up only when the table is accepted, so a rejected table leaves no gap: the
      // next one is offered the same id.
      take_id(state.next_table_id);
      pivots.push_back(std::move(*pivot));
    } else if (context.pivot_inexact) {
      // Kept byte for byte with its cache, so that nothing is renumbered
      // around the fields the model leaves out.
      context.kept_pivots.push_back(
          {std::string(sheet_part), rel, *cache_part, context.inexact_report, loaded->second->cache_id});
    }
  }
  return pivots;
}

}  // namespace tabloom::io::xlsx
