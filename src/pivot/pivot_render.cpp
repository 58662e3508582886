// PivotTable rendering: the order of the steps, the grid geometry of page
// filters, headers, labels and values, the chart lists and the stored report.
#include "pivot/pivot_render.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "core/unicode.h"
#include "model/pivot_table.h"
#include "pivot/internal/pivot_axes.h"
#include "pivot/internal/pivot_values.h"
#include "pivot/pivot_calc.h"
#include "pivot/pivot_source.h"

namespace tabloom::pivot {

using core::Value;
using model::PivotLayout;

namespace {

// Turns a PivotTable definition into a finished grid of values in memory, without touching the
// workbook. render_pivot resolves fields, runs one pass over the source records to fill the cell
// table and the item registries, and builds the row entries and column slots. GridWriter then adds
// rows from top to bottom: page filters, headers, body. The helpers share a Layout, in which paths
// are lists of item indexes into the registries. The stored report is gathered while the body is
// written and is finished last, because it needs the final size of the grid.
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();

// Adds without wrapping: a sum past the 64-bit maximum stays at the maximum, so a later comparison
// with a limit still fails as it must.
void add_sat(std::uint64_t& total, std::uint64_t amount) {
  total = amount > kU64Max - total ? kU64Max : total + amount;
}

core::Error too_large() { return core::make_error(std::string(kPivotTooLarge)); }

// The grid being laid out, with its size checks.
class GridWriter {
 public:
  explicit GridWriter(RenderedPivot& out) : out_(out) {}

  // Appends an empty row and returns its index. The limits on rows and cells are tested before
  // anything grows, so a report that is too large ends with an error and not with a huge
  // allocation. Rows take their length from out_.width, which must be final before the first call.
  core::Result<std::uint32_t> add_row(PivotRowInfo kind) {
    const std::uint64_t rows_after = out_.grid.size() + 1;
    if (out_.grid.size() >= kMaxPivotGridRows ||
        rows_after * std::max<std::uint64_t>(out_.width, 1) > kMaxPivotGridCells) {
      return too_large();
    }
    out_.grid.emplace_back(out_.width);
    // Grows in step with the grid, so row_kinds[r] describes grid[r].
    out_.row_kinds.push_back(kind);
    return static_cast<std::uint32_t>(out_.grid.size() - 1);
  }

  // Positions outside the grid are dropped silently, so callers need no bounds checks of their
  // own. Writing the same cell again replaces value, kind, indent and format together.
  void set(std::uint32_t row, std::uint64_t column, Value value, PivotCellKind kind, std::uint8_t indent = 0,
           const std::optional<std::string>& format = std::nullopt) {
    if (row >= out_.grid.size() || column >= out_.width) return;
    PivotCell& cell = out_.grid[row][column];
    cell.value = std::move(value);
    cell.kind = kind;
    cell.indent = indent;
    cell.format = format ? format_id(*format) : 0;
  }

  void set_text(std::uint32_t row, std::uint64_t column, std::string text, PivotCellKind kind) {
    set(row, column, Value::text_from_string(std::move(text)), kind);
  }

 private:
  // Ids start at 1 because 0 means no format. The first code gets id 1 and sits at
  // number_formats[0]; RenderedPivot::number_format takes the 1 off again.
  std::uint32_t format_id(const std::string& code) {
    auto [it, added] = ids_.try_emplace(code, static_cast<std::uint32_t>(out_.number_formats.size() + 1));
    if (added) out_.number_formats.push_back(code);
    return it->second;
  }

  RenderedPivot& out_;
  std::unordered_map<std::string, std::uint32_t> ids_;
};

// Compares the first level + 1 entries. For {2, 5} and {2, 7} it is true at level 0 and false at
// level 1; a path too short for the level gives false.
bool same_prefix(const ItemPath& a, const ItemPath& b, std::size_t level) {
  if (a.size() <= level || b.size() <= level) return false;
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(level) + 1, b.begin());
}

// Everything one rendering needs after the source pass.
struct Layout {
  // The three references must outlive the layout; render_pivot keeps their targets alive for its
  // whole run.
  const model::Workbook& workbook;
  const model::PivotTable& pivot;
  const PivotSource& source;
  std::vector<AxisField> rows{};
  std::vector<AxisField> columns{};
  ResolvedValueFields values{};
  std::vector<AxisFilter> shown_filters{};
  // True when two or more value fields are listed down the rows, where their captions take up a
  // label level of their own.
  bool values_field = false;
  std::size_t values_position = 0;
  std::size_t row_levels = 0;
  std::uint32_t label_columns = 0;
  SourcePass pass{};
  std::vector<AxisEntry> row_entries{};
  std::vector<ColumnEntry> column_entries{};
  // One slot per column of figures: slot i is written to grid column label_columns + i.
  std::vector<ColumnSlot> slots{};
  std::vector<std::optional<std::string>> value_formats{};

