// The PivotTable parts: each queued PivotTable resolved against its cache
// plan and written as a pivotTableDefinition (location, fields with their
// items, axis, page and data fields, style, and the stored report).
#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "io/xlsx/internal/pivot_names.h"
#include "io/xlsx/write/internal/pivot_parts.h"
#include "io/xlsx/write/internal/pivot_xml.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// Turns queued PivotTables into pivotTableDefinition parts. resolve_fields first maps the model's
// rows, columns, filters and values to cache field indexes, dropping what the plan does not know,
// and DefinitionWriter then emits the elements from that result in schema order. Two numberings
// meet here: an item's index in the cache field and its position in the listed order, and they
// must not be mixed. The number-format codes have to be collected while the parts are still
// queued, because writing the pending tables empties the queue.
constexpr std::string_view kPivotTableContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml";
// Ranking travels in this extension rather than in the showDataAs attribute. It is finished markup
// with its own namespace declaration, so it is appended without escaping.
constexpr std::string_view kRankExtension =
    "<extLst><ext uri=\"{E15A36E0-9728-4e99-A89B-3F7291B0FE68}\" "
    "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
    "<x14:dataField pivotShowAs=\"rankDescending\"/></ext></extLst>";

// The PivotTable's fields as cache field indexes.
struct ResolvedFields {
  std::vector<std::size_t> rows;
  std::vector<std::size_t> columns;
  // Filters on fields that lie on neither axis, one entry per cache field. The pointers here and
  // below lead into the PivotTable, which must outlive this struct.
  std::vector<std::pair<std::size_t, const model::PivotFilter*>> pages;
  // Covers filters on axis fields as well as page fields, so item hiding is looked up here for
  // both.
  std::vector<std::pair<std::size_t, const model::PivotFilter*>> label_filters;
  std::vector<std::pair<std::size_t, const model::PivotValue*>> data_fields;

  bool is_page(std::size_t index) const {
    return std::any_of(pages.begin(), pages.end(), [&](const auto& page) { return page.first == index; });
  }
  // Returns null for a field without a filter.
  const model::PivotFilter* label_filter(std::size_t index) const {
    for (const auto& [at, filter] : label_filters)
      if (at == index) return filter;
    return nullptr;
  }
  bool is_data_field(std::size_t index) const {
    return std::any_of(data_fields.begin(), data_fields.end(),
                       [&](const auto& d) { return d.first == index; });
  }
};

bool contains(const std::vector<std::size_t>& list, std::size_t index) {
  return std::find(list.begin(), list.end(), index) != list.end();
}

// Only fields read from the source can match, so a calculated or derived field of the same name is
// passed over. The first match wins.
std::optional<std::size_t> source_field_named(const PivotCachePlan& plan, std::string_view name) {
  for (std::size_t i = 0; i < plan.fields.size(); ++i)
    if (plan.fields[i].source_column && same_field_name(plan.fields[i].name, name)) return i;
  return std::nullopt;
}

std::optional<std::size_t> calculated_field_named(const PivotCachePlan& plan, std::string_view name) {
  for (std::size_t i = 0; i < plan.fields.size(); ++i)
    if (plan.fields[i].formula && same_field_name(plan.fields[i].name, name)) return i;
  return std::nullopt;
}

