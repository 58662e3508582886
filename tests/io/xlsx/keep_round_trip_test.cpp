// Workbooks from other programs opened and saved: the macro sheets kept
// unread (in macro-enabled packages), links that only show a screen tip and
// the stated fields of conditional formats' fonts come back in the saved
// parts, and LibreOffice reads the saved copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../oracle_programs.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "package/xml/element.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx {
namespace keep_round_trip_test {
namespace {

namespace fs = std::filesystem;
using package::XmlElement;

// The outside collection's files sit beside the shared workbooks; a checkout
// elsewhere names the folder in YXO_OUTSIDE_FIXTURES.
fs::path outside_folder() {
  if (const char* dir = std::getenv("YXO_OUTSIDE_FIXTURES")) return dir;
  return fs::path(YXO_SHARED_FIXTURES_DIR).parent_path() / "outside";
}

std::optional<std::string> outside_file(std::string_view name) {
  std::ifstream in(outside_folder() / name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string part_text(const std::string& package_bytes, std::string_view name) {
  for (const auto& [part, text] : testing::unzip_package(testing::as_bytes(package_bytes))) {
    if (part == name) return text;
  }
  return {};
}

std::vector<std::string> part_names(const std::string& package_bytes) {
  std::vector<std::string> out;
  for (const auto& [part, text] : testing::unzip_package(testing::as_bytes(package_bytes))) out.push_back(part);
  return out;
}

XmlElement parsed(const std::string& text) {
  auto root = XmlElement::parse(text);
  EXPECT_TRUE(root.ok()) << text.substr(0, 200);
  return root.ok() ? std::move(root).value() : XmlElement{};
}

struct Saved {
  std::vector<std::string> warnings;
  std::string bytes;
};

Saved open_and_save(const std::string& source, PackageKind kind) {
  Saved out;
  auto read = read_xlsx_package(testing::as_bytes(source), nullptr);
  EXPECT_TRUE(read.ok());
  if (!read.ok()) return out;
  out.warnings = read->warnings.texts();
  auto written = write_xlsx_package(read->workbook, kind);
  EXPECT_TRUE(written.ok()) << written.error().message();
  if (written.ok()) out.bytes.assign(written->begin(), written->end());
  return out;
}

#define OUTSIDE_FIXTURE(var, name)                                                     \
  const std::optional<std::string> var = outside_file(name);                           \
  if (!var) GTEST_SKIP() << "the outside fixture " << name << " is not in " << outside_folder()

std::vector<std::string> sheet_entries(const std::string& saved) {
  std::vector<std::string> out;
  const XmlElement workbook = parsed(part_text(saved, "xl/workbook.xml"));
  if (const XmlElement* sheets = workbook.child("sheets")) {
    for (const XmlElement& sheet : sheets->children_named("sheet")) out.emplace_back(sheet.attr("name").value_or(""));
  }
  return out;
}

TEST(KeepRoundTrip, MacroSheetIsKeptUnreadInMacroEnabledPackages) {
  OUTSIDE_FIXTURE(source, "xlmmacro.xlsm");
  const Saved saved = open_and_save(*source, PackageKind::Xlsm);
  for (const std::string& warning : saved.warnings) EXPECT_EQ(warning.find("Macro1"), std::string::npos) << warning;
  // The macro sheet stands first again, as it was read.
  EXPECT_EQ(sheet_entries(saved.bytes), (std::vector<std::string>{"Macro1", "Sheet1", "Sheet2"}));
  const std::string original = part_text(*source, "xl/macrosheets/sheet1.xml");
  ASSERT_FALSE(original.empty());
  std::string kept_name;
  for (const std::string& name : part_names(saved.bytes)) {
    if (part_text(saved.bytes, name) == original) kept_name = name;
  }
  ASSERT_FALSE(kept_name.empty()) << "the macro sheet's part is not in the saved package";
  const std::string types = part_text(saved.bytes, "[Content_Types].xml");
  EXPECT_NE(types.find("/" + kept_name + "\" ContentType=\"application/vnd.ms-excel.macrosheet+xml\""),
            std::string::npos)
      << types;
  const std::string rels = part_text(saved.bytes, "xl/_rels/workbook.xml.rels");
  EXPECT_NE(rels.find("http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet"), std::string::npos);

  // A macro-free package cannot hold it.
  const Saved plain = open_and_save(*source, PackageKind::Xlsx);
  EXPECT_EQ(sheet_entries(plain.bytes), (std::vector<std::string>{"Sheet1", "Sheet2"}));
  EXPECT_EQ(part_text(plain.bytes, "[Content_Types].xml").find("macrosheet"), std::string::npos);
}

TEST(KeepRoundTrip, LinksWithOnlyAScreenTipAreSavedAgain) {
  OUTSIDE_FIXTURE(source, "52716.xlsx");
  const Saved saved = open_and_save(*source, PackageKind::Xlsx);
  const XmlElement sheet = parsed(part_text(saved.bytes, "xl/worksheets/sheet1.xml"));
  const XmlElement* links = sheet.child("hyperlinks");
  ASSERT_NE(links, nullptr);
  std::vector<std::string> tips;
  std::size_t with_target = 0;
  for (const XmlElement& link : links->children_named("hyperlink")) {
    if (link.attr("id")) ++with_target;
    if (!link.attr("id") && !link.attr("location")) tips.emplace_back(std::string(link.attr("ref").value_or("")) + " " +
                                                                       std::string(link.attr("tooltip").value_or("")));
  }
  EXPECT_EQ(tips, (std::vector<std::string>{"A1 Sort on ID", "B1 Sort on Titel", "C1 Sort on Vorname",
                                            "D1 Sort on Nachname", "E1 Sort on Dienststelle", "F1 Sort on E-Mail"}));
  EXPECT_EQ(with_target, 43u);
}

// The fonts of the differential formats as written: one line per dxf, its
// font's children as name=val.
std::vector<std::string> dxf_fonts(const std::string& styles_xml) {
  std::vector<std::string> out;
  const XmlElement styles = parsed(styles_xml);
  const XmlElement* dxfs = styles.child("dxfs");
  if (dxfs == nullptr) return out;
  for (const XmlElement& dxf : dxfs->children_named("dxf")) {
    std::string line;
    if (const XmlElement* font = dxf.child("font")) {
      for (const XmlElement& child : font->children) {
        if (child.name == "scheme") continue;
        line += child.name + "=" + std::string(child.attr("val").value_or(child.attr("rgb").value_or(""))) + " ";
      }
    }
    out.push_back(line);
  }
  return out;
}

TEST(KeepRoundTrip, ConditionalFormatFontsKeepTheirNamesAndFlagsTurnedOff) {
  OUTSIDE_FIXTURE(source, "WithConditionalFormatting.xlsx");
  const Saved saved = open_and_save(*source, PackageKind::Xlsx);
  std::vector<std::string> written = dxf_fonts(part_text(saved.bytes, "xl/styles.xml"));
  std::sort(written.begin(), written.end());
  // As the file's own dxfs list them (the scheme aside), in sorted order.
  EXPECT_EQ(written, (std::vector<std::string>{
                         "b= i= color=FFFF0000 ",
                         "b= i= color=FFFF0000 name=Cambria ",
                         "b= i=0 ",
                         "b= i=0 color=FF00B050 ",
                         "b=0 i= u= ",
                     }));
}

TEST(KeepRoundTrip, LibreOfficeReadsTheSavedCopies) {
  const std::optional<fs::path> soffice = oracle::find_on_path("soffice");
  if (!soffice) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  OUTSIDE_FIXTURE(formats, "WithConditionalFormatting.xlsx");
  OUTSIDE_FIXTURE(links, "52716.xlsx");
  // LibreOffice's own copy of the saved conditional formats: the Cambria
  // font is still there.
  const Saved saved_formats = open_and_save(*formats, PackageKind::Xlsx);
  const std::string relaid = oracle::libreoffice_converted(*soffice, saved_formats.bytes, "xlsx");
  ASSERT_FALSE(relaid.empty()) << "LibreOffice wrote no xlsx";
  const std::string styles = part_text(relaid, "xl/styles.xml");
  EXPECT_NE(styles.find("Cambria"), std::string::npos) << styles;
  // The saved links open.
  const Saved saved_links = open_and_save(*links, PackageKind::Xlsx);
  const std::string ods = oracle::libreoffice_converted(*soffice, saved_links.bytes, "ods");
  ASSERT_FALSE(ods.empty()) << "LibreOffice wrote no ods";
  EXPECT_NE(part_text(ods, "content.xml").find("enter-adresse.ehtml?P_ID=19551"), std::string::npos);
}

}  // namespace
}  // namespace keep_round_trip_test
}  // namespace tabloom::io::xlsx
