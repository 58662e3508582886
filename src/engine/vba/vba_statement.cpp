// Worksheet statements of the limited VBA subset: a target, one property or
// method and its right side, turned into one literal plan operation. Values,
// value copies, arrays and formulas; fonts, fills, number formats,
// alignment, clearing, hiding, row heights and column widths.
#include <cmath>
#include <span>
#include <string>

#include "core/unicode.h"
#include "engine/vba/internal/vba_statement.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Counted in UTF-8 characters by utf8_chars, not in bytes, so accented or CJK text doesn't use up
// the allowance faster.
constexpr std::size_t kVbaFormulaChars = 8192;
// Counted in bytes, unlike the formula limit, and shared by number format codes and font names.
constexpr std::size_t kVbaFormatBytes = 255;

using Op = core::Result<VbaOperation>;

// Shared state of one statement. Both members are references, so the cursor and target must
// outlive the context. Every reader advances the same cursor, which is past the member name when
// the reader starts and must be at the end of the text before an operation is returned.
struct StatementContext {
  StatementCursor& cursor;
  const VbaTarget& target;

  // Whole rows and whole columns count as multi too, so code that needs a bounded block must also
  // test finite().
  bool multi() const { return !target.rect.is_single_cell(); }
  bool finite() const { return !target.rect.is_whole_rows() && !target.rect.is_whole_columns(); }

  // Starts with an empty payload object. Each reader adds the fields its kind needs, while the
  // clearing kinds leave it empty.
  VbaOperation op(VbaOperationKind kind) const { return VbaOperation{target.rect.to_a1(), kind, JsonValue::object()}; }

  // Only blanks may follow; otherwise `message`.
  core::Status end(std::string_view message) const {
    // Trailing blanks are skipped first, so "True  " is complete while "True.Foo" gives the
    // caller's message.
    skip_spaces(cursor);
    if (cursor.position != cursor.text.size()) return core::make_error(std::string(message));
    return {};
  }

  // Skips blanks on both sides of the sign, so the cursor rests on the first character of the
  // right side, where the literal parsers begin.
  core::Status equals() const {
    skip_spaces(cursor);
    YXO_TRY(expect_char(cursor, '='));
    skip_spaces(cursor);
    return {};
  }

  // Finite and at most 4096 cells, else "{member} supports finite rectangles of at most 4096 cells".
  core::Status area(std::string_view member) const {
    // The limit is inclusive: a 64 by 64 block is exactly 4096 cells and passes, while 64 by 65 is
    // refused. Entire rows or columns fail whatever their count.
    if (!finite() || target.rect.cell_count() > kVbaCellLimit)
      return core::make_error(std::string(member) + " supports finite rectangles of at most 4096 cells");
    return {};
  }

  core::Result<JsonValue> scalar() const { return parse_scalar_literal(cursor); }
};

bool has_control_char(std::string_view text) {
  for (char c : text) {
    // The cast matters where char is signed: bytes of 0x80 and above, found in all non-ASCII UTF-8
    // text, would otherwise be negative and count as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;
  }
  return false;
}

// Leading blanks are ignored, so "  =A1" counts as a formula just like "=A1". Empty or all-blank
// text does not.
bool is_formula_like(std::string_view text) {
  while (!text.empty() && is_vba_space(text.front())) text.remove_prefix(1);
  return !text.empty() && text.front() == '=';
}

