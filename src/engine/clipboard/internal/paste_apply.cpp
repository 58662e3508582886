// The per-cell engine of a paste from the engine clipboard: every source
// position once per tile, what `what` carries, the combining step,
// validations, comments, column records, merges, the move's reference
// rewrite and the selection afterwards.
#include "engine/clipboard/internal/paste_apply.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/general_number.h"
#include "engine/internal/args.h"
#include "engine/clipboard/internal/paste_payload.h"
#include "engine/edit/internal/clear_cells.h"
#include "engine/edit/internal/edit.h"
#include "engine/clipboard/internal/paste_payload.h"
#include "engine/data/internal/validation_rules.h"
#include "engine/structure/internal/ref_sites.h"
#include "formula/printer.h"
#include "model/sheet.h"
#include "model/validation.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::Value;

namespace {

// Source styles carried into the target workbook: ids reused within one
// document, else each source style interned once per paste.
class StyleImporter {
 public:
  StyleImporter(const model::StyleTable& from, bool same_document) : from_(from), same_(same_document) {}
  model::StyleId import(model::StyleId id, model::StyleTable& into) {
    if (same_) return id;
    // The 0 is only a placeholder, overwritten on the next line for a style met for the first
    // time. Five hundred cells sharing one source style reach intern once. The map is keyed by
    // source id alone, so one importer must be given the same target table on every call.
    auto [it, fresh] = map_.try_emplace(id, 0);
    if (fresh) it->second = into.intern(from_.get(id));
    return it->second;
  }

 private:
  const model::StyleTable& from_;
  bool same_;
  std::unordered_map<model::StyleId, model::StyleId> map_;
};

// The content a moved block had on the working copy before it was removed.
struct SetAside {
  std::vector<std::pair<CellRef, model::Cell>> cells;  // row-major
  model::CellMap<model::CellPicture> pictures;