ResolvedFields resolve_fields(const model::PivotTable& pivot, const PivotCachePlan& plan) {
  ResolvedFields out;
  const std::size_t row_count = pivot.rows.size();
  // axis_field_map lists the row fields first and then the column fields, with an empty entry
  // where the cache has no such field. With two rows and one column, the map {3, none, 0} gives
  // rows {3} and columns {0}.
  for (std::size_t p = 0; p < plan.axis_field_map.size(); ++p) {
    if (!plan.axis_field_map[p]) continue;
    (p < row_count ? out.rows : out.columns).push_back(*plan.axis_field_map[p]);
  }
  for (const model::PivotFilter& filter : pivot.filters) {
    // A filter whose field is on an axis restricts that field's items; only a field found on
    // neither axis becomes a page field.
    std::optional<std::size_t> axis_position;
    for (std::size_t p = 0; p < row_count + pivot.columns.size() && !axis_position; ++p) {
      const model::PivotField& field = p < row_count ? pivot.rows[p] : pivot.columns[p - row_count];
      if (same_field_name(field.source_col, filter.source_col)) axis_position = p;
    }
    if (axis_position) {
      // The field is on an axis but not in the cache, so the filter is dropped instead of being
      // turned into a page field.
      if (*axis_position >= plan.axis_field_map.size() || !plan.axis_field_map[*axis_position]) continue;
      const std::size_t index = *plan.axis_field_map[*axis_position];
      auto existing = std::find_if(out.label_filters.begin(), out.label_filters.end(),
                                   [&](const auto& entry) { return entry.first == index; });
      // For an axis field the last filter wins, whereas a repeated page filter is ignored and the
      // first one stays.
      if (existing != out.label_filters.end())
        existing->second = &filter;
      else
        out.label_filters.emplace_back(index, &filter);
      continue;
    }
    const auto index = source_field_named(plan, filter.source_col);
    if (!index || out.is_page(*index)) continue;
    out.pages.emplace_back(*index, &filter);
    out.label_filters.emplace_back(*index, &filter);
  }
  for (const model::PivotValue& value : pivot.values) {
    // A source field takes precedence over a calculated field of the same name. A value that
    // matches neither is dropped, so data_fields may be shorter than pivot.values.
    auto index = source_field_named(plan, value.source_col);
    if (!index) index = calculated_field_named(plan, value.source_col);
    if (index) out.data_fields.emplace_back(*index, &value);
  }
  return out;
}

using pivot_xml::push_attr;
constexpr auto push_number = pivot_xml::push_count;

bool has_visible_text(std::string_view text) { return !core::trim_white_space(text).empty(); }

// The item listed at position `p` of a field's items.
std::size_t listed_item(const CacheField& field, std::size_t p) {
  // Positions beyond item_order stand for themselves, so an empty order leaves the items as they
  // are. With {2, 0, 1}, position 0 lists item 2.
  return p < field.item_order.size() ? field.item_order[p] : p;
}

class DefinitionWriter {
 public:
  // Keeps references to all three arguments, so they must live until write returns.
  DefinitionWriter(const model::PivotTable& pivot, const PivotCachePlan& plan,
                   const NumberFormatIdLookup& number_format_id)
      : pivot_(pivot),
        plan_(plan),
        number_format_id_(number_format_id),
        fields_(resolve_fields(pivot, plan)) {
    // The extra field that lays out several values exists only when at least two of them were
    // resolved; with one value neither marker is set.
    const bool several = fields_.data_fields.size() > 1;
    if (several && pivot.values_on_rows) {
      const std::size_t p =
          std::min<std::uint64_t>(pivot.values_position.value_or(pivot.rows.size()), pivot.rows.size());
      // values_position counts the model's rows, but rows missing from the cache are absent from
      // fields_.rows, so only mapped rows before it count. For rows A, B, C with B unmapped and
      // position 2, present is 1 and the marker falls between A and C.
      std::size_t present = 0;
      for (std::size_t k = 0; k < p && k < plan.axis_field_map.size(); ++k)
        if (plan.axis_field_map[k]) ++present;
      row_marker_ = present;
    }
    // On the column axis the values field comes after every column field.
    if (several && !pivot.values_on_rows) column_marker_ = fields_.columns.size();
  }

  // The calls follow the schema's order of children, with the extension list last. Moving one
  // makes the part invalid.
  std::string write(std::size_t pivot_index, std::uint32_t cache_id) {
    out_ = pivot_xml::kDeclaration;
    write_root(pivot_index, cache_id);
    write_location();
    write_pivot_fields();
    write_axis_fields(out_, "rowFields", fields_.rows, row_marker_);
    write_axis_fields(out_, "colFields", fields_.columns, column_marker_);
    write_page_fields();
    write_data_fields();
    write_style();
    write_report();
    out_ += "</pivotTableDefinition>";
    // out_ is a member, so without the move the whole text would be copied. The assignment at the
    // top of write starts it afresh.
    return std::move(out_);
  }

