// Show Details: the source records behind one value cell of a PivotTable
// report, copied with their header row to a new sheet.
#include <optional>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/pivot/internal/pivot_commands.h"
#include "engine/pivot/internal/pivot_frame.h"
#include "model/pivot_report.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pivot/pivot_items.h"
#include "pivot/pivot_source.h"

namespace tabloom::engine {

using core::Value;
using core::json::JsonValue;

namespace {

// Traces one report cell back to the source records behind it. pivot_show_details finds the cell's
// row and column entries in the stored report, axis_criteria turns their item paths into
// conditions on source columns, and filter_criteria adds the report filters. Records of the
// freshly read source that pass all of them are copied to the new sheet. The path indexes make
// sense only for the report they were built with, so a report that isn't current is refused first.
constexpr std::string_view kSelectValueCell = "Select a value cell in the PivotTable to show its details.";

// What a record must hold in one column to fall under one item: the item's
// grouping key, so that texts merged across letter case and the empty item
// (apart from a text "(blank)") list exactly the records the report counts.
struct DetailCriterion {
  // Either an item key, or "label:" followed by the item's label; record_matches tells the two
  // apart by that prefix.
  std::string key;
  std::size_t column = 0;
  model::PivotDateGroup date_group = model::PivotDateGroup::None;
};

struct DetailFilter {
  std::size_t column = 0;
  pivot::ItemSelection selection;
};

// A record may be shorter than the column list; its missing cells read as empty. The shared static
// value lets the function return a reference in that case too.
const Value& cell_of(const std::vector<Value>& record, std::size_t column) {
  static const Value kEmpty;
  return column < record.size() ? record[column] : kEmpty;
}

// The path holds one item index per axis field, from the first field on. A path shorter than the
// field list sets conditions for just the leading fields, and an empty one sets none, so it
// matches every record. With two row fields, the path {2} asks only for the third item of the
// first field.
CommandResult<std::vector<DetailCriterion>> axis_criteria(
    const model::Workbook& wb, const std::vector<model::ReportField>& report_fields,
    const std::vector<model::PivotField>& fields, const std::vector<std::uint32_t>& path,
    const pivot::PivotSource& source) {
  // Both lists are indexed side by side below, so they have to agree in length and cover the whole
  // path.
  if (report_fields.size() != fields.size() || path.size() > fields.size())
    return pivot_failure("The PivotTable report details are invalid. Refresh the PivotTable first.");
  std::vector<DetailCriterion> out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const model::ReportField& rf = report_fields[i];
    if (path[i] >= rf.items.size()) return pivot_failure("The PivotTable report details are invalid.");
    const std::optional<std::size_t> column = pivot::find_source_field(source.field_names, rf.name);
    if (!column) return pivot_failure("The PivotTable source field is missing.");
    const model::ReportItem& item = rf.items[path[i]];
    DetailCriterion c;
    c.column = *column;
    c.date_group = fields[i].date_group;
    // A date group's item holds its label; any date of the group has the same key.
    if (c.date_group != model::PivotDateGroup::None && item.value.is_text()) {
      c.key = "label:" + item.label;
    } else {
      // Reached without grouping, and for grouped items whose value isn't text.
      c.key = pivot::pivot_item_key(wb, item.value, c.date_group);
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Builds for the record's cell the same kind of string axis_criteria built for the item and
// compares the two, so both functions have to change together.
bool record_matches(const model::Workbook& wb, const pivot::PivotSource& source,
                    const std::vector<Value>& record, const DetailCriterion& c) {
  const Value& v = cell_of(record, c.column);
  if (c.key.starts_with("label:")) {
    return "label:" + pivot::pivot_item_label(wb, v, c.date_group, source.format_of(c.column)) == c.key;
  }
  return pivot::pivot_item_key(wb, v, c.date_group) == c.key;
}

CommandResult<std::vector<DetailFilter>> filter_criteria(const model::Workbook& wb,
                                                         const model::PivotTable& p,
                                                         const pivot::PivotSource& source) {
  std::vector<DetailFilter> out;
  for (const model::PivotFilter& f : p.filters) {
    // A filter without a selection restricts nothing.
    if (!f.selected) continue;
    const std::optional<std::size_t> column = pivot::find_source_field(source.field_names, f.source_col);
    if (!column) return pivot_failure("The PivotTable source field is missing.");
    model::PivotDateGroup group = model::PivotDateGroup::None;
    bool found = false;
    // The filter has to use the grouping of the same field on an axis, so that its items are
    // formed alike. The first match wins, rows before columns; a field on neither axis is tested
    // ungrouped.
    for (const std::vector<model::PivotField>* axis : {&p.rows, &p.columns}) {
      for (const model::PivotField& a : *axis) {
        if (!found && core::equals_ascii_ci(a.source_col, f.source_col)) {
          group = a.date_group;
          found = true;
        }
      }
    }
    out.push_back(DetailFilter{*column, pivot::ItemSelection(*f.selected, wb, source, *column, group)});
  }
  return out;
}

struct DetailsOutcome {
  std::size_t sheet = 0;
};

}  // namespace

// Checks the cell against ever narrower conditions: inside the last range, inside a current
// report, and on a row and a column entry that meet in a value. Only then is the source read and a
// sheet added.
PivotHandlerResult pivot_show_details(Engine& engine, const JsonValue& args) {
  std::optional<core::CellRef> given;
  if (const std::optional<std::string> text = arg_str(args, "cell")) {
    given = core::CellRef::parse_a1(*text);
    if (!given)
      return CommandError::invalid_params("pivot.showDetails", "`cell` must be a cell reference such as B5");
  }
  YXO_CMD_ASSIGN_OR_RETURN(const PivotLocation at, resolve_pivot(engine, args));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // Details always need a new sheet, so a protected structure rules the command out.
  if (doc->workbook->protected_structure)
    return pivot_failure("The workbook is protected and cannot be changed.");

  std::optional<std::size_t> inserted;
  YXO_CMD_ASSIGN_OR_RETURN(
      JsonValue result, run_edit(engine, [&](EditContext& ctx) -> CommandResult<JsonValue> {
        model::Workbook& wb = ctx.workbook;
        const model::Sheet* sheet = wb.sheet(at.sheet);
        if (sheet == nullptr || at.index >= sheet->pivots.size())
          return pivot_failure(std::string(kNoSuchPivot));
        // A copy, because the sheet insertion below may move the sheets while `p` is still read
        // for the reply.
        const model::PivotTable p = sheet->pivots[at.index];
        if (!p.enable_show_details) return pivot_failure("Show Details is turned off for this PivotTable.");
        const core::CellRef cell = given.value_or(ctx.selection.active);
        if (!p.last_range || !p.last_range->contains(cell))
          return pivot_failure(std::string(kSelectValueCell));
        if (!p.report)
          return pivot_failure("The PivotTable details are unavailable. Refresh the PivotTable first.");
        const model::PivotReport& report = *p.report;
        if (!report.is_current(wb, at.sheet, p))
          return pivot_failure(
              "The PivotTable report is out of date. Refresh the PivotTable before showing details.");
        // The offsets are unsigned: a cell above or left of the report start would wrap to a huge
        // number instead of going negative.
        if (cell.row < report.range.start.row || cell.col < report.range.start.col)
          return pivot_failure(std::string(kSelectValueCell));
        // Offsets count from the report's start, so with a start at row 4 a cell in row 7 looks
        // for offset 3.
        const std::uint32_t row_offset = cell.row - report.range.start.row;
        const std::uint32_t col_offset = cell.col - report.range.start.col;
        const model::ReportAxis* row_entry = nullptr;
        const model::ReportAxis* col_entry = nullptr;
        for (const model::ReportAxis& a : report.rows)
          if (row_entry == nullptr && a.offset == row_offset) row_entry = &a;
        for (const model::ReportAxis& a : report.columns)
          if (col_entry == nullptr && a.offset == col_offset) col_entry = &a;
        if (row_entry == nullptr || col_entry == nullptr || !report.cell_position(*row_entry, *col_entry))
          return pivot_failure(std::string(kSelectValueCell));
        core::Result<pivot::PivotSource> checked = pivot::validate_pivot_source(wb, p.source, at.sheet);
        if (!checked.ok()) return pivot_failure(checked.error());
        const pivot::PivotSource& source = checked.value();
        YXO_CMD_ASSIGN_OR_RETURN(std::vector<DetailCriterion> criteria,
                                 axis_criteria(wb, report.row_fields, p.rows, row_entry->path, source));
        YXO_CMD_ASSIGN_OR_RETURN(std::vector<DetailCriterion> column_criteria,
                                 axis_criteria(wb, report.column_fields, p.columns, col_entry->path, source));
        // A record has to meet the conditions of both axes. If both paths are empty, just the
        // report filters are left.
        criteria.insert(criteria.end(), column_criteria.begin(), column_criteria.end());
        YXO_CMD_ASSIGN_OR_RETURN(std::vector<DetailFilter> filters, filter_criteria(wb, p, source));

        // Pointers into `source.records`, which must stay unchanged until the cells are copied
        // below.
        std::vector<const std::vector<Value>*> picked;
        for (const std::vector<Value>& record : source.records) {
          bool keep = true;
          for (const DetailCriterion& c : criteria) keep = keep && record_matches(wb, source, record, c);
          for (const DetailFilter& f : filters)
            keep = keep && f.selection.contains(wb, cell_of(record, f.column));
          if (keep) picked.push_back(&record);
        }

        // Tries Details, then Details (2), Details (3) and so on until the workbook accepts the
        // name.
        std::string name = "Details";
        for (std::uint64_t n = 2; !wb.check_sheet_name(name, std::nullopt).ok(); ++n)
          name = "Details (" + std::to_string(n) + ")";
        const std::size_t index = insert_pivot_sheet(wb, at.sheet + 1, name);
        model::Style header;
        header.font.bold = true;
        const model::StyleId header_id = wb.styles.intern(header);
        // Each column carries its source number format, so that a date, for example, isn't shown
        // as a bare number.
        std::vector<model::StyleId> column_styles;
        for (std::size_t c = 0; c < source.column_count(); ++c) {
          model::Style s;
          s.num_fmt = model::NumFmt(source.format_of(c));
          column_styles.push_back(wb.styles.intern(s));
        }
        YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * out, sheet_mut_checked(wb, index));
        for (std::size_t c = 0; c < source.column_count(); ++c)
          out->set_cell(0, static_cast<std::uint32_t>(c),
                        model::Cell{Value::text(source.field_names[c]), nullptr, header_id});
        // Row 0 holds the field names, so record r goes to row r + 1. With no matching record the
        // sheet has the header alone.
        for (std::size_t r = 0; r < picked.size(); ++r) {
          for (std::size_t c = 0; c < source.column_count(); ++c)
            out->set_cell(static_cast<std::uint32_t>(r + 1), static_cast<std::uint32_t>(c),
                          model::Cell{cell_of(*picked[r], c), nullptr, column_styles[c]});
        }
        wb.active_sheet = index;
        ctx.selection = Selection::at_cell(0, 0);
        mark_pivot_changed(ctx);
        inserted = index;
        JsonValue o = JsonValue::object();
        o.set_ordered("cell", cell.to_a1());
        o.set_ordered("pivot", p.name);
        o.set_ordered("records", static_cast<std::uint64_t>(picked.size()));
        o.set_ordered("sheet", name);
        return o;
      }));
  if (inserted) note_inserted_sheet(engine, *inserted);
  return result;
}

}  // namespace tabloom::engine
