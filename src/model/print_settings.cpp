// Page setup operations: enumeration texts, the header/footer set of a page
// and the printing order of pages.
#include "model/print_settings.h"

#include <limits>

namespace tabloom::model {

namespace {

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

// The quotient test runs before the multiplication because an unsigned product would wrap
// silently. The zero check comes first to keep the division valid. With a = 2 the limit is 2^63 -
// 1, so b = 2^63 gives kMax64.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > kMax64 / a) return kMax64;
  return a * b;
}

// The subtraction cannot wrap, and a product already at kMax64 stays there whatever is added.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > kMax64 - a ? kMax64 : a + b; }

}  // namespace

std::string_view as_str(Orientation orientation) {
  return orientation == Orientation::Landscape ? "Landscape" : "Portrait";
}

std::string_view as_str(PageOrder order) {
  return order == PageOrder::OverThenDown ? "overThenDown" : "downThenOver";
}

std::optional<PageOrder> parse_page_order(std::string_view text) {
  if (text == "downThenOver") return PageOrder::DownThenOver;
  if (text == "overThenDown") return PageOrder::OverThenDown;
  return std::nullopt;
}

// With 3 rows and 2 columns, the page at row 1, column 1 is 1 + 1 * 3 = 4 down then over, but 1 +
// 1 * 2 = 3 over then down. Nothing here checks that row and col lie inside the printout.
std::uint64_t page_index(PageOrder order, std::uint64_t row, std::uint64_t col, std::uint64_t rows,
                         std::uint64_t cols) {
  if (order == PageOrder::DownThenOver) return saturating_add(row, saturating_mul(col, rows));
  return saturating_add(col, saturating_mul(row, cols));
}

std::optional<HeaderFooterPage> parse_header_footer_page(std::string_view text) {
  if (text == "odd" || text == "all") return HeaderFooterPage::Default;
  if (text == "even") return HeaderFooterPage::Even;
  if (text == "first") return HeaderFooterPage::First;
  return std::nullopt;
}

bool PrintSettings::has_header_footer() const {
  return !header.empty() || !footer.empty() || !first_header.empty() || !first_footer.empty() ||
         !even_header.empty() || !even_footer.empty();
}

HeaderFooterPage PrintSettings::page_kind(bool is_first_page, std::uint64_t page_number) const {
  // Tested before parity, so a first page numbered 2 gets First when both flags are set.
  if (different_first && is_first_page) return HeaderFooterPage::First;
  if (different_odd_even && page_number % 2 == 0) return HeaderFooterPage::Even;
  return HeaderFooterPage::Default;
}

const std::string& PrintSettings::header_footer_text(HeaderFooterPage page, bool footer_text) const {
  switch (page) {
    case HeaderFooterPage::Even:
      return footer_text ? even_footer : even_header;
    case HeaderFooterPage::First:
      return footer_text ? first_footer : first_header;
    case HeaderFooterPage::Default:
      break;
  }
  // Also reached by a value outside the enumeration, so a reference to a member is returned in
  // every case.
  return footer_text ? footer : header;
}

std::string& PrintSettings::header_footer_text_mut(HeaderFooterPage page, bool footer_text) {
  // Casting const away is valid because this method runs on a non-const object.
  return const_cast<std::string&>(std::as_const(*this).header_footer_text(page, footer_text));
}

}  // namespace tabloom::model
