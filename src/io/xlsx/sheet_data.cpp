// Rows, cells and formulas of a worksheet's sheetData, and its column records.
#include "io/xlsx/sheet_data.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/date.h"
#include "core/unicode.h"
#include "formula/adjust.h"
#include "io/xlsx/formula_text.h"
#include "io/xlsx/internal/ooxml_units.h"
#include "package/richdata/rich_data_reader.h"
#include "package/styles/theme_part.h"
#include "package/xml/number.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

constexpr std::size_t kMaxArrayRanges = 4096;
constexpr std::uint64_t kMaxArrayCells = 1'000'000;
constexpr std::uint64_t kMaxArrayScans = 2'000'000;
constexpr std::uint8_t kMaxOutlineLevel = 7;

constexpr std::string_view kMissingSharedString = "some cells refer to missing shared strings";
constexpr std::string_view kUnreadableDate = "some date cells could not be read";
constexpr std::string_view kUnreadableNumber = "some numeric cells could not be read";
constexpr std::string_view kMissingValueMetadata =
    "some cells have unsupported or missing value metadata; kept their scalar fallback (cell pictures may be "
    "missing)";
constexpr std::string_view kMissingMaster =
    "a shared formula refers to a missing master cell; kept the cached value";
constexpr std::string_view kDataTable = "what-if data tables are not supported; kept their values";
constexpr std::string_view kArrayLimit =
    "some worksheet dynamic or legacy array ranges exceeded import limits and were dropped";
constexpr std::string_view kScanLimit =
    "worksheet array-range cache filtering reached its scan limit; some cached spill values may be retained";

// Values mostly begin and end with a printable ASCII character, which
// trim_white_space returns as they are: checked here, without the call.
std::string_view trimmed(std::string_view text) {
  const auto plain_end = [](char c) { return c > ' ' && c < 0x7F; };
  if (!text.empty() && plain_end(text.front()) && plain_end(text.back())) return text;
  return core::trim_white_space(text);
}

// An index of one to nine digits, as most are written; none for any other
// text (parse_unsigned_text reads it).
std::optional<std::uint64_t> plain_index(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::uint64_t index = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return index;
}

core::Value shared_string_value(WorkbookReadContext& context, const CellFields& cell) {
  const std::optional<std::string_view> text = cell.value;
  if (!text) return {};
  std::optional<std::uint64_t> index;
  if (cell.number) index = static_cast<std::uint64_t>(*cell.number);
  else index = plain_index(*text);
  if (!index) index = package::parse_unsigned_text(*text);
  if (!index) return {};
  if (*index >= context.shared_strings.size()) {
    context.warnings.push_loss(std::string(kMissingSharedString));
    return {};
  }
  return context.shared_strings[*index];
}

// A cell's cached number: none for text that is not a finite number, with
// the warning.
core::Value cached_number(WorkbookReadContext& context, std::string_view text) {
  if (text.empty()) return {};
  if (const auto number = parse_cell_number(text)) return core::Value::number(*number);
  context.warnings.push_loss(std::string(kUnreadableNumber));
  return {};
}

core::Value cached_value(WorkbookReadContext& context, const CellFields& cell) {
  // Numbers, the most common, are read first.
  if (!cell.type || *cell.type == "n") {
    if (cell.number) return core::Value::number(*cell.number);
    return cell.value ? cached_number(context, trimmed(*cell.value)) : core::Value();
  }
  const std::string_view type = *cell.type;
  if (type == "s") return shared_string_value(context, cell);
  if (type == "str")
    return cell.value ? core::Value::text_from_string(package::unescape_ooxml_text(*cell.value))
                      : core::Value();
  if (type == "inlineStr") {
    if (cell.inline_text) {
      // Most texts hold no escape: taken as they stand, without a copy.
      if (cell.inline_text->find("_x") == std::string_view::npos) return core::Value::text(*cell.inline_text);
      return core::Value::text_from_string(package::unescape_ooxml_text(*cell.inline_text));
    }
    return cell.value ? core::Value::text(*cell.value) : core::Value();
  }
  if (!cell.value) return {};
  const std::string_view text = trimmed(*cell.value);
  if (type == "b") return core::Value::boolean(text == "1" || text == "true" || text == "TRUE");
  if (type == "e") return core::Value::error(core::parse_cell_error(text).value_or(core::CellError::Value));
  if (type == "d") {
    const auto serial =
        parse_cell_date(text, context.date_1904 ? core::DateSystem::D1904 : core::DateSystem::D1900);
    if (serial) return core::Value::number(*serial);
    if (!text.empty()) context.warnings.push_loss(std::string(kUnreadableDate));
    return {};
  }
  return cached_number(context, text);
}

