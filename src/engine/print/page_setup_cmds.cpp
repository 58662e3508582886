// pageLayout.pageSetup: any part of one sheet's page setup in one undoable
// edit. Every argument is read and checked before anything changes.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/unicode.h"
#include "engine/print/internal/print_handlers.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/print/pages.h"
#include "model/print_settings.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace {

using core::json::JsonValue;
constexpr std::string_view kPageSetup = "pageLayout.pageSetup";
constexpr std::size_t kMaxBreaks = 1026;
// The position of a name is its index in PageSetupChange::margins and in the margins of the print
// settings, so the order must not change on its own.
constexpr std::array<std::string_view, 6> kMarginNames = {"left", "right", "top", "bottom", "header", "footer"};

CommandError setup_error(std::string message) { return CommandError::invalid_params(kPageSetup, std::move(message)); }

// A text or null option: absent, cleared (null or blank text), or a range.
struct RangeOption {
  // Set once the key is present, even for null or blank text. apply_page_setup looks at this flag
  // first: given without a range clears the stored value, not given leaves it.
  bool given = false;
  std::optional<core::RangeRef> range;
};

// Selects the wording of the error messages; all three kinds are parsed in the same way.
enum class RangeKey { Rows, Cols, Area };

CommandResult<RangeOption> read_range_option(const JsonValue& params, std::string_view key, RangeKey kind) {
  RangeOption out;
  const JsonValue* v = param_member(params, key);
  if (v == nullptr) return out;
  out.given = true;
  if (v->is_null()) return out;
  if (!v->is_string()) {
    if (kind == RangeKey::Rows) return setup_error(backticked(key) + " must be text like \"1:2\"");
    if (kind == RangeKey::Cols) return setup_error(backticked(key) + " must be text like \"A:B\"");
    return setup_error("`printArea` must be a range like \"A1:F50\"");
  }
  const std::string& text = v->as_string();
  const std::string_view trimmed = core::trim_white_space(text);
  if (trimmed.empty()) return out;
  const std::string body = split_sheet_prefix(trimmed).second;
  out.range = core::RangeRef::parse_a1(body);
  if (!out.range) {
    if (kind == RangeKey::Rows) return setup_error(backticked(key) + " is not a row range: `" + text + "`");
    if (kind == RangeKey::Cols) return setup_error(backticked(key) + " is not a column range: `" + text + "`");
    return setup_error("`printArea` is not a range: `" + text + "`");
  }
  // apply_page_setup stores start and end as the first and last title line, so corners typed in
  // reverse, as in "5:2", are put in order here.
  out.range = ordered_range(*out.range);
  return out;
}

// A JSON whole number (not negative, no fraction) as an unsigned value.
std::optional<std::uint64_t> whole_number(const JsonValue& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.as_number().as_f64();
  // 2.0 passes and 2.5 does not. Up to 1e15 a double holds every whole number exactly, so the cast
  // loses nothing.
  if (!std::isfinite(d) || d < 0 || d != std::floor(d) || d > 1e15) return std::nullopt;
  return static_cast<std::uint64_t>(d);
}

