// home.borders: the border presets drawn on blocks of cells and on whole
// rows and columns (through their records), the clearing of facing edges of
// neighbours, and the size limits of one command.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/format/internal/format_handlers.h"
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

constexpr std::string_view kTooLarge = "selection too large";
// Counted over all whole-row ranges of one command together, hidden rows included: two ranges of
// 60,000 rows are refused.
constexpr std::uint64_t kMaxBorderWholeRows = 100'000;
// Applies to each block by itself, not to the sum of the blocks.
constexpr std::uint64_t kMaxBorderBlockCells = 2'000'000;
// Compared with the number of elements the worksheet would have once saved with the newly created
// cells; exactly this many is still accepted.
constexpr std::uint64_t kMaxBorderElements = 1'000'000;

// Says which sides of one cell or line lie on the outer edge of the range. The same type also
// carries which outer sides a request clears.
struct EdgeFlags {
  bool top = false, bottom = false, left = false, right = false;
  // Packs the four flags into the values 0 to 15, so top and left give 1 + 4 = 5. The style memo
  // key reserves exactly four bits for this.
  unsigned bits() const {
    return (top ? 1u : 0u) | (bottom ? 2u : 0u) | (left ? 4u : 0u) | (right ? 8u : 0u);
  }
};

// The file format's style names, except that a name the command does not
// offer (an unknown text, "mediumDashDotDot") draws a thin line.
BorderStyle parse_border_style(std::string_view t) {
  // Must come before the lookup, whose None result is turned into Thin below; otherwise "none"
  // would draw a line.
  if (t == "none") return BorderStyle::None;
  const BorderStyle style = package::border_style_from_name(t);
  return style == BorderStyle::None || style == BorderStyle::MediumDashDotDot ? BorderStyle::Thin : style;
}

// Holds either a preset with its style and colour or a pointer to Format Cells' lines. When
// `edges` is set it decides every answer and the preset fields are not read. The pointer is not
// owned, so the pointed-to lines must outlive the request.
struct BorderRequest {
  std::string preset;
  BorderStyle style = BorderStyle::Thin;
  model::Color color;
  const BorderEdges* edges = nullptr;  // Format Cells' lines instead of a preset

  // True only for a line that was given and is empty; an absent line means the side is left alone,
  // so nothing is cleared.
  static bool cleared(const std::optional<BorderLine>& line) { return line && line->is_none(); }
  // Whether a left edge may create the first cells of whole rows.
  bool sets_left() const { return edges != nullptr ? edges->left.has_value() : preset_sets_left(); }
  // Asked for whole columns, where the answer stops cells in the last row from counting as the
  // bottom edge.
  bool sets_bottom() const {
    if (edges != nullptr) return edges->bottom.has_value();
    static constexpr std::string_view kBottoms[] = {"bottom",      "all",          "outside",
                                                    "thickOutside", "thickBottom", "doubleBottom",
                                                    "topBottom",   "topThickBottom", "topDoubleBottom"};
    return std::find(std::begin(kBottoms), std::end(kBottoms), preset) != std::end(kBottoms);
  }
  // Asked for whole rows, where the answer stops cells in the last column from counting as the
  // right edge.
  bool sets_right() const {
    if (edges != nullptr) return edges->right.has_value();
    return preset == "right" || preset == "all" || preset == "outside" || preset == "thickOutside";
  }
  // Which outer edges are cleared, so the neighbours' facing edges go too.
  EdgeFlags clears() const {
    // Among the presets only "none" clears, and it clears all four sides.
    if (edges == nullptr) {
      const bool none = preset == "none";
      return EdgeFlags{none, none, none, none};
    }
    return EdgeFlags{cleared(edges->top), cleared(edges->bottom), cleared(edges->left), cleared(edges->right)};
  }

 private:
  bool preset_sets_left() const {
    return preset == "all" || preset == "left" || preset == "outside" || preset == "thickOutside";
  }
};

