// CELL: facts about one cell (address, position, contents, style, width,
// file and sheet name) and the short format codes it derives from a
// number-format code.
#include "calc/internal/fn_cell.h"

#include <cmath>
#include <string>
#include <string_view>

#include "calc/internal/special.h"
#include "core/unicode.h"
#include "formula/printer.h"
#include "model/line_info.h"
#include "model/workbook.h"
#include "numfmt/number_format.h"

namespace tabloom::calc {

namespace {

using core::CellError;
using core::Value;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Each of these marks claims the character after it: split_format_sections copies the pair
// unchanged, while normalize_format_section drops the mark and may keep the other character.
bool is_escape(char c) { return c == '\\' || c == '*' || c == '_'; }

// Gives null only for a null sheet, which is how the readers below know to return their defaults.
const model::Style* style_of(const model::Sheet* sheet, const model::Workbook& wb, core::CellRef cell) {
  if (sheet == nullptr) return nullptr;
  return &wb.styles.get(sheet->style_at(cell.row, cell.col));
}

// The code "P", "S", "C", "," or "F" takes: its letter and the decimals.
std::string with_decimals(std::string_view letter, std::string_view normalized) {
  // For "P" and "0.00%" this gives "P2".
  return std::string(letter) + std::to_string(format_decimals(normalized));
}

// Expects lower-cased, normalized text. cell_format_code calls it last, once percent, scientific
// and "$" codes are settled. The tests for two letters must come before those for one, or "d/m/yy
// h:mm" would stop at a date code instead of "D11".
std::string date_time_code(std::string_view n) {
  const bool d = contains(n, "d");
  const bool y = contains(n, "y");
  const bool h = contains(n, "h");
  const bool s = contains(n, "s");
  if ((d && h) || (y && h)) return "D11";
  // "d-mmm-yy" has both a month name and a dash, so it gives "D1"; "yyyy/mm/dd" gives "D4".
  if (d && y) return contains(n, "mmm") && contains(n, "-") ? "D1" : "D4";
  if (d) return contains(n, "mmm") ? "D2" : "D5";
  if (y) return contains(n, "mmm") ? "D3" : "D4";
  if (h) {
    // "h:mm am/pm" gives "D7" and "h:mm:ss am/pm" gives "D8"; without the marker the same two give
    // "D9" and "D10".
    if (contains(n, "am/pm") || contains(n, "a/p")) return s ? "D8" : "D7";
    return s ? "D10" : "D9";
  }
  // With no day, year or hour the code counts as a plain number: "#,##0.00" gives ",2" and "0.00"
  // gives "F2".
  return with_decimals(contains(n, ",") ? "," : "F", n);
}

// Every character of a path up to its last separator ("/" or "\", so that
// both the system's paths and Windows-style texts split), and the rest.
std::pair<std::string_view, std::string_view> split_path(std::string_view path) {
  // Both returned views point into the caller's text, so that text must outlive them. For
  // "/home/a.xlsx" last is 5, which splits it into "/home" and "a.xlsx".
  const std::size_t last = path.find_last_of("/\\");
  if (last == std::string_view::npos) return {std::string_view(), path};
  std::string_view dir = path.substr(0, last);
  // A root ("/", "C:\") keeps its separator, as a parent path does.
  if (dir.empty() || dir.back() == ':') dir = path.substr(0, last + 1);
  // A path that ends in a separator leaves the second part empty, which cell_info_filename answers
  // with an empty text.
  return {dir, path.substr(last + 1)};
}

std::string_view prefix_for(model::HAlign align) {
  switch (align) {
    case model::HAlign::General:
    case model::HAlign::Left:
      return "'";
    case model::HAlign::Center:
      return "^";
    case model::HAlign::Right:
      return "\"";
    case model::HAlign::Fill:
      return "\\";
    case model::HAlign::Justify:
    case model::HAlign::CenterAcross:
    case model::HAlign::Distributed:
      return "";
  }
  return "";
}

// Formats the sample value -1 and asks whether the result carries a colour, so what counts is the
// section that a negative number selects: "0;[Red]0" gives true, though its first section has no
// colour.
bool format_shows_colour(const model::Sheet* sheet, const model::Workbook& wb, core::CellRef cell) {
  std::string code = cell_number_format(sheet, wb, cell);
  // A null sheet yields an empty code, which is treated here as General.
  if (code.empty()) code = "General";
  const numfmt::NumberFormat format = numfmt::NumberFormat::compile(code);
  return numfmt::format_value_plain(Value::number(-1), format, wb.date_system).colour.has_value();
}

// Built only once a cell is known; an empty optional of it means there is no cell to report on.
struct Target {
  std::uint64_t sheet = 0;
  core::CellRef cell;
};

EvalResult evaluate_cell_function(Evaluator& ev, std::string_view, std::span<const formula::Expr> args) {
  if (args.empty() || args.size() > 2) return EvalResult::error(CellError::Value);
  // The info argument is reduced to one scalar and its display text, and an error in it is
  // returned before the reference is looked at.
  const core::CellResult<std::string> shown = ev.evaluate_value(args[0]).to_scalar().display_text();
  if (!shown.ok()) return EvalResult::error(shown.error());
  const std::string info = core::to_lower_full(shown.value());

  std::optional<Target> target;
  if (args.size() == 2) {
    const EvalResult ref = ev.evaluate(args[1]);
    if (!ref.is_reference()) return EvalResult::error(CellError::Value);
    // An empty reference is no type error: target stays unset and the check below returns the Ref
    // error.
    if (!ref.reference().empty()) {
      // Only the top-left cell of the first area is used, so B2:D5 reports on B2.
      const SheetRange& first = ref.reference().front();
      target = Target{first.sheet, first.range.start};
    }
  } else {
    // Without a reference the answer depends on the active cell, which no argument mentions, so
    // the call has to be recorded as volatile.
    ev.context().note_volatile();
    const model::Workbook& wb = ev.context().workbook();
    if (const model::Sheet* active = wb.active()) target = Target{wb.active_sheet, active->view_active};
  }
  if (!target) return EvalResult::error(CellError::Ref);

  RecalcContext& ctx = ev.context();
  const core::CellRef at = target->cell;
  Value contents;
  // The cell's value is fetched just for the info types that use it. A new branch that reads
  // contents must be added to this condition, or it will see an empty value.
  if (info == "type" || info == "prefix" || info == "contents")
    contents = ctx.cell_value(target->sheet, at.row, at.col);
  const std::optional<std::string> file_name = ctx.file_name();
  const model::Workbook& wb = ctx.workbook();
  const model::Sheet* sheet = wb.sheet(target->sheet);

  if (info == "address") {
    // Rows are stored from zero, so row 0 and column 0 give "$A$1". The row is widened before 1 is
    // added so that the sum cannot wrap in a narrower type.
    std::string address =
        "$" + core::column_letters(at.col) + "$" + std::to_string(std::uint64_t{at.row} + 1);
    // A reference to another sheet is named with its sheet, as a formula names it.
    if (args.size() == 2 && sheet != nullptr && target->sheet != ev.sheet)
      address = formula::quote_sheet_name(sheet->name) + "!" + address;
    return Value::text(std::move(address));
  }
  if (info == "row") return Value::number(static_cast<double>(at.row) + 1);
  if (info == "col") return Value::number(static_cast<double>(at.col) + 1);
  if (info == "contents") return contents;
  // Whatever is neither empty nor text reports "v", errors and booleans included.
  if (info == "type") return Value::text(contents.is_empty() ? "b" : contents.is_text() ? "l" : "v");
  if (info == "width") return Value::number(cell_column_width(sheet, wb, at));
  if (info == "filename") {
    std::optional<std::string> sheet_name;
    if (sheet != nullptr) sheet_name = sheet->name;
    return Value::text(cell_info_filename(file_name, sheet_name));
  }
  if (info == "sheetname")
    return Value::text(sheet != nullptr ? std::string_view(sheet->name) : std::string_view());
  if (info == "protect") return Value::number(cell_is_locked(sheet, wb, at) ? 1 : 0);
  if (info == "format") return Value::text(cell_format_code(cell_number_format(sheet, wb, at)));
  if (info == "color") return Value::number(format_shows_colour(sheet, wb, at) ? 1 : 0);
  if (info == "parentheses") return Value::number(cell_format_has_parentheses(sheet, wb, at) ? 1 : 0);
  if (info == "prefix") {
    // The alignment mark applies to text alone; a number or an empty cell gives an empty text
    // whatever its alignment.
    if (!contents.is_text()) return Value::text("");
    return Value::text(prefix_for(cell_halign(sheet, wb, at)));
  }
  // An unknown info text is detected only here, after the target is settled, so with an empty
  // reference the Ref error wins.
  return EvalResult::error(CellError::Value);
}

const SpecialFunction kCellFunctions[] = {
    {"CELL", evaluate_cell_function},
};

}  // namespace

std::span<const SpecialFunction> cell_special_functions() { return kCellFunctions; }

// Starts with one empty section, so callers may take front() even for an empty code. For 0;"a;b"
// the result is 0 and "a;b" with its quotes, because the second ";" lies inside quotes.
std::vector<std::string> split_format_sections(std::string_view code) {
  std::vector<std::string> sections(1);
  bool quoted = false;
  bool bracket = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    // Escapes are tested before the quote and bracket states, so an escaped ";" does not split and
    // an escaped quote does not toggle.
    if (is_escape(c)) {
      sections.back() += c;
      if (i + 1 < code.size()) sections.back() += code[++i];
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == '[') {
      bracket = true;
    } else if (!quoted && c == ']') {
      bracket = false;
    } else if (!quoted && !bracket && c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

// For "kg" 0.00_) the quoted unit goes, "_" goes and ")" stays, which leaves 0.00) after a space.
// The tests in cell_format_code rely on this, since letters in a literal would otherwise look like
// date or exponent letters.
std::string normalize_format_section(std::string_view section) {
  std::string out;
  bool quoted = false;
  bool bracket = false;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (is_escape(c)) {
      if (i + 1 < section.size()) {
        const char next = section[++i];
        if (!quoted && !bracket) out += next;
      }
    } else if (!quoted && c == '[') {
      bracket = true;
    } else if (!quoted && c == ']') {
      bracket = false;
    } else if (!quoted && !bracket) {
      out += c;
    }
  }
  return out;
}

std::uint32_t format_decimals(std::string_view text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return 0;
  std::uint32_t n = 0;
  // Counting stops at the first character other than "0": "0.0#" gives 1 and "#.##" gives 0.
  for (std::size_t i = dot + 1; i < text.size() && text[i] == '0'; ++i) ++n;
  return n;
}

// Works through the first section from the most specific test to the least, and the first match
// decides. A second section matters only for the "-" after a percent code.
std::string cell_format_code(std::string_view code) {
  const std::vector<std::string> sections = split_format_sections(code);
  const std::string first_lower = core::to_lower_full(sections.front());
  // Elapsed-time marks must be looked for before normalizing, which removes everything in
  // brackets.
  if (contains(first_lower, "[h]") || contains(first_lower, "[m]") || contains(first_lower, "[s]"))
    return "G";

  const std::string n = core::to_lower_full(normalize_format_section(sections.front()));
  const std::string_view t = core::trim_white_space(n);
  // Without this test "general" would match nothing further down and end as "F0".
  if (t.empty() || t == "general" || t == "@") return "G";
  if (contains(n, "%")) {
    std::string out = with_decimals("P", n);
    // "0.00%;(0.00%)" gives "P2-".
    if (sections.size() > 1 && contains(normalize_format_section(sections[1]), "(")) out += "-";
    return out;
  }
  // The "0" is required as well, so that a stray letter "e" alone does not make a code scientific.
  // "0.00e+00" gives "S2".
  if (contains(n, "e") && contains(n, "0")) return with_decimals("S", n);
  if (contains(n, "$")) return with_decimals("C", n);
  return date_time_code(n);
}

bool cell_is_locked(const model::Sheet* sheet, const model::Workbook& wb, core::CellRef cell) {
  const model::Style* style = style_of(sheet, wb, cell);
  return style != nullptr && style->protection.locked;
}

model::HAlign cell_halign(const model::Sheet* sheet, const model::Workbook& wb, core::CellRef cell) {
  const model::Style* style = style_of(sheet, wb, cell);
  return style != nullptr ? style->align.h : model::HAlign::General;
}

std::string cell_number_format(const model::Sheet* sheet, const model::Workbook& wb, core::CellRef cell) {
  const model::Style* style = style_of(sheet, wb, cell);
  return style != nullptr ? std::string(style->num_fmt.code()) : std::string();
}

bool cell_format_has_parentheses(const model::Sheet* sheet, const model::Workbook& wb, core::CellRef cell) {
  if (sheet == nullptr) return false;
  const std::string first =
      normalize_format_section(split_format_sections(cell_number_format(sheet, wb, cell)).front());
  // Both brackets must be there: "0_)" normalizes to "0)", where the ")" is only a spacing
  // character, and gives false.
  return contains(first, "(") && contains(first, ")");
}

double cell_column_width(const model::Sheet* sheet, const model::Workbook&, core::CellRef cell) {
  if (sheet == nullptr) return 8;
  return std::round(model::pixels_to_char_width(sheet->col_width(cell.col)));
}

// "/home/a.xlsx" with sheet "Data" gives "/home/[a.xlsx]Data"; a bare "a.xlsx" gives
// "[a.xlsx]Data".
std::string cell_info_filename(const std::optional<std::string>& file_name,
                               const std::optional<std::string>& sheet_name) {
  if (!file_name) return std::string();
  const auto [dir, file] = split_path(*file_name);
  if (file.empty()) return std::string();
  std::string out(dir);
  // The folder keeps the separator its path uses: a POSIX path gets "/".
  const bool posix = dir.find('/') != std::string_view::npos && dir.find('\\') == std::string_view::npos;
  // A root folder already ends in its separator, so none is added: "/a.xlsx" becomes "/[a.xlsx]".
  // A folder that mixes both separators gets "\".
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') out += posix ? '/' : '\\';
  out += '[';
  out += file;
  out += ']';
  if (sheet_name) out += *sheet_name;
  return out;
}

}  // namespace tabloom::calc
