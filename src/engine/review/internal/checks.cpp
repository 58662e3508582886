// Workbook statistics, the accessibility check and the performance check.
#include "core/saturating.h"
#include "engine/review/internal/checks.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "model/features.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Computes three read-only reports as JSON: counts for the active sheet and the whole workbook,
// accessibility issues, and blank cells stored only for a locked style. The performance report
// makes one PerformanceScan and runs it over the sheets in turn, so its counters, its two
// truncation flags and its cell list add up across the workbook. Once either budget runs out, the
// later sheets are listed but not scanned. The helper on this line quotes a sheet name for a cell
// reference by doubling its apostrophes, as in 'O''Brien'!B2.
std::string goto_text(std::string_view sheet, const core::CellRef& cell) {
  std::string out = "'";
  for (const char c : sheet) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += "'!";
  out += cell.to_a1();
  return out;
}

// The scan of one sheet in the performance check, sharing the workbook's counters.
struct PerformanceScan {
  const model::Workbook& workbook;
  const PerformanceBudget& budget;
  std::uint64_t limit;
  std::uint64_t scanned = 0;
  std::uint64_t range_checks = 0;
  // Counts past `limit` too, while `cells` stops growing there; the gap between the two is what
  // marks the details as truncated.
  std::uint64_t candidates = 0;
  bool scan_truncated = false;
  bool work_truncated = false;
  JsonValue cells = JsonValue::array();

  // False when the range-check budget ran out.
  bool outside_all(const std::vector<core::RangeRef>& ranges, const core::CellRef& pos, bool& inside) {
    // The return value speaks only of the budget: a hit also returns true, with `inside` set. An
    // empty list costs nothing, and a range is paid for before it is tested, so with a limit of 3
    // the fourth test is refused.
    for (const core::RangeRef& range : ranges) {
      if (range_checks >= budget.range_check_limit) {
        work_truncated = true;
        return false;
      }
      ++range_checks;
      if (range.contains(pos)) {
        inside = true;
        return true;
      }
    }
    return true;
  }

  JsonValue scan_sheet(const model::Sheet& sheet, std::uint64_t index) {
    const std::uint64_t stored = sheet.cells.len();
    // The comparison keeps the unsigned subtraction from wrapping once the budget is spent. With a
    // limit of 100 and 90 cells scanned on earlier sheets, this sheet may use 10.
    const std::uint64_t allowed = budget.scan_limit > scanned ? budget.scan_limit - scanned : 0;
    std::uint64_t sheet_scanned = 0;
    std::uint64_t sheet_candidates = 0;
    bool truncated = false;
    std::vector<core::RangeRef> spills;
    for (const auto& [anchor, range] : sheet.spill_ranges) spills.push_back(range);
    std::vector<core::RangeRef> formats;
    for (const model::CondFormat& cf : sheet.cond_formats) formats.insert(formats.end(), cf.ranges.begin(), cf.ranges.end());
    std::vector<core::RangeRef> tables;
    for (const model::Table& t : sheet.tables) tables.push_back(t.range);
    std::vector<core::RangeRef> arrays;
    for (const model::CellEntry& e : sheet.cells.iter()) {
      if (sheet_scanned >= allowed) break;
      ++sheet_scanned;
      ++scanned;
      const model::CellView& cell = e.cell;
      if (cell.has_formula() && cell.formula()->array()) arrays.push_back(*cell.formula()->array());
      if (!cell.value().is_empty() || cell.has_formula() || cell.style() == 0) continue;
      // An unlocked blank cell is skipped: its style decides whether it can be edited once the
      // sheet is protected.
      if (!workbook.styles.get(cell.style()).protection.locked) continue;
      if (sheet.cell_pictures.count(e.pos) != 0 || sheet.comments.count(e.pos) != 0 ||
          sheet.spill_values.count(e.pos) != 0) {
        continue;
      }
      bool inside = false;
      bool within_budget = true;
      // Pointers spare a copy of five lists for each cell that gets this far. The loop stops at
      // the first list that holds the cell, so a cell in a merge costs no tests against the later
      // lists.
      const std::array<const std::vector<core::RangeRef>*, 5> lists = {&sheet.merges.ranges(), &spills, &arrays, &formats, &tables};
      for (const std::vector<core::RangeRef>* list : lists) {
        within_budget = outside_all(*list, e.pos, inside);
        if (!within_budget || inside) break;
      }
      // The cell in hand has been counted as scanned but not as a candidate, since its ranges were
      // not all tested.
      if (!within_budget) {
        truncated = true;
        break;
      }
      if (inside) continue;
      ++sheet_candidates;
      if (cells.items().size() < limit) {
        JsonValue entry = JsonValue::object();
        entry.set_ordered("cell", e.pos.to_a1());
        entry.set_ordered("goto", goto_text(sheet.name, e.pos));
        entry.set_ordered("reason", "Blank cell with a stored locked style.");
        entry.set_ordered("sheet", sheet.name);
        entry.set_ordered("sheetIndex", index);
        entry.set_ordered("style", static_cast<std::uint64_t>(cell.style()));
        cells.push_back(std::move(entry));
      }
    }
    // Separates the two causes: a stop by the range budget has already set its own flag. If 10
    // cells were allowed, a sheet storing 10 ends complete and one storing 12 is marked truncated.
    if (sheet_scanned < stored && !work_truncated) {
      scan_truncated = true;
      truncated = true;
    }
    candidates = core::saturating_add(candidates, sheet_candidates);
    return sheet_entry(sheet, index, sheet_candidates, sheet_scanned, false, truncated);
  }