// An outer side takes the matching outer line and an inner side takes the inside line. In a 3x3
// block the centre cell gets inside lines on all four sides, while the top left cell takes `top`
// and `left` outside and inside lines at its bottom and right. Diagonals ignore the position.
void apply_border_edges(model::Borders& b, const BorderEdges& e, EdgeFlags f) {
  auto put = [](BorderLine& side, const std::optional<BorderLine>& line) {
    // An absent line keeps the old side, so an outer top with no `top` given stays unchanged even
    // when `insideHorizontal` is given.
    if (line) side = *line;
  };
  put(b.top, f.top ? e.top : e.inside_horizontal);
  put(b.bottom, f.bottom ? e.bottom : e.inside_horizontal);
  put(b.left, f.left ? e.left : e.inside_vertical);
  put(b.right, f.right ? e.right : e.inside_vertical);
  put(b.diag_down, e.diagonal_down);
  put(b.diag_up, e.diagonal_up);
}

// Changes one style's borders according to its position in the range. A preset name that matches
// no branch leaves the borders as they are.
void apply_border_preset(model::Borders& b, const BorderRequest& req, EdgeFlags f) {
  if (req.edges != nullptr) {
    apply_border_edges(b, *req.edges, f);
    return;
  }
  const BorderLine line{req.style, req.color};
  // The thick and double variants take the requested colour but not the requested line style.
  const BorderLine thick{BorderStyle::Thick, req.color};
  const BorderLine dbl{BorderStyle::Double, req.color};
  const std::string& p = req.preset;
  if (p == "none") {
    // Replaces the whole border set, so the diagonals go as well.
    b = model::Borders{};
  } else if (p == "all") {
    // Needs no flags, because every side of every cell gets the line, inner or outer.
    b.top = b.bottom = b.left = b.right = line;
  } else if (p == "outside" || p == "thickOutside") {
    const BorderLine& l = p == "outside" ? line : thick;
    if (f.top) b.top = l;
    if (f.bottom) b.bottom = l;
    if (f.left) b.left = l;
    if (f.right) b.right = l;
  } else if (p == "inside" || p == "insideHorizontal" || p == "insideVertical") {
    // A shared line is written on both of its cells. With "insideVertical" on B2:C2, B2 gets a
    // right line and C2 a left line, while the outer left and right sides keep what they had.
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
    // The upper line uses the requested style in all three presets; only the lower one changes
    // with the name.
    if (f.top) b.top = line;
    if (f.bottom) b.bottom = p == "topBottom" ? line : p == "topThickBottom" ? thick : dbl;
  } else if (p == "diagonalDown") {
    b.diag_down = line;
  } else if (p == "diagonalUp") {
    b.diag_up = line;
  }
}

// One edit of home.borders on the working copy.
class BorderEdit {
 public:
  BorderEdit(EditContext& ctx, const RestyleTarget& target, const BorderRequest& req, std::string_view command)
      : ctx_(ctx), target_(target), req_(req), command_(command) {}

  // The capacity check runs before the sheet is fetched for writing. Each range then goes one of
  // two ways: whole rows or whole columns work on line records plus stored cells, other ranges go
  // cell by cell.
  CommandStatus run() {
    YXO_CMD_TRY(check_capacity());
    YXO_CMD_ASSIGN_OR_RETURN(sheet_, sheet_mut_checked(ctx_.workbook, target_.sheet));
    for (const RangeRef& range : target_.ranges) {
      // A range that is both whole rows and whole columns, the entire sheet, fails this test and
      // goes to the block path, where the cell limit applies.
      if (range.is_whole_rows() != range.is_whole_columns()) {
        line_range(range);
        clear_neighbour_lines(range);
        continue;
      }
      if (range.cell_count() > kMaxBorderBlockCells) return too_large();
      cell_range(range);
    }
    return CommandOk{};
  }

 private:
  CommandError too_large() const { return CommandError::invalid_params(command_, std::string(kTooLarge)); }
  bool filtered(std::uint32_t row) const { return target_.hidden_rows.contains(row); }

