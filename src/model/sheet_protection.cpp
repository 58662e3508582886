// Sheet protection passwords and the cell test of allow-edit ranges.
#include "model/sheet_protection.h"

#include <algorithm>

namespace tabloom::model {

namespace {

// "YXOSHEET" in ASCII: the program's own start value, instead of the
// standard FNV offset basis.
constexpr std::uint64_t kDigestStart = 0x5958'4F53'4845'4554ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

}  // namespace

std::uint64_t legacy_sheet_password_digest(std::string_view password) {
  std::uint64_t h = kDigestStart;
  for (char c : password) {
    h ^= static_cast<std::uint8_t>(c);
    h *= kFnvPrime;
  }
  return h;
}

core::Result<bool> SheetProtection::accepts_password(std::string_view given) const {
  if (password) return password->verify(given);
  if (password_hash) return legacy_sheet_password_digest(given) == *password_hash;
  return true;
}

bool EditRange::contains(std::uint32_t row, std::uint32_t col) const {
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const core::RangeRef& r) { return r.contains(row, col); });
}

}  // namespace tabloom::model