  // Static, so that performance_report can also make rows for sheets it does not scan, with zero
  // counts.
  static JsonValue sheet_entry(const model::Sheet& sheet, std::uint64_t index, std::uint64_t candidates,
                               std::uint64_t scanned, bool is_protected, bool truncated) {
    JsonValue entry = JsonValue::object();
    entry.set_ordered("index", index);
    entry.set_ordered("name", sheet.name);
    entry.set_ordered("protected", is_protected);
    entry.set_ordered("safeCandidateCount", candidates);
    entry.set_ordered("scannedCells", scanned);
    entry.set_ordered("storedCells", sheet.cells.len());
    entry.set_ordered("truncated", truncated);
    return entry;
  }
};

}  // namespace

JsonValue workbook_statistics_json(const model::Workbook& workbook) {
  const model::Sheet& active = *workbook.active();
  std::uint64_t formulas = 0;
  std::uint64_t with_data = 0;
  for (const model::CellEntry& e : active.cells.iter()) {
    if (e.cell.has_formula()) ++formulas;
    if (!e.cell.value().is_empty()) ++with_data;
  }
  JsonValue sheet = JsonValue::object();
  sheet.set_ordered("cellsWithData", with_data);
  sheet.set_ordered("charts", static_cast<std::uint64_t>(active.charts.size()));
  sheet.set_ordered("comments", static_cast<std::uint64_t>(active.comments.size()));
  const std::optional<core::RangeRef> used = active.used_range();
  // A used range of B2:D10 gives "D10"; a sheet without a used range gets a default JsonValue.
  sheet.set_ordered("endOfSheet", used ? JsonValue(used->end.to_a1()) : JsonValue());
  sheet.set_ordered("formulas", formulas);
  sheet.set_ordered("name", active.name);
  sheet.set_ordered("tables", static_cast<std::uint64_t>(active.tables.size()));

  std::uint64_t cells = 0, tables = 0, charts = 0;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet& s = *workbook.sheet(i);
    cells = core::saturating_add(cells, s.cells.len());
    tables += s.tables.size();
    charts += s.charts.size();
  }
  JsonValue book = JsonValue::object();
  book.set_ordered("cellsWithData", cells);
  book.set_ordered("charts", charts);
  book.set_ordered("names", static_cast<std::uint64_t>(workbook.names.size()));
  book.set_ordered("sheets", static_cast<std::uint64_t>(workbook.sheet_count()));
  book.set_ordered("tables", tables);

  JsonValue out = JsonValue::object();
  out.set_ordered("sheet", std::move(sheet));
  out.set_ordered("workbook", std::move(book));
  return out;
}

