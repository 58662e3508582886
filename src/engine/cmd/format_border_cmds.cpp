// home.borders: the border presets drawn on blocks of cells and on whole
// rows and columns (through their records), the clearing of facing edges of
// neighbours, and the size limits of one command.
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/cmd/internal/format_handlers.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/format/internal/style_pipeline.h"
#include "engine/internal/args.h"
#include "io/codecs.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "package/styles/style_elements.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;
using model::BorderLine;
using model::BorderStyle;

namespace {

// Carries out home.borders in three stages: borders_command reads the request and resolves the
// target, run_edit supplies an editing context, and BorderEdit changes the sheet. Whole rows or
// columns are changed through their line records and the cells already stored in them, other
// ranges cell by cell. In both cases EdgeFlags says which sides lie on the boundary of the area,
// and restyled() turns a style id and those flags into a new style id. The "none" preset also
// clears the edges of adjoining cells that face the area.
constexpr std::string_view kTooLarge = "selection too large";
// Summed over all whole-row ranges of one command, so two ranges of 60,000 rows are refused
// together.
constexpr std::uint64_t kMaxBorderWholeRows = 100'000;
// Applied to each block separately, not to their sum; 2,000 rows by 1,000 columns is exactly at
// the limit and passes.
constexpr std::uint64_t kMaxBorderBlockCells = 2'000'000;
// Compared with the element count of the whole worksheet, and only when the command would create
// cells.
constexpr std::uint64_t kMaxBorderElements = 1'000'000;

// True marks a side on the boundary of the target area. bits() gives a value from 0 to 15, for
// example 5 for top and left, which restyled() packs into the low four bits of its key.
struct EdgeFlags {
  bool top = false, bottom = false, left = false, right = false;
  unsigned bits() const {
    return (top ? 1u : 0u) | (bottom ? 2u : 0u) | (left ? 4u : 0u) | (right ? 8u : 0u);
  }
};

// The file format's style names, except that a name the command does not
// offer (an unknown text, "mediumDashDotDot") draws a thin line.
BorderStyle parse_border_style(std::string_view t) {
  // Has to come first: the fallback below turns every None into Thin, which would make it
  // impossible to ask for no line.
  if (t == "none") return BorderStyle::None;
  const BorderStyle style = package::border_style_from_name(t);
  return style == BorderStyle::None || style == BorderStyle::MediumDashDotDot ? BorderStyle::Thin : style;
}

// The preset is kept as given; a name without a branch in apply_border_preset leaves the borders
// as they were.
struct BorderRequest {
  std::string preset;
  BorderStyle style = BorderStyle::Thin;
  model::Color color;
};

// Changes the borders of one cell or line in place; sides the preset does not touch keep their old
// line. In a block of two by two, the upper left cell has the top and left flags: "outside" draws
// those two sides and "inside" draws its bottom and right.
void apply_border_preset(model::Borders& b, const BorderRequest& req, EdgeFlags f) {
  const BorderLine line{req.style, req.color};
  const BorderLine thick{BorderStyle::Thick, req.color};
  const BorderLine dbl{BorderStyle::Double, req.color};
  const std::string& p = req.preset;
  if (p == "none") {
    // Resets the whole record, diagonals included, whatever the flags say.
    b = model::Borders{};
  } else if (p == "all") {
    // Ignores the flags and leaves the diagonals alone.
    b.top = b.bottom = b.left = b.right = line;
  } else if (p == "outside" || p == "thickOutside") {
    // The thick and double presets override the requested style but keep the requested colour.
    const BorderLine& l = p == "outside" ? line : thick;
    if (f.top) b.top = l;
    if (f.bottom) b.bottom = l;
    if (f.left) b.left = l;
    if (f.right) b.right = l;
  } else if (p == "inside" || p == "insideHorizontal" || p == "insideVertical") {
    // The inside presets read the flags the other way round, drawing where a side is not on the
    // boundary. A block of one row has both top and bottom set, so "insideHorizontal" draws
    // nothing there.
    if (p != "insideVertical") {
      if (!f.top) b.top = line;
      if (!f.bottom) b.bottom = line;
    }
    if (p != "insideHorizontal") {
      if (!f.left) b.left = line;
      if (!f.right) b.right = line;
    }
  } else if (p == "top") {
    if (f.top) b.top = line;
  } else if (p == "bottom") {
    if (f.bottom) b.bottom = line;
  } else if (p == "left") {
    if (f.left) b.left = line;
  } else if (p == "right") {
    if (f.right) b.right = line;
  } else if (p == "thickBottom" || p == "doubleBottom") {
    if (f.bottom) b.bottom = p == "thickBottom" ? thick : dbl;
  } else if (p == "topBottom" || p == "topThickBottom" || p == "topDoubleBottom") {
    if (f.top) b.top = line;
    if (f.bottom) b.bottom = p == "topBottom" ? line : p == "topThickBottom" ? thick : dbl;
  } else if (p == "diagonalDown") {
    b.diag_down = line;
  } else if (p == "diagonalUp") {
    b.diag_up = line;
  }
}

bool preset_in(std::string_view p, std::initializer_list<std::string_view> set) {
  for (std::string_view s : set) {
    if (s == p) return true;
  }
  return false;
}

// One edit of home.borders on the working copy.
class BorderEdit {
 public:
  // Keeps references only, so the context, target and request must outlive the object; memo_ also
  // relies on the request staying the same.
  BorderEdit(EditContext& ctx, const RestyleTarget& target, const BorderRequest& req)
      : ctx_(ctx), target_(target), req_(req) {}