  // The marker is the position at which the values field, written as index -2, enters the list.
  // Indexes {4, 1} with marker 1 give 4, -2, 1; with marker 2 they give 4, 1, -2. The count
  // includes it, and an axis with neither fields nor marker writes nothing.
  static void write_axis_fields(std::string& out, std::string_view element,
                                const std::vector<std::size_t>& indexes, std::optional<std::size_t> marker) {
    const std::size_t count = indexes.size() + (marker ? 1 : 0);
    if (count == 0) return;
    out += '<';
    out += element;
    push_number(out, "count", count);
    out += '>';
    for (std::size_t k = 0; k < indexes.size(); ++k) {
      // An empty optional never equals k, so no marker is written when none is set.
      if (marker == k) out += "<field x=\"-2\"/>";
      out += "<field";
      push_number(out, "x", indexes[k]);
      out += "/>";
    }
    if (marker && *marker >= indexes.size()) out += "<field x=\"-2\"/>";
    out += "</";
    out += element;
    out += '>';
  }

 private:
  void write_root(std::size_t pivot_index, std::uint32_t cache_id) {
    out_ += "<pivotTableDefinition xmlns=\"";
    out_ += pivot_xml::kMainNs;
    out_ += '"';
    // A name that is empty or only white space is replaced by one built from the table's position:
    // index 0 gives PivotTable1.
    const std::string name =
        has_visible_text(pivot_.name) ? pivot_.name : "PivotTable" + std::to_string(pivot_index + 1);
    push_attr(out_, "name", name);
    push_number(out_, "cacheId", cache_id);
    out_ +=
        " applyNumberFormats=\"0\" applyBorderFormats=\"0\" applyFontFormats=\"0\" applyPatternFormats=\"0\""
        " applyAlignmentFormats=\"0\" applyWidthHeightFormats=\"1\" dataCaption=\"Values\" "
        "updatedVersion=\"6\""
        " minRefreshableVersion=\"3\" useAutoFormatting=\"1\" itemPrintTitles=\"1\" createdVersion=\"6\""
        " indent=\"0\"";
    // In the format compact is on and outline off by default, so each layout states only where it
    // departs from that. write_pivot_field repeats the choice for each field, and the two must
    // agree.
    switch (pivot_.layout) {
      case model::PivotLayout::Compact:
        out_ += " outline=\"1\" outlineData=\"1\"";
        break;
      case model::PivotLayout::Outline:
        out_ += " compact=\"0\" compactData=\"0\" outline=\"1\" outlineData=\"1\"";
        break;
      case model::PivotLayout::Tabular:
        out_ += " compact=\"0\" compactData=\"0\"";
        break;
    }
    if (pivot_.values_on_rows) out_ += " dataOnRows=\"1\"";
    if (!pivot_.show_headers) out_ += " showHeaders=\"0\"";
    if (!pivot_.enable_show_details) out_ += " enableDrill=\"0\"";
    if (!pivot_.grand_totals_cols) out_ += " rowGrandTotals=\"0\"";
    if (!pivot_.grand_totals_rows) out_ += " colGrandTotals=\"0\"";
    out_ += " multipleFieldFilters=\"0\">";
  }