JsonValue accessibility_issues(const model::Workbook& workbook) {
  JsonValue out = JsonValue::array();
  const auto issue = [](const model::Sheet& sheet, std::string_view text) {
    JsonValue entry = JsonValue::object();
    entry.set_ordered("issue", text);
    entry.set_ordered("sheet", sheet.name);
    return entry;
  };
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet& sheet = *workbook.sheet(i);
    for (const model::Image& image : sheet.images) {
      if (!image.alt.empty()) continue;
      JsonValue entry = issue(sheet, "Missing alternative text");
      entry.set_ordered("object", "Picture " + std::to_string(image.id));
      out.push_back(std::move(entry));
    }
    if (!sheet.merges.empty()) {
      // One entry for the sheet, however many merges it has: three merged ranges give a single
      // entry with count 3, whereas each picture above gets its own.
      JsonValue entry = issue(sheet, "Merged cells");
      entry.set_ordered("count", static_cast<std::uint64_t>(sheet.merges.size()));
      out.push_back(std::move(entry));
    }
    if (sheet.name.starts_with("Sheet")) out.push_back(issue(sheet, "Default sheet name"));
  }
  return out;
}

JsonValue performance_report(const model::Workbook& workbook, std::uint64_t limit, const PerformanceBudget& budget) {
  // A limit of 0 becomes 1 and 9000 becomes 5000; the report returns the clamped value.
  limit = std::clamp<std::uint64_t>(limit, 1, kMaxPerformanceLimit);
  std::uint64_t stored = 0;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) stored = core::saturating_add(stored, workbook.sheet(i)->cells.len());

  PerformanceScan scan{workbook, budget, limit};
  JsonValue sheets = JsonValue::array();
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet& sheet = *workbook.sheet(i);
    // Tested before protection, so after a cut each later sheet gets a zero row. It is marked
    // truncated only if it is unprotected and stores cells, as otherwise there was nothing to
    // scan.
    if (scan.scan_truncated || scan.work_truncated) {
      const bool cut = !sheet.is_protected() && sheet.cells.len() > 0;
      sheets.push_back(PerformanceScan::sheet_entry(sheet, i, 0, 0, sheet.is_protected(), cut));
      continue;
    }
    // Protected sheets use up none of the budgets, and their cells appear only in the stored
    // totals.
    if (sheet.is_protected()) {
      sheets.push_back(PerformanceScan::sheet_entry(sheet, i, 0, 0, true, false));
      continue;
    }
    sheets.push_back(scan.scan_sheet(sheet, i));
  }
  // Read before the list is moved into `out` below; afterwards its size could no longer be relied
  // on.
  const std::uint64_t shown = scan.cells.items().size();
  const bool details_truncated = shown < scan.candidates;
  JsonValue out = JsonValue::object();
  out.set_ordered("cells", std::move(scan.cells));
  // Speaks of the budgets only. With a limit of 500 and 800 candidates the counts are complete,
  // yet detailsTruncated and truncated are true.
  out.set_ordered("countsComplete", !scan.scan_truncated && !scan.work_truncated);
  out.set_ordered("detailsTruncated", details_truncated);
  out.set_ordered("limit", limit);
  out.set_ordered("rangeCheckLimit", budget.range_check_limit);
  out.set_ordered("rangeChecks", scan.range_checks);
  out.set_ordered("safeCandidateCount", scan.candidates);
  out.set_ordered("scanLimit", budget.scan_limit);
  out.set_ordered("scanTruncated", scan.scan_truncated);
  out.set_ordered("scannedCells", scan.scanned);
  out.set_ordered("sheets", std::move(sheets));
  out.set_ordered("shown", shown);
  out.set_ordered("storedCells", stored);
  out.set_ordered("truncated", details_truncated || scan.scan_truncated || scan.work_truncated);
  out.set_ordered("version", 1);
  out.set_ordered("workTruncated", scan.work_truncated);
  return out;
}

}  // namespace tabloom::engine