  // Checks the limits of whole rows before anything is changed. The block limit is tested range by
  // range, so earlier ranges may already be changed in the context when it fails.
  CommandStatus run() {
    YXO_CMD_TRY(check_capacity());
    YXO_CMD_ASSIGN_OR_RETURN(sheet_, sheet_mut_checked(ctx_.workbook, target_.sheet));
    for (const RangeRef& range : target_.ranges) {
      // True when exactly one of the two holds. A range covering the entire sheet is both, so it
      // takes the block path and has to pass the cell limit.
      if (range.is_whole_rows() != range.is_whole_columns()) {
        line_range(range);
        if (req_.preset == "none") clear_neighbour_lines(range);
        continue;
      }
      if (range.cell_count() > kMaxBorderBlockCells) return too_large();
      cell_range(range);
    }
    return CommandOk{};
  }

 private:
  static CommandError too_large() {
    return CommandError::invalid_params("home.borders", std::string(kTooLarge));
  }
  bool filtered(std::uint32_t row) const { return target_.hidden_rows.contains(row); }

  // Whole-row ranges are bounded by their rows and, when a left edge creates
  // first cells, by what the sheet's saved form would then hold.
  CommandStatus check_capacity() const {
    std::uint64_t rows = 0;
    std::vector<CellRef> created;
    // Must name the same presets as the test in line_range that adds first cells, or the count
    // would not match what is created.
    const bool creates = preset_in(req_.preset, {"all", "left", "outside", "thickOutside"});
    const model::Sheet& sheet = *ctx_.workbook.sheet(target_.sheet);
    for (const RangeRef& r : target_.ranges) {
      if (!r.is_whole_rows() || r.is_whole_columns()) continue;
      rows += r.row_count();
      // Tested before the rows are walked, which also bounds the loop below.
      if (rows > kMaxBorderWholeRows) return too_large();
      if (!creates) continue;
      for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
        if (!filtered(row) && !sheet.cell(row, r.start.col)) created.push_back(CellRef{row, r.start.col});
      }
    }
    if (created.empty()) return CommandOk{};
    const auto count_elements = io::format_codecs().count_worksheet_elements;
    // Without a counting function the element limit is not applied.
    if (count_elements == nullptr) return CommandOk{};
    const core::Result<std::uint64_t> count = count_elements(ctx_.workbook, target_.sheet, created);
    if (!count.ok()) {
      return CommandError::failed("The worksheet cannot safely accept this border: " + count.error());
    }
    if (count.value() > kMaxBorderElements) return too_large();
    return CommandOk{};
  }

  // Result depends on the base style, the flags and the fixed request, so each pair is worked out
  // once. Base 3 with top and left gives the key 3 * 16 + 5 = 53. The style is changed as a copy
  // and interned, which leaves other users of the base id untouched.
  model::StyleId restyled(model::StyleId base, EdgeFlags flags) {
    const std::uint64_t key = (std::uint64_t{base} << 4) | flags.bits();
    if (auto it = memo_.find(key); it != memo_.end()) return it->second;
    model::Style s = ctx_.workbook.styles.get(base);
    apply_border_preset(s.borders, req_, flags);
    const model::StyleId id = ctx_.workbook.styles.intern(std::move(s));
    memo_.emplace(key, id);
    return id;
  }

