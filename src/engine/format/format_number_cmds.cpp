// The number-format commands with their presets and decimal steps, and the
// cell-style command with the built-in styles.
#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "core/general_number.h"
#include "core/json.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/format/internal/format_handlers.h"
#include "engine/format/internal/style_pipeline.h"
#include "engine/internal/args.h"
#include "engine/number_format_presets.h"
#include "model/sheet.h"
#include "model/theme.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;
using model::BorderStyle;
using model::Color;

namespace {

// Builds number formats and whole cell styles and applies them to the target cells through
// apply_style_change. The number commands come down to one format code, taken from a preset, from
// the caller or from the active cell's code with a decimal added or removed, and change nothing
// but the number format. The cell-style command looks for a name among the workbook's own styles,
// then in the built-in tables, and replaces the cell's style except where the number format has to
// survive.
constexpr std::string_view kAccountingCode = R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))";
// The four sections serve positive numbers, negative numbers, zero and text. The "_(" and "_)"
// parts leave gaps as wide as the brackets, so positive amounts line up with bracketed negative
// ones.
constexpr std::string_view kCommaCode = R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))";
constexpr std::string_view kCurrency0Code = R"(_("$"* #,##0_);_("$"* \(#,##0\);_("$"* "-"_);_(@_))";
constexpr std::string_view kComma0Code = R"(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))";

FormatHandlerResult apply_number_format(Engine& engine, const JsonValue& params, std::string_view code) {
  const model::NumFmt fmt(code);
  return apply_style_change(engine, params, [&fmt](model::Style& s) { s.num_fmt = fmt; });
}

// Digits after the point of the shortest decimal text of x, without exponent.
int general_decimals(double x) {
  const std::string text = core::shortest_plain_decimal(x);
  const std::size_t dot = text.find('.');
  return dot == std::string_view::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

// Adds or removes one decimal in a single section, working from the last digit placeholder outside
// quotes and brackets. "0%" becomes "0.0%" and "0.00" becomes "0.000" with a positive step. A
// section without placeholders, such as "@", comes back unchanged, as does "#,##0" when a decimal
// is to be removed.
std::string adjust_section_decimals(std::string section, int step) {
  bool in_quotes = false;
  bool in_brackets = false;
  std::optional<std::size_t> last_digit;
  std::optional<std::size_t> point;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '"') {
      in_quotes = !in_quotes;
      continue;
    }
    if (!in_quotes && c == '[') {
      in_brackets = true;
      continue;
    }
    if (!in_quotes && c == ']') {
      in_brackets = false;
      continue;
    }
    if (in_quotes || in_brackets) continue;
    if (c == '0' || c == '#' || c == '?') last_digit = i;
    if (c == '.' && !point) point = i;
    // Stops before the exponent so that its digits are not taken for decimals: "0.00E+00" grows to
    // "0.000E+00".
    if (c == 'e' || c == 'E') break;
  }
  if (!last_digit) return section;
  if (step > 0) {
    section.insert(*last_digit + 1, point ? "0" : ".0");
  } else if (point && *point < *last_digit) {
    // The point goes together with its last decimal, so "0.0" becomes "0" and not "0.". The digit
    // is erased first because it stands behind the point, whose index stays valid.
    const bool after_point = *last_digit == *point + 1;
    section.erase(*last_digit, 1);
    if (after_point) section.erase(*point, 1);
  }
  return section;
}

FormatHandlerResult step_decimals(Engine& engine, const JsonValue& params, int step) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  // The active cell alone decides the new code, which then goes to the whole target, so cells with
  // different formats end up with the same one.
  const core::CellRef at = doc->selection.active;
  const std::string code(doc->workbook->styles.get(sheet->style_at(at.row, at.col)).num_fmt.code());
  return apply_number_format(engine, params, adjust_decimals(code, sheet->value_at(at.row, at.col), step));
}

constexpr std::array<std::string_view, 5> kNumberFormatOnly{"Comma", "Comma [0]", "Currency", "Currency [0]",
                                                            "Percent"};

model::Borders four_sides(BorderStyle style, Color color) {
  model::Borders b;
  b.left = b.right = b.top = b.bottom = model::BorderLine{style, color};
  return b;
}

Color rgb(std::uint32_t v) { return Color::from_rgb_value(v); }

