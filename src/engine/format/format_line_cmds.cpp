// Row heights, column widths, autofit, the default width and hiding or
// showing rows and columns of the active sheet, each one edit.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/format/internal/autofit.h"
#include "engine/format/internal/format_handlers.h"
#include "engine/format/internal/style_pipeline.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::RangeRef;
using core::json::JsonValue;

namespace {

// Turns row and column commands into single edits of the active sheet. A handler that targets
// lines first checks its number, if it takes one, then reads the "rows" or "cols" parameter, or
// else the selection, into line spans and passes a body to line_edit, which checks sheet
// protection before the edit starts. Spans are zero-based, include both ends and may overlap, so
// the bodies write plain values that can be set twice. Sizes are kept in sheet units. Row heights
// that need refitting are queued in the edit context, not computed here.
struct SizedLineSpan {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

enum class Axis : std::uint8_t { Rows, Cols };

constexpr float kMaxRowHeightUnits = 546.0f;  // 409.5 points
constexpr double kPointsPerUnit = 0.75;
constexpr float kMaxColWidthUnits = 1800.0f;
constexpr std::uint32_t kMaxAutofitRowsPerSpan = 100'000;

// The parameter wins over the selection, and one part that does not parse fails the command before
// an edit is begun. Spans come back in the order given, neither sorted nor joined.
CommandResult<std::vector<SizedLineSpan>> resolve_line_spans(const Engine& engine, const JsonValue& params,
                                                             Axis axis) {
  const std::string_view key = axis == Axis::Rows ? "rows" : "cols";
  std::vector<SizedLineSpan> spans;
  auto add = [&](const RangeRef& r) {
    spans.push_back(axis == Axis::Rows ? SizedLineSpan{r.start.row, r.end.row}
                                       : SizedLineSpan{r.start.col, r.end.col});
  };
  if (std::optional<std::string> text = arg_str(params, key)) {
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = text->find(',', start);
      // For "2:4,7" the first pass takes "2:4" and moves start to 4; the second finds no comma,
      // takes "7" and ends the loop. An empty text still makes one pass, with an empty part.
      const std::string part =
          text->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      const std::optional<RangeRef> range = parse_lines_text(part, axis == Axis::Cols);
      if (!range) return CommandError::invalid_params(key, "not a range: " + part);
      add(*range);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return spans;
  }
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  for (const RangeRef& r : doc->selection.ranges) add(r);
  return spans;
}

// Sizing and hiding rows needs the "format rows" permission of a protected
// sheet, columns the "format columns" one.
CommandStatus check_line_protection(const Engine& engine, Axis axis) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr || !sheet->protection) return CommandOk{};
  const bool allowed =
      axis == Axis::Rows ? sheet->protection->format_rows : sheet->protection->format_columns;
  if (!allowed) return CommandError::failed(std::string(kProtectedSheetMessage));
  return CommandOk{};
}

// Runs body(sheet, ctx) on the active sheet of the working copy.
template <class Body>
FormatHandlerResult line_edit(Engine& engine, Axis axis, Body body) {
  YXO_CMD_TRY(check_line_protection(engine, axis));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    const std::uint64_t index = ctx.workbook.active_sheet;
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, index));
    body(*sheet, ctx, index);
    return JsonValue();
  });
}

// Converts a width in characters to sheet units. The two formulas meet at one character (12
// units): 0.5 gives 6 and 10 gives 75. The negated test sends NaN to 0 along with zero and
// negative numbers.
float chars_to_width(double chars) {
  if (!(chars > 0)) return 0.0f;
  if (chars < 1) return static_cast<float>(std::round(12.0 * chars));
  return static_cast<float>(std::round(7.0 * chars + 5.0));
}