  const model::Cell* cell(CellRef pos) const {
    // The binary search relies on the cells staying in row-major order; a position that held no
    // cell gives null.
    auto it = std::lower_bound(cells.begin(), cells.end(), pos,
                               [](const auto& e, CellRef p) { return model::CellOrder{}(e.first, p); });
    return it != cells.end() && it->first == pos ? &it->second : nullptr;
  }
};

bool carries_operation(PasteWhat what) {
  return what == PasteWhat::All || what == PasteWhat::Formulas || what == PasteWhat::Values ||
         what == PasteWhat::ValuesAndNumberFormats;
}

bool carries_validation(PasteWhat what) {
  return what == PasteWhat::All || what == PasteWhat::Validation || what == PasteWhat::AllExceptBorders;
}

// The empty text for None and Other tells combine() that no formula can be built from the
// operation.
std::string_view operator_text(PasteOperation op) {
  switch (op) {
    case PasteOperation::Add:
      return "+";
    case PasteOperation::Subtract:
      return "-";
    case PasteOperation::Multiply:
      return "*";
    case PasteOperation::Divide:
      return "/";
    default:
      return "";
  }
}

// The cells as rectangles of one row each: runs of neighbours in a row.
std::vector<RangeRef> row_runs(std::vector<CellRef> cells) {
  // Sorting puts neighbours next to each other, so one pass is enough: C2, A2, E2, B2 become A2:C2
  // and E2:E2. The runs come out ordered by row, which the search in remove_validation_cells
  // depends on.
  std::sort(cells.begin(), cells.end(), model::CellOrder{});
  std::vector<RangeRef> runs;
  for (const CellRef c : cells) {
    if (!runs.empty() && runs.back().end.row == c.row && runs.back().end.col + 1 == c.col) {
      runs.back().end.col = c.col;
    } else {
      runs.push_back(RangeRef::from_cell(c));
    }
  }
  return runs;
}

// The list must not be empty, since the first range seeds the result.
RangeRef bounds_of(const std::vector<RangeRef>& ranges) {
  RangeRef out = ranges.front();
  for (const RangeRef& r : ranges) out = out.union_with(r);
  return out;
}

// Every validation loses the cells; one whose anchor moves gets its
// formulas moved with it; one left without ranges is dropped. Each rule
// looks only at the runs in its own rows.
void remove_validation_cells(std::vector<model::Validation>& rules, const std::vector<CellRef>& cells) {
  const std::vector<RangeRef> runs = row_runs(cells);
  // Marks the rules that lose their last range here, so that the removal at the end can tell them
  // from rules that arrived without ranges.
  std::vector<bool> emptied(rules.size(), false);
  for (std::size_t i = 0; i < rules.size(); ++i) {
    model::Validation& v = rules[i];
    // bounds_of and the anchor below both need at least one range.
    if (v.ranges.empty()) continue;
    const RangeRef box = bounds_of(v.ranges);
    // Taken before carving, because the rule's formulas are written relative to this cell.
    const CellRef old_anchor = *ranges_anchor(v.ranges);
    bool cut = false;
    // Jumps to the first run in or below the top row of the rule's box. The loop then ends at the
    // first run past the bottom row, so a large paste does not compare every run with every rule.
    auto it = std::lower_bound(runs.begin(), runs.end(), box.start.row,
                               [](const RangeRef& run, std::uint32_t row) { return run.start.row < row; });
    for (; it != runs.end() && it->start.row <= box.end.row && !v.ranges.empty(); ++it) {
      const RangeRef& run = *it;
      // The box is the cheap test. It may also span gaps between the rule's ranges, so a run
      // inside it still has to meet a real range before anything is rebuilt.
      if (!box.intersects(run) || std::none_of(v.ranges.begin(), v.ranges.end(),
                                               [&](const RangeRef& r) { return r.intersects(run); })) {
        continue;
      }
      std::vector<RangeRef> kept;
      // Collects what is left of each range around the run. The next run is then taken out of
      // these remains.
      for (const RangeRef& r : v.ranges) subtract_range(r, run, kept);
      v.ranges = std::move(kept);
      cut = true;
    }
    if (!cut) continue;
    if (v.ranges.empty()) {
      emptied[i] = true;
      continue;
    }
    const CellRef new_anchor = *ranges_anchor(v.ranges);
    if (new_anchor == old_anchor) continue;
    // Keeps each remaining cell's condition the same. If the anchor goes from A1 to A2, a formula
    // =B1>0 becomes =B2>0, which is what it already meant for A2.
    v.f1 = translate_formula_text(v.f1, old_anchor, new_anchor);
    if (v.f2) v.f2 = translate_formula_text(*v.f2, old_anchor, new_anchor);
  }
  // Only rules this carving emptied go; a rule that had no ranges stays as it was.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (emptied[i]) continue;
    // Survivors slide down in their old order. The index test avoids moving a rule onto itself.
    if (kept != i) rules[kept] = std::move(rules[i]);
    ++kept;
  }
  rules.resize(kept);
}

// A one-cell copy of the source rule at the destination.
model::Validation pasted_validation(const model::Validation& source, CellRef dest) {
  model::Validation copy = source;
  // The shift is measured from the rule's anchor and not from the copied cell, because the
  // formulas are written for the anchor. With anchor B2 and destination D5, =A2>0 becomes =C5>0
  // whichever covered cell was copied. Without an anchor the shift is zero.
  const CellRef anchor = ranges_anchor(source.ranges).value_or(dest);
  copy.ranges = {RangeRef::from_cell(dest)};
  copy.f1 = translate_formula_text(source.f1, anchor, dest);
  if (source.f2) copy.f2 = translate_formula_text(*source.f2, anchor, dest);
  return copy;
}

model::StyleId with_number_format(model::StyleTable& styles, model::StyleId kept,
                                  const model::NumFmt& format) {
  model::Style s = styles.get(kept);
  // A style that already has the format keeps its id and nothing is interned.
  if (s.num_fmt == format) return kept;
  s.num_fmt = format;
  return styles.intern(std::move(s));
}

class Paster {
 public:
  Paster(EditContext& ctx, const PasteJob& job)
      : ctx_(ctx),
        job_(job),
        src_(*job.source),
        src_styles_(job.payload->source_workbook->styles),
        styles_(src_styles_, job.same_document) {}

