// Data-validation records of .xls worksheets: the DVAL header and the DV
// rules that follow it. A bad rule is dropped with one warning per sheet.
#include "core/unicode.h"
#include "formula/printer.h"
#include "io/xls/internal/sheet_context.h"
#include "model/cond_format.h"
#include "model/validation.h"

namespace tabloom::io::xls {

namespace {

// Turns the data-validation records of a sheet into model rules. read_validation_record takes one
// record at a time: a header sets the countdown in ctx.dv_expected, and a rule record lowers it,
// goes through read_dv_record, is charged to the import budget and is appended to the sheet. The
// helpers answer nullopt for malformed input, which costs that one rule and a warning while the
// import goes on. Records must arrive in file order, and close_validation_run reports a countdown
// that did not reach zero.
constexpr std::size_t kMaxDvFormulaBytes = 16'384;
constexpr std::uint16_t kMaxDvRanges = 432;

// Counts the UTF-8 bytes that are not continuation bytes (10xxxxxx). "é" is C3 A9: C3 counts, A9
// does not, so the result is 1.
std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  for (char ch : text) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return n;
}

// The limit is in code points, not bytes. nullopt means unreadable or too long, while an empty
// string is a valid result. The NUL is compared with an explicit length of 1 because a plain "\0"
// literal would convert to an empty view.
std::optional<std::string> read_dv_text(RecordCursor& c, std::size_t max_chars) {
  auto text = read_unicode_string(c);
  if (!text.ok() || code_points(*text) > max_chars) return std::nullopt;
  // Writers store an empty title or message as one NUL character.
  if (*text == std::string_view("\0", 1)) return std::string();
  return std::move(*text);
}

std::optional<std::vector<std::uint8_t>> read_dv_formula(RecordCursor& c) {
  auto count = c.read_u16();
  if (!count.ok() || !c.read_u16().ok()) return std::nullopt;
  // The count is checked against the bytes left before anything is reserved. A count of 0 passes
  // and gives an empty vector, which later stands for "no formula".
  if (*count > kMaxDvFormulaBytes || *count > c.remaining()) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(*count);
  for (std::uint16_t i = 0; i < *count; ++i) {
    auto b = c.read_u8();
    if (!b.ok()) return std::nullopt;
    bytes.push_back(*b);
  }
  return bytes;
}

// Row and col are the cell that relative references are worked out from. An absent formula gives
// an empty string; nullopt is kept for tokens that fail to decode.
std::optional<std::string> dv_formula_text(const std::vector<std::uint8_t>& tokens, std::uint32_t row,
                                           std::uint32_t col, const FormulaLinks& links) {
  if (tokens.empty()) return std::string();
  DecodeResult decoded = decode_biff_formula(tokens, {}, row, col, FormulaContext::Cell, links);
  if (!decoded.ok()) return std::nullopt;
  return formula::print_formula(*decoded);
}

std::optional<model::CfOperator> dv_operator(model::ValidationKind kind, std::uint32_t field) {
  using K = model::ValidationKind;
  // These kinds compare nothing, so the stored field is ignored, even when it is out of range.
  if (kind == K::Any || kind == K::List || kind == K::Custom) return model::CfOperator::Between;
  if (field > 7) return std::nullopt;
  // The cast relies on the first eight CfOperator values having the same order as the file's codes
  // 0 to 7.
  return static_cast<model::CfOperator>(field);
}

bool consistent(const model::Validation& v) {
  using K = model::ValidationKind;
  using Op = model::CfOperator;
  const bool has_f2 = v.f2.has_value();
  const bool between = v.op == Op::Between || v.op == Op::NotBetween;
  if (v.kind != K::Any && v.f1.empty()) return false;
  if (v.kind == K::Any && (!v.f1.empty() || has_f2)) return false;
  if ((v.kind == K::Whole || v.kind == K::Decimal || v.kind == K::Date || v.kind == K::Time ||
       v.kind == K::TextLength) &&
      between && !has_f2)
    return false;
  if (!between && has_f2) return false;
  // Needed besides the check above: dv_operator gives List and Custom the operator Between, so a
  // stray second formula on them passes the `!between` test.
  if ((v.kind == K::Any || v.kind == K::List || v.kind == K::Custom) && has_f2) return false;
  return true;
}

}  // namespace