  // Whole-row ranges are bounded by their rows and, when a left edge creates
  // first cells, by what the sheet's saved form would then hold.
  CommandStatus check_capacity() const {
    // The running total is tested before the row loop, so an oversized selection is refused
    // without walking its rows.
    std::uint64_t rows = 0;
    std::vector<CellRef> created;
    const bool creates = req_.sets_left();
    const model::Sheet& sheet = *ctx_.workbook.sheet(target_.sheet);
    for (const RangeRef& r : target_.ranges) {
      if (!r.is_whole_rows() || r.is_whole_columns()) continue;
      rows += r.row_count();
      if (rows > kMaxBorderWholeRows) return too_large();
      if (!creates) continue;
      for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
        // Only visible rows with no cell in the first column count, since those are the ones
        // line_range adds a cell to.
        if (!filtered(row) && !sheet.cell(row, r.start.col)) created.push_back(CellRef{row, r.start.col});
      }
    }
    if (created.empty()) return CommandOk{};
    const auto count_elements = io::format_codecs().count_worksheet_elements;
    // Without a registered counter the element limit is not applied.
    if (count_elements == nullptr) return CommandOk{};
    const core::Result<std::uint64_t> count = count_elements(ctx_.workbook, target_.sheet, created);
    if (!count.ok()) {
      return CommandError::failed("The worksheet cannot safely accept this border: " + count.error());
    }
    if (count.value() > kMaxBorderElements) return too_large();
    return CommandOk{};
  }

  // Gives the style id that results from drawing the request on `base` at one edge position. Large
  // ranges repeat few combinations, so each is built once and then read from the memo.
  model::StyleId restyled(model::StyleId base, EdgeFlags flags) {
    // The base id sits above the four flag bits, so different pairs can't collide: base 3 with top
    // and left gives 3 * 16 + 5 = 53.
    const std::uint64_t key = (std::uint64_t{base} << 4) | flags.bits();
    if (auto it = memo_.find(key); it != memo_.end()) return it->second;
    model::Style s = ctx_.workbook.styles.get(base);
    apply_border_preset(s.borders, req_, flags);
    const model::StyleId id = ctx_.workbook.styles.intern(std::move(s));
    memo_.emplace(key, id);
    return id;
  }

  // Finds the first and last rows that are not hidden, or nothing when all are. For rows 2 to 6
  // with 2 and 6 hidden the result is 3 and 5. `from` must not exceed `to`, because the loop ends
  // only when the two meet.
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

  // Draws on whole rows or columns in two passes: first the row or column records, then the cells
  // stored in the range, which carry style ids of their own that a change to the record doesn't
  // rewrite.
  void line_range(const RangeRef& range) {
    const bool by_cols = range.is_whole_columns();
    model::LineMap& lines = by_cols ? sheet_->cols : sheet_->rows;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> ends;
    if (!by_cols) ends = visible_rows(range.start.row, range.end.row);
    const std::uint32_t first = by_cols ? range.start.col : range.start.row;
    const std::uint32_t last = by_cols ? range.end.col : range.end.row;
    for (std::uint32_t line = first; line <= last; ++line) {
      if (!by_cols && filtered(line)) continue;
      // A record stands for its entire line, so it can only be an edge across the range: left and
      // right for columns, top and bottom for rows. The other two flags stay false.
      EdgeFlags f;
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
      // A record is created or changed only if the style really differs, so untouched lines add
      // nothing to the map.
      if (id != base) lines[line].style = id;
    }
    struct Stored {
      CellRef pos;
      model::StyleId style;
    };
    // Positions and ids are copied out first, so no cell is written while the sheet's cells are
    // being iterated.
    std::vector<Stored> cells;
    std::set<std::uint32_t> rows_with_first;
    for (const model::CellEntry e : sheet_->cells.iter_range(range)) {
      if (!by_cols && filtered(e.pos.row)) continue;
      cells.push_back({e.pos, e.cell.style()});
      if (e.pos.col == range.start.col) rows_with_first.insert(e.pos.row);
    }
    // A row record can't say "left side of the first column only", so a left edge needs a real
    // cell there in every visible row. Rows that already have one were collected above.
    if (!by_cols && req_.sets_left()) {
      for (std::uint32_t row = range.start.row; row <= range.end.row; ++row) {
        if (filtered(row) || rows_with_first.contains(row)) continue;
        cells.push_back({CellRef{row, range.start.col}, sheet_->style_at(row, range.start.col)});
      }
    }
    // With "outside" on whole columns the cells in the last row get no bottom line, and on whole
    // rows the cells in the last column get no right line.
    const bool col_no_bottom = by_cols && req_.sets_bottom();
    const bool row_no_right = !by_cols && req_.sets_right();
    for (const Stored& c : cells) {
      EdgeFlags f{c.pos.row == range.start.row, c.pos.row == range.end.row && !col_no_bottom,
                  c.pos.col == range.start.col, c.pos.col == range.end.col && !row_no_right};
      const model::StyleId id = restyled(c.style, f);
      // A cell that doesn't exist yet is written even when its id is unchanged.
      if (id != c.style || !sheet_->cell(c.pos)) sheet_->set_style_at(c.pos.row, c.pos.col, id);
    }
  }

  // Clears one edge of a style: the facing edge of a neighbour of a cleared area.
  model::StyleId cleared(model::StyleId base, BorderLine model::Borders::*edge) {
    model::Style s = ctx_.workbook.styles.get(base);
    // Returning the same id tells the callers that there is nothing to write, and no new style is
    // interned.
    if ((s.borders.*edge) == BorderLine{}) return base;
    s.borders.*edge = BorderLine{};
    return ctx_.workbook.styles.intern(std::move(s));
  }

  // Removes one side from a full row or column, both in its record and in its stored cells. A
  // hidden row is left alone.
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

  // A line between two cells may be stored on either of them, so clearing a range must also clear
  // the facing side next door. Clearing columns 2 and 3 removes the right side of column 1 and the
  // left side of column 4.
  void clear_neighbour_lines(const RangeRef& range) {
    const bool by_cols = range.is_whole_columns();
    const EdgeFlags clears = req_.clears();
    const bool before = by_cols ? clears.left : clears.top;
    const bool after = by_cols ? clears.right : clears.bottom;
    const std::uint32_t start = by_cols ? range.start.col : range.start.row;
    const std::uint32_t end = by_cols ? range.end.col : range.end.row;
    const std::uint32_t last = by_cols ? core::kLastCol : core::kLastRow;
    using B = model::Borders;
    // The bounds tests keep `start - 1` from wrapping below zero and `end + 1` from passing the
    // sheet's last row or column.
    if (before && start > 0) clear_line(by_cols, start - 1, by_cols ? &B::right : &B::bottom);
    if (after && end < last) clear_line(by_cols, end + 1, by_cols ? &B::left : &B::top);
  }

  // An empty position stands for a neighbour beyond the sheet and is skipped, as is one in a
  // hidden row.
  void clear_neighbour_cell(std::optional<CellRef> pos, BorderLine model::Borders::*edge) {
    if (!pos || filtered(pos->row)) return;
    const model::StyleId base = sheet_->style_at(pos->row, pos->col);
    if (const model::StyleId id = cleared(base, edge); id != base)
      sheet_->set_style_at(pos->row, pos->col, id);
  }

  void cell_range(const RangeRef& range) {
    // The outer top and bottom come from the visible rows: if the first row of the block is
    // hidden, the top line is drawn on the next visible one. A block with all rows hidden is left
    // unchanged.
    const auto ends = visible_rows(range.start.row, range.end.row);
    if (!ends) return;
    const EdgeFlags clears = req_.clears();
    for (std::uint32_t row = range.start.row; row <= range.end.row; ++row) {
      if (filtered(row)) continue;
      for (std::uint32_t col = range.start.col; col <= range.end.col; ++col) {
        const EdgeFlags f{row == ends->first, row == ends->second, col == range.start.col,
                          col == range.end.col};
        sheet_->set_style_at(row, col, restyled(sheet_->style_at(row, col), f));
        using B = model::Borders;
        const CellRef at{row, col};
        // Neighbours are touched only from the outer edge of the range and only for cleared sides;
        // a side facing another cell of the range is handled when that cell is restyled.
        if (f.top && clears.top) clear_neighbour_cell(at.checked_offset(-1, 0), &B::bottom);
        if (f.bottom && clears.bottom) clear_neighbour_cell(at.checked_offset(1, 0), &B::top);
        if (f.left && clears.left) clear_neighbour_cell(at.checked_offset(0, -1), &B::right);
        if (f.right && clears.right) clear_neighbour_cell(at.checked_offset(0, 1), &B::left);
      }
    }
  }

  // The three references are borrowed, so the context, target and request must live until run()
  // returns.
  EditContext& ctx_;
  const RestyleTarget& target_;
  const BorderRequest& req_;
  std::string_view command_;
  // Null until run() has passed the capacity check; the drawing methods rely on it being set.
  model::Sheet* sheet_ = nullptr;
  // Valid for one request only, since the key holds the base style and the flags but not what is
  // being drawn.
  std::unordered_map<std::uint64_t, model::StyleId> memo_;
};

}  // namespace