  CommandStatus run() {
    // The moved block leaves the sheet before anything is written, so a destination overlapping
    // the source neither overwrites cells still to be read nor has its new cells removed
    // afterwards.
    if (job_.move) YXO_CMD_TRY(set_aside_source());
    YXO_CMD_ASSIGN_OR_RETURN(target_, sheet_mut_checked(ctx_.workbook, job_.target_sheet));
    same_sheet_ = job_.same_document && job_.source_now == job_.target_sheet;
    const RangeRef& block = job_.payload->copied_range;
    // Narrows the rules once, so the lookup made for each pasted cell goes through only those that
    // can match.
    for (const model::Validation& v : src_.validations) {
      if (std::any_of(v.ranges.begin(), v.ranges.end(),
                      [&](const RangeRef& r) { return r.intersects(block); })) {
        source_rules_.push_back(&v);
      }
    }
    source_name_ = current_source_name();
    if (job_.link) {
      // A link to B2 reads =B2 on the same sheet and =Data!B2 when the source sheet is called
      // Data.
      link_prefix_ = same_sheet_ ? "=" : "=" + formula::quote_sheet_name(source_name_) + "!";
    }
    const RangeRef& copied = job_.payload->copied_range;
    for (std::uint64_t i = 0; i < job_.tiling.row_repeats; ++i) {
      for (std::uint64_t j = 0; j < job_.tiling.col_repeats; ++j) {
        for (std::uint32_t r = 0; r < copied.row_count(); ++r) {
          for (std::uint32_t c = 0; c < copied.col_count(); ++c) {
            const CellRef from{copied.start.row + r, copied.start.col + c};
            const std::uint64_t u = job_.transpose ? c : r;
            const std::uint64_t v = job_.transpose ? r : c;
            // Sums are made in 64 bits, so a position past the sheet's edge is seen by the check
            // below instead of wrapping round. Transposing swaps the offsets inside a tile:
            // copying A1:B3 to D5 puts B3, two rows down and one column right, at F6. The steps
            // place the tiles and can be larger than the block.
            const std::uint64_t row = job_.destination.row + i * job_.step_rows + u;
            const std::uint64_t col = job_.destination.col + j * job_.step_cols + v;
            if (row > core::kLastRow || col > core::kLastCol) continue;
            paste_cell(from, CellRef{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)});
          }
        }
      }
    }
    // Runs after the loop, when the destinations of all tiles have been gathered, so the target's
    // rules are carved in a single pass.
    paste_validations();
    if ((job_.what == PasteWhat::All || job_.what == PasteWhat::Formats) && !job_.transpose) paste_merges();
    if (job_.move) rewrite_moved_references();
    set_selection();
    return CommandOk{};
  }

 private:
  CommandStatus set_aside_source() {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * s, sheet_mut_checked(ctx_.workbook, *job_.source_now));
    const RangeRef& copied = job_.payload->copied_range;
    // Pictures are kept in a map of their own, so they are gathered separately, and before the
    // range is removed. The walk covers whole rows from the block's first cell; contains() drops
    // the columns to either side.
    for (auto it = s->cell_pictures.lower_bound(copied.start);
         it != s->cell_pictures.end() && it->first.row <= copied.end.row; ++it) {
      if (copied.contains(it->first)) moved_.pictures.emplace(it->first, it->second);
    }
    moved_.cells = s->remove_range(copied);
    for (const auto& [pos, cell] : moved_.cells) ctx_.note_changed_cell(*job_.source_now, pos.row, pos.col);
    // A position with both a cell and a picture was noted by the loop above; this adds those that
    // held a picture only.
    for (const auto& [pos, picture] : moved_.pictures) {
      if (moved_.cell(pos) == nullptr) ctx_.note_changed_cell(*job_.source_now, pos.row, pos.col);
    }
    return CommandOk{};
  }

  void paste_cell(CellRef from, CellRef to) {
    std::optional<model::Cell> stored;
    const model::CellPicture* picture = nullptr;
    // A move takes the content set aside from the working copy, which includes edits made since
    // the cut. A copy reads the snapshot.
    if (job_.move) {
      if (const model::Cell* c = moved_.cell(from)) stored = *c;
      if (auto it = moved_.pictures.find(from); it != moved_.pictures.end()) picture = &it->second;
    } else {
      if (std::optional<model::CellView> view = src_.cell(from)) stored = view->to_cell();
      if (auto it = src_.cell_pictures.find(from); it != src_.cell_pictures.end()) picture = &it->second;
    }
    const Value shown = src_.value_at(from.row, from.col);
    // A blank is a position with no picture, no value and no formula. A formula whose result is
    // empty is still pasted, and so is a picture over an empty cell. A skipped position is left
    // entirely alone, including its style, comment and rule.
    if (job_.skip_blanks && picture == nullptr && shown.is_empty() && (!stored || !stored->formula)) return;

    std::optional<model::Cell> previous;
    if (std::optional<model::CellView> view = target_->cell(to)) previous = view->to_cell();
    std::optional<model::CellPicture> prev_picture;
    if (auto it = target_->cell_pictures.find(to); it != target_->cell_pictures.end())
      prev_picture = it->second;
    // Starts from the destination's own cell, so whatever this kind of paste does not carry
    // survives, such as the style under Values.
    model::Cell cell = previous.value_or(model::Cell{});
    std::optional<model::CellPicture> new_picture = prev_picture;
    const model::StyleId src_style = stored ? stored->style : 0;

    // A link ignores the source's value, style and picture: the cell gets a reference to its
    // source position and keeps its own style. The combining step and the validations are passed
    // over too.
    if (job_.link) {
      cell.formula = std::make_shared<const model::SavedFormula>(
          model::SavedFormula::from_text(link_prefix_ + from.to_a1()));
      cell.value = Value();
      new_picture.reset();
    } else {
      carry(cell, new_picture, stored, picture, shown, src_style, from, to, previous);
      // Only a pasted constant is combined; a formula that was carried over replaces the
      // destination as it is.
      if (job_.operation != PasteOperation::None && carries_operation(job_.what) && !cell.formula) {
        combine(cell, new_picture, previous, prev_picture.has_value());
      }
      if (carries_validation(job_.what)) {
        // The rule is only noted here, since changing the target's rules cell by cell would carve
        // the list again for every position.
        if (const model::Validation* v = source_validation(from)) pending_rules_.emplace_back(to, v);
      }
    }
    write(from, to, std::move(cell), new_picture, previous, prev_picture);
  }

  // Step by `what`: the value, formula, picture and style the cell takes.
  void carry(model::Cell& cell, std::optional<model::CellPicture>& new_picture,
             const std::optional<model::Cell>& stored, const model::CellPicture* picture, const Value& shown,
             model::StyleId src_style, CellRef from, CellRef to, const std::optional<model::Cell>& previous) {
    model::StyleTable& styles = ctx_.workbook.styles;
    switch (job_.what) {
      case PasteWhat::All:
      case PasteWhat::AllExceptBorders:
      case PasteWhat::Formulas:
      case PasteWhat::FormulasAndNumberFormats: {
        // The source decides: its picture replaces the one at the destination, and a source
        // without a picture drops it from the result.
        new_picture = picture ? std::optional<model::CellPicture>(*picture) : std::nullopt;
        cell.formula = stored
                           ? pasted_formula(stored->formula, from, to, job_.move, same_sheet_, source_name_)
                           : nullptr;
        // A pasted formula is stored without a value; a constant brings its own. A position with
        // no stored cell empties the destination's content.
        cell.value = cell.formula || !stored ? Value() : stored->value;
        if (job_.what == PasteWhat::All || job_.what == PasteWhat::AllExceptBorders) {
          cell.style = styles_.import(src_style, styles);
        }
        if (job_.what == PasteWhat::AllExceptBorders) {
          // Works on a copy of the style, because a style in the table is shared by every cell
          // holding its id. The borders come from the cell as it was before the paste, or from
          // style 0 if there was none.
          model::Style s = styles.get(cell.style);
          s.borders = styles.get(previous ? previous->style : 0).borders;
          cell.style = styles.intern(std::move(s));
        }
        if (job_.what == PasteWhat::FormulasAndNumberFormats) {
          // Only the number format is taken from the source style; the font, fill and the rest
          // stay those of the destination.
          cell.style = with_number_format(styles, cell.style, src_styles_.get(src_style).num_fmt);
        }
        break;
      }
      case PasteWhat::Values:
      case PasteWhat::ValuesAndNumberFormats:
        new_picture = picture ? std::optional<model::CellPicture>(*picture) : std::nullopt;
        cell.formula = nullptr;
        // Takes the source's value from the snapshot and no formula, so a formula's result arrives
        // as a constant.
        cell.value = shown;
        if (job_.what == PasteWhat::ValuesAndNumberFormats) {
          cell.style = with_number_format(styles, cell.style, src_styles_.get(src_style).num_fmt);
        }
        break;
      case PasteWhat::Formats:
        // Only the style changes; the destination's value, formula and picture stay.
        cell.style = styles_.import(src_style, styles);
        break;
      case PasteWhat::Comments:
      case PasteWhat::Validation:
      case PasteWhat::ColumnWidths:
        // The cell stays as it was. Comments and column records are copied in write(), validations
        // through the pending rules.
        break;
    }
  }

  void combine(model::Cell& cell, std::optional<model::CellPicture>& new_picture,
               const std::optional<model::Cell>& previous, bool had_picture) {
    // A picture on either side cannot be calculated with, so the pasted operand becomes a #VALUE!
    // error and the picture is left out of the result.
    if (had_picture || new_picture) {
      cell.value = Value::error(core::CellError::Value);
      new_picture.reset();
    }
    // Destination first, pasted value second; the order matters for subtraction and division. With
    // 10 in the cell and 5 pasted, Subtract gives 5.
    const Value x = previous ? previous->value : Value();
    const Value y = cell.value;
    cell.value = combine_paste_values(x, y, job_.operation);
    const std::string_view op = operator_text(job_.operation);
    // A destination formula is kept alive only when the operation has an operator and the pasted
    // value is a number or empty. Otherwise the combined constant above stands and the old formula
    // is gone.
    if (!previous || !previous->formula || op.empty() || !(y.is_number() || y.is_empty())) return;
    const core::CellResult<double> yn = y.to_number();
    if (!yn.ok()) return;
    // The brackets protect the old formula's precedence: A1+1 multiplied by 5 becomes =(A1+1)*5,
    // not A1+1*5.
    const std::string text =
        "=(" + previous->formula->text() + ")" + std::string(op) + core::format_general_number(yn.value());
    cell.formula = std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text(text));
    cell.value = Value();
  }

  void write(CellRef from, CellRef to, model::Cell cell, const std::optional<model::CellPicture>& new_picture,
             const std::optional<model::Cell>& previous,
             const std::optional<model::CellPicture>& prev_picture) {
    const PasteWhat what = job_.what;
    if (what == PasteWhat::All || what == PasteWhat::Comments) {
      // A source position without a comment leaves the destination's comment in place.
      if (auto it = src_.comments.find(from); it != src_.comments.end()) target_->comments[to] = it->second;
    }
    if (what == PasteWhat::ColumnWidths) {
      // The whole column record is copied, and only if the source column has one. Every row of the
      // block writes the same record again, which changes nothing.
      if (auto it = src_.cols.find(from.col); it != src_.cols.end()) target_->cols[to.col] = it->second;
    }
    bool changed = false;
    if (what != PasteWhat::Comments && what != PasteWhat::ColumnWidths) {
      // Must be worked out before the cell is moved into the sheet. A blank written where nothing
      // was stored is not a change, nor is a cell equal to the old one.
      changed = previous ? !(*previous == cell) : !cell.is_blank();
      target_->set_cell(to.row, to.col, std::move(cell));
    }
    if (new_picture) target_->cell_pictures[to] = *new_picture;
    // The picture is compared separately, because it is not part of the cell.
    if (changed || !(new_picture == prev_picture)) ctx_.note_changed_cell(job_.target_sheet, to.row, to.col);
  }

  // The first rule of the source sheet covering the position.
  const model::Validation* source_validation(CellRef from) const {
    for (const model::Validation* v : source_rules_) {
      if (v->covers(from.row, from.col)) return v;
    }
    return nullptr;
  }

  // The rules noted per cell: the destinations are carved out of the target
  // sheet's rules at once (each destination is written once per paste), then
  // the one-cell copies are appended in order.
  void paste_validations() {
    if (pending_rules_.empty()) return;
    std::vector<CellRef> cells;
    // Each pending entry is one destination. The rule pointers lead into the snapshot's sheet, so
    // they stay good while the target's list is carved and grown.
    cells.reserve(pending_rules_.size());
    for (const auto& [dest, rule] : pending_rules_) cells.push_back(dest);
    remove_validation_cells(target_->validations, cells);
    for (const auto& [dest, rule] : pending_rules_)
      target_->validations.push_back(pasted_validation(*rule, dest));
  }

  void paste_merges() {
    const RangeRef& copied = job_.payload->copied_range;
    const std::int64_t dr = std::int64_t{job_.destination.row} - copied.start.row;
    const std::int64_t dc = std::int64_t{job_.destination.col} - copied.start.col;
    for (const RangeRef& merge : src_.merges) {
      // A merge that only partly lies in the copied block is not carried.
      if (!copied.contains_range(merge)) continue;
      const std::optional<CellRef> a = merge.start.checked_offset(dr, dc);
      const std::optional<CellRef> b = merge.end.checked_offset(dr, dc);
      // A merge that would cross the sheet's edge is left out whole rather than cut down.
      if (!a || !b) continue;
      const RangeRef shifted{*a, *b};
      // Merges may not overlap, so any existing one that the new merge touches gives way first.
      std::erase_if(target_->merges.edit(), [&](const RangeRef& m) { return m.intersects(shifted); });
      target_->merges.push_back(shifted);
    }
  }

  // The source sheet's name in the working copy (the payload's name when the
  // sheet is not in this document).
  std::string current_source_name() const {
    if (job_.source_now) {
      if (const model::Sheet* s = ctx_.workbook.sheet(*job_.source_now)) return s->name;
    }
    return job_.payload->source_sheet_name;
  }

  // Comes after the cells are written, so the moved formulas are already at their destination when
  // references are adjusted. They were pasted with their references unshifted and rely on this
  // pass like the rest of the workbook.
  void rewrite_moved_references() {
    const RangeRef& copied = job_.payload->copied_range;
    if (same_sheet_) {
      adjust_references_for_edit(ctx_.workbook, source_name_, formula::MoveRange{copied, job_.destination});
    } else {
      const std::string target_name = ctx_.workbook.sheet(job_.target_sheet)->name;
      adjust_references_for_edit(ctx_.workbook, source_name_,
                                 formula::MoveToSheet{target_name, copied, job_.destination});
    }
    ctx_.structure_changed = true;
  }

  void set_selection() {
    const CellRef top_left = job_.destination;
    RangeRef area = job_.destination_range;
    // A tiled paste fills the selection, so that stays selected. Otherwise the block's own size
    // counts: 2 rows by 3 columns at B2 selects B2:D3, clamped at the sheet's edge.
    if (!job_.tiling.tiled) {
      const std::uint64_t rows = (job_.tiling.row_repeats - 1) * job_.step_rows + job_.rows;
      const std::uint64_t cols = (job_.tiling.col_repeats - 1) * job_.step_cols + job_.cols;
      const CellRef far =
          top_left.offset_clamped(static_cast<std::int64_t>(rows) - 1, static_cast<std::int64_t>(cols) - 1);
      area = RangeRef::make(top_left.row, top_left.col, far.row, far.col);
    }
    ctx_.selection = Selection::from_range(area);
    ctx_.selection.active = top_left;
    ctx_.selection.anchor = top_left;
  }

  EditContext& ctx_;
  const PasteJob& job_;
  // The snapshot taken at the copy, never the working copy, so a paste overlapping its own source
  // keeps reading the original cells.
  const model::Sheet& src_;
  const model::StyleTable& src_styles_;
  StyleImporter styles_;
  // Null until run() has fetched the sheet; the methods it calls afterwards use it unchecked.
  model::Sheet* target_ = nullptr;
  // Filled only for a move.
  SetAside moved_;
  // Source rules that meet the copied block, in the sheet's order.
  std::vector<const model::Validation*> source_rules_;
  // Destination and source rule for each cell, in the order the cells were written.
  std::vector<std::pair<CellRef, const model::Validation*>> pending_rules_;
  bool same_sheet_ = false;
  std::string link_prefix_;
  std::string source_name_;  // the source sheet's name in the working copy
};

}  // namespace

CommandStatus apply_paste(EditContext& context, const PasteJob& job) { return Paster(context, job).run(); }

}  // namespace tabloom::engine
