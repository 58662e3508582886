// XlsxError: each kind's prefix, prefixing, and the carry into core::Result.
#include "package/xlsx_error.h"

#include <gtest/gtest.h>

namespace tabloom::package {
namespace xlsx_error_test {
namespace {

// Checks that message() puts the kind's fixed prefix before the text, that prefixed() changes the
// text and leaves the kind alone, and that an error returned through nested calls reaches
// core::Result as its full message.
TEST(XlsxError, MessagesCarryTheKindsPrefix) {
  struct Case {
    XlsxError error;
    const char* message;
  };
  const Case cases[] = {
      {XlsxError::zip("bad"), "the file is not a valid zip package: bad"},
      {XlsxError::xml("bad"), "the file contains invalid XML: bad"},
      {XlsxError::invalid("bad"), "the file is not a valid spreadsheet: bad"},
      {XlsxError::too_large("bad"), "the file is too large: bad"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.message(), c.message);
}

TEST(XlsxError, PrefixedKeepsTheKind) {
  const XlsxError e = XlsxError::xml("line 3").prefixed("xl/workbook.xml: ");
  EXPECT_EQ(e.kind, XlsxErrorKind::Xml);
  EXPECT_EQ(e.message(), "the file contains invalid XML: xl/workbook.xml: line 3");
}

XlsxResult<int> half(int n) {
  if (n % 2) return XlsxError::invalid("odd");
  return n / 2;
}

XlsxResult<int> quarter(int n) {
  auto h = half(n);
  YXO_XLSX_TRY(h);
  return half(*h);
}

TEST(XlsxResult, TryPassesTheFirstErrorOn) {
  EXPECT_EQ(*quarter(8), 2);
  // Both ways of failing are covered: half(6) gives 3 and the second call, half(3), fails, whereas
  // 5 fails in the first call and leaves quarter through YXO_XLSX_TRY.
  EXPECT_EQ(quarter(6).error().text, "odd");
  core::Result<int> r = quarter(5).to_core();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "the file is not a valid spreadsheet: odd");
}

}  // namespace
}  // namespace xlsx_error_test
}  // namespace tabloom::package