  void write_location() {
    // An anchor off the sheet is clamped, so that the location always reads back.
    const core::CellRef anchor{std::min(pivot_.anchor.row, core::kLastRow),
                               std::min(pivot_.anchor.col, core::kLastCol)};
    core::CellRef end = anchor;
    // The last known range can only extend the end, never move it above or left of the anchor.
    // Without one the location is the anchor cell alone.
    if (pivot_.last_range) {
      end.row = std::max(end.row, pivot_.last_range->end.row);
      end.col = std::max(end.col, pivot_.last_range->end.col);
    }
    out_ += "<location ref=\"";
    // The end is clamped like the anchor, so it stays on the sheet and cannot fall before the
    // anchor.
    end = core::CellRef{std::min(end.row, core::kLastRow), std::min(end.col, core::kLastCol)};
    out_ += core::RangeRef{anchor, end}.to_a1();
    out_ += "\" firstHeaderRow=\"1\"";
    // Counted from the top of the location. Two column fields with a values field give 2 + 1 + 1 =
    // 4; without column fields it stays 1, even if several values lie side by side.
    std::size_t first_data_row = 1;
    if (!fields_.columns.empty()) first_data_row = fields_.columns.size() + 1 + (column_marker_ ? 1 : 0);
    push_number(out_, "firstDataRow", first_data_row);
    const std::size_t r = fields_.rows.size() + (row_marker_ ? 1 : 0);
    // The compact layout puts all row fields in one column, while the others use one column each.
    // Three row fields in tabular layout give 3, and a table with only column fields gives at
    // least 1. With neither rows nor columns it is 0.
    std::size_t first_data_col = 0;
    if (r != 0 || !fields_.columns.empty())
      first_data_col = pivot_.layout == model::PivotLayout::Compact ? 1 : std::max<std::size_t>(r, 1);
    push_number(out_, "firstDataCol", first_data_col);
    // Page fields are stacked in a single column, one row each.
    if (!fields_.pages.empty()) {
      push_number(out_, "rowPageCount", fields_.pages.size());
      out_ += " colPageCount=\"1\"";
    }
    out_ += "/>";
  }

  // The row or column field that shows cache field i: the first axis position mapped to it.
  const model::PivotField* mapped_axis_field(std::size_t index) const {
    for (std::size_t p = 0; p < plan_.axis_field_map.size(); ++p) {
      // An unmapped position holds an empty optional and so never equals the index.
      if (plan_.axis_field_map[p] != index) continue;
      if (p < pivot_.rows.size()) return &pivot_.rows[p];
      // The subtraction cannot wrap, because positions below rows.size() have already returned.
      if (p - pivot_.rows.size() < pivot_.columns.size()) return &pivot_.columns[p - pivot_.rows.size()];
      return nullptr;
    }
    return nullptr;
  }

  // The flags are indexed by item, in step with labels, not by listed position. With labels East,
  // North, West and a selection of East and West, only North is hidden.
  std::vector<bool> hidden_flags(std::size_t index, const std::vector<std::string>& labels) const {
    std::vector<bool> hidden(labels.size(), false);
    const model::PivotFilter* filter = fields_.label_filter(index);
    if (filter == nullptr || !filter->selected) return hidden;
    const std::vector<std::string>& selected = *filter->selected;
    // A page field with a single choice hides nothing; write_page_fields names the chosen item
    // instead.
    if (fields_.is_page(index) && selected.size() == 1) return hidden;
    bool all = true;
    for (std::size_t k = 0; k < labels.size(); ++k) {
      hidden[k] = std::none_of(selected.begin(), selected.end(),
                               [&](const std::string& s) { return same_field_name(s, labels[k]); });
      all = all && hidden[k];
    }
    // When the selection matches no label, every item would be hidden. The field then shows all of
    // them, so it is never left without a visible item.
    if (all) std::fill(hidden.begin(), hidden.end(), false);
    return hidden;
  }

  void write_pivot_fields() {
    push_tag_with_count("pivotFields", plan_.fields.size());
    // One element per cache field, used or not, in plan order: its position is the index that the
    // axis, page and data fields refer to.
    for (std::size_t i = 0; i < plan_.fields.size(); ++i) write_pivot_field(i);
    out_ += "</pivotFields>";
  }

  void push_tag_with_count(std::string_view element, std::size_t count) {
    out_ += '<';
    out_ += element;
    push_number(out_, "count", count);
    out_ += '>';
  }

