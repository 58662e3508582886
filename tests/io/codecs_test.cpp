// The codec table: empty until a program installs one, the built-in table
// once installed, and a scoped override that wins on its own thread only.
#include "io/codecs.h"

#include <gtest/gtest.h>

#include <thread>

#include "io/builtin_codecs.h"

namespace tabloom::io {
namespace codecs_test {
namespace {

TEST(FormatCodecs, TheInstalledTableServesEveryThreadAndAnOverrideOnlyItsOwn) {
  install_builtin_codecs();
  EXPECT_EQ(&format_codecs(), &builtin_format_codecs());
  EXPECT_NE(format_codecs().read_json, nullptr);
  EXPECT_NE(format_codecs().write_json, nullptr);
  EXPECT_NE(format_codecs().write_xlsx, nullptr);
  EXPECT_NE(format_codecs().read_xls, nullptr);

  const FormatCodecs none;
  {
    ScopedFormatCodecsOverride scoped(none);
    EXPECT_EQ(&format_codecs(), &none);
    const FormatCodecs* seen_elsewhere = nullptr;
    std::thread([&] { seen_elsewhere = &format_codecs(); }).join();
    EXPECT_EQ(seen_elsewhere, &builtin_format_codecs());
  }
  EXPECT_EQ(&format_codecs(), &builtin_format_codecs());
}

}  // namespace
}  // namespace codecs_test
}  // namespace tabloom::io
