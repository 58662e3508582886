// What a cell looks like before it is painted: its effective style after
// conditional formats, its fill, gradient and text colour. Conditional-format
// results come from outside through CellVisualSource: the view module cannot
// evaluate formulas, so the engine's evaluation (or a test) fills it, and
// ConditionalCache keeps the results of one workbook snapshot so that a
// frame evaluates only the cells it shows, and each of them once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "model/style.h"
#include "view/painter.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::view {

struct DataBarVisual {
  float fraction = 0.0f;  // of the cell width, 0..1
  Rgba color;
  bool gradient = false;
};

struct IconVisual {
  std::string set;  // icon-set name as stored ("3Arrows")
  std::uint32_t index = 0;
};

// The outcome of the conditional formats at one cell.
struct ConditionalVisual {
  std::optional<model::Style> style;  // differential style
  std::optional<Rgba> scale_color;
  std::optional<DataBarVisual> bar;
  std::optional<IconVisual> icon;
  bool hide_value = false;
};

class CellVisualSource {
 public:
  virtual ~CellVisualSource() = default;
  // The conditional outcome at a cell of the painted sheet; none where no
  // format applies. Called only for cells that are painted.
  virtual std::optional<ConditionalVisual> conditional(std::uint32_t row, std::uint32_t column) = 0;
  // The style a table's look gives the cell in place of its stored one
  // (header, banded rows, totals); none outside tables. The engine computes
  // table looks, so the caller supplies them too.
  virtual std::optional<model::Style> table_style(std::uint32_t row, std::uint32_t column) {
    (void)row;
    (void)column;
    return std::nullopt;
  }
};

// A CellVisualSource over an evaluation function, remembering each cell's
// result until the snapshot changes (or, at the start of a frame, once more
// than kMaxResults are kept).
class ConditionalCache final : public CellVisualSource {
 public:
  using Evaluate = std::function<std::optional<ConditionalVisual>(std::uint32_t row, std::uint32_t column)>;
  explicit ConditionalCache(Evaluate evaluate) : evaluate_(std::move(evaluate)) {}
  // Starts a frame over a workbook snapshot: a new snapshot id drops every
  // result (the sheet's identity belongs in the id too).
  void begin_frame(std::uint64_t snapshot);
  std::optional<ConditionalVisual> conditional(std::uint32_t row, std::uint32_t column) override;
  std::size_t evaluations() const { return evaluations_; }
  std::size_t kept() const { return results_.size(); }
  // More results than this are dropped at the next frame's start.
  static constexpr std::size_t kMaxResults = 40000;

 private:
  Evaluate evaluate_;
  std::uint64_t snapshot_ = 0;
  bool started_ = false;
  std::size_t evaluations_ = 0;
  std::unordered_map<std::uint64_t, std::optional<ConditionalVisual>> results_;
};

struct CellVisual {
  model::Style style;
  std::optional<Rgba> fill;  // solid fill
  std::optional<FillPattern> pattern;  // a hatch of pattern_fg over `fill`
  Rgba pattern_fg = kBlack;
  std::optional<model::LinearGradient> gradient;
  Rgba text_color = kBlack;
  std::optional<ConditionalVisual> cf;
};

// The cell's stored style (or its table's look) with the conditional
// outcome laid over it: a
// differential fill (with a pattern or gradient), font name, bold, italic,
// strike, colour, number format and each set border replace the stored ones;
// a colour-scale colour replaces fill and gradient.
CellVisual cell_visual(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                       std::uint32_t column, CellVisualSource* source);
// The same with the cell's stored style already looked up (what
// `Sheet::style_at` gives), for a painter that has read the cells at once.
CellVisual cell_visual(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                       std::uint32_t column, CellVisualSource* source, model::StyleId stored_style);

}  // namespace tabloom::view