// 0xFFFFFFFF serves as the "not set" mark because a colour here has just 24 bits; white, 0xFFFFFF,
// stays usable as a real colour.
struct BuiltinLook {
  std::string_view name;
  std::uint32_t font_color;  // 0xFFFFFFFF: automatic
  bool bold = false;
  bool italic = false;
  std::uint32_t fill = 0xFFFFFFFF;  // none
  BorderStyle sides = BorderStyle::None;
  std::uint32_t side_color = 0;
};

// The coloured styles of the gallery's "Good, Bad and Neutral" and "Data and Model" groups.
constexpr std::array<BuiltinLook, 12> kLooks{{
    {"Good", 0x006100, false, false, 0xC6EFCE},
    {"Bad", 0x9C0006, false, false, 0xFFC7CE},
    {"Neutral", 0x9C5700, false, false, 0xFFEB9C},
    {"Calculation", 0xFA7D00, true, false, 0xF2F2F2, BorderStyle::Thin, 0x7F7F7F},
    {"Check Cell", 0xFFFFFF, true, false, 0xA5A5A5, BorderStyle::Double, 0x3F3F3F},
    {"Explanatory Text", 0x7F7F7F, false, true},
    {"Input", 0x3F3F76, false, false, 0xFFCC99, BorderStyle::Thin, 0x7F7F7F},
    {"Linked Cell", 0xFA7D00},
    {"Note", 0xFFFFFFFF, false, false, 0xFFFFCC, BorderStyle::Thin, 0xB2B2B2},
    {"Output", 0x3F3F3F, true, false, 0xF2F2F2, BorderStyle::Thin, 0x3F3F3F},
    {"Warning Text", 0xFF0000},
    {"Normal", 0xFFFFFFFF},
}};

std::optional<model::Style> look_style(std::string_view name) {
  const auto it =
      std::find_if(kLooks.begin(), kLooks.end(), [&](const BuiltinLook& l) { return l.name == name; });
  if (it == kLooks.end()) return std::nullopt;
  model::Style s;
  if (it->font_color != 0xFFFFFFFF) s.font.color = rgb(it->font_color);
  s.font.bold = it->bold;
  s.font.italic = it->italic;
  if (it->fill != 0xFFFFFFFF) s.fill = model::Fill::solid(rgb(it->fill));
  if (it->sides != BorderStyle::None) s.borders = four_sides(it->sides, rgb(it->side_color));
  // This look has a line on one side, which the table's single value for four sides cannot
  // express.
  if (name == "Linked Cell") s.borders.bottom = {BorderStyle::Double, rgb(0xFF8001)};
  return s;
}

std::optional<model::Style> heading_style(std::string_view name, const model::Theme& theme) {
  model::Style s;
  const Color dark2 = Color::theme(3, 0);
  if (name == "Title") {
    // The font name is copied from the theme given at the time of the call, unlike the colours,
    // which are built from theme indexes.
    s.font.name = theme.major_font;
    s.font.size = 18;
    s.font.color = dark2;
    return s;
  }
  // The tint uses the scale of accent_style, from 0 for the plain theme colour up to 1000.
  struct Heading {
    std::string_view name;
    float size;
    BorderStyle line;
    std::int16_t tint;
  };
  static constexpr std::array<Heading, 4> kHeadings{{{"Heading 1", 15, BorderStyle::Thick, 0},
                                                     {"Heading 2", 13, BorderStyle::Thick, 500},
                                                     {"Heading 3", 11, BorderStyle::Medium, 400},
                                                     {"Heading 4", 11, BorderStyle::None, 0}}};
  for (const Heading& h : kHeadings) {
    if (h.name != name) continue;
    s.font.size = h.size;
    s.font.bold = true;
    s.font.color = dark2;
    if (h.line != BorderStyle::None) s.borders.bottom = {h.line, Color::theme(4, h.tint)};
    return s;
  }
  if (name == "Total") {
    s.font.bold = true;
    s.borders.top = {BorderStyle::Thin, Color::theme(4, 0)};
    s.borders.bottom = {BorderStyle::Double, Color::theme(4, 0)};
    return s;
  }
  return std::nullopt;
}

