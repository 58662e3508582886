// BAHTTEXT: an amount of money in Thai words, baht then satang or the word
// for "exactly". Digits are read in groups of six joined by the word for
// million, so any finite number is spelled out in full.
#include <cmath>

#include "functions/text_common.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

constexpr std::string_view kDigitWords[10] = {"ศูนย์", "หนึ่ง", "สอง", "สาม", "สี่",
                                              "ห้า",   "หก",   "เจ็ด", "แปด", "เก้า"};
// Indexed by a digit's distance from the right end of its group, so a group longer than six digits
// would read past the table. The empty first entry lets a units digit go through the same two
// appends as the others.
constexpr std::string_view kPlaceWords[6] = {"", "สิบ", "ร้อย", "พัน", "หมื่น", "แสน"};
constexpr std::string_view kUnitOneAfterHigher = "เอ็ด";
constexpr std::string_view kTwenty = "ยี่สิบ";
constexpr std::string_view kMillion = "ล้าน";
constexpr std::string_view kMinus = "ลบ";
constexpr std::string_view kBaht = "บาท";
constexpr std::string_view kSatang = "สตางค์";
constexpr std::string_view kExactly = "ถ้วน";

// One to six digits; places count from the right end of the group.
void append_group_words(std::string& out, std::string_view group) {
  bool higher_nonzero = false;
  // The last digit is left out of this scan: it must not count as its own higher digit. "21" gives
  // true and ends in the special word for one, while "1" and "01" give false and use the plain
  // word.
  for (std::size_t i = 0; i + 1 < group.size(); ++i) higher_nonzero |= group[i] != '0';
  for (std::size_t i = 0; i < group.size(); ++i) {
    const int digit = group[i] - '0';
    const std::size_t place = group.size() - 1 - i;
    if (digit == 0) continue;
    // A one in the tens place is spoken as the place word alone, so 11 becomes the word for ten
    // followed by the special unit word.
    if (digit == 1 && place == 1) {
      out.append(kPlaceWords[1]);
    } else if (digit == 1 && place == 0 && higher_nonzero) {
      out.append(kUnitOneAfterHigher);
    } else if (digit == 2 && place == 1) {
      out.append(kTwenty);
    } else {
      out.append(kDigitWords[digit]);
      out.append(kPlaceWords[place]);
    }
  }
}

FunctionResult bahttext_body(ArgList args) {
  ArgResult<double> number = number_arg(args, 0);
  if (!number.ok()) return number.error();
  // Rounding comes before the sign and zero tests, so -0.001 counts as zero and gets no minus
  // word.
  const double x = round_decimal(number.value(), 2);
  if (!std::isfinite(x)) return CellError::Num;

  // Asking for two decimals guarantees a point in the text, which the two substr calls below rely
  // on.
  const std::string s = fixed_digits_text(std::fabs(x), 2, false);
  const std::size_t point = s.find('.');
  const std::string_view baht = std::string_view(s).substr(0, point);
  const std::string_view satang = std::string_view(s).substr(point + 1);
  const bool has_baht = baht.find_first_not_of('0') != std::string_view::npos;
  const bool has_satang = satang.find_first_not_of('0') != std::string_view::npos;

  std::string out;
  if (x < 0 && (has_baht || has_satang)) out.append(kMinus);
  // An amount below one baht such as 0.50 names the satang alone, but a plain zero still needs its
  // baht part: zero baht exactly.
  if (has_baht || !has_satang) {
    out.append(thai_number_words(baht));
    out.append(kBaht);
  }
  if (has_satang) {
    out.append(thai_number_words(satang));
    out.append(kSatang);
  } else {
    out.append(kExactly);
  }
  return checked_text_result(std::move(out));
}

}  // namespace

std::string thai_number_words(std::string_view digits) {
  // Leading zeros go first, so satang "05" reads as "5" and the group lengths below count
  // significant digits.
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return std::string(kDigitWords[0]);
  digits.remove_prefix(first);
  std::string out;
  // The leading group takes the remainder, which keeps every later group at six digits. "1234567"
  // splits into "1" and "234567". An all-zero group adds no words, yet the million word before it
  // stays, so "1000000" reads as one million.
  std::size_t group = digits.size() % 6 == 0 ? 6 : digits.size() % 6;
  while (!digits.empty()) {
    append_group_words(out, digits.substr(0, group));
    digits.remove_prefix(group);
    if (!digits.empty()) out.append(kMillion);
    group = 6;
  }
  return out;
}

Value bahttext_fn(ArgList args, EvalContext& c) { return adapt_text<bahttext_body>(args, c); }

}  // namespace tabloom::functions
