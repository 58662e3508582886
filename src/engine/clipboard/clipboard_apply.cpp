// The rules that carry a clipboard cell into a pasted cell.
#include "engine/clipboard/clipboard_apply.h"

#include <utility>

#include "calc/dispatch.h"
#include "core/ascii.h"
#include "core/value.h"
#include "engine/edit/internal/cell_input.h"
#include "formula/ast.h"
#include "io/html/clipboard_html_util.h"
#include "model/style.h"
#include "model/workbook.h"
#include "numfmt/number_format.h"

namespace tabloom::engine {

using core::Value;
using io::ClipCell;
using io::ClipCss;
using io::ClipRows;

namespace {

constexpr std::string_view kPasteSpecial = "edit.pasteSpecial";

// The cell refers to a style interned in the workbook, so a change means taking a copy, editing
// it, interning the result and pointing the cell at it. Cells that share the old style keep it.
void set_number_format(model::Cell& cell, std::string_view code, model::Workbook& workbook) {
  model::Style style = workbook.styles.get(cell.style);
  style.num_fmt = model::NumFmt(code);
  cell.style = workbook.styles.intern(std::move(style));
}

// Double quotes in the text are dropped, since one would end the quoted literal early. A display
// text such as 5" then yields the code 0"", which renders as 5, fails the comparison in
// infer_number_format and gives no code.
std::string quoted_affix(std::string_view text) {
  if (text.empty()) return {};
  std::string out = "\"";
  for (char c : text) {
    if (c != '"') out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// Works on top of the style the cell already has: a property missing from the CSS keeps its value,
// and the four font flags can only switch an attribute on.
void apply_css(model::Cell& cell, const ClipCss& css, model::Workbook& workbook) {
  model::Style style = workbook.styles.get(cell.style);
  if (css.fill) style.fill = model::Fill::solid(model::Color::from_rgb_value(*css.fill));
  if (css.font_color) style.font.color = model::Color::from_rgb_value(*css.font_color);
  if (css.bold) style.font.bold = true;
  if (css.italic) style.font.italic = true;
  if (css.strike) style.font.strike = true;
  if (css.underline) style.font.underline = model::Underline::Single;
  if (css.align) style.align.h = *css.align;
  cell.style = workbook.styles.intern(std::move(style));
}

}  // namespace

CommandResult<io::TextGrid> check_pasted_text(std::string_view text, const io::ExternalTextLimits& limits) {
  core::Result<io::TextGrid> grid = io::check_external_text(text, limits);
  if (!grid.ok()) return CommandError::invalid_params(kPasteSpecial, grid.error());
  return std::move(grid).value();
}

std::string normalize_clip_whitespace(std::string_view text) {
  // U+00A0 is Unicode white space, so it splits like any other.
  return io::clip_html::collapse_white_space(text, false);
}

const ClipCell* agreeing_clip_cell(const ClipRows& rows, std::size_t row, std::size_t col,
                                   std::string_view text) {
  // Rows may differ in length, so the column is checked against its own row. The pointer returned
  // leads into `rows` and lasts only as long as that does.
  if (row >= rows.size() || col >= rows[row].size()) return nullptr;
  const ClipCell& cell = rows[row][col];
  return normalize_clip_whitespace(text) == normalize_clip_whitespace(cell.text) ? &cell : nullptr;
}

std::optional<double> clip_number_for(const model::Cell& cell, const ClipCell* clip,
                                      const model::StyleTable& styles) {
  if (clip == nullptr || !clip->number || cell.formula) return std::nullopt;
  // A value that typed input already made a number is replaced only when the clipboard number came
  // from the outside service's value; text is replaced by either kind.
  const bool applies = cell.value.is_text() || (cell.value.is_number() && clip->number_from_sheets_value);
  if (!applies) return std::nullopt;
  // A cell in the text format keeps its characters as entered, so digits in it do not turn into a
  // number.
  if (styles.get(cell.style).num_fmt.code() == "@") return std::nullopt;
  return clip->number;
}

void apply_clip_number(model::Cell& cell, std::string_view text, const ClipCell* clip,
                       model::Workbook& workbook) {
  const std::optional<double> number = clip_number_for(cell, clip, workbook.styles);
  if (!number) return;
  cell.value = Value::number(*number);
  // A format from the clipboard replaces whatever the cell has. Inference runs only for General,
  // so a format that typed input picked itself, such as one for a date, survives.
  if (clip->number_format) {
    set_number_format(cell, *clip->number_format, workbook);
  } else if (workbook.styles.get(cell.style).num_fmt.code() == "General") {
    if (std::optional<std::string> code = infer_number_format(text, *number)) {
      set_number_format(cell, *code, workbook);
    }
  }
}

// After the first unresolved name the remaining visits return at once. A formula without calls
// passes.
bool formula_names_resolve(const formula::Expr& expr, const model::Workbook& workbook, std::uint64_t sheet) {
  bool all = true;
  expr.walk([&](const formula::Expr& node) {
    if (!all) return;
    const auto* call = node.get_if<formula::FunctionNode>();
    if (call == nullptr) return;
    // An external-provider function counts as unknown here, yet a defined name spelled the same
    // still lets the call through.
    const bool known = calc::is_known_function(call->name) && !calc::is_external_function(call->name);
    if (!known && workbook.defined_name(call->name, sheet) == nullptr) all = false;
  });
  return all;
}

// The order matters: the style replaces the whole style, so the CSS must come last to be laid over
// it rather than lost.
void apply_clip_cell(std::optional<model::Cell>& cell, const ClipCell& clip, std::uint64_t sheet,
                     std::uint32_t row, std::uint32_t col, model::Workbook& workbook) {
  if (clip.style) {
    if (!cell) cell.emplace();
    cell->style = workbook.styles.intern(*clip.style);
  }
  if (clip.formula) {
    if (std::optional<std::string> a1 = r1c1_formula_to_a1(*clip.formula, row, col)) {
      CommandResult<std::optional<model::Cell>> entered = enter_cell_input(*a1, sheet, row, col, workbook);
      // Anything that fails to convert, enter or resolve is dropped without an error, and the cell
      // keeps the value it came with.
      if (entered.ok() && entered.value() && entered.value()->formula) {
        model::Cell& made = *entered.value();
        const model::ExprRef tree = made.formula->expr_view();
        if (tree && formula_names_resolve(*tree, workbook, sheet)) {
          // An existing cell takes only the value and formula, which keeps the style set above. A
          // new one takes the entered cell whole, with any style that entering gave it.
          if (cell) {
            cell->value = std::move(made.value);
            cell->formula = std::move(made.formula);
          } else {
            cell = std::move(made);
          }
        }
      }
    }
  }
  if (!clip.css.empty()) {
    if (!cell) cell.emplace();
    apply_css(*cell, clip.css, workbook);
  }
}

// Splits the text around its first and last digit, builds a code from the pieces and keeps it only
// if it renders back to the same text. "$1,234.50" for 1234.5 has the prefix "$", a comma and two
// decimals, so the code is "$"#,##0.00.
std::optional<std::string> infer_number_format(std::string_view display_text, double number) {
  const std::string t = normalize_clip_whitespace(display_text);
  const std::size_t first = t.find_first_of("0123456789");
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = t.find_last_of("0123456789");
  const std::string_view digits = std::string_view(t).substr(first, last - first + 1);
  // Only commas and dots may stand between the digits, so "12/05", "1 234" and "1.5E3" give none.
  for (char c : digits) {
    if (!core::is_ascii_digit(c) && c != ',' && c != '.') return std::nullopt;
  }
  std::string_view prefix = std::string_view(t).substr(0, first);
  const std::string_view suffix = std::string_view(t).substr(last + 1);
  // The sign comes from rendering the negative number, so it must lead the text and leave the
  // prefix: "-$5" gives "$"0, while "$-5" and "(5)" give none.
  if (number < 0.0) {
    if (prefix.empty() || prefix.front() != '-') return std::nullopt;
    prefix.remove_prefix(1);
  }
  std::size_t decimals = 0;
  if (const std::size_t dot = digits.find('.'); dot != std::string_view::npos) {
    decimals = std::min<std::size_t>(digits.size() - dot - 1, 30);
  }
  std::string code = quoted_affix(prefix);
  code += digits.find(',') != std::string_view::npos ? "#,##0" : "0";
  if (decimals > 0) code += "." + std::string(decimals, '0');
  code += quoted_affix(suffix);
  // This comparison catches what the split cannot judge. "50%" for 0.5 gives 0"%", which does not
  // render as 50%, and "12,34" for 1234 renders as 1,234; both end with no code.
  const core::CellResult<std::string> rendered =
      numfmt::format_for_text_function(Value::number(number), code, core::DateSystem::D1900);
  if (!rendered.ok() || normalize_clip_whitespace(rendered.value()) != t) return std::nullopt;
  return code;
}

}  // namespace tabloom::engine