  // The items in the order the field lists them: a field without a sort
  // that keeps an order of its own lists the items it names that way first.
  static std::vector<std::size_t> listed_items(const CacheField& field, const std::vector<std::string>& labels,
                                               const model::PivotField* axis_field) {
    std::vector<std::size_t> out;
    std::vector<bool> listed(labels.size(), false);
    if (axis_field && axis_field->sort == model::PivotSort::None && !axis_field->item_order.empty()) {
      // As the report orders them: labels compared in ASCII lower case.
      std::unordered_map<std::string, std::size_t> by_label;
      // Walks backwards so that, of labels equal in lower case, the one listed first is stored
      // last and wins.
      for (std::size_t p = labels.size(); p-- > 0;) {
        const std::size_t k = listed_item(field, p);
        if (k < labels.size()) by_label[core::to_ascii_lower(labels[k])] = k;
      }
      for (const std::string& label : axis_field->item_order) {
        const auto found = by_label.find(core::to_ascii_lower(label));
        // Names that match no item, or that repeat one already placed, are skipped.
        if (found == by_label.end() || listed[found->second]) continue;
        listed[found->second] = true;
        out.push_back(found->second);
      }
    }
    // The remaining items follow in the field's own order. Labels Jan, Feb, Mar with an axis order
    // of mar, Jan give 2, 0 and then 1.
    for (std::size_t p = 0; p < labels.size(); ++p) {
      const std::size_t k = listed_item(field, p);
      if (k < labels.size() && !listed[k]) out.push_back(k);
    }
    return out;
  }

  void write_pivot_field(std::size_t i) {
    const CacheField& field = plan_.fields[i];
    const std::vector<std::string> labels = plan_field_item_labels(field);
    const std::vector<bool> hidden = hidden_flags(i, labels);
    const model::PivotField* axis_field = mapped_axis_field(i);
    std::string_view axis;
    // A field has a single axis attribute, so rows take precedence over columns and columns over
    // pages. Being a data field is separate and can be combined with any of them.
    if (contains(fields_.rows, i))
      axis = "axisRow";
    else if (contains(fields_.columns, i))
      axis = "axisCol";
    else if (fields_.is_page(i))
      axis = "axisPage";
    out_ += "<pivotField";
    if (!axis.empty()) push_attr(out_, "axis", axis);
    if (fields_.is_data_field(i)) out_ += " dataField=\"1\"";
    // A calculated field can serve only as a value, so dragging it to the three other areas is
    // turned off.
    if (field.formula) out_ += " dragToRow=\"0\" dragToCol=\"0\" dragToPage=\"0\"";
    if (pivot_.layout == model::PivotLayout::Outline) out_ += " compact=\"0\"";
    if (pivot_.layout == model::PivotLayout::Tabular) out_ += " compact=\"0\" outline=\"0\"";
    if (field.group) out_ += " numFmtId=\"14\"";
    const bool any_hidden = std::find(hidden.begin(), hidden.end(), true) != hidden.end();
    // hidden_flags clears everything for a single choice, so this appears only when a page field
    // really hides items through a wider selection.
    if (fields_.is_page(i) && any_hidden) out_ += " multipleItemSelectionAllowed=\"1\"";
    out_ += " showAll=\"0\"";
    if (axis_field && axis_field->sort == model::PivotSort::Asc) out_ += " sortType=\"ascending\"";
    if (axis_field && axis_field->sort == model::PivotSort::Desc) out_ += " sortType=\"descending\"";
    // Said outright: a reader takes a field listed in ascending order with no
    // sort given as sorted so.
    if (axis_field && axis_field->sort == model::PivotSort::None) out_ += " sortType=\"manual\"";
    if (!pivot_.subtotals) out_ += " defaultSubtotal=\"0\"";
    if (!pivot_.subtotals_top) out_ += " subtotalTop=\"0\"";
    // A field on no axis lists no items, so its element closes here.
    if (axis.empty()) {
      out_ += "/>";
      return;
    }
    out_ += '>';
    // The count must match the items written below: one for each label plus the closing subtotal
    // item if there is one, so three labels with subtotals give 4.
    push_tag_with_count("items", labels.size() + (pivot_.subtotals ? 1 : 0));
    for (const std::size_t k : listed_items(field, labels, axis_field)) {
      out_ += "<item";
      // x is the item's index in the cache field, whereas the order of these elements gives its
      // listed position. Both hidden and labels are read by that index.
      push_number(out_, "x", k);
      if (hidden[k]) out_ += " h=\"1\"";
      // Collapsed items are kept by label, so they are matched by name and marked as not showing
      // their details.
      if (axis_field && std::any_of(axis_field->collapsed_items.begin(), axis_field->collapsed_items.end(),
                                    [&](const std::string& c) { return same_field_name(c, labels[k]); }))
        out_ += " sd=\"0\"";
      out_ += "/>";
    }
    if (pivot_.subtotals) out_ += "<item t=\"default\"/>";
    out_ += "</items></pivotField>";
  }

