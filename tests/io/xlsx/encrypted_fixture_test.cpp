// A password-protected workbook made by another program: its descriptor
// reads, the right password gives a package the reader opens, and a wrong
// one is told apart from damage.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "io/format.h"
#include "io/xlsx/crypto/decrypt.h"
#include "io/xlsx/crypto/encryption_info.h"
#include "io/xlsx/workbook_reader.h"

namespace tabloom::io::xlsx {
namespace encrypted_fixture_test {
namespace {

std::string fixture_bytes(const char* name) {
  std::ifstream in(std::string(YXO_SHARED_FIXTURES_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(EncryptedFixture, OpensWithItsPasswordOnly) {
  const std::string file = fixture_bytes("pass_protected.xlsx");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(detect_workbook_format(file), WorkbookFormat::EncryptedOoxml);
  EXPECT_EQ(read_encryption_info(file), std::nullopt);

  const DecryptOutcome wrong = decrypt_ooxml_package(file, "1234");
  ASSERT_TRUE(wrong.error.has_value());
  EXPECT_EQ(wrong.error->kind, DecryptError::Kind::WrongPassword);

  const DecryptOutcome right = decrypt_ooxml_package(file, "123");
  ASSERT_FALSE(right.error.has_value()) << right.error->detail;
  EXPECT_EQ(detect_workbook_format(right.plain), WorkbookFormat::Xlsx);
  auto read = read_xlsx(right.plain, nullptr);
  ASSERT_TRUE(read.ok()) << read.error();
  ASSERT_EQ(read->workbook.sheet_count(), 1u);
  EXPECT_EQ(read->workbook.sheet(0)->name, "Sheet1");
}

}  // namespace
}  // namespace encrypted_fixture_test
}  // namespace tabloom::io::xlsx
