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
  // The environment variable wins over the built-in folder. Without it the folder is a sibling of
  // the shared one: for /a/shared it is /a/outside.
  if (const char* dir = std::getenv("YXO_OUTSIDE_FIXTURES")) return dir;
  return fs::path(YXO_SHARED_FIXTURES_DIR).parent_path() / "outside";
}

// Opened as binary, since a package is a zip archive that newline translation would damage. A file
// that cannot be opened gives no value, which the tests take as a reason to skip and not to fail.
std::optional<std::string> outside_file(std::string_view name) {
  std::ifstream in(outside_folder() / name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A part that is not there gives an empty string, the same as an empty part. Tests that compare
// two parts must first make sure the text is not empty, or two missing parts would count as equal.
// The package is unpacked anew on each call.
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

// Text that does not parse fails the running test and gives an empty element, so the caller can go
// on looking up children and simply finds none.
XmlElement parsed(const std::string& text) {
  auto root = XmlElement::parse(text);
  EXPECT_TRUE(root.ok()) << text.substr(0, 200);
  return root.ok() ? std::move(root).value() : XmlElement{};
}

// The warnings are those of reading the source. The bytes stay empty when reading or writing
// failed, a failure already reported by then.
struct Saved {
  std::vector<std::string> warnings;
  std::string bytes;
};

// The kind decides what the saved package may hold and is independent of the source's own kind, so
// a macro-enabled workbook can also be saved as a plain one.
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

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body; in a helper it would leave only the helper. It expands to a declaration and an if, so it
// cannot be the single statement of an unbraced branch, and the caller adds the final semicolon.
#define OUTSIDE_FIXTURE(var, name)                                                     \
  const std::optional<std::string> var = outside_file(name);                           \
  if (!var) GTEST_SKIP() << "the outside fixture " << name << " is not in " << outside_folder()

// Names come in the order of the workbook part, which is the order of the sheet tabs, so comparing
// them also checks where each sheet stands.
std::vector<std::string> sheet_entries(const std::string& saved) {
  std::vector<std::string> out;
  const XmlElement workbook = parsed(part_text(saved, "xl/workbook.xml"));
  if (const XmlElement* sheets = workbook.child("sheets")) {
    for (const XmlElement& sheet : sheets->children_named("sheet")) out.emplace_back(sheet.attr("name").value_or(""));
  }
  return out;
}

// The sheet counts as kept when the saved package has an identical part, a content type for it and
// a relationship of the macro sheet type.
TEST(KeepRoundTrip, MacroSheetIsKeptUnreadInMacroEnabledPackages) {
  OUTSIDE_FIXTURE(source, "xlmmacro.xlsm");
  const Saved saved = open_and_save(*source, PackageKind::Xlsm);
  for (const std::string& warning : saved.warnings) EXPECT_EQ(warning.find("Macro1"), std::string::npos) << warning;
  // The macro sheet stands first again, as it was read.
  EXPECT_EQ(sheet_entries(saved.bytes), (std::vector<std::string>{"Macro1", "Sheet1", "Sheet2"}));
  const std::string original = part_text(*source, "xl/macrosheets/sheet1.xml");
  ASSERT_FALSE(original.empty());
  std::string kept_name;
  // The writer may give the part another name, so it is found by its content. The exact comparison
  // also proves that not a byte of it was changed.
  for (const std::string& name : part_names(saved.bytes)) {
    if (part_text(saved.bytes, name) == original) kept_name = name;
  }
  ASSERT_FALSE(kept_name.empty()) << "the macro sheet's part is not in the saved package";
  const std::string types = part_text(saved.bytes, "[Content_Types].xml");
  // Part names in the content types begin with a slash and those in the archive do not, so the
  // slash is added here. Name and type are matched in one string to be sure that they belong to
  // the same entry.
  EXPECT_NE(types.find("/" + kept_name + "\" ContentType=\"application/vnd.ms-excel.macrosheet+xml\""),
            std::string::npos)
      << types;
  const std::string rels = part_text(saved.bytes, "xl/_rels/workbook.xml.rels");
  EXPECT_NE(rels.find("http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet"), std::string::npos);

  // A macro-free package cannot hold it.
  const Saved plain = open_and_save(*source, PackageKind::Xlsx);
  EXPECT_EQ(sheet_entries(plain.bytes), (std::vector<std::string>{"Sheet1", "Sheet2"}));
  // Besides the sheet entry, the content type must be gone as well, or the plain package would
  // still declare a macro sheet.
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
    // The id is the link's relationship to an outside target and the location is a place inside
    // the workbook. A link with neither has only its tip; one with just a location is counted in
    // neither group.
    if (link.attr("id")) ++with_target;
    if (!link.attr("id") && !link.attr("location")) tips.emplace_back(std::string(link.attr("ref").value_or("")) + " " +
                                                                       std::string(link.attr("tooltip").value_or("")));
  }
  EXPECT_EQ(tips, (std::vector<std::string>{"A1 Sort on ID", "B1 Sort on Titel", "C1 Sort on Vorname",
                                            "D1 Sort on Nachname", "E1 Sort on Dienststelle", "F1 Sort on E-Mail"}));
  // The ordinary links are counted too, so that keeping the tips cannot come at the cost of the
  // links that have a target.
  EXPECT_EQ(with_target, 43u);
}

// The fonts of the differential formats as written: one line per dxf, its
// font's children as name=val.
std::vector<std::string> dxf_fonts(const std::string& styles_xml) {
  std::vector<std::string> out;
  const XmlElement styles = parsed(styles_xml);
  const XmlElement* dxfs = styles.child("dxfs");
  if (dxfs == nullptr) return out;
  // A format without a font still gives a line, an empty one, so the number of lines equals the
  // number of formats.
  for (const XmlElement& dxf : dxfs->children_named("dxf")) {
    std::string line;
    if (const XmlElement* font = dxf.child("font")) {
      for (const XmlElement& child : font->children) {
        // The scheme is left out of the comparison, on this side and in the expected lines.
        if (child.name == "scheme") continue;
        // Takes val, then rgb, then nothing: a bare b element gives "b=", one with val 0 gives
        // "b=0", and a colour gives its rgb value. A flag that is on by default therefore looks
        // different from one turned off.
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
  // Sorting leaves the order of the written formats open, which may differ from the file's. What
  // matters is that "i=0" and "b=0" are there: a flag turned off overrides the cell's own font,
  // while a flag left out says nothing.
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

// A custom table style: each element's type with the fill and font colours
// and border styles of its format, as one line.
std::vector<std::string> table_style_lines(const std::string& styles_xml, std::string_view style_name) {
  std::vector<std::string> out;
  const XmlElement styles = parsed(styles_xml);
  // The pointers lead into the parsed styles above, which must stay alive and unchanged while they
  // are used.
  std::vector<const XmlElement*> dxfs;
  if (const XmlElement* list = styles.child("dxfs")) {
    for (const XmlElement& dxf : list->children_named("dxf")) dxfs.push_back(&dxf);
  }
  const XmlElement* table_styles = styles.child("tableStyles");
  if (table_styles == nullptr) return out;
  for (const XmlElement& style : table_styles->children_named("tableStyle")) {
    if (style.attr("name") != style_name) continue;
    for (const XmlElement& element : style.children_named("tableStyleElement")) {
      std::string line(element.attr("type").value_or(""));
      // The number is a position in the list of formats. The line holds the format's content and
      // not this number, so styles compare equal even when saving has renumbered the formats. A
      // missing number or one past the end gets a line of its own instead of a read outside the
      // list.
      const auto id = element.attr_u32("dxfId");
      if (!id || *id >= dxfs.size()) {
        out.push_back(line + " (no format)");
        continue;
      }
      // Every attribute below the format, depth first.
      std::vector<const XmlElement*> stack{dxfs[*id]};
      // Walks the format with a stack of its own. An fgColor element with rgb FFFF0000 adds "
      // fgColor.rgb=FFFF0000"; an element without attributes adds nothing.
      while (!stack.empty()) {
        const XmlElement* e = stack.back();
        stack.pop_back();
        for (const auto& a : e->attributes) line += " " + e->name + "." + a.name + "=" + a.value;
        // Children are pushed last to first so that the first one comes off the stack first, which
        // keeps the line in document order.
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) stack.push_back(&*it);
      }
      out.push_back(line);
    }
  }
  return out;
}

TEST(KeepRoundTrip, CustomTableStylesAreWrittenBackWithTheirFormats) {
  OUTSIDE_FIXTURE(source, "tableStyle.xlsx");
  const Saved saved = open_and_save(*source, PackageKind::Xlsx);
  const std::vector<std::string> before = table_style_lines(part_text(*source, "xl/styles.xml"), "TestTableStyle");
  // Fixes the number of elements in the source, so that two empty lists, for a style not found on
  // either side, cannot pass as equal.
  ASSERT_EQ(before.size(), 9u);
  EXPECT_EQ(table_style_lines(part_text(saved.bytes, "xl/styles.xml"), "TestTableStyle"), before);
  // The table still names it.
  EXPECT_NE(part_text(saved.bytes, "xl/tables/table1.xml").find("<tableStyleInfo name=\"TestTableStyle\""),
            std::string::npos);
}

// The tables of every sheet of a package, in order.
std::vector<model::Table> tables_of(const std::string& package_bytes) {
  std::vector<model::Table> out;
  auto read = read_xlsx_package(testing::as_bytes(package_bytes), nullptr);
  EXPECT_TRUE(read.ok());
  if (!read.ok()) return out;
  for (std::size_t i = 0; i < read->workbook.sheet_count(); ++i)
    for (const model::Table& t : read->workbook.sheet(i)->tables) out.push_back(t);
  return out;
}

// A table's formats for its parts and columns (what a row added to it
// takes), as differential formats and cell style names, come back as read.
TEST(KeepRoundTrip, TablesKeepTheFormatsOfTheirPartsAndColumns) {
  OUTSIDE_FIXTURE(source, "DataTableCities.xlsx");
  const std::vector<model::Table> before = tables_of(*source);
  // Needed before the columns are looked at, and it keeps the later comparison from passing on two
  // empty lists.
  ASSERT_EQ(before.size(), 2u);
  // As the file states: Population's data cells are bold-less "Comma" numbers
  // with a format of their own, and every averaged column has a totals format.
  const model::TableColumn& population = before[0].columns.at(3);
  EXPECT_EQ(population.formats.data_style, std::optional<std::string>("Comma"));
  EXPECT_TRUE(population.formats.data.has_value());
  EXPECT_TRUE(population.formats.totals.has_value());
  // The first column has no data format in the file. It shows that the reader leaves such a format
  // unset instead of filling in a default.
  EXPECT_FALSE(before[0].columns.at(0).formats.data.has_value());
  const Saved saved = open_and_save(*source, PackageKind::Xlsx);
  // Equal tables show that writer and reader agree with each other. The search in the part's text
  // below shows that the formats stand there under the attribute names of the file format.
  EXPECT_EQ(tables_of(saved.bytes), before);
  const std::string table = part_text(saved.bytes, "xl/tables/table1.xml");
  for (const char* attr : {"dataDxfId=", "totalsRowDxfId=", "dataCellStyle=\"Comma\""})
    EXPECT_NE(table.find(attr), std::string::npos) << attr << " in " << table;
}

// The validations of the 2010 extension list of a saved sheet, as
// "sqref formula1".
std::vector<std::string> extension_validations(const std::string& sheet_xml) {
  std::vector<std::string> out;
  const XmlElement sheet = parsed(sheet_xml);
  const XmlElement* ext_list = sheet.child("extLst");
  if (ext_list == nullptr) return out;
  for (const XmlElement& ext : ext_list->children_named("ext")) {
    const XmlElement* list = ext.child("dataValidations");
    if (list == nullptr) continue;
    for (const XmlElement& v : list->children_named("dataValidation")) {
      const XmlElement* sqref = v.child("sqref");
      const XmlElement* f1 = v.child("formula1");
      const XmlElement* f = f1 ? f1->child("f") : nullptr;
      out.push_back((sqref ? sqref->text : "") + " " + (f ? f->text : ""));
    }
  }
  return out;
}

TEST(KeepRoundTrip, AValidationOnDeletedCellsIsKeptAsRead) {
  OUTSIDE_FIXTURE(source, "51850.xlsx");
  const Saved saved = open_and_save(*source, PackageKind::Xlsx);
  // The list must hold this one entry and no more. The source is checked in the same way, so the
  // test cannot pass on a misreading that affects only the saved copy.
  EXPECT_EQ(extension_validations(part_text(saved.bytes, "xl/worksheets/sheet2.xml")),
            (std::vector<std::string>{"#REF! #REF!"}));
  EXPECT_EQ(extension_validations(part_text(*source, "xl/worksheets/sheet2.xml")),
            (std::vector<std::string>{"#REF! #REF!"}));
}

// A validation the model cannot hold beside one it can: the one is read, the
// other said to be skipped, in either form of the sheet.
TEST(KeepRoundTrip, AValidationOnDeletedCellsAmongOthersIsToldAsSkipped) {
  // The extension form states its range in an sqref element and the main form in an sqref
  // attribute. In both, the first validation has lost its cells and the second stands on B2. The
  // trailing space inside the first raw string separates two attributes once the strings are
  // joined.
  const std::string ext_form =
      R"(<extLst><ext uri="{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}" )"
      R"(xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">)"
      R"(<x14:dataValidations count="2" xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main">)"
      R"(<x14:dataValidation type="list"><x14:formula1><xm:f>#REF!</xm:f></x14:formula1><xm:sqref>#REF!</xm:sqref></x14:dataValidation>)"
      R"(<x14:dataValidation type="list"><x14:formula1><xm:f>Other!$A$1:$A$3</xm:f></x14:formula1><xm:sqref>B2</xm:sqref></x14:dataValidation>)"
      R"(</x14:dataValidations></ext></extLst>)";
  const std::string main_form =
      R"(<dataValidations count="2"><dataValidation type="whole" sqref="#REF!"><formula1>1</formula1></dataValidation>)"
      R"(<dataValidation type="whole" sqref="B2"><formula1>1</formula1></dataValidation></dataValidations>)";
  for (const std::string& features : {ext_form, main_form}) {
    // The features come after sheetData, where the worksheet schema has them.
    const std::string xml = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/>)" +
                            features + "</worksheet>";
    testing::WorkbookParts book;
    book.sheets = {{"Sheet1", xml}};
    const std::string package = testing::workbook_package(book);
    auto read = read_xlsx_package(testing::as_bytes(package), nullptr);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->workbook.sheets.size(), 1u);
    // Exactly one: the validation on B2 is read, and the broken one neither takes it along nor
    // enters the model itself.
    EXPECT_EQ(read->workbook.sheets[0]->validations.size(), 1u);
    const std::vector<std::string> warnings = read->warnings.texts();
    // Looks for the text among the warnings instead of comparing the whole list, so other warnings
    // about the small workbook do not matter.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "sheet \"Sheet1\": a data validation on \"#REF!\" was skipped"),
              warnings.end());
  }
}