  void write_page_fields() {
    if (fields_.pages.empty()) return;
    push_tag_with_count("pageFields", fields_.pages.size());
    for (const auto& [index, filter] : fields_.pages) {
      out_ += "<pageField";
      push_number(out_, "fld", index);
      // Only a single choice can be named here; a wider selection is carried by the hidden items
      // of the pivot field.
      if (filter->selected && filter->selected->size() == 1) {
        // The position in the field's items list, which need not be the item's index.
        const CacheField& field = plan_.fields[index];
        const std::vector<std::string> labels = plan_field_item_labels(field);
        for (std::size_t p = 0; p < labels.size(); ++p) {
          // The position must agree with the order in which write_pivot_field lists the items.
          // With item_order {2, 0, 1}, choosing item 0 writes item="1". If no label matches, the
          // attribute is left out and no item is singled out.
          if (same_field_name(labels[listed_item(field, p)], filter->selected->front())) {
            push_number(out_, "item", p);
            break;
          }
        }
      }
      out_ += " hier=\"-1\"/>";
    }
    out_ += "</pageFields>";
  }

  void write_data_fields() {
    if (fields_.data_fields.empty()) return;
    push_tag_with_count("dataFields", fields_.data_fields.size());
    std::vector<std::string> captions;
    // The field that running totals and ranks work along: the first row field, else the first
    // column field, else index 0.
    std::size_t base = 0;
    if (!fields_.rows.empty())
      base = fields_.rows.front();
    else if (!fields_.columns.empty())
      base = fields_.columns.front();
    for (const auto& [index, value] : fields_.data_fields) {
      // A blank name is replaced by the function's caption, " of " and the cache field's name.
      const std::string stem = has_visible_text(value->name) ? value->name
                                                             : std::string(pivot_func_caption(value->func)) +
                                                                   " of " + plan_.fields[index].name;
      std::string caption = stem;
      const auto taken = [&](const std::string& c) {
        return std::any_of(captions.begin(), captions.end(),
                           [&](const std::string& w) { return same_field_name(w, c); });
      };
      // Captions must differ from one another, so a number is added to the stem until none
      // matches: three values named Sales become Sales, Sales2 and Sales3.
      for (std::uint64_t n = 2; taken(caption); ++n) caption = stem + std::to_string(n);
      captions.push_back(caption);
      out_ += "<dataField";
      push_attr(out_, "name", caption);
      push_number(out_, "fld", index);
      // Sum is the format's default and is not written.
      if (value->func != model::PivotFunc::Sum) push_attr(out_, "subtotal", model::ooxml_name(value->func));
      switch (value->show_as) {
        case model::PivotShowAs::Normal:
          out_ += " baseField=\"0\" baseItem=\"0\"";
          break;
        case model::PivotShowAs::PercentOfGrandTotal:
        case model::PivotShowAs::PercentOfColumnTotal:
        case model::PivotShowAs::PercentOfRowTotal:
          push_attr(out_, "showDataAs", model::ooxml_name(value->show_as));
          out_ += " baseField=\"0\" baseItem=\"0\"";
          break;
        case model::PivotShowAs::RunningTotal:
          push_attr(out_, "showDataAs", model::ooxml_name(value->show_as));
          push_number(out_, "baseField", base);
          out_ += " baseItem=\"0\"";
          break;
        // No showDataAs is written for a rank; the extension appended below carries it, which is
        // why this element needs a closing tag of its own.
        case model::PivotShowAs::Rank:
          push_number(out_, "baseField", base);
          out_ += " baseItem=\"0\"";
          break;
      }
      if (value->number_format) {
        // A code the lookup has no id for is written without a number format rather than failing
        // the save.
        if (const auto id = number_format_id_(*value->number_format)) push_number(out_, "numFmtId", *id);
      }
      if (value->show_as == model::PivotShowAs::Rank) {
        out_ += '>';
        out_ += kRankExtension;
        out_ += "</dataField>";
      } else {
        out_ += "/>";
      }
    }
    out_ += "</dataFields>";
  }

