// The codec table: empty until a program installs one, the built-in table
// once installed, and a scoped override that wins on its own thread only.
#include "io/codecs.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <thread>

#include "io/builtin_codecs.h"

namespace tabloom::io {
namespace codecs_test {
namespace {

TEST(FormatCodecs, TheInstalledTableServesEveryThreadAndAnOverrideOnlyItsOwn) {
  install_builtin_codecs();
  EXPECT_EQ(&format_codecs(), &builtin_format_codecs());
  EXPECT_NE(format_codecs().row("json")->read, nullptr);
  EXPECT_NE(format_codecs().row("json")->write, nullptr);
  EXPECT_NE(format_codecs().row("xlsx")->write, nullptr);
  EXPECT_NE(format_codecs().row("xls")->read, nullptr);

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

// Every table starts from the built-in formats' rows: an empty table still
// knows each format by its extensions and names it in messages, and no two
// rows claim one key or extension.
TEST(FormatCodecs, EveryTableKnowsTheBuiltInFormatsByTheirRows) {
  const FormatCodecs none;
  std::set<std::string_view> keys;
  std::set<std::string_view> extensions;
  for (const CodecRow& row : none.rows) {
    EXPECT_TRUE(keys.insert(row.format).second) << row.format;
    for (std::string_view e : row.extensions) EXPECT_TRUE(extensions.insert(e).second) << e;
    EXPECT_FALSE(row.words.empty()) << row.format;
    EXPECT_EQ(row.read, nullptr) << row.format;
    EXPECT_EQ(row.write, nullptr) << row.format;
  }
  EXPECT_EQ(keys, (std::set<std::string_view>{"xlsx", "xls", "xlsb", "ods", "csv", "tsv", "json", "html"}));
  // The built-in table fills the same rows; only the import-only formats lack a writer.
  for (const CodecRow& row : builtin_format_codecs().rows) {
    EXPECT_NE(row.read, nullptr) << row.format;
    EXPECT_EQ(row.write == nullptr, !row.save_refusal.empty()) << row.format;
  }
  const ScopedFormatCodecsOverride scoped(none);
  EXPECT_EQ(codec_row_for_path("a/B.XLTM"), none.row("xlsx"));
  EXPECT_EQ(codec_row_for_path("data.txt"), none.row("tsv"));
  EXPECT_EQ(codec_row_for_path("Book.pdf"), nullptr);
  EXPECT_EQ(codec_row_for_signature(WorkbookFormat::Ods), none.row("ods"));
  EXPECT_EQ(codec_row_for_signature(WorkbookFormat::Text), nullptr);
  EXPECT_EQ(file_format_for_extension("x.htm"), FileFormat::Html);
  EXPECT_EQ(format_key(FileFormat::Tsv), "tsv");
}

}  // namespace
}  // namespace codecs_test
}  // namespace tabloom::io