  std::size_t value_count() const { return values.fields.size(); }
  const std::string& caption(std::size_t k) const { return values.fields[k].value.name; }
  // `item` is an entry of a column path, which is an index into the registry of that level.
  const PivotItem& column_item(std::size_t level, std::uint32_t item) const {
    return pass.column_registries[level].items()[item];
  }
};

void write_row_field_headers(const Layout& l, GridWriter& grid, std::uint32_t row) {
  if (l.row_levels == 0 || !l.pivot.show_headers) return;
  // The compact layout puts all row fields into one column, so one heading stands for them all.
  if (l.pivot.layout == PivotLayout::Compact) {
    grid.set_text(row, 0, "Row Labels", PivotCellKind::Header);
    return;
  }
  std::vector<std::string> names;
  for (const AxisField& f : l.rows) names.push_back(f.field.source_col);
  if (l.values_field) {
    // "Values" takes its place among the field names: with Region and Product at position 1 the
    // headings read Region, Values, Product.
    names.insert(names.begin() + static_cast<std::ptrdiff_t>(std::min(l.values_position, names.size())),
                 "Values");
  }
  for (std::size_t i = 0; i < names.size(); ++i) grid.set_text(row, i, names[i], PivotCellKind::Header);
}

core::Status write_headers(const Layout& l, GridWriter& grid) {
  const std::size_t nvalues = l.value_count();
  // Without column fields, one header row carries both the row field names and the value captions.
  if (l.columns.empty()) {
    YXO_ASSIGN_OR_RETURN(const std::uint32_t row, grid.add_row(PivotRowInfo{PivotRowKind::Header, false}));
    write_row_field_headers(l, grid, row);
    for (std::size_t i = 0; i < l.slots.size(); ++i) {
      const ColumnSlot& slot = l.slots[i];
      if (slot.value_field) {
        grid.set_text(row, l.label_columns + i, l.caption(*slot.value_field), PivotCellKind::Header);
      } else if (l.values_field) {
        grid.set_text(row, l.label_columns + i, "Total", PivotCellKind::Header);
      }
    }
    return core::ok_status();
  }

  YXO_ASSIGN_OR_RETURN(const std::uint32_t caption_row,
                       grid.add_row(PivotRowInfo{PivotRowKind::Header, false}));
  // A single value field has no caption row of its own, so its caption goes into the top left
  // corner.
  if (l.label_columns > 0 && nvalues == 1) grid.set_text(caption_row, 0, l.caption(0), PivotCellKind::Header);
  if (l.pivot.show_headers) {
    grid.set_text(caption_row, l.label_columns,
                  l.pivot.layout == PivotLayout::Compact ? std::string("Column Labels")
                                                         : l.columns.front().field.source_col,
                  PivotCellKind::Header);
  }
  // Two or more value fields side by side need one more header row for their captions. With two
  // column fields and two value fields, h is 3, which makes 4 header rows with the one above.
  const bool caption_level = nvalues >= 2 && !l.values_field;
  const std::size_t h = l.columns.size() + (caption_level ? 1 : 0);
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  for (std::size_t i = 0; i < h; ++i) {
    YXO_ASSIGN_OR_RETURN(last, grid.add_row(PivotRowInfo{PivotRowKind::Header, false}));
    // There is at least one column field here, so the loop runs and sets both `first` and `last`.
    if (i == 0) first = last;
  }
  for (std::size_t i = 0; i < l.slots.size(); ++i) {
    const ColumnSlot& slot = l.slots[i];
    const ColumnEntry& entry = l.column_entries[slot.entry];
    const std::uint64_t column = l.label_columns + i;
    const bool with_caption = slot.value_field && nvalues >= 2;
    switch (entry.kind) {
      case ColumnEntryKind::Item: {
        // An item is named only where its path starts to differ from the column to the left. After
        // {0, 0}, the path {0, 1} skips level 0 and writes level 1. The second value field of the
        // same item skips every level and writes just its caption.
        const ColumnEntry* previous = i > 0 ? &l.column_entries[l.slots[i - 1].entry] : nullptr;
        for (std::size_t level = 0; level < entry.path.size(); ++level) {
          if (previous != nullptr && previous->kind != ColumnEntryKind::GrandTotal &&
              same_prefix(previous->path, entry.path, level)) {
            continue;
          }
          const PivotItem& item = l.column_item(level, entry.path[level]);
          // Only plain numbers take the field's number format; date groups and texts are written
          // without one.
          std::optional<std::string> format;
          if (item.plain_number) format = l.columns[level].number_format;
          grid.set(first + static_cast<std::uint32_t>(level), column, item.value, PivotCellKind::ColumnLabel,
                   0, format);
        }
        if (with_caption) {
          grid.set_text(first + static_cast<std::uint32_t>(l.columns.size()), column,
                        l.caption(*slot.value_field), PivotCellKind::ColumnLabel);
        }
        break;
      }
      case ColumnEntryKind::Subtotal: {
        // An empty path would make the size - 1 below wrap around.
        if (entry.path.empty()) break;
        // The subtotal is labelled in the header row of the item it sums: a path of length 1 goes
        // to the first level. The label reads "East Total", or "East Sum of Sales" when there are
        // several value fields.
        const std::size_t level = entry.path.size() - 1;
        const std::string& label = l.column_item(level, entry.path.back()).label;
        grid.set_text(first + static_cast<std::uint32_t>(level), column,
                      with_caption ? label + " " + l.caption(*slot.value_field) : label + " Total",
                      PivotCellKind::ColumnLabel);
        break;
      }
      case ColumnEntryKind::GrandTotal:
        grid.set_text(first, column, with_caption ? "Total " + l.caption(*slot.value_field) : "Grand Total",
                      PivotCellKind::ColumnLabel);
        break;
    }
  }
  // The row field names go into the lowest header row, directly above the labels they describe.
  write_row_field_headers(l, grid, last);
  return core::ok_status();
}

// What write_body collects for the stored report: an axis entry per row with values and a bitmap
// of the grid cells that hold report figures. Once `dropped` is set, build_report returns no
// report.
struct ReportBuild {
  std::vector<model::ReportAxis> rows;
  // Counts each row as the length of its path plus 1, the measure that is compared with
  // kMaxReportEntries.
  std::uint64_t row_counter = 0;
  bool dropped = false;
  std::vector<std::uint8_t> present;
};

// Sets one bit per grid cell, counted row by row. With width 5, row 2 and column 3 give n = 13,
// which is bit 5 of byte 1. The vector grows as needed, and build_report brings it to its full
// length.
void mark_present(ReportBuild& report, std::uint64_t width, std::uint32_t row, std::uint64_t column) {
  const std::uint64_t n = std::uint64_t{row} * width + column;
  const std::uint64_t byte = n / 8;
  if (report.present.size() <= byte) report.present.resize(byte + 1, 0);
  report.present[byte] |= static_cast<std::uint8_t>(1u << (n % 8));
}

core::Status write_body(Layout& l, GridWriter& grid, RenderedPivot& out, PivotCellTable& cells,
                        const SiblingLists& siblings, ReportBuild& report) {
  for (const AxisEntry& entry : l.row_entries) {
    PivotRowInfo info{PivotRowKind::Item, false};
    PivotCellKind label_kind = PivotCellKind::RowLabel;
    PivotCellKind value_kind = PivotCellKind::Value;
    switch (entry.kind) {
      case AxisEntryKind::Item:
        break;
      case AxisEntryKind::Group:
        info.outer = true;
        break;
      case AxisEntryKind::Subtotal:
        info.kind = PivotRowKind::Subtotal;
        // Label and figures of a total row share one kind; pivot_cell_style tells them apart by
        // whether the value is a number.
        label_kind = value_kind = PivotCellKind::Subtotal;
        break;
      case AxisEntryKind::GrandTotal:
        info.kind = PivotRowKind::GrandTotal;
        label_kind = value_kind = PivotCellKind::GrandTotal;
        break;
    }
    YXO_ASSIGN_OR_RETURN(const std::uint32_t row, grid.add_row(info));
    // Only leaf rows are charted, so groups and totals do not show up as categories.
    if (entry.leaf && l.value_count() > 0) out.chart_rows.push_back(row);
    for (const AxisLabel& label : entry.labels) {
      grid.set(row, label.column, label.value, label_kind, label.indent, label.number_format);
    }
    // A row without values keeps its labels but gets no entry in the report.
    if (!entry.has_values) continue;

    add_sat(report.row_counter, entry.path.size() + 1);
    if (report.row_counter <= model::kMaxReportEntries) {
      report.rows.push_back(model::ReportAxis{row, entry.path, entry.value_field});
    } else {
      // Passing the limit gives up the stored report only; the grid is still written in full.
      report.dropped = true;
    }
    for (std::size_t i = 0; i < l.slots.size(); ++i) {
      const ColumnSlot& slot = l.slots[i];
      // The value field comes from the column or, with values down the rows, from the row entry.
      // If neither names one, there is no figure at this crossing.
      const std::optional<std::size_t> vf = slot.value_field ? slot.value_field : entry.value_field;
      if (!vf) continue;
      const std::uint64_t column = l.label_columns + i;
      // Marked before the value is looked up, so a crossing without data still counts as a cell of
      // the report.
      mark_present(report, out.width, row, column);
      const ItemPath& column_path = l.column_entries[slot.entry].path;
      const std::optional<Value> raw = cells.cell_value(entry.path, column_path, *vf);
      if (!raw) continue;
      // The raw aggregate is turned into its display form, such as a rank or running total, which
      // may need the row's siblings.
      grid.set(row, column, cells.show_as_value(*vf, entry.path, column_path, *raw, siblings), value_kind, 0,
               l.value_formats[*vf]);
    }
  }
  return core::ok_status();
}

void write_chart_series(const Layout& l, RenderedPivot& out) {
  for (std::size_t i = 0; i < l.slots.size(); ++i) {
    const ColumnSlot& slot = l.slots[i];
    const ColumnEntry& entry = l.column_entries[slot.entry];
    // Subtotal and grand total columns are no series, as they would repeat the items' figures.
    if (entry.kind != ColumnEntryKind::Item) continue;
    std::vector<std::string> parts;
    for (std::size_t level = 0; level < entry.path.size(); ++level) {
      parts.push_back(l.column_item(level, entry.path[level]).label);
    }
    // The caption is added only when it tells series apart or nothing else would name them: "East
    // - Sum of Sales" with several value fields, plain "East" with one.
    if (slot.value_field && (l.value_count() >= 2 || parts.empty())) {
      parts.push_back(l.caption(*slot.value_field));
    } else if (parts.empty()) {
      parts.emplace_back("Total");
    }
    std::string header;
    for (std::size_t p = 0; p < parts.size(); ++p) {
      if (p > 0) header += " - ";
      header += parts[p];
    }
    out.chart_series.push_back(
        PivotChartSeriesColumn{static_cast<std::uint32_t>(l.label_columns + i), header});
  }
}

// Returns the bytes and adds the number of items to `items`, so one walk serves both limits. A
// value that is not text counts as 16 bytes.
std::uint64_t item_bytes(const std::vector<ItemRegistry>& registries, std::uint64_t& items) {
  std::uint64_t bytes = 0;
  for (const ItemRegistry& r : registries) {
    add_sat(items, r.items().size());
    for (const PivotItem& item : r.items()) {
      add_sat(bytes, item.label.size());
      add_sat(bytes, item.value.is_text() ? item.value.text_value().size() : 16);
    }
  }
  return bytes;
}

std::vector<model::ReportField> report_fields(std::span<const AxisField> fields,
                                              const std::vector<ItemRegistry>& registries) {
  std::vector<model::ReportField> out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Fields and registries run in parallel: registries[i] holds the items of fields[i], in the
    // order that the paths index.
    model::ReportField f;
    f.name = fields[i].field.source_col;
    for (const PivotItem& item : registries[i].items())
      // The empty item keeps an empty value, so that it stays apart from a text "(blank)".
      f.items.push_back(
          model::ReportItem{item.kind == PivotItemKind::Blank ? Value() : item.value, item.label});
    out.push_back(std::move(f));
  }
  return out;
}