TEST(KeepRoundTrip, LibreOfficeReadsTheSavedCopies) {
  const std::optional<fs::path> soffice = oracle::find_on_path("soffice");
  // Checked before the fixtures, so that a machine without the program skips with that reason.
  if (!soffice) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  OUTSIDE_FIXTURE(formats, "WithConditionalFormatting.xlsx");
  OUTSIDE_FIXTURE(links, "52716.xlsx");
  // LibreOffice's own copy of the saved conditional formats: the Cambria
  // font is still there.
  const Saved saved_formats = open_and_save(*formats, PackageKind::Xlsx);
  const std::string relaid = oracle::libreoffice_converted(*soffice, saved_formats.bytes, "xlsx");
  ASSERT_FALSE(relaid.empty()) << "LibreOffice wrote no xlsx";
  const std::string styles = part_text(relaid, "xl/styles.xml");
  // The font name has passed through the writer here and then through LibreOffice's reader and
  // writer. It is still there only if LibreOffice understood the saved format.
  EXPECT_NE(styles.find("Cambria"), std::string::npos) << styles;
  // The saved links open.
  const Saved saved_links = open_and_save(*links, PackageKind::Xlsx);
  const std::string ods = oracle::libreoffice_converted(*soffice, saved_links.bytes, "ods");
  ASSERT_FALSE(ods.empty()) << "LibreOffice wrote no ods";
  // The content part of an ODS file holds the link targets, so finding a piece of one address
  // shows that the link was read with its target.
  EXPECT_NE(part_text(ods, "content.xml").find("enter-adresse.ehtml?P_ID=19551"), std::string::npos);
}