std::size_t utf8_chars(std::string_view text) {
  std::size_t n = 0;
  // Adds one for each byte that isn't a continuation byte (binary 10xxxxxx). The two bytes of "é"
  // therefore count as one character.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A VBA colour number (red in the low byte) as 0xRRGGBB.
std::uint32_t vba_color_to_rgb(std::uint32_t v) {
  // For example RGB(255, 128, 0) is 0x0080FF in VBA: FF moves up to the top byte, 80 stays in the
  // middle and 00 moves down, giving 0xFF8000. Bits above the low 24 are dropped.
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// Tries the right side as Empty, then a cell reference, then Array, and last as a scalar
// expression. Once one of the first three forms is recognised, its errors are final and there is
// no fallback to the scalar form.
Op read_value(StatementContext& s, const VbaLocals& locals) {
  YXO_TRY(s.equals());
  StatementCursor& c = s.cursor;
  // A failed keyword test has to leave the cursor where it was, because the later forms are read
  // from the same position.
  if (expect_keyword(c, "Empty").ok()) {
    YXO_TRY(s.end("Range.Value Empty assignment cannot be chained"));
    return s.op(VbaOperationKind::ClearContents);
  }
  const std::string_view rest = c.text.substr(c.position);
  for (std::string_view base : {"Range", "Cells"}) {
    // The size test comes first so that rest[base.size()] stays in bounds. The byte after the name
    // must not be a word byte, otherwise a local called RangeTotal would be taken for a Range
    // call.
    if (rest.size() > base.size() && core::equals_ascii_ci(rest.substr(0, base.size()), base) &&
        !is_vba_word_byte(rest[base.size()])) {
      // The source parser runs its own cursor over rest and insists on reaching its end, so this
      // branch needs no end() check and leaves the shared cursor alone.
      YXO_ASSIGN_OR_RETURN(std::string source, parse_value_copy_source(rest, locals));
      VbaOperation op = s.op(s.multi() ? VbaOperationKind::FillCopiedValue : VbaOperationKind::CopyCellValue);
      op.payload.set("source", std::move(source));
      return op;
    }
  }
  if (expect_keyword(c, "Array").ok()) {
    // The literal arrives as a list of rows, each itself a list, and is checked against the
    // target's shape. For B2:C4 it must hold three rows of two values.
    YXO_ASSIGN_OR_RETURN(JsonValue rows, parse_array_literal(c, 0));
    const std::vector<JsonValue>& list = rows.items();
    // list refers into rows, so rows may be moved into the payload only after the last use of
    // list. A single cell is refused even for a one-element array.
    if (!s.multi() || list.size() != s.target.rect.row_count())
      return core::make_error("Range.Value Array assignment must match the target range's row count");
    // This pass proves that each element is an array of the right width before the next loop calls
    // items() on it and looks at the values.
    for (const JsonValue& row : list) {
      if (!row.is_array() || row.items().size() != s.target.rect.col_count())
        return core::make_error("Range.Value Array assignment must be rectangular and match the target range's column count");
    }
    for (const JsonValue& row : list) {
      for (const JsonValue& v : row.items()) {
        // Only strings are restricted here; other value types pass through as parsed.
        if (v.is_string() && (v.as_string().empty() || is_formula_like(v.as_string()) ||
                              v.as_string().size() > kVbaStringLimit))
          return core::make_error("Range.Value Array strings must be non-empty, non-formula text within the 16 KiB limit");
      }
    }
    YXO_TRY(s.end("Range.Value Array assignment cannot be chained"));
    VbaOperation op = s.op(VbaOperationKind::SetValueArray);
    op.payload.set("rows", std::move(rows));
    return op;
  }
  // Receives all the remaining text, so trailing content is the evaluator's to accept or refuse.
  // Its own error is replaced by one general message.
  core::Result<JsonValue> value = eval_scalar_value(vba_trim(rest), locals, nullptr);
  if (!value.ok())
    return core::make_error("Range.Value supports a scalar literal, an earlier local variable, or bounded numeric arithmetic");
  // The checks apply to the evaluated result, so a string that comes from a local variable meets
  // the same limits as one written in the statement.
  if (value->is_string()) {
    const std::string& text = value->as_string();
    if (is_formula_like(text)) return core::make_error("formula-like string literals are refused");
    if (text.empty()) return core::make_error("empty-string assignments are not supported");
    if (text.size() > kVbaStringLimit) return core::make_error("string literal exceeds the 16 KiB limit");
  }
  // The evaluator was given text rather than the cursor, so the position is moved to the end by
  // hand to mark the statement as consumed.
  c.position = c.text.size();
  VbaOperation op = s.op(s.multi() ? VbaOperationKind::FillValue : VbaOperationKind::SetCellValue);
  op.payload.set("value", std::move(value).value());
  return op;
}

// Reads one literal formula in A1 or R1C1 notation. A single cell always yields SetCellFormula
// with A1 text, converted if necessary. A larger range keeps the formula as written and records
// the notation in the operation kind.
Op read_formula(StatementContext& s, bool r1c1) {
  // Checked before anything is parsed; it also bounds the per-cell conversion loop below to 4096
  // rounds.
  if (s.multi() && (!s.finite() || s.target.rect.cell_count() > kVbaCellLimit))
    return core::make_error("Formula properties support finite ranges of at most 4096 cells");
  YXO_TRY(s.equals());
  YXO_ASSIGN_OR_RETURN(const JsonValue value, s.scalar());
  if (!value.is_string()) return core::make_error("Range formula properties must be assigned one literal formula string");
  const std::string& text = value.as_string();
  // The first character itself must be '=', so a formula with leading blanks is refused here.
  if (text.empty() || text.front() != '=' || utf8_chars(text) > kVbaFormulaChars || has_control_char(text))
    return core::make_error("Range formula properties require a formula string of at most 8192 characters");
  YXO_TRY(s.end("Range formula properties accept one literal formula string and cannot be chained"));
  const core::RangeRef& rect = s.target.rect;
  if (s.multi()) {
    if (r1c1) {
      // A relative R1C1 reference means something different in each cell: over B2:B3, =R[-1]C is
      // B1 and then B2. Each conversion is validated, and one failure refuses the whole statement.
      // The converted texts are used for checking only.
      for (const core::CellRef cell : rect.cells()) {
        YXO_ASSIGN_OR_RETURN(const std::string a1, convert_r1c1_formula(text, cell.row, cell.col));
        YXO_TRY(validate_vba_formula(a1));
      }
    } else {
      YXO_TRY(validate_vba_formula(text));
    }
    VbaOperation op = s.op(r1c1 ? VbaOperationKind::FillFormulaR1C1 : VbaOperationKind::FillFormula);
    // Stores the original text, so for FillFormulaR1C1 whoever applies the operation still has to
    // resolve it for each cell.
    op.payload.set("formula", text);
    return op;
  }
  std::string a1 = text;
  if (r1c1) {
    // The target is one cell here, so its start is the base for relative references.
    YXO_ASSIGN_OR_RETURN(a1, convert_r1c1_formula(text, rect.start.row, rect.start.col));
  }
  YXO_TRY(validate_vba_formula(a1));
  VbaOperation op = s.op(VbaOperationKind::SetCellFormula);
  op.payload.set("formula", std::move(a1));
  return op;
}

// These members are method calls without a right side, so no '=' is read and any text after the
// name is an error.
Op read_clearing(StatementContext& s, std::string_view member, VbaOperationKind kind) {
  YXO_TRY(s.area(member));
  YXO_TRY(s.end(std::string(member) + " takes no arguments and cannot be chained"));
  return s.op(kind);
}

Op read_number_format(StatementContext& s) {
  YXO_TRY(s.area("NumberFormat"));
  YXO_TRY(s.equals());
  YXO_ASSIGN_OR_RETURN(std::string code, parse_string_literal(s.cursor));
  // The size is in bytes, so a code with non-ASCII symbols reaches the limit with fewer than 255
  // characters.
  if (code.empty() || code.size() > kVbaFormatBytes || has_control_char(code))
    return core::make_error(
        "NumberFormat must be a non-empty string literal of at most 255 bytes without control characters");
  YXO_TRY(s.end("NumberFormat accepts one string literal and cannot be chained"));
  VbaOperation op = s.op(VbaOperationKind::NumberFormat);
  op.payload.set("code", std::move(code));
  return op;
}

Op read_toggle(StatementContext& s, std::string_view member, VbaOperationKind kind) {
  const std::string name(member);
  YXO_TRY(s.area(member));
  YXO_TRY(s.equals());
  YXO_ASSIGN_OR_RETURN(const JsonValue value, s.scalar());
  // Numbers are not converted to Booleans, so 1, 0 and -1 are refused.
  if (!value.is_bool()) return core::make_error(name + " accepts only the literal True or False");
  YXO_TRY(s.end(name + " accepts only True or False and cannot be chained"));
  VbaOperation op = s.op(kind);
  op.payload.set("on", value.as_bool());
  return op;
}

// One accepted spelling of an enumeration value: its name, its integer and the word put in the
// payload. The number is a double so that it compares directly with a parsed literal. Orientation
// leaves word empty and takes its result from a separate angle table.
struct NamedConstant {
  std::string_view name;
  double number;
  std::string_view word;
};

// Accepts a constant by name or by number and stores a plain word. Both xlHAlignCenter and -4108
// give "center".
Op read_alignment(StatementContext& s, bool horizontal) {
  constexpr NamedConstant kHorizontal[] = {{"xlHAlignLeft", -4131, "left"},
                                           {"xlHAlignCenter", -4108, "center"},
                                           {"xlHAlignRight", -4152, "right"},
                                           {"xlHAlignJustify", -4130, "justify"}};
  constexpr NamedConstant kVertical[] = {
      {"xlVAlignTop", -4160, "top"}, {"xlVAlignCenter", -4108, "center"}, {"xlVAlignBottom", -4107, "bottom"}};
  // The two tables differ in length, and the span lets one loop serve both. It points at local
  // arrays, so it must not leave this function.
  const std::span<const NamedConstant> table = horizontal ? std::span<const NamedConstant>(kHorizontal)
                                                          : std::span<const NamedConstant>(kVertical);
  const std::string member = horizontal ? "HorizontalAlignment" : "VerticalAlignment";
  YXO_TRY(s.area(member));
  YXO_TRY(s.equals());
  std::optional<std::string_view> word;
  for (const NamedConstant& k : table) {
    if (expect_keyword(s.cursor, k.name).ok()) {
      word = k.word;
      break;
    }
  }
  if (!word) {
    YXO_ASSIGN_OR_RETURN(const JsonValue value, s.scalar());
    for (const NamedConstant& k : table) {
      // The type test comes before as_number(), so a string or Boolean matches nothing and ends in
      // the error below. Numbers are unique within each table, so continuing after a match changes
      // nothing.
      if (value.is_number() && value.as_number().as_f64() == k.number) word = k.word;
    }
    if (!word)
      return core::make_error(member + " accepts only the supported " + (horizontal ? "XlHAlign" : "XlVAlign") +
                              " constants or their integer values");
  }
  YXO_TRY(s.end(member + " accepts one supported alignment literal and cannot be chained"));
  VbaOperation op = s.op(horizontal ? VbaOperationKind::HorizontalAlignment : VbaOperationKind::VerticalAlignment);
  op.payload.set("alignment", std::string(*word));
  return op;
}

Op read_orientation(StatementContext& s) {
  constexpr NamedConstant kOrientation[] = {
      {"xlHorizontal", -4128, ""}, {"xlDownward", -4170, ""}, {"xlUpward", -4171, ""}, {"xlVertical", -4166, ""}};
  // Matched to kOrientation by index, so both tables must keep the same order: xlDownward gives
  // -90, xlUpward 90 and xlVertical 255.
  constexpr double kAngles[] = {0, -90, 90, 255};
  YXO_TRY(s.area("Orientation"));
  YXO_TRY(s.equals());
  std::optional<double> angle;
  for (std::size_t i = 0; i < std::size(kOrientation); ++i) {
    if (expect_keyword(s.cursor, kOrientation[i].name).ok()) {
      angle = kAngles[i];
      break;
    }
  }
  if (!angle) {
    YXO_ASSIGN_OR_RETURN(const JsonValue value, s.scalar());
    if (!value.is_number())
      return core::make_error("Orientation accepts only a numeric angle or supported XlOrientation constant");
    double v = value.as_number().as_f64();
    // Constants given as numbers are translated before the range check, which would otherwise
    // refuse them. -4171 becomes 90, while a plain 45 matches no constant and stays 45.
    for (std::size_t i = 0; i < std::size(kOrientation); ++i) {
      if (v == kOrientation[i].number) {
        v = kAngles[i];
        break;
      }
    }
    // 255 is let through beside the normal range because it is the angle that stands for
    // xlVertical.
    if (!((v >= -90 && v <= 90) || v == 255))
      return core::make_error("Orientation numeric angles must be between -90 and 90 degrees");
    angle = v;
  }
  YXO_TRY(s.end("Orientation accepts one angle or supported XlOrientation constant and cannot be chained"));
  VbaOperation op = s.op(VbaOperationKind::Orientation);
  op.payload.set("angle", *angle);
  return op;
}

// Shared by fill and font colours, with the cursor already past '='. Both the ending and the range
// size are checked in either case; end_first only decides which error is reported when both are
// wrong.
Op read_color_target(StatementContext& s, std::string_view property, VbaOperationKind kind, bool end_first) {
  const std::string name(property);
  YXO_ASSIGN_OR_RETURN(const std::uint32_t color, parse_color_value(s.cursor, property));
  const std::string chained = name + " accepts only one numeric RGB literal or literal RGB call and cannot be chained";
  if (end_first) YXO_TRY(s.end(chained));
  if (!s.finite()) return core::make_error(name + " supports only finite cell rectangles, not entire rows or columns");
  if (s.target.rect.cell_count() > kVbaCellLimit) return core::make_error(name + " ranges are limited to 4096 cells");
  if (!end_first) YXO_TRY(s.end(chained));
  VbaOperation op = s.op(kind);
  // The payload holds 0xRRGGBB, not the VBA byte order that was parsed.
  op.payload.set("rgb", static_cast<std::uint64_t>(vba_color_to_rgb(color)));
  return op;
}

// Color is the only member accepted after Interior.
Op read_interior(StatementContext& s) {
  YXO_TRY(expect_char(s.cursor, '.'));
  skip_spaces(s.cursor);
  YXO_TRY(expect_keyword(s.cursor, "Color"));
  YXO_TRY(s.equals());
  return read_color_target(s, "Interior.Color", VbaOperationKind::InteriorColor, true);
}

// Sets both flags every time, so "Bold" also turns italic off and "Regular" turns both off. Case
// is ignored, but "Bold Italic" needs exactly one space.
Op read_font_style(StatementContext& s) {
  YXO_ASSIGN_OR_RETURN(const std::string style, parse_string_literal(s.cursor));
  bool bold = false;
  bool italic = false;
  if (core::equals_ascii_ci(style, "Bold")) {
    bold = true;
  } else if (core::equals_ascii_ci(style, "Italic")) {
    italic = true;
  } else if (core::equals_ascii_ci(style, "Bold Italic")) {
    bold = italic = true;
  } else if (!core::equals_ascii_ci(style, "Regular")) {
    return core::make_error("Font.FontStyle accepts only Regular, Bold, Italic, or Bold Italic string literals");
  }
  YXO_TRY(s.end("Font.FontStyle accepts one documented string literal and cannot be chained"));
  VbaOperation op = s.op(VbaOperationKind::FontStyle);
  op.payload.set("bold", bold);
  op.payload.set("italic", italic);
  return op;
}

Op read_font_underline(StatementContext& s) {
  if (!s.finite()) return core::make_error("Font.Underline supports only finite cell rectangles, not entire rows or columns");
  if (s.target.rect.cell_count() > kVbaCellLimit) return core::make_error("Font.Underline ranges are limited to 4096 cells");
  YXO_ASSIGN_OR_RETURN(const JsonValue value, s.scalar());
  // Pairs the style word with the on flag; it stays empty when the literal is not a supported
  // value.
  std::optional<std::pair<std::string_view, bool>> mapped;
  if (value.is_bool()) {
    // False gives style "single" with on false, whereas -4142 gives "none" with on false. Code
    // that applies the operation must therefore look at on and not at the style alone.
    mapped = std::make_pair(std::string_view("single"), value.as_bool());
  } else if (value.is_number()) {
    const double v = value.as_number().as_f64();
    if (v == 2) mapped = std::make_pair(std::string_view("single"), true);
    if (v == -4142) mapped = std::make_pair(std::string_view("none"), false);
    if (v == -4119) mapped = std::make_pair(std::string_view("double"), true);
    if (v == 4) mapped = std::make_pair(std::string_view("singleAccounting"), true);
    if (v == 5) mapped = std::make_pair(std::string_view("doubleAccounting"), true);
  }
  if (!mapped)
    return core::make_error("Font.Underline accepts only True, False, or a documented XlUnderlineStyle integer literal");
  YXO_TRY(s.end("Font.Underline accepts only one literal and cannot be chained"));
  VbaOperation op = s.op(VbaOperationKind::FontUnderline);
  op.payload.set("on", mapped->second);
  op.payload.set("style", std::string(mapped->first));
  return op;
}

Op read_font_size(StatementContext& s) {
  YXO_TRY(s.area("Font.Size"));
  YXO_ASSIGN_OR_RETURN(const JsonValue value, s.scalar());
  if (!value.is_number()) return core::make_error("Font.Size must be assigned a numeric literal");
  const double size = value.as_number().as_f64();
  // Doubling turns half points into whole numbers: 10.5 becomes 21 and passes, 10.25 becomes 20.5
  // and is refused.
  if (size < 1 || size > 409 || size * 2 != std::floor(size * 2))
    return core::make_error("Font.Size must be between 1 and 409 in half-point increments");
  YXO_TRY(s.end("Font.Size accepts only a numeric literal and cannot be chained"));
  VbaOperation op = s.op(VbaOperationKind::FontSize);
  op.payload.set("size", size);
  return op;
}

Op read_font_name(StatementContext& s) {
  YXO_TRY(s.area("Font.Name"));
  YXO_ASSIGN_OR_RETURN(std::string name, parse_string_literal(s.cursor));
  // Trimming serves only to refuse an all-blank name. The name is stored with any surrounding
  // blanks it had.
  if (vba_trim(name).empty() || name.size() > kVbaFormatBytes || has_control_char(name))
    return core::make_error("Font.Name must be a non-empty string of at most 255 bytes without control characters");
  YXO_TRY(s.end("Font.Name accepts only one string literal and cannot be chained"));
  VbaOperation op = s.op(VbaOperationKind::FontName);
  op.payload.set("name", std::move(name));
  return op;
}

// Handles the second member after Font. True/False properties go through one table; the others
// have their own readers, which are called once the '=' has been consumed.
Op read_font(StatementContext& s) {
  YXO_TRY(expect_char(s.cursor, '.'));
  skip_spaces(s.cursor);
  struct Toggle {
    std::string_view name;
    VbaOperationKind kind;
    // Whether the 4096-cell rectangle limit applies. Bold and Italic leave it off, so they also
    // accept entire rows and columns.
    bool area;
  };
  constexpr Toggle kToggles[] = {{"Bold", VbaOperationKind::FontBold, false},
                                 {"Italic", VbaOperationKind::FontItalic, false},
                                 {"Strikethrough", VbaOperationKind::FontStrikethrough, true},
                                 {"Superscript", VbaOperationKind::FontSuperscript, true},
                                 {"Subscript", VbaOperationKind::FontSubscript, true}};
  for (const Toggle& t : kToggles) {
    if (!expect_keyword(s.cursor, t.name).ok()) continue;
    const std::string name = "Font." + std::string(t.name);
    if (t.area) YXO_TRY(s.area(name));
    YXO_TRY(s.equals());
    YXO_ASSIGN_OR_RETURN(const JsonValue value, s.scalar());
    if (!value.is_bool()) return core::make_error(name + " must be assigned the literal True or False");
    YXO_TRY(s.end(name + " accepts only the literal True or False and cannot be chained"));
    VbaOperation op = s.op(t.kind);
    op.payload.set("on", value.as_bool());
    return op;
  }
  if (expect_keyword(s.cursor, "FontStyle").ok()) {
    YXO_TRY(s.area("Font.FontStyle"));
    YXO_TRY(s.equals());
    return read_font_style(s);
  }
  if (expect_keyword(s.cursor, "Underline").ok()) {
    YXO_TRY(s.equals());
    return read_font_underline(s);
  }
  if (expect_keyword(s.cursor, "Name").ok()) {
    YXO_TRY(s.equals());
    return read_font_name(s);
  }
  if (expect_keyword(s.cursor, "Color").ok()) {
    YXO_TRY(s.equals());
    return read_color_target(s, "Font.Color", VbaOperationKind::FontColor, false);
  }
  // The last candidate is required rather than tried, so an unknown Font member ends in this
  // keyword's error.
  YXO_TRY(expect_keyword(s.cursor, "Size"));
  YXO_TRY(s.equals());
  return read_font_size(s);
}

Op read_hidden(StatementContext& s) {
  YXO_TRY(s.equals());
  YXO_ASSIGN_OR_RETURN(const JsonValue value, s.scalar());
  if (!value.is_bool()) return core::make_error("Range.Hidden must be assigned the literal True or False");
  YXO_TRY(s.end("Range.Hidden accepts only one Boolean literal assignment"));
  const core::RangeRef& r = s.target.rect;
  // Exactly one direction may be whole. A bounded block such as A1:B2 has neither and the entire
  // sheet has both, so both are refused.
  const bool rows = r.is_whole_rows() && !r.is_whole_columns();
  const bool cols = r.is_whole_columns() && !r.is_whole_rows();
  if (!rows && !cols)
    return core::make_error(
        "Range.Hidden requires an entire row range (such as 2:4) or entire column range (such as B:D)");
  // Counts only the hidden direction: 2:4 is three rows and B:D three columns, however many cells
  // they cover.
  if ((rows ? r.row_count() : r.col_count()) > kVbaCellLimit)
    return core::make_error("Range.Hidden supports at most 4096 rows or columns per assignment");
  VbaOperation op = s.op(VbaOperationKind::Hidden);
  op.payload.set("hidden", value.as_bool());
  // True means rows are hidden or shown, false means columns.
  op.payload.set("rows", rows);
  return op;
}

Op read_row_height(StatementContext& s) {
  YXO_TRY(s.equals());
  YXO_ASSIGN_OR_RETURN(const JsonValue value, s.scalar());
  if (!value.is_number()) return core::make_error("Range.RowHeight must be assigned a numeric literal");
  // Entire rows such as 2:4 are allowed, since only the number of rows matters here. An entire
  // column would touch every row of the sheet.
  if (s.target.rect.is_whole_columns())
    return core::make_error(
        "Range.RowHeight cannot target an entire column or worksheet; use a bounded range of at most 4,096 rows");
  const double height = value.as_number().as_f64();
  if (height < 0 || height > 409) return core::make_error("Range.RowHeight must be between 0 and 409 points");
  YXO_TRY(s.end("Range.RowHeight accepts only one numeric literal assignment"));
  if (s.target.rect.row_count() > kVbaCellLimit)
    return core::make_error("Range.RowHeight supports at most 4096 rows per assignment");
  VbaOperation op = s.op(VbaOperationKind::RowHeight);
  op.payload.set("height", height);
  return op;
}

Op read_column_width(StatementContext& s) {
  YXO_TRY(s.equals());
  YXO_ASSIGN_OR_RETURN(const JsonValue value, s.scalar());
  if (!value.is_number()) return core::make_error("Range.ColumnWidth must be assigned a numeric literal");
  const double width = value.as_number().as_f64();
  if (width < 0 || width > 255) return core::make_error("Range.ColumnWidth must be between 0 and 255 characters");
  YXO_TRY(s.end("Range.ColumnWidth accepts only one numeric literal assignment"));
  // Counts columns, not cells, so an entire column range such as B:D counts as 3 and is accepted.
  if (s.target.rect.col_count() > kVbaCellLimit)
    return core::make_error("Range.ColumnWidth supports at most 4096 columns per assignment");
  VbaOperation op = s.op(VbaOperationKind::ColumnWidth);
  op.payload.set("width", width);
  return op;
}

}  // namespace

std::string_view vba_operation_kind_name(VbaOperationKind kind) {
  // Indexed by the enumerator's value, so the names must stand in the same order as
  // VbaOperationKind. A new kind needs its name at the matching position, or the names after it
  // shift.
  constexpr std::string_view kNames[] = {
      "SetCellValue", "FillValue", "SetValueArray", "CopyCellValue", "FillCopiedValue", "SetCellFormula",
      "FillFormula", "FillFormulaR1C1", "Clear", "ClearContents", "ClearComments", "ClearHyperlinks", "ClearFormats",
      "FontBold", "FontItalic", "FontStrikethrough", "FontSuperscript", "FontSubscript", "FontStyle", "FontSize",
      "FontName", "FontColor", "NumberFormat", "WrapText", "ShrinkToFit", "HorizontalAlignment", "VerticalAlignment",
      "Orientation", "InteriorColor", "FontUnderline", "Hidden", "RowHeight", "ColumnWidth"};
  return kNames[static_cast<std::size_t>(kind)];
}

// Reads a single-cell source such as Range("B2").Value and returns its address, here "B2". It uses
// a cursor of its own and must consume the whole text, so an expression like Range("B2").Value + 1
// is refused.
core::Result<std::string> parse_value_copy_source(std::string_view text, const VbaLocals& locals) {
  StatementCursor cursor{text, 0, &locals};
  core::RangeRef source;
  if (expect_keyword(cursor, "Range").ok()) {
    YXO_ASSIGN_OR_RETURN(source, read_a1_literal_range(cursor, "sheet-qualified Value sources are not supported",
                                                       "Value source must be a local A1 cell"));
  } else {
    YXO_TRY(expect_keyword(cursor, "Cells"));
    YXO_ASSIGN_OR_RETURN(const core::CellRef cell, read_cells_call(cursor));
    source = core::RangeRef::from_cell(cell);
  }
  // Matters for the Range form, which can name a block; the Cells form is built from one cell.
  if (!source.is_single_cell()) return core::make_error("Value copy sources must be a single cell");
  skip_spaces(cursor);
  YXO_TRY(expect_char(cursor, '.'));
  skip_spaces(cursor);
  if (!expect_keyword(cursor, "Value2").ok()) YXO_TRY(expect_keyword(cursor, "Value"));
  skip_spaces(cursor);
  if (cursor.position != text.size()) return core::make_error("Value copy accepts one same-sheet cell source only");
  return source.start.to_a1();
}

// Entry point for one statement: parses the target, expects a dot, then picks a reader by member
// name. The reader consumes the rest and returns a single operation or the first error it met.
core::Result<VbaOperation> parse_property_assignment(std::string_view statement, const VbaLocals& locals) {
  StatementCursor cursor{statement, 0, &locals};
  YXO_ASSIGN_OR_RETURN(const VbaTarget target, parse_vba_target(cursor));
  StatementContext s{cursor, target};
  YXO_TRY(expect_char(cursor, '.'));
  skip_spaces(cursor);
  // A match also moves the cursor past the name, so the chosen reader starts right behind it. A
  // miss must leave the cursor unmoved for the next test.
  auto is = [&cursor](std::string_view keyword) { return expect_keyword(cursor, keyword).ok(); };
  if (is("Hidden")) return read_hidden(s);
  if (is("RowHeight")) return read_row_height(s);
  if (is("ColumnWidth")) return read_column_width(s);
  if (is("Interior")) return read_interior(s);
  if (is("Font")) return read_font(s);
  if (is("ClearContents")) return read_clearing(s, "ClearContents", VbaOperationKind::ClearContents);
  if (is("ClearComments")) return read_clearing(s, "ClearComments", VbaOperationKind::ClearComments);
  if (is("ClearHyperlinks")) return read_clearing(s, "ClearHyperlinks", VbaOperationKind::ClearHyperlinks);
  // Standing before ClearFormats, this relies on expect_keyword matching whole words. A prefix
  // match would take "Clear" here and leave "Formats" to fail as trailing text.
  if (is("Clear")) return read_clearing(s, "Clear", VbaOperationKind::Clear);
  if (is("ClearFormats")) return read_clearing(s, "ClearFormats", VbaOperationKind::ClearFormats);
  if (is("NumberFormat")) return read_number_format(s);
  if (is("WrapText")) return read_toggle(s, "WrapText", VbaOperationKind::WrapText);
  if (is("ShrinkToFit")) return read_toggle(s, "ShrinkToFit", VbaOperationKind::ShrinkToFit);
  if (is("HorizontalAlignment")) return read_alignment(s, true);
  if (is("VerticalAlignment")) return read_alignment(s, false);
  if (is("Orientation")) return read_orientation(s);
  if (is("FormulaR1C1")) return read_formula(s, true);
  if (is("Formula")) return read_formula(s, false);
  if (is("Value2")) return read_value(s, locals);
  // Value and Value2 are treated alike. As the last candidate, Value is required, so an unknown
  // member name is reported from here.
  YXO_TRY(expect_keyword(cursor, "Value"));
  return read_value(s, locals);
}

}  // namespace tabloom::engine