// Gives the source value behind a filter set to exactly one label, taken from the first record
// whose label matches without regard to ASCII case. A filter with no selection, or with several
// labels, gives none, as does a label that no record shows.
std::optional<model::ReportItem> page_filter_item(const Layout& l, const AxisFilter& f) {
  const std::optional<std::vector<std::string>>& selected = f.filter.selected;
  if (!selected || selected->size() != 1) return std::nullopt;
  const std::string& wanted = selected->front();
  const std::string_view format = l.source.format_of(f.column);
  for (const std::vector<Value>& record : l.source.records) {
    // A record may be shorter than the field list; it has no value for this column.
    if (f.column >= record.size()) continue;
    if (core::equals_ascii_ci(pivot_item_label(l.workbook, record[f.column], f.group, format), wanted)) {
      return model::ReportItem{record[f.column], wanted};
    }
  }
  return std::nullopt;
}

// Tests the limits before copying anything, then assembles the report; null means the report is
// too large or not valid. The rows and the bitmap are moved out of `build`, so it is used up
// afterwards.
std::shared_ptr<const model::PivotReport> build_report(const Layout& l, const RenderedPivot& out,
                                                       ReportBuild& build) {
  if (build.dropped) return nullptr;
  std::uint64_t entries = build.row_counter;
  // Columns are measured as rows are: a path of length 2 counts as 3 entries.
  for (const ColumnSlot& slot : l.slots) add_sat(entries, l.column_entries[slot.entry].path.size() + 1);
  std::uint64_t bytes = 0;
  add_sat(bytes, item_bytes(l.pass.row_registries, entries));
  add_sat(bytes, item_bytes(l.pass.column_registries, entries));
  if (entries > model::kMaxReportEntries) return nullptr;
  for (const AxisFilter& f : l.shown_filters) {
    add_sat(bytes, f.filter.source_col.size());
    if (f.filter.selected && !f.filter.selected->empty()) {
      const std::uint64_t first = f.filter.selected->front().size();
      // Added twice because a filter item stores the text as its value and again as its label.
      add_sat(bytes, first);
      add_sat(bytes, first);
    }
  }
  if (bytes > model::kMaxReportBytes) return nullptr;

  auto report = std::make_shared<model::PivotReport>();
  const core::CellRef anchor = l.pivot.anchor;
  // The same rule as report_top in pivot_place.cpp; both must agree on where the filters go.
  const std::uint64_t top = anchor.row >= out.rows_above ? anchor.row - out.rows_above : anchor.row;
  // The grid has at least its header rows by now, so size - 1 cannot wrap. Capping at the 32-bit
  // maximum keeps the casts below from cutting off high bits.
  const std::uint64_t bottom = std::min<std::uint64_t>(top + out.grid.size() - 1, kU32Max);
  const std::uint64_t right = std::min<std::uint64_t>(std::uint64_t{anchor.col} + out.width - 1, kU32Max);
  report->range = core::RangeRef::make(static_cast<std::uint32_t>(top), anchor.col,
                                       static_cast<std::uint32_t>(bottom), static_cast<std::uint32_t>(right));
  report->definition = model::pivot_definition_key(l.pivot).value_or(std::string());
  // Stands in until the cells are on a sheet; place_pivot and sync_pivot_reports put the real
  // range and checksum into their own copy.
  report->checksum = std::string(model::kUnplacedReportChecksum);
  report->rows = std::move(build.rows);
  for (std::size_t i = 0; i < l.slots.size(); ++i) {
    report->columns.push_back(model::ReportAxis{static_cast<std::uint32_t>(l.label_columns + i),
                                                l.column_entries[l.slots[i].entry].path,
                                                l.slots[i].value_field});
  }
  report->row_fields = report_fields(l.rows, l.pass.row_registries);
  report->column_fields = report_fields(l.columns, l.pass.column_registries);
  for (const ResolvedValueField& v : l.values.fields) {
    report->values.push_back(model::ReportValue{v.value.source_col, v.value.name});
  }
  // Rounds up to whole bytes: 7 rows of 5 cells are 35 bits, so (35 + 7) / 8 = 5 bytes. Without
  // this, rows at the end that have no figures would leave the bitmap short.
  build.present.resize((std::uint64_t{out.grid.size()} * out.width + 7) / 8, 0);
  report->present = std::move(build.present);
  for (const AxisFilter& f : l.shown_filters) {
    report->page_filters.emplace_back(f.filter.source_col, page_filter_item(l, f));
  }
  if (!report->validate()) return nullptr;
  return report;
}

