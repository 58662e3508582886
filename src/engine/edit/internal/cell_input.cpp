// Cell entry: typed text to a cell, literal text, JSON parameter text, the
// numberFormat and literal parameters, the argument-count check and the
// in-cell sparkline of a SPARKLINE formula.
#include "core/ascii.h"
#include "engine/edit/internal/cell_input.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "calc/once.h"
#include "core/json.h"
#include "core/typed_input.h"
#include "core/unicode.h"
#include "core/value.h"
#include "engine/edit/internal/edit.h"
#include "engine/internal/args.h"
#include "formula/ast.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "functions/registry.h"
#include "model/color.h"
#include "model/sheet.h"
#include "model/style.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::Value;
using core::json::JsonValue;
using formula::Expr;
using model::Cell;
using model::StyleId;

namespace {

constexpr std::string_view kGeneral = "General";
constexpr std::string_view kTextFormat = "@";

// A sheet that does not exist yields style 0, so callers need no check of their own.
StyleId style_in_force(const model::Workbook& wb, std::uint64_t sheet, std::uint32_t row, std::uint32_t col) {
  const model::Sheet* s = wb.sheet(sheet);
  return s == nullptr ? 0 : s->style_at(row, col);
}

std::string_view format_code(const model::Workbook& wb, StyleId style) { return wb.styles.get(style).num_fmt.code(); }

// Styles are shared between cells through their ids. The change is made on a copy that is interned
// under its own id, which leaves the other cells using base as they were.
StyleId style_with_format_code(model::Workbook& wb, StyleId base, std::string_view code) {
  model::Style style = wb.styles.get(base);
  style.num_fmt = model::NumFmt(code);
  return wb.styles.intern(std::move(style));
}

// The style, switched to wrap text when the text holds a line feed.
StyleId wrapped_for(model::Workbook& wb, StyleId base, std::string_view text) {
  if (text.find('\n') == std::string_view::npos) return base;
  const model::Style& current = wb.styles.get(base);
  if (current.align.wrap) return base;
  model::Style style = current;
  style.align.wrap = true;
  return wb.styles.intern(std::move(style));
}

// The cut to the length limit happens here, so the stored text no longer tells whether anything
// was lost; entered_text_was_cut has to look at the input.
Value text_value(std::string_view text) { return Value::text(core::truncate_text_utf16(text)); }


// A leading sign makes a formula only if the text is not a number and a letter or "(" follows:
// "+A1" and "-(2+3)" are formulas, "-5" is a number, and "-1+A1" is not taken as a formula because
// a digit follows the sign.
bool reads_as_formula(std::string_view text) {
  if (text.starts_with('=')) return true;
  if (text.size() <= 1 || (text[0] != '+' && text[0] != '-')) return false;
  if (core::parse_numeric_text_default(text)) return false;
  return core::is_ascii_letter(text[1]) || text[1] == '(';
}

// Parses the body, supplying up to eight missing closing parentheses.
CommandResult<Expr> parse_with_supplied_parens(std::string_view body) {
  std::string attempt(body);
  // The text is tried unchanged first, so a formula that parses gets nothing added. Parentheses go
  // only at the end, one per attempt.
  formula::ParseResult<Expr> parsed = formula::parse_formula(attempt);
  for (int appended = 0; !parsed.ok() && appended < kMaxSuppliedParens; ++appended) {
    attempt += ')';
    parsed = formula::parse_formula(attempt);
  }
  if (!parsed.ok()) return CommandError::failed("There's a problem with this formula: " + parsed.error().message);
  return std::move(parsed).value();
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The date or time format a formula's text suggests when its outermost
// call implies none.
std::optional<std::string_view> format_by_prefix(std::string_view formula_text) {
  // Sixteen bytes are enough for the longest prefix below. The opening parenthesis is part of each
  // prefix, so DATEVALUE( is not taken for DATE(, while TODAY()+7 still gets a date format.
  const std::string upper = ascii_upper(formula_text.substr(0, 16));
  for (std::string_view prefix : {"TODAY(", "DATE(", "EDATE(", "EOMONTH(", "WORKDAY("}) {
    if (std::string_view(upper).starts_with(prefix)) return "m/d/yyyy";
  }
  if (std::string_view(upper).starts_with("NOW(")) return "m/d/yyyy h:mm";
  if (std::string_view(upper).starts_with("TIME(")) return "h:mm AM/PM";
  return std::nullopt;
}

// Builds the formula cell without storing it. Parsing and the argument check come before any style
// is interned or the formula is saved, so a refused formula leaves the workbook's styles alone.
CommandResult<std::optional<Cell>> enter_formula(std::string_view text, std::uint64_t sheet, std::uint32_t row,
                                                 std::uint32_t col, StyleId style, model::Workbook& wb) {
  // Only "=" is dropped. A leading "+" or "-" is part of the expression and stays for the parser.
  const std::string_view body = text.starts_with('=') ? text.substr(1) : text;
  YXO_CMD_ASSIGN_OR_RETURN(Expr tree, parse_with_supplied_parens(body));
  tree = wb.normalize_lambda_calls(std::move(tree));
  YXO_CMD_TRY(check_function_arity(tree));

  std::optional<std::string> implied;
  // Has to be read from the tree here, because the tree is moved into the saved formula below.
  if (format_code(wb, style) == kGeneral) implied = calc::implied_number_format(tree);

  model::SavedFormula saved;
  const model::Sheet* s = wb.sheet(sheet);
  std::optional<model::CellView> old = s == nullptr ? std::nullopt : s->cell(row, col);
  if (old && old->has_formula()) {
    // An edit of an existing formula hands the old one over together with the new tree; a cell
    // without a formula starts from the tree alone.
    saved = model::SavedFormula::from_edit(*old->formula(), std::move(tree));
  } else {
    saved = model::SavedFormula::from_expr(std::move(tree));
  }

  // Only the General format gives way to an implied one; a format already chosen for the cell is
  // kept. The format implied by the tree comes first, and the text prefix is the fallback.
  if (format_code(wb, style) == kGeneral) {
    if (!implied) {
      if (std::optional<std::string_view> by_prefix = format_by_prefix(saved.text())) implied = std::string(*by_prefix);
    }
    if (implied) style = style_with_format_code(wb, style, *implied);
  }
  Cell cell = Cell::with_formula(std::move(saved));
  cell.style = style;
  return std::optional<Cell>(std::move(cell));
}

std::size_t scalar_count(std::string_view utf8) {
  // Counts code points by leaving out the UTF-8 continuation bytes, those of the form 10xxxxxx:
  // "é" takes two bytes and counts as one.
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool is_text_literal(const Expr& e) { return e.get_if<formula::TextNode>() != nullptr; }

// Applies one key and value of the options array. The key must arrive in lower case. Unknown keys
// are ignored, and rows are applied in order, so a later row with the same key overrides an
// earlier one.
void apply_sparkline_option(model::Sparkline& line, std::string_view key, const Expr& value) {
  const auto* text = value.get_if<formula::TextNode>();
  if (key == "charttype") {
    if (text == nullptr) return;
    const std::string kind = core::to_ascii_lower(text->view());
    if (kind == "column" || kind == "bar") {
      line.kind = model::SparklineKind::Column;
    } else if (kind == "winloss") {
      line.kind = model::SparklineKind::WinLoss;
    } else {
      // Any other chart type text falls back to a line.
      line.kind = model::SparklineKind::Line;
    }
  } else if (key == "color" || key == "color1") {
    if (text == nullptr) return;
    // A colour that does not parse leaves the one set so far.
    if (std::optional<model::Color> color = model::parse_hex_color(text->view())) line.color = *color;
  } else if (key == "markers") {
    const auto* flag = value.get_if<formula::BoolNode>();
    // Anything but a TRUE literal turns the markers off; the text "TRUE" does not count.
    line.markers = flag != nullptr && flag->value;
  }
}

}  // namespace

// Decides what typed text becomes, in an order that matters: empty text, then a Text-formatted
// cell, then a formula, then a parsed constant. Nothing is stored in the cell; the caller passes
// the result to storage, where no cell means removal.
CommandResult<std::optional<Cell>> enter_cell_input(std::string_view text, std::uint64_t sheet, std::uint32_t row,
                                                    std::uint32_t col, model::Workbook& wb) {
  const StyleId style = style_in_force(wb, sheet, row, col);
  if (text.empty()) {
    Cell cell;
    cell.style = style;
    // Clearing a cell with formatting keeps a cell that carries only the style; without anything
    // to keep, none is returned and store_entered_cell removes the position.
    if (cell.is_blank()) return std::optional<Cell>();
    return std::optional<Cell>(std::move(cell));
  }
  // Comes before the formula test so that "=A1" typed into a Text-formatted cell stays text.
  if (format_code(wb, style) == kTextFormat) return std::optional<Cell>(Cell{text_value(text), nullptr, style});
  if (reads_as_formula(text)) return enter_formula(text, sheet, row, col, style, wb);

  core::ParsedInput parsed = core::parse_typed_input(text, wb.date_system, wb.region);
  StyleId typed_style = style;
  // The format suggested by the typed text is used only over General: "5%" typed into a cell
  // formatted "0.00" keeps "0.00".
  if (parsed.number_format && format_code(wb, style) == kGeneral) {
    typed_style = style_with_format_code(wb, style, *parsed.number_format);
  }
  typed_style = wrapped_for(wb, typed_style, text);
  return std::optional<Cell>(Cell{parsed.value.clamp_text_length(), nullptr, typed_style});
}

CommandResult<std::optional<Cell>> enter_cell_input(std::string_view text, std::uint64_t sheet, std::uint32_t row,
                                                    std::uint32_t col, EditContext& context) {
  return enter_cell_input(text, sheet, row, col, context.workbook);
}

// Skips all interpretation: "=A1" and "007" are stored as typed, up to the length limit. Only the
// wrap setting may differ from the style in force.
Cell literal_cell_input(std::string_view text, std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                        model::Workbook& wb) {
  const StyleId style = wrapped_for(wb, style_in_force(wb, sheet, row, col), text);
  return Cell{text_value(text), nullptr, style};
}

Cell literal_cell_input(std::string_view text, std::uint64_t sheet, std::uint32_t row, std::uint32_t col,
                        EditContext& context) {
  return literal_cell_input(text, sheet, row, col, context.workbook);
}

// Measures the input, since the cell's text is already shortened, and counts UTF-16 units like the
// limit. Formulas and values that did not end up as text are never reported. Outside literal entry
// a leading apostrophe is not counted, so a text of exactly kMaxTextUtf16 units behind it is not
// reported as cut.
bool entered_text_was_cut(std::string_view input, bool literal, const std::optional<Cell>& cell) {
  if (!cell || cell->formula || !cell->value.is_text()) return false;
  std::size_t units = core::utf16_length(input);
  if (!literal && input.starts_with('\'')) --units;
  return units > core::kMaxTextUtf16;
}

void add_text_cut_warning(JsonValue& result) {
  JsonValue warnings = JsonValue::array();
  warnings.push_back(JsonValue(kEnteredTextCutWarning));
  result.set_ordered("warnings", std::move(warnings));
}

// Gives the text that cell entry would read for a JSON value. Null becomes empty text, which
// enter_cell_input treats as clearing the cell.
std::string cell_value_text(const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::Null:
      return {};
    case JsonValue::Kind::Bool:
      return value.as_bool() ? "TRUE" : "FALSE";
    case JsonValue::Kind::String:
      return value.as_string();
    case JsonValue::Kind::Number:
    case JsonValue::Kind::Array:
    case JsonValue::Kind::Object:
      // Numbers, arrays and objects are passed on in their JSON spelling, so 1.5 becomes "1.5" and
      // is parsed again as typed input.
      return core::json::to_string(value);
  }
  return {};
}

// A missing or null parameter means false. Other kinds are refused and not converted, so 1 or
// "true" is an error.
CommandResult<bool> arg_literal(const JsonValue& params, std::string_view command_id) {
  const JsonValue* v = param_member(params, "literal");
  if (v == nullptr || v->is_null()) return false;
  if (v->is_bool()) return v->as_bool();
  return CommandError::invalid_params(command_id, "`literal` must be true or false");
}

// All checks come before the style changes, so a refused format leaves the cell as it was. The
// length is counted in characters, not bytes, and a formula is refused even if its result would be
// a number.
CommandStatus apply_number_format_param(Cell& cell, model::Workbook& workbook, const std::optional<std::string>& format,
                                        std::string_view command_id) {
  if (!format) return CommandOk{};
  if (scalar_count(*format) > kMaxNumberFormatChars) {
    return CommandError::invalid_params(command_id, "number format exceeds the 255-character limit");
  }
  if (cell.formula || !cell.value.is_number()) {
    return CommandError::invalid_params(command_id, "numberFormat requires a numeric constant");
  }
  cell.style = style_with_format_code(workbook, cell.style, *format);
  return CommandOk{};
}

// Walks the tree with its own stack, so deep nesting does not use up the call stack. A call is
// checked before its arguments, and the walk stops at the first refused call; the visiting order
// therefore decides which error the user sees.
CommandStatus check_function_arity(const Expr& expr) {
  // Children are pushed right to left so that the leftmost is visited first.
  std::vector<const Expr*> pending{&expr};
  auto push_reversed = [&pending](const std::vector<Expr>& children) {
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(&*it);
  };
  while (!pending.empty()) {
    const Expr* node = pending.back();
    pending.pop_back();
    switch (node->kind()) {
      case Expr::Kind::Function: {
        const auto& call = *node->get_if<formula::FunctionNode>();
        // A name the registry does not know is not an error here, but its arguments are still
        // checked.
        if (const functions::FunctionSpec* spec = functions::lookup_function(call.name)) {
          const std::uint64_t n = call.args.size();
          if (!spec->accepts_arg_count(n)) {
            // A refused count that is not below the minimum is reported as too many.
            const std::string word = n < spec->min_args ? "few" : "many";
            return CommandError::failed(std::string(spec->name) + " has too " + word + " arguments. Use " +
                                        std::string(spec->signature));
          }
        }
        push_reversed(call.args);
        break;
      }
      case Expr::Kind::Invoke: {
        const auto& invoke = *node->get_if<formula::InvokeNode>();
        push_reversed(invoke.args);
        // Pushed after the arguments so that it is popped, and checked, before them.
        pending.push_back(invoke.callee.get());
        break;
      }
      case Expr::Kind::Array: {
        const auto& rows = node->get_if<formula::ArrayNode>()->rows;
        // Rows are reversed as well as the items in each row, which makes the first item of the
        // first row come out first.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) push_reversed(*row);
        break;
      }
      case Expr::Kind::Unary:
        pending.push_back(node->get_if<formula::UnaryNode>()->operand.get());
        break;
      case Expr::Kind::Binary: {
        const auto& binary = *node->get_if<formula::BinaryNode>();
        pending.push_back(binary.right.get());
        pending.push_back(binary.left.get());
        break;
      }
      case Expr::Kind::Paren:
        pending.push_back(node->get_if<formula::ParenNode>()->inner.get());
        break;
      default:
        break;
    }
  }
  return CommandOk{};
}

// Yields a sparkline only if SPARKLINE is the outermost call with one or two arguments:
// SPARKLINE(A1:A5)+1 has a binary node at the root and gives none.
std::optional<model::Sparkline> derive_cell_sparkline(std::uint32_t row, std::uint32_t col, const Cell& cell) {
  if (!cell.formula) return std::nullopt;
  const model::ExprRef tree = cell.formula->expr_view();
  if (!tree) return std::nullopt;
  const auto* call = tree->get_if<formula::FunctionNode>();
  if (call == nullptr || call->name != "SPARKLINE" || call->args.empty() || call->args.size() > 2) {
    return std::nullopt;
  }
  model::Sparkline line;
  line.cell = core::CellRef{row, col};
  // The source is kept as formula text and is not evaluated here; one that prints longer than the
  // limit gives no sparkline.
  line.source = formula::print_formula(call->args[0]);
  if (line.source.size() > kMaxSparklineSourceBytes) return std::nullopt;
  line.kind = model::SparklineKind::Line;
  line.color = model::Color::theme(4, 0);
  line.markers = false;
  if (call->args.size() == 1) return line;

  const auto* options = call->args[1].get_if<formula::ArrayNode>();
  // The second argument must be an array constant such as {"charttype","column";"markers",TRUE}.
  // Anything else, a cell range included, gives no sparkline at all, not one with the defaults.
  if (options == nullptr) return std::nullopt;
  constexpr std::size_t kMaxOptionRows = 32;
  const std::size_t rows = std::min(options->rows.size(), kMaxOptionRows);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::vector<Expr>& pair = options->rows[i];
    // A row without a value or with a key that is not text is skipped, and the remaining rows
    // still apply. Columns after the second are ignored.
    if (pair.size() < 2 || !is_text_literal(pair[0])) continue;
    apply_sparkline_option(line, core::to_ascii_lower(pair[0].get_if<formula::TextNode>()->view()), pair[1]);
  }
  return line;
}

// Puts the entered cell and its sparkline in place together, so that the sheet's list matches the
// cell's formula.
void store_entered_cell(EditContext& context, std::uint64_t sheet, core::CellRef pos, std::optional<Cell> cell) {
  model::Sheet* s = context.workbook.sheet_mut(sheet);
  if (s == nullptr) return;
  std::optional<model::Sparkline> derived;
  // Derived first, because the cell is moved away when it is stored.
  if (cell) derived = derive_cell_sparkline(pos.row, pos.col, *cell);
  if (!s->sparklines.empty()) {
    // The old sparkline of this position goes whatever the new content is; otherwise one would
    // remain after its formula was replaced, or stand beside the new one.
    std::erase_if(s->sparklines, [pos](const model::Sparkline& line) { return line.cell == pos; });
  }
  if (cell) {
    s->set_cell(pos.row, pos.col, std::move(*cell));
  } else {
    s->remove_cell(pos.row, pos.col);
  }
  if (derived) s->sparklines.push_back(std::move(*derived));
  // A removal is noted as a change too.
  context.note_changed_cell(sheet, pos.row, pos.col);
}

}  // namespace tabloom::engine