FormatHandlerResult borders_command(Engine& engine, const JsonValue& params) {
  // Without a preset nothing says which edges to draw.
  std::optional<std::string> preset = arg_str(params, "preset");
  if (!preset) return CommandError::invalid_params("home.borders", "missing `preset`");
  BorderRequest req;
  req.preset = std::move(*preset);
  req.style = parse_border_style(arg_str(params, "style").value_or("thin"));
  // A missing or unreadable colour falls back to the default colour here, while an edge line in
  // Format Cells refuses one it can't read.
  req.color = parse_color_arg(params.is_object() ? params.find("color") : nullptr).value_or(model::Color{});
  YXO_CMD_ASSIGN_OR_RETURN(const RestyleTarget target, resolve_format_target(engine, params));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_TRY(BorderEdit(ctx, target, req, "home.borders").run());
    return JsonValue();
  });
}

namespace {

// Accepts null, a style name or an object with `style` and an optional `color`. Null and "none"
// both give an empty line, which later clears the side. Unlike the `home.borders` parser, an
// unknown style name is an error rather than a thin line.
CommandResult<BorderLine> parse_edge_line(std::string_view key, const JsonValue& v) {
  const auto refuse = [key](std::string_view why) {
    return CommandError::invalid_params("home.formatCells", "edges." + std::string(key) + ": " + std::string(why));
  };
  if (v.is_null()) return BorderLine{};
  const JsonValue* style = v.is_object() ? v.find("style") : &v;
  if (style == nullptr || !style->is_string()) return refuse("expected null, a line style or {style, color}");
  if (v.is_object()) {
    // Extra keys are refused, so {"style": "thin", "width": 2} under `top` reports "edges.top:
    // unknown key `width`".
    for (const JsonValue::Member& m : v.members()) {
      if (m.first != "style" && m.first != "color") return refuse("unknown key `" + m.first + "`");
    }
  }
  const std::string& name = style->as_string();
  if (name == "none") return BorderLine{};
  const BorderStyle parsed = package::border_style_from_name(name);
  // "none" has already been handled, so None can only mean that the name was not recognised.
  if (parsed == BorderStyle::None) return refuse("unknown line style `" + name + "`");
  BorderLine line{parsed, model::Color{}};
  if (const JsonValue* color = v.is_object() ? v.find("color") : nullptr; color != nullptr) {
    const std::optional<model::Color> c = parse_color_arg(color);
    if (!c) return refuse("the colour must be \"#RRGGBB\", \"auto\" or {theme, tint}");
    line.color = *c;
  }
  return line;
}

}  // namespace