// Number of resolved row fields among the first entries of `rows` before the Values entry.
std::size_t resolved_values_position(const model::PivotTable& pivot, const PivotSource& source) {
  // The stored position counts all row fields, including those whose column is no longer in the
  // source. For rows A, B, C with B missing, position 2 becomes 1. Without a stored position the
  // values come after the last row field.
  const std::size_t k =
      pivot.values_position
          ? static_cast<std::size_t>(std::min<std::uint64_t>(*pivot.values_position, pivot.rows.size()))
          : pivot.rows.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < k; ++i) {
    if (find_source_field(source.field_names, pivot.rows[i].source_col)) ++count;
  }
  return count;
}

}  // namespace

std::optional<std::string_view> RenderedPivot::number_format(const PivotCell& cell) const {
  // The returned view points into number_formats, so it is valid only while this rendering lives.
  if (cell.format == 0 || cell.format > number_formats.size()) return std::nullopt;
  return std::string_view(number_formats[cell.format - 1]);
}

Value RenderedPivot::grid_value(std::size_t row, std::size_t column) const {
  if (row >= grid.size() || column >= grid[row].size()) return Value();
  return grid[row][column].value;
}

core::Result<RenderedPivot> render_pivot(const model::Workbook& workbook, const model::PivotTable& pivot,
                                         std::size_t sheet_index) {
  YXO_ASSIGN_OR_RETURN(const PivotSource source, validate_pivot_source(workbook, pivot.source, sheet_index));
  Layout l{.workbook = workbook, .pivot = pivot, .source = source};
  l.rows = resolve_axis_fields(pivot.rows, source);
  l.columns = resolve_axis_fields(pivot.columns, source);
  const CalcFieldSet calc = compile_calc_fields(pivot, source.field_names);
  // Only fields found in the source count towards the limit.
  if (l.rows.size() + l.columns.size() > kMaxPivotAxisFields) {
    return core::make_error("A PivotTable can have at most " + std::to_string(kMaxPivotAxisFields) +
                            " row and column fields.");
  }
  YXO_ASSIGN_OR_RETURN(l.values, resolve_value_fields(pivot, source, calc));
  const std::vector<AxisFilter> filters = resolve_filters(pivot, source);
  for (const AxisFilter& f : filters) {
    // A filter on a row or column field acts through the items shown there, so only the others get
    // a filter row. The source pass below still applies them all.
    if (!f.on_axis) l.shown_filters.push_back(f);
  }
  const std::size_t nvalues = l.value_count();
  const bool empty = l.rows.empty() && l.columns.empty() && nvalues == 0;
  // Placing values on rows has no effect with fewer than two value fields.
  l.values_field = pivot.values_on_rows && nvalues >= 2;
  l.values_position = l.values_field ? resolved_values_position(pivot, source) : 0;
  l.row_levels = l.rows.size() + (l.values_field ? 1 : 0);

  // Empty at first: run_source_pass fills it, and write_body then reads its figures.
  PivotCellTable cells(workbook, source, l.values, calc);
  SiblingLists siblings;
  if (!empty) {
    const SourcePassInput input{l.rows, l.columns, filters, nvalues, pivot.grand_totals_rows, false};
    YXO_ASSIGN_OR_RETURN(l.pass, run_source_pass(workbook, source, input, cells));
    const AxisTree row_tree = build_axis_tree(l.pass.row_keys, l.rows, l.pass.row_registries);
    const AxisTree column_tree = build_axis_tree(l.pass.column_keys, l.columns, l.pass.column_registries);
    // Sibling lists serve only ranks and running totals, so they are built just for those. They
    // come from the row tree, which lives only inside this block.
    const bool ranked =
        std::any_of(l.values.fields.begin(), l.values.fields.end(), [](const ResolvedValueField& f) {
          return f.value.show_as == model::PivotShowAs::Rank ||
                 f.value.show_as == model::PivotShowAs::RunningTotal;
        });
    if (ranked) siblings = build_sibling_lists(row_tree);

    RowAxisOptions options;
    options.layout = pivot.layout;
    options.subtotals = pivot.subtotals;
    options.subtotals_top = pivot.subtotals_top;
    options.grand_totals_cols = pivot.grand_totals_cols;
    options.values_field = l.values_field;
    options.values_position = l.values_position;
    for (const ResolvedValueField& v : l.values.fields) options.captions.push_back(v.value.name);
    options.max_entries = kMaxPivotGridRows;
    RowEntries rows = build_row_entries(row_tree, l.rows, l.pass.row_registries, options);
    l.column_entries = build_column_entries(column_tree, l.columns, l.pass.column_registries, pivot.subtotals,
                                            pivot.grand_totals_rows);
    YXO_ASSIGN_OR_RETURN(l.slots,
                         build_column_slots(l.column_entries, nvalues, l.values_field, !l.columns.empty()));
    // More body rows than a sheet holds cannot be laid out.
    if (rows.overflow) return too_large();
    l.row_entries = std::move(rows.entries);
  }

  // No row levels and no column fields need no label column, and the compact layout needs one.
  // Other layouts take one per level, and at least one to carry the captions when there are column
  // fields but no row levels.
  if (l.row_levels == 0 && l.columns.empty()) {
    l.label_columns = 0;
  } else if (pivot.layout == PivotLayout::Compact) {
    l.label_columns = 1;
  } else {
    l.label_columns = static_cast<std::uint32_t>(std::max<std::size_t>(l.row_levels, 1));
  }
  RenderedPivot out;
  std::uint64_t width = std::uint64_t{l.label_columns} + l.slots.size();
  // A filter row needs two columns, one for the field name and one for the selection.
  if (!l.shown_filters.empty()) width = std::max<std::uint64_t>(width, 2);
  out.width = static_cast<std::uint32_t>(std::max<std::uint64_t>(width, 1));
  // The width must not change from here on, as each added row is sized by it.
  GridWriter grid(out);

  for (const AxisFilter& f : l.shown_filters) {
    YXO_ASSIGN_OR_RETURN(const std::uint32_t row,
                         grid.add_row(PivotRowInfo{PivotRowKind::PageFilter, false}));
    grid.set_text(row, 0, source.field_names[f.column], PivotCellKind::PageFilter);
    std::string shown = "(All)";
    if (f.filter.selected)
      shown = f.filter.selected->size() == 1 ? f.filter.selected->front() : "(Multiple Items)";
    grid.set_text(row, 1, std::move(shown), PivotCellKind::PageFilter);
  }
  if (!l.shown_filters.empty()) YXO_TRY(grid.add_row(PivotRowInfo{PivotRowKind::Spacer, false}));
  // Counts the filter rows and the spacer, so two filters give 3. Placement moves the report up by
  // this much to keep the body at the anchor.
  out.rows_above = static_cast<std::uint32_t>(out.grid.size());

  // With no fields the grid ends in a placeholder row, and there is no stored report or chart
  // data.
  if (empty) {
    YXO_ASSIGN_OR_RETURN(const std::uint32_t row,
                         grid.add_row(PivotRowInfo{PivotRowKind::Placeholder, false}));
    grid.set_text(row, 0, pivot.name + " \u2014 choose fields", PivotCellKind::Placeholder);
    return out;
  }

  for (const ResolvedValueField& v : l.values.fields)
    l.value_formats.push_back(value_number_format(v, source));
  YXO_TRY(write_headers(l, grid));
  ReportBuild report;
  YXO_TRY(write_body(l, grid, out, cells, siblings, report));
  write_chart_series(l, out);
  out.report = build_report(l, out, report);
  if (l.row_levels > 0) {
    // Chart categories come from the innermost label column: 0 in the compact layout, or column 2
    // with three row levels otherwise.
    out.category_column =
        pivot.layout == PivotLayout::Compact ? 0u : static_cast<std::uint32_t>(l.row_levels - 1);
  }
  return out;
}

}  // namespace tabloom::pivot