// Hiding sets the flag on each line of a span, while showing walks just the lines that already
// have an entry, since a line without one has no flag to clear.
FormatHandlerResult hide_lines(Engine& engine, const JsonValue& params, Axis axis, bool hide) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<SizedLineSpan> spans, resolve_line_spans(engine, params, axis));
  return line_edit(engine, axis, [&](model::Sheet& sheet, EditContext& ctx, std::uint64_t) {
    model::LineMap& lines = axis == Axis::Rows ? sheet.rows : sheet.cols;
    const std::uint32_t last_line = axis == Axis::Rows ? core::kLastRow : core::kLastCol;
    for (SizedLineSpan span : spans) {
      // Showing a single line reaches one line to each side, so its hidden neighbours appear too:
      // 5 becomes 4..6. The result stays between 0 and last_line, and a longer span is used as
      // given.
      if (!hide && span.first == span.last) {
        span = {span.first == 0 ? 0 : span.first - 1, std::min(span.last + 1, last_line)};
      }
      if (hide) {
        // The end test comes after the work, so the last line is included and the counter is not
        // stepped past it. This needs first <= last.
        for (std::uint32_t line = span.first;; ++line) {
          lines[line].hidden = true;
          if (line == span.last) break;
        }
        continue;
      }
      model::LineMap::Map& map = lines.mut();
      for (auto it = map.lower_bound(span.first); it != map.end() && it->first <= span.last; ++it) {
        it->second.hidden = false;
        // A line of size 0 would stay invisible with its flag cleared, so that size is dropped. An
        // unset size does not compare equal to 0 and is left alone.
        if (it->second.size == 0.0f) it->second.size.reset();
      }
    }
    ctx.structure_changed = true;
  });
}

}  // namespace

FormatHandlerResult row_height_command(Engine& engine, const JsonValue& params) {
  std::optional<double> height = arg_f64(params, "height");
  if (!height) {
    // A point is 0.75 of a sheet unit: a new sheet's 20-unit row is 15 points high.
    if (std::optional<double> points = arg_f64(params, "points")) height = *points / kPointsPerUnit;
  }
  if (!height) return CommandError::invalid_params("home.rowHeight", "missing `height`");
  // The range test is negated so that NaN, for which the comparisons are false, is refused as
  // well.
  if (!(*height >= 0 && *height <= kMaxRowHeightUnits)) {
    return CommandError::failed("Row height must be between 0 and 409 points.");
  }
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<SizedLineSpan> spans,
                           resolve_line_spans(engine, params, Axis::Rows));
  const auto size = static_cast<float>(*height);
  return line_edit(engine, Axis::Rows, [&](model::Sheet& sheet, EditContext& ctx, std::uint64_t) {
    for (const SizedLineSpan& span : spans) {
      for (std::uint32_t row = span.first;; ++row) {
        model::LineInfo& info = sheet.rows[row];
        info.size = size;
        // The flag follows the size both ways: 0 hides the row, and a positive height shows a
        // hidden one.
        info.hidden = size == 0.0f;
        info.custom = true;
        if (row == span.last) break;
      }
    }
    ctx.structure_changed = true;
  });
}

FormatHandlerResult column_width_command(Engine& engine, const JsonValue& params) {
  std::optional<double> width = arg_f64(params, "width");
  if (!width) {
    if (std::optional<double> chars = arg_f64(params, "chars")) width = chars_to_width(*chars);
  }
  if (!width) return CommandError::invalid_params("home.columnWidth", "missing `width`");
  if (!(*width >= 0 && *width <= kMaxColWidthUnits)) {
    return CommandError::failed("Column width must be between 0 and 255 characters.");
  }
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<SizedLineSpan> spans,
                           resolve_line_spans(engine, params, Axis::Cols));
  const auto size = static_cast<float>(*width);
  return line_edit(engine, Axis::Cols, [&](model::Sheet& sheet, EditContext& ctx, std::uint64_t index) {
    for (const SizedLineSpan& span : spans) {
      for (std::uint32_t col = span.first;; ++col) {
        sheet.cols[col].size = size;
        sheet.cols[col].hidden = size == 0.0f;
        if (col == span.last) break;
      }
    }
    // The new widths are in place by now. The rest looks for rows with wrapped text, which may
    // break into a different number of lines; a width of 0 or an empty sheet skips it.
    const std::optional<RangeRef> used = sheet.used_range();
    if (size <= 0.0f || !used) return;
    for (const SizedLineSpan& span : spans) {
      const std::uint32_t first = std::max(span.first, used->start.col);
      const std::uint32_t last = std::min(span.last, used->end.col);
      if (first > last) continue;
      for (const model::CellEntry e :
           sheet.cells.iter_range(RangeRef::make(used->start.row, first, used->end.row, last))) {
        // A row is queued once for each wrapped cell found in it, so the list can name the same
        // row several times.
        if (ctx.workbook.styles.get(sheet.style_at(e.pos.row, e.pos.col)).align.wrap)
          ctx.rows_to_fit.emplace_back(index, e.pos.row);
      }
    }
  });
}