// The labels of the first field's items as the PivotTable part lists them,
// through the shared items of the cache definition part.
std::vector<std::string> first_field_items(const std::string& package_bytes, const std::string& table_part,
                                           const std::string& cache_part) {
  // An item of a pivot field has no label of its own, only an index x into the shared items of the
  // cache. With shared items "a" and "b", items with x 1 and then 0 give "b", "a".
  std::vector<std::string> shared;
  const XmlElement cache = parsed(part_text(package_bytes, cache_part));
  if (const XmlElement* fields = cache.child("cacheFields")) {
    const XmlElement* first = fields->child("cacheField");
    const XmlElement* items = first ? first->child("sharedItems") : nullptr;
    if (items) {
      // An entry without a value still takes its place as an empty string; leaving it out would
      // shift the later ones and make the indexes point at wrong labels.
      for (const XmlElement& item : items->children) shared.emplace_back(item.attr("v").value_or(""));
    }
  }
  std::vector<std::string> out;
  const XmlElement table = parsed(part_text(package_bytes, table_part));
  const XmlElement* fields = table.child("pivotFields");
  const XmlElement* first = fields ? fields->child("pivotField") : nullptr;
  const XmlElement* items = first ? first->child("items") : nullptr;
  if (!items) return out;
  for (const XmlElement& item : items->children_named("item")) {
    const auto x = item.attr_u32("x");
    // Items without an index, such as the one for the subtotal, are left out, and so is an index
    // past the end.
    if (x && *x < shared.size()) out.push_back(shared[*x]);
  }
  return out;
}