std::optional<model::Style> number_style(std::string_view name) {
  std::string_view code;
  if (name == "Currency") code = kAccountingCode;
  if (name == "Comma") code = kCommaCode;
  if (name == "Percent") code = "0%";
  if (name == "Currency [0]") code = kCurrency0Code;
  if (name == "Comma [0]") code = kComma0Code;
  if (code.empty()) return std::nullopt;
  model::Style s;
  s.num_fmt = model::NumFmt(code);
  return s;
}

template <class T>
std::optional<T> read_unsigned(std::string_view text) {
  T v{};
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text has to be a number that fits T: "4x", an empty text and, for std::uint8_t,
  // "300" give none.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

// Reads "Accent1" to "Accent6", with or without a percentage in front. "40% - Accent2" splits into
// 40 and "Accent2", which gives theme index 2 + 3 = 5, tint 1000 - 400 = 600 and, being below 60%,
// text in theme colour 1.
std::optional<model::Style> accent_style(std::string_view name) {
  std::optional<std::uint16_t> percent;
  std::string_view rest = name;
  if (const std::size_t cut = name.find("% - "); cut != std::string_view::npos) {
    percent = read_unsigned<std::uint16_t>(name.substr(0, cut));
    rest = name.substr(cut + 4);
  }
  if (!rest.starts_with("Accent")) return std::nullopt;
  const std::optional<std::uint8_t> n = read_unsigned<std::uint8_t>(rest.substr(6));
  if (!n || *n < 1 || *n > 6) return std::nullopt;
  model::Style s;
  const auto index = static_cast<std::uint8_t>(*n + 3);
  if (percent) {
    // Percentages above 100 would make the tint negative, so they are held at 0, the plain accent
    // colour.
    const int tint = std::clamp(1000 - 10 * static_cast<int>(*percent), 0, 1000);
    s.fill = model::Fill::solid(Color::theme(index, static_cast<std::int16_t>(tint)));
    s.font.color = Color::theme(*percent >= 60 ? 0 : 1, 0);
  } else {
    s.fill = model::Fill::solid(Color::theme(index, 0));
    s.font.color = Color::theme(0, 0);
  }
  return s;
}

}  // namespace

namespace {

// These names are separate from the cell styles: "Currency" here is a plain dollar format, while
// the cell style of that name uses kAccountingCode.
constexpr NumberFormatPreset kPresets[] = {
      {"General", "General"},
      {"Number", "0.00"},
      {"Currency", R"("$"#,##0.00)"},
      {"Accounting", kAccountingCode},
      {"Short Date", "m/d/yyyy"},
      {"Long Date", "[$-F800]dddd, mmmm dd, yyyy"},
      {"Time", "[$-F400]h:mm:ss AM/PM"},
      {"Percentage", "0.00%"},
      {"Fraction", "# ?/?"},
      {"Scientific", "0.00E+00"},
      {"Text", "@"},
      {"Comma", kCommaCode},
};

// A word of letters only is a format code when it is General or made of
// date and time letters (yyyy, mmm, dddd, hh, ss ...); any other word ("Percent")
// was meant as a format name, and read as a code it would show the letters
// it does not know around dates.
bool is_mistyped_format_name(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  if (core::equals_ascii_ci(text, "General")) return false;
  // "Percent" is caught by its "p", while "yyyymmdd" has no letter outside the set and passes as a
  // code.
  return core::to_ascii_lower(text).find_first_not_of("ymdhsegb") != std::string::npos;
}

}  // namespace

std::span<const NumberFormatPreset> number_format_presets() { return kPresets; }

std::vector<std::string_view> number_format_preset_list() {
  std::vector<std::string_view> names;
  for (const NumberFormatPreset& entry : kPresets) names.push_back(entry.name);
  return names;
}

// The match is exact, and a name that is not a preset comes back as it is, to be read as a format
// code. number_format_command relies on this to tell the two cases apart.
std::string number_format_preset(std::string_view name) {
  for (const NumberFormatPreset& preset : kPresets) {
    if (preset.name == name) return std::string(preset.code);
  }
  return std::string(name);
}