std::optional<std::uint64_t> decimal_text(std::string_view text) {
  text = core::trim_white_space(text);
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole trimmed text has to be digits: "12" gives 12, while "12a", "-3" and a number too
  // large for 64 bits give none.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

// Page breaks from an array: kept values as 0-based first lines of new
// pages, sorted, without duplicates, at most 1,026 of them.
std::optional<std::vector<std::uint32_t>> read_breaks(const JsonValue& params, std::string_view key, bool rows) {
  const JsonValue* v = param_member(params, key);
  // A missing key and a value that is no array both leave the stored breaks alone; an empty array
  // yields an empty list, which clears them.
  if (v == nullptr || !v->is_array()) return std::nullopt;
  const std::uint64_t limit = rows ? core::kMaxRows : core::kMaxCols;
  std::vector<std::uint32_t> out;
  for (const JsonValue& item : v->items()) {
    if (out.size() == kMaxBreaks) break;
    std::optional<std::uint64_t> index;
    if (std::optional<std::uint64_t> n = whole_number(item)) {
      if (*n >= 2 && *n <= limit) index = *n - 1;
    } else if (item.is_string()) {
      if (rows) {
        if (std::optional<std::uint64_t> t = decimal_text(item.as_string()); t && *t >= 2 && *t <= limit) index = *t - 1;
      } else {
        std::string_view letters = core::trim_white_space(item.as_string());
        while (letters.starts_with('$')) letters.remove_prefix(1);
        // Parsed letters already count from 0, so unlike numbers they are used without subtracting
        // 1: "$C" and the number 3 both give 2.
        if (std::optional<std::uint32_t> c = core::parse_column_letters(letters); c && *c > 0) index = *c;
      }
    }
    if (index) out.push_back(static_cast<std::uint32_t>(*index));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::optional<std::uint16_t> fit_pages(const JsonValue& params, std::string_view key) {
  const JsonValue* v = param_member(params, key);
  if (v == nullptr) return std::nullopt;
  const std::optional<std::uint64_t> n = whole_number(*v);
  // A value that is present but no whole number counts as 0, unlike a missing one, which changes
  // nothing. The cap of 32767 fits 16 bits, so a huge number cannot wrap.
  return static_cast<std::uint16_t>(n ? std::min<std::uint64_t>(*n, 32767) : 0);
}

std::optional<std::string> header_text(const JsonValue& params, std::string_view key) {
  std::optional<std::string> text = arg_str(params, key);
  // The prefix is copied to a new string first, as it may point into the text it replaces.
  if (text) *text = std::string(core::utf8_prefix(*text, 255));
  return text;
}

// Carries the checked values from read_page_setup to apply_page_setup. An empty optional leaves
// its setting as it is.
struct PageSetupChange {
  std::optional<model::Orientation> orientation;
  std::optional<model::PageOrder> page_order;
  std::optional<std::string> paper;
  std::array<std::optional<float>, 6> margins;
  std::optional<std::uint16_t> scale;
  std::optional<std::uint16_t> fit_width;
  std::optional<std::uint16_t> fit_height;
  std::optional<bool> fit_to_page, center_h, center_v, gridlines, headings;
  std::optional<std::string> header, footer;
  RangeOption title_rows, title_cols, print_area;
  std::optional<std::vector<std::uint32_t>> row_breaks, col_breaks;
};

// Returns at the first argument it refuses. It gets no access to the workbook, so a failure here
// leaves nothing half changed.
CommandResult<PageSetupChange> read_page_setup(const JsonValue& params) {
  PageSetupChange c;
  if (std::optional<std::string> o = arg_str(params, "orientation")) {
    if (*o == "portrait") {
      c.orientation = model::Orientation::Portrait;
    } else if (*o == "landscape") {
      c.orientation = model::Orientation::Landscape;
    } else {
      return setup_error("orientation must be portrait or landscape, not `" + *o + "`");
    }
  }
  if (std::optional<std::string> o = arg_str(params, "pageOrder")) {
    c.page_order = model::parse_page_order(*o);
    if (!c.page_order) return setup_error("pageOrder must be downThenOver or overThenDown, not `" + *o + "`");
  }
  if (std::optional<std::string> p = arg_str(params, "paper")) {
    if (!print::paper_size(*p)) return setup_error("unknown paper size `" + *p + "`");
    c.paper = std::string(core::trim_white_space(*p));
  }
  const JsonValue* margins = param_member(params, "margins");
  // Margins come from the `margins` object or, without one, from top-level keys. A name the object
  // lacks is still looked up at the top level, so {"margins": {"left": 1}, "top": 0.5} sets both.
  const JsonValue& source = margins != nullptr && margins->is_object() ? *margins : params;
  for (std::size_t i = 0; i < kMarginNames.size(); ++i) {
    std::optional<double> m = arg_f64(source, kMarginNames[i]);
    if (!m && &source != &params) m = arg_f64(params, kMarginNames[i]);
    if (!m) continue;
    if (!std::isfinite(*m) || *m < 0)
      return setup_error("margin `" + std::string(kMarginNames[i]) + "` must be a non-negative number of inches");
    c.margins[i] = static_cast<float>(std::min(*m, 20.0));
  }
  YXO_CMD_ASSIGN_OR_RETURN(c.title_rows, read_range_option(params, "titleRows", RangeKey::Rows));
  YXO_CMD_ASSIGN_OR_RETURN(c.title_cols, read_range_option(params, "titleCols", RangeKey::Cols));
  YXO_CMD_ASSIGN_OR_RETURN(c.print_area, read_range_option(params, "printArea", RangeKey::Area));
  c.row_breaks = read_breaks(params, "rowBreaks", true);
  c.col_breaks = read_breaks(params, "colBreaks", false);
  // Clamped before the cast, since converting an out-of-range double to 16 bits is undefined: 5
  // gives 10, and 84.6 gives 85.
  if (std::optional<double> s = arg_f64(params, "scale"); s && std::isfinite(*s))
    c.scale = static_cast<std::uint16_t>(std::round(std::clamp(*s, 10.0, 400.0)));
  c.fit_width = fit_pages(params, "fitWidth");
  c.fit_height = fit_pages(params, "fitHeight");
  c.fit_to_page = arg_bool(params, "fitToPage");
  c.center_h = arg_bool(params, "centerH");
  c.center_v = arg_bool(params, "centerV");
  c.gridlines = arg_bool(params, "gridlines");
  c.headings = arg_bool(params, "headings");
  c.header = header_text(params, "header");
  c.footer = header_text(params, "footer");
  return c;
}

void apply_page_setup(const PageSetupChange& c, model::PrintSettings& p) {
  if (c.orientation) p.orientation = *c.orientation;
  if (c.page_order) p.page_order = *c.page_order;
  if (c.paper) p.paper = *c.paper;
  for (std::size_t i = 0; i < c.margins.size(); ++i)
    if (c.margins[i]) p.margins[i] = *c.margins[i];
  // The order of the next three steps decides what a combination means. A scale ends fitting, page
  // counts then switch it on again, and fitToPage has the last word: scale 80 with fitWidth 2
  // leaves scale 80 and a fit of 2 by 1, and adding a true fitToPage makes the fit 1 by 1.
  if (c.scale) {
    p.scale = *c.scale;
    p.fit_to.reset();
  }
  if (c.fit_width || c.fit_height) {
    // A count that is not given keeps its stored value, or 1 when no fit was set: fitWidth 2 turns
    // 1 by 3 into 2 by 3.
    std::pair<std::uint16_t, std::uint16_t> fit = p.fit_to.value_or(std::pair<std::uint16_t, std::uint16_t>{1, 1});
    if (c.fit_width) fit.first = *c.fit_width;
    if (c.fit_height) fit.second = *c.fit_height;
    p.fit_to = fit;
  }
  if (c.fit_to_page) {
    if (*c.fit_to_page) {
      p.fit_to = std::pair<std::uint16_t, std::uint16_t>{1, 1};
    } else {
      p.fit_to.reset();
    }
  }
  if (c.center_h) p.center_h = *c.center_h;
  if (c.center_v) p.center_v = *c.center_v;
  if (c.gridlines) p.gridlines = *c.gridlines;
  if (c.headings) p.headings = *c.headings;
  if (c.header) p.header = *c.header;
  if (c.footer) p.footer = *c.footer;
  if (c.print_area.given) p.print_area = c.print_area.range;
  if (c.title_rows.given) {
    p.title_rows.reset();
    // The columns of the parsed range are dropped; its first and last row are what is kept.
    if (c.title_rows.range) p.title_rows = std::pair{c.title_rows.range->start.row, c.title_rows.range->end.row};
  }
  if (c.title_cols.given) {
    p.title_cols.reset();
    if (c.title_cols.range) p.title_cols = std::pair{c.title_cols.range->start.col, c.title_cols.range->end.col};
  }
  if (c.row_breaks) p.row_breaks = *c.row_breaks;
  if (c.col_breaks) p.col_breaks = *c.col_breaks;
}

}  // namespace

CommandResult<JsonValue> page_setup_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  // Arguments are read before run_edit is called, so a bad one returns its error without an edit
  // having begun.
  YXO_CMD_ASSIGN_OR_RETURN(const PageSetupChange change, read_page_setup(params));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    // The sheet is looked up in the edit's own workbook, because the change has to be made there.
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    apply_page_setup(change, sheet->print);
    return sheet->print.to_json_value();
  });
}

}  // namespace tabloom::engine
