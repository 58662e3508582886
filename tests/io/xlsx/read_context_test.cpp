// The shared pieces of the OOXML reader: the warning list, colour
// attributes, and the lenient part reading that turns one damaged part into
// a warning while a size limit still ends the read.
#include "io/xlsx/read_context.h"

#include <gtest/gtest.h>

#include <string>

#include "io/xlsx/internal/colors.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx {
namespace read_context_test {
namespace {

using testing::as_bytes;
using testing::make_package;

// The reader's helpers are run on small XML snippets and on packages built in memory. Part reading
// has three outcomes, which the tests keep apart: a parsed element, an empty optional inside a
// successful result, and an error that must stop the caller. The context carries the warnings from
// one call to the next, so the warning checks come after all the reads they cover.
TEST(ImportWarnings, KeepsOneCopyOfEachSentenceAndStopsAtTheCap) {
  ImportWarnings warnings;
  warnings.push("a");
  warnings.push_str("b");
  warnings.push("a");
  EXPECT_EQ(warnings.texts(), (std::vector<std::string>{"a", "b"}));
  for (int i = 0; i < 2000; ++i) warnings.push("w" + std::to_string(i));
  EXPECT_EQ(warnings.size(), ImportWarnings::kMaxWarnings);
  // The list already holds a and b, so w0 to w997 fill the other 998 of its 1000 places. Later
  // texts are dropped and the early ones stay.
  EXPECT_EQ(warnings.texts().back(), "w997");
}

package::XmlElement element(std::string_view xml) {
  auto parsed = package::XmlElement::parse(xml);
  EXPECT_TRUE(parsed.ok());
  // A snippet that does not parse has already failed the test above; the empty element merely
  // avoids taking a value from a failed result.
  return parsed.ok() ? std::move(parsed).value() : package::XmlElement{};
}

TEST(ReadColor, FirstMatchingAttributeWins) {
  // Ten entries make index 20 fall outside the palette, which must give the automatic colour
  // instead of a read past the end.
  const std::vector<std::uint32_t> short_palette(10, 0x123456);
  struct Case {
    const char* xml;
    model::Color expected;
    bool short_palette = false;
  };
  // Tint is stored in thousandths, rounded and limited: -0.2499 becomes -250, 0.0005 becomes 1,
  // and 7 is cut to 1000. The leading FF of an eight-digit rgb value is dropped. Theme 12 is out
  // of range and gives automatic. Indexes 64 and 65 lie beyond the 64 palette entries and have
  // fixed meanings, automatic and white.
  const Case cases[] = {
      {R"(<color auto="1" rgb="FFFF0000"/>)", model::Color::automatic()},
      {R"(<color rgb="FF00FF00"/>)", model::Color::from_rgb_value(0x00FF00)},
      {R"(<color rgb="#0000FF"/>)", model::Color::from_rgb_value(0x0000FF)},
      // A bad rgb is not rescued by a good theme.
      {R"(<color rgb="zz" theme="3"/>)", model::Color::automatic()},
      {R"(<color theme="4" tint="-0.2499"/>)", model::Color::theme(4, -250)},
      {R"(<color theme="1" tint="0.0005"/>)", model::Color::theme(1, 1)},
      {R"(<color theme="2" tint="7"/>)", model::Color::theme(2, 1000)},
      {R"(<color theme="12"/>)", model::Color::automatic()},
      {R"(<color indexed="64"/>)", model::Color::automatic()},
      {R"(<color indexed="65"/>)", model::Color::from_rgb_value(0xFFFFFF)},
      {R"(<color indexed="2"/>)", model::Color::from_rgb_value(0xFF0000)},
      {R"(<color indexed="63"/>)", model::Color::from_rgb_value(0x333333)},
      {R"(<color indexed="20"/>)", model::Color::automatic(), true},
      {R"(<color/>)", model::Color::automatic()},
  };
  for (const Case& c : cases) {
    const auto& palette = c.short_palette ? short_palette : default_indexed_colors();
    EXPECT_EQ(read_color(element(c.xml), palette), c.expected) << c.xml;
  }
  EXPECT_EQ(default_indexed_colors().size(), 64u);
  // A missing child element counts as automatic, just like a colour element without attributes.
  EXPECT_EQ(read_color_child(element("<fill/>"), "fgColor", default_indexed_colors()),
            model::Color::automatic());
}

TEST(ReadXmlPart, MissingAndDamagedPartsBecomeWarnings) {
  // The second part is refused because of its DOCTYPE, although the element after it is well
  // formed.
  const std::string bytes = make_package({{"xl/good.xml", "<a x='1'/>"}, {"xl/bad.xml", "<!DOCTYPE a><a/>"}});
  auto package = package::open_package(as_bytes(bytes));
  ASSERT_TRUE(package.ok());
  WorkbookReadContext context(*package);

  auto good = read_xml_part(context, "xl/good.xml");
  ASSERT_TRUE(good.ok());
  // The result has two layers: the outer one tells whether reading may go on, the inner one
  // whether there is an element. Both have to be checked before the value is used.
  ASSERT_TRUE(good->has_value());
  EXPECT_EQ((*good)->attr("x"), "1");

  auto missing = read_xml_part(context, "xl/none.xml");
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());
  // This part is missing too, but the optional read adds no warning, which is why only two are
  // counted below.
  auto quiet = read_optional_xml_part(context, "xl/other.xml");
  ASSERT_TRUE(quiet.ok());

  auto bad = read_xml_part(context, "xl/bad.xml");
  ASSERT_TRUE(bad.ok());
  EXPECT_FALSE(bad->has_value());

  ASSERT_EQ(context.warnings.size(), 2u);
  EXPECT_EQ(context.warnings.texts()[0], "missing part xl/none.xml");
  // Comparing rfind from position 0 with 0 tests for a prefix, so the parser's own wording after
  // the colon is left open.
  EXPECT_EQ(context.warnings.texts()[1].rfind("skipped xl/bad.xml: the file contains invalid XML: ", 0), 0u)
      << context.warnings.texts()[1];
}

TEST(ReadXmlPart, ATooLargePartEndsTheRead) {
  const std::string bytes = make_package({{"xl/big.xml", "<a>" + std::string(5000, 'x') + "</a>"}});
  package::PackageLimits limits;
  // The part is 5007 characters long, well over this budget. Opening the package still succeeds;
  // the limit takes effect when the part is read.
  limits.package_budget = 1000;
  auto package = package::open_package(as_bytes(bytes), limits);
  ASSERT_TRUE(package.ok());
  WorkbookReadContext context(*package);
  auto big = read_xml_part(context, "xl/big.xml");
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().kind, package::XlsxErrorKind::TooLarge);
  // The size error is returned to the caller and must not be recorded as a warning as well.
  EXPECT_TRUE(context.warnings.empty());
}

TEST(ReadContext, CellFormatIndexesMapThroughTheXfList) {
  const std::string bytes = make_package({{"a.xml", "<a/>"}});
  auto package = package::open_package(as_bytes(bytes));
  ASSERT_TRUE(package.ok());
  WorkbookReadContext context(*package);
  // The position in this list is the index used in the file and the value is the style id, so
  // index 3 gives 7. Index 4 is past the end and falls back to style 0, as do an absent index and
  // one that is not a number.
  context.xf_styles = {0, 3, 3, 7};
  EXPECT_EQ(context.xf_style_id(3), 7u);
  EXPECT_EQ(context.xf_style_id(4), 0u);
  EXPECT_EQ(context.xf_style_id(std::nullopt), 0u);
  EXPECT_EQ(context.xf_style_id_of(element(R"(<c s="1"/>)")), 3u);
  // Rows carry the index in the style attribute and cells in s; the same call accepts both.
  EXPECT_EQ(context.xf_style_id_of(element(R"(<row style="3"/>)")), 7u);
  EXPECT_EQ(context.xf_style_id_of(element(R"(<c s="x"/>)")), 0u);

  // The counter stays at its largest value instead of wrapping to 0, so the last id is returned
  // again.
  context.next_object_id = 0xFFFFFFFF;
  EXPECT_EQ(context.take_object_id(), 0xFFFFFFFFu);
  EXPECT_EQ(context.take_object_id(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace read_context_test
}  // namespace tabloom::io::xlsx