package::SharedCellPicture cell_picture(WorkbookReadContext& context, std::optional<std::string_view> vm) {
  if (!vm || *vm == "0") return nullptr;
  const auto index = package::parse_unsigned_text(*vm);
  package::SharedCellPicture picture;
  if (index && *index <= 0xFFFFFFFFu) {
    picture = package::cell_picture_for_vm(context.rich_values, static_cast<std::uint32_t>(*index));
  }
  if (!picture) context.warnings.push_str(kMissingValueMetadata);
  return picture;
}

std::optional<std::uint32_t> u32_text(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const auto value = package::parse_unsigned_text(*text);
  if (!value || *value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

constexpr double kTenPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Digits ("d+" or "d+.d+") of at most eight bytes in all, read eight at a
// time without a branch per byte: the digits as an integer and how many
// follow the point. False for any other text (the byte-wise reader decides).
bool eight_byte_digits(std::string_view text, std::uint64_t& mantissa, std::size_t& fraction) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
    const std::size_t n = text.size();
    if (n == 0 || n > 8) return false;
    // Right-aligned, with '0' bytes in front: the first byte in memory is the
    // most significant digit.
    std::uint64_t v = 0x3030303030303030ull;
    std::memcpy(reinterpret_cast<char*>(&v) + (8 - n), text.data(), n);
    fraction = 0;
    const std::uint64_t dots = v ^ 0x2E2E2E2E2E2E2E2Eull;
    const std::uint64_t dot_bytes = (dots - 0x0101010101010101ull) & ~dots & 0x8080808080808080ull;
    if (dot_bytes != 0) {
      const auto at = static_cast<std::size_t>(__builtin_ctzll(dot_bytes) / 8);  // the first '.'
      // Digits on both sides of it.
      if (at <= 8 - n || at >= 7) return false;
      fraction = 7 - at;
      const std::uint64_t below = (std::uint64_t{1} << (8 * at)) - 1;
      const std::uint64_t above = ~((below << 8) | 0xFF);
      v = ((v & below) << 8) | (v & above) | 0x30;  // the bytes before it move up over it
    }
    // Every byte a digit.
    if (((v + 0x4646464646464646ull) | (v - 0x3030303030303030ull)) & 0x8080808080808080ull) return false;
    v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    mantissa = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
    return true;
  }
}

// The eight digit bytes of `v` (the first in memory the most significant)
// as a number.
std::uint64_t eight_digits_value(std::uint64_t v) {
  v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  return ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
}

constexpr std::uint64_t kDigitScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The digits from `p` up to the first other byte or `end`, added after
// those in `mantissa`, eight at a time where eight bytes are left; gives how
// many there were. Past 19 digits in all the mantissa is not kept.
std::size_t take_digits(const char* p, const char* end, std::uint64_t& mantissa) {
  const char* at = p;
  while (end - at >= 8) {
    std::uint64_t v = 0;
    std::memcpy(&v, at, sizeof v);
    // The lowest byte flagged is the first that is not a digit: the bytes
    // before it are digits, which neither borrow nor carry.
    const std::uint64_t others = ((v + 0x4646464646464646ull) | (v - 0x3030303030303030ull)) & 0x8080808080808080ull;
    if (others == 0) {
      mantissa = mantissa * 100'000'000 + eight_digits_value(v);
      at += 8;
      continue;
    }
    const auto digits = static_cast<std::size_t>(__builtin_ctzll(others) / 8);
    if (digits > 0) {
      // The digits moved to the end, "0" bytes in front of them.
      v = (v << (8 * (8 - digits))) | (0x3030303030303030ull >> (8 * digits));
      mantissa = mantissa * kDigitScales[digits] + eight_digits_value(v);
    }
    return static_cast<std::size_t>(at - p) + digits;
  }
  for (; at < end; ++at) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*at)) - '0';
    if (digit > 9) break;
    mantissa = mantissa * 10 + digit;
  }
  return static_cast<std::size_t>(at - p);
}