// Keys that are not given stay unset and leave their side alone, whereas a key given as null is
// set to an empty line and clears it. The first unknown key or unreadable line ends the parse with
// an error.
CommandResult<BorderEdges> parse_border_edges(const JsonValue& edges) {
  if (!edges.is_object()) return CommandError::invalid_params("home.formatCells", "edges must be an object");
  BorderEdges out;
  // Maps each JSON key to the member it fills, so a new edge needs a row here as well as its
  // handling in apply_border_edges.
  const std::pair<std::string_view, std::optional<BorderLine> BorderEdges::*> keys[] = {
      {"top", &BorderEdges::top},
      {"bottom", &BorderEdges::bottom},
      {"left", &BorderEdges::left},
      {"right", &BorderEdges::right},
      {"insideHorizontal", &BorderEdges::inside_horizontal},
      {"insideVertical", &BorderEdges::inside_vertical},
      {"diagonalDown", &BorderEdges::diagonal_down},
      {"diagonalUp", &BorderEdges::diagonal_up}};
  for (const JsonValue::Member& m : edges.members()) {
    const auto* key = std::find_if(std::begin(keys), std::end(keys), [&](const auto& k) { return k.first == m.first; });
    if (key == std::end(keys))
      return CommandError::invalid_params("home.formatCells", "edges: unknown edge `" + m.first + "`");
    YXO_CMD_ASSIGN_OR_RETURN(BorderLine line, parse_edge_line(m.first, m.second));
    out.*(key->second) = line;
  }
  return out;
}

// Draws inside the caller's edit context instead of opening an edit, which lets Format Cells join
// the lines with its style change. The request points at `edges` only for the length of this call.
CommandStatus draw_border_edges(EditContext& ctx, const RestyleTarget& target, const BorderEdges& edges) {
  BorderRequest req;
  req.edges = &edges;
  return BorderEdit(ctx, target, req, "home.formatCells").run();
}

}  // namespace tabloom::engine