  void write_style() {
    out_ += "<pivotTableStyleInfo";
    // Without a style name the element is still written, so the header and stripe settings are
    // always stated.
    if (!pivot_.style.empty()) push_attr(out_, "name", pivot_.style);
    out_ +=
        " showRowHeaders=\"1\" showColHeaders=\"1\" showRowStripes=\"0\" showColStripes=\"0\""
        " showLastColumn=\"1\"/>";
  }

  // The stored report goes into an extension of its own, whose identifier doubles as the XML
  // namespace. A report that yields no text writes nothing, and the rest of the definition is
  // unaffected.
  void write_report() {
    if (!pivot_.report) return;
    const std::optional<std::string> text = pivot_.report->to_ooxml_text();
    if (!text) return;
    out_ += "<extLst><ext uri=\"";
    out_ += model::kPivotReportExtUri;
    out_ += "\"><yxo:pivotReport xmlns:yxo=\"";
    out_ += model::kPivotReportExtUri;
    out_ += "\">";
    package::push_xml_escaped_text(out_, *text);
    out_ += "</yxo:pivotReport></ext></extLst>";
  }

  const model::PivotTable& pivot_;
  const PivotCachePlan& plan_;
  const NumberFormatIdLookup& number_format_id_;
  ResolvedFields fields_;
  // Position within fields_.rows before which the values field goes; a value equal to the size
  // means last. At most one of the two markers is set.
  std::optional<std::size_t> row_marker_;
  std::optional<std::size_t> column_marker_;
  std::string out_;
};

// Queued parts refer to tables by index, so this returns null when the sheet or table is not
// there, and callers skip the part.
const model::PivotTable* queued_pivot(const model::Workbook& workbook, const PendingPivotTablePart& part) {
  const model::Sheet* sheet = workbook.sheet(part.sheet_index);
  if (sheet == nullptr || part.pivot_index >= sheet->pivots.size()) return nullptr;
  return &sheet->pivots[part.pivot_index];
}

}  // namespace

std::string write_pivot_table_definition(const model::PivotTable& pivot, std::size_t pivot_index,
                                         std::uint32_t cache_id, const PivotCachePlan& plan,
                                         const NumberFormatIdLookup& number_format_id) {
  return DefinitionWriter(pivot, plan, number_format_id).write(pivot_index, cache_id);
}

// Resolves each table again so that only values that will be written contribute a code. Codes come
// out in first-seen order without repeats. Call it before write_pending_pivot_tables, since an
// empty queue gives no codes.
std::vector<std::string> pivot_number_format_codes(const PivotPartsState& state,
                                                   const model::Workbook& workbook) {
  std::vector<std::string> codes;
  for (const PendingPivotTablePart& part : state.pending) {
    const model::PivotTable* pivot = queued_pivot(workbook, part);
    if (pivot == nullptr) continue;
    for (const auto& [index, value] : resolve_fields(*pivot, part.plan).data_fields) {
      if (value->number_format && std::find(codes.begin(), codes.end(), *value->number_format) == codes.end())
        codes.push_back(*value->number_format);
    }
  }
  return codes;
}

// number_format_id must already know the collected codes, because an unknown one loses its format
// silently.
void write_pending_pivot_tables(PivotPartsState& state, const model::Workbook& workbook,
                                PackageWriter& package, const NumberFormatIdLookup& number_format_id) {
  for (const PendingPivotTablePart& part : state.pending) {
    const model::PivotTable* pivot = queued_pivot(workbook, part);
    if (pivot == nullptr) continue;
    package.add_part(
        part.part_name,
        write_pivot_table_definition(*pivot, part.pivot_index, part.cache_id, part.plan, number_format_id),
        kPivotTableContentType);
  }
  // The queue is emptied so that a second call adds no part twice.
  state.pending.clear();
  state.first_tables.clear();
}

}  // namespace tabloom::io::xlsx