// The digits of 16 to 19 places as an integer over a power of ten, read
// through the x87 extended format: both are exact there and one division
// rounds the quotient correctly to 64 bits. Rounding that again to a double
// gives the correctly rounded double unless the quotient landed on the very
// middle between two doubles (its 11 lowest bits 10000000000), where the
// true value may lie on either side: none then (from_chars decides).
std::optional<double> long_decimal_quotient(std::uint64_t mantissa, std::size_t fraction) {
  if constexpr (std::numeric_limits<long double>::digits != 64) {
    return std::nullopt;
  } else {
    static constexpr long double kLongPowers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                                  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                                  1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L};
    if (fraction >= std::size(kLongPowers)) return std::nullopt;
    const long double quotient = static_cast<long double>(mantissa) / kLongPowers[fraction];
    std::uint64_t significand = 0;  // the x87 format's low eight bytes, its integer bit included
    std::memcpy(&significand, &quotient, sizeof significand);
    if ((significand & 0x7FF) == 0x400) return std::nullopt;
    return static_cast<double>(quotient);
  }
}

}  // namespace

std::size_t read_decimal_prefix(std::string_view text, double& value) {
  if constexpr (std::endian::native != std::endian::little) return 0;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++at;
  std::uint64_t mantissa = 0;
  const std::size_t whole = take_digits(begin + at, end, mantissa);
  if (whole == 0) return 0;
  at += whole;
  std::size_t fraction = 0;
  if (at < text.size() && text[at] == '.') {
    fraction = take_digits(begin + at + 1, end, mantissa);
    if (fraction == 0) return 0;
    at += 1 + fraction;
  }
  const std::size_t digits = whole + fraction;
  if (digits > 19) return 0;
  double magnitude = 0;
  if (digits > 15) {
    const std::optional<double> quotient = long_decimal_quotient(mantissa, fraction);
    if (!quotient) return 0;
    magnitude = *quotient;
  } else {
    magnitude = static_cast<double>(mantissa) / kTenPowers[fraction];
  }
  value = negative ? -magnitude : magnitude;
  return at;
}