std::string adjust_decimals(std::string_view code, const core::Value& value, int step) {
  if (code == "General") {
    const int d = value.is_number() ? general_decimals(*value.as_number()) : 0;
    const int n = std::max(0, d + step);
    return n == 0 ? std::string("0") : "0." + std::string(static_cast<std::size_t>(n), '0');
  }
  std::string out;
  std::size_t start = 0;
  while (true) {
    // Sections are stepped separately so that positive and negative numbers keep the same
    // precision: "0.00;(0.00)" becomes "0.0;(0.0)". For the last section the length is larger than
    // what is left, and substr cuts it at the end.
    const std::size_t semi = code.find(';', start);
    out += adjust_section_decimals(std::string(code.substr(start, semi - start)), step);
    if (semi == std::string_view::npos) break;
    out += ';';
    start = semi + 1;
  }
  return out;
}

std::optional<model::Style> builtin_cell_style(std::string_view name, const model::Theme& theme) {
  if (std::optional<model::Style> s = look_style(name)) return s;
  if (std::optional<model::Style> s = heading_style(name, theme)) return s;
  if (std::optional<model::Style> s = number_style(name)) return s;
  return accent_style(name);
}

FormatHandlerResult number_format_command(Engine& engine, const JsonValue& params) {
  // A given "code" is used as it stands, without the preset lookup or the check for mistyped names
  // that "format" goes through.
  std::optional<std::string> code = arg_str(params, "code");
  if (!code) {
    if (std::optional<std::string> format = arg_str(params, "format")) {
      code = number_format_preset(*format);
      // Equal texts mean that the lookup replaced nothing. "General" is also equal to its own
      // code, but is_mistyped_format_name lets it through.
      if (*code == *format && is_mistyped_format_name(*format)) {
        std::string names;
        for (std::string_view name : number_format_preset_list()) names += (names.empty() ? "" : ", ") + std::string(name);
        return CommandError::invalid_params("home.numberFormat", "`format` " + core::json::to_string(JsonValue(*format)) +
                                                                     " is neither a format name (" + names +
                                                                     ") nor a format code");
      }
    }
  }
  if (!code) return CommandError::invalid_params("home.numberFormat", "missing `format` or `code`");
  return apply_number_format(engine, params, *code);
}

FormatHandlerResult accounting_command(Engine& e, const JsonValue& p) {
  return apply_number_format(e, p, kAccountingCode);
}
FormatHandlerResult percent_command(Engine& e, const JsonValue& p) { return apply_number_format(e, p, "0%"); }
FormatHandlerResult comma_command(Engine& e, const JsonValue& p) {
  return apply_number_format(e, p, kCommaCode);
}
FormatHandlerResult increase_decimal_command(Engine& e, const JsonValue& p) {
  return step_decimals(e, p, +1);
}
FormatHandlerResult decrease_decimal_command(Engine& e, const JsonValue& p) {
  return step_decimals(e, p, -1);
}

FormatHandlerResult cell_style_command(Engine& engine, const JsonValue& params) {
  const std::string name = arg_str(params, "name").value_or("Normal");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  std::optional<model::Style> style;
  // The workbook's own styles come first, so one named "good" takes the place of the built-in
  // "Good". Case is ignored here, whereas the built-in names have to match exactly.
  for (const auto& [own_name, own_style] : wb.cell_styles) {
    if (core::equals_ascii_ci(own_name, name)) {
      style = own_style;
      break;
    }
  }
  if (!style) style = builtin_cell_style(name, wb.theme);
  if (!style) return CommandError::invalid_params("home.cellStyle", "unknown cell style `" + name + "`");
  // This goes by the name alone, so a workbook style called "Percent" also passes on nothing but
  // its number format.
  const bool number_only =
      std::find(kNumberFormatOnly.begin(), kNumberFormatOnly.end(), name) != kNumberFormatOnly.end();
  const model::Style applied = std::move(*style);
  return apply_style_change(engine, params, [&applied, number_only](model::Style& s) {
    if (number_only) {
      s.num_fmt = applied.num_fmt;
      return;
    }
    // The assignment below overwrites the whole style, so the cell's number format is saved first.
    // A cell with "0.00%" that gets a style whose format is General keeps "0.00%"; a style with
    // another format replaces it.
    model::NumFmt kept = s.num_fmt;
    s = applied;
    if (applied.num_fmt.code() == "General") s.num_fmt = std::move(kept);
  });
}

}  // namespace tabloom::engine