std::optional<std::uint32_t> read_dval_record(const BiffRecord& record) {
  RecordCursor c(record.fragments);
  // These four fields are read only to step over them. With the count they make 2 + 4 + 4 + 4 + 4
  // = 18 bytes, and a record of another length is refused.
  if (!c.read_u16().ok() || !c.read_u32().ok() || !c.read_u32().ok() || !c.read_u32().ok())
    return std::nullopt;
  auto count = c.read_u32();
  if (!count.ok() || *count >= 65'535 || c.remaining() != 0) return std::nullopt;
  return *count;
}

// The fields have no offsets, so they must be read in exactly this order. The second half of the
// pair is the number of text bytes to charge to the budget.
std::optional<std::pair<model::Validation, std::uint64_t>> read_dv_record(const BiffRecord& record,
                                                                          const FormulaLinks& links) {
  RecordCursor c(record.fragments);
  auto flags = c.read_u32();
  if (!flags.ok()) return std::nullopt;
  // Bits 0-3 hold the kind, 4-6 the error style and 20-23 the operator: 0x00100011 gives 1 for
  // each. The range check below must stay ahead of the enum casts further down.
  const std::uint32_t kind = *flags & 0xF;
  const std::uint32_t error_style = (*flags >> 4) & 0x7;
  if (kind > 7 || error_style > 2) return std::nullopt;
  auto input_title = read_dv_text(c, 32);
  if (!input_title) return std::nullopt;
  auto error_title = read_dv_text(c, 32);
  if (!error_title) return std::nullopt;
  auto input_message = read_dv_text(c, 255);
  if (!input_message) return std::nullopt;
  auto error_message = read_dv_text(c, 225);
  if (!error_message) return std::nullopt;
  auto f1_tokens = read_dv_formula(c);
  if (!f1_tokens) return std::nullopt;
  auto f2_tokens = read_dv_formula(c);
  if (!f2_tokens) return std::nullopt;
  auto range_count = c.read_u16();
  // Zero ranges are refused because the first range supplies the base cell. Two ranges need 16
  // bytes: 15 left fails here, 17 fails at the leftover check after the loop.
  if (!range_count.ok() || *range_count == 0 || *range_count > kMaxDvRanges ||
      c.remaining() < 8u * *range_count)
    return std::nullopt;
  model::Validation v;
  for (std::uint16_t i = 0; i < *range_count; ++i) {
    std::uint16_t f[4] = {};
    for (std::uint16_t& x : f) {
      auto read = c.read_u16();
      if (!read.ok()) return std::nullopt;
      x = *read;
    }
    // The file stores first row, last row, first column, last column, while make takes the two
    // corners. 0, 9, 2, 2 becomes C1:C10.
    if (f[0] > f[1] || f[2] > f[3] || f[3] > 255) return std::nullopt;
    v.ranges.push_back(core::RangeRef::make(f[0], f[2], f[1], f[3]));
  }
  if (c.remaining() != 0) return std::nullopt;
  const core::CellRef base = v.ranges.front().start;
  auto f1 = dv_formula_text(*f1_tokens, base.row, base.col, links);
  auto f2 = dv_formula_text(*f2_tokens, base.row, base.col, links);
  if (!f1 || !f2) return std::nullopt;
  v.kind = static_cast<model::ValidationKind>(kind);
  const auto op = dv_operator(v.kind, (*flags >> 20) & 0xF);
  if (!op) return std::nullopt;
  v.op = *op;
  // A list typed as literal text, such as "Yes,No" in quotes, stays as printed. A reference gets a
  // leading '=', so $A$1:$A$3 becomes =$A$1:$A$3.
  if (v.kind == model::ValidationKind::List && !f1->empty() && f1->front() != '"' && f1->front() != '=')
    f1->insert(f1->begin(), '=');
  v.f1 = std::move(*f1);
  // f2 stays unset for an empty formula, because consistent() takes its mere presence as a second
  // operand.
  if (!f2->empty()) v.f2 = std::move(*f2);
  v.allow_blank = (*flags & 0x100) != 0;
  // This bit is inverted: when set, it hides the dropdown.
  v.in_cell_dropdown = (*flags & 0x200) == 0;
  v.show_input = (*flags & 0x40000) != 0;
  v.show_error = (*flags & 0x80000) != 0;
  v.error_style = static_cast<model::ErrorStyle>(error_style);
  v.input_title = std::move(*input_title);
  v.error_title = std::move(*error_title);
  v.input_message = std::move(*input_message);
  v.error_message = std::move(*error_message);
  if (!consistent(v)) return std::nullopt;
  // Summed before v is moved into the pair, since the strings can't be measured afterwards.
  const std::uint64_t text = v.input_title.size() + v.error_title.size() + v.input_message.size() +
                             v.error_message.size() + v.f1.size() + (v.f2 ? v.f2->size() : 0);
  return std::pair{std::move(v), text};
}

// Warns when fewer rules came than the header announced. The reset makes a second call silent.
void close_validation_run(XlsSheetContext& ctx, ImportWarnings& warnings) {
  if (!ctx.dv_expected || *ctx.dv_expected == 0) return;
  ctx.dv_expected.reset();
  ctx.warn_bad_validation(warnings);
}

void read_validation_record(const BiffRecord& record, XlsSheetContext& ctx, ImportBudget& budget,
                            ImportWarnings& warnings) {
  if (record.record_type == 0x01B2) {
    if (ctx.dv_expected && *ctx.dv_expected > 0) ctx.warn_bad_validation(warnings);
    // A bad header leaves no countdown, so the rules after it are dropped by the check below until
    // a good header comes.
    ctx.dv_expected = read_dval_record(record);
    if (!ctx.dv_expected) ctx.warn_bad_validation(warnings);
    return;
  }
  if (!ctx.dv_expected || *ctx.dv_expected == 0) {
    ctx.warn_bad_validation(warnings);
    return;
  }
  // Counted before parsing, so a rule that is dropped still uses up its place. The check above
  // keeps the unsigned count from wrapping below zero.
  --*ctx.dv_expected;
  auto rule = read_dv_record(record, ctx.globals.links);
  if (!rule) {
    ctx.warn_bad_validation(warnings);
    return;
  }
  const std::uint64_t ranges = rule->first.ranges.size();
  // The order matters: text is charged only once the ranges are known to fit, so a rule refused
  // for its ranges uses no text budget.
  if (!budget.can_add_validation(ranges) || !budget.try_charge_text(rule->second) ||
      !budget.add_validation(ranges)) {
    ctx.warn_bad_validation(warnings);
    return;
  }
  ctx.sheet.validations.push_back(std::move(rule->first));
}

}  // namespace tabloom::io::xls