namespace {

// Decimal text of at most 19 digits ("-"? digits ("." digits)?), as
// from_chars reads it: up to 15 digits the digits as an integer are exact in
// a double, and so is the power of ten, so one correctly rounded division
// gives the correctly rounded value; longer ones are divided in the extended
// format. None for any other text.
std::optional<double> parse_short_decimal(std::string_view text) {
  {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    std::uint64_t digits = 0;
    std::size_t after_point = 0;
    if (eight_byte_digits(text.substr(i), digits, after_point)) {
      const double value = static_cast<double>(digits) / kTenPowers[after_point];
      return negative ? -value : value;
    }
  }
  double value = 0;
  const std::size_t read = read_decimal_prefix(text, value);
  if (read == 0 || read != text.size()) return std::nullopt;
  return value;
}

// One leading "+" allowed; from_chars reads the rest.
std::optional<double> parse_double(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  if (const std::optional<double> short_decimal = parse_short_decimal(digits)) return short_decimal;
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (end != digits.data() + digits.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as the nearest tiny value, overflow as infinity.
    value = std::strtod(std::string(digits).c_str(), nullptr);
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> date_part_serial(std::string_view date, core::DateSystem system) {
  const std::size_t first = date.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = date.find('-', first + 1);
  if (second == std::string_view::npos || date.find('-', second + 1) != std::string_view::npos)
    return std::nullopt;
  const auto year = package::parse_xml_int(date.substr(0, first));
  const auto month = package::parse_xml_int(date.substr(first + 1, second - first - 1));
  const auto day = package::parse_xml_int(date.substr(second + 1));
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  return core::date_to_serial(system, *year, *month, *day);
}

std::optional<double> time_part_fraction(std::string_view time) {
  time = time.substr(0, time.find('+'));
  double parts[3] = {0, 0, 0};
  constexpr double kLimits[3] = {24, 60, 61};
  std::size_t count = 0;
  for (;;) {
    if (count == 3) return std::nullopt;
    const std::size_t colon = time.find(':');
    const auto number = package::parse_xml_f64(time.substr(0, colon));
    if (!number || *number < 0 || *number >= kLimits[count]) return std::nullopt;
    parts[count++] = *number;
    if (colon == std::string_view::npos) break;
    time.remove_prefix(colon + 1);
  }
  if (count < 2) return std::nullopt;
  return (parts[0] * 3600 + parts[1] * 60 + parts[2]) / 86400;
}

model::FormulaRef share(model::SavedFormula formula) {
  return model::make_formula_ref(std::move(formula));
}

std::optional<model::SavedFormula> shared_group_formula(WorkbookReadContext& context, SheetDataState& state,
                                                        std::string_view text,
                                                        std::optional<std::uint32_t> index, std::uint32_t row,
                                                        std::uint32_t col, bool dynamic) {
  if (!index) return std::nullopt;
  if (!text.empty()) {
    model::SavedFormula formula = cell_formula_from_ooxml(text, context.function_support);
    if (!dynamic) formula = legacy_cell_formula(std::move(formula));
    state.shared_masters[*index] = SharedFormulaMaster{share(formula), row, col};
    return formula;
  }
  const auto master = state.shared_masters.find(*index);
  if (master == state.shared_masters.end()) {
    context.warnings.push_loss(std::string(kMissingMaster));
    return std::nullopt;
  }
  const SharedFormulaMaster& m = master->second;
  const std::int64_t row_delta = std::int64_t{row} - m.row;
  const std::int64_t col_delta = std::int64_t{col} - m.col;
  // The cells of a group share the master's tree, moved to each cell, unless
  // a reference would leave the sheet there.
  if (std::optional<model::SavedFormula> moved = m.formula->moved_by(row_delta, col_delta)) return moved;
  const model::ExprRef tree = m.formula->expr_view();
  // Without relative parts every cell of the group holds the master's formula.
  if (!tree || !formula::formula_has_relative_refs(*tree)) return *m.formula;
  return model::SavedFormula::with_expr(*m.formula, formula::offset_relative_refs(*tree, row_delta, col_delta))
      .with_legacy_implicit(m.formula->legacy_implicit());
}

std::optional<model::SavedFormula> array_formula(WorkbookReadContext& context, SheetDataState& state,
                                                 const FormulaFields& f, std::string_view text,
                                                 std::uint32_t row, std::uint32_t col, bool dynamic) {
  if (text.empty()) return std::nullopt;
  std::optional<core::RangeRef> range;
  if (f.ref) range = core::RangeRef::parse_a1(*f.ref);
  if (!range) range = core::RangeRef::from_cell(core::CellRef{row, col});
  const bool accepted = range->is_single_cell() || register_array_range(context, state, *range, dynamic);
  model::SavedFormula formula = cell_formula_from_ooxml(text, context.function_support);
  if (!dynamic && accepted) formula = formula.with_array(*range);
  if (dynamic && accepted && !range->is_single_cell() && range->start == core::CellRef{row, col})
    state.spill = *range;
  return formula;
}

void store_cell(model::Sheet& sheet, SheetDataState& state, std::uint32_t row, std::uint32_t col,
                model::Cell cell) {
  if (!state.collecting_row) {
    sheet.cells.insert(row, col, std::move(cell));
    return;
  }
  if (!state.row_cells.empty() && state.collected_row != row) store_row_cells(sheet, state);
  state.collecting_row = true;
  state.collected_row = row;
  state.row_cells.emplace_back(col, std::move(cell));
}

}  // namespace

void begin_row_cells(SheetDataState& state) {
  state.collecting_row = state.store_rows_whole;
  state.row_cells.clear();
}

void store_row_cells(model::Sheet& sheet, SheetDataState& state) {
  state.collecting_row = false;
  if (state.row_cells.empty()) return;
  // Each cell replaces or adds, a blank one removes, the last of a column
  // counts: what storing them one by one in this order leaves. The cells
  // are moved out, and the buffer stays for the next row.
  sheet.cells.put_row(state.collected_row, std::span<std::pair<std::uint32_t, model::Cell>>(state.row_cells));
  state.row_cells.clear();
}

// A reference of one to three capital letters and one to seven digits, on
// the sheet: what CellRef::parse_a1 gives for it, without trimming or
// lookups. None for any other text (parse_a1 then decides).
std::optional<core::CellRef> plain_cell_reference(std::string_view text) {
  std::size_t i = 0;
  std::uint32_t col = 0;
  for (; i < text.size() && i < 4 && text[i] >= 'A' && text[i] <= 'Z'; ++i) col = col * 26 + (text[i] - 'A' + 1);
  if (i == 0 || i > 3 || col > core::kMaxCols) return std::nullopt;
  const std::size_t letters = i;
  std::uint32_t row = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) row = row * 10 + (text[i] - '0');
  if (i != text.size() || i == letters || i - letters > 7 || row == 0 || row > core::kMaxRows) return std::nullopt;
  return core::CellRef{row - 1, col - 1};
}

std::optional<double> parse_cell_number(std::string_view text) {
  const auto value = parse_double(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return *value;
}

std::optional<double> parse_cell_date(std::string_view text, core::DateSystem system) {
  if (text.ends_with('Z')) text.remove_suffix(1);
  std::string_view date;
  std::string_view time;
  const std::size_t t = text.find('T');
  if (t != std::string_view::npos) {
    date = text.substr(0, t);
    time = text.substr(t + 1);
  } else if (text.find(':') != std::string_view::npos) {
    time = text;
  } else {
    date = text;
  }
  double serial = 0;
  if (t != std::string_view::npos || time.empty()) {
    const auto day = date_part_serial(date, system);
    if (!day) return std::nullopt;
    serial = *day;
  }
  if (t != std::string_view::npos || !time.empty()) {
    const auto fraction = time_part_fraction(time);
    if (!fraction) return std::nullopt;
    serial += *fraction;
  }
  return serial;
}

bool register_array_range(WorkbookReadContext& context, SheetDataState& state, const core::RangeRef& range,
                          bool dynamic) {
  const std::uint64_t cells = range.cell_count();
  if (state.array_ranges.size() < kMaxArrayRanges && cells <= kMaxArrayCells &&
      state.array_cells + cells <= kMaxArrayCells) {
    state.array_ranges.push_back(ArrayRange{range, dynamic});
    state.array_cells += cells;
    return true;
  }
  if (!state.array_limit_warned) {
    state.array_limit_warned = true;
    context.warnings.push_loss(std::string(kArrayLimit));
  }
  return false;
}

// The array range that covers the cell (other than at its anchor), if any.
const ArrayRange* covering_array_range(WorkbookReadContext& context, SheetDataState& state, std::uint32_t row,
                                       std::uint32_t col) {
  if (state.scan_limit_reached) return nullptr;
  const core::CellRef here{row, col};
  for (const ArrayRange& entry : state.array_ranges) {
    if (state.scan_count >= kMaxArrayScans) {
      state.scan_limit_reached = true;
      context.warnings.push_str(kScanLimit);
      return nullptr;
    }
    ++state.scan_count;
    if (entry.range.contains(here) && entry.range.start != here) return &entry;
  }
  return nullptr;
}

void FormulaFields::take(std::string_view name, std::string_view value) {
  std::optional<std::string_view>* field = nullptr;
  if (name == "t")
    field = &type;
  else if (name == "si")
    field = &shared_index;
  else if (name == "ref")
    field = &ref;
  if (field && !*field) *field = value;
}

std::optional<model::SavedFormula> read_cell_formula(WorkbookReadContext& context, SheetDataState& state,
                                                     const FormulaFields& f, std::uint32_t row,
                                                     std::uint32_t col, bool dynamic) {
  const std::string_view text = trimmed(f.text);
  // Most formulas have no type: normal ones, the type left unread.
  if (f.type) {
    const std::string_view type = *f.type;
    if (type == "shared") {
      const auto index = f.shared_index ? package::parse_xml_u32(*f.shared_index) : std::nullopt;
      return shared_group_formula(context, state, text, index, row, col, dynamic);
    }
    if (type == "array") return array_formula(context, state, f, text, row, col, dynamic);
    if (type == "dataTable") {
      context.warnings.push_str(kDataTable);
      return std::nullopt;
    }
  }
  if (text.empty()) return std::nullopt;
  // Formulas filled or copied in the file share one tree: one parse per
  // relative form.
  const core::CellRef at{row, col};
  if (std::optional<model::SavedFormula> moved = state.sharer.find_text(text, at)) return moved;
  model::SavedFormula formula = cell_formula_from_ooxml(text, context.function_support);
  // A formula stored without dynamic-array metadata was written for implicit
  // intersection, as every file from before dynamic arrays was.
  if (!dynamic) formula = legacy_cell_formula(std::move(formula));
  return state.sharer.share_tree(std::move(formula), at);
}

void read_cell_fields(WorkbookReadContext& context, model::Sheet& sheet, SheetDataState& state,
                      const CellFields& cell, std::uint32_t row, std::uint32_t col) {
  const model::StyleId style = context.xf_style_id(u32_text(cell.style));
  core::Value value = cached_value(context, cell);
  const package::SharedCellPicture picture = cell_picture(context, cell.value_metadata);
  std::optional<model::SavedFormula> formula;
  state.spill.reset();
  if (cell.formula) formula = read_cell_formula(context, state, *cell.formula, row, col, cell.dynamic);
  // The spill's other cells follow with their cached values, which stay the
  // spill's values until the anchor is computed again.
  if (formula && state.spill) sheet.spill_ranges.insert_or_assign(core::CellRef{row, col}, *state.spill);
  // Files store a blocked spill as #VALUE!: that result of a dynamic-array
  // formula is computed again on open, so that a blocked spill is known as
  // one and spills once the cells in its way are cleared. Every other saved
  // result stays.
  if (formula && cell.dynamic && value.is_error() && value.error_value() == core::CellError::Value)
    value = core::Value();
  if (picture) {
    // The picture's style goes straight to the store: what this row
    // collected goes first.
    const bool collecting = state.collecting_row;
    store_row_cells(sheet, state);
    state.collecting_row = collecting;
    sheet.set_cell_picture(row, col, *picture);
    sheet.set_style_at(row, col, style);
    if (formula)
      store_cell(sheet, state, row, col, model::Cell{std::move(value), share(std::move(*formula)), style});
    return;
  }
  if (!formula) {
    const ArrayRange* covering = nullptr;
    if (!value.is_empty() && !state.array_ranges.empty())
      covering = covering_array_range(context, state, row, col);
    if (covering != nullptr && covering->dynamic) {
      sheet.spill_values.insert_or_assign(core::CellRef{row, col}, std::move(value));
      value = core::Value();
    } else if (covering != nullptr) {
      value = core::Value();
    }
    store_cell(sheet, state, row, col, model::Cell{std::move(value), nullptr, style});
    return;
  }
  store_cell(sheet, state, row, col, model::Cell{std::move(value), share(std::move(*formula)), style});
}

void read_cell(WorkbookReadContext& context, model::Sheet& sheet, SheetDataState& state,
               const XmlElement& cell, std::uint32_t row, std::uint32_t col) {
  CellFields fields;
  FormulaFields formula;
  std::string inline_text;
  for (const package::XmlAttribute& a : cell.attributes) {
    if (a.name == "s") {
      if (!fields.style) fields.style = a.value;
    } else if (a.name == "t") {
      if (!fields.type) fields.type = a.value;
    } else if (a.name == "vm") {
      if (!fields.value_metadata) fields.value_metadata = a.value;
    } else if (a.name == "cm") {
      fields.dynamic = true;
    }
  }
  for (const XmlElement& child : cell.children) {
    if (child.name == "v") {
      if (!fields.value) fields.value = child.text;
    } else if (child.name == "is") {
      if (!fields.inline_text) fields.inline_text = inline_text = package::rich_text_joined(child);
    } else if (child.name == "f") {
      if (!fields.formula) {
        formula.text = child.text;
        for (const package::XmlAttribute& a : child.attributes) formula.take(a.name, a.value);
        fields.formula = &formula;
      }
    }
  }
  read_cell_fields(context, sheet, state, fields, row, col);
}

void RowFields::take(std::string_view name, std::string_view value) {
  std::optional<std::string_view>* field = nullptr;
  if (name == "r")
    field = &index;
  else if (name == "ht")
    field = &height;
  else if (name == "customHeight")
    field = &custom_height;
  else if (name == "hidden")
    field = &hidden;
  else if (name == "outlineLevel")
    field = &outline_level;
  else if (name == "collapsed")
    field = &collapsed;
  else if (name == "customFormat")
    field = &custom_format;
  else if (name == "s")
    field = &style;
  if (field && !*field) *field = value;
}

std::optional<std::uint32_t> read_row_fields(WorkbookReadContext& context, model::Sheet& sheet,
                                             SheetDataState& state, const RowFields& row) {
  const auto flag = [](std::optional<std::string_view> text) {
    return text ? package::parse_xml_bool(*text).value_or(false) : false;
  };
  const auto u32 = [](std::optional<std::string_view> text) {
    return text ? package::parse_xml_u32(*text) : std::nullopt;
  };
  ++state.rows_seen;
  std::uint32_t index = state.next_row;
  // Indexes are mostly plain digits: read without trimming first.
  std::optional<std::uint32_t> plain;
  if (row.index) {
    if (const std::optional<std::uint64_t> digits = plain_index(*row.index)) plain = static_cast<std::uint32_t>(*digits);
  }
  if (const auto r = plain ? plain : u32(row.index)) {
    if (*r == 0) {
      ++state.dropped;
      return std::nullopt;
    }
    index = *r - 1;
  }
  if (index > core::kLastRow) {
    ++state.dropped;
    return std::nullopt;
  }
  state.next_row = index + 1;

  model::LineInfo info;
  if (const auto height = row.height ? package::parse_xml_f64(*row.height) : std::nullopt) {
    info.custom = flag(row.custom_height);
    const float pixels = row_height_to_pixels(*height);
    if (info.custom || std::fabs(pixels - sheet.default_row_height) > 0.5f) info.size = pixels;
  }
  info.hidden = flag(row.hidden);
  info.outline = static_cast<std::uint8_t>(
      std::min<std::uint32_t>(u32(row.outline_level).value_or(0), kMaxOutlineLevel));
  info.collapsed = flag(row.collapsed);
  if (flag(row.custom_format)) {
    if (const auto s = u32(row.style)) info.style = context.xf_style_id(s);
  }
  if (info != model::LineInfo{}) sheet.rows[index] = info;
  return index;
}

std::optional<core::CellRef> cell_position(SheetDataState& state, std::uint32_t row, std::uint32_t& next_col,
                                           std::optional<std::string_view> reference) {
  core::CellRef at{row, next_col};
  if (reference) {
    std::optional<core::CellRef> parsed = plain_cell_reference(*reference);
    if (!parsed) parsed = core::CellRef::parse_a1(trimmed(*reference));
    if (!parsed) {
      ++state.dropped;
      return std::nullopt;
    }
    at = *parsed;
  }
  if (at.col > core::kLastCol || at.row > core::kLastRow) {
    ++state.dropped;
    return std::nullopt;
  }
  next_col = at.col + 1;
  return at;
}

void read_row(WorkbookReadContext& context, model::Sheet& sheet, SheetDataState& state,
              const XmlElement& row) {
  RowFields fields;
  for (const package::XmlAttribute& a : row.attributes) fields.take(a.name, a.value);
  const auto index = read_row_fields(context, sheet, state, fields);
  if (!index) return;
  std::uint32_t next_col = 0;
  begin_row_cells(state);
  for (const XmlElement& cell : row.children) {
    if (cell.name != "c") continue;
    if (const auto at = cell_position(state, *index, next_col, cell.attr("r"))) {
      read_cell(context, sheet, state, cell, at->row, at->col);
    }
  }
  store_row_cells(sheet, state);
}

void read_cols(WorkbookReadContext& context, const XmlElement& cols, model::Sheet& sheet) {
  // Runs given the default width and nothing else: no record of their own,
  // but a run of them reaching the last column is remembered and written back.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> at_default;
  for (const XmlElement& col : cols.children_named("col")) {
    const auto min = col.attr_u32("min");
    const auto max = col.attr_u32("max");
    if (!min || !max || *min < 1 || *min > core::kMaxCols || *max < *min) continue;
    const std::uint32_t last = std::min(*max, core::kMaxCols);
    model::LineInfo info;
    if (const auto width = col.attr_f64("width")) {
      const float pixels = column_width_to_pixels(*width);
      if (col.attr_bool_or("customWidth", false) || pixels != sheet.default_col_width) info.size = pixels;
    }
    info.hidden = col.attr_bool_or("hidden", false);
    info.outline = static_cast<std::uint8_t>(
        std::min<std::uint32_t>(col.attr_u32("outlineLevel").value_or(0), kMaxOutlineLevel));
    info.collapsed = col.attr_bool_or("collapsed", false);
    if (col.attr("style")) {
      const model::StyleId style = context.xf_style_id(col.attr_u32("style"));
      if (style != 0) info.style = style;
    }
    model::LineInfo without_default_size = info;
    if (without_default_size.size == sheet.default_col_width) without_default_size.size.reset();
    if (without_default_size == model::LineInfo{}) {
      if (info.size) at_default.emplace_back(*min - 1, last - 1);
      continue;
    }
    for (std::uint32_t i = *min - 1; i < last; ++i) sheet.cols[i] = info;
  }
  // The run to the last column, joined with the runs before it that only
  // columns of their own stand between.
  std::sort(at_default.begin(), at_default.end());
  std::optional<std::uint32_t> from;
  auto joins = [&](std::uint32_t end) {
    for (std::uint32_t c = end + 1; c < *from; ++c) {
      if (!sheet.cols.contains(c)) return false;
    }
    return true;
  };
  for (auto it = at_default.rbegin(); it != at_default.rend(); ++it) {
    if (!from ? it->second == core::kLastCol : it->second + 1 >= *from || joins(it->second)) {
      from = std::min(from.value_or(it->first), it->first);
    } else if (from) {
      break;
    }
  }
  sheet.file_default_cols_from = from;
}

XlsxResult<XmlElement> read_sheet_xml_elements(WorkbookReadContext& context, std::string_view text,
                                               model::Sheet& sheet, SheetDataState& state) {
  static const std::vector<std::string_view> kStreamed = {"row"};
  const XmlElement::Handler handler = [&](XmlElement row) -> XlsxResult<void> {
    read_row(context, sheet, state, row);
    return {};
  };
  return XmlElement::parse_with_limits(text, kStreamed, handler);
}

}  // namespace tabloom::io::xlsx