// The name of the part the package's relationships from `part` reach by the
// first relationship of that type ending.
std::string related_part(const std::string& package_bytes, const std::string& part, std::string_view type_end) {
  const std::size_t slash = part.rfind('/');
  const std::string rels = part.substr(0, slash) + "/_rels/" + part.substr(slash + 1) + ".rels";
  const XmlElement root = parsed(part_text(package_bytes, rels));
  for (const XmlElement& r : root.children_named("Relationship")) {
    // Only the end of the type is compared, so the namespace in front of it does not matter. The
    // leading slash in the argument keeps a longer name with the same ending from matching.
    if (!r.attr("Type").value_or("").ends_with(type_end)) continue;
    std::string target(r.attr("Target").value_or(""));
    if (target.starts_with("/")) return target.substr(1);
    std::string folder = part.substr(0, slash);
    // Each "../" takes one folder off the part's own: from xl/pivotTables, ../pivotCache/a.xml
    // becomes xl/pivotCache/a.xml. Targets that begin with a slash start at the package root and
    // are handled above.
    while (target.starts_with("../")) {
      target = target.substr(3);
      folder = folder.substr(0, folder.rfind('/'));
    }
    return folder + "/" + target;
  }
  return {};
}

TEST(KeepRoundTrip, APivotTableKeepsTheOrderItListsItsItemsIn) {
  OUTSIDE_FIXTURE(source, "DataTableCities.xlsx");
  const Saved saved = open_and_save(*source, PackageKind::Xlsx);
  const std::string table = "xl/pivotTables/pivotTable1.xml";
  const std::vector<std::string> before =
      first_field_items(*source, table, related_part(*source, table, "/pivotCacheDefinition"));
  // Checks that the helpers found the items in the source at all; otherwise two empty lists would
  // compare equal below.
  ASSERT_EQ(before.size(), 12u);
  EXPECT_EQ(before.front(), "Beijing, China");
  EXPECT_EQ(before[8], "S\u00e3o Paulo, Brazil");
  std::string written_table;
  // The saved part may have another name than the source's, so it is looked up by folder. The
  // ending keeps out the relationships file, which lies under the same folder but ends in .rels.
  for (const std::string& name : part_names(saved.bytes)) {
    if (name.starts_with("xl/pivotTables/") && name.ends_with(".xml")) written_table = name;
  }
  ASSERT_FALSE(written_table.empty());
  // The cache is found again through the saved table's own relationships, so the test also needs
  // that link to be right. Labels are compared and not indexes, because the shared items may be in
  // another order.
  EXPECT_EQ(first_field_items(saved.bytes, written_table,
                              related_part(saved.bytes, written_table, "/pivotCacheDefinition")),
            before);
}