  // First and last rows of the span that are not hidden, or nothing when all are. For rows 3 to 7
  // with 3 and 7 hidden the result is 4 and 6, so the outer lines fall on rows that can be seen.
  // Needs from <= to.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> visible_rows(std::uint32_t from,
                                                                      std::uint32_t to) const {
    std::optional<std::uint32_t> first, last;
    for (std::uint32_t r = from;; ++r) {
      if (!filtered(r)) {
        if (!first) first = r;
        last = r;
      }
      if (r == to) break;
    }
    if (!first) return std::nullopt;
    return std::make_pair(*first, *last);
  }

  // Works in two passes: first the line records, then the stored cells, which carry styles of
  // their own.
  void line_range(const RangeRef& range) {
    const bool by_cols = range.is_whole_columns();
    model::LineMap& lines = by_cols ? sheet_->cols : sheet_->rows;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> ends;
    if (!by_cols) ends = visible_rows(range.start.row, range.end.row);
    const std::uint32_t first = by_cols ? range.start.col : range.start.row;
    const std::uint32_t last = by_cols ? range.end.col : range.end.row;
    for (std::uint32_t line = first; line <= last; ++line) {
      if (!by_cols && filtered(line)) continue;
      EdgeFlags f;
      // A record covers its full length, so only the sides across the line direction can be
      // flagged: left and right for columns, top and bottom for rows.
      if (by_cols) {
        f.left = line == range.start.col;
        f.right = line == range.end.col;
      } else {
        f.top = ends && line == ends->first;
        f.bottom = ends && line == ends->second;
      }
      const auto it = lines.find(line);
      const model::StyleId base = it != lines.end() ? it->second.style.value_or(0) : 0;
      const model::StyleId id = restyled(base, f);
      // Writing only on a change avoids creating records for lines that stay as they are.
      if (id != base) lines[line].style = id;
    }
    struct Stored {
      CellRef pos;
      model::StyleId style;
    };
    // Gathered before any write, so that set_style_at does not alter the cells while they are
    // being iterated.
    std::vector<Stored> cells;
    std::set<std::uint32_t> rows_with_first;
    for (const model::CellEntry e : sheet_->cells.iter_range(range)) {
      if (!by_cols && filtered(e.pos.row)) continue;
      cells.push_back({e.pos, e.cell.style()});
      if (e.pos.col == range.start.col) rows_with_first.insert(e.pos.row);
    }
    // A row record cannot hold a left line for its first column alone, so visible rows without a
    // stored first cell get one here.
    if (!by_cols && preset_in(req_.preset, {"all", "outside", "thickOutside", "left"})) {
      for (std::uint32_t row = range.start.row; row <= range.end.row; ++row) {
        if (filtered(row) || rows_with_first.contains(row)) continue;
        cells.push_back({CellRef{row, range.start.col}, sheet_->style_at(row, range.start.col)});
      }
    }
    // Drops the bottom flag only for presets that draw on it. The inside presets need it kept,
    // since clearing it would make them draw a line below the last row.
    const bool col_no_bottom =
        by_cols && preset_in(req_.preset, {"bottom", "all", "outside", "thickOutside", "thickBottom",
                                           "doubleBottom", "topBottom", "topThickBottom", "topDoubleBottom"});
    const bool row_no_right = !by_cols && preset_in(req_.preset, {"right", "all", "outside", "thickOutside"});
    for (const Stored& c : cells) {
      EdgeFlags f{c.pos.row == range.start.row, c.pos.row == range.end.row && !col_no_bottom,
                  c.pos.col == range.start.col, c.pos.col == range.end.col && !row_no_right};
      const model::StyleId id = restyled(c.style, f);
      // A cell that is not stored yet is written even if its style id did not change.
      if (id != c.style || !sheet_->cell(c.pos)) sheet_->set_style_at(c.pos.row, c.pos.col, id);
    }
  }

  // Clears one edge of a style: the facing edge of a neighbour of a cleared area.
  model::StyleId cleared(model::StyleId base, BorderLine model::Borders::*edge) {
    model::Style s = ctx_.workbook.styles.get(base);
    // Returning the same id lets callers see that nothing needs writing.
    if ((s.borders.*edge) == BorderLine{}) return base;
    s.borders.*edge = BorderLine{};
    return ctx_.workbook.styles.intern(std::move(s));
  }

  void clear_line(bool by_cols, std::uint32_t line, BorderLine model::Borders::*edge) {
    if (!by_cols && filtered(line)) return;
    model::LineMap& lines = by_cols ? sheet_->cols : sheet_->rows;
    const auto it = lines.find(line);
    const model::StyleId base = it != lines.end() ? it->second.style.value_or(0) : 0;
    if (const model::StyleId id = cleared(base, edge); id != base) lines[line].style = id;
    const RangeRef whole = by_cols ? RangeRef::make(0, line, core::kLastRow, line)
                                   : RangeRef::make(line, 0, line, core::kLastCol);
    std::vector<std::pair<CellRef, model::StyleId>> cells;
    for (const model::CellEntry e : sheet_->cells.iter_range(whole))
      cells.emplace_back(e.pos, e.cell.style());
    for (const auto& [pos, style] : cells) {
      if (const model::StyleId id = cleared(style, edge); id != style)
        sheet_->set_style_at(pos.row, pos.col, id);
    }
  }

  void clear_neighbour_lines(const RangeRef& range) {
    const bool by_cols = range.is_whole_columns();
    const std::uint32_t start = by_cols ? range.start.col : range.start.row;
    const std::uint32_t end = by_cols ? range.end.col : range.end.row;
    const std::uint32_t last = by_cols ? core::kLastCol : core::kLastRow;
    using B = model::Borders;
    // Clearing columns 2 to 4 takes the right edge off column 1 and the left edge off column 5.
    // The guards stop at the sheet's limits and keep the unsigned start - 1 from wrapping.
    if (start > 0) clear_line(by_cols, start - 1, by_cols ? &B::right : &B::bottom);
    if (end < last) clear_line(by_cols, end + 1, by_cols ? &B::left : &B::top);
  }

  void clear_neighbour_cell(std::optional<CellRef> pos, BorderLine model::Borders::*edge) {
    // An empty position means the neighbour would lie off the sheet. Hidden rows keep their
    // borders here too.
    if (!pos || filtered(pos->row)) return;
    const model::StyleId base = sheet_->style_at(pos->row, pos->col);
    if (const model::StyleId id = cleared(base, edge); id != base)
      sheet_->set_style_at(pos->row, pos->col, id);
  }

  void cell_range(const RangeRef& range) {
    const auto ends = visible_rows(range.start.row, range.end.row);
    if (!ends) return;
    for (std::uint32_t row = range.start.row; row <= range.end.row; ++row) {
      if (filtered(row)) continue;
      for (std::uint32_t col = range.start.col; col <= range.end.col; ++col) {
        // Top and bottom follow the first and last visible rows, not the corners of the range.
        const EdgeFlags f{row == ends->first, row == ends->second, col == range.start.col,
                          col == range.end.col};
        const bool none = req_.preset == "none";
        sheet_->set_style_at(row, col, restyled(sheet_->style_at(row, col), f));
        if (!none) continue;
        using B = model::Borders;
        const CellRef at{row, col};
        if (f.top) clear_neighbour_cell(at.checked_offset(-1, 0), &B::bottom);
        if (f.bottom) clear_neighbour_cell(at.checked_offset(1, 0), &B::top);
        if (f.left) clear_neighbour_cell(at.checked_offset(0, -1), &B::right);
        if (f.right) clear_neighbour_cell(at.checked_offset(0, 1), &B::left);
      }
    }
  }

  EditContext& ctx_;
  const RestyleTarget& target_;
  const BorderRequest& req_;
  // Null until run() has passed the capacity check, which reads the sheet through the context
  // instead.
  model::Sheet* sheet_ = nullptr;
  std::unordered_map<std::uint64_t, model::StyleId> memo_;
};

}  // namespace

// A missing preset means "bottom" and a missing style "thin"; without a usable colour the default
// Color applies. The target is resolved before run_edit, so a failure there returns without
// starting an edit.
FormatHandlerResult borders_command(Engine& engine, const JsonValue& params) {
  BorderRequest req;
  req.preset = arg_str(params, "preset").value_or("bottom");
  req.style = parse_border_style(arg_str(params, "style").value_or("thin"));
  req.color = parse_color_arg(params.is_object() ? params.find("color") : nullptr).value_or(model::Color{});
  YXO_CMD_ASSIGN_OR_RETURN(const RestyleTarget target, resolve_format_target(engine, params));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_TRY(BorderEdit(ctx, target, req).run());
    return JsonValue();
  });
}

}  // namespace tabloom::engine