FormatHandlerResult autofit_column_width_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<SizedLineSpan> spans,
                           resolve_line_spans(engine, params, Axis::Cols));
  return line_edit(engine, Axis::Cols, [&](model::Sheet& sheet, EditContext& ctx, std::uint64_t) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cols;
    cols.reserve(spans.size());
    for (const SizedLineSpan& s : spans) cols.emplace_back(s.first, s.last);
    // Columns where nothing measurable was found are missing from the map, so they keep their
    // width and hidden flag.
    const std::map<std::uint32_t, float> widths = fitted_column_widths(ctx.workbook, sheet, cols);
    for (const auto& [col, w] : widths) {
      // Clamped first, then rounded up to a whole unit: 3 becomes 8 and 63.2 becomes 64.
      sheet.cols[col].size = std::ceil(std::clamp(w, 8.0f, 1785.0f));
      sheet.cols[col].hidden = false;
    }
  });
}

// Computes no height itself: it clears the custom and hidden marks, queues the rows in rows_to_fit
// and leaves the stored sizes as they were.
FormatHandlerResult autofit_row_height_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<SizedLineSpan> spans,
                           resolve_line_spans(engine, params, Axis::Rows));
  return line_edit(engine, Axis::Rows, [&](model::Sheet& sheet, EditContext& ctx, std::uint64_t index) {
    for (const SizedLineSpan& span : spans) {
      const std::uint32_t last = std::min(span.last, span.first + kMaxAutofitRowsPerSpan);
      for (std::uint32_t row = span.first;; ++row) {
        if (sheet.rows.contains(row)) {
          model::LineInfo& info = sheet.rows[row];
          info.custom = false;
          info.hidden = false;
        }
        ctx.rows_to_fit.emplace_back(index, row);
        if (row == last) break;
      }
    }
    ctx.structure_changed = true;
  });
}

FormatHandlerResult default_width_command(Engine& engine, const JsonValue& params) {
  std::optional<double> width = arg_f64(params, "width");
  if (!width) {
    if (std::optional<double> chars = arg_f64(params, "chars")) width = chars_to_width(*chars);
  }
  if (!width) return CommandError::invalid_params("home.defaultWidth", "missing `width`");
  // Out-of-range widths are pulled to the nearest limit here, not refused: 5000 becomes 1800 and
  // -3 becomes 0. NaN needs its own test because std::clamp would hand it back unchanged.
  const double w = std::isnan(*width) ? 0.0 : std::clamp(*width, 0.0, static_cast<double>(kMaxColWidthUnits));
  return line_edit(engine, Axis::Cols, [w](model::Sheet& sheet, EditContext&, std::uint64_t) {
    sheet.default_col_width = static_cast<float>(w);
  });
}

FormatHandlerResult hide_rows_command(Engine& e, const JsonValue& p) {
  return hide_lines(e, p, Axis::Rows, true);
}
FormatHandlerResult hide_columns_command(Engine& e, const JsonValue& p) {
  return hide_lines(e, p, Axis::Cols, true);
}
FormatHandlerResult unhide_rows_command(Engine& e, const JsonValue& p) {
  return hide_lines(e, p, Axis::Rows, false);
}
FormatHandlerResult unhide_columns_command(Engine& e, const JsonValue& p) {
  return hide_lines(e, p, Axis::Cols, false);
}

}  // namespace tabloom::engine