// The texts of the paragraphs of a spreadsheet's content, tags inside them
// left out, in document order.
std::vector<std::string> paragraph_texts(const std::string& content_xml) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while ((at = content_xml.find("<text:p", at)) != std::string::npos) {
    const std::size_t open_end = content_xml.find('>', at);
    if (open_end == std::string::npos) break;
    // A paragraph that closes itself has no end tag. Without this case the search would run on to
    // the end of the next paragraph and merge the two; the empty entry also keeps the later ones
    // in step.
    if (content_xml[open_end - 1] == '/') {
      out.emplace_back();
      at = open_end;
      continue;
    }
    const std::size_t close = content_xml.find("</text:p>", open_end);
    if (close == std::string::npos) break;
    std::string text;
    bool in_tag = false;
    // The flag goes up before a character is added and down only after it, so both brackets of a
    // tag are left out: "<text:span>ab</text:span>" gives "ab". Character entities stay as
    // written, which does no harm as both sides are treated alike.
    for (std::size_t i = open_end + 1; i < close; ++i) {
      if (content_xml[i] == '<') in_tag = true;
      if (!in_tag) text += content_xml[i];
      if (content_xml[i] == '>') in_tag = false;
    }
    out.push_back(std::move(text));
    // The search goes on from the closing tag, which cannot be taken for an opening one because a
    // slash follows its bracket.
    at = close;
  }
  return out;
}

// LibreOffice reads the saved copy as it reads the file itself: the same
// paragraphs of cell text, sheet by sheet.
TEST(KeepRoundTrip, LibreOfficeReadsEachCopyAsTheOriginal) {
  const std::optional<fs::path> soffice = oracle::find_on_path("soffice");
  if (!soffice) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  struct Case {
    std::string_view name;
    PackageKind kind;
  };
  const Case cases[] = {
      {"xlmmacro.xlsm", PackageKind::Xlsm}, {"52716.xlsx", PackageKind::Xlsx},
      {"tableStyle.xlsx", PackageKind::Xlsx}, {"51850.xlsx", PackageKind::Xlsx},
      {"WithConditionalFormatting.xlsx", PackageKind::Xlsx}, {"DataTableCities.xlsx", PackageKind::Xlsx},
  };
  for (const Case& c : cases) {
    // Puts the file's name on failures inside the loop, which would otherwise not tell which
    // workbook they belong to.
    SCOPED_TRACE(c.name);
    const std::optional<std::string> source = outside_file(c.name);
    // A file that is absent is passed over without skipping the test, so the remaining files are
    // still compared.
    if (!source) continue;
    const Saved saved = open_and_save(*source, c.kind);
    // Source and copy go through the same conversion, so whatever LibreOffice changes by itself
    // appears on both sides, and a difference can only come from the save.
    const std::string original = part_text(oracle::libreoffice_converted(*soffice, *source, "ods"), "content.xml");
    const std::string copy = part_text(oracle::libreoffice_converted(*soffice, saved.bytes, "ods"), "content.xml");
    // A failed conversion gives an empty text, and two of them would compare equal, so both are
    // ruled out first.
    ASSERT_FALSE(original.empty());
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(paragraph_texts(copy), paragraph_texts(original));
  }
}

}  // namespace
}  // namespace keep_round_trip_test
}  // namespace tabloom::io::xlsx
